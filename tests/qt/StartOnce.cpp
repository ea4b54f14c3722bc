// Starts the emulator once through the desktop services, as the launcher's
// button does, and exits at once: tests use it to see what a started emulator
// keeps of a launcher that has gone.
#include "platform/qt/launch/DesktopServices.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: start-once FOLDER TERMINAL\n");
        return 2;
    }
    DesktopServices services({argv[1]}, TerminalChoice({.terminal = argv[2], .terminalWords = {argv[2]}}, lookUpProgram));
    const StartResult result = services.StartProgram("m1.exe 1 1", SwShowNormal);
    std::printf("%s\n", result.started ? "started" : result.problem.c_str());
    return result.started ? 0 : 1;
}
