#pragma once

#include <string>
#include <string_view>

// The launcher's texts are UTF-8; Windows takes UTF-16, and a few of its
// older functions the 8-bit text of the system's code page.
std::wstring toWide(const std::string &utf8);
std::string toUtf8(const std::wstring &wide);
std::string toSystemCodePage(std::wstring_view wide);
