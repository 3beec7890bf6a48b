// The correction library's noise filters on a noisy photo (Gaussian noise,
// sigma 10, seeded), one thread, against OpenCV's bilateralFilter (d 9) and
// fastNlMeansDenoisingColored (h 10, template 7, search 21): the normal
// filter and both levels of the high-ISO filter (noise parameters 100, and
// 600 for level 2). Each side's PSNR to the clean photo, over the whole
// picture in R, G, B, is printed beside its time; 5 interleaved runs,
// medians, and the ratio ours / bilateral filter.
//
// Our filters work on Y, Cr, Cb through the library's fixed-point
// conversions, which floor every sum: the round trip alone (printed first)
// shifts red and blue down by about 1.7 levels, and the high-ISO means,
// floored too, add about as much again. The PSNR with each channel's mean
// shift taken out is printed beside, so the filter's own smoothing can be
// told from that shift.

#include "BenchPhoto.h"
#include "BenchTiming.h"
#include "ZeltManagerWrapper.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/Garden.jpg";

double psnr(const cv::Mat& a, const cv::Mat& b)
{
    return cv::PSNR(a, b);
}

// PSNR after taking each channel's mean difference out of b.
double psnrWithoutShift(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat da, db;
    a.convertTo(da, CV_64FC3);
    b.convertTo(db, CV_64FC3);
    cv::Mat error = db - da;
    error -= cv::mean(error);
    const cv::Scalar squares = cv::mean(error.mul(error));
    const double mse = (squares[0] + squares[1] + squares[2]) / 3.0;
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The library's Y, Cr, Cb round trip alone, on B, G, R pixels.
cv::Mat roundTrip(const cv::Mat& in)
{
    cv::Mat out = in.clone();
    for (auto it = out.begin<cv::Vec3b>(); it != out.end<cv::Vec3b>(); ++it) {
        std::uint8_t y, cr, cb;
        RGBtoYCrCb((*it)[2], (*it)[1], (*it)[0], &y, &cr, &cb);
        YCrCbtoRGB(y, cr, cb, &(*it)[2], &(*it)[1], &(*it)[0]);
    }
    return out;
}

struct Side {
    std::string name;
    std::function<cv::Mat(const cv::Mat&)> run;
    double goal; // largest acceptable ratio to the bilateral filter, 0 for a peer
    double quality = 0;
    double unshifted = 0;
};

} // namespace

int main()
{
    cv::setNumThreads(1);
    const cv::Mat clean = readBenchPhoto(kPhoto);
    if (clean.empty())
        return 1;
    cv::Mat noisy = clean.clone();
    std::mt19937 random(2024);
    std::normal_distribution<double> noise(0.0, 10.0);
    for (auto it = noisy.begin<cv::Vec3b>(); it != noisy.end<cv::Vec3b>(); ++it)
        for (int c = 0; c < 3; ++c)
            (*it)[c] = cv::saturate_cast<std::uint8_t>((*it)[c] + noise(random));

    const auto zelt = [](int mode, std::uint16_t parameter) {
        return [mode, parameter](const cv::Mat& in) {
            cv::Mat out = in.clone(); // B, G, R, continuous
            CZeltDNR driver;
            driver.ExeNoiseReduction(out.data, 2, std::uint32_t(out.cols), std::uint32_t(out.rows), mode, parameter,
                                     parameter);
            return out;
        };
    };
    std::vector<Side> sides {
        {"ZeltDNR normal", zelt(0, 100), 0.3},
        {"ZeltDNR high-ISO level 1", zelt(1, 100), 0.8},
        {"ZeltDNR high-ISO level 2", zelt(1, 600), 0.8},
        {"OpenCV bilateralFilter d 9",
         [](const cv::Mat& in) {
             cv::Mat out;
             cv::bilateralFilter(in, out, 9, 75, 75);
             return out;
         },
         0},
        {"OpenCV fastNlMeansDenoisingColored 10, 7, 21",
         [](const cv::Mat& in) {
             cv::Mat out;
             cv::fastNlMeansDenoisingColored(in, out, 10, 10, 7, 21);
             return out;
         },
         0},
    };
    std::printf("%s %dx%d, sigma 10: noisy PSNR %.2f dB (%.2f without shift)\n", kPhoto, clean.cols, clean.rows,
                psnr(clean, noisy), psnrWithoutShift(clean, noisy));
    const cv::Mat trip = roundTrip(noisy);
    std::printf("  noisy through the Y, Cr, Cb round trip alone: %.2f dB (%.2f without shift)\n", psnr(clean, trip),
                psnrWithoutShift(clean, trip));
    std::vector<TimedSide> timed;
    for (auto& side : sides) {
        const cv::Mat out = side.run(noisy); // outputs first, also the warm-up
        side.quality = psnr(clean, out);
        side.unshifted = psnrWithoutShift(clean, out);
        timed.push_back({side.name, [&side, &noisy] { const cv::Mat out = side.run(noisy); }, {}});
    }
    runInterleaved(timed, kRuns, false);
    const double bilateral = benchMedian(timed[3].times);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        const double ms = benchMedian(timed[i].times);
        std::printf("  %-46s %9.1f ms  PSNR %.2f dB (%.2f without shift)", side.name.c_str(), ms, side.quality,
                    side.unshifted);
        if (side.goal > 0)
            std::printf("  ratio to bilateralFilter %.2f (goal %.1f)", ms / bilateral, side.goal);
        std::printf("\n");
    }
    std::printf("  medians of %d interleaved runs, one thread\n", kRuns);
    return 0;
}
