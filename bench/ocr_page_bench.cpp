// One A4 text page at 300 dpi (2480 x 3508, PNG) made into a searchable PDF
// by two whole processes doing the same job: tessaro-searchable-page (our
// PDF builder with its text layer) and `tesseract page.png out -l eng pdf`.
// Both recognise English on one thread (OMP_THREAD_LIMIT=1) and one
// processor. Runs alternate, five of each after one unmeasured run of each;
// the medians, the peak memory and the ratio are printed at the end.

#include "BenchProcess.h"
#include "JpegCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int kRuns = 5;

enum class Side { Ours, Tesseract };
constexpr Side kSides[] = {Side::Ours, Side::Tesseract};

std::map<Side, RunSummary> results;

QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ocr-bench-XXXXXX"));
    return dir;
}

// Printed text lines on white, as a scanned letter looks.
QString pageFile()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    QImage page(2480, 3508, QImage::Format_RGB888);
    JpegCodec::setImageDpi(page, QSizeF(300, 300));
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(42);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 55; ++line)
        painter.drawText(220, 260 + line * 56,
                         QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog near the river bank")
                             .arg(line + 1));
    painter.end();
    path = folder().filePath(QStringLiteral("page.png"));
    if (!page.save(path, "PNG"))
        std::abort();
    return path;
}

const char* sideName(Side side)
{
    return side == Side::Ours ? "tessaro-searchable-page" : "tesseract";
}

QString target(Side side)
{
    return folder().filePath(QLatin1String(sideName(side)) + QStringLiteral(".pdf"));
}

QStringList command(Side side)
{
    if (side == Side::Ours)
        return {siblingProgram(QLatin1String(sideName(side))), QStringLiteral("-o"), target(side), pageFile()};
    // tesseract appends ".pdf" to the base name it is given.
    QString base = target(side);
    base.chop(4);
    return {QStringLiteral("tesseract"), pageFile(), base, QStringLiteral("-l"), QStringLiteral("eng"),
            QStringLiteral("pdf")};
}

bool runOnce(Side side, ProcessRun* run)
{
    QFile::remove(target(side));
    *run = runProcess(command(side), 1);
    return run->ok && QFileInfo(target(side)).size() > 0;
}

void measure(benchmark::State& state, Side side)
{
    for (auto _ : state) {
        ProcessRun run;
        if (!runOnce(side, &run)) {
            state.SkipWithError("the program failed or wrote no PDF");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000);
        state.counters["cpu_ms"] = run.cpuMs;
        state.counters["peak_rss_MiB"] = run.peakRssMiB;
        results[side].runs.push_back(run);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pageFile();
    for (const Side side : kSides) {
        ProcessRun warm;
        if (!runOnce(side, &warm)) {
            std::fprintf(stderr, "%s does not run (tesseract: Debian packages tesseract-ocr, tesseract-ocr-eng)\n",
                         sideName(side));
            return 1;
        }
    }
    for (int run = 1; run <= kRuns; ++run) {
        for (const Side side : kSides) {
            const std::string name = std::string(sideName(side)) + "/run:" + std::to_string(run);
            benchmark::RegisterBenchmark(name.c_str(), measure, side)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nOne searchable A4 page from a 2480x3508 PNG at 300 dpi, English, whole processes, one thread, "
                "%d alternating runs:\n",
                kRuns);
    for (const Side side : kSides)
        printRuns(sideName(side), results[side]);
    printRatio("ours", results[Side::Ours], sideName(Side::Tesseract), results[Side::Tesseract]);
    return 0;
}
