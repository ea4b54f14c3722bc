#pragma once

#include <windows.h>

#include <optional>
#include <string>

// M1's console window, which stays open when M1 fails, so that its last
// words can be read. A console closes as soon as the last program in it has
// ended, so something besides M1 has to be in it: the launcher's own program,
// started again as the console's keeper. The keeper makes the console, runs
// M1 in it as its child, with M1's command line and in M1's folder, and waits
// for it. When M1 fails, it says so under M1's last words and keeps the
// console until a key is pressed; when M1 ends well, or the user stops it
// with CTRL-C, the console closes with it. M1 runs in a job that ends with
// the keeper, so that closing the console leaves nothing running.

// Starts the keeper, the program at keeperPath, in the folder given, and the
// emulator through it: the first word of the command line, a file in that
// folder. Returns once the emulator runs, with ERROR_SUCCESS, or with the
// Windows error that kept it from starting.
DWORD startInOwnConsole(const std::wstring &keeperPath, const std::wstring &folder, const std::wstring &commandLine,
                        int showState);

// In a process that startInOwnConsole started, keeps the console and gives
// the exit status of the process; in any other, nothing.
std::optional<int> runConsoleKeeper();
