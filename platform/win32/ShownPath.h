#pragma once

#include <string>

// A path as a message shows it: cut to 120 characters, its first 59 and its
// last 60 kept around an ellipsis, never between the halves of a surrogate
// pair, so that a box that names it fits a screen of 1024 by 768 however
// long a path Windows allows.
std::wstring shownPath(const std::wstring &path);
