// One A4 text page at 300 dpi (2480 x 3508, PNG) made into a searchable PDF
// by two whole processes doing the same job: tessaro-searchable-page (our
// PDF builder with its text layer) and `tesseract page.png out -l eng pdf`.
// Both recognise English on one thread (OMP_THREAD_LIMIT=1) and one
// processor. Runs alternate, five of each after one unmeasured run of each;
// the medians, the peak memory and the ratio are printed at the end.

#include "BenchRounds.h"
#include "JpegCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 5;

enum class Side { Ours, Tesseract };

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

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pageFile();
    std::vector<BenchSide> sides;
    for (const Side side : {Side::Ours, Side::Tesseract})
        sides.push_back({sideName(side), [side](ProcessRun* run) { return runOnce(side, run); }, {}, {}});
    if (!runRounds(sides, kRuns, "tesseract: Debian packages tesseract-ocr, tesseract-ocr-eng"))
        return 1;

    std::printf("\nOne searchable A4 page from a 2480x3508 PNG at 300 dpi, English, whole processes, one thread, "
                "%d alternating runs:\n",
                kRuns);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio("ours", sides[0].summary, sides[1].name.c_str(), sides[1].summary);
    return 0;
}
