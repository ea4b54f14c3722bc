#include "TestFolder.h"
#include "platform/PlatformServices.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WindowsServices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Waits until the condition holds, for a generous while; tells whether it
// came to hold.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool hasEnded(HANDLE process)
{
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

// The console of another process, which this one shares while the object
// lives, as a user at its window sees it and types into it.
class SharedConsole
{
public:
    explicit SharedConsole(DWORD process) : m_attached(AttachConsole(process)) {}
    ~SharedConsole()
    {
        if (m_attached)
            FreeConsole();
    }
    SharedConsole(const SharedConsole &) = delete;
    SharedConsole &operator=(const SharedConsole &) = delete;

    bool attached() const { return m_attached; }

    // Its text down to the cursor, a line to each row, without the blanks
    // that fill the rows.
    std::wstring text() const
    {
        const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO screen{};
        std::wstring text;
        if (output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(output, &screen)) {
            std::wstring row(std::size_t(screen.dwSize.X), L' ');
            for (SHORT y = 0; y <= screen.dwCursorPosition.Y; ++y) {
                DWORD read = 0;
                ReadConsoleOutputCharacterW(output, row.data(), DWORD(row.size()), COORD{0, y}, &read);
                const std::wstring line = row.substr(0, read);
                text += line.substr(0, line.find_last_not_of(L' ') + 1) + L"\n";
            }
        }
        if (output != INVALID_HANDLE_VALUE)
            CloseHandle(output);
        return text;
    }

    void pressKey(WORD key, wchar_t character) const
    {
        const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
        INPUT_RECORD records[2] = {};
        for (INPUT_RECORD &record : records) {
            record.EventType = KEY_EVENT;
            record.Event.KeyEvent.wRepeatCount = 1;
            record.Event.KeyEvent.wVirtualKeyCode = key;
            record.Event.KeyEvent.uChar.UnicodeChar = character;
        }
        records[0].Event.KeyEvent.bKeyDown = TRUE;
        DWORD written = 0;
        WriteConsoleInputW(input, records, 2, &written);
        CloseHandle(input);
    }

    // CTRL-C reaches every program on the console, this one too, which
    // ignores it.
    static void pressCtrlC() { GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0); }

private:
    bool m_attached;
};

BOOL WINAPI ignoreCtrlC(DWORD event)
{
    return event == CTRL_C_EVENT;
}

// How the test ends the stand-in, when it does not end by itself: by a
// CTRL-C in its console, by closing its console's window, or by ending its
// keeper, as Windows does when the keeper takes too long to end after its
// window has closed.
enum class Stop { None, CtrlC, CloseWindow, EndKeeper };

struct ConsoleCase
{
    const char *name;
    const char *ends;      // what the stand-in does: see M1StandIn.cpp
    Stop stop;
    const wchar_t *last;   // the keeper's last line, when the console stays
};

class EmulatorConsole : public ::testing::TestWithParam<ConsoleCase>
{
protected:
    static void SetUpTestSuite()
    {
        // The test shares the consoles of the programs it starts, and none
        // of its own; and a CTRL-C that it sends reaches it too. A handler
        // is not inherited by what it starts, unlike an ignored CTRL-C.
        FreeConsole();
        SetConsoleCtrlHandler(ignoreCtrlC, TRUE);
    }

    TestFolder folder;
    WindowsServices services;
};

// The emulator shares a console of its own with its keeper alone. The
// console stays, with the emulator's last words and a line about its end,
// until a key is pressed, only when the emulator fails; it closes when the
// emulator ends well, is stopped with CTRL-C or its window is closed, and
// then nothing is left running.
TEST_P(EmulatorConsole, StaysOpenUntilAKeyOnlyWhenTheEmulatorFails)
{
    const ConsoleCase &c = GetParam();
    fs::copy_file(TestFolder::programFolder() / "m1_standin.exe", folder.path() / "m1.exe");
    ASSERT_TRUE(TestFolder::writeFile(folder.path() / "m1-ends.txt", c.ends));

    const StartResult result = services.StartProgram("m1.exe 2 9", SwShowNormal);
    ASSERT_TRUE(result.started) << result.problem;

    std::vector<DWORD> onConsole;
    ASSERT_TRUE(eventually([&] {
        std::istringstream ids(TestFolder::readFile(folder.path() / "m1-console.txt"));
        onConsole.clear();
        for (DWORD id = 0; ids >> id;)
            onConsole.push_back(id);
        return !onConsole.empty();
    }));
    ASSERT_EQ(onConsole.size(), 2u) << "the stand-in and its keeper alone";
    // The stand-in may have ended already; so may its keeper, where the
    // console closes of itself.
    const bool closesOfItself = c.stop == Stop::None && !c.last;
    const UniqueKernelHandle standIn(OpenProcess(SYNCHRONIZE, FALSE, onConsole[0]));
    const UniqueKernelHandle keeper(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, onConsole[1]));
    ASSERT_TRUE(keeper || closesOfItself);
    // However the test ends, no keeper is left waiting for a key.
    const struct EndedAtLast {
        HANDLE process;
        ~EndedAtLast() { TerminateProcess(process, 1); }
    } endedAtLast{keeper.get()};

    if (c.stop != Stop::None) {
        ASSERT_TRUE(standIn);
        SharedConsole console(onConsole[1]);
        ASSERT_TRUE(console.attached());
        ASSERT_TRUE(eventually([&] { return console.text().find(L"Stand-in M1: playing.") != std::wstring::npos; }));
        if (c.stop == Stop::CtrlC)
            SharedConsole::pressCtrlC();
        else if (c.stop == Stop::CloseWindow)
            PostMessageW(GetConsoleWindow(), WM_CLOSE, 0, 0);
        else
            TerminateProcess(keeper.get(), 1);
    }
    if (c.last) {
        SharedConsole console(onConsole[1]);
        ASSERT_TRUE(console.attached());
        const std::wstring expected =
            std::wstring(L"Stand-in M1: the sound device cannot be opened.\n\n") + c.last + L"\n";
        EXPECT_TRUE(eventually([&] { return console.text().ends_with(expected); })) << fromWide(console.text());
        EXPECT_TRUE(!standIn || hasEnded(standIn.get()));
        EXPECT_FALSE(hasEnded(keeper.get()));
        console.pressKey(VK_SPACE, L' ');
    }

    EXPECT_TRUE(!keeper || eventually([&] { return hasEnded(keeper.get()); }));
    EXPECT_TRUE(!standIn || eventually([&] { return hasEnded(standIn.get()); }));
}

INSTANTIATE_TEST_SUITE_P(
    Start, EmulatorConsole,
    ::testing::Values(
        ConsoleCase{"FailingKeepsItsLastWords", "exit 3", Stop::None,
                    L"M1 ended with exit code 3. Press any key to close this window."},
        ConsoleCase{"CrashingShowsWindowsStatus", "exit 0xC0000005", Stop::None,
                    L"M1 ended with exit code 0xC0000005. Press any key to close this window."},
        ConsoleCase{"EndingWellCloses", "exit 0", Stop::None, nullptr},
        ConsoleCase{"CtrlCCloses", "play 0xC000013A", Stop::CtrlC, nullptr},
        ConsoleCase{"ClosingTheWindowEndsTheEmulator", "play 0", Stop::CloseWindow, nullptr},
        ConsoleCase{"EndingTheKeeperEndsTheEmulator", "play 0", Stop::EndKeeper, nullptr}),
    [](auto &i) { return i.param.name; });

} // namespace
