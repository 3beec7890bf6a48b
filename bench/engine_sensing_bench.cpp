// Setting a picture on the image engine (IB_SetImageMain: the full-size
// 16-bit working image and the three sensing images) against OpenCV doing the
// same on the same buffers: convertTo 16 bit, resize INTER_NEAREST to the
// red-eye size, INTER_AREA to the face-detection and grey sizes, cvtColor to
// YCrCb and to grey. 4000 x 3000 and 6000 x 4000 pictures, one thread, five
// interleaved runs each after a warm-up; medians and their ratio at the end.

#include "CIBParam.h"
#include "CIBParamPrvImage.h"
#include "CIBSequentialControl.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;

struct Side {
    std::function<void()> work;
    std::vector<double> times;
};

struct Pair {
    std::string name;
    Side ours;
    Side peer;
};

std::vector<Pair>& pairs()
{
    static std::vector<Pair> all;
    return all;
}

// A photo-like picture: smooth colour fields with fine noise.
std::vector<std::uint8_t> makePicture(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    std::uint32_t seed = 12345;
    std::uint8_t* p = rgb.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            const double u = double(x) / width, v = double(y) / height;
            p[0] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(6 * u + 2 * v)) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(120 + 90 * std::cos(4 * v - 3 * u)) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(110 + 80 * std::sin(5 * u * v + 1)) - noise, 0, 255));
        }
    }
    return rgb;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void timed(benchmark::State& state, Side& side)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        side.work();
        side.times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}

// Everything one picture size needs on both sides, kept between runs.
struct Case {
    Case(int width, int height) : rgb(makePicture(width, height)), mat(height, width, CV_8UC3, rgb.data())
    {
        source.SetImageData(width, height, width * 3, rgb.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
        sizes = CIB_SensingSizes(width, height);
    }
    std::vector<std::uint8_t> rgb;
    cv::Mat mat;
    CIBImageBase source;
    CIBSensingSizes sizes;
    CIBParam param;
    CIBImageRAW8_8 working{CIBImageBase::kSpaceSRGB};
    CIBParamPrvImage images;
    cv::Mat working16, redEye, face, faceYcc, greySize, grey;
};

void addCase(int width, int height)
{
    auto* c = new Case(width, height);   // lives to the end of the program
    Pair pair;
    pair.name = std::to_string(width) + "x" + std::to_string(height) + " picture set";
    pair.ours.work = [c] { IB_SetImageMain(c->source, c->working, c->images, 0, c->param); };
    pair.peer.work = [c] {
        c->mat.convertTo(c->working16, CV_16UC3, 256.0);
        cv::resize(c->mat, c->redEye, cv::Size(c->sizes.redEyeWidth, c->sizes.redEyeHeight), 0, 0, cv::INTER_NEAREST);
        cv::resize(c->redEye, c->face, cv::Size(c->sizes.faceWidth, c->sizes.faceHeight), 0, 0, cv::INTER_AREA);
        cv::cvtColor(c->face, c->faceYcc, cv::COLOR_RGB2YCrCb);
        cv::resize(c->redEye, c->greySize, cv::Size(c->sizes.greyWidth, c->sizes.greyHeight), 0, 0, cv::INTER_AREA);
        cv::cvtColor(c->greySize, c->grey, cv::COLOR_RGB2GRAY);
    };
    pairs().push_back(std::move(pair));
}

} // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    addCase(4000, 3000);
    addCase(6000, 4000);

    for (Pair& pair : pairs()) {
        pair.ours.work();   // warm-up: first allocations on both sides
        pair.peer.work();
        for (int run = 0; run < kRuns; ++run) {
            benchmark::RegisterBenchmark((pair.name + " | ours").c_str(),
                [&pair](benchmark::State& state) { timed(state, pair.ours); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((pair.name + " | OpenCV").c_str(),
                [&pair](benchmark::State& state) { timed(state, pair.peer); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of %d interleaved runs, one thread each:\n", kRuns);
    for (Pair& pair : pairs()) {
        const double ours = median(pair.ours.times);
        const double peer = median(pair.peer.times);
        std::printf("%s: ours %.1f ms, OpenCV (convertTo, resize NEAREST and AREA, cvtColor) %.1f ms, "
                    "ratio ours/peer %.3f, goal below 1.0: %s\n",
            pair.name.c_str(), ours, peer, ours / peer, ours / peer < 1.0 ? "met" : "missed");
    }
    return 0;
}
