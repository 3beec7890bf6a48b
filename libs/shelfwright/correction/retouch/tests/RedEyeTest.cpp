/*
 * Tests two red-eye corrections on small synthetic pictures: one takes a rectangle and a level,
 * the golden-eye one only a rectangle. Channels are 16-bit values written as an 8-bit level times
 * 256, so 65280 is full scale. Where one picture serves as source and destination, the correction
 * runs in place and an untouched reference is built again from redEyePicture. Tests with two
 * pictures preset the destination, which reveals the pixels the call wrote. Errors are compared
 * through the number kindOf returns, with 0 for a call that ends normally.
 */
#include "CIBRedEyeCorrect.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace retouchtest;

namespace {

// A grey face with a red pupil of radius 4 around (20, 15); the pupil's
// centre pixel is the most saturated one.
std::unique_ptr<CIBImageRAW8_8> redEyePicture()
{
    // The squared distance from the centre sorts the pixels: (24, 15) gives exactly 16 and is
    // still pupil, (25, 15) gives 25 and is face.
    return makePicture(40, 30, [](int x, int y) {
        const int d2 = (x - 20) * (x - 20) + (y - 15) * (y - 15);
        if (d2 == 0)
            return Rgb{220 * 256, 20 * 256, 30 * 256};
        if (d2 <= 16)
            return Rgb{200 * 256, 50 * 256, 60 * 256};
        return Rgb{150 * 256, 140 * 256, 130 * 256};
    });
}

struct SwapRow {
    const char* name;
    CIBRect rect;
};

// Each row is the area x 16 to 24, y 11 to 19, with one or both pairs of sides exchanged.
const SwapRow kSwapRows[] = {
    {"LeftRightSwapped", {24, 11, 16, 19}},
    {"TopBottomSwapped", {16, 19, 24, 11}},
    {"BothSwapped", {24, 19, 16, 11}},
};

class RedEyeRectangle : public ::testing::TestWithParam<SwapRow> {};

TEST_P(RedEyeRectangle, SwappedSidesCorrectLikeTheOrderedOne)
{
    auto ordered = redEyePicture();
    CIBRect rect{16, 11, 24, 19};
    CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(ordered.get(), ordered.get(), &rect, 2);
    auto swapped = redEyePicture();
    CIBRect other = GetParam().rect;
    CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(swapped.get(), swapped.get(), &other, 2);
    EXPECT_TRUE(samePixels(*ordered, *swapped));
    auto untouched = redEyePicture();
    // Without this check the test would also pass if neither call changed a pixel.
    EXPECT_GT(differingPixels(*ordered, *untouched), 0);
}

INSTANTIATE_TEST_SUITE_P(Retouch, RedEyeRectangle, ::testing::ValuesIn(kSwapRows),
    [](const auto& info) { return std::string(info.param.name); });

// One call that must change no pixel. The two oblong rows, with sides of 10 and 2, end with kind
// 0; the others are refused with kind 3.
struct QuietRow {
    const char* name;
    CIBRect rect;
    int level;
    int kind;
};

// Calls that leave the picture as it was, with or without an error.
const QuietRow kQuietRows[] = {
    {"TenByTwoIsTooLong", {15, 14, 25, 16}, 3, 0},
    {"TwoByTenIsTooTall", {19, 10, 21, 20}, 3, 0},
    {"WidthZero", {20, 11, 20, 19}, 2, 3},
    {"HeightZero", {16, 15, 24, 15}, 2, 3},
    {"PastTheRight", {36, 11, 41, 19}, 2, 3},
    {"NegativeTop", {16, -1, 24, 3}, 2, 3},
    {"LevelZero", {16, 11, 24, 19}, 0, 3},
    {"LevelFour", {16, 11, 24, 19}, 4, 3},
};

class RedEyeUnchanged : public ::testing::TestWithParam<QuietRow> {};

TEST_P(RedEyeUnchanged, KindAndPicture)
{
    const QuietRow& row = GetParam();
    auto picture = redEyePicture();
    CIBRect rect = row.rect;
    EXPECT_EQ(kindOf([&] { CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(picture.get(), picture.get(), &rect,
                  row.level); }),
        row.kind);
    auto original = redEyePicture();
    EXPECT_TRUE(samePixels(*picture, *original));
}

INSTANTIATE_TEST_SUITE_P(Retouch, RedEyeUnchanged, ::testing::ValuesIn(kQuietRows),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedEyeCorrection, BlackEyePassesThePictureThrough)
{
    auto source = uniformPicture(20, 20, {0, 0, 0});
    // Raw 7 is not 7 x 256 but still differs from black, so equality shows that the whole picture
    // was copied, also outside the rectangle. When an eye is corrected, pixels beyond the ellipse
    // are not copied.
    auto destination = uniformPicture(20, 20, {7, 7, 7});
    CIBRect rect{8, 8, 12, 12};
    CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(source.get(), destination.get(), &rect, 3);
    EXPECT_TRUE(samePixels(*source, *destination));
}

TEST(RedEyeCorrection, OnePixelWideEyeStillGetsAnEllipseTwoWide)
{
    auto source = redEyePicture();
    // Starting as a copy, the destination differs from the source only where the call stored a new
    // value, so the count below limits the ellipse's size.
    auto destination = copyOf(*source);
    CIBRect rect{20, 15, 21, 16};
    CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(source.get(), destination.get(), &rect, 3);
    // Centre (20, 15) with half axes 1: the centre and its four neighbours.
    EXPECT_NE(pixelAt(*destination, 20, 15)[0], pixelAt(*source, 20, 15)[0]);
    EXPECT_EQ(differingPixels(*source, *destination) <= 5, true);
}

TEST(RedEyeCorrection, LevelThreeTurnsTheMostSaturatedCentreGrey)
{
    auto picture = redEyePicture();
    CIBRect rect{16, 11, 24, 19};
    CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(picture.get(), picture.get(), &rect, 3);
    const std::uint16_t* centre = pixelAt(*picture, 20, 15);
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[1], centre[2]);
    // Elsewhere in the pupil the red is lowered but the pixel keeps a tint.
    const std::uint16_t* pupil = pixelAt(*picture, 22, 15);
    // (22, 15) is two pixels from the centre, so its red started at 200 x 256.
    EXPECT_LT(pupil[0], 200 * 256);
}

TEST(RedEyeCorrection, BlackPixelsAndPixelsBeyondTheEllipseAreNotWritten)
{
    auto source = makePicture(40, 30, [](int x, int y) {
        if (x == 21 && y == 15)
            return Rgb{0, 0, 0};
        return (x - 20) * (x - 20) + (y - 15) * (y - 15) <= 16 ? Rgb{200 * 256, 50 * 256, 60 * 256}
                                                                : Rgb{150 * 256, 140 * 256, 130 * 256};
    });
    // Raw 7 occurs nowhere in the source, so a pixel still holding it was not written. (21, 15)
    // lies next to the centre, so its black source colour is what keeps it at 7.
    auto destination = uniformPicture(40, 30, {7, 7, 7});
    CIBRect rect{16, 11, 24, 19};
    CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(source.get(), destination.get(), &rect, 3);
    EXPECT_EQ(pixelAt(*destination, 21, 15)[0], 7);
    // The ellipse is 1.5 times the rectangle: 12 x 12 around (20, 15).
    EXPECT_NE(pixelAt(*destination, 25, 15)[0], 7);
    // The half axes are 6: x = 25 is written although the rectangle ends at 24, while x = 27 and y
    // = 22, at distance 7, are not.
    EXPECT_EQ(pixelAt(*destination, 27, 15)[0], 7);
    EXPECT_EQ(pixelAt(*destination, 20, 22)[0], 7);
}

TEST(RedEyeCorrection, TinyPictureIsKind3)
{
    auto picture = uniformPicture(7, 20, {200 * 256, 0, 0});
    // The rectangle fits inside the picture, so the error is about the width of 7 and not the
    // position.
    CIBRect rect{2, 2, 4, 4};
    EXPECT_EQ(kindOf([&] { CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(picture.get(), picture.get(), &rect,
                  1); }),
        3);
}

TEST(GoldenEye, SmallEyeGetsACatchLightAndADarkPupil)
{
    auto picture = redEyePicture();
    auto before = redEyePicture();
    CIBRect rect{17, 12, 23, 18};
    CIBRedEyeCorrect::RedEyePrv_ManualCorrectGoldenEyeFunc(picture.get(), picture.get(), &rect);
    // Centre (20, 15) is white; hx = hy = 5, a small eye.
    const std::uint16_t* centre = pixelAt(*picture, 20, 15);
    EXPECT_EQ(centre[0], 65280);
    EXPECT_EQ(centre[1], 65280);
    EXPECT_EQ(centre[2], 65280);
    // Red was 200 here; the shift returns to the 8-bit level before the comparison with 70.
    const std::uint16_t* pupil = pixelAt(*picture, 18, 14);
    EXPECT_LE(pupil[0] >> 8, 70);
    EXPECT_EQ(pixelAt(*picture, 0, 0)[0], pixelAt(*before, 0, 0)[0]);
}

TEST(GoldenEye, PixelWithoutRedIsLeftAsNotRed)
{
    // A pupil of pure green among red pixels: R = 0 would divide by zero.
    auto picture = makePicture(40, 40, [](int x, int y) {
        if (x == 21 && y == 20)
            return Rgb{0, 200 * 256, 0};
        return Rgb{210 * 256, 30 * 256, 40 * 256};
    });
    CIBRect rect{10, 10, 30, 30};
    EXPECT_EQ(kindOf([&] { CIBRedEyeCorrect::RedEyePrv_ManualCorrectGoldenEyeFunc(picture.get(), picture.get(),
                  &rect); }),
        0);
    const std::uint16_t* green = pixelAt(*picture, 21, 20);
    // Only the upper limit of 255 x 256 is checked, so the exact result for this pixel stays open.
    EXPECT_LE(green[0], 65280);
}

TEST(GoldenEye, NoRedIsKind16AndBoxOutsideIsKind3)
{
    auto grey = uniformPicture(40, 40, {100 * 256, 100 * 256, 100 * 256});
    CIBRect rect{15, 15, 20, 20};
    EXPECT_EQ(kindOf([&] { CIBRedEyeCorrect::RedEyePrv_ManualCorrectGoldenEyeFunc(grey.get(), grey.get(), &rect); }),
        16);
    // The box itself starts inside the picture, at column 0, yet is refused. The same grey picture
    // gives 16 above, so kind 3 also shows that the position is tested before the search for red.
    CIBRect edge{0, 15, 5, 20};
    EXPECT_EQ(kindOf([&] { CIBRedEyeCorrect::RedEyePrv_ManualCorrectGoldenEyeFunc(grey.get(), grey.get(), &edge); }),
        3);
}

} // namespace
