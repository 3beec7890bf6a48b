// What each arriving page of a document scan costs the panel: 50 A4 pages
// scanned in colour at 300 dpi (2480 x 3508 JPEGs), each decoded straight to
// its 240-pixel thumbnail the way the panel does it, against vipsthumbnail
// --size 240 over the same files. Both run as whole processes on one
// processor and one thread, write a JPEG thumbnail of each page at quality
// 85 into a fresh folder, and alternate for five runs after one unmeasured
// warm-up run each; the medians and the ratio are printed at the end.
//
// The pages are generated once into $XDG_CACHE_HOME/tessaro-bench.

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The cached folder must hold exactly this many JPEGs and each run must leave this many
// thumbnails, so empty the cache when lowering it.
constexpr int kPages = 50;
constexpr QSize kPixels(2480, 3508);
constexpr int kRuns = 5;

enum class Side { Ours, Vips };

// Filled by measure() in the order of the runs and read by main() once the library is done. The
// warm-up runs stay out of it.
std::map<Side, RunSummary> results;

// A printed page: white paper, lines of text-like marks and a photograph.
QImage documentPage(int seed)
{
    QImage image(kPixels, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 242));
    QPainter painter(&image);
    // A fixed seed for each page gives the same picture whenever the cache is rebuilt, while the
    // pages still differ from one another.
    QRandomGenerator random(quint32(seed + 7));
    painter.setPen(Qt::NoPen);
    for (int y = 250; y < 3300; y += 70) {
        // Leaves room for the photograph at 1250 to 2050: the rows at 1230 to 2070 are skipped,
        // and the last one before them ends at 1194.
        if (y > 1200 && y < 2100)
            continue;
        for (int x = 200; x < 2280;) {
            const int word = 40 + random.bounded(160);
            painter.setBrush(QColor(20, 20, 30));
            // The last word of a row is cut at the right margin: at x = 2200 a word of 150 is
            // drawn 80 wide.
            painter.drawRect(x, y, std::min(word, 2280 - x), 34);
            x += word + 30;
        }
    }
    QLinearGradient photo(0, 1250, 0, 2050);
    photo.setColorAt(0, QColor::fromHsv((seed * 41) % 360, 120, 230));
    photo.setColorAt(1, QColor::fromHsv((seed * 41 + 150) % 360, 170, 70));
    painter.fillRect(QRect(200, 1250, 2080, 800), photo);
    // Half-transparent ellipses give the JPEG coder detail that a plain gradient lacks. Their
    // centres lie in the photograph, but the radii can carry them past its edges.
    for (int i = 0; i < 30; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 80 + random.bounded(170), 170));
        painter.drawEllipse(QPoint(200 + random.bounded(2080), 1250 + random.bounded(800)), 30 + random.bounded(200),
                            30 + random.bounded(150));
    }
    return image;
}

QString pageFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tessaro-bench/pages-a4-300dpi");
    QDir dir(folder);
    // Only the number of files decides on reuse, so a change to documentPage() shows up only after
    // the folder is emptied. A generation that was cut short leaves too few files and starts again
    // from page 1.
    if (dir.entryList({QStringLiteral("*.jpg")}, QDir::Files).size() == kPages)
        return folder;
    dir.mkpath(QStringLiteral("."));
    std::fprintf(stderr, "generating %d pages of %dx%d in %s (once)\n", kPages, kPixels.width(), kPixels.height(),
                 qPrintable(folder));
    for (int i = 0; i < kPages; ++i) {
        // Four digits with leading zeros, as in IMG_0001.jpg, make the order by name the order of
        // the pages.
        const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
        if (!documentPage(i).save(name, "JPEG", 85))
            std::abort();
    }
    return folder;
}

QStringList command(Side side, const QString& out)
{
    // Listed on the first call only, so both sides get the same files in the same order in every
    // run.
    static const QStringList files = [] {
        const QString folder = pageFolder();
        QStringList list;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            list.append(folder + QLatin1Char('/') + name);
        return list;
    }();
    QStringList words;
    if (side == Side::Ours) {
        words = {siblingProgram(QStringLiteral("tessaro-thumbnails")), QStringLiteral("--size"), QStringLiteral("240"),
                 QStringLiteral("--quality"), QStringLiteral("85"), QStringLiteral("--threads"), QStringLiteral("1"),
                 QStringLiteral("--page"), QStringLiteral("-o"), out};
    } else {
        // vipsthumbnail puts each input's base name in place of %s, and the bracket passes the
        // JPEG quality to its writer.
        words = {QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("240"),
                 QStringLiteral("--vips-concurrency=1"), QStringLiteral("-o"), out + QStringLiteral("/%s.jpg[Q=85]")};
    }
    return words + files;
}

bool runOnce(Side side, ProcessRun* run)
{
    // The folder goes away with this object, so thumbnails of an earlier run cannot count towards
    // this one.
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/page-bench-XXXXXX"));
    *run = runProcess(command(side, out.path()), 1);
    return run->ok && QDir(out.path()).entryList(QDir::Files).size() == kPages;
}

void measure(benchmark::State& state, Side side)
{
    // Runs once per registered benchmark because of Iterations(1), so each benchmark adds one
    // sample.
    for (auto _ : state) {
        ProcessRun run;
        if (!runOnce(side, &run)) {
            state.SkipWithError("the program failed or did not write every thumbnail");
            return;
        }
        // The library wants seconds: 1500 ms is reported as 1.5. It uses this value only because
        // main() asks for manual time.
        state.SetIterationTime(run.wallMs / 1000);
        state.counters["cpu_ms"] = run.cpuMs;
        state.counters["peak_rss_MiB"] = run.peakRssMiB;
        results[side].runs.push_back(run);
    }
}

const char* sideName(Side side)
{
    return side == Side::Ours ? "tessaro page path" : "vipsthumbnail";
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pageFolder();
    // Besides warming the file cache, this stops early when a program is absent or fails, before
    // anything is measured.
    for (const Side side : {Side::Ours, Side::Vips}) {
        ProcessRun warm;
        if (!runOnce(side, &warm)) {
            std::fprintf(stderr, "%s does not run (vipsthumbnail: Debian package libvips-tools)\n", sideName(side));
            return 1;
        }
    }
    // Each run is a benchmark of its own, since they execute in the order of registration: ours,
    // vips, ours, vips. Library repetitions would by default finish one side before starting the
    // other.
    for (int run = 1; run <= kRuns; ++run) {
        for (const Side side : {Side::Ours, Side::Vips}) {
            const std::string name = std::string(sideName(side)) + "/run:" + std::to_string(run);
            benchmark::RegisterBenchmark(name.c_str(), measure, side)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%d A4 300-dpi colour JPEG pages, decode and 240-px thumbnail each, JPEG quality 85, one thread, "
                "whole processes, %d alternating runs:\n",
                kPages, kRuns);
    printRuns(sideName(Side::Ours), results[Side::Ours]);
    printRuns(sideName(Side::Vips), results[Side::Vips]);
    printRatio(sideName(Side::Ours), results[Side::Ours], sideName(Side::Vips), results[Side::Vips]);
    return 0;
}
