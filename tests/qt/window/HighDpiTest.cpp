// The window at the scale factor this run was started with: CTest runs these
// tests once at each factor the launcher supports, through QT_SCALE_FACTOR.

#include "FakePlatform.h"
#include "launcher/WindowLayout.h"
#include "platform/qt/window/LauncherWindow.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr double TwipsPerLogicalPixel = 15.0;

double scaleFactor()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

// Device pixels that a length in twips should cover at the factor.
double devicePixels(int twips)
{
    return twips / TwipsPerLogicalPixel * scaleFactor();
}

// The box, in device pixels, that the caption's ink covers when drawn in
// the font at the factor, measured on a canvas with room all round.
QRect inkOf(const QString &caption, const QFont &font)
{
    const double factor = scaleFactor();
    const QSize room(600, 100);
    QImage canvas(room * factor, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(factor);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(room.width() / 4.0, room.height() / 4.0), QSizeF(room) / 2.0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    }
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The part of the control that its caption may cover and the window shows,
// in device pixels. Label4 reaches below the client area.
QRectF captionRoom(QWidget *widget, QWidget *window)
{
    QRect room = widget->contentsRect();
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    room = QRect(widget->mapTo(window, room.topLeft()), room.size()) & window->rect();
    return QRectF(room.topLeft() * scaleFactor(), room.size() * scaleFactor());
}

class ScaledWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.load();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Without this the factor was never applied and every test below
        // would pass at scale 1 alone.
        ASSERT_DOUBLE_EQ(window.devicePixelRatio(), scaleFactor());
    }

    FakePlatform platform{{"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"}};
    LauncherWindow window{platform};
};

TEST_F(ScaledWindow, ClientAreaKeepsItsTwipsSize)
{
    const QSize drawn = window.grab().size();
    EXPECT_NEAR(drawn.width(), devicePixels(WindowLayout::ClientWidth), 1.0);
    EXPECT_NEAR(drawn.height(), devicePixels(WindowLayout::ClientHeight), 1.0);
}

struct ControlCase
{
    const char *name;
    WindowLayout::TwipsRect twips;
    const char *caption;  // the text it shows; empty for the lists
};

class ScaledControl : public ScaledWindow, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(ScaledControl, KeepsItsTwipsPlaceAndShowsItsWholeCaption)
{
    const ControlCase &c = GetParam();
    auto *widget = window.findChild<QWidget *>(QString::fromLatin1(c.name));
    ASSERT_NE(widget, nullptr);

    const QPointF topLeft = QPointF(widget->mapTo(&window, QPoint(0, 0))) * scaleFactor();
    const QSize drawn = widget->grab().size();
    EXPECT_NEAR(topLeft.x(), devicePixels(c.twips.left), 1.0);
    EXPECT_NEAR(topLeft.y(), devicePixels(c.twips.top), 1.0);
    EXPECT_NEAR(drawn.width(), devicePixels(c.twips.width), 1.0);
    EXPECT_NEAR(drawn.height(), devicePixels(c.twips.height), 1.0);

    const QString caption = QString::fromLatin1(c.caption);
    if (caption.isEmpty())
        return;
    const auto *label = qobject_cast<QLabel *>(widget);
    EXPECT_EQ(label ? label->text() : qobject_cast<QPushButton *>(widget)->text(), caption);
    const QRect ink = inkOf(caption, widget->font());
    const QRectF room = captionRoom(widget, &window);
    EXPECT_LE(ink.width(), room.width()) << "the caption is cut off at the sides";
    EXPECT_LE(ink.height(), room.height()) << "the caption is cut off at the top or bottom";
}

INSTANTIATE_TEST_SUITE_P(LauncherWindow, ScaledControl,
    ::testing::Values(
        ControlCase{"Label1", WindowLayout::Label1, "Select the game..."},
        ControlCase{"ComboGame", WindowLayout::ComboGame, ""},
        ControlCase{"Label3", WindowLayout::Label3, "...and song..."},
        ControlCase{"ComboSong", WindowLayout::ComboSong, ""},
        ControlCase{"Label2", WindowLayout::Label2, "...and press this button."},
        ControlCase{"Start", WindowLayout::Start, "Launch M1"},
        ControlCase{"Label4", WindowLayout::Label4, "Use CTRL-C to stop M1."}),
    [](const auto &info) { return info.param.name; });

} // namespace
