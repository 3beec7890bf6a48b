// The correction library's two noise filters on a noisy photo (Gaussian
// noise, sigma 10, seeded), one thread, against OpenCV's bilateralFilter
// (d 9) and fastNlMeansDenoisingColored (h 10, template 7, search 21). Each
// side's PSNR to the clean photo is printed beside its time; 5 interleaved
// runs, medians, and the ratio ours / bilateral filter.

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

struct Side {
    std::string name;
    std::function<cv::Mat(const cv::Mat&)> run;
    double goal; // largest acceptable ratio to the bilateral filter, 0 for a peer
    double quality = 0;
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

    const auto zelt = [](int mode) {
        return [mode](const cv::Mat& in) {
            cv::Mat out = in.clone(); // B, G, R, continuous
            CZeltDNR driver;
            driver.ExeNoiseReduction(out.data, 2, std::uint32_t(out.cols), std::uint32_t(out.rows), mode, 100, 100);
            return out;
        };
    };
    std::vector<Side> sides {
        {"ZeltDNR normal", zelt(0), 0.3},
        {"ZeltDNR high-ISO", zelt(1), 0.8},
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
    std::printf("%s %dx%d, sigma 10: noisy PSNR %.2f dB\n", kPhoto, clean.cols, clean.rows, psnr(clean, noisy));
    std::vector<TimedSide> timed;
    for (auto& side : sides) {
        side.quality = psnr(clean, side.run(noisy)); // outputs first, also the warm-up
        timed.push_back({side.name, [&side, &noisy] { const cv::Mat out = side.run(noisy); }, {}});
    }
    runInterleaved(timed, kRuns, false);
    const double bilateral = benchMedian(timed[2].times);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        const double ms = benchMedian(timed[i].times);
        std::printf("  %-46s %9.1f ms  PSNR %.2f dB", side.name.c_str(), ms, side.quality);
        if (side.goal > 0)
            std::printf("  ratio to bilateralFilter %.2f (goal %.1f)", ms / bilateral, side.goal);
        std::printf("\n");
    }
    std::printf("  medians of %d interleaved runs, one thread\n", kRuns);
    return 0;
}
