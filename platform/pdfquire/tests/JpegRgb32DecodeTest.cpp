// Decoding straight to RGB32 gives the pixels of the plain decode converted
// to RGB32, for every kind of JPEG and every scale the codec offers.

#include "JpegCodec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

// Every pixel different from its neighbours, so a channel swapped, a row
// shifted or a pixel dropped shows.
QImage patterned(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Fetched for each row because QImage pads rows to four bytes: 203 pixels take 609 bytes,
        // but the next row starts at 612.
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar((x * 7 + y * 3) & 0xff);
            row[3 * x + 1] = uchar(((x * y) >> 4) & 0xff);
            // Drops below zero towards the right, where the mask wraps it: x = 202, y = 0 gives
            // -149, stored as 107.
            row[3 * x + 2] = uchar((255 - x * 2 + y) & 0xff);
        }
    }
    return image;
}

// Encodes with Qt's writer, so the bytes to decode do not come from JpegCodec itself.
QByteArray qtJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Qt writes no CMYK JPEG: libjpeg does, with or without the Adobe marker
// that says the samples are stored inverted.
QByteArray cmykJpeg(int width, int height, bool adobeMarker)
{
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    // Must be set before jpeg_create_compress, which already reports errors through it. The
    // standard handler ends the process on a fatal error.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    // A null buffer and a zero size make jpeg_mem_dest allocate and grow the memory itself;
    // freeing it is left to the caller.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = JDIMENSION(width);
    codec.image_height = JDIMENSION(height);
    codec.input_components = 4;
    codec.in_color_space = JCS_CMYK;
    // Reads in_color_space, so that is set first, and turns the Adobe marker on for CMYK, so the
    // caller's choice must come after it.
    jpeg_set_defaults(&codec);
    codec.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&codec, 90, TRUE);
    jpeg_start_compress(&codec, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 4);
    while (codec.next_scanline < codec.image_height) {
        const int y = int(codec.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = uchar((x * 5 + y) & 0xff);
            row[4 * x + 1] = uchar((y * 3) & 0xff);
            row[4 * x + 2] = uchar((x ^ y) & 0xff);
            row[4 * x + 3] = uchar(64 + (x + y) % 160);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&codec, &pointer, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    // Copies the bytes, so the library's buffer can be freed next; `size` is final only after
    // jpeg_finish_compress.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

struct LayoutCase {
    const char* name;
    // A function instead of the bytes, so a JPEG is encoded when its test runs, not while the
    // program's static data is set up.
    QByteArray (*jpeg)();
};

const LayoutCase kLayoutCases[] = {
    { "Colour", [] { return qtJpeg(patterned(203, 157)); } },
    { "Grey", [] { return qtJpeg(patterned(203, 157).convertToFormat(QImage::Format_Grayscale8)); } },
    { "CmykStoredInverted", [] { return cmykJpeg(203, 157, true); } },
    { "CmykStoredPlain", [] { return cmykJpeg(203, 157, false); } },
    // Cut in the middle of its scan: the rows after the data are mid-grey.
    { "ColourTruncated", [] { return qtJpeg(patterned(203, 157)).left(3000); } },
    { "GreyTruncated",
        [] { return qtJpeg(patterned(203, 157).convertToFormat(QImage::Format_Grayscale8)).left(2000); } },
};

class JpegRgb32Decode : public ::testing::TestWithParam<LayoutCase> {};

// The sides 203 and 157 are odd, so no scale above 1 divides them evenly and the rounding at the
// right and bottom edges is compared too. Truncated files must still give kNoErr from both
// decodes.
TEST_P(JpegRgb32Decode, GivesThePlainDecodesPixelsAsRgb32AtEveryScale)
{
    const QByteArray jpeg = GetParam().jpeg();
    ASSERT_FALSE(jpeg.isEmpty());
    for (const int scale : { 1, 2, 4, 8 }) {
        StatusCode plainStatus = kIoErr;
        StatusCode status = kIoErr;
        const QImage plain = JpegCodec::decode(jpeg, scale, &plainStatus);
        const QImage rgb32 = JpegCodec::decodeRgb32(jpeg, scale, &status);
        ASSERT_EQ(plainStatus, kNoErr) << scale;
        ASSERT_EQ(status, kNoErr) << scale;
        EXPECT_EQ(rgb32.format(), QImage::Format_RGB32) << scale;
        EXPECT_EQ(rgb32, plain.convertToFormat(QImage::Format_RGB32)) << scale;
        // Compared apart because QImage's equality ignores the resolution.
        EXPECT_EQ(rgb32.dotsPerMeterX(), plain.dotsPerMeterX()) << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegRgb32Decode, ::testing::ValuesIn(kLayoutCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegRgb32DecodeRefusals, DamagedHeaderIsRefusedAsThePlainDecodeRefusesIt)
{
    // Starts as success, so decodeRgb32 itself must set kIoErr. The length 16 is four marker bytes
    // and twelve of text.
    StatusCode status = kNoErr;
    EXPECT_TRUE(JpegCodec::decodeRgb32(QByteArray("\xFF\xD8\xFF\xC0 not a frame", 16), 8, &status).isNull());
    EXPECT_EQ(status, kIoErr);
}

} // namespace
