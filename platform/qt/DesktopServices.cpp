#include "DesktopServices.h"

#include "platform/qt/DetachedStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CR = '\r';
// The code a Windows probe records for a file that is not there.
constexpr std::uint16_t ErrorFileNotFound = 2;
// The bits of a message box style that choose its icon.
constexpr unsigned IconMask = 0xF0;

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

bool isWindowsProgram(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

// Runs the emulator in the terminal. CTRL-C stops the emulator, not this
// wrapper; when the emulator fails other than by CTRL-C the window stays
// open so that its last words can be read. Names reach the script only as
// positional parameters, never as script text.
const char *const TerminalScript =
    "trap : INT\n"
    "\"$0\" \"$@\"\n"
    "status=$?\n"
    "case $status in 0|130) exit 0 ;; esac\n"
    "printf '\\nM1 ended with exit status %s. Press Enter to close this window.' \"$status\"\n"
    "read -r answer\n";

} // namespace

QStringList DesktopServices::defaultSearchFolders()
{
    QStringList folders = {QCoreApplication::applicationDirPath(), QDir::currentPath()};
    // Started from its menu entry, the launcher runs in the home folder: M1
    // also has a folder of its own in the user's and the system's data folders.
    QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // Qt takes XDG_DATA_HOME as it is, but a relative one means the default.
    if (!dataFolders.isEmpty() && QDir::isRelativePath(dataFolders.first()))
        dataFolders.first() = QDir::homePath() + QStringLiteral("/.local/share");
    for (const QString &dataFolder : std::as_const(dataFolders))
        folders << QDir(dataFolder).filePath(QStringLiteral("corvalen"));
    return folders;
}

QStringList DesktopServices::defaultTerminals()
{
    return {QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")};
}

DesktopServices::DesktopServices(QStringList searchFolders, QStringList terminals)
    : m_searchFolders(std::move(searchFolders))
    , m_terminals(std::move(terminals))
{
}

int DesktopServices::ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned /*style*/)
{
    // Only existence is ever asked for, so every probe is an OF_EXIST probe.
    buffer = OfStruct{};
    buffer.cBytes = sizeof(OfStruct);
    const QString name = QString::fromStdString(fileName);
    const QString path = name == QLatin1String(EmulatorFileName) ? locate(name) : locateBesideEmulator(name);
    if (path.isEmpty()) {
        buffer.nErrCode = ErrorFileNotFound;
        return HFileError;
    }
    const QByteArray localPath = QFile::encodeName(path);
    const std::size_t length = std::min<std::size_t>(localPath.size(), OfStruct::MaxPathName - 1);
    std::memcpy(buffer.szPathName, localPath.constData(), length);
    return 0;
}

void DesktopServices::ShowMessage(const std::string &text, const std::string &title, unsigned style)
{
    // The icon is the style's icon field; the launcher always asks for one OK button.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & IconMask) {
    case MbIconError:
        icon = QMessageBox::Critical;
        break;
    case MbIconInformation:
        icon = QMessageBox::Information;
        break;
    }
    // Not every style breaks lines at a bare carriage return; all of them do
    // at a line feed.
    QString lines = QString::fromStdString(text);
    lines.replace(QLatin1Char(CR), QLatin1Char('\n'));

    QMessageBox box(icon, QString::fromStdString(title), lines, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

StartResult DesktopServices::StartProgram(const std::string &commandLine, int /*showState*/)
{
    // A terminal window always opens at its normal size with the focus.
    QStringList words = QString::fromStdString(commandLine).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {false, "There is no program to start."};
    const QString name = words.takeFirst();
    const std::string shownName = name.toStdString();

    const QString path = locate(name);
    if (path.isEmpty()) {
        if (isFolderInSearchPath(name))
            return {false, shownName + " is a folder, not a program." + CR + CR
                               + "Put the M1 emulator in its place, beside the launcher or in the folder it was started from."};
        return {false, shownName + " was not found." + CR + CR
                           + "Put the M1 emulator back beside the launcher or in the folder it was started from, then press Launch M1 again."};
    }

    QStringList command;
    if (isWindowsProgram(path)) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return {false, shownName + " is a Windows program, and Wine is not installed to run it." + CR + CR
                               + "Install Wine (the Debian package wine), or use a Linux build of M1."};
        command << wine << path;
    } else {
        if (!QFileInfo(path).isExecutable())
            return {false, shownName + " cannot be run: it is not marked as executable." + CR + CR
                               + "Make it executable with: chmod +x " + path.toStdString()};
        command << path;
    }

    const QString terminal = findTerminal();
    if (terminal.isEmpty())
        return {false, std::string("No terminal was found to run M1 in.") + CR + CR
                           + "Install xterm, or choose a terminal with update-alternatives --config x-terminal-emulator."};

    const QStringList arguments = QStringList{QStringLiteral("-T"), QString::fromStdString(commandLine),
                                              QStringLiteral("-e"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                              QString::fromLatin1(TerminalScript)}
                                  + command + words;
    // The emulator looks for its archives in its working directory, so it runs
    // in its own folder wherever the launcher was started from.
    const QString error = startDetached(terminal, arguments, QFileInfo(path).absolutePath());
    if (!error.isEmpty())
        return {false, "The terminal " + terminal.toStdString() + " could not be started: " + error.toStdString()};
    return {true, {}};
}

void DesktopServices::EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

QString DesktopServices::locate(const QString &fileName) const
{
    for (const QString &folder : m_searchFolders) {
        const QString path = QDir(folder).absoluteFilePath(fileName);
        if (isReadableRegularFile(path))
            return path;
    }
    return {};
}

QString DesktopServices::locateBesideEmulator(const QString &fileName) const
{
    const QString emulator = locate(QLatin1String(EmulatorFileName));
    if (emulator.isEmpty())
        return {};
    const QString path = QFileInfo(emulator).dir().filePath(fileName);
    return isReadableRegularFile(path) ? path : QString();
}

bool DesktopServices::isFolderInSearchPath(const QString &fileName) const
{
    return std::any_of(m_searchFolders.cbegin(), m_searchFolders.cend(), [&fileName](const QString &folder) {
        return QFileInfo(QDir(folder).filePath(fileName)).isDir();
    });
}

QString DesktopServices::findTerminal() const
{
    for (const QString &terminal : m_terminals) {
        const QString path = terminal.contains(QLatin1Char('/'))
                                 ? (QFileInfo(terminal).isExecutable() ? terminal : QString())
                                 : QStandardPaths::findExecutable(terminal);
        if (!path.isEmpty())
            return path;
    }
    return {};
}
