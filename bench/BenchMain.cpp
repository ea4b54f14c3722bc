// corvalen-bench: measures the launcher against its floors, side by side in
// one run, and prints a table of medians and ratios:
//   1. start-up from exec until the window is mapped, taken from the X
//      server's own events, against the floor window and a bare window;
//   2. choosing a game (the song list refilled and repainted) against a bare
//      list refilled the cheapest way Qt offers, in time and in instructions
//      counted by callgrind;
//   3. Start_Click until it returns against posix_spawn of the same
//      stand-in emulator, with emulators that run for 1 s and for 60 s;
//   4. peak memory (VmHWM) of the idle launcher, floor and bare window;
//   5. the launcher's CPU time while M1 plays after its terminal wrote a
//      line to its error output, against a terminal that wrote nothing.
// It starts an Xvfb of its own and works in a temporary folder.
//
// usage: corvalen-bench [--runs N]
#include "FloorWindow.h"
#include "MapWatcher.h"
#include "platform/qt/launch/DesktopServices.h"
#include "platform/qt/window/LauncherWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// An emulator that records its process id beside itself, then sleeps for the
// seconds written in the file "seconds" beside it.
const char *const StandInEmulator = "#!/bin/sh\n"
                                    "echo $$ >> \"${0%/*}/pids\"\n"
                                    "exec sleep \"$(cat \"${0%/*}/seconds\")\"\n";

// A terminal with no window that runs what follows -e, after a warning to its
// error output, as many terminals write, when the file "warn" is beside it.
const char *const StandInTerminal = "#!/bin/sh\n"
                                    "[ -e \"${0%/*}/warn\" ] && echo 'terminal: warning: no font' >&2\n"
                                    "while [ $# -gt 0 ]; do\n"
                                    "    if [ \"$1\" = -e ]; then shift; exec \"$@\"; fi\n"
                                    "    shift\n"
                                    "done\n"
                                    "exit 1\n";

const char *const Files[] = {"libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip"};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Written whole under another name, then put in place, so that an emulator
// still starting never reads it half written.
void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile::remove(path + ".new");
    QFile file(path + ".new");
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    ::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData());
}

// Starts the command, with its standard output on the descriptor output
// when one is given.
pid_t spawn(const std::vector<std::string> &command, short flags = 0, int output = -1)
{
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// An X server of the benchmark's own, on a free display (tools/start-xvfb).
class Xvfb
{
public:
    Xvfb()
    {
        // The server closes its output once it has written the number; no
        // other copy of the pipe may keep it open.
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = spawn({START_XVFB}, 0, ready[1]);
        ::close(ready[1]);
        char buffer[16] = {};
        std::size_t got = 0;
        ssize_t n = 0;
        while (got < sizeof buffer - 1 && (n = ::read(ready[0], buffer + got, sizeof buffer - 1 - got)) > 0)
            got += std::size_t(n);
        ::close(ready[0]);
        if (got > 0)
            m_display = ":" + std::to_string(std::atoi(buffer));
    }
    ~Xvfb()
    {
        if (m_pid > 0)
            stop(m_pid);
    }

    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The CPU time this process spends while its event loop runs for that long,
// the first second after a launch aside, which starts the terminal.
double cpuMillisecondsWhileIdle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    timespec began {};
    timespec ended {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &began);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ended);
    return double(ended.tv_sec - began.tv_sec) * 1e3 + double(ended.tv_nsec - began.tv_nsec) / 1e6;
}

long peakMemoryKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

struct StartUp
{
    std::vector<double> milliseconds;
    std::vector<double> peakKiB;
};

// Starts the program, times it until its window is mapped, lets it idle a
// moment, reads its peak memory and ends it.
bool startOnce(MapWatcher &watcher, const std::string &program, StartUp &result)
{
    watcher.discardEvents();
    const double started = monotonicSeconds();
    const pid_t pid = spawn({program});
    if (pid < 0)
        return false;
    const std::optional<double> mapped = watcher.waitForMap(pid, 30);
    if (mapped) {
        result.milliseconds.push_back((*mapped - started) * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        result.peakKiB.push_back(double(peakMemoryKiB(pid)));
    }
    stop(pid);
    return mapped.has_value();
}

// The launcher's handler for a game choice, through the game list's own
// event, and the layout and repaint that follow.
__attribute__((noinline)) void benchRefillLauncher(QComboBox *games, int game)
{
    emit games->activated(game);
    QCoreApplication::processEvents();
}

// The floor of a game choice: one addItems call, the first row current,
// uniform item sizes, and the same layout and repaint.
__attribute__((noinline)) void benchRefillFloor(QListWidget *list, const QStringList &songs)
{
    list->clear();
    list->addItems(songs);
    list->setCurrentRow(0);
    QCoreApplication::processEvents();
}

struct Window
{
    QString folder;
    DesktopServices services;
    LauncherWindow launcher;
    QListWidget floorList;
    QComboBox *games;

    Window(const QString &folder, TerminalEnvironment environment)
        : folder(folder)
        , services({QFile::encodeName(folder)}, TerminalChoice(std::move(environment), lookUpProgram))
        , launcher(services)
    {
        launcher.load();
        launcher.show();
        games = launcher.findChild<QComboBox *>(QStringLiteral("ComboGame"));
        const QListWidget *songs = launcher.findChild<QListWidget *>(QStringLiteral("ComboSong"));
        floorList.setUniformItemSizes(true);
        floorList.resize(songs->size());
        floorList.show();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// Runs one side of the game choice alone, for callgrind to count.
int refillOnly(const QString &folder, const std::string &side, int count)
{
    Window window(folder, {});
    const QStringList songs[2] = {floorSongs(0), floorSongs(2)};
    for (int i = 0; i < count; ++i) {
        const int game = i % 2 ? 2 : 0;
        if (side == "launcher") {
            window.games->setCurrentIndex(game);
            benchRefillLauncher(window.games, game);
        } else {
            benchRefillFloor(&window.floorList, songs[i % 2]);
        }
    }
    return 0;
}

// Instructions per game choice on one side, counted by callgrind inside the
// side's function only.
std::optional<double> countInstructions(const QString &self, const QString &folder, const char *side,
                                        const char *function)
{
    const int count = 20;
    const QString out = folder + "/callgrind." + side;
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    valgrind.start(QStringLiteral("valgrind"),
                   {"--tool=callgrind", "--collect-atstart=no", QStringLiteral("--toggle-collect=*%1*").arg(function),
                    "--callgrind-out-file=" + out, self, "--refill-only", side, QString::number(count), folder});
    if (!valgrind.waitForFinished(600000) || valgrind.exitCode() != 0)
        return std::nullopt;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toDouble() / count;
    }
    return std::nullopt;
}

struct Row
{
    std::string measurement;
    std::string ours;
    std::string floor;
    std::string ratio;
    std::string bare;
    std::string bareRatio;
    std::string goal;
};

std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string ratio(double ours, double floor)
{
    return floor > 0 ? "x" + number(ours / floor, 2) : "-";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--refill-only") == 0) {
        QApplication app(argc, argv);
        return refillOnly(QString::fromLocal8Bit(argv[4]), argv[2], std::atoi(argv[3]));
    }
    int runs = 21;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    else if (argc != 1) {
        std::fprintf(stderr, "usage: corvalen-bench [--runs N]\n");
        return 2;
    }

    // The launcher finds its files in the working directory.
    QTemporaryDir folderOwner;
    const QString folder = folderOwner.path();
    writeFile(folder + "/m1.exe", StandInEmulator, true);
    writeFile(folder + "/terminal", StandInTerminal, true);
    writeFile(folder + "/seconds", "1");
    for (const char *name : Files)
        writeFile(folder + "/" + name, "x");
    QDir::setCurrent(folder);

    Xvfb server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    MapWatcher watcher;
    if (!watcher.isConnected()) {
        std::fprintf(stderr, "cannot connect to the benchmark's Xvfb\n");
        return 1;
    }

    // 1 and 4: start-up and peak memory, the three programs interleaved.
    std::fprintf(stderr, "start-up: %d runs of each program...\n", runs);
    StartUp launcher;
    StartUp floor;
    StartUp bare;
    for (int run = 0; run < runs; ++run) {
        if (!startOnce(watcher, CORVALEN, launcher) || !startOnce(watcher, BENCH_FLOOR, floor)
            || !startOnce(watcher, BENCH_BARE, bare)) {
            std::fprintf(stderr, "a window did not appear\n");
            return 1;
        }
    }

    // Read as the launcher reads it, before its application exists.
    ::setenv("TERMINAL", QFile::encodeName(folder + "/terminal").constData(), 1);
    TerminalEnvironment environment = TerminalEnvironment::ofThisProcess();
    QApplication app(argc, argv);
    Window window(folder, std::move(environment));
    QPushButton *start = window.launcher.findChild<QPushButton *>(QStringLiteral("Start"));

    // 2: game choice, launcher and floor interleaved.
    std::fprintf(stderr, "game choice...\n");
    const QStringList songs[2] = {floorSongs(0), floorSongs(2)};
    std::vector<double> refillOurs;
    std::vector<double> refillFloor;
    for (int i = 0; i < 400; ++i) {
        const int game = i % 2 ? 2 : 0;
        window.games->setCurrentIndex(game);
        double began = monotonicSeconds();
        benchRefillLauncher(window.games, game);
        refillOurs.push_back((monotonicSeconds() - began) * 1e6);

        began = monotonicSeconds();
        benchRefillFloor(&window.floorList, songs[i % 2]);
        refillFloor.push_back((monotonicSeconds() - began) * 1e6);
    }

    // 3: Start_Click against posix_spawn, for a short and a long emulator.
    std::fprintf(stderr, "launch...\n");
    const std::string emulator = (folder + "/m1.exe").toStdString();
    std::vector<pid_t> spawned;
    std::vector<Row> launchRows;
    for (const char *seconds : {"1", "60"}) {
        writeFile(folder + "/seconds", seconds);
        std::vector<double> ours;
        std::vector<double> floorSpawn;
        for (int i = 0; i < 30; ++i) {
            double began = monotonicSeconds();
            start->click();
            ours.push_back((monotonicSeconds() - began) * 1e6);

            began = monotonicSeconds();
            const pid_t pid = spawn({emulator, "0", "1"}, POSIX_SPAWN_SETSID);
            floorSpawn.push_back((monotonicSeconds() - began) * 1e6);
            spawned.push_back(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        launchRows.push_back({std::string("Start_Click until it returns, emulator runs ") + seconds + " s (us)",
                              number(median(ours), 0), number(median(floorSpawn), 0),
                              ratio(median(ours), median(floorSpawn)), "", "", "<= x2.00 of posix_spawn"});
    }
    // 5: CPU time of this process, the launcher, while the last emulator
    // started plays for 5 s, with a terminal that wrote a line and with one
    // that wrote nothing.
    std::fprintf(stderr, "CPU time while M1 plays...\n");
    double playing[2] = {};
    for (const bool warns : {true, false}) {
        if (warns)
            writeFile(folder + "/warn", "");
        else
            QFile::remove(folder + "/warn");
        start->click();
        playing[warns ? 0 : 1] = cpuMillisecondsWhileIdle(5000);
    }
    launchRows.push_back({"CPU time while M1 plays 5 s, after its terminal wrote a line (ms)", number(playing[0], 1),
                          number(playing[1], 1), ratio(playing[0], playing[1]), "", "",
                          "as little as after a silent terminal"});

    // Ends every stand-in emulator this run started.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QFile pids(folder + "/pids");
    if (pids.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : pids.readAll().split('\n')) {
            if (const pid_t pid = line.toInt(); pid > 0)
                ::kill(pid, SIGTERM);
        }
    }
    for (pid_t pid : spawned) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    // 2, in instructions.
    std::fprintf(stderr, "game choice under callgrind...\n");
    const QString self = QCoreApplication::applicationFilePath();
    const std::optional<double> irOurs = countInstructions(self, folder, "launcher", "benchRefillLauncher");
    const std::optional<double> irFloor = countInstructions(self, folder, "floor", "benchRefillFloor");

    std::vector<Row> rows;
    const double upOurs = median(launcher.milliseconds);
    const double upFloor = median(floor.milliseconds);
    const double upBare = median(bare.milliseconds);
    rows.push_back({"Start-up until the window is mapped (ms)", number(upOurs, 1), number(upFloor, 1),
                    ratio(upOurs, upFloor), number(upBare, 1), ratio(upOurs, upBare),
                    "<= x1.00 of floor, <= x1.20 of bare"});
    const double choiceOurs = median(refillOurs);
    const double choiceFloor = median(refillFloor);
    rows.push_back({"Game choice: refill 127 songs and repaint (us)", number(choiceOurs, 0), number(choiceFloor, 0),
                    ratio(choiceOurs, choiceFloor), "", "", "<= x1.20 of floor"});
    if (irOurs && irFloor) {
        rows.push_back({"Game choice, instructions (callgrind)", number(*irOurs, 0), number(*irFloor, 0),
                        ratio(*irOurs, *irFloor), "", "", "<= x1.20 of floor"});
    }
    rows.insert(rows.end(), launchRows.begin(), launchRows.end());
    const double memOurs = median(launcher.peakKiB);
    const double memFloor = median(floor.peakKiB);
    const double memBare = median(bare.peakKiB);
    rows.push_back({"Peak memory of the idle program, VmHWM (KiB)", number(memOurs, 0), number(memFloor, 0),
                    ratio(memOurs, memFloor), number(memBare, 0), ratio(memOurs, memBare),
                    "<= x1.02 of floor, <= x1.15 of bare"});

    std::printf("Medians of %d start-ups, 400 game choices and 30 launches each, side by side.\n\n", runs);
    std::printf("| Measurement | Launcher | Floor | Launcher/floor | Bare window | Launcher/bare | Goal |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|\n");
    for (const Row &row : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.measurement.c_str(), row.ours.c_str(),
                    row.floor.c_str(), row.ratio.c_str(), row.bare.empty() ? "-" : row.bare.c_str(),
                    row.bareRatio.empty() ? "-" : row.bareRatio.c_str(), row.goal.c_str());
    }
    return 0;
}
