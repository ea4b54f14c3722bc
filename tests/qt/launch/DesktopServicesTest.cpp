#include "TestSupport.h"
#include "platform/qt/launch/DesktopServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// Two search folders, as the launcher's own folder and the working directory.
class ProbeFixture : public ::testing::Test
{
protected:
    QString programFolder() const { return m_program.path(); }
    QString workingFolder() const { return m_working.path(); }

    int probe(const std::string &name, OfStruct &buffer)
    {
        DesktopServices services({programFolder(), workingFolder()});
        return services.ProbeFile(name, buffer, OfExist);
    }

    QTemporaryDir m_program;
    QTemporaryDir m_working;
};

// --- File probe ---------------------------------------------------------------

struct ProbeCase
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

class Probe : public ProbeFixture, public ::testing::WithParamInterface<ProbeCase>
{
};

TEST_P(Probe, FindsOnlyReadableRegularFiles)
{
    const ProbeCase &c = GetParam();
    const std::string file = c.file;
    if (file != "m1.exe") {
        ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    }
    ASSERT_NO_FATAL_FAILURE(c.make(workingFolder() + "/" + QString::fromLatin1(c.file)));

    OfStruct buffer;
    const int result = probe(file, buffer);
    EXPECT_EQ(result >= 0, c.found);
    if (!c.found) {
        EXPECT_EQ(result, HFileError);
        EXPECT_EQ(buffer.nErrCode, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, Probe,
    ::testing::Values(
        ProbeCase{"RegularFile", "m1.exe", makeFile, true},
        ProbeCase{"EmptyFile", "m1.exe", [](const QString &path) { ASSERT_TRUE(writeFile(path, {})); }, true},
        ProbeCase{"LinkToFile", "m1.exe",
                  [](const QString &path) {
                      ASSERT_TRUE(writeFile(path + ".real"));
                      ASSERT_TRUE(QFile::link(path + ".real", path));
                  },
                  true},
        ProbeCase{"Missing", "m1.exe", [](const QString &) {}, false},
        ProbeCase{"Folder", "m1.exe", makeFolder, false},
        ProbeCase{"DanglingLink", "m1.exe", makeDanglingLink, false},
        ProbeCase{"OtherLetterCase", "m1.exe", makeInOtherLetterCase, false},
        ProbeCase{"ArchiveBesideTheEmulator", "vf.zip", makeFile, true},
        ProbeCase{"ArchiveIsAFolder", "vf.zip", makeFolder, false},
        ProbeCase{"ArchiveIsADanglingLink", "vf.zip", makeDanglingLink, false},
        ProbeCase{"ArchiveInOtherLetterCase", "vf.zip", makeInOtherLetterCase, false}),
    [](const auto &info) { return info.param.name; });

// An unreadable emulator is passed over for the next one in the search; an
// unreadable file beside it counts as missing.
TEST_F(ProbeFixture, UnreadableFilesAreNotFound)
{
    if (readsEveryFile()) {
        EXPECT_TRUE(rerunBoundByFilePermissions());
        return;
    }
    ASSERT_TRUE(writeFile(programFolder() + "/m1.exe", "x", QFileDevice::WriteOwner));
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip", "x", QFileDevice::WriteOwner));
    OfStruct buffer;
    ASSERT_GE(probe("m1.exe", buffer), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), workingFolder() + "/m1.exe");
    EXPECT_EQ(probe("vf.zip", buffer), HFileError);
}

TEST_F(ProbeFixture, LooksForTheEmulatorInTheProgramFolderBeforeTheWorkingDirectory)
{
    ASSERT_TRUE(writeFile(programFolder() + "/m1.exe"));
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    OfStruct buffer;
    ASSERT_GE(probe("m1.exe", buffer), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), programFolder() + "/m1.exe");
    EXPECT_EQ(buffer.cBytes, sizeof(OfStruct));
}

TEST_F(ProbeFixture, FallsBackToTheWorkingDirectory)
{
    ASSERT_TRUE(QDir(programFolder()).mkdir("m1.exe"));
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    OfStruct buffer;
    ASSERT_GE(probe("m1.exe", buffer), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), workingFolder() + "/m1.exe");
}

// The emulator reads its library and archives in its own folder: a copy
// earlier in the search does not count.
TEST_F(ProbeFixture, FindsEveryOtherFileBesideTheEmulatorOnly)
{
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe", "MZ"));
    ASSERT_TRUE(writeFile(programFolder() + "/libz.dll"));
    ASSERT_TRUE(writeFile(programFolder() + "/vf.zip"));
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip"));
    OfStruct buffer;
    EXPECT_EQ(probe("libz.dll", buffer), HFileError);
    EXPECT_EQ(buffer.nErrCode, 2);
    ASSERT_GE(probe("vf.zip", buffer), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), workingFolder() + "/vf.zip");
}

TEST_F(ProbeFixture, FindsNothingElseWithoutTheEmulator)
{
    ASSERT_TRUE(writeFile(programFolder() + "/libz.dll"));
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip"));
    OfStruct buffer;
    EXPECT_EQ(probe("libz.dll", buffer), HFileError);
    EXPECT_EQ(probe("vf.zip", buffer), HFileError);
}

TEST_F(ProbeFixture, LeavesNoDescriptorOpen)
{
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    ASSERT_TRUE(QDir(workingFolder()).mkdir("vf.zip"));
    const int before = openDescriptors();
    OfStruct buffer;
    for (int i = 0; i < 100; ++i) {
        probe("m1.exe", buffer);
        probe("vf.zip", buffer);
        probe("VirtuaCop.zip", buffer);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// --- The folders searched by default ----------------------------------------------

struct DataFolderCase
{
    const char *name;
    const char *dataHome;  // XDG_DATA_HOME, or unset
    const char *dataDirs;  // XDG_DATA_DIRS, or unset
    QStringList expected;  // after the launcher's folder and the working directory
};

class DefaultSearchFolders : public ::testing::TestWithParam<DataFolderCase>
{
protected:
    void SetUp() override
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            m_saved.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
    }
    void TearDown() override
    {
        for (const auto &[name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

    static void setOrUnset(const char *name, const char *value)
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    std::vector<std::tuple<const char *, QByteArray, bool>> m_saved;
};

TEST_P(DefaultSearchFolders, AreTheLaunchersTheWorkingOnesThenCorvalenInEachDataFolder)
{
    const DataFolderCase &c = GetParam();
    qputenv("HOME", "/home/user");
    setOrUnset("XDG_DATA_HOME", c.dataHome);
    setOrUnset("XDG_DATA_DIRS", c.dataDirs);

    EXPECT_EQ(EmulatorFiles::defaultSearchFolders(),
              QStringList({QCoreApplication::applicationDirPath(), QDir::currentPath()}) + c.expected);
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, DefaultSearchFolders,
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

// --- Message box --------------------------------------------------------------

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    bool hasParent = true;
    QString informativeText;
};

// Shows a message through the services, reads the box that appears and
// presses its OK button.
SeenBox showAndDismiss(const std::string &text, const std::string &title, unsigned style,
                       DesktopServices services = DesktopServices(QStringList{}))
{
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->textFormat(), int(box->buttons().size()),
                box->parentWidget() != nullptr, box->informativeText()};
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    services.ShowMessage(text, title, style);
    return seen;
}

struct MessageCase
{
    const char *name;
    unsigned style;
    QMessageBox::Icon icon;
};

class MessageBox : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageBox, IsModalWithOneOkButtonItsIconAndLinesKept)
{
    const MessageCase &c = GetParam();
    const SeenBox seen = showAndDismiss("The sound ROMs for Virtua Cop were not found.\r\r"
                                        "Make sure that the file \r   > VirtuaCop.zip <\r is in the same directory.",
                                        "Missing ROM file", c.style);
    EXPECT_EQ(seen.title, "Missing ROM file");
    EXPECT_EQ(seen.text, "The sound ROMs for Virtua Cop were not found.\n\n"
                         "Make sure that the file \n   > VirtuaCop.zip <\n is in the same directory.");
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_FALSE(seen.hasParent);
    EXPECT_EQ(seen.informativeText, QString());
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, MessageBox,
    ::testing::Values(
        MessageCase{"Stop", MbOk | MbIconError, QMessageBox::Critical},
        MessageCase{"Information", MbOk | MbIconInformation, QMessageBox::Information}),
    [](const auto &info) { return info.param.name; });

TEST(DesktopServices, MarkupInAMessageIsShownAsText)
{
    const SeenBox seen = showAndDismiss("<b>vf.zip</b>", "Missing ROM file", MbOk | MbIconInformation);
    EXPECT_EQ(seen.text, "<b>vf.zip</b>");
    EXPECT_EQ(seen.format, Qt::PlainText);
}

// The launcher ends after a missing emulator or library: below the message,
// the box says where the files go.
TEST_F(ProbeFixture, MissingEmulatorSaysWhereTheFilesGoAndWhereItLooked)
{
    const SeenBox seen = showAndDismiss("M1.exe not found", "Missing essential file", MbOk | MbIconError,
                                        DesktopServices({programFolder(), workingFolder()}));
    EXPECT_EQ(seen.text, "M1.exe not found");
    EXPECT_EQ(seen.informativeText,
              "Put M1 (m1, a Linux build, or m1.exe and libz.dll, a Windows one) and the four game archives together in "
                  + EmulatorFiles::userDataFolder()
                  + " (or make that a link to the folder that holds them), then start Corvalen again.\n\n"
                    "The launcher looked for m1.exe and m1 in:\n   "
                  + programFolder() + "\n   " + workingFolder());
}

TEST_F(ProbeFixture, MissingLibrarySaysToPutItBesideTheEmulator)
{
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe", "MZ"));
    const SeenBox seen = showAndDismiss("libz.dll not found", "Missing essential file", MbOk | MbIconError,
                                        DesktopServices({programFolder(), workingFolder()}));
    EXPECT_EQ(seen.text, "libz.dll not found");
    EXPECT_THAT(seen.informativeText.toStdString(),
                ::testing::StartsWith("Put libz.dll in " + workingFolder().toStdString() + ", beside m1.exe, then start Corvalen again."));
}

// --- Program end ----------------------------------------------------------------

TEST(DesktopServicesDeathTest, EndProgramEndsAtOnceAsAFailure)
{
    EXPECT_EXIT(
        {
            DesktopServices(QStringList{}).EndProgram();
            std::fputs("ran on after the end", stderr);
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("ran on")));
}

} // namespace
