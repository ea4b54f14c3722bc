#include "WindowsServices.h"

#include "catalogue/CountWords.h"
#include "launcher/RomPath.h"
#include "platform/win32/EmulatorConsole.h"
#include "platform/win32/ShownPath.h"
#include "platform/win32/TextConversion.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

// OfStruct stands in for OFSTRUCT in the core, which knows no Windows
// header; the probe fills it in as OpenFile would.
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

// Calls a Windows function that fills a buffer with a text and returns its
// length, or, when the buffer is too small, the size it needs or (for
// GetModuleFileNameW) the buffer's own size.
template <typename Fill>
std::wstring filledText(Fill fill)
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = fill(text.data(), DWORD(text.size()));
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(std::max<std::size_t>(length, text.size() * 2));
    }
}

// The folder that holds a file, without the separator, except at the root
// of a drive, where "C:" alone would mean that drive's working directory.
std::wstring folderOf(const std::wstring &path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    return path.substr(0, separator == 2 && path[1] == L':' ? 3 : separator);
}

// The folders in which both OpenFile and the loader look for a bare name
// after the program's own folder and the working directory, in their order:
// the system folder, the Windows folder and PATH.
std::vector<std::wstring> systemFolders()
{
    std::vector<std::wstring> folders = {
        filledText([](wchar_t *text, DWORD size) { return GetSystemDirectoryW(text, UINT(size)); }),
        filledText([](wchar_t *text, DWORD size) { return GetWindowsDirectoryW(text, UINT(size)); }),
    };
    const std::wstring path = filledText([](wchar_t *text, DWORD size) {
        return GetEnvironmentVariableW(L"PATH", text, size);
    });
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        std::wstring folder = path.substr(start, end - start);
        std::erase(folder, L'"');
        if (!folder.empty())
            folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

// The launcher's own program file.
std::wstring launcherPath()
{
    return filledText([](wchar_t *text, DWORD size) { return GetModuleFileNameW(nullptr, text, size); });
}

// The launcher's own folder, where OpenFile looks for a bare name first.
std::wstring launcherFolder()
{
    return folderOf(launcherPath());
}

// The folders in which OpenFile looks for a bare name, in its order.
std::vector<std::wstring> searchFolders()
{
    std::vector<std::wstring> folders = {
        launcherFolder(),
        filledText([](wchar_t *text, DWORD size) { return GetCurrentDirectoryW(size, text); }),
    };
    std::ranges::move(systemFolders(), std::back_inserter(folders));
    return folders;
}

// The full path of the first file of that name in the folders, or nothing.
// Only a file counts, not a folder; nothing is opened, and letter case does
// not matter, as everywhere on Windows.
std::wstring findFileIn(const std::wstring &name, const std::vector<std::wstring> &folders)
{
    for (const std::wstring &folder : folders) {
        if (folder.empty())
            continue;
        const bool separated = folder.back() == L'\\' || folder.back() == L'/';
        const std::wstring path = folder + (separated ? L"" : L"\\") + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return path;
    }
    return {};
}

// Where OpenFile finds a bare name: the emulator is looked for there, and
// started from there.
std::wstring findFile(const std::wstring &name)
{
    return findFileIn(name, searchFolders());
}

bool sameName(std::wstring_view name, std::wstring_view other)
{
    return CompareStringOrdinal(name.data(), int(name.size()), other.data(), int(other.size()), TRUE) == CSTR_EQUAL;
}

bool isLibrary(std::wstring_view name)
{
    constexpr std::wstring_view extension = L".dll";
    return name.size() > extension.size() && sameName(name.substr(name.size() - extension.size()), extension);
}

// Where the emulator finds a file it needs: everything in its own folder, and
// a library also where the loader looks for the emulator's libraries after it.
std::wstring findBesideEmulator(const std::wstring &name)
{
    const std::wstring emulator = findFile(toWide(EmulatorFileName));
    if (emulator.empty())
        return {};
    std::vector<std::wstring> folders = {folderOf(emulator)};
    if (isLibrary(name))
        std::ranges::move(systemFolders(), std::back_inserter(folders));
    return findFileIn(name, folders);
}

// Writes a path into OFSTRUCT's 8-bit field; one that does not fit is cut
// after the last whole character that does.
void copyPathName(const std::wstring &path, OfStruct &buffer)
{
    std::size_t characters = std::min(path.size(), OfStruct::MaxPathName - 1);
    std::string text;
    for (;; --characters) {
        // Never half of a surrogate pair.
        if (characters > 0 && IS_HIGH_SURROGATE(path[characters - 1]))
            --characters;
        text = fromWide(std::wstring_view(path).substr(0, characters), CP_ACP);
        if (text.size() < OfStruct::MaxPathName)
            break;
    }
    std::memcpy(buffer.szPathName, text.c_str(), text.size() + 1);
}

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
    return fromWide(message);
}

// What the user is told when the emulator could not be started, found at
// that path or not at all: what to do about it first, then what went wrong.
std::string startProblem(const std::string &program, const std::wstring &path, DWORD error)
{
    const std::string newLine(1, CR);
    const std::string inLauncherFolder = "in the launcher's folder, where it is looked for first:" + newLine + "   "
                                         + fromWide(shownPath(launcherFolder()));
    const std::string file = ":" + newLine + "   " + fromWide(shownPath(path));
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "Put the M1 emulator back " + inLauncherFolder + newLine + "then press Launch M1 again." + newLine
               + newLine + program + " was not found.";
    case ERROR_BAD_EXE_FORMAT:
        return "Put the M1 emulator for Windows in its place, " + inLauncherFolder + newLine + newLine + program
               + " is not a program this version of Windows can run" + file;
    case ERROR_ACCESS_DENIED:
        return "In File Explorer, open the file's Properties: if it says that the file came from another computer,"
               " tick Unblock and press OK. Check also that your antivirus program has not put it in quarantine or"
               " blocked it; then press Launch M1 again."
               + newLine + newLine + program + " cannot be run: access is denied. It may be blocked by the system" + file;
    default:
        return "Wait a moment and press Launch M1 again. If this message comes back, put a fresh copy of the M1"
               " emulator "
               + inLauncherFolder + newLine + newLine + program + " could not be started: " + systemMessage(error) + file;
    }
}

// Where a missing file goes, with the folders named in full, or as much of
// them as a box shows: the launcher ends after a missing emulator or library,
// looks for the archives only as it starts, and a user who opened it from
// File Explorer has nowhere else to learn where its files go.
std::wstring missingFileAdvice(const std::wstring &name, const std::vector<std::string> &folders)
{
    const std::wstring self = launcherPath();
    const std::wstring launcher = shownPath(folderOf(self));
    const std::wstring holdsLauncher = L"the folder that holds "
                                     + shownPath(self.substr(self.find_last_of(L"\\/") + 1));
    const std::wstring again = L"\nthen start Corvalen again, which looks for the files only as it starts.";
    if (!folders.empty()) {
        std::wstring list;
        for (const std::string &folder : folders)
            list += L"\n   " + shownPath(toWide(folder));
        return L"Put " + name + L" in one of these folders, where M1 looks for it:" + list + again;
    }
    const std::wstring emulator = findFile(toWide(EmulatorFileName));
    if (emulator.empty())
        return L"Put m1.exe with the rest of M1's folder in " + holdsLauncher + L":\n   " + launcher + again
               + L"\n\nCorvalen looks for m1.exe there first, then in the folder it was started from, the Windows"
                 L" folders and the folders on PATH.";
    if (sameName(folderOf(emulator), folderOf(self)))
        return L"Put " + name + L" beside m1.exe, in " + holdsLauncher + L":\n   " + launcher + again;
    return L"Put " + name + L" beside the m1.exe that was found:\n   " + shownPath(emulator) + L"\nor put the "
           CORVALEN_FILE_COUNT_WORD " files together in " + holdsLauncher + L", where m1.exe is looked for first:\n   "
           + launcher + again;
}

// The message about a missing file: the launcher's own words lead, as a task
// dialog's main instruction, with its icon, and where the file goes follows
// them. A task dialog sets itself in the foreground and, without an owner, in
// the middle of the screen.
void showMissingFileDialog(HWND owner, const std::wstring &name, const std::vector<std::string> &folders,
                           const std::string &text, const std::string &title, unsigned style)
{
    const std::wstring wideTitle = toWide(title);
    const std::wstring instruction = toWide(text);
    const std::wstring advice = missingFileAdvice(name, folders);
    TASKDIALOGCONFIG dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.hwndParent = owner;
    dialog.dwFlags = owner ? TDF_POSITION_RELATIVE_TO_WINDOW : 0;
    dialog.dwCommonButtons = TDCBF_OK_BUTTON;
    dialog.pszWindowTitle = wideTitle.c_str();
    dialog.pszMainIcon = (style & MB_ICONMASK) == MB_ICONINFORMATION ? TD_INFORMATION_ICON : TD_ERROR_ICON;
    dialog.pszMainInstruction = instruction.c_str();
    dialog.pszContent = advice.c_str();
    TaskDialogIndirect(&dialog, nullptr, nullptr, nullptr);
}

// The owner of the message box being shown.
HWND boxOwner = nullptr;

// A message box opens in the middle of the screen, wherever its owner is;
// it is moved over its owner as it is first activated, within the owner's
// monitor.
LRESULT CALLBACK centreOverOwner(int code, WPARAM wParam, LPARAM lParam)
{
    const auto box = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && boxOwner && GetWindow(box, GW_OWNER) == boxOwner) {
        RECT owner{};
        RECT frame{};
        GetWindowRect(boxOwner, &owner);
        GetWindowRect(box, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(boxOwner, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT &area = monitor.rcWork;
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        const int left = std::clamp<int>((owner.left + owner.right - width) / 2, area.left,
                                         std::max<int>(area.left, area.right - width));
        const int top = std::clamp<int>((owner.top + owner.bottom - height) / 2, area.top,
                                        std::max<int>(area.top, area.bottom - height));
        SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Once only: other windows may open over the box later.
        boxOwner = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// OpenFile itself takes only 8-bit names and paths of up to 128 characters:
// a file in a deep folder, or in one whose name is outside the code page,
// would count as missing. Its search is made here in wide characters, for
// the emulator; every other file is looked for where the emulator, started
// in its own folder, will look for it. The launcher only ever asks whether
// a file is there (OF_EXIST).
int WindowsServices::ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned)
{
    const std::wstring name = toWide(fileName);
    const std::size_t separator = name.find_last_of(L"\\/");
    const std::wstring path = separator != std::wstring::npos ? findFileIn(name.substr(separator + 1), {folderOf(name)})
                            : sameName(name, toWide(EmulatorFileName)) ? findFile(name)
                                                                       : findBesideEmulator(name);
    buffer.cBytes = sizeof(OFSTRUCT);
    if (path.empty()) {
        buffer.fFixedDisk = 0;
        buffer.nErrCode = ERROR_FILE_NOT_FOUND;
        buffer.szPathName[0] = '\0';
        return HFILE_ERROR;
    }
    buffer.fFixedDisk = path[1] == L':' && GetDriveTypeW(path.substr(0, 3).c_str()) == DRIVE_FIXED;
    buffer.nErrCode = 0;
    copyPathName(path, buffer);
    // OpenFile answers with the handle it has already closed again.
    return 1;
}

// M1 reads m1.ini as 8-bit text; its folders are in the system's code page.
std::vector<std::string> WindowsServices::RomFolders()
{
    const std::wstring ini = findBesideEmulator(toWide(RomPathFileName));
    std::ifstream file(std::filesystem::path(ini), std::ios::binary);
    std::optional<std::string> text;
    if (!ini.empty() && file)
        text.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const std::filesystem::path emulatorFolder = folderOf(findFile(toWide(EmulatorFileName)));
    std::vector<std::string> folders;
    for (const std::string &folder : RomPathFolders(text))
        folders.push_back(fromWide((emulatorFolder / toWide(folder, CP_ACP)).wstring()));
    return folders;
}

void WindowsServices::setMessageOwner(HWND window)
{
    m_messageOwner = window;
}

template <typename Show>
void WindowsServices::showOwned(const Show &show)
{
    // Once the launcher's window is shown, the box belongs to it, as Windows'
    // own programs do it, also while another program is active (the mouse
    // wheel turns a list in a window that is not active): it opens over the
    // window and in front of it and of the active program, has no taskbar
    // button, and the window takes no clicks or keys until it is dismissed,
    // then is active again. Before the window is shown there is none, and
    // the box keeps every window of the thread waiting instead.
    boxOwner = IsWindowVisible(m_messageOwner) ? m_messageOwner : nullptr;
    const HHOOK hook = boxOwner ? SetWindowsHookExW(WH_CBT, centreOverOwner, nullptr, GetCurrentThreadId()) : nullptr;
    show(boxOwner);
    if (hook)
        UnhookWindowsHookEx(hook);
    boxOwner = nullptr;
}

void WindowsServices::ShowMessage(const std::string &text, const std::string &title, unsigned style)
{
    showOwned([&](HWND owner) {
        // A message box breaks lines at a bare carriage return, so the text
        // is passed as it is.
        MessageBoxW(owner, toWide(text).c_str(), toWide(title).c_str(),
                    style | MB_SETFOREGROUND | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    });
}

void WindowsServices::ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                             const std::string &text, const std::string &title, unsigned style)
{
    showOwned([&](HWND owner) {
        // Without an owner, it keeps the launcher's window waiting, as a
        // task-modal message box does.
        const HWND waiting = owner ? nullptr : m_messageOwner;
        if (waiting)
            EnableWindow(waiting, FALSE);
        showMissingFileDialog(owner, toWide(fileName), folders, text, title, style);
        if (waiting)
            EnableWindow(waiting, TRUE);
    });
}

StartResult WindowsServices::StartProgram(const std::string &commandLine, int showState)
{
    // The copy that the probe finds is started by its full path, in its own
    // folder, where the emulator looks for its archives; its command line
    // keeps the bare name.
    const std::string program = commandLine.substr(0, commandLine.find(' '));
    const std::wstring path = findFile(toWide(program));
    if (path.empty())
        return {false, startProblem(program, path, ERROR_FILE_NOT_FOUND)};

    // The emulator is a console program: it gets a console window of its
    // own, in which CTRL-C stops it and not the launcher, and which stays
    // open when it fails. The launcher neither waits for the emulator nor
    // keeps track of it.
    const DWORD error = startInOwnConsole(launcherPath(), folderOf(path), toWide(commandLine), showState);
    if (error != ERROR_SUCCESS)
        return {false, startProblem(program, path, error)};
    return {true, {}};
}

void WindowsServices::EndProgram()
{
    ExitProcess(1);
}
