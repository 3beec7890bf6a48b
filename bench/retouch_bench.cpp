// The retouch tools on a 12-megapixel crop (4000 x 3000) of a photo, one
// thread: sharpness and shade-off at levels 1, 5 and 10 against OpenCV's box
// blur on CV_16UC3 (with addWeighted for sharpening), the table application
// of tone, colour and density and fine tune on its own, smart skin over three
// faces against a bilateral filter over the same face squares, face
// sharpness against blur + addWeighted over the map's box, and the dust
// eraser over 20 circles against fast-marching inpainting. 5 interleaved runs
// of each side, medians and ratios ours / peer are printed.

#include "BenchPhoto.h"
#include "BenchTiming.h"
#include "CIBCorrectionRetouch.h"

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

int main()
{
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
    for (auto& curve : curves)
        curve.resize(CIBRGBFineTune::kEntries);
    RGBTuneParam tune{};
    for (int i = 0; i < 4; ++i) {
        tune.black[i] = 0;
        tune.mid[i] = 128;
        tune.white[i] = 255;
    }
    tune.contrast[3] = 30;
    CIBRGBFineTune::makeRGBToneTBL(curves[0].data(), curves[1].data(), curves[2].data(), &tune);
    // libvips is not installed here; the table walks are timed on their own
    // against a copy of the same picture.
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
    return 0;
}
