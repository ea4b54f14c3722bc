#pragma once

#include <cstdint>
#include <vector>

// The launcher's icon as the bytes of a Windows .ico file: the waveform in
// 16-colour bitmaps, fully opaque, at 32 x 32 pixels and at the other sizes
// Windows asks for, each drawn in the two colours alone. Plain C++ with no
// Windows header, so that it also runs on the machine that builds.
namespace WaveformIco {

// The sizes the file holds, 32 x 32 first.
inline constexpr int Sizes[] = {32, 16, 24, 48, 64, 128, 256};

// Palette indices of the standard 16-colour palette.
inline constexpr std::uint8_t Black = 0;
inline constexpr std::uint8_t BrightGreen = 10;

std::vector<std::uint8_t> fileBytes();

} // namespace WaveformIco
