#include "LauncherApplication.h"

#include "platform/qt/window/WaylandDecorations.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Written to by the signal handler and read by the event loop: the handler
// itself may do nothing more.
int signalPipe[2] = {-1, -1};

void noteSignal(int signal)
{
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

bool throughXwayland = false;

// Chooses the platform, which Qt reads once, as the application starts.
int &choosePlatform(int &argc)
{
    // GNOME's compositor leaves the title bar to its Wayland clients, and Qt's
    // own looks foreign there, cuts the title short and offers minimise and
    // maximise on this fixed-size window. Through Xwayland the window gets the
    // desktop's own frame, as on X11. A platform the user has chosen stands.
    throughXwayland = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                   && qEnvironmentVariableIsSet("DISPLAY") && !compositorDrawsTitleBars();
    if (throughXwayland)
        qputenv("QT_QPA_PLATFORM", "xcb");
    return argc;
}

} // namespace

LauncherApplication::LauncherApplication(int &argc, char **argv)
    : QApplication(choosePlatform(argc), argv)
{
    // Qt has read it; the terminals the launcher starts choose for themselves.
    if (throughXwayland)
        qunsetenv("QT_QPA_PLATFORM");
    // Desktops match the window to the installed menu entry and its icon by this id.
    setDesktopFileName(QStringLiteral(CORVALEN_APP_ID));
    // On X11 they go by the window class instead, which Qt makes of this name.
    setApplicationName(QStringLiteral(CORVALEN_NAME));

    // A parent may leave SIGCHLD ignored, and the kernel then reaps each child
    // as it ends: the launcher would never learn how a terminal it started
    // ended.
    std::signal(SIGCHLD, SIG_DFL);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1)
            return;
        emit endingBySignal();
        std::signal(number, SIG_DFL);
        ::raise(number);
    });
    // Started with nohup, or in the background by a shell, the launcher goes
    // on ignoring hangups and CTRL-C as it was told to. Logout's SIGTERM ends
    // it whatever it inherited.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction inherited {};
        if (signal == SIGTERM || (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN))
            std::signal(signal, noteSignal);
    }
}
