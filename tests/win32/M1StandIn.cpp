// Stands in for the emulator m1.exe in the tests: appends one line with its
// arguments, separated by single spaces, to m1-args.txt beside itself, so
// that a test can tell which copy was started and with what.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring record(path, length);
    record.erase(record.find_last_of(L"\\/") + 1);
    record += L"m1-args.txt";

    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    line += "\n";

    FILE *file = _wfopen(record.c_str(), L"ab");
    if (!file)
        return 1;
    std::fwrite(line.data(), 1, line.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
