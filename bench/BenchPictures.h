#pragma once

// The folder of 1,000 photo-like 12-megapixel JPEGs (4000 x 3000) that the
// thumbnail benchmarks read: generated once into
// $XDG_CACHE_HOME/tessaro-bench/thumbnails-12mp (about 2 GB) and reused by
// later runs; never part of the repository. QPainter draws them, so a
// QGuiApplication must exist.

#include <QSize>
#include <QStringList>

#include <memory>

class QGuiApplication;

inline constexpr int kBenchPictures = 1000;
inline constexpr QSize kBenchPicturePixels(4000, 3000);

// The first `count` pictures (at most kBenchPictures), by name.
QStringList benchPictureFiles(int count = kBenchPictures);

// What a benchmark over these pictures starts main() with: the offscreen
// GUI application QPainter draws them with, then Google Benchmark's flags.
// Kept for the whole of main().
class BenchPictureSetUp {
public:
    BenchPictureSetUp(int& argc, char** argv);
    ~BenchPictureSetUp();
    BenchPictureSetUp(const BenchPictureSetUp&) = delete;
    BenchPictureSetUp& operator=(const BenchPictureSetUp&) = delete;

    // The first `count` pictures made; false after a message when they are not.
    bool makePictures(int count = kBenchPictures);

private:
    std::unique_ptr<QGuiApplication> app;
};
