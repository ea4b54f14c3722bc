#include "MapWatcher.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <ctime>

#include <poll.h>

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

MapWatcher::MapWatcher()
    : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        return;
    // Without a window manager every top-level window is a child of the root.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
}

MapWatcher::~MapWatcher()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void MapWatcher::discardEvents()
{
    XSync(m_display, True);
}

std::optional<double> MapWatcher::waitForMap(pid_t pid, double timeoutSeconds)
{
    const double deadline = monotonicSeconds() + timeoutSeconds;
    for (;;) {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != MapNotify)
                continue;
            const double seen = monotonicSeconds();
            if (!event.xmap.override_redirect && windowPid(event.xmap.window) == pid)
                return seen;
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            return std::nullopt;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, int(left * 1000) + 1);
    }
}

pid_t MapWatcher::windowPid(unsigned long window)
{
    // Qt names the process that owns a window in _NET_WM_PID.
    const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data)
            == Success
        && data && count == 1 && format == 32)
        pid = pid_t(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}
