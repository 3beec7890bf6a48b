// Automatic red-eye detection: the bi-level marks, the contour candidates,
// the feature checks with their near-duplicate pass, the pair features and
// the pairing, and the automatic correction's levels.

#include "CIBImagesRAW8_0.h"
#include "IBMemory.h"
#include "CIBQuadrangle.h"
#include "CIBRedEyeCorrectAuto.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

using Painter = std::function<Rgb(int x, int y)>;

void paintRgb(CIBImagesRAW8_0& image, int width, int height, const Painter& painter)
{
    image.Create(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.PictureRow(y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = painter(x, y);
            // The channels are cast without clamping, so a painter must stay in 0..255; larger
            // values would wrap.
            row[3 * x] = std::uint8_t(c.r);
            row[3 * x + 1] = std::uint8_t(c.g);
            row[3 * x + 2] = std::uint8_t(c.b);
        }
    }
}

// A bi-level picture from rows of '#' (255) and '.' (0).
void paintMarks(CIBRedEyeBiLevel& image, const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and none shorter than it.
    image.Create(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[0].size()); ++x)
            image.PictureRow(y)[x] = rows[std::size_t(y)][std::size_t(x)] == '#' ? 255 : 0;
}

// Draws without a bounds check: the block must lie wholly inside the picture. Its right and bottom
// edges are exclusive, like those of the rectangles the tests compare with.
void fillBlock(CIBRedEyeBiLevel& image, int left, int top, int w, int h)
{
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            image.PictureRow(y)[x] = 255;
}

// Takes the count from the judged function rather than from the list, because that count says how
// many leading entries are valid.
std::vector<CIBRect> rectsOf(CIBRectList& list, int count)
{
    std::vector<CIBRect> out;
    for (int i = 0; i < count; ++i)
        out.push_back(list[i]);
    return out;
}

bool sameRect(const CIBRect& a, const CIBRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Empties the list first, so a test can refill it after a run has dropped its candidates.
void setList(CIBRectList& list, const std::vector<CIBRect>& rects)
{
    list.RemoveAll();
    for (const CIBRect& r : rects)
        list.InsertAt(list.GetCount(), r);
}

// --- pixel measures ---------------------------------------------------------

struct PixelRow {
    const char* name;
    Rgb colour;
    int hue, satPercent, luma;
};

class RedEyePixelMeasure : public ::testing::TestWithParam<PixelRow> { };

TEST_P(RedEyePixelMeasure, HueSaturationAndLuma)
{
    const PixelRow& row = GetParam();
    const CIBRedEyePixel px = CIBRedEyeMeasurePixel(row.colour.r, row.colour.g, row.colour.b);
    EXPECT_EQ(px.hue, row.hue);
    EXPECT_EQ(px.satPercent, row.satPercent);
    EXPECT_EQ(px.luma, row.luma);
}

// Luma is cut, not rounded: green gives 0.587 * 255 = 149.7 and so 149. For the magenta row the
// hue is 60 * (0 - 128) / 255, about -30, which wraps to 330. Grey has no hue of its own and
// reports 0, the same as pure red; the red-hue check below depends on that.
INSTANTIATE_TEST_SUITE_P(Pixels, RedEyePixelMeasure,
    ::testing::Values(PixelRow { "grey_is_hue_0", { 128, 128, 128 }, 0, 0, 128 },
        PixelRow { "black", { 0, 0, 0 }, 0, 0, 0 }, PixelRow { "pure_red", { 255, 0, 0 }, 0, 100, 76 },
        PixelRow { "magenta_side_330", { 255, 0, 128 }, 330, 100, 90 },
        PixelRow { "green", { 0, 255, 0 }, 120, 100, 149 }, PixelRow { "blue", { 0, 0, 255 }, 240, 100, 29 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- bi-level conversion ----------------------------------------------------

struct BiLevelRow {
    const char* name;
    int centreGreen; // the red pixel's green; its neighbours sit at the 0.6 cap
    bool marked;
};

class RedEyeBiLevel : public ::testing::TestWithParam<BiLevelRow> { };

TEST_P(RedEyeBiLevel, StronglyRedWindowRaisesTheBarTo07)
{
    const BiLevelRow& row = GetParam();
    CIBImagesRAW8_0 image;
    paintRgb(image, 31, 3, [&](int x, int) {
        // With a red of 200, a green of 70 leaves (200 - 70) / 200 = 0.65. The neighbours, at 0.9
        // uncapped, fill the window and push the bar up to 0.7.
        return x == 15 ? Rgb { 200, row.centreGreen, 10 } : Rgb { 200, 20, 10 };
    });
    CIBRedEyeBiLevel marks;
    marks.Create(31, 3);
    CIBRedEyeCorrectAuto::RedEyePrv_AdaptBiLevelConv(&image, &marks);
    // The bar itself is not enough: 0.70 stays unmarked and 0.71 is marked. The neighbour at
    // column 14 passes under the same raised bar.
    EXPECT_EQ(marks.PictureRow(1)[15], row.marked ? 255 : 0);
    EXPECT_EQ(marks.PictureRow(1)[14], 255);
}

INSTANTIATE_TEST_SUITE_P(Windows, RedEyeBiLevel,
    ::testing::Values(BiLevelRow { "ratio_065_unmarked", 70, false }, BiLevelRow { "ratio_070_unmarked", 60, false },
        BiLevelRow { "ratio_071_marked", 58, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedEyeBiLevelNarrow, PictureNarrowerThanTheWindowStaysInItsRows)
{
    // Width 3 against the least window of 5: every read stays inside the row.
    for (int width : { 1, 2, 3, 4 }) {
        CIBImagesRAW8_0 image;
        paintRgb(image, width, 6, [](int, int) { return Rgb { 220, 10, 10 }; });
        CIBRedEyeBiLevel marks;
        marks.Create(width, 6);
        CIBRedEyeCorrectAuto::RedEyePrv_AdaptBiLevelConv(&image, &marks);
        // Every pixel is equally red, so all of them must be marked even where the window is wider
        // than the picture.
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(marks.PictureRow(2)[x], 255) << "width " << width;
        CIBRedEyeParam param;
        param.IBSubRedEyeGetDefaultParams();
        CIBRectList list;
        list.Create(kRedEyeMaxCandidates);
        // Starts at -1 so that a 0 afterwards shows the function wrote it. The marks fill the
        // picture, so the one blob touches the borders and is no candidate.
        int count = -1;
        CIBRedEyeCorrectAuto::RedEyePrv_BorderFollowing(&param, &marks, &list, count);
        EXPECT_EQ(count, 0) << "width " << width;
    }
}

// --- contour candidates -----------------------------------------------------

struct ContourRow {
    const char* name;
    int left, top, w, h;
    int expected; // candidates
};

class RedEyeContour : public ::testing::TestWithParam<ContourRow> { };

TEST_P(RedEyeContour, BlobBecomesACandidateOnlyWhenItFits)
{
    const ContourRow& row = GetParam();
    CIBRedEyeBiLevel marks;
    paintMarks(marks, std::vector<std::string>(100, std::string(100, '.')));
    fillBlock(marks, row.left, row.top, row.w, row.h);
    CIBRedEyeParam param;
    param.IBSubRedEyeGetDefaultParams();
    CIBRectList list;
    list.Create(kRedEyeMaxCandidates);
    int count = -1;
    CIBRedEyeCorrectAuto::RedEyePrv_BorderFollowing(&param, &marks, &list, count);
    // Stops the test on a wrong count, so that the list is read below only when it holds the
    // single candidate expected.
    ASSERT_EQ(count, row.expected);
    if (count == 1)
        EXPECT_TRUE(sameRect(list[0], CIBRect { row.left, row.top, row.left + row.w, row.top + row.h }));
}

// On this 100 x 100 picture a tenth is 10, so a shorter side of 11 is too much. The 12 x 3 blob
// has a shorter side of only 3 and goes for its 4 to 1 shape. A block starting at 94 with side 6
// covers column or row 99, the last one, and so touches the border.
INSTANTIATE_TEST_SUITE_P(Blobs, RedEyeContour,
    ::testing::Values(ContourRow { "square_6", 40, 40, 6, 6, 1 }, ContourRow { "longer_side_3", 40, 40, 3, 3, 1 },
        ContourRow { "longer_side_2", 40, 40, 2, 2, 0 }, ContourRow { "touches_left_border", 0, 40, 6, 6, 0 },
        ContourRow { "touches_top_border", 40, 0, 6, 6, 0 }, ContourRow { "touches_right_border", 94, 40, 6, 6, 0 },
        ContourRow { "touches_bottom_border", 40, 94, 6, 6, 0 },
        ContourRow { "shorter_side_over_a_tenth", 40, 40, 11, 11, 0 }, ContourRow { "too_flat", 40, 40, 12, 3, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedEyeContourList, SeveralBlobsInRasterOrder)
{
    CIBRedEyeBiLevel marks;
    paintMarks(marks, std::vector<std::string>(60, std::string(60, '.')));
    // Found first although it lies further right: the scan goes row by row, and its top row is 10
    // against 30 for the next block.
    fillBlock(marks, 30, 10, 5, 5);
    fillBlock(marks, 10, 30, 4, 4);
    fillBlock(marks, 40, 40, 1, 1); // a lone pixel ends its trace at once
    CIBRedEyeParam param;
    param.IBSubRedEyeGetDefaultParams();
    CIBRectList list;
    list.Create(kRedEyeMaxCandidates);
    int count = 0;
    CIBRedEyeCorrectAuto::RedEyePrv_BorderFollowing(&param, &marks, &list, count);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(sameRect(list[0], CIBRect { 30, 10, 35, 15 }));
    EXPECT_TRUE(sameRect(list[1], CIBRect { 10, 30, 14, 34 }));
}

// --- feature checks ---------------------------------------------------------

TEST(RedEyeFeatureChecks, AllSwitchesOffLeaveSquaringAndDuplicatesOnly)
{
    CIBImagesRAW8_0 image;
    // A green that the red-hue check would refuse, so the candidates can only survive because the
    // checks are off.
    paintRgb(image, 120, 80, [](int, int) { return Rgb { 90, 140, 60 }; });
    CIBRedEyeBiLevel scratch;
    scratch.Create(120, 80);
    CIBRedEyeParam param; // every check off
    CIBRectList list;
    setList(list,
        {
            CIBRect { 10, 10, 16, 16 }, // kept
            CIBRect { 1, 30, 3, 38 }, // widened by 3 reaches column -2: dropped
            CIBRect { 60, 10, 62, 16 }, // 2 x 6 widened by 2 to 6 x 6
            CIBRect { 116, 40, 118, 48 }, // widened to 121: beyond the right edge, dropped
            CIBRect { 90, 50, 110, 70 }, // large
            CIBRect { 98, 58, 101, 61 }, // small within three shorter sides of the large one: removed
        });
    // The count goes in as the number of candidates and comes back as the number kept. The
    // survivors stand at the front of the list in their old order.
    int count = list.GetCount();
    CIBRedEyeCorrectAuto::RedEyePrv_FeatureJudgement(&image, &scratch, &param, &list, count);
    const std::vector<CIBRect> kept = rectsOf(list, count);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(sameRect(kept[0], CIBRect { 10, 10, 16, 16 }));
    EXPECT_TRUE(sameRect(kept[1], CIBRect { 58, 10, 64, 16 }));
    EXPECT_TRUE(sameRect(kept[2], CIBRect { 90, 50, 110, 70 }));
}

struct SquaringRow {
    const char* name;
    CIBRect candidate;
    bool kept;
    // Not read for a dropped candidate, so those rows leave it empty.
    CIBRect squared;
};

class RedEyeSquaring : public ::testing::TestWithParam<SquaringRow> { };

// A candidate taller than wide grows sideways by half the difference; it
// must still leave column 0 and the last column free.
TEST_P(RedEyeSquaring, WidenedInsideTheInnerColumnsOnly)
{
    const SquaringRow& row = GetParam();
    CIBImagesRAW8_0 image;
    paintRgb(image, 120, 80, [](int, int) { return Rgb { 90, 140, 60 }; });
    CIBRedEyeBiLevel scratch;
    scratch.Create(120, 80);
    CIBRedEyeParam param; // every check off
    CIBRectList list;
    setList(list, { row.candidate });
    int count = 1;
    CIBRedEyeCorrectAuto::RedEyePrv_FeatureJudgement(&image, &scratch, &param, &list, count);
    // Right edges are exclusive. { 114, 116 } grows to 111..119 and covers column 118 at most,
    // leaving the last column, 119, free; { 115, 117 } grows to 120 and covers it. On the left, a
    // start at 4 becomes 1 and stays, while 3 becomes 0 and goes. An odd difference is halved
    // downward: 2 x 7 grows by 2 on each side to 6 x 7, so the result need not be square.
    ASSERT_EQ(count, row.kept ? 1 : 0);
    if (row.kept)
        EXPECT_TRUE(sameRect(list[0], row.squared));
}

// 2 x 8 candidates widen by 3 on each side.
INSTANTIATE_TEST_SUITE_P(Edges, RedEyeSquaring,
    ::testing::Values(SquaringRow { "reaches_column_0", { 3, 30, 5, 38 }, false, {} },
        SquaringRow { "stops_at_column_1", { 4, 30, 6, 38 }, true, { 1, 30, 9, 38 } },
        SquaringRow { "reaches_the_width", { 115, 30, 117, 38 }, false, {} },
        SquaringRow { "stops_one_short_of_the_width", { 114, 30, 116, 38 }, true, { 111, 30, 119, 38 } },
        SquaringRow { "odd_difference_rounds_down", { 40, 30, 42, 37 }, true, { 38, 30, 44, 37 } },
        SquaringRow { "wider_than_tall_unchanged", { 40, 30, 48, 34 }, true, { 40, 30, 48, 34 } }),
    [](const auto& info) { return std::string(info.param.name); });

struct SingleCheckRow {
    const char* name;
    // Index of the one switch to turn on in the parameter set.
    int check;
    Rgb candidate;
    bool kept;
};

class RedEyeSingleCheck : public ::testing::TestWithParam<SingleCheckRow> { };

// One switch on, a uniform candidate on a grey ground.
TEST_P(RedEyeSingleCheck, DropsOrKeeps)
{
    const SingleCheckRow& row = GetParam();
    CIBImagesRAW8_0 image;
    paintRgb(image, 80, 80, [&](int x, int y) {
        return (x >= 36 && x < 44 && y >= 36 && y < 44) ? row.candidate : Rgb { 120, 120, 120 };
    });
    CIBRedEyeBiLevel scratch;
    scratch.Create(80, 80);
    CIBRedEyeParam param;
    // The defaults are loaded for their thresholds; the loop then clears the switches they turn
    // on, so that the outcome hangs on the chosen check alone.
    param.IBSubRedEyeGetDefaultParams();
    for (std::uint8_t& on : param.checkOn)
        on = 0;
    param.checkOn[row.check] = 1;
    CIBRectList list;
    setList(list, { CIBRect { 36, 36, 44, 44 } });
    int count = 1;
    CIBRedEyeCorrectAuto::RedEyePrv_FeatureJudgement(&image, &scratch, &param, &list, count);
    EXPECT_EQ(count, row.kept ? 1 : 0);
}

// Checks 0 and 5 treat hue 330 differently: it does not count toward the share of check 0, but
// check 5 accepts it as a red-hue pixel and finds its saturation. Green has no such pixel, its
// mean saturation is 0 and it goes. A uniform candidate has no change of red inside it, so check
// 12 drops it.
INSTANTIATE_TEST_SUITE_P(Checks, RedEyeSingleCheck,
    ::testing::Values(SingleCheckRow { "grey_counts_as_red_hue", 0, { 128, 128, 128 }, true },
        SingleCheckRow { "green_is_not_red_hue", 0, { 40, 200, 40 }, false },
        SingleCheckRow { "hue_330_outside_the_share", 0, { 255, 0, 128 }, false },
        SingleCheckRow { "hue_330_is_a_red_hue_pixel", 5, { 255, 0, 128 }, true },
        SingleCheckRow { "no_red_hue_pixel_mean_sat_0", 5, { 40, 200, 40 }, false },
        SingleCheckRow { "flat_candidate_has_no_red_step", 12, { 200, 30, 30 }, false },
        SingleCheckRow { "count_of_check_30_stays_0", 30, { 200, 30, 30 }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedEyeFeatureChecks, OnePixelWideCandidateHasRedStep0)
{
    // Never squared wider (it is not taller than wide): no horizontal pair.
    CIBImagesRAW8_0 image;
    // Red climbs by 6 per column, so a candidate two columns wide would have a step; the single
    // column has no neighbour to compare with. The largest value is 39 * 6 = 234, inside a byte.
    paintRgb(image, 40, 40, [](int x, int) { return Rgb { x * 6, 20, 20 }; });
    CIBRedEyeBiLevel scratch;
    scratch.Create(40, 40);
    CIBRedEyeParam param;
    param.checkOn[12] = 1;
    param.redStepMin = 1;
    CIBRectList list;
    setList(list, { CIBRect { 20, 20, 21, 21 } });
    int count = 1;
    CIBRedEyeCorrectAuto::RedEyePrv_FeatureJudgement(&image, &scratch, &param, &list, count);
    EXPECT_EQ(count, 0);
    // With a least step of 0 the measured 0 is enough, so the bound itself passes.
    param.redStepMin = 0;
    // The first run dropped the candidate, so both the list and the count are set up again.
    setList(list, { CIBRect { 20, 20, 21, 21 } });
    count = 1;
    CIBRedEyeCorrectAuto::RedEyePrv_FeatureJudgement(&image, &scratch, &param, &list, count);
    EXPECT_EQ(count, 1);
}

// --- near-duplicate pass ----------------------------------------------------

struct NearRow {
    const char* name;
    CIBRect small, large;
    int kept;
};

class RedEyeNearDuplicate : public ::testing::TestWithParam<NearRow> { };

TEST_P(RedEyeNearDuplicate, SmallerOneNearALargerOneGoes)
{
    const NearRow& row = GetParam();
    CIBRectList list;
    setList(list, { row.small, row.large });
    int count = 2;
    // With a shorter side of 4 the limits are 12 and 20. The first row's centres are about 11
    // apart, so the small one goes. At about 17 it goes only because the other is much larger, 169
    // pixels against 16; at 14 a partner of 20 pixels is not large enough. Beyond 20 nothing
    // happens. Two equal areas stay even 4 apart, since neither is the smaller.
    CIBRedEyeCorrectAuto::RedEyePrv_DeleteNearestRedEye(&list, count);
    EXPECT_EQ(count, row.kept);
}

// The small one is 4 x 4 inclusive (shorter side 4, centre (12, 12)).
INSTANTIATE_TEST_SUITE_P(Distances, RedEyeNearDuplicate,
    ::testing::Values(NearRow { "within_three_sides", { 10, 10, 13, 13 }, { 18, 8, 28, 18 }, 1 },
        NearRow { "beyond_five_sides_kept", { 10, 10, 13, 13 }, { 30, 10, 40, 20 }, 2 },
        NearRow { "between_three_and_five_large_enough", { 10, 10, 13, 13 }, { 23, 8, 35, 20 }, 1 },
        NearRow { "between_three_and_five_too_small", { 10, 10, 13, 13 }, { 24, 10, 27, 14 }, 2 },
        NearRow { "equal_areas_kept", { 10, 10, 13, 13 }, { 14, 10, 17, 13 }, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- pairing ----------------------------------------------------------------

struct PairRow {
    const char* name;
    int offset; // second candidate moved right by this
    int secondSide; // its side (exclusive), the first is 5
    int featureGap; // summed feature distance between the two
    int kept;
};

class RedEyePairing : public ::testing::TestWithParam<PairRow> { };

TEST_P(RedEyePairing, PartnerNeedsSizeDistanceAndLikeness)
{
    const PairRow& row = GetParam();
    CIBRedEyeParam param;
    param.IBSubRedEyeGetDefaultParams(); // distance 5..13 shorter sides, areas 0.5, features below 200
    CIBRectList list;
    setList(list,
        { CIBRect { 10, 10, 15, 15 },
            CIBRect { 10 + row.offset, 10, 10 + row.offset + row.secondSide, 10 + row.secondSide } });
    // All other features stay at 0 in both candidates, so the summed distance equals the single
    // gap set on the next line.
    tagFEATUREVALUE features[2] = {};
    features[1].values[7] = std::uint16_t(row.featureGap);
    int count = 2;
    CIBRedEyeCorrectAuto::RedEyePrv_EvaluatePair(&list, count, features, &param);
    // The result is 0 or 2, never 1: without the other as a partner each candidate goes. In the
    // size row the sides are 6 and 10 counted inclusively, so the areas are 36 and 100 and their
    // ratio of 0.36 is under 0.5, while the centres, about 42 apart, are within the distance
    // limits.
    EXPECT_EQ(count, row.kept);
}

// Inclusive side 6: the centres must lie 30..78 apart.
INSTANTIATE_TEST_SUITE_P(Pairs, RedEyePairing,
    ::testing::Values(PairRow { "one_closer_than_the_lower_bound", 29, 5, 0, 0 },
        PairRow { "at_the_lower_bound", 30, 5, 0, 2 }, PairRow { "at_the_upper_bound", 78, 5, 0, 2 },
        PairRow { "one_beyond_the_upper_bound", 79, 5, 0, 0 }, PairRow { "areas_apart_by_more_than_two", 40, 9, 0, 0 },
        PairRow { "features_199_apart", 40, 5, 199, 2 }, PairRow { "features_200_apart", 40, 5, 200, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedEyePairingAlone, LoneCandidateIsDropped)
{
    CIBRedEyeParam param;
    // The other parameter set is used here, so the rule that a candidate needs a partner is shown
    // for it as well.
    param.IBSubRedEyeGetDefaultParamsforAMX();
    CIBRectList list;
    setList(list, { CIBRect { 10, 10, 15, 15 } });
    tagFEATUREVALUE features[1] = {};
    int count = 1;
    CIBRedEyeCorrectAuto::RedEyePrv_EvaluatePair(&list, count, features, &param);
    EXPECT_EQ(count, 0);
}

TEST(RedEyePairFeatures, SwitchOffGivesFixedValues)
{
    CIBImagesRAW8_0 image;
    // The colours change from pixel to pixel, so features measured from the picture would not
    // settle on the fixed values expected below.
    paintRgb(image, 60, 60, [](int x, int y) { return Rgb { (x * 7) % 256, (y * 5) % 256, 90 }; });
    CIBRedEyeBiLevel scratch;
    scratch.Create(60, 60);
    CIBRedEyeParam param;
    param.IBSubRedEyeGetDefaultParams();
    // Turned off after the defaults are loaded, since loading them sets the switches.
    param.checkOn[19] = param.checkOn[29] = param.checkOn[37] = 0;
    CIBRectList list;
    setList(list, { CIBRect { 20, 20, 26, 26 }, CIBRect { 30, 30, 34, 34 } });
    tagFEATUREVALUE features[2] = {};
    int count = 2;
    CIBRedEyeCorrectAuto::RedEyePrv_SetFeatureValue(&image, &scratch, &param, &list, count, features);
    for (const tagFEATUREVALUE& f : features) {
        EXPECT_EQ(f.values[3], 0);
        for (int k = 13; k <= 20; ++k)
            EXPECT_EQ(f.values[k], 0);
        // The slots are unsigned 16-bit, so -100 is held as 65436. A comparison with a plain -100
        // would fail.
        EXPECT_EQ(f.values[21], std::uint16_t(-100 & 0xFFFF));
        EXPECT_EQ(f.values[22], 0);
    }
}

// --- the whole run ----------------------------------------------------------

TEST(RedEyeDetectRun, NullArgumentsAreKind3)
{
    CIBImagesRAW8_0 image;
    paintRgb(image, 10, 10, [](int, int) { return Rgb { 0, 0, 0 }; });
    CIBRectList found;
    CIBFaceArray faces;
    CIBRedEyeParam param;
    int count = 0;
    // Each round leaves out exactly one of the four pointers while the others are valid, so every
    // check has to catch its own argument.
    for (int missing = 0; missing < 4; ++missing) {
        try {
            CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(missing == 0 ? nullptr : &image, missing == 1 ? nullptr : &found,
                count, missing == 2 ? nullptr : &faces, missing == 3 ? nullptr : &param, false);
            // Reached only when the call returns; a throw skips it and goes to the handler.
            ADD_FAILURE() << "no exception, argument " << missing;
        } catch (const CIBException& e) {
            EXPECT_EQ(e.getKind(), CIBException::kArgument);
        }
    }
}

TEST(RedEyeDetectRun, AllocationFailurePassesOnAsKind2)
{
    CIBImagesRAW8_0 image;
    paintRgb(image, 64, 48, [](int, int) { return Rgb { 100, 100, 100 }; });
    CIBRectList found;
    CIBFaceArray faces;
    CIBRedEyeParam param;
    int count = 0;
    // Armed only after the picture is painted, so that the failure strikes inside the detection
    // and not in the test's own preparation.
    IBFailAllocationForTest(0);
    int kind = 0;
    try {
        CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&image, &found, count, &faces, &param, false);
    } catch (const CIBException& e) {
        kind = e.getKind();
    }
    // Disarmed before the result is checked, so that the tests after this one can allocate again.
    IBFailAllocationForTest(-1);
    EXPECT_EQ(kind, CIBException::kNoMemory);
}

TEST(RedEyeDetectRun, RefillsTheParameterSetAndAppends)
{
    CIBImagesRAW8_0 image;
    paintRgb(image, 64, 48, [](int, int) { return Rgb { 100, 100, 100 }; });
    CIBRectList found;
    // An entry from before the call. It must still be there afterwards, and the returned count
    // covers only what this run found, hence 0 beside a list of 1.
    found.InsertAt(0, CIBRect { 1, 2, 3, 4 });
    CIBFaceArray faces;
    CIBRedEyeParam param;
    // A value neither parameter set holds, so the 13.2 and 13.0 below show that each run refills
    // the set. The last argument of the call chooses which: true gives 13.2, false 13.0. A
    // caller's own settings therefore do not survive the call.
    param.pairDistMax = 99;
    int count = -1;
    CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&image, &found, count, &faces, &param, true);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(found.GetCount(), 1);
    EXPECT_DOUBLE_EQ(param.pairDistMax, 13.2);
    CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&image, &found, count, &faces, &param, false);
    EXPECT_DOUBLE_EQ(param.pairDistMax, 13.0);
}

} // namespace
