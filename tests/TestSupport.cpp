#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <linux/capability.h>

#include <csignal>
#include <filesystem>

#include <unistd.h>

::testing::AssertionResult writeFile(const QString &path, const QByteArray &content,
                                     QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush()
        || !file.setPermissions(permissions))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString() << ": "
                                             << file.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult writeExecutable(const QString &path, const QByteArray &content)
{
    return writeFile(path, content, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

int openDescriptors()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator()));
}

QByteArray childStates()
{
    QByteArray states;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        QFile stat(QString::fromStdString((entry.path() / "stat").string()));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the command name in brackets come the state and the parent.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0].size() == 1 && fields[1].toLongLong() == ::getpid())
            states += fields[0];
    }
    return states;
}

bool allChildrenReaped()
{
    return QTest::qWaitFor([] { return childStates().isEmpty(); }, 10000);
}

bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

bool readsEveryFile()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return ::geteuid() == 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("CapEff:")) {
            const qulonglong effective = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return effective & ((1ULL << CAP_DAC_OVERRIDE) | (1ULL << CAP_DAC_READ_SEARCH));
        }
    }
    return ::geteuid() == 0;
}

::testing::AssertionResult rerunBoundByFilePermissions()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Root's program would have them back from its inheritable set; the
    // bounding set keeps them from every program after it.
    const QString capabilities = QStringLiteral("-dac_override,-dac_read_search");
    process.start(QStringLiteral("setpriv"),
                  {"--inh-caps=" + capabilities, "--bounding-set=" + capabilities, "--",
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    if (!process.waitForFinished(60000))
        return ::testing::AssertionFailure() << "setpriv: " << process.errorString().toStdString();
    const QByteArray output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || !output.contains("[  PASSED  ] 1 test."))
        return ::testing::AssertionFailure() << "without the capabilities to override file permissions:\n"
                                             << output.toStdString();
    return ::testing::AssertionSuccess();
}
