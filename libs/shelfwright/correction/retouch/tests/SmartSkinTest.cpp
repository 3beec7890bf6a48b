/*
 * Tests skin smoothing from its parts up to whole faces: the bounds indexed by saturation, the
 * skin terms of a pixel, the centre of a face, the face mask and the finished picture. SetFaceMask
 * uses a CFaceColorAverage model to weight pixels, and SmartSkin moves the weighted ones toward a
 * mix of local mean and predicted colour. referenceSmooth repeats that last step the slow way and
 * must agree pixel for pixel. The mask is cleared before SetFaceMask runs, since bytes already set
 * can matter.
 */
#include "CIBSmartSkin.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace retouchtest;

namespace {

// Lower and upper limit of the turned hue at one saturation. The pixel 220, 170, 140 has
// saturation 92 and turned hue 202, inside the limits of the rows for both 64 and 96.
struct TellingRow {
    int saturation;
    int min;
    int max;
};

const TellingRow kTellingRows[] = {
    {0, 81, 240}, {16, 91, 248}, {23, 94, 251}, {32, 97, 246}, {64, 127, 230}, {96, 147, 228},
    {128, 153, 232}, {160, 179, 233}, {192, 182, 232}, {224, 174, 227}, {255, 169, 225},
};

TEST(SkinBounds, PassThroughEveryTellingRowAndTheMinimumsPeak)
{
    for (const TellingRow& row : kTellingRows) {
        EXPECT_EQ(g_SkinHSTable_Min[row.saturation], row.min) << row.saturation;
        EXPECT_EQ(g_SkinHSTable_Max[row.saturation], row.max) << row.saturation;
    }
    // The minimum does not run straight from 179 at 160 to 182 at 192 but peaks between them, so
    // interpolating these rows alone would miss it.
    EXPECT_EQ(g_SkinHSTable_Min[185], 183);
    EXPECT_EQ(*std::max_element(g_SkinHSTable_Min.begin(), g_SkinHSTable_Min.end()), 183);
    EXPECT_EQ(*std::max_element(g_SkinHSTable_Max.begin(), g_SkinHSTable_Max.end()), 251);
}

TEST(SkinBounds, StraightBetweenRowsRoundedToNearest)
{
    EXPECT_EQ(g_SkinHSTable_Min[8], 86);     // halfway 81 .. 91
    EXPECT_EQ(g_SkinHSTable_Max[48], 238);   // halfway 246 .. 230
    EXPECT_EQ(g_SkinHSTable_Min[112], 150);  // halfway 147 .. 153
    EXPECT_EQ(g_SkinHSTable_Max[240], 226);  // 227 - 2 x 16 / 31 = 225.97
    for (int s = 0; s < 256; ++s)
        EXPECT_LT(g_SkinHSTable_Min[s], g_SkinHSTable_Max[s]) << s;
}

// Saturation is the channel spread over the largest channel, scaled to 255; the turned hue is the
// usual hue in degrees plus 180, wrapped at 360. For 220, 170, 140 this gives 80 x 255 / 220 = 92
// and 60 x 30 / 80 + 180 = 202, both truncated. Blue's hue of 240 wraps to 60, below its minimum
// of 169. The dark row's 204 is within bounds, so it is the largest channel, 50, that rules it
// out.
struct TermsRow {
    const char* name;
    int r, g, b;
    int saturation, turnedHue;
    bool skin;
};

const TermsRow kTermsRows[] = {
    {"WarmSkin", 220, 170, 140, 92, 202, true},
    {"MidGreyFallsInsideTheBounds", 120, 120, 120, 0, 180, true},
    {"PureBlue", 0, 0, 200, 255, 60, false},
    {"DarkSkinBelowValue56", 50, 38, 30, 102, 204, false},
};

class SkinTerms : public ::testing::TestWithParam<TermsRow> {};

TEST_P(SkinTerms, OfOnePixel)
{
    const TermsRow& row = GetParam();
    const CIBSkinTerms terms = CIBSkinTermsOf(row.r, row.g, row.b);
    EXPECT_EQ(terms.saturation, row.saturation);
    EXPECT_EQ(terms.turnedHue, row.turnedHue);
    EXPECT_EQ(terms.skin, row.skin);
}

INSTANTIATE_TEST_SUITE_P(Retouch, SkinTerms, ::testing::ValuesIn(kTermsRows),
    [](const auto& info) { return std::string(info.param.name); });

struct CentreRow {
    const char* name;
    CIBPoint corners[4];
    CIBPoint centre;
};

// Each axis is (min + max) / 2 in integers: Skewed spans x 0 to 31, giving 15, and y 0 to 60,
// giving 30. From -5 to 0 the division gives -2, where rounding down would give -3.
const CentreRow kCentreRows[] = {
    {"Upright", {{10, 20}, {50, 20}, {10, 80}, {50, 80}}, {30, 50}},
    {"OddSpanTruncates", {{0, 0}, {5, 0}, {0, 3}, {5, 3}}, {2, 1}},
    {"TurnedUsesTheBoundingBox", {{50, 10}, {90, 50}, {10, 50}, {50, 90}}, {50, 50}},
    {"Skewed", {{0, 0}, {30, 10}, {5, 40}, {31, 60}}, {15, 30}},
    {"NegativeTruncatesTowardZero", {{-5, -5}, {0, -5}, {-5, 0}, {0, 0}}, {-2, -2}},
};

class QuadrangleCentre : public ::testing::TestWithParam<CentreRow> {};

TEST_P(QuadrangleCentre, IsTheMiddleOfTheCornersBoundingBox)
{
    CIBQuadrangle q;
    std::copy(GetParam().corners, GetParam().corners + 4, q.corners);
    EXPECT_EQ(q.GetCenter(), GetParam().centre);
}

INSTANTIATE_TEST_SUITE_P(Retouch, QuadrangleCentre, ::testing::ValuesIn(kCentreRows),
    [](const auto& info) { return std::string(info.param.name); });

// A textured skin-coloured oval on a blue-green background.
std::unique_ptr<CIBImageRAW8_8> skinPicture(int width, int height, int cx, int cy, int rx, int ry, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-12, 12);
    return makePicture(width, height, [&](int x, int y) {
        const double dx = double(x - cx) / rx;
        const double dy = double(y - cy) / ry;
        // Drawn before the branch, so the grain sequence does not depend on the oval. Levels stay
        // between 28 and 227 and fit 16 bits after the factor 256.
        const int n = grain(random);
        if (dx * dx + dy * dy <= 1)
            return Rgb{(215 + n) * 256, (168 + n) * 256, (138 + n / 2) * 256};
        return Rgb{(40 + n) * 256, (110 + n) * 256, (120 + n) * 256};
    });
}

// The smoothing of one face with fresh window sums over the mask SetFaceMask
// builds.
void referenceSmooth(CIBImageRAW8_8& source, CIBImageRAW8_8& destination, const CIBFacePosition& face, int level)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    CIBImageY8 mask;
    mask.Create(width, height);
    mask.Clear();
    CIBFacePosition copy = face;
    const CFaceColorAverage model(&source, &copy);
    SetFaceMask(&source, &face, &model, mask, false);
    // Indexed by level - 1, so the level must be 1 to 10. At the full weight of 255 a pixel goes
    // about 28 percent of the way at level 1 (255 / 900) and 67 percent at level 10 (255 / 380).
    static const int divs[10] = {900, 800, 700, 650, 600, 550, 500, 460, 420, 380};
    const double dxa = face.corners[1].x - face.corners[0].x;
    const double dya = face.corners[1].y - face.corners[0].y;
    const double dxb = face.corners[2].x - face.corners[0].x;
    const double dyb = face.corners[2].y - face.corners[0].y;
    const int a = static_cast<int>(std::sqrt(dxa * dxa + dya * dya));
    const int b = static_cast<int>(std::sqrt(dxb * dxb + dyb * dyb));
    const CIBPoint c = face.GetCenter();
    // The scan goes this far from the centre each way, well past the face: sides of 40 and 48 give
    // a square of 96 x 96 before clipping.
    const int reach = std::max(a, b);
    // The window is 2k + 1 pixels wide: a = 40 gives 0, raised to 1, so 3 x 3; a = 140 gives 2, so
    // 5 x 5.
    const int k = std::max(1, a / 48);
    const CFaceColorAverage::Quantity channels[3] = {CFaceColorAverage::kRed, CFaceColorAverage::kGreen,
        CFaceColorAverage::kBlue};
    for (int y = std::max(0, c.y - reach); y < std::min(height, c.y + reach); ++y)
        for (int x = std::max(0, c.x - reach); x < std::min(width, c.x + reach); ++x) {
            const int m = mask.PictureRow(y)[x];
            if (m == 0)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0;
                int count = 0;
                // Clipping shrinks the window at the borders, so the divisor is the number of
                // pixels counted: 4, not 9, in a picture corner with k = 1. Reading only from
                // source keeps smoothed pixels out of later means.
                for (int j = std::max(0, y - k); j <= std::min(y + k, height - 1); ++j)
                    for (int i = std::max(0, x - k); i <= std::min(x + k, width - 1); ++i) {
                        sum += pixelAt(source, i, j)[ch] / 256.0;
                        ++count;
                    }
                const double mean = sum / count;
                const int target = model.PredictLevel(channels[ch], x, y);
                // With original 200, mean 210, target 220 and m = 255 at level 1, blended is 213.5
                // and moved is 200 + 13.5 x 255 / 900 = 203.825, stored as 52179 after truncation.
                const double blended = (mean * 65 + target * 35) / 100;
                const double original = pixelAt(source, x, y)[ch] / 256.0;
                const double moved = (blended - original) * m / divs[level - 1] + original;
                const double stored = moved * 256;
                pixelAt(destination, x, y)[ch] =
                    static_cast<std::uint16_t>(stored < 1 ? 0 : stored > 65280 ? 65280 : static_cast<int>(stored));
                // A pixel moves at most 255 / divisor of the way.
                ASSERT_LE(std::fabs(moved - original), std::fabs(blended - original) * 255 / divs[level - 1] + 1e-9);
            }
        }
}

struct SkinRow {
    const char* name;
    int width, height;
    CIBFacePosition face;
    int level;
};

// Covers both ends of the level range, a face ending exactly at the right edge, and one wide
// enough for the 5 x 5 window.
const SkinRow kSkinRows[] = {
    {"MiddleLevel1", 120, 100, uprightFace(40, 30, 40, 48), 1},
    {"MiddleLevel10", 120, 100, uprightFace(40, 30, 40, 48), 10},
    {"AtTheRightBorder", 100, 100, uprightFace(70, 30, 30, 40), 6},
    {"LargeWindow", 260, 220, uprightFace(60, 40, 140, 150), 4},
};

class SmartSkinFace : public ::testing::TestWithParam<SkinRow> {};

TEST_P(SmartSkinFace, EqualsFreshWindowMeansAndLeavesUnmaskedPixels)
{
    const SkinRow& row = GetParam();
    const CIBPoint c = row.face.GetCenter();
    auto source = skinPicture(row.width, row.height, c.x, c.y, 22 * row.face.corners[1].x / 100 + 15,
        (row.face.corners[2].y - row.face.corners[0].y) * 6 / 10, 5);
    auto expected = copyOf(*source);
    referenceSmooth(*source, *expected, row.face, row.level);
    auto destination = copyOf(*source);
    auto work = copyOf(*source);
    CIBSmartSkin::SmartSkin(work.get(), destination.get(), &row.face, row.level);
    // Both pictures began as copies of the source, so pixels without mask weight must still hold
    // source values. The next check fails if the smoothing did nothing.
    EXPECT_EQ(differingPixels(*destination, *expected), 0);
    EXPECT_GT(differingPixels(*destination, *source), 50);
    EXPECT_EQ(pixelAt(*destination, 0, 0)[0], pixelAt(*source, 0, 0)[0]);
}

INSTANTIATE_TEST_SUITE_P(Retouch, SmartSkinFace, ::testing::ValuesIn(kSkinRows),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmartSkinFaces, EachFaceStartsFromTheResultOfTheOnesBefore)
{
    auto source = skinPicture(160, 100, 70, 50, 45, 40, 9);
    CIBFaceArray faces;
    faces.InsertAt(0, uprightFace(40, 20, 40, 50));
    // The faces overlap in x 60 to 80 and y 25 to 70, where a second face read from the original
    // source would give other pixels.
    faces.InsertAt(1, uprightFace(60, 25, 40, 50));
    auto work = copyOf(*source);
    auto together = copyOf(*source);
    CIBSmartSkin::SmartSkin(work.get(), together.get(), &faces, 7);

    auto stepSource = copyOf(*source);
    auto step = copyOf(*source);
    CIBSmartSkin::SmartSkin(stepSource.get(), step.get(), &faces[0], 7);
    auto second = copyOf(*step);
    CIBSmartSkin::SmartSkin(step.get(), second.get(), &faces[1], 7);
    EXPECT_TRUE(samePixels(*together, *second));
}

TEST(SmartSkinFaces, EmptyArrayLeavesTheSourceAndBadLevelIsKind3)
{
    auto source = skinPicture(60, 60, 30, 30, 15, 18, 2);
    // Black at first, so equality with the source shows that an empty array still copies the
    // picture.
    auto destination = uniformPicture(60, 60, {0, 0, 0});
    CIBFaceArray faces;
    EXPECT_EQ(kindOf([&] { CIBSmartSkin::SmartSkin(source.get(), destination.get(), &faces, 5); }), 0);
    EXPECT_TRUE(samePixels(*source, *destination));
    faces.InsertAt(0, uprightFace(15, 10, 30, 40));
    EXPECT_EQ(kindOf([&] { CIBSmartSkin::SmartSkin(source.get(), destination.get(), &faces, 0); }), 3);
    EXPECT_EQ(kindOf([&] { CIBSmartSkin::SmartSkin(source.get(), destination.get(), &faces, 11); }), 3);
    EXPECT_EQ(kindOf([&] { CIBSmartSkin::SmartSkin(source.get(), destination.get(), &faces[0], 0); }), 3);
    // The face runs to 70 in a picture of 60. Passed singly this is an error, whereas in an array
    // such a face is skipped.
    const CIBFacePosition outside = uprightFace(40, 40, 30, 30);
    EXPECT_EQ(kindOf([&] { CIBSmartSkin::SmartSkin(source.get(), destination.get(), &outside, 5); }), 3);
}

TEST(SmartSkinFaces, InvalidAndTinyFacesAreSkippedTheOthersSmoothed)
{
    auto source = skinPicture(100, 80, 50, 40, 22, 26, 3);
    CIBFaceArray faces;
    faces.InsertAt(0, uprightFace(80, 70, 40, 40));    // past the picture
    faces.InsertAt(1, uprightFace(5, 5, 1, 1));        // spans less than 2 both ways
    faces.InsertAt(2, uprightFace(30, 15, 40, 50));
    auto work = copyOf(*source);
    auto destination = copyOf(*source);
    CIBSmartSkin::SmartSkin(work.get(), destination.get(), &faces, 8);
    auto single = copyOf(*source);
    auto singleWork = copyOf(*source);
    // The third face alone must give the same picture, so the skipped ones neither wrote pixels
    // nor stopped the run.
    CIBSmartSkin::SmartSkin(singleWork.get(), single.get(), &faces[2], 8);
    EXPECT_TRUE(samePixels(*destination, *single));
    EXPECT_GT(differingPixels(*destination, *source), 50);
}

TEST(SmartSkinMask, FaceWithoutSkinNearItsCentreWeightsOnlyItsSeeds)
{
    // Skin everywhere except the square the colour model samples.
    auto source = makePicture(100, 100, [](int x, int y) {
        if (x >= 20 && x < 80 && y >= 20 && y < 80)
            return Rgb{40 * 256, 110 * 256, 200 * 256};
        return Rgb{215 * 256, 168 * 256, 138 * 256};
    });
    CIBFacePosition face = uprightFace(20, 20, 60, 60);
    const CFaceColorAverage model(source.get(), &face);
    for (const auto& m : model.models) {
        EXPECT_EQ(m.baseLR, 0);
        EXPECT_EQ(m.slopeTB, 0);
    }
    CIBImageY8 mask;
    mask.Create(100, 100);
    mask.Clear();
    SetFaceMask(source.get(), &face, &model, mask, false);
    // The seeds are the middles of the four sides and four points in row 42. The bluish square
    // covers 20 to 79, so 20 is just inside it and 80 just past it.
    const CIBPoint seeds[] = {{50, 20}, {20, 50}, {80, 50}, {50, 80}, {42, 42}, {35, 42}, {57, 42}, {65, 42}};
    int weighted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (mask.PictureRow(y)[x] != 0) {
                ++weighted;
                EXPECT_TRUE(std::any_of(std::begin(seeds), std::end(seeds),
                    [&](const CIBPoint& s) { return s.x == x && s.y == y; }))
                    << x << "," << y;
            }
    // Of the seeds only (80, 50) and (50, 80) are skin-coloured.
    EXPECT_EQ(weighted, 2);
}

TEST(SmartSkinMask, SquareOneColumnWideIsSkipped)
{
    // The picture is skin-coloured, so the empty mask is due to the face spanning one column, not
    // to its colour.
    auto source = uniformPicture(1, 40, {215 * 256, 168 * 256, 138 * 256});
    CIBFacePosition face;
    face.corners[0] = {0, 10};
    face.corners[1] = {1, 10};
    face.corners[2] = {0, 30};
    face.corners[3] = {1, 30};
    const CFaceColorAverage model(source.get(), &face);
    CIBImageY8 mask;
    mask.Create(1, 40);
    mask.Clear();
    EXPECT_EQ(kindOf([&] { SetFaceMask(source.get(), &face, &model, mask, false); }), 0);
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(mask.PictureRow(y)[0], 0);
}

TEST(SmartSkinMask, FillOnlyFillsTheBytesStillZero)
{
    auto source = skinPicture(100, 100, 50, 50, 24, 30, 4);
    CIBFacePosition face = uprightFace(25, 20, 50, 60);
    const CFaceColorAverage model(source.get(), &face);
    CIBImageY8 mask;
    mask.Create(100, 100);
    mask.Clear();
    // This byte at the face's centre was set beforehand and must survive when the last argument is
    // true, while (50, 45), still zero, is filled.
    mask.PictureRow(50)[50] = 7;
    SetFaceMask(source.get(), &face, &model, mask, true);
    EXPECT_EQ(mask.PictureRow(50)[50], 7);
    EXPECT_GT(mask.PictureRow(45)[50], 200);
}

} // namespace
