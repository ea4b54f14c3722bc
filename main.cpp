#include "platform/qt/DesktopServices.h"
#include "platform/qt/LauncherWindow.h"
#include "platform/qt/WaylandDecorations.h"

#include <QApplication>

namespace {

// GNOME's compositor leaves the title bar to its Wayland clients, and Qt's
// own looks foreign there, cuts the title short and offers minimise and
// maximise on this fixed-size window. Through Xwayland the window gets the
// desktop's own frame, as on X11. A platform the user has chosen stands.
bool goThroughXwayland()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsSet("DISPLAY") && !compositorDrawsTitleBars();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool throughXwayland = goThroughXwayland();
    if (throughXwayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Qt reads it once, above; the terminals the launcher starts choose for themselves.
    if (throughXwayland)
        qunsetenv("QT_QPA_PLATFORM");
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
