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
// threads, so there the wall time favours the side with more of them.
//
// The folder is generated once into $XDG_CACHE_HOME/tessaro-bench (about
// 2 GB) and reused by later runs; it is never part of the repository.

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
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

namespace {

constexpr int kPictures = 1000;
constexpr int kDistinct = 10;
constexpr QSize kPixels(4000, 3000);
constexpr int kRuns = 5;
constexpr int kThreadCounts[] = {1, 4};

enum class Side { Ours, Vips };

std::map<std::pair<Side, int>, RunSummary> results;

// A photo-like 12-megapixel picture: gradients, shapes and fine noise, so
// that its JPEG has the size and decoding cost of a camera picture.
QImage photo(int seed)
{
    QImage image(kPixels, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kPixels.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 90, 240));
    sky.setColorAt(0.55, QColor::fromHsv((seed * 53 + 30) % 360, 60, 250));
    sky.setColorAt(0.56, QColor::fromHsv((seed * 53 + 140) % 360, 150, 120));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 160) % 360, 170, 60));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(quint32(seed + 1));
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(100), 80 + random.bounded(170), 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(kPixels.width()), random.bounded(kPixels.height())),
            40 + random.bounded(400), 40 + random.bounded(300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(25)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    return image;
}

QString pictureFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tessaro-bench/thumbnails-12mp");
    QDir dir(folder);
    if (dir.entryList({ QStringLiteral("*.jpg") }, QDir::Files).size() == kPictures)
        return folder;
    dir.mkpath(QStringLiteral("."));
    std::fprintf(stderr, "generating %d pictures of %dx%d in %s (once)\n", kPictures, kPixels.width(),
        kPixels.height(), qPrintable(folder));
    for (int seed = 0; seed < kDistinct; ++seed) {
        const QString first = folder + QStringLiteral("/IMG_%1.jpg").arg(seed + 1, 4, 10, QLatin1Char('0'));
        if (!photo(seed).save(first, "JPEG", 90))
            std::abort();
        for (int copy = seed + 1 + kDistinct; copy <= kPictures; copy += kDistinct) {
            const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(copy, 4, 10, QLatin1Char('0'));
            QFile::remove(name);
            if (!QFile::copy(first, name))
                std::abort();
        }
    }
    return folder;
}

QStringList pictureFiles()
{
    const QString folder = pictureFolder();
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        files.append(folder + QLatin1Char('/') + name);
    return files;
}

QStringList command(Side side, int threads, const QString& out)
{
    static const QStringList files = pictureFiles();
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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);   // QPainter's text and shapes for the generated pictures
    benchmark::Initialize(&argc, argv);
    pictureFolder();
    for (const Side side : {Side::Ours, Side::Vips}) {
        ProcessRun warm;
        if (!runOnce(side, kThreadCounts[std::size(kThreadCounts) - 1], &warm)) {
            std::fprintf(stderr, "%s does not run (vipsthumbnail: Debian package libvips-tools)\n", sideName(side));
            return 1;
        }
    }
    for (int run = 1; run <= kRuns; ++run) {
        for (const int threads : kThreadCounts) {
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
