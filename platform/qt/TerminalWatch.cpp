#include "TerminalWatch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for a terminal's last words, which come last.
constexpr off_t MaxErrorText = 2048;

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
    const off_t start = std::max<off_t>(0, status.st_size - MaxErrorText);
    QByteArray text(qsizetype(status.st_size - start), '\0');
    const ssize_t read = ::pread(m_errorOutput, text.data(), size_t(text.size()), start);
    text.truncate(qsizetype(std::max<ssize_t>(read, 0)));
    return QString::fromLocal8Bit(text).trimmed();
}
