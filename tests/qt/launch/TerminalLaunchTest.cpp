#include "TestSupport.h"
#include "XvfbServer.h"
#include "platform/PlatformServices.h"
#include "platform/qt/launch/SystemAdvice.h"
#include "platform/qt/launch/TerminalLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

QByteArray readAll(const QByteArray &path)
{
    std::ifstream stream(path.toStdString());
    return QByteArray::fromStdString({std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()});
}

// A temporary folder holding the emulator's folder, with the stand-in
// emulator in it; a bin folder with a stand-in terminal in the place of
// Debian's x-terminal-emulator; and a private run-time folder for the markers.
class LaunchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("runtime")));
        m_runTimeFolder.emplace(std::initializer_list<std::pair<const char *, const char *>>{
            {"XDG_RUNTIME_DIR", QFile::encodeName(m_root.filePath(QStringLiteral("runtime"))).constData()}});
        ASSERT_NO_FATAL_FAILURE(useFolder("launcher"));
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("bin")));
        ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), StandInTerminal));
    }

    void TearDown() override
    {
        for (const pid_t pid : m_waiting)
            ::kill(pid, SIGKILL);
        endLaunches();
    }

    // Makes the emulator's folder under this name and puts the stand-in in it.
    void useFolder(const QByteArray &name)
    {
        m_folder = QFile::encodeName(m_root.path()) + '/' + name;
        ASSERT_TRUE(std::filesystem::create_directories(m_folder.toStdString())) << m_folder.constData();
        std::filesystem::copy_file(M1_STANDIN, (m_folder + "/m1.exe").toStdString());
        m_records.emplace(m_folder);
    }

    void behave(const QByteArray &behaviour)
    {
        std::ofstream(m_folder.toStdString() + "/m1-behaviour") << behaviour.toStdString();
        m_behaves = true;
    }

    QByteArray root() const { return QFile::encodeName(m_root.path()); }
    QByteArray binFolder() const { return root() + "/bin"; }
    QByteArray runTimeFolder() const { return root() + "/runtime"; }
    QByteArray terminal() const { return binFolder() + "/x-terminal-emulator"; }

    // Starts the emulator with these arguments in its folder, as a press of
    // Launch M1 does, in the terminal that the session chooses.
    std::string start(const QByteArrayList &arguments, const TerminalChoice &terminals)
    {
        auto *launch = new TerminalLaunch(QCoreApplication::instance());
        QObject::connect(launch, &TerminalLaunch::failed, &m_receiver,
                         [this](const std::string &problem) { m_problems.push_back(problem); });
        return launch->start(terminals, "m1.exe " + arguments.join(' '),
                             QByteArrayList{m_folder + "/m1.exe"} + arguments, m_folder);
    }
    // In the stand-in terminal, as the user's.
    std::string start(const QByteArrayList &arguments = {"2", "9"}) { return start(arguments, usersTerminal(terminal())); }

    std::optional<EmulatorRecord> nextRecord(int timeoutMs = 10000)
    {
        std::optional<EmulatorRecord> record = m_records->next(timeoutMs);
        if (record && m_behaves)
            m_waiting << record->pid;
        return record;
    }

    bool reported() { return QTest::qWaitFor([this] { return !m_problems.empty(); }, 10000); }

    QTemporaryDir m_root;
    std::optional<EnvironmentChange> m_runTimeFolder;
    QByteArray m_folder;
    std::optional<EmulatorRecords> m_records;
    bool m_behaves = false;
    QList<pid_t> m_waiting;
    // What the launches reported, for as long as the test runs.
    QObject m_receiver;
    std::vector<std::string> m_problems;
};

// --- What reaches the terminal and the emulator ----------------------------------------

struct FolderCase
{
    const char *name;
    QByteArray folder;
};

class FolderNames : public LaunchFixture, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(FolderNames, HoldTheEmulatorAndRunNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(useFolder(GetParam().folder));
    ASSERT_EQ(start(), "");
    const std::optional<EmulatorRecord> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QByteArrayList({"2", "9"}));
    EXPECT_EQ(record->workingDirectory, m_folder);
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

INSTANTIATE_TEST_SUITE_P(TerminalLaunch, FolderNames,
    ::testing::Values(
        FolderCase{"Spaces", "my  sound roms"},
        FolderCase{"Quotes", "it's \"here\""},
        FolderCase{"Semicolon", "roms; touch ../pwned"},
        FolderCase{"CommandSubstitution", "$(touch ../pwned)"},
        FolderCase{"Backquotes", "`touch ../pwned`"},
        FolderCase{"Variable", "$HOME${IFS}x"},
        FolderCase{"NonAscii", "Musique d'arcade \xc3\xa9t\xc3\xa9 \xe6\xb3\xa2"},
        // As unzip leaves the names of a Windows archive.
        FolderCase{"NotUtf8", "M\xfasica \x81\xff"}),
    [](const auto &info) { return info.param.name; });

TEST_F(LaunchFixture, TerminalGetsTheTitleAndTheCommandWithItsMarker)
{
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(nextRecord());
    // One a line; the script that the shell runs has lines of its own.
    QByteArrayList words = readAll(binFolder() + "/terminal-args").split('\n');
    words.removeAll(QByteArray());
    ASSERT_GE(words.size(), 10);
    EXPECT_THAT(words.mid(0, 5), ElementsAre("-T", "m1.exe 2 9", "-e", "/bin/sh", "-c"));
    // The emulator, the marker that the terminal removes as it runs it, and
    // its arguments.
    EXPECT_THAT(words.mid(words.size() - 4), ElementsAre(m_folder + "/m1.exe", ::testing::_, "2", "9"));
    EXPECT_TRUE(words[words.size() - 3].startsWith(runTimeFolder() + "/corvalen-")) << words[words.size() - 3].constData();
}

TEST_F(LaunchFixture, EmulatorInheritsNoDescriptorOfTheLauncher)
{
    // A descriptor this process forgot to mark close-on-exec.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    ASSERT_EQ(start(), "");
    const std::optional<EmulatorRecord> record = nextRecord();
    ::close(leaky);
    ASSERT_TRUE(record);
    EXPECT_THAT(record->descriptors, ElementsAre("0", "1", "2"));
}

TEST_F(LaunchFixture, EmulatorThatRunsOnDoesNotHoldTheStartUp)
{
    ASSERT_NO_FATAL_FAILURE(behave("wait"));
    ASSERT_EQ(start(), "");
    const std::optional<EmulatorRecord> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(isAlive(record->pid));
    EXPECT_NE(::getsid(record->pid), ::getsid(0));
}

TEST_F(LaunchFixture, EmulatorOutlivesALauncherThatExitsAndHoldsNoneOfItsOutput)
{
    ASSERT_NO_FATAL_FAILURE(behave("wait"));
    QProcess launcher;
    launcher.start(QStringLiteral(START_ONCE), {QFile::decodeName(m_folder), QFile::decodeName(terminal())});
    // The output pipe closes when the launcher ends, unless the emulator
    // inherited it.
    ASSERT_TRUE(launcher.waitForFinished(10000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardOutput().constData();
    const std::optional<EmulatorRecord> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(isAlive(record->pid));
}

// What a launcher started through nohup, or by a program that ignores or
// blocks signals, would otherwise pass on: a terminal that ignores SIGINT
// never stops at CTRL-C, a shell that ignores SIGCHLD cannot wait.
TEST_F(LaunchFixture, TerminalStartsWithEverySignalAtItsDefaultAndNoneBlocked)
{
    // The stand-in emulator as the terminal, which records its own masks: a
    // shell would not do, as it unblocks every signal when it starts.
    std::filesystem::copy_file(M1_STANDIN, (binFolder() + "/recorder").toStdString());
    EmulatorRecords terminalRecords(binFolder());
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
    const std::string problem = start({"2", "9"}, usersTerminal(binFolder() + "/recorder"));
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (std::size_t i = 0; i < std::size(ignored); ++i)
        ::sigaction(ignored[i], &previous[i], nullptr);
    ASSERT_EQ(problem, "");

    const std::optional<EmulatorRecord> record = terminalRecords.next();
    ASSERT_TRUE(record);
    // The C library leaves the signals it keeps for itself, 32 up to
    // SIGRTMIN, ignored in every program it spawns, and that program's own C
    // library sets them up as it needs them.
    quint64 librarySignals = 0;
    for (int signal = 32; signal < SIGRTMIN; ++signal)
        librarySignals |= quint64(1) << (signal - 1);
    EXPECT_EQ(record->blocked, 0u);
    EXPECT_EQ(record->ignored & ~librarySignals, 0u);
}

TEST_F(LaunchFixture, ManyLaunchesLeaveNoZombieNoDescriptorNoMarkerAndLittleMemory)
{
    // The first launches fill the caches that every later one reuses.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(start(), "") << i;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_records->count() == 20; }, 20000));
    // The event loop reaps each terminal as it ends.
    ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int descriptors = openDescriptors();
    const std::size_t heap = heapInUse();

    // One after another, as a user presses the button: each launch holds an
    // inotify instance while its terminal may write, and a root that ran 180
    // at once would take the instances of every other test of the same user.
    for (int i = 20; i < 200; ++i) {
        ASSERT_EQ(start(), "") << i;
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_records->count() == i + 1; }, 20000)) << i;
    }
    EXPECT_TRUE(allChildrenReaped()) << childStates().constData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_TRUE(QDir(QFile::decodeName(runTimeFolder() + "/corvalen-start-markers")).isEmpty());
    // 180 launches may not keep more than a few hundred bytes each.
    EXPECT_LT(heapInUse(), heap + 64 * 1024) << "heap grew from " << heap << " to " << heapInUse();
    EXPECT_TRUE(m_problems.empty());
}

// --- Whether and what to report -----------------------------------------------------------

int exited(int code)
{
    return code << 8;
}

int killedBy(int signal)
{
    return signal;
}

struct DecisionCase
{
    const char *name;
    int status;
    bool commandStarted;
    bool failed;
};

class Decision : public ::testing::TestWithParam<DecisionCase>
{
};

TEST_P(Decision, ReportsOnlyATerminalThatFailedBeforeTheCommandStarted)
{
    const DecisionCase &c = GetParam();
    ASSERT_TRUE(WIFEXITED(exited(1)) && WIFSIGNALED(killedBy(SIGSEGV)));
    EXPECT_EQ(terminalFailed(c.status, c.commandStarted), c.failed);
}

INSTANTIATE_TEST_SUITE_P(TerminalLaunch, Decision,
    ::testing::Values(
        // Like a terminal that asks a server of its own to open the window.
        DecisionCase{"EndsWellBeforeTheCommand", exited(0), false, false},
        DecisionCase{"FailsBeforeTheCommand", exited(2), false, true},
        DecisionCase{"CrashesBeforeTheCommand", killedBy(SIGSEGV), false, true},
        // The command told its own story in the window.
        DecisionCase{"EndsWellAfterTheCommand", exited(0), true, false},
        DecisionCase{"FailsAfterTheCommand", exited(1), true, false},
        DecisionCase{"ClosedAfterTheCommand", killedBy(SIGHUP), true, false}),
    [](const auto &info) { return info.param.name; });

struct ReportCase
{
    const char *name;
    int status;
    QByteArray errorOutput;
    const char *report;
};

class Report : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(Report, LeadsWithWhatToDoThenTellsHowTheTerminalEndedAndWhatItSaid)
{
    const ReportCase &c = GetParam();
    EXPECT_EQ(terminalFailure("/usr/bin/fterm", c.status, c.errorOutput),
              SystemAdvice().chooseTerminal() + "\r\rThe terminal /usr/bin/fterm ended (" + c.report);
}

INSTANTIATE_TEST_SUITE_P(TerminalLaunch, Report,
    ::testing::Values(
        ReportCase{"ExitStatus", exited(2), "fterm: unknown option -T\n",
                   "exit status 2) before it could run M1:\r\rfterm: unknown option -T"},
        ReportCase{"Signal", killedBy(SIGSEGV), "fterm: cannot map memory\n",
                   "signal 11) before it could run M1:\r\rfterm: cannot map memory"},
        ReportCase{"Silent", exited(1), "", "exit status 1) before it could run M1:\r\r(It wrote no error message.)"},
        ReportCase{"LastLines", exited(1), "one\ntwo\n\nthree\n", "exit status 1) before it could run M1:\r\rone\rtwo\rthree"}),
    [](const auto &info) { return info.param.name; });

// --- What a failing terminal wrote, however it wrote it -------------------------------

struct WritingCase
{
    const char *name;
    QByteArray terminal;
    const char *lastWords;  // how the report ends
};

class FailingTerminal : public LaunchFixture, public ::testing::WithParamInterface<WritingCase>
{
};

TEST_P(FailingTerminal, IsReportedWithItsLastWords)
{
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), GetParam().terminal));
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(reported());
    EXPECT_THAT(m_problems.front(), ::testing::EndsWith(GetParam().lastWords));
    EXPECT_FALSE(nextRecord(200));
}

INSTANTIATE_TEST_SUITE_P(TerminalLaunch, FailingTerminal,
    ::testing::Values(
        WritingCase{"ToItsDescriptor",
                    "#!/bin/sh\necho 'fterm: warming up'\necho 'fterm: unknown option -T' >&2\nexit 2\n",
                    ":\r\rfterm: unknown option -T"},
        WritingCase{"ToDevStderrByName", "#!/bin/sh\necho 'fterm: cannot open display' >/dev/stderr\nexit 1\n",
                    ":\r\rfterm: cannot open display"},
        WritingCase{"ToDevStderrByNameAppending",
                    "#!/bin/sh\necho 'fterm: starting' >&2\necho 'fterm: cannot open display' >>/dev/stderr\nexit 1\n",
                    ":\r\rfterm: starting\rfterm: cannot open display"},
        WritingCase{"ToDevStderrByNameOverItsStart",
                    "#!/bin/sh\nyes 'fterm: warning: no font' | head -n 2000 >&2\n"
                    // Once the launcher has read the warnings and let go of all but the last.
                    "while [ \"$(stat -L -c %b /dev/stderr)\" -gt 32 ]; do :; done\n"
                    "echo 'fterm: cannot open display' 1<>/dev/stderr\nexit 1\n",
                    "\rfterm: warning: no font\rfterm: cannot open display"},
        WritingCase{"AfterABurstOfWarnings",
                    "#!/bin/sh\nyes 'fterm: warning: no font' | head -n 200000 >&2\n"
                    "echo 'fterm: cannot open display' >&2\nexit 1\n",
                    "\rfterm: warning: no font\rfterm: cannot open display"},
        WritingCase{"Slowly",
                    "#!/bin/sh\necho 'fterm: trying' >&2\nsleep 0.5\necho 'fterm: cannot open display' >&2\nexit 1\n",
                    ":\r\rfterm: trying\rfterm: cannot open display"}),
    [](const auto &info) { return info.param.name; });

TEST_F(LaunchFixture, ATerminalThatRanTheCommandIsNotReportedHoweverItEnds)
{
    // The stand-in ends as the command's wrapper does when the command fails:
    // with a failure, as no one presses Enter.
    ASSERT_NO_FATAL_FAILURE(behave("exit 3"));
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(nextRecord());
    ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_problems.empty());
    EXPECT_TRUE(QDir(QFile::decodeName(runTimeFolder() + "/corvalen-start-markers")).isEmpty());
}

// A terminal that cannot open its window, as xterm without an X server.
const QByteArray FailingTerminalScript = "#!/bin/sh\necho 'fterm: cannot open a window' >&2\nexit 1\n";
const char FailingTerminalWords[] = ":\r\rfterm: cannot open a window";

TEST_F(LaunchFixture, WithoutAPlaceForTheMarkerTheExitStatusTells)
{
    const EnvironmentChange nowhere{{"XDG_RUNTIME_DIR", nullptr}, {"TMPDIR", nullptr}};
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), FailingTerminalScript));
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(reported());
    EXPECT_THAT(m_problems.front(), ::testing::EndsWith(FailingTerminalWords));
}

// Removing the marker takes no room: a launch that worked is never reported
// for want of it.
TEST_F(LaunchFixture, ARunTimeFolderWithRoomForTheMarkerAloneReportsNoLaunchThatWorked)
{
    if (fullFolders().isEmpty()) {
        EXPECT_TRUE(rerunWithFullFolders({QFile::decodeName(runTimeFolder())}, 1));
        return;
    }
    const EnvironmentChange noOtherPlace{{"TMPDIR", nullptr}};
    ASSERT_NO_FATAL_FAILURE(behave("exit 3"));
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(nextRecord());
    ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_problems.empty());
}

// Runs the command, then writes much to its standard error, as a terminal
// that logs while the emulator plays; it leaves its process id beside itself,
// and "written" once it has written it all.
const QByteArray ChattyTerminal = R"(#!/bin/sh
echo $$ > "${0%/*}/terminal-pid"
while [ "$1" != -e ]; do shift; done
shift
"$@"
head -c 67108864 /dev/zero >&2
echo written > "${0%/*}/terminal-written"
exec sleep 600
)";

TEST_F(LaunchFixture, ATerminalWritingOnAfterTheCommandStartsHoldsLittleMemory)
{
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), ChattyTerminal));
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(nextRecord());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QFile::decodeName(binFolder() + "/terminal-written")); },
                                20000));
    const pid_t pid = readAll(binFolder() + "/terminal-pid").trimmed().toInt();
    m_waiting << pid;
    // The file behind the terminal's standard error.
    const QByteArray errorOutput = "/proc/" + QByteArray::number(pid) + "/fd/2";
    struct stat status {};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ::stat(errorOutput.constData(), &status) == 0 && status.st_blocks * 512 <= 64 * 1024; }, 10000))
        << status.st_blocks * 512 << " bytes held";
    EXPECT_EQ(status.st_size, 67108864);
}

// Runs the command, leaves behind a child that writes 2 GiB to the standard
// error, writes 1 GiB there itself and ends well; the child leaves
// "child-written" beside it once it has written it all.
const QByteArray FloodingTerminal = R"(#!/bin/sh
while [ "$1" != -e ]; do shift; done
shift
"$@"
(head -c 2147483648 /dev/zero >&2; echo written > "${0%/*}/child-written") &
head -c 1073741824 /dev/zero >&2
)";

// The path of the terminal's error output as this process holds it.
QByteArray errorOutputPath()
{
    std::error_code error;
    for (const auto &descriptor : std::filesystem::directory_iterator("/proc/self/fd")) {
        if (std::filesystem::read_symlink(descriptor, error).native().starts_with("/memfd:corvalen-terminal-errors"))
            return QByteArray::fromStdString(descriptor.path().native());
    }
    return {};
}

TEST_F(LaunchFixture, TheErrorOutputHoldsLittleHoweverFastAndWhoeverWritesIt)
{
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), FloodingTerminal));
    ASSERT_EQ(start(), "");
    const QByteArray errorOutput = errorOutputPath();
    ASSERT_FALSE(errorOutput.isEmpty());
    blkcnt_t most = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            struct stat status {};
            if (::stat(errorOutput.constData(), &status) == 0)
                most = std::max(most, status.st_blocks);
            return QFileInfo::exists(QFile::decodeName(binFolder() + "/child-written"));
        },
        300000));
    ASSERT_TRUE(nextRecord());
    RecordProperty("MostBytesHeld", std::to_string(most * 512));
    EXPECT_LE(most * 512, 64 * 1024 * 1024);
    EXPECT_TRUE(m_problems.empty());
}

TEST_F(LaunchFixture, ATerminalWritingOnAfterTheLauncherHasGoneIsNeitherKeptWaitingNorKilled)
{
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), ChattyTerminal));
    QProcess launcher;
    launcher.start(QStringLiteral(START_ONCE), {QFile::decodeName(m_folder), QFile::decodeName(terminal())});
    ASSERT_TRUE(launcher.waitForFinished(10000));
    ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardOutput().constData();
    ASSERT_TRUE(nextRecord());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QFile::decodeName(binFolder() + "/terminal-written")); },
                                20000));
    m_waiting << readAll(binFolder() + "/terminal-pid").trimmed().toInt();
}

TEST_F(LaunchFixture, ATerminalThatCannotBeStartedIsReportedAtOnce)
{
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), "#!/no/such/shell\n"));
    const std::string problem = start();
    EXPECT_EQ(problem, SystemAdvice().chooseTerminal() + "\r\rThe terminal " + terminal().toStdString()
                           + " could not be started: No such file or directory");
    EXPECT_FALSE(nextRecord(200));
}

TEST_F(LaunchFixture, NoTerminalToBeFoundIsReportedAtOnce)
{
    const EnvironmentChange emptyPath{{"PATH", binFolder().constData()}};
    ASSERT_TRUE(QFile::remove(QFile::decodeName(terminal())));
    EXPECT_THAT(start({"2", "9"}, TerminalChoice({}, lookUpProgram)), HasSubstr("No terminal was found to run M1 in."));
}

TEST_F(LaunchFixture, RealXtermWithoutADisplayIsExplained)
{
    const EnvironmentChange noDisplay{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
    ASSERT_EQ(start({"2", "9"}, usersTerminal("xterm")), "");
    ASSERT_TRUE(reported());
    EXPECT_THAT(m_problems.front(), HasSubstr("xterm: DISPLAY is not set"));
    EXPECT_FALSE(nextRecord(200));
}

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
    ASSERT_EQ(start({"2", "9"}, usersTerminal("xterm")), "");
    const std::optional<EmulatorRecord> record = nextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QByteArrayList({"2", "9"}));
    EXPECT_TRUE(record->terminal);
    EXPECT_TRUE(waitUntilClosed(QStringLiteral("m1.exe 2 9")));
}

TEST_F(RealTerminal, CtrlCStopsTheEmulatorAndClosesItsTerminal)
{
    ASSERT_NO_FATAL_FAILURE(behave("wait"));
    ASSERT_EQ(start({"0", "5"}, usersTerminal("xterm")), "");
    const std::optional<EmulatorRecord> record = nextRecord();
    ASSERT_TRUE(record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window(QStringLiteral("m1.exe 0 5")).isEmpty(); }, 10000));

    type(window(QStringLiteral("m1.exe 0 5")), QStringLiteral("ctrl+c"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAlive(record->pid); }, 10000));
    EXPECT_TRUE(waitUntilClosed(QStringLiteral("m1.exe 0 5")));
}

TEST_F(RealTerminal, AFailingEmulatorLeavesItsTerminalOpenUntilEnter)
{
    ASSERT_NO_FATAL_FAILURE(behave("exit 3"));
    ASSERT_EQ(start({"1", "2"}, usersTerminal("xterm")), "");
    const std::optional<EmulatorRecord> record = nextRecord();
    ASSERT_TRUE(record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isAlive(record->pid); }, 10000));
    // Long after the emulator ended, its terminal still shows its last words.
    QTest::qWait(500);
    const QString id = window(QStringLiteral("m1.exe 1 2"));
    ASSERT_FALSE(id.isEmpty());

    type(id, QStringLiteral("Return"));
    EXPECT_TRUE(waitUntilClosed(QStringLiteral("m1.exe 1 2")));
    EXPECT_TRUE(m_problems.empty());
}
