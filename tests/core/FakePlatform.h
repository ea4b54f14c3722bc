#pragma once

#include "FakeControls.h"
#include "platform/PlatformServices.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

// What EndProgram throws in tests, so that the test can check that nothing
// after it ran.
struct ProgramEnded
{
};

struct ShownMessage
{
    std::string text;
    std::string title;
    unsigned style;
    std::string missingFile;  // the file that a message about a missing file names
    std::vector<std::string> folders;  // and the folders where it was looked for
};

struct StartedProgram
{
    std::string commandLine;
    int showState;
};

// Platform services over a set of present file names, bare or in full, and
// the folders of M1's ROM path; records what the launcher asks of them.
class FakePlatform : public PlatformServices
{
public:
    explicit FakePlatform(std::set<std::string> presentFiles = {}) : present(std::move(presentFiles)) {}

    int ProbeFile(const std::string &fileName, OfStruct &buffer, unsigned style) override
    {
        probes.push_back(fileName);
        probeBuffers.push_back(&buffer);
        probeStyles.push_back(style);
        return present.count(fileName) ? 3 : HFileError;
    }

    void ShowMessage(const std::string &text, const std::string &title, unsigned style) override
    {
        show({text, title, style, {}, {}});
    }

    std::vector<std::string> RomFolders() override { return romFolders; }

    void ShowMissingFileMessage(const std::string &fileName, const std::vector<std::string> &folders,
                                const std::string &text, const std::string &title, unsigned style) override
    {
        show({text, title, style, fileName, folders});
    }

    StartResult StartProgram(const std::string &commandLine, int showState) override
    {
        starts.push_back({commandLine, showState});
        return startResult;
    }

    // What the platform does when a program it started fails before it runs.
    void failLater(const std::string &problem) { startFailureHandler()(problem); }

    [[noreturn]] void EndProgram() override
    {
        ++ends;
        if (log)
            log->push_back("end");
        throw ProgramEnded{};
    }

    std::set<std::string> present;
    std::vector<std::string> romFolders;
    EventLog *log = nullptr;
    StartResult startResult{true, {}};
    std::function<void(const ShownMessage &)> whileShown;

    std::vector<std::string> probes;
    std::vector<const OfStruct *> probeBuffers;
    std::vector<unsigned> probeStyles;
    std::vector<ShownMessage> messages;
    int openMessages = 0;
    int mostOpenAtOnce = 0;
    std::vector<StartedProgram> starts;
    int ends = 0;

private:
    void show(const ShownMessage &message)
    {
        messages.push_back(message);
        if (log)
            log->push_back("message " + message.title);
        mostOpenAtOnce = std::max(mostOpenAtOnce, ++openMessages);
        // What the event loop that a real box runs brings in meanwhile.
        if (whileShown)
            whileShown(message);
        --openMessages;
    }
};
