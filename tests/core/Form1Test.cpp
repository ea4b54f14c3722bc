#include "FakeControls.h"
#include "FakePlatform.h"
#include "launcher/Form1.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::set<std::string>;
using Texts = std::vector<std::string>;

const Files AllFiles = {"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"};

Files allBut(const Files &missing)
{
    Files files;
    for (const std::string &file : AllFiles)
        if (!missing.count(file))
            files.insert(file);
    return files;
}

// A Form1 wired to fake controls and services.
class Form1Fixture : public ::testing::Test
{
protected:
    void load(const Files &present)
    {
        platform.present = present;
        platform.log = &log;
        try {
            form.Form_Load();
        } catch (const ProgramEnded &) {
            ended = true;
        }
    }

    Texts messageTexts() const
    {
        Texts texts;
        for (const ShownMessage &message : platform.messages)
            texts.push_back(message.text);
        return texts;
    }

    EventLog log;
    FakeList comboGame{"ComboGame", log};
    FakeList comboSong{"ComboSong", log};
    FakeButton start{"Start", log};
    FakePlatform platform;
    Form1 form{comboGame, comboSong, start, platform};
    bool ended = false;
};

// --- Start-up ---------------------------------------------------------------

struct StartupCase
{
    const char *name;
    Files present;
    Texts probes;
    Texts messages;
    bool ends;
    Texts gameEntries;
    bool songsAndStartEnabled;
};

class Startup : public Form1Fixture, public ::testing::WithParamInterface<StartupCase>
{
};

TEST_P(Startup, ProbesReportsAndFillsTheGameList)
{
    const StartupCase &c = GetParam();
    load(c.present);

    EXPECT_EQ(platform.probes, c.probes);
    EXPECT_EQ(messageTexts(), c.messages);
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(comboGame.entries, c.gameEntries);
    if (c.ends)
        return;
    EXPECT_EQ(comboGame.selected, 0);
    EXPECT_EQ(comboSong.entries.size(), 127u);
    EXPECT_EQ(comboSong.selected, 0);
    EXPECT_EQ(comboSong.enabled, c.songsAndStartEnabled);
    EXPECT_EQ(start.enabled, c.songsAndStartEnabled);
}

// Without m1.xml beside it, the M1 found takes game numbers.
const Texts AllProbes = {"m1.exe", "m1.xml", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip",
                         "VirtuaCop.zip"};

INSTANTIATE_TEST_SUITE_P(Form1, Startup,
    ::testing::Values(
        StartupCase{"AllPresent", AllFiles, AllProbes, {}, false,
                    {"(0)  Virtua Racing", "(1)  Virtua Fighter", "(2)  Daytona USA", "(3)  Virtua Cop"}, true},
        StartupCase{"OnlyVirtuaCop", allBut({"vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip"}), AllProbes, {}, false,
                    {"(0)  Virtua Racing  (n/a)", "(1)  Virtua Fighter  (n/a)", "(2)  Daytona USA  (n/a)",
                     "(3)  Virtua Cop"},
                    false},
        StartupCase{"NoArchive", {"m1.exe", "libz.dll"}, AllProbes, {}, false,
                    {"(0)  Virtua Racing  (n/a)", "(1)  Virtua Fighter  (n/a)", "(2)  Daytona USA  (n/a)",
                     "(3)  Virtua Cop  (n/a)"},
                    false},
        StartupCase{"OnlyFirstGameMissing", allBut({"vrracin.zip"}), AllProbes, {}, false,
                    {"(0)  Virtua Racing  (n/a)", "(1)  Virtua Fighter", "(2)  Daytona USA", "(3)  Virtua Cop"}, false},
        StartupCase{"EmulatorMissing", allBut({"m1.exe"}), {"m1.exe"}, {"M1.exe not found"}, true, {}, true},
        StartupCase{"LibraryMissing", allBut({"libz.dll"}), {"m1.exe", "m1.xml", "libz.dll"}, {"libz.dll not found"},
                    true, {}, true},
        StartupCase{"BothEssentialsMissing", allBut({"m1.exe", "libz.dll"}), {"m1.exe"}, {"M1.exe not found"}, true,
                    {}, true}),
    [](const auto &info) { return info.param.name; });

TEST_F(Form1Fixture, MissingEssentialFileIsAStopMessageThenTheEnd)
{
    load(allBut({"libz.dll"}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Missing essential file");
    EXPECT_EQ(platform.messages[0].style, MbOk | MbIconError);
    EXPECT_EQ(platform.messages[0].missingFile, "libz.dll");
    EXPECT_EQ(log, (EventLog{"message Missing essential file", "end"}));
}

TEST_F(Form1Fixture, EveryProbeAsksForExistenceWithTheOneBuffer)
{
    load(AllFiles);
    ASSERT_EQ(platform.probeBuffers.size(), 7u);
    for (std::size_t i = 0; i < platform.probeBuffers.size(); ++i) {
        EXPECT_EQ(platform.probeBuffers[i], platform.probeBuffers[0]) << platform.probes[i];
        EXPECT_EQ(platform.probeStyles[i], OfExist) << platform.probes[i];
    }
}

TEST_F(Form1Fixture, RecordsEachArchiveProbeInTheCatalogue)
{
    load(allBut({"vf.zip", "VirtuaCop.zip"}));
    EXPECT_EQ(form.games()[0].Available, FlagTrue);
    EXPECT_EQ(form.games()[1].Available, FlagFalse);
    EXPECT_EQ(form.games()[2].Available, FlagTrue);
    EXPECT_EQ(form.games()[3].Available, FlagFalse);
}

// --- Game selection ---------------------------------------------------------

struct SongEntryCase
{
    const char *name;
    int game;
    int songNumber;
    const char *entry;
};

class SongList : public Form1Fixture, public ::testing::WithParamInterface<SongEntryCase>
{
};

TEST_P(SongList, ListsAllSlotsNumberedFromOneWithTheFirstSelected)
{
    const SongEntryCase &c = GetParam();
    load(AllFiles);
    comboSong.selected = 40;
    comboGame.choose(c.game);

    ASSERT_EQ(comboSong.entries.size(), 127u);
    EXPECT_EQ(comboSong.entries[c.songNumber - 1], c.entry);
    EXPECT_EQ(comboSong.selected, 0);
}

INSTANTIATE_TEST_SUITE_P(Form1, SongList,
    ::testing::Values(
        SongEntryCase{"RacingFirst", 0, 1, "(1)  Time Bonus"},
        SongEntryCase{"RacingTitleWithColon", 0, 36, "(36)  Voice: Your the winner"},
        SongEntryCase{"RacingLastHasNoTitle", 0, 127, "(127)  "},
        SongEntryCase{"FighterTheme", 1, 1, "(1)  Main theme"},
        SongEntryCase{"FighterUntitled", 1, 2, "(2)  "},
        SongEntryCase{"DaytonaBlueBlueSkies", 2, 9, "(9)  Blue Blue Skies"},
        SongEntryCase{"CopFirstUntitled", 3, 1, "(1)  "},
        SongEntryCase{"CopLastUntitled", 3, 127, "(127)  "}),
    [](const auto &info) { return info.param.name; });

TEST_F(Form1Fixture, RefillsTheSongListFromScratchOnEveryChoice)
{
    load(AllFiles);
    comboGame.choose(2);
    comboGame.choose(2);
    EXPECT_EQ(comboSong.entries.size(), 127u);
    EXPECT_EQ(comboSong.entries[0], "(1)  Select A Car");
}

const std::string VirtuaCopMissingText = "The sound ROMs for Virtua Cop were not found.\r\r"
                                         "Make sure that the file \r"
                                         "   > VirtuaCop.zip <\r"
                                         " is in the same directory as M1.exe.";

TEST_F(Form1Fixture, ChoosingAGameWithoutArchiveDisablesThenExplains)
{
    load(allBut({"VirtuaCop.zip"}));
    log.clear();
    comboGame.choose(3);

    EXPECT_FALSE(comboSong.enabled);
    EXPECT_FALSE(start.enabled);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, VirtuaCopMissingText);
    EXPECT_EQ(platform.messages[0].title, "Missing ROM file");
    EXPECT_EQ(platform.messages[0].style, MbOk | MbIconInformation);
    EXPECT_EQ(platform.messages[0].missingFile, "VirtuaCop.zip");
    EXPECT_EQ(log, (EventLog{"ComboSong cleared", "ComboSong selected 0", "ComboSong disabled", "Start disabled",
                             "message Missing ROM file"}));
}

TEST_F(Form1Fixture, ExplainsAMissingArchiveOnEveryChoiceButNeverAtStartup)
{
    load(allBut({"vrracin.zip", "vf.zip"}));
    EXPECT_TRUE(platform.messages.empty());

    comboGame.choose(0);
    comboGame.choose(0);
    comboGame.choose(1);
    ASSERT_EQ(platform.messages.size(), 3u);
    EXPECT_NE(platform.messages[0].text.find("Virtua Racing"), std::string::npos);
    EXPECT_NE(platform.messages[1].text.find("vrracin.zip"), std::string::npos);
    EXPECT_NE(platform.messages[2].text.find("   > vf.zip <"), std::string::npos);
}

TEST_F(Form1Fixture, ChoosingAnAvailableGameAgainReenablesWithoutMessage)
{
    load(allBut({"VirtuaCop.zip"}));
    comboGame.choose(3);
    comboGame.choose(2);

    EXPECT_TRUE(comboSong.enabled);
    EXPECT_TRUE(start.enabled);
    EXPECT_EQ(platform.messages.size(), 1u);
}

// --- Launch -----------------------------------------------------------------

struct LaunchCase
{
    const char *name;
    int game;
    int songIndex;
    const char *commandLine;
};

class Launch : public Form1Fixture, public ::testing::WithParamInterface<LaunchCase>
{
protected:
    // Chooses the case's game and song, presses the button, and expects one
    // start of that command line, shown normally, and no message.
    void expectLaunch(const LaunchCase &c)
    {
        comboGame.choose(c.game);
        comboSong.selected = c.songIndex;
        start.press();

        ASSERT_EQ(platform.starts.size(), 1u);
        EXPECT_EQ(platform.starts[0].commandLine, c.commandLine);
        EXPECT_EQ(platform.starts[0].showState, SwShowNormal);
        EXPECT_TRUE(platform.messages.empty());
    }
};

TEST_P(Launch, StartsTheEmulatorWithGameAndSongNumber)
{
    load(AllFiles);
    expectLaunch(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Form1, Launch,
    ::testing::Values(
        LaunchCase{"FirstGameFirstSong", 0, 0, "m1.exe 0 1"},
        LaunchCase{"DaytonaBlueBlueSkies", 2, 8, "m1.exe 2 9"},
        LaunchCase{"LastSong", 1, 126, "m1.exe 1 127"},
        LaunchCase{"UntitledSong", 3, 63, "m1.exe 3 64"}),
    [](const auto &info) { return info.param.name; });

TEST_F(Form1Fixture, EveryPressStartsOneMoreEmulator)
{
    load(AllFiles);
    start.press();
    start.press();
    ASSERT_EQ(platform.starts.size(), 2u);
    EXPECT_EQ(platform.starts[1].commandLine, "m1.exe 0 1");
}

// A program can fail as it is started, or later, when what started it (a
// terminal, say) ends before it runs: both are told alike.
struct StartFailureCase
{
    const char *name;
    bool later;
};

class StartFailure : public Form1Fixture, public ::testing::WithParamInterface<StartFailureCase>
{
};

TEST_P(StartFailure, IsReportedWithItsReason)
{
    load(AllFiles);
    if (GetParam().later) {
        start.press();
        ASSERT_TRUE(platform.messages.empty());
        platform.failLater("xterm: DISPLAY is not set");
    } else {
        platform.startResult = {false, "xterm: DISPLAY is not set"};
        start.press();
    }

    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "xterm: DISPLAY is not set");
    EXPECT_EQ(platform.messages[0].title, "Cannot start M1");
    EXPECT_EQ(platform.messages[0].style, MbOk | MbIconError);
}

INSTANTIATE_TEST_SUITE_P(Form1, StartFailure,
    ::testing::Values(StartFailureCase{"AsItStarts", false}, StartFailureCase{"BeforeItRuns", true}),
    [](const auto &info) { return info.param.name; });

// Programs started earlier can fail while a message is open, each reported
// from the event loop that the open box runs.
enum class FirstBox { LateFailure, FailureAsItStarts, MissingRom };

struct WhileOpenCase
{
    const char *name;
    FirstBox first;
    Texts meanwhile;  // the failures reported while the first box is open
    Texts shown;      // the titles and texts of every box, in order
};

class FailuresWhileABoxIsOpen : public Form1Fixture, public ::testing::WithParamInterface<WhileOpenCase>
{
};

TEST_P(FailuresWhileABoxIsOpen, WaitForItOneBoxAtATimeAndNoneIsShownTwiceAtOnce)
{
    const WhileOpenCase &c = GetParam();
    load(allBut({"VirtuaCop.zip"}));
    bool first = true;
    platform.whileShown = [&](const ShownMessage &) {
        if (!std::exchange(first, false))
            return;
        for (const std::string &problem : c.meanwhile)
            platform.failLater(problem);
    };
    switch (c.first) {
    case FirstBox::LateFailure:
        start.press();
        platform.failLater("A");
        break;
    case FirstBox::FailureAsItStarts:
        platform.startResult = {false, "A"};
        start.press();
        break;
    case FirstBox::MissingRom:
        comboGame.choose(3);
        break;
    }

    Texts shown;
    for (const ShownMessage &message : platform.messages)
        shown.push_back(message.title + ": " + message.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(platform.mostOpenAtOnce, 1);
}

INSTANTIATE_TEST_SUITE_P(Form1, FailuresWhileABoxIsOpen,
    ::testing::Values(
        WhileOpenCase{"TheSameFailureJoinsTheOpenBox", FirstBox::LateFailure, {"A", "A", "A"}, {"Cannot start M1: A"}},
        WhileOpenCase{"OthersFollowInTurn", FirstBox::LateFailure, {"B", "C"},
                      {"Cannot start M1: A", "Cannot start M1: B", "Cannot start M1: C"}},
        WhileOpenCase{"RepeatsJoinTheOneThatWaits", FirstBox::LateFailure, {"B", "A", "B", "C", "C"},
                      {"Cannot start M1: A", "Cannot start M1: B", "Cannot start M1: C"}},
        WhileOpenCase{"FollowAFailureAsItStarts", FirstBox::FailureAsItStarts, {"B", "A"},
                      {"Cannot start M1: A", "Cannot start M1: B"}},
        WhileOpenCase{"FollowAMissingArchive", FirstBox::MissingRom, {"A", "A", "B"},
                      {"Missing ROM file: " + VirtuaCopMissingText, "Cannot start M1: A", "Cannot start M1: B"}}),
    [](const auto &info) { return info.param.name; });

TEST_F(Form1Fixture, TheSameFailureAfterItsBoxClosedIsShownAgain)
{
    load(AllFiles);
    start.press();
    platform.failLater("A");
    platform.failLater("A");
    EXPECT_EQ(platform.messages.size(), 2u);
}

// --- An M1 with m1.xml beside it ---------------------------------------------------

// It takes a game's short name, has zlib built in, and reads ShortName.zip in
// the folders of its ROM path, which the platform gives in full.
const Files NamedFiles = {"m1.exe", "m1.xml", "/m1/roms/vr.zip", "/m1/roms/vf.zip", "/m1/roms/daytona.zip",
                          "/m1/roms/vcop.zip"};
const std::vector<std::string> NamedFolders = {"/m1/roms"};

struct NamedStartupCase
{
    const char *name;
    Files present;
    std::vector<std::string> romFolders;
    Texts probes;
    Texts gameEntries;
};

class NamedStartup : public Form1Fixture, public ::testing::WithParamInterface<NamedStartupCase>
{
};

TEST_P(NamedStartup, LooksForEachShortNameZipInTheFoldersInOrderAndNeedsNoLibrary)
{
    const NamedStartupCase &c = GetParam();
    platform.romFolders = c.romFolders;
    load(c.present);

    EXPECT_EQ(platform.probes, c.probes);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(ended);
    EXPECT_EQ(comboGame.entries, c.gameEntries);
}

INSTANTIATE_TEST_SUITE_P(Form1, NamedStartup,
    ::testing::Values(
        NamedStartupCase{"AllInOneFolder", NamedFiles, NamedFolders,
                         {"m1.exe", "m1.xml", "/m1/roms/vr.zip", "/m1/roms/vf.zip", "/m1/roms/daytona.zip",
                          "/m1/roms/vcop.zip"},
                         {"(0)  Virtua Racing", "(1)  Virtua Fighter", "(2)  Daytona USA", "(3)  Virtua Cop"}},
        NamedStartupCase{"FirstFolderFoundEndsTheSearch",
                         {"m1.exe", "m1.xml", "/a/vr.zip", "/b/vr.zip", "/b/vcop.zip"}, {"/a", "/b"},
                         {"m1.exe", "m1.xml", "/a/vr.zip", "/a/vf.zip", "/b/vf.zip", "/a/daytona.zip",
                          "/b/daytona.zip", "/a/vcop.zip", "/b/vcop.zip"},
                         {"(0)  Virtua Racing", "(1)  Virtua Fighter  (n/a)", "(2)  Daytona USA  (n/a)",
                          "(3)  Virtua Cop"}},
        NamedStartupCase{"OlderNamesDoNotCount",
                         {"m1.exe", "m1.xml", "/m1/roms/vrracin.zip", "/m1/roms/DaytonaUSA_Soundroms.zip",
                          "/m1/roms/VirtuaCop.zip", "/m1/roms/vf.zip"},
                         NamedFolders,
                         {"m1.exe", "m1.xml", "/m1/roms/vr.zip", "/m1/roms/vf.zip", "/m1/roms/daytona.zip",
                          "/m1/roms/vcop.zip"},
                         {"(0)  Virtua Racing  (n/a)", "(1)  Virtua Fighter", "(2)  Daytona USA  (n/a)",
                          "(3)  Virtua Cop  (n/a)"}},
        NamedStartupCase{"NoFolderInTheRomPath", NamedFiles, {}, {"m1.exe", "m1.xml"},
                         {"(0)  Virtua Racing  (n/a)", "(1)  Virtua Fighter  (n/a)", "(2)  Daytona USA  (n/a)",
                          "(3)  Virtua Cop  (n/a)"}}),
    [](const auto &info) { return info.param.name; });

class NamedLaunch : public Launch
{
};

TEST_P(NamedLaunch, StartsTheEmulatorWithShortNameAndSongNumber)
{
    platform.romFolders = NamedFolders;
    load(NamedFiles);
    expectLaunch(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Form1, NamedLaunch,
    ::testing::Values(
        LaunchCase{"FirstGameFirstSong", 0, 0, "m1.exe vr 1"},
        LaunchCase{"DaytonaBlueBlueSkies", 2, 8, "m1.exe daytona 9"},
        LaunchCase{"LastSong", 1, 126, "m1.exe vf 127"},
        LaunchCase{"UntitledSong", 3, 63, "m1.exe vcop 64"}),
    [](const auto &info) { return info.param.name; });

struct NamedMissingCase
{
    const char *name;
    std::vector<std::string> romFolders;
    const char *lastLine;
    const char *missingFile;  // empty: a plain message, with no folder to name
};

class NamedMissingArchive : public Form1Fixture, public ::testing::WithParamInterface<NamedMissingCase>
{
};

TEST_P(NamedMissingArchive, NamesTheFileM1ReadsAndTheFoldersWhereItLooked)
{
    const NamedMissingCase &c = GetParam();
    platform.romFolders = c.romFolders;
    load({"m1.exe", "m1.xml"});
    comboGame.choose(3);

    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, std::string("The sound ROMs for Virtua Cop were not found.\r\r"
                                                     "Make sure that the file \r"
                                                     "   > vcop.zip <\r")
                                             + c.lastLine);
    EXPECT_EQ(platform.messages[0].title, "Missing ROM file");
    EXPECT_EQ(platform.messages[0].style, MbOk | MbIconInformation);
    EXPECT_EQ(platform.messages[0].missingFile, c.missingFile);
    EXPECT_EQ(platform.messages[0].folders, *c.missingFile ? c.romFolders : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Form1, NamedMissingArchive,
    ::testing::Values(
        NamedMissingCase{"TwoFolders", {"/m1/roms", "/srv/archives"},
                         " is in one of the folders where M1 looks for it.", "vcop.zip"},
        NamedMissingCase{"NoFolder", {},
                         " is in a folder that the [ROMPATH] section of M1's m1.ini names: it names none.", ""}),
    [](const auto &info) { return info.param.name; });

} // namespace
