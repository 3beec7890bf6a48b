// A 50-page PDF from scanned A4 pages (2480 x 3508 JPEG at 300 dpi): our PDF
// builder against img2pdf doing the same assembly, in the same run. Both
// embed the JPEG data unchanged, so the comparison is the assembly itself.
// Prints both mean times and their ratio at the end.

#include "JpegCodec.h"
#include "PdfBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int kPages = 50;

struct Timing {
    double totalMs = 0;
    int runs = 0;
    double mean() const { return runs ? totalMs / runs : 0; }
};
Timing ours;
Timing peer;

// The pages are made once per run: text-like lines on white, a page number
// each, encoded at quality 85 like a scanner's standard setting.
const QStringList& pageFiles()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pdf-bench-XXXXXX"));
    static QStringList files;
    if (!files.isEmpty())
        return files;
    QImage page(2480, 3508, QImage::Format_RGB888);
    JpegCodec::setImageDpi(page, QSizeF(300, 300));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    for (int index = 1; index <= kPages; ++index) {
        page.fill(QColor(250, 248, 240));
        QPainter painter(&page);
        painter.setFont(font);
        for (int line = 0; line < 60; ++line)
            painter.drawText(200, 250 + line * 52,
                             QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog").arg(index).arg(line));
        painter.end();
        QByteArray jpeg;
        if (JpegCodec::encode(page, 85, QSizeF(300, 300), &jpeg) != kNoErr)
            std::abort();
        const QString path = folder.filePath(QStringLiteral("page%1.jpg").arg(index, 2, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            std::abort();
        files.append(path);
    }
    return files;
}

QString outputFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pdf-bench-out-XXXXXX"));
    return folder.path();
}

void recordRun(Timing& timing, std::chrono::steady_clock::time_point start)
{
    timing.totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++timing.runs;
}

void BM_OurPdfBuilder(benchmark::State& state)
{
    const QStringList& files = pageFiles();
    const QString target = outputFolder() + QStringLiteral("/ours.pdf");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PdfBuilder builder({});
        for (const QString& file : files) {
            if (builder.addFile(file) != kNoErr)
                state.SkipWithError("a page was refused");
        }
        if (builder.write(target, OutputFile::Commit::Replace) != kNoErr)
            state.SkipWithError("the PDF was not written");
        recordRun(ours, start);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = usage.ru_maxrss / 1024.0;
    state.counters["pdf_MiB"] = QFileInfo(target).size() / 1048576.0;
}

void BM_Img2pdf(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
    if (program.isEmpty()) {
        state.SkipWithError("img2pdf is not installed (Debian package img2pdf)");
        for (auto _ : state) {
        }
        return;
    }
    const QString target = outputFolder() + QStringLiteral("/img2pdf.pdf");
    const QStringList arguments = QStringList({QStringLiteral("--output"), target}) + pageFiles();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("img2pdf failed");
        recordRun(peer, start);
    }
    state.counters["pdf_MiB"] = QFileInfo(target).size() / 1048576.0;
}

BENCHMARK(BM_OurPdfBuilder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Img2pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pageFiles();   // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ours.runs && peer.runs)
        std::printf("50-page PDF from 2480x3508 JPEG pages: ours %.1f ms, img2pdf %.1f ms, ratio ours/img2pdf %.3f\n",
                    ours.mean(), peer.mean(), ours.mean() / peer.mean());
    return 0;
}
