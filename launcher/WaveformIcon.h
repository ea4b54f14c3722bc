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

} // namespace WaveformIcon
