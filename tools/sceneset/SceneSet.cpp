/*
 * Assembles a set of sample images and writes them out as PNG, JPEG or one of several TIFF
 * layouts. build() loads wallpaper pictures, hands them to documents() and appends the result of
 * photos(); write() then stores one sample and answers its path. PNG and JPEG are encoded in
 * memory first, so that their headers can be edited before anything reaches the disk, while TIFF
 * goes straight through libtiff. scanLook() gives a clean sheet the tint, uneven light and noise
 * of a capture, and expectedCode() gives the code that belongs to a kind.
 */
#include "SceneSet.h"
#include "SceneSetDraws_p.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SceneSet {

namespace {

// Folder names below /usr/share/wallpapers, where build() looks for them; one that cannot be
// loaded is reported as missing and left out.
const char* const kWallpaperVignettes[] = {"FallenLeaf", "Kite", "EveningGlow", "Path"};

// PNG without its resolution chunk, as a program that states none writes it.
QByteArray withoutPhys(const QByteArray& png)
{
    // The eight signature bytes come before the first chunk and are copied as they are.
    QByteArray out = png.left(8);
    int at = 8;
    // Twelve bytes is the smallest chunk: length, type and checksum of four bytes each, with no
    // data.
    while (at + 12 <= png.size()) {
        const quint32 length = (quint8(png[at]) << 24) | (quint8(png[at + 1]) << 16) | (quint8(png[at + 2]) << 8) | quint8(png[at + 3]);
        // The stored length counts the data alone. A pHYs chunk has 9 bytes of data, so 21 are
        // skipped. Each chunk has its own checksum, so dropping one leaves the others valid.
        const int chunk = int(length) + 12;
        if (png.mid(at + 4, 4) != "pHYs")
            out += png.mid(at, chunk);
        at += chunk;
    }
    return out;
}

// The JFIF header's density made "no unit, 1:1", and a camera's Exif block
// (FileSource 3, digital still camera) after it when asked for.
QByteArray jpegHeaders(QByteArray jpeg, bool noResolution, bool cameraExif)
{
    // Offsets below hold only when a JFIF segment directly follows the start marker; other data is
    // returned unchanged. The explicit 5 takes the closing null into the comparison.
    if (jpeg.size() > 20 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0 && jpeg.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        if (noResolution) {
            // Byte 13 is the unit, 14 and 15 the horizontal density and 16 and 17 the vertical
            // one, high byte first.
            jpeg[13] = 0;
            jpeg[14] = 0;
            jpeg[15] = 1;
            jpeg[16] = 0;
            jpeg[17] = 1;
        }
        if (cameraExif) {
            // The segment's length counts its own two bytes but not the marker, hence the 4: a
            // length of 16 ends at offset 20. The Exif block goes in there, so the JFIF segment
            // stays first.
            const int app0End = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
            // IFD0 with the Exif IFD's pointer, the Exif IFD with FileSource.
            const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0,
                0, 0, 0, 0, 1, 0, 0x00, 0xA3, 7, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
            QByteArray app1("\xFF\xE1", 2);
            // Counts the length field itself, the six identifier bytes and the block, but not the
            // two marker bytes.
            const int length = 2 + 6 + int(sizeof tiff);
            app1 += char(length >> 8);
            app1 += char(length & 0xFF);
            // The length is given because the identifier ends in two nulls, where a plain C string
            // would stop early.
            app1 += QByteArray("Exif\0\0", 6);
            app1 += QByteArray(reinterpret_cast<const char*>(tiff), int(sizeof tiff));
            jpeg.insert(app0End, app1);
        }
    }
    return jpeg;
}

bool writeTiff(const QImage& image, int dpi, Format format, const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    const bool grey = format == Format::TiffGrey || format == Format::TiffBilevel;
    // One or three bytes a pixel from here on; the one-bit and 16-bit rows are made from these
    // 8-bit values.
    const QImage source = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int width = source.width();
    const int height = source.height();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 32);
    // Without a dpi the resolution tags are left out, so the file states none.
    if (dpi > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const int samples = grey ? 1 : 3;
    const int bits = format == Format::TiffBilevel ? 1 : format == Format::TiffRgb16 ? 16 : 8;
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
        format == Format::TiffBilevel ? PHOTOMETRIC_MINISWHITE : grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    // Group 4 fax coding works on one-bit data only, so it goes with the bilevel format.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION,
        format == Format::TiffBilevel ? COMPRESSION_CCITTFAX4
            : format == Format::TiffRgbLzw ? COMPRESSION_LZW
            : format == Format::TiffGrey ? COMPRESSION_ADOBE_DEFLATE
                                         : COMPRESSION_NONE);
    // Room for the widest layout, two bytes a sample; the narrower ones fill only the front. An
    // RGB row of 100 pixels gets 608 bytes.
    std::vector<std::uint8_t> row(std::size_t(width) * samples * 2 + 8);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const std::uint8_t* in = source.constScanLine(y);
        if (format == Format::TiffBilevel) {
            // Bits are only ever added below, so without clearing, black pixels of earlier rows
            // would remain.
            std::fill(row.begin(), row.end(), 0);
            // Zero is white here, so dark pixels set a bit, leftmost pixel in the highest one.
            // Pixel 10 goes to byte 1 with mask 0x20; grey 149 sets it, 150 does not.
            for (int x = 0; x < width; ++x)
                if (in[x] < 150)
                    row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
        } else if (bits == 16) {
            for (int i = 0; i < width * samples; ++i) {
                // 257 stretches the range exactly: 0 stays 0, 128 becomes 32896 and 255 becomes
                // 65535.
                const std::uint16_t v = std::uint16_t(in[i] * 257);
                std::memcpy(row.data() + 2 * std::size_t(i), &v, 2);
            }
        } else {
            // Copies only the pixels; a QImage row may be padded to a multiple of four bytes.
            std::memcpy(row.data(), in, std::size_t(width) * samples);
        }
        ok = TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

const char* suffixOf(Format format)
{
    switch (format) {
    case Format::Png:
        return "png";
    case Format::Jpeg:
        return "jpg";
    // The TIFF formats share one suffix, so samples differing only in TIFF format need different
    // names to live in one folder.
    default:
        return "tif";
    }
}

} // namespace

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::A4: return "A4";
    case Kind::Letter: return "Letter";
    case Kind::A5: return "A5";
    case Kind::B5: return "B5";
    case Kind::Legal: return "Legal";
    case Kind::Card: return "card";
    case Kind::Postcard: return "postcard";
    case Kind::PhotoWithPeople: return "photo with people";
    case Kind::PhotoWithoutPeople: return "photo without people";
    }
    return "?";
}

std::int32_t expectedCode(Kind kind)
{
    switch (kind) {
    case Kind::Card: return 2010000;
    case Kind::Postcard: return 2020000;
    case Kind::PhotoWithPeople: return 1010000;
    case Kind::PhotoWithoutPeople: return 1090000;
    // A4, Letter, A5, B5 and Legal share this code; a kind added without its own case gets it too.
    default: return 2030000;
    }
}

QImage scanLook(const QImage& sheet, Draws& d, bool photographed)
{
    QImage out = sheet.convertToFormat(QImage::Format_RGB888);
    // Braces are evaluated left to right, so red, green and blue are drawn in that order. Adding
    // or moving a draw in this function changes the values that later draws receive.
    const int tint[3] = {d.between(0, 6), d.between(2, 10), d.between(5, 18)};
    const double falloff = photographed ? 0.10 + 0.15 * d.unit() : 0.01 + 0.04 * d.unit();
    const double angle = d.unit() * 6.2832;
    // Scaled by the size so that t runs from 0 to 1 across the sheet when the light falls along
    // one side. On a slant the corners go beyond that, hence the clamp below.
    const double dx = std::cos(angle) / std::max(1, out.width());
    const double dy = std::sin(angle) / std::max(1, out.height());
    const int noise = photographed ? d.between(5, 10) : d.between(2, 5);
    // One draw serves the whole picture: the noise is hashed from this seed and the position, so
    // the number of draws does not depend on the image's size.
    const std::uint32_t seed = d.next();
    for (int y = 0; y < out.height(); ++y) {
        std::uint8_t* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const double t = 0.5 + (x - out.width() / 2.0) * dx + (y - out.height() / 2.0) * dy;
            const double light = 1.0 - falloff * std::clamp(t, 0.0, 1.0);
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t h = Draws::mix(seed ^ (std::uint32_t(y) * 8191u + std::uint32_t(x) * 3u + std::uint32_t(c)));
                // Brings the hash into -noise to +noise: with noise 3, h % 7 gives 0 to 6, less 3.
                const int n = int(h % std::uint32_t(2 * noise + 1)) - noise;
                // White 255 with tint 10, light 0.98 and n 2 gives 245 * 0.98 + 2 = 242.1, stored
                // as 242. The clamp catches noise that leaves the byte range.
                const double v = row[3 * x + c] * (255 - tint[c]) / 255.0 * light + n;
                row[3 * x + c] = std::uint8_t(std::clamp(int(std::lround(v)), 0, 255));
            }
        }
    }
    return out;
}

// `missing` must point to a list, as names are appended to it without a check. Documents come
// before photos in the result.
std::vector<Sample> build(QStringList* missing, int perKind)
{
    std::vector<QImage> vignettes;
    for (const char* name : kWallpaperVignettes) {
        const QImage image(QStringLiteral("/usr/share/wallpapers/%1/contents/images/640x480.jpg").arg(QString::fromLatin1(name)));
        if (image.isNull())
            missing->append(QString::fromLatin1(name));
        else
            vignettes.push_back(image.convertToFormat(QImage::Format_RGB888));
    }
    std::vector<Sample> all = documents(vignettes, perKind);
    std::vector<Sample> taken = photos(missing, perKind);
    std::move(taken.begin(), taken.end(), std::back_inserter(all));
    return all;
}

// Answers the written path, or an empty string when any step fails.
QString write(const Sample& sample, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + sample.name + QLatin1Char('.') + QString::fromLatin1(suffixOf(sample.format));
    if (sample.format != Format::Png && sample.format != Format::Jpeg)
        return writeTiff(sample.image, sample.dpi, sample.format, path) ? path : QString();
    QImage image = sample.image;
    if (sample.dpi > 0) {
        // QImage keeps dots per metre: 300 dpi becomes 11811.
        const int perMetre = int(std::lround(sample.dpi / 0.0254));
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool png = sample.format == Format::Png;
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? 80 : 90))
        return {};
    // An image that was given no dpi still carries QImage's own default density, so it has to be
    // taken out of the encoded bytes. cameraExif has an effect on JPEG only.
    if (png && sample.dpi <= 0)
        bytes = withoutPhys(bytes);
    else if (!png)
        bytes = jpegHeaders(bytes, sample.dpi <= 0, sample.cameraExif);
    // The file appears under its name only at commit(); if an earlier step fails, a previous file
    // of that name stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

} // namespace SceneSet
