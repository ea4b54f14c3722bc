/*
 * Records what a terminal did before it ran its command: an anonymous memory file, closed on
 * destruction, collects its standard error, and a marker file in a fresh temporary folder shows
 * the command began. isValid says both were created.
 */
#include "TerminalWatch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for a terminal's last words, which come last.
constexpr std::size_t MaxErrorText = 2048;

} // namespace

TerminalWatch::TerminalWatch()
    : m_errorOutput(::memfd_create("corvalen-terminal-errors", MFD_CLOEXEC))
    , m_markerFolder(QDir::tempPath() + QStringLiteral("/corvalen-XXXXXX"))
{
}

TerminalWatch::~TerminalWatch()
{
    if (m_errorOutput >= 0)
        ::close(m_errorOutput);
}

bool TerminalWatch::isValid() const
{
    return m_errorOutput >= 0 && m_markerFolder.isValid();
}

QString TerminalWatch::markerPath() const
{
    return m_markerFolder.isValid() ? m_markerFolder.filePath(QStringLiteral("started")) : QString();
}

bool TerminalWatch::commandStarted() const
{
    return QFileInfo::exists(markerPath());
}

QString TerminalWatch::errorText() const
{
    struct stat status {};
    if (::fstat(m_errorOutput, &status) != 0)
        return {};
    std::array<char, MaxErrorText> text;
    // Reads only the last MaxErrorText bytes; for 5000 bytes written, pread takes 2048 from offset
    // 2952.
    const auto length = std::size_t(std::min<off_t>(status.st_size, off_t(text.size())));
    const ssize_t read = ::pread(m_errorOutput, text.data(), length, status.st_size - off_t(length));
    // A failed read returns -1, which is clamped to an empty text.
    return QString::fromLocal8Bit(text.data(), qsizetype(std::max<ssize_t>(read, 0))).trimmed();
}
