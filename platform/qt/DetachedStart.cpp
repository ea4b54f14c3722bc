#include "DetachedStart.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reports errno to the parent through the error pipe and ends the child.
[[noreturn]] void failInChild(int errorPipe)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

} // namespace

QString startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls are allowed.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    const long openMax = ::sysconf(_SC_OPEN_MAX);

    // Closed by a successful exec; otherwise it carries the child's errno.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return QString::fromLocal8Bit(std::strerror(error));
    }
    if (child == 0) {
        ::close(errorPipe[0]);
        // A session of its own, so that CTRL-C where the launcher was started
        // does not reach it; the second fork leaves it to init to reap.
        if (::setsid() < 0)
            failInChild(errorPipe[1]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            failInChild(errorPipe[1]);
        if (grandchild > 0)
            ::_exit(0);

        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0
            || ::dup2(null, STDERR_FILENO) < 0)
            failInChild(errorPipe[1]);
        // No descriptor beyond the standard three survives the exec.
        if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (long fd = 3; fd < openMax; ++fd)
                ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        }
        if (::chdir(directory.constData()) != 0)
            failInChild(errorPipe[1]);
        ::execv(argv[0], argv.data());
        failInChild(errorPipe[1]);
    }

    ::close(errorPipe[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t got;
    while ((got = ::read(errorPipe[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    if (got == sizeof childError)
        return QString::fromLocal8Bit(std::strerror(childError));
    return {};
}
