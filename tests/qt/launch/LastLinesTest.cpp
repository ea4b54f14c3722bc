#include "platform/qt/launch/LastLines.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct LastLinesCase
{
    const char *name;
    QByteArray output;
    QString shown;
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

QByteArray words(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "word ";
    return text;
}

const QString X60(60, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(TerminalOutput, LastLines,
    ::testing::Values(
        LastLinesCase{"Nothing", "", ""},
        LastLinesCase{"ShortLinesAsTheyAre", "xterm: cannot open display\nbye\n", "xterm: cannot open display\nbye"},
        LastLinesCase{"OnlyTheLastFive", numberedLines(8), "line 4\nline 5\nline 6\nline 7\nline 8"},
        LastLinesCase{"BlankLinesLeftOut", "one\n\n   \n\x01\ntwo\n\n", "one\ntwo"},
        LastLinesCase{"NulBytesDropped", withNulBytes("cannot\0 open\0\0 display"), "cannot open display"},
        LastLinesCase{"ControlCharactersDropped", "\x07" "alarm\x7f \x1b" "done\xc2\x85", "alarm done"},
        LastLinesCase{"ColourCodesDropped", "\x1b[1;31merror:\x1b[0m no display", "error: no display"},
        LastLinesCase{"TabsBecomeSpaces", "option\t-T\tunknown", "option -T unknown"},
        LastLinesCase{"CarriageReturnsStartALine", "10%\r55%\r100%\r\nfailed\r\n", "10%\n55%\n100%\nfailed"},
        LastLinesCase{"OtherScriptsKept", "\xc3\xa9" "cran \xe6\xb3\xa2", QStringLiteral("\u00e9cran \u6ce2")},
        LastLinesCase{"LongLineCut", words(600), QString::fromLatin1(words(40)).left(199) + QChar(0x2026)},
        LastLinesCase{"LongWordBroken", QByteArray(3000, 'x'),
                      X60 + '\n' + X60 + '\n' + X60 + '\n' + QString(19, QLatin1Char('x')) + QChar(0x2026)}),
    [](const auto &info) { return info.param.name; });

} // namespace
