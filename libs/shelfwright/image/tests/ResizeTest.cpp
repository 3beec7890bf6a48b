// The nearest-neighbour and box-average families: which source pixels they
// take, the value rules, the short-side rule and the refused requests.

#include "CIBImageBGRA8_0.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImagesRAW8_0.h"
#include "CIBImagesRAW8_8.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace ImagePixels;

namespace {

// A one-row picture whose pixel x carries x in its three samples.
void numberColumns(CIBImagesRAW8_0& image, int width)
{
    // Column numbers pass 255 in these tests, so one 8-bit sample cannot hold them. The number is
    // split into three bytes, low byte first: column 40000 becomes {64, 156, 0}, since 156 * 256 +
    // 64 = 40000.
    image.Create(width, 1);
    for (int x = 0; x < width; ++x)
        setPixel(image, x, 0, {x & 255, (x >> 8) & 255, x >> 16});
}

// Joins the three bytes written by numberColumns again, so a resized pixel tells which source
// column it came from. The shifts bind tighter than the ors: {64, 156, 0} gives 64 | 156 << 8 =
// 40000.
int columnAt(const CIBImagesRAW8_0& image, int x)
{
    const Rgb rgb = pixel(image, x, 0);
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
}

struct PickCase {
    const char* name;
    int sourceWidth;
    int destinationWidth;
    std::vector<int> columns;   // empty: every pick checked against floor(x * sW / dW)
};

class NearestNeighbourPicks : public ::testing::TestWithParam<PickCase> {};

TEST_P(NearestNeighbourPicks, TakeTheTopLeftAlignedPixel)
{
    const PickCase& row = GetParam();
    CIBImagesRAW8_0 source;
    numberColumns(source, row.sourceWidth);
    CIBImagesRAW8_0 destination;
    source.ResizeNN(&destination, row.destinationWidth, 1);
    ASSERT_EQ(destination.GetWidth(), row.destinationWidth);
    // Short rows are compared with a written-out list, which does not depend on the formula below.
    // The early return keeps the two kinds of case apart.
    if (!row.columns.empty()) {
        for (int x = 0; x < row.destinationWidth; ++x)
            EXPECT_EQ(columnAt(destination, x), row.columns[x]) << x;
        return;
    }
    for (int x = 0; x < row.destinationWidth; ++x) {
        // The largest product in the table, 39999 * 40001 = 1,600,039,999, still fits in 32 bits.
        // The 64-bit type leaves room for wider cases.
        const auto expected = static_cast<int>(static_cast<std::int64_t>(x) * row.sourceWidth / row.destinationWidth);
        // An assertion that stops at the first wrong column, since a row of 40001 pixels could
        // otherwise report tens of thousands of failures.
        ASSERT_EQ(columnAt(destination, x), expected) << x;
    }
}

// For five to three the picks are 0, 5 / 3 = 1 and 10 / 3 = 3, each cut down. The cases with an
// empty list put source or destination widths of 39999, 40000 and 40001 next to each other, so the
// same formula has to hold on both sides of 40000.
INSTANTIATE_TEST_SUITE_P(Image, NearestNeighbourPicks,
    ::testing::Values(
        PickCase{"fiveToThree", 5, 3, {0, 1, 3}},
        PickCase{"twoToFive", 2, 5, {0, 0, 0, 1, 1}},
        PickCase{"threeToTwo", 3, 2, {0, 1}},
        PickCase{"sameSize", 4, 4, {0, 1, 2, 3}},
        PickCase{"widest32BitSource", 40000, 333, {}},
        PickCase{"firstDoubleSource", 40001, 333, {}},
        PickCase{"doubleSourceToWidestInteger", 40001, 40000, {}},
        PickCase{"integerPathEnlarged", 39999, 40000, {}},
        PickCase{"firstDoubleDestination", 3, 40001, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Row y carries y in its first sample. Seven rows cut to three take rows 0, 7 / 3 = 2 and 14 / 3 =
// 4, the rule the columns follow.
TEST(NearestNeighbour, RowsFollowTheSameRule)
{
    CIBImagesRAW8_0 source;
    source.Create(1, 7);
    for (int y = 0; y < 7; ++y)
        setPixel(source, 0, y, {y, 0, 0});
    CIBImagesRAW8_0 destination;
    source.ResizeNN(&destination, 1, 3);
    EXPECT_EQ(pixel(destination, 0, 0)[0], 0);
    EXPECT_EQ(pixel(destination, 0, 1)[0], 2);
    EXPECT_EQ(pixel(destination, 0, 2)[0], 4);
}

TEST(NearestNeighbour, NarrowsByTruncationAndWidensByEightBits)
{
    CIBImageRAW8_8 working(CIBImageBase::kSpaceSRGB);
    working.Create(2, 1);
    setPixel(working, 0, 0, {511, 65280, 32767});
    setPixel(working, 1, 0, {255, 65535, 0});
    CIBImagesRAW8_0 eight;
    working.ResizeNN(&eight, 2, 1);
    // Going from 16 to 8 bits drops the low byte without rounding: 511 / 256 gives 1, 32767 / 256
    // gives 127, and 255 gives 0.
    EXPECT_EQ(pixel(eight, 0, 0), (Rgb{1, 255, 127}));
    EXPECT_EQ(pixel(eight, 1, 0), (Rgb{0, 255, 0}));

    CIBImageRAW8_8 sixteen(CIBImageBase::kSpaceSRGB);
    working.ResizeNN(&sixteen, 2, 1);
    // Between 16-bit images 255 keeps its low byte, yet 65535 is expected as 65280, which is 255 *
    // 256. Values are thus capped at that top, not stripped of their low bytes.
    EXPECT_EQ(pixel(sixteen, 1, 0), (Rgb{255, 65280, 0}));

    CIBImagesRAW8_8 widened;
    eight.ResizeNN(&widened, 2, 1);
    // Widening multiplies by 256, so the bits lost on the way down do not return: 511 became 1 and
    // is now 256, and 32767 became 127 and is now 32512.
    EXPECT_EQ(pixel(widened, 0, 0), (Rgb{256, 65280, 32512}));
}

// The spaces set on the two images decide whether samples are converted. The trip to Adobe RGB and
// back is not exact in 8 bits: pure red returns with a green of 1.
TEST(NearestNeighbour, ConvertsBetweenSrgbAndAdobeWhileSampling)
{
    CIBImagesRAW8_0 source;
    source.Create(2, 2);
    fillWith(source, {255, 0, 0});
    CIBImagesRAW8_0 adobe;
    adobe.SetColorSpace(CIBImageBase::kSpaceAdobeRGB);
    source.ResizeNN(&adobe, 3, 3);
    EXPECT_EQ(pixel(adobe, 2, 2), (Rgb{219, 0, 0}));
    CIBImagesRAW8_0 back;
    adobe.ResizeNN(&back, 1, 1);
    EXPECT_EQ(pixel(back, 0, 0), (Rgb{255, 1, 0}));

    // Unlike the refusals of kind 3, this failure comes after the destination has been given its
    // new size. It is left as a black 5 x 4 picture, so a caller cannot count on the old contents
    // after kind 17.
    CIBImagesRAW8_0 unset;
    unset.SetColorSpace(CIBImageBase::kSpaceUnset);
    EXPECT_EQ(kindOf([&] { source.ResizeNN(&unset, 5, 4); }), 17);
    EXPECT_EQ(unset.GetWidth(), 5);
    EXPECT_EQ(pixel(unset, 4, 3), (Rgb{0, 0, 0}));
}

// Setting a colour space on one of two grey images must not get the resize refused. Destination
// pixel (3, 3) maps to 3 * 2 / 4 = 1 on both axes and so reads the 9.
TEST(NearestNeighbour, GreyImagesOfAnySpaceResizeIntoEachOther)
{
    CIBImageY8 grey;
    grey.Create(2, 2);
    setPixel(grey, 1, 1, {9, 9, 9});
    CIBImageY8 inSrgb;
    inSrgb.SetColorSpace(CIBImageBase::kSpaceSRGB);
    grey.ResizeNN(&inSrgb, 4, 4);
    EXPECT_EQ(pixel(inSrgb, 3, 3)[0], 9);
}

// A destination that already holds a 2 x 2 picture, to show a refused
// request leaves it as it was.
struct RefusedResize {
    CIBImagesRAW8_0 source;
    CIBImagesRAW8_0 destination;
    RefusedResize()
    {
        // The source is 6 x 4, so its shorter side is 4. The tests below choose their lengths and
        // the stride of the shared view by this size.
        source.Create(6, 4);
        destination.Create(2, 2);
        setPixel(destination, 1, 1, {1, 2, 3});
    }
    void expectUntouched() const
    {
        // The size shows a destination that was created anew, and the marked pixel one that was
        // cleared or written at its old size.
        EXPECT_EQ(destination.GetWidth(), 2);
        EXPECT_EQ(destination.GetHeight(), 2);
        EXPECT_EQ(pixel(destination, 1, 1), (Rgb{1, 2, 3}));
    }
};

TEST(ResizeRefusals, BadSizesAndTheSourceItselfAreKindThree)
{
    for (const auto& size : {std::pair{0, 3}, {3, 0}, {-1, 3}}) {
        const int width = size.first, height = size.second;
        RefusedResize fixture;
        EXPECT_EQ(kindOf([&] { fixture.source.ResizeNN(&fixture.destination, width, height); }), 3);
        // The short-side call takes one length, so the smaller number of each pair is passed. That
        // makes 0, 0 and -1, each of them a refused length.
        EXPECT_EQ(kindOf([&] { fixture.source.ResizeAveShortFix(&fixture.destination, std::min(width, height)); }), 3);
        fixture.expectUntouched();
    }
    // A source without columns is refused as well, although the requested 3 x 3 is a valid size.
    RefusedResize empty;
    empty.source.Create(0, 4);
    EXPECT_EQ(kindOf([&] { empty.source.ResizeNN(&empty.destination, 3, 3); }), 3);
    empty.expectUntouched();

    // Averaging does not enlarge: length 5 exceeds the shorter side of 4. The nearest-neighbour
    // short-side call does accept enlargement, as the "enlarged" case of ShortSideRule shows.
    RefusedResize larger;
    EXPECT_EQ(kindOf([&] { larger.source.ResizeAveShortFix(&larger.destination, 5); }), 3);
    larger.expectUntouched();

    RefusedResize self;
    fillPattern(self.source);
    EXPECT_EQ(kindOf([&] { self.source.ResizeNN(&self.source, 3, 2); }), 3);
    EXPECT_EQ(kindOf([&] { self.source.ResizeAveShortFix(&self.source, 2); }), 3);
    // The view is another object over the same pixels, with a stride of 6 * 3 = 18 bytes. It
    // already has the requested size, so the shared buffer is what gets it refused: comparing
    // object addresses alone would not find this.
    CIBImagesRAW8_0 view;
    view.SetBufferWithoutCopy(static_cast<std::uint8_t*>(self.source.GetImagePtr()), 6, 4, 18);
    EXPECT_EQ(kindOf([&] { self.source.ResizeNN(&view, 6, 4); }), 3);
    // Checks that none of the three refused calls wrote into the source.
    EXPECT_EQ(pixel(self.source, 5, 3), patternAt(5, 3));
}

struct ShortSideCase {
    const char* name;
    int width;
    int height;
    int length;
    int expectedWidth;
    int expectedHeight;
};

class ShortSideRule : public ::testing::TestWithParam<ShortSideCase> {};

TEST_P(ShortSideRule, SetsTheShorterSideAndKeepsTheRatio)
{
    const ShortSideCase& row = GetParam();
    CIBImagesRAW8_0 source;
    source.Create(row.width, row.height);
    CIBImagesRAW8_0 nearest;
    source.ResizeNNShortFix(&nearest, row.length);
    EXPECT_EQ(nearest.GetWidth(), row.expectedWidth);
    EXPECT_EQ(nearest.GetHeight(), row.expectedHeight);
    // ResizeAveShortFix refuses a length above the shorter side, so the enlarging case runs for
    // nearest neighbour only.
    if (row.length <= std::min(row.width, row.height)) {
        CIBImagesRAW8_0 averaged;
        source.ResizeAveShortFix(&averaged, row.length);
        EXPECT_EQ(averaged.GetWidth(), row.expectedWidth);
        EXPECT_EQ(averaged.GetHeight(), row.expectedHeight);
    }
}

// The longer side is long * length / short: 640 * 100 / 480 = 133.33 gives 133, and 1000 * 640 /
// 750 = 853.33 gives 853. The fractions that occur in the table all lie below one half.
INSTANTIATE_TEST_SUITE_P(Image, ShortSideRule,
    ::testing::Values(
        ShortSideCase{"landscape", 400, 300, 192, 256, 192},
        ShortSideCase{"portrait", 300, 400, 192, 192, 256},
        ShortSideCase{"square", 300, 300, 192, 192, 192},
        ShortSideCase{"enlarged", 100, 50, 192, 384, 192},
        ShortSideCase{"landscapeTo150", 400, 300, 150, 200, 150},
        ShortSideCase{"portraitTo150", 300, 400, 150, 150, 200},
        ShortSideCase{"roundedDown", 640, 480, 100, 133, 100},
        ShortSideCase{"roundedUp", 333, 500, 100, 100, 150},
        ShortSideCase{"squareTo50", 200, 200, 50, 50, 50},
        ShortSideCase{"sensingLandscape", 1000, 750, 640, 853, 640},
        ShortSideCase{"sensingPortrait", 750, 1000, 640, 640, 853}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxAverage, QuartersGiveTheirTruncatedMeans)
{
    CIBImagesRAW8_0 source;
    source.Create(4, 4);
    // The four quarters sum to 46, 1, 806 and 21, so their means are 11.5, 0.25, 201.5 and 5.25.
    // Rounding would give 12 and 202 where 11 and 201 are expected.
    const int values[4][4] = {{10, 11, 0, 0}, {12, 13, 0, 1}, {200, 201, 5, 5}, {202, 203, 5, 6}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            setPixel(source, x, y, {values[y][x], 255, 0});
    CIBImagesRAW8_0 destination;
    source.ResizeAveShortFix(&destination, 2);
    EXPECT_EQ(pixel(destination, 0, 0), (Rgb{11, 255, 0}));
    EXPECT_EQ(pixel(destination, 1, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(destination, 0, 1), (Rgb{201, 255, 0}));
    EXPECT_EQ(pixel(destination, 1, 1), (Rgb{5, 255, 0}));
}

TEST(BoxAverage, FractionalStepsSkipTheSamplesBetweenBoxes)
{
    CIBImageRAW8_8 row(CIBImageBase::kSpaceSRGB);
    row.Create(10, 1);
    for (int x = 0; x < 10; ++x)
        setPixel(row, x, 0, {1000 * x, 0, 0});
    CIBImageRAW8_8 reduced(CIBImageBase::kSpaceSRGB);
    // The step is 10 / 4 = 2.5 and is cut to 2 for the box width, while the box starts keep the
    // fraction: 0, 2.5, 5 and 7.5, each cut down.
    row.ResizeAve(&reduced, 4, 1);
    // Boxes of two columns at 0, 2, 5 and 7; columns 4 and 9 take no part.
    const int expected[4] = {500, 2500, 5500, 7500};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixel(reduced, x, 0)[0], expected[x]);

    // The same rule downwards: 7 / 3 gives boxes of two rows starting at 0, 2 and 4, and row 6
    // takes no part. The first mean is (0 + 1000) / 2 = 500.
    CIBImageRAW8_8 column(CIBImageBase::kSpaceSRGB);
    column.Create(1, 7);
    for (int y = 0; y < 7; ++y)
        setPixel(column, 0, y, {1000 * y, 0, 0});
    row.SetColorSpace(CIBImageBase::kSpaceSRGB);
    CIBImageRAW8_8 shorter(CIBImageBase::kSpaceSRGB);
    column.ResizeAve(&shorter, 1, 3);
    EXPECT_EQ(pixel(shorter, 0, 0)[0], 500);
    EXPECT_EQ(pixel(shorter, 0, 1)[0], 2500);
    EXPECT_EQ(pixel(shorter, 0, 2)[0], 4500);
}

TEST(BoxAverage, MeansTruncateInEachScale)
{
    CIBImagesRAW8_0 source;
    source.Create(2, 1);
    setPixel(source, 0, 0, {1, 0, 0});
    setPixel(source, 1, 0, {2, 0, 0});
    CIBImagesRAW8_8 sixteen;
    source.ResizeAve(&sixteen, 1, 1);
    // Samples are averaged in the scale of the destination: (256 + 512) / 2 = 384. Averaging in 8
    // bits first would give 1 and then 256, losing the half.
    EXPECT_EQ(pixel(sixteen, 0, 0)[0], 384);

    CIBImageBGRA8_0 bgra(CIBImageBase::kSpaceSRGB);
    bgra.Create(2, 1);
    setPixel(bgra, 0, 0, {1, 0, 0});
    setPixel(bgra, 1, 0, {2, 0, 0});
    CIBImageBGRA8_0 eight(CIBImageBase::kSpaceSRGB);
    bgra.ResizeAve(&eight, 1, 1);
    // With an 8-bit destination the same two samples give 3 / 2, cut down to 1.
    EXPECT_EQ(pixel(eight, 0, 0)[0], 1);
}

// At its own size each box is a single pixel, so the average has to return the pattern unchanged.
TEST(BoxAverage, OwnSizeCopiesEveryPixel)
{
    CIBImageBGRA8_0 source(CIBImageBase::kSpaceSRGB);
    source.Create(3, 3);
    fillPattern(source);
    CIBImageBGRA8_0 destination(CIBImageBase::kSpaceSRGB);
    source.ResizeAve(&destination, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(destination, x, y), patternAt(x, y));
}

TEST(BoxAverage, LargeSixteenBitBoxesDoNotOverflow)
{
    // 40,000 samples of 65280 sum past 2^31.
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    // All 200 * 200 samples fall into one box. Their sum, 40,000 * 65280 = 2,611,200,000, is too
    // large for a signed 32-bit total but still below 2^32.
    source.Create(200, 200);
    fillWith(source, {65280, 65535, 1});
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceSRGB);
    source.ResizeAve(&destination, 1, 1);
    // The second sample was set to 65535 and comes back as 65280, the same top value as in the
    // nearest-neighbour test.
    EXPECT_EQ(pixel(destination, 0, 0), (Rgb{65280, 65280, 1}));
}

TEST(BoxAverage, AveragesInTheDestinationSpace)
{
    CIBImagesRAW8_0 source;
    source.Create(2, 2);
    fillWith(source, {0, 0, 255});
    CIBImagesRAW8_0 adobe;
    adobe.SetColorSpace(CIBImageBase::kSpaceAdobeRGB);
    source.ResizeAveShortFix(&adobe, 1);
    // The four source pixels are equal, so the mean changes nothing and the step from 255 to 250
    // comes from the colour conversion alone.
    EXPECT_EQ(pixel(adobe, 0, 0), (Rgb{0, 0, 250}));

    CIBImagesRAW8_0 unset;
    unset.SetColorSpace(CIBImageBase::kSpaceUnset);
    EXPECT_EQ(kindOf([&] { source.ResizeAveShortFix(&unset, 1); }), 17);
    // As with nearest neighbour, kind 17 is reported after the destination has taken its new size.
    EXPECT_EQ(unset.GetWidth(), 1);
}

} // namespace
