#pragma once

#include "platform/PlatformServices.h"
#include "platform/qt/launch/EmulatorFiles.h"
#include "platform/qt/launch/TerminalChoice.h"

// The launcher's services on a Linux desktop: the emulator and its files are
// found in the search folders, messages are Qt's message boxes, and the
// emulator runs in its own folder, in a terminal window of its own.
class DesktopServices : public PlatformServices
{
public:
    explicit DesktopServices(QByteArrayList searchFolders, TerminalChoice terminals);

    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override;
    std::vector<std::string> RomFolders() override;
    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override;
    // A user who opened the launcher from the menu has nowhere else to learn
    // where its files go: the box says so.
    void ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                const std::string &text, const std::string &title, unsigned style) override;
    StartResult StartProgram(const std::string &commandLine, int showState) override;
    [[noreturn]] void EndProgram() override;

private:
    EmulatorFiles m_files;
    TerminalChoice m_terminals;
};
