// A 100-megapixel picture (12,240 x 8,170) through the DRC blend, the noise
// reduction's box average and the full filter, the backlight and sepia:
// sampled pixels match a reference computed in 64-bit arithmetic.

#include "AutoImages.h"
#include "CIBCorrectionAuto.h"
#include "CIBJobManager.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// This size gives 100,000,800 pixels, or 600,004,800 bytes of 16-bit RGB samples in an image
// before any row padding. The window constants 34 and 4761 in the noise test are worked out from
// it and must change with it.
constexpr int kWide = 12240;
constexpr int kTall = 8170;

struct Sample {
    int x, y;
};

// The images are made once and shared, because filling 300 million samples per test would be slow.
// Each test writes target before sampling it, so the tests do not depend on their order.
class HundredMegapixels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        source = std::make_unique<CIBImageRAW8_8>(CIBImageBase::kSpaceSRGB);
        source->Create(kWide, kTall);
        target = std::make_unique<CIBImageRAW8_8>(CIBImageBase::kSpaceSRGB);
        target->Create(kWide, kTall);
        std::uint32_t state = 100;
        for (int y = 0; y < kTall; ++y) {
            std::uint16_t* row = autoPixel(*source, 0, y);
            // The largest sum is 59,999 + 4,999 = 64,998, so the cast to 16 bits does not wrap.
            for (int i = 0; i < 3 * kWide; ++i)
                row[i] = static_cast<std::uint16_t>((i * 37 + y * 11) % 60000 + autoRandom(state) % 5000);
        }
        std::uint32_t pick = 7;
        // The four corners reach the edge handling. Row kTall - 35 = 8135 is the last one whose
        // 69-pixel box fits without being moved.
        samples = {{0, 0}, {kWide - 1, 0}, {0, kTall - 1}, {kWide - 1, kTall - 1}, {kWide / 2, kTall - 35}};
        // Braces evaluate left to right, so x takes its random draw before y with any compiler.
        for (int i = 0; i < 3000; ++i)
            samples.push_back({static_cast<int>(autoRandom(pick) % kWide), static_cast<int>(autoRandom(pick) % kTall)});
    }
    static void TearDownTestSuite()
    {
        source.reset();
        target.reset();
    }

    static std::unique_ptr<CIBImageRAW8_8> source;
    static std::unique_ptr<CIBImageRAW8_8> target;
    static std::vector<Sample> samples;
};

std::unique_ptr<CIBImageRAW8_8> HundredMegapixels::source;
std::unique_ptr<CIBImageRAW8_8> HundredMegapixels::target;
std::vector<Sample> HundredMegapixels::samples;

// One pixel through a table, on its own (two images made once: each image
// sets up a table of its own when made).
std::array<std::uint16_t, 3> throughTable(const std::uint16_t* pixel, CIB3DRGB& table)
{
    static auto one = autoImage(1, 1, [](int, int, int) { return std::uint16_t(0); });
    static auto out = autoImage(1, 1, [](int, int, int) { return std::uint16_t(0); });
    std::copy_n(pixel, 3, autoPixel(*one, 0, 0));
    one->Apply3DLUT(out.get(), &table);
    const std::uint16_t* p = autoPixel(*out, 0, 0);
    // The values are copied out because the next call overwrites the shared image.
    return {p[0], p[1], p[2]};
}

TEST_F(HundredMegapixels, drcBlend)
{
    auto prv = std::make_unique<CIBParamPrv>();
    prv->lutA.SetStraightTable();
    prv->lutB.SetStraightTable();
    // Table B becomes 3/5 of the straight table, for example 40000 to 24000, so the blend has to
    // handle a negative difference b - a.
    for (int i = 0; i < 3 * 17 * 17 * 17; ++i)
        prv->lutB.GetTable()[i] = static_cast<unsigned short>(prv->lutB.GetTable()[i] * 3 / 5);
    prv->dynamicRangeWeight = 70;
    std::uint32_t state = 3;
    autoFillGrey(prv->greyWork[2], 1151, 768, [&](int, int) { return std::uint8_t(autoRandom(state) % 256); });
    CIB_Glowmend_Correction(source.get(), target.get(), prv.get());
    const CIBImageY8& mask = prv->greyWork[2];
    for (const Sample& s : samples) {
        const std::uint16_t* in = autoPixel(*source, s.x, s.y);
        const auto a = throughTable(in, prv->lutA);
        const std::array<std::uint16_t, 3> aPixel = a;
        // Table B is applied to the result of table A, not to the source pixel.
        const auto b = throughTable(aPixel.data(), prv->lutB);
        // The mask is read at the truncated scaled position. Row 8169 maps to 768 * 8169 / 8170 =
        // 767, the last mask row, so the index stays inside.
        const std::int64_t my = std::int64_t(mask.GetHeight()) * s.y / kTall;
        const std::int64_t mx = std::int64_t(s.x) * mask.GetWidth() / kWide;
        const std::int64_t m = static_cast<const std::uint8_t*>(mask.GetImagePtr())[my * mask.GetStride() + mx];
        for (int c = 0; c < 3; ++c) {
            // Mask 255 keeps a and mask 0 gives b. Division truncates toward zero: a = 1000, b =
            // 600, m = 155 gives -40000 / 255 = -156, so 844 where rounding down would give 843.
            const std::int64_t expected = a[c] + (255 - m) * (std::int64_t(b[c]) - a[c]) / 255;
            ASSERT_EQ(autoPixel(*target, s.x, s.y)[c], expected) << s.x << "," << s.y;
        }
    }
}

TEST_F(HundredMegapixels, noiseReductionBoxAndFilters)
{
    // Level 10: window (850 x 8170) / 100000 = 69, divisor 4761.
    IICN_Filter_AveALL(source.get(), target.get(), 10);
    const int g = 34;
    for (const Sample& s : samples) {
        // Near an edge the box is moved inward, not cut, so the divisor stays 69 * 69 = 4761.
        // Pixel (0, 0) gets the average of the box centred on (34, 34).
        const int cx = std::clamp(s.x, g, kWide - 1 - g);
        const int cy = std::clamp(s.y, g, kTall - 1 - g);
        for (int c = 0; c < 3; ++c) {
            std::int64_t sum = 0;
            for (int y = cy - g; y <= cy + g; ++y)
                for (int x = cx - g; x <= cx + g; ++x)
                    sum += autoPixel(*source, x, y)[c];
            ASSERT_EQ(autoPixel(*target, s.x, s.y)[c], sum / 4761) << s.x << "," << s.y;
        }
    }
    // The whole filter at level 10 with masks of the sensing size, for the
    // sanitizers; flat dark columns change.
    auto prv = std::make_unique<CIBParamPrv>();
    prv->JobNewEntry(kJobNoiseReduction, 10, CIBQuadrangle());
    autoFillGrey(prv->greyWork[2], 1151, 768, [](int x, int) { return std::uint8_t(x % 256); });
    autoFillGrey(prv->greyWork[3], 1151, 768, [](int, int y) { return std::uint8_t(y % 40); });
    // Target still holds the box average from above. Without this copy, pixels the filter leaves
    // alone would count as changed.
    source->CopyTo(target.get());
    IB_CorrectionMain_NR(source.get(), target.get(), prv.get());
    int changed = 0;
    for (const Sample& s : samples)
        changed += autoPixel(*target, s.x, s.y)[0] != autoPixel(*source, s.x, s.y)[0] ? 1 : 0;
    EXPECT_GT(changed, int(samples.size()) / 4);
}

TEST_F(HundredMegapixels, backlightAndSepia)
{
    CIBArray<unsigned short, 256> curve;
    CIBBackLight::CIBMakeBLCGammaCurve(30000, 15000, &curve, 6);
    CIBBackLight::CIBCorrectBackLight(source.get(), target.get(), &curve);
    for (const Sample& s : samples) {
        const std::uint16_t* p = autoPixel(*source, s.x, s.y);
        const std::int64_t R = p[0], G = p[1], B = p[2];
        const std::int64_t Y = static_cast<std::int64_t>(0.299 * R + 0.587 * G + 0.114 * B);
        const double t = curve.GetData()[Y];
        // Chroma follows 40 percent of the luma gain: Y = 10000 and t = 15000 give a gain of 1.5
        // and k = 1.2.
        const double k = t / double(Y) * 0.4 + 0.6;
        // Both truncations go toward zero, so a scaled chroma of -7.3 becomes -6.8 and then -6.
        // Rounding down would break the exact comparison.
        const double cb = std::trunc(std::trunc(-0.1687 * R - 0.3312 * G + 0.5 * B) * k + 0.5);
        const double cr = std::trunc(std::trunc(0.5 * R - 0.4187 * G - 0.0813 * B) * k + 0.5);
        const double expected[3] = {t + 1.401978 * cr, t - 0.34412 * cb - 0.71411 * cr, t + 1.771973 * cb};
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(autoPixel(*target, s.x, s.y)[c], std::clamp<std::int64_t>(std::int64_t(expected[c]), 0, 65280));
    }
    IB_Monotone_Conversion(source.get(), target.get(), 147);
    // The angle uses pi at float precision, widened to double, because the comparison below is
    // exact.
    const double theta = 147 * static_cast<double>(3.14159274f) / 180;
    for (const Sample& s : samples) {
        const std::uint16_t* p = autoPixel(*source, s.x, s.y);
        const double y = 0.3125 * (p[0] / 256.0) + 0.5625 * (p[1] / 256.0) + 0.125 * (p[2] / 256.0);
        // The tint strength grows with brightness, from 10 at black to 110 at level 255.
        const double k = y * 100 / 255 + 10;
        const double a = std::sin(theta) * k, b = std::cos(theta) * k;
        // The green offset cancels the other two under the luma weights 5/16, 9/16 and 2/16, so
        // the tint keeps y until a channel is clamped.
        const double expected[3] = {(y + a) * 256, (y - (2 * b + 5 * a) / 9) * 256, (y + b) * 256};
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(autoPixel(*target, s.x, s.y)[c],
                std::clamp<std::int64_t>(static_cast<std::int64_t>(expected[c]), 0, 65280));
    }
}

} // namespace
