#include "EmulatorFiles.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/ExecutableKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the path names a regular file that can be opened for reading.
// Nothing stays open.
bool isReadableRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
}

} // namespace

QStringList EmulatorFiles::defaultSearchFolders()
{
    QStringList folders = {QCoreApplication::applicationDirPath(), QDir::currentPath(), userDataFolder()};
    // Started from its menu entry, the launcher runs in the home folder: M1
    // also has a folder of its own in the user's and the system's data folders.
    const QStringList systemFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).mid(1);
    for (const QString &dataFolder : systemFolders)
        folders << QDir(dataFolder).filePath(QStringLiteral("corvalen"));
    return folders;
}

QString EmulatorFiles::userDataFolder()
{
    QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt takes XDG_DATA_HOME as it is, but a relative one means the default.
    if (QDir::isRelativePath(dataFolder))
        dataFolder = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(dataFolder).filePath(QStringLiteral("corvalen"));
}

EmulatorFiles::EmulatorFiles(QStringList searchFolders)
    : m_searchFolders(std::move(searchFolders))
{
}

QString EmulatorFiles::locate(const QString &fileName) const
{
    for (const QString &folder : m_searchFolders) {
        const QString path = QDir(folder).absoluteFilePath(fileName);
        if (isReadableRegularFile(path))
            return path;
        const QString linuxBuild = QDir(folder).absoluteFilePath(QLatin1String(LinuxEmulatorFileName));
        if (fileName == QLatin1String(EmulatorFileName) && isReadableRegularFile(linuxBuild)
            && QFileInfo(linuxBuild).isExecutable())
            return linuxBuild;
    }
    return {};
}

bool EmulatorFiles::foundLinuxBuild() const
{
    const QString emulator = locate(QLatin1String(EmulatorFileName));
    return !emulator.isEmpty() && executableKindOf(emulator) == ExecutableKind::NotWindows;
}

QString EmulatorFiles::locateBesideEmulator(const QString &fileName) const
{
    const QString emulator = locate(QLatin1String(EmulatorFileName));
    if (emulator.isEmpty())
        return {};
    const QString path = QFileInfo(emulator).dir().filePath(fileName);
    return isReadableRegularFile(path) ? path : QString();
}

bool EmulatorFiles::isFolderInSearchPath(const QString &fileName) const
{
    return std::any_of(m_searchFolders.cbegin(), m_searchFolders.cend(), [&fileName](const QString &folder) {
        return QFileInfo(QDir(folder).filePath(fileName)).isDir();
    });
}
