#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The launcher's texts are UTF-8; Windows takes UTF-16, and a few of its
// older functions the 8-bit text of the system's code page (CP_ACP).
std::wstring toWide(std::string_view text, UINT codePage = CP_UTF8);
std::string fromWide(std::wstring_view wide, UINT codePage = CP_UTF8);
