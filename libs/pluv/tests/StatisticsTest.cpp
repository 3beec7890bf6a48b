// The density and edge heaps of the analysed area, their sample counts, the
// expansion to 65536 bins and the type of the non-deciding modes.

#include "PluvFixtures.h"
#include "PluvState_p.h"
#include "PluvStatistics_p.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Working storage for one test, released at its end.
class HeapStage : public ::testing::Test {
protected:
    // When the storage cannot be had, the fatal assertion keeps the test body from running, while
    // TearDown still runs.
    void SetUp() override { ASSERT_TRUE(PluvObtainWorkStorage()); }
    void TearDown() override { PluvReleaseWorkStorage(); }

    // The heaps are plain pointers without a length, so the caller names the bin count for the
    // 65536-bin heaps; the default fits the 256-bin ones.
    static std::uint32_t total(const std::uint32_t* heap, std::size_t bins = 256)
    {
        return std::accumulate(heap, heap + bins, 0u);
    }
    // The mode is handed over as the address of this function's own copy, so nothing written there
    // reaches the test. The colour count is dropped as well; the tests look at the return code,
    // the type and the heaps.
    static std::uint8_t run(std::uint8_t mode, const TestImage& image, std::uint16_t* type)
    {
        std::uint16_t colors = 0;
        return AdaptiveImageOptimize_DocType(&mode, &image.info, image.pixels.data(), type, &colors);
    }
};

TEST_F(HeapStage, UniformAreaFillsOneDensityBinAndDoublesTheFlatEdgeBin)
{
    // 50 x 50 pixels give 2500 densities. Each row has 49 neighbouring pairs, so there are 50 * 49
    // = 2450 differences across and as many down, all of them 0. The run doubles bin 0 of the edge
    // heaps, hence 4900, and the edge sample count includes the doubling.
    const TestImage image = testImage(50, 50, 1, 8, 77);
    std::uint16_t type = 0;
    ASSERT_EQ(run(1, image, &type), 0);
    EXPECT_EQ(HeapDensityM[77], 2500u);
    EXPECT_EQ(total(HeapDensityM), 2500u);
    EXPECT_EQ(HeapEdgeMx[0], 4900u);
    EXPECT_EQ(SampleOfEdgeMx, 4900u);
    EXPECT_EQ(HeapEdgeMy[0], 4900u);
    EXPECT_EQ(SampleOfDensityMONO, 2500u);
    EXPECT_EQ(type, 0x1000);
}

TEST_F(HeapStage, OnlyTheAnalysedAreaIsCounted)
{
    TestImage image = testImage(120, 90, 1, 8, 200);
    // The area covers columns 10 to 69 and rows 20 to 69, so counting that strayed over its border
    // would meet the dark frame and show up in bin 0 or bin 200.
    image.info.AreaLeft = 10;
    image.info.AreaTop = 20;
    image.info.AreaWidth = 60;
    image.info.AreaHeight = 50;
    // A dark frame around the area, and one dark column inside it.
    for (std::uint32_t y = 0; y < 90; ++y) {
        for (std::uint32_t x = 0; x < 120; ++x) {
            const bool inside = x >= 10 && x < 70 && y >= 20 && y < 70;
            // One byte per pixel and unpadded rows of 120 bytes make y * 120 + x the right offset.
            if (!inside || x == 40)
                image.pixels[y * 120 + x] = 0;
        }
    }
    std::uint16_t type = 0;
    ASSERT_EQ(run(2, image, &type), 0);
    // The dark column adds one pixel in each of the 50 rows; the other 59 columns stay at 200.
    EXPECT_EQ(HeapDensityM[0], 50u);
    EXPECT_EQ(HeapDensityM[200], 59u * 50u);
    // Each row steps down to the dark column and up again.
    EXPECT_EQ(HeapEdgeMx[200], 100u);
    // Each row has 59 pairs, two of them steps of 200, which leaves 57 * 50 = 2850 flat pairs,
    // doubled to 5700. The sample count is thus 100 + 5700 = 5800, which equals the 2950 real
    // pairs plus the 2850 added by the doubling.
    EXPECT_EQ(SampleOfEdgeMx, 50u * 59u + HeapEdgeMx[0] / 2);
    // Whatever the doubling does to bin 0, the bins must still add up to the sample count.
    EXPECT_EQ(total(HeapEdgeMy), SampleOfEdgeMy);
}

// The same two bytes are read under both byte orders; density is the bin expected in the 256-bin
// heap and wide the one in the 65536-bin heap.
struct ByteOrderCase {
    const char* name;
    std::uint16_t byteOrder;
    std::uint8_t density;
    std::uint32_t wide;
};

class SixteenBitSamples : public HeapStage, public ::testing::WithParamInterface<ByteOrderCase> {};

TEST_P(SixteenBitSamples, TakeTheirHighByteByTheByteOrder)
{
    TestImage image = testImage(50, 50, 1, 16);
    image.info.ByteOrder = GetParam().byteOrder;
    // Each sample is the byte pair 0x12, 0x34. Byte order 2 reads it as 0x1234 with high byte
    // 0x12, byte order 1 as 0x3412 with high byte 0x34.
    for (std::size_t i = 0; i < image.pixels.size(); i += 2) {
        image.pixels[i] = 0x12;
        image.pixels[i + 1] = 0x34;
    }
    std::uint16_t type = 0;
    ASSERT_EQ(run(8, image, &type), 0);
    EXPECT_EQ(HeapDensityM[GetParam().density], 2500u);
    EXPECT_EQ(HeapDensityM2[GetParam().wide], 2500u);
    // The total shows that no sample landed in a second wide bin.
    EXPECT_EQ(total(HeapDensityM2, 65536), 2500u);
    EXPECT_EQ(type, 0x0080);
}

// The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Pluv, SixteenBitSamples,
    ::testing::Values(
        ByteOrderCase{"highByteFirst", 2, 0x12, 0x1234},
        ByteOrderCase{"lowByteFirst", 1, 0x34, 0x3412}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeapStage, ColourPixelsCountEachSampleAndTheirMean)
{
    TestImage image = testImage(50, 60, 3, 16);
    image.info.ByteOrder = 2;
    // A pixel is three samples of two bytes, high byte first, and rows have no padding, so steps
    // of 6 bytes walk the whole image.
    for (std::size_t i = 0; i < image.pixels.size(); i += 6) {
        const std::uint8_t pixel[6] = {0x10, 0x00, 0x20, 0x00, 0x31, 0x02};
        std::copy(pixel, pixel + 6, image.pixels.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::uint16_t type = 0;
    ASSERT_EQ(run(10, image, &type), 0);
    EXPECT_EQ(HeapDensityR[0x10], 3000u);
    EXPECT_EQ(HeapDensityB[0x31], 3000u);
    // The narrow mean is taken from the high bytes and truncated: (16 + 32 + 49) / 3 = 97 / 3 =
    // 32. The wide mean uses the full samples: 0x6102 / 3 = 0x2056.
    EXPECT_EQ(HeapDensityW[(0x10 + 0x20 + 0x31) / 3], 3000u);
    EXPECT_EQ(HeapDensityW2[(0x1000 + 0x2000 + 0x3102) / 3], 3000u);
    EXPECT_EQ(HeapDensityB2[0x3102], 3000u);
    EXPECT_EQ(SampleOfDensityRGB, 3000u);
    EXPECT_EQ(type, 0x00A0);
}

TEST_F(HeapStage, HeapsNoRoutineFillsReadAsEmpty)
{
    // A grey 8-bit page fills neither the colour heaps nor the wide mean.
    const TestImage image = textPage();
    std::uint16_t type = 0;
    ASSERT_EQ(run(1, image, &type), 0);
    EXPECT_EQ(total(HeapDensityR), 0u);
    EXPECT_EQ(total(HeapEdgeBy), 0u);
    EXPECT_EQ(total(HeapDensityW2, 65536), 0u);
    // The wide grey heap accounts for all 120000 pixels even though the samples have just 8 bits.
    EXPECT_EQ(total(HeapDensityM2, 65536), 300u * 400u);
}

TEST_F(HeapStage, ModeTwelveGivesItsOwnTypeAndBaseIndexZero)
{
    // Both values are set to something other than 0 first, so the 0 expected after mode 12 must
    // have been written by the run, and the 3 after mode 1 must come from the table.
    IPPforPLUV.SecondBaseIndex[1] = 3;
    SecondBaseGammaSelected = 9;
    std::uint16_t type = 0;
    ASSERT_EQ(run(12, textPage(), &type), 0);
    EXPECT_EQ(type, 0x00C0);
    EXPECT_EQ(SecondBaseGammaSelected, 0);
    ASSERT_EQ(run(1, textPage(), &type), 0);
    EXPECT_EQ(SecondBaseGammaSelected, 3);
    // The table is not part of the fixture, so the entry is set back for whatever test runs next.
    IPPforPLUV.SecondBaseIndex[1] = 0;
}

TEST_F(HeapStage, ByteOrderIsCheckedAtEightBitsToo)
{
    TestImage image = testImage(50, 50);
    image.info.ByteOrder = 0;
    // The preset value shows that a refused call leaves the caller's type alone.
    std::uint16_t type = 0x1234;
    EXPECT_EQ(run(0, image, &type), 35);
    EXPECT_EQ(type, 0x1234);
}

// The 8-bit counting takes runs of equal pixels at once; a pixel at a time
// over the area gives the same heaps, on noise, on short and long flat runs
// and on areas with margins.
TEST_F(HeapStage, EightBitHeapsEqualAPixelAtATime)
{
    struct Shape {
        const char* name;
        std::uint32_t width, height, left, top, areaWidth, areaHeight;
        std::uint16_t colors;
        int flatEvery;   // every n-th pixel repeats its left neighbour
    };
    // The one-column area has no pair across at all. The shapes with margins have pixels next to
    // the area that must not be taken as neighbours, and the flat ones produce runs from a few
    // pixels up to long ones.
    const Shape shapes[] = {{"grey noise", 41, 23, 0, 0, 41, 23, 1, 0}, {"colour noise", 37, 19, 0, 0, 37, 19, 3, 0},
        {"colour, margins", 70, 50, 5, 7, 59, 33, 3, 2}, {"grey, margins", 66, 40, 3, 2, 61, 35, 1, 3},
        {"colour, one column", 9, 12, 4, 1, 1, 10, 3, 0}, {"grey, mostly flat", 50, 30, 1, 1, 47, 27, 1, 1},
        {"colour, long flat runs", 80, 40, 2, 3, 75, 35, 3, 30}, {"grey, long flat runs", 64, 33, 0, 1, 64, 31, 1, 40}};
    // A fixed start value makes every run of the test see the same pixels; the sequence carries on
    // from shape to shape.
    std::uint32_t seed = 5;
    for (const Shape& shape : shapes) {
        TestImage image = testImage(shape.width, shape.height, shape.colors);
        image.info.AreaLeft = shape.left;
        image.info.AreaTop = shape.top;
        image.info.AreaWidth = shape.areaWidth;
        image.info.AreaHeight = shape.areaHeight;
        const std::size_t colors = shape.colors;
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            // The arithmetic wraps at 32 bits. The low bits of such a generator repeat after short
            // periods, so the choices below use the higher bits.
            seed = seed * 1664525u + 1013904223u;
            // With flatEvery n, a sample repeats the one a pixel earlier about n times in n + 1:
            // half the time for 1, 30 times in 31 for 30, never for 0. The first pixel has nothing
            // before it to copy.
            const bool repeat = shape.flatEvery > 0 && i >= colors && (seed >> 8) % unsigned(shape.flatEvery + 1) != 0;
            image.pixels[i] = repeat ? image.pixels[i - colors] : std::uint8_t(seed >> 24);
        }
        // The expected heaps hold one block of 256 bins per colour sample, so value v of sample c
        // is counted at c * 256 + v.
        std::vector<std::uint32_t> density(colors * 256, 0), edgeX(colors * 256, 0), edgeY(colors * 256, 0),
            w(256, 0);
        for (std::uint32_t y = 0; y < shape.areaHeight; ++y)
            for (std::uint32_t x = 0; x < shape.areaWidth; ++x) {
                // Coordinates are relative to the area; the margins are added here.
                const auto at = [&](std::uint32_t px, std::uint32_t py, std::size_t c) {
                    return int(image.pixels[std::size_t(shape.top + py) * image.info.RowBytes
                        + std::size_t(shape.left + px) * colors + c]);
                };
                int sum = 0;
                for (std::size_t c = 0; c < colors; ++c) {
                    const int v = at(x, y, c);
                    sum += v;
                    ++density[c * 256 + std::size_t(v)];
                    // The first column of the area has no left neighbour, even where the image has
                    // pixels there. The first row below is treated the same way.
                    if (x > 0)
                        ++edgeX[c * 256 + std::size_t(std::abs(v - at(x - 1, y, c)))];
                    if (y > 0)
                        ++edgeY[c * 256 + std::size_t(std::abs(v - at(x, y - 1, c)))];
                }
                // The mean is truncated, so 10, 20 and 31 count at 61 / 3 = 20. For grey it is the
                // sample itself.
                ++w[std::size_t(sum) / colors];
            }

        // The counting routines are called directly, and their flat edge bins are compared
        // undoubled, unlike after a whole run. The test does not clear the heaps between shapes,
        // so each call has to start its counts afresh.
        if (colors == 1)
            AdaptiveGammaCountHeap_MONO_8bit(image.info, image.pixels.data());
        else
            AdaptiveGammaCountHeap_RGB_24bit(image.info, image.pixels.data());
        // Copies in vectors let one comparison cover all 256 bins.
        const auto heap = [](const std::uint32_t* bins) { return std::vector<std::uint32_t>(bins, bins + 256); };
        const auto slice = [](const std::vector<std::uint32_t>& all, std::size_t c) {
            return std::vector<std::uint32_t>(
                all.begin() + std::ptrdiff_t(c * 256), all.begin() + std::ptrdiff_t(c * 256 + 256));
        };
        EXPECT_EQ(heap(HeapDensityW), w) << shape.name;
        if (colors == 1) {
            EXPECT_EQ(heap(HeapDensityM), slice(density, 0)) << shape.name;
            EXPECT_EQ(heap(HeapEdgeMx), slice(edgeX, 0)) << shape.name;
            EXPECT_EQ(heap(HeapEdgeMy), slice(edgeY, 0)) << shape.name;
            continue;
        }
        const std::uint32_t* const densities[3] = {HeapDensityR, HeapDensityG, HeapDensityB};
        const std::uint32_t* const acrosses[3] = {HeapEdgeRx, HeapEdgeGx, HeapEdgeBx};
        const std::uint32_t* const downs[3] = {HeapEdgeRy, HeapEdgeGy, HeapEdgeBy};
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(heap(densities[c]), slice(density, c)) << shape.name << " sample " << c;
            EXPECT_EQ(heap(acrosses[c]), slice(edgeX, c)) << shape.name << " sample " << c;
            EXPECT_EQ(heap(downs[c]), slice(edgeY, c)) << shape.name << " sample " << c;
        }
    }
}

struct ExpandCase {
    const char* name;
    std::uint32_t count;
    std::vector<std::pair<int, std::uint32_t>> bins;   // sub-bin, count; others hold `rest`
    std::uint32_t rest;
};

class HeapExpansion : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(HeapExpansion, SpreadsTheRemainderFromTheMiddleOutwards)
{
    std::vector<std::uint32_t> small(256, 0);
    // Filled with 99 so that a bin the expansion fails to write cannot pass for an empty one.
    std::vector<std::uint32_t> wide(65536, 99);
    small[5] = GetParam().count;
    ExpandHeap256_to_65536(small.data(), wide.data());
    std::uint32_t sum = 0;
    for (int j = 0; j < 256; ++j) {
        // Every sub-bin gets count / 256, and the remainder goes out one at a time in the order
        // 127, 128, 126, 129 and so on. 257 gives 1 everywhere and a second one to 127; 255
        // reaches every sub-bin except 255, the last in that order.
        std::uint32_t expected = GetParam().rest;
        for (const auto& [bin, count] : GetParam().bins) {
            if (bin == j)
                expected = count;
        }
        EXPECT_EQ(wide[5 * 256 + j], expected) << "sub-bin " << j;
        sum += wide[5 * 256 + j];
    }
    EXPECT_EQ(sum, GetParam().count);
    // An empty source bin must overwrite its 256 wide bins with 0.
    EXPECT_EQ(wide[4 * 256 + 200], 0u);
}

INSTANTIATE_TEST_SUITE_P(Pluv, HeapExpansion,
    ::testing::Values(
        ExpandCase{"three", 3, {{127, 1}, {128, 1}, {126, 1}}, 0},
        ExpandCase{"twoHundredFiftySeven", 257, {{127, 2}}, 1},
        ExpandCase{"twoHundredFiftyFive", 255, {{255, 0}}, 1},
        ExpandCase{"zero", 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
