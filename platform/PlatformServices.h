#pragma once

#include "OfStruct.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Values of the Windows constants the launcher passes to its services. They are
// spelled in mixed case so that they never collide with the macros of <windows.h>.
inline constexpr unsigned OfExist = 0x4000;        // OF_EXIST: only test that the file is there
inline constexpr int HFileError = -1;              // HFILE_ERROR: the probe found nothing
inline constexpr unsigned MbOk = 0x00;             // MB_OK: one OK button
inline constexpr unsigned MbIconError = 0x10;      // MB_ICONERROR: the stop icon
inline constexpr unsigned MbIconInformation = 0x40; // MB_ICONINFORMATION: the information icon
inline constexpr int SwShowNormal = 1;             // SW_SHOWNORMAL: normal size, activated

// What breaks the lines of a message's text.
inline constexpr char CR = '\r';

// The emulator. It reads its files in its own folder, so the probe looks for
// every other bare name in the folder where it finds this one.
inline constexpr char EmulatorFileName[] = "m1.exe";

// How an attempt to start a program went. When it did not start, problem says
// why and what the user can do about it, with lines broken by carriage returns.
struct StartResult
{
    bool started = false;
    std::string problem;
};

// The services of the machine the launcher needs besides its window. Texts
// are UTF-8; line breaks inside message texts are single carriage returns.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // Looks for a file, by bare name or by a path in full as RomFolders gives
    // its folders, and leaves no file open. Returns a value that is not
    // negative when it was found and HFileError when it was not.
    virtual int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) = 0;

    // The folders, in full and in the order it tries them, in which the M1
    // found looks for a game's archive when it has a game database (m1.xml):
    // those that the m1.ini beside it names (see RomPathFolders), relative
    // ones in M1's folder. Paths are bytes as the system has them, or UTF-8
    // where it has UTF-16.
    virtual std::vector<std::string> RomFolders() = 0;

    // Shows a modal message box with one OK button and returns once the user
    // has dismissed it.
    virtual void ShowMessage(const std::string &text, const std::string &title, unsigned style) = 0;

    // Shows the message about a file that the probe did not find, as
    // ShowMessage does, and where the file goes: the emulator or its library,
    // after which the launcher ends, or a game's archive. folders are those,
    // in full, in which the archive was looked for; none means beside the
    // emulator.
    virtual void ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                        const std::string &text, const std::string &title, unsigned style) = 0;

    // Starts "program arguments..." as a new process and returns without
    // waiting for it.
    virtual StartResult StartProgram(const std::string &commandLine, int showState) = 0;

    // Who hears, later and from the event loop, of a program that was
    // reported as started but failed before it could run: it is given why
    // and what the user can do about it, as StartResult::problem. Programs
    // started before the handler was set keep the one they were started with.
    void setStartFailureHandler(std::function<void(const std::string &problem)> handler)
    {
        m_startFailureHandler = std::move(handler);
    }

    // Ends the launcher at once, as a failure: nothing after the call runs.
    [[noreturn]] virtual void EndProgram() = 0;

protected:
    const std::function<void(const std::string &problem)> &startFailureHandler() const { return m_startFailureHandler; }

private:
    std::function<void(const std::string &problem)> m_startFailureHandler;
};
