/*
 * Decodes a PICT file held in memory into an image. decodePict walks the opcodes with one Reader,
 * whose position all the steps share, and hands the pixel opcode to readDirectBits, which expands
 * its rows through unpackBits. Fields must therefore be read in file order, even those whose value
 * is not used. Failures inside travel as exceptions and become a null image plus a reason in
 * decodePict.
 */
#include "PictTestDecoder.h"

#include <QtEndian>

#include <cmath>
#include <stdexcept>

namespace {

// A big-endian cursor over bytes it does not own: it holds a reference, so the array must outlive
// it.
class Reader {
public:
    explicit Reader(const QByteArray& data) : data(data) {}

    void seek(qsizetype to)
    {
        if (to > data.size())
            throw std::runtime_error("offset past the end");
        position = to;
    }
    qsizetype offset() const { return position; }
    quint8 u8() { return static_cast<quint8>(take(1)[0]); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2).constData()); }
    quint32 u32() { return qFromBigEndian<quint32>(take(4).constData()); }
    // 16.16 fixed point: 0x00480000 gives 72.0.
    double fixed() { return u32() / 65536.0; }
    QRect rect()
    {
        const int top = static_cast<qint16>(u16());
        const int left = static_cast<qint16>(u16());
        const int bottom = static_cast<qint16>(u16());
        const int right = static_cast<qint16>(u16());
        return QRect(left, top, right - left, bottom - top);
    }
    QByteArray take(qsizetype count)
    {
        // The negative check also catches lengths computed by subtraction, such as the region size
        // in decodePict.
        if (count < 0 || position + count > data.size())
            throw std::runtime_error("data ends early");
        const QByteArray part = data.mid(position, count);
        position += count;
        return part;
    }

private:
    const QByteArray& data;
    qsizetype position = 0;
};

QImage readDirectBits(Reader& in)
{
    if (in.u32() != 0x000000FF)
        throw std::runtime_error("not a direct pixel map");
    // The top two bits are not part of the length: 0x8010 gives 16 bytes, a row of four pixels.
    const int rowBytes = in.u16() & 0x3FFF;
    const QRect bounds = in.rect();
    in.u16();   // version
    const int packType = in.u16();
    in.u32();   // pack size
    const double horizontalDpi = in.fixed();
    const double verticalDpi = in.fixed();
    const int pixelType = in.u16();
    const int pixelSize = in.u16();
    const int components = in.u16();
    const int componentSize = in.u16();
    in.take(12);   // plane bytes, colour table, reserved
    in.rect();     // source
    in.rect();     // destination
    in.u16();      // mode
    if (pixelType != 16 || pixelSize != 32 || componentSize != 8 || (components != 3 && components != 4))
        throw std::runtime_error("unsupported pixel layout");
    if (bounds.width() <= 0 || bounds.height() <= 0 || rowBytes < bounds.width() * 4)
        throw std::runtime_error("bad bounds");
    QImage image(bounds.width(), bounds.height(), QImage::Format_RGB888);
    const int width = bounds.width();
    for (int y = 0; y < bounds.height(); ++y) {
        uchar* row = image.scanLine(y);
        // With four bytes a pixel, a row this short holds just one pixel. It is stored unpacked
        // and without a byte count, and the first of its four bytes is skipped to reach red, green
        // and blue.
        if (rowBytes < 8) {
            const QByteArray raw = in.take(rowBytes);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = static_cast<uchar>(raw[4 * x + 1 + c]);
            continue;
        }
        if (packType != 4)
            throw std::runtime_error("unsupported pack type");
        // The packed length takes two bytes once rowBytes passes 250: width 62 (248) has a
        // one-byte count, width 63 (252) a two-byte one.
        const int count = rowBytes > 250 ? in.u16() : in.u8();
        const QByteArray planes = unpackBits(in.take(count), width * components);
        if (planes.isEmpty())
            throw std::runtime_error("bad PackBits row");
        // Each row unpacks to whole planes, one after another. With width 10 and four components,
        // green of pixel 2 is at 10 + 1 * 10 + 2 = 22.
        const int first = components == 4 ? width : 0;   // an alpha plane comes first
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<uchar>(planes[first + c * width + x]);
    }
    // Dots per inch to dots per metre, rounded: 72 becomes 2835.
    image.setDotsPerMeterX(static_cast<int>(std::lround(horizontalDpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(verticalDpi / 0.0254)));
    return image;
}

} // namespace

QByteArray unpackBits(const QByteArray& packed, int size)
{
    QByteArray out;
    qsizetype index = 0;
    while (index < packed.size() && out.size() < size) {
        const int header = static_cast<qint8>(packed[index++]);
        // A header of 2 copies the next 3 bytes, one of -3 repeats the next byte 4 times, and -128
        // does nothing.
        if (header >= 0) {
            if (index + header + 1 > packed.size())
                return {};
            out.append(packed.mid(index, header + 1));
            index += header + 1;
        } else if (header != -128) {
            if (index >= packed.size())
                return {};
            out.append(QByteArray(1 - header, packed[index++]));
        }
    }
    // Input left over is refused just like output that is too short or overshoots.
    return out.size() == size && index == packed.size() ? out : QByteArray();
}

QImage decodePict(const QByteArray& data, QString* error)
{
    try {
        Reader in(data);
        in.seek(512);
        in.u16();   // size
        in.rect();  // frame
        if (in.u16() != 0x0011 || in.u16() != 0x02FF)
            throw std::runtime_error("not a version 2 picture");
        QImage image;
        for (;;) {
            // Opcodes start at even offsets from the end of the 512-byte header, so data of odd
            // length is followed by one pad byte.
            if ((in.offset() - 512) % 2)
                in.u8();
            const quint16 opcode = in.u16();
            switch (opcode) {
            case 0x0000:
            case 0x001E:
                break;
            case 0x0C00:
                in.take(24);
                break;
            case 0x0001:
                // The size counts its own two bytes: 10 leaves 8 to skip.
                in.take(in.u16() - 2);
                break;
            case 0x00A0:
                in.take(2);
                break;
            case 0x00A1:
                in.u16();
                in.take(in.u16());
                break;
            case 0x009A:
                image = readDirectBits(in);
                break;
            case 0x00FF:
                if (image.isNull())
                    throw std::runtime_error("no picture data");
                return image;
            default:
                throw std::runtime_error("unexpected opcode " + std::to_string(opcode));
            }
        }
    } catch (const std::exception& failure) {
        if (error)
            *error = QString::fromStdString(failure.what());
    }
    return {};
}
