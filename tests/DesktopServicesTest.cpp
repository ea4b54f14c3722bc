/*
 * Tests DesktopServices on its own: the file probe over two temporary search folders, the message
 * box it shows, and how EndProgram ends the process. Each probe builds new services over the
 * program folder and then the working directory, and only asks whether the file exists. The
 * message tests queue a zero-delay timer that reads and closes the modal box from inside the box's
 * own event loop. The end of the program is checked in a death test, which runs in a child
 * process.
 */
#include "TestSupport.h"
#include "platform/qt/DesktopServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Two search folders, as the launcher's own folder and the working directory.
class ProbeFixture : public ::testing::Test
{
protected:
    QString programFolder() const { return m_program.path(); }
    QString workingFolder() const { return m_working.path(); }

    // Builds new services for every call, with the program folder searched before the working
    // directory, so each probe starts from new services.
    int probe(const std::string &name, OfStruct &buffer)
    {
        DesktopServices services({programFolder(), workingFolder()}, {});
        return services.ProbeFile(name, buffer, OfExist);
    }

    QTemporaryDir m_program;
    QTemporaryDir m_working;
};

// --- File probe ---------------------------------------------------------------

struct ProbeCase
{
    const char *name;
    std::function<void(const QString &folder)> make;  // makes "m1.exe" in the folder
    bool found;
};

class Probe : public ProbeFixture, public ::testing::WithParamInterface<ProbeCase>
{
};

// Only the working folder gets the file, so a found case means the search went past the empty
// program folder. A case that is not found must also return HFileError and leave nErrCode at 2 in
// the buffer.
TEST_P(Probe, FindsOnlyReadableRegularFiles)
{
    const ProbeCase &c = GetParam();
    // ASSERT_NO_FATAL_FAILURE stops the test when the maker's own ASSERT failed, since an ASSERT
    // inside the lambda only returns from it.
    ASSERT_NO_FATAL_FAILURE(c.make(workingFolder()));

    OfStruct buffer;
    const int result = probe("m1.exe", buffer);
    EXPECT_EQ(result >= 0, c.found);
    if (!c.found) {
        EXPECT_EQ(result, HFileError);
        EXPECT_EQ(buffer.nErrCode, 2);
    }
}

// Each case's name becomes the test's suffix, as in DesktopServices/Probe.OtherLetterCase. That
// case expects no match, because M1.EXE differs from m1.exe in letter case only.
INSTANTIATE_TEST_SUITE_P(DesktopServices, Probe,
    ::testing::Values(
        ProbeCase{"RegularFile", [](const QString &f) { ASSERT_TRUE(writeFile(f + "/m1.exe")); }, true},
        ProbeCase{"EmptyFile", [](const QString &f) { ASSERT_TRUE(writeFile(f + "/m1.exe", {})); }, true},
        ProbeCase{"LinkToFile",
                  [](const QString &f) {
                      ASSERT_TRUE(writeFile(f + "/real"));
                      ASSERT_TRUE(QFile::link(f + "/real", f + "/m1.exe"));
                  },
                  true},
        ProbeCase{"Missing", [](const QString &) {}, false},
        ProbeCase{"Folder", [](const QString &f) { ASSERT_TRUE(QDir(f).mkdir("m1.exe")); }, false},
        ProbeCase{"DanglingLink", [](const QString &f) { ASSERT_TRUE(QFile::link(f + "/gone", f + "/m1.exe")); },
                  false},
        ProbeCase{"OtherLetterCase", [](const QString &f) { ASSERT_TRUE(writeFile(f + "/M1.EXE")); }, false}),
    [](const auto &info) { return info.param.name; });

// When readsEveryFile reports that permissions cannot stop a read here, the check cannot run, and
// the test instead requires rerunBoundByFilePermissions to succeed.
TEST_F(ProbeFixture, UnreadableFileIsNotFound)
{
    if (readsEveryFile()) {
        EXPECT_TRUE(rerunBoundByFilePermissions());
        return;
    }
    // Write permission for the owner alone leaves the file present but unreadable.
    ASSERT_TRUE(writeFile(workingFolder() + "/vf.zip", "x", QFileDevice::WriteOwner));
    OfStruct buffer;
    EXPECT_EQ(probe("vf.zip", buffer), HFileError);
}

TEST_F(ProbeFixture, LooksInTheProgramFolderBeforeTheWorkingDirectory)
{
    // The same name is in both folders, so the program folder's copy must win, and the probe must
    // also set cBytes to the size of the structure.
    ASSERT_TRUE(writeFile(programFolder() + "/libz.dll"));
    ASSERT_TRUE(writeFile(workingFolder() + "/libz.dll"));
    OfStruct buffer;
    ASSERT_GE(probe("libz.dll", buffer), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), programFolder() + "/libz.dll");
    EXPECT_EQ(buffer.cBytes, sizeof(OfStruct));
}

TEST_F(ProbeFixture, FallsBackToTheWorkingDirectory)
{
    // A folder with the file's name in the program folder does not count, so the search moves on
    // to the working directory.
    ASSERT_TRUE(QDir(programFolder()).mkdir("libz.dll"));
    ASSERT_TRUE(writeFile(workingFolder() + "/libz.dll"));
    OfStruct buffer;
    ASSERT_GE(probe("libz.dll", buffer), 0);
    EXPECT_EQ(QFile::decodeName(buffer.szPathName), workingFolder() + "/libz.dll");
}

TEST_F(ProbeFixture, LeavesNoDescriptorOpen)
{
    ASSERT_TRUE(writeFile(workingFolder() + "/m1.exe"));
    ASSERT_TRUE(QDir(workingFolder()).mkdir("vf.zip"));
    const int before = openDescriptors();
    OfStruct buffer;
    // Each round covers a found file, a folder and a missing name, 300 probes in all. Any
    // descriptor that one of them leaves open would raise the count.
    for (int i = 0; i < 100; ++i) {
        probe("m1.exe", buffer);
        probe("vf.zip", buffer);
        probe("VirtuaCop.zip", buffer);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// --- Message box --------------------------------------------------------------

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    // Defaults to true, as buttons defaults to 0, so a box that was never read fails the caller's
    // checks.
    bool hasParent = true;
};

// Shows a message through the services, reads the box that appears and
// presses its OK button.
SeenBox showAndDismiss(const std::string &text, const std::string &title, unsigned style)
{
    SeenBox seen;
    // Queued before ShowMessage so that it runs inside the modal box's own event loop. An ASSERT
    // here only leaves the lambda, and the default SeenBox then fails the checks.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->textFormat(), int(box->buttons().size()),
                box->parentWidget() != nullptr};
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    // Services with no search folders and no owner window, so the box gets no parent. The call
    // returns once the timer has pressed OK.
    DesktopServices({}, {}).ShowMessage(text, title, style);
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
    // The carriage returns in the text must come out as line feeds, with the blank line and the
    // leading spaces kept.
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
}

INSTANTIATE_TEST_SUITE_P(DesktopServices, MessageBox,
    ::testing::Values(
        MessageCase{"Stop", MbOk | MbIconError, QMessageBox::Critical},
        MessageCase{"Information", MbOk | MbIconInformation, QMessageBox::Information}),
    [](const auto &info) { return info.param.name; });

TEST(DesktopServices, MarkupInAMessageIsShownAsText)
{
    // The tags must reach the box unchanged and be shown as literal characters.
    const SeenBox seen = showAndDismiss("<b>vf.zip</b>", "Missing ROM file", MbOk | MbIconInformation);
    EXPECT_EQ(seen.text, "<b>vf.zip</b>");
    EXPECT_EQ(seen.format, Qt::PlainText);
}

// --- Program end ----------------------------------------------------------------

TEST(DesktopServicesDeathTest, EndProgramEndsAtOnceAsAFailure)
{
    // Runs in a child process. EndProgram must end it with exit code 1 before the next statement
    // can print.
    EXPECT_EXIT(
        {
            DesktopServices({}, {}).EndProgram();
            std::fputs("ran on after the end", stderr);
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("ran on")));
}

} // namespace
