#include "catalogue/GameEntry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

GameTable filledCatalogue()
{
    GameTable games;
    games[2].Available = FlagTrue;
    games[1].Songs[100] = "left over";
    FillCatalogue(games);
    return games;
}

long titledSlots(const GameEntry &game)
{
    return std::count_if(game.Songs.begin(), game.Songs.end(), [](const std::string &t) { return !t.empty(); });
}

struct GameCase
{
    const char *name;
    int index;
    const char *gameName;
    const char *zipFile;
    const char *shortName;
    long titled;
};

class CatalogueGames : public ::testing::TestWithParam<GameCase>
{
};

TEST_P(CatalogueGames, HoldsNameArchiveShortNameAndTitledSlotCount)
{
    const GameCase &c = GetParam();
    const GameTable games = filledCatalogue();
    const GameEntry &game = games[c.index];
    EXPECT_EQ(game.Name, c.gameName);
    EXPECT_EQ(game.ZipFile, c.zipFile);
    EXPECT_EQ(game.ShortName, c.shortName);
    EXPECT_EQ(game.Available, FlagFalse);
    EXPECT_EQ(titledSlots(game), c.titled);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueGames,
    ::testing::Values(
        GameCase{"VirtuaRacing", 0, "Virtua Racing", "vrracin.zip", "vr", 102},
        GameCase{"VirtuaFighter", 1, "Virtua Fighter", "vf.zip", "vf", 1},
        GameCase{"DaytonaUsa", 2, "Daytona USA", "DaytonaUSA_Soundroms.zip", "daytona", 24},
        GameCase{"VirtuaCop", 3, "Virtua Cop", "VirtuaCop.zip", "vcop", 0}),
    [](const auto &info) { return info.param.name; });

struct SlotCase
{
    const char *name;
    int game;
    int slot;
    const char *title;
};

class CatalogueSlots : public ::testing::TestWithParam<SlotCase>
{
};

TEST_P(CatalogueSlots, HoldsTitleExactly)
{
    const SlotCase &c = GetParam();
    EXPECT_EQ(filledCatalogue()[c.game].Songs[c.slot], c.title);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueSlots,
    ::testing::Values(
        SlotCase{"RacingFirstSlot", 0, 0, "Time Bonus"},
        SlotCase{"RacingRangeStart", 0, 15, "Sound"},
        SlotCase{"RacingRangeEnd", 0, 32, "Sound"},
        SlotCase{"RacingTypoKept", 0, 35, "Voice: Your the winner"},
        SlotCase{"RacingGapAfterVoices", 0, 39, ""},
        SlotCase{"RacingCrowd", 0, 42, "Sound: Crowd"},
        SlotCase{"RacingLastVoice", 0, 114, "Voice"},
        SlotCase{"RacingFirstEmptyTail", 0, 115, ""},
        SlotCase{"RacingLastSlot", 0, 126, ""},
        SlotCase{"FighterTheme", 1, 0, "Main theme"},
        SlotCase{"FighterSecondSlot", 1, 1, ""},
        SlotCase{"FighterLeftOverCleared", 1, 100, ""},
        SlotCase{"FighterLastSlot", 1, 126, ""},
        SlotCase{"DaytonaApostrophe", 2, 3, "Let's Go Away"},
        SlotCase{"DaytonaBlueBlueSkies", 2, 8, "Blue Blue Skies"},
        SlotCase{"DaytonaTimeExtendEnd", 2, 21, "Time Extend"},
        SlotCase{"DaytonaAfterTimeExtend", 2, 22, ""},
        SlotCase{"DaytonaBetweenLateTitles", 2, 43, ""},
        SlotCase{"DaytonaGameOverBlueSkies", 2, 44, "Game Over (Blue Skies)"},
        SlotCase{"DaytonaLastSlot", 2, 126, ""},
        SlotCase{"CopFirstSlot", 3, 0, ""},
        SlotCase{"CopLastSlot", 3, 126, ""}),
    [](const auto &info) { return info.param.name; });

TEST(Catalogue, KeepsEveryRepeatedTitleInItsOwnSlot)
{
    const GameTable games = filledCatalogue();
    const GameEntry &racing = games[0];
    EXPECT_EQ(std::count(racing.Songs.begin(), racing.Songs.end(), "Time Bonus"), 15);
}

} // namespace
