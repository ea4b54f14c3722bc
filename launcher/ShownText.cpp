#include "ShownText.h"

#include "platform/PlatformServices.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t NameLength = 120;
constexpr std::size_t LineLength = 200;
// About half as wide as the narrowest message box, even in a script of wide
// characters: the boxes break no word themselves.
constexpr std::size_t WordLength = 60;

using Range = std::pair<char32_t, char32_t>;

bool within(char32_t c, std::initializer_list<Range> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [c](const Range &r) { return c >= r.first && c <= r.second; });
}

// Control and format characters, among them every mark of direction, and the
// separators of lines and paragraphs.
bool hidden(char32_t c)
{
    return within(c, {{0x00, 0x1f}, {0x7f, 0x9f}, {0xad, 0xad}, {0x600, 0x605}, {0x61c, 0x61c}, {0x6dd, 0x6dd},
                      {0x70f, 0x70f}, {0x890, 0x891}, {0x8e2, 0x8e2}, {0x180e, 0x180e}, {0x200b, 0x200f},
                      {0x2028, 0x202e}, {0x2060, 0x2064}, {0x2066, 0x206f}, {0xfeff, 0xfeff}, {0xfff9, 0xfffb},
                      {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3},
                      {0x1d173, 0x1d17a}, {0xe0001, 0xe0001}, {0xe0020, 0xe007f}});
}

bool space(char32_t c)
{
    return within(c, {{0x09, 0x0d}, {0x20, 0x20}, {0x85, 0x85}, {0xa0, 0xa0}, {0x1680, 0x1680}, {0x2000, 0x200a},
                      {0x2028, 0x2029}, {0x202f, 0x202f}, {0x205f, 0x205f}, {0x3000, 0x3000}});
}

std::u32string escaped(const char *format, char32_t c)
{
    char text[11];
    std::snprintf(text, sizeof text, format, unsigned(c));
    return {text, text + std::char_traits<char>::length(text)};
}

std::string utf8(const std::u32string &text)
{
    std::string bytes;
    for (const char32_t c : text) {
        const int continued = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        bytes += char(continued == 0 ? c : ((0xff00 >> (continued + 1)) & 0xff) | (c >> (6 * continued)));
        for (int i = continued - 1; i >= 0; --i)
            bytes += char(0x80 | ((c >> (6 * i)) & 0x3f));
    }
    return bytes;
}

// The text, each unit a character or the escape that shows one, cut to length
// units with an ellipsis in place of what is left out, the first half and the
// end kept, or the start alone; then a word of more than 60 units broken.
std::string shown(std::vector<std::u32string> units, std::size_t length, bool keepEnd)
{
    if (units.size() > length) {
        const std::size_t start = keepEnd ? (length - 1) / 2 : length - 1;
        units.erase(units.begin() + start, units.end() - (length - 1 - start));
        units.insert(units.begin() + start, U"\u2026");
    }
    std::u32string text;
    std::size_t word = 0;
    for (const std::u32string &unit : units) {
        const bool isSpace = unit.size() == 1 && space(unit[0]);
        if (!isSpace && word == WordLength) {
            text += CR;
            word = 0;
        }
        word = isSpace ? 0 : word + 1;
        text += unit;
    }
    return utf8(text);
}

// The bytes as units of text: each character, or \xNN for a byte that is
// not part of one.
std::vector<std::u32string> decodedUnits(std::string_view bytes)
{
    std::vector<std::u32string> units;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        std::size_t read = length == 0 || i + length > bytes.size() ? 0 : 1;
        for (; read > 0 && read < length && (bytes[i + read] & 0xc0) == 0x80; ++read)
            c = (c << 6) | (bytes[i + read] & 0x3f);
        // Not overlong, no surrogate, within Unicode; a replacement character
        // would hide what was there, and shows as its bytes too.
        constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool valid = read == length && length > 0 && c >= Least[length] && (c < 0xd800 || c > 0xdfff)
                        && c <= 0x10ffff && c != 0xfffd;
        units.push_back(valid ? std::u32string(1, c) : escaped("\\x%02x", lead));
        i += valid ? length : 1;
    }
    return units;
}

} // namespace

std::u32string decodedText(std::string_view bytes)
{
    std::u32string text;
    for (const std::u32string &unit : decodedUnits(bytes))
        text += unit;
    return text;
}

std::string readableName(std::string_view bytes)
{
    std::vector<std::u32string> units = decodedUnits(bytes);
    for (std::u32string &unit : units) {
        if (unit.size() == 1 && hidden(unit[0]))
            unit = escaped(unit[0] > 0xffff ? "\\U%08x" : "\\u%04x", unit[0]);
    }
    return shown(std::move(units), NameLength, true);
}

std::string shownLine(std::u32string_view line)
{
    // An escape that decodedText made stays whole.
    std::vector<std::u32string> units;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool escape = line.substr(i, 2) == U"\\x" && line.size() >= i + 4;
        units.emplace_back(line.substr(i, escape ? 4 : 1));
        i += escape ? 3 : 0;
    }
    return shown(std::move(units), LineLength, false);
}
