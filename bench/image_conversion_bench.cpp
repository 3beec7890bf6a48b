// The image model's hot paths against the peers measured in the same run,
// on the same 12-megapixel picture, one thread each:
//   - RGB box-averaged to 853 x 640 and made grey, against OpenCV resize
//     (INTER_AREA) and cvtColor to grey (both orders timed);
//   - RGB to YCbCr and back, against OpenCV cvtColor both ways;
//   - a working image through a 17-point and a 33-point table, against lcms2
//     cmsDoTransform (TYPE_RGB_16) over one 16-bit CLUT stage of the same grid
//     and values, evaluated as given (no optimisation) and as lcms2 optimises
//     it with the same grid points.
// Each pair runs interleaved, ours then the peer, seven times after a
// warm-up; the medians and their ratio are printed at the end. Outputs are
// kept between runs on both sides.

#include "CIB3DRGB.h"
#include "CIB3DexsRGB.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// makePicture divides by 4000.0 and 3000.0 as literals, so a change of size here needs the same
// change there for the colour fields to span 0 to 1.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRuns = 7;

// A photo-like picture: smooth colour fields with fine noise, the same on
// every run.
void makePicture(CIBImagesRAW8_0& picture)
{
    picture.Create(kWidth, kHeight);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        // Each row is fetched anew instead of running one pointer through the image, so padding at
        // the end of a row does no harm.
        std::uint8_t* row = picture.PictureRow(y);
        for (int x = 0; x < kWidth; ++x, row += 3) {
            // Unsigned arithmetic wraps at 32 bits by definition, so the fixed seed gives the same
            // noise on every platform.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits are 0 to 15, which makes the noise -8 to 7. Red, for example, then
            // stays between 20 and 235.
            const int noise = static_cast<int>(seed >> 28) - 8;
            const double u = x / 4000.0, v = y / 3000.0;
            const int red = static_cast<int>(128 + 100 * std::sin(6 * u + 2 * v)) + noise;
            const int green = static_cast<int>(120 + 90 * std::cos(4 * v - 3 * u)) + noise;
            const int blue = static_cast<int>(110 + 80 * std::sin(5 * u * v + 1)) - noise;
            row[0] = static_cast<std::uint8_t>(std::clamp(red, 0, 255));
            row[1] = static_cast<std::uint8_t>(std::clamp(green, 0, 255));
            row[2] = static_cast<std::uint8_t>(std::clamp(blue, 0, 255));
        }
    }
}

// The value of a colour adjustment at a grid point: a gentle curve with some
// channel mixing, in 0..1.
double adjusted(int channel, double red, double green, double blue)
{
    // Each row of weights adds up to 1, so neutral input stays neutral: 0.5 in all three channels
    // gives about 0.536 in all three. Inputs must not be negative, as the power is fractional;
    // both table fillers pass 0 to 1.
    const double mixed[3] = {0.9 * red + 0.1 * green, 0.05 * red + 0.9 * green + 0.05 * blue, 0.1 * green + 0.9 * blue};
    return std::clamp(std::pow(mixed[channel], 0.9), 0.0, 1.0);
}

void fillTable17(CIB3DRGB& table)
{
    table.SetUpLUT();
    unsigned short* entry = table.GetTable();
    // Red is the outermost index and blue runs fastest, with three values per node. Node 16 would
    // be level 256 and is held at 255, so its input is exactly 1.0. The scale 65280 is 255 * 256,
    // which still fits an unsigned short.
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b, entry += 3)
                for (int c = 0; c < 3; ++c)
                    entry[c] = static_cast<unsigned short>(
                        std::lround(65280 * adjusted(c, std::min(16 * r, 255) / 255.0, std::min(16 * g, 255) / 255.0,
                                                     std::min(16 * b, 255) / 255.0)));
}

void fillTable33(CIB3DexsRGB& table)
{
    // These entries are signed, unlike those of the 17-point table. The largest value written is
    // 255 * 64 = 16320, well inside a short.
    short* entry = table.GetTable();
    for (int r = 0; r < 33; ++r)
        for (int g = 0; g < 33; ++g)
            for (int b = 0; b < 33; ++b, entry += 3) {
                // The nodes run from level -128 to 383 in steps of 16, beyond both ends of 0 to
                // 255. Index 8 is level 0 and index 16 is 128 / 255, while indices 0 to 7 and 24
                // to 32 are clamped to 0 and 1.
                const auto node = [](int index) { return std::clamp((std::min(-128 + 16 * index, 383)) / 255.0, 0.0, 1.0); };
                for (int c = 0; c < 3; ++c)
                    entry[c] = static_cast<short>(std::lround(255 * 64 * adjusted(c, node(r), node(g), node(b))));
            }
}

// lcms2: a device link whose only stage is a 16-bit CLUT of the given grid.
cmsHTRANSFORM clutTransform(int points, const std::vector<cmsUInt16Number>& values, cmsUInt32Number flags)
{
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigRgbData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    // The pipeline takes over the stage, and the stage copies the values, so the caller's vector
    // may go away later. It must hold points cubed times 3 values: 14739 for 17 points, 107811 for
    // 33.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN,
                           cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(points), 3, 3, values.data()));
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    // Writing the tag stored a duplicate in the profile, so this pipeline is still ours to free.
    cmsPipelineFree(pipeline);
    // A device link holds both ends of the conversion, so no output profile is given. The finished
    // transform no longer needs the link, which can be closed straight away.
    cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_RGB_16, nullptr, TYPE_RGB_16, INTENT_PERCEPTUAL, flags);
    cmsCloseProfile(link);
    if (!transform) {
        std::fprintf(stderr, "lcms2 refused the transform\n");
        std::abort();
    }
    return transform;
}

// peerTimes runs parallel to peers: the samples of peers[p] go into peerTimes[p]. main sizes it
// before the first benchmark is registered.
struct Pair {
    std::string name;
    std::function<void()> ours;
    std::vector<std::pair<std::string, std::function<void()>>> peers;
    std::vector<double> ourTimes;
    std::vector<std::vector<double>> peerTimes;
    double goal;   // the largest acceptable ratio ours / best peer
};

// The registered benchmarks keep references to the elements, so nothing may be added once
// registration has begun; growing the vector could move them.
std::vector<Pair>& pairs()
{
    static std::vector<Pair> all;
    return all;
}

// Takes a copy, so the samples keep their order. The list must not be empty; with seven samples
// the result is index 3, the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps its own samples because the medians are formed after all benchmarks are done. Each
// registration runs one iteration and so adds one sample.
void timed(benchmark::State& state, const std::function<void()>& work, std::vector<double>& times)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        // The clock is read before the sample is stored, so growth of the vector is not part of
        // the measured time.
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);

    // The images are static so that the lambdas can use them without capturing, and so that they
    // last until the benchmarks run.
    static CIBImagesRAW8_0 picture;
    makePicture(picture);
    // Wraps the same pixels without copying, so both sides read identical input. The picture must
    // not be created anew after this, or the matrix would point at old memory.
    static cv::Mat pictureMat(kHeight, kWidth, CV_8UC3, picture.GetImagePtr(), static_cast<size_t>(picture.GetStride()));

    // Box average and grey.
    static CIBImagesRAW8_0 reduced;
    static CIBImageY8 grey;
    static cv::Mat reducedMat, greyMat, greyFullMat;
    pairs().push_back({"12 MP RGB box-averaged to 853x640 and made grey",
                       [] {
                           // 640 is the length of the short side: 3000 rows become 640 and 4000
                           // columns become 853.3, hence the peer's fixed size of 853 x 640.
                           picture.ResizeAveShortFix(&reduced, 640);
                           reduced.CopyTo(&grey);
                       },
                       {{"OpenCV resize(INTER_AREA) then cvtColor(RGB2GRAY)",
                         [] {
                             cv::resize(pictureMat, reducedMat, cv::Size(853, 640), 0, 0, cv::INTER_AREA);
                             cv::cvtColor(reducedMat, greyMat, cv::COLOR_RGB2GRAY);
                         }},
                        {"OpenCV cvtColor(RGB2GRAY) then resize(INTER_AREA)",
                         [] {
                             // The other order works on one channel when reducing but has to make
                             // all 12 million pixels grey first. Timing both lets the faster one
                             // set the mark.
                             cv::cvtColor(pictureMat, greyFullMat, cv::COLOR_RGB2GRAY);
                             cv::resize(greyFullMat, greyMat, cv::Size(853, 640), 0, 0, cv::INTER_AREA);
                         }}},
                       {}, {}, 1.0});

    // YCbCr round trip.
    static CIBImageYCC24 ycc;
    static CIBImagesRAW8_0 back;
    static cv::Mat yccMat, backMat;
    pairs().push_back({"12 MP RGB to YCbCr and back",
                       [] {
                           picture.CopyTo(&ycc);
                           ycc.CopyTo(&back);
                       },
                       {{"OpenCV cvtColor(RGB2YCrCb) and cvtColor(YCrCb2RGB)",
                         [] {
                             cv::cvtColor(pictureMat, yccMat, cv::COLOR_RGB2YCrCb);
                             cv::cvtColor(yccMat, backMat, cv::COLOR_YCrCb2RGB);
                         }}},
                       {}, {}, 0.7});

    // Lookup tables on the working image.
    static CIBImageRAW8_8 working(CIBImageBase::kSpaceSRGB);
    working.CopyFrom(&picture);
    static CIBImageRAW8_8 mapped(CIBImageBase::kSpaceSRGB);
    mapped.Create(kWidth, kHeight);
    static CIB3DRGB table17;
    fillTable17(table17);
    // A reference to the table the working image hands out, not a copy, so filling it changes what
    // that image holds.
    static CIB3DexsRGB& table33 = working.GetExtendedTable();
    fillTable33(table33);
    const std::vector<cmsUInt16Number> values17(table17.GetTable(), table17.GetTable() + CIB3DRGB::kValueCount);
    std::vector<cmsUInt16Number> values33(table33.GetTable(), table33.GetTable() + CIB3DexsRGB::kValueCount);
    // The range 0 to 16320 moves to 8192 to 24512. A constant offset leaves the differences
    // between nodes alone, so the interpolation work is of the same kind; the output values are
    // offset from ours and are not compared.
    for (auto& value : values33)
        value = static_cast<cmsUInt16Number>(static_cast<short>(value) + 8192);   // unsigned, same steps
    static std::vector<cmsUInt16Number> lcmsOut(static_cast<std::size_t>(kWidth) * kHeight * 3);
    // lcms2 gets the image as a single run of kWidth * kHeight pixels without a stride, which
    // relies on the rows of the working image following each other without padding.
    static const auto* workingPixels = static_cast<const cmsUInt16Number*>(working.GetImagePtr());
    static cmsHTRANSFORM asGiven[2], optimised[2];
    const auto addTablePair = [](int slot, int points, const std::vector<cmsUInt16Number>& values,
                                 std::function<void()> ours) {
        // The first flag makes lcms2 evaluate the stage as it was given. The second, used for both
        // transforms, turns off the cache of the last pixel, so equal neighbours are computed
        // again.
        asGiven[slot] = clutTransform(points, values, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        optimised[slot] = clutTransform(points, values, cmsFLAGS_GRIDPOINTS(points) | cmsFLAGS_NOCACHE);
        // The lambdas capture only the slot and find their transform in the static arrays, which
        // have room for two tables.
        pairs().push_back({"12 MP working image through a " + std::to_string(points) + "-point table",
                           std::move(ours),
                           {{"lcms2 cmsDoTransform, CLUT stage as given",
                             [slot] { cmsDoTransform(asGiven[slot], workingPixels, lcmsOut.data(), kWidth * kHeight); }},
                            {"lcms2 cmsDoTransform, optimised on the same grid",
                             [slot] {
                                 cmsDoTransform(optimised[slot], workingPixels, lcmsOut.data(), kWidth * kHeight);
                             }}},
                           {}, {}, 0.5});
    };
    addTablePair(0, 17, values17, [] { working.Apply3DLUT(&mapped, &table17); });
    addTablePair(1, 33, values33, [] { working.Apply3DLUT(&mapped, &table33); });

    // Must be a reference: the registered lambdas capture this very element and write their
    // samples into it long after the loop has ended.
    for (Pair& pair : pairs()) {
        pair.peerTimes.resize(pair.peers.size());
        pair.ours();   // warm-up: tables, caches, outputs allocated once
        for (auto& peer : pair.peers)
            peer.second();
        // Every run is registered as a benchmark of its own, ours followed by each peer. In
        // registration order this spreads a slow spell of the machine over all sides instead of
        // loading it on one.
        for (int run = 0; run < kRuns; ++run) {
            benchmark::RegisterBenchmark((pair.name + " | ours").c_str(),
                                         [&pair](benchmark::State& state) { timed(state, pair.ours, pair.ourTimes); })
                ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
            for (std::size_t p = 0; p < pair.peers.size(); ++p)
                benchmark::RegisterBenchmark((pair.name + " | " + pair.peers[p].first).c_str(),
                                             [&pair, p](benchmark::State& state) {
                                                 timed(state, pair.peers[p].second, pair.peerTimes[p]);
                                             })
                    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of %d interleaved runs, one thread each:\n", kRuns);
    for (const Pair& pair : pairs()) {
        // A benchmark filter can leave a pair without samples, and the median of an empty list
        // would read outside it. The peers are checked in the same way below.
        if (pair.ourTimes.empty())
            continue;
        const double ours = median(pair.ourTimes);
        double best = 0;
        std::printf("%s: ours %.1f ms\n", pair.name.c_str(), ours);
        for (std::size_t p = 0; p < pair.peers.size(); ++p) {
            if (pair.peerTimes[p].empty())
                continue;
            const double peer = median(pair.peerTimes[p]);
            // Zero stands for no peer measured yet, so the first median is taken as it is and
            // later ones only if smaller. With peers at 40 and 25 ms and ours at 10, the ratio is
            // 10 / 25 = 0.4, which meets a goal of 0.5.
            best = best == 0 ? peer : std::min(best, peer);
            std::printf("    %s %.1f ms, ratio ours/peer %.3f\n", pair.peers[p].first.c_str(), peer, ours / peer);
        }
        if (best > 0)
            std::printf("    against the fastest peer: ratio %.3f, goal at most %.2f: %s\n", ours / best, pair.goal,
                        ours / best <= pair.goal ? "met" : "NOT met");
    }
    return 0;
}
