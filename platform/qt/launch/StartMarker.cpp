#include "StartMarker.h"

#include <QRandomGenerator>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The launcher's own folder in the private one, which holds its markers and
// nothing else, so that no file of the user's, whatever its name, is ever
// taken for one.
constexpr char FolderName[] = "corvalen-start-markers";
constexpr char Prefix[] = "marker-";
constexpr mode_t MarkerMode = S_IRUSR | S_IWUSR;

// The folder at path, seen from at, open, when this user owns it and no one
// else may write to it; else -1. A link is followed only where follow says.
int openPrivateFolder(int at, const char *path, int follow)
{
    const int folder = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
    struct stat status {};
    if (folder < 0 || (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() && !(status.st_mode & 022)))
        return folder;
    ::close(folder);
    return -1;
}

// The launcher's folder in the private folder at path, made when missing;
// -1 when path is not a private folder or its own is not one either, even
// by a link.
int openMarkerFolder(const QByteArray &path)
{
    const int parent = path.startsWith('/') ? openPrivateFolder(AT_FDCWD, path.constData(), 0) : -1;
    if (parent < 0)
        return -1;
    ::mkdirat(parent, FolderName, S_IRWXU);
    const int folder = openPrivateFolder(parent, FolderName, O_NOFOLLOW);
    ::close(parent);
    return folder;
}

// Whether name in folder is still the file of that status, rather than what
// has taken its name since.
bool stillNames(int folder, const char *name, const struct stat &file)
{
    struct stat named {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev
        && named.st_ino == file.st_ino;
}

// Removes the markers that no launcher holds locked any more: those of
// launchers that have ended without removing theirs. A marker is empty, has
// no other name and keeps the mode it was made with; whatever else is in the
// folder stays.
void removeStaleMarkers(int folder)
{
    DIR *entries = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    while (const dirent *entry = entries ? ::readdir(entries) : nullptr) {
        if (std::strncmp(entry->d_name, Prefix, sizeof Prefix - 1) != 0)
            continue;
        const int file = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (file >= 0 && ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1
            && status.st_size == 0 && (status.st_mode & 07777) == MarkerMode && ::flock(file, LOCK_EX | LOCK_NB) == 0
            && stillNames(folder, entry->d_name, status))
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
        m_folderPath = qgetenv(variable) + '/' + FolderName;
        m_folder = openMarkerFolder(qgetenv(variable));
        if (m_folder < 0)
            continue;
        removeStaleMarkers(m_folder);
        // Made without a name and named once locked, so that no other
        // launcher ever takes it for a stale one.
        m_name = Prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int file = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, MarkerMode);
        const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(file);
        // Its mode exactly, whatever the umask: the sweep knows markers by it.
        if (file >= 0 && ::fchmod(file, MarkerMode) == 0 && ::flock(file, LOCK_EX) == 0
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
    if (::fstat(m_file, &own) == 0 && own.st_nlink > 0 && stillNames(m_folder, m_name.constData(), own))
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
