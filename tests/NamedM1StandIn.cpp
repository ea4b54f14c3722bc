// Stands in, in tests, for the M1 that keeps its game database, m1.xml, in
// its folder, as far as the launcher meets it. It takes a game by its short
// name, in any letter case, and never by number; it knows no game without
// m1.xml in its working folder; it reads a game's archive as
// <short name>.zip in the folders of its ROM path: "roms" without an m1.ini
// there, else the lines of m1.ini's [ROMPATH] section up to a blank line or
// a comment. It plays nothing: once it has said "Starting song #N" it ends
// with 0; any other way, with 255. It writes how it was started beside
// itself, to m1-record-<pid>.txt: "args:" its arguments, "cwd:" its working
// folder in UTF-8, and "said:" the last line it printed.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
fs::path programFile()
{
    wchar_t path[MAX_PATH];
    return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

unsigned long processId()
{
    return GetCurrentProcessId();
}
#else
fs::path programFile()
{
    return fs::read_symlink("/proc/self/exe");
}

unsigned long processId()
{
    return static_cast<unsigned long>(::getpid());
}
#endif

std::string utf8(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The folders as m1.ini writes them, 8-bit text as C's file functions take it.
std::vector<std::string> romPath()
{
    std::ifstream ini("m1.ini");
    if (!ini)
        return {"roms"};
    std::vector<std::string> folders;
    bool inSection = false;
    for (std::string line; std::getline(ini, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inSection && (line.empty() || line[0] == ';'))
            break;
        if (inSection)
            folders.push_back(line);
        else
            inSection = upper(line) == "[ROMPATH]";
    }
    return folders;
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Outcome
{
    std::string said;
    int status;
};

Outcome play(int argc, char *argv[])
{
    if (argc < 3)
        return {"Usage: m1 <game> <song>", 255};
    const std::string game = lower(argv[1]);
    const bool known = game == "vr" || game == "vf" || game == "daytona" || game == "vcop";
    if (!known || !fs::exists("m1.xml"))
        return {std::string("Unknown/unsupported game ") + argv[1], 255};
    bool archive = false;
    for (const std::string &folder : romPath()) {
        if (std::FILE *file = std::fopen((folder + "/" + game + ".zip").c_str(), "rb")) {
            std::fclose(file);
            archive = true;
        }
    }
    if (!archive)
        return {"ROMs are missing", 255};
    return {"Starting song #" + std::to_string(std::strtoul(argv[2], nullptr, 0)), 0};
}

} // namespace

int main(int argc, char *argv[])
{
    const Outcome outcome = play(argc, argv);
    std::printf("%s\n", outcome.said.c_str());

    std::string args;
    for (int i = 1; i < argc; ++i)
        args += std::string(" ") + argv[i];
    const fs::path record = programFile().parent_path() / ("m1-record-" + std::to_string(processId()) + ".txt");
    {
        std::ofstream out(fs::path(record).concat(".part"), std::ios::binary);
        out << "args:" << args << "\ncwd: " << utf8(fs::current_path()) << "\nsaid: " << outcome.said << '\n';
    }
    fs::rename(fs::path(record).concat(".part"), record);
    return outcome.status;
}
