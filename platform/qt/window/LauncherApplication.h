#pragma once

#include <QApplication>

// The launcher as a Qt application: on the Qt platform that suits the
// desktop, named so that desktops tie its window to its menu entry, and with
// the process's answer to the signals that end it, set once as it starts.
class LauncherApplication : public QApplication
{
    Q_OBJECT

public:
    LauncherApplication(int &argc, char **argv);

signals:
    // SIGTERM (logout), SIGINT (CTRL-C where the launcher was started) or
    // SIGHUP (that terminal closed) ends the launcher: whatever it keeps for
    // the session goes now, from the event loop. Then the launcher ends by
    // that signal, as it would have without this.
    void endingBySignal();
};
