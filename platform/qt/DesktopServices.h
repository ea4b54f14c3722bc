#pragma once

#include "platform/PlatformServices.h"

#include <QString>
#include <QStringList>

// The launcher's services on a Linux desktop. Files are looked for by bare
// name in a list of folders, first match wins; the emulator, a console
// program, runs in a terminal window of its own.
class DesktopServices : public PlatformServices
{
public:
    // The launcher's own folder, then the working directory.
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
    bool isFolderInSearchPath(const QString &fileName) const;
    QString findTerminal() const;

    QStringList m_searchFolders;
    QStringList m_terminals;
};
