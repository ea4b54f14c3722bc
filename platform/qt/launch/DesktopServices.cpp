#include "DesktopServices.h"

#include "catalogue/CountWords.h"
#include "platform/qt/launch/EmulatorCommand.h"
#include "platform/qt/launch/ExecutableKind.h"
#include "platform/qt/launch/ReadableText.h"
#include "platform/qt/launch/TerminalLaunch.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

// The bits of a message box style that choose its icon.
constexpr unsigned IconMask = 0xF0;

// Not every style breaks lines at a bare carriage return; all of them do at
// a line feed.
QString lines(const std::string &text)
{
    return QString::fromStdString(text).replace(QLatin1Char(CR), QLatin1Char('\n'));
}

void showBox(const std::string &text, const std::string &title, unsigned style, const std::string &advice = {})
{
    // The icon is the style's icon field; the launcher always asks for one OK button.
    const unsigned iconField = style & IconMask;
    const QMessageBox::Icon icon = iconField == MbIconError         ? QMessageBox::Critical
                                 : iconField == MbIconInformation ? QMessageBox::Information
                                                                  : QMessageBox::NoIcon;
    QMessageBox box(icon, QString::fromStdString(title), lines(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(lines(advice));
    // The text stays selectable with the mouse, for the commands it gives,
    // but out of the focus chain: Orca, from version 51 at least, reads no
    // label of a message that can take the focus, and the user would hear
    // its title and its button alone.
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setFocusPolicy(Qt::NoFocus);
    box.exec();
}

// The folders, one to a line, indented.
template <typename Folders>
std::string folderList(const Folders &folders)
{
    std::string list;
    for (const auto &folder : folders)
        list += std::string(1, CR) + "   " + readableName(QByteArray(folder.data(), folder.size()));
    return list;
}

// Where a missing file goes, for a user who has nowhere else to learn it: in
// the folders where M1 looks for it, or beside the emulator, when it was
// found; the launcher only looks as it starts.
std::string missingFileAdvice(const EmulatorFiles &files, const std::string &fileName,
                              const std::vector<std::string> &folders)
{
    if (!folders.empty())
        return "Put " + fileName + " in one of these folders, where M1 looks for it, then start Corvalen again:"
             + folderList(folders);
    const QByteArray emulator = files.locate(EmulatorFileName);
    if (!emulator.isEmpty())
        return "Put " + fileName + " in " + readableName(EmulatorFiles::folderOf(emulator)) + ", beside "
             + readableName(emulator.mid(emulator.lastIndexOf('/') + 1)) + ", then start Corvalen again." + CR + CR
             + "M1 was found there, and reads the files it needs in its own folder alone. Corvalen looks for them"
               " only as it starts.";
    return "Put M1 (m1, a Linux build, or m1.exe, a Windows one) with its m1.xml and roms folder in "
         + readableName(EmulatorFiles::userDataFolder())
         + " (or make that a link to M1's folder), then start Corvalen again. An older M1, without m1.xml, has libz.dll"
           " and the " CORVALEN_GAME_COUNT_WORD " game archives beside it instead." + CR + CR
         + "The launcher looked for m1.exe and m1 in:" + folderList(files.searchFolders());
}

} // namespace

DesktopServices::DesktopServices(QByteArrayList searchFolders, TerminalChoice terminals)
    : m_files(std::move(searchFolders))
    , m_terminals(std::move(terminals))
{
}

int DesktopServices::ProbeFile(const std::string &fileName, OfStruct & /*buffer*/, unsigned /*style*/)
{
    // Only existence is ever asked for, so every probe is an OF_EXIST probe.
    // A Linux build of M1 needs no Windows library.
    const QByteArray name = QByteArray::fromStdString(fileName);
    const QByteArray emulator = m_files.locate(EmulatorFileName);
    if (name == WindowsLibraryFileName && !emulator.isEmpty()
        && executableKindOf(emulator) == ExecutableKind::NotWindows)
        return 0;
    if (name.startsWith('/'))
        return EmulatorFiles::isFile(name) ? 0 : HFileError;
    const QByteArray path = name == EmulatorFileName ? emulator : m_files.locateBesideEmulator(name);
    return path.isEmpty() ? HFileError : 0;
}

std::vector<std::string> DesktopServices::RomFolders()
{
    return m_files.romFolders();
}

void DesktopServices::ShowMessage(const std::string &text, const std::string &title, unsigned style)
{
    showBox(text, title, style);
}

void DesktopServices::ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                             const std::string &text, const std::string &title, unsigned style)
{
    showBox(text, title, style, missingFileAdvice(m_files, fileName, folders));
}

StartResult DesktopServices::StartProgram(const std::string &commandLine, int /*showState*/)
{
    // A terminal window always opens at its normal size with the focus.
    QByteArrayList words = QByteArray::fromStdString(commandLine).split(' ');
    words.removeAll(QByteArray());
    const QByteArray name = words.value(0);
    const std::string shownName = name.toStdString();

    const QByteArray path = m_files.locate(name);
    if (path.isEmpty()) {
        const std::string what = m_files.isFolderInSearchPath(name) ? shownName + " is a folder, not a program."
                                                                    : shownName + " was not found.";
        return {false, "Put the M1 emulator back as " + shownName + " (or " + LinuxEmulatorFileName
                           + ", a Linux build) in its own folder, then press Launch M1 again."
                           + CR + CR + what + " The launcher looked for it in:" + folderList(m_files.searchFolders())};
    }
    // The messages and the window's title name the file found.
    const QByteArray found = path.mid(path.lastIndexOf('/') + 1);

    const Command emulator = emulatorCommand(path, found.toStdString());
    if (emulator.words.isEmpty())
        return {false, emulator.problem};

    // Lives as long as its terminal, or as the application.
    auto *launch = new TerminalLaunch(QCoreApplication::instance());
    if (startFailureHandler())
        QObject::connect(launch, &TerminalLaunch::failed, launch, startFailureHandler());
    // The emulator looks for its archives in its working directory, so it runs
    // in its own folder wherever the launcher was started from.
    std::string problem = launch->start(m_terminals, (QByteArrayList{found} + words.mid(1)).join(' '),
                                        emulator.words + words.mid(1), EmulatorFiles::folderOf(path));
    return {problem.empty(), std::move(problem)};
}

void DesktopServices::EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}
