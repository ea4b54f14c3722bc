#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/launch/TerminalLaunch.h"
#include "platform/qt/window/LauncherApplication.h"
#include "platform/qt/window/LauncherWindow.h"

int main(int argc, char *argv[])
{
    // The session's choice of terminal, as it was when the launcher started.
    TerminalChoice terminals(TerminalEnvironment::ofThisProcess(), lookUpProgram);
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
