// Rotation by quarter turns and by any angle, and the summed-area tables of
// grey images.

#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImageY8.h"
#include "CIBImagesRAW8_0.h"
#include "CIBMatrixY32.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ImagePixels;

namespace {

// A 3 x 2 picture with rows (a, b, c) and (d, e, f), each letter a grey 1..6.
void makeLetters(CIBImagesRAW8_0& image)
{
    image.Create(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            setPixel(image, x, y, {1 + 3 * y + x, 1 + 3 * y + x, 1 + 3 * y + x});
}

// Reads the first sample only, which is enough because makeLetters writes the same value to all
// three. The nested vectors carry the size too, so comparing them also catches a picture with
// swapped width and height.
std::vector<std::vector<int>> greyRows(const CIBImagesRAW8_0& image)
{
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(image.GetHeight()));
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            rows[y].push_back(pixel(image, x, y)[0]);
    return rows;
}

// The values match those makeLetters writes, so the tables below can be read as pictures. A
// clockwise turn makes the left column, read from the bottom up, the new top row: d, a.
constexpr int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
const std::vector<std::vector<int>> kClockwise{{d, a}, {e, b}, {f, c}};
const std::vector<std::vector<int>> kCounterClockwise{{c, f}, {b, e}, {a, d}};
const std::vector<std::vector<int>> kHalfTurn{{f, e, d}, {c, b, a}};
const std::vector<std::vector<int>> kUnturned{{a, b, c}, {d, e, f}};

struct TurnCase {
    const char* name;
    double angle;
    std::vector<std::vector<int>> rows;
};

class ExactTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(ExactTurns, MovePixelsWithoutArithmetic)
{
    CIBImagesRAW8_0 source;
    makeLetters(source);
    CIBImagesRAW8_0 destination;
    source.Rotation(&destination, GetParam().angle);
    // Exact equality is meant: a quarter or half turn only moves pixels, and any blending or black
    // edge would show up here.
    EXPECT_EQ(greyRows(destination), GetParam().rows);
}

// Whole turns are taken off first: 450 - 360 = 90, -270 + 360 = 90 and 630 - 720 = -90. The
// 90.0005 case needs a small tolerance around the quarter turn, because the general path would not
// promise an exact 2 x 3 result.
INSTANTIATE_TEST_SUITE_P(Image, ExactTurns,
    ::testing::Values(
        TurnCase{"clockwise", 90, kClockwise},
        TurnCase{"clockwiseWithinTolerance", 90.0005, kClockwise},
        TurnCase{"clockwiseAfterAFullTurn", 450, kClockwise},
        TurnCase{"clockwiseAsMinus270", -270, kClockwise},
        TurnCase{"counterClockwise", -90, kCounterClockwise},
        TurnCase{"counterClockwiseAs270", 270, kCounterClockwise},
        TurnCase{"counterClockwiseAsMinus450", -450, kCounterClockwise},
        TurnCase{"counterClockwiseAs630", 630, kCounterClockwise},
        TurnCase{"halfTurn", 180, kHalfTurn},
        TurnCase{"halfTurnAsMinus180", -180, kHalfTurn},
        TurnCase{"halfTurnAs540", 540, kHalfTurn},
        TurnCase{"none", 0, kUnturned},
        TurnCase{"fullTurn", 360, kUnturned},
        TurnCase{"twoTurnsBack", -720, kUnturned}),
    [](const auto& info) { return std::string(info.param.name); });

struct SameTurnCase {
    const char* name;
    double angle;
    double equivalent;
};

class EquivalentAngles : public ::testing::TestWithParam<SameTurnCase> {};

// These angles are no quarter turns, so this compares the general path with itself for angles one
// full turn apart. The uneven 20 x 13 size and the pattern make a wrong direction visible.
TEST_P(EquivalentAngles, GiveTheSamePicture)
{
    CIBImagesRAW8_0 source;
    source.Create(20, 13);
    fillPattern(source);
    CIBImagesRAW8_0 first, second;
    source.Rotation(&first, GetParam().angle);
    source.Rotation(&second, GetParam().equivalent);
    // The sizes must agree before the loop, which reads the second picture at the coordinates of
    // the first.
    ASSERT_EQ(first.GetWidth(), second.GetWidth());
    ASSERT_EQ(first.GetHeight(), second.GetHeight());
    for (int y = 0; y < first.GetHeight(); ++y)
        for (int x = 0; x < first.GetWidth(); ++x)
            ASSERT_EQ(pixel(first, x, y), pixel(second, x, y)) << x << ", " << y;
}

// Each pair differs by 360 degrees: 200 - 360 = -160, -200 + 360 = 160 and 190 - 360 = -170.
INSTANTIATE_TEST_SUITE_P(Image, EquivalentAngles,
    ::testing::Values(
        SameTurnCase{"twoHundredIsMinus160", 200, -160},
        SameTurnCase{"minus200Is160", -200, 160},
        SameTurnCase{"oneNinetyIsMinus170", 190.0, -170.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
    const char* name;
    int width;
    int height;
    double angle;
    int expectedWidth;
    int expectedHeight;
};

class TurnedBoundingBox : public ::testing::TestWithParam<BoxCase> {};

// The box is w * |cos| + h * |sin| wide and w * |sin| + h * |cos| high, with fractions cut off.
// For 100 x 50 at 30 degrees that is 86.60 + 25 = 111.60 and 50 + 43.30 = 93.30, hence 111 x 93.
TEST_P(TurnedBoundingBox, IsCutDownAndBlackInTheCorners)
{
    const BoxCase& row = GetParam();
    CIBImagesRAW8_0 source;
    source.Create(row.width, row.height);
    fillWith(source, {200, 100, 50});
    CIBImagesRAW8_0 destination;
    source.Rotation(&destination, row.angle);
    ASSERT_EQ(destination.GetWidth(), row.expectedWidth);
    ASSERT_EQ(destination.GetHeight(), row.expectedHeight);
    const int right = row.expectedWidth - 1, bottom = row.expectedHeight - 1;
    // At these angles the corners of the box lie outside the turned picture and must be filled
    // with black. The uniform source colour has no zero sample, so a stray source pixel cannot
    // pass for the fill.
    for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}})
        EXPECT_EQ(pixel(destination, x, y), (Rgb{0, 0, 0})) << x << ", " << y;
    EXPECT_EQ(pixel(destination, right / 2, bottom / 2), (Rgb{200, 100, 50}));
}

// The signs of sine and cosine do not matter for the size, so -30 and -150 give the box of 30
// degrees. At 120 degrees their magnitudes change places, and so do width and height.
INSTANTIATE_TEST_SUITE_P(Image, TurnedBoundingBox,
    ::testing::Values(
        BoxCase{"thirtyDegrees", 100, 50, 30, 111, 93},
        BoxCase{"fortyFiveDegrees", 100, 100, 45, 141, 141},
        BoxCase{"minusThirty", 100, 50, -30, 111, 93},
        BoxCase{"hundredTwenty", 100, 50, 120, 93, 111},
        BoxCase{"minusHundredFifty", 100, 50, -150, 111, 93}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeneralTurn, CentreLandsNearTheCentre)
{
    CIBImagesRAW8_0 source;
    source.Create(100, 50);
    // A red block of 10 x 10 pixels around the middle of the source. The middle of the 111 x 93
    // result is (55, 46), and the block is wide enough that a shift of a pixel or so still hits
    // red.
    for (int y = 20; y < 30; ++y)
        for (int x = 45; x < 55; ++x)
            setPixel(source, x, y, {255, 0, 0});
    CIBImagesRAW8_0 destination;
    source.Rotation(&destination, 30);
    EXPECT_EQ(pixel(destination, 55, 46), (Rgb{255, 0, 0}));
}

TEST(GeneralTurn, NearlyAQuarterTurnIsCloseToIt)
{
    CIBImagesRAW8_0 source;
    source.Create(100, 51);
    // The integer divisions make flat fields of 10 x 10 pixels. A slight tilt then changes only
    // pixels near the field borders, so most of the picture can be compared exactly.
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 100; ++x)
            setPixel(source, x, y, {x / 10 * 20, y / 10 * 40, 0});
    CIBImagesRAW8_0 exact;
    source.Rotation(&exact, 90);
    // A tenth of a degree moves a pixel by about 0.17 over a length of 100. The box comes to 51.17
    // x 100.09 and is cut down to the 51 x 100 of the exact turn.
    for (double angle : {89.9, 90.1}) {
        CIBImagesRAW8_0 near;
        source.Rotation(&near, angle);
        ASSERT_EQ(near.GetWidth(), 51);
        ASSERT_EQ(near.GetHeight(), 100);
        int same = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 51; ++x)
                same += pixel(near, x, y) == pixel(exact, x, y);
        // At least 3826 of the 5100 pixels have to match. A turn the wrong way or a mirrored
        // picture would fall well short of that.
        EXPECT_GT(same, 51 * 100 * 3 / 4) << angle;
    }
}

// sin(30 degrees) as a double is just below 0.5, so the box of a 0 x 10
// source is 4.99... x 8.66..., cut down to 4 x 8.
TEST(GeneralTurn, EmptySourceGivesABlackPicture)
{
    // Rotation accepts a source without pixels, where ResizeNN refuses one with kind 3. The box is
    // worked out from the height alone and filled with black.
    CIBImagesRAW8_0 source;
    source.Create(0, 10);
    CIBImagesRAW8_0 destination;
    source.Rotation(&destination, 30);
    EXPECT_EQ(destination.GetWidth(), 4);
    EXPECT_EQ(destination.GetHeight(), 8);
    EXPECT_EQ(pixel(destination, 2, 4), (Rgb{0, 0, 0}));
}

TEST(TurnRefusals, NonFiniteAnglesAndTheSourceItself)
{
    CIBImagesRAW8_0 source;
    makeLetters(source);
    CIBImagesRAW8_0 destination;
    for (double angle : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(kindOf([&] { source.Rotation(&destination, angle); }), 3) << angle;
        // The angle has to be checked before the destination is created, so a refused call leaves
        // it without a buffer.
        EXPECT_EQ(destination.GetImagePtr(), nullptr);
    }
    // Rotating into the source would overwrite pixels still to be read, so it is refused and the
    // letters stay in place.
    EXPECT_EQ(kindOf([&] { source.Rotation(&source, 30); }), 3);
    EXPECT_EQ(greyRows(source), kUnturned);
}

TEST(TurnIntoABorrowedBuffer, WritesOnlyTheColourBytes)
{
    CIBImageRGBA8_0 source(CIBImageBase::kSpaceSRGB);
    source.Create(100, 50);
    fillPattern(source);
    // A borrowed destination has to match the turned size exactly: 111 x 93 for 100 x 50 at 30
    // degrees, here with 4 bytes per pixel and no padding.
    SentinelBuffer caller(93, 111 * 4);
    CIBImageRGBA8_0 destination(CIBImageBase::kSpaceSRGB);
    destination.SetBufferWithoutCopy(caller.data(), 111, 93, 111 * 4);
    source.Rotation(&destination, 30);
    // Byte 3 of each pixel is not a colour byte. It must keep the caller's value both inside the
    // turned picture and in the black corners.
    for (std::size_t i = 3; i < caller.bytes.size(); i += 4)
        ASSERT_EQ(caller.bytes[i], kSentinel) << i;
    EXPECT_EQ(caller.bytes[0], 0);   // a black corner, colour bytes only

    // A borrowed buffer one column too narrow is refused with kind 3 instead of being replaced,
    // and not one byte of it is written.
    CIBImageRGBA8_0 wrongSize(CIBImageBase::kSpaceSRGB);
    SentinelBuffer other(93, 110 * 4);
    wrongSize.SetBufferWithoutCopy(other.data(), 110, 93, 110 * 4);
    EXPECT_EQ(kindOf([&] { source.Rotation(&wrongSize, 30); }), 3);
    EXPECT_EQ(other.bytes, std::vector<std::uint8_t>(other.bytes.size(), kSentinel));

    CIBImageDIB8_0 bottomUp(CIBImageBase::kSpaceSRGB);
    bottomUp.Create(5, 5);
    fillPattern(bottomUp);
    // Five pixels take 15 bytes and the stride is 16, so the last byte of each row is padding that
    // the turn must leave alone.
    SentinelBuffer padded(5, 16);
    CIBImageDIB8_0 turned(CIBImageBase::kSpaceSRGB);
    turned.SetBufferWithoutCopy(padded.data(), 5, 5, 16);
    bottomUp.Rotation(&turned, 90);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(padded.bytes[row * 16 + 15], kSentinel);
    // A clockwise quarter turn brings the top-left pixel to the top-right corner.
    EXPECT_EQ(pixel(turned, 4, 0), patternAt(0, 0));
}

TEST(TurnedWorkingImage, FillsCornersWithZeroAndKeepsItsSpace)
{
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    source.Create(40, 20);
    fillWith(source, {65280, 1000, 2});
    // Source and destination have different colour spaces on purpose. Rotation moves the sample
    // values without converting them and leaves the destination's space as it was set, unlike
    // ResizeNN, which converts.
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceAdobeRGB);
    source.Rotation(&destination, 30);
    EXPECT_EQ(destination.GetColorSpace(), CIBImageBase::kSpaceAdobeRGB);
    EXPECT_EQ(pixel(destination, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(destination, destination.GetWidth() / 2, destination.GetHeight() / 2), (Rgb{65280, 1000, 2}));
}

// Copies the table into nested vectors, so that one comparison covers both its size and its
// entries.
std::vector<std::vector<unsigned>> tableRows(const CIBMatrixY32& table)
{
    std::vector<std::vector<unsigned>> rows(static_cast<std::size_t>(table.GetHeight()));
    for (int y = 0; y < table.GetHeight(); ++y)
        for (int x = 0; x < table.GetWidth(); ++x)
            rows[y].push_back(table.PictureRow(y)[x]);
    return rows;
}

void fillGrey(CIBImageY8& grey, int width, int height, int value)
{
    grey.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.PictureRow(y)[x] = static_cast<std::uint8_t>(value);
}

TEST(IntegralImage, SumsEverythingAboveAndLeftOfAnEntry)
{
    CIBImageY8 ones;
    fillGrey(ones, 3, 3, 1);
    CIBMatrixY32 sums;
    ones.MakeIntegralImage(&sums);
    // An entry sums the pixels strictly above and strictly left of it, so row 0 and column 0 are
    // zero. The table is as large as the image, which keeps the last row and column of pixels out
    // of it: entry (2, 2) counts 4 of the 9 ones.
    EXPECT_EQ(tableRows(sums), (std::vector<std::vector<unsigned>>{{0, 0, 0}, {0, 1, 2}, {0, 2, 4}}));

    // One-row images have nothing above any entry, so their tables are all zero whatever the grey
    // value. The table from the 3 x 3 case is used again, so the call also has to change its size.
    for (const auto& [width, height] : {std::pair{1, 1}, {4, 1}}) {
        CIBImageY8 thin;
        fillGrey(thin, width, height, 9);
        thin.MakeIntegralImage(&sums);
        EXPECT_EQ(tableRows(sums), std::vector<std::vector<unsigned>>(height, std::vector<unsigned>(width, 0)));
    }
}

TEST(IntegralImage, SquaresInTheSecondTable)
{
    CIBImageY8 bright;
    fillGrey(bright, 3, 3, 255);
    CIBMatrixY32 sums, squares;
    // One call fills both tables over the same pixels, the second with squared values: 255 * 255 =
    // 65025 for one pixel, 130050 for two and 260100 for four. From two pixels on, the entries no
    // longer fit in 16 bits.
    bright.MakeIntegralImage(&sums, &squares);
    EXPECT_EQ(sums.PictureRow(1)[2], 510u);
    EXPECT_EQ(squares.PictureRow(1)[1], 65025u);
    EXPECT_EQ(squares.PictureRow(1)[2], 130050u);
    EXPECT_EQ(squares.PictureRow(2)[2], 260100u);
}

} // namespace
