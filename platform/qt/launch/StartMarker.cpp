#include "StartMarker.h"

#include <QRandomGenerator>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Prefix[] = "corvalen-";

// The folder, open, when this user owns it and no one else may write to it;
// else -1.
int openPrivateFolder(const QByteArray &path)
{
    const int folder = path.startsWith('/') ? ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    struct stat status {};
    if (folder < 0 || (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() && !(status.st_mode & 022)))
        return folder;
    ::close(folder);
    return -1;
}

// Removes the markers that no launcher holds locked any more: those of
// launchers that have ended without removing theirs.
void removeStaleMarkers(int folder)
{
    DIR *entries = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    while (const dirent *entry = entries ? ::readdir(entries) : nullptr) {
        if (std::strncmp(entry->d_name, Prefix, sizeof Prefix - 1) != 0)
            continue;
        const int file = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (file >= 0 && ::fstat(file, &status) == 0 && S_ISREG(status.st_mode)
            && ::flock(file, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, entry->d_name, 0);
        if (file >= 0)
            ::close(file);
    }
    if (entries)
        ::closedir(entries);
}

} // namespace

StartMarker::StartMarker()
{
    for (const char *variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        m_folderPath = qgetenv(variable);
        m_folder = openPrivateFolder(m_folderPath);
        if (m_folder < 0)
            continue;
        removeStaleMarkers(m_folder);
        // Made without a name and named once locked, so that no other
        // launcher ever takes it for a stale one.
        m_name = Prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int file = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(file);
        if (file >= 0 && ::flock(file, LOCK_EX) == 0
            && ::linkat(AT_FDCWD, unnamed.constData(), m_folder, m_name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_file = file;
            return;
        }
        if (file >= 0)
            ::close(file);
        ::close(m_folder);
        m_folder = -1;
    }
}

StartMarker::~StartMarker()
{
    if (m_file < 0)
        return;
    // Only its own file: whatever has taken its name since stays.
    struct stat own {};
    struct stat named {};
    if (::fstat(m_file, &own) == 0 && own.st_nlink > 0
        && ::fstatat(m_folder, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && own.st_dev == named.st_dev
        && own.st_ino == named.st_ino)
        ::unlinkat(m_folder, m_name.constData(), 0);
    ::close(m_file);
    ::close(m_folder);
}

QByteArray StartMarker::path() const
{
    return m_file >= 0 ? m_folderPath + '/' + m_name : QByteArray();
}

bool StartMarker::isRemoved() const
{
    struct stat status {};
    return m_file >= 0 && ::fstat(m_file, &status) == 0 && status.st_nlink == 0;
}
