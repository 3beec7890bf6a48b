// The retouch tools on a 12-megapixel crop (4000 x 3000) of a photo, one
// thread: sharpness and shade-off at levels 1, 5 and 10 against OpenCV's box
// blur on CV_16UC3 (with addWeighted for sharpening), the table application
// of tone, colour and density and fine tune on its own, smart skin over three
// faces against a bilateral filter over the same face squares, face
// sharpness against blur + addWeighted over the map's box, and the dust
// eraser over 20 circles against fast-marching inpainting. 5 interleaved runs
// of each side, medians and ratios ours / peer are printed. Last, the three
// table applications as whole processes against vips maplut (Debian package
// libvips-tools) on the same 16-bit picture through the same tables, both
// reading and writing uncompressed samples, one processor each.

#include "BenchFineTune.h"
#include "BenchPhoto.h"
#include "BenchRounds.h"
#include "BenchTiming.h"
#include "CIBCorrectionRetouch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kRuns = 5;

// Interleaved runs of every side, then medians; the first side is ours.
void compare(const char* title, std::vector<TimedSide> timed, double goal)
{
    runInterleaved(timed, kRuns);
    const double ours = benchMedian(timed[0].times);
    std::printf("%s\n  %-52s %9.2f ms\n", title, timed[0].name.c_str(), ours);
    for (std::size_t i = 1; i < timed.size(); ++i) {
        const double peer = benchMedian(timed[i].times);
        std::printf("  %-52s %9.2f ms  ratio %.2f (goal %.1f)\n", timed[i].name.c_str(), peer, ours / peer, goal);
    }
}

} // namespace

// The 16-bit samples of a picture as a file of raw R, G, B rows.
bool writeRaw(const QString& path, CIBImageRAW8_8& image)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 rowBytes = qint64(image.GetWidth()) * 6;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (file.write(reinterpret_cast<const char*>(image.PictureRow(y)), rowBytes) != rowBytes)
            return false;
    return true;
}

// The raw samples as vips's own format, through vips rawload.
bool rawToVips(const QString& raw, const QString& out, int width, int height)
{
    return runProcess({QStringLiteral("vips"), QStringLiteral("rawload"), raw, out, QString::number(width),
                          QString::number(height), QStringLiteral("3"), QStringLiteral("--format"),
                          QStringLiteral("ushort"), QStringLiteral("--interpretation"), QStringLiteral("rgb16")})
        .ok;
}

// Whether two files hold the same samples: vips's format puts a 64-byte
// header before them.
bool sameSamples(const QString& raw, const QString& vipsFile, qint64 bytes)
{
    QFile a(raw), b(vipsFile);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || !b.seek(64))
        return false;
    return a.read(bytes) == b.read(bytes);
}

// The three table applications as whole processes against vips maplut. Each
// correction's table is read back from the correction of a picture holding
// every 16-bit level once, so vips maps through exactly our tables.
bool compareWithVips(CIBImageRAW8_8& source)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString tool = siblingProgram(QStringLiteral("tessaro-retouch-tables"));
    const QString raw = dir.filePath(QStringLiteral("picture.raw"));
    const QString picture = dir.filePath(QStringLiteral("picture.v"));
    if (!writeRaw(raw, source) || !rawToVips(raw, picture, kWidth, kHeight)) {
        std::fprintf(stderr, "vips does not run (Debian package libvips-tools)\n");
        return false;
    }
    CIBImageRAW8_8 levels(CIBImageBase::kSpaceSRGB);
    levels.Create(65536, 1);
    for (int v = 0; v < 65536; ++v)
        for (int c = 0; c < 3; ++c)
            levels.PictureRow(0)[3 * v + c] = static_cast<std::uint16_t>(v);
    const QStringList kinds {QStringLiteral("tone"), QStringLiteral("cmyd"), QStringLiteral("finetune")};
    std::vector<BenchSide> sides;
    for (const QString& kind : kinds) {
        const QString levelsRaw = dir.filePath(QStringLiteral("levels.raw"));
        const QString tableRaw = dir.filePath(kind + QStringLiteral("-table.raw"));
        const QString table = dir.filePath(kind + QStringLiteral("-table.v"));
        if (!writeRaw(levelsRaw, levels)
            || !runProcess({tool, kind, QStringLiteral("65536"), QStringLiteral("1"), levelsRaw, tableRaw}).ok
            || !rawToVips(tableRaw, table, 65536, 1))
            return false;
        const QString ours = dir.filePath(kind + QStringLiteral("-ours.raw"));
        const QString theirs = dir.filePath(kind + QStringLiteral("-vips.v"));
        sides.push_back({("tessaro-retouch-tables " + kind).toStdString(), [=](ProcessRun* run) {
                             *run = runProcess({tool, kind, QString::number(kWidth), QString::number(kHeight), raw, ours}, 1);
                             return run->ok;
                         }, {}, {}});
        sides.push_back({("vips maplut, " + kind).toStdString(), [=](ProcessRun* run) {
                             *run = runProcess({QStringLiteral("vips"), QStringLiteral("--vips-concurrency=1"),
                                                   QStringLiteral("maplut"), picture, theirs, table}, 1);
                             return run->ok;
                         }, {}, {}});
    }
    if (!runRounds(sides, kRuns, "vips: Debian package libvips-tools"))
        return false;
    std::printf("\nTable application, 16-bit %d x %d, whole processes on one processor, %d alternating runs:\n",
        kWidth, kHeight, kRuns);
    for (int k = 0; k < int(kinds.size()); ++k) {
        const BenchSide& ours = sides[std::size_t(2 * k)];
        const BenchSide& peer = sides[std::size_t(2 * k + 1)];
        printRuns(ours.name.c_str(), ours.summary);
        printRuns(peer.name.c_str(), peer.summary);
        printRatio(ours.name.c_str(), ours.summary, peer.name.c_str(), peer.summary);
        const bool same = sameSamples(dir.filePath(kinds[k] + QStringLiteral("-ours.raw")),
            dir.filePath(kinds[k] + QStringLiteral("-vips.v")), qint64(kWidth) * kHeight * 6);
        std::printf("  same samples as vips: %s (goal 0.7)\n", same ? "yes" : "NO");
    }
    return true;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // the whole-process runs find their helper beside the program
    benchmark::Initialize(&argc, argv);
    cv::setNumThreads(1);
    const cv::Mat crop = readBenchCrop(kBenchElephants, cv::Rect(0, 0, kWidth, kHeight));
    if (crop.empty())
        return 1;
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    fillWorkingImage(crop, &source);
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceSRGB);
    source.CopyTo(&destination);
    CIBImageRAW8_8 scratch(CIBImageBase::kSpaceSRGB);
    source.CopyTo(&scratch);
    // The same pixels as an OpenCV matrix of 16-bit R, G, B.
    const cv::Mat source16(kHeight, kWidth, CV_16UC3, source.GetImagePtr(), static_cast<std::size_t>(source.GetStride()));
    cv::Mat blurred, sharpened;

    for (int level : {1, 5, 10}) {
        const int r = CIBAdjustImage::BoxRadius(kWidth, kHeight, level);
        const cv::Size window(2 * r + 1, 2 * r + 1);
        const std::string title = "level " + std::to_string(level) + ", radius " + std::to_string(r);
        compare(("Shade-off, " + title).c_str(),
            {{"CIBAdjustImage::ShadeOff", [&] { CIBAdjustImage::ShadeOff(&source, &destination, level, nullptr, nullptr); }, {}},
                {"cv::blur CV_16UC3", [&] { cv::blur(source16, blurred, window); }, {}}},
            1.0);
        compare(("Sharpness, " + title).c_str(),
            {{"CIBAdjustImage::Sharpness", [&] { CIBAdjustImage::Sharpness(&source, &destination, level, nullptr, nullptr); }, {}},
                {"cv::blur + cv::addWeighted CV_16UC3", [&] {
                     cv::blur(source16, blurred, window);
                     cv::addWeighted(source16, 2, blurred, -1, 0, sharpened);
                 }, {}}},
            1.0);
    }

    CIBArray<unsigned short, 256> tone;
    CIBAdjustImage::MakeLookUpTable(30, 20, tone);
    std::vector<double> curves[3];
    makeBenchFineTuneCurves(curves);
    // The table walks in this process against a copy of the same picture;
    // against vips maplut at the end.
    compare("Table application (16-bit, 12 MP)",
        {{"CIBAdjustImage::AdjustImage", [&] { CIBAdjustImage::AdjustImage(&source, &destination, tone); }, {}},
            {"CIBManualCorrection::ManualCMYDAdjust", [&] {
                 CIBManualCorrection correction;
                 correction.ManualCMYDAdjust(&source, &destination, 100, -40, 20, 30, 0, false);
             }, {}},
            {"CIBRGBFineTune::adjustRGBFineTune", [&] {
                 CIBRGBFineTune::adjustRGBFineTune(&source, &destination, curves[0].data(), curves[1].data(),
                     curves[2].data());
             }, {}},
            {"copy of the picture", [&] { source.CopyTo(&destination); }, {}}},
        0.7);

    CIBFaceArray faces;
    const int faceSides[3] = {300, 400, 500};
    const int faceX[3] = {600, 1700, 2900};
    for (int f = 0; f < 3; ++f) {
        CIBFacePosition face;
        face.corners[0] = {faceX[f], 1000};
        face.corners[1] = {faceX[f] + faceSides[f], 1000};
        face.corners[2] = {faceX[f], 1000 + faceSides[f]};
        face.corners[3] = {faceX[f] + faceSides[f], 1000 + faceSides[f]};
        faces.InsertAt(f, face);
    }
    cv::Mat crop32;
    crop.convertTo(crop32, CV_32FC3);
    cv::Mat filtered;
    compare("Smart skin, three faces of 300, 400 and 500 pixels",
        {{"CIBSmartSkin::SmartSkin", [&] {
              source.CopyTo(&scratch);
              CIBSmartSkin::SmartSkin(&scratch, &destination, &faces, 8);
          }, {}},
            {"copy + cv::bilateralFilter over the face squares (32F)", [&] {
                 source.CopyTo(&scratch);
                 for (int f = 0; f < 3; ++f) {
                     const int side = faceSides[f];
                     const cv::Rect square(faceX[f] + side / 2 - side, 1000 + side / 2 - side, 2 * side, 2 * side);
                     cv::bilateralFilter(crop32(square), filtered, 9, 30, 5);
                 }
             }, {}}},
        0.5);

    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(&source, &faces, 10, table);
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (table.map[y * kWidth + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const cv::Rect box(left, top, right - left + 1, bottom - top + 1);
    const cv::Size usmWindow(2 * table.radius + 1, 2 * table.radius + 1);
    compare(("Face sharpness, radius " + std::to_string(table.radius)).c_str(),
        {{"CIBFaceSharpness::CIBFaceSharpnessCorrect", [&] {
              CIBFaceSharpness::CIBFaceSharpnessCorrect(&source, &destination, &table);
          }, {}},
            {"cv::blur + cv::addWeighted over the map's box", [&] {
                 cv::blur(source16(box), blurred, usmWindow);
                 cv::addWeighted(source16(box), 2, blurred, -1, 0, sharpened);
             }, {}}},
        1.0);

    std::vector<CIBCircle> circles;
    cv::Mat mask(kHeight, kWidth, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < 20; ++i) {
        const int radius = 40 + (i * 7) % 141;
        const CIBCircle circle{{200 + (i % 5) * 800, 250 + (i / 5) * 750}, radius};
        circles.push_back(circle);
        cv::circle(mask, cv::Point(circle.center.x, circle.center.y), radius, cv::Scalar(255), cv::FILLED);
    }
    cv::Mat inpainted;
    compare("Dust, 20 circles of radius 40 to 180",
        {{"CIBCorrectionImage::DustEraser", [&] {
              for (CIBCircle circle : circles)
                  CIBCorrectionImage::DustEraser(&source, &destination, &circle);
          }, {}},
            {"cv::inpaint INPAINT_TELEA", [&] { cv::inpaint(crop, mask, inpainted, 3, cv::INPAINT_TELEA); }, {}}},
        1.0);
    return compareWithVips(source) ? 0 : 1;
}
