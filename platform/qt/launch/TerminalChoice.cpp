#include "TerminalChoice.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/ReadableText.h"
#include "platform/qt/launch/SystemAdvice.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <climits>
#include <map>

#include <sys/stat.h>
#include <unistd.h>
#include <wordexp.h>

namespace {

// The options, from its manual, that tell a terminal to run the command that
// follows them, a program and its arguments, in a window of the title that
// stands for %1. Each terminal takes the command as separate arguments, never
// as one string that it would split again. xterm's options are those that
// Debian's policy makes the contract of x-terminal-emulator. Ptyxis's title
// applies to a new window or tab only; Konsole ignores a window's title and
// shows its tab's. wezterm has no option for a title, and without
// --always-new-process it hands the command to a wezterm already running,
// whose folder is not M1's. A terminal of the user's that this launcher does
// not know gets -e, which most terminals take as xterm does, and no title,
// for which they differ.
QByteArrayList optionsOf(const QByteArray &nameOrPath, const QByteArray &title)
{
    static const QByteArrayList xterm = {"-T", "%1", "-e"};
    static const QByteArrayList titleThenEnd = {"--title=%1", "--"};
    static const QByteArrayList titleThenExecute = {"--title=%1", "-x"};
    static const QHash<QByteArray, QByteArrayList> options = {
        {"x-terminal-emulator", xterm}, {"xterm", xterm}, {"uxterm", xterm}, {"lxterm", xterm}, {"koi8rxterm", xterm},
        {"xdg-terminal-exec", titleThenEnd}, {"kgx", titleThenEnd}, {"gnome-terminal", titleThenEnd},
        {"ptyxis", {"--new-window", "--title=%1", "--"}}, {"konsole", {"-p", "tabtitle=%1", "-e"}},
        {"xfce4-terminal", titleThenExecute}, {"mate-terminal", titleThenExecute}, {"foot", {"--title=%1"}},
        {"kitty", {"--title", "%1"}}, {"alacritty", {"--title", "%1", "-e"}},
        {"wezterm", {"start", "--always-new-process", "--"}},
    };
    QByteArrayList chosen = options.value(nameOrPath.mid(nameOrPath.lastIndexOf('/') + 1), {"-e"});
    for (QByteArray &option : chosen)
        option.replace("%1", title);
    return chosen;
}

// What a terminal needs to open a window and this session lacks, told by the
// program itself, wherever a link to it led, as the end of a sentence that
// names the terminal; empty when it lacks nothing.
std::string lackedBy(const FoundProgram &program, const TerminalEnvironment &session)
{
    const QByteArray name = program.realPath.mid(program.realPath.lastIndexOf('/') + 1);
    // xterm and its wrappers uxterm, lxterm and koi8rxterm.
    if (name.endsWith("xterm") && !session.waylandDisplay.isEmpty() && session.display.isEmpty())
        return "an X server, and this Wayland session has none.";
    if ((name == "foot" || name == "footclient") && session.waylandDisplay.isEmpty())
        return "Wayland, and this session is not a Wayland one.";
    return {};
}

// "a", "a and b", "a, b and c".
std::string listed(const QByteArrayList &names)
{
    std::string list;
    for (qsizetype i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i == names.size() - 1 ? " and " : ", ") + readableName(names[i]);
    return list;
}

std::string cannotOpenWindow(const QByteArrayList &names, const std::string &lacked)
{
    return listed(names) + (names.size() == 1 ? " needs " : " need ") + lacked;
}

// The words of a command as a shell reads them, without running anything:
// none when it cannot be read so, or would run a command of its own. wordexp
// would also perform an assignment in it (${NAME=value}) in this process's
// environment, and write an error it reports (${NAME?message}) to this
// process's error output: a command that asks for either is not read.
QByteArrayList shellWords(const QByteArray &command)
{
    static const QRegularExpression assignsOrReports(QStringLiteral("\\$\\{[^}]*[=?]"));
    wordexp_t expanded {};
    const bool read = !QString::fromUtf8(command).contains(assignsOrReports)
                   && ::wordexp(command.constData(), &expanded, WRDE_NOCMD) == 0;
    QByteArrayList words;
    for (size_t i = 0; read && i < expanded.we_wordc; ++i)
        words << expanded.we_wordv[i];
    // What it took when it ran out of memory goes too.
    ::wordfree(&expanded);
    return words;
}

} // namespace

TerminalEnvironment TerminalEnvironment::ofThisProcess()
{
    const QByteArray terminal = qgetenv("TERMINAL");
    return {terminal, terminal.isEmpty() ? QByteArrayList{} : shellWords(terminal), qgetenv("XDG_CURRENT_DESKTOP"),
            qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
}

FoundProgram lookUpProgram(const QByteArray &nameOrPath)
{
    const QByteArray path = nameOrPath.contains('/')
                                ? nameOrPath
                                : QFile::encodeName(QStandardPaths::findExecutable(QFile::decodeName(nameOrPath)));
    struct stat status {};
    char realPath[PATH_MAX];
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || ::access(path.constData(), X_OK) != 0 || !::realpath(path.constData(), realPath))
        return {};
    return {path.startsWith('/') ? path : QByteArray(realPath), realPath};
}

TerminalChoice::TerminalChoice(TerminalEnvironment environment, ProgramLookup lookUp)
    : m_environment(std::move(environment))
    , m_lookUp(std::move(lookUp))
{
}

Command TerminalChoice::command(const QByteArray &title, const QByteArrayList &command) const
{
    if (!m_environment.terminal.isEmpty())
        return usersTerminal(title, command);
    // The terminals each desktop ships, by the name it gives itself in
    // XDG_CURRENT_DESKTOP, in lower case. Cinnamon has none of its own and
    // installs GNOME's; sway's and Hyprland's own configurations start foot and
    // kitty.
    static const QHash<QByteArray, QByteArrayList> desktopTerminals = {
        {"gnome", {"ptyxis", "kgx", "gnome-terminal"}}, {"kde", {"konsole"}}, {"xfce", {"xfce4-terminal"}},
        {"mate", {"mate-terminal"}}, {"x-cinnamon", {"gnome-terminal"}}, {"cinnamon", {"gnome-terminal"}},
        {"sway", {"foot"}}, {"hyprland", {"kitty"}},
    };
    QByteArrayList wanted = {"xdg-terminal-exec", "x-terminal-emulator"};
    for (const QByteArray &desktop : m_environment.currentDesktop.split(':'))
        wanted << desktopTerminals.value(desktop.toLower());
    wanted << "ptyxis" << "kgx" << "gnome-terminal" << "konsole" << "xfce4-terminal" << "mate-terminal" << "foot"
           << "kitty" << "alacritty" << "wezterm" << "xterm";
    QByteArrayList names;
    std::map<std::string, QByteArrayList> lacking;
    for (const QByteArray &name : std::as_const(wanted)) {
        if (names.contains(name))
            continue;
        names << name;
        const FoundProgram found = m_lookUp(name);
        const std::string lacked = lackedBy(found, m_environment);
        if (!found.path.isEmpty() && lacked.empty())
            return {QByteArrayList{found.path} + optionsOf(name, title) + command, {}};
        if (!found.path.isEmpty())
            lacking[lacked] << name;
    }
    const bool waylandWithoutX = !m_environment.waylandDisplay.isEmpty() && m_environment.display.isEmpty();
    std::string problem = SystemAdvice().installTerminal(waylandWithoutX)
                        + CR + CR + "No terminal was found to run M1 in. Looked for " + listed(names) + ".";
    for (const auto &[lacked, terminals] : lacking)
        problem += std::string(2, CR) + cannotOpenWindow(terminals, lacked);
    return {{}, problem};
}

Command TerminalChoice::usersTerminal(const QByteArray &title, const QByteArrayList &command) const
{
    const QByteArrayList &words = m_environment.terminalWords;
    const FoundProgram found = words.isEmpty() ? FoundProgram{} : m_lookUp(words[0]);
    const std::string lacked = lackedBy(found, m_environment);
    std::string why;
    if (words.isEmpty())
        why = "TERMINAL cannot be read as a command: " + readableName(m_environment.terminal);
    else if (found.path.isEmpty())
        why = "TERMINAL names a program that was not found or cannot be run: " + readableName(words[0]);
    else if (!lacked.empty())
        why = "The terminal that TERMINAL names cannot open a window here: " + cannotOpenWindow({words[0]}, lacked);
    else
        return {QByteArrayList{found.path} + words.mid(1) + optionsOf(words[0], title) + command, {}};
    return {{}, SystemAdvice().chooseTerminal() + std::string(2, CR) + why};
}
