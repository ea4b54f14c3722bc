#include "LauncherApplication.h"

#include "platform/qt/window/WaylandDecorations.h"

bool LauncherApplication::s_throughXwayland = false;

LauncherApplication::LauncherApplication(int &argc, char **argv)
    : QApplication(choosePlatform(argc), argv)
{
    // Qt has read it; the terminals the launcher starts choose for themselves.
    if (s_throughXwayland)
        qunsetenv("QT_QPA_PLATFORM");
    // Desktops match the window to the installed menu entry and its icon by this id.
    setDesktopFileName(QStringLiteral(CORVALEN_APP_ID));
    // On X11 they go by the window class instead, which Qt makes of this name.
    setApplicationName(QStringLiteral(CORVALEN_NAME));
}

int &LauncherApplication::choosePlatform(int &argc)
{
    // GNOME's compositor leaves the title bar to its Wayland clients, and Qt's
    // own looks foreign there, cuts the title short and offers minimise and
    // maximise on this fixed-size window. Through Xwayland the window gets the
    // desktop's own frame, as on X11. A platform the user has chosen stands.
    s_throughXwayland = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                     && qEnvironmentVariableIsSet("DISPLAY") && !compositorDrawsTitleBars();
    if (s_throughXwayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
    return argc;
}
