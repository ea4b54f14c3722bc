#pragma once

#include "platform/qt/launch/RunTimeFolder.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

// What tells a terminal that failed from an emulator that ran in it, and what
// the terminal said. The terminal's standard error goes to an anonymous file
// of a fixed, small size: writing to it never blocks and never raises a
// signal, and once it is full, further writes fail, however long the
// terminal lives. Until the emulator starts, the watch keeps the end of what
// the terminal wrote and makes room for more. The command run in the
// terminal leaves a marker as it starts; a terminal that ends without the
// marker never ran the emulator. Needs a QCoreApplication.
class TerminalWatch
{
public:
    TerminalWatch();
    ~TerminalWatch();

    TerminalWatch(const TerminalWatch &) = delete;
    TerminalWatch &operator=(const TerminalWatch &) = delete;

    // False when the file for the terminal's standard error could not be made.
    bool isValid() const { return m_errorOutput >= 0; }

    // The descriptor to give the terminal as its standard error.
    int errorOutput() const { return m_errorOutput; }
    // Where the command in the terminal makes an empty file as it starts, or
    // an empty string when no folder could be made for it anywhere: then
    // only the terminal's exit status tells whether it failed.
    QString markerPath() const;

    bool commandStarted() const;
    // The last lines the terminal wrote to its standard error, as readable text.
    QString errorText() const;

private:
    // What the terminal wrote since the file last made room.
    QByteArray written() const;
    void keepUp();

    int m_errorOutput;
    RunTimeFolder m_markerFolder;
    bool m_commandStarted = false;
    QByteArray m_earlierOutput;
    QTimer m_timer;
};
