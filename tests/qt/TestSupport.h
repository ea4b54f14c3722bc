#pragma once

#include "platform/qt/launch/TerminalChoice.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>

// Helpers the tests of the Linux face share: files in a test's folder, and
// what this process and the processes it started hold.

// Writes a file; a failure says why, for ASSERT_TRUE to stop the test with.
::testing::AssertionResult writeFile(const QString &path, const QByteArray &content = "x",
                                     QFileDevice::Permissions permissions = QFileDevice::ReadOwner
                                                                            | QFileDevice::WriteOwner);
::testing::AssertionResult writeExecutable(const QString &path, const QByteArray &content);

// How many descriptors this process has open.
// The terminals of a session whose TERMINAL names that program alone.
TerminalChoice usersTerminal(const QByteArray &program);

int openDescriptors();

// The state of each child of this process, one letter each as ps shows it:
// empty when every child has ended and been reaped.
QByteArray childStates();
// Runs the event loop, which reaps the programs started as they end, until
// every child of this process has ended and been reaped; false when some are
// left after ten seconds.
bool allChildrenReaped();

bool isAlive(pid_t pid);

// Lets the launches under way end as their terminals end, within ten seconds,
// then ends those left: a launch ended before its terminal would leave it a
// zombie of this process, which outlives the test.
void endLaunches();

// Whether this process reads every file whatever its permissions, as root
// does by its capabilities to override them.
bool readsEveryFile();
// Runs the current test again in a child of this program that lacks those
// capabilities, and succeeds when it passes there. The child runs as the same
// user, root included, so it can run this program wherever it lies, and an
// unreadable file that it makes is unreadable to it.
::testing::AssertionResult rerunBoundByFilePermissions();
// Runs the current test again in a child of this program with a mount
// namespace of its own, where each of the folders is a file system of this
// user's alone with room for that many files or folders more, or read-only
// where it holds this program: nothing more can be made in it, not even an
// empty folder. The child keeps its own temporary files beside this program.
// Succeeds when the test passes there.
::testing::AssertionResult rerunWithFullFolders(const QStringList &folders, int room = 0);
// In that child, the folders that are full; elsewhere none.
QStringList fullFolders();

// What the stand-in emulator recorded about how it was started.
struct EmulatorRecord
{
    QByteArrayList args;
    pid_t pid = 0;
    QByteArrayList descriptors;
    QByteArray workingDirectory;
    bool terminal = false;
    // The last line that the stand-in for the M1 with m1.xml printed.
    QByteArray said;
    // Bit n-1 for signal n.
    quint64 blocked = 0;
    quint64 ignored = 0;
};

// The records that the stand-in emulator leaves in its folder, one for each
// start, read one at a time.
class EmulatorRecords
{
public:
    explicit EmulatorRecords(QByteArray folder) : m_folder(std::move(folder)) {}

    // Waits for a record not read before.
    std::optional<EmulatorRecord> next(int timeoutMs = 10000);
    // How many records the folder holds.
    int count() const;

private:
    QByteArray m_folder;
    QByteArrayList m_seen;
};

// Sets environment variables, or unsets them when given no value, for as long
// as it lives.
class EnvironmentChange
{
public:
    explicit EnvironmentChange(std::initializer_list<std::pair<const char *, const char *>> changes);
    ~EnvironmentChange();

    EnvironmentChange(const EnvironmentChange &) = delete;
    EnvironmentChange &operator=(const EnvironmentChange &) = delete;

private:
    struct Saved
    {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};
