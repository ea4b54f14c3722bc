#include "WindowsServices.h"

#include "TextConversion.h"

#include <windows.h>

#include <cstddef>

// OfStruct stands in for OFSTRUCT in the core, which knows no Windows
// header; OpenFile writes into it directly.
static_assert(sizeof(OfStruct) == sizeof(OFSTRUCT));
static_assert(offsetof(OfStruct, cBytes) == offsetof(OFSTRUCT, cBytes));
static_assert(offsetof(OfStruct, fFixedDisk) == offsetof(OFSTRUCT, fFixedDisk));
static_assert(offsetof(OfStruct, nErrCode) == offsetof(OFSTRUCT, nErrCode));
static_assert(offsetof(OfStruct, szPathName) == offsetof(OFSTRUCT, szPathName));
static_assert(OfStruct::MaxPathName == OFS_MAXPATHNAME);
static_assert(OfExist == OF_EXIST && HFileError == HFILE_ERROR);
static_assert(MbOk == MB_OK && MbIconError == MB_ICONERROR && MbIconInformation == MB_ICONINFORMATION);
static_assert(SwShowNormal == SW_SHOWNORMAL);

namespace {

constexpr char CR = '\r';

std::string systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"Windows error " + std::to_wstring(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return toUtf8(message);
}

// What the user is told when the emulator could not be started.
std::string startProblem(const std::string &program, DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return program + " was not found." + CR + CR
               + "Put the M1 emulator back beside the launcher, then press Launch M1 again.";
    case ERROR_BAD_EXE_FORMAT:
        return program + " is not a program this version of Windows can run." + CR + CR
               + "Put the M1 emulator in its place, beside the launcher.";
    case ERROR_ACCESS_DENIED:
        return program + " cannot be run: access is denied." + CR + CR
               + "It may be a folder, or blocked by the system.";
    default:
        return program + " could not be started: " + systemMessage(error);
    }
}

} // namespace

int WindowsServices::ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style)
{
    // With OF_EXIST, OpenFile opens the file and closes it again at once.
    const std::string name = toSystemCodePage(fileName);
    return OpenFile(name.c_str(), reinterpret_cast<OFSTRUCT *>(&buffer), style);
}

void WindowsServices::ShowMessage(const std::string &text, const std::string &title, unsigned style)
{
    // A message box breaks lines at a bare carriage return, so the text is
    // passed as it is.
    MessageBoxW(nullptr, toWide(text).c_str(), toWide(title).c_str(), style);
}

StartResult WindowsServices::StartProgram(const std::string &commandLine, int showState)
{
    // CreateProcessW may write into the command line, so it gets a copy.
    std::wstring command = toWide(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(showState);
    PROCESS_INFORMATION process{};

    // The emulator is a console program: it gets a console window of its
    // own, in which CTRL-C stops it and not the launcher.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        return {false, startProblem(commandLine.substr(0, commandLine.find(' ')), error)};
    }
    // The launcher neither waits for the emulator nor keeps track of it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {true, {}};
}

void WindowsServices::EndProgram()
{
    ExitProcess(1);
}
