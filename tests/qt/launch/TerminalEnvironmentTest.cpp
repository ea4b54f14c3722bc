// TERMINAL read as the launcher reads it, in main, in a program that, like
// the launcher's main at that point, runs no thread but its own: this one has
// no QApplication.
#include "platform/qt/launch/TerminalChoice.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct WordsCase
{
    const char *name;
    QByteArray terminal;
    QByteArrayList words;  // none: it cannot be read
};

class TerminalWords : public ::testing::TestWithParam<WordsCase>
{
};

TEST_P(TerminalWords, AreReadAsAShellReadsThemAndChangeNothingOfThisProcess)
{
    // Unset, as the variables that TERMINAL assigns below are.
    qunsetenv("WINEPREFIX");
    qunsetenv("LD_LIBRARY_PATH");
    qputenv("TERMINAL", GetParam().terminal);
    const QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    ::testing::internal::CaptureStderr();
    const TerminalEnvironment read = TerminalEnvironment::ofThisProcess();

    // Whatever TERMINAL asks, this process is as it was.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(QProcessEnvironment::systemEnvironment().toStringList(), environment);
    EXPECT_EQ(read.terminal, GetParam().terminal);
    EXPECT_EQ(read.terminalWords, GetParam().words);
    qunsetenv("TERMINAL");
}

INSTANTIATE_TEST_SUITE_P(TerminalEnvironment, TerminalWords,
    ::testing::Values(
        WordsCase{"Unset", {}, {}},
        WordsCase{"WithOptions", "kitty --single-instance -o 'font_size=14'",
                  {"kitty", "--single-instance", "-o", "font_size=14"}},
        WordsCase{"QuotedPath", "'/opt/my term/kitty'", {"/opt/my term/kitty"}},
        WordsCase{"ThatWouldRunACommand", "kitty $(touch pwned)", {}},
        WordsCase{"ThatAssignsAVariableAssignsItsOwn", "kitty ${WINEPREFIX=/tmp/other} $WINEPREFIX",
                  {"kitty", "/tmp/other", "/tmp/other"}},
        WordsCase{"ThatAssignsAVariableOnlyIfUnsetAssignsItsOwn", "kitty ${LD_LIBRARY_PATH:=/tmp/other}",
                  {"kitty", "/tmp/other"}},
        WordsCase{"ThatReportsAnError", "kitty ${CORVALEN_UNSET?message}", {}},
        WordsCase{"WithAnUnendedQuote", "kitty 'oops", {}}),
    [](const auto &info) { return info.param.name; });

TEST(TerminalEnvironmentDeathTest, ReadWithAThreadRunningStopsTheProgram)
{
    EXPECT_DEATH(
        {
            std::promise<void> never;
            const std::thread waiting([ended = never.get_future()] { ended.wait(); });
            TerminalEnvironment::ofThisProcess();
        },
        "TERMINAL is read before any thread starts, and 2 threads are running");
}

} // namespace
