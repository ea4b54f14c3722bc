#pragma once

#include "platform/PlatformServices.h"
#include "platform/qt/launch/EmulatorFiles.h"
#include "platform/qt/launch/TerminalChoice.h"

#include <QStringList>

// The launcher's services on a Linux desktop: the emulator and its files are
// found in the search folders, messages are Qt's message boxes, and the
// emulator runs in its own folder, in a terminal window of its own.
class DesktopServices : public PlatformServices
{
public:
    explicit DesktopServices(QStringList searchFolders = EmulatorFiles::defaultSearchFolders(),
                             TerminalChoice terminals = TerminalChoice());

    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override;
    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override;
    StartResult StartProgram(const std::string &commandLine, int showState) override;
    [[noreturn]] void EndProgram() override;

private:
    // Where the files go, for the message that ends the launcher when the
    // emulator or its library is missing.
    std::string essentialFileAdvice() const;

    EmulatorFiles m_files;
    TerminalChoice m_terminals;
};
