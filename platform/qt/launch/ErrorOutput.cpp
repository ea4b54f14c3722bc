#include "ErrorOutput.h"

#include <algorithm>
#include <climits>
#include <csignal>

#include <fcntl.h>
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

ErrorOutput::ErrorOutput(QObject *parent)
    : QObject(parent)
{
    // Opened again by name, as the terminal opens it: the description that
    // memfd_create returns is not counted as one that may write to it.
    const int made = ::memfd_create("corvalen-terminal-errors", MFD_CLOEXEC);
    m_notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (made >= 0 && m_notify >= 0)
        m_file = ::open(pathOf(made).constData(), O_RDWR | O_CLOEXEC);
    if (made >= 0)
        ::close(made);
    // Every open and close from now on is counted, the terminal's first.
    if (m_file >= 0
        && ::inotify_add_watch(m_notify, pathOf(m_file).constData(), IN_MODIFY | IN_OPEN | IN_CLOSE) < 0) {
        ::close(m_file);
        m_file = -1;
    }
    if (m_file < 0)
        return;
    m_notifier.setSocket(m_notify);
    m_notifier.setEnabled(true);
    connect(&m_notifier, &QSocketNotifier::activated, this, &ErrorOutput::read);
}

ErrorOutput::~ErrorOutput()
{
    m_notifier.setEnabled(false);
    for (const int descriptor : {m_file, m_notify}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

QByteArray ErrorOutput::forTerminal() const
{
    return m_file < 0 ? "/dev/null" : pathOf(m_file);
}

QByteArray ErrorOutput::lastWords()
{
    read();
    return m_kept;
}

void ErrorOutput::release()
{
    m_released = true;
    read();
}

// Counts the opens and closes, and reads what is new, until giving memory
// back, which inotify tells of as a write, brings nothing more.
void ErrorOutput::read()
{
    do {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = TEMP_FAILURE_RETRY(::read(m_notify, events, sizeof events))) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                // Events lost leave the count unknown, and the lease alone
                // to tell.
                m_openElsewhere = (event->mask & IN_Q_OVERFLOW) ? INT_MAX / 2
                                : m_openElsewhere + ((event->mask & IN_OPEN) ? 1 : (event->mask & IN_CLOSE) ? -1 : 0);
            }
        }
    } while (readNew());
    // Once the launch has ended, the file is closed when no one else has it
    // open: as inotify counts the opens and closes, or as the kernel says by
    // granting a write lease, which it gives only to the one description of
    // the file. inotify may merge two closes that come together into one; a
    // lease is refused where leases are switched off, and may be for a moment
    // after the last close is told. Whoever opens the file while the lease is
    // held waits until it is given up, a moment later, and the signal that
    // tells of it is one that does nothing when it is not handled.
    if (!m_released || (m_openElsewhere > 0 && (::fcntl(m_file, F_SETSIG, SIGURG) != 0
                                                || ::fcntl(m_file, F_SETLEASE, F_WRLCK) != 0)))
        return;
    ::fcntl(m_file, F_SETLEASE, F_UNLCK);
    m_notifier.setEnabled(false);
    deleteLater();
}

// Reads what has been written since the last time, in the file's order, keeps
// its end and gives the memory of all of it back. The terminal writes at its
// offset, which grows, or reopens the file by name (/dev/stderr) and writes at
// its start or its end, or empties it first; the holes where the memory went
// back tell what is new. Returns whether any was given back.
bool ErrorOutput::readNew()
{
    static const off_t Page = ::sysconf(_SC_PAGESIZE);
    bool gaveBack = false;
    for (off_t at = ::lseek(m_file, 0, SEEK_DATA), end = 0; at >= 0; at = ::lseek(m_file, end, SEEK_DATA)) {
        end = ::lseek(m_file, at, SEEK_HOLE);
        const off_t from = std::max<off_t>(at, end - KeptOutput);
        QByteArray block(end - from, '\0');
        block.resize(std::max<ssize_t>(::pread(m_file, block.data(), block.size(), from), 0));
        // What was read of a page whose memory cannot all go back, as the end
        // of the file is in it, is left as NULs: that page is given back
        // again only when something new is in it.
        block.replace('\0', QByteArray());
        if (block.isEmpty() && end - at < Page)
            continue;
        m_kept = (m_kept + block).right(KeptOutput);
        gaveBack |= ::fallocate(m_file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, end - at) == 0;
    }
    return gaveBack;
}
