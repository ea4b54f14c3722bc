#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/launch/TerminalLaunch.h"
#include "platform/qt/window/LauncherApplication.h"
#include "platform/qt/window/LauncherWindow.h"

int main(int argc, char *argv[])
{
    // Made before the application starts its threads, as it reads TERMINAL
    // in a child process.
    TerminalChoice terminals;
    LauncherApplication app(argc, argv);
    // Ended by a signal, the launcher first ends its launches, which removes
    // their markers.
    QObject::connect(&app, &LauncherApplication::endingBySignal, &TerminalLaunch::endAll);
    DesktopServices services(EmulatorFiles::defaultSearchFolders(), std::move(terminals));
    LauncherWindow window(services);
    window.load();
    window.show();
    return app.exec();
}
