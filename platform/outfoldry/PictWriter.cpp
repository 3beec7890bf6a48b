/*
 * Turns a QImage into the bytes of a PICT file in memory. encode checks the size, converts to
 * 24-bit RGB, then appends header, clip and pixel map fields to a BigEndianBuffer in the order a
 * reader takes them, so no field can move or change its width alone. Each row is split into a red,
 * a green and a blue plane and goes through packBits, with its packed length in front. The size
 * field behind the preamble is filled in last, as it depends on the packed rows.
 */
#include "PictWriter.h"

#include "JpegCodec.h"

#include <QtEndian>

#include <cmath>

namespace {

// PICT opcodes of version 2 (QuickDraw, Imaging With QuickDraw, appendix A).
constexpr quint16 kVersionOp = 0x0011;
constexpr quint16 kVersion2 = 0x02FF;
constexpr quint16 kHeaderOp = 0x0C00;
constexpr quint16 kClipOp = 0x0001;
constexpr quint16 kDirectBitsRectOp = 0x009A;
constexpr quint16 kEndOp = 0x00FF;
constexpr int kPreambleBytes = 512;

class BigEndianBuffer {
public:
    void u8(quint8 value) { bytes.append(static_cast<char>(value)); }
    void u16(quint16 value)
    {
        char raw[2];
        qToBigEndian(value, raw);
        bytes.append(raw, 2);
    }
    void u32(quint32 value)
    {
        char raw[4];
        qToBigEndian(value, raw);
        bytes.append(raw, 4);
    }
    // Writes 16.16 fixed point, rounded to the nearest step: 150 dpi becomes 150 * 65536 =
    // 9830400, stored as 00 96 00 00.
    void fixed(double value) { u32(static_cast<quint32>(std::lround(value * 65536.0))); }
    void rect(int top, int left, int bottom, int right)
    {
        u16(static_cast<quint16>(top));
        u16(static_cast<quint16>(left));
        u16(static_cast<quint16>(bottom));
        u16(static_cast<quint16>(right));
    }
    void append(const QByteArray& data) { bytes.append(data); }

    QByteArray bytes;
};

} // namespace

namespace PictWriter {

// Alternates repeats and literal stretches until the input is used up: 5 5 5 7 becomes FE 05 00
// 07. Both kinds stop at 128 bytes, so the count byte stays between -127 and 127. Empty input
// gives an empty result.
QByteArray packBits(const uchar* data, int length)
{
    QByteArray out;
    int index = 0;
    while (index < length) {
        int run = 1;
        while (index + run < length && run < 128 && data[index + run] == data[index])
            ++run;
        if (run >= 3) {
            out.append(static_cast<char>(1 - run));
            out.append(static_cast<char>(data[index]));
            index += run;
            continue;
        }
        // A literal stretch ends where a repeat of three begins.
        const int start = index;
        while (index < length && index - start < 128) {
            // Cannot stop the first pass, because a repeat of three at the start was already taken
            // above; a literal thus holds at least one byte and the outer loop moves on.
            if (index + 2 < length && data[index] == data[index + 1] && data[index] == data[index + 2])
                break;
            ++index;
        }
        out.append(static_cast<char>(index - start - 1));
        out.append(reinterpret_cast<const char*>(data + start), index - start);
    }
    return out;
}

StatusCode encode(const QImage& image, QByteArray* out)
{
    // The width limit keeps rowBytes within 14 bits: 4095 * 4 = 16380 fits, while 4096 * 4 = 16384
    // would run into the flag bits of the row byte field.
    if (image.isNull() || image.width() > kMaxPictWidth || image.height() > kMaxPictHeight)
        return kParamErr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return kMemFullErr;
    const int width = rgb.width();
    const int height = rgb.height();
    const QSizeF dpi = JpegCodec::imageDpi(image);
    const int rowBytes = width * 4;

    BigEndianBuffer pict;
    pict.append(QByteArray(kPreambleBytes, '\0'));
    pict.u16(0);   // size: patched below
    // The frame is in 72-dpi units; the header's source rectangle in pixels.
    pict.rect(0, 0, static_cast<int>(std::lround(height * 72.0 / dpi.height())),
              static_cast<int>(std::lround(width * 72.0 / dpi.width())));
    pict.u16(kVersionOp);
    pict.u16(kVersion2);
    pict.u16(kHeaderOp);
    pict.u16(0xFFFE);   // extended version 2 header
    pict.u16(0);
    pict.fixed(dpi.width());
    pict.fixed(dpi.height());
    pict.rect(0, 0, height, width);
    pict.u32(0);
    pict.u16(kClipOp);
    // Ten bytes are the whole region: this count and the four 16-bit sides that follow.
    pict.u16(10);
    pict.rect(0, 0, height, width);

    pict.u16(kDirectBitsRectOp);
    // What was written so far has an even length, so the parity of the bytes from here on decides
    // the padding before the end opcode.
    const qsizetype opcodeStart = pict.bytes.size();
    pict.u32(0x000000FF);   // base address of a direct pixel map
    pict.u16(static_cast<quint16>(0x8000 | rowBytes));
    pict.rect(0, 0, height, width);
    pict.u16(0);    // version
    pict.u16(4);    // pack type: each component plane packed separately
    pict.u32(0);    // pack size
    pict.fixed(dpi.width());
    pict.fixed(dpi.height());
    pict.u16(16);   // RGB direct
    pict.u16(32);   // bits per pixel
    pict.u16(3);    // components
    pict.u16(8);    // bits per component
    pict.u32(0);    // plane bytes
    pict.u32(0);    // colour table
    pict.u32(0);    // reserved
    pict.rect(0, 0, height, width);   // source
    pict.rect(0, 0, height, width);   // destination
    pict.u16(0);                      // transfer mode: copy

    QByteArray planes(width * 3, '\0');
    for (int y = 0; y < height; ++y) {
        const uchar* row = rgb.constScanLine(y);
        if (rowBytes < 8) {
            // Rows under eight bytes are stored unpacked, as 32-bit pixels.
            for (int x = 0; x < width; ++x) {
                pict.u8(0);
                pict.u8(row[3 * x]);
                pict.u8(row[3 * x + 1]);
                pict.u8(row[3 * x + 2]);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            planes[x] = static_cast<char>(row[3 * x]);
            planes[width + x] = static_cast<char>(row[3 * x + 1]);
            planes[2 * width + x] = static_cast<char>(row[3 * x + 2]);
        }
        const QByteArray packed = packBits(reinterpret_cast<const uchar*>(planes.constData()), width * 3);
        // The size of the length prefix follows rowBytes, which the reader knows beforehand, and
        // not the packed size. At 62 pixels rowBytes is 248, and the 186 plane bytes pack to at
        // most 188, which fits one byte.
        if (rowBytes > 250)
            pict.u16(static_cast<quint16>(packed.size()));
        else
            pict.u8(static_cast<quint8>(packed.size()));
        pict.append(packed);
    }
    // Opcodes start on even offsets.
    if ((pict.bytes.size() - opcodeStart) % 2)
        pict.u8(0);
    pict.u16(kEndOp);

    // Counted without the preamble and cut to its low 16 bits, so a longer picture stores the
    // remainder.
    const quint16 size = static_cast<quint16>((pict.bytes.size() - kPreambleBytes) & 0xFFFF);
    qToBigEndian(size, pict.bytes.data() + kPreambleBytes);
    *out = pict.bytes;
    return kNoErr;
}

} // namespace PictWriter
