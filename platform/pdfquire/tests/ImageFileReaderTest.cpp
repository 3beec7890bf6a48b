/*
 * Checks how ImageFileReader tells a file's kind, reports its size and resolution, and scales it
 * while reading. Each test writes its own pictures into the `in` folder under the fixture's path,
 * the TIFFs with libtiff directly so that the stored unit and resolution are known exactly, and
 * compares what kindOf, probe and read make of them. Resolutions are compared within 0.1 dpi,
 * because they go through unit conversion and scaling.
 */
#include "ImageFileReader.h"
#include "JpegCodec.h"
#include "PdfTestFiles.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <tiffio.h>

namespace {

class ImageFileReaderTest : public TempHome {
protected:
    QString file(const QString& name) const { return path(QStringLiteral("in/") + name); }
};

// A grey TIFF written with libtiff itself; unit RESUNIT_NONE writes no resolution.
QString writeGreyTiff(const QString& path, int width, int height, uint16_t unit, float resolution)
{
    // libtiff creates the file but no folders, so the parent folder must exist before TIFFOpen.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // Leaving out all three tags, instead of storing a zero resolution, gives a file that says
    // nothing about its resolution.
    if (unit != RESUNIT_NONE) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
    }
    std::vector<unsigned char> row(static_cast<size_t>(width), 128);
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    TIFFClose(tiff);
    return path;
}

TEST_F(ImageFileReaderTest, KindComesFromTheContentNotTheName)
{
    writeQtJpeg(file(QStringLiteral("photo.tif")), markedPicture(20, 20, Qt::red));
    writeQtPng(file(QStringLiteral("drawing.jpg")), markedPicture(20, 20, Qt::red));
    writeGreyTiff(file(QStringLiteral("scan.png")), 10, 10, RESUNIT_INCH, 300);
    writeTestFile(file(QStringLiteral("notes.pdf")), "just words");
    // The explicit length of 14 is needed: the bytes hold zeros, and without it QByteArray would
    // stop at the first one.
    QByteArray pict(512, '\0');
    pict += QByteArray("\x00\x0A\x00\x00\x00\x00\x00\x08\x00\x08\x00\x11\x02\xFF", 14);
    writeTestFile(file(QStringLiteral("old.dat")), pict);
    // `absent.jpg` is never written: a path with no file must give Missing, not the Unknown that
    // plain words get.
    const struct {
        const char* name;
        ImageFileKind kind;
    } rows[] = {{"photo.tif", ImageFileKind::Jpeg},     {"drawing.jpg", ImageFileKind::Png},
                {"scan.png", ImageFileKind::Tiff},      {"notes.pdf", ImageFileKind::Unknown},
                {"old.dat", ImageFileKind::Pict},       {"absent.jpg", ImageFileKind::Missing}};
    for (const auto& row : rows)
        EXPECT_EQ(ImageFileReader::kindOf(file(QString::fromLatin1(row.name))), row.kind) << row.name;
    // Starts as success, so the kParamErr expected below can only come from read.
    StatusCode status = kNoErr;
    EXPECT_TRUE(ImageFileReader::read(file(QStringLiteral("old.dat")), &status).isNull());
    EXPECT_EQ(status, kParamErr) << "PICT files are read by the import side";
}

TEST_F(ImageFileReaderTest, ResolutionIsReadInAnyUnitAndDefaultsTo72)
{
    // 118.11 dots per centimetre times 2.54 is 299.9994 dpi, within the 0.1 allowed around 300.
    const struct {
        const char* name;
        uint16_t unit;
        float resolution;
        double dpi;
    } rows[] = {{"inch.tif", RESUNIT_INCH, 300, 300},
                {"centimetre.tif", RESUNIT_CENTIMETER, 118.11f, 300},
                {"none.tif", RESUNIT_NONE, 0, 72}};
    for (const auto& row : rows) {
        const QString tiff = writeGreyTiff(file(QString::fromLatin1(row.name)), 30, 20, row.unit, row.resolution);
        ImageFileInfo info;
        ASSERT_TRUE(ImageFileReader::probe(tiff, &info)) << row.name;
        EXPECT_EQ(info.pixelSize, QSize(30, 20)) << row.name;
        EXPECT_NEAR(info.dpi.width(), row.dpi, 0.1) << row.name;
        const QImage image = ImageFileReader::read(tiff);
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8) << row.name;
        EXPECT_NEAR(JpegCodec::imageDpi(image).height(), row.dpi, 0.1) << row.name;
    }
}

TEST_F(ImageFileReaderTest, ScaledReadsFitTheBoxAndKeepThePhysicalSize)
{
    // 1600 x 800 pixels at 200 dpi measure 8 x 4 inches. The width limits the fit: 1600 / 100
    // means shrinking by 16, which gives 100 x 50 pixels, and 200 / 16 = 12.5 dpi keeps the 8
    // inches.
    const QString jpeg = writeQtJpeg(file(QStringLiteral("big.jpg")), markedPicture(1600, 800, Qt::blue, 200));
    const QString tiff = writeGreyTiff(file(QStringLiteral("big.tif")), 1600, 800, RESUNIT_INCH, 200);
    for (const QString& source : {jpeg, tiff}) {
        const QImage image = ImageFileReader::read(source, nullptr, QSize(100, 100));
        EXPECT_EQ(image.size(), QSize(100, 50)) << source.toStdString();
        EXPECT_NEAR(JpegCodec::imageDpi(image).width(), 12.5, 0.1) << source.toStdString();
    }
    EXPECT_EQ(ImageFileReader::read(jpeg, nullptr, QSize(4000, 4000)).size(), QSize(1600, 800)) << "never enlarged";
    EXPECT_EQ(ImageFileReader::fittedSize(QSize(4000, 3000), QSize(800, 600)), QSize(800, 600));
    // Here the height limits: 600 / 4000 = 0.15, and 3000 x 0.15 = 450.
    EXPECT_EQ(ImageFileReader::fittedSize(QSize(3000, 4000), QSize(800, 600)), QSize(450, 600));
}

} // namespace
