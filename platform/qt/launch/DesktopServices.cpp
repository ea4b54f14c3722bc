#include "DesktopServices.h"

#include "launcher/Form1.h"
#include "platform/qt/launch/EmulatorCommand.h"
#include "platform/qt/launch/TerminalStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The code a Windows probe records for a file that is not there.
constexpr std::uint16_t ErrorFileNotFound = 2;
// The bits of a message box style that choose its icon.
constexpr unsigned IconMask = 0xF0;

// Not every style breaks lines at a bare carriage return; all of them do at
// a line feed.
QString lines(const std::string &text)
{
    return QString::fromStdString(text).replace(QLatin1Char(CR), QLatin1Char('\n'));
}

// The folders, one to a line, indented.
std::string folderList(const QStringList &folders)
{
    std::string list;
    for (const QString &folder : folders)
        list += std::string(1, CR) + "   " + QDir::toNativeSeparators(folder).toStdString();
    return list;
}

} // namespace

DesktopServices::DesktopServices(QStringList searchFolders, TerminalChoice terminals)
    : m_files(std::move(searchFolders))
    , m_terminals(std::move(terminals))
{
}

int DesktopServices::ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned /*style*/)
{
    // Only existence is ever asked for, so every probe is an OF_EXIST probe.
    buffer = OfStruct{};
    buffer.cBytes = sizeof(OfStruct);
    const QString name = QString::fromStdString(fileName);
    if (name == QLatin1String(WindowsLibraryFileName) && m_files.foundLinuxBuild())
        return 0;
    const QString path = name == QLatin1String(EmulatorFileName) ? m_files.locate(name)
                                                                 : m_files.locateBesideEmulator(name);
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
    QMessageBox box(icon, QString::fromStdString(title), lines(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // The launcher ends after this message, and a user who opened it from
    // the menu has nowhere else to learn where its files go.
    if (title == MissingEssentialFileTitle)
        box.setInformativeText(lines(essentialFileAdvice()));
    box.exec();
}

std::string DesktopServices::essentialFileAdvice() const
{
    const QString emulator = m_files.locate(QLatin1String(EmulatorFileName));
    if (!emulator.isEmpty()) {
        const std::string folder = QDir::toNativeSeparators(QFileInfo(emulator).absolutePath()).toStdString();
        return "Put libz.dll in " + folder + ", beside " + QFileInfo(emulator).fileName().toStdString()
             + ", then start Corvalen again." + CR + CR
             + "M1 was found there, and reads its library and the game archives in its own folder alone.";
    }
    return "Put M1 (m1, a Linux build, or m1.exe and libz.dll, a Windows one) and the four game archives together in "
         + QDir::toNativeSeparators(EmulatorFiles::userDataFolder()).toStdString()
         + " (or make that a link to the folder that holds them), then start Corvalen again." + CR + CR
         + "The launcher looked for m1.exe and m1 in:" + folderList(m_files.searchFolders());
}

StartResult DesktopServices::StartProgram(const std::string &commandLine, int /*showState*/)
{
    // A terminal window always opens at its normal size with the focus.
    QStringList words = QString::fromStdString(commandLine).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {false, "There is no program to start."};
    const QString name = words.takeFirst();
    const std::string shownName = name.toStdString();

    const QString path = m_files.locate(name);
    if (path.isEmpty()) {
        const std::string what = m_files.isFolderInSearchPath(name) ? shownName + " is a folder, not a program."
                                                                    : shownName + " was not found.";
        return {false, "Put the M1 emulator back as " + shownName + " (or " + LinuxEmulatorFileName
                           + ", a Linux build) in the folder that holds the game archives, then press Launch M1 again."
                           + CR + CR + what + " The launcher looked for it in:" + folderList(m_files.searchFolders())};
    }
    // The messages and the window's title name the file found.
    const QString found = QFileInfo(path).fileName();

    const EmulatorCommand emulator = emulatorCommand(path, found.toStdString());
    if (emulator.command.isEmpty())
        return {false, emulator.problem};

    // The emulator looks for its archives in its working directory, so it runs
    // in its own folder wherever the launcher was started from.
    std::string problem = startInTerminal(m_terminals, (QStringList(found) + words).join(u' '), emulator.command + words,
                                          QFileInfo(path).absolutePath(), startFailureHandler());
    return {problem.empty(), std::move(problem)};
}

void DesktopServices::EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}
