#pragma once

// Picture files for the importer's tests, made at the smallest size that
// shows a fault: JPEG (JFIF density, Exif with date, resolution and an
// embedded thumbnail), PNG, TIFF (8- and 16-bit, bilevel G4, several
// strips), QuickDraw PICT version 2 and small hand-written PDFs.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

// A picture of one colour.
QImage solidImage(const QSize& size, const QColor& color, QImage::Format format = QImage::Format_RGB32);
// Quadrants: top-left red, top-right green, bottom-left blue, bottom-right yellow.
QImage quadrantImage(const QSize& size);
// True when `color` is within `tolerance` of `expected` in each channel.
bool nearColor(const QColor& color, const QColor& expected, int tolerance = 24);

struct ExifSpec {
    double xResolution = 0;     // 0: no resolution tags
    QDateTime shootingDate;     // DateTimeOriginal when valid
    QImage thumbnail;           // embedded JPEG thumbnail when not null
    QByteArray description;     // ImageDescription when not empty
    int orientation = 0;        // IFD0's Orientation when 1..8
};

// A JPEG of `image`; `jfifDpi` 0 writes a JFIF header that states only an
// aspect ratio. Exif is added when `exif` is given.
void writeJpeg(const QString& path, const QImage& image, int jfifDpi, const ExifSpec* exif = nullptr,
               int quality = 95);
void writePng(const QString& path, const QImage& image, int dpi);

enum class TiffKind { Rgb8, Gray16, Rgb16, BilevelG4 };
// Black pixels of `image` become 1 in the bilevel kind. One strip per
// `rowsPerStrip` rows. An Orientation tag is written when `orientation` is
// 1..8.
void writeTiff(const QString& path, const QImage& image, TiffKind kind, double dpi, int rowsPerStrip = 0,
               bool centimetres = false, int orientation = 0);

enum class PictPixels { Direct32Planar, Direct32Unpacked, Direct32NoPad, Direct16, Indexed8Gray, Bitmap1 };
struct PictSpec {
    PictPixels pixels = PictPixels::Direct32Planar;
    double dpi = 72;                // header resolution
    bool frameInPoints = false;     // frame scaled to 72 dpi, pixels in the header's source rectangle
    bool maskRegion = false;        // the region variant of the opcode
    QByteArray opcodesBefore;       // raw opcodes put before the pixel opcode
};
QByteArray pictBytes(const QImage& image, const PictSpec& spec = {});
// PackBits as QuickDraw packs rows (items of 1 or 2 bytes).
QByteArray packBits(const QByteArray& data, int itemBytes = 1);

struct PdfPage {
    QByteArray content;
    bool compressed = false;    // FlateDecode
    QSize picture;              // a 1-bit picture of this pixel size when not empty
};
// A PDF of pages of `points` size, written uncompressed apart from the
// content streams asked for.
QByteArray pdfBytes(const QList<PdfPage>& pages, const QSize& points = QSize(200, 100));
// One page whose content is given as an array of streams.
QByteArray pdfBytesWithContentArray(const QList<QByteArray>& streams);
// Content that fills the page with one colour.
QByteArray fillContent(const QColor& color, const QSize& points = QSize(200, 100));

void writeBytes(const QString& path, const QByteArray& data);
QByteArray readBytes(const QString& path);
