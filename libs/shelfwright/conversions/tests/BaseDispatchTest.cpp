// Copies and resizes with an image known only by its colour format: which
// pairs of layouts are converted, and what happens to the other image's
// buffer when they are and when they are not.

#include "CIBImageBGR8_0.h"
#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImageXRGB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using namespace ImagePixels;
using Space = CIBImageBase::colorSpace_t;

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;
constexpr Space kSrgb = CIBImageBase::kSpaceSRGB;

// Bytes of one pixel of each colour format; 0 for codes without a layout.
int pixelBytesOf(int code)
{
    // Codes outside 0..6 count as 3 bytes, so a CallerPicture of such a code still has a real
    // buffer whose sentinels can be checked.
    switch (code) {
    case 0: case 3: case 5: return 3;
    case 1: case 4: case 6: return 4;
    case 2: return 6;
    default: return 3;
    }
}

// Runs fn with a typed view of the buffer a base image describes, to read or
// write its pixels in the test.
template <class Fn>
void withTypedView(CIBImageBase& base, Fn fn)
{
    // The view borrows the base image's memory with its stride, so what fn writes lands in the
    // caller's buffer and row padding stays outside the pixels.
    const auto borrow = [&](auto& view) {
        using View = std::decay_t<decltype(view)>;
        view.SetBufferWithoutCopy(static_cast<typename View::Element*>(base.GetImagePtr()), base.GetWidth(),
                                  base.GetHeight(), base.GetStride());
        fn(view);
    };
    switch (base.GetColorFormat()) {
    case 0: { CIBImageDIB8_0 view(kSrgb); borrow(view); break; }
    case 1: { CIBImageRGBA8_0 view(kSrgb); borrow(view); break; }
    case 2: { CIBImageRAW8_8 view(kSrgb); borrow(view); break; }
    case 3: { CIBImageRAW8_0 view(kSrgb); borrow(view); break; }
    case 4: { CIBImageBGRA8_0 view(kSrgb); borrow(view); break; }
    case 5: { CIBImageBGR8_0 view(kSrgb); borrow(view); break; }
    case 6: { CIBImageXRGB8_0 view(kSrgb); borrow(view); break; }
    // FAIL returns from the function it stands in, which is why this helper returns void; callers
    // keep to codes 0..6.
    default: FAIL() << "no layout for code " << base.GetColorFormat();
    }
}

// Samples in 8.8 fixed point hold the pattern value times 256: a 7 is stored as 7 << 8 = 1792.
template <class T>
int shiftOf()
{
    return T::kScale == CIBSampleScale::Fixed8_8 ? 8 : 0;
}

template <class T>
void expectPattern(const T& image)
{
    // ASSERT_EQ leaves only this function, so a mismatch reports the first bad pixel and the
    // calling test goes on.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Rgb expected = patternAt(x, y);
            for (int& value : expected)
                value <<= shiftOf<T>();
            ASSERT_EQ(pixel(image, x, y), expected) << x << ", " << y;
        }
}

// Applies the same shift as expectPattern, so one pattern serves byte layouts and the working
// image alike.
template <class T>
void writePattern(T& image)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Rgb value = patternAt(x, y);
            for (int& sample : value)
                sample <<= shiftOf<T>();
            setPixel(image, x, y, value);
        }
}

// A caller's picture of one colour format, described by a bare base image.
struct CallerPicture {
    // Declared before base, which only points into this memory.
    SentinelBuffer buffer;
    CIBImageBase base;
    // Four spare bytes follow the pixels of a row: a three-byte format has rows of 5 * 3 + 4 = 19
    // bytes.
    CallerPicture(int code, Space space)
        : buffer(kHeight, kWidth * pixelBytesOf(code) + 4)
    {
        base.SetImageData(kWidth, kHeight, buffer.rowBytes, buffer.data(),
                          static_cast<CIBImageBase::colorFormat_t>(code), space);
    }
    // Compares padding as well as pixels, so a single stray write shows.
    bool untouched() const { return buffer.bytes == std::vector<std::uint8_t>(buffer.bytes.size(), kSentinel); }
};

// Which formats each typed class exchanges pixels with through the base
// image, as the conversions define them.
struct DispatchRow {
    const char* name;
    // For these three functions 0 means that nothing was thrown.
    std::function<int(int)> copyTo;       // kind thrown by CopyTo(base of code)
    std::function<int(int)> copyFrom;     // kind thrown by CopyFrom(base of code)
    std::function<int(int)> resizeFrom;   // kind thrown by ResizeNNFrom(base of code)
    // Governs the two copies only; resizeFrom is expected to take codes 0..6 whatever this list
    // holds.
    std::vector<int> copiedCodes;
};

// Copies a typed pattern image into a caller's buffer and returns the kind thrown. On success the
// pixels are read back through a view of the caller's own layout, not through the source class.
template <class T>
int copyToKind(int code)
{
    T source(kSrgb);
    source.Create(kWidth, kHeight);
    writePattern(source);
    CallerPicture caller(code, kSrgb);
    const int kind = kindOf([&] { source.CopyTo(&caller.base); });
    // A refused pair must be turned down before the first byte is written.
    if (kind != 0) {
        EXPECT_TRUE(caller.untouched()) << "code " << code;
        return kind;
    }
    withTypedView(caller.base, [](auto& view) { expectPattern(view); });
    return kind;
}

template <class T>
int copyFromKind(int code)
{
    CallerPicture caller(code, kSrgb);
    // Codes without a layout have no typed view and would fail the test here, so their buffer
    // keeps its sentinels.
    if (code >= 0 && code <= 6)
        withTypedView(caller.base, [](auto& view) { writePattern(view); });
    T destination(kSrgb);
    const int kind = kindOf([&] { destination.CopyFrom(&caller.base); });
    if (kind != 0) {
        // A refusal must also come before the destination gets a buffer.
        EXPECT_EQ(destination.GetImagePtr(), nullptr) << "code " << code;
        return kind;
    }
    expectPattern(destination);
    return kind;
}

template <class T>
int resizeFromKind(int code)
{
    CallerPicture caller(code, kSrgb);
    if (code >= 0 && code <= 6)
        withTypedView(caller.base, [](auto& view) { writePattern(view); });
    // Built empty and given its space afterwards, so T needs no constructor that takes one.
    T destination;
    destination.SetColorSpace(kSrgb);
    // Source and result have the same size, so nearest-neighbour picks the pixel at the same place
    // and the unscaled pattern can be expected.
    const int kind = kindOf([&] { destination.ResizeNNFrom(&caller.base, kWidth, kHeight); });
    if (kind == 0)
        expectPattern(destination);
    return kind;
}

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const DispatchRow& row, std::ostream* out)
{
    *out << row.name;
}

template <class T>
DispatchRow rowFor(const char* name, std::vector<int> copied)
{
    return {name, copyToKind<T>, copyFromKind<T>, resizeFromKind<T>, std::move(copied)};
}

class BaseDispatch : public ::testing::TestWithParam<DispatchRow> {};

TEST_P(BaseDispatch, ConvertsItsPairsAndRefusesTheRest)
{
    const DispatchRow& row = GetParam();
    // Goes one below and two above the valid codes 0..6, to cover both ends of the range check.
    for (int code = -1; code <= 8; ++code) {
        SCOPED_TRACE("colour format " + std::to_string(code));
        const bool copied = std::find(row.copiedCodes.begin(), row.copiedCodes.end(), code) != row.copiedCodes.end();
        EXPECT_EQ(row.copyTo(code), copied ? 0 : 3);
        EXPECT_EQ(row.copyFrom(code), copied ? 0 : 3);
        // Resizing takes layouts that copying refuses: for the rgba row, code 5 gives 3 from both
        // copies and 0 here.
        EXPECT_EQ(row.resizeFrom(code), code >= 0 && code <= 6 ? 0 : 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Conversions, BaseDispatch,
    ::testing::Values(
        rowFor<CIBImageDIB8_0>("bottomUpBgr", {0, 1, 2, 3, 4}),
        rowFor<CIBImageRGBA8_0>("rgba", {0, 1, 2, 3, 4}),
        rowFor<CIBImageRAW8_0>("packedRgb", {0, 1, 2, 3, 4}),
        rowFor<CIBImageBGRA8_0>("bgra", {0, 1, 2, 3, 4}),
        rowFor<CIBImageBGR8_0>("packedBgr", {2, 5}),
        rowFor<CIBImageXRGB8_0>("xrgb", {2, 6}),
        rowFor<CIBImageRAW8_8>("workingImage", {0, 1, 2, 3, 4, 5, 6})),
    [](const auto& info) { return std::string(info.param.name); });

// The sensing image is checked for resizing only, with code 7 as the first one refused.
TEST(BaseDispatchSensing, ResizesEveryLayoutIntoTheSensingImage)
{
    for (int code = 0; code <= 7; ++code)
        EXPECT_EQ(resizeFromKind<CIBImagesRAW8_0>(code), code <= 6 ? 0 : 3) << code;
}

TEST(BaseDispatchEdges, BottomUpDestinationWithPaddedRows)
{
    // 101 pixels of 3 bytes make 303, so a 304-byte row has exactly one padding byte, at offset
    // 303.
    CIBImageRGBA8_0 source(kSrgb);
    source.Create(101, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 101; ++x)
            setPixel(source, x, y, {x, y, 7});
    SentinelBuffer caller(50, 304);
    CIBImageBase base;
    base.SetImageData(101, 50, 304, caller.data(), CIBImageBase::kFormatDIB8, kSrgb);
    source.CopyTo(&base);
    // The top picture row is the last buffer row, blue first.
    const std::uint8_t* lastRow = caller.bytes.data() + 49 * 304;
    // Pixel (100, 0) was set to red 100, green 0, blue 7.
    EXPECT_EQ(lastRow[3 * 100], 7);
    EXPECT_EQ(lastRow[3 * 100 + 1], 0);
    EXPECT_EQ(lastRow[3 * 100 + 2], 100);
    EXPECT_EQ(caller.bytes[0], 7);    // the bottom row first: blue, green, red of (0, 49)
    EXPECT_EQ(caller.bytes[1], 49);
    EXPECT_EQ(caller.bytes[2], 0);
    for (int row = 0; row < 50; ++row)
        EXPECT_EQ(caller.bytes[row * 304 + 303], kSentinel);

    // One row more than the source has: a size mismatch is refused with kind 3 and leaves the
    // buffer as it was.
    SentinelBuffer taller(51, 304);
    base.SetImageData(101, 51, 304, taller.data(), CIBImageBase::kFormatDIB8, kSrgb);
    EXPECT_EQ(kindOf([&] { source.CopyTo(&base); }), 3);
    EXPECT_EQ(taller.bytes, std::vector<std::uint8_t>(taller.bytes.size(), kSentinel));

    // A destination without a buffer is no error: the call returns normally and the base image
    // stays empty.
    CIBImageBase empty;
    empty.SetColorFormat(CIBImageBase::kFormatDIB8);
    empty.SetColorSpace(kSrgb);
    EXPECT_EQ(kindOf([&] { source.CopyTo(&empty); }), 0);
    EXPECT_EQ(empty.GetImagePtr(), nullptr);
    EXPECT_EQ(empty.GetWidth(), 0);
}

TEST(BaseDispatchEdges, DestinationWithoutASpace)
{
    CallerPicture packed(3, kSrgb);
    withTypedView(packed.base, [](auto& view) { writePattern(view); });
    CIBImageBGRA8_0 unset;
    // The missing space is reported only after the destination has taken the source's size, so a
    // failed copy can leave its width changed.
    EXPECT_EQ(kindOf([&] { unset.CopyFrom(&packed.base); }), 17);
    EXPECT_EQ(unset.GetWidth(), kWidth);

    CIBImageRAW8_8 working(kSrgb);
    working.Create(kWidth, kHeight);
    writePattern(working);
    // Working image to working image needs no space on the destination and leaves it unset; the
    // same source into RGBA below throws 17.
    CallerPicture unsetWorking(2, CIBImageBase::kSpaceUnset);
    EXPECT_EQ(kindOf([&] { working.CopyTo(&unsetWorking.base); }), 0);
    EXPECT_EQ(unsetWorking.base.GetColorSpace(), CIBImageBase::kSpaceUnset);
    withTypedView(unsetWorking.base, [](auto& view) { expectPattern(view); });
    CallerPicture unsetRgba(1, CIBImageBase::kSpaceUnset);
    EXPECT_EQ(kindOf([&] { working.CopyTo(&unsetRgba.base); }), 17);
}

TEST(BaseDispatchEdges, ResizeFromPackedBgrIntoXrgb)
{
    CallerPicture packed(5, kSrgb);
    withTypedView(packed.base, [](auto& view) { writePattern(view); });
    CIBImageXRGB8_0 xrgb(kSrgb);
    // A pair that is resized but not copied. Scaling the last pixel back gives 19 * 5 / 20 = 4 and
    // 9 * 3 / 10 = 2 in whole numbers, the last source pixel.
    xrgb.ResizeNNFrom(&packed.base, 20, 10);
    EXPECT_EQ(xrgb.GetWidth(), 20);
    EXPECT_EQ(xrgb.GetHeight(), 10);
    EXPECT_EQ(pixel(xrgb, 19, 9), patternAt(4, 2));
}

} // namespace
