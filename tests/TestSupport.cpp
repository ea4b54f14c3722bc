#include "TestSupport.h"

#include <QFile>
#include <QList>
#include <QTest>

#include <gtest/gtest.h>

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

int zombieChildren()
{
    return int(childStates().count('Z'));
}

bool allChildrenReaped()
{
    return QTest::qWaitFor([] { return childStates().isEmpty(); }, 10000);
}

bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

QString startOnXServer(QProcess &launcher, const QString &folder, const QString &display, const QString &title)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    launcher.setProcessEnvironment(environment);
    launcher.setWorkingDirectory(folder);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral(CORVALEN), {});
    if (!launcher.waitForStarted(10000))
        return {};

    QProcess search;
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
    if (!search.waitForFinished(30000) || search.exitCode() != 0) {
        search.kill();
        search.waitForFinished();
        return {};
    }
    return QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
}

const QByteArray StandInTerminal = R"(#!/bin/sh
printf '%s\n' "$@" > "${0%/*}/terminal-args"
while [ $# -gt 0 ]; do
    if [ "$1" = -e ]; then
        shift
        exec "$@"
    fi
    shift
done
exit 1
)";
