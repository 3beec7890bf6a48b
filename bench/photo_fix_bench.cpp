// The automatic photo corrections on a 12-megapixel crop of a photo against
// peers doing comparable work on the same pixels, one thread, five
// interleaved runs after a warm-up, medians and their ratio at the end:
// - LUT A applied vs lcms2 cmsDoTransform TYPE_RGB_16 through the same
//   17-point table (goal <= 0.5);
// - the DRC path (LUT A, LUT B, mask blend) vs two such transforms and
//   OpenCV blendLinear on float copies, the only deep pictures it takes
//   (goal <= 0.6);
// - building LUT A (4,913 nodes) vs lcms2's CIECAM02 forward and reverse on
//   4,913 colours (goal <= 1);
// - the three-scale mask of the grey sensing image vs an OpenCV three-scale
//   pyramid (goal <= 1);
// - noise reduction level 10 vs bilateralFilter d 9 (goal <= 0.25), its box
//   average vs boxFilter on CV_16UC3 (goal <= 1), also at its smallest and
//   largest windows, 3 and 90, which the picture's shorter side sets: a
//   24,000 x 500 strip and a 10,600 x 10,600 square of the same photo;
// - backlight vs a YCrCb round trip with cvtColor, mono and sepia vs
//   cv::transform on 16 bits (goal <= 1).

#include "BenchPhoto.h"
#include "BenchTiming.h"
#include "CIBCorrectionAuto.h"
#include "CIBJobManager.h"
#include "CIBParamPrv.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;

// One contender: the work to time and the milliseconds of each timed run, in order.
struct Side {
    std::function<void()> work;
    std::vector<double> times;
};

// Our work and its peer's. The goal is the largest accepted ratio of our median to the peer's, so
// smaller is stricter.
struct Pair {
    std::string name;
    std::string peerName;
    double goal;
    Side ours;
    Side peer;
};

// The registered benchmarks keep references to these elements, so nothing may be added once main()
// has begun to register them.
std::vector<Pair>& pairs()
{
    static std::vector<Pair> all;
    return all;
}

// Each benchmark is registered with one iteration, so a call appends one time. The median is taken
// from these times, not from the library's own report.
void timed(benchmark::State& state, Side& side)
{
    for (auto _ : state)
        side.times.push_back(benchMilliseconds(side.work));
}

// The stride counts bytes, so the step is made on a byte pointer before the cast. A row holds
// three 16-bit channels per pixel, 6 bytes in all.
std::uint16_t* pixelRow(CIBImageRAW8_8& image, int y)
{
    return reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(image.GetImagePtr()) + std::ptrdiff_t(y) * image.GetStride());
}

// A lcms2 transform whose only stage is the given 17-point table.
cmsHTRANSFORM tableTransform(CIB3DRGB& table)
{
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    // 17 points on each of three axes make 4,913 nodes of three values. lcms2 copies the table, so
    // rebuilding LUT A later does not change this transform.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, table.GetTable());
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    // As a device link from RGB to RGB the profile is a whole transform by itself, which is why
    // cmsCreateTransform gets no output profile below.
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigRgbData);
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    // cmsWriteTag stored its own copy, so ours is released here, together with the stage that was
    // inserted into it.
    cmsPipelineFree(pipeline);
    // The flags keep lcms2 from replacing the pipeline with an optimised one and from reusing the
    // last pixel's result, so every pixel pays for a real table lookup.
    cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_RGB_16, nullptr, TYPE_RGB_16, INTENT_PERCEPTUAL,
        cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    cmsCloseProfile(link);
    return transform;
}

// The inputs, tables and reused buffers of both sides. setUp() fills it, and the work functions
// hold its pointer, so it has to outlive all of them.
struct Bench {
    int width = 0, height = 0;
    cv::Mat photo16;
    CIBImageRAW8_8 source{CIBImageBase::kSpaceSRGB};
    CIBImageRAW8_8 target{CIBImageBase::kSpaceSRGB};
    std::unique_ptr<CIBParamPrv> prv = std::make_unique<CIBParamPrv>();
    std::unique_ptr<tagGLMMake3DInfo> info = std::make_unique<tagGLMMake3DInfo>();
    CIBImageY8 grey;
    // 0x300000 bytes is four times 1024 x 768. The workSize given with this buffer has to match
    // it.
    std::vector<std::uint8_t> maskWork = std::vector<std::uint8_t>(0x300000);
    std::vector<std::uint8_t> maskOut;
    cmsHTRANSFORM transformA = nullptr, transformB = nullptr;
    cv::Mat peerA, peerB, floatA, floatB, peerOut, weightsA, weightsB, peerTemp, peerTemp2, greyMat;
    // The noise peer's own pictures: sharing the colour pair's would
    // reallocate both on every run, timing page faults instead of work.
    cv::Mat peerEight, peerFiltered;
    std::vector<double> camIn, camOut;
};

// A picture of another size for the box average, both sides' copies.
struct BoxPicture {
    CIBImageRAW8_8 source, target;
    cv::Mat peerIn, peerOut;
};

BoxPicture* boxPicture(const cv::Mat& photo16, int width, int height)
{
    auto* p = new BoxPicture;   // lives to the end of the program
    // Stretches the photo to the asked size without keeping its proportions; only the size matters
    // to a box average.
    cv::resize(photo16, p->peerIn, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    p->source.Create(width, height);
    p->target.Create(width, height);
    // Copied row by row because our picture's stride may differ from OpenCV's. Both sides then
    // average identical pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixelRow(p->source, y), p->peerIn.ptr(y), std::size_t(width) * 6);
    return p;
}

Bench* setUp()
{
    auto* b = new Bench;   // lives to the end of the program
    cv::Mat photo = readBenchCrop(kBenchElephants, cv::Rect(820, 86, 4000, 3000));
    if (photo.empty())
        std::exit(1);
    // From here on both sides hold the channels as red, green, blue, which TYPE_RGB_16 and the
    // mono and sepia matrices rely on.
    cv::cvtColor(photo, photo, cv::COLOR_BGR2RGB);
    b->width = photo.cols;
    b->height = photo.rows;
    // White becomes 255 x 256 = 65280, not 65535. The tone curve below uses the same top value.
    photo.convertTo(b->photo16, CV_16UC3, 256.0);
    b->source.Create(b->width, b->height);
    b->target.Create(b->width, b->height);
    for (int y = 0; y < b->height; ++y)
        std::memcpy(pixelRow(b->source, y), b->photo16.ptr(y), std::size_t(b->width) * 6);

    CIB_IniGlmMake3DInfo(b->info.get());
    b->info->saturation = 1.2;
    // Lifts each value by an eighth of its distance to 65280: 0 becomes 8160, 32640 becomes 36720,
    // and 65280 stays. Inputs above that are capped at 65280.
    for (int i = 0; i < 65536; ++i)
        b->info->tone[i] = std::min(65280, i + (65280 - std::min(i, 65280)) / 8);
    b->prv->lutA.SetColorMode(0);
    b->prv->lutB.SetColorMode(0);
    CIB_Make3DLUTA(b->prv.get(), b->info.get());
    // These values are set before the two calls that prepare LUT B, which receive the same info
    // and prv.
    b->info->referenceAfterTone = 50;
    b->info->referenceLuminance = 50;
    b->prv->dynamicRangeWeight = 80;
    CIB_Make1DLUTforB(b->prv.get(), b->info.get());
    CIB_Make3DLUTB(b->prv.get(), b->info.get());

    // The engine's grey sensing image: short side 768.
    b->grey.Create(1024, 768);
    cv::Mat greyFull, greySmall;
    cv::cvtColor(photo, greyFull, cv::COLOR_RGB2GRAY);
    // 4000 x 3000 and 1024 x 768 are both 4:3, so the picture is not distorted.
    cv::resize(greyFull, greySmall, cv::Size(1024, 768), 0, 0, cv::INTER_AREA);
    for (int y = 0; y < 768; ++y)
        std::memcpy(static_cast<std::uint8_t*>(b->grey.GetImagePtr()) + std::ptrdiff_t(y) * b->grey.GetStride(),
            greySmall.ptr(y), 1024);
    b->greyMat = greySmall;
    // The timed mask runs write here, which leaves greyWork[2], the source of the peer's blend
    // weights, as it was made in setUp().
    b->maskOut.resize(1024 * 768);
    b->prv->greyWork[2].Create(1024, 768);
    IICC_DRC_MASKINFO mask;
    mask.work = b->maskWork.data();
    mask.workSize = 0x300000;
    mask.source = static_cast<const std::uint8_t*>(b->grey.GetImagePtr());
    // Source, target and region have one size, so the mask covers the whole grey picture at its
    // own scale.
    mask.sourceWidth = mask.targetWidth = mask.regionWidth = 1024;
    mask.sourceHeight = mask.targetHeight = mask.regionHeight = 768;
    mask.sourceRowBytes = static_cast<std::uint16_t>(b->grey.GetStride());
    mask.destination = static_cast<std::uint8_t*>(b->prv->greyWork[2].GetImagePtr());
    mask.destinationSize = 1024 * 768;
    mask.maxRowLength = 0x8FFFF;
    // Has to run before greyWork[2] is read below for the peer's weights.
    IICC_DRC_MakeMaskImage(&mask);
    IICN_Sensing(&b->grey, &b->prv->greyWork[3], b->prv.get());
    // The timed noise reduction call passes no level of its own; the level 10 in its name is
    // entered here.
    b->prv->JobNewEntry(kJobNoiseReduction, 10, CIBQuadrangle());

    // Both LUTs must be complete by now, as the transforms take a snapshot of them.
    b->transformA = tableTransform(b->prv->lutA);
    b->transformB = tableTransform(b->prv->lutB);
    // Wraps the mask's memory without copying, with our stride as the row step. The resize below
    // makes the full-size copy.
    cv::Mat maskMat(768, 1024, CV_8U, b->prv->greyWork[2].GetImagePtr(), std::size_t(b->prv->greyWork[2].GetStride()));
    cv::Mat maskFull;
    cv::resize(maskMat, maskFull, cv::Size(b->width, b->height), 0, 0, cv::INTER_NEAREST);
    // The two weights add up to 1 at each pixel: a mask value of 51 gives 0.2 for picture A and
    // 0.8 for picture B.
    maskFull.convertTo(b->weightsA, CV_32F, 1.0 / 255);
    b->weightsB = 1.0 - b->weightsA;
    // cmsDoTransform writes to bare memory and cannot allocate, so both pictures need their size
    // beforehand. Later OpenCV calls into peerA use the same size and type and so keep its memory.
    b->peerA.create(b->height, b->width, CV_16UC3);
    b->peerB.create(b->height, b->width, CV_16UC3);
    b->camIn.resize(4913 * 3);
    // Splits i into three base-17 digits, one per axis, to match the node count of LUT A. Node 0
    // is (5, 5, 5) and node 4912 is (85, 85, 101).
    for (int i = 0; i < 4913; ++i) {
        b->camIn[3 * i] = 5 + (i % 17) * 5.0;
        b->camIn[3 * i + 1] = 5 + (i / 17 % 17) * 5.0;
        b->camIn[3 * i + 2] = 5 + (i / 289) * 6.0;
    }
    b->camOut.resize(b->camIn.size());
    return b;
}

// Only stores the pair. The work first runs in main()'s warm-up, so whatever it captures must
// still exist then.
void add(const std::string& name, const std::string& peerName, double goal, std::function<void()> ours,
    std::function<void()> peer)
{
    Pair pair;
    pair.name = name;
    pair.peerName = peerName;
    pair.goal = goal;
    pair.ours.work = std::move(ours);
    pair.peer.work = std::move(peer);
    pairs().push_back(std::move(pair));
}

// Many of our functions write the one shared target, so none may count on what an earlier pair
// left in it.
void addPairs(Bench* b)
{
    add("LUT A apply", "lcms2 cmsDoTransform TYPE_RGB_16, same 17-point table", 0.5,
        [b] { b->source.Apply3DLUT(&b->target, &b->prv->lutA); },
        [b] { cmsDoTransform(b->transformA, b->photo16.data, b->peerA.data, cv::Size(b->width, b->height).area()); });
    add("DRC path", "two lcms2 transforms and OpenCV blendLinear", 0.6,
        [b] { CIB_Glowmend_Correction(&b->source, &b->target, b->prv.get()); },
        [b] {
            // lcms2 counts pixels, not bytes: 4000 x 3000 is 12,000,000. One call can cover the
            // picture because OpenCV allocated these rows without gaps.
            const auto pixels = static_cast<cmsUInt32Number>(b->width * b->height);
            cmsDoTransform(b->transformA, b->photo16.data, b->peerA.data, pixels);
            // Takes the output of the first transform, so table B is applied on top of table A.
            cmsDoTransform(b->transformB, b->peerA.data, b->peerB.data, pixels);
            // blendLinear takes 8-bit or float pictures only.
            b->peerA.convertTo(b->floatA, CV_32FC3);
            // The floats keep the 16-bit range; only the weights run from 0 to 1.
            b->peerB.convertTo(b->floatB, CV_32FC3);
            cv::blendLinear(b->floatA, b->floatB, b->weightsA, b->weightsB, b->peerOut);
        });
    add("LUT A build, 4,913 nodes", "lcms2 CIECAM02 forward and reverse on 4,913 colours", 1.0,
        [b] { CIB_Make3DLUTA(b->prv.get(), b->info.get()); },
        [b] {
            // White point, background, adapting luminance, surround and degree of adaptation, in
            // that order; 1.0 means full adaptation.
            cmsViewingConditions vc{{95.04, 100, 108.89}, 20, 38.197, AVG_SURROUND, 1.0};
            cmsHANDLE model = cmsCIECAM02Init(nullptr, &vc);
            for (int i = 0; i < 4913; ++i) {
                cmsCIEXYZ xyz{b->camIn[3 * i], b->camIn[3 * i + 1], b->camIn[3 * i + 2]};
                cmsJCh jch;
                cmsCIECAM02Forward(model, &xyz, &jch);
                cmsCIECAM02Reverse(model, &jch, &xyz);
                // Stores one value of each result so that the round trip leaves a visible effect.
                b->camOut[3 * i] = xyz.X;
            }
            cmsCIECAM02Done(model);
        });
    add("DRC mask 1024x768", "OpenCV three-scale pyramid", 1.0,
        [b] {
            // The same request as in setUp() except for the destination, so the timed work matches
            // the mask that the blend uses.
            IICC_DRC_MASKINFO mask;
            mask.work = b->maskWork.data();
            mask.workSize = 0x300000;
            mask.source = static_cast<const std::uint8_t*>(b->grey.GetImagePtr());
            mask.sourceWidth = mask.targetWidth = mask.regionWidth = 1024;
            mask.sourceHeight = mask.targetHeight = mask.regionHeight = 768;
            mask.sourceRowBytes = static_cast<std::uint16_t>(b->grey.GetStride());
            mask.destination = b->maskOut.data();
            mask.destinationSize = 1024 * 768;
            mask.maxRowLength = 0x8FFFF;
            IICC_DRC_MakeMaskImage(&mask);
        },
        [b] {
            cv::Mat fine, eighth, sixtyFourth, up8, up64, sum;
            cv::GaussianBlur(b->greyMat, fine, cv::Size(5, 5), 0);
            // Each step divides by eight: 1024 x 768 to 128 x 96, and then to 16 x 12.
            cv::resize(b->greyMat, eighth, cv::Size(128, 96), 0, 0, cv::INTER_AREA);
            cv::GaussianBlur(eighth, eighth, cv::Size(5, 5), 0);
            cv::resize(eighth, sixtyFourth, cv::Size(16, 12), 0, 0, cv::INTER_AREA);
            cv::GaussianBlur(sixtyFourth, sixtyFourth, cv::Size(5, 5), 0);
            cv::resize(eighth, up8, b->greyMat.size(), 0, 0, cv::INTER_LINEAR);
            cv::resize(sixtyFourth, up64, b->greyMat.size(), 0, 0, cv::INTER_LINEAR);
            // The two additions together give the mean of the three scales: 90, 120 and 150 become
            // 30 + 40 + 50 = 120.
            cv::addWeighted(fine, 1.0 / 3, up8, 1.0 / 3, 0, sum);
            cv::addWeighted(sum, 1.0, up64, 1.0 / 3, 0, sum);
        });
    add("noise reduction level 10", "OpenCV bilateralFilter d 9", 0.25,
        [b] {
            // The target still holds another pair's result, so it is reset to the source first.
            // The copy counts towards our time.
            b->source.CopyTo(&b->target);
            IB_CorrectionMain_NR(&b->source, &b->target, b->prv.get());
        },
        [b] {
            // bilateralFilter takes only 8-bit or float pictures, so the conversion is part of the
            // peer's work: 65280 becomes 255 again.
            b->photo16.convertTo(b->peerEight, CV_8UC3, 1.0 / 256);
            cv::bilateralFilter(b->peerEight, b->peerFiltered, 9, 16, 9);
        });
    // The peer's kernel has to be the window our filter picks for this level and picture size, or
    // the two would average different areas. The depth of -1 keeps the output at 16 bits.
    add("NR box average, level 10 (window 25)", "OpenCV boxFilter CV_16UC3 25 x 25", 1.0,
        [b] { IICN_Filter_AveALL(&b->source, &b->target, 10); },
        [b] { cv::boxFilter(b->photo16, b->peerA, -1, cv::Size(25, 25)); });
    add("NR box average, level 1 (window 13)", "OpenCV boxFilter CV_16UC3 13 x 13", 1.0,
        [b] { IICN_Filter_AveALL(&b->source, &b->target, 1); },
        [b] { cv::boxFilter(b->photo16, b->peerA, -1, cv::Size(13, 13)); });
    // 24,000 x 500 is again 12 million pixels, so this differs from the main crop in shape and
    // window, not in the amount of data.
    BoxPicture* strip = boxPicture(b->photo16, 24000, 500);
    add("NR box average, level 1 (window 3), 24000 x 500", "OpenCV boxFilter CV_16UC3 3 x 3", 1.0,
        [strip] { IICN_Filter_AveALL(&strip->source, &strip->target, 1); },
        [strip] { cv::boxFilter(strip->peerIn, strip->peerOut, -1, cv::Size(3, 3)); });
    // At 6 bytes a pixel each picture of this size takes about 674 MB, and the pair needs four,
    // about 2.7 GB. Our two and the peer's input are made here even if a filter leaves the pair
    // out.
    BoxPicture* square = boxPicture(b->photo16, 10600, 10600);
    add("NR box average, level 10 (window 90), 10600 x 10600", "OpenCV boxFilter CV_16UC3 90 x 90", 1.0,
        [square] { IICN_Filter_AveALL(&square->source, &square->target, 10); },
        [square] { cv::boxFilter(square->peerIn, square->peerOut, -1, cv::Size(90, 90)); });
    add("backlight", "OpenCV cvtColor YCrCb round trip", 1.0,
        [b] {
            // The curve is rebuilt in every run, so its cost is part of our time.
            CIBBackLight::CIBMakeBLCGammaCurve(30000, 15000, &b->prv->autoBacklightCurve, 6);
            CIBBackLight::CIBCorrectBackLight(&b->source, &b->target, &b->prv->autoBacklightCurve);
        },
        [b] {
            cv::cvtColor(b->photo16, b->peerTemp, cv::COLOR_RGB2YCrCb);
            cv::cvtColor(b->peerTemp, b->peerTemp2, cv::COLOR_YCrCb2RGB);
        });
    // Each row starts from the grey weights 0.3125, 0.5625 and 0.125, which add up to 1, and then
    // shifts its own channel. A grey of 10000 becomes about 15400 red, 8000 green and 6500 blue.
    const cv::Matx33f sepiaMatrix(0.3125f + 0.54f, 0.5625f, 0.125f, 0.3125f, 0.5625f - 0.2f, 0.125f, 0.3125f,
        0.5625f, 0.125f - 0.35f);
    add("mono", "OpenCV cv::transform 16-bit", 1.0, [b] { IB_Monotone_Conversion(&b->source, &b->target, -1); },
        [b] {
            // Three equal rows give three equal channels, hence a grey picture.
            const cv::Matx33f grey(0.3125f, 0.5625f, 0.125f, 0.3125f, 0.5625f, 0.125f, 0.3125f, 0.5625f, 0.125f);
            cv::transform(b->photo16, b->peerA, grey);
        });
    // The peer's function captures the matrix by value because it runs long after this method has
    // returned.
    add("sepia", "OpenCV cv::transform 16-bit", 1.0, [b] { IB_Monotone_Conversion(&b->source, &b->target, 147); },
        [b, sepiaMatrix] { cv::transform(b->photo16, b->peerA, sepiaMatrix); });
}

// Mono and sepia through the vector kernels and through the plain loops
// must give the same bytes before either is timed.
bool monotoneSameBothWays(Bench* b)
{
    // A picture of its own, so that both results exist at once for the comparison.
    CIBImageRAW8_8 plain{CIBImageBase::kSpaceSRGB};
    plain.Create(b->width, b->height);
    for (int hue : {-1, 147}) {
        CIBAutoSetVectorKernels(false);
        IB_Monotone_Conversion(&b->source, &plain, hue);
        // Switched back on before the second conversion, so the kernels are in use for the timed
        // runs whichever way this method returns.
        CIBAutoSetVectorKernels(true);
        IB_Monotone_Conversion(&b->source, &b->target, hue);
        // Compares only the pixels, 6 bytes each, and leaves out any padding at the row ends.
        for (int y = 0; y < b->height; ++y)
            if (std::memcmp(pixelRow(plain, y), pixelRow(b->target, y), std::size_t(b->width) * 6) != 0) {
                std::fprintf(stderr, "hue %d: the vector kernels differ from the plain loops in row %d\n", hue, y);
                return false;
            }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before any OpenCV work, so that the peers stay on one thread.
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    Bench* bench = setUp();
    // A mismatch ends the program here, as times for differing results would mean nothing.
    if (!monotoneSameBothWays(bench))
        return 1;
    addPairs(bench);
    // Runs every pair, even those a filter leaves out. It also lets OpenCV allocate the peers'
    // kept output pictures, so the timed runs reuse them.
    for (Pair& pair : pairs()) {
        pair.ours.work();   // warm-up
        pair.peer.work();
    }
    // With the runs in the outer loop, each round goes through all pairs, ours and then the peer,
    // so slow drifts of the machine spread over both sides.
    for (int run = 0; run < kRuns; ++run) {
        for (Pair& pair : pairs()) {
            // The name is the same in all five rounds, so a filter keeps or drops a side's runs
            // together.
            benchmark::RegisterBenchmark((pair.name + " | ours").c_str(),
                [&pair](benchmark::State& state) { timed(state, pair.ours); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((pair.name + " | peer").c_str(),
                [&pair](benchmark::State& state) { timed(state, pair.peer); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of %d interleaved runs on a 4000 x 3000 crop, one thread each:\n", kRuns);
    for (Pair& pair : pairs()) {
        if (pair.ours.times.empty() || pair.peer.times.empty())
            continue;   // filtered out
        const double ours = benchMedian(pair.ours.times);
        const double peer = benchMedian(pair.peer.times);
        // A ratio below 1 means ours is faster: 20 ms against 50 ms is 0.400, which meets a goal
        // of 0.50. A missed goal is only printed and does not change the exit status.
        std::printf("%s: ours %.1f ms, %s %.1f ms, ratio %.3f, goal <= %.2f: %s\n", pair.name.c_str(), ours,
            pair.peerName.c_str(), peer, ours / peer, pair.goal, ours / peer <= pair.goal ? "met" : "missed");
    }
    return 0;
}
