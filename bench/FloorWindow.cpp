#include "FloorWindow.h"

#include "catalogue/GameEntry.h"
#include "launcher/WindowLayout.h"
#include "platform/qt/window/WindowIcon.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

QRect pixels(const WindowLayout::TwipsRect &rect)
{
    using WindowLayout::StandardDpi, WindowLayout::toPixels;
    return {toPixels(rect.left, StandardDpi), toPixels(rect.top, StandardDpi), toPixels(rect.width, StandardDpi),
            toPixels(rect.height, StandardDpi)};
}

QFont makeFont(const WindowLayout::FontSpec &wanted)
{
    QFont font(QString::fromLatin1(wanted.family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(wanted.pointSize);
    font.setWeight(QFont::Weight(wanted.weight));
    return font;
}

void addLabel(QWidget *parent, const char *caption, const WindowLayout::TwipsRect &rect)
{
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(makeFont(WindowLayout::LabelFont));
    label->setGeometry(pixels(rect));
}

} // namespace

FloorWindow::FloorWindow(const QStringList &games, const QStringList &songs)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_songList(new QListWidget(this))
{
    m_songList->setUniformItemSizes(true);
    m_songList->setGeometry(pixels(WindowLayout::ComboSong));
    m_songList->addItems(songs);
    m_songList->setCurrentRow(0);

    auto *start = new QPushButton(QString::fromLatin1(WindowLayout::StartCaption), this);
    start->setFont(makeFont(WindowLayout::ButtonFont));
    start->setAutoDefault(true);
    start->setGeometry(pixels(WindowLayout::Start));

    auto *gameList = new QComboBox(this);
    gameList->addItems(games);
    gameList->setGeometry(pixels(WindowLayout::ComboGame));

    addLabel(this, WindowLayout::Label4Caption, WindowLayout::Label4);
    addLabel(this, WindowLayout::Label3Caption, WindowLayout::Label3);
    addLabel(this, WindowLayout::Label2Caption, WindowLayout::Label2);
    addLabel(this, WindowLayout::Label1Caption, WindowLayout::Label1);

    gameList->setFocus();
    setWindowTitle(QString::fromLatin1(WindowLayout::Caption));
    // All eight pictures before the window is mapped, the plain way to give a
    // window its icon; the launcher hands over the two largest afterwards.
    setWindowIcon(waveformIcon());
    setFixedSize(pixels({0, 0, WindowLayout::ClientWidth, WindowLayout::ClientHeight}).size());
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QStringList floorGames()
{
    GameTable games;
    FillCatalogue(games);
    QStringList entries;
    for (int g = 0; g < GameCount; ++g)
        entries << QStringLiteral("(%1)  %2").arg(g).arg(QString::fromStdString(games[g].Name));
    return entries;
}

QStringList floorSongs(int game)
{
    GameTable games;
    FillCatalogue(games);
    QStringList entries;
    for (int i = 0; i < SongSlotCount; ++i)
        entries << QStringLiteral("(%1)  %2").arg(i + 1).arg(QString::fromStdString(games[game].Songs[i]));
    return entries;
}
