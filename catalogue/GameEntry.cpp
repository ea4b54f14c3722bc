#include "GameEntry.h"

namespace {

// Titles the same text into every slot from first to last, both included.
void title(GameEntry &game, int first, int last, const char *text)
{
    for (int slot = first; slot <= last; ++slot)
        game.Songs[slot] = text;
}

void title(GameEntry &game, int slot, const char *text)
{
    title(game, slot, slot, text);
}

void fillVirtuaRacing(GameEntry &game)
{
    game.Name = "Virtua Racing";
    game.ZipFile = "vrracin.zip";
    game.ShortName = "vr";
    title(game, 0, "Time Bonus");
    title(game, 1, "Game Over");
    title(game, 2, 3, "Time Bonus");
    title(game, 4, "Goal");
    title(game, 5, "Waiting for Entry");
    title(game, 6, "Time Bonus");
    title(game, 7, "Finish");
    title(game, 8, 9, "Time Bonus");
    title(game, 10, "Enter name");
    title(game, 11, "Finish");
    title(game, 12, 14, "Time Bonus");
    title(game, 15, 32, "Sound");
    title(game, 33, "Voice: Hurry up!");
    title(game, 34, "Voice: Good luck!");
    title(game, 35, "Voice: Your the winner");
    title(game, 36, "Voice: Goal");
    title(game, 37, "Voice: Final Lap");
    title(game, 38, "Voice: Congratulations");
    title(game, 42, "Sound: Crowd");
    title(game, 48, 62, "Sound");
    title(game, 66, "Time Bonus");
    title(game, 67, 76, "Sound effect/voice");
    title(game, 77, "Time Bonus");
    title(game, 78, "Voice");
    title(game, 79, "Time Bonus");
    title(game, 80, "Voice: 3");
    title(game, 81, "Voice: 2");
    title(game, 82, "Voice: 1");
    title(game, 83, "Voice: Go");
    title(game, 84, "Time Bonus");
    title(game, 85, 94, "Voice");
    title(game, 95, 96, "Time Bonus");
    title(game, 99, 114, "Voice");
}

void fillVirtuaFighter(GameEntry &game)
{
    game.Name = "Virtua Fighter";
    game.ZipFile = "vf.zip";
    game.ShortName = "vf";
    title(game, 0, "Main theme");
}

void fillDaytonaUsa(GameEntry &game)
{
    game.Name = "Daytona USA";
    game.ZipFile = "DaytonaUSA_Soundroms.zip";
    game.ShortName = "daytona";
    title(game, 0, "Select A Car");
    title(game, 1, "Game Over");
    title(game, 2, "Daytona Attract");
    title(game, 3, "Let's Go Away");
    title(game, 4, "Name Entry");
    title(game, 5, "Finish");
    title(game, 6, "Rolling Start");
    title(game, 7, "Daytona");
    title(game, 8, "Blue Blue Skies");
    title(game, 9, "Blue Skies (vocal)");
    title(game, 10, "Daytona (Credit mode)");
    title(game, 11, "Blue Blue Skies 1");
    title(game, 12, "Blue Blue Skies 2");
    title(game, 13, "Doop De Doop");
    title(game, 14, 21, "Time Extend");
    title(game, 42, "Waiting for Entry");
    title(game, 44, "Game Over (Blue Skies)");
}

void fillVirtuaCop(GameEntry &game)
{
    game.Name = "Virtua Cop";
    game.ZipFile = "VirtuaCop.zip";
    game.ShortName = "vcop";
}

} // namespace

void FillCatalogue(GameTable &games)
{
    // Start from blank entries so that every untitled slot is empty and
    // every archive counts as missing until it has been probed.
    games = GameTable{};
    fillVirtuaRacing(games[0]);
    fillVirtuaFighter(games[1]);
    fillDaytonaUsa(games[2]);
    fillVirtuaCop(games[3]);
}
