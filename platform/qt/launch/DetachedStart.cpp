#include "DetachedStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Debian 12's C library declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

extern char **environ;

namespace {

// How often a program that cannot be watched through a process descriptor is
// asked whether it has ended.
constexpr int PollIntervalMs = 1000;

// The result of a call that returns -1 and sets errno, as an error code.
int errorOf(int result)
{
    return result == 0 ? 0 : errno;
}

// The null device as standard input and output, and as standard error unless
// another descriptor is given for it, no other descriptor, the given working
// directory. A session of its own, so that CTRL-C where the launcher was
// started does not reach it. Every signal at its default and none blocked,
// whatever the launcher was started with: an emulator that inherited an
// ignored SIGINT would never stop at CTRL-C. Returns the first error.
int prepare(posix_spawn_file_actions_t &actions, posix_spawnattr_t &attributes, const char *directory,
            int errorOutput)
{
    sigset_t none;
    sigset_t all;
    // Evaluated in order; each call only records what the child will do. The
    // error output is put in place first, before 0 and 1 are replaced, in
    // case it is one of them.
    const int errors[] = {
        errorOf(::sigemptyset(&none)),
        errorOf(::sigfillset(&all)),
        errorOutput < 0 ? 0 : ::posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO),
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0),
        ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO),
        errorOutput < 0 ? ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO) : 0,
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1),
        ::posix_spawn_file_actions_addchdir_np(&actions, directory),
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        ::posix_spawnattr_setsigmask(&attributes, &none),
        ::posix_spawnattr_setsigdefault(&attributes, &all),
    };
    for (const int error : errors) {
        if (error != 0)
            return error;
    }
    return 0;
}

// A parent may leave SIGCHLD ignored, and the kernel then reaps each child
// itself as it ends: waitpid would never learn how it ended.
void keepChildrenToReap()
{
    struct sigaction inherited {};
    if (::sigaction(SIGCHLD, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_IGN)
        return;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &standard, nullptr);
}

// Reaps the child if it has ended. Returns 0 while it runs, its process id
// once reaped now, with its wait status, and -1 when it is no longer a child
// to wait for.
pid_t reap(pid_t pid, int &status)
{
    pid_t result = 0;
    do
        result = ::waitpid(pid, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    return result;
}

// Tells the handler, once, how the child ended, and lets go of all it holds.
// Called last: the handler may run an event loop of its own, a message box.
void tellEnded(std::function<void(int)> &whenEnded, pid_t reaped, int status)
{
    if (const std::function<void(int)> handler = std::exchange(whenEnded, {}); handler && reaped > 0)
        handler(status);
}

// Reaps the child from the event loop as soon as it ends, when its process
// descriptor becomes readable, so that it neither blocks the window nor stays
// a zombie. Without process descriptors (kernels before 5.3) it is asked now
// and then instead.
void reapWhenEnded(pid_t pid, std::function<void(int)> whenEnded)
{
    QObject *application = QCoreApplication::instance();
    const int descriptor = ::pidfd_open(pid, 0);
    if (descriptor < 0) {
        auto *timer = new QTimer(application);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, whenEnded]() mutable {
            int status = 0;
            const pid_t reaped = reap(pid, status);
            if (reaped == 0)
                return;
            timer->stop();
            timer->deleteLater();
            tellEnded(whenEnded, reaped, status);
        });
        timer->start(PollIntervalMs);
        return;
    }
    auto *notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, descriptor, pid, whenEnded]() mutable {
        int status = 0;
        const pid_t reaped = reap(pid, status);
        if (reaped == 0)
            return;
        notifier->setEnabled(false);
        ::close(descriptor);
        notifier->deleteLater();
        tellEnded(whenEnded, reaped, status);
    });
}

} // namespace

QString startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                      int errorOutput, std::function<void(int status)> whenEnded)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);

    keepChildrenToReap();
    posix_spawn_file_actions_t actions;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    posix_spawnattr_t attributes;
    error = ::posix_spawnattr_init(&attributes);
    if (error == 0) {
        error = prepare(actions, attributes, directory.constData(), errorOutput);
        pid_t pid = 0;
        if (error == 0)
            error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        if (error == 0)
            reapWhenEnded(pid, std::move(whenEnded));
        ::posix_spawnattr_destroy(&attributes);
    }
    ::posix_spawn_file_actions_destroy(&actions);

    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    return {};
}
