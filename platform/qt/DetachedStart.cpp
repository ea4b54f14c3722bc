#include "DetachedStart.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Spawn
{
    char *const *argv;
    const posix_spawn_file_actions_t *actions;
    const posix_spawnattr_t *attributes;
};

// Runs in a short-lived process that shares this one's memory: it spawns the
// program and ends at once with posix_spawn's error code, so the program is
// left to init to reap and never becomes a zombie of ours. It runs on a stack
// of its own that AddressSanitizer knows nothing of, so it is not instrumented.
__attribute__((no_sanitize("address"))) int spawnAndLeave(void *argument)
{
    const auto *spawn = static_cast<const Spawn *>(argument);
    pid_t pid = 0;
    ::_exit(::posix_spawn(&pid, spawn->argv[0], spawn->actions, spawn->attributes, spawn->argv, environ));
}

} // namespace

QString startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);

    // The null device as standard input, output and error, no other
    // descriptor, the launcher's working directory.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    ::posix_spawn_file_actions_addchdir_np(&actions, directory.constData());

    // A session of its own, so that CTRL-C where the launcher was started does
    // not reach it; this thread's signal mask, which is blocked below only
    // while the spawning process shares this one's memory.
    sigset_t all;
    sigset_t mask;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &mask);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    ::posix_spawnattr_setsigmask(&attributes, &mask);

    // Forking a process as large as a Qt program copies its page tables,
    // which takes milliseconds; a process that shares its memory and only
    // spawns costs no more than the spawn itself. This thread waits until
    // that process has ended.
    const Spawn spawn{argv.data(), &actions, &attributes};
    constexpr std::size_t StackSize = 64 * 1024;
    void *stack = ::mmap(nullptr, StackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    const pid_t child = stack == MAP_FAILED
                            ? -1
                            : ::clone(spawnAndLeave, static_cast<char *>(stack) + StackSize,
                                      CLONE_VM | CLONE_VFORK | SIGCHLD, const_cast<Spawn *>(&spawn));
    int error = child < 0 ? errno : 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        error = WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if (stack != MAP_FAILED)
        ::munmap(stack, StackSize);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);

    if (error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    return {};
}
