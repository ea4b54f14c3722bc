#include "ErrorOutput.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype KeptOutput = 8 * 1024;

QByteArray pathOf(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

} // namespace

// The file and what has been read from it.
struct WrittenOutput
{
    std::mutex mutex;
    // This process's own description of the file, through which it is read
    // and its memory given back; -1 once it is closed.
    int file = -1;
    QByteArray kept;
    bool abandoned = false;

    // Reads what has been written since the last time, in the file's order,
    // keeps its end and gives the memory of all of it back. The terminal
    // writes at its offset, which grows, or reopens the file by name
    // (/dev/stderr) and writes at its start or its end; the holes where the
    // memory went back tell what is new.
    void drain()
    {
        const std::lock_guard lock(mutex);
        off_t at = file < 0 ? -1 : ::lseek(file, 0, SEEK_DATA);
        while (at >= 0) {
            const off_t end = ::lseek(file, at, SEEK_HOLE);
            if (end <= at)
                return;
            const off_t from = std::max<off_t>(at, end - KeptOutput);
            QByteArray block(end - from, '\0');
            block.resize(std::max<ssize_t>(::pread(file, block.data(), block.size(), from), 0));
            // Where memory went back within a page, it reads as NULs.
            kept = (kept + block.replace('\0', QByteArray())).right(KeptOutput);
            ::fallocate(file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, end - at);
            at = ::lseek(file, end, SEEK_DATA);
        }
    }

    // Whether no other description of the file may write to it: a lease to
    // write is given only to the one description open for writing. Whoever
    // opens the file while the lease is held waits until it is given up, a
    // moment later, and the signal that tells of it is one that does nothing
    // when it is not handled.
    bool writtenByNoOneElse() const
    {
        if (::fcntl(file, F_SETSIG, SIGURG) != 0 || ::fcntl(file, F_SETLEASE, F_WRLCK) != 0)
            return false;
        ::fcntl(file, F_SETLEASE, F_UNLCK);
        return true;
    }
};

namespace {

// The thread that reads every terminal's error output as it is written, told
// of each write by inotify.
class Reader
{
public:
    static Reader &instance()
    {
        static Reader reader;
        return reader;
    }

    void watch(const std::shared_ptr<WrittenOutput> &written)
    {
        const std::lock_guard lock(m_mutex);
        const int watch = ::inotify_add_watch(m_notify, pathOf(written->file).constData(), IN_MODIFY | IN_CLOSE_WRITE);
        if (watch >= 0)
            m_watched[watch] = written;
    }

    // The launch has ended: the file is closed as soon as no one else may
    // write to it.
    void abandon(const std::shared_ptr<WrittenOutput> &written)
    {
        const std::lock_guard lock(m_mutex);
        written->abandoned = true;
        const auto watched = std::find_if(m_watched.begin(), m_watched.end(),
                                          [&](const auto &entry) { return entry.second == written; });
        if (watched != m_watched.end())
            closeIfDone(watched->first);
        else
            close(*written);
    }

    Q_DISABLE_COPY(Reader)

private:
    Reader()
        : m_notify(::inotify_init1(IN_CLOEXEC))
        , m_stop(::eventfd(0, EFD_CLOEXEC))
    {
        if (m_notify >= 0 && m_stop >= 0)
            m_thread = std::thread(&Reader::run, this);
    }

    ~Reader()
    {
        if (m_thread.joinable()) {
            ::eventfd_write(m_stop, 1);
            m_thread.join();
        }
        for (const auto &[watch, written] : m_watched)
            close(*written);
        for (const int descriptor : {m_notify, m_stop}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    }

    static void close(WrittenOutput &written)
    {
        const std::lock_guard lock(written.mutex);
        if (written.file >= 0)
            ::close(written.file);
        written.file = -1;
    }

    // With m_mutex held: at the end of the launch, and each time a
    // description that wrote to the file is closed.
    void closeIfDone(int watch)
    {
        WrittenOutput &written = *m_watched[watch];
        if (!written.abandoned || !written.writtenByNoOneElse())
            return;
        ::inotify_rm_watch(m_notify, watch);
        close(written);
        m_watched.erase(watch);
    }

    void run()
    {
        alignas(inotify_event) char events[4096];
        pollfd waited[] = {{m_notify, POLLIN, 0}, {m_stop, POLLIN, 0}};
        while (TEMP_FAILURE_RETRY(::poll(waited, std::size(waited), -1)) > 0 && !(waited[1].revents & POLLIN)) {
            const ssize_t read = TEMP_FAILURE_RETRY(::read(m_notify, events, sizeof events));
            for (ssize_t at = 0; at < read;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                at += sizeof(inotify_event) + event->len;
                std::shared_ptr<WrittenOutput> written;
                {
                    const std::lock_guard lock(m_mutex);
                    const auto watched = m_watched.find(event->wd);
                    if (watched != m_watched.end())
                        written = watched->second;
                }
                if (!written)
                    continue;
                written->drain();
                const std::lock_guard lock(m_mutex);
                if ((event->mask & IN_CLOSE_WRITE) && m_watched.count(event->wd))
                    closeIfDone(event->wd);
            }
        }
    }

    int m_notify;
    int m_stop;
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<WrittenOutput>> m_watched;
    std::thread m_thread;
};

} // namespace

ErrorOutput::ErrorOutput()
    : m_written(std::make_shared<WrittenOutput>())
{
    // Opened again by name, so that the kernel counts each description that
    // may write to it, which the one memfd_create returns it does not.
    const int made = ::memfd_create("corvalen-terminal-errors", MFD_CLOEXEC);
    if (made < 0)
        return;
    m_written->file = ::open(pathOf(made).constData(), O_RDWR | O_CLOEXEC);
    m_forTerminal = m_written->file < 0 ? -1 : ::open(pathOf(made).constData(), O_WRONLY | O_CLOEXEC);
    ::close(made);
    if (m_forTerminal >= 0)
        Reader::instance().watch(m_written);
}

ErrorOutput::~ErrorOutput()
{
    handedOver();
    Reader::instance().abandon(m_written);
}

int ErrorOutput::forTerminal() const
{
    return m_forTerminal;
}

void ErrorOutput::handedOver()
{
    if (m_forTerminal >= 0)
        ::close(m_forTerminal);
    m_forTerminal = -1;
}

QByteArray ErrorOutput::lastWords() const
{
    m_written->drain();
    const std::lock_guard lock(m_written->mutex);
    return m_written->kept;
}
