#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/window/LauncherApplication.h"
#include "platform/qt/window/LauncherWindow.h"

int main(int argc, char *argv[])
{
    LauncherApplication app(argc, argv);
    DesktopServices services;
    LauncherWindow window(services);
    window.load();
    window.show();
    return app.exec();
}
