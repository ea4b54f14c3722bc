#include "platform/win32/LauncherWindow.h"
#include "platform/win32/WindowsServices.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Positions come from the screen's real logical DPI, not from a 96 DPI
    // picture that Windows would stretch.
    SetProcessDPIAware();

    WindowsServices services;
    LauncherWindow window(services);
    window.load();
    window.show();
    return window.run();
}
