// 50 12-megapixel photos through the image-fix bridge's round trip, each
// handed out whole (slot 3) and saved back beside its source as a JPEG at
// quality 90 with its Exif, synced (slot 4): tessaro-mendpix-roundtrip
// against vips-roundtrip, libvips' jpegload and jpegsave calls doing the
// same. Both are whole processes on one processor, over fresh copies of the
// photos made before each run; five alternating runs after one unmeasured
// run of each. The medians of wall and CPU time, the peak memory and the
// ratio are printed at the end.

#include "BenchPictures.h"
#include "BenchRounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPhotos = 50;
constexpr int kRuns = 5;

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
    const QString program = ours ? siblingProgram(QStringLiteral("tessaro-mendpix-roundtrip"))
                                 : siblingProgram(QStringLiteral("vips-roundtrip"));
    *run = runProcess(QStringList { program } + copies, 1);
    return run->ok && QDir(folder.path()).entryList(QDir::Files).size() == 2 * kPhotos;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);   // the generated pictures are drawn with QPainter
    benchmark::Initialize(&argc, argv);
    if (benchPictureFiles(kPhotos).size() != kPhotos) {
        std::fprintf(stderr, "the photos could not be made\n");
        return 1;
    }
    std::vector<BenchSide> sides {
        { "tessaro-mendpix-roundtrip", [](ProcessRun* run) { return roundTripRun(true, run); }, {}, {} },
        { "vips-roundtrip", [](ProcessRun* run) { return roundTripRun(false, run); }, {}, {} },
    };
    if (!runRounds(sides, kRuns, "vips-roundtrip: built with Debian package libvips-dev"))
        return 1;
    std::printf("\n%d photos of %dx%d handed out whole and saved as JPEG quality 90, synced, whole processes, one "
                "processor, %d alternating runs:\n",
        kPhotos, kBenchPicturePixels.width(), kBenchPicturePixels.height(), kRuns);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio(sides[0].name.c_str(), sides[0].summary, sides[1].name.c_str(), sides[1].summary);
    return 0;
}
