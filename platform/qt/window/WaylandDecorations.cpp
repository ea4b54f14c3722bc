#include "WaylandDecorations.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A compositor that answers does so in milliseconds; one that is stopped or
// frozen never does, and the launcher would never show its window.
constexpr int AnswerTimeMs = 500;

struct Answer
{
    bool decorates = false;
    bool complete = false;
};

const wl_registry_listener RegistryListener = {
    // A global announced.
    [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
        if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0
            || std::strcmp(interface, "org_kde_kwin_server_decoration_manager") == 0)
            static_cast<Answer *>(data)->decorates = true;
    },
    // A global withdrawn.
    [](void *, wl_registry *, uint32_t) {},
};

// The compositor's answer to a sync request.
const wl_callback_listener SyncListener = {
    [](void *data, wl_callback *, uint32_t) { static_cast<Answer *>(data)->complete = true; },
};

// A connection to the compositor's socket, made without waiting: libwayland's
// own waits when the compositor has stopped taking connections and its queue
// of them is full. -1 when there is none to be had at once.
int connectToCompositor()
{
    // A name that is not a path is that of a socket in the run-time folder.
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (!path.isEmpty() && !path.startsWith('/'))
        path = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ? QByteArray() : qgetenv("XDG_RUNTIME_DIR") + '/' + path;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.constData(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Reads and handles what the compositor sends until it has answered or the
// time is up. wl_display_dispatch waits for something to read without a time
// limit, so it is called only once there is.
void awaitAnswer(wl_display *display, const Answer &answer)
{
    const QDeadlineTimer deadline(AnswerTimeMs);
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    while (!answer.complete && !deadline.hasExpired() && wl_display_flush(display) >= 0) {
        const int ready = ::poll(&socket, 1, int(deadline.remainingTime()));
        if (ready == 0 || (ready < 0 && errno != EINTR) || (ready > 0 && wl_display_dispatch(display) < 0))
            return;
    }
}

} // namespace

bool compositorDrawsTitleBars()
{
    const int fd = connectToCompositor();
    wl_display *display = fd < 0 ? nullptr : wl_display_connect_to_fd(fd);
    if (!display)
        return false;
    Answer answer;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &answer);
    // The compositor announces every global it has before it answers this.
    wl_callback *sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &SyncListener, &answer);
    awaitAnswer(display, answer);
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answer.complete && answer.decorates;
}
