/*
 * Checks how faces and a level become an unsharp table, and how that table then sharpens a
 * picture. A builder fills in the radius, the amount, the offsets and a map of weights from 0 to
 * 255; the correction reads the table and writes from a source picture to a destination. The
 * expected pixels come from a slow reference that adds up each window afresh, and the plain and
 * the vector kernels are both held to it exactly. Further tests cover tables that are passed
 * through and tables that are refused with an error kind.
 */
#include "CIBFaceSharpness.h"
#include "CIBRetouchKernels_p.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace retouchtest;

namespace {

// A picture that only has a size: the builders read nothing else.
std::unique_ptr<CIBImageRAW8_8> sizeOnly(int width, int height)
{
    // The size is set without creating any pixel storage, so this picture must not reach code that
    // reads pixels, such as the correction.
    auto picture = std::make_unique<CIBImageRAW8_8>();
    picture->SetWidth(width);
    picture->SetHeight(height);
    return picture;
}

// Gives one quadrangle and level with the radius expected for them.
struct RadiusRow {
    const char* name;
    int width;      // quadrangle sides: half sizes are side / 2
    int height;
    CIBUSMTARGET target;
    int level;
    int radius;
};

// Sides 598 x 898 give an ellipse box of 599 x 899, about 600 x 900.
const RadiusRow kRadiusRows[] = {
    {"Box600x900Level1", 598, 898, kUsmTargetGentle, 1, 1},
    {"Box600x900Level10", 598, 898, kUsmTargetGentle, 10, 15},
    {"Box600x900Level5", 598, 898, kUsmTargetGentle, 5, 7},
    {"LevelTargetUsesTheLevel", 598, 898, kUsmTargetLevel, 4, 4},
    {"SmallFaceStaysAtOne", 40, 60, kUsmTargetGentle, 10, 1},
    {"LargeFaceStopsAt90", 4000, 6000, kUsmTargetGentle, 10, 90},
};

class UnsharpRadius : public ::testing::TestWithParam<RadiusRow> {};

// Builds a table for a single face and checks its radius. The amount stays 1.0 in all the rows, so
// the level shows in the radius alone: a box of about 600 x 900 gets 1 at level 1, 7 at level 5
// and 15 at level 10.
TEST_P(UnsharpRadius, OfOneQuadrangle)
{
    const RadiusRow& row = GetParam();
    // Ten extra pixels each way leave a margin of five round the quadrangle, which therefore lies
    // inside the picture.
    auto picture = sizeOnly(row.width + 10, row.height + 10);
    const CIBFacePosition face = uprightFace(5, 5, row.width, row.height);
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &face, row.target, row.level, table);
    EXPECT_TRUE(table.valid);
    EXPECT_EQ(table.radius, row.radius);
    EXPECT_DOUBLE_EQ(table.amount, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Retouch, UnsharpRadius, ::testing::ValuesIn(kRadiusRows),
    [](const auto& info) { return std::string(info.param.name); });

// Builds one table from two overlapping faces and one table from each face alone. Pixel by pixel
// the joint map must hold the larger of the two single weights, while the radius is simply that of
// the face handled last.
TEST(UnsharpFaces, MapKeepsTheLargestWeightAndTheLastRadius)
{
    auto picture = sizeOnly(200, 160);
    CIBFaceArray faces;
    faces.InsertAt(0, uprightFace(40, 40, 40, 40));
    faces.InsertAt(1, uprightFace(60, 50, 60, 60));
    UsmTable both;
    CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &faces, 10, both);
    ASSERT_TRUE(both.valid);
    // A table made from a face array has a map as large as the whole picture, so the same index
    // means the same pixel in all three maps.
    ASSERT_EQ(both.width, 200);
    ASSERT_EQ(both.map.GetSize(), 200 * 160);
    UsmTable tables[2];
    for (int i = 0; i < 2; ++i) {
        CIBFaceArray one;
        one.InsertAt(0, faces[i]);
        CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &one, 10, tables[i]);
    }
    EXPECT_EQ(both.radius, tables[1].radius);
    int covered = 0;
    for (int i = 0; i < 200 * 160; ++i) {
        ASSERT_EQ(both.map[i], std::max(tables[0].map[i], tables[1].map[i]));
        // Counts weighted pixels, because maps full of zeros would pass the comparison above as
        // well.
        covered += both.map[i] != 0;
    }
    EXPECT_GT(covered, 0);
}

TEST(UnsharpFaces, OnlyRejectedFacesGiveAValidEmptyMap)
{
    auto picture = sizeOnly(100, 100);
    CIBFaceArray faces;
    // The quadrangle would end at 130 in a picture 100 pixels wide, so the face is left out. The
    // table still counts as valid, but all of its 10,000 weights are 0.
    faces.InsertAt(0, uprightFace(90, 90, 40, 40));   // past the picture
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &faces, 3, table);
    EXPECT_TRUE(table.valid);
    EXPECT_EQ(std::count(table.map.GetData(), table.map.GetData() + table.map.GetSize(), 0), 100 * 100);
}

// An empty array is no error and only leaves the table not valid, whereas a level outside 1 to 10
// raises kind 3. The level is tried just above the range with the array and just below it with a
// single face.
TEST(UnsharpFaces, EmptyArrayMarksTheTableNotValidAndBadLevelIsKind3)
{
    auto picture = sizeOnly(100, 100);
    CIBFaceArray faces;
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &faces, 3, table);
    EXPECT_FALSE(table.valid);
    faces.InsertAt(0, uprightFace(10, 10, 40, 40));
    EXPECT_EQ(kindOf([&] { CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &faces, 11, table); }), 3);
    const CIBFacePosition face = uprightFace(10, 10, 40, 40);
    EXPECT_EQ(kindOf([&] { CIBFaceSharpness::CIBMakeUnSharpMask(picture.get(), &face, kUsmTargetGentle, 0, table); }),
        3);
}

// The correction with fresh window sums, for comparison.
void referenceSharpen(CIBImageRAW8_8& source, CIBImageRAW8_8& destination, const UsmTable& table)
{
    // Walks the part of the map that lies on the picture, derives an amount from the local texture
    // and moves each channel away from its window mean by that amount.
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const int r = table.radius;
    // A map may reach past the right or bottom edge, so the loops stop at the picture as well as
    // at the map.
    for (int y = table.yOffset; y < std::min(height, table.yOffset + table.height); ++y)
        for (int x = table.xOffset; x < std::min(width, table.xOffset + table.width); ++x) {
            const int m = table.map.GetData()[(y - table.yOffset) * table.width + x - table.xOffset];
            // Weight 0 leaves the destination as the caller filled it; the source is not copied
            // there.
            if (m == 0)
                continue;
            const std::uint16_t* p = pixelAt(source, x, y);
            // Texture is the sum of absolute differences, over three channels, between the pixel
            // and its grid neighbours one radius away. Neighbours outside the picture are skipped
            // and lower points.
            long long difference = 0;
            int points = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const int px = x + i * r;
                    const int py = y + j * r;
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        difference += std::abs(pixelAt(source, px, py)[c] - p[c]);
                    ++points;
                }
            // The centre counts as a point but adds no difference, hence points - 1. With all nine
            // points the threshold is 8 * 11520 = 92160, so a difference of 46080 halves the
            // amount. At least one neighbour must lie in the picture, or the threshold would be 0
            // and the division below undefined.
            const long long threshold = (points - 1) * 11520LL;
            const double amount = difference <= threshold ? table.amount * difference / threshold : table.amount;
            for (int c = 0; c < 3; ++c) {
                long long sum = 0;
                long long count = 0;
                // The window is cut at the picture's edges and count shrinks with it, so the mean
                // covers real pixels only.
                for (int j = std::max(0, y - r); j <= std::min(height - 1, y + r); ++j)
                    for (int i = std::max(0, x - r); i <= std::min(width - 1, x + r); ++i) {
                        sum += pixelAt(source, i, j)[c];
                        ++count;
                    }
                const double value = p[c];
                // The mean is cut to a whole number before it is subtracted, and 0.5 rounds the
                // result. With value 30000, mean 29000, amount 1 and weight 255 this gives
                // 31000.5, stored as 31000. Exact equality with the correction depends on keeping
                // these steps.
                const double out = (value - static_cast<double>(sum / count)) * (amount * m / 255) + value + 0.5;
                // Results are held between 0 and 65280, which is 255 * 256.
                pixelAt(destination, x, y)[c] = static_cast<std::uint16_t>(out < 1 ? 0 : out > 65280 ? 65280 : out);
            }
        }
}

struct CorrectRow {
    const char* name;
    int radius;
    int x, y, width, height;   // the map on the picture
};

// The picture is 40 x 26. The first map stays more than its radius away from all edges, the second
// starts in the corner where windows are cut, the third ends at column 41, and radius 15 needs a
// window of 31 rows where only 26 exist.
const CorrectRow kCorrectRows[] = {
    {"InsideRadius2", 2, 5, 4, 20, 15},
    {"ReachesTheCornerRadius4", 4, 0, 0, 25, 18},
    {"OneColumnPastTheRightRadius3", 3, 20, 10, 21, 10},
    {"WindowTallerThanPicture", 15, 2, 2, 10, 10},
};

class UnsharpCorrection : public ::testing::TestWithParam<CorrectRow> {};

TEST_P(UnsharpCorrection, CarriedSumsEqualFreshSums)
{
    const CorrectRow& row = GetParam();
    // The remainder by 65281 keeps each channel within 0 to 65280.
    auto source = makePicture(40, 26, [](int x, int y) {
        return Rgb{(x * 9973 + y * 7919) % 65281, (x * x * 131 + y * 17) % 65281, ((x ^ y) * 2113) % 65281};
    });
    UsmTable table;
    table.valid = true;
    table.amount = 1.0;
    table.radius = row.radius;
    table.xOffset = row.x;
    table.yOffset = row.y;
    table.width = row.width;
    table.height = row.height;
    table.map.Create(row.width * row.height);
    // Every seventh weight is 0, beginning with index 0. The last check of this test relies on
    // that, since it looks at the map's first pixel.
    for (int i = 0; i < row.width * row.height; ++i)
        table.map[i] = static_cast<unsigned char>(i % 7 == 0 ? 0 : (i * 37) % 256);
    auto expected = copyOf(*source);
    referenceSharpen(*source, *expected, table);
    auto destination = copyOf(*source);
    CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), destination.get(), &table);
    EXPECT_EQ(differingPixels(*destination, *expected), 0);
    // Weight-0 pixels keep the destination's own content.
    auto marked = uniformPicture(40, 26, {3, 3, 3});
    CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), marked.get(), &table);
    EXPECT_EQ(pixelAt(*marked, row.x, row.y)[0], 3);
}

INSTANTIATE_TEST_SUITE_P(Retouch, UnsharpCorrection, ::testing::ValuesIn(kCorrectRows),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Both paths against the fresh sums; weight-0 pixels keep the destination's
// own content.
template <typename Picture>
void faceSharpnessPathsMatchTheReference(const Picture& source, UsmTable& table, int width, int height,
                                         const std::string& what)
{
    // The start colour is the same for the reference and for both paths, so a path that wrote to a
    // weight-0 pixel would show up as a difference.
    auto expected = uniformPicture(width, height, {3, 5, 7});
    referenceSharpen(*source, *expected, table);
    for (bool vector : {false, true}) {
        // The switch is process-wide state, so it is set before each run and put back to the
        // vector kernels after the loop for the tests that follow.
        CIBRetouch::useVectorKernelsForTest(vector);
        auto destination = uniformPicture(width, height, {3, 5, 7});
        CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), destination.get(), &table);
        EXPECT_EQ(differingPixels(*destination, *expected), 0) << what << (vector ? " vector" : " plain");
    }
    CIBRetouch::useVectorKernelsForTest(true);
}

} // namespace

// The vector texture sums and four-pixel sharpening against the fresh sums,
// on random sizes, radii, maps and amounts (the largest clamps at both ends),
// with and without the vector kernels. Every other picture is faint noise:
// its texture sums stay under the threshold, so each one scales the amount.
TEST(UnsharpCorrectionPaths, BothPathsEqualFreshSumsOnRandomSizes)
{
    // A small generator with a fixed seed repeats the same twelve rounds on each run. The low
    // eight bits are dropped because they repeat after short periods in a generator of this form.
    std::uint32_t seed = 53;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int round = 0; round < 12; ++round) {
        const int width = 3 + next(70), height = 3 + next(30);
        const bool faint = round % 2 == 1;
        // Faint values lie between 30000 and 31499, so a neighbour differs by at most 3 * 1499 =
        // 4497 over three channels, well below the 11520 it adds to the threshold.
        const auto level = [&] { return faint ? 30000 + next(1500) : next(65281); };
        auto source = makePicture(width, height, [&](int, int) { return Rgb{level(), level(), level()}; });
        UsmTable table;
        table.valid = true;
        // Odd rounds are the faint ones, so they get 0.35 and 40000. Even rounds use 1.0 and 2.5
        // on the full range of values.
        const double amounts[] = {1.0, 0.35, 2.5, 40000.0};
        table.amount = amounts[round % 4];
        // The radius is at most half the shorter side, so each pixel has a grid neighbour inside
        // the picture and the reference never divides by a zero threshold.
        table.radius = 1 + next(std::max(1, std::min(width, height) / 2));
        table.xOffset = next(width);
        table.yOffset = next(height);
        // The width and height are drawn from what is left after the offset, so the map has at
        // least one pixel and ends within the picture.
        table.width = 1 + next(width - table.xOffset);
        table.height = 1 + next(height - table.yOffset);
        table.map.Create(table.width * table.height);
        for (int i = 0; i < table.width * table.height; ++i)
            table.map[i] = static_cast<unsigned char>(next(5) == 0 ? 0 : next(256));
        faceSharpnessPathsMatchTheReference(source, table, width, height,
                                            std::to_string(width) + " x " + std::to_string(height) + " radius "
                                                + std::to_string(table.radius));
    }
}

// Weighted blocks side by side: one a window's width after another (their
// sums are shared), one far off and reaching rows the others do not (its own
// sums), and one touching the right edge.
TEST(UnsharpCorrectionPaths, BlocksSideBySideEqualFreshSums)
{
    constexpr int width = 220, height = 60, radius = 3;
    auto source = makePicture(width, height, [](int x, int y) {
        return Rgb{(x * 7919 + y * 104729) % 65281, (x * x * 31 + y * 997) % 65281, ((x + 3 * y) * 4099) % 65281};
    });
    struct Block {
        int x0, x1, y0, y1;
        unsigned char weight;
    };
    // With radius 3 the first block's windows end at column 32 and the second's begin at 33. The
    // third block's windows are cut at the top and the bottom, and the fourth ends at the last
    // column, 219.
    const Block blocks[] = {{10, 30, 10, 40, 200}, {36, 50, 12, 38, 255}, {120, 140, 2, 58, 90}, {205, 220, 20, 30, 7}};
    UsmTable table;
    table.valid = true;
    table.amount = 1.0;
    table.radius = radius;
    table.width = width;
    table.height = height;
    table.map.Create(width * height);
    // The whole map is zeroed first, as only the blocks are written afterwards.
    for (int i = 0; i < width * height; ++i)
        table.map[i] = 0;
    for (const Block& block : blocks)
        for (int y = block.y0; y < block.y1; ++y)
            for (int x = block.x0; x < block.x1; ++x)
                table.map[y * width + x] = block.weight;
    faceSharpnessPathsMatchTheReference(source, table, width, height, "blocks");
}

// In a flat area the window mean equals the pixel, so there is nothing to amplify and the rounding
// gives back the same value.
TEST(UnsharpCorrectionTable, FlatAreaIsLeftAsItIs)
{
    auto source = uniformPicture(60, 60, {30000, 20000, 10000});
    const CIBFacePosition face = uprightFace(15, 15, 30, 30);
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(source.get(), &face, kUsmTargetGentle, 10, table);
    auto destination = copyOf(*source);
    CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), destination.get(), &table);
    EXPECT_TRUE(samePixels(*source, *destination));
}

TEST(UnsharpCorrectionTable, FaceAtTheLeftAndTopEdgeIsSharpenedWhereItShows)
{
    auto source = noisePicture(80, 80, 21);
    const CIBFacePosition face = uprightFace(0, 0, 30, 30);
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(source.get(), &face, kUsmTargetGentle, 5, table);
    ASSERT_TRUE(table.valid);
    EXPECT_EQ(table.xOffset, 0);
    EXPECT_EQ(table.yOffset, 0);
    auto destination = copyOf(*source);
    // Kind 0 means that no error was raised, so a face touching the edges is accepted.
    EXPECT_EQ(kindOf([&] { CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), destination.get(), &table); }),
        0);
    EXPECT_GT(differingPixels(*source, *destination), 100);
    // The cut map carries the same weights as the same face further in.
    const CIBFacePosition inner = uprightFace(30, 30, 30, 30);
    UsmTable whole;
    CIBFaceSharpness::CIBMakeUnSharpMask(source.get(), &inner, kUsmTargetGentle, 5, whole);
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x) {
            // Maps a pixel round the first face's centre, 15, to the same place round the
            // second's, 45, and then into that map by taking off its offset. Column 0 becomes 30 -
            // whole.xOffset. No offset of the first table is needed, as it was checked to be 0.
            const int wx = x - 15 + 45 - whole.xOffset;
            const int wy = y - 15 + 45 - whole.yOffset;
            ASSERT_EQ(table.map[y * table.width + x], whole.map[wy * whole.width + wx]) << x << "," << y;
        }
}

// Names a change that is made to a good table and the error kind it must lead to.
struct BadTableRow {
    const char* name;
    void (*spoil)(UsmTable&);
    int kind;     // 0: passed through without error
};

// The map is 10 wide on a picture of 30, so offset 22 ends at 32 and is refused, while one column
// too many is accepted elsewhere in these tests. Radius 40 is no error, but no pixel has a grid
// neighbour that far away.
const BadTableRow kBadTables[] = {
    {"NotValidPassesThrough", [](UsmTable& t) { t.valid = false; }, 0},
    {"ZeroAmountPassesThrough", [](UsmTable& t) { t.amount = 0; }, 0},
    {"NegativeOffset", [](UsmTable& t) { t.xOffset = -1; }, 3},
    {"TwoColumnsPastTheRight", [](UsmTable& t) { t.xOffset = 22; }, 3},
    {"TwoRowsPastTheBottom", [](UsmTable& t) { t.yOffset = 22; }, 3},
    {"NoGridPointBesideThePixelPassesThrough", [](UsmTable& t) { t.radius = 40; }, 0},
};

class UnsharpTableFit : public ::testing::TestWithParam<BadTableRow> {};

TEST_P(UnsharpTableFit, KindAndPicture)
{
    auto source = noisePicture(30, 30, 5);
    UsmTable table;
    table.valid = true;
    table.amount = 1;
    table.radius = 2;
    table.width = 10;
    table.height = 10;
    table.map.Create(100);
    std::fill(table.map.GetData(), table.map.GetData() + 100, 255);
    GetParam().spoil(table);
    // The destination starts black, so equality with the source proves that passing through copies
    // the whole picture. This differs from a table in use, which leaves weight-0 pixels alone.
    auto destination = uniformPicture(30, 30, {0, 0, 0});
    EXPECT_EQ(kindOf([&] { CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), destination.get(), &table); }),
        GetParam().kind);
    if (GetParam().kind == 0)
        EXPECT_TRUE(samePixels(*source, *destination));
}

INSTANTIATE_TEST_SUITE_P(Retouch, UnsharpTableFit, ::testing::ValuesIn(kBadTables),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
