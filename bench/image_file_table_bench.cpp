// 500 12-megapixel JPEGs into the image table: every file's data prepared
// by the file manager and each 120-pixel thumbnail written as JPEG at
// quality 85 (tessaro-image-table), against vipsthumbnail --size 120 over
// the same files. Each side is a whole process on the same N processors
// (1 and 4): ours reads on as many pool threads, libvips with
// --vips-concurrency=N. Five alternating runs after one unmeasured run of
// each side; the medians of wall and CPU time, the peak memory and the
// ratios are printed at the end. On a busy machine read the CPU time. A run
// allowed fewer than 4 processors measures the 1-processor rows and says
// the others are skipped.

#include "BenchPictures.h"
#include "BenchRounds.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPictures = 500;
constexpr int kRuns = 5;

bool thumbnailRun(bool ours, int cpus, ProcessRun* run)
{
    static const QStringList files = benchPictureFiles(kPictures);
    if (files.size() != kPictures)
        return false;
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/image-table-bench-XXXXXX"));
    const QString count = QString::number(cpus);
    const QStringList command = ours
        ? QStringList { siblingProgram(QStringLiteral("tessaro-image-table")), QStringLiteral("--quality"),
              QStringLiteral("85"), QStringLiteral("-o"), out.path() }
        : QStringList { QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("120"),
              QStringLiteral("--vips-concurrency=") + count, QStringLiteral("-o"),
              out.path() + QStringLiteral("/%s.jpg[Q=85]") };
    *run = runProcess(command + files, cpus);
    return run->ok && QDir(out.path()).entryList(QDir::Files).size() == kPictures;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPictureSetUp setUp(argc, argv);
    if (!setUp.makePictures(kPictures))
        return 1;
    std::vector<BenchSide> sides {
        { "1 cpu: tessaro-image-table", [](ProcessRun* run) { return thumbnailRun(true, 1, run); }, {}, {} },
        { "1 cpu: vipsthumbnail", [](ProcessRun* run) { return thumbnailRun(false, 1, run); }, {}, {} },
    };
    // Rows that need more processors than this run may use would fail in
    // the measuring step and read as a failure of a side.
    const bool fourCpus = usableProcessors() >= 4;
    if (fourCpus) {
        sides.push_back({ "4 cpus: tessaro-image-table", [](ProcessRun* run) { return thumbnailRun(true, 4, run); }, {}, {} });
        sides.push_back({ "4 cpus: vipsthumbnail", [](ProcessRun* run) { return thumbnailRun(false, 4, run); }, {}, {} });
    }
    if (!runRounds(sides, kRuns, "vipsthumbnail: Debian package libvips-tools"))
        return 1;
    std::printf("\n%d JPEGs of %dx%d into the image table, 120 px thumbnails as JPEG quality 85, whole processes, "
                "%d alternating runs:\n",
        kPictures, kBenchPicturePixels.width(), kBenchPicturePixels.height(), kRuns);
    printSidePairs(sides);
    if (!fourCpus)
        printSkippedForProcessors("  4 cpus rows", 4);
    return 0;
}
