#include "TerminalWatch.h"

#include "platform/qt/launch/LastLines.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Room for any terminal's complaints before it runs a command, and no more.
constexpr off_t ErrorOutputSize = 64 * 1024;
// When the file is half full, the end of what it holds moves out of it.
constexpr off_t MakeRoomAt = ErrorOutputSize / 2;
// Enough for a terminal's last lines, which come last.
constexpr std::size_t KeptOutput = 8 * 1024;
constexpr int KeepUpIntervalMs = 100;

int makeErrorOutput()
{
    const int fd = ::memfd_create("corvalen-terminal-errors", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    if (::ftruncate(fd, ErrorOutputSize) != 0
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TerminalWatch::TerminalWatch()
    : m_errorOutput(makeErrorOutput())
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { keepUp(); });
    m_timer.start(KeepUpIntervalMs);
}

TerminalWatch::~TerminalWatch()
{
    if (m_errorOutput >= 0)
        ::close(m_errorOutput);
}

QString TerminalWatch::markerPath() const
{
    return m_markerFolder.filePath(QStringLiteral("started"));
}

bool TerminalWatch::commandStarted() const
{
    return m_commandStarted || QFileInfo::exists(markerPath());
}

QString TerminalWatch::errorText() const
{
    return lastLines(m_earlierOutput + written());
}

QByteArray TerminalWatch::written() const
{
    // The terminal writes where the file's offset, shared with its standard
    // error, points; only the end of what it wrote is ever kept.
    const off_t length = isValid() ? ::lseek(m_errorOutput, 0, SEEK_CUR) : 0;
    std::array<char, KeptOutput> text;
    const auto size = std::size_t(std::clamp<off_t>(length, 0, off_t(text.size())));
    const ssize_t read = ::pread(m_errorOutput, text.data(), size, length - off_t(size));
    return QByteArray(text.data(), qsizetype(std::max<ssize_t>(read, 0)));
}

void TerminalWatch::keepUp()
{
    if (commandStarted()) {
        // The terminal runs the emulator: there is nothing more to learn from it.
        m_commandStarted = true;
        m_markerFolder.remove();
        m_timer.stop();
        return;
    }
    if (!isValid() || ::lseek(m_errorOutput, 0, SEEK_CUR) < MakeRoomAt)
        return;
    m_earlierOutput = (m_earlierOutput + written()).right(qsizetype(KeptOutput));
    // What the terminal writes between the read and this is lost, in the
    // middle of a flood.
    ::lseek(m_errorOutput, 0, SEEK_SET);
}
