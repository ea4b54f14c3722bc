// Stands in for the emulator m1.exe in the tests: appends one line with its
// arguments, separated by single spaces, to m1-args.txt beside itself, so
// that a test can tell which copy was started and with what; and one line
// to m1-start.txt with how it was started: the show state it was given and
// whether it has a console window of its own; and its working folder, in
// UTF-8, to m1-folder.txt.
#include <windows.h>

#include <cstdio>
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

    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    line += "\n";

    return append(folder + L"m1-start.txt", start) && append(folder + L"m1-folder.txt", folderUtf8 + "\n")
                   && append(folder + L"m1-args.txt", line)
               ? 0
               : 1;
}
