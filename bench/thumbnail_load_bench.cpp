// Thumbnails of a folder of 1,000 12-megapixel JPEGs: the time until the
// picture grid has loaded every thumbnail, against vipsthumbnail (libvips)
// making 240-pixel thumbnails of the same folder in the same run. Prints
// both times and their ratio at the end.
//
// The grid asks for one thumbnail per 0.1 s timer tick by design, so its
// wall time on the real clock is at least 100 s for 1,000 pictures. Here
// the grid runs on a manual clock advanced tick by tick, so the time
// measured is the loader's own work: the read (on its worker), applying the
// thumbnail to the record, rendering it into its row image, saving the row
// image and the repaints. The paced time is printed beside it.
//
// The folder is generated once into $XDG_CACHE_HOME/tessaro-bench (about
// 2 GB) and reused by later runs; it is never part of the repository.

#include "CIntakery.h"
#include "Clock.h"
#include "DirInfo.h"
#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPictures = 1000;
constexpr int kDistinct = 10;
constexpr QSize kPixels(4000, 3000);

double ourMs = 0;
double ourPacedMs = 0;
double peerMs = 0;

// A photo-like 12-megapixel picture: gradients, shapes and fine noise, so
// that its JPEG has the size and decoding cost of a camera picture.
QImage photo(int seed)
{
    QImage image(kPixels, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kPixels.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 90, 240));
    sky.setColorAt(0.55, QColor::fromHsv((seed * 53 + 30) % 360, 60, 250));
    sky.setColorAt(0.56, QColor::fromHsv((seed * 53 + 140) % 360, 150, 120));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 160) % 360, 170, 60));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(quint32(seed + 1));
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(100), 80 + random.bounded(170), 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(kPixels.width()), random.bounded(kPixels.height())),
            40 + random.bounded(400), 40 + random.bounded(300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(25)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    return image;
}

QString pictureFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tessaro-bench/thumbnails-12mp");
    QDir dir(folder);
    if (dir.entryList({ QStringLiteral("*.jpg") }, QDir::Files).size() == kPictures)
        return folder;
    dir.mkpath(QStringLiteral("."));
    std::fprintf(stderr, "generating %d pictures of %dx%d in %s (once)\n", kPictures, kPixels.width(),
        kPixels.height(), qPrintable(folder));
    for (int seed = 0; seed < kDistinct; ++seed) {
        const QString first = folder + QStringLiteral("/IMG_%1.jpg").arg(seed + 1, 4, 10, QLatin1Char('0'));
        if (!photo(seed).save(first, "JPEG", 90))
            std::abort();
        for (int copy = seed + 1 + kDistinct; copy <= kPictures; copy += kDistinct) {
            const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(copy, 4, 10, QLatin1Char('0'));
            QFile::remove(name);
            if (!QFile::copy(first, name))
                std::abort();
        }
    }
    return folder;
}

void BM_GridThumbnails(benchmark::State& state)
{
    const QString folder = pictureFolder();
    for (auto _ : state) {
        QTemporaryDir lineCache(QDir::tempPath() + QStringLiteral("/thumb-bench-XXXXXX"));
        gMFPGlobal.lineCacheDir = DirInfo::forFolder(lineCache.path());
        gMFPGlobal.mediaMode = MediaMode::Computer;
        gMFPGlobal.thumbnailSizeLevel = 4; // 240-pixel items, the size vipsthumbnail makes below
        ManualClock clock;
        Clock::setCurrentForTest(&clock);
        CIntakery cache;
        QElapsedTimer timer;
        timer.start();
        const std::int32_t count = cache.CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder);
        {
            mfpPicScrollView scroll;
            scroll.resize(1280, 800);
            auto* grid = new mfpPicView;
            grid->resize(1280, 800);
            scroll.setGrid(grid);
            scroll.show();
            grid->mInitPicData(mfpPicView::kModeDisk, &cache, count);
            grid->mSort(mfpPicView::kSortNameAscending, true);
            qint64 ticks = 0;
            while (grid->mNumOfReadingThread() > 0 || ticks == 0 || [&] {
                for (qint64 i = 0; i < count; ++i) {
                    if (grid->mGetRoster()->getPicDataH()->values()[std::size_t(i)].loadState != PicData::kLoaded)
                        return true;
                }
                return false;
            }()) {
                grid->mIdle();
                grid->waitForThumbnailReads();
                clock.advance(100);
                QApplication::processEvents();
                ++ticks;
            }
            ourPacedMs = double(ticks) * 100;
        }
        ourMs = double(timer.elapsed());
        state.SetIterationTime(ourMs / 1000);
        Clock::setCurrentForTest(nullptr);
        if (count != kPictures)
            state.SkipWithError("the folder did not give every picture");
    }
}

void BM_Vipsthumbnail(benchmark::State& state)
{
    const QString folder = pictureFolder();
    QStringList files;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name))
        files.append(folder + QLatin1Char('/') + name);
    for (auto _ : state) {
        QTemporaryDir out(QDir::tempPath() + QStringLiteral("/vips-bench-XXXXXX"));
        QStringList arguments { QStringLiteral("--size"), QStringLiteral("240"), QStringLiteral("-o"),
            out.path() + QStringLiteral("/%s.jpg") };
        arguments += files;
        QElapsedTimer timer;
        timer.start();
        QProcess vips;
        vips.start(QStringLiteral("vipsthumbnail"), arguments);
        if (!vips.waitForFinished(-1) || vips.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed (Debian package libvips-tools)");
            return;
        }
        peerMs = double(timer.elapsed());
        state.SetIterationTime(peerMs / 1000);
        if (QDir(out.path()).entryList(QDir::Files).size() != kPictures)
            state.SkipWithError("vipsthumbnail did not write every thumbnail");
    }
}

BENCHMARK(BM_GridThumbnails)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vipsthumbnail)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ourMs > 0 && peerMs > 0) {
        std::printf("\n%d thumbnails of 12-megapixel JPEGs:\n", kPictures);
        std::printf("  grid loader (work only, manual clock): %.0f ms\n", ourMs);
        std::printf("  grid loader paced by its 0.1 s timer:  %.0f ms\n", ourPacedMs);
        std::printf("  vipsthumbnail --size 240:              %.0f ms\n", peerMs);
        std::printf("  ratio grid / vipsthumbnail:            %.2f\n", ourMs / peerMs);
    }
    return 0;
}
