// Thumbnails of a folder of 1,000 12-megapixel JPEGs, made by two whole
// processes doing the same job: tessaro-thumbnails (our reader, the one the
// picture grid uses) and vipsthumbnail. Both read the same files, write a
// 240-pixel JPEG thumbnail of each at quality 85 into a fresh folder, and
// run on the same N processors: ours with N threads reading files in
// parallel, libvips with --vips-concurrency=N (it adds threads of its own
// for reading and writing, so the processors are what is held equal).
// Runs alternate between the two, five of each per processor count, after
// one unmeasured run of each that warms the file cache; the medians of wall
// and CPU time, the peak memory and the ratios are printed at the end. On a
// busy machine read the CPU time: the scheduler shares a processor by
// threads, so there the wall time favours the side with more of them. A run
// allowed fewer processors than a row needs measures the others and says
// that row is skipped.
//
// The folder is generated once into $XDG_CACHE_HOME/tessaro-bench (about
// 2 GB) and reused by later runs; it is never part of the repository.

#include "BenchPictures.h"
#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = kBenchPictures;
constexpr QSize kPixels = kBenchPicturePixels;
constexpr int kRuns = 5;
constexpr int kThreadCounts[] = {1, 4};

enum class Side { Ours, Vips };

std::map<std::pair<Side, int>, RunSummary> results;

QStringList command(Side side, int threads, const QString& out)
{
    static const QStringList files = benchPictureFiles();
    const QString count = QString::number(threads);
    QStringList words;
    if (side == Side::Ours) {
        words = {siblingProgram(QStringLiteral("tessaro-thumbnails")), QStringLiteral("--size"), QStringLiteral("240"),
                 QStringLiteral("--quality"), QStringLiteral("85"), QStringLiteral("--threads"), count,
                 QStringLiteral("-o"), out};
    } else {
        words = {QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("240"),
                 QStringLiteral("--vips-concurrency=") + count, QStringLiteral("-o"), out + QStringLiteral("/%s.jpg[Q=85]")};
    }
    return words + files;
}

// One whole run into a fresh folder; false when the program failed or did
// not write every thumbnail.
bool runOnce(Side side, int threads, ProcessRun* run)
{
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/thumb-bench-XXXXXX"));
    *run = runProcess(command(side, threads, out.path()), threads);
    return run->ok && QDir(out.path()).entryList(QDir::Files).size() == kPictures;
}

void measure(benchmark::State& state, Side side, int threads)
{
    for (auto _ : state) {
        ProcessRun run;
        if (!runOnce(side, threads, &run)) {
            state.SkipWithError("the program failed or did not write every thumbnail");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        state.counters["cpu_ms"] = run.cpuMs;
        state.counters["peak_rss_MiB"] = run.peakRssMiB;
        results[{side, threads}].runs.push_back(run);
    }
}

const char* sideName(Side side)
{
    return side == Side::Ours ? "tessaro-thumbnails" : "vipsthumbnail";
}

} // namespace

int main(int argc, char** argv)
{
    BenchPictureSetUp setUp(argc, argv);
    if (!setUp.makePictures())
        return 1;
    // Rows that need more processors than this run may use would fail in
    // the measuring step and read as a failure of a side: they are skipped.
    std::vector<int> threadCounts;
    for (const int threads : kThreadCounts)
        if (threads <= usableProcessors())
            threadCounts.push_back(threads);
    for (const Side side : {Side::Ours, Side::Vips}) {
        ProcessRun warm;
        if (!runOnce(side, threadCounts.back(), &warm)) {
            std::fprintf(stderr, "%s does not run (vipsthumbnail: Debian package libvips-tools)\n", sideName(side));
            return 1;
        }
    }
    for (int run = 1; run <= kRuns; ++run) {
        for (const int threads : threadCounts) {
            for (const Side side : {Side::Ours, Side::Vips}) {
                const std::string name = std::string(sideName(side)) + "/cpus:" + std::to_string(threads)
                    + "/run:" + std::to_string(run);
                benchmark::RegisterBenchmark(name.c_str(), measure, side, threads)
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%d thumbnails of %dx%d JPEGs, 240 px, JPEG quality 85, whole processes, %d alternating runs:\n",
                kPictures, kPixels.width(), kPixels.height(), kRuns);
    for (const int threads : kThreadCounts) {
        if (threads > usableProcessors()) {
            const std::string rows = " " + std::to_string(threads) + " processors, " + std::to_string(threads) + " threads";
            printSkippedForProcessors(rows.c_str(), threads);
            continue;
        }
        std::printf(" %d processor%s, %d thread%s:\n", threads, threads == 1 ? "" : "s", threads,
                    threads == 1 ? "" : "s");
        const RunSummary& ours = results[{Side::Ours, threads}];
        const RunSummary& vips = results[{Side::Vips, threads}];
        printRuns(sideName(Side::Ours), ours);
        printRuns(sideName(Side::Vips), vips);
        printRatio(sideName(Side::Ours), ours, sideName(Side::Vips), vips);
    }
    return 0;
}
