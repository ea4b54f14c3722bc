#include "TerminalStart.h"

#include "platform/qt/DetachedStart.h"
#include "platform/qt/TerminalWatch.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

#include <sys/wait.h>

namespace {

constexpr char CR = '\r';

// Runs the command in the terminal, $0 with the arguments after $1, once it
// has marked in $1 that the terminal got as far as running it. CTRL-C stops
// the command, not this wrapper; when the command fails other than by CTRL-C
// the window stays open so that its last words can be read. Names reach the
// script only as positional parameters, never as script text.
const char *const TerminalScript =
    "true 2>/dev/null >\"$1\"\n"
    "shift\n"
    "trap : INT\n"
    "\"$0\" \"$@\"\n"
    "status=$?\n"
    "case $status in 0|130) exit 0 ;; esac\n"
    "printf '\\nM1 ended with exit status %s. Press Enter to close this window.' \"$status\"\n"
    "read -r answer\n";

// A Wayland session without an X server, where terminals that need X fail.
bool waylandWithoutX()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY");
}

// xterm and its wrappers (uxterm, lxterm, koi8rxterm) need an X server, also
// when chosen as x-terminal-emulator, a link to one of them.
bool needsX(const QString &terminal)
{
    return QFileInfo(QFileInfo(terminal).canonicalFilePath()).fileName().endsWith(QLatin1String("xterm"));
}

QString findTerminal(const QStringList &terminals)
{
    for (const QString &terminal : terminals) {
        const QString path = terminal.contains(QLatin1Char('/'))
                                 ? (QFileInfo(terminal).isExecutable() ? terminal : QString())
                                 : QStandardPaths::findExecutable(terminal);
        if (!path.isEmpty() && !(waylandWithoutX() && needsX(path)))
            return path;
    }
    return {};
}

std::string terminalFailure(const QString &terminal, int status, const QString &errorText)
{
    const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    QString said = errorText.isEmpty() ? QStringLiteral("(It wrote no error message.)") : errorText;
    said.replace(QLatin1Char('\n'), QLatin1Char(CR));
    return "The terminal " + terminal.toStdString() + " ended (" + how + ") before it could run M1:" + CR + CR
         + said.toStdString() + CR + CR
         + "Choose a terminal that works on this desktop with: update-alternatives --config x-terminal-emulator";
}

} // namespace

QStringList defaultTerminals()
{
    return {QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")};
}

std::string startInTerminal(const QStringList &terminals, const QString &title, const QStringList &command,
                            const QString &workingDirectory,
                            const std::function<void(const std::string &problem)> &reportFailure)
{
    const QString terminal = findTerminal(terminals);
    if (terminal.isEmpty() && waylandWithoutX())
        return std::string("No terminal was found to run M1 in: xterm needs an X server, and this Wayland")
             + " session has none." + CR + CR
             + "Install a terminal for Wayland, such as foot, gnome-terminal or konsole.";
    if (terminal.isEmpty())
        return std::string("No terminal was found to run M1 in.") + CR + CR
             + "Install xterm, or choose a terminal with update-alternatives --config x-terminal-emulator.";

    // A terminal that fails says why on its standard error, and ends before
    // it runs the command; after that, the command's own failures show in its
    // window.
    auto watch = std::make_shared<TerminalWatch>();
    std::function<void(int)> whenEnded;
    if (watch->isValid() && reportFailure) {
        whenEnded = [watch, terminal, reportFailure](int status) {
            if ((WIFEXITED(status) && WEXITSTATUS(status) == 0) || watch->commandStarted())
                return;
            reportFailure(terminalFailure(terminal, status, watch->errorText()));
        };
    }
    const QStringList arguments = QStringList{QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("/bin/sh"),
                                              QStringLiteral("-c"), QString::fromLatin1(TerminalScript),
                                              command.first(), watch->markerPath()}
                                  + command.mid(1);
    const QString error = startDetached(terminal, arguments, workingDirectory,
                                        whenEnded ? watch->errorOutput() : -1, whenEnded);
    if (!error.isEmpty())
        return "The terminal " + terminal.toStdString() + " could not be started: " + error.toStdString();
    return {};
}
