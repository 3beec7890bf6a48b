// The scene analysis's counting passes: the integer square root and hue
// against floating point over the whole range the passes use, the
// arctangent table's known entries, and the classes and histograms of the
// three passes on small planes.

#include "IICSColorSpaceChange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ZeltRoot, KnownValuesAndTheWholeRangeRoundedAsDouble)
{
    struct Row {
        int n, mode, root;
    };
    const Row rows[] = {{32768, 0, 181}, {2, 0, 1}, {100, 0, 10}, {0, 0, 0}, {-5, 0, 0}, {2, 1, 1448},
        {1, 1, 1024}, {10000, 1, 102400}, {2, 7, 0}, {99999999, 0, 10000}};
    for (const Row& row : rows)
        EXPECT_EQ(IICS_ZELTSQRT(row.n, row.mode), row.root) << row.n << " mode " << row.mode;
    for (int n = 0; n <= 32768; ++n)
        ASSERT_EQ(IICS_ZELTSQRT(n, 0), int(std::lround(std::sqrt(double(n))))) << n;
}

TEST(ZeltHue, KnownValuesAndWithinTwoDegreesOfTheAngle)
{
    struct Row {
        int cb, cr, hue;
    };
    const Row rows[] = {{0, 0, -100}, {1, 1, 45}, {-3, 97, 0}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315},
        {5, 0, 90}, {-5, 0, 270}, {0, 7, 0}, {0, -7, 180}, {127, 1, 90}, {100, 1, 89}};
    for (const Row& row : rows)
        EXPECT_EQ(IICS_ZELTGet_Hue(row.cb, row.cr), row.hue) << row.cb << "," << row.cr;
    for (int cb = -128; cb <= 127; ++cb) {
        for (int cr = -128; cr <= 127; ++cr) {
            if (cb == 0 && cr == 0)
                continue;
            const int hue = IICS_ZELTGet_Hue(cb, cr);
            ASSERT_GE(hue, 0);
            ASSERT_LE(hue, 359);
            double exact = std::atan2(double(cb), double(cr)) * 180 / 3.14159265358979323846;
            if (exact < 0)
                exact += 360;
            double off = std::fabs(exact - hue);
            off = std::min(off, 360 - off);
            ASSERT_LE(off, 2.0) << cb << "," << cr << " gives " << hue << " for " << exact;
        }
    }
}

TEST(ZeltHue, ArctangentTableRunsFromItsRule)
{
    const std::pair<int, int> known[] = {{0, 0}, {1, 0}, {2, 1}, {9, 8}, {10, 8}, {63, 44}, {64, 45}, {96, 63},
        {112, 71}, {120, 75}, {124, 78}, {128, 80}, {130, 81}, {132, 82}, {133, 83}};
    for (const auto& [index, degrees] : known)
        EXPECT_EQ(IICS_cATAN[index], degrees) << index;
}

// A packed plane of w x h pixels, all `pixel` unless changed.
struct Plane {
    Plane(int w, int h, std::uint8_t a, std::uint8_t b, std::uint8_t c) : bytes(std::size_t(w) * h * 3)
    {
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            bytes[i] = a;
            bytes[i + 1] = b;
            bytes[i + 2] = c;
        }
        info = {w, h, w * 3, bytes.data()};
    }
    void set(int i, std::uint8_t a, std::uint8_t b, std::uint8_t c)
    {
        bytes[3 * i] = a;
        bytes[3 * i + 1] = b;
        bytes[3 * i + 2] = c;
    }
    std::vector<std::uint8_t> bytes;
    _IICS_PLANEINFO info;
};

_COLORSPASEINFO passOver(Plane& plane, int input, int output, std::vector<std::int32_t>& histogram,
    std::vector<std::int32_t>& cube)
{
    _COLORSPASEINFO info;
    info.outputType = output == 1 ? 0 : 1;
    info.inputColorType = input;
    info.outputColorType = output;
    info.source = &plane.info;
    info.histogram = histogram.data();
    info.cube = cube.data();
    IICS_ColorSpaceChange(&info);
    return info;
}

TEST(ColourPasses, SrgbRatesAndCube)
{
    std::vector<std::int32_t> histogram(kIICSHistogramZELT, 7);
    std::vector<std::int32_t> cube(729, 0);
    Plane grey(10, 10, 90, 90, 90);
    _COLORSPASEINFO info = passOver(grey, 1, 1, histogram, cube);
    EXPECT_EQ(info.greyRate, 100);
    EXPECT_EQ(info.redRate + info.greenRate + info.blueRate, 0);
    EXPECT_EQ(histogram[90], 100);
    EXPECT_EQ(histogram[256 + 90], 100);
    EXPECT_EQ(cube[3 * 81 + 3 * 9 + 3], 100);   // 90 + 16 >> 5 = 3

    // Exactly 1 % red-dominant pixels do not count; 2 % do.
    Plane mixed(10, 10, 90, 90, 90);
    mixed.set(0, 200, 20, 60);
    EXPECT_EQ(passOver(mixed, 1, 1, histogram, cube).redRate, 0);
    mixed.set(1, 200, 20, 60);
    EXPECT_EQ(passOver(mixed, 1, 1, histogram, cube).redRate, 2);
    // Red and green within 6 but red and blue not, or only green and blue
    // close: no class at all.
    for (const auto& pixel : {std::vector<std::uint8_t> {100, 104, 111}, {200, 20, 20}}) {
        Plane unclassed(1, 1, pixel[0], pixel[1], pixel[2]);
        info = passOver(unclassed, 1, 1, histogram, cube);
        EXPECT_EQ(info.greyRate + info.redRate + info.greenRate + info.blueRate, 0) << int(pixel[0]);
    }
}

TEST(ColourPasses, YccOctantsAndTheCorrectionSidesHistogram)
{
    std::vector<std::int32_t> histogram(kIICSHistogramZELT, 7);
    std::vector<std::int32_t> cube(729, 0);
    // Four pixels: neutral, (Cb 10, Cr 30), (Cb -40, Cr -10), and one of Y 255.
    Plane plane(4, 1, 100, 128, 128);
    plane.set(1, 100, 138, 158);
    plane.set(2, 60, 88, 118);
    plane.set(3, 255, 158, 158);
    _COLORSPASEINFO info = passOver(plane, 2, 2, histogram, cube);
    EXPECT_DOUBLE_EQ(info.octantRate[0], 75.0);   // neutral, (10, 30) and (30, 30)
    EXPECT_DOUBLE_EQ(info.octantRate[5], 25.0);   // (-40, -10)
    EXPECT_DOUBLE_EQ(info.sectorRate[6], 25.0);   // steeper than 2:1 toward -Cb
    EXPECT_EQ(histogram[768 + 100], 10);          // Cb summed at Y 100

    info = passOver(plane, 2, 8, histogram, cube);
    EXPECT_EQ(histogram[255], 1);
    EXPECT_EQ(histogram[256 + 30 + 256], 2);      // Cr 30 twice, Y 255 included
    EXPECT_EQ(histogram[768 + 30 + 256], 1);
    EXPECT_EQ(histogram[1280 + 32], 1);           // sqrt(100 + 900) = 31.6
    EXPECT_EQ(histogram[1280 + 0], 1);            // the neutral pixel
    EXPECT_EQ(histogram[1280 + 42], 0) << "Y 255 takes no saturation";
    EXPECT_EQ(histogram[1604 + IICS_ZELTGet_Hue(10, 30)], 1);
    EXPECT_EQ(histogram[2220 + 255], 0) << "nor a per-level sum";
    EXPECT_EQ(histogram[1964 + 60], -10);
}

} // namespace
