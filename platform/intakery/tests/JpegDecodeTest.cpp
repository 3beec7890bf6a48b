// JPEG pictures as LoadPhotoURL gives them, checked against Qt's own reader
// of the same file: both layouts a caller may ask for, whole and fitted into
// a box, colour, grey, progressive and CMYK, with the file's density.

#include "CIntakery.h"
#include "IntakeryFixtures.h"
#include "TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr QSize kDecodeSide(160, 120);

// A smooth gradient with a sharp-edged block, so chroma subsampling and
// scaling both show in the pixels.
QImage gradientWithBlock()
{
    QImage picture(kDecodeSide, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool block = x >= 40 && x < 90 && y >= 30 && y < 70;
            picture.setPixel(x, y, block ? qRgb(20, 200, 60) : qRgb(x * 255 / 159, y * 255 / 119, 128));
        }
    }
    return picture;
}

void writeWithQt(const QString& file, const QImage& picture, bool progressive)
{
    QImage copy = picture;
    copy.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    copy.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    QImageWriter writer(file, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    ASSERT_TRUE(writer.write(copy)) << qPrintable(writer.errorString());
}

void writeBaseline(const QString& file)
{
    writeWithQt(file, gradientWithBlock(), false);
}

void writeProgressive(const QString& file)
{
    writeWithQt(file, gradientWithBlock(), true);
}

void writeGrey(const QString& file)
{
    writeWithQt(file, gradientWithBlock().convertToFormat(QImage::Format_Grayscale8), false);
}

// Four samples a pixel: TurboJPEG writes such a picture as YCCK.
void writeCmyk(const QString& file)
{
    const QImage picture = gradientWithBlock();
    std::vector<unsigned char> cmyk;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb rgb = picture.pixel(x, y);
            cmyk.insert(cmyk.end(), { static_cast<unsigned char>(qRed(rgb)), static_cast<unsigned char>(qGreen(rgb)),
                                        static_cast<unsigned char>(qBlue(rgb)), 0 });
        }
    }
    tjhandle handle = tjInitCompress();
    ASSERT_NE(handle, nullptr);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, cmyk.data(), picture.width(), 0, picture.height(), TJPF_CMYK, &jpeg, &size,
        TJSAMP_444, 90, 0);
    tjDestroy(handle);
    ASSERT_EQ(status, 0);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(reinterpret_cast<const char*>(jpeg), qint64(size)), qint64(size));
    tjFree(jpeg);
}

// Larger than the head the importer reads first (128 KiB) and than what
// it reads at a time after it: a gradient with noise, so the data does not
// pack away.
constexpr QSize kLargeSide(1024, 768);

QImage noisyGradient()
{
    QImage picture(kLargeSide, QImage::Format_RGB32);
    std::uint32_t state = 2024;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            state = state * 1103515245 + 12345;
            const int noise = int((state >> 16) % 33) - 16;
            const auto level = [noise](int base) { return std::clamp(base + noise, 0, 255); };
            row[x] = qRgb(level(x / 4), level(y / 3), level(128));
        }
    }
    return picture;
}

void writeLarge(const QString& file)
{
    writeWithQt(file, noisyGradient(), false);
    ASSERT_GT(QFileInfo(file).size(), 256 << 10);
}

// A progressive file with two long comments before its second scan,
// reaching past the head: the decoder skips them as it reads.
void writeLargeProgressiveWithComments(const QString& file)
{
    writeWithQt(file, noisyGradient(), true);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    in.close();
    // Entropy-coded data stuffs every 0xFF with 0x00, so the next FF DA is a marker.
    const qsizetype secondScan = data.indexOf("\xFF\xDA", data.indexOf("\xFF\xDA") + 2);
    QByteArray comment("\xFF\xFE\xFF\xFF", 4);
    comment.append(QByteArray(0xFFFF - 2, 'c'));
    ASSERT_GT(secondScan + 2 * comment.size(), 128 << 10) << "the comments reach past the head";
    data.insert(secondScan, comment + comment);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(in.write(data), data.size());
}

// Cut well after its head: the rows before the cut, the rest as libjpeg
// fills a scan that ends early, as Qt's reader does too.
void writeLargeCut(const QString& file)
{
    writeLarge(file);
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() * 6 / 10));
}

struct DecodeDifference {
    int largest = 0;
    double mean = 0;
};

DecodeDifference differenceOf(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    DecodeDifference difference;
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            for (const int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q) }) {
                difference.largest = std::max(difference.largest, std::abs(d));
                sum += std::abs(d);
            }
        }
    }
    difference.mean = sum / (3.0 * left.width() * left.height());
    return difference;
}

struct JpegDecodeCase {
    const char* name;
    void (*write)(const QString& file);
    QImage::Format asked;
    QSize box; // empty: whole
    QSize expectedSize;
    int largestDifference; // per sample, against Qt's reader
    double meanDifference;
    int dotsPerMetre; // 11811: the 300 dpi the file states; 3780: none stated (96 dpi)
};

class JpegDecode : public TempHome, public ::testing::WithParamInterface<JpegDecodeCase> {};

TEST_P(JpegDecode, GivesQtsPixelsInTheAskedLayout)
{
    const JpegDecodeCase& c = GetParam();
    const QString file = path(QStringLiteral("jpeg/picture.jpg"));
    writeTestFile(file, QByteArray());
    c.write(file);
    if (HasFatalFailure())
        return;

    CIntakery importer;
    importer.setPhotoFormat(c.asked);
    const auto side = [](int length) { return std::int16_t(length); };
    ASSERT_EQ(importer.LoadPhotoURL(QUrl::fromLocalFile(file), c.box.isEmpty() ? -1 : side(c.box.width()),
                  c.box.isEmpty() ? -1 : side(c.box.height())),
        kNoErr);
    const QImage decoded = importer.image();
    EXPECT_EQ(decoded.format(), c.asked);
    ASSERT_EQ(decoded.size(), c.expectedSize);

    QImageReader reader(file, "jpeg");
    reader.setAutoTransform(false);
    QImage reference = reader.read();
    ASSERT_FALSE(reference.isNull());
    if (reference.size() != c.expectedSize)
        reference = reference.convertToFormat(QImage::Format_RGB32)
                        .scaled(c.expectedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const DecodeDifference difference = differenceOf(decoded, reference);
    EXPECT_LE(difference.largest, c.largestDifference);
    EXPECT_LE(difference.mean, c.meanDifference);
    // The JFIF density comes along, as Qt's reader gives it.
    EXPECT_EQ(decoded.dotsPerMeterX(), c.dotsPerMetre);
    EXPECT_EQ(decoded.dotsPerMeterY(), c.dotsPerMetre);
}

// Whole pictures come from the same decoder as Qt's reader and must match
// it exactly; fitted ones are DCT-scaled first, so they differ a little from
// a smooth scaling of the whole picture.
INSTANTIATE_TEST_SUITE_P(Intakery, JpegDecode,
    ::testing::Values(
        JpegDecodeCase { "colourWholeRgb32", writeBaseline, QImage::Format_RGB32, {}, kDecodeSide, 0, 0.0, 11811 },
        JpegDecodeCase { "colourWholeRgb888", writeBaseline, QImage::Format_RGB888, {}, kDecodeSide, 0, 0.0, 11811 },
        JpegDecodeCase { "progressiveWhole", writeProgressive, QImage::Format_RGB888, {}, kDecodeSide, 0, 0.0, 11811 },
        JpegDecodeCase { "greyComesAsColour", writeGrey, QImage::Format_RGB888, {}, kDecodeSide, 0, 0.0, 11811 },
        JpegDecodeCase { "cmykWhole", writeCmyk, QImage::Format_RGB888, {}, kDecodeSide, 0, 0.0, 3780 },
        JpegDecodeCase { "quarterScaleExactly", writeBaseline, QImage::Format_RGB32, QSize(40, 40), QSize(40, 30), 40,
            3.0, 11811 },
        JpegDecodeCase { "halfScaleThenSmoothed", writeBaseline, QImage::Format_RGB888, QSize(50, 50), QSize(50, 37),
            40, 3.0, 11811 },
        JpegDecodeCase { "cmykFitted", writeCmyk, QImage::Format_RGB32, QSize(50, 50), QSize(50, 37), 40, 3.0, 3780 },
        JpegDecodeCase { "largerThanItsHeadWhole", writeLarge, QImage::Format_RGB32, {}, kLargeSide, 0, 0.0, 11811 },
        JpegDecodeCase { "largerThanItsHeadEighth", writeLarge, QImage::Format_RGB888, QSize(128, 128), QSize(128, 96),
            40, 3.0, 11811 },
        JpegDecodeCase { "commentsBetweenScansBeyondTheHead", writeLargeProgressiveWithComments,
            QImage::Format_RGB888, {}, kLargeSide, 0, 0.0, 11811 },
        JpegDecodeCase { "cutBeyondTheHead", writeLargeCut, QImage::Format_RGB32, {}, kLargeSide, 0, 0.0, 11811 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
