#include "platform/qt/DesktopServices.h"
#include "platform/qt/LauncherWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Desktops match the window to the installed menu entry and its icon by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVALEN_APP_ID));
    // On X11 they go by the window class instead, which Qt makes of this name.
    QCoreApplication::setApplicationName(QStringLiteral(CORVALEN_NAME));

    DesktopServices services;
    LauncherWindow window(services);
    // Message boxes have no owner window; this gives them the launcher's icon,
    // and its large pictures once the window has them.
    QApplication::setWindowIcon(window.windowIcon());
    QObject::connect(&window, &QWidget::windowIconChanged, &QApplication::setWindowIcon);
    window.load();
    window.show();
    return app.exec();
}
