#include "platform/qt/DesktopServices.h"
#include "platform/qt/LauncherWindow.h"
#include "platform/qt/WindowIcon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Message boxes have no owner window; this gives them the launcher's icon.
    QApplication::setWindowIcon(waveformIcon());

    DesktopServices services;
    LauncherWindow window(services);
    window.load();
    window.show();
    return app.exec();
}
