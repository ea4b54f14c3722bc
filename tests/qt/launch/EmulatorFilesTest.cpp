#include "TestSupport.h"
#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/launch/EmulatorFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace {

// Two search folders, as the launcher's own folder and the working directory.
class FilesFixture : public ::testing::Test
{
protected:
    QString programFolder() const { return m_program.path(); }
    QString workingFolder() const { return m_working.path(); }
    QByteArray inWorkingFolder(const char *name) const { return QFile::encodeName(m_working.filePath(QLatin1String(name))); }

    EmulatorFiles files() const
    {
        return EmulatorFiles({QFile::encodeName(programFolder()), QFile::encodeName(workingFolder())});
    }

    QTemporaryDir m_program;
    QTemporaryDir m_working;
};

struct FileCase
{
    const char *name;
    const char *file;  // the emulator, or a file that the emulator reads beside it
    std::function<void(const QString &path)> make;  // makes the file at that path, or not
    bool found;
};

void makeFile(const QString &path)
{
    ASSERT_TRUE(writeFile(path));
}

void makeFolder(const QString &path)
{
    ASSERT_TRUE(QDir().mkdir(path));
}

void makeDanglingLink(const QString &path)
{
    ASSERT_TRUE(QFile::link(path + ".gone", path));
}

void makeInOtherLetterCase(const QString &path)
{
    const QFileInfo file(path);
    ASSERT_TRUE(writeFile(file.dir().filePath(file.fileName().toUpper())));
}

class Found : public FilesFixture, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(Found, AreOnlyReadableRegularFiles)
{
    const FileCase &c = GetParam();
    const QByteArray file = c.file;
    if (file != "m1.exe") {
        ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    }
    ASSERT_NO_FATAL_FAILURE(c.make(workingFolder() + "/" + QString::fromLatin1(c.file)));

    const QByteArray path = file == "m1.exe" ? files().locate(file) : files().locateBesideEmulator(file);
    EXPECT_EQ(path, c.found ? inWorkingFolder(c.file) : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(EmulatorFiles, Found,
    ::testing::Values(
        FileCase{"RegularFile", "m1.exe", makeFile, true},
        FileCase{"EmptyFile", "m1.exe", [](const QString &path) { ASSERT_TRUE(writeFile(path, {})); }, true},
        FileCase{"LinkToFile", "m1.exe",
                 [](const QString &path) {
                     ASSERT_TRUE(writeFile(path + ".real"));
                     ASSERT_TRUE(QFile::link(path + ".real", path));
                 },
                 true},
        FileCase{"Missing", "m1.exe", [](const QString &) {}, false},
        FileCase{"Folder", "m1.exe", makeFolder, false},
        FileCase{"DanglingLink", "m1.exe", makeDanglingLink, false},
        FileCase{"OtherLetterCase", "m1.exe", makeInOtherLetterCase, false},
        FileCase{"ArchiveBesideTheEmulator", "vf.zip", makeFile, true},
        FileCase{"ArchiveIsAFolder", "vf.zip", makeFolder, false},
        FileCase{"ArchiveIsADanglingLink", "vf.zip", makeDanglingLink, false},
        FileCase{"ArchiveInOtherLetterCase", "vf.zip", makeInOtherLetterCase, false}),
    [](const auto &info) { return info.param.name; });

// An unreadable emulator is passed over for the next one in the search; an
// unreadable file beside it counts as missing.
TEST_F(FilesFixture, UnreadableFilesAreNotFound)
{
    if (readsEveryFile()) {
        EXPECT_TRUE(rerunBoundByFilePermissions());
        return;
    }
    ASSERT_TRUE(writeFile(programFolder() + "/m1.exe", "x", QFileDevice::WriteOwner));
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip", "x", QFileDevice::WriteOwner));
    EXPECT_EQ(files().locate("m1.exe"), inWorkingFolder("m1.exe"));
    EXPECT_EQ(files().locateBesideEmulator("vf.zip"), QByteArray());
}

// The emulator reads its library and archives in its own folder: a copy
// earlier in the search does not count.
TEST_F(FilesFixture, EveryOtherFileIsFoundBesideTheEmulatorOnly)
{
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    ASSERT_TRUE(writeFile(programFolder() + "/libz.dll"));
    ASSERT_TRUE(writeFile(programFolder() + "/vf.zip"));
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip"));
    EXPECT_EQ(files().locateBesideEmulator("libz.dll"), QByteArray());
    EXPECT_EQ(files().locateBesideEmulator("vf.zip"), inWorkingFolder("vf.zip"));
}

TEST_F(FilesFixture, NothingElseIsFoundWithoutTheEmulator)
{
    ASSERT_TRUE(writeFile(programFolder() + "/libz.dll"));
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip"));
    EXPECT_EQ(files().locateBesideEmulator("libz.dll"), QByteArray());
    EXPECT_EQ(files().locateBesideEmulator("vf.zip"), QByteArray());
}

TEST_F(FilesFixture, AFolderOfTheNameIsToldApart)
{
    ASSERT_TRUE(QDir(workingFolder()).mkdir(QStringLiteral("m1.exe")));
    EXPECT_TRUE(files().isFolderInSearchPath("m1.exe"));
    EXPECT_FALSE(files().isFolderInSearchPath("vf.zip"));
}

// As unzip leaves the names of a Windows archive: Qt would decode such a name
// into one that names no folder.
TEST_F(FilesFixture, AFolderWhoseNameIsNotUtf8HoldsTheFilesLikeAnyOther)
{
    const QByteArray folder = inWorkingFolder("M\xfasica \x81\xff");
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    for (const char *name : {"/m1.exe", "/vf.zip"})
        std::filesystem::copy_file(M1_STANDIN, (folder + name).toStdString());
    const EmulatorFiles files({folder});
    EXPECT_EQ(files.locate("m1.exe"), folder + "/m1.exe");
    EXPECT_EQ(files.locateBesideEmulator("vf.zip"), folder + "/vf.zip");
    EXPECT_EQ(EmulatorFiles::folderOf(files.locate("m1.exe")), folder);
}

TEST_F(FilesFixture, LooksWithoutLeavingADescriptorOpen)
{
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    ASSERT_TRUE(QDir(workingFolder()).mkdir(QStringLiteral("vf.zip")));
    const int before = openDescriptors();
    for (int i = 0; i < 100; ++i) {
        files().locate("m1.exe");
        files().locateBesideEmulator("vf.zip");
        files().locateBesideEmulator("VirtuaCop.zip");
    }
    EXPECT_EQ(openDescriptors(), before);
}

// --- The folders searched by default ----------------------------------------------

struct DataFolderCase
{
    const char *name;
    const char *dataHome;  // XDG_DATA_HOME, or unset
    const char *dataDirs;  // XDG_DATA_DIRS, or unset
    QByteArrayList expected;  // after the launcher's folder and the working directory
};

class DefaultSearchFolders : public ::testing::TestWithParam<DataFolderCase>
{
};

TEST_P(DefaultSearchFolders, AreTheLaunchersTheWorkingOnesThenCorvalenInEachDataFolder)
{
    const DataFolderCase &c = GetParam();
    const EnvironmentChange environment{{"HOME", "/home/user"}, {"XDG_DATA_HOME", c.dataHome}, {"XDG_DATA_DIRS", c.dataDirs}};
    EXPECT_EQ(EmulatorFiles::defaultSearchFolders(),
              QByteArrayList({QFile::encodeName(QCoreApplication::applicationDirPath()),
                              QFile::encodeName(QDir::currentPath())})
                  + c.expected);
}

INSTANTIATE_TEST_SUITE_P(EmulatorFiles, DefaultSearchFolders,
    ::testing::Values(
        DataFolderCase{"Unset", nullptr, nullptr,
                       {"/home/user/.local/share/corvalen", "/usr/local/share/corvalen", "/usr/share/corvalen"}},
        DataFolderCase{"Empty", "", "",
                       {"/home/user/.local/share/corvalen", "/usr/local/share/corvalen", "/usr/share/corvalen"}},
        DataFolderCase{"Set", "/data/home", "/opt/share:/usr/share",
                       {"/data/home/corvalen", "/opt/share/corvalen", "/usr/share/corvalen"}},
        DataFolderCase{"RelativeOnesIgnored", "data/home", "share::/usr/share/:relative",
                       {"/home/user/.local/share/corvalen", "/usr/share/corvalen"}}),
    [](const auto &info) { return info.param.name; });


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

    QByteArrayList folders() const
    {
        return {QFile::encodeName(m_root.filePath(QStringLiteral("first"))),
                QFile::encodeName(m_root.filePath(QStringLiteral("second")))};
    }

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
    const QByteArray found = EmulatorFiles(folders()).locate("m1.exe");
    EXPECT_EQ(found, *GetParam().found ? QFile::encodeName(m_root.filePath(QString::fromUtf8(GetParam().found))) : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(EmulatorFiles, EmulatorSearch,
    ::testing::Values(
        SearchCase{"FirstFolderWins", {"first/m1.exe", "second/m1.exe"}, "first/m1.exe"},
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
    EXPECT_EQ(DesktopServices(folders(), TerminalChoice({}, lookUpProgram)).ProbeFile("libz.dll", buffer, OfExist) >= 0, GetParam().found);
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
    DesktopServices services(folders(), usersTerminal(QFile::encodeName(terminal)));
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
