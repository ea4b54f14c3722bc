#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The signals that a process ignores, catches and lets end it, as /proc shows
// them: bit n-1 for signal n.
struct Dispositions
{
    quint64 ignored = 0;
    quint64 caught = 0;
};

Dispositions dispositionsOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    Dispositions dispositions;
    if (!status.open(QIODevice::ReadOnly))
        return dispositions;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const quint64 mask = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(nullptr, 16);
        if (line.startsWith("SigIgn:"))
            dispositions.ignored = mask;
        else if (line.startsWith("SigCgt:"))
            dispositions.caught = mask;
    }
    return dispositions;
}

constexpr quint64 bit(int signal)
{
    return quint64(1) << (signal - 1);
}

struct SignalCase
{
    const char *name;
    const char *inheritedIgnored;  // as the shell's trap names them
    int ending;                    // sent once the launcher is up
    int endedBy;                   // the signal the launcher ends by
};

class Signals : public ::testing::TestWithParam<SignalCase>
{
};

// The built launcher, on no display, with everything it needs: as it starts,
// it answers the signals that end it, whatever its parent left ignored but
// for a hangup or CTRL-C that it was told to ignore, and it can learn how its
// children end.
TEST_P(Signals, AreAnsweredFromTheStart)
{
    const SignalCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char *name : {"m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"})
        ASSERT_TRUE(writeFile(folder.filePath(QLatin1String(name))));
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    launcher.setProcessEnvironment(environment);
    launcher.setWorkingDirectory(folder.path());
    launcher.start(QStringLiteral("/bin/sh"), {"-c", QStringLiteral("trap '' %1; exec \"$0\"").arg(QLatin1String(c.inheritedIgnored)),
                                               QStringLiteral(CORVALEN)});
    ASSERT_TRUE(launcher.waitForStarted(10000));
    Dispositions dispositions;
    // Each of the three is either caught or left ignored once the launcher has set them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dispositions = dispositionsOf(launcher.processId());
            return (dispositions.caught & bit(SIGTERM))
                && ((dispositions.caught | dispositions.ignored) & (bit(SIGINT) | bit(SIGHUP))) == (bit(SIGINT) | bit(SIGHUP));
        },
        10000));

    EXPECT_EQ(dispositions.caught & (bit(SIGINT) | bit(SIGHUP)), (bit(SIGINT) | bit(SIGHUP)) & ~dispositions.ignored);
    EXPECT_FALSE(dispositions.ignored & (bit(SIGTERM) | bit(SIGCHLD)));
    ::kill(pid_t(launcher.processId()), c.ending);
    if (c.endedBy != c.ending)
        ::kill(pid_t(launcher.processId()), c.endedBy);
    ASSERT_TRUE(launcher.waitForFinished(10000));
    EXPECT_EQ(launcher.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(launcher.exitCode(), c.endedBy);
}

INSTANTIATE_TEST_SUITE_P(LauncherApplication, Signals,
    ::testing::Values(
        SignalCase{"Terminate", "USR2", SIGTERM, SIGTERM},
        SignalCase{"CtrlC", "USR2", SIGINT, SIGINT},
        SignalCase{"Hangup", "USR2", SIGHUP, SIGHUP},
        SignalCase{"TerminateIgnoredByTheParent", "TERM CHLD", SIGTERM, SIGTERM},
        // As under nohup, or in the background of a shell.
        SignalCase{"CtrlCAndHangupIgnoredByTheParent", "INT HUP", SIGINT, SIGTERM}),
    [](const auto &info) { return info.param.name; });

} // namespace
