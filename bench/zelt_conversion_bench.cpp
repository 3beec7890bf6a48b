// The correction library's analysis and conversion, one thread, on a 12 MP
// photo (a 4000 x 3000 crop): outputs are compared first, then 5 interleaved
// runs of each side, medians and the ratio ours / faster peer are printed.
//  - the C entry converting Adobe RGB to sRGB against lcms2 (an Adobe RGB
//    profile with gamma 2.2 to its sRGB profile, TYPE_BGR_8, the transform
//    made inside the timed call, as the entry builds its table in the call);
//  - TransformColorSpace from Adobe RGB to Lab D50 on the 35,937 colours of a
//    33-point grid against lcms2 TYPE_RGB_DBL to TYPE_Lab_DBL, with OpenCV
//    cvtColor RGB2Lab on CV_32FC3 printed beside (sRGB curves, not a peer of
//    the same sum);
//  - PZHistogram against OpenCV resizing to the same 640 x 480, cvtColor and
//    calcHist of Y and of hue.

#include "BenchPhoto.h"
#include "BenchTiming.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestRecords.h"

#include <lcms2.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kRuns = 5;

// Interleaved runs; the first side is ours, the last `shown` sides are only printed.
void compare(const char* title, std::vector<TimedSide> sides, double goal, std::size_t shown = 0)
{
    runInterleaved(sides, kRuns);
    const double ours = benchMedian(sides[0].times);
    double best = 1e30;
    std::printf("%s\n  %-56s %9.3f ms\n", title, sides[0].name.c_str(), ours);
    for (std::size_t i = 1; i < sides.size(); ++i) {
        const double peer = benchMedian(sides[i].times);
        const bool peerSide = i < sides.size() - shown;
        if (peerSide)
            best = std::min(best, peer);
        std::printf("  %-56s %9.3f ms  ratio %.2f%s\n", sides[i].name.c_str(), peer, ours / peer,
                    peerSide ? "" : " (shown beside)");
    }
    std::printf("  ratio to the faster peer %.2f (goal %.1f), medians of %d interleaved runs\n", ours / best, goal,
                kRuns);
}

ZeltInfo adobeExif()
{
    ZeltInfo info {};
    info.size = 248;
    info.exifVersion = 221;
    info.validBits = kZeltValidExifVersion;
    zeltTestMarkAdobe(info);
    return info;
}

cmsHPROFILE adobeProfile()
{
    const cmsCIExyY white {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

} // namespace

int main()
{
    // One thread on every side, as the library's calls use one.
    cv::setNumThreads(1);
    const cv::Mat crop = readBenchCrop(kBenchElephants, cv::Rect(0, 0, kWidth, kHeight)); // B, G, R, taken as Adobe RGB
    if (crop.empty())
        return 1;
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 3;
    std::vector<std::uint8_t> ours(bytes), peer(bytes);
    const ZeltInfo exif = adobeExif();
    cmsHPROFILE adobe = adobeProfile();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();

    const auto entry = [&] {
        if (dmGetCMOnPrintImage(crop.data, 2, kWidth, kHeight, 0, 0, 0, &exif, 0, ours.data(), 100, 100) != 0)
            std::fprintf(stderr, "the entry failed\n");
    };
    const auto lcms = [&] {
        cmsHTRANSFORM t = cmsCreateTransform(adobe, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsDoTransform(t, crop.data, peer.data(), cmsUInt32Number(kWidth) * kHeight);
        cmsDeleteTransform(t);
    };
    entry();
    lcms();
    int largest = 0;
    double sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int d = std::abs(int(ours[i]) - int(peer[i]));
        largest = std::max(largest, d);
        sum += d;
    }
    std::printf("Adobe RGB to sRGB, 12 MP: largest difference to lcms2 %d, mean %.3f levels\n", largest, sum / bytes);
    compare("C entry, Adobe RGB to sRGB (B, G, R bytes)",
            {{"dmGetCMOnPrintImage", entry, {}}, {"lcms2 cmsCreateTransform + cmsDoTransform TYPE_BGR_8", lcms, {}}},
            0.5);

    // 35,937 grid colours to Lab D50.
    std::vector<double> grid;
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
            for (int k = 0; k < 33; ++k)
                grid.insert(grid.end(), {std::min(255, i * 8) / 255.0, std::min(255, j * 8) / 255.0,
                                         std::min(255, k * 8) / 255.0});
    const std::size_t colours = grid.size() / 3;
    std::vector<double> labOurs(grid.size()), labPeer(grid.size());
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(adobe, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOOPTIMIZE);
    std::vector<double> rgbPercent(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        rgbPercent[i] = grid[i];
    const auto ourLab = [&] {
        for (std::size_t i = 0; i < colours; ++i)
            TransformColorSpace(&grid[3 * i], &labOurs[3 * i], 0x10, 0x400);
    };
    const auto peerLab = [&] { cmsDoTransform(toLab, rgbPercent.data(), labPeer.data(), cmsUInt32Number(colours)); };
    cv::Mat floats(1, int(colours), CV_32FC3), labCv;
    for (std::size_t i = 0; i < grid.size(); ++i)
        floats.ptr<float>()[i] = float(grid[i]);
    const auto cvLab = [&] { cv::cvtColor(floats, labCv, cv::COLOR_RGB2Lab); };
    ourLab();
    peerLab();
    double worstL = 0, worstE = 0;
    for (std::size_t i = 0; i < colours; ++i) {
        const double dl = labOurs[3 * i] - labPeer[3 * i], da = labOurs[3 * i + 1] - labPeer[3 * i + 1],
                     db = labOurs[3 * i + 2] - labPeer[3 * i + 2];
        worstL = std::max(worstL, std::abs(dl));
        worstE = std::max(worstE, std::sqrt(dl * dl + da * da + db * db));
    }
    std::printf("Adobe RGB to Lab D50, 35,937 colours: largest difference to lcms2 dL %.3f, dE %.3f\n", worstL,
                worstE);
    compare("TransformColorSpace, Adobe RGB to Lab D50",
            {{"TransformColorSpace", ourLab, {}},
             {"lcms2 TYPE_RGB_DBL to TYPE_Lab_DBL", peerLab, {}},
             {"OpenCV cvtColor RGB2Lab CV_32FC3 (sRGB curves)", cvLab, {}}},
            0.8, 1);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);

    // Histograms of luminance and hue at 640 x 480.
    const ZeltInfo standard = [] {
        ZeltInfo info {};
        info.size = 248;
        info.exifVersion = 221;
        info.validBits = kZeltValidExifVersion;
        return info;
    }();
    PZCPINFO source {};
    source.form = {3, 8, 1, 1, 3};
    source.rowBytes = std::uint64_t(kWidth) * 3;
    source.width = kWidth;
    source.rows = kHeight;
    PZSPEC spec {};
    spec.toneSet = 1;
    spec.source = &source;
    spec.destination = &source;
    spec.info = &standard;
    const auto histogram = [&] {
        tagPTRHDL work {};
        PZAlloc(&work);
        if (PZHistogram(&work, &spec, crop.data) != 0)
            std::fprintf(stderr, "PZHistogram failed\n");
        PZFree(&work);
    };
    cv::Mat small, ycrcb, hsv, yHist, hueHist;
    const auto opencv = [&] {
        cv::resize(crop, small, cv::Size(640, 480), 0, 0, cv::INTER_NEAREST);
        cv::cvtColor(small, ycrcb, cv::COLOR_BGR2YCrCb);
        cv::cvtColor(small, hsv, cv::COLOR_BGR2HSV_FULL);
        const int yChannel[] {0}, hueChannel[] {0};
        const int bins[] {256};
        const float range[] {0, 256};
        const float* ranges[] {range};
        cv::calcHist(&ycrcb, 1, yChannel, cv::Mat(), yHist, 1, bins, ranges);
        cv::calcHist(&hsv, 1, hueChannel, cv::Mat(), hueHist, 1, bins, ranges);
    };
    histogram();
    opencv();
    std::printf("PZHistogram samples 640 x 480 of %d x %d; OpenCV counted %.0f luminance samples\n", kWidth, kHeight,
                cv::sum(yHist)[0]);
    compare("PZHistogram, luminance and hue of 640 x 480 samples",
            {{"PZHistogram", histogram, {}}, {"OpenCV resize + cvtColor + calcHist (Y, hue)", opencv, {}}}, 1.0);
    cmsCloseProfile(adobe);
    cmsCloseProfile(srgb);
    return 0;
}
