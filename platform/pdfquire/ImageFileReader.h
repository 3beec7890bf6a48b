#pragma once

// Reads the picture files that export takes as sources, by content, not by
// name: JPEG (libjpeg, with DCT scaling), TIFF (libtiff), PNG and the other
// formats Qt reads, and the first page of a PDF (rendered). Any thread.
//
// Damaged input follows the codecs' policy (JpegCodec.h, TiffCodec.h); a
// file of an unknown kind, and a PICT file (read by the import layer), is
// refused with kParamErr.

#include "MacTypes.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

enum class ImageFileKind { Missing, Unknown, Jpeg, Tiff, Png, Pdf, Pict, OtherImage };

struct ImageFileInfo {
    ImageFileKind kind = ImageFileKind::Missing;
    QSize pixelSize;   // for a PDF: its first page in points
    QSizeF dpi;        // 72 by 72 when the file states none
    bool bilevel = false;
};

namespace ImageFileReader {

ImageFileKind kindOf(const QString& path);

// Header facts without decoding the pixels.
bool probe(const QString& path, ImageFileInfo* info);

// A JPEG's Exif orientation or a TIFF's Orientation tag (1..8): how its
// stored pixels are shown, which read() leaves as they are stored
// (ShownFrame turns them). 1 for any other file and for one that states none.
int orientation(const QString& path);

// The whole picture, or, with a non-empty `fitWithin`, a copy scaled down to
// fit it (JPEG decodes at the nearest DCT scale first). The resolution is set
// on the image, scaled with it. Bilevel pictures come back as Format_Mono
// when read at full size.
QImage read(const QString& path, StatusCode* status = nullptr, const QSize& fitWithin = QSize());

// The size a picture of `size` takes when scaled down to fit `box`; pictures
// that already fit keep their size.
QSize fittedSize(const QSize& size, const QSize& box);

} // namespace ImageFileReader
