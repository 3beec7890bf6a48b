/*
 * Checks CIBCorrectionImage::DustEraser, which fills a circle from the pixels around it, against a
 * slow reference that sums the sampling square afresh for each pixel. The destination starts as a
 * copy of the source in the comparison, so a write outside the circle shows up as a difference.
 * Further tests cover the centre pixel, a uniform area, a circle shrunk to nothing and circles
 * that must be refused.
 */
#include "CIBCorrectionImage.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace retouchtest;

namespace {

// The eraser with every sampling square summed afresh in 64 bits.
void referenceDust(CIBImageRAW8_8& source, CIBImageRAW8_8& destination, int cx, int cy, int radius)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    int r = radius;
    // A circle may end exactly at the width or height, one past the last pixel, and is then shrunk
    // by one: x 34 with radius 6 in width 40 becomes radius 5 and ends at column 39.
    if (cx + radius == width || cy + radius == height)
        --r;
    const long long r2 = static_cast<long long>(r) * r;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            if (static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy > r2)
                continue;
            const double t = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            // The sampling square shrinks towards the rim so that it reaches about 2 pixels past
            // the circle: with r = 5 its half side is 7 at the centre and 2 at the rim.
            const int half = r - static_cast<int>(t + 0.5) + 2;
            long long sums[3] = {0, 0, 0};
            long long count = 0;
            for (int k = -half; k <= half; ++k)
                for (int i = -half; i <= half; ++i) {
                    const int x = cx + dx + i;
                    const int y = cy + dy + k;
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    // Pixels strictly inside the circle are left out of the mean, as they are the
                    // ones being replaced. A pixel at distance exactly r is both sampled and
                    // written.
                    if (static_cast<long long>(dx + i) * (dx + i) + static_cast<long long>(dy + k) * (dy + k) < r2)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += pixelAt(source, x, y)[c];
                    ++count;
                }
            // The weight of the old pixel grows from 0 at the centre to 1 at the rim, where the
            // pixel keeps its value. With r = 5 and distance 3 it is 0.36, so mean 20000 and pixel
            // 30000 give 23600.
            const double w = t * t / static_cast<double>(r2);
            for (int c = 0; c < 3; ++c) {
                // The mean is divided as integers, so its fraction is dropped before blending.
                const double mean = static_cast<double>(sums[c] / count);
                const double value = mean + (pixelAt(source, cx + dx, cy + dy)[c] - mean) * w;
                pixelAt(destination, cx + dx, cy + dy)[c] = static_cast<std::uint16_t>(std::min(65280.0, value));
            }
        }
}

struct DustRow {
    const char* name;
    int width, height, x, y, radius;
};

const DustRow kDustRows[] = {
    {"Middle", 40, 30, 20, 15, 6},
    {"TouchesRightEdge", 40, 30, 34, 15, 6},
    {"TouchesBottomEdge", 40, 30, 20, 25, 5},
    {"TouchesLeftAndTop", 40, 30, 7, 7, 7},
    {"RadiusOne", 12, 12, 5, 5, 1},
    {"FillsTheShorterSide", 31, 20, 15, 10, 10},
};

class DustEraser : public ::testing::TestWithParam<DustRow> {};

TEST_P(DustEraser, EqualsFreshRingSumsAndWritesOnlyTheCircle)
{
    const DustRow& row = GetParam();
    auto source = noisePicture(row.width, row.height, 17u + row.radius);
    auto destination = copyOf(*source);
    auto expected = copyOf(*source);
    referenceDust(*source, *expected, row.x, row.y, row.radius);
    CIBCircle circle{{row.x, row.y}, row.radius};
    CIBCorrectionImage::DustEraser(source.get(), destination.get(), &circle);
    EXPECT_EQ(differingPixels(*destination, *expected), 0);
}

INSTANTIATE_TEST_SUITE_P(Retouch, DustEraser, ::testing::ValuesIn(kDustRows),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DustEraserCentre, TakesThePlainMeanOfTheRing)
{
    auto source = noisePicture(30, 30, 4);
    auto destination = copyOf(*source);
    const int r = 5;
    // At the centre the old pixel has weight 0 and the half side is r + 2, so the result is the
    // truncated mean of this ring alone.
    long long sum = 0;
    long long count = 0;
    for (int y = 15 - r - 2; y <= 15 + r + 2; ++y)
        for (int x = 15 - r - 2; x <= 15 + r + 2; ++x)
            if ((x - 15) * (x - 15) + (y - 15) * (y - 15) >= r * r) {
                sum += pixelAt(*source, x, y)[1];
                ++count;
            }
    CIBCircle circle{{15, 15}, r};
    CIBCorrectionImage::DustEraser(source.get(), destination.get(), &circle);
    EXPECT_EQ(pixelAt(*destination, 15, 15)[1], sum / count);
}

TEST(DustEraserCentre, UniformAreaStaysUniform)
{
    auto source = uniformPicture(30, 30, {20000, 30000, 40000});
    auto destination = copyOf(*source);
    CIBCircle circle{{15, 15}, 9};
    CIBCorrectionImage::DustEraser(source.get(), destination.get(), &circle);
    EXPECT_TRUE(samePixels(*source, *destination));
}

TEST(DustEraserCentre, RadiusOneAtTheRightEdgeLeavesThePicture)
{
    auto source = noisePicture(10, 10, 8);
    auto destination = uniformPicture(10, 10, {0, 0, 0});
    // 9 + 1 equals the width, so the radius shrinks to 0 and nothing is erased; the black
    // destination must still receive the source.
    CIBCircle circle{{9, 5}, 1};
    CIBCorrectionImage::DustEraser(source.get(), destination.get(), &circle);
    EXPECT_TRUE(samePixels(*source, *destination));
}

struct BadCircleRow {
    const char* name;
    CIBCircle circle;
};

// A circle is refused once centre minus radius falls below 0 or centre plus radius exceeds the
// size: 2 - 3 = -1 and 8 + 3 = 11 fail for size 10, whereas a sum of exactly 10 is accepted.
const BadCircleRow kBadCircles[] = {
    {"RadiusZero", {{5, 5}, 0}},
    {"NegativeRadius", {{5, 5}, -2}},
    {"PastLeft", {{2, 5}, 3}},
    {"PastTop", {{5, 2}, 3}},
    {"PastRight", {{8, 5}, 3}},
    {"PastBottom", {{5, 9}, 2}},
    {"LargerThanPicture", {{6, 6}, 11}},
};

class DustEraserCircle : public ::testing::TestWithParam<BadCircleRow> {};

TEST_P(DustEraserCircle, OutsideThePictureIsKind3)
{
    auto picture = noisePicture(10, 10, 1);
    CIBCircle circle = GetParam().circle;
    EXPECT_EQ(kindOf([&] { CIBCorrectionImage::DustEraser(picture.get(), picture.get(), &circle); }), 3);
}

INSTANTIATE_TEST_SUITE_P(Retouch, DustEraserCircle, ::testing::ValuesIn(kBadCircles),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
