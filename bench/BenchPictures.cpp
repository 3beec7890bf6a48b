/*
 * Builds, once per cache folder, the set of JPEGs the picture benchmarks read, and hands out their
 * paths. A request for files passes through the folder check, which accepts a full cached set or
 * paints a few distinct pictures and copies them under the remaining names. The set-up object has
 * to exist first, because the painting needs its GUI application.
 */
#include "BenchPictures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Painting and encoding are the slow part, so with 1,000 files each painted picture stands for 100
// of them.
constexpr int kDistinct = 10;

// A photo-like 12-megapixel picture: gradients, shapes and fine noise, so
// that its JPEG has the size and decoding cost of a camera picture.
QImage photo(int seed)
{
    QImage image(kBenchPicturePixels, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kBenchPicturePixels.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 90, 240));
    sky.setColorAt(0.55, QColor::fromHsv((seed * 53 + 30) % 360, 60, 250));
    sky.setColorAt(0.56, QColor::fromHsv((seed * 53 + 140) % 360, 150, 120));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 160) % 360, 170, 60));
    painter.fillRect(image.rect(), sky);
    // Seeded from the picture number, so a picture comes out the same each time as long as the
    // order of the draws below is kept.
    QRandomGenerator random(quint32(seed + 1));
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120 + random.bounded(100), 80 + random.bounded(170), 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(kBenchPicturePixels.width()), random.bounded(kBenchPicturePixels.height())),
            40 + random.bounded(400), 40 + random.bounded(300));
    }
    // The painter lets go of the image before its pixels are written directly.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(25) gives 0 to 24, so the offset runs from -12 to 12. One offset serves all
            // three channels, and the clamp keeps 250 + 12 at 255 instead of wrapping.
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
    // Only the number of files is compared; a folder left short by an interrupted run is filled
    // again from the first seed.
    if (dir.entryList({ QStringLiteral("*.jpg") }, QDir::Files).size() == kBenchPictures)
        return folder;
    dir.mkpath(QStringLiteral("."));
    std::fprintf(stderr, "generating %d pictures of %dx%d in %s (once)\n", kBenchPictures, kBenchPicturePixels.width(),
        kBenchPicturePixels.height(), qPrintable(folder));
    for (int seed = 0; seed < kDistinct; ++seed) {
        const QString first = folder + QStringLiteral("/IMG_%1.jpg").arg(seed + 1, 4, 10, QLatin1Char('0'));
        if (!photo(seed).save(first, "JPEG", 90))
            std::abort();
        // Seed 0 writes IMG_0001 and copies it to 0011, 0021 and so on to 0991; seed 9 covers 0010
        // to 1000.
        for (int copy = seed + 1 + kDistinct; copy <= kBenchPictures; copy += kDistinct) {
            const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(copy, 4, 10, QLatin1Char('0'));
            // QFile::copy refuses to overwrite, so a file left from an earlier run goes first.
            QFile::remove(name);
            if (!QFile::copy(first, name))
                std::abort();
        }
    }
    return folder;
}

} // namespace

QStringList benchPictureFiles(int count)
{
    const QString folder = pictureFolder();
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        if (files.size() == count)
            break;
        files.append(folder + QLatin1Char('/') + name);
    }
    return files;
}

BenchPictureSetUp::BenchPictureSetUp(int& argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app = std::make_unique<QGuiApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
}

BenchPictureSetUp::~BenchPictureSetUp() = default;

bool BenchPictureSetUp::makePictures(int count)
{
    if (benchPictureFiles(count).size() == count)
        return true;
    std::fprintf(stderr, "the %d pictures could not be made\n", count);
    return false;
}
