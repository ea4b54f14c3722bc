#include "FakeControls.h"
#include "FakePlatform.h"
#include "TestFolder.h"
#include "launcher/Form1.h"
#include "platform/win32/LauncherWindow.h"
#include "platform/win32/ShownPath.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/WindowsServices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stand-in for the emulator, built beside the tests.
fs::path standIn()
{
    return TestFolder::programFolder() / "m1_standin.exe";
}

// Waits for the file a stand-in writes, for at most a generous while.
std::string awaitFile(const fs::path &path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::file_size(path, error) > 0 && !error)
            return TestFolder::readFile(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "(nothing was recorded)";
}

class WindowsServicesTest : public ::testing::Test
{
protected:
    TestFolder folder;
    WindowsServices services;
    OfStruct buffer;
};

// --- File probe -------------------------------------------------------------

struct ProbeCase
{
    const char *name;
    const wchar_t *folder;  // where the probe runs, inside the test folder
    const wchar_t *onDisk;  // the name of what is there
    bool isFolder;
    bool found;
};

class ProbeFileTest : public WindowsServicesTest, public ::testing::WithParamInterface<ProbeCase>
{
};

// OpenFile's own limits were 8-bit names and 128 characters of path.
const wchar_t *const DeepFolder = L"a-folder-of-a-hundred-and-twenty-characters-such-as-a-synced-documents-folder-a-few-levels-down-where-the-files-are-kept";
const wchar_t *const NonAsciiFolder = L"\u041C\u0443\u0437\u044B\u043A\u0430 \u97F3\u697D";

TEST_P(ProbeFileTest, FindsOnlyFilesAndFillsTheRecordAsOpenFile)
{
    const ProbeCase &probe = GetParam();
    const fs::path folderPath = folder.path() / probe.folder;
    fs::create_directories(folderPath);
    fs::current_path(folderPath);
    ASSERT_TRUE(TestFolder::writeFile(folderPath / "m1.exe"));
    if (probe.isFolder) {
        fs::create_directory(folderPath / probe.onDisk);
    } else if (*probe.onDisk) {
        ASSERT_TRUE(TestFolder::writeFile(folderPath / probe.onDisk, "PK"));
    }

    const int result = services.ProbeFile("vf.zip", buffer, OfExist);

    EXPECT_EQ(result >= 0, probe.found) << result;
    EXPECT_EQ(buffer.cBytes, sizeof(OfStruct));
    const std::string pathName(buffer.szPathName, strnlen(buffer.szPathName, OfStruct::MaxPathName));
    ASSERT_LT(pathName.size(), OfStruct::MaxPathName);
    if (probe.found) {
        EXPECT_EQ(buffer.nErrCode, 0);
        // The path with the name asked for, as far as it fits, in the 8-bit
        // code page.
        const std::string expected = fromWide((folderPath / L"vf.zip").wstring(), CP_ACP);
        EXPECT_EQ(pathName, expected.substr(0, OfStruct::MaxPathName - 1));
        // Nothing is left open: nobody else is kept from the file.
        const HANDLE file = CreateFileW((folderPath / L"vf.zip").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    } else {
        EXPECT_EQ(result, HFileError);
        EXPECT_EQ(buffer.nErrCode, ERROR_FILE_NOT_FOUND);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeFileTest,
    ::testing::Values(ProbeCase{"Present", L"", L"vf.zip", false, true},
                      ProbeCase{"OtherLetterCase", L"", L"VF.ZIP", false, true},
                      ProbeCase{"Missing", L"", L"", false, false},
                      ProbeCase{"Folder", L"", L"vf.zip", true, false},
                      ProbeCase{"DeepFolderPathIsCut", DeepFolder, L"vf.zip", false, true},
                      ProbeCase{"NonAsciiFolder", NonAsciiFolder, L"vf.zip", false, true}),
    [](auto &i) { return i.param.name; });

// Files put in the test's places, taken away again however the test ends.
class PlacedFiles
{
public:
    PlacedFiles() = default;
    PlacedFiles(const PlacedFiles &) = delete;
    PlacedFiles &operator=(const PlacedFiles &) = delete;
    ~PlacedFiles()
    {
        for (const fs::path &path : m_paths) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }

    ::testing::AssertionResult put(const fs::path &path)
    {
        m_paths.push_back(path);
        return TestFolder::writeFile(path);
    }

private:
    std::vector<fs::path> m_paths;
};

// The folders after the working directory in which OpenFile and the loader
// look: the system folder, the Windows folder, and a folder on PATH, put
// after one that does not exist and in quotes.
class SearchFolders : public WindowsServicesTest
{
protected:
    void SetUp() override
    {
        wchar_t text[MAX_PATH];
        GetSystemDirectoryW(text, MAX_PATH);
        systemFolder = text;
        GetWindowsDirectoryW(text, MAX_PATH);
        windowsFolder = text;
        onPath = folder.path() / "on-path";
        fs::create_directory(onPath);
        fs::create_directory(folder.path() / "working");
        fs::current_path(folder.path() / "working");
        m_path.resize(GetEnvironmentVariableW(L"PATH", nullptr, 0));
        GetEnvironmentVariableW(L"PATH", m_path.data(), DWORD(m_path.size()));
        SetEnvironmentVariableW(L"PATH", (L"C:\\nowhere;\"" + onPath.wstring() + L"\";" + m_path).c_str());
    }
    void TearDown() override { SetEnvironmentVariableW(L"PATH", m_path.c_str()); }

    // Puts the file in each place, then takes them away one by one: each
    // time, the next place is the one found, and at the end none.
    void expectFoundInTurn(const std::string &name, const std::vector<fs::path> &places)
    {
        PlacedFiles files;
        for (const fs::path &place : places)
            ASSERT_TRUE(files.put(place / toWide(name)));
        for (const fs::path &place : places) {
            EXPECT_GE(services.ProbeFile(name, buffer, OfExist), 0);
            EXPECT_EQ(fs::path(buffer.szPathName), place / toWide(name));
            fs::remove(place / toWide(name));
        }
        EXPECT_EQ(services.ProbeFile(name, buffer, OfExist), HFileError);
    }

    fs::path systemFolder;
    fs::path windowsFolder;
    fs::path onPath;

private:
    std::wstring m_path;
};

TEST_F(SearchFolders, EmulatorIsFoundInOpenFilesOrder)
{
    expectFoundInTurn("m1.exe", {TestFolder::programFolder(), folder.path() / "working", systemFolder,
                                 windowsFolder, onPath});
}

// The emulator runs in its own folder, where the loader looks for its
// libraries first, then in the system folder, the Windows folder and PATH;
// never beside the launcher.
TEST_F(SearchFolders, LibraryIsFoundWhereTheLoaderFindsItForTheEmulator)
{
    PlacedFiles files;
    ASSERT_TRUE(files.put(onPath / "m1.exe"));
    const std::string name = "loader-order-" + std::to_string(GetCurrentProcessId()) + ".DLL";
    ASSERT_TRUE(files.put(TestFolder::programFolder() / name));
    ASSERT_TRUE(files.put(folder.path() / "working" / name));
    expectFoundInTurn(name, {onPath, systemFolder, windowsFolder});
}

TEST_F(SearchFolders, ArchiveIsFoundBesideTheEmulatorOnly)
{
    PlacedFiles files;
    ASSERT_TRUE(files.put(folder.path() / "working" / "m1.exe"));
    const std::string name = "archive-" + std::to_string(GetCurrentProcessId()) + ".zip";
    for (const fs::path &place : {TestFolder::programFolder(), systemFolder, windowsFolder, onPath})
        ASSERT_TRUE(files.put(place / name));
    EXPECT_EQ(services.ProbeFile(name, buffer, OfExist), HFileError);
    EXPECT_EQ(buffer.szPathName[0], '\0');
    ASSERT_TRUE(files.put(folder.path() / "working" / name));
    EXPECT_GE(services.ProbeFile(name, buffer, OfExist), 0);
    EXPECT_EQ(fs::path(buffer.szPathName), folder.path() / "working" / name);
}

TEST_F(SearchFolders, NothingElseIsFoundWithoutTheEmulator)
{
    PlacedFiles files;
    ASSERT_TRUE(files.put(folder.path() / "working" / "libz.dll"));
    ASSERT_TRUE(files.put(folder.path() / "working" / "vf.zip"));
    EXPECT_EQ(services.ProbeFile("libz.dll", buffer, OfExist), HFileError);
    EXPECT_EQ(services.ProbeFile("vf.zip", buffer, OfExist), HFileError);
}

// --- The launcher over the probe ----------------------------------------------

// The launcher's logic over the real probe, with its messages and its end
// recorded as the fakes record them.
class ProbingPlatform : public FakePlatform
{
public:
    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override
    {
        return m_services.ProbeFile(fileName, buffer, style);
    }

private:
    WindowsServices m_services;
};

enum class Place { Launcher, Working };

struct LayoutCase
{
    const char *name;
    Place emulator;
    Place library;
    Place archives;
    const char *endMessage;  // the message the launcher ends with, or none when its window opens
};

class Layout : public WindowsServicesTest, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    fs::path place(Place where) const { return where == Place::Launcher ? TestFolder::programFolder() : folder.path(); }

    PlacedFiles files;
    EventLog log;
    FakeList comboGame{"ComboGame", log};
    FakeList comboSong{"ComboSong", log};
    FakeButton start{"Start", log};
    ProbingPlatform platform;
    Form1 form{comboGame, comboSong, start, platform};
};

TEST_P(Layout, CountsTheLibraryAndArchivesWhereTheEmulatorFindsThem)
{
    const LayoutCase &c = GetParam();
    ASSERT_TRUE(files.put(place(c.emulator) / "m1.exe"));
    ASSERT_TRUE(files.put(place(c.library) / "libz.dll"));
    for (const char *archive : {"vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"})
        ASSERT_TRUE(files.put(place(c.archives) / archive));

    bool ended = false;
    try {
        form.Form_Load();
    } catch (const ProgramEnded &) {
        ended = true;
    }

    if (c.endMessage) {
        EXPECT_TRUE(ended);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, c.endMessage);
        EXPECT_TRUE(comboGame.entries.empty());
        return;
    }
    EXPECT_FALSE(ended);
    EXPECT_TRUE(platform.messages.empty());
    const bool available = c.archives == c.emulator;
    const std::string notAvailable = available ? "" : "  (n/a)";
    EXPECT_EQ(comboGame.entries,
              std::vector<std::string>({"(0)  Virtua Racing" + notAvailable, "(1)  Virtua Fighter" + notAvailable,
                                        "(2)  Daytona USA" + notAvailable, "(3)  Virtua Cop" + notAvailable}));
    EXPECT_EQ(start.enabled, available);
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, Layout,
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
                   Place::Launcher, nullptr}),
    [](auto &i) { return i.param.name; });

// --- The M1 with m1.xml -----------------------------------------------------

// M1's folder, "m1", the working directory, with the stand-in for the M1
// with m1.xml as m1.exe, its m1.xml, and an m1.ini (in the system's code
// page) and archives as a case puts them, below the test's folder; "@" in
// m1.ini stands for the test's folder.
struct RomFolderCase
{
    const char *name;
    const wchar_t *iniName;  // empty: no m1.ini
    const wchar_t *ini;
    std::vector<const wchar_t *> archives;
    std::vector<const wchar_t *> folders;  // the ROM folders in full, below the test's folder
    bool found;                            // whether vr.zip is found there, by the launcher as by M1
};

class RomFolders : public WindowsServicesTest, public ::testing::WithParamInterface<RomFolderCase>
{
};

TEST_P(RomFolders, AreThoseOfM1IniBesideM1InItsFolderAndM1FindsTheArchiveThere)
{
    const RomFolderCase &c = GetParam();
    const fs::path m1 = folder.path() / "m1";
    fs::create_directory(m1);
    fs::current_path(m1);
    fs::copy_file(TestFolder::programFolder().parent_path() / "named_m1_standin.exe", m1 / "m1.exe");
    ASSERT_TRUE(TestFolder::writeFile(m1 / "m1.xml"));
    if (*c.iniName) {
        std::wstring ini = c.ini;
        for (std::size_t at = ini.find(L'@'); at != std::wstring::npos; at = ini.find(L'@'))
            ini.replace(at, 1, folder.path().wstring());
        ASSERT_TRUE(TestFolder::writeFile(m1 / c.iniName, fromWide(ini, CP_ACP)));
    }
    for (const wchar_t *archive : c.archives) {
        fs::create_directories((folder.path() / archive).parent_path());
        ASSERT_TRUE(TestFolder::writeFile(folder.path() / archive));
    }

    std::vector<std::string> expected;
    for (const wchar_t *romFolder : c.folders)
        expected.push_back(fromWide((folder.path() / romFolder).wstring()));
    const std::vector<std::string> folders = services.RomFolders();
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(std::ranges::any_of(folders, [&](const std::string &romFolder) {
                  return services.ProbeFile(romFolder + "\\vr.zip", buffer, OfExist) >= 0;
              }),
              c.found);
    // What M1 finds there: it ends with 0 once it starts the song, and with
    // 255 when the ROMs are missing. Run without a console of its own, which
    // would stay open after a failure.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"m1.exe vr 1";
    ASSERT_TRUE(CreateProcessW((m1 / "m1.exe").c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, m1.c_str(), &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &status);
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, c.found ? 0u : 255u);
}

INSTANTIATE_TEST_SUITE_P(
    NamedM1, RomFolders,
    ::testing::Values(
        RomFolderCase{"NoM1Ini", L"", L"", {L"m1\\roms\\vr.zip"}, {L"m1\\roms"}, true},
        RomFolderCase{"RelativeFolder", L"m1.ini", L"[ROMPATH]\r\nsound\r\n", {L"m1\\sound\\vr.zip"}, {L"m1\\sound"},
                      true},
        RomFolderCase{"AbsoluteFolder", L"m1.ini", L"[ROMPATH]\r\n@\\archives\r\n", {L"archives\\vr.zip"},
                      {L"archives"}, true},
        RomFolderCase{"TwoFoldersInOrder", L"m1.ini", L"[ROMPATH]\r\nroms\r\n@\\archives\r\n",
                      {L"archives\\vr.zip"}, {L"m1\\roms", L"archives"}, true},
        RomFolderCase{"AnyLetterCase", L"M1.INI", L"[ROMPATH]\r\nsound\r\n", {L"m1\\sound\\VR.ZIP"}, {L"m1\\sound"},
                      true},
        RomFolderCase{"ArchiveElsewhere", L"", L"", {L"m1\\vr.zip"}, {L"m1\\roms"}, false}),
    [](auto &i) { return i.param.name; });

// M1 reads m1.ini as 8-bit text, in the system's code page.
TEST_F(WindowsServicesTest, RomFoldersAreReadInTheSystemsCodePage)
{
    const fs::path m1 = folder.path() / "m1";
    const fs::path archives = m1 / L"M\u00FAsica";
    fs::create_directories(archives);
    fs::current_path(m1);
    ASSERT_TRUE(TestFolder::writeFile(m1 / "m1.exe"));
    ASSERT_TRUE(TestFolder::writeFile(m1 / "m1.ini", fromWide(L"[ROMPATH]\r\nM\u00FAsica\r\n", CP_ACP)));
    ASSERT_TRUE(TestFolder::writeFile(archives / "vr.zip"));

    const std::vector<std::string> folders = services.RomFolders();
    EXPECT_EQ(folders, std::vector<std::string>{fromWide(archives.wstring())});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_GE(services.ProbeFile(folders[0] + "\\vr.zip", buffer, OfExist), 0);
}

// --- Program start ----------------------------------------------------------

fs::path testFolderItself(const fs::path &testFolder)
{
    return testFolder;
}

fs::path nonAsciiFolder(const fs::path &testFolder)
{
    return testFolder / NonAsciiFolder;
}

// The deepest folder that works without long paths: its path has 234
// characters, so that the longest name the launcher looks for,
// DaytonaUSA_Soundroms.zip, still fits in MAX_PATH.
fs::path deepestFolder(const fs::path &testFolder)
{
    return testFolder / std::wstring(234 - testFolder.wstring().size() - 1, L'd');
}

struct StartCase
{
    const char *name;
    bool besideProgram;
    // The working directory, which holds a copy too, in the test's folder.
    fs::path (*workingDirectory)(const fs::path &testFolder);
};

class StartProgramTest : public WindowsServicesTest, public ::testing::WithParamInterface<StartCase>
{
};

// The stand-in records beside itself, which tells which copy was started.
TEST_P(StartProgramTest, StartsTheFirstCopyFoundWithItsArgumentsInItsFolder)
{
    const StartCase &start = GetParam();
    const std::string program = "m1-start-" + std::to_string(GetCurrentProcessId()) + ".exe";
    const fs::path besideProgram = TestFolder::programFolder() / program;
    if (start.besideProgram)
        fs::copy_file(standIn(), besideProgram, fs::copy_options::overwrite_existing);
    const fs::path workingDirectory = start.workingDirectory(folder.path());
    fs::create_directories(workingDirectory);
    fs::current_path(workingDirectory);
    fs::copy_file(standIn(), workingDirectory / program);

    const StartResult result = services.StartProgram(program + " 2 9", SwShowNormal);

    const fs::path startedFolder = start.besideProgram ? TestFolder::programFolder() : workingDirectory;
    const std::string recorded = awaitFile(startedFolder / "m1-args.txt");
    const std::string how = TestFolder::readFile(startedFolder / "m1-start.txt");
    const std::string workingFolder = TestFolder::readFile(startedFolder / "m1-folder.txt");
    if (start.besideProgram) {
        fs::remove(startedFolder / "m1-args.txt");
        fs::remove(startedFolder / "m1-start.txt");
        fs::remove(startedFolder / "m1-folder.txt");
        // The stand-in may still be ending; its file goes once it has.
        for (int attempt = 0; attempt < 100 && fs::exists(besideProgram); ++attempt) {
            std::error_code busy;
            fs::remove(besideProgram, busy);
            if (busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(result.started) << result.problem;
    EXPECT_EQ(recorded, "2 9\n");
    // Shown normally, in a console window of its own, in its own folder.
    EXPECT_EQ(how, "show 1 console\n");
    EXPECT_EQ(workingFolder, fromWide(startedFolder.wstring()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Start, StartProgramTest,
                         ::testing::Values(StartCase{"InWorkingDirectory", false, testFolderItself},
                                           StartCase{"InNonAsciiFolder", false, nonAsciiFolder},
                                           StartCase{"InTheDeepestFolderWithoutLongPaths", false, deepestFolder},
                                           StartCase{"BesideProgramFirst", true, testFolderItself}),
                         [](auto &i) { return i.param.name; });

TEST_F(WindowsServicesTest, StartingEachTimeStartsAnotherProcess)
{
    fs::copy_file(standIn(), folder.path() / "m1.exe");

    EXPECT_TRUE(services.StartProgram("m1.exe 0 1", SwShowNormal).started);
    EXPECT_EQ(awaitFile(folder.path() / "m1-args.txt"), "0 1\n");
    EXPECT_TRUE(services.StartProgram("m1.exe 3 127", SwShowNormal).started);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TestFolder::readFile(folder.path() / "m1-args.txt") == "0 1\n"
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(TestFolder::readFile(folder.path() / "m1-args.txt"), "0 1\n3 127\n");
}

// What stands in the program's place when it cannot be started.
enum class Obstacle { Nothing, NotAProgram, HeldOpen };

struct ProblemCase
{
    const char *name;
    Obstacle obstacle;
    const char *says;    // what went wrong, after the program's name
    const char *advice;  // what to do
};

class StartProblem : public WindowsServicesTest, public ::testing::WithParamInterface<ProblemCase>
{
};

// The report says what to do first: where to put the emulator, the launcher's
// folder, named in full; then what went wrong, with the file that was found.
TEST_P(StartProblem, SaysWhatWentWrongAndWhatToDo)
{
    const ProblemCase &c = GetParam();
    const std::string program = "m1-problem-" + std::to_string(GetCurrentProcessId()) + ".exe";
    const fs::path path = folder.path() / program;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.obstacle == Obstacle::NotAProgram) {
        ASSERT_TRUE(TestFolder::writeFile(path, "not a program"));
    }
    if (c.obstacle == Obstacle::HeldOpen) {
        fs::copy_file(standIn(), path);
        held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }

    const StartResult result = services.StartProgram(program + " 2 9", SwShowNormal);
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);

    EXPECT_FALSE(result.started);
    const std::string &problem = result.problem;
    EXPECT_TRUE(problem.starts_with(c.advice)) << problem;
    EXPECT_NE(problem.find("\r\r" + program + c.says), std::string::npos) << problem;
    if (c.obstacle != Obstacle::Nothing) {
        // A word too long for the box broken after 60 characters.
        std::string shown = fromWide(path.wstring());
        if (shown.size() > 60)
            shown.insert(60, 1, '\r');
        EXPECT_TRUE(problem.ends_with(":\r   " + shown)) << problem;
    }
    EXPECT_NE(problem.find("in the launcher's folder, where it is looked for first:\r   "
                           + fromWide(TestFolder::programFolder().wstring())),
              std::string::npos)
        << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartProblem,
    ::testing::Values(
        ProblemCase{"Missing", Obstacle::Nothing, " was not found.",
                    "Put the M1 emulator back in the launcher's folder"},
        ProblemCase{"NotAProgram", Obstacle::NotAProgram, " is not a program this version of Windows can run:",
                    "Put the M1 emulator for Windows in its place"},
        // A raw system text, with advice.
        ProblemCase{"HeldOpen", Obstacle::HeldOpen, " could not be started: ",
                    "Wait a moment and press Launch M1 again. If this message comes back, put a fresh copy"}),
    [](auto &i) { return i.param.name; });

// --- Message box ------------------------------------------------------------

// What the test saw of the message box before it pressed OK.
struct SeenBox
{
    std::wstring title;
    // The texts it shows, in their order: a message box's one text; a task
    // dialog's main instruction, then its content (Wine draws them in
    // static controls, where Windows draws them itself).
    std::vector<std::wstring> texts;
    HWND owner = nullptr;
    RECT rect{};
    HICON icon = nullptr;
    int boxes = 0;
    // Whether the box was the first of the shown windows, in front of all.
    bool inFront = false;
    bool ownerEnabled = true;
};

SeenBox seen;
// The window that ought to own the box, open while the box is shown.
HWND programWindow = nullptr;

BOOL CALLBACK readLabel(HWND child, LPARAM)
{
    wchar_t windowClass[64] = {};
    GetClassNameW(child, windowClass, 64);
    if (CompareStringOrdinal(windowClass, -1, L"Static", -1, TRUE) != CSTR_EQUAL)
        return TRUE;
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return TRUE;
    }
    std::wstring text(std::size_t(GetWindowTextLengthW(child)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(child, text.data(), int(text.size()))));
    if (!text.empty())
        seen.texts.push_back(text);
    return TRUE;
}

// The launcher's own window is a dialog as well.
BOOL CALLBACK findBox(HWND window, LPARAM found)
{
    wchar_t windowClass[64] = {};
    GetClassNameW(window, windowClass, 64);
    if (std::wstring(windowClass) != L"#32770" || !IsWindowVisible(window) || window == programWindow)
        return TRUE;
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
}

HWND frontWindow()
{
    HWND window = GetTopWindow(nullptr);
    while (window && !IsWindowVisible(window))
        window = GetWindow(window, GW_HWNDNEXT);
    return window;
}

// Reads the box of the thread once it is there and dismisses it with its OK
// button; the box's own message loop runs the timer, which the test starts
// before the box is shown.
void CALLBACK readAndDismissBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    KillTimer(nullptr, timer);
    ++seen.boxes;
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    seen.title = text;
    seen.owner = GetWindow(box, GW_OWNER);
    GetWindowRect(box, &seen.rect);
    EnumChildWindows(box, readLabel, 0);
    seen.inFront = frontWindow() == box;
    seen.ownerEnabled = IsWindowEnabled(programWindow);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void catchNextBox()
{
    seen = {};
    SetTimer(nullptr, 0, 50, readAndDismissBox);
}

bool openedOver(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT middle{(seen.rect.left + seen.rect.right) / 2, (seen.rect.top + seen.rect.bottom) / 2};
    return PtInRect(&rect, middle);
}

struct MessageCase
{
    const char *name;
    const char *title;
    unsigned style;
    LPCWSTR icon;
    // Whether the launcher's window is shown, as when a choice brings up a
    // message, or not yet, as during start-up.
    bool windowShown;
    // A message box, or, for a missing file, the task dialog that names it.
    const char *missingFile = nullptr;

    void show(PlatformServices &services, const std::string &text) const
    {
        if (missingFile)
            services.ShowMissingFileMessage(missingFile, {}, text, title, style);
        else
            services.ShowMessage(text, title, style);
    }
};

// The launcher's window, away from the middle of the screen where a box
// opens by itself, with the focus in one of its controls once shown.
class ShowMessageTest : public WindowsServicesTest, public ::testing::WithParamInterface<MessageCase>
{
protected:
    void SetUp() override
    {
        programWindow = CreateWindowExW(0, L"STATIC", L"Program", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr,
                                        nullptr, nullptr, nullptr);
        CreateWindowExW(0, L"BUTTON", L"Other", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, programWindow, nullptr,
                        nullptr, nullptr);
        const HWND control = CreateWindowExW(0, L"BUTTON", L"Focused", WS_CHILD | WS_VISIBLE, 10, 50, 100, 30,
                                             programWindow, nullptr, nullptr, nullptr);
        services.setMessageOwner(programWindow);
        if (GetParam().windowShown) {
            ShowWindow(programWindow, SW_SHOWNORMAL);
            SetForegroundWindow(programWindow);
            SetFocus(control);
        }
        catchNextBox();
    }
    void TearDown() override { DestroyWindow(programWindow); }
};

TEST_P(ShowMessageTest, ShowsTextTitleAndIconUntilDismissed)
{
    // UTF-8 in, with the lines broken by single carriage returns.
    GetParam().show(services, "Ma\xC3\xAEtre \xE2\x80\x94 line one\r\r   > vf.zip <\r last line");

    EXPECT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.title, toWide(GetParam().title));
    ASSERT_FALSE(seen.texts.empty());
    EXPECT_EQ(seen.texts[0], L"Ma\u00EEtre \u2014 line one\r\r   > vf.zip <\r last line");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, GetParam().icon));
}

// The box belongs to the launcher's window and opens over it and in front,
// not in the middle of the screen; before the window is shown it belongs to
// none.
TEST_P(ShowMessageTest, IsOwnedByTheLaunchersWindowOnceShownAndOpensOverItInFront)
{
    GetParam().show(services, "text");

    ASSERT_EQ(seen.boxes, 1);
    EXPECT_TRUE(seen.inFront);
    EXPECT_EQ(seen.owner, GetParam().windowShown ? programWindow : nullptr);
    if (GetParam().windowShown) {
        EXPECT_TRUE(openedOver(programWindow));
    }
}

// While the box is open the launcher's window takes no clicks or keys, also
// before it is shown; then it is enabled, and active again.
TEST_P(ShowMessageTest, KeepsTheLaunchersWindowDisabledUntilDismissed)
{
    GetParam().show(services, "text");

    ASSERT_EQ(seen.boxes, 1);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(programWindow));
    if (GetParam().windowShown) {
        EXPECT_EQ(GetActiveWindow(), programWindow);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Style, ShowMessageTest,
    ::testing::Values(
        MessageCase{"ErrorOverTheWindow", "Cannot start M1", MbOk | MbIconError, IDI_HAND, true},
        MessageCase{"InformationOverTheWindow", "Missing ROM file", MbOk | MbIconInformation, IDI_ASTERISK, true},
        MessageCase{"ErrorBeforeTheWindowIsShown", "Cannot start M1", MbOk | MbIconError, IDI_HAND, false},
        MessageCase{"EssentialFileOverTheWindow", MissingEssentialFileTitle, MbOk | MbIconError, IDI_HAND, true,
                    "libz.dll"},
        MessageCase{"EssentialFileBeforeTheWindowIsShown", MissingEssentialFileTitle, MbOk | MbIconError, IDI_HAND,
                    false, "m1.exe"},
        MessageCase{"ArchiveOverTheWindow", "Missing ROM file", MbOk | MbIconInformation, IDI_ASTERISK, true,
                    "vf.zip"}),
    [](auto &i) { return i.param.name; });

enum class Emulator { Nowhere, BesideTheLauncher, InTheWorkingDirectory, DeepInTheWorkingDirectory };

struct MissingFileCase
{
    const char *name;
    const char *file;
    const char *message;  // the launcher's words
    const char *title;
    Emulator emulator;
};

class MissingFileBox : public WindowsServicesTest, public ::testing::WithParamInterface<MissingFileCase>
{
protected:
    void SetUp() override { catchNextBox(); }
    PlacedFiles files;
};

// The box leads with the launcher's words and says where the file goes: in
// the launcher's folder, named in full on a line of its own; the library or
// an archive beside the emulator that was found, named too where it lies
// elsewhere; and that the launcher looks for the files only as it starts.
TEST_P(MissingFileBox, LeadsWithTheMessageAndNamesWhereTheFileGoes)
{
    const MissingFileCase &c = GetParam();
    // Deep enough for a path of 200 characters, within MAX_PATH.
    const fs::path deep = folder.path() / std::wstring(90, L'a') / std::wstring(90, L'b');
    const fs::path working = c.emulator == Emulator::DeepInTheWorkingDirectory ? deep : folder.path();
    const fs::path emulator = c.emulator == Emulator::BesideTheLauncher ? TestFolder::programFolder() / "m1.exe"
                                                                         : working / "m1.exe";
    ASSERT_TRUE(fs::create_directories(deep));
    fs::current_path(working);
    if (c.emulator != Emulator::Nowhere) {
        ASSERT_TRUE(files.put(emulator));
    }

    services.ShowMissingFileMessage(c.file, {}, c.message, c.title, MbOk | MbIconError);

    ASSERT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.title, toWide(c.title));
    ASSERT_EQ(seen.texts.size(), 2u);
    EXPECT_EQ(seen.texts[0], toWide(c.message));
    const std::wstring &advice = seen.texts[1];
    // Each path as the box shows any, however long the test's folders are
    // on this system (the ShownText tables say how).
    EXPECT_NE(advice.find(L"\n   " + shownPath(TestFolder::programFolder().wstring()) + L"\n"), std::wstring::npos)
        << fromWide(advice);
    if (c.emulator == Emulator::InTheWorkingDirectory) {
        EXPECT_NE(advice.find(L"\n   " + shownPath(emulator.wstring()) + L"\n"), std::wstring::npos) << fromWide(advice);
    }
    if (c.emulator != Emulator::Nowhere) {
        EXPECT_EQ(advice.find(L"Put " + toWide(c.file) + L" beside "), 0u) << fromWide(advice);
    }
    EXPECT_NE(advice.find(L"\nthen start Corvalen again, which looks for the files only as it starts."),
              std::wstring::npos)
        << fromWide(advice);
    // Its first 59 characters and its last 60, a word too long for the box
    // broken after the ellipsis.
    const std::wstring path = emulator.wstring();
    if (c.emulator == Emulator::DeepInTheWorkingDirectory) {
        EXPECT_NE(advice.find(L"\n   " + path.substr(0, 59) + L"\u2026\r" + path.substr(path.size() - 60) + L"\n"),
                  std::wstring::npos)
            << fromWide(advice);
    }
    EXPECT_LE(seen.rect.right - seen.rect.left, 1024);
    EXPECT_LE(seen.rect.bottom - seen.rect.top, 768);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, MissingFileBox,
    ::testing::Values(MissingFileCase{"EmulatorMissing", "m1.exe", "M1.exe not found", MissingEssentialFileTitle,
                                      Emulator::Nowhere},
                      MissingFileCase{"LibraryMissingBesideTheLauncher", "libz.dll", "libz.dll not found",
                                      MissingEssentialFileTitle, Emulator::BesideTheLauncher},
                      MissingFileCase{"LibraryMissingBesideAnEmulatorElsewhere", "libz.dll", "libz.dll not found",
                                      MissingEssentialFileTitle, Emulator::InTheWorkingDirectory},
                      MissingFileCase{"ArchiveMissingBesideAnEmulatorElsewhere", "VirtuaCop.zip",
                                      "The sound ROMs for Virtua Cop were not found.", "Missing ROM file",
                                      Emulator::InTheWorkingDirectory},
                      MissingFileCase{"LibraryMissingBesideAnEmulatorDeepInFolders", "libz.dll", "libz.dll not found",
                                      MissingEssentialFileTitle, Emulator::DeepInTheWorkingDirectory}),
    [](auto &i) { return i.param.name; });


// The launcher's messages in real boxes; the files as the fakes say.
class BoxPlatform : public FakePlatform
{
public:
    using FakePlatform::FakePlatform;

    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override
    {
        services.ShowMessage(text, title, style);
    }

    void ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                const std::string &text, const std::string &title, unsigned style) override
    {
        services.ShowMissingFileMessage(fileName, folders, text, title, style);
    }

    WindowsServices services;
};

// The mouse wheel turns the game list of a launcher that is not active, as
// Windows 10 and 11 do by default, to a game whose archive is missing: the
// box belongs to the launcher, over it and in front of the program that was
// active.
TEST(MessageOverTheLauncher, WheelOverTheGameListWhileAnotherProgramIsActive)
{
    BoxPlatform platform({"m1.exe", "libz.dll", "vrracin.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"});
    LauncherWindow launcher(platform);
    programWindow = launcher.handle();
    platform.services.setMessageOwner(launcher.handle());
    launcher.load();
    SetWindowPos(launcher.handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    launcher.show();
    const HWND other = CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150,
                                       500, 400, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);

    catchNextBox();
    const HWND gameList = GetDlgItem(launcher.handle(), LauncherWindow::ComboGameId);
    RECT list{};
    GetWindowRect(gameList, &list);
    PostMessageW(gameList, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(list.left + 5, list.top + 5));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG message;
    while (seen.boxes == 0 && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            launcher.dispatch(message);
    }

    ASSERT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.title, L"Missing ROM file");
    EXPECT_EQ(seen.owner, launcher.handle());
    EXPECT_TRUE(seen.inFront);
    EXPECT_TRUE(openedOver(launcher.handle()));
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(launcher.handle()));
    DestroyWindow(other);
}

// --- End --------------------------------------------------------------------

// An archive of the M1 with m1.xml: the folders where it looks, each named in
// full on a line of its own. Under Wine, the box that follows this one in
// the same process may open elsewhere than over its owner, so it comes last.
class NamedM1MissingArchive : public WindowsServicesTest
{
};

TEST_F(NamedM1MissingArchive, ListsTheFoldersWhereM1Looks)
{
    // Over the launcher's window, as when a game is chosen.
    programWindow = CreateWindowExW(0, L"STATIC", L"Program", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
    services.setMessageOwner(programWindow);
    ShowWindow(programWindow, SW_SHOWNORMAL);
    catchNextBox();
    services.ShowMissingFileMessage("vcop.zip", {"C:\\M1\\roms", "D:\\M\xC3\xBAsica"},
                                    "The sound ROMs for Virtua Cop were not found.", "Missing ROM file",
                                    MbOk | MbIconInformation);

    ASSERT_EQ(seen.boxes, 1);
    ASSERT_EQ(seen.texts.size(), 2u);
    EXPECT_EQ(seen.texts[1], L"Put vcop.zip in one of these folders, where M1 looks for it:\n   C:\\M1\\roms\n"
                             L"   D:\\M\u00FAsica\nthen start Corvalen again, which looks for the files only as it starts.");
    DestroyWindow(programWindow);
}

TEST(WindowsServicesDeathTest, EndProgramEndsAtOnceWithStatusOne)
{
    WindowsServices services;
    EXPECT_EXIT(services.EndProgram(), ::testing::ExitedWithCode(1), "");
}

} // namespace
