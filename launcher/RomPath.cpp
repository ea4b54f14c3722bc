#include "RomPath.h"

#include <algorithm>
#include <string_view>

namespace {

bool isRomPathHeader(std::string_view line)
{
    constexpr std::string_view header = "[ROMPATH]";
    return std::ranges::equal(line, header, [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b;
    });
}

} // namespace

std::vector<std::string> RomPathFolders(const std::optional<std::string> &iniText)
{
    if (!iniText)
        return {"roms"};
    std::vector<std::string> folders;
    bool inSection = false;
    std::string_view rest = *iniText;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // A file edited on Windows ends its lines with CR LF.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!inSection) {
            inSection = isRomPathHeader(line);
            continue;
        }
        if (line.empty() || line.starts_with(';'))
            break;
        folders.emplace_back(line);
    }
    return folders;
}
