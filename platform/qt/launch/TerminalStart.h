#pragma once

#include "platform/qt/launch/TerminalChoice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// Runs command in a window of the terminal that terminals chooses, titled
// title, in workingDirectory.
// CTRL-C in that window stops the command; when the command fails, the window
// stays open until the user has read its last words. Returns without waiting:
// an empty string once the terminal has started, else why it did not and what
// the user can do about it, with lines broken by carriage returns. A terminal
// that ends before it could run the command is told to reportFailure, if
// given, later and from the event loop, in the same form.
std::string startInTerminal(const TerminalChoice &terminals, const QString &title, const QStringList &command,
                            const QString &workingDirectory,
                            const std::function<void(const std::string &problem)> &reportFailure);
