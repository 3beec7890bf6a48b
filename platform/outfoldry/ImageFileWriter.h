#pragma once

// Writes a picture in the format its destination's extension names: ".jpg"
// or ".jpeg" (JPEG with the resolution in the JFIF header and, when there is
// any, an Exif record), ".tif" or ".tiff" (LZW, Group 4 for 1-bit pictures,
// the same Exif), ".pct" or ".pict" (PICT version 2), ".png" (scanned pages
// may be PNG) and ".pdf" (one page by the PDF builder). The file is written under a temporary name beside the
// destination and renamed only when complete. Any thread.

#include "JpegCodec.h"
#include "MacTypes.h"
#include "OutputFile.h"
#include "PdfBuilder.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

struct ImageWriteOptions {
    int jpegQuality = 75;
    // Exif items to write (key names as "Exif.Image.Model"), over the Exif of
    // `exifSource` when one is named; the written picture's size and
    // resolution replace what either says. Neither: no Exif.
    QVariantMap userData;
    QString exifSource;
    bool customRendered = false;
    PdfBuilder::Options pdf;
};

namespace ImageFileWriter {

// True when the extension names a format written here.
bool supports(const QString& destination);

// kParamErr for an unknown extension or a picture the format cannot hold;
// codec failures give kIoErr; file system failures their own code.
StatusCode write(const QImage& image, const QString& destination, const ImageWriteOptions& options,
                 OutputFile::Commit mode = OutputFile::Commit::Replace);

// True when the extension names JPEG.
bool isJpeg(const QString& destination);

// Writes a JPEG whose rows `fill` gives top to bottom (grey: one byte a
// pixel, else R, G, B), byte for byte the file write() makes of the same
// pixels in a Grayscale8 or colour image of that resolution, without the
// picture in memory. The file is written only once every row is encoded.
StatusCode writeJpegRows(const QSize& size, bool grey, const QSizeF& dpi, const JpegCodec::RowFill& fill,
                         const QString& destination, const ImageWriteOptions& options,
                         OutputFile::Commit mode = OutputFile::Commit::Replace);

} // namespace ImageFileWriter
