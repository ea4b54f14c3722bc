#include "launcher/RomPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct RomPathCase
{
    const char *name;
    std::optional<std::string> ini;  // the text of m1.ini, or none
    std::vector<std::string> folders;
};

class RomPath : public ::testing::TestWithParam<RomPathCase>
{
};

TEST_P(RomPath, IsTheFoldersOfM1IniAsWrittenInOrder)
{
    EXPECT_EQ(RomPathFolders(GetParam().ini), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(RomPath, RomPath,
    ::testing::Values(
        RomPathCase{"NoM1Ini", std::nullopt, {"roms"}},
        RomPathCase{"RelativeFolder", "[ROMPATH]\nsound\n", {"sound"}},
        RomPathCase{"AbsoluteFolder", "[ROMPATH]\n/home/user/m1 roms\n", {"/home/user/m1 roms"}},
        RomPathCase{"TwoFoldersInOrder", "[ROMPATH]\nroms\n/srv/archives\n", {"roms", "/srv/archives"}},
        RomPathCase{"LastLineWithoutLineEnd", "[ROMPATH]\nroms", {"roms"}},
        RomPathCase{"CommentEndsTheSection", "[ROMPATH]\nroms\n; elsewhere\nold\n", {"roms"}},
        RomPathCase{"BlankLineEndsTheSection", "[ROMPATH]\nroms\n\nold\n", {"roms"}},
        RomPathCase{"SectionAfterOthers", "[WAVPATH]\nwaves\n\n[ROMPATH]\nroms\n", {"roms"}},
        RomPathCase{"NoRomPathSection", "[WAVPATH]\nwaves\n", {}},
        RomPathCase{"EmptyM1Ini", "", {}},
        RomPathCase{"SectionNameInAnyCase", "[RomPath]\nroms\n", {"roms"}},
        RomPathCase{"SectionNameInLowerCase", "[rompath]\nroms\n", {"roms"}},
        RomPathCase{"EmptySection", "[ROMPATH]\n\nroms\n", {}},
        RomPathCase{"CrLfLineEnds", "[ROMPATH]\r\nroms\r\nC:\\M1\\more\r\n\r\nold\r\n", {"roms", "C:\\M1\\more"}},
        RomPathCase{"SpacesKeptAsWritten", "[ROMPATH]\n my roms \n", {" my roms "}},
        RomPathCase{"NameWithinALineIsNoSection", "; [ROMPATH]\nroms\n", {}}),
    [](const auto &info) { return info.param.name; });

} // namespace
