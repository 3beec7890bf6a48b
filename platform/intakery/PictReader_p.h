#pragma once

// Reader of QuickDraw version 2 pictures (PICT, "Imaging With QuickDraw",
// appendix A): a 512-byte file header, the picture size and frame, the
// version opcode 0x0011 0x02FF and the header opcode 0x0C00, then opcodes.
// Pixel data comes from BitsRect / PackBitsRect (0x0090, 0x0098: 1-, 2-, 4-
// and 8-bit indexed with their colour table, or a 1-bit bitmap) and
// DirectBitsRect (0x009A: 16- and 32-bit direct pixels, unpacked, pad byte
// dropped, or PackBits by word or by component), and their region variants.
// Every other opcode of known length is skipped.
//
// Salvaged: the rows decoded before the data ends or breaks (a short row, a
// PackBits run past its row, a count past the end); the rest of the
// picture stays white, and `damaged` says so.
// Refused: version 1 pictures and an empty or negative frame; when reading
// pixels also a picture or pixel map over the pixel budget, pixel maps of
// an unknown depth or packing, and pictures from which no row at all could
// be drawn. An opcode whose length cannot be known ends the reading there.

#include "ImageFacts_p.h"

#include <QByteArrayView>
#include <QImage>
#include <QPointF>
#include <QRect>

struct PictHeader {
    QRect frame; // picture frame, in the picture's coordinates
    QSize pixelSize; // source rectangle of the extended header, else the frame size
    QPointF dpi { 72.0, 72.0 }; // extended header, else the first pixel map's, else 72
    int depth = 0; // of the first pixel map: 1, 2, 4, 8, 16, 24 or 32; 0 when none seen
};

class PictReader {
public:
    // `data` is the whole file, header included. Pictures and pixel maps of
    // more than `maxPixels` pixels are refused.
    explicit PictReader(QByteArrayView data, qint64 maxPixels = kMaxDecodePixels);

    // Facts without decoding pixels; false when the picture is refused.
    bool readHeader(PictHeader* header);
    // Draws the picture's pixel maps onto a white picture of `pixelSize`.
    bool read(QImage* image, bool* damaged = nullptr);

private:
    QByteArrayView data;
    qint64 maxPixels;
};
