#include "TerminalLaunch.h"

#include "platform/PlatformServices.h"
#include "platform/qt/launch/ReadableText.h"
#include "platform/qt/launch/SystemAdvice.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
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

// Runs the command in the terminal, $0 with the arguments after $1, once it
// has removed the marker $1, which tells the launcher that the terminal got
// as far as running it; rm is looked for where the system keeps it, whatever
// the PATH. CTRL-C stops the command, not this wrapper; when the command fails
// other than by CTRL-C the window stays open so that its last words can be
// read. Names reach the script only as positional parameters, never as script
// text.
constexpr char TerminalScript[] =
    "command -p rm -f -- \"$1\" 2>/dev/null\n"
    "shift\n"
    "trap : INT\n"
    "\"$0\" \"$@\"\n"
    "status=$?\n"
    "case $status in 0|130) exit 0 ;; esac\n"
    "printf '\\nM1 ended with exit status %s. Press Enter to close this window.' \"$status\"\n"
    "read -r answer\n";

// Starts the terminal, the first of words, as the class says. Returns 0, or
// the error.
int spawn(pid_t &pid, QByteArrayList words, const QByteArray &workingFolder, const QByteArray &errorOutput)
{
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    // Each call only records what the child will do, in order, and gives 0
    // or an error, any of which stops the start. The error output is opened
    // first, before 0 and 1 are replaced, in case its name refers to one of
    // them. A session of its own, so that CTRL-C where the launcher was
    // started does not reach it; every signal at its default, whatever the
    // launcher was started with: an emulator that inherited an ignored SIGINT
    // would never stop at CTRL-C.
    const int setUp = std::max({
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorOutput.constData(), O_WRONLY, 0),
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0),
        ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO),
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1),
        ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder.constData()),
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        ::posix_spawnattr_setsigmask(&attributes, &none),
        ::posix_spawnattr_setsigdefault(&attributes, &all),
    });
    const int error = setUp != 0 ? setUp : ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // namespace

TerminalLaunch::TerminalLaunch(QObject *parent)
    : QObject(parent)
    , m_errorOutput(new ErrorOutput(parent))
{
    connect(&m_ended, &QSocketNotifier::activated, this, &TerminalLaunch::reap);
}

TerminalLaunch::~TerminalLaunch()
{
    m_ended.setEnabled(false);
    if (m_errorOutput)
        m_errorOutput->release();
    if (m_processDescriptor >= 0)
        ::close(m_processDescriptor);
}

std::string TerminalLaunch::start(const TerminalChoice &terminals, const QByteArray &title,
                                  const QByteArrayList &command, const QByteArray &workingFolder)
{
    const Command chosen = terminals.command(
        title, QByteArrayList{"/bin/sh", "-c", TerminalScript, command.first(), m_marker.path()} + command.mid(1));
    const int error = chosen.words.isEmpty() ? 0
                                             : spawn(m_pid, chosen.words, workingFolder, m_errorOutput->forTerminal());
    if (chosen.words.isEmpty() || error != 0) {
        deleteLater();
        return chosen.words.isEmpty() ? chosen.problem
                                      : SystemAdvice().chooseTerminal() + std::string(2, CR) + "The terminal "
                                            + readableName(chosen.words.first()) + " could not be started: "
                                            + std::strerror(error);
    }
    m_terminal = chosen.words.first();
    // Reaped from the event loop as soon as it ends, when its process
    // descriptor becomes readable, so that it neither blocks the window nor
    // stays a zombie, and asked nothing until then. Every kernel since 5.3
    // gives one; a launcher that has run out of descriptors leaves the
    // terminal unwatched, to be reaped as the launcher ends.
    m_processDescriptor = ::pidfd_open(m_pid, 0);
    m_ended.setSocket(m_processDescriptor);
    m_ended.setEnabled(m_processDescriptor >= 0);
    return {};
}

void TerminalLaunch::endAll()
{
    qDeleteAll(QCoreApplication::instance()->findChildren<TerminalLaunch *>(Qt::FindDirectChildrenOnly));
}

void TerminalLaunch::reap()
{
    int status = 0;
    const pid_t reaped = TEMP_FAILURE_RETRY(::waitpid(m_pid, &status, WNOHANG));
    if (reaped == 0)
        return;
    m_ended.setEnabled(false);
    // Before the report, which the receiver may show in a message box with an
    // event loop of its own.
    deleteLater();
    if (reaped > 0 && terminalFailed(status, m_marker.isRemoved()))
        emit failed(terminalFailure(m_terminal, status, m_errorOutput->lastWords()));
}

bool terminalFailed(int status, bool commandStarted)
{
    return !commandStarted && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string terminalFailure(const QByteArray &terminal, int status, const QByteArray &errorOutput)
{
    const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
    const std::string said = lastLines(errorOutput);
    return SystemAdvice().chooseTerminal() + std::string(2, CR) + "The terminal " + readableName(terminal) + " ended ("
         + how + ") before it could run M1:" + CR + CR + (said.empty() ? "(It wrote no error message.)" : said);
}
