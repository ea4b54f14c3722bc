#pragma once

#include "platform/qt/launch/Command.h"

#include <QByteArrayList>

#include <functional>

// The variables of the session that decide which terminal M1 runs in.
struct TerminalEnvironment
{
    // A test names only the variables it sets: {} keeps GCC from warning that
    // it left out the others.
    QByteArray terminal{};        // TERMINAL: the user's own terminal, a program and its options as a shell reads them
    QByteArrayList terminalWords{};  // TERMINAL's words; none when it cannot be read
    QByteArray currentDesktop{};  // XDG_CURRENT_DESKTOP: the desktop's names, colon-separated
    QByteArray waylandDisplay{};  // WAYLAND_DISPLAY
    QByteArray display{};         // DISPLAY

    // As this process has them, TERMINAL read as a shell reads it, without
    // running anything and without changing anything of this process: one
    // that would run a command, assign a variable or report an error has no
    // words. Read once, in main, as the launcher starts.
    static TerminalEnvironment ofThisProcess();
};

// A program found by name or at a path: where it is, and where it is once
// every link on the way is followed. Nothing found leaves both empty.
struct FoundProgram
{
    QByteArray path;
    QByteArray realPath;
};
using ProgramLookup = std::function<FoundProgram(const QByteArray &nameOrPath)>;

// The first executable of that name on the PATH, or the executable at that
// path. A relative path is the one seen from this process's working folder,
// and is found as an absolute one, which stays the same from any other.
FoundProgram lookUpProgram(const QByteArray &nameOrPath);

// Chooses the terminal that the user and the desktop would choose, and tells
// it to run a command the way that terminal documents. The user's TERMINAL,
// when set, is the only one: one that cannot be run, or cannot open a window
// in this session, is reported, never replaced. Else, in order:
// xdg-terminal-exec, x-terminal-emulator, the terminals of the desktops named
// in XDG_CURRENT_DESKTOP, the well-known terminals, then xterm, passing over
// those that cannot open a window in this session: one that needs an X server
// in a Wayland session without one, one that needs Wayland outside a Wayland
// session.
class TerminalChoice
{
public:
    explicit TerminalChoice(TerminalEnvironment environment, ProgramLookup lookUp);

    // The terminal that runs command, a program and its arguments, each
    // reaching it unchanged, in a window titled title where the terminal
    // takes a title.
    Command command(const QByteArray &title, const QByteArrayList &command) const;

private:
    // The user's TERMINAL, or why it cannot be used.
    Command usersTerminal(const QByteArray &title, const QByteArrayList &command) const;

    TerminalEnvironment m_environment;
    ProgramLookup m_lookUp;
};
