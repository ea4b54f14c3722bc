#include "EmulatorFiles.h"

#include "launcher/RomPath.h"
#include "platform/PlatformServices.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the path names a file of that type (S_IFREG, S_IFDIR) that this
// user can read.
bool isReadable(const QByteArray &path, mode_t type)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && (status.st_mode & S_IFMT) == type
        && ::access(path.constData(), R_OK) == 0;
}

// M1's folder in a data folder.
QByteArray corvalenIn(QByteArray dataFolder)
{
    while (dataFolder.endsWith('/'))
        dataFolder.chop(1);
    return dataFolder + "/corvalen";
}

} // namespace

QByteArrayList EmulatorFiles::defaultSearchFolders()
{
    // Qt's own paths to these two are decoded, and one whose name is not
    // UTF-8 comes back as the name of no folder.
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    char *workingFolder = ::getcwd(nullptr, 0);
    QByteArrayList folders = {folderOf(QByteArray(program, std::max<ssize_t>(length, 0))), workingFolder,
                              userDataFolder()};
    std::free(workingFolder);
    // Started from its menu entry, the launcher runs in the home folder: M1
    // also has a folder of its own in the user's and the system's data folders.
    const QByteArray systemFolders = qgetenv("XDG_DATA_DIRS");
    const QByteArray dataFolders = systemFolders.isEmpty() ? "/usr/local/share:/usr/share" : systemFolders;
    for (const QByteArray &dataFolder : dataFolders.split(':')) {
        // As for every XDG folder, a relative one does not count.
        if (dataFolder.startsWith('/'))
            folders << corvalenIn(dataFolder);
    }
    return folders;
}

QByteArray EmulatorFiles::userDataFolder()
{
    const QByteArray dataFolder = qgetenv("XDG_DATA_HOME");
    return corvalenIn(dataFolder.startsWith('/') ? dataFolder : qgetenv("HOME") + "/.local/share");
}

QByteArray EmulatorFiles::folderOf(const QByteArray &path)
{
    return path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
}

EmulatorFiles::EmulatorFiles(QByteArrayList searchFolders)
    : m_searchFolders(std::move(searchFolders))
{
}

QByteArray EmulatorFiles::locate(const QByteArray &fileName) const
{
    for (const QByteArray &folder : m_searchFolders) {
        const QByteArray path = folder + '/' + fileName;
        if (isReadable(path, S_IFREG))
            return path;
        const QByteArray linuxBuild = folder + '/' + LinuxEmulatorFileName;
        if (fileName == EmulatorFileName && isReadable(linuxBuild, S_IFREG)
            && ::access(linuxBuild.constData(), X_OK) == 0)
            return linuxBuild;
    }
    return {};
}

QByteArray EmulatorFiles::locateBesideEmulator(const QByteArray &fileName) const
{
    const QByteArray emulator = locate(EmulatorFileName);
    const QByteArray path = folderOf(emulator) + '/' + fileName;
    return !emulator.isEmpty() && isReadable(path, S_IFREG) ? path : QByteArray();
}

bool EmulatorFiles::isFolderInSearchPath(const QByteArray &fileName) const
{
    return std::any_of(m_searchFolders.cbegin(), m_searchFolders.cend(),
                       [&fileName](const QByteArray &folder) { return isReadable(folder + '/' + fileName, S_IFDIR); });
}

bool EmulatorFiles::isFile(const QByteArray &path)
{
    return isReadable(path, S_IFREG);
}

std::vector<std::string> EmulatorFiles::romFolders() const
{
    const QByteArray ini = locateBesideEmulator(RomPathFileName);
    std::ifstream file(ini.constData(), std::ios::binary);
    std::optional<std::string> text;
    if (!ini.isEmpty() && file)
        text.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const std::string folder = folderOf(locate(EmulatorFileName)).toStdString();
    std::vector<std::string> folders;
    for (const std::string &entry : RomPathFolders(text))
        folders.push_back(entry.starts_with('/') ? entry : folder + '/' + entry);
    return folders;
}
