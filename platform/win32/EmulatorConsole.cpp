#include "EmulatorConsole.h"

#include "platform/win32/UniqueHandle.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// What follows the program's name when the launcher starts its own program
// as a console's keeper: then the value of the event handle that it sets
// once the emulator runs, then the emulator's command line. The launcher
// itself takes no options; nobody types this.
constexpr std::wstring_view KeeperSwitch = L"--m1-console";

constexpr std::wstring_view Blanks = L" \t";

// The command line after its first word, the program, and the blanks after
// it; the program's name is taken as Windows' own parsing takes it: up to
// the closing quote when it starts with one, else up to the first blank.
std::wstring_view afterProgram(std::wstring_view line)
{
    std::size_t end = 0;
    if (line.starts_with(L'"')) {
        end = line.find(L'"', 1);
        end = end == std::wstring_view::npos ? line.size() : end + 1;
    } else {
        end = std::min(line.find_first_of(Blanks), line.size());
    }
    line.remove_prefix(end);
    line.remove_prefix(std::min(line.find_first_not_of(Blanks), line.size()));
    return line;
}

// CTRL-C and CTRL-Break are for the emulator, which they stop; the keeper
// waits for it to end. Anything else (the window closed, the user logging
// off) ends the keeper, as it ends every console program by default.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// Plain decimal, or hexadecimal for the large values of Windows' own status
// codes, as 0xC0000135, which is how people look them up.
std::wstring exitCodeText(DWORD code)
{
    if (code < 0x10000)
        return std::to_wstring(code);
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"0x%08lX", static_cast<unsigned long>(code));
    return text;
}

void write(std::wstring_view text)
{
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

bool isModifier(WORD key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN;
}

// Keys typed while the emulator ran were meant for it. CTRL-C is a key here
// too, which closes the window like any other.
void waitForKey()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    SetConsoleMode(input, 0);
    INPUT_RECORD record{};
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read)) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown
            && !isModifier(record.Event.KeyEvent.wVirtualKeyCode))
            return;
    }
}

// Runs the emulator in a console of the keeper's own and waits for it; tells
// the launcher through the event once it runs. Returns the Windows error that
// kept it from starting, if one did.
DWORD keepConsole(HANDLE started, std::wstring commandLine)
{
    if (!AllocConsole())
        return GetLastError();
    SetConsoleTitleW(commandLine.c_str());
    // CTRL-C stops the emulator however the launcher was started: a program
    // started with CTRL-C ignored hands that on to what it starts.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);

    // Whatever the emulator runs ends with the keeper, also when the keeper
    // itself is ended with the console window.
    const UniqueKernelHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return GetLastError();

    // The emulator is the file in the keeper's working directory that its
    // command line names first, started by its full path.
    const std::wstring name(commandLine.substr(0, commandLine.find(L' ')));
    std::vector<wchar_t> path(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr));
    GetFullPathNameW(name.c_str(), DWORD(path.size()), path.data(), nullptr);

    STARTUPINFOW own{};
    GetStartupInfoW(&own);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
    PROCESS_INFORMATION process{};
    // Held until it is in the job, so that nothing it starts escapes it. It
    // shares the keeper's console and inherits no handle.
    if (!CreateProcessW(path.data(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process))
        return GetLastError();
    const UniqueKernelHandle emulator(process.hProcess);
    const UniqueKernelHandle thread(process.hThread);
    if (!AssignProcessToJobObject(job.get(), emulator.get())) {
        const DWORD error = GetLastError();
        TerminateProcess(emulator.get(), error);
        return error;
    }
    ResumeThread(thread.get());
    SetEvent(started);

    WaitForSingleObject(emulator.get(), INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(emulator.get(), &status);
    // Unless it ended well, or was stopped as Windows stops a console
    // program at CTRL-C.
    if (status != 0 && status != STATUS_CONTROL_C_EXIT) {
        FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
        write(L"\r\nM1 ended with exit code " + exitCodeText(status) + L". Press any key to close this window.");
        waitForKey();
    }
    // The keeper itself ends well, as it is meant to: a terminal that keeps
    // its window open after a failure (Windows Terminal can) closes it too.
    return ERROR_SUCCESS;
}

} // namespace

DWORD startInOwnConsole(const std::wstring &keeperPath, const std::wstring &folder, const std::wstring &commandLine,
                        int showState)
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const UniqueKernelHandle started(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    if (!started)
        return GetLastError();

    // The keeper inherits that event and no other handle of the launcher's.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<std::byte> attributeSpace(size);
    const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeSpace.data());
    HANDLE inherited = started.get();
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return GetLastError();
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited,
                                                  sizeof inherited, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = WORD(showState);
    startup.lpAttributeList = attributes;
    std::wstring command = L'"' + keeperPath + L"\" " + std::wstring(KeeperSwitch) + L' '
                           + std::to_wstring(reinterpret_cast<std::uintptr_t>(inherited)) + L' ' + commandLine;
    PROCESS_INFORMATION process{};
    // Without a console of the launcher's: the keeper makes its own.
    const bool created = listed
                         && CreateProcessW(keeperPath.c_str(), command.data(), nullptr, nullptr, TRUE,
                                           DETACHED_PROCESS | EXTENDED_STARTUPINFO_PRESENT, nullptr, folder.c_str(),
                                           &startup.StartupInfo, &process);
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (!created)
        return error;
    const UniqueKernelHandle keeper(process.hProcess);
    CloseHandle(process.hThread);

    // The launcher waits only until the emulator has started, or failed to.
    const HANDLE waited[] = {started.get(), keeper.get()};
    switch (WaitForMultipleObjects(DWORD(std::size(waited)), waited, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
        return ERROR_SUCCESS;
    case WAIT_OBJECT_0 + 1: {
        DWORD status = ERROR_SUCCESS;
        GetExitCodeProcess(keeper.get(), &status);
        return status;
    }
    default:
        return GetLastError();
    }
}

std::optional<int> runConsoleKeeper()
{
    std::wstring_view arguments = afterProgram(GetCommandLineW());
    if (!arguments.starts_with(KeeperSwitch) || arguments.substr(KeeperSwitch.size(), 1) != L" ")
        return std::nullopt;
    arguments.remove_prefix(KeeperSwitch.size() + 1);
    const std::size_t handleEnd = std::min(arguments.find(L' '), arguments.size());
    const std::wstring handleText(arguments.substr(0, handleEnd));
    const auto started = reinterpret_cast<HANDLE>(std::uintptr_t(std::wcstoull(handleText.c_str(), nullptr, 10)));
    arguments.remove_prefix(std::min(handleEnd + 1, arguments.size()));
    return int(keepConsole(started, std::wstring(arguments)));
}
