/*
 * Sends bytes and pictures through PictWriter, undoes the result with the test decoders unpackBits
 * and decodePict, and compares it with the input. PackBits is checked alone first, then whole
 * pictures at widths from 1 to 4095, then input that encode must refuse.
 */
#include "JpegCodec.h"
#include "PictTestDecoder.h"
#include "PictWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(PictWriter, PackBitsMatchesTheFormatsOwnExample)
{
    // The worked example of the PackBits description (Apple Technical Note TN1023).
    const QByteArray plain = QByteArray::fromHex("aaaaaa80002aaaaaaaaa80002a22aaaaaaaaaaaaaaaaaaaa");
    const QByteArray packed = PictWriter::packBits(reinterpret_cast<const uchar*>(plain.constData()), plain.size());
    EXPECT_EQ(packed.toHex(), QByteArray("feaa0280002afdaa0380002a22f7aa"));
    EXPECT_EQ(unpackBits(packed, plain.size()), plain);

    // 500, 1 and 499 bytes: at most 128 to a run, the two long stretches take four runs of two
    // bytes each, so about 18 bytes in all.
    QByteArray long_(1000, 'x');
    long_[500] = 'y';
    const QByteArray longPacked = PictWriter::packBits(reinterpret_cast<const uchar*>(long_.constData()), long_.size());
    EXPECT_LT(longPacked.size(), 30) << "runs longer than 128 are split";
    EXPECT_EQ(unpackBits(longPacked, long_.size()), long_);
}

struct PictSizeCase {
    const char* name;
    int width;
    int height;
};

class PictRoundTrip : public ::testing::TestWithParam<PictSizeCase> {};

TEST_P(PictRoundTrip, PixelsAndResolutionComeBackExactly)
{
    const PictSizeCase& row = GetParam();
    QImage picture(row.width, row.height, QImage::Format_RGB888);
    // In each row 14 of every 21 pixels are one flat colour and 7 vary, so packing meets both runs
    // and literals.
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x)
            picture.setPixel(x, y, (x / 7 + y) % 3 ? qRgb(250, 250, 250) : qRgb(x % 256, y % 256, (x * y) % 256));
    JpegCodec::setImageDpi(picture, QSizeF(300, 300));
    QByteArray pict;
    ASSERT_EQ(PictWriter::encode(picture, &pict), kNoErr);
    EXPECT_EQ(pict.size() % 2, 0) << "opcodes stay on even offsets";
    QString error;
    const QImage back = decodePict(pict, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(back, picture);
    // QImage's comparison ignores resolution, so it is checked apart; whole dots per metre turn
    // 300 dpi into 299.9994, hence the tolerance.
    EXPECT_NEAR(JpegCodec::imageDpi(back).width(), 300, 0.01);
}

INSTANTIATE_TEST_SUITE_P(PictWriter, PictRoundTrip,
                         ::testing::Values(PictSizeCase{"OnePixelUnpackedRow", 1, 1},
                                           PictSizeCase{"ShortRowsWithByteCounts", 50, 3},
                                           PictSizeCase{"LongRowsWithWordCounts", 300, 20},
                                           PictSizeCase{"WidestTheFormatHolds", 4095, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// One pixel more than the widest round-trip case is refused, and so is a null image; neither call
// may leave bytes in the shared array.
TEST(PictWriter, PicturesTheFormatCannotHoldAreRefused)
{
    QByteArray out;
    EXPECT_EQ(PictWriter::encode(QImage(4096, 2, QImage::Format_RGB888), &out), kParamErr);
    EXPECT_EQ(PictWriter::encode(QImage(), &out), kParamErr);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
