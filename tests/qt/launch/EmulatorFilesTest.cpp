#include "TestSupport.h"
#include "platform/qt/launch/EmulatorFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
    QByteArray inProgramFolder(const char *name) const { return QFile::encodeName(m_program.filePath(QLatin1String(name))); }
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

TEST_F(FilesFixture, TheFirstFolderThatHoldsTheEmulatorWins)
{
    ASSERT_TRUE(writeFile(programFolder() + "/m1.exe"));
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    EXPECT_EQ(files().locate("m1.exe"), inProgramFolder("m1.exe"));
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

} // namespace
