#pragma once

#include <sys/types.h>

#include <optional>

typedef struct _XDisplay Display;

// Watches an X server for top-level windows being mapped, so that a
// program's start-up can be timed by the server's own events.
class MapWatcher
{
public:
    // Connects to the display named by DISPLAY.
    MapWatcher();
    ~MapWatcher();

    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    bool isConnected() const { return m_display != nullptr; }

    // Drops the events seen so far.
    void discardEvents();

    // Waits for a top-level window of the process to be mapped and returns
    // the CLOCK_MONOTONIC time, in seconds, at which the event arrived.
    std::optional<double> waitForMap(pid_t pid, double timeoutSeconds);

private:
    pid_t windowPid(unsigned long window);

    Display *m_display;
};

// CLOCK_MONOTONIC in seconds.
double monotonicSeconds();
