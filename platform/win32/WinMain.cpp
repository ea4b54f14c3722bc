#include "platform/win32/EmulatorConsole.h"
#include "platform/win32/LauncherWindow.h"
#include "platform/win32/WindowsServices.h"

#include <windows.h>

// The program's manifest makes it aware of each monitor's DPI, gives it
// the themed common controls and UTF-8 as its 8-bit code page.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Started again by itself, to keep M1's console window.
    if (const std::optional<int> status = runConsoleKeeper())
        return *status;

    WindowsServices services;
    LauncherWindow window(services);
    services.setMessageOwner(window.handle());
    window.load();
    window.show();
    return window.run();
}
