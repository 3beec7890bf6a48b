// Every optimised colour path against a plain transcription of its formula,
// bit for bit: the sRGB and Adobe RGB step into 8 and 16 bits over all 2^24
// 8-bit triples, YCbCr both ways and grey over all 2^24 triples, and the
// per-channel stages (linearisation, re-encoding) over every 16-bit value.
//
// The pictures go through the image classes' own copy members, so the
// pixel walks are the ones every caller runs. This file is compiled
// optimised and without floating-point contraction in every build.

#include "CIBColourStep_p.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The formulas as written, with nothing precomputed.
namespace Plain {

double srgbLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double adobeLinear(double c)
{
    return std::pow(c, 2.2);
}

double adobeEncode(double y)
{
    return y >= 1 ? 1.0 : y <= 0 ? 0.0 : std::pow(y, 1.0 / 2.2);
}

double srgbEncode(double y)
{
    if (y < -0.0031308)
        return 0.055 - 1.055 * std::pow(-y, 1.0 / 2.4);
    if (y <= 0.0031308)
        return 12.92 * y;
    return 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
}

int toEightBits(double v)
{
    const double n = std::trunc(v * 255 + 0.5);
    return n <= 0 ? 0 : n > 255 ? 255 : static_cast<int>(n);
}

int toWorkingImage(double v)
{
    const double n = std::trunc(v * 255 * 256 + 0.5);
    return n <= 0 ? 0 : n > 65280 ? 65280 : static_cast<int>(n);
}

} // namespace Plain

enum class Way { ToAdobe, ToSrgb };

struct StepCase {
    const char* name;
    Way way;
    int firstRed;   // a quarter of the reds per case: 64 x 256 x 256 triples
};

class ColourStepExhaustive : public ::testing::TestWithParam<StepCase> {};

constexpr int kReds = 64;
constexpr int kWidth = 4096;
constexpr int kHeight = kReds * 65536 / kWidth;

TEST_P(ColourStepExhaustive, EqualsTheFormulaForEveryTriple)
{
    const StepCase& row = GetParam();
    const bool toAdobe = row.way == Way::ToAdobe;
    const auto from = toAdobe ? CIBImageBase::kSpaceSRGB : CIBImageBase::kSpaceAdobeRGB;
    const auto to = toAdobe ? CIBImageBase::kSpaceAdobeRGB : CIBImageBase::kSpaceSRGB;

    CIBImageRAW8_0 source(from);
    source.Create(kWidth, kHeight);
    auto* in = static_cast<std::uint8_t*>(source.GetImagePtr());
    for (int index = 0; index < kReds * 65536; ++index, in += 3) {
        in[0] = static_cast<std::uint8_t>(row.firstRed + (index >> 16));
        in[1] = static_cast<std::uint8_t>(index >> 8);
        in[2] = static_cast<std::uint8_t>(index);
    }
    CIBImagesRAW8_0 eight;
    eight.SetColorSpace(to);
    source.CopyTo(&eight);
    CIBImageRAW8_8 working(to);
    source.CopyTo(&working);

    const auto* outEight = static_cast<const std::uint8_t*>(eight.GetImagePtr());
    const auto* outWorking = static_cast<const std::uint16_t*>(working.GetImagePtr());
    std::int64_t mismatches = 0;
    // Each linearised value is computed where its sample is fixed; the doubles
    // are the same as if every pixel computed its own.
    const auto linear = toAdobe ? Plain::srgbLinear : Plain::adobeLinear;
    for (int red = row.firstRed; red < row.firstRed + kReds; ++red) {
        const double lr = linear(red / 255.0);
        for (int green = 0; green < 256; ++green) {
            const double lg = linear(green / 255.0);
            for (int blue = 0; blue < 256; ++blue, outEight += 3, outWorking += 3) {
                const double lb = linear(blue / 255.0);
                double mixed[3];
                int expected8[3], expected16[3];
                if (toAdobe) {
                    mixed[0] = 0.2848 * lg + 0.7152 * lr;
                    mixed[1] = -0.0001 * lb + lg;
                    mixed[2] = 0.0412 * lg + 0.9591 * lb;
                    for (int c = 0; c < 3; ++c) {
                        const double encoded = Plain::adobeEncode(mixed[c]);
                        expected8[c] = Plain::toEightBits(encoded);
                        expected16[c] = Plain::toWorkingImage(encoded);
                    }
                } else {
                    mixed[0] = (1.3978 * lr - 0.3982 * lg) - 0.0001 * lb;
                    mixed[1] = 0.0004 * lr + lg;
                    mixed[2] = (-0.0429 * lg + 0.0001 * lr) + 1.0427 * lb;
                    for (int c = 0; c < 3; ++c) {
                        const double encoded = Plain::srgbEncode(mixed[c]);
                        expected8[c] = Plain::toEightBits(encoded);
                        expected16[c] = Plain::toWorkingImage(encoded);
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    if (outEight[c] != expected8[c] || outWorking[c] != expected16[c]) {
                        if (++mismatches <= 5)
                            ADD_FAILURE() << "(" << red << ", " << green << ", " << blue << ") channel " << c
                                          << ": " << int(outEight[c]) << "/" << outWorking[c] << " instead of "
                                          << expected8[c] << "/" << expected16[c];
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Image, ColourStepExhaustive,
    ::testing::Values(
        StepCase{"toAdobeReds0to63", Way::ToAdobe, 0},
        StepCase{"toAdobeReds64to127", Way::ToAdobe, 64},
        StepCase{"toAdobeReds128to191", Way::ToAdobe, 128},
        StepCase{"toAdobeReds192to255", Way::ToAdobe, 192},
        StepCase{"toSrgbReds0to63", Way::ToSrgb, 0},
        StepCase{"toSrgbReds64to127", Way::ToSrgb, 64},
        StepCase{"toSrgbReds128to191", Way::ToSrgb, 128},
        StepCase{"toSrgbReds192to255", Way::ToSrgb, 192}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColourStepStages, LinearisationOfEverySixteenBitSample)
{
    using namespace CIBColourStep;
    const double* srgb = linearTable(Direction::SrgbToAdobe, CIBSampleScale::Fixed8_8);
    const double* adobe = linearTable(Direction::AdobeToSrgb, CIBSampleScale::Fixed8_8);
    for (unsigned sample = 0; sample < 65536; ++sample) {
        const double x = sample * (1.0 / 256) / 255;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(srgb[sample]), std::bit_cast<std::uint64_t>(Plain::srgbLinear(x)))
            << sample;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(adobe[sample]), std::bit_cast<std::uint64_t>(Plain::adobeLinear(x)))
            << sample;
    }
}

// Each threshold is the exact first mixed value that reaches its level: the
// formula gives the level there and one level less at the double below.
TEST(ColourStepStages, ReEncodingOfEverySixteenBitLevel)
{
    using namespace CIBColourStep;
    for (const Direction direction : {Direction::SrgbToAdobe, Direction::AdobeToSrgb}) {
        const auto encode = [&](double y) {
            return Plain::toWorkingImage(direction == Direction::SrgbToAdobe ? Plain::adobeEncode(y)
                                                                              : Plain::srgbEncode(y));
        };
        const EncodeTable& table = encodeTable(direction, CIBSampleScale::Fixed8_8);
        ASSERT_TRUE(table.valid);
        ASSERT_EQ(table.count, 65280);
        for (int level = 1; level <= 65280; ++level) {
            const double at = table.thresholds[level - 1];
            const double below = std::nextafter(at, 0.0);
            ASSERT_EQ(encode(at), level) << "level " << level;
            ASSERT_EQ(encode(below), level - 1) << "level " << level;
        }
        EXPECT_EQ(encode(-1.0), 0);
        EXPECT_EQ(encode(2.0), 65280);
    }
}

// The integer YCbCr and grey conversions, with the coefficient tables as the
// formula states them: coefficient x 2^20 times the value.
int lumaOf(int red, int green, int blue)
{
    return (313524 * red + 615514 * green + 119538 * blue) >> 20;
}

TEST(YccExhaustive, RgbToYccAndGreyForEveryTriple)
{
    CIBImagesRAW8_0 source;
    source.Create(4096, 4096);
    auto* in = static_cast<std::uint8_t*>(source.GetImagePtr());
    for (int index = 0; index < (1 << 24); ++index, in += 3) {
        in[0] = static_cast<std::uint8_t>(index >> 16);
        in[1] = static_cast<std::uint8_t>(index >> 8);
        in[2] = static_cast<std::uint8_t>(index);
    }
    CIBImageYCC24 ycc;
    source.CopyTo(&ycc);
    CIBImageY8 grey;
    source.CopyTo(&grey);
    const auto* outYcc = static_cast<const std::uint8_t*>(ycc.GetImagePtr());
    const auto* outGrey = static_cast<const std::uint8_t*>(grey.GetImagePtr());
    std::int64_t mismatches = 0;
    for (int index = 0; index < (1 << 24); ++index, outYcc += 3, ++outGrey) {
        const int red = index >> 16, green = (index >> 8) & 255, blue = index & 255;
        const int luma = lumaOf(red, green, blue);
        const int cb = (((blue << 19) - 176895 * red - 347393 * green) >> 20) + 128;
        const int cr = (((red << 19) - 439039 * green - 85249 * blue) >> 20) + 128;
        if (outYcc[0] != luma || outYcc[1] != cb || outYcc[2] != cr || *outGrey != luma) {
            if (++mismatches <= 5)
                ADD_FAILURE() << "(" << red << ", " << green << ", " << blue << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(YccExhaustive, YccToRgbForEveryTriple)
{
    CIBImageYCC24 source;
    source.Create(4096, 4096);
    auto* in = static_cast<std::uint8_t*>(source.GetImagePtr());
    for (int index = 0; index < (1 << 24); ++index, in += 3) {
        in[0] = static_cast<std::uint8_t>(index >> 16);
        in[1] = static_cast<std::uint8_t>(index >> 8);
        in[2] = static_cast<std::uint8_t>(index);
    }
    CIBImagesRAW8_0 rgb;
    source.CopyTo(&rgb);
    const auto limited = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    const auto* out = static_cast<const std::uint8_t*>(rgb.GetImagePtr());
    std::int64_t mismatches = 0;
    for (int index = 0; index < (1 << 24); ++index, out += 3) {
        const int luma = (index >> 16) << 20, cb = ((index >> 8) & 255) - 128, cr = (index & 255) - 128;
        const int red = limited((luma + 1470104 * cr) >> 20);
        const int green = limited((luma - 748830 * cr - 360857 * cb) >> 20);
        const int blue = limited((luma + 1858077 * cb) >> 20);
        if (out[0] != red || out[1] != green || out[2] != blue) {
            if (++mismatches <= 5)
                ADD_FAILURE() << "YCbCr (" << (index >> 16) << ", " << (cb + 128) << ", " << (cr + 128) << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
