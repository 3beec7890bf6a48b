#include "CIBEffectKernels_p.h"
#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>

using namespace EffectImages;

// One operation on a random picture, run once through each path.
struct VectorCase {
    const char* name;
    std::function<void(CIBImageRAW8_8& src, CIBImageRAW8_8& dst)> run;
};

void PrintTo(const VectorCase& vectorCase, std::ostream* out)
{
    *out << vectorCase.name;
}

namespace {

// A picture whose levels span the whole 16-bit range, past 65280 too, so
// the clamps of both paths are reached.
void fillFullRange(CIBImageRAW8_8& image, int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 65535);
    fill(image, width, height, [&](int, int, std::uint16_t* rgb) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<std::uint16_t>(level(random));
    });
}

} // namespace

class EffectVectorPaths : public ::testing::TestWithParam<VectorCase> {
protected:
    void TearDown() override { CIBEffectKernels::useEffectVectorsForTest(true); }
};

// The AVX2 path gives the plain path's bytes on sizes 1..67, odd widths
// among them, so every tail length of the 16- and 4-element steps is met.
TEST_P(EffectVectorPaths, EqualsThePlainPathOnRandomSizes)
{
    std::mt19937 random(54);
    std::uniform_int_distribution<int> side(1, 67);
    for (int round = 0; round < 40; ++round) {
        const int width = round < 8 ? 2 * round + 1 : side(random);
        const int height = side(random);
        CIBImageRAW8_8 source, plain, vector;
        fillFullRange(source, width, height, static_cast<std::uint32_t>(round));
        CIBEffectKernels::useEffectVectorsForTest(false);
        GetParam().run(source, plain);
        CIBEffectKernels::useEffectVectorsForTest(true);
        GetParam().run(source, vector);
        ASSERT_TRUE(sameImage(plain, vector)) << width << " x " << height;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EffectTool, EffectVectorPaths,
    ::testing::Values(
        VectorCase{"BinomialRadius1", [](auto& s, auto& d) { CIBEffectTool().GaussianFiller(&s, &d, 1); }},
        VectorCase{"BinomialRadius2", [](auto& s, auto& d) { CIBEffectTool().GaussianFiller(&s, &d, 2); }},
        VectorCase{"BinomialRadius3", [](auto& s, auto& d) { CIBEffectTool().GaussianFiller(&s, &d, 3); }},
        VectorCase{"MiniatureBinomialColumnsFirst",
                   [](auto& s, auto& d) { CIBMiniature().GaussianFiller(&s, &d, 1); }},
        // Area average on both sides, 12 or more taps a pixel.
        VectorCase{"ShrinkByThirteen",
                   [](auto& s, auto& d) {
                       CIBEffectTool().ResizeFast(&s, &d, std::max(1, s.GetWidth() / 13),
                                                  std::max(1, s.GetHeight() / 13));
                   }},
        VectorCase{"ShrinkByUnevenSteps",
                   [](auto& s, auto& d) {
                       CIBEffectTool().ResizeFast(&s, &d, std::max(1, s.GetWidth() * 2 / 3),
                                                  std::max(1, s.GetHeight() * 5 / 7));
                   }},
        // Linear on both sides, fractions below zero at the first pixel.
        VectorCase{"GrowUneven",
                   [](auto& s, auto& d) {
                       CIBEffectTool().ResizeFast(&s, &d, s.GetWidth() * 3 + 1, s.GetHeight() * 2 + 3);
                   }},
        VectorCase{"SoftFocus",
                   [](auto& s, auto& d) {
                       s.CopyTo(&d);
                       CIBSoftFocus().softFocus(&s, &d, 10);
                   }},
        // Every level, the centre off the middle and on the edges, so the
        // clamps to the first and last pixel are reached.
        VectorCase{"FishEye", [](auto& s, auto& d) {
                       s.CopyTo(&d);
                       const int W = s.GetWidth(), H = s.GetHeight();
                       const int level = W % 3 + 1;
                       CIBFishEye().fishEye(&s, &d, level, CIBPoint{(W * 2) / 7, H - 1 - H / 5});
                   }}),
    [](const ::testing::TestParamInfo<VectorCase>& info) { return std::string(info.param.name); });
