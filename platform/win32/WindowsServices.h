#pragma once

#include "platform/PlatformServices.h"

#include <windows.h>

// The launcher's services as the Windows functions themselves: the search
// of OpenFile for the probe, MessageBoxW (and a task dialog for a missing
// file, which says where it goes), CreateProcessW, through a
// console of the emulator's own that stays open when it fails, and
// ExitProcess.
// The emulator is found where OpenFile looks for a bare name: the program's
// own folder first, then the working directory, the system folders and PATH.
// Its library and archives are found where the emulator, run in its own
// folder, finds them: in that folder, and a library also where the loader
// looks after it, in the system folders and PATH; the archives of an M1
// with m1.xml, in the folders of its ROM path.
class WindowsServices : public PlatformServices
{
public:
    // The launcher's window, which owns the message boxes once it is shown.
    void setMessageOwner(HWND window);

    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override;
    // Those of the m1.ini beside the m1.exe found, in the system's code page,
    // relative ones in its folder.
    std::vector<std::string> RomFolders() override;
    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override;
    // A task dialog, which leads with the launcher's words and says where the file goes.
    void ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                const std::string &text, const std::string &title, unsigned style) override;
    StartResult StartProgram(const std::string &commandLine, int showState) override;
    [[noreturn]] void EndProgram() override;

private:
    // Shows a box by show(owner), owned by the launcher's window once it is shown.
    template <typename Show>
    void showOwned(const Show &show);

    HWND m_messageOwner = nullptr;
};
