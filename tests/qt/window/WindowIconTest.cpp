// The window icon at every size that desktops ask for: a picture of its own
// at each, in the two colours alone, so no desktop has to scale and blur it;
// and the smaller icon the window starts with, of the sizes desktops draw.

#include "launcher/WaveformIcon.h"
#include "platform/qt/window/WindowIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

struct ColumnCase
{
    const char *name;
    int size;
    int column;
    int firstGreenRow;  // -1 when the column is all black
    int lastGreenRow;
};

class IconColumn : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(IconColumn, HoldsItsBarAndNothingButBlackAndGreen)
{
    const ColumnCase &c = GetParam();
    const QImage image = waveformIcon().pixmap(QSize(c.size, c.size), 1.0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(c.size, c.size));
    for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(0, 255, 0)) << "a blended pixel at " << x << "," << y;
        }
    }
    for (int y = 0; y < c.size; ++y) {
        const bool green = y >= c.firstGreenRow && y <= c.lastGreenRow;
        EXPECT_EQ(image.pixel(c.column, y), green ? qRgb(0, 255, 0) : qRgb(0, 0, 0)) << "row " << y;
    }
}

// Below 32 pixels a column shows the tallest bar it covers, its half-height
// scaled and rounded; from 32 up every pixel becomes a square of whole pixels,
// on a black margin where the size is no multiple of 32.
INSTANTIATE_TEST_SUITE_P(WindowIcon, IconColumn,
    ::testing::Values(
        ColumnCase{"Size16TallestOfTwoBars", 16, 9, 2, 14},  // bars 8 and 11: 11 becomes 6 around row 8
        ColumnCase{"Size16FirstColumn", 16, 0, 6, 10},       // bars 0 and 4: 4 becomes 2
        ColumnCase{"Size22TallestOfThreeBars", 22, 13, 3, 19},  // bars 8, 11, 4: 11 becomes 8 around row 11
        ColumnCase{"Size24FirstColumn", 24, 0, 9, 15},       // bars 0 and 4: 4 becomes 3 around row 12
        ColumnCase{"Size32TallestBar", 32, 19, 5, 27},
        ColumnCase{"Size32FlatColumn", 32, 0, 16, 16},
        ColumnCase{"Size48Margin", 48, 7, -1, -1},
        ColumnCase{"Size48TallestBar", 48, 27, 13, 35},
        ColumnCase{"Size64TallestBar", 64, 39, 10, 55},
        ColumnCase{"Size128TallestBar", 128, 76, 20, 111},
        ColumnCase{"Size256TallestBar", 256, 159, 40, 223}),
    [](const auto &info) { return info.param.name; });

struct SizesCase
{
    const char *name;
    int largest;
    QList<QSize> expected;
};

class IconSizes : public ::testing::TestWithParam<SizesCase>
{
};

TEST_P(IconSizes, HasAPictureOfItsOwnAtEveryDesktopSizeUpToTheLargest)
{
    EXPECT_EQ(waveformIcon(GetParam().largest).availableSizes(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(WindowIcon, IconSizes,
    ::testing::Values(
        SizesCase{"Full", WaveformIcon::DesktopSizes.back(),
                  {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}},
        SizesCase{"DrawnSizesOnly", DrawnWindowIconLargest, {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}}),
    [](const auto &info) { return info.param.name; });

} // namespace
