#include "TestSupport.h"
#include "XvfbServer.h"
#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/launch/DetachedStart.h"
#include "platform/qt/window/LauncherWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A terminal with no window: it records its arguments in terminal-args
// beside itself, then runs what follows -e.
const QByteArray StandInTerminal = R"(#!/bin/sh
printf '%s\n' "$@" > "${0%/*}/terminal-args"
while [ $# -gt 0 ]; do
    if [ "$1" = -e ]; then
        shift
        exec "$@"
    fi
    shift
done
exit 1
)";

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator replaces malloc's; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program holds on the heap, as its allocator counts them.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What the stand-in emulator recorded about how it was started.
struct Record
{
    QStringList args;
    pid_t pid = 0;
    QStringList descriptors;
    QString workingDirectory;
    bool terminal = false;
};

// A temporary folder holding the launcher's folder, with the stand-in
// emulator in it, and a bin folder with a stand-in terminal in the place of
// Debian's x-terminal-emulator.
class LaunchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_NO_FATAL_FAILURE(useFolder(QStringLiteral("launcher")));
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("bin")));
        ASSERT_TRUE(writeExecutable(terminal(), StandInTerminal));
    }

    void TearDown() override
    {
        for (pid_t pid : m_waiting)
            ::kill(pid, SIGKILL);
    }

    // Makes the launcher's folder under this name and puts the stand-in in it.
    void useFolder(const QString &name)
    {
        m_folder = m_root.path() + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(M1_STANDIN), m_folder + "/m1.exe"));
    }

    void behave(const QByteArray &behaviour)
    {
        QFile file(m_folder + "/m1-behaviour");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(behaviour);
    }

    QString binFolder() const { return m_root.path() + "/bin"; }
    QString terminal() const { return binFolder() + "/x-terminal-emulator"; }

    StartResult start(const std::string &commandLine, const TerminalEnvironment &session)
    {
        DesktopServices services({m_folder}, TerminalChoice(session));
        services.setStartFailureHandler(
            [problems = m_lateProblems](const std::string &problem) { problems->push_back(problem); });
        return services.StartProgram(commandLine, SwShowNormal);
    }
    // With the stand-in as the user's terminal.
    StartResult start(const std::string &commandLine) { return start(commandLine, {.terminal = terminal()}); }

    // Starts with only the test's own bin folder on the PATH, so that the
    // machine's own wine is not found.
    StartResult startOnTestPath(const std::string &commandLine, const TerminalEnvironment &session)
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", binFolder().toLocal8Bit());
        const StartResult result = start(commandLine, session);
        qputenv("PATH", path);
        return result;
    }

    // Waits for the stand-in's next record, which it writes as it starts.
    std::optional<Record> nextRecord(int timeoutMs = 10000)
    {
        std::optional<Record> record;
        const bool seen = QTest::qWaitFor(
            [&] {
                const QStringList files = QDir(m_folder).entryList({QStringLiteral("m1-record-*.txt")}, QDir::Files);
                for (const QString &name : files) {
                    if (m_seen.contains(name))
                        continue;
                    m_seen << name;
                    record = parse(m_folder + QLatin1Char('/') + name);
                    return true;
                }
                return false;
            },
            timeoutMs);
        if (seen && QFileInfo::exists(m_folder + "/m1-behaviour"))
            m_waiting << record->pid;
        return record;
    }

    static Record parse(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        Record record;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QString value = QString::fromLocal8Bit(line.mid(line.indexOf(':') + 1)).trimmed();
            const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (line.startsWith("args:"))
                record.args = words;
            else if (line.startsWith("pid:"))
                record.pid = value.toInt();
            else if (line.startsWith("fds:"))
                record.descriptors = words;
            else if (line.startsWith("cwd:"))
                record.workingDirectory = value;
            else if (line.startsWith("tty:"))
                record.terminal = value == QLatin1String("1");
        }
        return record;
    }

    // What the services reported after the start, from the event loop. Shared
    // with the handler, which may outlive the test.
    std::shared_ptr<std::vector<std::string>> m_lateProblems = std::make_shared<std::vector<std::string>>();
    QTemporaryDir m_root;
    QString m_folder;
    QStringList m_seen;
    QList<pid_t> m_waiting;
};

// --- The emulator's arguments -------------------------------------------------

struct ArgumentsCase
{
    const char *name;
    const char *commandLine;
    QStringList args;
};

class Arguments : public LaunchFixture, public ::testing::WithParamInterface<ArgumentsCase>
{
};

TEST_P(Arguments, ReachTheEmulatorExactlyAsTwoNumbers)
{
    const ArgumentsCase &c = GetParam();
    ASSERT_TRUE(start(c.commandLine).started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, c.args);
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, Arguments,
    ::testing::Values(
        ArgumentsCase{"FirstGameFirstSong", "m1.exe 0 1", {"0", "1"}},
        ArgumentsCase{"DaytonaBlueBlueSkies", "m1.exe 2 9", {"2", "9"}},
        ArgumentsCase{"LastSong", "m1.exe 3 127", {"3", "127"}}),
    [](const auto &info) { return info.param.name; });

// --- Folder names that a shell would read as code ------------------------------

struct FolderCase
{
    const char *name;
    const char *folder;
};

class FolderNames : public LaunchFixture, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(FolderNames, HoldTheEmulatorAndItsFilesAndRunNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(useFolder(QString::fromUtf8(GetParam().folder)));
    ASSERT_TRUE(writeFile(m_folder + "/vf.zip"));
    OfStruct buffer;
    ASSERT_GE(DesktopServices(QStringList{m_folder}).ProbeFile("vf.zip", buffer, OfExist), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), m_folder + "/vf.zip");

    ASSERT_TRUE(start("m1.exe 2 9").started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QStringList({"2", "9"}));
    EXPECT_EQ(record->workingDirectory, m_folder);
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, FolderNames,
    ::testing::Values(
        FolderCase{"Spaces", "my  sound roms"},
        FolderCase{"Quotes", "it's \"here\""},
        FolderCase{"Semicolon", "roms; touch ../pwned"},
        FolderCase{"CommandSubstitution", "$(touch ../pwned)"},
        FolderCase{"Backquotes", "`touch ../pwned`"},
        FolderCase{"Variable", "$HOME${IFS}x"},
        FolderCase{"NonAscii", "Musique d'arcade \xc3\xa9t\xc3\xa9 \xe6\xb3\xa2"}),
    [](const auto &info) { return info.param.name; });

// --- A process of its own -------------------------------------------------------

TEST_F(LaunchFixture, TerminalGetsTheCommandLineAsTitleAndTheEmulatorByAbsolutePath)
{
    ASSERT_TRUE(start("m1.exe 2 9").started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    // The emulator's own folder, where its archives are, not this test's.
    EXPECT_EQ(record->workingDirectory, m_folder);
    QFile args(binFolder() + "/terminal-args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList words = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(words.size(), 10);
    EXPECT_THAT(words.mid(0, 5), ElementsAre("-T", "m1.exe 2 9", "-e", "/bin/sh", "-c"));
    // The emulator, where the terminal marks that it ran it, and its arguments.
    EXPECT_THAT(words.mid(words.size() - 4), ElementsAre(m_folder + "/m1.exe", _, "2", "9"));
    EXPECT_TRUE(words[words.size() - 3].endsWith("/started"));
}

TEST_F(LaunchFixture, EmulatorInheritsNoDescriptorOfTheLauncher)
{
    // A descriptor this process forgot to mark close-on-exec.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    ASSERT_TRUE(start("m1.exe 1 1").started);
    const std::optional<Record> record = nextRecord();
    ::close(leaky);
    ASSERT_TRUE(record);
    EXPECT_THAT(record->descriptors, ElementsAre("0", "1", "2"));
}

TEST_F(LaunchFixture, EmulatorThatRunsOnDoesNotHoldTheStartUp)
{
    ASSERT_NO_FATAL_FAILURE(behave("wait"));
    ASSERT_TRUE(start("m1.exe 1 1").started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(isAlive(record->pid));
    EXPECT_NE(::getsid(record->pid), ::getsid(0));
}

TEST_F(LaunchFixture, EmulatorOutlivesALauncherThatExitsAndHoldsNoneOfItsOutput)
{
    ASSERT_NO_FATAL_FAILURE(behave("wait"));
    QProcess launcher;
    launcher.start(QStringLiteral(START_ONCE), {m_folder, terminal()});
    // The output pipe closes when the launcher ends, unless the emulator
    // inherited it.
    ASSERT_TRUE(launcher.waitForFinished(10000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardOutput().constData();
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(isAlive(record->pid));
}

// With an emulator in two of the folders searched, the first one found runs:
// the one that the files were looked for beside.
TEST_F(LaunchFixture, StartsTheFirstEmulatorFound)
{
    const QString later = m_root.path() + "/later";
    ASSERT_TRUE(QDir().mkpath(later));
    ASSERT_TRUE(QFile::copy(QStringLiteral(M1_STANDIN), later + "/m1.exe"));
    DesktopServices services({m_folder, later}, TerminalChoice({.terminal = terminal()}));
    ASSERT_TRUE(services.StartProgram("m1.exe 0 1", SwShowNormal).started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->workingDirectory, m_folder);
    EXPECT_TRUE(QDir(later).entryList({QStringLiteral("m1-record-*.txt")}, QDir::Files).isEmpty());
}

TEST_F(LaunchFixture, ManyStartsLeaveNoZombieNoDescriptorAndLittleMemory)
{
    const auto recorded = [this] {
        return QDir(m_folder).entryList({QStringLiteral("m1-record-*.txt")}, QDir::Files).size();
    };
    // The first starts fill the caches that every later one reuses.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(start("m1.exe 0 1").started) << i;
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded() == 20; }, 20000));
    // The event loop reaps each terminal as it ends.
    ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
    const int descriptors = openDescriptors();
    const std::size_t heap = heapInUse();

    for (int i = 20; i < 200; ++i)
        ASSERT_TRUE(start("m1.exe 0 1").started) << i;
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded() == 200; }, 20000));
    EXPECT_TRUE(allChildrenReaped()) << childStates().constData();
    EXPECT_EQ(openDescriptors(), descriptors);
    // 180 starts may not keep more than a few hundred bytes each.
    EXPECT_LT(heapInUse(), heap + 64 * 1024) << "heap grew from " << heap << " to " << heapInUse();
}

TEST_F(LaunchFixture, ProgramStartsWithEverySignalAtItsDefaultAndNoneBlocked)
{
    // What a launcher started through nohup, or by a program that ignores or
    // blocks signals, would otherwise pass on: a terminal that ignores SIGINT
    // never stops at CTRL-C, a shell that ignores SIGCHLD cannot wait.
    const int ignored[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous[std::size(ignored)] {};
    for (std::size_t i = 0; i < std::size(ignored); ++i)
        ASSERT_EQ(::sigaction(ignored[i], &ignore, &previous[i]), 0);
    sigset_t blocked;
    sigset_t mask;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    ::sigaddset(&blocked, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &mask), 0);

    // cp copies its own status, which lists what it blocks and ignores; a
    // shell would not do, as it unblocks every signal when it starts.
    const QString status = m_root.path() + "/status";
    const QString error = startDetached(QStringLiteral("/bin/cp"), {"/proc/self/status", status}, m_root.path());
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (std::size_t i = 0; i < std::size(ignored); ++i)
        ::sigaction(ignored[i], &previous[i], nullptr);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(allChildrenReaped());

    QFile file(status);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QByteArray, quint64> masks;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Sig"))
            masks[line.left(line.indexOf(':'))] = line.mid(line.indexOf('\t') + 1).toULongLong(nullptr, 16);
    }
    // Bit n-1 stands for signal n. The C library leaves the signals it keeps
    // for itself, 32 up to SIGRTMIN, ignored in every program it spawns, and
    // that program's own C library sets them up as it needs them.
    quint64 librarySignals = 0;
    for (int signal = 32; signal < SIGRTMIN; ++signal)
        librarySignals |= quint64(1) << (signal - 1);
    ASSERT_TRUE(masks.contains("SigBlk") && masks.contains("SigIgn"));
    EXPECT_EQ(masks["SigBlk"], 0u);
    EXPECT_EQ(masks["SigIgn"] & ~librarySignals, 0u);
}

// --- When the start cannot happen --------------------------------------------------

struct FailureCase
{
    const char *name;
    std::function<void(const QString &folder, const QString &bin)> make;
    const char *usersTerminal;  // nullptr: the stand-in
    const char *problem;
};

class StartFailure : public LaunchFixture, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(StartFailure, SaysWhatHappenedAndStartsNothing)
{
    const FailureCase &c = GetParam();
    ASSERT_TRUE(QFile::remove(m_folder + "/m1.exe"));
    ASSERT_NO_FATAL_FAILURE(c.make(m_folder, binFolder()));
    const StartResult result =
        startOnTestPath("m1.exe 2 9", {.terminal = c.usersTerminal ? QString::fromUtf8(c.usersTerminal) : terminal()});

    EXPECT_FALSE(result.started);
    EXPECT_THAT(result.problem, HasSubstr(c.problem));
    EXPECT_FALSE(nextRecord(200));
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, StartFailure,
    ::testing::Values(
        FailureCase{"EmulatorGone", [](const QString &, const QString &) {}, nullptr,
                    "Put the M1 emulator back as m1.exe (or m1, a Linux build) in the folder that holds the game archives,"
                    " then press Launch M1 again.\r\rm1.exe was not found. The launcher looked for it in:\r   "},
        FailureCase{"EmulatorIsAFolder",
                    [](const QString &folder, const QString &) { ASSERT_TRUE(QDir(folder).mkdir("m1.exe")); }, nullptr,
                    "then press Launch M1 again.\r\rm1.exe is a folder, not a program. The launcher looked for it in:"},
        FailureCase{"NotExecutable",
                    [](const QString &folder, const QString &) {
                        ASSERT_TRUE(QFile::copy(QStringLiteral(M1_STANDIN), folder + "/m1.exe"));
                        ASSERT_TRUE(QFile::setPermissions(folder + "/m1.exe",
                                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
                    },
                    nullptr, "Make it executable, then press Launch M1 again:\r   chmod +x '"},
        FailureCase{"WindowsProgramWithoutWine",
                    [](const QString &folder, const QString &) {
                        ASSERT_TRUE(writeExecutable(folder + "/m1.exe", "MZ\x90\x00"));
                    },
                    nullptr, "is a Windows program, and Wine is not installed"},
        FailureCase{"NoTerminal",
                    [](const QString &folder, const QString &bin) {
                        ASSERT_TRUE(QFile::copy(QStringLiteral(M1_STANDIN), folder + "/m1.exe"));
                        ASSERT_TRUE(QFile::remove(bin + "/x-terminal-emulator"));
                    },
                    "no-such-terminal", "No terminal was found to run M1 in. Looked for no-such-terminal (TERMINAL),"}),
    [](const auto &info) { return info.param.name; });

// The Windows stand-ins are built where MinGW-w64 is installed.
#if defined(WINDOWS_STANDIN32) && defined(WINDOWS_STANDIN64)
INSTANTIATE_TEST_SUITE_P(WindowsBuilds, StartFailure,
    ::testing::Values(
        FailureCase{"Windows32ProgramWithoutWine",
                    [](const QString &folder, const QString &) {
                        ASSERT_TRUE(QFile::copy(QStringLiteral(WINDOWS_STANDIN32), folder + "/m1.exe"));
                    },
                    nullptr, "M1.\r\rm1.exe is a 32-bit Windows program, and Wine is not installed to run it."},
        FailureCase{"Windows64ProgramWithoutWine",
                    [](const QString &folder, const QString &) {
                        ASSERT_TRUE(QFile::copy(QStringLiteral(WINDOWS_STANDIN64), folder + "/m1.exe"));
                    },
                    nullptr, "M1.\r\rm1.exe is a 64-bit Windows program, and Wine is not installed to run it."}),
    [](const auto &info) { return info.param.name; });
#endif

TEST_F(LaunchFixture, WindowsProgramRunsThroughWine)
{
    ASSERT_TRUE(QFile::remove(m_folder + "/m1.exe"));
    ASSERT_TRUE(writeExecutable(m_folder + "/m1.exe", "MZ\x90\x00"));
    // A wine that runs a stand-in emulator with everything it was given.
    ASSERT_TRUE(QFile::copy(QStringLiteral(M1_STANDIN), m_folder + "/emulated"));
    ASSERT_TRUE(writeExecutable(binFolder() + "/wine",
                                "#!/bin/sh\nexec '" + m_folder.toLocal8Bit() + "/emulated' \"$@\"\n"));
    const StartResult result = startOnTestPath("m1.exe 2 9", {.terminal = terminal()});

    ASSERT_TRUE(result.started) << result.problem;
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QStringList({m_folder + "/m1.exe", "2", "9"}));
}

// --- When the terminal fails ------------------------------------------------------

struct TerminalCase
{
    const char *name;
    QByteArray terminal;   // empty: the stand-in that runs its command
    QByteArray behaviour;  // the emulator's; empty: it ends at once, well
    const char *problem;   // nullptr: nothing to say
};

class TerminalOutcome : public LaunchFixture, public ::testing::WithParamInterface<TerminalCase>
{
};

TEST_P(TerminalOutcome, IsExplainedOnlyWhenTheTerminalFailedBeforeRunningM1)
{
    const TerminalCase &c = GetParam();
    if (!c.terminal.isEmpty()) {
        ASSERT_TRUE(writeExecutable(terminal(), c.terminal));
    }
    if (!c.behaviour.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(behave(c.behaviour));
    }
    ASSERT_TRUE(start("m1.exe 2 9").started);

    if (c.problem) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_lateProblems->empty(); }, 5000));
        EXPECT_THAT(m_lateProblems->front(), HasSubstr(c.problem));
        EXPECT_THAT(m_lateProblems->front(), ::testing::StartsWith("Set TERMINAL to a terminal that works on this desktop"));
        EXPECT_FALSE(nextRecord(200));
    } else {
        // The terminal has ended, and been heard of, once it is reaped.
        ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
        EXPECT_THAT(*m_lateProblems, ::testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, TerminalOutcome,
    ::testing::Values(
        TerminalCase{"RunsM1", {}, {}, nullptr},
        // The stand-in ends as M1's wrapper does, with a failure, as no one
        // presses Enter; but M1 ran, and told its own story in its window.
        TerminalCase{"RunsM1ThatFails", {}, "exit 3", nullptr},
        TerminalCase{"RunsM1ThatCrashes", {}, "crash", nullptr},
        // Like a terminal that asks a server of its own to open the window.
        TerminalCase{"HandsOverAndEndsWell", "#!/bin/sh\necho 'opening a window elsewhere' >&2\n", {}, nullptr},
        TerminalCase{"RejectsItsOptions",
                     "#!/bin/sh\necho 'fake-terminal: warming up'\necho 'fake-terminal: unknown option -T' >&2\nexit 2\n", {},
                     "ended (exit status 2) before it could run M1:\r\rfake-terminal: unknown option -T"},
        TerminalCase{"SaysNothingAndFails", "#!/bin/sh\nexit 1\n", {}, "(It wrote no error message.)"},
        TerminalCase{"Crashes", "#!/bin/sh\necho 'fake-terminal: cannot map memory' >&2\nkill -SEGV $$\n", {},
                     "ended (signal 11) before it could run M1:\r\rfake-terminal: cannot map memory"}),
    [](const auto &info) { return info.param.name; });

// Fifty quick presses of Launch M1, each starting a terminal that fails a
// second later: the failures come one box at a time, and the same failure
// joins the box that says it.
TEST_F(LaunchFixture, FiftyQuickPressesWithATerminalThatFailsLaterOpenOneBoxAtATime)
{
    for (const char *name : {"libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"})
        ASSERT_TRUE(writeFile(m_folder + "/" + name));
    ASSERT_TRUE(writeExecutable(terminal(), "#!/bin/sh\nsleep 1\necho 'terminal: cannot open a window' >&2\nexit 1\n"));
    DesktopServices services({m_folder}, TerminalChoice({.terminal = terminal()}));
    LauncherWindow window(services);
    window.load();
    window.show();

    // Each box is read and closed once every terminal has failed and been heard of.
    QStringList seen;
    int mostOpenAtOnce = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        mostOpenAtOnce = std::max(mostOpenAtOnce, int(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) {
                                                          return qobject_cast<QMessageBox *>(w) && w->isVisible();
                                                      })));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && !allChildrenReaped())
            return;
        if (box) {
            seen << box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start(10);
    auto *start = window.findChild<QPushButton *>(QStringLiteral("Start"));
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(start, Qt::Key_Space);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(mostOpenAtOnce, 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_THAT(seen[0].toStdString(), HasSubstr("Cannot start M1: "));
    EXPECT_THAT(seen[0].toStdString(), HasSubstr("terminal: cannot open a window"));
}

// A terminal that cannot open its window, as xterm without an X server.
const QByteArray FailingTerminal = "#!/bin/sh\necho 'fake-terminal: cannot open a window' >&2\nexit 1\n";
const char FailingTerminalReport[] = "ended (exit status 1) before it could run M1:\r\rfake-terminal: cannot open a window";

TEST_F(LaunchFixture, AFailingTerminalIsReportedThoughTheParentLeftSigchldIgnored)
{
    ASSERT_TRUE(writeExecutable(terminal(), FailingTerminal));
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    const StartResult result = start("m1.exe 2 9");
    const bool reported = QTest::qWaitFor([&] { return !m_lateProblems->empty(); }, 5000);
    ::sigaction(SIGCHLD, &previous, nullptr);

    ASSERT_TRUE(result.started) << result.problem;
    ASSERT_TRUE(reported);
    EXPECT_THAT(m_lateProblems->front(), HasSubstr(FailingTerminalReport));
}

TEST_F(LaunchFixture, AFailingTerminalIsReportedWithNowhereToMarkItsStart)
{
    if (fullFolders().isEmpty()) {
        EXPECT_TRUE(rerunWithFullFolders({QStringLiteral("/tmp")}));
        return;
    }
    const EnvironmentChange nowhere{{"XDG_RUNTIME_DIR", nullptr}, {"TMPDIR", nullptr}};
    ASSERT_TRUE(writeExecutable(terminal(), FailingTerminal));
    ASSERT_TRUE(start("m1.exe 2 9").started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_lateProblems->empty(); }, 5000));
    EXPECT_THAT(m_lateProblems->front(), HasSubstr(FailingTerminalReport));
}

TEST_F(LaunchFixture, RealXtermWithoutADisplayIsExplained)
{
    const EnvironmentChange noDisplay{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
    ASSERT_TRUE(start("m1.exe 2 9", {.terminal = "xterm"}).started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_lateProblems->empty(); }, 5000));
    EXPECT_THAT(m_lateProblems->front(), HasSubstr("The terminal /usr/bin/xterm ended (exit status 1) before it could run M1:\r\r"));
    EXPECT_THAT(m_lateProblems->front(), HasSubstr("xterm: DISPLAY is not set"));
    EXPECT_FALSE(nextRecord(200));
}

struct WaylandCase
{
    const char *name;
    const char *chosenTerminal;  // what x-terminal-emulator leads to
    bool started;
};

class WaylandWithoutX : public LaunchFixture, public ::testing::WithParamInterface<WaylandCase>
{
};

TEST_P(WaylandWithoutX, NeverOffersXterm)
{
    // x-terminal-emulator leads to the terminal, which is there by its own name too.
    ASSERT_TRUE(QFile::rename(terminal(), binFolder() + "/" + GetParam().chosenTerminal));
    ASSERT_TRUE(QFile::link(GetParam().chosenTerminal, terminal()));
    const StartResult result = startOnTestPath("m1.exe 2 9", {.waylandDisplay = "wayland-corvalen-test"});

    EXPECT_EQ(result.started, GetParam().started) << result.problem;
    if (!GetParam().started) {
        EXPECT_THAT(result.problem,
                    HasSubstr("x-terminal-emulator and xterm need an X server, and this Wayland session has none."));
    }
    EXPECT_EQ(nextRecord(GetParam().started ? 10000 : 200).has_value(), GetParam().started);
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, WaylandWithoutX,
    ::testing::Values(WaylandCase{"OnlyXterm", "xterm", false}, WaylandCase{"FootChosen", "foot", true}),
    [](const auto &info) { return info.param.name; });

// --- Terminals that Debian does not package -----------------------------------------

// Each stands in for the terminal alone on the PATH: it records its arguments
// beside itself, takes its options as its documentation says and refuses any
// other.
struct UnpackagedCase
{
    const char *name;
    const char *program;
    QByteArray script;
};

class UnpackagedTerminal : public LaunchFixture, public ::testing::WithParamInterface<UnpackagedCase>
{
};

TEST_P(UnpackagedTerminal, RunsTheEmulatorInItsFolderWithTheTitle)
{
    const UnpackagedCase &c = GetParam();
    ASSERT_TRUE(QFile::remove(terminal()));
    ASSERT_TRUE(writeExecutable(binFolder() + "/" + c.program, c.script));
    const StartResult result = startOnTestPath("m1.exe 2 9", {});

    ASSERT_TRUE(result.started) << result.problem;
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QStringList({"2", "9"}));
    EXPECT_EQ(record->workingDirectory, m_folder);
    QFile args(binFolder() + "/terminal-args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_THAT(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n')), ::testing::Contains("--title=m1.exe 2 9"));
    // A terminal that handed the window over and ended well is no failure.
    ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
    EXPECT_THAT(*m_lateProblems, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, UnpackagedTerminal,
    ::testing::Values(
        // Like a Ptyxis already running, which opens the window and runs the
        // command while the one started ends at once.
        UnpackagedCase{"Ptyxis", "ptyxis", R"(#!/bin/sh
printf '%s\n' "$@" > "${0%/*}/terminal-args"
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
printf '%s\n' "$@" > "${0%/*}/terminal-args"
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

// --- In a real terminal -----------------------------------------------------------

// The real xterm on an X server of the test's own, with xdotool at the keys.
class RealTerminal : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        ASSERT_TRUE(m_server.isRunning()) << "Xvfb did not start";
        m_display = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_server.display().toLatin1());
    }

    void TearDown() override
    {
        LaunchFixture::TearDown();
        qputenv("DISPLAY", m_display);
    }

    QString xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        process.waitForFinished(10000);
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    // The terminal window whose title is the launcher's command line.
    QString window(const QString &title) { return xdotool({"search", "--name", "^" + title + "$"}); }

    bool waitUntilClosed(const QString &title)
    {
        return QTest::qWaitFor([&] { return window(title).isEmpty(); }, 10000);
    }

    void type(const QString &windowId, const QString &keys)
    {
        xdotool({"windowfocus", "--sync", windowId});
        xdotool({"key", keys});
    }

    XvfbServer m_server;
    QByteArray m_display;
};

TEST_F(RealTerminal, EmulatorRunsOnATerminalThatClosesWhenItEnds)
{
    ASSERT_TRUE(start("m1.exe 2 9", {.terminal = "xterm"}).started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QStringList({"2", "9"}));
    EXPECT_TRUE(record->terminal);
    EXPECT_TRUE(waitUntilClosed("m1.exe 2 9"));
}

TEST_F(RealTerminal, CtrlCStopsTheEmulatorAndClosesItsTerminal)
{
    ASSERT_NO_FATAL_FAILURE(behave("wait"));
    ASSERT_TRUE(start("m1.exe 0 5", {.terminal = "xterm"}).started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window("m1.exe 0 5").isEmpty(); }, 10000));

    type(window("m1.exe 0 5"), "ctrl+c");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAlive(record->pid); }, 10000));
    EXPECT_TRUE(waitUntilClosed("m1.exe 0 5"));
}

TEST_F(RealTerminal, AFailingEmulatorLeavesItsTerminalOpenUntilEnter)
{
    ASSERT_NO_FATAL_FAILURE(behave("exit 3"));
    ASSERT_TRUE(start("m1.exe 1 2", {.terminal = "xterm"}).started);
    const std::optional<Record> record = nextRecord();
    ASSERT_TRUE(record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isAlive(record->pid); }, 10000));
    // Long after the emulator ended, its terminal still shows its last words.
    QTest::qWait(500);
    const QString id = window("m1.exe 1 2");
    ASSERT_FALSE(id.isEmpty());

    type(id, "Return");
    EXPECT_TRUE(waitUntilClosed("m1.exe 1 2"));
}
