#pragma once

#include <string>
#include <string_view>

// Bytes from the system, the names of files and what programs write, as text
// that a message box shows whole and a screen reader reads as it is, the same
// on every face. Bytes that are not UTF-8 show as \xNN, never as nothing or as
// a replacement character. Text is cut and broken by code point, and a
// character shown as an escape counts as one, so that no escape is split.

// The code points of those bytes, each byte that is not part of one as the
// four characters \xNN.
std::u32string decodedText(std::string_view bytes);

// A file's or folder's name, with every character that would not show, or
// would break the line or turn the text around it, shown as \uNNNN (\UNNNNNNNN
// beyond U+FFFF); cut to 120 characters, its first 59 and its last 60 kept
// around an ellipsis, and broken by a carriage return after every 60
// characters without a space, so that a box with it fits a screen of 1024 by
// 768, whatever the name.
std::string readableName(std::string_view bytes);

// A line of what a program wrote, already rid of what would not show: cut to
// 200 characters, its start kept before an ellipsis, and broken as a name is.
std::string shownLine(std::u32string_view line);
