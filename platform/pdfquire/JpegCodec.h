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

#include <functional>
#include <memory>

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
// As decode(), but grey, colour and CMYK pictures alike come as
// Format_RGB32, the layout Qt scales and draws from: the pixels of
// decode()'s image converted to RGB32, without the conversion.
QImage decodeRgb32(const QByteArray& data, int scaleDenominator = 1, StatusCode* status = nullptr);

// Encodes Grayscale8 as grey and anything else as colour. `dpi` goes into the
// JFIF header (none when empty); `exifPayload`, when given, is written as an
// APP1 segment and must start with "Exif\0\0".
StatusCode encode(const QImage& image, int quality, const QSizeF& dpi, QByteArray* out,
                  const QByteArray& exifPayload = QByteArray());

// Fills row `y` (top to bottom, each once) of a picture being encoded:
// width bytes for grey, 3 x width (R, G, B) for colour. Anything but kNoErr
// stops the encoding with that code.
using RowFill = std::function<StatusCode(int y, unsigned char* row)>;

// Encodes a picture given row by row, as encode() does one held whole: the
// same bytes for the same pixels, without the picture in memory.
StatusCode encodeRows(int width, int height, bool grey, int quality, const QSizeF& dpi, const RowFill& fill,
                      QByteArray* out, const QByteArray& exifPayload = QByteArray());

// True for pictures stored as grey: grey formats, 1-bit pictures, and
// palettes of greys.
bool isGreyPicture(const QImage& image);

// Dots per inch from a metric density, snapped to the whole dpi it stands for.
double dpiFromDotsPerMetre(double dotsPerMetre);
// The dots per inch an image carries (QImage keeps dots per metre).
QSizeF imageDpi(const QImage& image);
void setImageDpi(QImage& image, const QSizeF& dpi);

} // namespace JpegCodec

// Decodes a JPEG at full size one row at a time, top to bottom, with the
// pixels, resolution, budget and damage policy of JpegCodec::decode: rows
// after a truncated scan are mid-grey. Holds the codec's state, not the
// picture. `data` must outlive the decoder. One thread at a time.
class JpegRowDecoder {
public:
    explicit JpegRowDecoder(const QByteArray& data);
    ~JpegRowDecoder();
    JpegRowDecoder(const JpegRowDecoder&) = delete;
    JpegRowDecoder& operator=(const JpegRowDecoder&) = delete;

    // Reads the header and starts decoding: kNoErr, kMemFullErr for a
    // picture over the decoding budget, kIoErr for damaged data.
    StatusCode start();
    int width() const;
    int height() const;
    // Rows of one byte a pixel; otherwise three (R, G, B).
    bool isGrey() const;
    // The resolution decode() gives its image: the JFIF density, or 72 dpi.
    QSizeF dpi() const;
    // Decodes the next row into `row`; false once the data turned out to be
    // damaged beyond reading (decode() refuses such a file).
    bool readRow(unsigned char* row);
    // Decodes the rows not read yet and ends the scan, so a file decode()
    // refuses for damage anywhere is refused here too; false for such a file.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> d;
};
