// Colour spaces, vivid Lab, row converters and the luminance transforms,
// each against a plain transcription of its formulas where the whole input
// range is small enough to walk.

#include "CIBColourStep_p.h"
#include "SanitizedBuild.h"
#include "ZeltManagerWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The sweeps below walk all 2^24 triples in the plain build. Under the
// sanitizers, whose memory and undefined-behaviour checks learn nothing from
// the same arithmetic on millions more values, they take every 15th red
// value (18 of 256, the first and the last among them).
constexpr int kRedStep = kSanitizedBuild ? 15 : 1;

// Each space is a single bit. TransformColorSpace takes one of them as the source and one as the
// destination.
constexpr int kSrgb = 0x1, kSycc = 0x2, kAdobe = 0x10, kWide = 0x20, kLabD50 = 0x400, kLabD65 = 0x800,
              kXyzD50 = 0x4000, kXyzD65 = 0x8000;

// One conversion by TransformColorSpace, with its expected result. Values are in the units of
// their own space: 0 to 1 for the RGB spaces, L up to 100 for Lab, and Cb and Cr centred on 0 for
// sYCC.
struct SpaceCase {
    const char* name;
    int from, to;
    double in[3];
    double out[3];
    // Absolute and shared by the three channels, so it is in units of the destination space. A
    // tolerance of 0 asks for an exact copy.
    double tolerance;
};

class ZeltColourSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(ZeltColourSpace, Converts)
{
    const SpaceCase& c = GetParam();
    double out[3] {};
    // A refusal ends the test here, because comparing the zeros in out with the expected colour
    // would say nothing.
    ASSERT_EQ(TransformColorSpace(c.in, out, c.from, c.to), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], c.out[i], c.tolerance) << i;
}

// The sYCC row shows that nothing is clipped: R = 0.5 + 1.402 * 0 = 0.5, G = 0.5 - 0.3441 * 0.6 =
// 0.29354, B = 0.5 + 1.772 * 0.6 = 1.5632. The Adobe green row is loose on purpose of its 0.35:
// red may lie from -0.85 to -0.15, which pins down little more than its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZeltColourSpace,
    ::testing::Values(SpaceCase {"SyccToSrgbUnclipped", kSycc, kSrgb, {0.5, 0.6, 0}, {0.5, 0.29354, 1.5632}, 1e-12},
                      SpaceCase {"SrgbWhiteToLabD50", kSrgb, kLabD50, {1, 1, 1}, {100, 0, 0}, 0.05},
                      SpaceCase {"SrgbWhiteToLabD65", kSrgb, kLabD65, {1, 1, 1}, {100, 0, 0}, 0.05},
                      SpaceCase {"SrgbCopies", kSrgb, kSrgb, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0},
                      SpaceCase {"AdobeGreenLeavesSrgb", kAdobe, kSrgb, {0, 1, 0}, {-0.5, 1.0, -0.2}, 0.35},
                      SpaceCase {"AdobeWhiteStaysWhite", kAdobe, kSrgb, {1, 1, 1}, {1, 1, 1}, 5e-4},
                      SpaceCase {"WideWhiteToAdobe", kWide, kAdobe, {1, 1, 1}, {1, 1, 1}, 1e-3},
                      SpaceCase {"XyzD50WhiteToLab", kXyzD50, kLabD50, {0.9642, 1, 0.8249}, {100, 0, 0}, 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZeltColourSpaceErrors, RefusesWhatItCannotConvert)
{
    double colour[3] {0.2, 0.3, 0.4};
    double out[3];
    // XYZ and Lab are refused as sources for sRGB, although XYZ D50 is accepted as a source when
    // the destination is Lab D50, as in the last case above.
    EXPECT_EQ(TransformColorSpace(colour, out, kXyzD65, kSrgb), -1);
    EXPECT_EQ(TransformColorSpace(colour, out, kLabD50, kSrgb), -1);
    EXPECT_EQ(TransformColorSpace(colour, out, kXyzD50, kSrgb), -1);
    EXPECT_EQ(TransformColorSpace(nullptr, out, kSrgb, kSrgb), -1);
    EXPECT_EQ(TransformColorSpace(colour, nullptr, kSrgb, kSrgb), -1);
    // Source and destination may be the same record.
    EXPECT_EQ(TransformColorSpace(colour, colour, kSrgb, kSycc), 0);
    // The expected luminance is 0.0598 + 0.1761 + 0.0456 = 0.2815, worked out from the literals
    // because colour has been overwritten by now.
    EXPECT_NEAR(colour[0], 0.299 * 0.2 + 0.587 * 0.3 + 0.114 * 0.4, 1e-15);
}

// Adobe RGB to sRGB written out plainly: decode with x^2.2, the four-decimal
// matrix with sums in order, the sRGB encoding, then the table's rounding.
// The decoded levels come from a table of the same pow calls: the sweep
// needs each of the 256 only once, not nine times per triple.
int plainAdobeToSrgb8(int r, int g, int b, int channel)
{
    static const auto decoded = [] {
        std::vector<double> t(256);
        for (int v = 0; v < 256; ++v)
            t[v] = std::pow(v / 255.0, 2.2);
        return t;
    }();
    const double lin[3] {decoded[r], decoded[g], decoded[b]};
    // Each row sums to nearly 1 (0.9995, 1.0004 and 0.9999), so white stays white to within a
    // fraction of a level. Negative weights are what drive saturated Adobe colours below 0.
    static const double m[3][3] {{1.3978, -0.3982, -0.0001}, {0.0004, 1, 0}, {0.0001, -0.0429, 1.0427}};
    double v = m[channel][0] * lin[0] + m[channel][1] * lin[1] + m[channel][2] * lin[2];
    // The sRGB curve is mirrored through zero for negative light. Pure Adobe green has a linear
    // red of -0.3982, which encodes to about -0.664 and is cut to 0 further down; a bare pow of a
    // negative base would give NaN.
    if (v < -0.0031308)
        v = -(1.055 * std::pow(-v, 1 / 2.4) - 0.055);
    else if (v <= 0.0031308)
        v = 12.92 * v;
    else
        v = 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    v *= 255;
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    // Adding 0.5 and truncating rounds to nearest only for positive values, which is why both ends
    // are dealt with first.
    return int(v + 0.5);
}

// The printing road's conversion must give the bytes the image model's own
// colour step gives when a picture changes colour space.
TEST(ZeltColourSpaceExact, AdobeToSrgbMatchesThePlainFormulasAndTheImageModelOnEveryTriple)
{
    const CIBColourStep::PixelStep imageStep(
        CIBColourStep::Direction::AdobeToSrgb, CIBSampleScale::Bits8, CIBSampleScale::Bits8);
    int differences = 0, imageDifferences = 0;
    for (int r = 0; r < 256; r += kRedStep)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                // The same division by 255.0 as in the decoding table, so both sides start from
                // identical doubles and the results can be compared exactly.
                const double in[3] {r / 255.0, g / 255.0, b / 255.0};
                double out[3];
                TransformColorSpace(in, out, kAdobe, kSrgb);
                int image[3];
                imageStep(unsigned(r), unsigned(g), unsigned(b), image);
                for (int c = 0; c < 3; ++c) {
                    double v = out[c] * 255;
                    // The library's result is a double that may lie outside 0 to 1, so it is
                    // clipped and rounded here by the rule plainAdobeToSrgb8 uses.
                    const int q = v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5);
                    // Mismatches are added up rather than asserted one at a time: the full sweep
                    // makes 3 * 2^24 = 50,331,648 comparisons against each reference.
                    differences += q != plainAdobeToSrgb8(r, g, b, c);
                    imageDifferences += q != image[c];
                }
            }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(imageDifferences, 0);
}

struct VividCase {
    const char* name;
    double L, a, b;
};

class ZeltVivid : public ::testing::TestWithParam<VividCase> {};

TEST_P(ZeltVivid, LeavesNearGreysAndLightnessBoundsAlone)
{
    const VividCase& c = GetParam();
    double L = c.L, a = c.a, b = c.b;
    // The colour is converted in place through the three pointers, so local copies are passed and
    // then held against the untouched case.
    ASSERT_EQ(LabtoLabforVIVID(nullptr, 1, &L, &a, &b, nullptr), 0);
    EXPECT_NEAR(L, c.L, 1e-9);
    EXPECT_NEAR(a, c.a, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeltVivid,
                         ::testing::Values(VividCase {"Grey", 50, 0, 0}, VividCase {"White", 100, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZeltVividSteps, TellingValues)
{
    // A lightness factor of 0.85 lowers L 50 to 44.24.
    std::vector<std::uint16_t> factor(361, 870);
    // All 361 table entries hold the same factor, so the result does not depend on which entry the
    // hue of 90 selects. The next line uses the same table to show that L 100 stays fixed.
    EXPECT_NEAR(LumiExchange(0, 50, 90, 60, factor.data()), 44.24, 0.005);
    EXPECT_DOUBLE_EQ(LumiExchange(0, 100, 90, 60, factor.data()), 100);
    // Chroma above 120 is never changed.
    EXPECT_DOUBLE_EQ(SatuExchange(1, 50, 130, 45, nullptr), 130);
    // At chroma 20 a quarter of the full hue shift.
    std::vector<std::int16_t> shift(361, 4096);
    const double full = HueExchange(1, 100, 40, shift.data()) - 100;
    const double faded = HueExchange(1, 100, 20, shift.data()) - 100;
    EXPECT_DOUBLE_EQ(full, 4);
    // The fade uses 3.14 and not the full pi: cos(3.14 / 3) is about 0.50046, which gives 0.99908
    // instead of 1. At a tolerance of 1e-12 a more exact pi in the library would fail here.
    EXPECT_NEAR(faded, 4 * (1 - std::cos(3.14 / 3)) / 2, 1e-12);
}

TEST(ZeltVividSteps, NearGreysKeepHueAndLightness)
{
    // The chroma is sqrt(25 + 36) = 7.8, near grey but not zero. Only lightness and hue angle are
    // checked below, so the chroma itself is free to change.
    double L = 40, a = 5, b = -6;
    ASSERT_EQ(LabtoLabforVIVID(nullptr, 1, &L, &a, &b, nullptr), 0);
    EXPECT_DOUBLE_EQ(L, 40);
    // Degrees go through 180 / 3.1415 and back, a drift of 2e-4 radians.
    EXPECT_NEAR(std::atan2(b, a), std::atan2(-6.0, 5.0), 1e-3);
}

TEST(ZeltVividSteps, RefusesNonFiniteColours)
{
    double L = 50, a = NAN, b = 10;
    EXPECT_EQ(LabtoLabforVIVID(nullptr, 1, &L, &a, &b, nullptr), -1);
    // a is made finite again so that b alone is the cause of this refusal.
    a = 10, b = INFINITY;
    EXPECT_EQ(LabtoLabforVIVID(nullptr, 1, &L, &a, &b, nullptr), -1);
    EXPECT_EQ(LabtoLabforVIVID(nullptr, 1, nullptr, &a, &b, nullptr), -1);
}

// Every triple once, packed.
const std::vector<std::uint8_t>& allTriples()
{
    // Built on first use and kept for the rest of the run, 50,331,648 bytes in all, so that both
    // sweeps share one copy.
    static const std::vector<std::uint8_t> all = [] {
        std::vector<std::uint8_t> v(std::size_t(3) << 24);
        for (std::size_t i = 0; i < (std::size_t(1) << 24); ++i) {
            // Red is the high byte of the index: i = 0x0A141E gives 10, 20, 30. Triples with the
            // same red therefore form one unbroken run of 65,536, which is what lets a slice stand
            // for one red value.
            v[3 * i] = std::uint8_t(i >> 16);
            v[3 * i + 1] = std::uint8_t(i >> 8);
            v[3 * i + 2] = std::uint8_t(i);
        }
        return v;
    }();
    return all;
}

// Rounds halves away from zero, the same way on both sides: 2.5 gives 3 and -2.5 gives -3, where
// floor(v + 0.5) alone would give -2.
long nearest(double v)
{
    return v < 0 ? -long(std::floor(-v + 0.5)) : long(std::floor(v + 0.5));
}

// The two chroma terms of green are rounded separately before they are added. With cb = 130 and cr
// = 129 they are -0.688 and -0.714, each rounded to -1, so green is y - 2; rounding their sum of
// -1.402 would give y - 1.
void plainYccToRgb(int y, int cb, int cr, int out[3])
{
    const auto clamp = [](long v) { return int(v < 0 ? 0 : v > 255 ? 255 : v); };
    out[0] = clamp(y + nearest(1.402 * (cr - 128)));
    out[1] = clamp(y + nearest(-0.34414 * (cb - 128)) + nearest(-0.71414 * (cr - 128)));
    out[2] = clamp(y + nearest(1.772 * (cb - 128)));
}

// Every triple passes in slices of this many, one red value each: each
// slice's outputs stay in the cache between the call and the check, where
// whole-range outputs of hundreds of megabytes went to memory and back.
constexpr std::size_t kSlice = std::size_t(1) << 16;
// Distance in pixels from one slice to the next. With a red step of 15 it is 983,040, so the sweep
// visits 18 slices, reds 0 to 255 by 15.
constexpr std::size_t kSliceStep = kSlice * kRedStep;

TEST(ZeltRowConverters, MatchThePlainRulesOnEveryTriple)
{
    const auto& all = allTriples();
    const std::size_t n = std::size_t(1) << 24;
    std::vector<std::uint8_t> rgb(3 * kSlice), bgr(3 * kSlice), swapped(3 * kSlice), cmy(3 * kSlice);
    std::vector<std::uint16_t> extYcc(3 * kSlice), extRgb(3 * kSlice), extBgr(3 * kSlice), extCmy(3 * kSlice);
    std::size_t wrong = 0;
    for (std::size_t first = 0; first < n; first += kSliceStep) {
        // One input slice feeds all eight converters, each reading the bytes by its own meaning:
        // as Y, Cb, Cr, as R, G, B, as B, G, R or as C, M, Y.
        const std::uint8_t* in = &all[3 * first];
        TransformYCC8toRGB8(in, rgb.data(), kSlice, 3, 3);
        TransformYCC8toBGR8(in, bgr.data(), kSlice, 3, 3);
        TransformRGB8toBGR8(in, swapped.data(), kSlice, 3, 3);
        TransformCMY8toRGB8(in, cmy.data(), kSlice, 3, 3);
        TransformYCC8toEXTsRGB(in, extYcc.data(), kSlice, 3, 3);
        TransformRGB8toEXTsRGB(in, extRgb.data(), kSlice, 3, 3);
        TransformBGR8toEXTsRGB(in, extBgr.data(), kSlice, 3, 3);
        TransformCMY8toEXTsRGB(in, extCmy.data(), kSlice, 3, 3);
        for (std::size_t i = 0; i < kSlice; ++i) {
            const std::uint8_t* p = &in[3 * i];
            int e[3];
            plainYccToRgb(p[0], p[1], p[2], e);
            for (int c = 0; c < 3; ++c) {
                wrong += rgb[3 * i + c] != e[c];
                // Index 2 - c turns the expected R, G, B round for the converters that swap the
                // outer samples.
                wrong += bgr[3 * i + c] != e[2 - c];
                wrong += swapped[3 * i + c] != p[2 - c];
                wrong += cmy[3 * i + c] != 255 - p[c];
                // The extended form is the 8-bit result plus 32, so 0 to 255 becomes 32 to 287 and
                // needs the 16-bit buffers.
                wrong += extYcc[3 * i + c] != e[c] + 32;
                wrong += extRgb[3 * i + c] != p[c] + 32;
                wrong += extBgr[3 * i + c] != p[2 - c] + 32;
                wrong += extCmy[3 * i + c] != 255 - p[c] + 32;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    // In place, the exchange still works.
    std::uint8_t pixel[3] {1, 2, 3};
    // An exchange that wrote the first sample before saving it would end with 3, 2, 3.
    TransformRGB8toBGR8(pixel, pixel, 1, 3, 3);
    EXPECT_EQ(pixel[0], 3);
    EXPECT_EQ(pixel[2], 1);
}

TEST(ZeltRowConverters, ScalingCopiesEveryValue)
{
    std::vector<std::uint16_t> all(3 * 65536), down(3 * 65536);
    for (std::size_t v = 0; v < 65536; ++v)
        all[3 * v] = all[3 * v + 1] = all[3 * v + 2] = std::uint16_t(v);
    std::vector<std::uint8_t> out8(3 * 65536);
    TransformSrc16toDst8(all.data(), out8.data(), 0, 0, 65536, 65535, 255, 3, 3);
    std::vector<std::uint16_t> out16(3 * 65536);
    // The third argument, 1 here and 0 above, turns inversion on.
    TransformSrc16toDst16(all.data(), out16.data(), 1, 0, 65536, 65535, 4095, 3, 3);
    std::size_t wrong = 0;
    for (std::size_t v = 0; v < 65536; ++v) {
        // Integer division cuts the fraction off: 256 gives 65280 / 65535 = 0, and 257 is the
        // first value to reach 1.
        wrong += out8[3 * v] != 255 * v / 65535;
        // Inversion comes before scaling, and the order matters because of the truncation: v = 1
        // gives 4095 * 65534 / 65535 = 4094, while scaling first and then inverting would give
        // 4095.
        wrong += out16[3 * v + 1] != 4095 * (65535 - v) / 65535;
    }
    EXPECT_EQ(wrong, 0u);

    std::uint8_t bytes[3] {255, 128, 0};
    std::uint16_t wide[3];
    TransformSrc8toDst16(bytes, wide, 0, 0, 1, 255, 65535, 3, 3);
    EXPECT_EQ(wide[0], 65535);
    // 65535 / 255 is exactly 257, so widening loses nothing: 128 * 257 = 32896.
    EXPECT_EQ(wide[1], 32896);
    const std::uint16_t values[3] {65535, 32767, 0};
    std::uint8_t narrow[3];
    TransformSrc16toDst8(values, narrow, 0, 0, 1, 65535, 255, 3, 3);
    EXPECT_EQ(narrow[0], 255);
    // 32767 * 255 / 65535 is 127.498, cut down to 127.
    EXPECT_EQ(narrow[1], 127);
    const std::uint8_t cmy[3] {0, 128, 255};
    std::uint8_t inverted[3];
    TransformSrc8toDst8(cmy, inverted, 1, 0, 1, 255, 255, 3, 3);
    EXPECT_EQ(inverted[0], 255);
    EXPECT_EQ(inverted[1], 127);
    EXPECT_EQ(inverted[2], 0);
    const std::uint8_t blue[3] {0, 0, 255};
    std::uint16_t extended[3];
    TransformBGR8toEXTsRGB(blue, extended, 1, 3, 3);
    // The bytes are read as B, G, R, so the 255 in third place is red and comes out first, as 255
    // + 32 = 287. The two zeros become 32.
    EXPECT_EQ(extended[0], 287);
    EXPECT_EQ(extended[1], 32);
    EXPECT_EQ(extended[2], 32);
}

// The luminance transforms written out plainly.
void plainSrgb(const std::uint8_t* p, int order, std::int64_t t[3])
{
    std::int64_t r, g, b;
    if (order == 3) {
        t[0] = p[0];
        t[1] = nearest(1.402 * (p[1] - 128));
        t[2] = nearest(1.772 * (p[2] - 128));
        return;
    }
    if (order == 1)
        r = p[2], g = p[1], b = p[0];
    else if (order == 2)
        r = p[0], g = p[1], b = p[2];
    else
        r = 255 - p[0], g = 255 - p[1], b = 255 - p[2];
    // The weights add up to 16384 = 2^14, so a grey of level v gives a luminance of exactly v. The
    // sub-sampling test relies on this to recognise its pixels.
    const std::int64_t y = (4899 * r + 9617 * g + 1868 * b) >> 14;
    t[0] = y;
    // Order 4 keeps the bare differences, the others scale them. The right shift of a negative
    // product rounds down, not towards zero: (-29 * 20708) >> 14 is -36.65 and becomes -37.
    t[1] = order == 4 ? b - y : ((b - y) * 12963) >> 14;
    t[2] = order == 4 ? r - y : ((r - y) * 20708) >> 14;
}

// The caller passes 0 to 357 / 256 = 1.39, so the curve is followed past 1 without clipping.
// Negative light is mirrored by the caller instead.
double srgbCurve(double x)
{
    return x < 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

// Works in fixed point like the transform it checks: light with 1.0 as 32768, a matrix scaled by
// 2^14, then a shift by 21 that leaves a curve index with 256 as 1.0. The encoded values go
// through the luminance weights and a second shift by 21.
void plainAdobe(const std::uint8_t* p, int order, int matrix, std::int64_t t[3])
{
    int rgb[3];
    if (order == 1)
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
    else if (order == 2)
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
    else if (order == 3)
        plainYccToRgb(p[0], p[1], p[2], rgb);
    else
        rgb[0] = 255 - p[0], rgb[1] = 255 - p[1], rgb[2] = 255 - p[2];
    static const auto gamma = [] {
        std::vector<std::int64_t> t(256);
        for (int v = 0; v < 256; ++v)
            t[v] = nearest(32768 * std::pow(v / 255.0, 2.2));
        return t;
    }();
    static const auto encode = [] {
        // 358 entries cover the largest index, which pure red reaches: 22903 * 32768 >> 21 = 357.
        // The lowest index is -102, so its mirror image also fits.
        std::vector<std::int64_t> t(358);
        for (int k = 0; k < 358; ++k)
            t[k] = nearest(32768 * srgbCurve(k / 256.0));
        return t;
    }();
    std::int64_t lin[3];
    for (int c = 0; c < 3; ++c)
        lin[c] = gamma[rgb[c]];
    const std::int64_t i[3] {(22903 * lin[0] - 6523 * lin[1] - lin[2]) >> 21,
                             (16383 * lin[1] + 6 * lin[0] + lin[2]) >> 21, (17083 * lin[2] - 703 * lin[1]) >> 21};
    std::int64_t e[3];
    // A negative index takes the curve at its mirror position, as 1 - encode[102] for -102. The
    // comparison is exact, so even the added 1 counts.
    for (int c = 0; c < 3; ++c)
        e[c] = i[c] >= 0 ? encode[i[c]] : 1 - encode[-i[c]];
    std::int64_t y = (4899 * e[0] + 9617 * e[1] + 1868 * e[2]) >> 21;
    t[0] = y < 0 ? 0 : y > 255 ? 255 : y;
    // Matrix 0 is the plain difference from luminance, as 14516 = 16384 - 1868 shows; matrix 1
    // scales the largest weight to 8192, one half. The rows add up to 4 or 2 instead of 0, too
    // little to tint a grey: 4 * 32768 >> 21 is 0.
    if (matrix == 0) {
        t[1] = (-4897 * e[0] - 9615 * e[1] + 14516 * e[2]) >> 21;
        t[2] = (11485 * e[0] - 9617 * e[1] - 1866 * e[2]) >> 21;
    } else {
        t[1] = (-2763 * e[0] - 5425 * e[1] + 8192 * e[2]) >> 21;
        t[2] = (8192 * e[0] - 6859 * e[1] - 1331 * e[2]) >> 21;
    }
}

// Twelve sweeps: each of the four orders goes once through the sRGB transform and once through the
// Adobe transform with each of its two matrices.
TEST(ZeltLuminanceTransforms, MatchThePlainFormulasInEveryOrderOnEveryTriple)
{
    const auto& all = allTriples();
    const std::size_t n = std::size_t(1) << 24;
    std::vector<std::int64_t> out(3 * kSlice);
    for (std::uint8_t order = 1; order <= 4; ++order) {
        // Declared inside the loop so that each order starts in colour space 1 again; the Adobe
        // part below sets it to 3, which the sRGB transform refuses.
        PZPXLFORM form {3, 8, 1, order, 3};
        std::size_t wrong = 0;
        for (std::size_t first = 0; first < n; first += kSliceStep) {
            const std::uint8_t* in = &all[3 * first];
            ASSERT_EQ(Transform_sRGB8toPZYCC(&form, in, out.data(), kSlice, kSlice, 0), 0);
            for (std::size_t i = 0; i < kSlice; ++i) {
                std::int64_t e[3];
                plainSrgb(&in[3 * i], order, e);
                wrong += out[3 * i] != e[0] || out[3 * i + 1] != e[1] || out[3 * i + 2] != e[2];
            }
        }
        EXPECT_EQ(wrong, 0u) << "sRGB order " << int(order);
        for (std::uint8_t matrix = 0; matrix <= 1; ++matrix) {
            form.colorSpace = 3;
            wrong = 0;
            for (std::size_t first = 0; first < n; first += kSliceStep) {
                const std::uint8_t* in = &all[3 * first];
                ASSERT_EQ(Transform_AdobeRGB8toPZYCC(&form, in, out.data(), kSlice, kSlice, 0, matrix), 0);
                for (std::size_t i = 0; i < kSlice; ++i) {
                    std::int64_t e[3];
                    plainAdobe(&in[3 * i], order, matrix, e);
                    wrong += out[3 * i] != e[0] || out[3 * i + 1] != e[1] || out[3 * i + 2] != e[2];
                }
            }
            EXPECT_EQ(wrong, 0u) << "Adobe order " << int(order) << " matrix " << int(matrix);
        }
    }
}

TEST(ZeltLuminanceTransforms, EdgeValues)
{
    const std::uint8_t blue[3] {255, 0, 0}; // B, G, R
    std::int64_t t[3];
    PZPXLFORM form {3, 8, 1, 1, 3};
    ASSERT_EQ(Transform_sRGB8toPZYCC(&form, blue, t, 1, 1, 0), 0);
    // Luminance is 1868 * 255 >> 14 = 29. The differences follow as (226 * 12963) >> 14 = 178 and
    // (-29 * 20708) >> 14 = -37.
    EXPECT_EQ(t[0], 29);
    EXPECT_EQ(t[1], 178);
    EXPECT_EQ(t[2], -37);
    // The wrong colour space, an unknown order and too many wanted pixels are refused.
    form.colorSpace = 3;
    EXPECT_EQ(Transform_sRGB8toPZYCC(&form, blue, t, 1, 1, 0), -1);
    form = {3, 8, 1, 5, 3};
    EXPECT_EQ(Transform_sRGB8toPZYCC(&form, blue, t, 1, 1, 0), -1);
    form.order = 1;
    EXPECT_EQ(Transform_sRGB8toPZYCC(&form, blue, t, 1, 2, 1), -1);
    // The Adobe transform answers 0 without writing for an unknown order.
    form = {3, 8, 3, 7, 3};
    // A luminance is at most 255, so 1234 can only still be there if nothing was written.
    t[0] = 1234;
    EXPECT_EQ(Transform_AdobeRGB8toPZYCC(&form, blue, t, 1, 1, 0, 0), 0);
    EXPECT_EQ(t[0], 1234);
}

TEST(ZeltLuminanceTransforms, SubSamplingKeepsAnEvenSpread)
{
    std::vector<std::uint8_t> row(3 * 10);
    for (int i = 0; i < 10; ++i)
        row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = std::uint8_t(10 * i + 10);
    std::int64_t t[3 * 4];
    PZPXLFORM form {3, 8, 1, 2, 3};
    ASSERT_EQ(Transform_sRGB8toPZYCC(&form, row.data(), t, 10, 4, 1), 0);
    // Items 3, 5, 8 and 10 (1-based) are kept.
    const std::int64_t kept[4] {30, 50, 80, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t[3 * i], kept[i]) << i;
    // The k-th kept item is ceil(k count / wanted), for spreads of all kinds.
    const std::uint64_t spreads[][2] {{4000, 640}, {641, 640}, {640, 640}, {7, 3}, {1000, 1}, {65537, 4097}};
    for (const auto& spread : spreads) {
        const std::uint64_t count = spread[0], wanted = spread[1];
        std::vector<std::uint8_t> pixels(3 * count);
        // Order 3 passes the first sample on as luminance, so each pixel carries its own index
        // modulo 256 and the output shows which item was taken.
        for (std::uint64_t i = 0; i < count; ++i)
            pixels[3 * i] = std::uint8_t(i);
        std::vector<std::int64_t> triples(3 * wanted);
        PZPXLFORM ycc {3, 8, 1, 3, 3};
        ASSERT_EQ(Transform_sRGB8toPZYCC(&ycc, pixels.data(), triples.data(), count, wanted, 1), 0);
        for (std::uint64_t k = 1; k <= wanted; ++k) {
            // The ceiling in whole numbers. For 7 items and 3 wanted it picks (7 + 2) / 3 = 3, (14
            // + 2) / 3 = 5 and (21 + 2) / 3 = 7; at k = wanted it is the last item.
            const std::uint64_t item = (k * count + wanted - 1) / wanted;
            ASSERT_EQ(triples[3 * (k - 1)], std::int64_t((item - 1) & 0xFF)) << count << " of " << wanted << ", " << k;
        }
    }
}

} // namespace
