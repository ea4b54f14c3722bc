#pragma once

#include <QString>
#include <QTemporaryDir>

// What tells a terminal that failed from an emulator that ran in it. The
// terminal's standard error goes to an anonymous file, which never fills up
// and never breaks, whatever the terminal writes and however long it lives;
// the command run in the terminal leaves a marker as it starts. A terminal
// that ends without the marker never ran the emulator.
class TerminalWatch
{
public:
    TerminalWatch();
    ~TerminalWatch();

    TerminalWatch(const TerminalWatch &) = delete;
    TerminalWatch &operator=(const TerminalWatch &) = delete;

    // False when the file or the marker's folder could not be made.
    bool isValid() const;

    // The descriptor to give the terminal as its standard error.
    int errorOutput() const { return m_errorOutput; }
    // Where the command in the terminal makes an empty file as it starts.
    QString markerPath() const;

    bool commandStarted() const;
    // The end of what the terminal wrote to its standard error, trimmed.
    QString errorText() const;

private:
    int m_errorOutput;
    QTemporaryDir m_markerFolder;
};
