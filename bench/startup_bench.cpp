// Start to first window: Tessaro (on the virtual scanner, as `setup.sh run`
// starts it) against simple-scan (Debian package simple-scan), a scan
// application a user would start instead, both given the same scanner
// configuration. Each side is a whole process started from this bench and
// timed until it maps its first top-level window on the X display in
// DISPLAY; its resident memory is read at that moment and the process is
// then ended. Run on a display of its own without a window manager (Xvfb),
// so every window mapped is the started program's.
//
// Cold runs first drop from the page cache every file the side mapped in its
// previous run (posix_fadvise; pages other processes keep mapped stay), warm
// runs follow a run of the same side. Both sides run on the same two
// processors (the first two the bench may use); runs alternate, five of each
// kind after one unmeasured run of each side, and the medians and ratios are
// printed. Each side has a home and a runtime folder of its own.
//
//   startup_bench TESSARO_BUNDLE      (e.g. build/Tessaro.app)

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSize>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
constexpr int kTimeoutMs = 30'000;

struct Side {
    const char* name;
    QStringList command;
    QByteArray home;
    QSet<QString> mappedFiles;   // from the side's last run, for the cold runs
    QSize windowSize;            // of the window its last run mapped first
    std::vector<double> coldMs, warmMs, coldMiB, warmMiB;
};

struct StartRun {
    bool ok = false;
    double ms = 0;
    double rssMiB = 0;
};

double residentMiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

QSet<QString> mappedFiles(pid_t pid)
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf(" /");
        if (slash > 0)
            files.insert(QFile::decodeName(line.mid(slash + 1)));
    }
    return files;
}

void dropFromCache(const QSet<QString>& files)
{
    for (const QString& path : files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

pid_t start(const Side& side)
{
    std::vector<QByteArray> words;
    for (const QString& word : side.command)
        words.push_back(QFile::encodeName(word));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The first two processors this bench may use, so a bench started
        // under taskset runs both sides where it was put.
        cpu_set_t allowed, cpus;
        ::sched_getaffinity(0, sizeof allowed, &allowed);
        CPU_ZERO(&cpus);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &cpus);
                ++taken;
            }
        }
        ::sched_setaffinity(0, sizeof cpus, &cpus);
        ::setenv("HOME", side.home.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (side.home + "/.config").constData(), 1);
        ::setenv("XDG_DATA_HOME", (side.home + "/.local/share").constData(), 1);
        ::setenv("XDG_CACHE_HOME", (side.home + "/.cache").constData(), 1);
        // A runtime folder of its own too: Tessaro without a session bus
        // finds a running instance through it, and one of another session
        // sharing the default folder would make it show its already-running
        // alert instead of its window.
        ::setenv("XDG_RUNTIME_DIR", (side.home + "/runtime").constData(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Waits for the first top-level window to be mapped; 0 on a timeout or
// when the program ends first.
xcb_window_t waitForMap(xcb_connection_t* connection, pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    pollfd watch {xcb_get_file_descriptor(connection), POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped)
                return window;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return 0;
        ::poll(&watch, 1, 5);
    }
    return 0;
}

// The mapped window's size, so the output shows which window was timed (a
// main window, not an alert).
QSize windowSize(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return {};
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    return size;
}

// Asked to end, then stopped when it has not within three seconds.
void endProgram(pid_t child)
{
    ::kill(child, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 300; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return;
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

StartRun runOnce(xcb_connection_t* connection, Side& side, bool cold)
{
    if (cold)
        dropFromCache(side.mappedFiles);
    StartRun run;
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = start(side);
    if (child < 0)
        return run;
    const xcb_window_t window = waitForMap(connection, child);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    run.ok = window != 0;
    if (run.ok) {
        run.rssMiB = residentMiB(child);
        side.windowSize = windowSize(connection, window);
        side.mappedFiles.unite(mappedFiles(child));
    }
    endProgram(child);
    // Late maps of the ended program are not the next run's.
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    return run;
}

void printSide(const Side& side)
{
    std::printf("  %-10s cold %6.0f ms %6.1f MiB   warm %6.0f ms %6.1f MiB   (cold runs:", side.name,
                median(side.coldMs), median(side.coldMiB), median(side.warmMs), median(side.warmMiB));
    for (double ms : side.coldMs)
        std::printf(" %.0f", ms);
    std::printf("; warm runs:");
    for (double ms : side.warmMs)
        std::printf(" %.0f", ms);
    std::printf(")\n    first window %d x %d\n", side.windowSize.width(), side.windowSize.height());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "usage: DISPLAY=:N startup_bench TESSARO_BUNDLE (an X display without a window manager)\n");
        return 2;
    }
    const QString bundle = QDir(QFile::decodeName(argv[1])).absolutePath();
    // The virtual scanner for both, as setup.sh's run gives it to Tessaro.
    ::setenv("SANE_CONFIG_DIR", QFile::encodeName(bundle + QStringLiteral("/share/Tessaro/sane")).constData(), 1);
    const QByteArray libraries = QFile::encodeName(bundle + QStringLiteral("/lib/sane"));
    const char* oldPath = std::getenv("LD_LIBRARY_PATH");
    ::setenv("LD_LIBRARY_PATH", oldPath ? (libraries + ':' + oldPath).constData() : libraries.constData(), 1);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_bench: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    QTemporaryDir homes(QDir::tempPath() + QStringLiteral("/startup-bench-XXXXXX"));
    Side sides[] = {
        {"Tessaro", {bundle + QStringLiteral("/bin/Tessaro")}, QFile::encodeName(homes.filePath("tessaro")), {}, {}, {}, {}, {}, {}},
        {"simple-scan", {QStringLiteral("simple-scan")}, QFile::encodeName(homes.filePath("simple-scan")), {}, {}, {}, {}, {}, {}},
    };
    for (Side& side : sides) {
        QDir().mkpath(QFile::decodeName(side.home + "/runtime"));
        QFile::setPermissions(QFile::decodeName(side.home + "/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!runOnce(connection, side, false).ok) {
            std::fprintf(stderr, "startup_bench: %s showed no window\n", side.name);
            return 1;
        }
    }
    for (int round = 0; round < kRuns; ++round) {
        for (const bool cold : {true, false}) {
            for (Side& side : sides) {
                const StartRun run = runOnce(connection, side, cold);
                if (!run.ok) {
                    std::fprintf(stderr, "startup_bench: %s showed no window\n", side.name);
                    return 1;
                }
                (cold ? side.coldMs : side.warmMs).push_back(run.ms);
                (cold ? side.coldMiB : side.warmMiB).push_back(run.rssMiB);
            }
        }
    }
    std::printf("\nStart to first window, %d alternating runs of each kind, two processors, medians:\n", kRuns);
    for (const Side& side : sides)
        printSide(side);
    std::printf("  ratio Tessaro / simple-scan: cold %.2f, warm %.2f, memory %.2f\n",
                median(sides[0].coldMs) / median(sides[1].coldMs), median(sides[0].warmMs) / median(sides[1].warmMs),
                median(sides[0].warmMiB) / median(sides[1].warmMiB));
    xcb_disconnect(connection);
    return 0;
}
