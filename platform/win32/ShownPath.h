#pragma once

#include <string>

// A path as a message shows it, by the rule that names follow on every face
// (readableName), so that a box that names it fits a screen of 1024 by 768
// however long a path Windows allows.
std::wstring shownPath(const std::wstring &path);
