// The corrections on working images: monotone, backlight, noise reduction
// and the photo fix's colour tables with the DRC blend; vector and plain
// paths compared.

#include "AutoImages.h"
#include "CIBCorrectionAuto.h"
#include "CIBJobManager.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the body and returns the kind of the CIBException it throws. A body that throws nothing
// gives 0, so a missing exception shows up as a mismatch with the expected kind; exceptions of
// other types pass through to the test framework.
CIBException::CIBEx_t caughtKind(const std::function<void()>& body)
{
    try {
        body();
    } catch (const CIBException& error) {
        return error.getKind();
    }
    return static_cast<CIBException::CIBEx_t>(0);
}

std::unique_ptr<CIBImageRAW8_8> gradient(int w, int h)
{
    // A ramp across the width, shifted by 7000 per channel and 300 per row so that neighbouring
    // samples differ. The remainder wraps sums past the white level: at width 31, x = 30, y = 3
    // and channel 1 give 65280 + 7000 + 900 = 73180, which becomes 7899. The max keeps a picture
    // one pixel wide from dividing by zero.
    return autoImage(w, h, [w, h](int x, int y, int c) {
        return static_cast<std::uint16_t>(std::min(65280, (x * 65280 / std::max(w - 1, 1) + c * 7000 + y * 300) % 65281));
    });
}

// ---- Monotone ----

TEST(Monotone, greyAndSepiaValues)
{
    auto white = autoImage(1, 1, [](int, int, int) { return std::uint16_t(65280); });
    auto out = autoImage(1, 1, [](int, int, int) { return std::uint16_t(0); });
    // White has a level of 255, so the tint's amplitude is 255 * 100 / 255 + 10 = 110. At 147
    // degrees the sine part is about 59.9 and the cosine part about -92.3: red passes white and is
    // capped at 65280, green comes to about 242.2 * 256 and blue to about 162.7 * 256.
    IB_Monotone_Conversion(white.get(), out.get(), 147);
    EXPECT_EQ(autoPixel(*out, 0, 0)[0], 65280);
    EXPECT_EQ(autoPixel(*out, 0, 0)[1], 62007);
    EXPECT_EQ(autoPixel(*out, 0, 0)[2], 41663);

    auto src = gradient(31, 7);
    auto grey = gradient(31, 7);
    // A hue of -1 asks for grey, without a tint.
    IB_Monotone_Conversion(src.get(), grey.get(), -1);
    for (int x = 0; x < 31; ++x) {
        const std::uint16_t* in = autoPixel(*src, x, 3);
        const std::uint16_t* p = autoPixel(*grey, x, 3);
        // The weights are 5, 9 and 2 sixteenths, which a double holds exactly, so the truncated
        // result can be compared for equality instead of within a tolerance.
        const double y = 0.3125 * (in[0] / 256.0) + 0.5625 * (in[1] / 256.0) + 0.125 * (in[2] / 256.0);
        EXPECT_EQ(p[0], static_cast<int>(y * 256));
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[2], p[0]);
    }
}

TEST(Monotone, huesWrapAtFullCircle)
{
    auto src = gradient(17, 5);
    struct Pair {
        int hue, same;
    };
    // 725 is two full turns and 5 degrees, so it must give the same pixels as 5.
    for (const Pair& pair : {Pair{360, 0}, Pair{725, 5}}) {
        auto a = gradient(17, 5);
        auto b = gradient(17, 5);
        IB_Monotone_Conversion(src.get(), a.get(), pair.hue);
        IB_Monotone_Conversion(src.get(), b.get(), pair.same);
        EXPECT_TRUE(autoSamePixels(*a, *b)) << pair.hue;
    }
    EXPECT_EQ(caughtKind([&] { IB_Monotone_Conversion(nullptr, src.get(), 0); }), CIBException::kArgument);
}

// The plain loops, the 256-bit kernels and, where the processor has them,
// the 512-bit ones.
struct KernelPath {
    const char* name;
    bool vector, wide;
};
constexpr KernelPath kKernelPaths[] = {{"plain", false, false}, {"256-bit", true, false}, {"512-bit", true, true}};

// Sets both switches each time, so that nothing is left over from the path used before. The choice
// outlives the call, which is why tests that use it end by going back to the last row of the
// table.
void useKernels(const KernelPath& path)
{
    CIBAutoSetVectorKernels(path.vector);
    CIBAutoSetWideKernels(path.wide);
}

// The per-pixel doubles the tables stand for: every path, in place or not,
// on random levels with the extremes among them.
std::uint16_t monotoneLevel(double value)
{
    // Truncates as the conversion does and caps at the white level 65280. Negative values and NaN
    // fail the comparison and become 0, so the cast never sees a value outside 16 bits.
    return value > 0 ? static_cast<std::uint16_t>(std::min(65280.0, std::trunc(value))) : 0;
}

TEST(Monotone, everyPathMatchesPerPixelDoubles)
{
    std::uint32_t state = 147;
    constexpr int w = 29, h = 5;
    auto src = autoImage(w, h, [&](int x, int y, int) {
        // Drawn before the choice below, so the random sequence moves on by one for each sample
        // whether or not the draw is used.
        const std::uint32_t pick = autoRandom(state);
        // The lines x = y, x = 2y and x = 3y hold the extremes in all three channels: the top of
        // 16 bits, black and the white level. Pixel (0, 0) meets all three conditions and takes
        // the first, 65535.
        return std::uint16_t(x == y ? 65535 : x == 2 * y ? 0 : x == 3 * y ? 65280 : pick % 65536);
    });
    for (const KernelPath& path : kKernelPaths) {
        useKernels(path);
        for (int hue : {-1, 0, 90, 147, 200, 359}) {
            double s = 0, c = 0;
            if (hue >= 0) {
                // Pi is the single-precision constant widened to double. The results are truncated
                // and compared exactly, so a more precise pi here could move a value across a
                // whole number and fail the test.
                const double theta = hue * static_cast<double>(3.14159274f) / 180.0;
                s = std::sin(theta);
                c = std::cos(theta);
            }
            auto out = autoImage(w, h, [](int, int, int) { return std::uint16_t(0); });
            IB_Monotone_Conversion(src.get(), out.get(), hue);
            // A copy of the source serves as both input and output, which shows that no pixel is
            // read again after it has been overwritten.
            auto inPlace = autoImage(w, h, [&](int x, int y, int k) { return autoPixel(*src, x, y)[k]; });
            IB_Monotone_Conversion(inPlace.get(), inPlace.get(), hue);
            EXPECT_TRUE(autoSamePixels(*out, *inPlace)) << "hue " << hue << " " << path.name;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint16_t* in = autoPixel(*src, x, y);
                    const double yy = 0.3125 * (in[0] / 256.0) + 0.5625 * (in[1] / 256.0) + 0.125 * (in[2] / 256.0);
                    // The tint's amplitude runs from 10 at black to 110 at white, so black takes
                    // on some colour too.
                    const double k = yy * 100.0 / 255.0 + 10.0;
                    const double a = hue >= 0 ? s * k : 0, b = hue >= 0 ? c * k : 0;
                    // The green offset cancels the other two under the 5 : 9 : 2 weights, as 5a -
                    // (2b + 5a) + 2b = 0. The tint therefore keeps the pixel's level until a
                    // channel is capped at either end.
                    const std::uint16_t expected[3] = {monotoneLevel((yy + a) * 256.0),
                        monotoneLevel((yy - (2.0 * b + 5.0 * a) / 9.0) * 256.0), monotoneLevel((yy + b) * 256.0)};
                    const std::uint16_t* p = autoPixel(*out, x, y);
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_EQ(p[ch], expected[ch])
                            << "hue " << hue << " " << path.name << " at " << x << ", " << y << " channel " << ch;
                }
        }
    }
    // Later tests in this process expect the widest kernels to be switched on again.
    useKernels(kKernelPaths[2]);
}

// A picture holding every weighted level 5R + 9G + 2B that small steps
// around R = G = B can reach (all but a few at the two ends), one per pixel.
std::unique_ptr<CIBImageRAW8_8> everyWeightedLevel()
{
    // 1024 x 1024 is 1048576 pixels, enough for the 1048561 levels from 0 to 16 * 65535; the 15
    // pixels left over repeat the last level.
    constexpr int side = 1024;
    struct Step {
        int r, g, b;
    };
    Step steps[16] = {};
    // For each remainder of a level divided by 16, finds small channel offsets that add just that
    // remainder to a grey. The last match wins: remainder 1 ends with (2, -1, 0), since 10 - 9 =
    // 1, so level 16q + 1 becomes the pixel (q + 2, q - 1, q).
    for (int rest = 0; rest < 16; ++rest)
        for (int r = -3; r <= 3; ++r)
            for (int g = -1; g <= 1; ++g)
                for (int b = -3; b <= 3; ++b)
                    if (5 * r + 9 * g + 2 * b == rest)
                        steps[rest] = {r, g, b};
    return autoImage(side, side, [&](int x, int y, int k) {
        const int level = std::min(y * side + x, 16 * 65535);
        const Step& step = steps[level % 16];
        const int delta[3] = {step.r, step.g, step.b};
        const int q = level / 16;
        // Near black or the top an offset could leave the 16-bit range and wrap in the cast. Such
        // a pixel falls back to plain grey q, whose level is 16q, and so the level meant for it
        // may be missing.
        const bool reachable = q + std::min({step.r, step.g, step.b}) >= 0 && q + std::max({step.r, step.g, step.b}) <= 65535;
        return static_cast<std::uint16_t>(reachable ? q + delta[k] : q);
    });
}

// Sepia works out each channel from the level in one step; every level of
// several hues against the per-pixel doubles, on both paths.
TEST(Monotone, tintsMatchPerPixelDoublesOnEveryLevel)
{
    auto src = everyWeightedLevel();
    const int side = src->GetWidth();
    auto out = autoImage(side, side, [](int, int, int) { return std::uint16_t(0); });
    for (const KernelPath& path : kKernelPaths) {
        useKernels(path);
        for (int hue : {0, 45, 90, 147, 180, 271, 359}) {
            const double theta = hue * static_cast<double>(3.14159274f) / 180.0;
            const double s = std::sin(theta), c = std::cos(theta);
            IB_Monotone_Conversion(src.get(), out.get(), hue);
            // Wrong pixels are counted and checked once per hue, since a check on each of a
            // million pixels could flood the log with failures.
            int wrong = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const std::uint16_t* in = autoPixel(*src, x, y);
                    const double yy = 0.3125 * (in[0] / 256.0) + 0.5625 * (in[1] / 256.0) + 0.125 * (in[2] / 256.0);
                    const double k = yy * 100.0 / 255.0 + 10.0;
                    const double a = s * k, b = c * k;
                    const std::uint16_t expected[3] = {monotoneLevel((yy + a) * 256.0),
                        monotoneLevel((yy - (2.0 * b + 5.0 * a) / 9.0) * 256.0), monotoneLevel((yy + b) * 256.0)};
                    const std::uint16_t* p = autoPixel(*out, x, y);
                    wrong += p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2];
                }
            EXPECT_EQ(wrong, 0) << "hue " << hue << " " << path.name;
        }
    }
    useKernels(kKernelPaths[2]);
}

// ---- Vector and plain paths ----

class VectorPaths : public ::testing::Test {
protected:
    // The framework runs this even when an ASSERT has ended the test early, so a failure on the
    // plain path cannot leave the vector kernels off for the tests that follow.
    void TearDown() override { useKernels(kKernelPaths[2]); }
};

TEST_F(VectorPaths, sameBytesOnRandomSizes)
{
    std::uint32_t state = 52;
    for (int round = 0; round < 12; ++round) {
        // Widths from 1 to 67 and heights from 1 to 9 cover rows shorter than a vector step as
        // well as rows that end part of the way through one.
        const int w = 1 + static_cast<int>(autoRandom(state) % 67);
        const int h = 1 + static_cast<int>(autoRandom(state) % 9);
        // Random levels with black pixels among them.
        auto src = autoImage(w, h, [&](int x, int, int) {
            return std::uint16_t(x % 7 == 3 ? 0 : autoRandom(state) % 65281);
        });
        for (int hue : {-1, 0, 147, 300}) {
            auto plain = autoImage(w, h, [](int, int, int) { return std::uint16_t(0); });
            // The plain loop's picture is the standard that both vector paths are held to, byte
            // for byte.
            useKernels(kKernelPaths[0]);
            IB_Monotone_Conversion(src.get(), plain.get(), hue);
            for (const KernelPath& path : {kKernelPaths[1], kKernelPaths[2]}) {
                auto vector = autoImage(w, h, [](int, int, int) { return std::uint16_t(0); });
                useKernels(path);
                IB_Monotone_Conversion(src.get(), vector.get(), hue);
                ASSERT_TRUE(autoSamePixels(*plain, *vector)) << w << " x " << h << " hue " << hue << " " << path.name;
            }
        }
        useKernels(kKernelPaths[2]);
        CIBArray<unsigned short, 256> curve;
        // The means and the strength change with the round for a different curve each time. The
        // strength goes 1 to 10 and then back to 1 and 2, never reaching 11, which the curve maker
        // refuses.
        CIBBackLight::CIBMakeBLCGammaCurve(20000 + 3000 * round, 9000 + 2500 * round, &curve, 1 + round % 10);
        // Nearly black pixels get the largest gains and chroma.
        auto dim = autoImage(w, h, [&](int, int, int) { return std::uint16_t(autoRandom(state) % 12); });
        for (auto* picture : {src.get(), dim.get()}) {
            auto plain = autoImage(w, h, [](int, int, int) { return std::uint16_t(0); });
            useKernels(kKernelPaths[0]);
            CIBBackLight::CIBCorrectBackLight(picture, plain.get(), &curve);
            for (const KernelPath& path : {kKernelPaths[1], kKernelPaths[2]}) {
                auto vector = autoImage(w, h, [](int, int, int) { return std::uint16_t(0); });
                useKernels(path);
                CIBBackLight::CIBCorrectBackLight(picture, vector.get(), &curve);
                ASSERT_TRUE(autoSamePixels(*plain, *vector)) << "backlight " << w << " x " << h << " " << path.name;
            }
        }
    }
}

// Edge samples (black, one step, the white level, past it, the top) in every
// combination, on widths that end a row inside a step of either vector path,
// under curves that darken, lift hard, and lift the darkest levels most.
TEST_F(VectorPaths, backlightEdgeSamplesMatchThePlainLoop)
{
    const std::uint16_t edges[] = {0, 1, 2, 3, 11, 255, 256, 32767, 32768, 65279, 65280, 65281, 65534, 65535};
    constexpr int kEdges = sizeof(edges) / sizeof(edges[0]);
    // 14 edge values in three channels make 14 * 14 * 14 = 2744 different pixels.
    constexpr int kCombinations = kEdges * kEdges * kEdges;
    struct Means {
        int image, face, level;
    };
    const Means curves[] = {{30000, 15000, 6}, {60000, 2000, 10}, {5000, 8000, 1}, {40000, 40000, 4}};
    for (const Means& means : curves) {
        CIBArray<unsigned short, 256> curve;
        CIBBackLight::CIBMakeBLCGammaCurve(means.image, means.face, &curve, means.level);
        for (int width : {1, 3, 7, 8, 9, 15, 16, 17, 23, kCombinations}) {
            // Rounded up so that every combination fits. Width 16 needs 172 rows, or 2752 pixels,
            // and the last 8 start the combinations again.
            const int height = (kCombinations + width - 1) / width;
            auto src = autoImage(width, height, [&](int x, int y, int k) {
                // The pixel's number is read as three digits in base 14, one for each channel.
                // Pixel 15 has the digits 1, 1, 0 from channel 0 upwards, and so holds the samples
                // 1, 1, 0.
                int n = (y * width + x) % kCombinations;
                for (int i = 0; i < k; ++i)
                    n /= kEdges;
                return edges[n % kEdges];
            });
            auto plain = autoImage(width, height, [](int, int, int) { return std::uint16_t(0); });
            useKernels(kKernelPaths[0]);
            CIBBackLight::CIBCorrectBackLight(src.get(), plain.get(), &curve);
            for (const KernelPath& path : {kKernelPaths[1], kKernelPaths[2]}) {
                // Filled so a pixel the path skips shows.
                auto out = autoImage(width, height, [](int, int, int) { return std::uint16_t(12345); });
                useKernels(path);
                CIBBackLight::CIBCorrectBackLight(src.get(), out.get(), &curve);
                EXPECT_TRUE(autoSamePixels(*plain, *out))
                    << path.name << " width " << width << " curve " << means.image << "/" << means.face;
            }
        }
    }
}

// ---- Backlight ----

CIBArray<unsigned short, 256>* curveFor(CIBArray<unsigned short, 256>& curve, int image, int face, int level)
{
    // The curve is written into the caller's array, and the returned pointer is that same array,
    // so it is good only as long as the array lives.
    CIBBackLight::CIBMakeBLCGammaCurve(image, face, &curve, level);
    return &curve;
}

// The identity stops at the white level: entries 65281 to 65535 must all hold 65280. All 65536
// entries are read, so the curve has to be built before this is called.
bool isIdentity(CIBArray<unsigned short, 256>& curve)
{
    for (int i = 0; i < 65536; ++i)
        if (curve.GetData()[i] != std::min(i, 65280))
            return false;
    return true;
}

// One pair of measured means with a strength. The flag marks inputs for which no useful curve
// exists and the maker must hand back the identity.
struct CurveRow {
    const char* name;
    int image, face, level;
    bool identity;
};

class BacklightCurve : public ::testing::TestWithParam<CurveRow> {};

TEST_P(BacklightCurve, sendsTheFaceTowardItsTarget)
{
    const CurveRow& row = GetParam();
    CIBArray<unsigned short, 256> curve;
    curveFor(curve, row.image, row.face, row.level);
    // Fatal on failure, because the loops below read all 65536 entries without another check.
    ASSERT_EQ(curve.GetSize(), 65536);
    // These rows must leave here: the checks below index the curve by the face mean, which is -1
    // for the failed measurement, and they expect a lift that an identity does not have.
    if (row.identity) {
        EXPECT_TRUE(isIdentity(curve));
        return;
    }
    const unsigned short* c = curve.GetData();
    // The arcs run 128 entries past their tangent point, where the curve may
    // dip by up to half a level; nowhere more.
    for (int i = 1; i < 65536; ++i)
        ASSERT_GE(c[i] + 128, c[i - 1]) << i;
    // The face mean itself must come out brighter, while the top of the curve stays at the white
    // level and does not run past it.
    EXPECT_GT(c[row.face], row.face);
    EXPECT_EQ(c[65535], 65280);
}

// Each row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores. ImageAboveWhite uses 65281, the first value past the white level.
INSTANTIATE_TEST_SUITE_P(Means, BacklightCurve,
    ::testing::Values(CurveRow{"ThreeSegments", 50000, 40000, 5, false}, CurveRow{"GammaMix", 30000, 8000, 5, false},
        CurveRow{"DarkFaceDarkImage", 3000, 12000, 10, false}, CurveRow{"FailedMeasurement", -1, -1, 5, true},
        CurveRow{"FaceMeanZero", 30000, 0, 5, true}, CurveRow{"TargetPast16Bits", 30000, 60000, 10, true},
        CurveRow{"ImageAboveWhite", 65281, 20000, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BacklightCurve, levelTenLiftsFurtherThanLevelOne)
{
    CIBArray<unsigned short, 256> low, high;
    curveFor(low, 30000, 20000, 1);
    curveFor(high, 30000, 20000, 10);
    // The margin of 2000 levels, nearly 8 steps of an 8-bit picture, shows a real difference in
    // strength and not a rounding effect.
    EXPECT_GT(high.GetData()[20000], low.GetData()[20000] + 2000);
    CIBArray<unsigned short, 256> curve;
    // The strongest level is 10, so 11 is refused, as is a missing array to write to.
    EXPECT_EQ(caughtKind([&] { curveFor(curve, 30000, 20000, 11); }), CIBException::kArgument);
    EXPECT_EQ(caughtKind([&] { CIBBackLight::CIBMakeBLCGammaCurve(30000, 20000, nullptr, 5); }), CIBException::kArgument);
}

TEST(BacklightApply, blackStaysBlackAndIdentityKeepsColour)
{
    // Black, an orange tone, white and a strong green: the two greys test the ends of the range,
    // and the two colours would show a shift in chroma.
    auto src = autoImage(4, 1, [](int x, int, int c) {
        const std::uint16_t colours[4][3] = {{0, 0, 0}, {30000, 20000, 10000}, {65280, 65280, 65280}, {1000, 50000, 9000}};
        return colours[x][c];
    });
    // The value 7 appears nowhere in the source, so a pixel left unwritten cannot pass for a
    // result.
    auto dst = autoImage(4, 1, [](int, int, int) { return std::uint16_t(7); });
    CIBArray<unsigned short, 256> identity;
    curveFor(identity, 0, 0, 5);  // a failed measurement gives the identity
    CIBBackLight::CIBCorrectBackLight(src.get(), dst.get(), &identity);
    EXPECT_EQ(autoPixel(*dst, 0, 0)[0], 0);
    EXPECT_EQ(autoPixel(*dst, 0, 0)[2], 0);
    // Black was checked exactly, so this starts at 1. The colours go through a conversion and
    // back, and 16 levels, a sixteenth of an 8-bit step, are allowed for rounding.
    for (int x = 1; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(autoPixel(*dst, x, 0)[c], autoPixel(*src, x, 0)[c], 16) << x << "/" << c;
    auto copy = autoImage(4, 1, [](int, int, int) { return std::uint16_t(7); });
    CIBBackLight::CIBCorrectBackLight(src.get(), copy.get(), nullptr);  // no curve: passed through
    EXPECT_TRUE(autoSamePixels(*src, *copy));
}

// The corners are stored row by row: top left, top right, bottom left, bottom right. They do not
// go round the outline, so code that walks the edge must not take them in index order.
CIBFacePosition faceBox(int left, int top, int right, int bottom)
{
    CIBFacePosition face;
    face.corners[0] = {left, top};
    face.corners[1] = {right, top};
    face.corners[2] = {left, bottom};
    face.corners[3] = {right, bottom};
    return face;
}

TEST(BacklightMeasure, imageAndFaceMeans)
{
    // Dark square 20..60 on a bright ground.
    auto image = autoImage(100, 80, [](int x, int y, int) {
        return std::uint16_t(x >= 20 && x < 60 && y >= 20 && y < 60 ? 10000 : 50000);
    });
    CIBFaceArray faces;
    faces.InsertAt(0, faceBox(20, 20, 60, 60));
    int imageMean = 0, faceMean = 0;
    CIBBackLight::CIBGetAverageLuminance(image.get(), &faces, imageMean, faceMean);
    // The square covers 40 * 40 = 1600 of the 8000 pixels, so the image mean is (16000000 +
    // 320000000) / 8000 = 42000.
    EXPECT_NEAR(imageMean, (1600 * 10000 + 6400 * 50000) / 8000, 2);
    EXPECT_NEAR(faceMean, 10000, 2);

    // A single face position takes the other overload, used for a face marked by hand, and must
    // measure the same square.
    CIBFacePosition manual = faceBox(20, 20, 60, 60);
    CIBBackLight::CIBGetAverageLuminance(image.get(), &manual, imageMean, faceMean);
    EXPECT_NEAR(faceMean, 10000, 2);
    // A box one pixel wide is too thin to measure. Both means then become -1, the image's too,
    // although the image itself could be averaged.
    CIBFacePosition thin = faceBox(20, 20, 21, 60);
    CIBBackLight::CIBGetAverageLuminance(image.get(), &thin, imageMean, faceMean);
    EXPECT_EQ(imageMean, -1);
    EXPECT_EQ(faceMean, -1);
    CIBFaceArray outside;
    // The box starts inside the picture but runs past its right and bottom edges, and the face
    // mean is reported as failed instead of being taken from the part that lies inside.
    outside.InsertAt(0, faceBox(90, 70, 120, 100));
    CIBBackLight::CIBGetAverageLuminance(image.get(), &outside, imageMean, faceMean);
    EXPECT_EQ(faceMean, -1);
}

// ---- Noise reduction ----

struct NoiseBlock {
    // Fills the two masks that the noise reduction reads: greyWork[2] with the first value and
    // greyWork[3] with the second. The parameter block is declared further down but has its own
    // initialiser, so it already exists when this body runs.
    NoiseBlock(int maskWidth, int maskHeight, std::uint8_t drc, std::uint8_t flat)
    {
        autoFillGrey(prv->greyWork[2], maskWidth, maskHeight, [drc](int, int) { return drc; });
        autoFillGrey(prv->greyWork[3], maskWidth, maskHeight, [flat](int, int) { return flat; });
    }
    std::unique_ptr<CIBParamPrv> prv = std::make_unique<CIBParamPrv>();
};

// The seed is a copy, so two calls with the same seed give the same picture and two different
// seeds give different ones. The samples stay between 8000 and 10999.
std::unique_ptr<CIBImageRAW8_8> noisy(int w, int h, std::uint32_t seed)
{
    return autoImage(w, h, [&seed](int, int, int) { return std::uint16_t(8000 + autoRandom(seed) % 3000); });
}

TEST(NoiseReduction, boxWindowFollowsLevelAndSize)
{
    // Level 10 on 1000 x 800: d = 850 x 800 / 100000 = 6, window 7, divisor 49.
    auto src = autoImage(1000, 800, [](int x, int y, int) { return std::uint16_t(x == 500 && y == 400 ? 49000 : 0); });
    auto dst = autoImage(1000, 800, [](int, int, int) { return std::uint16_t(0); });
    IICN_Filter_AveALL(src.get(), dst.get(), 10);
    // One bright sample spread over 49 pixels gives 49000 / 49 = 1000. The window reaches 3 pixels
    // each way, so (503, 403) is the last corner to see it and column 504 already misses it.
    EXPECT_EQ(autoPixel(*dst, 500, 400)[0], 1000);
    EXPECT_EQ(autoPixel(*dst, 503, 403)[1], 1000);
    EXPECT_EQ(autoPixel(*dst, 504, 400)[2], 0);
    EXPECT_EQ(autoPixel(*dst, 0, 0)[0], 0);
}

TEST(NoiseReduction, boxAverageSameOnBothPaths)
{
    struct BoxCase {
        int w, h, level;
    };
    // 2400 x 2300 at level 10: window 19, divisor 361.
    std::vector<BoxCase> cases = {{1500, 1100, 10}, {2400, 2300, 10}, {503, 501, 1}, {5, 5, 10}, {3, 9, 1}};
    std::uint32_t state = 25;
    // Ten more small pictures, 5 to 74 wide and 5 to 19 high, one for each level from 1 to 10.
    for (int round = 0; round < 10; ++round)
        cases.push_back({5 + int(autoRandom(state) % 70), 5 + int(autoRandom(state) % 15), 1 + round});
    // Random samples, and samples one level apart, whose window sums lie a
    // few units from a multiple of the divisor, where a quotient computed
    // in floating point is off by one unless it is made exact.
    const std::function<std::uint16_t()> samples[] = {
        [&] { return std::uint16_t(autoRandom(state) % 65536); },
        [&] { return std::uint16_t(65280 - autoRandom(state) % 100 / 99); },
        [&] { return std::uint16_t(autoRandom(state) % 100 / 99); },
        [&] { return std::uint16_t(30000 + autoRandom(state) % 2); },
    };
    // In the two sparse kinds, the remainder by 100 divided by 99 is 1 only for a remainder of 99,
    // so about one sample in a hundred differs from its neighbours. The window sums then sit at or
    // just beside a multiple of the divisor.
    for (const BoxCase& box : cases) {
        for (std::size_t kind = 0; kind < std::size(samples); ++kind) {
            auto src = autoImage(box.w, box.h, [&](int, int, int) { return samples[kind](); });
            // The two outputs start with different values, so a pixel that neither path writes is
            // found as well.
            auto plain = autoImage(box.w, box.h, [](int, int, int) { return std::uint16_t(1); });
            auto vector = autoImage(box.w, box.h, [](int, int, int) { return std::uint16_t(2); });
            CIBAutoSetVectorKernels(false);
            IICN_Filter_AveALL(src.get(), plain.get(), box.level);
            // Also leaves the vector kernels on for the tests that follow.
            CIBAutoSetVectorKernels(true);
            IICN_Filter_AveALL(src.get(), vector.get(), box.level);
            ASSERT_TRUE(autoSamePixels(*plain, *vector))
                << box.w << " x " << box.h << " level " << box.level << ", samples " << kind;
        }
    }
}

TEST(NoiseReduction, jobLevels)
{
    NoiseBlock block(40, 30, 0, 0);
    auto src = noisy(80, 60, 7);
    // Same seed as the source, so the pictures are equal from the start and stay equal at level 0
    // whether the call copies the pixels or leaves the output alone.
    auto dst = noisy(80, 60, 7);
    block.prv->JobNewEntry(kJobNoiseReduction, 0, CIBQuadrangle());
    IB_CorrectionMain_NR(src.get(), dst.get(), block.prv.get());
    EXPECT_TRUE(autoSamePixels(*src, *dst)) << "level 0 does nothing";
    // Each new entry takes over from the one before it, so a single block can serve for all three
    // levels.
    block.prv->JobNewEntry(kJobNoiseReduction, 11, CIBQuadrangle());
    EXPECT_EQ(caughtKind([&] { IB_CorrectionMain_NR(src.get(), dst.get(), block.prv.get()); }), CIBException::kArgument);
    block.prv->JobNewEntry(kJobNoiseReduction, 10, CIBQuadrangle());
    IB_CorrectionMain_NR(src.get(), dst.get(), block.prv.get());
    EXPECT_FALSE(autoSamePixels(*src, *dst)) << "level 10 smooths";
}

TEST(NoiseReduction, uniformImageStaysUniform)
{
    NoiseBlock block(40, 30, 0, 0);
    block.prv->JobNewEntry(kJobNoiseReduction, 10, CIBQuadrangle());
    // Each channel has its own constant value, so averaging must give that value back exactly, and
    // mixed-up channels would show. The output starts at 0, so equality also proves that it was
    // written.
    auto src = autoImage(90, 70, [](int, int, int c) { return std::uint16_t(12000 + c); });
    auto dst = autoImage(90, 70, [](int, int, int) { return std::uint16_t(0); });
    IB_CorrectionMain_NR(src.get(), dst.get(), block.prv.get());
    EXPECT_TRUE(autoSamePixels(*src, *dst));
}

TEST(NoiseReduction, photoFixPassesThrough)
{
    struct Row {
        const char* name;
        int weight;
        double gain;
    };
    // Either condition alone must stop the smoothing: a weight of 0 despite a high gain, or a gain
    // of 80 despite a weight that is set.
    for (const Row& row : {Row{"NoDrc", 0, 500}, Row{"LowGain", 60, 80}}) {
        NoiseBlock block(40, 30, 0, 0);
        block.prv->JobNewEntry(kJobAutoMendpix, 0, CIBQuadrangle());
        block.prv->dynamicRangeWeight = row.weight;
        block.prv->dynamicRangeRatio = row.gain;
        auto src = noisy(80, 60, 3);
        // Another seed than the source, so the pictures can only match if the call copies the
        // source across.
        auto dst = noisy(80, 60, 9);
        IB_CorrectionMain_NR(src.get(), dst.get(), block.prv.get());
        EXPECT_TRUE(autoSamePixels(*src, *dst)) << row.name;
    }
}

TEST(NoiseReduction, badMasksLeaveTheImage)
{
    NoiseBlock block(40, 30, 0, 0);
    // One column wider than the mask in greyWork[2], so the two can no longer be read pixel by
    // pixel together.
    autoFillGrey(block.prv->greyWork[3], 41, 30, [](int, int) { return std::uint8_t(0); });
    block.prv->JobNewEntry(kJobNoiseReduction, 5, CIBQuadrangle());
    auto src = noisy(80, 60, 3);
    auto dst = noisy(80, 60, 4);
    IB_CorrectionMain_NR(src.get(), dst.get(), block.prv.get());
    EXPECT_TRUE(autoSamePixels(*src, *dst)) << "unequal masks";

    CIBImageY8 small;
    // The map has the same size as this picture, so it is the small size that causes the exception
    // and not a mismatch between the two.
    autoFillGrey(small, 6, 9, [](int, int) { return std::uint8_t(3); });
    CIBImageY8 map;
    map.Create(6, 9);
    EXPECT_EQ(caughtKind([&] { IICN_JudgeArea_Flat(&small, &map); }), CIBException::kIncomplete);
}

TEST(NoiseReduction, flatMapAndMask)
{
    // Flat left half, 4-pixel squares on the right.
    CIBImageY8 grey;
    autoFillGrey(grey, 64, 40, [](int x, int y) { return std::uint8_t(x < 32 ? 90 : ((x / 4 + y / 4) % 2 ? 200 : 20)); });
    CIBImageY8 map;
    map.Create(64, 40);
    IICN_JudgeArea_Flat(&grey, &map);
    // The map is indexed as y * 64 + x, which relies on rows that follow each other without
    // padding at this width.
    const auto* m = static_cast<const std::uint8_t*>(map.GetImagePtr());
    // Row 20 is well away from the top and bottom. Column 10 lies deep in the flat half and must
    // give 0, while column 50 lies among the squares.
    EXPECT_EQ(m[20 * 64 + 10], 0);
    EXPECT_GT(m[20 * 64 + 50], 20);
    // The corner has no full neighbourhood of its own, yet it must agree with the pixel at (3, 3).
    EXPECT_EQ(m[0], m[3 * 64 + 3]);
    auto prv = std::make_unique<CIBParamPrv>();
    CIBImageY8 mask;
    IICN_Sensing(&grey, &mask, prv.get());
    // The mask is passed in empty and takes the size of the grey picture. The width is checked
    // first because the indexing below depends on it.
    ASSERT_EQ(mask.GetWidth(), 64);
    const auto* k = static_cast<const std::uint8_t*>(mask.GetImagePtr());
    // The mask is lower over flat areas than over texture, so code reading it must take low values
    // as flat.
    EXPECT_LT(k[20 * 64 + 5], k[20 * 64 + 60]);
}

TEST(NoiseReduction, blendAndSwapParameters)
{
    // The same struct goes through both functions, one after the other, and is checked once at the
    // weak end and once at the strong end. The weakest level with a gain of 80 must give no blend
    // and no swapping at all, which agrees with the low gain that passes through in the photo fix
    // test.
    stIICN_PARAM param;
    param.level = 1;
    param.gain = 80;
    IICN_GetParam_Ave(param);
    IICN_GetParam_SimpleDNR(param);
    EXPECT_EQ(param.strength, 0);
    EXPECT_EQ(param.swapThreshold, 0);
    param.level = 10;
    param.gain = 65025;
    IICN_GetParam_Ave(param);
    IICN_GetParam_SimpleDNR(param);
    EXPECT_EQ(param.strength, 255);
    EXPECT_EQ(param.swapThreshold, 2048);
    EXPECT_EQ(param.flatHigh, 5);
    EXPECT_EQ(param.textureHigh, 74);
}

// ---- Photo-fix colour tables and the DRC blend ----

struct LutBlock {
    // Starts from neutral settings, with both tables in colour mode 0. Tests change single fields
    // after this and before they build a table, so whatever differs from a plain build comes from
    // those fields.
    LutBlock()
    {
        info = std::make_unique<tagGLMMake3DInfo>();
        CIB_IniGlmMake3DInfo(info.get());
        prv->lutA.SetColorMode(0);
        prv->lutB.SetColorMode(0);
    }
    std::unique_ptr<CIBParamPrv> prv = std::make_unique<CIBParamPrv>();
    std::unique_ptr<tagGLMMake3DInfo> info;
};

TEST(ColourTables, identityBuildReproducesTheInput)
{
    LutBlock block;
    CIB_Make3DLUTA(block.prv.get(), block.info.get());
    ASSERT_TRUE(block.prv->lutA.IsFilled());
    // The table has 17 nodes along each axis and 3 entries per node. The last entry is a channel
    // of node (16, 16, 16), which is white.
    EXPECT_EQ(block.prv->lutA.GetTable()[3 * (17 * 17 * 17) - 1], 65280);
    auto src = gradient(64, 4);
    auto dst = gradient(64, 4);
    CIB_Glowmend_Correction(src.get(), dst.get(), block.prv.get());
    // The tolerance of 300 is a little over one 8-bit step of 256, as the colours pass through the
    // appearance model and then through interpolation between nodes.
    for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(autoPixel(*dst, x, 2)[c], autoPixel(*src, x, 2)[c], 300) << x << "/" << c;
}

TEST(ColourTables, unsupportedColourSpace)
{
    LutBlock block;
    block.prv->lutA.SetColorMode(2);
    EXPECT_EQ(caughtKind([&] { CIB_Make3DLUTA(block.prv.get(), block.info.get()); }), CIBException::kUnexpected);
    // The table must not be marked as filled after the refusal, or a later correction would use
    // whatever it holds.
    EXPECT_FALSE(block.prv->lutA.IsFilled());
}

// Blue moves fastest and red slowest, so a node starts at 3 * (b + 17g + 289r). The result is the
// length of the Cb and Cr pair on the 0 to 255 scale, close to 0 for greys.
double nodeChroma(CIB3DRGB& table, int r, int g, int b)
{
    const unsigned short* v = table.GetTable() + 3 * (b + 17 * g + 289 * r);
    const double R = v[0] / 256.0, G = v[1] / 256.0, B = v[2] / 256.0;
    return std::hypot(-0.1687 * R - 0.3312 * G + 0.5 * B, 0.5 * R - 0.4187 * G - 0.0813 * B);
}

TEST(ColourTables, chromaGrowsByTenAtMost)
{
    LutBlock plain;
    CIB_Make3DLUTA(plain.prv.get(), plain.info.get());
    LutBlock saturated;
    saturated.info->saturation = 2.0;
    CIB_Make3DLUTA(saturated.prv.get(), saturated.info.get());
    // Node (8, 6, 6): chroma about 23, doubled it would grow by 23.
    const double before = nodeChroma(plain.prv->lutA, 8, 6, 6);
    const double after = nodeChroma(saturated.prv->lutA, 8, 6, 6);
    // A chroma over 15 would grow by more than 15 when doubled, so the growth of about 10 checked
    // next can only come from the limit.
    EXPECT_GT(before, 15);
    EXPECT_NEAR(after - before, 10, 1.0);
}

TEST(ColourTables, negativeFaceShiftApplies)
{
    LutBlock plain;
    CIB_Make3DLUTA(plain.prv.get(), plain.info.get());
    LutBlock shifted;
    // A face at (-5, 25) moves toward (-17, 22): both shift components negative.
    shifted.info->faceShiftCb = -12;
    shifted.info->faceShiftCr = -3;
    shifted.info->chosenY = 128;
    shifted.info->chosenCb = -5;
    shifted.info->chosenCr = 25;
    // Full weight everywhere, so the shift is not faded out by the weights.
    std::fill(std::begin(shifted.info->faceWeights), std::end(shifted.info->faceWeights), 1.0);
    CIB_Make3DLUTA(shifted.prv.get(), shifted.info.get());
    // Counts single entries out of 14739, and more than 50 must differ. A build that dropped
    // negative shifts would leave the tables equal and the count at 0.
    int changed = 0;
    for (int i = 0; i < 3 * 17 * 17 * 17; ++i)
        changed += plain.prv->lutA.GetTable()[i] != shifted.prv->lutA.GetTable()[i] ? 1 : 0;
    EXPECT_GT(changed, 50);
}

// Whole tables of several settings, every byte as the node-by-node
// colour-appearance calls made them (FNV-1a digests of the entries): the
// plain and the bench's settings, the wide-gamut space, a warm white half
// adapted, a face shift with a colour matrix and a shadow lift, a white the
// model cannot take (Y 0) and a degree of adaptation worked out from the
// conditions.
TEST(ColourTables, buildsTheSameBytesUnderEverySetting)
{
    struct Setting {
        const char* name;
        int colourMode;
        std::function<void(tagGLMMake3DInfo&)> change;
        std::uint64_t digest;
    };
    // Raises each entry by a share of its distance to white. With a share of 8, entry 0 becomes
    // 8160, entry 32640 becomes 36720 and entry 65280 stays; the inner min keeps that distance
    // from going negative above the white level.
    const auto lift = [](std::int32_t* curve, int share) {
        for (int i = 0; i < 65536; ++i)
            curve[i] = std::min(65280, i + (65280 - std::min(i, 65280)) / share);
    };
    const Setting settings[] = {
        {"plain", 0, [](tagGLMMake3DInfo&) {}, 0x2b8553206c79772eull},
        {"bench", 0,
            [&](tagGLMMake3DInfo& info) {
                info.saturation = 1.2;
                lift(info.tone, 8);
            },
            0x36589d0a94c98c17ull},
        {"wide gamut", 1, [](tagGLMMake3DInfo& info) { info.saturation = 1.2; }, 0x18d66c1ce147276dull},
        {"warm white", 0,
            [](tagGLMMake3DInfo& info) {
                info.white[0] = 109.85;
                info.white[2] = 35.58;
                info.adaptation = 0.7;
                info.saturation = 1.5;
            },
            0x69e66a132d641cf8ull},
        {"face and matrix", 0,
            [&](tagGLMMake3DInfo& info) {
                info.faceShiftCb = -12;
                info.faceShiftCr = -3;
                info.chosenY = 128;
                info.chosenCb = -5;
                info.chosenCr = 25;
                std::fill(std::begin(info.faceWeights), std::end(info.faceWeights), 1.0);
                info.matrix[1] = 0.1;
                info.matrix[5] = -0.2;
                info.matrix[7] = 0.15;
                std::fill(std::begin(info.matrixWeights), std::end(info.matrixWeights), 0.5);
                lift(info.shadow, 5);
            },
            0xf12b797c41a6c753ull},
        {"white Y 0", 0, [](tagGLMMake3DInfo& info) { info.white[1] = 0; }, 0xf61e1ccdbfa01a56ull},
        {"worked-out adaptation", 0,
            [](tagGLMMake3DInfo& info) {
                info.adaptation = -1;
                info.white[0] = 98.07;
                info.white[2] = 118.22;
            },
            0x8d791de014b4f272ull},
    };
    for (const Setting& setting : settings) {
        // A new block for every setting, so changes made for one do not carry over into the next.
        LutBlock block;
        block.prv->lutA.SetColorMode(setting.colourMode);
        setting.change(*block.info);
        CIB_Make3DLUTA(block.prv.get(), block.info.get());
        ASSERT_TRUE(block.prv->lutA.IsFilled()) << setting.name;
        // The starting value and the multiplier below are the standard 64-bit FNV constants; each
        // byte is mixed in before the multiplication, which makes this the 1a variant.
        std::uint64_t digest = 14695981039346656037ull;
        // The digest runs over the 29478 bytes as they lie in memory, so it depends on the byte
        // order of the machine as well as on the values.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.prv->lutA.GetTable());
        for (std::size_t i = 0; i < 3 * 17 * 17 * 17 * sizeof(unsigned short); ++i)
            digest = (digest ^ bytes[i]) * 1099511628211ull;
        EXPECT_EQ(digest, setting.digest) << setting.name;
    }
}

// LUT B that darkens everything to half.
void halfTable(CIB3DRGB& table)
{
    // The straight table has to be in place first, since the loop halves what is already there.
    // Odd entries round down, and white becomes 32640.
    table.SetStraightTable();
    for (int i = 0; i < 3 * 17 * 17 * 17; ++i)
        table.GetTable()[i] = static_cast<unsigned short>(table.GetTable()[i] / 2);
}

TEST(DrcBlend, maskPicksBetweenTheTables)
{
    LutBlock block;
    block.prv->lutA.SetStraightTable();
    halfTable(block.prv->lutB);
    // Any weight other than 0 lets the mask take part in the choice; here the mask holds only its
    // two extremes, so no pixel needs a mixture.
    block.prv->dynamicRangeWeight = 50;
    // Left half of the mask 255 (LUT A), right half 0 (LUT B).
    autoFillGrey(block.prv->greyWork[2], 8, 4, [](int x, int) { return std::uint8_t(x < 4 ? 255 : 0); });
    auto src = gradient(64, 16);
    auto dst = gradient(64, 16);
    auto throughA = gradient(64, 16);
    auto throughB = gradient(64, 16);
    src->Apply3DLUT(throughA.get(), &block.prv->lutA);
    // Table B works on the output of table A and not on the source, so the expected picture for
    // the right half has gone through both.
    throughA->Apply3DLUT(throughB.get(), &block.prv->lutB);
    CIB_Glowmend_Correction(src.get(), dst.get(), block.prv.get());
    for (int y = 0; y < 16; y += 5) {
        for (int x = 0; x < 64; ++x) {
            // Each mask column covers 64 / 8 = 8 pixels, so the change from 255 to 0 at mask
            // column 4 falls at x = 32. The match is exact right up to that edge, so the mask
            // values are not blended across it.
            CIBImageRAW8_8& expected = x < 32 ? *throughA : *throughB;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(autoPixel(*dst, x, y)[c], autoPixel(expected, x, y)[c]) << x << "," << y;
        }
    }
}

TEST(DrcBlend, lutAOnlyWithoutWeightOrMask)
{
    struct Row {
        const char* name;
        int weight;
        bool mask;
    };
    for (const Row& row : {Row{"NoWeight", 0, true}, Row{"NoMask", 60, false}}) {
        LutBlock block;
        block.prv->lutA.SetStraightTable();
        halfTable(block.prv->lutB);
        block.prv->dynamicRangeWeight = row.weight;
        // A mask of 0 would select table B everywhere, so a result equal to table A alone shows
        // that the weight of 0 was what decided.
        if (row.mask)
            autoFillGrey(block.prv->greyWork[2], 8, 4, [](int, int) { return std::uint8_t(0); });
        auto src = gradient(32, 4);
        auto dst = gradient(32, 4);
        auto throughA = gradient(32, 4);
        src->Apply3DLUT(throughA.get(), &block.prv->lutA);
        CIB_Glowmend_Correction(src.get(), dst.get(), block.prv.get());
        EXPECT_TRUE(autoSamePixels(*dst, *throughA)) << row.name;
        // The correction also clears the weight when it goes without table B, so steps that read
        // the block afterwards see that no dynamic range blend took place.
        EXPECT_EQ(block.prv->dynamicRangeWeight, 0) << row.name;
    }
}

TEST(DrcBlend, unreadyLutALeavesTheImage)
{
    LutBlock block;
    block.prv->lutA.MarkEmpty();
    auto src = gradient(16, 4);
    // Filled with 1 so that a match with the source proves the pixels were copied through, not
    // merely left alone.
    auto dst = autoImage(16, 4, [](int, int, int) { return std::uint16_t(1); });
    CIB_Glowmend_Correction(src.get(), dst.get(), block.prv.get());
    EXPECT_TRUE(autoSamePixels(*src, *dst));
    EXPECT_EQ(caughtKind([&] { CIB_Glowmend_Correction(src.get(), dst.get(), nullptr); }), CIBException::kArgument);
}

} // namespace

namespace {

TEST(ColourTables, unconvertibleNodeStoresBlack)
{
    CIB3DRGB table;
    table.SetUpLUT();
    // Gives the node a colour other than black beforehand, so the zeros checked below must have
    // been written by the failed conversion.
    table.SetStraightTable();
    table.SetColorMode(0);
    // Chooses the node that the next call writes to, so it has to come first.
    table.SetCurrentPoint(4, 5, 6);
    table.SetCurrentsYCC(std::nan(""), 0, 0);
    // Node (4, 5, 6) is number 6 + 85 + 1156 = 1247, with three entries to a node.
    const unsigned short* entry = table.GetTable() + 3 * (6 + 17 * 5 + 289 * 4);
    EXPECT_EQ(entry[0], 0);
    EXPECT_EQ(entry[1], 0);
    EXPECT_EQ(entry[2], 0);
}

TEST(PhotoFixParameters, blackReferenceGivesNoNoiseGain)
{
    auto prv = std::make_unique<CIBParamPrv>();
    prv->lutA.SetColorMode(0);
    prv->lutB.SetColorMode(0);
    prv->dynamicRangeWeight = 100;
    CIBPhotoFixRun run;
    run.facts.sceneType = 5;
    run.facts.imageBright = 200;
    run.facts.imageDark = 10;
    run.facts.imageDarkReference = 10;
    // An equal count in every bin, so the level measures have a histogram to work on.
    std::fill(std::begin(run.facts.histogram), std::end(run.facts.histogram), 10u);
    run.faceCount = 1;  // a black block stands in for the face
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIBPhotoFixMakeParam(prv.get(), run, info.get());
    // The ratio is a division by the reference after toning. A black reference must take the
    // branch that gives 0, as a division by zero would yield an infinity or NaN, and that would
    // reach the gain used by the noise reduction.
    EXPECT_EQ(prv->dynamicRangeRatio, 0.0);
    EXPECT_TRUE(std::isfinite(prv->dynamicRangeRatio));
    EXPECT_TRUE(prv->lutA.IsFilled());
}

TEST(PhotoFixParameters, unusableLevelsSwitchTheFixOff)
{
    auto prv = std::make_unique<CIBParamPrv>();
    prv->lutA.SetColorMode(0);
    prv->dynamicRangeWeight = 60;
    CIBPhotoFixRun run;
    // The bright level lies below the dark one, so there is no range to stretch.
    run.facts.imageBright = 20;
    run.facts.imageDark = 90;
    run.facts.imageDarkReference = 90;
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIBPhotoFixMakeParam(prv.get(), run, info.get());
    // The weight of 60 set above must be gone and table B empty, so that the correction below runs
    // through table A alone.
    EXPECT_EQ(prv->dynamicRangeWeight, 0);
    EXPECT_FALSE(prv->lutB.IsFilled());
    auto src = gradient(16, 2);
    auto dst = gradient(16, 2);
    CIB_Glowmend_Correction(src.get(), dst.get(), prv.get());
    // The picture still goes through a table, so it is compared within 256, one 8-bit step, and
    // not exactly.
    for (int x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(autoPixel(*dst, x, 1)[c], autoPixel(*src, x, 1)[c], 256) << x;
}

} // namespace
