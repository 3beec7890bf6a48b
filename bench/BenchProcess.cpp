/*
 * Starts a program through the measuring helper, times it from outside and reads back what the
 * helper reports, then reduces repeated runs to medians and prints them. The helper's line arrives
 * on descriptor 3, which ties the spawn set-up here to what the helper writes. A run that cannot
 * be started or measured comes back with ok false, and the caller has to check that before using
 * its figures.
 */
#include "BenchProcess.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ProcessRun runProcess(const QStringList& command, int cpus)
{
    // Started through the measuring step, which reports the program's own
    // peak memory and CPU time on a pipe.
    std::vector<QByteArray> words {QFile::encodeName(siblingProgram(QStringLiteral("tessaro-bench-run")))};
    if (cpus > 0) {
        words.push_back("--cpus");
        words.push_back(QByteArray::number(cpus));
    }
    for (const QString& word : command)
        words.push_back(QFile::encodeName(word));
    // These pointers lead into the byte arrays of `words`, which must not grow or change until the
    // spawn is done.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ProcessRun run;
    int report[2];
    // Both ends close on exec; only the duplicate made as descriptor 3 below reaches the helper.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed before the read, or a helper that ends without reporting
    // would leave the read waiting for ever.
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    int status = 0;
    // Waiting before reading cannot block the helper, as its one short line fits in the pipe's
    // buffer.
    if (spawned != 0 || ::waitpid(child, &status, 0) != child) {
        ::close(report[0]);
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return run;
    }
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The last byte stays zero, so sscanf finds an ended string.
    char text[64] = {};
    const ssize_t got = ::read(report[0], text, sizeof text - 1);
    ::close(report[0]);
    long peakKiB = 0;
    long long cpuMicroseconds = 0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got > 0
        && std::sscanf(text, "%ld %lld", &peakKiB, &cpuMicroseconds) == 2;
    // A report of "2048 1500000" becomes 2 MiB and 1500 ms.
    run.cpuMs = cpuMicroseconds / 1e3;
    run.peakRssMiB = peakKiB / 1024.0;
    if (!run.ok)
        std::fprintf(stderr, "%s failed (status %d)\n", qPrintable(command.value(0)), status);
    return run;
}

int usableProcessors()
{
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    return CPU_COUNT(&allowed);
}

void printSkippedForProcessors(const char* rows, int needed)
{
    std::printf("%s: skipped, they need %d processors and this run may use %d (not a failure of either side)\n", rows,
        needed, usableProcessors());
}

// Needs a living QCoreApplication, which knows the directory of the running bench.
QString siblingProgram(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Takes a copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 gives (2 + 3) /
// 2 = 2.5. No values give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

// Each field gets its own median, so the wall and CPU figures of a summary may come from different
// runs.
template <typename Field>
double medianOf(const std::vector<ProcessRun>& runs, Field field)
{
    std::vector<double> values;
    for (const ProcessRun& run : runs)
        values.push_back(run.*field);
    return median(values);
}

} // namespace

double RunSummary::wallMs() const
{
    return medianOf(runs, &ProcessRun::wallMs);
}

double RunSummary::cpuMs() const
{
    return medianOf(runs, &ProcessRun::cpuMs);
}

double RunSummary::peakRssMiB() const
{
    return medianOf(runs, &ProcessRun::peakRssMiB);
}

void printRuns(const char* label, const RunSummary& summary)
{
    std::printf("  %-24s wall %7.0f ms, CPU %7.0f ms, peak %6.1f MiB  (wall of each run:", label, summary.wallMs(),
                summary.cpuMs(), summary.peakRssMiB());
    for (const ProcessRun& run : summary.runs)
        std::printf(" %.0f", run.wallMs);
    std::printf(")\n");
}

void printRatio(const char* ours, const RunSummary& oursSummary, const char* peer, const RunSummary& peerSummary)
{
    // A peer without runs has medians of 0, which cannot be divided by.
    if (peerSummary.wallMs() <= 0 || peerSummary.cpuMs() <= 0)
        return;
    std::printf("  ratio %s / %s: wall %.2f, CPU %.2f\n", ours, peer, oursSummary.wallMs() / peerSummary.wallMs(),
                oursSummary.cpuMs() / peerSummary.cpuMs());
}
