// The raster ring buffer: opening and its refusals, appends into a full
// buffer, reordering by swapped records, and the YCrCb conversions against
// the image model's own on every 8-bit triple.

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Base for tests that work on one buffer. The live-block count is read while the fixture is
// constructed, before a test opens anything, so a block still held after the close shows as a
// difference.
class ZeltRasterBuffer : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closing has to come before the count, or the rasters of a buffer left open would be
        // counted as leaks. The armed allocation failure is withdrawn as well, so it cannot reach
        // into the next test.
        BufferingImageCloseJob(&buffer);
        ZeltTest::failAllocation(-1);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
    }
    // Drops the lock before returning, so tests can compare addresses and bytes without pairing
    // each call with an unlock. After a shift the same index may answer another address.
    std::uint8_t* raster(std::uint16_t index)
    {
        std::uint8_t* at = LockRasterBuffer(&buffer, index);
        UnLockRasterBuffer(&buffer);
        return at;
    }
    long start = ZeltTest::liveBlocks();
    tagImageBuffer buffer {};
};

struct OpenCase {
    const char* name;
    // Here bytesPerPixel describes the stored raster and step the distance between pixels in the
    // caller's line. The cases expect 0 for an opened buffer and 3 for refused arguments.
    std::uint16_t width, rasters, bytesPerPixel, step, kind, type, expected;
};

class ZeltBufferOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(ZeltBufferOpen, Answers)
{
    const long live = ZeltTest::liveBlocks();
    const OpenCase& c = GetParam();
    tagImageBuffer buffer {};
    EXPECT_EQ(BufferingImageOpenJob(&buffer, c.width, 10, c.rasters, c.bytesPerPixel, c.step, c.kind, c.type),
        c.expected);
    // A refused open must leave neither a copy nor a raster handle behind; the close below then
    // still brings the block count back to where it was.
    if (c.expected != 0) {
        EXPECT_EQ(buffer.copy, nullptr);
        EXPECT_EQ(MyNullPHCheck(&buffer.rasters), 1);
    }
    BufferingImageCloseJob(&buffer);
    EXPECT_EQ(ZeltTest::liveBlocks(), live);
}

// The length limits sit at 16 bits: 21846 pixels of 3 bytes make 65538, and 16384 pixels with step
// 4 make 65536, both over 65535, while 16383 with step 4 makes 65532 and opens. Type 5 opens with
// kind 1 but is refused with kind 4.
INSTANTIATE_TEST_SUITE_P(Opens, ZeltBufferOpen,
    ::testing::Values(OpenCase {"PlanarYcc", 100, 24, 3, 3, 1, 5, 0},
        OpenCase {"WidthOne", 1, 4, 3, 3, 0, 2, 0},
        OpenCase {"EachListedType", 10, 2, 3, 4, 2, 4, 0},
        OpenCase {"UnlistedType", 10, 2, 3, 3, 1, 6, 3},
        OpenCase {"TypeZero", 10, 2, 3, 3, 1, 0, 3},
        OpenCase {"ConversionWithoutOrder", 10, 2, 3, 3, 4, 5, 3},
        OpenCase {"ZeroWidth", 0, 2, 3, 3, 1, 2, 3},
        OpenCase {"RasterTooLong", 21846, 2, 3, 3, 1, 2, 3},
        OpenCase {"CallerLineTooLong", 16384, 2, 3, 4, 1, 2, 3},
        OpenCase {"LongestCallerLine", 16383, 2, 3, 4, 1, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZeltRasterBuffer, WidthOneHasThreeByteRasters)
{
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 1, 1, 2, 3, 3, 1, 5), 0);
    // One pixel of three bytes, with no padding to a 4-byte boundary.
    EXPECT_EQ(buffer.rasterBytes, 3);
    EXPECT_EQ(buffer.filled, 0);
}

// The last two arguments are a raster index and a flag: 1 appends behind the filled rasters, 2
// writes at the index. A refused append answers 3 and leaves the filled count alone.
TEST_F(ZeltRasterBuffer, FullBufferRefusesAnAppend)
{
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 4, 4, 2, 3, 3, 1, 1), 0);
    std::uint8_t line[12] = {};
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 4, 0, 1), 0);
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 4, 0, 1), 0);
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 4, 0, 1), 3);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 2);
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 4, 2, 2), 3) << "no raster 2";
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 4, 0, 0), 3) << "neither flag";
    // Start 1 plus 4 pixels would end at 5 in a raster that is 4 wide.
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 1, 4, 0, 2), 3) << "past the width";
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 0, 0, 2), 3) << "nothing to copy";
    EXPECT_EQ(LockRasterBuffer(&buffer, 2), nullptr);
}

// Writing at index 3 sets the filled count to 3 + 1 = 4, although rasters 0 to 2 were not written.
TEST_F(ZeltRasterBuffer, WritingARasterRaisesTheFilledCount)
{
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 2, 4, 5, 3, 3, 1, 1), 0);
    std::uint8_t line[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 1, 1, 3, 2), 0);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 4);
    // The start pixel offsets the source as well as the raster: pixel 1 takes bytes 3 to 5 of the
    // line, which are 4, 5, 6. Pixel 0 keeps the zeros a new raster holds.
    EXPECT_EQ(std::memcmp(raster(3), "\0\0\0\4\5\6", 6), 0) << "only the pixels from start";
    EXPECT_EQ(ExecBufferingImage(&buffer, line, 0, 1, 1, 2), 0);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 4) << "a lower raster leaves it";
}

// One line of two pixels and the six raster bytes it must become under the given copy type.
struct CopyCase {
    const char* name;
    std::uint16_t type, step;
    std::vector<std::uint8_t> line;
    std::vector<std::uint8_t> raster;
};

class ZeltBufferCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ZeltBufferCopy, LaysOutTheLine)
{
    const CopyCase& c = GetParam();
    tagImageBuffer buffer {};
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 2, 1, 1, 3, c.step, 1, c.type), 0);
    auto line = c.line;
    ASSERT_EQ(ExecBufferingImage(&buffer, line.data(), 0, 2, 0, 1), 0);
    const std::uint8_t* at = LockRasterBuffer(&buffer, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(at, at + 6), c.raster);
    UnLockRasterBuffer(&buffer);
    BufferingImageCloseJob(&buffer);
}

// With two pixels, a planar layout puts both first components before both second ones, so
// 1,2,3,4,5,6 becomes 1,4,2,5,3,6. The 9s are padding that step 4 skips. White and black convert
// to 255,128,128 and 0,128,128, stored as three planes.
INSTANTIATE_TEST_SUITE_P(Types, ZeltBufferCopy,
    ::testing::Values(CopyCase {"PixelToPixelPadded", 1, 4, {1, 2, 3, 9, 4, 5, 6, 9}, {1, 2, 3, 4, 5, 6}},
        CopyCase {"PixelToLine", 2, 3, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6}},
        CopyCase {"LineToPixel", 3, 3, {1, 4, 2, 5, 3, 6}, {1, 2, 3, 4, 5, 6}},
        CopyCase {"LineToLine", 4, 3, {1, 4, 2, 5, 3, 6}, {1, 4, 2, 5, 3, 6}},
        CopyCase {"RgbToYcc", 5, 3, {255, 255, 255, 0, 0, 0}, {255, 0, 128, 128, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes a first and last raster and a distance. The pixel bytes stay where they are and the
// records trade places, which is why the test compares addresses instead of contents.
TEST_F(ZeltRasterBuffer, ShiftSwapsRecordsOnly)
{
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 1, 4, 4, 3, 3, 1, 1), 0);
    std::uint8_t* before[4];
    for (std::uint16_t i = 0; i < 4; ++i)
        before[i] = raster(i);
    // A distance of 0 and a reversed range both answer success and leave the order as it was.
    EXPECT_EQ(ShiftImageBuffer(&buffer, 1, 3, 0), 0);
    EXPECT_EQ(ShiftImageBuffer(&buffer, 3, 1, -1), 0) << "first after last";
    for (std::uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(raster(i), before[i]);
    // Rotating: the oldest raster becomes the last.
    ASSERT_EQ(ShiftImageBuffer(&buffer, 1, 3, -1), 0);
    EXPECT_EQ(raster(0), before[1]);
    EXPECT_EQ(raster(2), before[3]);
    EXPECT_EQ(raster(3), before[0]);
    // Refused because the range would leave the four rasters: 0 - 1 falls before the first, 3 + 1
    // lies past the last.
    EXPECT_EQ(ShiftImageBuffer(&buffer, 0, 3, -1), 3);
    EXPECT_EQ(ShiftImageBuffer(&buffer, 0, 3, 1), 3);
    EXPECT_EQ(ShiftImageBuffer(&buffer, 1, 3, 1), 3);
    // The order is now 1, 2, 3, 0 in terms of the saved addresses, so moving rasters 0 and 1 up by
    // two puts the saved address 1 at index 2.
    ASSERT_EQ(ShiftImageBuffer(&buffer, 0, 1, 2), 0);
    EXPECT_EQ(raster(2), before[1]);
}

TEST_F(ZeltRasterBuffer, ClearAndCountOperations)
{
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 1, 4, 3, 3, 3, 1, 1), 0);
    std::uint8_t line[3] = {7, 7, 7};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ExecBufferingImage(&buffer, line, 0, 1, 0, 1), 0);
    // The end of the range is exclusive, so 4 is past the three rasters. Operation 0 is refused
    // too.
    EXPECT_EQ(ClearImageBuffer(&buffer, 0, 4, 1), 3);
    EXPECT_EQ(ClearImageBuffer(&buffer, 0, 1, 0), 3);
    // Operation 1 clears raster 1 alone and leaves the filled count at 3, whereas operation 2
    // below ignores its empty range, clears the buffer and resets the count.
    ASSERT_EQ(ClearImageBuffer(&buffer, 1, 2, 1), 0);
    EXPECT_EQ(raster(0)[0], 7);
    EXPECT_EQ(raster(1)[0], 0);
    EXPECT_EQ(raster(2)[0], 7);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 3);
    ASSERT_EQ(ClearImageBuffer(&buffer, 0, 0, 2), 0);
    EXPECT_EQ(raster(2)[0], 0);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 0);

    SetFilledRasterNum(&buffer, 0, 4);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 0) << "not below 0";
    // Bit 1 adds one and bit 3 stores the given value. Had the store won, the count would be 0
    // here.
    SetFilledRasterNum(&buffer, 0, 8 | 2);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 1) << "bit 1 before bit 3";
    SetFilledRasterNum(&buffer, 3, 8);
    SetFilledRasterNum(&buffer, 0, 2);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 3) << "not above the count";
    // Bit 0 resets the count, and the 2 passed with it has no effect.
    SetFilledRasterNum(&buffer, 2, 1);
    EXPECT_EQ(GetFilledRasterNum(&buffer), 0);
}

// The arguments are destination, its first raster, source, its first raster and a count.
TEST_F(ZeltRasterBuffer, CopyBufferObjectChecksSizesAndRanges)
{
    tagImageBuffer other {};
    ASSERT_EQ(BufferingImageOpenJob(&buffer, 2, 4, 3, 3, 3, 1, 1), 0);
    ASSERT_EQ(BufferingImageOpenJob(&other, 2, 4, 2, 3, 3, 1, 1), 0);
    std::uint8_t line[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(ExecBufferingImage(&buffer, line, 0, 2, 2, 2), 0);
    EXPECT_EQ(CopyBufferObject(&other, 1, &buffer, 2, 1), 0);
    const std::uint8_t* copied = LockRasterBuffer(&other, 1);
    EXPECT_EQ(std::memcmp(copied, line, 6), 0);
    UnLockRasterBuffer(&other);
    // Destination rasters 1 + 2 exceed its 2; in the next call source rasters 2 + 2 exceed its 3.
    EXPECT_EQ(CopyBufferObject(&other, 1, &buffer, 0, 2), 3);
    EXPECT_EQ(CopyBufferObject(&other, 0, &buffer, 2, 2), 3);
    tagImageBuffer narrow {};
    ASSERT_EQ(BufferingImageOpenJob(&narrow, 1, 4, 2, 3, 3, 1, 1), 0);
    // Rasters of 3 and 6 bytes do not match, so the copy is refused although both ranges fit.
    EXPECT_EQ(CopyBufferObject(&narrow, 0, &buffer, 0, 1), 3);
    // The fixture closes its own buffer alone, and its block count would include these two.
    BufferingImageCloseJob(&other);
    BufferingImageCloseJob(&narrow);
}

TEST_F(ZeltRasterBuffer, EveryRasterAllocationFailureClosesTheBuffer)
{
    // Lets 0 to 24 allocations succeed before one fails. Even 24 successes are not enough for 24
    // rasters, as the open needs at least one block more. The same buffer is reused, so a failed
    // open must leave it fit for another.
    for (int successes = 0; successes <= 24; ++successes) {
        ZeltTest::failAllocation(successes);
        EXPECT_EQ(BufferingImageOpenJob(&buffer, 8, 8, 24, 3, 3, 1, 5), 2) << successes;
        EXPECT_EQ(buffer.rasterCount, 0);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
    }
}

struct ConversionCase {
    const char* name;
    bool toYcc;
    // The luma form is ordered Y, Cr, Cb, as input or output depending on the direction.
    std::uint8_t in[3], out[3];
};

class ZeltYccEdges : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ZeltYccEdges, Converts)
{
    const ConversionCase& c = GetParam();
    std::uint8_t out[3];
    if (c.toYcc)
        RGBtoYCrCb(c.in[0], c.in[1], c.in[2], &out[0], &out[1], &out[2]);
    else
        YCrCbtoRGB(c.in[0], c.in[1], c.in[2], &out[0], &out[1], &out[2]);
    EXPECT_EQ(std::memcmp(out, c.out, 3), 0) << int(out[0]) << "," << int(out[1]) << "," << int(out[2]);
}

// In the last case red is 1.402 * (255 - 128), about 178, while green and blue come out negative
// and are clamped to 0.
INSTANTIATE_TEST_SUITE_P(Edges, ZeltYccEdges,
    ::testing::Values(ConversionCase {"White", true, {255, 255, 255}, {255, 128, 128}},
        ConversionCase {"Black", true, {0, 0, 0}, {0, 128, 128}},
        ConversionCase {"FullRedDifference", false, {0, 255, 0}, {178, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The image model orders Cb before Cr.
TEST(ZeltYcc, EqualsTheImageModelOnEveryTriple)
{
    // One row holds each pair of second and third bytes for a fixed first byte, so 256 rows cover
    // the 16,777,216 triples.
    constexpr int kRow = 65536;
    std::vector<std::uint8_t> rgb(kRow * 3), model(kRow * 3), back(kRow * 3);
    for (int r = 0; r < 256; ++r) {
        for (int i = 0; i < kRow; ++i) {
            rgb[i * 3] = std::uint8_t(r);
            rgb[i * 3 + 1] = std::uint8_t(i >> 8);
            rgb[i * 3 + 2] = std::uint8_t(i);
        }
        // Through the image model's own images: R, G, B to Y, Cb, Cr, and
        // the same triples read as Y, Cb, Cr for the way back.
        CIBImagesRAW8_0 rgbImage, rgbOut;
        CIBImageYCC24 yccImage, yccIn;
        rgbImage.Create(kRow, 1);
        yccImage.Create(kRow, 1);
        yccIn.Create(kRow, 1);
        rgbOut.Create(kRow, 1);
        std::memcpy(rgbImage.PictureRow(0), rgb.data(), rgb.size());
        std::memcpy(yccIn.PictureRow(0), rgb.data(), rgb.size());
        rgbImage.CopyTo(&yccImage);
        yccIn.CopyTo(&rgbOut);
        std::memcpy(model.data(), yccImage.PictureRow(0), model.size());
        std::memcpy(back.data(), rgbOut.PictureRow(0), back.size());
        for (int i = 0; i < kRow; ++i) {
            std::uint8_t y, cr, cb, red, green, blue;
            RGBtoYCrCb(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], &y, &cr, &cb);
            // The bytes are read as Y, Cb, Cr here, so the third goes in as Cr and the second as
            // Cb.
            YCrCbtoRGB(rgb[i * 3], rgb[i * 3 + 2], rgb[i * 3 + 1], &red, &green, &blue);
            // The first mismatch ends the test, which keeps a systematic error from printing
            // millions of lines.
            if (y != model[i * 3] || cb != model[i * 3 + 1] || cr != model[i * 3 + 2] || red != back[i * 3] ||
                green != back[i * 3 + 1] || blue != back[i * 3 + 2])
                FAIL() << "triple " << r << "," << (i >> 8) << "," << (i & 255);
        }
    }
}

} // namespace
