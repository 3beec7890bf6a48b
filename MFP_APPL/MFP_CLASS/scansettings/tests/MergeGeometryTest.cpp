// The merge window's geometry: zoom steps, where the parts sit and how far
// part 2 moves, the trimming limits, and the ratios and size check that go
// with the merge.

#include "MergeGeometry.h"

#include <gtest/gtest.h>

using namespace MergeGeometry;

namespace {

// One row holds a starting factor and the factors expected after one step in and one step out from
// it; both steps start from `from`, not from each other's result.
struct ZoomCase {
    const char* name;
    float from;
    float in;
    float out;
};

class Zoom : public ::testing::TestWithParam<ZoomCase> { };

TEST_P(Zoom, StepsAlongTheTableAndStopsAtItsEnds)
{
    // EXPECT_FLOAT_EQ allows four units in the last place, so the table's own rounded entry is
    // required: a zoomOut that returned 2/3 instead of 0.6667f would fail the threeQuarters row.
    EXPECT_FLOAT_EQ(zoomIn(GetParam().from), GetParam().in);
    EXPECT_FLOAT_EQ(zoomOut(GetParam().from), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(MergeGeometry, Zoom,
    ::testing::Values(ZoomCase {"threeQuarters", 0.75f, 1.0f, 0.6667f}, ZoomCase {"one", 1.0f, 1.25f, 0.75f},
        ZoomCase {"betweenSmallestSteps", 0.1f, 0.125f, 0.0833f}, ZoomCase {"smallest", 0.0833f, 0.125f, 0.0833f},
        ZoomCase {"belowSmallest", 0.05f, 0.0833f, 0.0833f}, ZoomCase {"largest", 8.0f, 8.0f, 6.0f},
        ZoomCase {"aboveLargest", 10.0f, 8.0f, 8.0f},
        // A fit scale between steps: out goes to the step below it.
        ZoomCase {"fitScale", 0.9f, 1.0f, 0.75f}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame is the whole view before its margins come off, the picture is the pixel size of one
// part, and the pair is the expected rectangle of both parts side by side.
struct PairCase {
    const char* name;
    QRectF frame;
    QSizeF picture;
    QRectF pair;
};

class Pair : public ::testing::TestWithParam<PairCase> { };

TEST_P(Pair, PartFitsTheLeftHalfAndThePairDoublesItsWidth)
{
    // workingArea takes 27 from the left and right and 23 from the top and bottom, so a 1000 by
    // 600 frame leaves 946 by 554. One part is then scaled into the left half of that.
    const QRectF pair = pairRect(workingArea(GetParam().frame), GetParam().picture);
    EXPECT_NEAR(pair.x(), GetParam().pair.x(), 0.01);
    EXPECT_NEAR(pair.y(), GetParam().pair.y(), 0.01);
    EXPECT_NEAR(pair.width(), GetParam().pair.width(), 0.01);
    EXPECT_NEAR(pair.height(), GetParam().pair.height(), 0.01);
}

// In the first row 4000 x 3000 scaled to 473 wide is 354.75 high, and centring gives y = 23 + (554
// - 354.75) / 2 = 122.625. In the second, 3000 x 4000 scaled to 554 high is 415.5 wide, so the
// pair starts at 500 - 415.5 = 84.5 and its middle stays on the centre line at 500.
INSTANTIATE_TEST_SUITE_P(MergeGeometry, Pair,
    ::testing::Values(
        // Working area (27, 23, 946, 554): half is 473 wide.
        PairCase {"landscapeByWidth", {0, 0, 1000, 600}, {4000, 3000}, {27, 122.625, 946, 354.75}},
        PairCase {"portraitByHeightEndsOnTheCentreLine", {0, 0, 1000, 600}, {3000, 4000}, {84.5, 23, 831, 554}},
        // Too tall by width, so by height; too wide by height, so by width.
        PairCase {"landscapeInALowArea", {0, 0, 1054, 146}, {1200, 1000}, {407, 23, 240, 100}},
        PairCase {"portraitInANarrowArea", {0, 0, 154, 1046}, {1000, 1200}, {27, 493, 100, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeLayout, PartTwoStartsLevelOnPartOnesRightInBothModes)
{
    const QRectF pair(0, 0, 200, 100);
    const Layout fit = fitLayout(pair, std::nullopt);
    EXPECT_EQ(fit.part1, QRectF(0, 0, 100, 100));
    EXPECT_EQ(fit.part2, QRectF(100, 0, 100, 100));
    // Part 2 may go an eighth of the part's height above or below part 1: 100 / 8 = 12.5 is added
    // at both ends, while the width stays that of the pair.
    EXPECT_EQ(fit.moveLimit, QRectF(0, -12.5, 200, 125));
    // In fit mode the ratios are measured against the whole pair, so a part 2 that starts at 100
    // of 200 gives 0.5. The same place measured against part 1 would give 1, as zoom mode does
    // below.
    EXPECT_EQ(moveRatios(fit.part2, pair), QPointF(0.5, 0));
    // An offset of zero means part 2 touches part 1's right edge at the same height; it is not a
    // distance from part 1's origin.
    EXPECT_EQ(offset(fit.part1, fit.part2), (std::array<double, 2> {0, 0}));

    // Zoom mode centres the pair at the factor and measures from part 1.
    const Layout zoomed = zoomLayout({1000, 800}, pair.size(), 2.0f, std::nullopt);
    // The 200 by 100 pair becomes 400 by 200 at factor 2, and centred in 1000 by 800 it starts at
    // (300, 300). The eighth in the move limit grows with it, to 25.
    EXPECT_EQ(zoomed.part1, QRectF(300, 300, 200, 200));
    EXPECT_EQ(zoomed.part2, QRectF(500, 300, 200, 200));
    EXPECT_EQ(zoomed.moveLimit, QRectF(300, 275, 400, 250));
    EXPECT_EQ(moveRatios(zoomed.part2, zoomed.part1), QPointF(1, 0));
}

TEST(MergeLayout, DraggedPartKeepsItsOffsetWhenTheZoomChanges)
{
    const QRectF pair(0, 0, 200, 100);
    Layout fit = fitLayout(pair, std::nullopt);
    // This position lies inside the limit, whose height runs from -12.5 to 112.5, so the clamp
    // leaves it as it is and the offset below comes from the drag alone.
    fit.part2 = clampToMoveLimit(QRectF(50, 10, 100, 100), fit.moveLimit);
    const auto before = offset(fit.part1, fit.part2);

    // The ratios are taken again against zoom mode's reference, part 1.
    const Layout zoomed = zoomLayout({1000, 800}, pair.size(), 2.0f, moveRatios(fit.part2, fit.part1));
    // Against part 1 the ratios are (0.5, 0.1). At factor 2 part 1 is 200 square at (300, 300), so
    // part 2 lands at (400, 320), and (400 - 500) / 200 gives -0.5 again.
    const auto after = offset(zoomed.part1, zoomed.part2);
    // Ratios are kept in single precision, as the views keep them.
    EXPECT_DOUBLE_EQ(before[0], -0.5);
    EXPECT_NEAR(after[0], before[0], 1e-6);
    EXPECT_NEAR(after[1], before[1], 1e-6);
}

TEST(MergeLayout, DragStopsAtTheMoveLimitsFarEnds)
{
    const Layout fit = fitLayout(QRectF(0, 0, 200, 100), std::nullopt);
    // Dragged past part 1's left edge and over the top.
    const QRectF onTopAndHigh = clampToMoveLimit(QRectF(-50, 30, 100, 100), fit.moveLimit);
    // The whole rectangle must stay within the limit, so the highest origin is 112.5 - 100 = 12.5.
    // Larger y is higher here, which is why the vertical offset comes out positive.
    EXPECT_EQ(onTopAndHigh, QRectF(0, 12.5, 100, 100));
    const auto shift = offset(fit.part1, onTopAndHigh);
    // An offset of -1 is one full part width back from the side-by-side place, so part 2 covers
    // part 1 completely across.
    EXPECT_DOUBLE_EQ(shift[0], -1);
    EXPECT_DOUBLE_EQ(shift[1], 0.125);

    const QRectF belowAndRight = clampToMoveLimit(QRectF(150, -40, 100, 100), fit.moveLimit);
    EXPECT_EQ(belowAndRight, QRectF(100, -12.5, 100, 100));
    EXPECT_DOUBLE_EQ(offset(fit.part1, belowAndRight)[1], -0.125);
}

TEST(MergeLayout, FitScaleIsTheSmallerRatioOrTheCurrentFactorWithNothingSaved)
{
    // The ratios are 300 / 400 = 0.75 and 100 / 200 = 0.5, and the smaller one makes the picture
    // fit both ways. A saved width of zero cannot be divided by, so the second case gets the
    // current factor back.
    EXPECT_FLOAT_EQ(fitScale({300, 100}, {400, 200}, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(fitScale({300, 100}, {0, 200}, 1.25f), 1.25f);
}

TEST(MergeTrimming, DefaultFrameIsTheRowsBothPartsCover)
{
    const QRectF part1(0, 0, 100, 80);
    const Trimming level = trimming(part1, QRectF(100, 0, 100, 80), {400, 160});
    EXPECT_EQ(level.limit, QRectF(0, 0, 200, 80));
    EXPECT_EQ(level.defaultFrame, level.limit);
    EXPECT_EQ(level.minimumSize, QSizeF(40, 16));
    // The four trim values are top, left, bottom and right as fractions of the limit, so an
    // untrimmed frame is 0, 0, 1, 1.
    EXPECT_EQ(trim(level.defaultFrame, level.limit), (std::array<double, 4> {0, 0, 1, 1}));

    // Part 2 an eighth higher: the frame leaves out its top eighth and part 1's bottom eighth.
    const Trimming higher = trimming(part1, QRectF(60, 10, 100, 80), {400, 160});
    // The limit is the union of both parts, 0 to 90 in height, while the default frame keeps the
    // rows they share, 10 to 80. The width is not cut down to the overlap.
    EXPECT_EQ(higher.limit, QRectF(0, 0, 160, 90));
    EXPECT_EQ(higher.defaultFrame, QRectF(0, 10, 160, 70));
    const auto edges = trim(higher.defaultFrame, higher.limit);
    // Rectangles grow upwards but trim values count down from the top: the frame's top is at 80 of
    // 90, which gives (90 - 80) / 90, and its lower edge at 10 gives (90 - 10) / 90.
    EXPECT_DOUBLE_EQ(edges[0], 1.0 / 9); // top, from the limit's top edge
    EXPECT_DOUBLE_EQ(edges[1], 0);
    EXPECT_DOUBLE_EQ(edges[2], 80.0 / 90); // bottom
    EXPECT_DOUBLE_EQ(edges[3], 1);
}

TEST(MergeTrimming, TrimEdgesAreMeasuredFromTheLimitsTopLeftCorner)
{
    // The limit does not start at zero, so its origin has to be taken off first: left is (120 -
    // 100) / 200 and right is (280 - 100) / 200.
    const auto edges = trim(QRectF(120, 60, 160, 80), QRectF(100, 50, 200, 100));
    EXPECT_EQ(edges, (std::array<double, 4> {0.1, 0.1, 0.9, 0.9}));
}

// Offset and trim use the same form as offset() and trim() return: fractions of a part for the
// first, and top, left, bottom, right of the merged picture for the second.
struct SideCase {
    const char* name;
    QSize part1;
    std::array<double, 2> offset;
    std::array<double, 4> trim;
    QSize merged;
    bool fits;
};

class PdfSide : public ::testing::TestWithParam<SideCase> { };

TEST_P(PdfSide, TrimmedExtentOfTheMergedPictureIsChecked)
{
    // The merged width is part 1's width times 2 plus the horizontal offset, so 5000 * 1.9 = 9500.
    // The height grows by the size of the vertical offset whatever its sign: 9600 * 1.125 = 10800.
    EXPECT_EQ(mergedSize(GetParam().part1, GetParam().offset), GetParam().merged);
    // The check is made on what trimming leaves, not on the merged size: 10502 wide fails when
    // whole, but cut to 0.9 it is about 9452 and passes. A side of exactly 10500 is still
    // accepted.
    EXPECT_EQ(fitsPdfSide(GetParam().part1, GetParam().offset, GetParam().trim), GetParam().fits);
}

constexpr std::array<double, 4> kWhole {0, 0, 1, 1};

INSTANTIATE_TEST_SUITE_P(MergeGeometry, PdfSide,
    ::testing::Values(SideCase {"overlappingPhotoParts", {5000, 7000}, {-0.1, 0}, kWhole, {9500, 7000}, true},
        SideCase {"veryWidePart", {20000, 3000}, {0, 0}, kWhole, {40000, 3000}, false},
        SideCase {"exactlyAtTheLimit", {5250, 3000}, {0, 0}, kWhole, {10500, 3000}, true},
        SideCase {"overByTwo", {5251, 3000}, {0, 0}, kWhole, {10502, 3000}, false},
        SideCase {"trimmedBackUnder", {5251, 3000}, {0, 0}, {0, 0, 1, 0.9}, {10502, 3000}, true},
        // Part 2 lower adds to the height as much as part 2 higher.
        SideCase {"partTwoLower", {4000, 9600}, {0, -0.125}, kWhole, {8000, 10800}, false},
        SideCase {"lowerButTrimmed", {4000, 9600}, {0, -0.125}, {0, 0, 0.9, 1}, {8000, 10800}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeTurning, ArrivingPartsAreTurnedByTheirOrigin)
{
    struct Row {
        int buttonLayout;
        int originType;
        bool part1;
        bool part2;
    };
    // part1Turned is not given the button layout, so its answer for an origin type must be the
    // same under each layout. part2Turned needs both: type 0 turns part 2 under layout 2 but not
    // under 7, and type 3 the other way round.
    const Row rows[] = {
        {2, 0, false, true},
        {2, 1, true, false},
        {2, 3, false, false},
        {7, 0, false, false},
        {7, 3, false, true},
        {5, 1, true, false},
    };
    for (const Row& row : rows) {
        // The loop runs inside one test, so this puts the layout and origin type into a failure
        // message that would otherwise not tell which row broke.
        SCOPED_TRACE(testing::Message() << row.buttonLayout << "/" << row.originType);
        EXPECT_EQ(part1Turned(row.originType), row.part1);
        EXPECT_EQ(part2Turned(row.buttonLayout, row.originType), row.part2);
    }
}

} // namespace
