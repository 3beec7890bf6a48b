// Every optimised colour path against a plain transcription of its formula,
// bit for bit: the sRGB and Adobe RGB step into 8 and 16 bits over all 2^24
// 8-bit triples, YCbCr both ways and grey over all 2^24 triples, and the
// per-channel stages (linearisation, re-encoding) over every 16-bit value.
//
// The pictures go through the image classes' own copy members, so the
// pixel walks are the ones every caller runs. This file is compiled
// optimised and without floating-point contraction in every build.

#include "CIB3DRGB.h"
#include "CIB3DexsRGB.h"
#include "CIBColourStep_p.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBLutApply_p.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The formulas as written, with nothing precomputed.
namespace Plain {

// Decodes a sample in 0..1 with a straight toe and a power above it. The 8-bit value 10 gives
// 0.0392 and takes the line; 11 gives 0.0431 and takes the power.
double srgbLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double adobeLinear(double c)
{
    return std::pow(c, 2.2);
}

// Limits before the power, because a negative base with a fractional exponent gives NaN. Such
// inputs do occur: pure blue mixes to -0.0001 in the second channel.
double adobeEncode(double y)
{
    return y >= 1 ? 1.0 : y <= 0 ? 0.0 : std::pow(y, 1.0 / 2.2);
}

// Negative light is mirrored through zero, so pow sees a positive base here as well. The result
// isn't limited to 0..1; the quantisers below do that.
double srgbEncode(double y)
{
    if (y < -0.0031308)
        return 0.055 - 1.055 * std::pow(-y, 1.0 / 2.4);
    if (y <= 0.0031308)
        return 12.92 * y;
    return 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
}

// Rounds by adding a half and truncating, then limits to 0..255. For 0.5 the sum is 127.5 + 0.5,
// giving 128.
int toEightBits(double v)
{
    const double n = std::trunc(v * 255 + 0.5);
    return n <= 0 ? 0 : n > 255 ? 255 : static_cast<int>(n);
}

// The same rounding on the 8.8 fixed-point scale, where full intensity is 255 * 256 = 65280 rather
// than 65535. For 0.5 the sum is 32640.5, giving 32640.
int toWorkingImage(double v)
{
    const double n = std::trunc(v * 255 * 256 + 0.5);
    return n <= 0 ? 0 : n > 65280 ? 65280 : static_cast<int>(n);
}

} // namespace Plain

enum class Way { ToAdobe, ToSrgb };

struct StepCase {
    std::string name;
    Way way;
    int firstRed;   // an eighth of the reds per case: 32 x 256 x 256 triples
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const StepCase& row, std::ostream* out)
{
    *out << row.name;
}

class ColourStepExhaustive : public ::testing::TestWithParam<StepCase> {};

// 32 reds times 65536 green and blue pairs are 2097152 triples, laid out as 4096 x 512 pixels.
// Eight such blocks cover the 256 reds.
constexpr int kReds = 32;
constexpr int kWidth = 4096;
constexpr int kHeight = kReds * 65536 / kWidth;

// Builds one picture with the case's triples, converts it through CopyTo into an 8-bit and a
// 16-bit target, and compares both with the plain formula. The loops over red, green and blue must
// run in the order of the fill, since the output pointers simply advance one pixel per triple.
TEST_P(ColourStepExhaustive, EqualsTheFormulaForEveryTriple)
{
    const StepCase& row = GetParam();
    const bool toAdobe = row.way == Way::ToAdobe;
    const auto from = toAdobe ? CIBImageBase::kSpaceSRGB : CIBImageBase::kSpaceAdobeRGB;
    const auto to = toAdobe ? CIBImageBase::kSpaceAdobeRGB : CIBImageBase::kSpaceSRGB;

    CIBImageRAW8_0 source(from);
    source.Create(kWidth, kHeight);
    auto* in = static_cast<std::uint8_t*>(source.GetImagePtr());
    // The index counts blue fastest, then green, then red: with firstRed 64, index 65537 is (65,
    // 0, 1). The pointer crosses from row to row without a stride, so it relies on rows of 4096 *
    // 3 = 12288 bytes having no padding.
    for (int index = 0; index < kReds * 65536; ++index, in += 3) {
        in[0] = static_cast<std::uint8_t>(row.firstRed + (index >> 16));
        in[1] = static_cast<std::uint8_t>(index >> 8);
        in[2] = static_cast<std::uint8_t>(index);
    }
    CIBImagesRAW8_0 eight;
    // The target's space is set before the copy, because the test expects CopyTo to convert into
    // the space it finds there.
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
                    // The order of the operations is part of the expectation: floating-point sums
                    // change in their last bits when regrouped, and the comparison allows no
                    // tolerance. White mixes to about 1, 0.9999 and 1.0003; the encoder limits the
                    // last to 1.
                    mixed[0] = 0.2848 * lg + 0.7152 * lr;
                    mixed[1] = -0.0001 * lb + lg;
                    mixed[2] = 0.0412 * lg + 0.9591 * lb;
                    for (int c = 0; c < 3; ++c) {
                        const double encoded = Plain::adobeEncode(mixed[c]);
                        expected8[c] = Plain::toEightBits(encoded);
                        expected16[c] = Plain::toWorkingImage(encoded);
                    }
                } else {
                    // Keep the brackets as they are, for the same bit-exact reason. Saturated
                    // colours leave the target range here: pure green gives -0.3982 in the first
                    // channel, which encodes to a negative value and ends as 0.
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
                        // Counts mismatches per channel but reports only the first five, so a
                        // broken path doesn't flood the log with millions of lines; the total is
                        // checked at the end.
                        if (++mismatches <= 5) {
                            ADD_FAILURE() << "(" << red << ", " << green << ", " << blue << ") channel " << c
                                          << ": " << int(outEight[c]) << "/" << outWorking[c] << " instead of "
                                          << expected8[c] << "/" << expected16[c];
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Two directions times eight blocks of reds make 16 cases, named like toAdobeReds0to31. The names
// double as GoogleTest parameter names, so they must be unique and hold only letters, digits and
// underscores.
std::vector<StepCase> stepCases()
{
    std::vector<StepCase> cases;
    for (const Way way : {Way::ToAdobe, Way::ToSrgb}) {
        for (int firstRed = 0; firstRed < 256; firstRed += kReds) {
            cases.push_back({std::string(way == Way::ToAdobe ? "toAdobe" : "toSrgb") + "Reds"
                                 + std::to_string(firstRed) + "to" + std::to_string(firstRed + kReds - 1),
                             way, firstRed});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Image, ColourStepExhaustive, ::testing::ValuesIn(stepCases()),
    [](const auto& info) { return info.param.name; });

// Compares bit patterns, because == on doubles would let +0 and -0 pass as equal. Samples above
// 65280 are included: 65535 stands for about 1.0039, so the tables must go on past full intensity.
TEST(ColourStepStages, LinearisationOfEverySixteenBitSample)
{
    using namespace CIBColourStep;
    const double* srgb = linearTable(Direction::SrgbToAdobe, CIBSampleScale::Fixed8_8);
    const double* adobe = linearTable(Direction::AdobeToSrgb, CIBSampleScale::Fixed8_8);
    for (unsigned sample = 0; sample < 65536; ++sample) {
        // Scales in this order, first by 1/256 and then by 255, since one combined division could
        // round differently. Sample 65280 gives exactly 1.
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
        // Full path from a mixed linear value to its 16-bit level for the direction under test; it
        // serves as the reference for the thresholds.
        const auto encode = [&](double y) {
            return Plain::toWorkingImage(direction == Direction::SrgbToAdobe ? Plain::adobeEncode(y)
                                                                              : Plain::srgbEncode(y));
        };
        const EncodeTable& table = encodeTable(direction, CIBSampleScale::Fixed8_8);
        ASSERT_TRUE(table.valid);
        // One threshold for each level from 1 to 65280. Level 0 needs none, being what is left
        // below the first, so level n sits at index n - 1.
        ASSERT_EQ(table.count, 65280);
        for (int level = 1; level <= 65280; ++level) {
            const double at = table.thresholds[level - 1];
            // The thresholds are positive, so stepping towards zero gives the largest double below
            // each. Together the two checks pin the threshold to a single double.
            const double below = std::nextafter(at, 0.0);
            ASSERT_EQ(encode(at), level) << "level " << level;
            ASSERT_EQ(encode(below), level - 1) << "level " << level;
        }
        // Values far outside 0..1 must end at the first and last level, so no further thresholds
        // are needed at either end.
        EXPECT_EQ(encode(-1.0), 0);
        EXPECT_EQ(encode(2.0), 65280);
    }
}

// The integer YCbCr and grey conversions, with the coefficient tables as the
// formula states them: coefficient x 2^20 times the value.
int lumaOf(int red, int green, int blue)
{
    // The three coefficients add up to exactly 2^20, so a grey keeps its value: 255 comes out as
    // 255. The shift drops the fraction without rounding.
    return (313524 * red + 615514 * green + 119538 * blue) >> 20;
}

// Each case takes half of the triples: the first samples 0..127 or 128..255.
class YccExhaustive : public ::testing::TestWithParam<int> {};

// 2^23 triples, which is exactly the 4096 x 2048 pixels that fillWithTriples creates.
constexpr int kHalf = 1 << 23;

// Half of the 8-bit triples in order from index first, as 4096 x 2048
// pixels of three bytes.
template <class Image>
void fillWithTriples(Image& image, int first)
{
    image.Create(4096, 2048);
    auto* in = static_cast<std::uint8_t*>(image.GetImagePtr());
    for (int index = first; index < first + kHalf; ++index, in += 3) {
        // The first channel takes the highest byte of the index and therefore changes slowest. The
        // bytes are plain numbers here: the same fill serves as RGB in one test and as YCbCr in
        // the other.
        in[0] = static_cast<std::uint8_t>(index >> 16);
        in[1] = static_cast<std::uint8_t>(index >> 8);
        in[2] = static_cast<std::uint8_t>(index);
    }
}

// Converts one half of the triples to YCbCr and to grey, and expects the grey byte to equal the
// luma byte as well as the formula.
TEST_P(YccExhaustive, RgbToYccAndGreyForEveryTriple)
{
    const int first = GetParam() * kHalf;
    CIBImagesRAW8_0 source;
    fillWithTriples(source, first);
    CIBImageYCC24 ycc;
    source.CopyTo(&ycc);
    CIBImageY8 grey;
    source.CopyTo(&grey);
    const auto* outYcc = static_cast<const std::uint8_t*>(ycc.GetImagePtr());
    const auto* outGrey = static_cast<const std::uint8_t*>(grey.GetImagePtr());
    std::int64_t mismatches = 0;
    for (int index = first; index < first + kHalf; ++index, outYcc += 3, ++outGrey) {
        const int red = index >> 16, green = (index >> 8) & 255, blue = index & 255;
        const int luma = lumaOf(red, green, blue);
        // The negative coefficients add up to 2^19, the weight of the positive term, so greys give
        // exactly 128. The shift rounds down, also for negative sums: the extremes are -127.5 and
        // 127.5, which become -128 and 127, so the result fills 0..255 and needs no limiting.
        const int cb = (((blue << 19) - 176895 * red - 347393 * green) >> 20) + 128;
        const int cr = (((red << 19) - 439039 * green - 85249 * blue) >> 20) + 128;
        if (outYcc[0] != luma || outYcc[1] != cb || outYcc[2] != cr || *outGrey != luma) {
            if (++mismatches <= 5) {
                ADD_FAILURE() << "(" << red << ", " << green << ", " << blue << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(YccExhaustive, YccToRgbForEveryTriple)
{
    const int first = GetParam() * kHalf;
    CIBImageYCC24 source;
    fillWithTriples(source, first);
    CIBImagesRAW8_0 rgb;
    source.CopyTo(&rgb);
    // Needed in this direction, because many YCbCr triples lie outside the RGB cube: luma 255 with
    // cb 255 would give a blue far above 255.
    const auto limited = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    const auto* out = static_cast<const std::uint8_t*>(rgb.GetImagePtr());
    std::int64_t mismatches = 0;
    for (int index = first; index < first + kHalf; ++index, out += 3) {
        // Luma is brought to the 2^20 scale of the coefficients before the sums, and the chroma
        // offset of 128 is removed. The largest sum, for blue, is about 503 million and fits an
        // int.
        const int luma = (index >> 16) << 20, cb = ((index >> 8) & 255) - 128, cr = (index & 255) - 128;
        const int red = limited((luma + 1470104 * cr) >> 20);
        const int green = limited((luma - 748830 * cr - 360857 * cb) >> 20);
        const int blue = limited((luma + 1858077 * cb) >> 20);
        if (out[0] != red || out[1] != green || out[2] != blue) {
            if (++mismatches <= 5) {
                ADD_FAILURE() << "YCbCr (" << (index >> 16) << ", " << (cb + 128) << ", " << (cr + 128) << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Image, YccExhaustive, ::testing::Values(0, 1),
    [](const auto& info) { return info.param == 0 ? std::string("lowerHalf") : std::string("upperHalf"); });

// The interpolation as its table of six cases states it.
template <class Table>
std::array<int, 3> plainInterpolation(const Table& table, const int index[3])
{
    // The index selects a cell and a fraction of 0..1024 along each axis; the cell's lower corner
    // is the base vertex. Red is the outermost axis and each grid point has three values, hence
    // the final factor 3.
    const int n = Table::kPoints;
    const int* cells = table.GetCellTable();
    const int* fractions = table.GetFractionTable();
    const int fR = fractions[index[0]], fG = fractions[index[1]], fB = fractions[index[2]];
    const int v0 = ((cells[index[0]] * n + cells[index[1]]) * n + cells[index[2]]) * 3;
    // Distances from the base vertex to the cell's other corners, in table values. With 17 points,
    // one step is 3 in blue, 51 in green and 867 in red, and the far corner is 921 away.
    const int offB = 3, offRB = 3 * n * n + 3, offR = 3 * n * n, offGB = 3 * n + 3, offG = 3 * n;
    const int offRG = 3 * n * n + 3 * n, offFar = 3 * n * n + 3 * n + 3;
    int v1, v2, w0, w1, w2, w3;
    // The path goes from the base to the far corner, one axis at a time, the largest fraction
    // first. The weights are the gaps between the sorted fractions and add up to 1024: fractions
    // of 100, 300 and 600 for red, green and blue give 424, 300, 200 and 100.
    if (fR < fG && fG < fB) {
        v1 = offB; v2 = offGB; w0 = 1024 - fB; w1 = fB - fG; w2 = fG - fR; w3 = fR;
    } else if (fR < fG && fG >= fB && fB >= fR) {
        v1 = offG; v2 = offGB; w0 = 1024 - fG; w1 = fG - fB; w2 = fB - fR; w3 = fR;
    } else if (fR < fG && fB < fR) {
        v1 = offG; v2 = offRG; w0 = 1024 - fG; w1 = fG - fR; w2 = fR - fB; w3 = fB;
    } else if (fG < fB && fB < fR) {
        v1 = offR; v2 = offRB; w0 = 1024 - fR; w1 = fR - fB; w2 = fB - fG; w3 = fG;
    } else if (fG < fB && fB >= fR) {
        v1 = offB; v2 = offRB; w0 = 1024 - fB; w1 = fB - fR; w2 = fR - fG; w3 = fG;
    } else {
        // What remains is red >= green >= blue, including three equal fractions. On a tie the
        // weight of the disputed vertex is 0, so the choice of case can't change the sum.
        v1 = offR; v2 = offRG; w0 = 1024 - fR; w1 = fR - fG; w2 = fG - fB; w3 = fB;
    }
    const auto* t = table.GetTable();
    std::array<int, 3> sums;
    // The sums stay scaled by 1024. The callers shift them, because the two tables use different
    // shifts.
    for (int c = 0; c < 3; ++c)
        sums[c] = w0 * t[v0 + c] + w1 * t[v0 + v1 + c] + w2 * t[v0 + v2 + c] + w3 * t[v0 + offFar + c];
    return sums;
}

// Four quarters of 1024 rows with 4096 triples each cover the 2^24 triples for both tables on the
// vector path; the plain path gets one quarter per table.
struct LutCase {
    const char* name;
    bool seventeen;
    bool vectorKernels;   // the vector kernels, or the plain path
    int firstRow;         // 1024 rows of 4096 triples per case
};

class LutExhaustive : public ::testing::TestWithParam<LutCase> {};

// A working image of every 8-bit triple in the upper bytes; the lower bytes
// are equal in the three channels on even rows (fractions tie) and differ
// on odd rows. The table's values are pseudo-random.
TEST_P(LutExhaustive, EqualsTheSixCasesForEveryTriple)
{
    CIB3DRGB table17;
    CIBImageRAW8_8 image(CIBImageBase::kSpaceSRGB);
    // This table belongs to the source image and is filled below without a SetUpLUT call, unlike
    // table17.
    CIB3DexsRGB& table33 = image.GetExtendedTable();
    table17.SetUpLUT();
    std::uint32_t seed = 99;
    // A fixed seed and unsigned wrap-around give the same sequence on each run, so a mismatch can
    // be reproduced.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < CIB3DRGB::kValueCount; ++i)
        table17.GetTable()[i] = static_cast<unsigned short>(next() % 65281);
    // Values run from -8192 to 24512, which is 8192 beyond either end of 0..16320, the working
    // range divided by four. Results outside the range thus exercise the wrap into 16 bits.
    for (int i = 0; i < CIB3DexsRGB::kValueCount; ++i)
        table33.GetTable()[i] = static_cast<short>(static_cast<int>(next() % 32705) - 8192);

    constexpr int rows = 1024;
    const int first = GetParam().firstRow * 4096;
    const int pixels = 4096 * rows;
    image.Create(4096, rows);
    auto* in = static_cast<std::uint16_t*>(image.GetImagePtr());
    for (int index = first; index < first + pixels; ++index, in += 3) {
        const int row = index >> 12;
        // Takes the top byte, since the low bits of such a generator repeat after short periods.
        // The braced list below is evaluated from left to right, which keeps the sequence fixed.
        const unsigned low = next() >> 24;
        const unsigned lows[3] = {low, row % 2 ? next() >> 24 : low, row % 2 ? next() >> 24 : low};
        const unsigned highs[3] = {static_cast<unsigned>(index >> 16), static_cast<unsigned>(index >> 8) & 255u,
                                   static_cast<unsigned>(index) & 255u};
        for (int c = 0; c < 3; ++c) {
            const unsigned value = highs[c] << 8 | lows[c];
            // A high byte of 255 with a nonzero low byte would pass the last grid point: 65297 is
            // cut to 65280.
            in[c] = static_cast<std::uint16_t>(value > 65280 ? 65280 : value);
        }
    }
    CIBImageRAW8_8 result(CIBImageBase::kSpaceSRGB);
    result.Create(4096, rows);
    // The switch outlives this test, so it is set back to the vector kernels right after the call.
    CIBLutApply::useVectorKernelsForTest(GetParam().vectorKernels);
    if (GetParam().seventeen)
        image.Apply3DLUT(&result, &table17);
    else
        image.Apply3DLUT(&result, &table33);
    CIBLutApply::useVectorKernelsForTest(true);

    const auto* source = static_cast<const std::uint16_t*>(image.GetImagePtr());
    const auto* out = static_cast<const std::uint16_t*>(result.GetImagePtr());
    std::int64_t mismatches = 0;
    for (int index = first; index < first + pixels; ++index, source += 3, out += 3) {
        std::array<int, 3> expected;
        if (GetParam().seventeen) {
            // The 17-point table is indexed by the sample itself, and shifting by 10 removes the
            // weight total of 1024.
            const int indexes[3] = {source[0], source[1], source[2]};
            expected = plainInterpolation(table17, indexes);
            for (int& value : expected)
                value >>= 10;
        } else {
            // The 33-point table is indexed in quarter steps with an offset of 8192 that leaves
            // room for negative values, so 0 becomes 8192 and 65280 becomes 24512.
            const int indexes[3] = {source[0] / 4 + 8192, source[1] / 4 + 8192, source[2] / 4 + 8192};
            expected = plainInterpolation(table33, indexes);
            // Shifting by 8 instead of 10 also multiplies by four, back to the 8.8 scale. The mask
            // clears the two fraction bits and wraps to 16 bits: a sum of 8192 * 1024 gives 32768,
            // and one of 16384 * 1024 gives 0.
            for (int& value : expected)
                value = static_cast<int>((static_cast<std::uint32_t>(value) >> 8) & 0xFFFCu);
        }
        for (int c = 0; c < 3; ++c) {
            if (out[c] != expected[c] && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << index << " channel " << c << ": " << out[c] << " instead of "
                              << expected[c];
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Image, LutExhaustive,
    ::testing::Values(LutCase{"seventeenPointsFirstQuarter", true, true, 0},
                      LutCase{"seventeenPointsSecondQuarter", true, true, 1024},
                      LutCase{"seventeenPointsThirdQuarter", true, true, 2048},
                      LutCase{"seventeenPointsLastQuarter", true, true, 3072},
                      LutCase{"thirtyThreePointsFirstQuarter", false, true, 0},
                      LutCase{"thirtyThreePointsSecondQuarter", false, true, 1024},
                      LutCase{"thirtyThreePointsThirdQuarter", false, true, 2048},
                      LutCase{"thirtyThreePointsLastQuarter", false, true, 3072},
                      LutCase{"seventeenPointsPlainPath", true, false, 0},
                      LutCase{"thirtyThreePointsPlainPath", false, false, 3072}),
    [](const auto& info) { return std::string(info.param.name); });

// The vector kernels take rows in blocks and leave the end of a row to a
// pixel-at-a-time loop, and a table may be applied in place: short rows of
// every width, into another image and onto itself, equal the plain path,
// samples beyond the last grid point included.
TEST(LutRows, EveryRowWidthAndInPlaceEqualThePlainPath)
{
    CIB3DRGB table;
    table.SetUpLUT();
    std::uint32_t seed = 7;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < CIB3DRGB::kValueCount; ++i)
        table.GetTable()[i] = static_cast<unsigned short>(next() % 65281);
    // Draws from the shared generator, so each call gives different pixels.
    const auto filled = [&](int width, int height) {
        auto image = std::make_unique<CIBImageRAW8_8>(CIBImageBase::kSpaceSRGB);
        image->Create(width, height);
        for (int y = 0; y < height; ++y) {
            auto* row = image->PictureRow(y);
            for (int x = 0; x < width * 3; ++x)
                row[x] = static_cast<std::uint16_t>(next() >> 16);   // past 65280 too
        }
        return image;
    };
    // Collects the pixels through PictureRow, which keeps any padding between rows out of the
    // comparison.
    const auto rows = [](CIBImageRAW8_8& image) {
        std::vector<std::uint16_t> all;
        for (int y = 0; y < image.GetHeight(); ++y)
            all.insert(all.end(), image.PictureRow(y), image.PictureRow(y) + 3 * image.GetWidth());
        return all;
    };
    for (int width = 1; width <= 41; ++width) {
        const auto source = filled(width, 3);
        std::vector<std::uint16_t> results[4];
        // Even ways use the vector kernels and ways 2 and 3 write in place. Way 1, plain and into
        // another image, is the reference for the other three.
        for (int way = 0; way < 4; ++way) {
            const bool vector = way % 2 == 0, inPlace = way >= 2;
            // Both images start with random pixels of their own, so a target pixel that the kernel
            // leaves unwritten shows up as a difference. The copy then receives the common source.
            auto copy = filled(width, 3);
            auto target = filled(width, 3);
            for (int y = 0; y < 3; ++y)
                std::copy_n(source->PictureRow(y), 3 * width, copy->PictureRow(y));
            CIBLutApply::useVectorKernelsForTest(vector);
            copy->Apply3DLUT(inPlace ? copy.get() : target.get(), &table);
            CIBLutApply::useVectorKernelsForTest(true);
            results[way] = rows(inPlace ? *copy : *target);
        }
        EXPECT_EQ(results[0], results[1]) << "width " << width;
        EXPECT_EQ(results[2], results[1]) << "width " << width << ", in place";
        EXPECT_EQ(results[3], results[1]) << "width " << width << ", in place, plain path";
    }
}

} // namespace
