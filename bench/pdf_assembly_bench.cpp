// A 50-page PDF from scanned A4 pages (2480 x 3508 JPEG at 300 dpi), made
// by three whole processes doing the same job: tessaro-pdf-from-jpegs (our
// PDF builder), img2pdf, and qpdf-pdf-from-jpegs (a minimal program on
// libqpdf; the qpdf tool makes no PDF from pictures). Each embeds the JPEG
// data unchanged, one page per picture at its resolution, on one thread
// and one processor.
// Ours writes durably (fsync before the rename), so every side's time ends
// with the bench's fsync of the file it wrote. Runs alternate between the
// three, five of each after one unmeasured run of each; the medians of wall
// and CPU time, the peak memory and the ratios are printed at the end.

#include "BenchRounds.h"
#include "JpegCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPages = 50;
constexpr int kRuns = 5;

enum class Side { Ours, Img2pdf, Qpdf };
constexpr Side kSides[] = {Side::Ours, Side::Img2pdf, Side::Qpdf};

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

// The PDFs go to a memory file system where there is one, so that the
// disk's flush, which every side pays at the end, does not drown the work
// being compared (on this kind of disk it swings by seconds).
QString outputFolder()
{
    static QTemporaryDir folder((QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                     : QDir::tempPath())
                                + QStringLiteral("/pdf-bench-out-XXXXXX"));
    return folder.path();
}

const char* sideName(Side side)
{
    switch (side) {
    case Side::Ours:
        return "tessaro-pdf-from-jpegs";
    case Side::Img2pdf:
        return "img2pdf";
    case Side::Qpdf:
        return "qpdf-pdf-from-jpegs";
    }
    return "";
}

QString target(Side side)
{
    return outputFolder() + QLatin1Char('/') + QLatin1String(sideName(side)) + QStringLiteral(".pdf");
}

QStringList command(Side side)
{
    const QString program = side == Side::Img2pdf ? QStringLiteral("img2pdf")
                                                  : siblingProgram(QLatin1String(sideName(side)));
    return QStringList {program, QStringLiteral("-o"), target(side)} + pageFiles();
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// One whole run, from the start of the process to its file on disk.
bool runOnce(Side side, ProcessRun* run)
{
    QFile::remove(target(side));
    *run = runProcess(command(side), 1);
    const auto start = std::chrono::steady_clock::now();
    const bool synced = syncFile(target(side));
    run->wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return run->ok && synced;
}

// The page count of a written PDF, read by the qpdf tool.
int pageCount(const QString& pdf)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf});
    return qpdf.waitForFinished(60'000) ? qpdf.readAllStandardOutput().trimmed().toInt() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);   // QPainter's text for the generated pages
    benchmark::Initialize(&argc, argv);
    pageFiles();   // made before any timing
    std::vector<BenchSide> sides;
    for (const Side side : kSides) {
        sides.push_back({sideName(side), [side](ProcessRun* run) { return runOnce(side, run); },
                         [side](benchmark::State& state) {
                             state.counters["pdf_MiB"] = QFileInfo(target(side)).size() / 1048576.0;
                         },
                         {}});
    }
    if (!runRounds(sides, kRuns, "img2pdf: Debian package img2pdf"))
        return 1;

    std::printf("\n%d-page PDF from 2480x3508 JPEG pages, whole processes, one processor, %d alternating runs:\n",
                kPages, kRuns);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        printRuns(sides[i].name.c_str(), sides[i].summary);
        std::printf("  %-24s %d pages, %.1f MiB\n", "", pageCount(target(kSides[i])),
                    QFileInfo(target(kSides[i])).size() / 1048576.0);
    }
    for (std::size_t peer = 1; peer < sides.size(); ++peer)
        printRatio("ours", sides[0].summary, sides[peer].name.c_str(), sides[peer].summary);
    return 0;
}
