// The layout copy family: value rules between scales, the sRGB and Adobe RGB
// step, row order, refused colour-space pairs and the same-class copy.

#include "CIBImageEXSRGB48.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesDIB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBImagesRAW8_8.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace ImagePixels;
using Space = CIBImageBase::colorSpace_t;

namespace {

constexpr Space kSrgb = CIBImageBase::kSpaceSRGB;
constexpr Space kAdobe = CIBImageBase::kSpaceAdobeRGB;
constexpr Space kUnset = CIBImageBase::kSpaceUnset;

// One pixel (r, g, b) in a source of class S and space `from`, copied by the
// source's member into a destination of class D and space `to`.
template <class S, class D>
Rgb copied(Rgb sample, Space from, Space to)
{
    S source(from);
    source.Create(1, 1);
    setPixel(source, 0, 0, sample);
    // The destination gets a colour space but no size, because CopyTo has to create it to match
    // the source. The space must be set before the copy, as it decides whether values are
    // converted.
    D destination;
    destination.SetColorSpace(to);
    source.CopyTo(&destination);
    return pixel(destination, 0, 0);
}

Rgb eightToEight(Rgb sample, Space from, Space to)
{
    return copied<CIBImageRAW8_0, CIBImagesRAW8_0>(sample, from, to);
}

Rgb eightToWorking(Rgb sample, Space from, Space to)
{
    return copied<CIBImageRAW8_0, CIBImageRAW8_8>(sample, from, to);
}

Rgb workingToEight(Rgb sample, Space from, Space to)
{
    return copied<CIBImageRAW8_8, CIBImagesRAW8_0>(sample, from, to);
}

Rgb eightToSigned(Rgb sample, Space from, Space to)
{
    // This source is built empty and given its space by the setter, where copied passes the space
    // to the constructor.
    CIBImagesRAW8_0 source;
    source.SetColorSpace(from);
    source.Create(1, 1);
    setPixel(source, 0, 0, sample);
    CIBImageEXSRGB48 destination;
    destination.SetColorSpace(to);
    source.CopyTo(&destination);
    return pixel(destination, 0, 0);
}

// The samples are in the scale of the source class and the expected values in that of the
// destination, so one row can mix 8-bit and wider numbers.
struct PixelCase {
    const char* name;
    Rgb (*copy)(Rgb, Space, Space);
    Space from;
    Space to;
    Rgb sample;
    Rgb expected;
};

class LayoutCopyPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(LayoutCopyPixel, WritesTheRuleValue)
{
    const PixelCase& row = GetParam();
    EXPECT_EQ(row.copy(row.sample, row.from, row.to), row.expected);
}

// Widening multiplies by 256 for the working image (255 becomes 65280) and by 64 for the signed
// scale (255 becomes 16320). Narrowing adds 128 before dividing by 256 and stops at 255: 127 gives
// 0, 128 gives 1, 511 gives 2, and 65535 would give 256 but is held at 255. Between sRGB and Adobe
// RGB, results below zero become 0. White converted into the working image has a green of 65277,
// not 65280, so the conversion keeps the finer scale instead of rounding to 8 bits first.
INSTANTIATE_TEST_SUITE_P(Image, LayoutCopyPixel,
    ::testing::Values(
        PixelCase{"eightBitUnchanged", eightToEight, kSrgb, kSrgb, {1, 128, 255}, {1, 128, 255}},
        PixelCase{"unsetSpacesCopyToo", eightToEight, kUnset, kUnset, {7, 8, 9}, {7, 8, 9}},
        PixelCase{"widenedByEightBits", eightToWorking, kAdobe, kAdobe, {255, 1, 0}, {65280, 256, 0}},
        PixelCase{"widenedToSignedScale", eightToSigned, kSrgb, kSrgb, {255, 1, 0}, {16320, 64, 0}},
        PixelCase{"narrowedRounded", workingToEight, kSrgb, kSrgb, {127, 128, 511}, {0, 1, 2}},
        PixelCase{"narrowedFullScale", workingToEight, kSrgb, kSrgb, {65280, 65535, 32767}, {255, 255, 128}},
        PixelCase{"srgbRedToAdobe", eightToEight, kSrgb, kAdobe, {255, 0, 0}, {219, 0, 0}},
        PixelCase{"srgbGreenToAdobe", eightToEight, kSrgb, kAdobe, {0, 255, 0}, {144, 255, 60}},
        PixelCase{"srgbBlueToAdobe", eightToEight, kSrgb, kAdobe, {0, 0, 255}, {0, 0, 250}},
        PixelCase{"srgbWhiteToAdobe", eightToEight, kSrgb, kAdobe, {255, 255, 255}, {255, 255, 255}},
        PixelCase{"srgbBlackToAdobe", eightToEight, kSrgb, kAdobe, {0, 0, 0}, {0, 0, 0}},
        PixelCase{"workingSrgbRedToAdobe", workingToEight, kSrgb, kAdobe, {65280, 0, 0}, {219, 0, 0}},
        PixelCase{"workingSrgbGreenToAdobe", workingToEight, kSrgb, kAdobe, {0, 65280, 0}, {144, 255, 60}},
        PixelCase{"adobeDarkToSrgbClipsNegativeRed", eightToEight, kAdobe, kSrgb, {10, 20, 30}, {0, 12, 24}},
        PixelCase{"adobeRedToSrgb", eightToEight, kAdobe, kSrgb, {255, 0, 0}, {255, 1, 0}},
        PixelCase{"adobeGreenToSrgb", eightToEight, kAdobe, kSrgb, {0, 255, 0}, {0, 255, 0}},
        PixelCase{"srgbWhiteToAdobeWorkingImage", eightToWorking, kSrgb, kAdobe, {255, 255, 255},
                  {65280, 65277, 65280}},
        PixelCase{"srgbWhiteToAdobeSignedScale", eightToSigned, kSrgb, kAdobe, {255, 255, 255},
                  {16320, 16319, 16320}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutCopy, BottomUpSourceKeepsThePictureUpright)
{
    CIBImagesDIB8_0 source;
    source.Create(3, 2);
    fillPattern(source);
    CIBImagesRAW8_0 destination;
    source.CopyTo(&destination);
    // The bottom-up source holds its top row last in memory.
    const auto* sourceBytes = static_cast<const std::uint8_t*>(source.GetImagePtr());
    const auto* destinationBytes = static_cast<const std::uint8_t*>(destination.GetImagePtr());
    // With two rows, one stride past the start is the last row in memory and so the top row of the
    // picture. The stride is 12 here, 9 pixel bytes and 3 of padding, so it cannot be replaced by
    // 3 times the width.
    const std::uint8_t* lastSourceRow = sourceBytes + source.GetStride();
    for (int x = 0; x < 3; ++x) {
        // Bytes 0 and 2 of each pixel change places, because the two layouts store the channels in
        // opposite order.
        EXPECT_EQ(destinationBytes[3 * x], lastSourceRow[3 * x + 2]);
        EXPECT_EQ(destinationBytes[3 * x + 2], lastSourceRow[3 * x]);
        EXPECT_EQ(pixel(destination, x, 1), patternAt(x, 1));
    }
}

TEST(LayoutCopy, UnconvertiblePairFailsAfterCreateWithAFilledDestination)
{
    CIBImageRAW8_0 source(kSrgb);
    source.Create(4, 2);
    fillPattern(source);
    CIBImagesRAW8_0 destination;
    destination.SetColorSpace(kUnset);
    // The spaces are checked only after the destination has been created. A caller that catches
    // kind 17 therefore finds an image of the source's size filled with zeros, still in its own
    // space, and not its previous contents.
    EXPECT_EQ(kindOf([&] { source.CopyTo(&destination); }), 17);
    EXPECT_EQ(destination.GetWidth(), 4);
    EXPECT_EQ(destination.GetHeight(), 2);
    EXPECT_EQ(destination.GetColorSpace(), kUnset);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixel(destination, x, 1), (Rgb{0, 0, 0}));

    CIBImageRAW8_8 working(kSrgb);
    working.Create(2, 2);
    CIBImageRAW8_8 grey(CIBImageBase::kSpaceGrey);
    // Two images of the same class are held to the same rule: an sRGB source cannot go into a
    // destination marked as grey.
    EXPECT_EQ(kindOf([&] { working.CopyTo(&grey); }), 17);
    EXPECT_EQ(grey.GetWidth(), 2);
}

TEST(LayoutCopy, EmptySourceNeverFailsOnItsSpaces)
{
    CIBImageRAW8_0 source(kSrgb);
    source.Create(0, 5);
    CIBImagesRAW8_0 destination;
    destination.SetColorSpace(kUnset);
    // This is the same pair of spaces that gives kind 17 above. With no pixels to convert it
    // passes, and the destination still takes over the height of 5.
    EXPECT_EQ(kindOf([&] { source.CopyTo(&destination); }), 0);
    EXPECT_EQ(destination.GetHeight(), 5);
}

TEST(SameClassCopy, UnsetDestinationTakesTheSourceSpaceAndTheBlock)
{
    CIBImageRAW8_8 source(kAdobe);
    source.Create(3, 2);
    fillPattern(source);
    CIBImageRAW8_8 destination;
    source.CopyTo(&destination);
    EXPECT_EQ(destination.GetColorSpace(), kAdobe);
    // 36 bytes are 2 rows of 3 pixels at 6 bytes each. Neither image has row padding, so the whole
    // block can be compared at once.
    EXPECT_EQ(std::memcmp(destination.GetImagePtr(), source.GetImagePtr(), 36), 0);
}

TEST(SameClassCopy, SharedBufferChangesNothing)
{
    CIBImageRAW8_8 source(kSrgb);
    source.Create(3, 2);
    CIBImageRAW8_8 view;
    // The row length of 18 is 3 pixels of 6 bytes, the same as in the source, so both images
    // describe the same memory.
    view.SetBufferWithoutCopy(static_cast<std::uint16_t*>(source.GetImagePtr()), 3, 2, 18);
    source.CopyTo(&view);
    source.CopyTo(&source);
    // An unset destination would normally take the source's space. When both share one buffer the
    // copy leaves even that alone, and copying an image to itself is likewise harmless to its
    // pointer.
    EXPECT_EQ(view.GetColorSpace(), kUnset);
    EXPECT_EQ(view.GetImagePtr(), source.GetImagePtr());
}

TEST(SameClassCopy, DifferentRowBytesCopyRowByRow)
{
    CIBImagesRAW8_0 source;
    source.Create(5, 3);
    fillPattern(source);
    SentinelBuffer caller(3, 20);
    CIBImagesRAW8_0 destination;
    // Pixel rows take 15 bytes and the caller's rows are 20 apart, so copying the 45 source bytes
    // as one block would put the second and third rows in the wrong place.
    destination.SetBufferWithoutCopy(caller.data(), 5, 3, 20);
    source.CopyTo(&destination);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(destination, x, y), patternAt(x, y));
        // The five bytes after each row belong to the caller and must keep their sentinel.
        for (int padding = 15; padding < 20; ++padding)
            EXPECT_EQ(caller.bytes[y * 20 + padding], kSentinel);
    }

    // And from a borrowed source with longer rows into an owned destination.
    CIBImagesRAW8_0 copy;
    destination.CopyTo(&copy);
    // The new image uses its own packed row length and does not inherit the 20 of its source.
    EXPECT_EQ(copy.GetStride(), 15);
    EXPECT_EQ(pixel(copy, 4, 2), patternAt(4, 2));
}

TEST(SameClassCopy, ImagesWithoutRgbMoveTheirValuesWhateverTheSpaces)
{
    CIBImageY8 grey;
    grey.Create(2, 1);
    setPixel(grey, 1, 0, {77, 77, 77});
    CIBImageY8 greyInSrgb;
    greyInSrgb.SetColorSpace(kSrgb);
    // The grey image starts in space 99 and the target is marked sRGB. For an RGB image such a
    // pair is refused with kind 17, but a single grey value has no conversion and is moved as it
    // is.
    grey.CopyTo(&greyInSrgb);
    EXPECT_EQ(pixel(greyInSrgb, 1, 0)[0], 77);

    CIBImageYCC24 ycc;
    ycc.Create(1, 1);
    setPixel(ycc, 0, 0, {76, 84, 255});
    CIBImageYCC24 yccInAdobe;
    yccInAdobe.SetColorSpace(kAdobe);
    // Source and target are marked sRGB and Adobe RGB, which would change RGB samples. These three
    // values are not RGB, so they must arrive unaltered.
    ycc.CopyTo(&yccInAdobe);
    EXPECT_EQ(pixel(yccInAdobe, 0, 0), (Rgb{76, 84, 255}));
}

} // namespace
