// The correction library's tetrahedral interpolation on a 4000 x 3000 crop
// of a photo, one thread: a 33-point 8-bit table over B, G, R pixels (packed
// and padded) against lcms2 cmsDoTransform (TYPE_BGR_8 / TYPE_BGRA_8) through
// a device link whose only stage is a 33-point CLUT of the same values, as
// given and as lcms2 optimises it; and a 16-bit table over R, G, B 16-bit
// pixels against TYPE_RGB_16. Outputs are compared first; then 5 interleaved
// runs of each side, medians and the ratio ours / faster peer are printed.
// Then a 17-point 8-bit table over packed pixels against the image library's
// CIB_TetraIPLRGB (an 8-bit three-channel image through a 17-point table of
// the same values in 8.8): the same grid, 0, 16, ..., 240, 255, and the same
// integer weights on both sides. Last, the library's AVX2 path (its default
// where the processor has it) against its plain path.

#include "BenchPhoto.h"
#include "BenchTiming.h"
#include "CIB3DRGB.h"
#include "CIBImageYCC24.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <lcms2.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kPoints = 33, kImagePoints = 17, kRuns = 5;

// A smooth colour change: a mild matrix and a gamma, node values 0..1.
double node(int axis, int i, int j, int k, int points = kPoints)
{
    const double last = points - 1;
    const double v[3] = {i / last, j / last, k / last};
    const double mixed = 0.8 * v[axis] + 0.1 * v[(axis + 1) % 3] + 0.1 * v[(axis + 2) % 3];
    return std::pow(mixed, 0.9);
}

cmsHTRANSFORM clut(const std::vector<cmsUInt16Number>& values, cmsUInt32Number in, cmsUInt32Number out,
                   cmsUInt32Number flags)
{
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigRgbData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, cmsStageAllocCLut16bit(nullptr, kPoints, 3, 3, values.data()));
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsHTRANSFORM transform = cmsCreateTransform(link, in, nullptr, out, INTENT_PERCEPTUAL, flags);
    cmsCloseProfile(link);
    return transform;
}

// Interleaved runs of every side, then medians; the first side is ours.
void compare(const char* title, std::vector<TimedSide> sides, double goal)
{
    runInterleaved(sides, kRuns);
    const double ours = benchMedian(sides[0].times);
    double best = 1e30;
    std::printf("%s\n  %-52s %9.2f ms\n", title, sides[0].name.c_str(), ours);
    for (std::size_t i = 1; i < sides.size(); ++i) {
        const double peer = benchMedian(sides[i].times);
        best = std::min(best, peer);
        std::printf("  %-52s %9.2f ms  ratio %.2f\n", sides[i].name.c_str(), peer, ours / peer);
    }
    std::printf("  ratio to the faster peer %.2f (goal %.1f), medians of %d interleaved runs\n", ours / best, goal,
                kRuns);
}

template <class T>
int largestDifference(const T* a, int aStep, const T* b, int bStep, std::size_t pixels)
{
    int largest = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(int(a[i * aStep + c]) - int(b[i * bStep + c])));
    return largest;
}

} // namespace

int main()
{
    const cv::Mat photo = readBenchPhoto(kBenchElephants, kWidth, kHeight); // B, G, R
    if (photo.empty())
        return 1;
    const std::size_t pixels = std::size_t(kWidth) * kHeight;
    std::vector<std::uint8_t> bgr(pixels * 3), bgra(pixels * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t v = photo.at<cv::Vec3b>(y, x)[c];
                bgr[(std::size_t(y) * kWidth + x) * 3 + c] = v;
                bgra[(std::size_t(y) * kWidth + x) * 4 + c] = v;
            }
    std::vector<std::uint16_t> rgb16(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            rgb16[i * 3 + c] = std::uint16_t(bgr[i * 3 + 2 - c] * 257 + (i % 200));

    // Nodes with axis 0 slowest. Ours index B, G, R as axes 0, 1, 2 of the
    // B, G, R pixels, as lcms2 indexes channel 0 slowest.
    const std::size_t nodes = std::size_t(kPoints) * kPoints * kPoints;
    std::vector<std::uint8_t> table8(nodes * 3);
    std::vector<std::uint16_t> table16(nodes * 3), lcmsValues(nodes * 3);
    std::size_t at = 0;
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j)
            for (int k = 0; k < kPoints; ++k, ++at)
                for (int c = 0; c < 3; ++c) {
                    const double v = node(c, i, j, k);
                    table8[at * 3 + c] = std::uint8_t(std::lround(v * 255));
                    table16[at * 3 + c] = std::uint16_t(std::lround(v * 65535));
                    lcmsValues[at * 3 + c] = std::uint16_t(table8[at * 3 + c] * 257);
                }

    tagPTRHDL control8 {}, control16 {};
    IPLSPEC spec {};
    spec.inputBits = 8;
    spec.outputBits = 8;
    spec.nodes[0] = spec.nodes[1] = spec.nodes[2] = kPoints;
    IPLSPEC spec16 = spec;
    spec16.inputBits = 16;
    spec16.outputBits = 16;
    if (IPLAlloc(&control8, &spec) != 0 || IPLAlloc(&control16, &spec16) != 0) {
        std::fprintf(stderr, "IPLAlloc failed\n");
        return 1;
    }
    const cmsUInt32Number noOptimise = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    const cmsUInt32Number optimise = cmsFLAGS_GRIDPOINTS(kPoints) | cmsFLAGS_NOCACHE;
    cmsHTRANSFORM bgrGiven = clut(lcmsValues, TYPE_BGR_8, TYPE_BGR_8, noOptimise);
    cmsHTRANSFORM bgrOptimised = clut(lcmsValues, TYPE_BGR_8, TYPE_BGR_8, optimise);
    cmsHTRANSFORM bgraGiven = clut(lcmsValues, TYPE_BGRA_8, TYPE_BGRA_8, noOptimise);
    cmsHTRANSFORM bgraOptimised = clut(lcmsValues, TYPE_BGRA_8, TYPE_BGRA_8, optimise);
    cmsHTRANSFORM rgb16Given = clut(table16, TYPE_RGB_16, TYPE_RGB_16, noOptimise);
    cmsHTRANSFORM rgb16Optimised = clut(table16, TYPE_RGB_16, TYPE_RGB_16, optimise);
    if (!bgrGiven || !bgrOptimised || !bgraGiven || !bgraOptimised || !rgb16Given || !rgb16Optimised) {
        std::fprintf(stderr, "lcms2 refused a transform\n");
        return 1;
    }
    std::vector<std::uint8_t> ours8(pixels * 4), peer8(pixels * 4);
    std::vector<std::uint16_t> ours16(pixels * 3), peer16(pixels * 3);

    // Outputs first: the grids differ slightly (ours at 0, 8, ..., 248, 255,
    // lcms2's at i x 255 / 32), so they agree within a level or two.
    IPLCorrectionTetra(&control8, table8.data(), bgr.data(), ours8.data(), pixels, 3, 3);
    cmsDoTransform(bgrGiven, bgr.data(), peer8.data(), cmsUInt32Number(pixels));
    std::printf("8-bit B, G, R: largest difference to lcms2 %d\n",
                largestDifference(ours8.data(), 3, peer8.data(), 3, pixels));
    IPLCorrectionTetra(&control16, table16.data(), rgb16.data(), ours16.data(), pixels, 3, 3);
    cmsDoTransform(rgb16Given, rgb16.data(), peer16.data(), cmsUInt32Number(pixels));
    std::printf("16-bit R, G, B: largest difference to lcms2 %d (of 65535)\n",
                largestDifference(ours16.data(), 3, peer16.data(), 3, pixels));

    const auto n = cmsUInt32Number(pixels);
    compare("33-point table, 8-bit B, G, R packed (step 3)",
            {{"IPLCorrectionTetra",
              [&] { IPLCorrectionTetra(&control8, table8.data(), bgr.data(), ours8.data(), pixels, 3, 3); }, {}},
             {"lcms2 cmsDoTransform TYPE_BGR_8, CLUT as given",
              [&] { cmsDoTransform(bgrGiven, bgr.data(), peer8.data(), n); }, {}},
             {"lcms2 cmsDoTransform TYPE_BGR_8, optimised",
              [&] { cmsDoTransform(bgrOptimised, bgr.data(), peer8.data(), n); }, {}}},
            0.3);
    compare("33-point table, 8-bit B, G, R padded (step 4)",
            {{"IPLCorrectionTetra",
              [&] { IPLCorrectionTetra(&control8, table8.data(), bgra.data(), ours8.data(), pixels, 4, 4); }, {}},
             {"lcms2 cmsDoTransform TYPE_BGRA_8, CLUT as given",
              [&] { cmsDoTransform(bgraGiven, bgra.data(), peer8.data(), n); }, {}},
             {"lcms2 cmsDoTransform TYPE_BGRA_8, optimised",
              [&] { cmsDoTransform(bgraOptimised, bgra.data(), peer8.data(), n); }, {}}},
            0.3);

    // The image library's table: the same 8-bit values, as 8.8. Its image
    // borrows the packed pixels; rows are the picture's width, unpadded.
    const std::size_t imageNodes = std::size_t(kImagePoints) * kImagePoints * kImagePoints;
    std::vector<std::uint8_t> table17(imageNodes * 3);
    CIB3DRGB imageTable;
    imageTable.SetUpLUT();
    at = 0;
    for (int i = 0; i < kImagePoints; ++i)
        for (int j = 0; j < kImagePoints; ++j)
            for (int k = 0; k < kImagePoints; ++k, ++at)
                for (int c = 0; c < 3; ++c) {
                    table17[at * 3 + c] = std::uint8_t(std::lround(node(c, i, j, k, kImagePoints) * 255));
                    imageTable.GetTable()[at * 3 + c] = static_cast<unsigned short>(table17[at * 3 + c] * 256);
                }
    imageTable.MarkFilled();
    tagPTRHDL control17 {};
    IPLSPEC spec17 = spec;
    spec17.nodes[0] = spec17.nodes[1] = spec17.nodes[2] = kImagePoints;
    if (IPLAlloc(&control17, &spec17) != 0) {
        std::fprintf(stderr, "IPLAlloc failed\n");
        return 1;
    }
    std::vector<std::uint8_t> ours17(pixels * 3), image17(pixels * 3);
    CIBImageYCC24 imageSource, imageResult;
    imageSource.SetBufferWithoutCopy(bgr.data(), kWidth, kHeight, kWidth * 3);
    imageResult.SetBufferWithoutCopy(image17.data(), kWidth, kHeight, kWidth * 3);
    IPLCorrectionTetra(&control17, table17.data(), bgr.data(), ours17.data(), pixels, 3, 3);
    imageSource.Apply3DLUT(&imageResult, &imageTable, nullptr);
    std::printf("17-point 8-bit: largest difference to CIB_TetraIPLRGB %d\n",
                largestDifference(ours17.data(), 3, image17.data(), 3, pixels));
    compare("17-point table, 8-bit packed (step 3), against the image library",
            {{"IPLCorrectionTetra",
              [&] { IPLCorrectionTetra(&control17, table17.data(), bgr.data(), ours17.data(), pixels, 3, 3); }, {}},
             {"CIB_TetraIPLRGB (CIBImageYCC24::Apply3DLUT, CIB3DRGB)",
              [&] { imageSource.Apply3DLUT(&imageResult, &imageTable, nullptr); }, {}}},
            1.0);
    IPLFree(&control17);

    if (ZeltTest::vectorInterpolationAvailable()) {
        const auto run = [&](bool vector) {
            ZeltTest::useVectorInterpolation(vector);
            IPLCorrectionTetra(&control8, table8.data(), bgr.data(), ours8.data(), pixels, 3, 3);
            ZeltTest::useVectorInterpolation(true);
        };
        compare("33-point table, 8-bit B, G, R packed: AVX2 path (the default) and plain path",
                {{"IPLCorrectionTetra, AVX2 path", [&] { run(true); }, {}},
                 {"IPLCorrectionTetra, plain path", [&] { run(false); }, {}}},
                1.0);
    }
    compare("33-point table, 16-bit R, G, B",
            {{"IPLCorrectionTetra",
              [&] { IPLCorrectionTetra(&control16, table16.data(), rgb16.data(), ours16.data(), pixels, 3, 3); },
              {}},
             {"lcms2 cmsDoTransform TYPE_RGB_16, CLUT as given",
              [&] { cmsDoTransform(rgb16Given, rgb16.data(), peer16.data(), n); }, {}},
             {"lcms2 cmsDoTransform TYPE_RGB_16, optimised",
              [&] { cmsDoTransform(rgb16Optimised, rgb16.data(), peer16.data(), n); }, {}}},
            0.5);
    for (cmsHTRANSFORM t : {bgrGiven, bgrOptimised, bgraGiven, bgraOptimised, rgb16Given, rgb16Optimised})
        cmsDeleteTransform(t);
    IPLFree(&control8);
    IPLFree(&control16);
    return 0;
}
