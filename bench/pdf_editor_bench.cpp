// The page editor's two heavy jobs on a 200-page PDF of A4 pages (2480 x
// 3508 JPEG at 300 dpi), each side a whole process on one processor, five
// alternating runs after one unmeasured run of each:
//  (a) every page's thumbnail, 120 pixels on the longer side, written as PNG:
//      tessaro-page-editor thumbs (the page table filled with every page)
//      against pdftoppm -scale-to 120 -png;
//  (b) the pages reversed, every third turned a quarter right, saved as one
//      PDF and synced: tessaro-page-editor save against
//      qpdf --empty --pages ... --rotate.
// The medians of wall and CPU time, the peak memory and the ratios are
// printed at the end.

#include "BenchRounds.h"

#include <QDir>
#include <QFile>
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

constexpr int kPages = 200;
constexpr int kRuns = 5;

QString workFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/pdf-editor-bench-XXXXXX"));
    return folder.path();
}

QString sourcePdf()
{
    return workFolder() + QStringLiteral("/source.pdf");
}

// The source PDF, made once with our own writer from generated A4 pages.
bool makeSource()
{
    QImage page(2480, 3508, QImage::Format_RGB888);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    QStringList files;
    for (int index = 1; index <= 4; ++index) {
        page.fill(QColor(250, 248, 240 - index * 10));
        QPainter painter(&page);
        painter.setFont(font);
        for (int line = 0; line < 60; ++line)
            painter.drawText(200, 250 + line * 52, QStringLiteral("Page %1, line %2: the quick brown fox").arg(index).arg(line));
        painter.end();
        const QString path = workFolder() + QStringLiteral("/page%1.jpg").arg(index);
        if (!page.save(path, "JPEG", 85))
            return false;
        files.append(path);
    }
    QStringList pages;
    for (int i = 0; i < kPages; ++i)
        pages.append(files[i % files.size()]);
    QProcess tool;
    tool.start(siblingProgram(QStringLiteral("tessaro-page-editor")),
        QStringList { QStringLiteral("pdf"), sourcePdf() } + pages);
    return tool.waitForFinished(600'000) && tool.exitCode() == 0;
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

QString folderOf(const char* side)
{
    return workFolder() + QLatin1Char('/') + QLatin1String(side);
}

bool thumbnailRun(bool ours, ProcessRun* run)
{
    const QString folder = folderOf(ours ? "thumbs-ours" : "thumbs-pdftoppm");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QStringList command = ours
        ? QStringList { siblingProgram(QStringLiteral("tessaro-page-editor")), QStringLiteral("thumbs"), sourcePdf(), folder }
        : QStringList { QStringLiteral("pdftoppm"), QStringLiteral("-scale-to"), QStringLiteral("120"),
              QStringLiteral("-png"), sourcePdf(), folder + QStringLiteral("/page") };
    *run = runProcess(command, 1);
    return run->ok && QDir(folder).entryList({ QStringLiteral("*.png") }).size() == kPages;
}

QStringList qpdfReversedCommand(const QString& out)
{
    QStringList command { QStringLiteral("qpdf"), QStringLiteral("--empty"), QStringLiteral("--pages"), sourcePdf(),
        QStringLiteral("z-1"), QStringLiteral("--") };
    // Every third page from the first written is turned right.
    QStringList turned;
    for (int written = 1; written <= kPages; written += 3)
        turned.append(QString::number(written));
    command << (QStringLiteral("--rotate=+90:") + turned.join(QLatin1Char(','))) << out;
    return command;
}

bool saveRun(bool ours, ProcessRun* run)
{
    const QString out = workFolder() + (ours ? QStringLiteral("/saved-ours.pdf") : QStringLiteral("/saved-qpdf.pdf"));
    QFile::remove(out);
    const QStringList command = ours
        ? QStringList { siblingProgram(QStringLiteral("tessaro-page-editor")), QStringLiteral("save"), sourcePdf(), out }
        : qpdfReversedCommand(out);
    *run = runProcess(command, 1);
    const auto start = std::chrono::steady_clock::now();
    const bool synced = ours || syncFile(out);
    run->wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return run->ok && synced && QFile::exists(out);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!makeSource()) {
        std::fprintf(stderr, "the source PDF could not be made\n");
        return 1;
    }
    // One measuring loop for both jobs: the library runs its registered
    // benchmarks once, so the four sides take their turns in one round.
    std::vector<BenchSide> sides {
        { "thumbs: tessaro-page-editor", [](ProcessRun* run) { return thumbnailRun(true, run); }, {}, {} },
        { "thumbs: pdftoppm", [](ProcessRun* run) { return thumbnailRun(false, run); }, {}, {} },
        { "save: tessaro-page-editor", [](ProcessRun* run) { return saveRun(true, run); }, {}, {} },
        { "save: qpdf", [](ProcessRun* run) { return saveRun(false, run); }, {}, {} },
    };
    if (!runRounds(sides, kRuns, "pdftoppm and qpdf: Debian packages poppler-utils and qpdf"))
        return 1;
    std::printf("\n%d-page PDF of 2480x3508 JPEG pages, whole processes, one processor, %d alternating runs:\n", kPages,
        kRuns);
    printSidePairs(sides);
    return 0;
}
