#include "platform/qt/DesktopServices.h"
#include "platform/qt/LauncherApplication.h"
#include "platform/qt/LauncherWindow.h"

int main(int argc, char *argv[])
{
    LauncherApplication app(argc, argv);
    DesktopServices services;
    LauncherWindow window(services);
    window.load();
    window.show();
    return app.exec();
}
