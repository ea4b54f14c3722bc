#pragma once

#include <QApplication>

// The launcher as a Qt application: on the Qt platform that suits the
// desktop, and named so that desktops tie its window to its menu entry.
class LauncherApplication : public QApplication
{
public:
    LauncherApplication(int &argc, char **argv);

private:
    // Chooses the platform, which Qt reads once, as the application starts.
    static int &choosePlatform(int &argc);
    static bool s_throughXwayland;
};
