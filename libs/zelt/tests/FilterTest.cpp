// The two noise filters' parts: block classes, random draws, the median,
// and the high-ISO sample gathering on small hand-made pictures.

#include "NoiseReference.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Checks the parts of the two noise filters by feeding small made-up inputs and reading back the
// state they leave. The first half pushes uniform blocks through the raster buffer, calls the area
// judges, and follows the random tables through a chain of draws. The second half builds a planar
// picture, filters one pixel at a time and inspects the samples and ring distances left in the
// work record. Those checks depend on HighIsoPicture::filter having run first, as it sets up the
// window.
struct ClassCase {
    const char* name;
    std::uint8_t y, cr, cb;
    std::uint8_t kernel;
    tagCNDParam thresholds;
};

class ZeltBlockClass : public ::testing::TestWithParam<ClassCase> {};

// A uniform 8 x 8 block in the window's eight newest rasters.
TEST_P(ZeltBlockClass, SetsKernelAndThresholds)
{
    const ClassCase& c = GetParam();
    tagImageBuffer buffer {};
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 8, 8, 24, 3, 3, 4, 2), 0);
    std::uint8_t line[24];
    // Pixels are interleaved as Y, Cr, Cb. The same line fills rasters 16 to 23, so the block's
    // means equal the colour of the case.
    for (int x = 0; x < 8; ++x)
        line[x * 3] = c.y, line[x * 3 + 1] = c.cr, line[x * 3 + 2] = c.cb;
    for (std::uint16_t r = 16; r < 24; ++r)
        ASSERT_EQ(ExecBufferingImage(&buffer, line, 0, 8, r, 2), 0);
    std::uint16_t seed = 154;
    tagNRParam filter {};
    ASSERT_EQ(InitRSNoiseReduction(&filter, 1, &seed), 0);
    tagCNDParam given {};
    GetDnsDependParamFullBlock(&buffer, 0, 8, 16, 24, &given, &filter, 0);
    const auto* kernel = static_cast<const std::uint8_t*>(MyLockPH(&filter.kernels));
    const auto* thresholds = static_cast<const tagCNDParam*>(MyLockPH(&filter.thresholds));
    EXPECT_EQ(kernel[0], c.kernel);
    EXPECT_EQ(thresholds[0].yThreshold, c.thresholds.yThreshold);
    EXPECT_EQ(thresholds[0].crThreshold, c.thresholds.crThreshold);
    EXPECT_EQ(thresholds[0].cbThreshold, c.thresholds.cbThreshold);
    // given is checked apart from thresholds[0] because the two differ: the skin case has a Y
    // threshold of 7 in the table but 15 here.
    EXPECT_EQ(given.yThreshold, c.kernel == 11 ? 5 : 15);
    EndRSNoiseReduction(&filter, &seed);
    BufferingImageCloseJob(&buffer);
}

// Dark and NotDarkAtY40 share their chroma, so Y alone moves the block from kernel 11 to kernel
// 17.
INSTANTIATE_TEST_SUITE_P(Classes, ZeltBlockClass,
    ::testing::Values(ClassCase {"Dark", 10, 130, 120, 11, {7, 20, 20}},
        ClassCase {"NotDarkAtY40", 40, 130, 120, 17, {15, 10, 10}},
        ClassCase {"Skin", 100, 150, 100, 9, {7, 7, 7}},
        ClassCase {"Grey", 128, 128, 128, 17, {15, 10, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZeltAreaJudges, ReadTheThreeMeans)
{
    const std::uint16_t skin[3] = {100, 150, 100}, blue[3] = {100, 100, 200}, dark[3] = {10, 130, 120};
    EXPECT_EQ(JudgeSkinArea(skin, 0, 0), 1);
    EXPECT_EQ(JudgeSkinArea(blue, 0, 0), 0);
    EXPECT_EQ(JudgeBlueArea(blue, 0, 0), 1);
    EXPECT_EQ(JudgeBlueArea(skin, 0, 0), 0);
    EXPECT_EQ(JudgeDarkArea(dark, 0, 0), 1);
    EXPECT_EQ(JudgeDarkArea(skin, 0, 0), 0);
}

TEST(ZeltRandomDraws, TablesStridesAndEmptyWindows)
{
    // Seed 5 starts both states. A draw reads its table at the current state and then adds the
    // stride, so the order of the calls fixes the indexes expected below.
    std::uint16_t seed = 5;
    tagNRParam filter {};
    ASSERT_EQ(InitRSNoiseReduction(&filter, 2, &seed), 0);
    EXPECT_EQ(filter.verticalStride, 1);
    EXPECT_EQ(filter.horizontalStride, 3);
    EXPECT_EQ(GenerateRandomVrt(&filter, 17), RandomNumRarge[5]);
    EXPECT_EQ(GenerateRandomVrt(&filter, 11), RandomNumMiddle[6]);
    EXPECT_EQ(GenerateRandomVrt(&filter, 10), RandomNumMiddleSmall[7]);
    EXPECT_EQ(GenerateRandomVrt(&filter, 9), RandomNumSmall[8]);
    EXPECT_EQ(GenerateRandomVrt(&filter, 5), RandomNumRarge[9] % 5);
    EXPECT_EQ(GenerateRandomVrt(&filter, 0), 0) << "an empty window draws 0";
    // Six draws from 5 at stride 1 give 11, so the empty window advances the state too.
    EXPECT_EQ(filter.verticalState, 11);
    EXPECT_EQ(GenerateRandomHrz(&filter, 17), RandomNumRarge[5]);
    EXPECT_EQ(filter.horizontalState, 8);
    // A stride reaching a multiple of 8 is ORed with 154.
    SetRandomSelectGain(&filter, 7, 1);
    // 1 + 7 = 8 is a multiple of 8, and 8 | 154 is 154 because that bit is already set. The
    // horizontal stride, 3 + 1 = 4, is left as it is.
    EXPECT_EQ(filter.verticalStride, 154);
    EXPECT_EQ(filter.horizontalStride, 4);
    EndRSNoiseReduction(&filter, &seed);
    EXPECT_EQ(seed, 11) << "the vertical state goes back into the seed";
}

struct MedianCase {
    const char* name;
    std::uint16_t samples[16];
    std::uint16_t median, averageMedian;
};

class ZeltMedian : public ::testing::TestWithParam<MedianCase> {};

TEST_P(ZeltMedian, FifthSmallestOfNine)
{
    const MedianCase& c = GetParam();
    EXPECT_EQ(GetMedianValue(c.samples), c.median);
    EXPECT_EQ(GetAverageMedian(c.samples), c.averageMedian);
}

// The first nine samples of Ties sort to 1 1 1 1 2 3 3 3 3, with 2 in fifth place. In
// OutlierCentre the single 200 sorts last and cannot become the median.
INSTANTIATE_TEST_SUITE_P(Samples, ZeltMedian,
    ::testing::Values(MedianCase {"Uniform", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7, 7},
        MedianCase {"Descending", {9, 8, 7, 6, 5, 4, 3, 2, 1, 5, 5, 5, 5, 5, 5, 5}, 5, 5},
        MedianCase {"Ties", {3, 1, 3, 1, 3, 1, 3, 1, 2, 2, 2, 2, 2, 2, 2, 2}, 2, 2},
        MedianCase {"OutlierCentre", {200, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                         100},
            100, 100},
        MedianCase {"MeanNearCentre", {104, 100, 100, 100, 100, 100, 100, 100, 90, 110, 100, 100, 100, 100, 100,
                                           100},
            100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole picture under the high-ISO routines, one pixel at a time.
struct HighIsoPicture {
    NoiseReference::Picture picture;
    // Keeps its contents after filter returns, so tests can read samples and distance. Its raster
    // pointers lead into picture, so a copy of this struct would still point at the original's
    // pixels.
    HISO_WORK work {};

    HighIsoPicture(int width, int height, std::uint8_t y, std::uint8_t cr, std::uint8_t cb)
    {
        picture.width = width;
        picture.height = height;
        picture.lines.resize(std::size_t(width) * height * 3);
        for (int n = 0; n < height; ++n) {
            std::fill_n(picture.line(n), width, y);
            std::fill_n(picture.line(n) + width, width, cr);
            std::fill_n(picture.line(n) + 2 * width, width, cb);
        }
    }
    // A raster holds width Y bytes, then the Cr bytes, then the Cb bytes: at width 40, plane 1 and
    // x 20 is byte 60.
    std::uint8_t& at(int plane, int x, int n) { return picture.line(n)[plane * picture.width + x]; }
    std::array<std::uint8_t, 3> filter(int x, int n, int level)
    {
        Init_DNR_HighISO(&work, picture.width, picture.height, std::uint16_t(level), 3);
        for (int r = 0; r < 17; ++r) {
            const int line = n - 8 + r;
            work.rasters[r] = line >= 0 && line < picture.height ? picture.line(line) : nullptr;
        }
        work.line = std::uint32_t(n);
        work.column = std::uint32_t(x);
        work.pattern = std::uint16_t((n + x) & 1);
        std::array<std::uint8_t, 3> out {};
        // The interior routine is used with at least 8 pixels on every side. In a 40 x 40 picture
        // that means 8 to 31 in both directions; other positions go to the border routine.
        const bool interior = picture.width >= 17 && n >= 8 && picture.height - n - 1 >= 8 && x >= 8 &&
            x + 8 < picture.width;
        if (interior)
            DnrHIsoMiddleCenter(&work, out.data());
        else
            DnrHIsoBorder(&work, out.data());
        return out;
    }
};

TEST(ZeltHighIso, OnlyLevelsOneAndTwo)
{
    HISO_WORK work;
    EXPECT_EQ(Init_DNR_HighISO(&work, 10, 10, 0, 3), 3);
    EXPECT_EQ(Init_DNR_HighISO(&work, 10, 10, 3, 3), 3);
    ASSERT_EQ(Init_DNR_HighISO(&work, 10, 10, 2, 3), 0);
    EXPECT_EQ(work.levelDistance[0], 0u);
    EXPECT_EQ(work.levelDistance[5], 4u);
}

// Extrapolating from equal values gives the same value, at the edges too.
TEST(ZeltHighIso, UniformPictureStaysUniformEverywhere)
{
    for (int level : {1, 2})
        for (auto [width, height] : {std::pair {2, 2}, {3, 40}, {40, 3}, {20, 20}}) {
            // Three of the sizes have a side below 17 and so no interior pixel; 20 x 20 also
            // reaches the interior routine, at positions 8 to 11.
            HighIsoPicture p(width, height, 90, 140, 110);
            for (int n = 0; n < height; ++n)
                for (int x = 0; x < width; ++x) {
                    const auto out = p.filter(x, n, level);
                    ASSERT_EQ(out[0], 90) << width << "x" << height << " at " << x << "," << n;
                    ASSERT_EQ(out[1], 140);
                    ASSERT_EQ(out[2], 110);
                }
        }
}

TEST(ZeltHighIso, LonePixelTakesTheMedian)
{
    HighIsoPicture p(40, 40, 100, 128, 128);
    p.at(0, 20, 20) = 200;
    EXPECT_EQ(p.filter(20, 20, 1)[0], 100);
    // Level 2: the near ring is the centre itself, so the median is the centre.
    EXPECT_EQ(p.filter(20, 20, 2)[0], 200);
    // Sample 1 belongs to the near ring; 200 there shows it was read from the centre, as the
    // neighbours hold 100.
    EXPECT_EQ(p.work.samples.y[1], 200);
}

TEST(ZeltHighIso, StrayNearChromaFallsBackToTheCloseRing)
{
    HighIsoPicture p(40, 40, 100, 100, 128);
    for (int dy : {-4, 0, 4})
        for (int dx : {-4, 0, 4})
            if (dx || dy)
                p.at(1, 20 + dx, 20 + dy) = 120;
    // The eight places at distance 4 now hold Cr 120 against 100 elsewhere. A ring kept there
    // would gather 120, so samples of 100 confirm the move to distance 1.
    p.filter(20, 20, 1);
    EXPECT_EQ(p.work.distance[1], 1u);
    EXPECT_EQ(p.work.distance[3], 1u);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(p.work.samples.cr[i], 100) << i;
}

// Even (line + column) gathers the square far ring, odd the octagon.
TEST(ZeltHighIso, PatternsAlternate)
{
    HighIsoPicture p(40, 40, 0, 128, 128);
    // Values peak at 39 + 40 * 5 = 239, which fits a byte, and six successive rows repeat none.
    // The rings span five rows, so a sample taken from a wrong place within them cannot match by
    // chance.
    for (int n = 0; n < 40; ++n)
        for (int x = 0; x < 40; ++x)
            p.at(0, x, n) = std::uint8_t(x + 40 * (n % 6));
    const int square[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
    const int octagon[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (auto [x, n] : {std::pair {20, 20}, {21, 20}}) {
        p.filter(x, n, 1);
        const auto& ring = (x + n) % 2 == 0 ? square : octagon;
        // The far ring follows the eight near samples, at entries 9 to 16, so the order of the
        // offsets in both arrays matters.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(p.work.samples.y[9 + i], p.at(0, x + ring[i][0], n + ring[i][1])) << x << " sample " << i;
    }
}

// With nothing clipped the border routine gathers what the interior one does.
TEST(ZeltHighIso, BorderRoutineMatchesTheInteriorWhereNothingIsClipped)
{
    HighIsoPicture p(40, 40, 0, 0, 0);
    for (int n = 0; n < 40; ++n)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                p.at(c, x, n) = std::uint8_t((x * 7 + n * 13 + c * 50) % 200 + 20);
    for (auto [x, n] : {std::pair {20, 20}, {21, 20}}) {
        std::array<std::uint8_t, 3> border {};
        const auto interior = p.filter(x, n, 1);
        // Copied because the border routine refills work.samples. filter has left rasters,
        // position and pattern set, so the next call runs on the same window without another
        // Init_DNR_HighISO.
        const SELECT_WORK inner = p.work.samples;
        DnrHIsoBorder(&p.work, border.data());
        EXPECT_EQ(border, interior);
        EXPECT_EQ(std::memcmp(&inner, &p.work.samples, sizeof inner), 0);
    }
}

} // namespace
