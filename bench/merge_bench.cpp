// Two 5,000 x 7,000 JPEG halves of a picture merged side by side into one
// 10,000 x 7,000 JPEG (quality 75) by two whole processes doing the same
// job: tessaro-merge-parts (the merge window's call, which writes over part
// 1's file) and `vips merge` (Debian package libvips-tools). Both run on one
// processor, vips with one worker thread. Before each run the bench copies
// part 1 to the output file, outside the timing, so both sides read the same
// two files and write one. Runs alternate, five of each after one unmeasured
// run of each; the medians of wall and CPU time, the peak memory and the
// ratio are printed at the end.

#include "BenchRounds.h"
#include "JpegCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 5;
constexpr int kPartWidth = 5000;
constexpr int kPartHeight = 7000;

enum class Side { Ours, Vips };

QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/merge-bench-XXXXXX"));
    return dir;
}

QString partFile(int part)
{
    return folder().filePath(QStringLiteral("part%1.jpg").arg(part));
}

// The halves of a photograph-like picture: gradients with shapes on them,
// scanned at 300 dpi and saved at the scanner's standard quality.
void makeParts()
{
    QImage picture(2 * kPartWidth, kPartHeight, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            line[3 * x] = static_cast<uchar>(x * 255 / picture.width());
            line[3 * x + 1] = static_cast<uchar>(y * 255 / picture.height());
            line[3 * x + 2] = static_cast<uchar>(((x / 97) ^ (y / 89)) * 37);
        }
    }
    QPainter painter(&picture);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((i * 47) % 360, 180, 220));
        painter.drawEllipse(QPoint((i * 2311) % picture.width(), (i * 1733) % picture.height()), 400, 300);
    }
    painter.end();
    for (int part = 1; part <= 2; ++part) {
        QByteArray jpeg;
        const QImage half = picture.copy((part - 1) * kPartWidth, 0, kPartWidth, kPartHeight);
        if (JpegCodec::encode(half, 85, QSizeF(300, 300), &jpeg) != kNoErr)
            std::abort();
        QFile file(partFile(part));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            std::abort();
    }
}

const char* sideName(Side side)
{
    return side == Side::Ours ? "tessaro-merge-parts" : "vips-merge";
}

QString target(Side side)
{
    return folder().filePath(QLatin1String(sideName(side)) + QStringLiteral(".jpg"));
}

QStringList command(Side side)
{
    if (side == Side::Ours)
        return {siblingProgram(QLatin1String(sideName(side))), target(side), partFile(2)};
    // vips counts the displacement from the secondary picture to the reference.
    return {QStringLiteral("vips"), QStringLiteral("merge"), partFile(1), partFile(2),
            target(side) + QStringLiteral("[Q=75]"), QStringLiteral("horizontal"), QStringLiteral("--"),
            QString::number(-kPartWidth), QStringLiteral("0")};
}

bool runOnce(Side side, ProcessRun* run)
{
    QFile::remove(target(side));
    if (side == Side::Ours && !QFile::copy(partFile(1), target(side)))
        return false;
    *run = runProcess(command(side), 1);
    return run->ok && QImageReader(target(side)).size() == QSize(2 * kPartWidth, kPartHeight);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VIPS_CONCURRENCY", "1", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    makeParts();
    std::vector<BenchSide> sides;
    for (const Side side : {Side::Ours, Side::Vips})
        sides.push_back({sideName(side), [side](ProcessRun* run) { return runOnce(side, run); }, {}, {}});
    if (!runRounds(sides, kRuns, "vips: Debian package libvips-tools"))
        return 1;

    std::printf("\nTwo %dx%d JPEG halves merged into one %dx%d JPEG, whole processes, one processor, "
                "%d alternating runs:\n",
                kPartWidth, kPartHeight, 2 * kPartWidth, kPartHeight, kRuns);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio("ours", sides[0].summary, sides[1].name.c_str(), sides[1].summary);
    return 0;
}
