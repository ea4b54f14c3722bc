#pragma once

#include <array>

// The launcher's icon: a 32 x 32 green audio waveform on black. Every picture
// of it, at any size and in any format, is drawn from this one table.
namespace WaveformIcon {

inline constexpr int Size = 32;
inline constexpr int MiddleRow = 16;

// Half-height of the bar in each column: column x is green from row
// MiddleRow - BarHeights[x] to row MiddleRow + BarHeights[x], both included.
inline constexpr std::array<int, Size> BarHeights = {
    0, 4, 1, 0, 3, 2, 1, 1, 1, 0, 0, 2, 4, 5, 3, 5,
    6, 6, 8, 11, 4, 5, 6, 0, 2, 3, 0, 0, 4, 3, 3, 1,
};

// Whether pixel (x, y) of the 32 x 32 picture is green rather than black.
constexpr bool isGreen(int x, int y)
{
    const int a = BarHeights[x];
    return y >= MiddleRow - a && y <= MiddleRow + a;
}

// The sizes in pixels that desktops ask icons for.
inline constexpr std::array<int, 8> DesktopSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Whether pixel (x, y) of the picture drawn size x size pixels is green.
// Every size is drawn in the two colours alone, never blended, so it stays
// crisp. From 32 up, each pixel of the 32 x 32 picture becomes a square of
// whole pixels, centred on black when the size is no multiple of 32.
// Below 32 a column covers more than one bar: it shows the tallest of them,
// its half-height scaled to the size, so that the peaks of the wave survive.
constexpr bool isGreenAt(int size, int x, int y)
{
    if (size >= Size) {
        const int scale = size / Size;
        const int margin = (size - Size * scale) / 2;
        const int px = x - margin;
        const int py = y - margin;
        const int drawn = Size * scale;
        return px >= 0 && py >= 0 && px < drawn && py < drawn && isGreen(px / scale, py / scale);
    }
    int a = 0;
    for (int column = x * Size / size; column <= ((x + 1) * Size - 1) / size; ++column)
        a = BarHeights[column] > a ? BarHeights[column] : a;
    const int scaled = (a * size + Size / 2) / Size;
    const int middle = size / 2;
    return y >= middle - scaled && y <= middle + scaled;
}

} // namespace WaveformIcon
