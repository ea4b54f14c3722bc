#pragma once

#include "platform/qt/launch/ErrorOutput.h"
#include "platform/qt/launch/StartMarker.h"
#include "platform/qt/launch/TerminalChoice.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <string>

#include <sys/types.h>

// One press of Launch M1: a command started in a terminal window of its own,
// and watched until that terminal ends. It owns all it needs: the terminal's
// process and its process descriptor, the file its standard error goes to,
// and the marker that tells whether it got as far as running the command;
// the file goes when no one writes to it any more.
// When the terminal ends, it emits failed if the terminal failed before it ran
// the command, then goes. Needs a QCoreApplication.
class TerminalLaunch : public QObject
{
    Q_OBJECT

public:
    explicit TerminalLaunch(QObject *parent);
    ~TerminalLaunch() override;

    // Runs command, a program and its arguments, in workingFolder, in a
    // window titled title of the terminal that terminals chooses. Returns
    // without waiting: an empty string once the terminal has started, else
    // why it did not and what the user can do about it, with lines broken by
    // carriage returns, and the launch goes. CTRL-C in that window stops the
    // command; when the command fails, the window stays open until the user
    // has read its last words. The terminal starts in a session of its own,
    // with every signal at its default and none blocked, the null device as
    // its standard input and output, and no other descriptor of this process.
    std::string start(const TerminalChoice &terminals, const QByteArray &title, const QByteArrayList &command,
                      const QByteArray &workingFolder);

    // Ends every launch that the application holds, leaving its terminal to
    // run on: for a launcher that a signal ends.
    static void endAll();

signals:
    // The terminal ended before it ran the command: why and what the user can
    // do about it, with lines broken by carriage returns.
    void failed(const std::string &problem);

private:
    void reap();

    pid_t m_pid = 0;
    int m_processDescriptor = -1;
    QPointer<ErrorOutput> m_errorOutput;
    StartMarker m_marker;
    QByteArray m_terminal;
    QSocketNotifier m_ended{QSocketNotifier::Read};
};

// Whether a terminal that ended with that wait status failed before it ran
// the command: it did not end well, and the command has not removed the
// marker, or there was none.
bool terminalFailed(int status, bool commandStarted);

// The report of such a terminal, with the end of what it wrote.
std::string terminalFailure(const QByteArray &terminal, int status, const QByteArray &errorOutput);
