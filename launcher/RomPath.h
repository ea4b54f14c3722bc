#pragma once

#include <optional>
#include <string>
#include <vector>

// The file beside M1 that names its ROM path.
inline constexpr char RomPathFileName[] = "m1.ini";

// The folders, as m1.ini writes them, in which an M1 with a game database
// (m1.xml) looks for a game's archive, in the order it tries them. Given the
// bytes of its m1.ini, or nothing when it has none: without one the folder is
// "roms"; with one, each line of its [ROMPATH] section (the name in brackets,
// in any letter case) is a folder, up to a blank line or one that begins with
// ';'. An m1.ini without that section names no folder. A folder may be
// relative to M1's folder or absolute; line ends may be CR LF.
std::vector<std::string> RomPathFolders(const std::optional<std::string> &iniText);
