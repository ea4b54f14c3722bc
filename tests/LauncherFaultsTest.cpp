// The whole launcher, window and desktop services together, against folders
// and files that are wrong in the ways a user's folder can be, against an
// emulator that misbehaves, and against an X server that goes away.
#include "TestSupport.h"
#include "XvfbServer.h"
#include "platform/qt/DesktopServices.h"
#include "platform/qt/LauncherWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include <malloc.h>

#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// The emulator comes first, then its library, then four game archives; the tests take mid(2) for
// the archives alone.
const QStringList AllFiles = {"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip",
                              "VirtuaCop.zip"};

// An emulator that leaves started-<pid> beside itself, holding its working
// directory and arguments, then does what the file "behaviour" beside it says:
// crash at once, or never end.
const QByteArray StandInEmulator = R"(#!/bin/sh
here=${0%/*}
{ pwd -P; printf '%s\n' "$@"; } > "$here/.started-$$"
mv "$here/.started-$$" "$here/started-$$"
case $(cat "$here/behaviour" 2>/dev/null) in
    crash) kill -SEGV $$ ;;
    hang) exec sleep 100000 ;;
esac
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
    // uordblks is glibc's count of bytes in blocks that are in use.
    return mallinfo2().uordblks;
#endif
}

struct SeenBox
{
    QString title;
    QString text;
};

// Reads every message box the launcher shows, writes it to the standard
// error (where a death test can see it) and presses its OK button, at once
// or once mayClose says so.
class BoxWatcher
{
public:
    // The check runs every 10 ms in whichever event loop is running, including the one a modal box
    // runs while the launcher waits in it. The watcher must therefore exist before the launcher
    // opens.
    explicit BoxWatcher(std::function<bool()> mayClose = [] { return true; })
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, mayClose] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const auto open = std::count_if(windows.cbegin(), windows.cend(), [](const QWidget *window) {
                return qobject_cast<const QMessageBox *>(window) && window->isVisible();
            });
            // Counted on every tick, even when nothing is closed, so a second box that opens while
            // the first waits is seen.
            mostOpenAtOnce = std::max(mostOpenAtOnce, int(open));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // While mayClose is false the box stays open and is checked again on a later tick. A
            // box is recorded only once, when it is closed.
            if (!box || !mayClose())
                return;
            boxes.push_back({box->windowTitle(), box->text()});
            // Prints the title, a colon, then the text; the death tests match this line, for
            // example "Missing essential file: libz.dll not found".
            std::fprintf(stderr, "%s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(10);
    }

    std::vector<SeenBox> boxes;
    int mostOpenAtOnce = 0;

private:
    QTimer m_timer;
};

// A launcher folder, a working directory and a data folder in a temporary
// folder, a stand-in terminal, and the real window over the real desktop services.
class LauncherFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Saved because makeFolders changes the process's current directory, which TearDown
        // restores for the next test.
        m_previousDirectory = QDir::currentPath();
        ASSERT_NO_FATAL_FAILURE(makeFolders(QStringLiteral("launcher"), QStringLiteral("working")));
        m_dataFolder = m_root.path() + "/data/corvalen";
        ASSERT_TRUE(QDir().mkpath(m_dataFolder));
        // openLauncher names this executable as the terminal, so every launch goes through it.
        ASSERT_TRUE(writeExecutable(m_root.path() + "/terminal", StandInTerminal));
    }

    void TearDown() override
    {
        QDir::setCurrent(m_previousDirectory);
        // Only a hanging emulator outlives the test. Because the script execs sleep, the sleep
        // keeps the pid named in the started file, and SIGKILL ends it.
        if (m_hanging) {
            for (pid_t pid : startedEmulators())
                ::kill(pid, SIGKILL);
        }
    }

    void makeFolders(const QString &launcher, const QString &working)
    {
        m_launcherFolder = m_root.path() + "/" + launcher;
        m_workingFolder = m_root.path() + "/" + working;
        ASSERT_TRUE(QDir().mkpath(m_launcherFolder));
        ASSERT_TRUE(QDir().mkpath(m_workingFolder));
        // The working directory becomes the current one, which searchFolders reads at each call. A
        // test may call this again to replace the folders SetUp made.
        ASSERT_TRUE(QDir::setCurrent(m_workingFolder));
    }

    // Puts the six files in the folder, the emulator as the stand-in.
    void putAllFiles(const QString &folder) { putFiles(folder, AllFiles); }

    void putFiles(const QString &folder, const QStringList &names)
    {
        for (const QString &name : names) {
            // Only the emulator is written as an executable running the StandInEmulator script;
            // every other name is written with writeFile.
            if (name == QLatin1String("m1.exe")) {
                ASSERT_TRUE(writeExecutable(folder + "/m1.exe", StandInEmulator));
            } else {
                ASSERT_TRUE(writeFile(folder + "/" + name));
            }
        }
    }

    void behave(const QByteArray &behaviour)
    {
        m_hanging = behaviour == "hang";
        // Must follow putting the emulator, since emulatorFolder finds the folder by its m1.exe.
        // With no emulator it returns an empty string, and the path becomes "/behaviour".
        ASSERT_TRUE(writeFile(emulatorFolder() + "/behaviour", behaviour));
    }

    QString emulatorFolder() const
    {
        // Uses the same order as the launcher's search, so it names the folder whose emulator is
        // found first.
        for (const QString &folder : searchFolders()) {
            if (QFileInfo::exists(folder + "/m1.exe"))
                return folder;
        }
        return {};
    }

    QStringList startedFiles() const
    {
        // Lists only finished records. The script writes .started-<pid> first and then renames it,
        // and the leading dot keeps the half-written file out of this pattern.
        return QDir(emulatorFolder()).entryList({QStringLiteral("started-*")}, QDir::Files);
    }

    QList<pid_t> startedEmulators() const
    {
        QList<pid_t> pids;
        for (const QString &name : startedFiles()) {
            // A name whose remainder is not a number gives 0 and is skipped.
            if (const pid_t pid = name.mid(int(std::strlen("started-"))).toInt(); pid > 0)
                pids << pid;
        }
        return pids;
    }

    bool waitForStarts(int count)
    {
        // Waits up to 20 seconds while the event loop runs, so the launcher can go on starting
        // processes in the meantime.
        return QTest::qWaitFor([&] { return startedFiles().size() >= count; }, 20000);
    }

    // The working directory and the arguments an emulator was started with.
    QStringList startRecord(pid_t pid) const
    {
        QFile file(emulatorFolder() + "/started-" + QString::number(pid));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The first line is the physical working directory from pwd -P, and each following line is
        // one argument. Empty arguments are dropped by SkipEmptyParts.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    LauncherWindow &openLauncher()
    {
        // The services search the same three folders that emulatorFolder checks, and use the
        // executable written in SetUp as the terminal.
        m_services.emplace(searchFolders(), TerminalChoice({.terminal = m_root.path() + "/terminal"}));
        m_window.emplace(*m_services);
        // load runs before show. A box raised during loading is handled only if a BoxWatcher was
        // made beforehand.
        m_window->load();
        m_window->show();
        return *m_window;
    }

    QStringList searchFolders() const { return {m_launcherFolder, QDir::currentPath(), m_dataFolder}; }

    template<typename T>
    T *control(const char *name)
    {
        // Looks a control up by its object name; the result is null if the window has no child
        // with that name.
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    QComboBox *comboGame() { return control<QComboBox>("ComboGame"); }
    QListWidget *comboSong() { return control<QListWidget>("ComboSong"); }
    QPushButton *start() { return control<QPushButton>("Start"); }

    QTemporaryDir m_root;
    QString m_previousDirectory;
    QString m_launcherFolder;
    QString m_workingFolder;
    QString m_dataFolder;
    bool m_hanging = false;
    std::optional<DesktopServices> m_services;
    // Declared after m_services, so the window is destroyed before the services.
    std::optional<LauncherWindow> m_window;
};

// --- Essential files and archives that are there but wrong ------------------------

enum class Fault { Folder, DanglingLink, Unreadable, OtherLetterCase };

struct BadFileCase
{
    std::string name;
    QString file;
    Fault fault;
};

class BadFile : public LauncherFixture, public ::testing::WithParamInterface<BadFileCase>
{
protected:
    // Puts the file in the launcher's folder in its bad form.
    void spoil(const QString &file, Fault fault)
    {
        const QString path = m_launcherFolder + "/" + file;
        // Removes the good copy that putAllFiles made, so only the bad form remains.
        QFile::remove(path);
        switch (fault) {
        case Fault::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case Fault::DanglingLink:
            // The link points to a name that is never created.
            ASSERT_TRUE(QFile::link(m_launcherFolder + "/gone", path));
            break;
        case Fault::Unreadable:
            // The owner may write and execute the file but not read it.
            ASSERT_TRUE(writeFile(path, "x", QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            break;
        case Fault::OtherLetterCase:
            // Keeps the folder part of the path and puts the name in capitals, so
            // .../launcher/vf.zip becomes .../launcher/VF.ZIP, and no file with the lower-case
            // name is left.
            ASSERT_TRUE(writeFile(path.left(path.size() - file.size()) + file.toUpper()));
            break;
        }
    }
};

TEST_P(BadFile, CountsAsMissingAndSaysSo)
{
    const BadFileCase &c = GetParam();
    // Same rule as in the probe tests: where permissions cannot block a read, only
    // rerunBoundByFilePermissions is checked.
    if (c.fault == Fault::Unreadable && readsEveryFile()) {
        EXPECT_TRUE(rerunBoundByFilePermissions());
        return;
    }
    ASSERT_NO_FATAL_FAILURE(putAllFiles(m_launcherFolder));
    ASSERT_NO_FATAL_FAILURE(spoil(c.file, c.fault));

    // A bad emulator or library ends the launcher. Inside the child process the watcher writes the
    // box's title and text to the standard error, and the process must exit with code 1.
    if (c.file == QLatin1String("m1.exe") || c.file == QLatin1String("libz.dll")) {
        const std::string message = c.file == QLatin1String("m1.exe") ? "M1.exe not found" : "libz.dll not found";
        EXPECT_EXIT(
            {
                BoxWatcher watcher;
                openLauncher();
                std::fputs("the window opened\n", stderr);
            },
            ::testing::ExitedWithCode(1), HasSubstr("Missing essential file: " + message));
        return;
    }

    BoxWatcher watcher;
    openLauncher();
    // A bad archive only marks game 1, the game that needs vf.zip, as unavailable. Game 0 keeps
    // its plain label, and no box appears while loading.
    EXPECT_EQ(comboGame()->itemText(1), "(1)  Virtua Fighter  (n/a)");
    EXPECT_EQ(comboGame()->itemText(0), "(0)  Virtua Racing");
    EXPECT_TRUE(watcher.boxes.empty());

    // Choosing the unavailable game disables Start and then, within 5 seconds, shows a box that
    // names the missing archive.
    QTest::keyClick(comboGame(), Qt::Key_Down);
    EXPECT_FALSE(start()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.boxes.empty(); }, 5000));
    EXPECT_EQ(watcher.boxes[0].title, "Missing ROM file");
    EXPECT_THAT(watcher.boxes[0].text.toStdString(), HasSubstr("> vf.zip <"));
}

// Crosses every file with every bad form, 3 × 4 = 12 cases, named for example EmulatorIsAFolder or
// ArchiveHasOtherLetterCase.
std::vector<BadFileCase> badFileCases()
{
    const std::pair<const char *, Fault> faults[] = {{"IsAFolder", Fault::Folder},
                                                     {"IsADanglingLink", Fault::DanglingLink},
                                                     {"IsUnreadable", Fault::Unreadable},
                                                     {"HasOtherLetterCase", Fault::OtherLetterCase}};
    const std::pair<const char *, const char *> files[] = {{"Emulator", "m1.exe"},
                                                           {"Library", "libz.dll"},
                                                           {"Archive", "vf.zip"}};
    std::vector<BadFileCase> cases;
    for (const auto &[fileName, file] : files) {
        for (const auto &[faultName, fault] : faults)
            cases.push_back({std::string(fileName) + faultName, QString::fromLatin1(file), fault});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Launcher, BadFile, ::testing::ValuesIn(badFileCases()),
                         [](const auto &info) { return info.param.name; });

// --- Files spread over the folders searched -----------------------------------------

enum class Place { Launcher, Working, Data };

struct LayoutCase
{
    const char *name;
    Place emulator;
    Place library;
    Place archives;
    const char *endMessage;  // the message the launcher ends with, or none when its window opens
};

class Layout : public LauncherFixture, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    QString folder(Place place) const
    {
        const QString folders[] = {m_launcherFolder, m_workingFolder, m_dataFolder};
        // Indexes the array by the enum's value, so Launcher, Working and Data must stay in this
        // order.
        return folders[int(place)];
    }
};

// The emulator is found wherever the search finds it; its library and the
// archives count only beside it, where it runs and reads them.
TEST_P(Layout, CountsTheLibraryAndArchivesBesideTheEmulatorOnly)
{
    const LayoutCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(putFiles(folder(c.emulator), {"m1.exe"}));
    ASSERT_NO_FATAL_FAILURE(putFiles(folder(c.library), {"libz.dll"}));
    // mid(2) skips m1.exe and libz.dll, leaving the four archives.
    ASSERT_NO_FATAL_FAILURE(putFiles(folder(c.archives), AllFiles.mid(2)));

    if (c.endMessage) {
        EXPECT_EXIT(
            {
                BoxWatcher watcher;
                openLauncher();
                std::fputs("the window opened\n", stderr);
            },
            ::testing::ExitedWithCode(1), HasSubstr(std::string("Missing essential file: ") + c.endMessage));
        return;
    }

    BoxWatcher watcher;
    openLauncher();
    // Archives count only in the emulator's folder. When they are there, every game is plain and
    // Start is enabled; otherwise every game ends in "(n/a)" and Start is off, and in both cases
    // no box appears.
    const bool available = c.archives == c.emulator;
    for (int g = 0; g < comboGame()->count(); ++g)
        EXPECT_EQ(comboGame()->itemText(g).endsWith("  (n/a)"), !available) << comboGame()->itemText(g).toStdString();
    EXPECT_EQ(start()->isEnabled(), available);
    EXPECT_TRUE(watcher.boxes.empty());
    if (!available)
        return;

    QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(1));
    // The emulator runs in its own folder, with game 0 and the first song passed as 0 and 1.
    EXPECT_EQ(startRecord(startedEmulators().value(0)), QStringList({folder(c.emulator), "0", "1"}));
}

// Trace of the second case: m1.exe is beside the launcher and libz.dll is in the working
// directory, so the library is not beside the emulator, and the launcher ends with "libz.dll not
// found". A library elsewhere ends the launcher, while archives elsewhere only make every game
// unavailable.
INSTANTIATE_TEST_SUITE_P(Launcher, Layout,
    ::testing::Values(
        LayoutCase{"EmulatorBesideLauncherWithTheRest", Place::Launcher, Place::Launcher, Place::Launcher, nullptr},
        LayoutCase{"EmulatorBesideLauncherTheRestInWorkingDirectory", Place::Launcher, Place::Working, Place::Working,
                   "libz.dll not found"},
        LayoutCase{"EmulatorBesideLauncherArchivesInWorkingDirectory", Place::Launcher, Place::Launcher,
                   Place::Working, nullptr},
        LayoutCase{"EmulatorInWorkingDirectoryWithTheRest", Place::Working, Place::Working, Place::Working, nullptr},
        LayoutCase{"EmulatorInWorkingDirectoryTheRestBesideLauncher", Place::Working, Place::Launcher,
                   Place::Launcher, "libz.dll not found"},
        LayoutCase{"EmulatorInWorkingDirectoryArchivesBesideLauncher", Place::Working, Place::Working,
                   Place::Launcher, nullptr},
        LayoutCase{"EmulatorInDataFolderWithTheRest", Place::Data, Place::Data, Place::Data, nullptr},
        LayoutCase{"EmulatorInDataFolderTheRestInWorkingDirectory", Place::Data, Place::Working, Place::Working,
                   "libz.dll not found"},
        LayoutCase{"EmulatorInDataFolderArchivesInWorkingDirectory", Place::Data, Place::Data, Place::Working,
                   nullptr}),
    [](const auto &info) { return info.param.name; });

// With an emulator in two folders, the first one found decides both where
// the rest is looked for and which one is started.
TEST_F(LauncherFixture, TheFirstEmulatorFoundIsTheOneProbedBesideAndStarted)
{
    // The launcher folder holds the emulator, the library and only vrracin.zip, while the data
    // folder holds everything. Because the launcher folder is searched first, only game 0 is
    // available.
    ASSERT_NO_FATAL_FAILURE(putFiles(m_launcherFolder, {"m1.exe", "libz.dll", "vrracin.zip"}));
    ASSERT_NO_FATAL_FAILURE(putAllFiles(m_dataFolder));
    BoxWatcher watcher;
    openLauncher();
    EXPECT_EQ(comboGame()->itemText(0), "(0)  Virtua Racing");
    EXPECT_EQ(comboGame()->itemText(1), "(1)  Virtua Fighter  (n/a)");

    QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(1));
    EXPECT_EQ(startRecord(startedEmulators().value(0)), QStringList({m_launcherFolder, "0", "1"}));
    // No record in the data folder shows that its copy never ran.
    EXPECT_TRUE(QDir(m_dataFolder).entryList({QStringLiteral("started-*")}, QDir::Files).isEmpty());
}

// --- Folder names that a shell would read as code ----------------------------------

struct FolderCase
{
    const char *name;
    const char *folder;
    bool filesInWorkingDirectory;  // else in the launcher's own folder
};

class OddFolderName : public LauncherFixture, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(OddFolderName, FindsEveryFileAndLaunchesAndRunsNothingElse)
{
    const FolderCase &c = GetParam();
    const QString odd = QString::fromUtf8(c.folder);
    if (c.filesInWorkingDirectory) {
        // The odd name becomes the last folder of the working directory, under work/. In the other
        // branch it becomes the launcher's folder, under app/.
        ASSERT_NO_FATAL_FAILURE(makeFolders(QStringLiteral("launcher"), "work/" + odd));
    } else {
        ASSERT_NO_FATAL_FAILURE(makeFolders("app/" + odd, QStringLiteral("working")));
    }
    ASSERT_NO_FATAL_FAILURE(putAllFiles(c.filesInWorkingDirectory ? m_workingFolder : m_launcherFolder));

    BoxWatcher watcher;
    openLauncher();
    for (int g = 0; g < comboGame()->count(); ++g)
        EXPECT_FALSE(comboGame()->itemText(g).endsWith("(n/a)")) << g;

    // Row 8 is passed as song 9, so the song argument is the row plus one.
    comboSong()->setCurrentRow(8);
    QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(1));
    // Run in the folder where the emulator was found, whatever its name.
    EXPECT_EQ(startRecord(startedEmulators().value(0)), QStringList({emulatorFolder(), "0", "9"}));
    EXPECT_TRUE(watcher.boxes.empty());
    // Each odd name that a shell would run as a command creates an entry named pwned one folder
    // up. None may appear in the root, in work or in app.
    const QStringList pwned = QDir(m_root.path()).entryList({QStringLiteral("pwned")}, QDir::AllEntries);
    EXPECT_TRUE(pwned.isEmpty());
    EXPECT_TRUE(QDir(m_root.path() + "/work").entryList({QStringLiteral("pwned")}, QDir::AllEntries).isEmpty());
    EXPECT_TRUE(QDir(m_root.path() + "/app").entryList({QStringLiteral("pwned")}, QDir::AllEntries).isEmpty());
}

// Each odd name is tried once as the launcher's folder and once as the working directory.
INSTANTIATE_TEST_SUITE_P(Launcher, OddFolderName,
    ::testing::Values(
        FolderCase{"LauncherFolderWithSpaces", "my  sound roms", false},
        FolderCase{"LauncherFolderWithQuotes", "it's \"here\"", false},
        FolderCase{"LauncherFolderWithSemicolon", "roms; touch ../pwned", false},
        FolderCase{"LauncherFolderWithCommandSubstitution", "$(touch ../pwned)", false},
        FolderCase{"LauncherFolderWithBackquotes", "`touch ../pwned`", false},
        FolderCase{"LauncherFolderWithNonAscii", "Musique d'arcade \xc3\xa9t\xc3\xa9 \xe6\xb3\xa2", false},
        FolderCase{"WorkingDirectoryWithSpaces", "my  sound roms", true},
        FolderCase{"WorkingDirectoryWithQuotes", "it's \"here\"", true},
        FolderCase{"WorkingDirectoryWithSemicolon", "roms; touch ../pwned", true},
        FolderCase{"WorkingDirectoryWithCommandSubstitution", "$(touch ../pwned)", true},
        FolderCase{"WorkingDirectoryWithBackquotes", "`touch ../pwned`", true},
        FolderCase{"WorkingDirectoryWithNonAscii", "Musique d'arcade \xc3\xa9t\xc3\xa9 \xe6\xb3\xa2", true}),
    [](const auto &info) { return info.param.name; });

// --- Many launches, and emulators that misbehave ------------------------------------

TEST_F(LauncherFixture, TwoHundredLaunchesStartTwoHundredEmulatorsAndLeaveNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(putAllFiles(m_launcherFolder));
    BoxWatcher watcher;
    openLauncher();
    // The first launches fill the caches that every later one reuses.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(20));
    // The event loop reaps each terminal as it ends.
    ASSERT_TRUE(allChildrenReaped()) << childStates().constData();
    // Counts are taken after the warm-up, so only the 180 later launches are measured.
    const int descriptors = openDescriptors();
    const std::size_t heap = heapInUse();

    for (int i = 20; i < 200; ++i)
        QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(200));
    // Exactly 200, so no click was lost and no click started a second emulator.
    EXPECT_EQ(startedFiles().size(), 200);
    EXPECT_TRUE(allChildrenReaped()) << childStates().constData();
    EXPECT_EQ(openDescriptors(), descriptors);
    // 180 launches may not keep more than a few hundred bytes each.
    EXPECT_LT(heapInUse(), heap + 64 * 1024) << "heap grew from " << heap << " to " << heapInUse();
    EXPECT_TRUE(watcher.boxes.empty());
}

TEST_F(LauncherFixture, FiftyQuickPressesWithATerminalThatFailsAfterASecondOpenOneBox)
{
    ASSERT_NO_FATAL_FAILURE(putAllFiles(m_launcherFolder));
    // This terminal fails every launch one second late, with a message on its standard error.
    ASSERT_TRUE(writeExecutable(m_root.path() + "/terminal",
                                "#!/bin/sh\nsleep 1\necho 'terminal: cannot open a window' >&2\nexit 1\n"));
    // The box stays open until every terminal has failed and been heard of.
    BoxWatcher watcher([] { return childStates().isEmpty(); });
    openLauncher();

    // Space presses are much quicker than the one-second failures, so many launches may be under
    // way before the first one fails.
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(start(), Qt::Key_Space);
    // Finished once a box has been closed and none is open, waiting up to 30 seconds. All the
    // failures must end up in that one box, which carries the terminal's error text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.boxes.empty() && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(watcher.mostOpenAtOnce, 1);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].title, "Cannot start M1");
    EXPECT_THAT(watcher.boxes[0].text.toStdString(), HasSubstr("terminal: cannot open a window"));
}

struct FateCase
{
    const char *name;
    const char *behaviour;
    bool ends;
};

class EmulatorFate : public LauncherFixture, public ::testing::WithParamInterface<FateCase>
{
};

TEST_P(EmulatorFate, GoesUnnoticedAndTheLauncherStaysUsable)
{
    const FateCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(putAllFiles(m_launcherFolder));
    ASSERT_NO_FATAL_FAILURE(behave(c.behaviour));
    BoxWatcher watcher;
    openLauncher();

    QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(1));
    const pid_t first = startedEmulators().value(0);
    // A crashing emulator must end within 5 seconds, and a hanging one must still be running after
    // 500 ms.
    const bool ended = QTest::qWaitFor([&] { return !isAlive(first); }, c.ends ? 5000 : 500);
    EXPECT_EQ(ended, c.ends);

    // Nothing was said, and the window answers as before.
    QTest::keyClick(comboGame(), Qt::Key_End);
    EXPECT_EQ(comboGame()->currentIndex(), 3);
    EXPECT_EQ(comboSong()->item(0)->text(), "(1)  ");
    QTest::mouseClick(start(), Qt::LeftButton);
    ASSERT_TRUE(waitForStarts(2));
    for (pid_t pid : startedEmulators()) {
        if (pid != first) {
            // mid(1) drops the working directory, so the second launch must have received game 3
            // and song 1.
            EXPECT_EQ(startRecord(pid).mid(1), QStringList({"3", "1"}));
        }
    }
    EXPECT_TRUE(watcher.boxes.empty());
    // No child of the test process may remain a zombie after 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return zombieChildren() == 0; }, 10000)) << zombieChildren() << " zombies";
}

INSTANTIATE_TEST_SUITE_P(Launcher, EmulatorFate,
    ::testing::Values(FateCase{"CrashesAtOnce", "crash", true}, FateCase{"NeverEnds", "hang", false}),
    [](const auto &info) { return info.param.name; });

} // namespace

// --- The X server going away ----------------------------------------------------------

struct ServerLossCase
{
    const char *name;
    bool withEmulator;
    const char *windowTitle;  // the window on screen when the server goes
};

class XServerGoesAway : public ::testing::TestWithParam<ServerLossCase>
{
};

TEST_P(XServerGoesAway, TheLauncherEndsWithoutHanging)
{
    const ServerLossCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString &name : AllFiles) {
        // m1.exe is left out when withEmulator is false, so the window on screen is then the
        // missing-file box. All the files here are plain writes.
        if (c.withEmulator || name != QLatin1String("m1.exe")) {
            ASSERT_TRUE(writeFile(folder.path() + "/" + name));
        }
    }

    // Held in an optional so that reset can stop the X server while the launcher is still running.
    std::optional<XvfbServer> server(std::in_place);
    ASSERT_TRUE(server->isRunning()) << "Xvfb did not start";
    QProcess launcher;
    const QString title = QString::fromLatin1(c.windowTitle);
    // An empty result means the window with this title never appeared on that server.
    ASSERT_FALSE(startOnXServer(launcher, folder.path(), server->display(), title).isEmpty())
        << "the window \"" << c.windowTitle << "\" did not appear";

    server.reset();
    // Waits up to 15 seconds; a launcher that is still running is killed so the test does not wait
    // on it.
    const bool ended = launcher.waitForFinished(15000);
    if (!ended)
        launcher.kill();
    ASSERT_TRUE(ended) << "the launcher still runs without its X server";
    // The launcher must exit normally with a non-zero code, rather than being ended by a signal.
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit) << launcher.readAll().constData();
    EXPECT_NE(launcher.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Launcher, XServerGoesAway,
    ::testing::Values(ServerLossCase{"WhileTheWindowIsShown", true, "Corvalen 0.5 r2"},
                      ServerLossCase{"WhileTheMissingFileMessageIsShown", false, "Missing essential file"}),
    [](const auto &info) { return info.param.name; });
