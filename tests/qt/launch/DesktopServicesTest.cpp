#include "TestSupport.h"
#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/window/LauncherWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

// A Windows build of the emulator in the working directory, its library
// beside the launcher.
TEST(DesktopServices, ProbeFindsTheEmulatorInTheSearchAndEveryOtherFileBesideIt)
{
    QTemporaryDir program;
    QTemporaryDir working;
    ASSERT_TRUE(writeFile(working.filePath(QStringLiteral("m1.exe")), "MZ"));
    ASSERT_TRUE(writeFile(working.filePath(QStringLiteral("vf.zip"))));
    ASSERT_TRUE(writeFile(program.filePath(QStringLiteral("libz.dll"))));
    DesktopServices services({QFile::encodeName(program.path()), QFile::encodeName(working.path())},
                             TerminalChoice({}, lookUpProgram));
    OfStruct buffer;
    EXPECT_GE(services.ProbeFile("m1.exe", buffer, OfExist), 0);
    EXPECT_GE(services.ProbeFile("vf.zip", buffer, OfExist), 0);
    EXPECT_EQ(services.ProbeFile("libz.dll", buffer, OfExist), HFileError);
    EXPECT_EQ(services.ProbeFile("VirtuaCop.zip", buffer, OfExist), HFileError);
}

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
SeenBox showAndDismiss(const std::function<void()> &show)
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
    show();
    return seen;
}

SeenBox showAndDismiss(const std::string &text, const std::string &title, unsigned style)
{
    DesktopServices services(QByteArrayList{}, TerminalChoice({}, lookUpProgram));
    return showAndDismiss([&] { services.ShowMessage(text, title, style); });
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

// Below the message about a missing file, the box says where it goes.
class MissingFileMessage : public ::testing::Test
{
protected:
    SeenBox showAndDismiss(const std::string &fileName, const std::string &text, const std::string &title,
                           unsigned style, const std::vector<std::string> &folders = {})
    {
        DesktopServices services({QFile::encodeName(m_program.path()), QFile::encodeName(m_working.path())},
                                 TerminalChoice({}, lookUpProgram));
        return ::showAndDismiss([&] { services.ShowMissingFileMessage(fileName, folders, text, title, style); });
    }

    QTemporaryDir m_program;
    QTemporaryDir m_working;
};

TEST_F(MissingFileMessage, ForTheEmulatorSaysWhereTheFilesGoAndWhereItLooked)
{
    const SeenBox seen = showAndDismiss("m1.exe", "M1.exe not found", "Missing essential file", MbOk | MbIconError);
    EXPECT_EQ(seen.title, "Missing essential file");
    EXPECT_EQ(seen.text, "M1.exe not found");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.informativeText,
              "Put M1 (m1, a Linux build, or m1.exe, a Windows one) with its m1.xml and roms folder in "
                  + QFile::decodeName(EmulatorFiles::userDataFolder())
                  + " (or make that a link to M1's folder), then start Corvalen again. An older M1, without m1.xml,"
                    " has libz.dll and the four game archives beside it instead.\n\n"
                    "The launcher looked for m1.exe and m1 in:\n   "
                  + m_program.path() + "\n   " + m_working.path());
}

// The library or an archive: the folder of the emulator found, named in
// full, and the name it was found by.
struct BesideEmulatorCase
{
    const char *name;
    const char *emulator;
    const char *file;
    const char *text;
    const char *title;
    unsigned style;
};

class BesideEmulator : public MissingFileMessage, public ::testing::WithParamInterface<BesideEmulatorCase>
{
};

TEST_P(BesideEmulator, SaysWhichFolderBesideWhichM1AndToStartAgain)
{
    const BesideEmulatorCase &c = GetParam();
    ASSERT_TRUE(writeExecutable(m_working.filePath(QString::fromUtf8(c.emulator)), "MZ"));
    const SeenBox seen = showAndDismiss(c.file, c.text, c.title, c.style);
    EXPECT_EQ(seen.text, QString::fromUtf8(c.text));
    EXPECT_EQ(seen.informativeText, "Put " + QString::fromUtf8(c.file) + " in " + m_working.path() + ", beside "
                                        + c.emulator
                                        + ", then start Corvalen again.\n\n"
                                          "M1 was found there, and reads the files it needs in its own folder alone. "
                                          "Corvalen looks for them only as it starts.");
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, BesideEmulator,
    ::testing::Values(
        BesideEmulatorCase{"LibraryOfAWindowsBuild", "m1.exe", "libz.dll", "libz.dll not found",
                           "Missing essential file", MbOk | MbIconError},
        BesideEmulatorCase{"ArchiveOfALinuxBuild", "m1", "VirtuaCop.zip",
                           "The sound ROMs for Virtua Cop were not found.", "Missing ROM file",
                           MbOk | MbIconInformation}),
    [](const auto &info) { return info.param.name; });

// An archive of the M1 with m1.xml: the folders where it looks, in full,
// one to a line; a name that is not UTF-8 shows escaped.
TEST_F(MissingFileMessage, ForANamedM1ListsTheFoldersWhereItLooks)
{
    const SeenBox seen = showAndDismiss("vcop.zip", "The sound ROMs for Virtua Cop were not found.", "Missing ROM file",
                                        MbOk | MbIconInformation, {"/m1/roms", "/srv/M\xfasica"});
    EXPECT_EQ(seen.informativeText, "Put vcop.zip in one of these folders, where M1 looks for it, then start Corvalen"
                                    " again:\n   /m1/roms\n   /srv/M\\xfasica");
}

// --- Program start ----------------------------------------------------------------

// A terminal with no window: it runs what follows -e.
const QByteArray StandInTerminal = R"(#!/bin/sh
while [ "$1" != -e ]; do shift; done
shift
exec "$@"
)";

// The emulator's folder, with the stand-in emulator in it, and a stand-in
// terminal as the user's.
class StartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_NO_FATAL_FAILURE(useFolder("launcher"));
        ASSERT_TRUE(writeExecutable(m_root.filePath(QStringLiteral("terminal")), StandInTerminal));
    }

    void TearDown() override { endLaunches(); }

    void useFolder(const QByteArray &name)
    {
        m_folder = QFile::encodeName(m_root.path()) + '/' + name;
        ASSERT_EQ(::mkdir(m_folder.constData(), 0700), 0);
        std::filesystem::copy_file(M1_STANDIN, (m_folder + "/m1.exe").toStdString());
        m_records.emplace(m_folder);
    }

    QByteArray terminal() const { return QFile::encodeName(m_root.filePath(QStringLiteral("terminal"))); }

    DesktopServices services() const { return DesktopServices({m_folder}, usersTerminal(terminal())); }

    QTemporaryDir m_root;
    QByteArray m_folder;
    std::optional<EmulatorRecords> m_records;
};

struct ArgumentsCase
{
    const char *name;
    const char *commandLine;
    QByteArrayList args;
};

class Arguments : public StartFixture, public ::testing::WithParamInterface<ArgumentsCase>
{
};

TEST_P(Arguments, ReachTheEmulatorAsTwoNumbersInItsOwnFolder)
{
    const ArgumentsCase &c = GetParam();
    const StartResult result = services().StartProgram(c.commandLine, SwShowNormal);
    ASSERT_TRUE(result.started) << result.problem;
    const std::optional<EmulatorRecord> record = m_records->next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, c.args);
    // Where its archives are, not where the launcher was started.
    EXPECT_EQ(record->workingDirectory, m_folder);
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, Arguments,
    ::testing::Values(
        ArgumentsCase{"FirstGameFirstSong", "m1.exe 0 1", {"0", "1"}},
        ArgumentsCase{"DaytonaBlueBlueSkies", "m1.exe 2 9", {"2", "9"}},
        ArgumentsCase{"LastSong", "m1.exe 3 127", {"3", "127"}}),
    [](const auto &info) { return info.param.name; });

// --- The M1 with m1.xml ------------------------------------------------------------

// M1's folder, "m1", with the stand-in for the M1 with m1.xml in it as m1,
// its m1.xml, and an m1.ini and archives as a case puts them; "@" in m1.ini
// stands for the test's folder, where the folders and archives of a case lie.
struct RomFolderCase
{
    const char *name;
    const char *iniName;  // empty: no m1.ini
    QByteArray ini;
    QStringList archives;
    QStringList folders;  // the ROM folders in full, below the test's folder
    bool found;           // whether vr.zip is found there, by the launcher as by M1
};

class RomFolders : public StartFixture, public ::testing::WithParamInterface<RomFolderCase>
{
};

TEST_P(RomFolders, AreThoseOfM1IniBesideM1InItsFolderAndM1FindsTheArchiveThere)
{
    const RomFolderCase &c = GetParam();
    const QString root = m_root.path();
    ASSERT_EQ(::unlink((m_folder + "/m1.exe").constData()), 0);
    std::filesystem::copy_file(NAMED_M1_STANDIN, (m_folder + "/m1").toStdString());
    ASSERT_TRUE(writeFile(QFile::decodeName(m_folder + "/m1.xml")));
    if (*c.iniName) {
        ASSERT_TRUE(writeFile(QFile::decodeName(m_folder + '/' + c.iniName), QByteArray(c.ini).replace('@', root.toUtf8())));
    }
    for (const QString &archive : c.archives) {
        ASSERT_TRUE(QDir(root).mkpath(QFileInfo(archive).path()));
        ASSERT_TRUE(writeFile(root + '/' + archive));
    }
    DesktopServices launching = services();

    std::vector<std::string> expected;
    for (const QString &folder : c.folders)
        expected.push_back((root + '/' + folder).toStdString());
    const std::vector<std::string> folders = launching.RomFolders();
    EXPECT_EQ(folders, expected);
    OfStruct buffer;
    EXPECT_EQ(std::ranges::any_of(folders, [&](const std::string &folder) {
                  return launching.ProbeFile(folder + "/vr.zip", buffer, OfExist) >= 0;
              }),
              c.found);
    ASSERT_TRUE(launching.StartProgram("m1.exe vr 1", SwShowNormal).started);
    const std::optional<EmulatorRecord> record = m_records->next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->said, c.found ? "Starting song #1" : "ROMs are missing");
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, RomFolders,
    ::testing::Values(
        RomFolderCase{"NoM1Ini", "", {}, {"launcher/roms/vr.zip"}, {"launcher/roms"}, true},
        RomFolderCase{"RelativeFolder", "m1.ini", "[ROMPATH]\nsound\n", {"launcher/sound/vr.zip"}, {"launcher/sound"},
                      true},
        RomFolderCase{"AbsoluteFolder", "m1.ini", "[ROMPATH]\n@/archives\n", {"archives/vr.zip"}, {"archives"}, true},
        RomFolderCase{"TwoFoldersInOrder", "m1.ini", "[ROMPATH]\nroms\n@/archives\n", {"archives/vr.zip"},
                      {"launcher/roms", "archives"}, true},
        RomFolderCase{"M1IniInOtherLetterCaseIsNotM1s", "M1.INI", "[ROMPATH]\nsound\n", {"launcher/sound/vr.zip"},
                      {"launcher/roms"}, false},
        RomFolderCase{"ArchiveInOtherLetterCase", "", {}, {"launcher/roms/VR.ZIP"}, {"launcher/roms"}, false}),
    [](const auto &info) { return info.param.name; });

// As unzip leaves the names of a Windows archive: the folder is found, and
// M1 runs in it, its name as the file system holds it all the way.
TEST_F(StartFixture, AFolderWhoseNameIsNotUtf8WorksFromTheSearchToTheStart)
{
    ASSERT_NO_FATAL_FAILURE(useFolder("M\xfasica \x81\xff"));
    OfStruct buffer;
    EXPECT_GE(services().ProbeFile("m1.exe", buffer, OfExist), 0);
    const StartResult result = services().StartProgram("m1.exe 2 9", SwShowNormal);
    ASSERT_TRUE(result.started) << result.problem;
    const std::optional<EmulatorRecord> record = m_records->next();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->workingDirectory, m_folder);
}

struct FailureCase
{
    const char *name;
    std::function<void(const QByteArray &folder)> make;
    const char *problem;
};

class StartFailure : public StartFixture, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(StartFailure, SaysWhatHappenedAndStartsNothing)
{
    ASSERT_EQ(::unlink((m_folder + "/m1.exe").constData()), 0);
    ASSERT_NO_FATAL_FAILURE(GetParam().make(m_folder));
    const StartResult result = services().StartProgram("m1.exe 2 9", SwShowNormal);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.problem, GetParam().problem + m_folder.toStdString());
    EXPECT_FALSE(m_records->next(200));
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, StartFailure,
    ::testing::Values(
        FailureCase{"EmulatorGone", [](const QByteArray &) {},
                    "Put the M1 emulator back as m1.exe (or m1, a Linux build) in its own folder, then press Launch M1"
                    " again.\r\rm1.exe was not found. The launcher looked for it in:\r   "},
        FailureCase{"EmulatorIsAFolder",
                    [](const QByteArray &folder) { ASSERT_EQ(::mkdir((folder + "/m1.exe").constData(), 0700), 0); },
                    "Put the M1 emulator back as m1.exe (or m1, a Linux build) in its own folder, then press Launch M1"
                    " again.\r\rm1.exe is a folder, not a program. The launcher looked for it "
                    "in:\r   "}),
    [](const auto &info) { return info.param.name; });

// A terminal that cannot open a window, as xterm without an X server.
const QByteArray FailingTerminal = "#!/bin/sh\necho 'fterm: cannot open a window' >&2\nexit 1\n";

// Each launch keeps the handler that was set when it started, whatever
// becomes of the services.
TEST_F(StartFixture, ATerminalThatFailsIsToldToTheStartFailureHandler)
{
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()), FailingTerminal));
    auto problems = std::make_shared<std::vector<std::string>>();
    {
        DesktopServices launching = services();
        launching.setStartFailureHandler([problems](const std::string &problem) { problems->push_back(problem); });
        ASSERT_TRUE(launching.StartProgram("m1.exe 2 9", SwShowNormal).started);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems->empty(); }, 10000));
    EXPECT_THAT(problems->front(), ::testing::HasSubstr("ended (exit status 1) before it could run M1:\r\rfterm: cannot "
                                                        "open a window"));
}

// Fifty quick presses of Launch M1, each starting a terminal that fails a
// second later: the failures come one box at a time, and the same failure
// joins the box that says it.
TEST_F(StartFixture, FiftyQuickPressesWithATerminalThatFailsLaterOpenOneBoxAtATime)
{
    for (const char *name : {"/libz.dll", "/vrracin.zip", "/vf.zip", "/DaytonaUSA_Soundroms.zip", "/VirtuaCop.zip"})
        ASSERT_TRUE(writeFile(QFile::decodeName(m_folder + name)));
    ASSERT_TRUE(writeExecutable(QFile::decodeName(terminal()),
                                "#!/bin/sh\nsleep 1\necho 'terminal: cannot open a window' >&2\nexit 1\n"));
    DesktopServices launching = services();
    LauncherWindow window(launching);
    window.load();
    window.show();

    // Each box is read and closed once every terminal has failed and been heard of.
    QStringList seen;
    int mostOpenAtOnce = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        mostOpenAtOnce = std::max(mostOpenAtOnce, int(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) {
                                                          return qobject_cast<QMessageBox *>(w) && w->isVisible();
                                                      })));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && !allChildrenReaped())
            return;
        if (box) {
            seen << box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start(10);
    auto *start = window.findChild<QPushButton *>(QStringLiteral("Start"));
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(start, Qt::Key_Space);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(mostOpenAtOnce, 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_THAT(seen[0].toStdString(), ::testing::HasSubstr("Cannot start M1: "));
    EXPECT_THAT(seen[0].toStdString(), ::testing::HasSubstr("terminal: cannot open a window"));
}

// --- Program end ----------------------------------------------------------------

TEST(DesktopServicesDeathTest, EndProgramEndsAtOnceAsAFailure)
{
    EXPECT_EXIT(
        {
            DesktopServices(QByteArrayList{}, TerminalChoice({}, lookUpProgram)).EndProgram();
            std::fputs("ran on after the end", stderr);
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("ran on")));
}

} // namespace
