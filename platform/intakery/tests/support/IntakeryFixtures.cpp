/*
 * Builds small image and document files for tests: flat and quartered pictures, JPEG, PNG and TIFF
 * files on disk, and PICT and PDF byte arrays held in memory. JPEG and PNG are encoded by Qt and
 * TIFF by libtiff, with Exiv2 adding Exif data to a JPEG once it is on disk. PICT and PDF are put
 * together by hand, so that a test can choose the pixel layout, resolution, regions or stream
 * compression. Both hand-made formats append to a growing buffer and fill in values that depend on
 * its length or on later objects near the end.
 */
#include "IntakeryFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

QImage solidImage(const QSize& size, const QColor& color, QImage::Format format)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// Red top left, green top right, blue bottom left and yellow bottom right, so a rotation,
// mirroring or channel swap shows up in the colours. With an odd size the right and bottom parts
// take the spare pixel: a width of 5 splits into 2 and 3.
QImage quadrantImage(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

// Compares each channel by itself and includes the limit: with a tolerance of 10, red 245 matches
// 255 but 244 does not. Alpha is ignored.
bool nearColor(const QColor& color, const QColor& expected, int tolerance)
{
    return std::abs(color.red() - expected.red()) <= tolerance
        && std::abs(color.green() - expected.green()) <= tolerance
        && std::abs(color.blue() - expected.blue()) <= tolerance;
}

// Creates missing parent directories and replaces an existing file. It returns void because the
// ASSERT macros need that; a failed one leaves only this function, and the caller carries on with
// the failure recorded.
void writeBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(data), data.size());
}

// An unreadable or absent file and an empty one both give an empty array, so callers can't tell
// them apart by the result.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---------------------------------------------------------------- JPEG, PNG

void writeJpeg(const QString& path, const QImage& image, int jfifDpi, const ExifSpec* exif, int quality)
{
    // Density is set on a copy, so the caller's image keeps its own. Qt stores dots per metre: 300
    // dpi becomes 300 / 0.0254, rounded to 11811. With jfifDpi at 0 or below, 72 is used; exactly
    // 0 then has its density replaced in the encoded bytes, while a negative value keeps the 72.
    QImage copy = image;
    const int dotsPerMeter = int(std::lround((jfifDpi > 0 ? jfifDpi : 72) / 0.0254));
    copy.setDotsPerMeterX(dotsPerMeter);
    copy.setDotsPerMeterY(dotsPerMeter);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    ASSERT_TRUE(writer.write(copy));
    if (jfifDpi == 0) {
        // Qt always states a density; unit 0 says "aspect ratio only" (JFIF 1.02).
        const qsizetype jfif = data.indexOf(QByteArray("JFIF\0", 5));
        // A missing marker gives -1, and the writes below would then land at wrong offsets.
        ASSERT_GT(jfif, 0);
        // Offsets count from the marker text: its 5 bytes and a 2-byte version come first, then
        // the unit at 7, the horizontal density at 8 and 9 and the vertical at 10 and 11, high
        // byte first. The result is unit 0 with a 1 by 1 ratio.
        data[jfif + 7] = 0;
        data[jfif + 8] = 0;
        data[jfif + 9] = 1;
        data[jfif + 10] = 0;
        data[jfif + 11] = 1;
    }
    writeBytes(path, data);
    if (!exif)
        return;
    // Exiv2 edits an existing file, so the JPEG has to be on disk before this. The tags collected
    // below reach it only through writeMetadata at the end.
    auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    file->readMetadata();
    Exiv2::ExifData& tags = file->exifData();
    Exiv2::DataValue version(Exiv2::undefined);
    // For the undefined type the text is parsed as decimal byte values, which here are the ASCII
    // characters 0230.
    version.read("48 50 51 48");
    tags.add(Exiv2::ExifKey("Exif.Photo.ExifVersion"), &version);
    // One value serves both axes. Unit 2 means inches, and without a positive value none of the
    // three tags is written, which leaves the JFIF density as the only one stated.
    if (exif->xResolution > 0) {
        tags["Exif.Image.XResolution"] = Exiv2::URational(std::uint32_t(exif->xResolution), 1);
        tags["Exif.Image.YResolution"] = Exiv2::URational(std::uint32_t(exif->xResolution), 1);
        tags["Exif.Image.ResolutionUnit"] = std::uint16_t(2);
    }
    if (exif->shootingDate.isValid())
        tags["Exif.Photo.DateTimeOriginal"] =
            exif->shootingDate.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    if (!exif->description.isEmpty())
        tags["Exif.Image.ImageDescription"] = exif->description.toStdString();
    // Exif defines orientations 1 to 8; another value, such as 0, means that no tag is written.
    // The pixels are not turned in either case.
    if (exif->orientation >= 1 && exif->orientation <= 8)
        tags["Exif.Image.Orientation"] = std::uint16_t(exif->orientation);
    if (!exif->thumbnail.isNull()) {
        QByteArray thumb;
        QBuffer thumbBuffer(&thumb);
        thumbBuffer.open(QIODevice::WriteOnly);
        // The thumbnail is an image of its own in the spec, not scaled from the main picture, so a
        // test can give it different content and recognise which one was read.
        ASSERT_TRUE(exif->thumbnail.save(&thumbBuffer, "jpeg", 95));
        Exiv2::ExifThumb(tags).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                                long(thumb.size()));
    }
    file->writeMetadata();
}

void writePng(const QString& path, const QImage& image, int dpi)
{
    QImage copy = image;
    // PNG also stores pixels per metre as whole numbers, so 300 dpi is kept as 11811 and reads
    // back as about 299.9994.
    copy.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    copy.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(copy.save(path, "png"));
}

// --------------------------------------------------------------------- TIFF

void writeTiff(const QString& path, const QImage& source, TiffKind kind, double dpi, int rowsPerStrip,
               bool centimetres, int orientation)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // One known 32-bit layout lets the row loop below read every source format as QRgb.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tiff, nullptr);
    const int width = image.width();
    const int height = image.height();
    const int samples = (kind == TiffKind::Rgb8 || kind == TiffKind::Rgb16) ? 3 : 1;
    // Bilevel has 1 bit per sample, Rgb8 has 8, and both remaining kinds have 16. The photometric
    // tag and compression below follow from this and from the sample count.
    const int bits = kind == TiffKind::BilevelG4 ? 1 : (kind == TiffKind::Rgb8 ? 8 : 16);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 samples == 3 ? PHOTOMETRIC_RGB : (bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
    // CCITT Group 4 codes bilevel data only, hence its tie to 1 bit; the other kinds are stored
    // uncompressed.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    // Zero or a negative count puts the whole image into a single strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip > 0 ? rowsPerStrip : height);
    // The caller gives dots per inch in both cases. For centimetres the number is converted, so
    // 300 dpi is written as about 118.11 with the matching unit, and both forms describe the same
    // physical size.
    const float resolution = float(centimetres ? dpi / 2.54 : dpi);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, centimetres ? RESUNIT_CENTIMETER : RESUNIT_INCH);
    if (orientation >= 1 && orientation <= 8)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(orientation));
    // The scanline size is computed from the width, bits and samples set above, so this must come
    // after those tags.
    std::vector<std::uint8_t> row(std::size_t(TIFFScanlineSize(tiff)));
    for (int y = 0; y < height; ++y) {
        // The bilevel case only ORs bits in, so without clearing, black pixels of the previous row
        // would stay.
        std::fill(row.begin(), row.end(), 0);
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels[x];
            switch (kind) {
            case TiffKind::Rgb8:
                row[3 * x] = std::uint8_t(qRed(p));
                row[3 * x + 1] = std::uint8_t(qGreen(p));
                row[3 * x + 2] = std::uint8_t(qBlue(p));
                break;
            case TiffKind::Gray16: {
                // Multiplying by 257 repeats the byte in both halves and maps the full 8-bit range
                // onto 16 bits: 255 becomes 65535 and 128 becomes 32896. The samples are copied in
                // the machine's byte order, which is what libtiff expects from its caller.
                const std::uint16_t v = std::uint16_t(qGray(p) * 257);
                std::memcpy(&row[2 * x], &v, 2);
                break;
            }
            case TiffKind::Rgb16: {
                const std::uint16_t v[3] = {std::uint16_t(qRed(p) * 257), std::uint16_t(qGreen(p) * 257),
                                            std::uint16_t(qBlue(p) * 257)};
                std::memcpy(&row[6 * x], v, 6);
                break;
            }
            case TiffKind::BilevelG4:
                // Under MINISWHITE a set bit is black, so gray below 128 sets it. The leftmost
                // pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (qGray(p) < 128)
                    row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
                break;
            }
        }
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0), 1);
    }
    TIFFClose(tiff);
}

// --------------------------------------------------------------------- PICT

namespace {

// Byte buffer that appends integers high byte first, whatever the machine's own order. Wider
// writers are built from narrower ones and keep just the low bits that fit, so values must be in
// range beforehand.
class BigEndian {
public:
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u32(std::uint32_t v)
    {
        u16(int(v >> 16));
        u16(int(v & 0xFFFF));
    }
    // 16.16 fixed point: 300 becomes 300 * 65536, or 0x012C0000. The value has to stay below 32768
    // to fit the signed whole part.
    void fixed(double v) { u32(std::uint32_t(std::int32_t(std::lround(v * 65536)))); }
    // Order is top, left, bottom, right, with the last two exclusive. They are computed from the
    // size because QRect::bottom() and right() are one less: a 10 by 20 rectangle at 0, 0 is
    // written as 0, 0, 20, 10.
    void rect(const QRect& r)
    {
        u16(r.top());
        u16(r.left());
        u16(r.top() + r.height());
        u16(r.left() + r.width());
    }
    // Pads to an even distance from origin, since PICT version 2 opcodes start on word boundaries.
    // An even distance adds nothing.
    void align(qsizetype origin)
    {
        if ((data.size() - origin) % 2)
            u8(0);
    }

    QByteArray data;
};

void pixMapFields(BigEndian& out, int rowBytes, const QRect& bounds, int packType, double dpi, int pixelType,
                  int pixelSize, int cmpCount, int cmpSize)
{
    // The high bit marks a pixel map; the bitmap case in pictBytes writes its row size without it.
    // Row sizes must therefore stay below 0x8000.
    out.u16(rowBytes | 0x8000);
    out.rect(bounds);
    out.u16(0);          // pmVersion
    out.u16(packType);
    out.u32(0);          // packSize
    out.fixed(dpi);
    out.fixed(dpi);
    out.u16(pixelType);
    out.u16(pixelSize);
    out.u16(cmpCount);
    out.u16(cmpSize);
    out.u32(0);          // planeBytes
    out.u32(0);          // pmTable
    out.u32(0);          // pmReserved
}

void packedRow(BigEndian& out, const QByteArray& row, int rowBytes, int itemBytes)
{
    // The width of the length prefix depends on the unpacked rowBytes, not on the packed size,
    // because a reader knows only the former. One byte is enough up to 250: data that doesn't
    // compress grows by one header per 128 items, so 250 single bytes become at most 252.
    const QByteArray packed = packBits(row, itemBytes);
    if (rowBytes > 250)
        out.u16(int(packed.size()));
    else
        out.u8(int(packed.size()));
    out.data.append(packed);
}

} // namespace

// PackBits encoder whose repeat unit is itemBytes wide, so 16-bit pixels are compared and repeated
// whole. Bytes 5 5 5 5 7 8 with unit 1 become 253 5, then 1 7 8. Headers count items, not bytes,
// and leftover bytes that don't fill an item are dropped.
QByteArray packBits(const QByteArray& data, int itemBytes)
{
    QByteArray out;
    const qsizetype items = data.size() / itemBytes;
    auto item = [&](qsizetype i) { return data.mid(i * itemBytes, itemBytes); };
    qsizetype i = 0;
    while (i < items) {
        qsizetype run = 1;
        while (i + run < items && run < 128 && item(i + run) == item(i))
            ++run;
        // A run of three or more pays off as a repeat. The header is 257 minus the run, so 3 gives
        // 254 and the maximum of 128 gives 129; the value 128 itself is never produced.
        if (run >= 3) {
            out.append(char(257 - run));
            out.append(item(i));
            i += run;
            continue;
        }
        qsizetype literal = 0;
        while (i + literal < items && literal < 128) {
            // The literal ends just before three equal items, which the next pass turns into a
            // run. Pairs stay inside. The first item can't trigger this, since a run of three
            // there was handled above, so literal is at least 1 and the loop advances.
            if (i + literal + 2 < items && item(i + literal) == item(i + literal + 1)
                && item(i + literal) == item(i + literal + 2))
                break;
            ++literal;
        }
        out.append(char(literal - 1));
        out.append(data.mid(i * itemBytes, literal * itemBytes));
        i += literal;
    }
    return out;
}

QByteArray pictBytes(const QImage& source, const PictSpec& spec)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const QRect pixels(0, 0, width, height);
    // At 300 dpi a picture 600 pixels wide gets a frame 144 points wide, and the pixel data is
    // then drawn scaled into it. Otherwise frame and pixel bounds are equal.
    const QRect frame = spec.frameInPoints
        ? QRect(0, 0, int(std::lround(width * 72 / spec.dpi)), int(std::lround(height * 72 / spec.dpi)))
        : pixels;
    BigEndian out;
    out.data = QByteArray(512, '\0');
    // Word alignment and the picture size are counted from here, after the 512 zero bytes that
    // precede a PICT in a file.
    const qsizetype origin = 512;
    out.u16(0);                              // picSize, set below
    out.rect(frame);
    out.u16(0x0011);
    out.u16(0x02FF);
    out.u16(0x0C00);
    out.u16(0xFFFE);
    out.u16(0);
    out.fixed(spec.dpi);
    out.fixed(spec.dpi);
    out.rect(pixels);
    out.u32(0);
    out.u16(0x001E);                         // DefHilite
    out.u16(0x0001);                         // clip region: the frame
    // A plain rectangular region takes ten bytes: this size word, which counts itself, and four
    // words for the rectangle. The mask region below has the same form.
    out.u16(10);
    out.rect(frame);
    // Caller's opcodes go in as they are, before the pixel opcode; padding afterwards keeps that
    // one aligned if they have an odd length.
    out.data.append(spec.opcodesBefore);
    out.align(origin);

    // Fields that follow the pixel description in all layouts. The mask region is present exactly
    // when the opcode is odd, so the opcode choice and this test must stay in step.
    auto tail = [&](int op) {
        out.rect(pixels);                    // source
        out.rect(frame);                     // destination
        out.u16(0);                          // srcCopy
        if (op & 1) {                        // mask region: a rectangle
            out.u16(10);
            out.rect(frame);
        }
    };
    auto gray = [&](int x, int y) { return qGray(image.pixel(x, y)); };

    switch (spec.pixels) {
    case PictPixels::Direct32Planar:
    case PictPixels::Direct32Unpacked:
    case PictPixels::Direct32NoPad: {
        const int op = spec.maskRegion ? 0x009B : 0x009A;
        const int packType = spec.pixels == PictPixels::Direct32Planar ? 4
            : spec.pixels == PictPixels::Direct32Unpacked             ? 1
                                                                      : 2;
        // Stays four bytes per pixel for every pack type here, although the planar and no-pad rows
        // carry only three.
        const int rowBytes = width * 4;
        out.u16(op);
        // The direct pixel opcodes have this extra long before the pixel map; the indexed and
        // bitmap ones below go without it.
        out.u32(0x000000FF);
        pixMapFields(out, rowBytes, pixels, packType, spec.dpi, 16, 32, 3, 8);
        tail(op);
        for (int y = 0; y < height; ++y) {
            QByteArray row;
            for (int x = 0; x < width; ++x) {
                const QRgb p = image.pixel(x, y);
                if (packType == 1)
                    row.append(char(0)).append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
                else if (packType == 2)
                    row.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
            }
            if (packType == 4 && rowBytes < 8) {
                // QuickDraw never packs rows narrower than 8 bytes: plain XRGB.
                for (int x = 0; x < width; ++x) {
                    const QRgb p = image.pixel(x, y);
                    row.append(char(0)).append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
                }
                out.data.append(row);
            } else if (packType == 4) {
                // All red values of the row come first, then green, then blue, and the three
                // planes are packed as one row. At a width of 100 that is 300 bytes to pack, while
                // rowBytes is 400 and selects the two-byte length.
                for (int plane = 0; plane < 3; ++plane) {
                    for (int x = 0; x < width; ++x) {
                        const QRgb p = image.pixel(x, y);
                        row.append(char(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p)));
                    }
                }
                packedRow(out, row, rowBytes, 1);
            } else {
                out.data.append(row);
            }
        }
        break;
    }
    case PictPixels::Direct16: {
        const int op = spec.maskRegion ? 0x009B : 0x009A;
        const int rowBytes = width * 2;
        out.u16(op);
        out.u32(0x000000FF);
        pixMapFields(out, rowBytes, pixels, 3, spec.dpi, 16, 16, 3, 5);
        tail(op);
        for (int y = 0; y < height; ++y) {
            BigEndian row;
            for (int x = 0; x < width; ++x) {
                const QRgb p = image.pixel(x, y);
                // Five bits per channel with the top bit clear: pure red gives 31 << 10, or
                // 0x7C00. The low three bits of each channel are lost, so tests need some
                // tolerance when comparing colours.
                row.u16(((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3));
            }
            // Same limit as for 32-bit rows: a width of 3 makes 6 bytes and is written raw, 4
            // makes 8 and is packed in two-byte units.
            if (rowBytes >= 8)
                packedRow(out, row.data, rowBytes, 2);
            else
                out.data.append(row.data);
        }
        break;
    }
    case PictPixels::Indexed8Gray: {
        const int op = spec.maskRegion ? 0x0099 : 0x0098;
        // Rounded up to an even number: a width of 5 gives 6, and the spare byte stays zero.
        const int rowBytes = (width + 1) & ~1;
        out.u16(op);
        pixMapFields(out, rowBytes, pixels, 0, spec.dpi, 0, 8, 1, 8);
        out.u32(0);                          // ctSeed
        out.u16(0);                          // ctFlags
        // The table states its last index rather than its length, so 255 goes with the 256 entries
        // below.
        out.u16(255);
        // Entry i is the gray level i widened to 16 bits, so a pixel's gray value can serve
        // directly as its index.
        for (int i = 0; i < 256; ++i) {
            out.u16(i);
            out.u16(i * 257);
            out.u16(i * 257);
            out.u16(i * 257);
        }
        tail(op);
        for (int y = 0; y < height; ++y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < width; ++x)
                row[x] = char(gray(x, y));
            if (rowBytes >= 8)
                packedRow(out, row, rowBytes, 1);
            else
                out.data.append(row);
        }
        break;
    }
    case PictPixels::Bitmap1: {
        const int op = spec.maskRegion ? 0x0099 : 0x0098;
        // Whole bytes first, then an even count: a width of 17 needs 3 bytes and gets 4.
        const int rowBytes = (((width + 7) / 8) + 1) & ~1;
        out.u16(op);
        out.u16(rowBytes);                   // a bitmap: no pixel map flag
        out.rect(pixels);
        tail(op);
        for (int y = 0; y < height; ++y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < width; ++x) {
                // As in the bilevel TIFF, a set bit is black and the leftmost pixel is the highest
                // bit.
                if (gray(x, y) < 128)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
            if (rowBytes >= 8)
                packedRow(out, row, rowBytes, 1);
            else
                out.data.append(row);
        }
        break;
    }
    }
    // Pixel rows can add up to an odd length, and the closing opcode must still start on a word
    // boundary.
    out.align(origin);
    out.u16(0x00FF);
    // The field holds just the low 16 bits of the size, so a picture of 70000 bytes states 4464.
    // It is computed after the last opcode because it covers everything from origin on.
    const int picSize = int((out.data.size() - origin) & 0xFFFF);
    out.data[origin] = char(picSize >> 8);
    out.data[origin + 1] = char(picSize & 0xFF);
    return out.data;
}

// ---------------------------------------------------------------------- PDF

namespace {

QByteArray streamObject(const QByteArray& content, bool compressed)
{
    // The stated length is that of the data as stored, so it is taken after compression and leaves
    // out the line break before endstream.
    QByteArray data = content;
    QByteArray filter;
    if (compressed) {
        data = qCompress(content).mid(4);    // zlib stream without Qt's length prefix
        filter = " /Filter /FlateDecode";
    }
    return "<< /Length " + QByteArray::number(data.size()) + filter + " >>\nstream\n" + data + "\nendstream";
}

// Numbers the objects by position, starting at 1, and records where each begins for the
// cross-reference table. The catalog must come first because the trailer names object 1 as root.
QByteArray assemble(const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the ten-digit padding and the space before the
    // newline. The first object starts after the 15 header bytes and is listed as 0000000015.
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray pdfBytes(const QList<PdfPage>& pages, const QSize& points)
{
    // 1 catalog, 2 page tree, then a page, its content and its picture (an
    // empty object without one) for each page.
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i) {
        const int page = 3 + 3 * i;
        const QSize picture = pages[i].picture;
        kids += QByteArray::number(page) + " 0 R ";
        // The picture is only made available under the name Im0; it is drawn if the page's content
        // stream asks for it.
        const QByteArray resources = picture.isEmpty()
            ? QByteArray()
            : " /Resources << /XObject << /Im0 " + QByteArray::number(page + 2) + " 0 R >> >>";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(points.width()) + " "
                       + QByteArray::number(points.height()) + "] /Contents " + QByteArray::number(page + 1)
                       + " 0 R" + resources + " >>");
        objects.append(streamObject(pages[i].content, pages[i].compressed));
        if (picture.isEmpty()) {
            objects.append("null");
        } else {
            // Only the dictionary is read; one white row stands for the data.
            const QByteArray data((picture.width() + 7) / 8, '\xff');
            objects.append("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(picture.width())
                + " /Height " + QByteArray::number(picture.height())
                + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length " + QByteArray::number(data.size())
                + " >>\nstream\n" + data + "\nendstream");
        }
    }
    // Filled in last, since the list of page references is complete only now; the slot was
    // reserved to keep it object 2.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    return assemble(objects);
}

// One page of 200 by 100 points whose content is split over several streams, which a reader has to
// join in array order. The page is object 3, so stream i becomes object 4 + i.
QByteArray pdfBytesWithContentArray(const QList<QByteArray>& streams)
{
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {}};
    QByteArray array;
    for (int i = 0; i < streams.size(); ++i) {
        array += QByteArray::number(4 + i) + " 0 R ";
        objects.append(streamObject(streams[i], false));
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents [" + array + "] >>";
    return assemble(objects);
}

// Content that paints a rectangle from the lower left corner; with the page's own size it covers
// the whole page. Red on 200 by 100 gives "1.000 0.000 0.000 rg 0 0 200 100 re f". The final
// newline lets more operators be appended.
QByteArray fillContent(const QColor& color, const QSize& points)
{
    return QByteArray::number(color.redF(), 'f', 3) + " " + QByteArray::number(color.greenF(), 'f', 3) + " "
        + QByteArray::number(color.blueF(), 'f', 3) + " rg 0 0 " + QByteArray::number(points.width()) + " "
        + QByteArray::number(points.height()) + " re f\n";
}
