#include "DesktopServices.h"

#include "platform/qt/DetachedStart.h"
#include "platform/qt/TerminalWatch.h"
#include "platform/qt/WindowsProgram.h"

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
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What to install to run a Windows program of that kind. Debian's wine runs
// 64-bit programs; 32-bit ones, such as M1's own releases, also need the
// i386 part of Wine, from a foreign architecture.
std::string wineAdvice(WindowsProgram kind)
{
    if (kind == WindowsProgram::X86)
        return std::string("Install Wine with its 32-bit part, as root:") + CR
             + "   dpkg --add-architecture i386" + CR
             + "   apt update" + CR
             + "   apt install wine wine32:i386" + CR
             + "or use a Linux build of M1.";
    return "Install Wine (the Debian package wine), or use a Linux build of M1.";
}

std::string windowsProgramName(WindowsProgram kind)
{
    switch (kind) {
    case WindowsProgram::X86:
        return "a 32-bit Windows program";
    case WindowsProgram::X64:
        return "a 64-bit Windows program";
    default:
        return "a Windows program";
    }
}

// Runs the emulator in the terminal, $0 with the arguments after $1, once it
// has marked in $1 that the terminal got as far as running it. CTRL-C stops
// the emulator, not this wrapper; when the emulator fails other than by CTRL-C
// the window stays open so that its last words can be read. Names reach the
// script only as positional parameters, never as script text.
const char *const TerminalScript =
    "true 2>/dev/null >\"$1\"\n"
    "shift\n"
    "trap : INT\n"
    "\"$0\" \"$@\"\n"
    "status=$?\n"
    "case $status in 0|130) exit 0 ;; esac\n"
    "printf '\\nM1 ended with exit status %s. Press Enter to close this window.' \"$status\"\n"
    "read -r answer\n";

// A Wayland session without an X server, where terminals that need X fail.
bool waylandWithoutX()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY");
}

// xterm and its wrappers (uxterm, lxterm, koi8rxterm) need an X server, also
// when chosen as x-terminal-emulator, a link to one of them.
bool needsX(const QString &terminal)
{
    return QFileInfo(QFileInfo(terminal).canonicalFilePath()).fileName().endsWith(QLatin1String("xterm"));
}

std::string terminalFailure(const QString &terminal, int status, const QString &errorText)
{
    const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    QString said = errorText.isEmpty() ? QStringLiteral("(It wrote no error message.)") : errorText;
    said.replace(QLatin1Char('\n'), QLatin1Char(CR));
    return "The terminal " + terminal.toStdString() + " ended (" + how + ") before it could run M1:" + CR + CR
         + said.toStdString() + CR + CR
         + "Choose a terminal that works on this desktop with: update-alternatives --config x-terminal-emulator";
}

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
                               + "Put the M1 emulator in its place: beside the launcher, in the folder it was started from, or in ~/.local/share/corvalen."};
        return {false, shownName + " was not found." + CR + CR
                           + "Put the M1 emulator back beside the launcher, in the folder it was started from, or in ~/.local/share/corvalen, then press Launch M1 again."};
    }

    QStringList command;
    if (const WindowsProgram kind = windowsProgramIn(path); kind != WindowsProgram::None) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return {false, shownName + " is " + windowsProgramName(kind) + ", and Wine is not installed to run it."
                               + CR + CR + wineAdvice(kind)};
        command << wine << path;
    } else {
        if (!QFileInfo(path).isExecutable())
            return {false, shownName + " cannot be run: it is not marked as executable." + CR + CR
                               + "Make it executable with: chmod +x " + path.toStdString()};
        command << path;
    }

    const QString terminal = findTerminal();
    if (terminal.isEmpty() && waylandWithoutX())
        return {false, std::string("No terminal was found to run M1 in: xterm needs an X server, and this Wayland")
                           + " session has none." + CR + CR
                           + "Install a terminal for Wayland, such as foot, gnome-terminal or konsole."};
    if (terminal.isEmpty())
        return {false, std::string("No terminal was found to run M1 in.") + CR + CR
                           + "Install xterm, or choose a terminal with update-alternatives --config x-terminal-emulator."};

    // A terminal that fails says why on its standard error, and ends before
    // it runs M1; after that, M1's own failures show in its window.
    auto watch = std::make_shared<TerminalWatch>();
    std::function<void(int)> whenEnded;
    if (watch->isValid() && startFailureHandler()) {
        whenEnded = [watch, terminal, report = startFailureHandler()](int status) {
            if ((WIFEXITED(status) && WEXITSTATUS(status) == 0) || watch->commandStarted())
                return;
            report(terminalFailure(terminal, status, watch->errorText()));
        };
    }
    const QString program = command.takeFirst();
    const QStringList arguments = QStringList{QStringLiteral("-T"), QString::fromStdString(commandLine),
                                              QStringLiteral("-e"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                              QString::fromLatin1(TerminalScript), program, watch->markerPath()}
                                  + command + words;
    // The emulator looks for its archives in its working directory, so it runs
    // in its own folder wherever the launcher was started from.
    const QString error = startDetached(terminal, arguments, QFileInfo(path).absolutePath(),
                                        whenEnded ? watch->errorOutput() : -1, whenEnded);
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
        if (!path.isEmpty() && !(waylandWithoutX() && needsX(path)))
            return path;
    }
    return {};
}
