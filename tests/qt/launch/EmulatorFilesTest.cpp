#include "TestSupport.h"
#include "platform/qt/launch/DesktopServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A Linux build of M1: it records how it was started beside itself.
const QByteArray LinuxBuild = R"(#!/bin/sh
{ printf '%s\n' "$0" "$@"; pwd; } > "${0%/*}/record.part" && /bin/mv "${0%/*}/record.part" "${0%/*}/record"
)";
// A Windows build as far as its header tells.
const QByteArray WindowsBuild = "MZ\x90\x00";

// Two search folders, "first" and "second", each holding the files a case
// names: "first/m1" an executable Linux build, "first/m1:plain" one without
// execute permission, "first/m1:windows" a Windows build, "first/m1/" a
// folder; any other name a file.
class EmulatorFilesFixture : public ::testing::Test
{
protected:
    void make(const QStringList &files)
    {
        ASSERT_TRUE(m_root.isValid());
        for (const QString &folder : {QStringLiteral("first"), QStringLiteral("second")})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(folder));
        for (const QString &file : files) {
            const QString path = m_root.filePath(file.section(u':', 0, 0));
            const QString kind = file.section(u':', 1);
            if (path.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(path));
            else if (kind == QLatin1String("plain"))
                ASSERT_TRUE(writeFile(path, LinuxBuild));
            else if (path.endsWith(QLatin1String("/m1")) || path.endsWith(QLatin1String("/m1.exe")))
                ASSERT_TRUE(writeExecutable(path, kind == QLatin1String("windows") ? WindowsBuild : LinuxBuild));
            else
                ASSERT_TRUE(writeFile(path));
        }
    }

    QStringList folders() const { return {m_root.filePath(QStringLiteral("first")), m_root.filePath(QStringLiteral("second"))}; }

    QTemporaryDir m_root;
};

// --- Which file is M1 -----------------------------------------------------------------

struct SearchCase
{
    const char *name;
    QStringList files;
    const char *found;  // the file found, below the test's folder; empty: none
};

class EmulatorSearch : public EmulatorFilesFixture, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(EmulatorSearch, FindsALinuxBuildByItsPlainNameWhereNoM1ExeStandsBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(make(GetParam().files));
    const QString found = EmulatorFiles(folders()).locate(QStringLiteral("m1.exe"));
    EXPECT_EQ(found, *GetParam().found ? m_root.filePath(QString::fromUtf8(GetParam().found)) : QString());
}

INSTANTIATE_TEST_SUITE_P(EmulatorFiles, EmulatorSearch,
    ::testing::Values(
        SearchCase{"LinuxBuildAlone", {"second/m1"}, "second/m1"},
        SearchCase{"WindowsNameWinsInOneFolder", {"first/m1", "first/m1.exe"}, "first/m1.exe"},
        SearchCase{"FolderOrderWinsOverTheName", {"first/m1", "second/m1.exe"}, "first/m1"},
        SearchCase{"WindowsNameInTheFirstFolder", {"first/m1.exe", "second/m1"}, "first/m1.exe"},
        SearchCase{"NotExecutableIsPassedOver", {"first/m1:plain", "second/m1"}, "second/m1"},
        SearchCase{"NotExecutableAlone", {"first/m1:plain"}, ""},
        SearchCase{"FolderNamedM1", {"first/m1/"}, ""},
        SearchCase{"M1ExeIsAFolder", {"first/m1.exe/", "first/m1"}, "first/m1"},
        SearchCase{"OtherLetterCase", {"first/M1"}, ""}),
    [](const auto &info) { return info.param.name; });

// --- Whether M1 needs libz.dll ------------------------------------------------------------

struct LibraryCase
{
    const char *name;
    QStringList files;
    bool found;  // whether the probe for libz.dll succeeds
};

class WindowsLibrary : public EmulatorFilesFixture, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(WindowsLibrary, IsAskedForOnlyBesideAWindowsBuild)
{
    ASSERT_NO_FATAL_FAILURE(make(GetParam().files));
    OfStruct buffer;
    EXPECT_EQ(DesktopServices(folders()).ProbeFile("libz.dll", buffer, OfExist) >= 0, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(EmulatorFiles, WindowsLibrary,
    ::testing::Values(
        LibraryCase{"LinuxBuild", {"first/m1"}, true},
        LibraryCase{"LinuxBuildCalledM1Exe", {"first/m1.exe"}, true},
        LibraryCase{"WindowsBuild", {"first/m1.exe:windows"}, false},
        LibraryCase{"WindowsBuildWithIt", {"first/m1.exe:windows", "first/libz.dll"}, true},
        LibraryCase{"WindowsBuildCalledM1", {"first/m1:windows"}, false},
        LibraryCase{"WindowsBuildWithItInAnotherFolder", {"first/m1.exe:windows", "second/libz.dll"}, false},
        LibraryCase{"NoEmulator", {"first/libz.dll"}, false}),
    [](const auto &info) { return info.param.name; });

// --- Starting M1 by the name found --------------------------------------------------------

// A terminal with no window: it records the title it is given, then runs
// what follows -e.
const QByteArray StandInTerminal = R"(#!/bin/sh
printf '%s' "$2" > "${0%/*}/title"
shift 3
exec "$@"
)";

struct StartCase
{
    const char *name;
    QStringList files;
    const char *started;  // the file that ran, below the test's folder; empty: none
    const char *said;     // the title of its window, or what was said instead
};

class Start : public EmulatorFilesFixture, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(Start, RunsTheFileFoundInItsFolderAndNamesIt)
{
    const StartCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(make(c.files));
    const QString terminal = m_root.filePath(QStringLiteral("x-terminal-emulator"));
    ASSERT_TRUE(writeExecutable(terminal, StandInTerminal));
    // No wine on the PATH.
    const EnvironmentChange path({{"PATH", "/nonexistent"}});
    DesktopServices services(folders(), TerminalChoice({.terminal = terminal}));
    const StartResult result = services.StartProgram("m1.exe 2 9", SwShowNormal);

    if (!*c.started) {
        EXPECT_FALSE(result.started);
        EXPECT_THAT(result.problem, ::testing::HasSubstr(c.said));
        return;
    }
    ASSERT_TRUE(result.started) << result.problem;
    const QString started = m_root.filePath(QString::fromUtf8(c.started));
    const QString record = QFileInfo(started).dir().filePath(QStringLiteral("record"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts),
              QStringList({started, "2", "9", QFileInfo(started).path()}));
    QFile title(m_root.filePath(QStringLiteral("title")));
    ASSERT_TRUE(title.open(QIODevice::ReadOnly));
    EXPECT_EQ(title.readAll(), c.said);
    EXPECT_TRUE(allChildrenReaped()) << childStates().constData();
}

INSTANTIATE_TEST_SUITE_P(EmulatorFiles, Start,
    ::testing::Values(
        StartCase{"LinuxBuild", {"second/m1"}, "second/m1", "m1 2 9"},
        StartCase{"WindowsNameBesideIt", {"first/m1.exe", "first/m1"}, "first/m1.exe", "m1.exe 2 9"},
        StartCase{"WindowsBuildCalledM1WithoutWine", {"first/m1:windows"}, "",
                  "\r\rm1 is a Windows program, and Wine is not installed to run it."}),
    [](const auto &info) { return info.param.name; });

} // namespace
