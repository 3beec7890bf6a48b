// Image buffers: the size test, the row bytes Create lays out, the fill of a
// new buffer, owned and borrowed states, and the non-throwing form.

#include "CIBImageEXSRGB48.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesDIB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBMatrixY32.h"
#include "CIBTempImage.h"
#include "IBMemory.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace ImagePixels;

namespace {

// The kind Create throws on a new image of class T, and that a failure left
// the image empty.
template <class T>
int createKind(int width, int height)
{
    T image;
    const int kind = kindOf([&] { image.Create(width, height); });
    // A failed Create may not leave sizes behind that describe a buffer the image does not have.
    if (kind != 0) {
        EXPECT_EQ(image.GetImagePtr(), nullptr);
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetStride(), 0);
    }
    return kind;
}

// The kind the size test of a borrowed buffer gives; no memory is touched.
template <class T>
int borrowKind(int width, int height, int rowBytes)
{
    T image;
    // The null pointer lets sizes near two gigabytes be tried without allocating them, since the
    // size test works on the numbers alone.
    return kindOf([&] { image.SetBufferWithoutCopy(nullptr, width, height, rowBytes); });
}

// Each row wraps its own image class in a callable, so one test body can serve different
// templates.
struct SizeCase {
    const char* name;
    std::function<int()> kind;
    int expected;
};

class ImageSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeTest, RefusesPicturesPastTwoGigabytes)
{
    EXPECT_EQ(GetParam().kind(), GetParam().expected);
}

// The byte count has to fit in a signed 32-bit int, at most 2,147,483,647. 715,827,883 pixels of 3
// bytes make 2,147,483,649, a grey square of 46,341 makes 2,147,488,281, and 357,913,942 working
// pixels of 6 bytes make 2,147,483,652. For borrowed buffers the given row bytes count: 32,768
// rows of 65,536 are exactly 2^31 and refused, 32,767 rows pass, and two rows of 1,200,000,000
// fail although the picture is only 10 by 2. Negative sides give the same kind 9.
INSTANTIATE_TEST_SUITE_P(Image, ImageSizeTest,
    ::testing::Values(
        SizeCase{"packedRgbOneBytePastTheLimit", [] { return createKind<CIBImagesRAW8_0>(715827883, 1); }, 9},
        SizeCase{"greySquarePastTheLimit", [] { return createKind<CIBImageY8>(46341, 46341); }, 9},
        SizeCase{"workingImagePastTheLimit", [] { return createKind<CIBImageRAW8_8>(357913942, 1); }, 9},
        SizeCase{"negativeWidth", [] { return createKind<CIBImagesRAW8_0>(-1, 10); }, 9},
        SizeCase{"negativeHeight", [] { return createKind<CIBImagesRAW8_0>(10, -1); }, 9},
        // 2,100,000,000 bytes of pixels, but 2,800,000,000 with the row padding.
        SizeCase{"paddedRowsPastTheLimit", [] { return createKind<CIBImagesDIB8_0>(1, 700000000); }, 9},
        SizeCase{"rgbaAtTwoGigabytes", [] { return borrowKind<CIBImageRGBA8_0>(16384, 32768, 65536); }, 9},
        SizeCase{"rgbaJustBelow", [] { return borrowKind<CIBImageRGBA8_0>(16384, 32767, 65536); }, 0},
        SizeCase{"borrowedNegativeHeight", [] { return borrowKind<CIBImagesRAW8_0>(10, -1, 30); }, 9},
        SizeCase{"borrowedRowBytesPastTheLimit", [] { return borrowKind<CIBImageY8>(10, 2, 1200000000); }, 9}),
    [](const auto& info) { return std::string(info.param.name); });

struct RowBytesCase {
    const char* name;
    std::function<int(int)> rowBytes;
    int width;
    int expected;
};

template <class T>
int createdRowBytes(int width)
{
    T image;
    // The row bytes are read after Create has laid out the buffer, and the height of 2 plays no
    // part in them.
    image.Create(width, 2);
    return image.GetStride();
}

class ImageRowBytesTest : public ::testing::TestWithParam<RowBytesCase> {};

TEST_P(ImageRowBytesTest, FollowTheLayout)
{
    EXPECT_EQ(GetParam().rowBytes(GetParam().width), GetParam().expected);
}

// Only the bottom-up layout rounds rows up to a multiple of four: 5 pixels take 15 bytes and
// become 16, while 4 pixels take 12 and stay. The others are packed, with 3 bytes a pixel for RGB,
// 6 for the two working layouts, 1 for grey and 4 for sums.
INSTANTIATE_TEST_SUITE_P(Image, ImageRowBytesTest,
    ::testing::Values(
        RowBytesCase{"bottomUpOnePixelPadsToFour", createdRowBytes<CIBImagesDIB8_0>, 1, 4},
        RowBytesCase{"bottomUpFivePixelsPadToSixteen", createdRowBytes<CIBImagesDIB8_0>, 5, 16},
        RowBytesCase{"bottomUpFourPixelsNeedNoPadding", createdRowBytes<CIBImagesDIB8_0>, 4, 12},
        RowBytesCase{"packedRgb", createdRowBytes<CIBImagesRAW8_0>, 5, 15},
        RowBytesCase{"workingImage", createdRowBytes<CIBImageRAW8_8>, 5, 30},
        RowBytesCase{"signedWorkingLayout", createdRowBytes<CIBImageEXSRGB48>, 5, 30},
        RowBytesCase{"grey", createdRowBytes<CIBImageY8>, 5, 5},
        RowBytesCase{"sums", createdRowBytes<CIBMatrixY32>, 5, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageBuffer, CreateFillsTheBufferItAllocates)
{
    CIBImagesDIB8_0 image;
    // A width of 5 gives each 16-byte row one padding byte, so the fill is not tested on pixel
    // bytes alone.
    image.Create(5, 3);
    const auto* bytes = static_cast<const std::uint8_t*>(image.GetImagePtr());
    for (int i = 0; i < image.GetImageBufSize(); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(image.GetOwnerFlag(), 1);
}

TEST(ImageBuffer, CreateAgainReplacesAnOwnedBufferEvenOfTheSameSize)
{
    CIBImagesRAW8_0 image;
    image.Create(4, 4);
    setPixel(image, 1, 1, {9, 9, 9});
    // Asking for the same size again is not a shortcut that keeps the old picture: the pixel set
    // to 9 must be back to 0.
    image.Create(4, 4);
    EXPECT_EQ(pixel(image, 1, 1), (Rgb{0, 0, 0}));
}

TEST(ImageBuffer, EmptySideGivesAnOwningImageWithoutBuffer)
{
    CIBImagesRAW8_0 image;
    // One empty side is a valid size. The other side is still recorded, and the owner flag is 1
    // although there is no buffer to own.
    image.Create(0, 10);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 10);
    EXPECT_EQ(image.GetImagePtr(), nullptr);
    EXPECT_EQ(image.GetOwnerFlag(), 1);
    // Clearing must cope with the null buffer pointer; the test passes if this call simply
    // returns.
    image.Clear();
}

TEST(ImageBuffer, BorrowedBufferAcceptsOnlyItsOwnSize)
{
    SentinelBuffer caller(50, 320);
    CIBImagesRAW8_0 image;
    // A row of 100 pixels needs 300 bytes, so the caller's 320-byte rows end in 20 spare ones.
    image.SetBufferWithoutCopy(caller.data(), 100, 50, 320);
    // For a borrowed buffer of matching size Create keeps the pointer and the caller's 320 row
    // bytes instead of its own 300. It does not fill the buffer either, as the sentinel in the
    // first byte shows.
    image.Create(100, 50);
    EXPECT_EQ(image.GetImagePtr(), caller.data());
    EXPECT_EQ(image.GetStride(), 320);
    EXPECT_EQ(image.GetOwnerFlag(), 0);
    // An image cannot resize memory it does not own, so one extra row is refused with kind 3 and
    // the existing description stays as it was.
    EXPECT_EQ(kindOf([&] { image.Create(100, 51); }), 3);
    EXPECT_EQ(image.GetHeight(), 50);
    EXPECT_EQ(image.GetImagePtr(), caller.data());
    EXPECT_EQ(caller.bytes[0], kSentinel);
}

TEST(ImageBuffer, DeleteLeavesABorrowedBufferAndKeepsFormatAndSpace)
{
    SentinelBuffer caller(2, 12);
    CIBImagesDIB8_0 image;
    image.SetColorSpace(CIBImageBase::kSpaceAdobeRGB);
    image.SetBufferWithoutCopy(caller.data(), 4, 2, 12);
    // Delete lets go of a borrowed buffer without freeing or writing it. The format and the colour
    // space belong to the image rather than to the buffer, so both survive.
    image.Delete();
    EXPECT_EQ(image.GetImagePtr(), nullptr);
    EXPECT_EQ(image.GetColorFormat(), 0);
    EXPECT_EQ(image.GetColorSpace(), 2);
    EXPECT_EQ(caller.bytes, std::vector<std::uint8_t>(24, kSentinel));
}

TEST(ImageBuffer, BorrowedRowsShorterThanAPixelRowAreRefused)
{
    SentinelBuffer caller(4, 16);
    CIBImagesRAW8_0 image;
    // Six pixels need 18 bytes and the rows have 16, so accepting them would make neighbouring
    // rows overlap and the last row run past the buffer.
    EXPECT_EQ(kindOf([&] { image.SetBufferWithoutCopy(caller.data(), 6, 4, 16); }), 3);
    EXPECT_EQ(image.GetImagePtr(), nullptr);
    // Without a buffer only the sizes are described.
    EXPECT_EQ(kindOf([&] { image.SetBufferWithoutCopy(nullptr, 6, 4, 0); }), 0);
}

TEST(ImageBuffer, FailedAllocationLeavesAnEmptyImage)
{
    CIBImagesRAW8_0 image;
    image.Create(8, 8);
    IBFailAllocationForTest(0);
    // The failed Create does not fall back to the 8 by 8 picture: pointer, sizes, row bytes and
    // owner flag are all reset.
    EXPECT_EQ(kindOf([&] { image.Create(16, 16); }), 2);
    IBFailAllocationForTest(-1);
    EXPECT_EQ(image.GetImagePtr(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetStride(), 0);
    EXPECT_EQ(image.GetOwnerFlag(), 0);
}

TEST(ImageBuffer, CreateImageBufferReportsEachFailureAsItsCode)
{
    CIBImagesRAW8_0 image;
    // This form returns false and stores the kind that Create would throw as the error code: 9 for
    // the size, 3 for a borrowed buffer of another size, 2 for failed memory.
    EXPECT_FALSE(image.CreateImageBuffer(-1, 10));
    EXPECT_EQ(image.GetErrorCode(), 9);

    SentinelBuffer caller(10, 60);
    CIBImageRAW8_8 working;
    // Ten working pixels of 6 bytes fill the 60-byte rows exactly, so the borrowing itself
    // succeeds and only the resize below is refused.
    working.SetBufferWithoutCopy(caller.data<std::uint16_t>(), 10, 10, 60);
    EXPECT_FALSE(working.CreateImageBuffer(20, 10));
    EXPECT_EQ(working.GetErrorCode(), 3);

    IBFailAllocationForTest(0);
    EXPECT_FALSE(image.CreateImageBuffer(4, 4));
    IBFailAllocationForTest(-1);
    EXPECT_EQ(image.GetErrorCode(), 2);

    // An empty side counts as success here too, even though no buffer results.
    EXPECT_TRUE(image.CreateImageBuffer(0, 10));
    EXPECT_EQ(image.GetHeight(), 10);
}

// The images are destroyed through a pointer to CIBImageBase, which therefore needs a virtual
// destructor.
struct ClassStateCase {
    const char* name;
    std::function<std::unique_ptr<CIBImageBase>()> make;
    int format;
    int space;
};

class ImageClassState : public ::testing::TestWithParam<ClassStateCase> {};

TEST_P(ImageClassState, StartsEmptyInItsFormatAndSpace)
{
    const auto image = GetParam().make();
    EXPECT_EQ(image->GetColorFormat(), GetParam().format);
    EXPECT_EQ(image->GetColorSpace(), GetParam().space);
    EXPECT_EQ(image->GetImagePtr(), nullptr);
    // Formats 0 to 6 pass the check. The classes that start in format 7 fail it, so the expected
    // answer can be worked out from the format column.
    EXPECT_EQ(image->CheckColorFormat(), GetParam().format <= 6);
}

INSTANTIATE_TEST_SUITE_P(Image, ImageClassState,
    ::testing::Values(
        ClassStateCase{"sensingRgb", [] { return std::make_unique<CIBImagesRAW8_0>(); }, 3, 0},
        ClassStateCase{"sensingBottomUp", [] { return std::make_unique<CIBImagesDIB8_0>(); }, 0, 0},
        ClassStateCase{"ycc", [] { return std::make_unique<CIBImageYCC24>(); }, 7, 0},
        ClassStateCase{"grey", [] { return std::make_unique<CIBImageY8>(); }, 7, 99},
        ClassStateCase{"sums", [] { return std::make_unique<CIBMatrixY32>(); }, 7, 100},
        ClassStateCase{"working", [] { return std::make_unique<CIBImageRAW8_8>(); }, 2, 100},
        ClassStateCase{"workingInSrgb",
                       [] { return std::make_unique<CIBImageRAW8_8>(CIBImageBase::kSpaceSRGB); }, 2, 0},
        ClassStateCase{"bareTemplate", [] { return std::make_unique<CIBLayoutRGB8>(); }, 7, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageBase, ChecksAndStatus)
{
    CIBImageBase image;
    for (int format : {-1, 7, 8}) {
        image.SetColorFormat(static_cast<CIBImageBase::colorFormat_t>(format));
        EXPECT_FALSE(image.CheckColorFormat()) << format;
    }
    // Only 0 and 2 are accepted. The value 1 lies between them and is refused, so the check cannot
    // be a simple range.
    for (int space : {0, 2, 99, 100, 1}) {
        image.SetColorSpace(static_cast<CIBImageBase::colorSpace_t>(space));
        EXPECT_EQ(image.CheckColorSpace(), space == 0 || space == 2) << space;
    }
    EXPECT_TRUE(image.SetStatus(0));
    // SetStatus stores the value in any case and returns whether it was zero, so false does not
    // mean that the status was rejected.
    EXPECT_FALSE(image.SetStatus(3));
    EXPECT_EQ(image.GetStatus(), 3);
}

TEST(ImageBase, SetImageDataDescribesTheOtherBufferAndKeepsTheCodes)
{
    CIBImagesRAW8_0 owner;
    owner.Create(3, 2);
    CIBImageBase description;
    description.SetErrorCode(4);
    description.SetStatus(5);
    // Only the description of the picture is taken over; the error code and status set before must
    // remain. Both objects now hold the same pointer, so the description is usable only as long as
    // owner keeps its buffer.
    description.SetImageData(owner);
    EXPECT_EQ(description.GetImagePtr(), owner.GetImagePtr());
    EXPECT_EQ(description.GetStride(), 9);
    EXPECT_EQ(description.GetColorFormat(), 3);
    EXPECT_EQ(description.GetColorSpace(), 0);
    EXPECT_EQ(description.GetErrorCode(), 4);
    EXPECT_EQ(description.GetStatus(), 5);
}

TEST(WorkingImage, CarriesASetUpExtendedTable)
{
    CIBImageRAW8_8 image;
    EXPECT_TRUE(image.GetExtendedTable().IsSetUp());
    EXPECT_NE(image.GetExtendedTable().GetTable(), nullptr);
    // The first allocation succeeds and the second fails, so this reaches a failure partway
    // through the constructor, which must throw kind 2 and not leave a working image without its
    // table.
    IBFailAllocationForTest(1);
    EXPECT_EQ(kindOf([] { CIBImageRAW8_8 failing; }), 2);
    IBFailAllocationForTest(-1);
}

TEST(StageCache, SettingOneSlotLeavesTheOthersAndAllFlags)
{
    CIBTempImage cache(4, 3);
    cache.setTempImageFlag(CIBTempImage::kAdjustLate, 0x24);
    cache.setTempImageFlag(CIBTempImage::kAdjustFast, 0x3);
    CIBImageRAW8_8 image(CIBImageBase::kSpaceSRGB);
    image.Create(2, 5);
    setPixel(image, 1, 4, {100, 200, 300});
    // The slot takes the source's size, 2 by 5 in place of 4 by 3, along with its pixels. The flag
    // set earlier for the same slot is stored apart from the image and must not be reset.
    cache.setTempImage(CIBTempImage::kAdjustLate, image);

    const CIBImageRAW8_8* late = cache.getTempIamge(CIBTempImage::kAdjustLate);
    EXPECT_EQ(late->GetWidth(), 2);
    EXPECT_EQ(late->GetHeight(), 5);
    EXPECT_EQ(late->GetColorSpace(), 0);   // an unset slot takes the source's space
    EXPECT_EQ(pixel(*late, 1, 4), (Rgb{100, 200, 300}));
    // The other two slots must keep the width from the constructor and the unset space 100.
    for (auto slot : {CIBTempImage::kCorrect, CIBTempImage::kAdjustFast}) {
        EXPECT_EQ(cache.getTempIamge(slot)->GetWidth(), 4);
        EXPECT_EQ(cache.getTempIamge(slot)->GetColorSpace(), 100);
    }
    EXPECT_EQ(cache.getTempImageFlag(CIBTempImage::kCorrect), 0);
    EXPECT_EQ(cache.getTempImageFlag(CIBTempImage::kAdjustLate), 0x24);
    EXPECT_EQ(cache.getTempImageFlag(CIBTempImage::kAdjustFast), 0x3);
}

TEST(StageCache, SizedCacheFailsWhole)
{
    // A negative width makes the constructor itself throw, so no partly sized cache ever exists.
    EXPECT_EQ(kindOf([] { CIBTempImage cache(-2, 3); }), 9);
    // Without sizes the slots still hold image objects, only without buffers, so the returned
    // pointer can be used.
    CIBTempImage cache;
    EXPECT_EQ(cache.getTempIamge(CIBTempImage::kCorrect)->GetImagePtr(), nullptr);
}

} // namespace
