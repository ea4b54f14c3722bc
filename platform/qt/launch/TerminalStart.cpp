#include "TerminalStart.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/DetachedStart.h"
#include "platform/qt/launch/SystemAdvice.h"
#include "platform/qt/launch/TerminalWatch.h"

#include <memory>

#include <sys/wait.h>

namespace {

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

std::string terminalFailure(const QString &terminal, int status, const QString &errorText)
{
    const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    QString said = errorText.isEmpty() ? QStringLiteral("(It wrote no error message.)") : errorText;
    said.replace(QLatin1Char('\n'), QLatin1Char(CR));
    return SystemAdvice().chooseTerminal() + std::string(2, CR) + "The terminal " + terminal.toStdString() + " ended (" + how
         + ") before it could run M1:" + CR + CR + said.toStdString();
}

} // namespace

std::string startInTerminal(const TerminalChoice &terminals, const QString &title, const QStringList &command,
                            const QString &workingDirectory,
                            const std::function<void(const std::string &problem)> &reportFailure)
{
    auto watch = std::make_shared<TerminalWatch>();
    const TerminalCommand chosen =
        terminals.command(title, QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                             QString::fromLatin1(TerminalScript), command.first(),
                                             watch->markerPath()}
                                     + command.mid(1));
    if (chosen.program.isEmpty())
        return chosen.problem;
    const QString &terminal = chosen.program;

    // A terminal that fails says why on its standard error, and ends before
    // it runs the command; after that, the command's own failures show in its
    // window.
    std::function<void(int)> whenEnded;
    if (watch->isValid() && reportFailure) {
        whenEnded = [watch, terminal, reportFailure](int status) {
            if ((WIFEXITED(status) && WEXITSTATUS(status) == 0) || watch->commandStarted())
                return;
            reportFailure(terminalFailure(terminal, status, watch->errorText()));
        };
    }
    const QString error = startDetached(terminal, chosen.arguments, workingDirectory,
                                        whenEnded ? watch->errorOutput() : -1, whenEnded);
    if (!error.isEmpty())
        return SystemAdvice().chooseTerminal() + std::string(2, CR) + "The terminal " + terminal.toStdString()
             + " could not be started: " + error.toStdString();
    return {};
}
