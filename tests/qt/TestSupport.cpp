#include "TestSupport.h"

#include "platform/qt/launch/TerminalLaunch.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <linux/capability.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

TerminalChoice usersTerminal(const QByteArray &program)
{
    return TerminalChoice({.terminal = program, .terminalWords = {program}}, lookUpProgram);
}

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

void endLaunches()
{
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [] { return QCoreApplication::instance()->findChildren<TerminalLaunch *>(Qt::FindDirectChildrenOnly).isEmpty(); },
        10000);
    TerminalLaunch::endAll();
}

EnvironmentChange::EnvironmentChange(std::initializer_list<std::pair<const char *, const char *>> changes)
{
    for (const auto &[name, value] : changes) {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
}

EnvironmentChange::~EnvironmentChange()
{
    for (const Saved &saved : m_saved) {
        if (saved.wasSet)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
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

namespace {

// Runs the current test again as the last argument of that command, and
// succeeds when it passes there.
::testing::AssertionResult rerun(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment, const std::string &where)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments
                               + QStringList{QCoreApplication::applicationFilePath(),
                                             QStringLiteral("--gtest_filter=%1.%2")
                                                 .arg(test->test_suite_name(), test->name())});
    if (!process.waitForFinished(60000))
        return ::testing::AssertionFailure() << program.toStdString() << ": " << process.errorString().toStdString();
    const QByteArray output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || !output.contains("[  PASSED  ] 1 test."))
        return ::testing::AssertionFailure() << where << ":\n" << output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult rerunBoundByFilePermissions()
{
    // Root's program would have them back from its inheritable set; the
    // bounding set keeps them from every program after it.
    const QString capabilities = QStringLiteral("-dac_override,-dac_read_search");
    return rerun(QStringLiteral("setpriv"), {"--inh-caps=" + capabilities, "--bounding-set=" + capabilities, "--"},
                 QProcessEnvironment::systemEnvironment(),
                 "without the capabilities to override file permissions");
}

::testing::AssertionResult rerunWithFullFolders(const QStringList &folders, int room)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVALEN_FULL_FOLDERS"), folders.join(QLatin1Char(':')));
    environment.insert(QStringLiteral("TMPDIR"), QCoreApplication::applicationDirPath());
    // A file system with one inode, its root folder's, has room for nothing,
    // whoever asks; each inode more, for one file or folder. Others need a user namespace to mount one. A folder that
    // holds this program, as /tmp does for a build made there, cannot be
    // covered: it becomes read-only instead, where nothing can be made
    // either, but for this program's own folder.
    QStringList arguments = {"--mount", "--propagation", "private"};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    environment.insert(QStringLiteral("CORVALEN_INODES"), QString::number(1 + room));
    arguments << "--" << "/bin/sh" << "-c"
              << "own=$TMPDIR; IFS=:; for folder in $CORVALEN_FULL_FOLDERS; do\n"
                 "    case $own/ in\n"
                 "    \"$folder\"/*)\n"
                 "        mount --bind \"$folder\" \"$folder\" && mount -o remount,bind,ro \"$folder\" &&\n"
                 "            mount --bind \"$own\" \"$own\" && mount -o remount,bind,rw \"$own\" || exit 1 ;;\n"
                 "    *) mount -t tmpfs -o size=4k,nr_inodes=$CORVALEN_INODES,mode=0700 corvalen-full \"$folder\" || exit 1 ;;\n"
                 "    esac\n"
                 "done\n"
                 "exec \"$@\""
              << "sh";
    return rerun(QStringLiteral("unshare"), arguments, environment,
                 "with full file systems on " + folders.join(QStringLiteral(", ")).toStdString());
}

QStringList fullFolders()
{
    return qEnvironmentVariable("CORVALEN_FULL_FOLDERS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

std::optional<EmulatorRecord> EmulatorRecords::next(int timeoutMs)
{
    std::optional<EmulatorRecord> record;
    [[maybe_unused]] const bool seen = QTest::qWaitFor(
        [&] {
            for (const auto &entry : std::filesystem::directory_iterator(m_folder.toStdString())) {
                const QByteArray name = QByteArray::fromStdString(entry.path().filename().string());
                if (!name.startsWith("m1-record-") || !name.endsWith(".txt") || m_seen.contains(name))
                    continue;
                m_seen << name;
                std::ifstream stream(entry.path());
                const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
                record.emplace();
                for (const QByteArray &line : QByteArray::fromStdString(text).split('\n')) {
                    const QByteArray value = line.mid(line.indexOf(':') + 2);
                    if (line.startsWith("args:"))
                        record->args = value.split(' ');
                    else if (line.startsWith("pid:"))
                        record->pid = value.toInt();
                    else if (line.startsWith("fds:"))
                        record->descriptors = value.split(' ');
                    else if (line.startsWith("cwd:"))
                        record->workingDirectory = value;
                    else if (line.startsWith("said:"))
                        record->said = value;
                    else if (line.startsWith("tty:"))
                        record->terminal = value == "1";
                    else if (line.startsWith("SigBlk:"))
                        record->blocked = value.toULongLong(nullptr, 16);
                    else if (line.startsWith("SigIgn:"))
                        record->ignored = value.toULongLong(nullptr, 16);
                }
                return true;
            }
            return false;
        },
        timeoutMs);
    return record;
}

int EmulatorRecords::count() const
{
    int records = 0;
    for (const auto &entry : std::filesystem::directory_iterator(m_folder.toStdString()))
        records += entry.path().filename().string().starts_with("m1-record-") && entry.path().extension() == ".txt";
    return records;
}
