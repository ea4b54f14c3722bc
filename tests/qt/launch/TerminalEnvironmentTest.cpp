/*
 * Tests that TerminalEnvironment::ofThisProcess splits the TERMINAL variable into words as a shell
 * would, expanding variables and a leading tilde. When the value would run a command, assign a
 * variable, report an error or leave a quote open, it yields no words instead. Each case sets
 * TERMINAL, snapshots the environment, then reads it and checks that nothing was printed and
 * nothing changed.
 */
#include "platform/qt/launch/TerminalChoice.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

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
    // The snapshot comes after TERMINAL is set, so it differs from the later one only if the read
    // changed something, such as WINEPREFIX being assigned by ${WINEPREFIX=/tmp/other}.
    const QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    ::testing::internal::CaptureStderr();
    const TerminalEnvironment read = TerminalEnvironment::ofThisProcess();

    // Whatever TERMINAL asks, this process is as it was.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(QProcessEnvironment::systemEnvironment().toStringList(), environment);
    EXPECT_EQ(read.terminal, GetParam().terminal);
    EXPECT_EQ(read.terminalWords, GetParam().words);
    // EXPECT failures do not abort the test, so this always runs and later cases start without
    // TERMINAL.
    qunsetenv("TERMINAL");
}

// The expected words for WithVariablesAndAHome rely on CORVALEN_UNSET being unset, so
// ${CORVALEN_UNSET:-Mono} gives Mono.
INSTANTIATE_TEST_SUITE_P(TerminalEnvironment, TerminalWords,
    ::testing::Values(
        WordsCase{"Unset", {}, {}},
        WordsCase{"WithOptions", "kitty --single-instance -o 'font_size=14'",
                  {"kitty", "--single-instance", "-o", "font_size=14"}},
        WordsCase{"QuotedPath", "'/opt/my term/kitty'", {"/opt/my term/kitty"}},
        WordsCase{"ThatWouldRunACommand", "kitty $(touch pwned)", {}},
        WordsCase{"WithVariablesAndAHome", "${HOME}/bin/kitty -o font=${CORVALEN_UNSET:-Mono} ~",
                  {qgetenv("HOME") + "/bin/kitty", "-o", "font=Mono", qgetenv("HOME")}},
        WordsCase{"ThatAssignsAVariable", "kitty ${WINEPREFIX=/tmp/other} $WINEPREFIX", {}},
        WordsCase{"ThatAssignsAVariableOnlyIfUnset", "kitty ${LD_LIBRARY_PATH:=/tmp/other}", {}},
        WordsCase{"ThatAssignsAVariableInADefault", "kitty ${CORVALEN_UNSET:-${WINEPREFIX=/tmp/other}}", {}},
        WordsCase{"ThatReportsAnError", "kitty ${CORVALEN_UNSET?message}", {}},
        WordsCase{"ThatReportsAnErrorIfUnsetOrEmpty", "kitty ${CORVALEN_UNSET:?}", {}},
        WordsCase{"WithAnUnendedQuote", "kitty 'oops", {}}),
    [](const auto &info) { return info.param.name; });

} // namespace
