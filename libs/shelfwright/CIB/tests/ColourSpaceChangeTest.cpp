// The scene analysis's counting passes: the integer square root and hue
// against floating point over the whole range the passes use, the
// arctangent table's known entries, and the classes and histograms of the
// three passes on small planes.

#include "IICSColorSpaceChange.h"
#include "IICSColorSpaceChange_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The table holds the special answers and the loop proves the plain mode. A negative input gives
// 0, mode 1 gives the root times 1024 (2 gives 1448.15, so 1448), and mode 7 gives 0. The root is
// rounded, not cut: 99999999 has the root 9999.99995 and must give 10000.
TEST(ZeltRoot, KnownValuesAndTheWholeRangeRoundedAsDouble)
{
    struct Row {
        int n, mode, root;
    };
    const Row rows[] = {{32768, 0, 181}, {2, 0, 1}, {100, 0, 10}, {0, 0, 0}, {-5, 0, 0}, {2, 1, 1448},
        {1, 1, 1024}, {10000, 1, 102400}, {2, 7, 0}, {99999999, 0, 10000}};
    for (const Row& row : rows)
        EXPECT_EQ(IICS_ZELTSQRT(row.n, row.mode), row.root) << row.n << " mode " << row.mode;
    // 32768 is 128 * 128 + 128 * 128, the largest sum of squares that two chroma values in
    // -128..127 can make, so the loop covers every argument the saturation count can pass.
    for (int n = 0; n <= 32768; ++n)
        ASSERT_EQ(IICS_ZELTSQRT(n, 0), int(std::lround(std::sqrt(double(n))))) << n;
}

TEST(ZeltHue, KnownValuesAndWithinTwoDegreesOfTheAngle)
{
    struct Row {
        int cb, cr, hue;
    };
    // The angle starts at the +Cr axis and grows toward +Cb, so (5, 0) is 90 and (0, -7) is 180.
    // The pair (0, 0) has no angle and gives -100. Answers near a full turn may come out as 0:
    // (-3, 97) lies at 358.2 degrees.
    const Row rows[] = {{0, 0, -100}, {1, 1, 45}, {-3, 97, 0}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315},
        {5, 0, 90}, {-5, 0, 270}, {0, 7, 0}, {0, -7, 180}, {127, 1, 90}, {100, 1, 89}};
    for (const Row& row : rows)
        EXPECT_EQ(IICS_ZELTGet_Hue(row.cb, row.cr), row.hue) << row.cb << "," << row.cr;
    for (int cb = -128; cb <= 127; ++cb) {
        for (int cr = -128; cr <= 127; ++cr) {
            // The neutral pair gives -100, which would fail the range check below; the table above
            // covers it.
            if (cb == 0 && cr == 0)
                continue;
            const int hue = IICS_ZELTGet_Hue(cb, cr);
            ASSERT_GE(hue, 0);
            ASSERT_LE(hue, 359);
            double exact = std::atan2(double(cb), double(cr)) * 180 / 3.14159265358979323846;
            // atan2 answers in -180..180 while the hue runs 0..359, so the lower half is moved up
            // by a full turn.
            if (exact < 0)
                exact += 360;
            double off = std::fabs(exact - hue);
            // The distance is taken the short way round the circle. For (-3, 97) the exact angle
            // is 358.2 and the hue 0: the plain difference of 358.2 becomes 1.8, inside the bound
            // of 2.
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
        // The order is width, height, bytes per row, first pixel. The pointer leads into this
        // object's own vector, so a copy of a Plane would still point at the bytes of the one it
        // was copied from; the tests hand it on by reference.
        info = {w, h, w * 3, bytes.data()};
    }
    // The index counts pixels, not bytes. It runs on from row to row because the rows have no
    // padding: pixel (x, y) is y * w + x.
    void set(int i, std::uint8_t a, std::uint8_t b, std::uint8_t c)
    {
        bytes[3 * i] = a;
        bytes[3 * i + 1] = b;
        bytes[3 * i + 2] = c;
    }
    std::vector<std::uint8_t> bytes;
    _IICS_PLANEINFO info;
};

// Runs one pass through the dispatcher, which picks it from the type fields. The caller owns both
// buffers and must size them for the pass: kIICSHistogramZELT entries and 9 * 9 * 9 = 729 cube
// cells. The returned copy still points at the plane and the buffers, so only its rates are of use
// after those are gone.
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
    // The histogram starts at 7 so that an exact count of 100 below shows the pass clears it
    // first. The cube starts at 0 because the pass adds to what is there.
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
    // The channel differences are 180, 140 and 40, all above 6, so this pixel has a dominant
    // channel, and red is the largest.
    mixed.set(0, 200, 20, 60);
    EXPECT_EQ(passOver(mixed, 1, 1, histogram, cube).redRate, 0);
    mixed.set(1, 200, 20, 60);
    EXPECT_EQ(passOver(mixed, 1, 1, histogram, cube).redRate, 2);
    // Red and green within 6 but red and blue not, or only green and blue
    // close: no class at all.
    for (const auto& pixel : {std::vector<std::uint8_t> {100, 104, 111}, {200, 20, 20}}) {
        // In a picture of one pixel the one percent floor is 1 / 100 = 0 in whole numbers, so a
        // pixel put in a class by mistake would show as a rate of 100.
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
    // Chroma bytes carry a bias of 128, so 138 and 158 stand for Cb 10 and Cr 30.
    plane.set(1, 100, 138, 158);
    plane.set(2, 60, 88, 118);
    plane.set(3, 255, 158, 158);
    _COLORSPASEINFO info = passOver(plane, 2, 2, histogram, cube);
    EXPECT_DOUBLE_EQ(info.octantRate[0], 75.0);   // neutral, (10, 30) and (30, 30)
    EXPECT_DOUBLE_EQ(info.octantRate[5], 25.0);   // (-40, -10)
    EXPECT_DOUBLE_EQ(info.sectorRate[6], 25.0);   // steeper than 2:1 toward -Cb
    EXPECT_EQ(histogram[768 + 100], 10);          // Cb summed at Y 100

    // The correction side lays its histogram out differently: Y counts from 0, Cr counts centred
    // on 512, Cb counts centred on 1024, saturation from 1280, hue from 1604, then per Y level the
    // Cr sums from 1964 and the Cb sums from 2220. Hence Cr 30 sits at 256 + 30 + 256 = 542.
    info = passOver(plane, 2, 8, histogram, cube);
    EXPECT_EQ(histogram[255], 1);
    EXPECT_EQ(histogram[256 + 30 + 256], 2);      // Cr 30 twice, Y 255 included
    EXPECT_EQ(histogram[768 + 30 + 256], 1);
    EXPECT_EQ(histogram[1280 + 32], 1);           // sqrt(100 + 900) = 31.6
    EXPECT_EQ(histogram[1280 + 0], 1);            // the neutral pixel
    // The pixel (30, 30) has saturation sqrt(1800) = 42.4, so it would land at 42 if its Y of 255
    // did not bar it.
    EXPECT_EQ(histogram[1280 + 42], 0) << "Y 255 takes no saturation";
    EXPECT_EQ(histogram[1604 + IICS_ZELTGet_Hue(10, 30)], 1);
    EXPECT_EQ(histogram[2220 + 255], 0) << "nor a per-level sum";
    EXPECT_EQ(histogram[1964 + 60], -10);
}

// The passes count through tables and split counters; a pixel at a time
// with the rules gives the same numbers, on every (Cb, Cr) pair and on
// noise with rows longer than the picture.
struct CountedPlane {
    const char* name;
    // Padding is in bytes added after the pixels of each row.
    int width, height, padding;
    // Needs a plane of 256 x 256, since the column becomes the Cb byte and the row the Cr byte.
    bool everyChroma;
    int spread = 0;   // channels within this of 128 (0: any value)
};

// Numbers the eighths of the chroma plane from the +Cr axis round through +Cb, with x as Cb and y
// as Cr. A point on a diagonal goes to the even octant beside it: (30, 30) is 0, (30, -30) is 2.
// The neutral point falls in 0. (-40, -10) is in the third quadrant, 40 <= 10 fails, so it is 5.
int referenceOctant(int x, int y)
{
    if (x >= 0 && y >= 0)
        return x <= y ? 0 : 1;
    if (x >= 0)
        return x >= -y ? 2 : 3;
    if (y < 0)
        return -x <= -y ? 4 : 5;
    return -x >= y ? 6 : 7;
}

// Goes round the same way as the octants, but the borders are the 2:1 slopes: even sectors
// straddle the axes and odd ones the diagonals. Points exactly on a border go to the even sector.
// (10, 30) is 0 because 20 <= 30; (-40, -10) is 6 because 40 >= 20. Sector 0 is reached from both
// sides of the +Cr axis, in the first and the last branch.
int referenceSector(int x, int y)
{
    if (x >= 0 && y >= 0)
        return 2 * x <= y ? 0 : x >= 2 * y ? 2 : 1;
    if (x >= 0)
        return x >= -2 * y ? 2 : 2 * x <= -y ? 4 : 3;
    if (y < 0)
        return -2 * x <= -y ? 4 : -x >= -2 * y ? 6 : 5;
    return -x >= 2 * y ? 6 : -2 * x <= y ? 0 : 7;
}

TEST(ColourPasses, CountsEqualAPixelAtATime)
{
    // Near greys put the channel differences on both sides of every class's
    // bound; widths around 16 and 32 leave groups of 16 pixels and tails.
    const CountedPlane planes[] = {{"every chroma pair", 256, 256, 0, true}, {"noise, padded rows", 37, 11, 5, false},
        {"one pixel", 1, 1, 2, false}, {"near greys", 47, 40, 1, false, 9}, {"near greys, 16 wide", 16, 30, 0, false, 8},
        {"near greys, 33 wide", 33, 30, 2, false, 7}, {"over 2^20 pixels, the sums moved on the way", 1031, 1019, 1, false}};
    // A fixed seed gives the same noise on every run, so a failure can be repeated. The sequence
    // runs on from plane to plane; adding or reordering shapes changes the noise of those after.
    std::uint32_t seed = 43;
    for (const CountedPlane& shape : planes) {
        const int rowBytes = shape.width * 3 + shape.padding;
        // The padding keeps the value 0xEE. The reference never looks at it, so a pass that walks
        // past the end of a row gets different counts.
        std::vector<std::uint8_t> bytes(std::size_t(rowBytes) * shape.height, 0xEE);
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                std::uint8_t* p = bytes.data() + std::size_t(y) * rowBytes + 3 * x;
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    // The upper bits are used because the low bits of such a generator repeat
                    // after short cycles. With a spread of 9 the remainder is 0..18 and the
                    // channel 119..137.
                    p[c] = std::uint8_t(shape.spread == 0 ? seed >> 24
                                                          : 128 + int((seed >> 16) % unsigned(2 * shape.spread + 1))
                                                              - shape.spread);
                }
                // The columns and rows run through all 65536 chroma pairs once. In every fifth
                // column the first byte is set -6..6 from the second, wrapping at the ends of the
                // byte range, so the difference reaches the bound of 6 itself.
                if (shape.everyChroma) {
                    p[1] = std::uint8_t(x);
                    p[2] = std::uint8_t(y);
                    // Greys and near greys often enough for every class.
                    if (x % 5 == 0)
                        p[0] = std::uint8_t(p[1] + x % 13 - 6);
                }
            }
        _IICS_PLANEINFO plane {shape.width, shape.height, rowBytes, bytes.data()};
        // The start values mirror the passes: the histogram is cleared, so the expectation starts
        // at 0, while the cube is added to, so it starts at the same 3 as the cube handed in.
        std::vector<std::int32_t> expected(kIICSHistogramZELT, 0), expectedCube(729, 3);
        long long classes[4] = {}, octants[8] = {}, sectors[8] = {};
        std::vector<std::int32_t> yccExpected(kIICSHistogramYCC, 0);
        // Squares need 64 bits: a random byte squared averages about 21700, so the 1050589 pixels
        // of the largest plane add up to some 2.3e10, beyond 2^32.
        long long channelSums[3] = {}, channelSquares[3] = {};
        int channelMax[3] = {0, 0, 0}, channelMin[3] = {255, 255, 255};
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                const std::uint8_t* p = bytes.data() + std::size_t(y) * rowBytes + 3 * x;
                const int r = p[0], g = p[1], b = p[2];
                for (int c = 0; c < 3; ++c) {
                    channelSums[c] += p[c];
                    channelSquares[c] += p[c] * p[c];
                    channelMax[c] = std::max<int>(channelMax[c], p[c]);
                    channelMin[c] = std::min<int>(channelMin[c], p[c]);
                }
                // Adding 16 before the shift rounds to the nearest of nine steps: 255 gives 271 >>
                // 5 = 8, the last index.
                ++expectedCube[((r + 16) >> 5) * 81 + ((g + 16) >> 5) * 9 + ((b + 16) >> 5)];
                // Grey looks only at the distances from red, so green and blue may lie 12 apart:
                // (128, 122, 134) is grey. A dominant channel needs all three distances above 6,
                // so ties never reach the choice of the largest.
                const int rg = std::abs(r - g), rb = std::abs(r - b), gb = std::abs(g - b);
                if (rg <= 6 && rb <= 6)
                    ++classes[0];
                else if (!(rg <= 6 || gb <= 6 || rb <= 6))
                    ++classes[r >= g && r >= b ? 1 : g >= b ? 2 : 3];
                // The same bytes are now read as Y, Cb and Cr, which lets one plane serve both
                // kinds of pass; r is the Y level from here on.
                const int cb = g - 128, cr = b - 128;
                for (int c = 0; c < 3; ++c)
                    ++yccExpected[256 * c + p[c]];
                // In this layout the Cb sums come before the Cr sums, the reverse of the
                // correction side's order further down.
                yccExpected[768 + r] += cb;
                yccExpected[1024 + r] += cr;
                ++octants[referenceOctant(cb, cr)];
                ++sectors[referenceSector(cb, cr)];
                ++expected[r];
                ++expected[512 + cr];
                ++expected[1024 + cb];
                // Y 0 and 255 still count in the octants, sectors and plain histograms above, but
                // take no part in saturation, hue or the correction side's per-level sums.
                if (r == 0 || r == 255)
                    continue;
                const int saturation = IICS_ZELTSQRT(cb * cb + cr * cr, 0);
                ++expected[1280 + saturation];
                // Weakly coloured pixels get no hue: below a saturation of 21 only the saturation
                // is counted. This also keeps out the neutral pair, whose hue of -100 would index
                // before the hue counts.
                if (saturation >= 21 && IICS_ZELTGet_Hue(cb, cr) >= 0)
                    ++expected[1604 + IICS_ZELTGet_Hue(cb, cr)];
                expected[1964 + r] += cr;
                expected[2220 + r] += cb;
            }
        const long long pixels = (long long)shape.width * shape.height;
        // Mirrors the passes' whole-number rates. Of 407 pixels the floor is 4, so 4 pixels give 0
        // and 5 give 500 / 407 = 1.
        const auto rate = [pixels](long long n) { return n <= pixels / 100 ? 0 : int(n * 100 / pixels); };

        // Both the vector rows and the plain ones where the processor has them.
        for (const bool vectors : {true, false}) {
            iicsPasses::useColourPassVectorsForTest(vectors);
            std::vector<std::int32_t> histogram(kIICSHistogramZELT, 7), cube(729, 3);
            _COLORSPASEINFO info;
            info.source = &plane;
            info.histogram = histogram.data();
            info.cube = cube.data();
            long long shareCounts[5] = {};
            info.shareCounts = shareCounts;
            IICS_sRGB_to_sRGB_HST(&info, 1, 1);
            // Taken out again so that the later calls are not handed this array; its counts are
            // compared once more with those of the channel-figure run.
            info.shareCounts = nullptr;
            EXPECT_EQ(cube, expectedCube) << shape.name;
            // Grey, none (not counted), red, green, blue, pixel for pixel.
            EXPECT_EQ(shareCounts[0], classes[0]) << shape.name;
            EXPECT_EQ(shareCounts[1], 0) << shape.name;
            EXPECT_EQ(shareCounts[2], classes[1]) << shape.name;
            EXPECT_EQ(shareCounts[3], classes[2]) << shape.name;
            EXPECT_EQ(shareCounts[4], classes[3]) << shape.name;
            EXPECT_EQ(info.greyRate, rate(classes[0])) << shape.name;
            EXPECT_EQ(info.redRate, rate(classes[1])) << shape.name;
            EXPECT_EQ(info.greenRate, rate(classes[2])) << shape.name;
            EXPECT_EQ(info.blueRate, rate(classes[3])) << shape.name;
            EXPECT_EQ(std::vector<std::int32_t>(histogram.begin(), histogram.begin() + 768),
                std::vector<std::int32_t>(yccExpected.begin(), yccExpected.begin() + 768))
                << shape.name;

            // The YCbCr pass with the correction side's chroma counts: with the
            // pass's own histogram they make that side's whole histogram.
            std::vector<std::uint32_t> chroma(kIICSHistogramZELT, 5);
            info.chromaCounts = chroma.data();
            IICS_sYCbCr_to_sYCbCr_HST(&info, 1);
            info.chromaCounts = nullptr;
            EXPECT_EQ(std::vector<std::int32_t>(histogram.begin(), histogram.begin() + kIICSHistogramYCC), yccExpected)
                << shape.name;
            // The pass adds to the counts it is given, so the start value of 5 is taken off the
            // saturation and hue entries, 1280 to 1963. Entries outside that range are left as
            // they are; the composition must not carry them into its result.
            for (int i = 1280; i < 1964; ++i)
                chroma[std::size_t(i)] -= 5;
            std::vector<std::int32_t> composed(kIICSHistogramZELT, 7);
            // Must run before the correction pass below overwrites the histogram. The composition
            // rearranges the plain counts: Cb 10 moves from 256 + 138 = 394 to 1034, and Cr 30
            // from 512 + 158 = 670 to 542. It also leaves the sums of levels 0 and 255 at 0.
            IICS_sYCbCrZELT_FromYcc(histogram.data(), chroma.data(), composed.data());
            EXPECT_EQ(composed, expected) << shape.name;
            for (int k = 0; k < 8; ++k) {
                EXPECT_EQ(info.octantRate[k], octants[k] * 100.0 / pixels) << shape.name << " octant " << k;
                EXPECT_EQ(info.sectorRate[k], sectors[k] * 100.0 / pixels) << shape.name << " sector " << k;
            }

            IICS_sYCbCr_to_sYCbCrZELT_HST(&info);
            EXPECT_EQ(histogram, expected) << shape.name;

            // The sRGB pass with channel figures in place of its histogram.
            std::vector<std::int32_t> statsCube(729, 3);
            long long statsShares[5] = {};
            _IICS_CHANNELSTATS stats;
            // This run gets its own cube, since a second pass over the first one would add every
            // pixel again; the first is put back after the call.
            info.cube = statsCube.data();
            info.shareCounts = statsShares;
            info.channelStats = &stats;
            IICS_sRGB_to_sRGB_HST(&info, 1, 1);
            info.cube = cube.data();
            info.shareCounts = nullptr;
            info.channelStats = nullptr;
            EXPECT_EQ(statsCube, expectedCube) << shape.name;
            EXPECT_EQ(std::vector<long long>(statsShares, statsShares + 5), std::vector<long long>(shareCounts, shareCounts + 5))
                << shape.name;
            EXPECT_EQ(stats.pixels, pixels) << shape.name;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(stats.sum[c], channelSums[c]) << shape.name << " channel " << c;
                EXPECT_EQ(stats.squares[c], channelSquares[c]) << shape.name << " channel " << c;
                EXPECT_EQ(stats.maxValue[c], channelMax[c]) << shape.name << " channel " << c;
                EXPECT_EQ(stats.minValue[c], channelMin[c]) << shape.name << " channel " << c;
            }

            // The YCbCr pass counting (Cb, Cr) pairs, and the counts made of them.
            std::vector<std::uint32_t> chromaPairs(kIICSChromaPairs, 0), pairChroma(kIICSHistogramZELT, 0);
            info.chromaPairs = chromaPairs.data();
            IICS_sYCbCr_to_sYCbCr_HST(&info, 1);
            info.chromaPairs = nullptr;
            EXPECT_EQ(std::vector<std::int32_t>(histogram.begin(), histogram.begin() + kIICSHistogramYCC), yccExpected)
                << shape.name;
            long long pairCounts[128] = {}, pairOctants[8] = {}, pairSectors[8] = {};
            // Each of the 128 counts carries its octant in the low three bits of the index and its
            // sector from bit 4 up: (-40, -10), octant 5 and sector 6, belongs at 6 * 16 + 5 =
            // 101. Summing over the other part gives each set alone.
            IICS_sYCbCr_CountPairs(chromaPairs.data(), pairCounts, pairChroma.data());
            // Counting also empties the pair table, which is why it can be handed to the next pass
            // below without being cleared.
            EXPECT_EQ(std::count(chromaPairs.begin(), chromaPairs.end(), 0u), kIICSChromaPairs) << shape.name;
            for (int k = 0; k < 128; ++k) {
                pairOctants[k & 7] += pairCounts[k];
                pairSectors[k >> 4] += pairCounts[k];
            }
            EXPECT_EQ(std::vector<long long>(pairOctants, pairOctants + 8), std::vector<long long>(octants, octants + 8))
                << shape.name;
            EXPECT_EQ(std::vector<long long>(pairSectors, pairSectors + 8), std::vector<long long>(sectors, sectors + 8))
                << shape.name;
            IICS_sYCbCrZELT_FromYcc(histogram.data(), pairChroma.data(), composed.data());
            EXPECT_EQ(composed, expected) << shape.name;

            // And with channel figures in place of the Cb and Cr histograms.
            _IICS_CHANNELSTATS yccStats;
            info.chromaPairs = chromaPairs.data();
            info.channelStats = &yccStats;
            IICS_sYCbCr_to_sYCbCr_HST(&info, 1);
            info.chromaPairs = nullptr;
            info.channelStats = nullptr;
            std::vector<std::int32_t> withoutChroma(yccExpected);
            // The Cb and Cr counts must come out as 0, not as left by the run before, while Y and
            // the per-level sums stay.
            std::fill(withoutChroma.begin() + 256, withoutChroma.begin() + 768, 0);
            EXPECT_EQ(std::vector<std::int32_t>(histogram.begin(), histogram.begin() + kIICSHistogramYCC), withoutChroma)
                << shape.name;
            EXPECT_EQ(yccStats.pixels, pixels) << shape.name;
            for (int c = 0; c < 3; ++c) {
                // The sums are of raw bytes, bias included, so a neutral Cb adds 128.
                EXPECT_EQ(yccStats.sum[c], channelSums[c]) << shape.name << " channel " << c;
                EXPECT_EQ(yccStats.squares[c], channelSquares[c]) << shape.name << " channel " << c;
                EXPECT_EQ(yccStats.maxValue[c], channelMax[c]) << shape.name << " channel " << c;
                EXPECT_EQ(yccStats.minValue[c], channelMin[c]) << shape.name << " channel " << c;
            }
            long long statsPairCounts[128] = {};
            std::vector<std::uint32_t> statsChroma(kIICSHistogramZELT, 0);
            IICS_sYCbCr_CountPairs(chromaPairs.data(), statsPairCounts, statsChroma.data());
            EXPECT_EQ(std::vector<long long>(statsPairCounts, statsPairCounts + 128),
                std::vector<long long>(pairCounts, pairCounts + 128))
                << shape.name;
            EXPECT_EQ(statsChroma, pairChroma) << shape.name;
        }
        // The switch outlives this test, so the vector rows are turned on again for whatever runs
        // next.
        iicsPasses::useColourPassVectorsForTest(true);
    }
}

} // namespace
