#pragma once

#include <array>
#include <cstdint>
#include <string>

// A 16-bit boolean as the launcher stores its flags: true is -1, false is 0,
// and any non-zero value reads as true.
using Flag = std::int16_t;
inline constexpr Flag FlagTrue = -1;
inline constexpr Flag FlagFalse = 0;

inline constexpr int GameCount = 4;
inline constexpr int SongSlotCount = 127;

// One game the emulator can play. Texts are UTF-8.
struct GameEntry
{
    std::string Name;     // shown in the game list and in the missing-archive message
    std::string ZipFile;  // bare file name of the game's sound-ROM archive, for an M1 without m1.xml
    std::string ShortName;  // the game's name for an M1 with m1.xml, which reads its archive as ShortName.zip
    Flag Available = FlagFalse;
    std::array<std::string, SongSlotCount> Songs;  // slot i is song number i + 1; untitled slots are empty
};

using GameTable = std::array<GameEntry, GameCount>;

// Writes the built-in names, archive names, short names and song titles into every entry,
// leaving untitled slots empty and every Available flag false.
void FillCatalogue(GameTable &games);
