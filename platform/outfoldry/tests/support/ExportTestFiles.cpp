/*
 * Checks exported images through libjpeg, libtiff and exiv2 directly, so a test sees the file's
 * own header fields and not Qt's reading of them. The header readers return a struct still at its
 * defaults when the file cannot be opened. The fixture writer lets Qt write the pixels, then has
 * exiv2 edit that same file.
 */
#include "ExportTestFiles.h"

#include "COutfoldry.h"
#include "OutputFile.h"

#include <QFile>

#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <tiffio.h>

JpegFacts readJpegHeader(const QString& path)
{
    JpegFacts facts;
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return facts;
    jpeg_decompress_struct codec;
    jpeg_error_mgr errors;
    // The error handler goes in before the create call, which already reports through it.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    facts.size = QSize(static_cast<int>(codec.image_width), static_cast<int>(codec.image_height));
    facts.components = codec.num_components;
    facts.densityUnit = codec.density_unit;
    facts.density = QSize(codec.X_density, codec.Y_density);
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
    return facts;
}

TiffFacts readTiffHeader(const QString& path)
{
    TiffFacts facts;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return facts;
    // TIFFGetField writes through untyped pointers, so each variable must have the type libtiff
    // stores for its tag. A tag that is not found leaves its zero.
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, compression = 0, unit = 0;
    float resolution = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    facts.size = QSize(static_cast<int>(width), static_cast<int>(height));
    facts.bitsPerSample = bits;
    facts.samplesPerPixel = samples;
    facts.compression = compression;
    facts.xResolution = resolution;
    facts.resolutionUnit = unit;
    TIFFClose(tiff);
    return facts;
}

QMap<QString, QString> exifOf(const QString& path)
{
    QMap<QString, QString> values;
    // When exiv2 throws on opening or parsing, the caller gets an empty map, as for a file without
    // Exif.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        for (const auto& datum : image->exifData())
            values.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    } catch (const std::exception&) {
    }
    return values;
}

QString writeJpegWithExif(const QString& path, const QImage& image, const QMap<QString, QString>& items)
{
    if (writeQtJpeg(path, image).isEmpty())
        return {};
    auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // Reading first keeps the metadata already in the file, since writeMetadata writes back what
    // the object holds.
    file->readMetadata();
    for (auto item = items.constBegin(); item != items.constEnd(); ++item)
        file->exifData()[item.key().toStdString()] = item.value().toStdString();
    file->writeMetadata();
    return path;
}

void ExportTest::SetUp()
{
    TempHome::SetUp();
    COutfoldry::resetForTest();
}

void ExportTest::TearDown()
{
    // The reset below runs while the base's set-up still stands; the base is taken down last, the
    // reverse of SetUp.
    OutputFile::setBeforeCommitHookForTest({});
    COutfoldry::resetForTest();
    TempHome::TearDown();
}

QUrl ExportTest::url(const QString& name) const
{
    return QUrl::fromLocalFile(file(name));
}
