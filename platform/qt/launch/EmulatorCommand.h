#pragma once

#include "platform/qt/launch/Command.h"
#include "platform/qt/launch/SystemAdvice.h"

// The command that runs the emulator's file: the file itself, or Wine with it
// when it is a Windows program. shownName is the name the user knows the file
// by, for the problem's text; advice tells what the user's system needs to
// run it.
Command emulatorCommand(const QByteArray &path, const std::string &shownName,
                        const SystemAdvice &advice = SystemAdvice());
