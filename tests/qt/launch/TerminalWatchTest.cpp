#include "TestSupport.h"
#include "platform/qt/launch/TerminalWatch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a terminal writes to its standard error: the watch's descriptor and
// the terminal's share one offset, as a started program's does.
ssize_t writeAsTheTerminal(const TerminalWatch &watch, const QByteArray &text)
{
    return ::write(watch.errorOutput(), text.constData(), std::size_t(text.size()));
}

TEST(TerminalWatch, HoldsLittleWhateverTheTerminalWritesAndNeverMakesItWait)
{
    TerminalWatch watch;
    ASSERT_TRUE(watch.isValid());
    const QByteArray flood(16 * 1024 * 1024, 'w');
    const ssize_t written = writeAsTheTerminal(watch, flood);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, flood.size());
    // Refused at once rather than made to wait, and without a signal.
    EXPECT_EQ(writeAsTheTerminal(watch, "more"), -1);
    EXPECT_EQ(errno, EPERM);
    struct stat status {};
    ASSERT_EQ(::fstat(watch.errorOutput(), &status), 0);
    EXPECT_LE(status.st_blocks * 512, 64 * 1024);
}

TEST(TerminalWatch, KeepsTheLastLinesOfMoreThanItHolds)
{
    TerminalWatch watch;
    ASSERT_TRUE(watch.isValid());
    // Lines that divide the room evenly, so that none is ever cut in two.
    for (int i = 0; i < 4096; ++i) {
        QByteArray line = "warning " + QByteArray::number(i).rightJustified(4, '0') + ':';
        line = line.leftJustified(63, '.') + '\n';
        ASSERT_TRUE(QTest::qWaitFor([&] { return writeAsTheTerminal(watch, line) == line.size(); }, 5000)) << i;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return writeAsTheTerminal(watch, "cannot open display\n") > 0; }, 5000));
    const std::string dots(50, '.');
    EXPECT_EQ(watch.errorText().toStdString(), "warning 4092:" + dots + "\nwarning 4093:" + dots + "\nwarning 4094:"
                                                   + dots + "\nwarning 4095:" + dots + "\ncannot open display");
}

TEST(TerminalWatch, ItsMarkerFolderGoesOnceTheCommandHasStarted)
{
    QTemporaryDir runTimeFolder;
    ASSERT_TRUE(runTimeFolder.isValid());
    const QByteArray path = runTimeFolder.path().toLocal8Bit();
    const EnvironmentChange environment{{"XDG_RUNTIME_DIR", path.constData()}};
    TerminalWatch watch;
    ASSERT_TRUE(watch.markerPath().startsWith(runTimeFolder.path() + "/corvalen-")) << watch.markerPath().toStdString();
    EXPECT_FALSE(watch.commandStarted());

    ASSERT_TRUE(writeFile(watch.markerPath(), {}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(runTimeFolder.path()).isEmpty(); }, 5000));
    EXPECT_TRUE(watch.commandStarted());
}

} // namespace
