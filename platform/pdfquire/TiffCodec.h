#pragma once

// TIFF through libtiff: the first page of a file as a picture, header
// probes, writing one page (LZW with the horizontal predictor for colour and
// grey, CCITT Group 4 for 1-bit pictures), and raw Group 4 data for a PDF
// image stream. Any thread.
//
// Damaged input: what is not a regular file, a file libtiff cannot open or
// whose first page does not decode is refused as a whole; pictures over
// kMaxDecodePixels (DecodeBudget.h) are refused before decoding (kMemFullErr).

#include "MacTypes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>

namespace TiffCodec {

struct Info {
    QSize pixelSize;
    QSizeF dpi;          // empty when the file states none
    bool bilevel = false;
    bool grey = false;
    int orientation = 1; // the Orientation tag (1..8): how the stored rows are shown
};

bool probe(const QString& path, Info* info);

// 1-bit pictures come back as Format_Mono (index 1 black), 8-bit grey as
// Grayscale8, everything else as RGB888; the resolution is set (72 dpi
// when the file states none). The rows are as stored, whatever the file's
// orientation (ShownFrame turns them).
QImage read(const QString& path, StatusCode* status = nullptr);

// Writes `image` as a one-page TIFF at `path` with the image's resolution.
StatusCode write(const QImage& image, const QString& path);

// Group 4 data of a 1-bit picture, black coded as the fax "black" colour, as
// a PDF CCITTFaxDecode filter with /K -1 and /BlackIs1 false expects.
StatusCode encodeGroup4(const QImage& image, QByteArray* out);

// True for pictures that are stored as 1-bit.
bool isBilevel(const QImage& image);

} // namespace TiffCodec
