// Stands in for the emulator in tests. It writes what it was started with to
// m1-record-<pid>.txt beside itself: its arguments, its working directory, its
// process id, its open descriptors, whether its output is a terminal, and the
// signals it blocks and ignores, as /proc shows them. What
// it does next is read from m1-behaviour beside it: "exit N" ends with status
// N, "wait" waits for a signal, "crash" ends by a segmentation fault; without
// that file it ends at once with status 0.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char *argv[])
{
    const fs::path folder = fs::absolute(argv[0]).parent_path();
    const std::string record = "m1-record-" + std::to_string(::getpid()) + ".txt";

    std::string descriptors;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        const std::string fd = entry.path().filename().string();
        // The directory listing itself is open while it is read.
        if (fs::read_symlink(entry.path()).string().find("/proc/") == std::string::npos)
            descriptors += " " + fd;
    }

    std::string masks;
    std::ifstream statusFile("/proc/self/status");
    for (std::string line; std::getline(statusFile, line);) {
        if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:"))
            masks += line + '\n';
    }

    {
        std::ofstream out(folder / (record + ".part"));
        out << "args:";
        for (int i = 1; i < argc; ++i)
            out << ' ' << argv[i];
        out << "\ncwd: " << fs::current_path().string() << "\npid: " << ::getpid() << "\nfds:" << descriptors << "\ntty: " << ::isatty(STDOUT_FILENO) << '\n' << masks;
    }
    fs::rename(folder / (record + ".part"), folder / record);

    std::ifstream behaviour(folder / "m1-behaviour");
    std::string what;
    int status = 0;
    behaviour >> what >> status;
    if (what == "wait")
        ::pause();
    if (what == "crash")
        std::raise(SIGSEGV);
    return what == "exit" ? status : EXIT_SUCCESS;
}
