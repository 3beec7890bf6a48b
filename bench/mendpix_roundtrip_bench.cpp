// 50 12-megapixel photos through the image-fix bridge's round trip, each
// handed out whole (slot 3) and saved back beside its source as a JPEG at
// the save's quality (75) with its Exif, synced (slot 4):
// tessaro-mendpix-roundtrip against vips-roundtrip, libvips' jpegload and
// jpegsave calls doing the same. Both are whole processes on one
// processor, over fresh copies of the photos made before each run; five
// alternating runs after one unmeasured run of each. The medians of wall and CPU time, the peak memory and the
// ratio are printed at the end.

#include "BenchPictures.h"
#include "BenchRounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPhotos = 50;
constexpr int kRuns = 5;
// The quality the image-fix save writes (the standard JPEG row of the
// compression table); the peer writes the same, so both do the same work
// (at 90 and above libvips would also stop subsampling the colour).
constexpr int kSaveQuality = 75;

bool roundTripRun(bool ours, ProcessRun* run)
{
    static const QStringList photos = benchPictureFiles(kPhotos);
    if (photos.size() != kPhotos)
        return false;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mendpix-bench-XXXXXX"));
    QStringList copies;
    for (const QString& photo : photos) {
        const QString copy = folder.filePath(QFileInfo(photo).fileName());
        if (!QFile::copy(photo, copy))
            return false;
        copies.append(copy);
    }
    const QStringList command = ours ? QStringList { siblingProgram(QStringLiteral("tessaro-mendpix-roundtrip")) }
                                     : QStringList { siblingProgram(QStringLiteral("vips-roundtrip")),
                                           QStringLiteral("--quality"), QString::number(kSaveQuality) };
    *run = runProcess(command + copies, 1);
    return run->ok && QDir(folder.path()).entryList(QDir::Files).size() == 2 * kPhotos;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPictureSetUp setUp(argc, argv);
    if (!setUp.makePictures(kPhotos))
        return 1;
    std::vector<BenchSide> sides {
        { "tessaro-mendpix-roundtrip", [](ProcessRun* run) { return roundTripRun(true, run); }, {}, {} },
        { "vips-roundtrip", [](ProcessRun* run) { return roundTripRun(false, run); }, {}, {} },
    };
    if (!runRounds(sides, kRuns, "vips-roundtrip: built with Debian package libvips-dev"))
        return 1;
    std::printf("\n%d photos of %dx%d handed out whole and saved as JPEG quality %d, synced, whole processes, one "
                "processor, %d alternating runs:\n",
        kPhotos, kBenchPicturePixels.width(), kBenchPicturePixels.height(), kSaveQuality, kRuns);
    printSidePairs(sides);
    return 0;
}
