#include "LauncherWindow.h"

#include "launcher/WindowLayout.h"
#include "platform/qt/window/WindowIcon.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

QFont makeFont(const WindowLayout::FontSpec &wanted)
{
    QFont font(QString::fromLatin1(wanted.family));
    // Where the family is not installed, fall back to the system's sans-serif.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(wanted.pointSize);
    font.setWeight(QFont::Weight(wanted.weight));
    return font;
}

QLabel *makeLabel(const char *caption, QWidget *parent)
{
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(makeFont(WindowLayout::LabelFont));
    return label;
}

PushButtonControl *makeStartButton(QWidget *parent)
{
    auto *button = new PushButtonControl(QString::fromLatin1(WindowLayout::StartCaption), parent);
    button->setFont(makeFont(WindowLayout::ButtonFont));
    // Not the default button, which no button is unless made so, so Enter in
    // a list launches nothing; but Enter on the button itself presses it, as
    // Space does and as on Windows. Only a dialog passes Enter on to a button
    // that lacks the focus.
    button->setAutoDefault(true);
    return button;
}

} // namespace

LauncherWindow::LauncherWindow(PlatformServices &platform, QWidget *parent)
    // A normal top-level window, which the taskbar and Alt+Tab list and whose
    // closing ends the program, with a caption and a close button only, as the
    // Windows program has.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_comboSong(new ListWidgetList(this))
    , m_start(makeStartButton(this))
    , m_comboGame(new ComboBoxList(this))
    , m_form(*m_comboGame, *m_comboSong, *m_start, platform)
{
    QLabel *label4 = makeLabel(WindowLayout::Label4Caption, this);
    QLabel *label3 = makeLabel(WindowLayout::Label3Caption, this);
    QLabel *label2 = makeLabel(WindowLayout::Label2Caption, this);
    QLabel *label1 = makeLabel(WindowLayout::Label1Caption, this);

    // Through the screen's logical DPI, the layout follows the desktop's
    // scale factor. Each control is named after the handlers' name for it,
    // for tests and tools that look the controls up.
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    const auto place = [dpiX, dpiY](QWidget *widget, const WindowLayout::TwipsRect &rect, const char *name) {
        widget->setGeometry(WindowLayout::toPixels(rect.left, dpiX), WindowLayout::toPixels(rect.top, dpiY),
                            WindowLayout::toPixels(rect.width, dpiX), WindowLayout::toPixels(rect.height, dpiY));
        widget->setObjectName(QLatin1String(name));
    };
    place(m_comboGame, WindowLayout::ComboGame, "ComboGame");
    place(m_comboSong, WindowLayout::ComboSong, "ComboSong");
    place(m_start, WindowLayout::Start, "Start");
    place(label1, WindowLayout::Label1, "Label1");
    place(label2, WindowLayout::Label2, "Label2");
    place(label3, WindowLayout::Label3, "Label3");
    place(label4, WindowLayout::Label4, "Label4");

    // Screen readers announce a control by its accessible name. The lists
    // have no caption of their own, so they are named after the labels above
    // them, and each of those labels is tied to its list; the button's
    // caption is its name. On Linux Qt reports a drop-down list's current
    // entry as its name and the tied label as what it is for.
    m_comboGame->setAccessibleName(QStringLiteral("Game"));
    m_comboSong->setAccessibleName(QStringLiteral("Song"));
    label1->setBuddy(m_comboGame);
    label3->setBuddy(m_comboSong);

    setTabOrder(m_comboGame, m_comboSong);
    setTabOrder(m_comboSong, m_start);
    m_comboGame->setFocus();

    setWindowTitle(QString::fromLatin1(WindowLayout::Caption));
    // The 128 and 256 pixel pictures follow once the event loop runs, which
    // the program enters only after showing the window: drawing them and
    // handing them to the display server first would delay the window by a
    // tenth, and desktops draw a window icon at 64 at most.
    setWindowIcon(waveformIcon(DrawnWindowIconLargest));
    QTimer::singleShot(0, this, [this] { setWindowIcon(waveformIcon()); });
    // Message boxes have no owner window; this gives them the launcher's
    // icon, and its large pictures once the window has them.
    QApplication::setWindowIcon(windowIcon());
    connect(this, &QWidget::windowIconChanged, this, &QApplication::setWindowIcon);
    setFixedSize(WindowLayout::toPixels(WindowLayout::ClientWidth, dpiX),
                 WindowLayout::toPixels(WindowLayout::ClientHeight, dpiY));

    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
