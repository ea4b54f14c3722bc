#pragma once

#include "platform/PlatformServices.h"

#include <QString>
#include <QStringList>

// The launcher's services on a Linux desktop. The emulator is looked for by
// bare name in a list of folders, first match wins, and runs in its own
// folder, in a terminal window of its own; the files it reads there, its
// library and archives, are looked for in that folder alone.
class DesktopServices : public PlatformServices
{
public:
    // The launcher's own folder, the working directory, then corvalen in the
    // user's data folder ($XDG_DATA_HOME) and in each of the system's
    // ($XDG_DATA_DIRS).
    static QStringList defaultSearchFolders();
    // The user's chosen terminal, then xterm.
    static QStringList defaultTerminals();

    explicit DesktopServices(QStringList searchFolders = defaultSearchFolders(),
                             QStringList terminals = defaultTerminals());

    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override;
    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override;
    StartResult StartProgram(const std::string &commandLine, int showState) override;
    [[noreturn]] void EndProgram() override;

private:
    // The path of the first readable regular file of that name in the search
    // folders, or an empty string.
    QString locate(const QString &fileName) const;
    // The path of a readable regular file of that name in the folder where
    // locate finds the emulator, or an empty string.
    QString locateBesideEmulator(const QString &fileName) const;
    bool isFolderInSearchPath(const QString &fileName) const;
    QString findTerminal() const;

    QStringList m_searchFolders;
    QStringList m_terminals;
};
