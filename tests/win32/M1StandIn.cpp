// Stands in for the emulator m1.exe in the tests: appends one line with its
// arguments, separated by single spaces, to m1-args.txt beside itself, so
// that a test can tell which copy was started and with what; and one line
// to m1-start.txt with how it was started: the show state it was given and
// whether it has a console window of its own; its working folder, in
// UTF-8, to m1-folder.txt; and the ids of the processes on its console,
// its own first, to m1-console.txt.
// Then it ends as m1-ends.txt beside it says, if it is there:
//   exit <code>  it writes a line to its console and ends with that code;
//   play <code>  it writes a line to its console and plays until CTRL-C,
//                then ends with that code: STATUS_CONTROL_C_EXIT as Windows
//                ends a console program (Wine would end it with 0), or its
//                own.
// Codes are decimal, or hexadecimal after 0x. Without that file, it ends at
// once, successfully.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

bool append(const std::wstring &path, const std::string &text)
{
    FILE *file = _wfopen(path.c_str(), L"ab");
    if (!file)
        return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

DWORD stopCode = 0;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT)
        ExitProcess(stopCode);
    return FALSE;
}

std::string firstLine(const std::wstring &path)
{
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return {};
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read ? line : "";
}

} // namespace

int main(int argc, char *argv[])
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);

    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    const std::string show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(startup.wShowWindow) : "none";
    const std::string start = "show " + show + (GetConsoleWindow() ? " console" : " no-console") + "\n";

    wchar_t workingFolder[MAX_PATH * 4];
    const DWORD folderLength = GetCurrentDirectoryW(MAX_PATH * 4, workingFolder);
    std::string folderUtf8(std::size_t(folderLength) * 3, '\0');
    folderUtf8.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, workingFolder, int(folderLength),
                                                      folderUtf8.data(), int(folderUtf8.size()), nullptr, nullptr)));

    std::string console = std::to_string(GetCurrentProcessId());
    DWORD processes[16];
    const DWORD count = GetConsoleProcessList(processes, DWORD(std::size(processes)));
    for (DWORD i = 0; i < count && i < std::size(processes); ++i) {
        if (processes[i] != GetCurrentProcessId()) {
            console += ' ';
            console += std::to_string(processes[i]);
        }
    }

    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    line += "\n";

    const bool recorded = append(folder + L"m1-start.txt", start) && append(folder + L"m1-folder.txt", folderUtf8 + "\n")
                          && append(folder + L"m1-console.txt", console + "\n")
                          && append(folder + L"m1-args.txt", line);
    if (!recorded)
        return 1;

    const std::string ends = firstLine(folder + L"m1-ends.txt");
    const DWORD code = ends.size() > 5 ? DWORD(std::strtoul(ends.c_str() + 5, nullptr, 0)) : 0;
    if (ends.starts_with("exit ")) {
        std::printf("Stand-in M1: the sound device cannot be opened.\n");
        std::fflush(stdout);
        return int(code);
    }
    if (ends.starts_with("play ")) {
        stopCode = code;
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
        std::printf("Stand-in M1: playing.\n");
        std::fflush(stdout);
        Sleep(INFINITE);
    }
    return 0;
}
