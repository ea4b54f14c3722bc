#include "platform/qt/DesktopServices.h"
#include "platform/qt/LauncherWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    DesktopServices services;
    LauncherWindow window(services);
    // Message boxes have no owner window; this gives them the launcher's icon.
    QApplication::setWindowIcon(window.windowIcon());
    window.load();
    window.show();
    return app.exec();
}
