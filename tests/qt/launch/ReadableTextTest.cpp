#include "platform/qt/launch/ReadableText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// --- The last lines a program wrote -----------------------------------------------

struct LastLinesCase
{
    const char *name;
    QByteArray output;
    std::string shown;
};

class LastLines : public ::testing::TestWithParam<LastLinesCase>
{
};

TEST_P(LastLines, AreShownAsTextThatIsReadWholeAndWraps)
{
    EXPECT_EQ(lastLines(GetParam().output), GetParam().shown);
}

template<std::size_t N>
QByteArray withNulBytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

QByteArray numberedLines(int count)
{
    QByteArray lines;
    for (int i = 1; i <= count; ++i)
        lines += "line " + QByteArray::number(i) + '\n';
    return lines;
}

INSTANTIATE_TEST_SUITE_P(ReadableText, LastLines,
    ::testing::Values(
        LastLinesCase{"Nothing", "", ""},
        LastLinesCase{"ShortLinesAsTheyAre", "xterm: cannot open display\nbye\n", "xterm: cannot open display\rbye"},
        LastLinesCase{"OnlyTheLastFive", numberedLines(8), "line 4\rline 5\rline 6\rline 7\rline 8"},
        LastLinesCase{"BlankLinesLeftOut", "one\n\n   \n\x01\ntwo\n\n", "one\rtwo"},
        LastLinesCase{"NulBytesDropped", withNulBytes("cannot\0 open\0\0 display"), "cannot open display"},
        LastLinesCase{"ControlCharactersDropped", "\x07" "alarm\x7f \x01" "done\xc2\x85\x1b", "alarm done"},
        LastLinesCase{"ColourCodesDropped", "\x1b[1;31merror:\x1b[0m no display", "error: no display"},
        LastLinesCase{"TitleSequenceDroppedWhole", "\x1b]0;HIJACKED TITLE\x07" "fterm: no display\x1b]2;T\x1b\\",
                      "fterm: no display"},
        LastLinesCase{"UnendedTitleSequenceEndsWithItsLine", "\x1b]0;HIJACKED\nfterm: no display", "fterm: no display"},
        LastLinesCase{"EightBitColourCodesDroppedWithTheirParameters", "\xc2\x9b" "1;31merror:\xc2\x9b" "0m no display",
                      "error: no display"},
        LastLinesCase{"OtherEscapesDropped", "\x1b(Bfterm:\x1b" "7 no display\x1b[", "fterm: no display"},
        LastLinesCase{"TabsBecomeSpaces", "option\t-T\tunknown", "option -T unknown"},
        LastLinesCase{"CarriageReturnsStartALine", "10%\r55%\r100%\r\nfailed\r\n", "10%\r55%\r100%\rfailed"},
        LastLinesCase{"VerticalTabsFormFeedsAndNextLinesStartALine", "one\x0btwo\x0cthree\xc2\x85" "four",
                      "one\rtwo\rthree\rfour"},
        // As many as the box would show one above the other, beyond the screen.
        LastLinesCase{"LineSeparatorsStartALine", "a" + QByteArray("\xe2\x80\xa8").repeated(500) + "b\xe2\x80\xa9" "c",
                      "a\rb\rc"},
        // A right-to-left override would show "gnp.exe" as "exe.png".
        LastLinesCase{"MarksOfDirectionDropped",
                      "cannot open \xe2\x80\xae" "gnp.exe \xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8f\xd8\x9c" "end",
                      "cannot open gnp.exe x end"},
        LastLinesCase{"FormatCharactersBeyondTheFirstPlaneDropped", "flag\xf3\xa0\x80\x81 \xf0\x9d\x85\xb3" "beam",
                      "flag beam"},
        LastLinesCase{"OtherScriptsKept", "\xc3\xa9" "cran \xe6\xb3\xa2", "\xc3\xa9" "cran \xe6\xb3\xa2"},
        LastLinesCase{"BytesThatAreNotUtf8Escaped", "caf\xe9 \xff", "caf\\xe9 \\xff"},
        // Each line as shownLine shows it.
        LastLinesCase{"LongWordBroken", QByteArray(70, 'x'), std::string(60, 'x') + '\r' + std::string(10, 'x')}),
    [](const auto &info) { return info.param.name; });

} // namespace
