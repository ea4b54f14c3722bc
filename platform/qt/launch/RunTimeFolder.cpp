#include "RunTimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The signals that end a launcher at logout (SIGTERM), with CTRL-C where it
// was started (SIGINT) and when that terminal closes (SIGHUP).
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written to by the signal handler and read by the event loop: the handler
// itself may do nothing more.
int signalPipe[2] = {-1, -1};

QStringList &liveFolders()
{
    static QStringList folders;
    return folders;
}

void noteSignal(int signal)
{
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

void removeFoldersAndEndBySignal()
{
    unsigned char number = 0;
    if (::read(signalPipe[0], &number, 1) != 1)
        return;
    for (const QString &folder : std::as_const(liveFolders()))
        QDir(folder).removeRecursively();
    std::signal(number, SIG_DFL);
    sigset_t signal;
    sigemptyset(&signal);
    sigaddset(&signal, number);
    ::pthread_sigmask(SIG_UNBLOCK, &signal, nullptr);
    ::raise(number);
}

void catchTerminationSignals()
{
    static bool caught = false;
    QCoreApplication *application = QCoreApplication::instance();
    if (caught || !application || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    caught = true;
    auto *notifier = new QSocketNotifier(qintptr(signalPipe[0]), QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &removeFoldersAndEndBySignal);

    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : TerminationSignals) {
        // Started with nohup, or in the background by a shell, the launcher
        // goes on ignoring hangups and CTRL-C as it was told to. Logout's
        // SIGTERM ends it whatever it inherited.
        struct sigaction inherited {};
        if (signal != SIGTERM && ::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

RunTimeFolder::RunTimeFolder()
{
    catchTerminationSignals();
    const QStringList parents = {qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), QStringLiteral("/tmp")};
    for (const QString &parent : parents) {
        // Qt gives an empty temporary path for a TMPDIR it cannot use, which
        // would put the folder in /; a relative one would put it wherever the
        // launcher was started.
        if (!QDir::isAbsolutePath(parent))
            continue;
        QByteArray path = QFile::encodeName(parent + QStringLiteral("/corvalen-XXXXXX"));
        if (::mkdtemp(path.data())) {
            m_path = QFile::decodeName(path);
            liveFolders() << m_path;
            return;
        }
    }
}

RunTimeFolder::~RunTimeFolder()
{
    remove();
}

QString RunTimeFolder::filePath(const QString &name) const
{
    return isValid() ? m_path + QLatin1Char('/') + name : QString();
}

void RunTimeFolder::remove()
{
    if (!isValid())
        return;
    QDir(m_path).removeRecursively();
    liveFolders().removeOne(m_path);
    m_path.clear();
}
