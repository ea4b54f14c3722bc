#include "platform/qt/launch/TerminalChoice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

const QString Title = QStringLiteral("m1.exe 2 9");
// What the terminal is to run, with a word that a shell would read as code.
const QStringList Command = {"/bin/sh", "-c", "script", "/roms/m1.exe", "2 $(touch pwned)", "9"};

// A session: its variables, and its programs, each "name" (in /usr/bin),
// "/path/name", or "name->target" for a link to /usr/bin/target.
struct ChoiceCase
{
    const char *name;
    TerminalEnvironment environment;
    QStringList installed;
    QString program;        // the terminal chosen; empty: none
    QStringList arguments;  // the options before Command; checked when a terminal is chosen
    const char *problem;    // checked when none is
};

// Both kinds of display, so that every terminal can open a window.
const QString Wayland = QStringLiteral("wayland-0");
const QString X = QStringLiteral(":0");

FoundProgram lookUpIn(const QStringList &installed, const QString &nameOrPath)
{
    for (const QString &program : installed) {
        const QString name = program.section(QStringLiteral("->"), 0, 0);
        const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/usr/bin/") + name;
        if (nameOrPath != name && nameOrPath != path)
            continue;
        const QString target = program.section(QStringLiteral("->"), 1);
        return {path, target.isEmpty() ? path : QStringLiteral("/usr/bin/") + target};
    }
    return {};
}

class Choice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(Choice, FindsTheTerminalAndTellsItToRunTheCommandAsItsManualSays)
{
    const ChoiceCase &c = GetParam();
    const TerminalChoice choice(c.environment, [&c](const QString &name) { return lookUpIn(c.installed, name); });
    const TerminalCommand command = choice.command(Title, Command);

    EXPECT_EQ(command.program, c.program);
    if (c.program.isEmpty()) {
        EXPECT_THAT(command.problem, HasSubstr(c.problem));
    } else {
        EXPECT_EQ(command.arguments, c.arguments + Command);
        EXPECT_EQ(command.problem, "");
    }
}

INSTANTIATE_TEST_SUITE_P(TerminalChoice, Choice,
    ::testing::Values(
        // The order in which terminals are tried.
        ChoiceCase{"TerminalOverEverything", {"alacritty", "KDE", Wayland, X},
                   {"xdg-terminal-exec", "x-terminal-emulator->konsole", "konsole", "kitty", "alacritty", "xterm"},
                   "/usr/bin/alacritty", {"--title", Title, "-e"}, {}},
        ChoiceCase{"TerminalByPath", {"/opt/kitty/bin/kitty", {}, Wayland, X}, {"/opt/kitty/bin/kitty", "xterm"},
                   "/opt/kitty/bin/kitty", {"--title", Title}, {}},
        ChoiceCase{"UnknownTerminalGetsDashE", {"st", {}, {}, X}, {"st", "xterm"}, "/usr/bin/st", {"-e"}, {}},
        ChoiceCase{"TerminalNotInstalled", {"no-such-terminal", {}, {}, X}, {"xterm"}, "/usr/bin/xterm",
                   {"-T", Title, "-e"}, {}},
        ChoiceCase{"XdgTerminalExecOverXTerminalEmulator", {{}, {}, Wayland, X},
                   {"x-terminal-emulator->xterm", "xterm", "xdg-terminal-exec"}, "/usr/bin/xdg-terminal-exec",
                   {"--title=" + Title, "--"}, {}},
        ChoiceCase{"XTerminalEmulatorOverTheDesktopsOwn", {{}, "GNOME", Wayland, X},
                   {"kgx", "x-terminal-emulator->gnome-terminal.wrapper"}, "/usr/bin/x-terminal-emulator",
                   {"-T", Title, "-e"}, {}},
        ChoiceCase{"KdeKonsoleOverFootAndKitty", {{}, "KDE", Wayland, X}, {"foot", "kitty", "konsole"},
                   "/usr/bin/konsole", {"-p", "tabtitle=" + Title, "-e"}, {}},
        ChoiceCase{"GnomeConsoleOverXterm", {{}, "GNOME", {}, X}, {"xterm", "kgx"}, "/usr/bin/kgx",
                   {"--title=" + Title, "--"}, {}},
        ChoiceCase{"GnomePtyxisOverGnomeConsole", {{}, "GNOME", Wayland, {}}, {"gnome-terminal", "kgx", "ptyxis"},
                   "/usr/bin/ptyxis", {"--new-window", "--title=" + Title, "--"}, {}},
        ChoiceCase{"DesktopInAListAnyCase", {{}, "ubuntu:kde", Wayland, X}, {"kgx", "konsole"}, "/usr/bin/konsole",
                   {"-p", "tabtitle=" + Title, "-e"}, {}},
        ChoiceCase{"XfceTerminalOnXfce", {{}, "XFCE", {}, X}, {"konsole", "xfce4-terminal"},
                   "/usr/bin/xfce4-terminal", {"--title=" + Title, "-x"}, {}},
        ChoiceCase{"MateTerminalOnMate", {{}, "MATE", {}, X}, {"xfce4-terminal", "mate-terminal"},
                   "/usr/bin/mate-terminal", {"--title=" + Title, "-x"}, {}},
        ChoiceCase{"GnomeTerminalOnCinnamon", {{}, "X-Cinnamon", {}, X}, {"kgx", "gnome-terminal"},
                   "/usr/bin/gnome-terminal", {"--title=" + Title, "--"}, {}},
        ChoiceCase{"FootOnSway", {{}, "sway", Wayland, {}}, {"konsole", "foot"}, "/usr/bin/foot",
                   {"--title=" + Title}, {}},
        ChoiceCase{"KittyOnHyprland", {{}, "Hyprland", Wayland, {}}, {"foot", "kitty"}, "/usr/bin/kitty",
                   {"--title", Title}, {}},
        ChoiceCase{"WellKnownInOrder", {}, {"xterm", "wezterm", "alacritty", "kitty"}, "/usr/bin/kitty",
                   {"--title", Title}, {}},
        ChoiceCase{"XtermLast", {{}, "Unknown", {}, X}, {"xterm"}, "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        // What each terminal can open a window on.
        ChoiceCase{"WaylandWithoutXPassesOverXterm", {{}, {}, Wayland, {}},
                   {"x-terminal-emulator->koi8rxterm", "uxterm", "xterm", "alacritty"}, "/usr/bin/alacritty",
                   {"--title", Title, "-e"}, {}},
        ChoiceCase{"WaylandWithoutXPassesOverTheUsersXterm", {"uxterm", {}, Wayland, {}}, {"uxterm", "foot"},
                   "/usr/bin/foot", {"--title=" + Title}, {}},
        ChoiceCase{"XwaylandRunsXterm", {{}, {}, Wayland, X}, {"xterm"}, "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        ChoiceCase{"NoDisplayStillTriesXterm", {}, {"xterm"}, "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        ChoiceCase{"XWithoutWaylandPassesOverFoot", {{}, {}, {}, X}, {"x-terminal-emulator->foot", "foot", "xterm"},
                   "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        // Each terminal on its own, as its manual says.
        ChoiceCase{"XTerminalEmulator", {}, {"x-terminal-emulator->lxterm"}, "/usr/bin/x-terminal-emulator",
                   {"-T", Title, "-e"}, {}},
        ChoiceCase{"GnomeTerminal", {}, {"gnome-terminal"}, "/usr/bin/gnome-terminal", {"--title=" + Title, "--"}, {}},
        ChoiceCase{"Konsole", {}, {"konsole"}, "/usr/bin/konsole", {"-p", "tabtitle=" + Title, "-e"}, {}},
        ChoiceCase{"XfceTerminal", {}, {"xfce4-terminal"}, "/usr/bin/xfce4-terminal", {"--title=" + Title, "-x"}, {}},
        ChoiceCase{"Foot", {{}, {}, Wayland, {}}, {"foot"}, "/usr/bin/foot", {"--title=" + Title}, {}},
        ChoiceCase{"Alacritty", {}, {"alacritty"}, "/usr/bin/alacritty", {"--title", Title, "-e"}, {}},
        ChoiceCase{"Wezterm", {}, {"wezterm"}, "/usr/bin/wezterm", {"start", "--always-new-process", "--"}, {}},
        // None to be found.
        ChoiceCase{"NoneNamesThoseLookedFor", {"my-terminal", "KDE", {}, X}, {}, {}, {},
                   "\r\rNo terminal was found to run M1 in. Looked for my-terminal (TERMINAL), xdg-terminal-exec, "
                   "x-terminal-emulator, konsole, ptyxis, kgx, gnome-terminal, xfce4-terminal, mate-terminal, foot, "
                   "kitty, alacritty, wezterm and xterm."},
        ChoiceCase{"OnlyXtermsOnWaylandWithoutX", {{}, {}, Wayland, {}}, {"x-terminal-emulator->xterm", "xterm"}, {},
                   {},
                   "wezterm and xterm.\r\rx-terminal-emulator and xterm need an X server, and this Wayland session "
                   "has none."},
        ChoiceCase{"OnlyFootWithoutWayland", {{}, {}, {}, X}, {"foot"}, {}, {},
                   "wezterm and xterm.\r\rfoot needs Wayland, and this session is not a Wayland one."}),
    [](const auto &info) { return info.param.name; });

} // namespace
