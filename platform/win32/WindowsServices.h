#pragma once

#include "platform/PlatformServices.h"

// The launcher's services as the Windows functions themselves: the search
// of OpenFile for the probe, MessageBoxW, CreateProcessW and ExitProcess.
// Bare names are found where OpenFile looks for them: the program's own
// folder first, then the working directory, the system folders and PATH.
class WindowsServices : public PlatformServices
{
public:
    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override;
    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override;
    StartResult StartProgram(const std::string &commandLine, int showState) override;
    [[noreturn]] void EndProgram() override;
};
