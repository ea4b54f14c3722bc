#pragma once

#include "platform/qt/launch/SystemAdvice.h"

#include <QByteArrayList>

#include <string>

// The command that runs the emulator's file: the file itself, or Wine with it
// when it is a Windows program. When it cannot be run, command is empty and
// problem says why and what the user can do about it, with lines broken by
// carriage returns.
struct EmulatorCommand
{
    QByteArrayList command;
    std::string problem;
};

// shownName is the name the user knows the file by, for the problem's text;
// advice tells what the user's system needs to run it.
EmulatorCommand emulatorCommand(const QByteArray &path, const std::string &shownName,
                                const SystemAdvice &advice = SystemAdvice());
