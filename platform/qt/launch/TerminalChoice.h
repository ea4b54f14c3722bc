#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// The variables of the session that decide which terminal M1 runs in.
struct TerminalEnvironment
{
    // A test names only the variables it sets: {} keeps GCC from warning that
    // it left out the others.
    QString terminal{};        // TERMINAL: the user's own terminal, a name or a path
    QString currentDesktop{};  // XDG_CURRENT_DESKTOP: the desktop's names, colon-separated
    QString waylandDisplay{};  // WAYLAND_DISPLAY
    QString display{};         // DISPLAY

    // As this process has them.
    static TerminalEnvironment ofThisProcess();
};

// A program found by name or at a path: where it is, and where it is once
// every link on the way is followed. Nothing found leaves both empty.
struct FoundProgram
{
    QString path;
    QString realPath;
};
using ProgramLookup = std::function<FoundProgram(const QString &nameOrPath)>;

// The first executable of that name on the PATH, or the executable at that
// path.
FoundProgram lookUpProgram(const QString &nameOrPath);

// A terminal to start and its arguments; or, when none was found, why not
// and what the user can do, with lines broken by carriage returns.
struct TerminalCommand
{
    QString program;
    QStringList arguments;
    std::string problem;
};

// Chooses the terminal that the user and the desktop would choose, and tells
// it to run a command the way that terminal documents. In order: TERMINAL,
// xdg-terminal-exec, x-terminal-emulator, the terminals of the desktops named
// in XDG_CURRENT_DESKTOP, the well-known terminals, then xterm. A terminal
// that cannot open a window in this session is passed over: one that needs
// an X server in a Wayland session without one, one that needs Wayland
// outside a Wayland session.
class TerminalChoice
{
public:
    explicit TerminalChoice(TerminalEnvironment environment = TerminalEnvironment::ofThisProcess(),
                            ProgramLookup lookUp = lookUpProgram);

    // The terminal that runs command, a program and its arguments, each
    // reaching it unchanged, in a window titled title where the terminal
    // takes a title.
    TerminalCommand command(const QString &title, const QStringList &command) const;

private:
    // The names tried, in order, each once.
    QStringList candidates() const;

    TerminalEnvironment m_environment;
    ProgramLookup m_lookUp;
};
