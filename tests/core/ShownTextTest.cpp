#include "launcher/ShownText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string X60(60, 'x');

template<typename Text>
Text repeated(const Text &text, int count)
{
    Text all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// --- Names of files and folders ---------------------------------------------------------

struct NameCase
{
    const char *name;
    std::string bytes;
    std::string shown;
};

class Names : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(Names, AreShownWholeAndAsTheyAre)
{
    EXPECT_EQ(readableName(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(ShownText, Names,
    ::testing::Values(
        NameCase{"Plain", "/home/user/m1", "/home/user/m1"},
        NameCase{"OtherScripts", "/roms/\xc3\xa9t\xc3\xa9 \xe6\xb3\xa2", "/roms/\xc3\xa9t\xc3\xa9 \xe6\xb3\xa2"},
        // As unzip leaves the names of a Windows archive.
        NameCase{"NotUtf8", "/roms/M\xfasica \x81", "/roms/M\\xfasica \\x81"},
        NameCase{"CutShort", "/roms/\xe6\xb3", "/roms/\\xe6\\xb3"},
        NameCase{"OverlongForm", "/roms/\xc0\xaf", "/roms/\\xc0\\xaf"},
        NameCase{"Surrogate", "/roms/\xed\xa0\x80", "/roms/\\xed\\xa0\\x80"},
        NameCase{"ReplacementCharacter", "/roms/\xef\xbf\xbd", "/roms/\\xef\\xbf\\xbd"},
        NameCase{"LineBreaks", "/roms/a\nb\rc\xe2\x80\xa8" "d", "/roms/a\\u000ab\\u000dc\\u2028d"},
        NameCase{"MarkOfDirection", "/roms/\xe2\x80\xae" "gnp.exe", "/roms/\\u202egnp.exe"},
        // A tag character and a musical format character, each a pair of
        // UTF-16 units.
        NameCase{"FormatCharactersBeyondTheFirstPlane", "/roms/a\xf3\xa0\x80\x81" "b\xf0\x9d\x85\xb3",
                 "/roms/a\\U000e0001b\\U0001d173"},
        NameCase{"CharactersBeyondTheFirstPlane", "/roms/\xf0\x9f\x8e\xb5", "/roms/\xf0\x9f\x8e\xb5"},
        NameCase{"LongWordBroken", "/roms/" + std::string(70, 'x'),
                 "/roms/" + std::string(54, 'x') + '\r' + std::string(16, 'x')},
        NameCase{"LongNameCutKeepingItsStartAndItsEnd", "/a " + std::string(300, 'a') + " b/" + std::string(300, 'b'),
                 "/a " + std::string(56, 'a') + "\xe2\x80\xa6" "bbb\r" + std::string(57, 'b')},
        // Each counts as one character, in the cut and in the breaks.
        NameCase{"LongNameCutByCodePoint", repeated(std::string("\xf0\x9f\x8e\xb5"), 200),
                 repeated(std::string("\xf0\x9f\x8e\xb5"), 59) + "\xe2\x80\xa6\r" + repeated(std::string("\xf0\x9f\x8e\xb5"), 60)},
        NameCase{"EscapeNeverSplitByABreak", std::string(59, 'x') + "\xe2\x80\xae" "gnp",
                 std::string(59, 'x') + "\\u202e\rgnp"},
        NameCase{"EscapedByteNeverSplitByTheCut", std::string(58, 'x') + "\xff" + std::string(100, 'y'),
                 std::string(58, 'x') + "\\xff\xe2\x80\xa6\r" + std::string(60, 'y')},
        NameCase{"EscapesNeverSplitByTheCut", std::string(200, '\x01'),
                 repeated(std::string("\\u0001"), 59) + "\xe2\x80\xa6\r" + repeated(std::string("\\u0001"), 60)}),
    [](const auto &info) { return info.param.name; });

// --- Lines that a program wrote ----------------------------------------------------------

struct LineCase
{
    const char *name;
    std::u32string line;
    std::string shown;
};

class Lines : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(Lines, AreCutAndBrokenToFitTheBox)
{
    EXPECT_EQ(shownLine(GetParam().line), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(ShownText, Lines,
    ::testing::Values(
        LineCase{"Short", U"fterm: cannot open display", "fterm: cannot open display"},
        LineCase{"LongLineCut", repeated(std::u32string(U"word "), 600), repeated(std::string("word "), 40).substr(0, 199) + "\xe2\x80\xa6"},
        LineCase{"LongWordBroken", std::u32string(3000, U'x'),
                 X60 + '\r' + X60 + '\r' + X60 + '\r' + std::string(19, 'x') + "\xe2\x80\xa6"},
        // As decodedText shows a byte that is not UTF-8.
        LineCase{"EscapedByteNeverSplit", std::u32string(198, U'x') + U"\\xffyy",
                 X60 + '\r' + X60 + '\r' + X60 + '\r' + std::string(18, 'x') + "\\xff\xe2\x80\xa6"}),
    [](const auto &info) { return info.param.name; });

} // namespace
