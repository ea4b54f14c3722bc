#pragma once

#include <QByteArray>

#include <string>

// Bytes from the system, the names of files and what programs write, as text
// that a message box shows whole and a screen reader reads as it is. Bytes
// that are not UTF-8 show as \xNN, never as nothing or as a replacement
// character.

// A file's or folder's name, with every character that would not show, or
// would break the line or turn the text around it, shown as \uNNNN (\UNNNNNNNN
// beyond U+FFFF); cut to 120 characters, its first 59 and its last 60 kept
// around an ellipsis, and broken after every 60 characters without a space, so
// that a box with it fits a screen of 1024 by 768, whatever the name.
std::string readableName(const QByteArray &name);

// The last few lines of what a program wrote, broken by carriage returns:
// control characters, NUL among them, escape sequences (colours, in 7 bits or
// 8, a window's title) and the marks that turn text around dropped; tabs made
// spaces; line separators, vertical tabs, form feeds and next lines start a
// line, as carriage returns do in a progress report; blank
// lines left out; lines cut to a readable length, and words too long for the
// box to wrap broken.
std::string lastLines(const QByteArray &output);
