#pragma once

#include "launcher/ShownText.h"

#include <QByteArray>

#include <string>
#include <string_view>

inline std::string readableName(const QByteArray &name)
{
    return readableName(std::string_view(name.constData(), std::size_t(name.size())));
}

// The last few lines of what a program wrote, broken by carriage returns:
// control characters, NUL among them, escape sequences (colours, in 7 bits or
// 8, a window's title) and the marks that turn text around dropped; tabs made
// spaces; line separators, vertical tabs, form feeds and next lines start a
// line, as carriage returns do in a progress report; blank lines left out;
// each line shown as shownLine shows it.
std::string lastLines(const QByteArray &output);
