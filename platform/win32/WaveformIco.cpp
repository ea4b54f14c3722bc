#include "WaveformIco.h"

#include "launcher/WaveformIcon.h"

#include <array>
#include <cstddef>

namespace WaveformIco {

namespace {

constexpr std::size_t DirectorySize = 6;
constexpr std::size_t EntrySize = 16;
constexpr std::size_t InfoHeaderSize = 40;
constexpr int ColourCount = 16;
constexpr int BitsPerPixel = 4;

// The standard 16-colour palette as red, green, blue.
constexpr std::array<std::array<std::uint8_t, 3>, ColourCount> Palette = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// Bitmap rows are padded to whole 32-bit words.
constexpr std::size_t rowBytes(int width, int bitsPerPixel)
{
    return (std::size_t(width) * bitsPerPixel + 31) / 32 * 4;
}

void put16(std::vector<std::uint8_t> &out, unsigned value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::size_t imageSize(int size)
{
    return InfoHeaderSize + ColourCount * 4 + rowBytes(size, BitsPerPixel) * size + rowBytes(size, 1) * size;
}

// One image: a bitmap header whose height counts the colour bitmap and the
// transparency mask together, the palette, the colour rows bottom-up, and
// the mask, all zero because every pixel is opaque.
void putImage(std::vector<std::uint8_t> &out, int size)
{
    put32(out, InfoHeaderSize);
    put32(out, std::uint32_t(size));
    put32(out, std::uint32_t(size) * 2);
    put16(out, 1);  // planes
    put16(out, BitsPerPixel);
    put32(out, 0);  // uncompressed
    put32(out, std::uint32_t(imageSize(size) - InfoHeaderSize - ColourCount * 4));
    put32(out, 0);  // no preferred resolution
    put32(out, 0);
    put32(out, ColourCount);
    put32(out, 0);  // all colours matter

    for (const auto &[red, green, blue] : Palette) {
        out.push_back(blue);
        out.push_back(green);
        out.push_back(red);
        out.push_back(0);
    }

    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes(size, BitsPerPixel), 0);
        for (int x = 0; x < size; ++x) {
            const std::uint8_t index = WaveformIcon::isGreenAt(size, x, y) ? BrightGreen : Black;
            // The left pixel of each pair sits in the high half of the byte.
            row[x / 2] |= std::uint8_t(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), rowBytes(size, 1) * size, 0);
}

} // namespace

std::vector<std::uint8_t> fileBytes()
{
    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, std::size(Sizes));

    std::size_t offset = DirectorySize + EntrySize * std::size(Sizes);
    for (int size : Sizes) {
        // A size of 256 is written as 0.
        out.push_back(std::uint8_t(size));
        out.push_back(std::uint8_t(size));
        out.push_back(ColourCount);
        out.push_back(0);
        put16(out, 1);
        put16(out, BitsPerPixel);
        put32(out, std::uint32_t(imageSize(size)));
        put32(out, std::uint32_t(offset));
        offset += imageSize(size);
    }
    for (int size : Sizes)
        putImage(out, size);
    return out;
}

} // namespace WaveformIco
