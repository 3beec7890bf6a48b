#include "DecodeBudget.h"
#include "ImageFileReader.h"
#include "JpegCodec.h"
#include "PopplerPages_p.h"
#include "TempHome.h"
#include "TiffCodec.h"

#include <QFile>

#include <tiffio.h>

#include <cmath>

namespace {

// A 93 KB JPEG may say 30000 x 30000 in its frame header: decoding it whole
// would take 2.7 GB. Every decoder refuses a header over the one budget before
// it allocates pixels, and says why.
QByteArray jpegDeclaring(int width, int height)
{
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::darkCyan);
    QByteArray jpeg;
    EXPECT_EQ(JpegCodec::encode(small, 80, {}, &jpeg), kNoErr);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    // SOF0: length (2), precision (1), lines (2), samples per line (2).
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// A TIFF declaring `width` x `height` with only its first row stored.
void writeTiffDeclaring(const QString& path, int width, int height)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<unsigned char> row(std::size_t(width), 0x80);
    TIFFWriteScanline(tiff, row.data(), 0, 0);
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
}

class DecodeBudget : public TempHome {};

TEST_F(DecodeBudget, JpegOverTheBudgetIsRefusedAtEveryScale)
{
    const QByteArray jpeg = jpegDeclaring(30000, 30000);
    JpegInfo info;
    ASSERT_TRUE(JpegCodec::probe(jpeg, &info));
    EXPECT_EQ(info.width, 30000);
    for (const int scale : { 1, 8 }) {
        StatusCode status = kNoErr;
        EXPECT_TRUE(JpegCodec::decode(jpeg, scale, &status).isNull()) << scale;
        EXPECT_EQ(status, kMemFullErr) << scale;
    }
}

TEST_F(DecodeBudget, JpegWithinTheBudgetStillDecodes)
{
    // 16384 x 16384 is the budget exactly; the stored rows are few, the rest
    // is filled by the codec. Scaled down so the test stays small.
    const QByteArray jpeg = jpegDeclaring(16384, 16384);
    StatusCode status = kIoErr;
    const QImage image = JpegCodec::decode(jpeg, 8, &status);
    EXPECT_EQ(status, kNoErr);
    EXPECT_EQ(image.size(), QSize(2048, 2048));
}

TEST_F(DecodeBudget, SourcesOverTheBudgetAreRefusedAsOutOfMemory)
{
    const QString jpegPath = path(QStringLiteral("huge.jpg"));
    writeTestFile(jpegPath, jpegDeclaring(30000, 30000));
    const QString tiffPath = path(QStringLiteral("huge.tif"));
    writeTiffDeclaring(tiffPath, 20000, 20000);
    for (const QString& source : { jpegPath, tiffPath }) {
        StatusCode status = kNoErr;
        EXPECT_TRUE(ImageFileReader::read(source, &status).isNull()) << qPrintable(source);
        EXPECT_EQ(status, kMemFullErr) << qPrintable(source);
        status = kNoErr;
        EXPECT_TRUE(ImageFileReader::read(source, &status, QSize(100, 100)).isNull()) << qPrintable(source);
        EXPECT_EQ(status, kMemFullErr) << qPrintable(source);
    }
}

// PDF pages are rendered at the asked resolution while that stays within
// the budget, else at the highest one that does: a 14,400-point page at
// 150 dpi would be 30,000 pixels a side.
TEST_F(DecodeBudget, PdfPagesAreRenderedWithinTheBudget)
{
    struct Row {
        const char* name;
        QSizeF points;
        double dpi;
        bool lowered;
    };
    const Row rows[] = {
        {"A4At150", QSizeF(595, 842), 150, false},
        {"A4At1200", QSizeF(595, 842), 1200, false},
        {"LargestPageAt150", QSizeF(14400, 14400), 150, true},
        {"LongStripAt300", QSizeF(14400, 2000), 300, true},
        {"BudgetExactly", QSizeF(16384, 16384), 72, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double dpi = PopplerPages::budgetDpi(row.points, row.dpi);
        EXPECT_GT(dpi, 0);
        EXPECT_LE(dpi, row.dpi);
        EXPECT_EQ(dpi < row.dpi, row.lowered);
        EXPECT_TRUE(isDecodableSize(qint64(std::ceil(row.points.width() * dpi / 72)),
                                    qint64(std::ceil(row.points.height() * dpi / 72))));
        if (row.lowered) {
            EXPECT_GT(std::ceil(row.points.width() * dpi / 72) * std::ceil(row.points.height() * dpi / 72),
                      0.97 * double(kMaxDecodePixels))
                << "no lower than it must be";
        }
    }
    EXPECT_EQ(PopplerPages::budgetDpi(QSizeF(), 150), 0);
}

// A scan cut short: the rows decoded before the cut keep the picture, the
// rows after it are mid-grey and are not computed from invented data (a few
// hundred bytes claiming 10512 x 9428 pixels took seconds that way).
TEST_F(DecodeBudget, RowsAfterACutScanAreGrey)
{
    // Noise, so that the scan data outweighs the header and a cut in its
    // middle leaves whole rows on both sides.
    QImage picture(64, 64, QImage::Format_RGB888);
    quint32 seed = 7;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 0xFF, int(seed >> 8) & 0xFF));
        }
    }
    QByteArray jpeg;
    ASSERT_EQ(JpegCodec::encode(picture, 90, {}, &jpeg), kNoErr);
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    const QByteArray cut = jpeg.left(scan + (jpeg.size() - scan) / 2);
    StatusCode status = kIoErr;
    const QImage image = JpegCodec::decode(cut, 1, &status);
    ASSERT_EQ(status, kNoErr);
    ASSERT_EQ(image.size(), QSize(64, 64));
    int pictureInFirstRow = 0;
    for (int x = 0; x < 64; ++x)
        pictureInFirstRow += image.pixel(x, 0) != qRgb(0x80, 0x80, 0x80);
    EXPECT_GT(pictureInFirstRow, 48) << "rows before the cut keep the picture";
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(image.pixel(x, 63), qRgb(0x80, 0x80, 0x80)) << x;
}

} // namespace
