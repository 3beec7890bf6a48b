#pragma once

// JPEG through the libjpeg API: header probes, decoding (optionally with the
// codec's 1/2, 1/4, 1/8 scaling) and encoding with a quality, a resolution in
// the JFIF header and an optional Exif segment. Any thread.
//
// Damaged input: a file whose header does not parse is refused; a truncated
// scan decodes as far as the data goes (the rows after it are mid-grey) and
// is accepted, as viewers show such files.

#include "MacTypes.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;         // 1 grey, 3 colour, 4 CMYK
    bool adobeInverted = false; // CMYK stored inverted, as Adobe applications write it
    bool embeddable = false;    // baseline or progressive 8-bit Huffman: a PDF reader can show it as it is
    QSizeF dpi;                 // from the JFIF header; empty when the file states none
};

namespace JpegCodec {

bool probe(const QByteArray& data, JpegInfo* info);
bool probeFile(const QString& path, JpegInfo* info);

// Decodes to Grayscale8 or RGB888 (CMYK converted), its resolution set from
// the JFIF density, or 72 dpi when the file states none (the resolution is
// not scaled with the picture). scaleDenominator is 1, 2, 4 or 8. A picture
// whose header declares more than kMaxDecodePixels is refused (null, with a
// log line) before any pixel memory is taken, whatever the scale. `status`
// gets kNoErr, kMemFullErr for such a picture, or kIoErr for damaged data.
QImage decode(const QByteArray& data, int scaleDenominator = 1, StatusCode* status = nullptr);

// Encodes Grayscale8 as grey and anything else as colour. `dpi` goes into the
// JFIF header (none when empty); `exifPayload`, when given, is written as an
// APP1 segment and must start with "Exif\0\0".
StatusCode encode(const QImage& image, int quality, const QSizeF& dpi, QByteArray* out,
                  const QByteArray& exifPayload = QByteArray());

// True for pictures stored as grey: grey formats, 1-bit pictures, and
// palettes of greys.
bool isGreyPicture(const QImage& image);

// Dots per inch from a metric density, snapped to the whole dpi it stands for.
double dpiFromDotsPerMetre(double dotsPerMetre);
// The dots per inch an image carries (QImage keeps dots per metre).
QSizeF imageDpi(const QImage& image);
void setImageDpi(QImage& image, const QSizeF& dpi);

} // namespace JpegCodec
