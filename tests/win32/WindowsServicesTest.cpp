#include "TestFolder.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/WindowsServices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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
    bool makeFile;
    bool makeFolder;
    bool found;
};

class ProbeFileTest : public WindowsServicesTest, public ::testing::WithParamInterface<ProbeCase>
{
};

TEST_P(ProbeFileTest, FindsOnlyFilesThatAreThere)
{
    const ProbeCase &probe = GetParam();
    if (probe.makeFile)
        TestFolder::writeFile(folder.path() / "vf.zip", "PK");
    if (probe.makeFolder)
        fs::create_directory(folder.path() / "vf.zip");

    const int result = services.ProbeFile("vf.zip", buffer, OfExist);

    EXPECT_EQ(result >= 0, probe.found) << result;
    EXPECT_EQ(buffer.cBytes, sizeof(OfStruct));
    if (probe.found) {
        EXPECT_EQ(fs::path(buffer.szPathName), folder.path() / "vf.zip");
        // OF_EXIST closes the file again: nobody else is kept from it.
        const HANDLE file = CreateFileW((folder.path() / "vf.zip").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    } else {
        EXPECT_EQ(result, HFileError);
        EXPECT_NE(buffer.nErrCode, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeFileTest,
                         ::testing::Values(ProbeCase{"Present", true, false, true},
                                           ProbeCase{"Missing", false, false, false},
                                           ProbeCase{"Folder", false, true, false}),
                         [](auto &i) { return i.param.name; });

TEST_F(WindowsServicesTest, ProbeLooksInTheProgramFolderBeforeTheWorkingDirectory)
{
    const std::string name = "probe-order-" + std::to_string(GetCurrentProcessId()) + ".zip";
    const fs::path besideProgram = TestFolder::programFolder() / name;
    TestFolder::writeFile(besideProgram);
    TestFolder::writeFile(folder.path() / name);

    const int result = services.ProbeFile(name, buffer, OfExist);
    fs::remove(besideProgram);

    EXPECT_GE(result, 0);
    EXPECT_EQ(fs::path(buffer.szPathName), besideProgram);
}

// --- Program start ----------------------------------------------------------

struct StartCase
{
    const char *name;
    bool besideProgram;
    bool inWorkingDirectory;
};

class StartProgramTest : public WindowsServicesTest, public ::testing::WithParamInterface<StartCase>
{
};

// The stand-in records beside itself, which tells which copy was started.
TEST_P(StartProgramTest, StartsTheFirstCopyFoundWithItsArguments)
{
    const StartCase &start = GetParam();
    const std::string program = "m1-start-" + std::to_string(GetCurrentProcessId()) + ".exe";
    const fs::path besideProgram = TestFolder::programFolder() / program;
    if (start.besideProgram)
        fs::copy_file(standIn(), besideProgram, fs::copy_options::overwrite_existing);
    if (start.inWorkingDirectory)
        fs::copy_file(standIn(), folder.path() / program);

    const StartResult result = services.StartProgram(program + " 2 9", SwShowNormal);

    const fs::path startedFolder = start.besideProgram ? TestFolder::programFolder() : folder.path();
    const std::string recorded = awaitFile(startedFolder / "m1-args.txt");
    const std::string how = TestFolder::readFile(startedFolder / "m1-start.txt");
    if (start.besideProgram) {
        fs::remove(startedFolder / "m1-args.txt");
        fs::remove(startedFolder / "m1-start.txt");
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
    // Shown normally, in a console window of its own.
    EXPECT_EQ(how, "show 1 console\n");
}

INSTANTIATE_TEST_SUITE_P(Start, StartProgramTest,
                         ::testing::Values(StartCase{"InWorkingDirectory", false, true},
                                           StartCase{"BesideProgramFirst", true, true}),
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

TEST_F(WindowsServicesTest, MissingProgramIsReportedNotStarted)
{
    const StartResult result = services.StartProgram("m1-nowhere.exe 2 9", SwShowNormal);

    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.problem.rfind("m1-nowhere.exe was not found.\r\r", 0), 0u) << result.problem;
}

// --- Message box ------------------------------------------------------------

// What the test saw of the message box before it pressed OK.
struct SeenBox
{
    std::wstring title;
    std::wstring text;
    HWND owner = nullptr;
    HICON icon = nullptr;
    int boxes = 0;
};

SeenBox seen;
HHOOK hook = nullptr;

BOOL CALLBACK findIcon(HWND child, LPARAM)
{
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    return TRUE;
}

HWND box = nullptr;

// Reads the box once it has been filled in and dismisses it with its OK button.
void CALLBACK readAndDismissBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    wchar_t text[512] = {};
    GetWindowTextW(box, text, 512);
    seen.title = text;
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    seen.text = text;
    seen.owner = GetWindow(box, GW_OWNER);
    EnumChildWindows(box, findIcon, 0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Catches each box as it first becomes active; the box's own message loop
// runs the timer.
LRESULT CALLBACK catchBox(int code, WPARAM wParam, LPARAM lParam)
{
    wchar_t windowClass[64] = {};
    if (code == HCBT_ACTIVATE)
        GetClassNameW(reinterpret_cast<HWND>(wParam), windowClass, 64);
    if (std::wstring(windowClass) == L"#32770" && reinterpret_cast<HWND>(wParam) != box) {
        box = reinterpret_cast<HWND>(wParam);
        ++seen.boxes;
        SetTimer(nullptr, 0, 50, readAndDismissBox);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

struct MessageCase
{
    const char *name;
    unsigned style;
    LPCWSTR icon;
};

class ShowMessageTest : public WindowsServicesTest, public ::testing::WithParamInterface<MessageCase>
{
protected:
    void SetUp() override
    {
        seen = {};
        box = nullptr;
        hook = SetWindowsHookExW(WH_CBT, catchBox, nullptr, GetCurrentThreadId());
    }
    void TearDown() override { UnhookWindowsHookEx(hook); }
};

TEST_P(ShowMessageTest, ShowsTextTitleAndIconUntilDismissed)
{
    // UTF-8 in, with the lines broken by single carriage returns.
    services.ShowMessage("Ma\xC3\xAEtre \xE2\x80\x94 line one\r\r   > vf.zip <\r last line", "Missing ROM file",
                         GetParam().style);

    EXPECT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.title, L"Missing ROM file");
    EXPECT_EQ(seen.text, L"Ma\u00EEtre \u2014 line one\r\r   > vf.zip <\r last line");
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, GetParam().icon));
}

INSTANTIATE_TEST_SUITE_P(Style, ShowMessageTest,
                         ::testing::Values(MessageCase{"Error", MbOk | MbIconError, IDI_HAND},
                                           MessageCase{"Information", MbOk | MbIconInformation, IDI_ASTERISK}),
                         [](auto &i) { return i.param.name; });

// --- End --------------------------------------------------------------------

TEST(WindowsServicesDeathTest, EndProgramEndsAtOnceWithStatusOne)
{
    WindowsServices services;
    EXPECT_EXIT(services.EndProgram(), ::testing::ExitedWithCode(1), "");
}

} // namespace
