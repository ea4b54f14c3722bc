/*
 * Checks how TerminalChoice picks a terminal and builds the words that run a command in it, and
 * how lookUpProgram finds programs on disk. The Choice cases give a TerminalEnvironment and a
 * lookup answered from a list of installed names. They then compare the chosen program, the
 * terminal's options and the unchanged command that follows them, or the problem text when no
 * terminal can be used. The Lookup tests use real files in a temporary folder. The
 * UnpackagedTerminal tests run shell scripts that take options as two terminals do, to show the
 * built words really reach the command.
 */
#include "TestSupport.h"
#include "platform/qt/launch/SystemAdvice.h"
#include "platform/qt/launch/TerminalChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// Holds spaces, so each terminal must receive it as one option value, either joined as "--title="
// plus Title or as the word after "--title", "-T" or "tabtitle=".
const QByteArray Title = "m1.exe 2 9";
// What the terminal is to run, with a word that a shell would read as code.
const QByteArrayList ToRun = {"/bin/sh", "-c", "script", "/roms/m1.exe", "2 $(touch pwned)", "9"};

// A session: its variables, and its programs, each "name" (in /usr/bin),
// "/path/name", or "name->target" for a link to /usr/bin/target.
struct ChoiceCase
{
    const char *name;
    // As the cases fill it: the raw TERMINAL text, the words it splits into (empty when it cannot
    // be split), the desktop names, the Wayland display and the X display.
    TerminalEnvironment environment;
    QByteArrayList installed;
    // Compared with the first word of the command, which is the path the lookup returned rather
    // than the name.
    QByteArray program;        // the terminal chosen; empty: none
    QByteArrayList arguments;  // the options before ToRun; checked when a terminal is chosen
    std::string problem;       // checked when none is
};

// Both kinds of display, so that every terminal can open a window.
const QByteArray Wayland = "wayland-0";
// A case leaves a display empty to test which terminals can still open a window, as the problem
// texts about missing X or Wayland show.
const QByteArray X = ":0";

// Answers a lookup from a case's list: an entry matches when the name asked for equals its name
// part or its full path. For example, "x-terminal-emulator->konsole" asked for as
// "x-terminal-emulator" gives path /usr/bin/x-terminal-emulator and realPath /usr/bin/konsole,
// while a plain entry's realPath equals its path. No match gives an empty FoundProgram.
FoundProgram lookUpIn(const QByteArrayList &installed, const QByteArray &nameOrPath)
{
    for (const QByteArray &program : installed) {
        const qsizetype arrow = program.indexOf("->");
        const QByteArray name = arrow < 0 ? program : program.left(arrow);
        const QByteArray path = name.contains('/') ? name : "/usr/bin/" + name;
        if (nameOrPath != name && nameOrPath != path)
            continue;
        return {path, arrow < 0 ? path : "/usr/bin/" + program.mid(arrow + 2)};
    }
    return {};
}

class Choice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(Choice, FindsTheTerminalAndTellsItToRunTheCommandAsItsManualSays)
{
    const ChoiceCase &c = GetParam();
    // Every program the choice asks about is answered from the case's list alone, so the machine's
    // own programs never change the result.
    const TerminalChoice choice(c.environment, [&c](const QByteArray &name) { return lookUpIn(c.installed, name); });
    const Command command = choice.command(Title, ToRun);
    // value(0) gives an empty array when the command has no words, so a case with no terminal
    // compares equal without indexing an empty list.
    EXPECT_EQ(command.words.value(0), c.program);
    if (c.program.isEmpty()) {
        // Matched as a substring because the full problem text begins with advice this test does
        // not fix; OnlyFootWithoutWayland checks only the tail.
        EXPECT_THAT(command.problem, ::testing::HasSubstr(c.problem));
    } else {
        // The words after the program must be exactly the expected options followed by ToRun, so
        // "2 $(touch pwned)" has to arrive as one unchanged word and not as text for a shell.
        EXPECT_EQ(command.words.mid(1), c.arguments + ToRun);
        EXPECT_EQ(command.problem, "");
    }
}

// What the user's TERMINAL that cannot be used is reported with.
std::string usersTerminalProblem(const std::string &why)
{
    // The expected text starts with the chooseTerminal advice of a default SystemAdvice and a
    // blank line of two carriage returns, so it follows whatever that advice gives on the machine
    // running the tests.
    return SystemAdvice().chooseTerminal() + std::string("\r\r") + why;
}

// The looked-for lists show the order: with KDE, konsole comes straight after x-terminal-emulator,
// while on Wayland with no desktop ptyxis, kgx and gnome-terminal come before it.
// x-terminal-emulator gets -T and -e whatever it links to, but its target decides whether it can
// open a window: linked to koi8rxterm it is passed over on Wayland without X, and linked to foot
// it is passed over on X without Wayland.
INSTANTIATE_TEST_SUITE_P(TerminalChoice, Choice,
    ::testing::Values(
        // The user's own.
        ChoiceCase{"TerminalOverEverything", {"alacritty", {"alacritty"}, "KDE", Wayland, X},
                   {"xdg-terminal-exec", "x-terminal-emulator->konsole", "konsole", "kitty", "alacritty", "xterm"},
                   "/usr/bin/alacritty", {"--title", Title, "-e"}, {}},
        ChoiceCase{"TerminalByPath", {"/opt/kitty/bin/kitty", {"/opt/kitty/bin/kitty"}, {}, Wayland, X}, {"/opt/kitty/bin/kitty", "xterm"},
                   "/opt/kitty/bin/kitty", {"--title", Title}, {}},
        ChoiceCase{"TerminalWithItsOptionsBeforeOurs", {"kitty --single-instance -o 'font_size=14'", {"kitty", "--single-instance", "-o", "font_size=14"}, {}, Wayland, X},
                   {"kitty"}, "/usr/bin/kitty", {"--single-instance", "-o", "font_size=14", "--title", Title}, {}},
        ChoiceCase{"UnknownTerminalGetsDashE", {"st", {"st"}, {}, {}, X}, {"st", "xterm"}, "/usr/bin/st", {"-e"}, {}},
        ChoiceCase{"TerminalNotInstalledIsReportedNotReplaced", {"no-such-terminal", {"no-such-terminal"}, {}, {}, X}, {"xterm"}, {}, {},
                   usersTerminalProblem("TERMINAL names a program that was not found or cannot be run: no-such-terminal")},
        ChoiceCase{"TerminalThatCannotBeReadIsReported", {"kitty 'oops", {}, {}, {}, X}, {"kitty", "xterm"}, {}, {},
                   usersTerminalProblem("TERMINAL cannot be read as a command: kitty 'oops")},
        ChoiceCase{"TerminalThatCannotOpenAWindowIsReportedNotReplaced", {"uxterm", {"uxterm"}, {}, Wayland, {}}, {"uxterm", "foot"},
                   {}, {},
                   usersTerminalProblem("The terminal that TERMINAL names cannot open a window here: uxterm needs an "
                                        "X server, and this Wayland session has none.")},
        // The order in which the others are tried.
        ChoiceCase{"XdgTerminalExecOverXTerminalEmulator", {{}, {}, {}, Wayland, X},
                   {"x-terminal-emulator->xterm", "xterm", "xdg-terminal-exec"}, "/usr/bin/xdg-terminal-exec",
                   {"--title=" + Title, "--"}, {}},
        ChoiceCase{"XTerminalEmulatorOverTheDesktopsOwn", {{}, {}, "GNOME", Wayland, X},
                   {"kgx", "x-terminal-emulator->gnome-terminal.wrapper"}, "/usr/bin/x-terminal-emulator",
                   {"-T", Title, "-e"}, {}},
        ChoiceCase{"KdeKonsoleOverFootAndKitty", {{}, {}, "KDE", Wayland, X}, {"foot", "kitty", "konsole"},
                   "/usr/bin/konsole", {"-p", "tabtitle=" + Title, "-e"}, {}},
        ChoiceCase{"GnomeConsoleOverXterm", {{}, {}, "GNOME", {}, X}, {"xterm", "kgx"}, "/usr/bin/kgx",
                   {"--title=" + Title, "--"}, {}},
        ChoiceCase{"GnomePtyxisOverGnomeConsole", {{}, {}, "GNOME", Wayland, {}}, {"gnome-terminal", "kgx", "ptyxis"},
                   "/usr/bin/ptyxis", {"--new-window", "--title=" + Title, "--"}, {}},
        ChoiceCase{"DesktopInAListAnyCase", {{}, {}, "ubuntu:kde", Wayland, X}, {"kgx", "konsole"}, "/usr/bin/konsole",
                   {"-p", "tabtitle=" + Title, "-e"}, {}},
        ChoiceCase{"XfceTerminalOnXfce", {{}, {}, "XFCE", {}, X}, {"konsole", "xfce4-terminal"},
                   "/usr/bin/xfce4-terminal", {"--title=" + Title, "-x"}, {}},
        ChoiceCase{"MateTerminalOnMate", {{}, {}, "MATE", {}, X}, {"xfce4-terminal", "mate-terminal"},
                   "/usr/bin/mate-terminal", {"--title=" + Title, "-x"}, {}},
        ChoiceCase{"GnomeTerminalOnCinnamon", {{}, {}, "X-Cinnamon", {}, X}, {"kgx", "gnome-terminal"},
                   "/usr/bin/gnome-terminal", {"--title=" + Title, "--"}, {}},
        ChoiceCase{"FootOnSway", {{}, {}, "sway", Wayland, {}}, {"konsole", "foot"}, "/usr/bin/foot",
                   {"--title=" + Title}, {}},
        ChoiceCase{"KittyOnHyprland", {{}, {}, "Hyprland", Wayland, {}}, {"foot", "kitty"}, "/usr/bin/kitty",
                   {"--title", Title}, {}},
        ChoiceCase{"WellKnownInOrder", {}, {"xterm", "wezterm", "alacritty", "kitty"}, "/usr/bin/kitty",
                   {"--title", Title}, {}},
        ChoiceCase{"XtermLast", {{}, {}, "Unknown", {}, X}, {"xterm"}, "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        // What each terminal can open a window on.
        ChoiceCase{"WaylandWithoutXPassesOverXterm", {{}, {}, {}, Wayland, {}},
                   {"x-terminal-emulator->koi8rxterm", "uxterm", "xterm", "alacritty"}, "/usr/bin/alacritty",
                   {"--title", Title, "-e"}, {}},
        ChoiceCase{"XwaylandRunsXterm", {{}, {}, {}, Wayland, X}, {"xterm"}, "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        ChoiceCase{"NoDisplayStillTriesXterm", {}, {"xterm"}, "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        ChoiceCase{"XWithoutWaylandPassesOverFoot", {{}, {}, {}, {}, X}, {"x-terminal-emulator->foot", "foot", "xterm"},
                   "/usr/bin/xterm", {"-T", Title, "-e"}, {}},
        // Each terminal on its own, as its manual says.
        ChoiceCase{"XTerminalEmulator", {}, {"x-terminal-emulator->lxterm"}, "/usr/bin/x-terminal-emulator",
                   {"-T", Title, "-e"}, {}},
        ChoiceCase{"GnomeTerminal", {}, {"gnome-terminal"}, "/usr/bin/gnome-terminal", {"--title=" + Title, "--"}, {}},
        ChoiceCase{"Konsole", {}, {"konsole"}, "/usr/bin/konsole", {"-p", "tabtitle=" + Title, "-e"}, {}},
        ChoiceCase{"XfceTerminal", {}, {"xfce4-terminal"}, "/usr/bin/xfce4-terminal", {"--title=" + Title, "-x"}, {}},
        ChoiceCase{"Foot", {{}, {}, {}, Wayland, {}}, {"foot"}, "/usr/bin/foot", {"--title=" + Title}, {}},
        ChoiceCase{"Alacritty", {}, {"alacritty"}, "/usr/bin/alacritty", {"--title", Title, "-e"}, {}},
        ChoiceCase{"Wezterm", {}, {"wezterm"}, "/usr/bin/wezterm", {"start", "--always-new-process", "--"}, {}},
        // None to be found.
        ChoiceCase{"NoneNamesThoseLookedFor", {{}, {}, "KDE", {}, X}, {}, {}, {},
                   "\r\rNo terminal was found to run M1 in. Looked for xdg-terminal-exec, x-terminal-emulator, konsole, "
                   "ptyxis, kgx, gnome-terminal, xfce4-terminal, mate-terminal, foot, kitty, alacritty, wezterm and "
                   "xterm."},
        ChoiceCase{"OnlyXtermsOnWaylandWithoutX", {{}, {}, {}, Wayland, {}}, {"x-terminal-emulator->xterm", "xterm"}, {},
                   {},
                   "\r\rNo terminal was found to run M1 in. Looked for "
                   "xdg-terminal-exec, x-terminal-emulator, ptyxis, kgx, gnome-terminal, konsole, xfce4-terminal, "
                   "mate-terminal, foot, kitty, alacritty, wezterm and xterm.\r\rx-terminal-emulator and xterm need an "
                   "X server, and this Wayland session has none."},
        ChoiceCase{"OnlyFootWithoutWayland", {{}, {}, {}, {}, X}, {"foot"}, {}, {},
                   "wezterm and xterm.\r\rfoot needs Wayland, and this session is not a Wayland one."}),
    [](const auto &info) { return info.param.name; });

// --- Programs on disk ------------------------------------------------------------------

class Lookup : public ::testing::Test
{
protected:
    // Makes two folders under the temporary root, one for where the launcher runs and one for M1's
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char *folder : {"launcher/bin", "m1/bin"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(QLatin1String(folder)));
    }

    // Absolute path of an entry under the root, as the bytes the lookup takes and returns.
    QByteArray path(const char *name) const { return QFile::encodeName(m_root.filePath(QLatin1String(name))); }

    // Resolves every link in the path with the C library's realpath, so expectations match
    // whatever the temporary folder resolves to; a failed resolution gives an empty array.
    static QByteArray realPath(const QByteArray &path)
    {
        char real[PATH_MAX];
        return ::realpath(path.constData(), real) ? QByteArray(real) : QByteArray();
    }

    QTemporaryDir m_root;
};

// The terminal starts in M1's folder: a relative TERMINAL is looked up from
// the launcher's, where the user set it, and passed on as an absolute path.
TEST_F(Lookup, ARelativePathIsTheProgramSeenFromTheWorkingFolder)
{
    // Both folders get an executable at the same relative path, so the one found shows which
    // folder the relative name was read from.
    ASSERT_TRUE(writeExecutable(m_root.filePath(QStringLiteral("launcher/bin/fterm")), "#!/bin/sh\n"));
    ASSERT_TRUE(writeExecutable(m_root.filePath(QStringLiteral("m1/bin/fterm")), "#!/bin/sh\n"));
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root.filePath(QStringLiteral("launcher"))));
    const FoundProgram found = lookUpProgram("./bin/fterm");
    // The working folder is restored right after the lookup, so later tests do not run from a
    // folder that is removed with m_root.
    QDir::setCurrent(working);
    // The relative "./bin/fterm" must come back as a fully resolved absolute path; fterm is no
    // link, so realPath is the same.
    EXPECT_EQ(found.path, realPath(path("launcher/bin/fterm")));
    EXPECT_EQ(found.realPath, found.path);
}

TEST_F(Lookup, ANameIsLookedForOnThePathAndALinkFollowedForWhatItIs)
{
    ASSERT_TRUE(writeExecutable(m_root.filePath(QStringLiteral("m1/bin/xterm")), "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::link(m_root.filePath(QStringLiteral("m1/bin/xterm")),
                            m_root.filePath(QStringLiteral("launcher/bin/x-terminal-emulator"))));
    // PATH holds launcher/bin alone here, so only the link in that folder can be found by its bare
    // name.
    const EnvironmentChange path{{"PATH", this->path("launcher/bin").constData()}};
    const FoundProgram found = lookUpProgram("x-terminal-emulator");
    // path keeps the link's own location, while realPath follows it to the xterm in m1/bin.
    EXPECT_EQ(found.path, this->path("launcher/bin/x-terminal-emulator"));
    EXPECT_EQ(found.realPath, realPath(this->path("m1/bin/xterm")));
}

TEST_F(Lookup, OnlyAnExecutableFileIsAProgram)
{
    // The file has a script line but no execute bit, so it is not a program; a folder and a
    // missing path are rejected the same way.
    ASSERT_TRUE(writeFile(m_root.filePath(QStringLiteral("m1/bin/plain")), "#!/bin/sh\n"));
    for (const char *name : {"m1/bin/plain", "m1/bin", "m1/bin/missing"})
        EXPECT_TRUE(lookUpProgram(path(name)).path.isEmpty()) << name;
}

// --- Terminals that Debian does not package -------------------------------------------

// Each stands in for the terminal: it takes its options as its documentation
// says, refuses any other, and runs the command.
struct UnpackagedCase
{
    const char *name;
    const char *program;
    QByteArray script;
};

class UnpackagedTerminal : public ::testing::TestWithParam<UnpackagedCase>
{
};

TEST_P(UnpackagedTerminal, TakesItsOptionsAndRunsTheCommand)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The script is given the terminal's name because the options are chosen by the program's
    // name, as TerminalByPath shows for a full path.
    const QByteArray program = QFile::encodeName(folder.filePath(QLatin1String(GetParam().program)));
    ASSERT_TRUE(writeExecutable(QFile::decodeName(program), GetParam().script));
    const QByteArray ran = QFile::encodeName(folder.filePath(QStringLiteral("ran")));
    // The command writes its first argument, "2 9", into the file ran, so the file's contents show
    // the words reached it unsplit.
    const Command command =
        usersTerminal(program).command(Title, {"/bin/sh", "-c", "echo \"$0\" > \"$1\"", "2 9", ran});
    ASSERT_EQ(command.problem, "");

    QProcess terminal;
    QStringList arguments;
    for (const QByteArray &argument : command.words.mid(1))
        arguments << QString::fromUtf8(argument);
    terminal.start(QFile::decodeName(command.words.first()), arguments);
    // Allows ten seconds for the started program to exit; a nonzero exit shows its stderr, where
    // each script reports an option it refuses.
    ASSERT_TRUE(terminal.waitForFinished(10000));
    EXPECT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().constData();
    // The file is waited for on its own because the ptyxis script starts the command in the
    // background and exits at once, so it may end before the command writes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QFile::decodeName(ran)); }, 10000));
    QFile file(QFile::decodeName(ran));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // echo adds the newline after "2 9".
    EXPECT_EQ(file.readAll(), "2 9\n");
}

// The ptyxis script refuses --title unless --new-window came before it, so the order of the built
// options is checked too; the xdg-terminal-exec script accepts only its listed options and
// replaces itself with the command.
INSTANTIATE_TEST_SUITE_P(TerminalChoice, UnpackagedTerminal,
    ::testing::Values(
        // Like a Ptyxis already running, which opens the window and runs the
        // command while the one started ends at once.
        UnpackagedCase{"Ptyxis", "ptyxis", R"(#!/bin/sh
while [ "$#" -gt 0 ]; do
    case $1 in
        --new-window) window=yes ;;
        --title=*) [ "$window" ] || { echo "ptyxis: --title needs --new-window or --tab" >&2; exit 1; } ;;
        --) shift; break ;;
        *) echo "ptyxis: unknown option $1" >&2; exit 1 ;;
    esac
    shift
done
"$@" < /dev/null > /dev/null 2>&1 &
)"},
        // The command follows the options, each one word, up to "--" or the
        // first word that is not one; it runs in the terminal's place.
        UnpackagedCase{"XdgTerminalExec", "xdg-terminal-exec", R"(#!/bin/sh
while [ "$#" -gt 0 ]; do
    case $1 in
        --) shift; break ;;
        --app-id=* | --title=* | --dir=* | --hold) ;;
        -*) echo "xdg-terminal-exec: unknown option $1" >&2; exit 1 ;;
        *) break ;;
    esac
    shift
done
exec "$@"
)"}),
    [](const auto &info) { return info.param.name; });

} // namespace
