#include "ShownPath.h"

#include <windows.h>

std::wstring shownPath(const std::wstring &path)
{
    constexpr std::size_t Length = 120;
    if (path.size() <= Length)
        return path;
    std::size_t start = (Length - 1) / 2;
    std::size_t end = path.size() - (Length - 1 - start);
    if (IS_HIGH_SURROGATE(path[start - 1]))
        --start;
    if (IS_LOW_SURROGATE(path[end]))
        ++end;
    return path.substr(0, start) + L'\u2026' + path.substr(end);
}
