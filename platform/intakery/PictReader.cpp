/*
 * Decodes version 2 QuickDraw pictures that carry bitmaps or pixel maps. PictReader passes its
 * calls to PictParser, whose start() reads the frame and headers through a Cursor; both
 * readHeader() and read() then walk the opcodes from there. readHeader() stops at the first pixel
 * opcode, while read() paints each one onto a white Canvas and steps over the other drawing
 * opcodes by their length. Errors collect in the Cursor, so code may make several reads and test
 * ok() once, before it relies on the values.
 */
#include "PictReader_p.h"

#include <QPainter>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype kFileHeaderBytes = 512;
constexpr std::uint16_t kOpVersion = 0x0011;
constexpr std::uint16_t kOpHeader = 0x0C00;
constexpr std::uint16_t kOpEnd = 0x00FF;

// Big-endian reads that never pass the end: a failed read returns 0 and
// marks the cursor failed, and every later read fails too.
class Cursor {
public:
    // A start beyond the data gives a cursor that has already failed, which is how files shorter
    // than the 512-byte file header are turned away.
    Cursor(QByteArrayView bytes, qsizetype at)
        : data(bytes)
        , pos(at)
        , good(at >= 0 && at <= bytes.size())
    {
    }

    bool ok() const { return good; }
    qsizetype position() const { return pos; }
    // Compares with the bytes left instead of adding to `pos`, so a huge length cannot overflow.
    // Because `good` is part of the test, even a zero-length skip fails after an earlier failure.
    bool has(qsizetype n) const { return good && n >= 0 && n <= data.size() - pos; }

    std::uint8_t u8() { return has(1) ? static_cast<std::uint8_t>(data[pos++]) : fail(); }
    // The two bytes are read in separate statements to fix their order. With one byte left the
    // result is that byte shifted up over a zero, so the value means nothing until ok() is
    // checked.
    std::uint16_t u16()
    {
        const int high = u8();
        const int low = u8();
        return std::uint16_t((high << 8) | low);
    }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32()
    {
        const std::uint32_t high = u16();
        const std::uint32_t low = u16();
        return (high << 16) | low;
    }
    // A 16.16 fixed-point number: 0x00480000 is 4718592, and divided by 65536 gives 72.0.
    double fixed() { return static_cast<std::int32_t>(u32()) / 65536.0; }
    // QuickDraw rectangles are top, left, bottom, right.
    QRect rect()
    {
        const int top = s16();
        const int left = s16();
        const int bottom = s16();
        const int right = s16();
        // The right and bottom edges are exclusive, so 0, 0, 100, 200 becomes a rectangle 200 wide
        // and 100 high. Edges in the wrong order give a negative size, which callers must test
        // for.
        return QRect(left, top, right - left, bottom - top);
    }
    QByteArrayView take(qsizetype n)
    {
        if (!has(n)) {
            fail();
            return {};
        }
        const QByteArrayView part = data.sliced(pos, n);
        pos += n;
        return part;
    }
    bool skip(qsizetype n)
    {
        if (!has(n))
            return fail();
        pos += n;
        return true;
    }
    // Version 2 opcodes start on even offsets from the picture's start.
    void alignWord()
    {
        if ((pos - kFileHeaderBytes) % 2 != 0)
            skip(1);
    }

private:
    // The 0 also serves as false for skip().
    std::uint8_t fail()
    {
        good = false;
        return 0;
    }

    QByteArrayView data;
    qsizetype pos;
    bool good;
};

// A region or polygon: its size field counts itself.
bool skipSized(Cursor& c)
{
    const int size = c.u16();
    return c.ok() && size >= 2 && c.skip(size - 2);
}

// `before` is the position data ahead of a string that starts with its length byte. The first skip
// needs no test of its own, as its failure makes the second one fail too.
bool skipText(Cursor& c, qsizetype before)
{
    c.skip(before);
    return c.skip(c.u8());
}

// Skips the data of a non-pixel opcode; false when its length cannot be known.
bool skipOpcode(Cursor& c, std::uint16_t op)
{
    if (op >= 0x8100)
        return c.skip(c.u32());
    if (op >= 0x8000)
        return true;
    // The high byte counts the data in words: 0x0C00 carries 0x0C * 2 = 24 bytes.
    if (op >= 0x0100)
        return c.skip((op >> 8) * 2);
    if (op >= 0x00D0)
        return c.skip(c.u32());
    if (op >= 0x00B0)
        return true;
    if (op >= 0x00A2 || (op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F)
        || (op >= 0x0024 && op <= 0x0027) || (op >= 0x002C && op <= 0x002F))
        return c.skip(c.u16());
    // In each block of sixteen the first eight opcodes carry a rectangle, and the other eight
    // reuse the last one and carry nothing: 0x0031 skips 8 bytes, 0x0038 none.
    if (op >= 0x0030 && op <= 0x005F)
        return c.skip((op & 0x0F) < 8 ? 8 : 0);
    // Arcs add two angle words, so 4 bytes remain even when the rectangle is reused.
    if (op >= 0x0060 && op <= 0x006F)
        return c.skip((op & 0x0F) < 8 ? 12 : 4);
    if ((op >= 0x0070 && op <= 0x0077) || (op >= 0x0080 && op <= 0x0087) || op == 0x0001)
        return skipSized(c);
    if ((op >= 0x0078 && op <= 0x007F) || (op >= 0x0088 && op <= 0x008F))
        return true;
    switch (op) {
    case 0x0000:
    case 0x0017:
    case 0x0018:
    case 0x0019:
    case 0x001C:
    case 0x001E:
        return true;
    case 0x0004:
        return c.skip(1);
    case 0x0003:
    case 0x0005:
    case 0x0008:
    case 0x000D:
    case 0x0011:
    case 0x0015:
    case 0x0016:
    case 0x0023:
    case 0x00A0:
        return c.skip(2);
    case 0x0006:
    case 0x0007:
    case 0x000B:
    case 0x000C:
    case 0x000E:
    case 0x000F:
    case 0x0021:
        return c.skip(4);
    case 0x001A:
    case 0x001B:
    case 0x001D:
    case 0x001F:
    case 0x0022:
        return c.skip(6);
    case 0x0002:
    case 0x0009:
    case 0x000A:
    case 0x0010:
    case 0x0020:
        return c.skip(8);
    case 0x0028:
        return skipText(c, 4);
    case 0x0029:
    case 0x002A:
        return skipText(c, 1);
    case 0x002B:
        return skipText(c, 2);
    // A long comment: a kind word, then a size word that counts only the data after it.
    case 0x00A1:
        c.skip(2);
        return c.skip(c.u16());
    default:
        return false; // pixel patterns and the pixel opcodes themselves
    }
}

bool isPixelOpcode(std::uint16_t op)
{
    return op == 0x0090 || op == 0x0091 || op == 0x0098 || op == 0x0099 || op == 0x009A || op == 0x009B;
}

// One pixel opcode's header. The defaults describe a plain one-bit bitmap, whose header states
// neither depth nor components.
struct PixMap {
    int rowBytes = 0;
    QRect bounds;
    bool isPixMap = false;
    int packType = 0;
    QPointF dpi;
    int pixelSize = 1;
    int cmpCount = 1;
    int cmpSize = 1;
    std::vector<QRgb> colors;
    QRect source;
    QRect destination;
    bool packed = false; // rows carry a byte count and PackBits data
    bool planar = false; // 32-bit rows packed by component
    int unpackedBytes = 0; // bytes of one row after unpacking
    // Counts used bits only: a 32-bit map with three 8-bit components has depth 24.
    int depth() const { return pixelSize == 32 ? cmpCount * cmpSize : pixelSize; }
};

bool readColorTable(Cursor& c, PixMap* map)
{
    c.skip(4); // ctSeed
    const bool byPosition = c.u16() & 0x8000; // ctFlags: a device table lists entries in order
    const int count = c.u16() + 1;
    if (!c.ok() || count > 256)
        return false;
    // Sized for every index the pixel depth can hold and black at first: a 4-bit map gets 16
    // entries even if the file lists 5, so convertRow can look up any index without a check.
    map->colors.assign(std::size_t(1) << map->pixelSize, qRgb(0, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int value = c.u16();
        // Colour components are 16 bits wide; the high byte is kept, so 0xFFFF becomes 255.
        const int red = c.u16() >> 8;
        const int green = c.u16() >> 8;
        const int blue = c.u16() >> 8;
        const int index = byPosition ? i : value;
        // Entries numbered beyond the table are dropped, but their bytes are still consumed.
        if (index >= 0 && std::size_t(index) < map->colors.size())
            map->colors[std::size_t(index)] = qRgb(red, green, blue);
    }
    return c.ok();
}

// Reads a pixel opcode's header up to its pixel data and checks it.
bool readPixMap(Cursor& c, std::uint16_t op, qint64 maxPixels, PixMap* map)
{
    const bool direct = op == 0x009A || op == 0x009B;
    if (direct)
        c.skip(4); // baseAddr
    const int rawRowBytes = c.u16();
    // The top bit tells a pixel map from a bitmap and the low 14 bits are the row length: 0x8050
    // is a pixel map with rows of 80 bytes.
    map->rowBytes = rawRowBytes & 0x3FFF;
    map->isPixMap = direct || (rawRowBytes & 0x8000);
    map->bounds = c.rect();
    if (map->isPixMap) {
        c.skip(2); // pmVersion
        map->packType = c.u16();
        c.skip(4); // packSize
        // Named one by one because the evaluation order of two calls inside one argument list is
        // not fixed.
        const double hRes = c.fixed();
        const double vRes = c.fixed();
        map->dpi = QPointF(hRes, vRes);
        c.skip(2); // pixelType
        map->pixelSize = c.u16();
        map->cmpCount = c.u16();
        map->cmpSize = c.u16();
        c.skip(12); // planeBytes, pmTable, pmReserved
    }
    if (!c.ok())
        return false;
    const bool indexed = map->pixelSize == 1 || map->pixelSize == 2 || map->pixelSize == 4 || map->pixelSize == 8;
    // Must come before the colour table is read, since that table has 1 << pixelSize entries; an
    // indexed map therefore has at most 256.
    if (direct ? !(map->pixelSize == 16 || map->pixelSize == 32) : !indexed)
        return false;
    if (!direct) {
        if (map->isPixMap) {
            if (!readColorTable(c, map))
                return false;
        } else {
            map->colors = { qRgb(255, 255, 255), qRgb(0, 0, 0) }; // a bitmap: 1 is black
        }
    }
    map->source = c.rect();
    map->destination = c.rect();
    c.skip(2); // transfer mode
    if (op == 0x0091 || op == 0x0099 || op == 0x009B) {
        if (!skipSized(c)) // mask region
            return false;
    }
    const int width = map->bounds.width();
    const int height = map->bounds.height();
    // Multiplied in 64 bits and compared with the limit before readPixels allocates anything from
    // these sides.
    if (!c.ok() || width <= 0 || height <= 0 || qint64(width) * height > maxPixels)
        return false;

    // Which row layout the opcode and pixel map give (QuickDraw: rows
    // narrower than 8 bytes are never packed).
    int packType = map->packType;
    // Pack type 0 means the default for the depth: by component for 32 bits, by word for 16 bits.
    // Only the local copy changes; `map->packType` keeps the file's value.
    if (map->pixelSize == 32 && packType == 0)
        packType = 4;
    if (map->pixelSize == 16 && packType == 0)
        packType = 3;
    // Opcodes 0x0090 and 0x0091 hold plain rows whatever their length.
    const bool mayPack = op != 0x0090 && op != 0x0091 && map->rowBytes >= 8;
    if (map->pixelSize == 32) {
        if (map->cmpCount != 3 && map->cmpCount != 4)
            return false;
        if (packType == 2) {
            // The pad byte of each pixel is left out of the file, so a row is 3 bytes per pixel
            // and `rowBytes` does not give its length.
            map->unpackedBytes = width * 3;
        } else if (packType == 4 && mayPack) {
            map->packed = map->planar = true;
            map->unpackedBytes = width * map->cmpCount;
        } else if (packType == 1 || packType == 4) {
            map->unpackedBytes = map->rowBytes;
            // Without this a short row would send convertRow past the end of its buffer; the
            // 16-bit and indexed branches make the same test for their own pixel sizes.
            if (map->rowBytes < width * 4)
                return false;
        } else {
            return false;
        }
    } else if (map->pixelSize == 16) {
        if (packType != 1 && packType != 3)
            return false;
        map->packed = packType == 3 && mayPack;
        map->unpackedBytes = map->rowBytes;
        if (map->rowBytes < width * 2)
            return false;
    } else {
        map->packed = mayPack;
        map->unpackedBytes = map->rowBytes;
        // Rounded up to whole bytes: 10 pixels of 4 bits need (40 + 7) / 8 = 5 bytes.
        if (map->rowBytes < (qint64(width) * map->pixelSize + 7) / 8)
            return false;
    }
    return map->unpackedBytes > 0;
}

// PackBits (Apple TN1023): a flag n of 0..127 copies n + 1 items, 129..255
// repeats the next item 257 - n times, 128 does nothing. Items are bytes, or
// 16-bit words for 16-bit pixel maps. False when the data runs out or
// overflows the row.
bool unpackBits(QByteArrayView in, int itemBytes, std::uint8_t* out, qsizetype outSize)
{
    qsizetype i = 0;
    qsizetype o = 0;
    while (o < outSize && i < in.size()) {
        const int flag = static_cast<std::uint8_t>(in[i++]);
        if (flag < 128) {
            const qsizetype bytes = qsizetype(flag + 1) * itemBytes;
            if (bytes > in.size() - i || bytes > outSize - o)
                return false;
            std::memcpy(out + o, in.data() + i, std::size_t(bytes));
            i += bytes;
            o += bytes;
        } else if (flag > 128) {
            const qsizetype count = 257 - flag;
            if (itemBytes > in.size() - i || count * itemBytes > outSize - o)
                return false;
            for (qsizetype k = 0; k < count; ++k) {
                std::memcpy(out + o, in.data() + i, std::size_t(itemBytes));
                o += itemBytes;
            }
            i += itemBytes;
        }
    }
    return o == outSize;
}

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7 = 255
// and 0 stays 0, where a plain shift would stop at 248.
int expand5(int v)
{
    return (v << 3) | (v >> 2);
}

// Relies on the row-length checks in readPixMap and does no bounds checks itself.
void convertRow(const PixMap& map, const std::uint8_t* row, int width, QRgb* out)
{
    if (map.pixelSize == 32) {
        if (map.planar) {
            // With four components and a width of 100, red starts at byte 100, green at 200 and
            // blue at 300; with three they start at 0, 100 and 200.
            const int first = map.cmpCount == 4 ? width : 0; // alpha plane first, unused
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[first + x], row[first + width + x], row[first + 2 * width + x]);
        } else if (map.unpackedBytes == width * 3 && map.packType == 2) {
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
        }
    } else if (map.pixelSize == 16) {
        for (int x = 0; x < width; ++x) {
            const int v = (row[2 * x] << 8) | row[2 * x + 1];
            // One unused top bit, then five bits each of red, green and blue.
            out[x] = qRgb(expand5((v >> 10) & 0x1F), expand5((v >> 5) & 0x1F), expand5(v & 0x1F));
        }
    } else {
        const int bits = map.pixelSize;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < width; ++x) {
            const qint64 bit = qint64(x) * bits;
            // The leftmost pixel sits in the highest bits. With 4 bits, pixel 2 starts at bit 8
            // and takes byte 1 shifted by 4; pixel 3 starts at bit 12 and takes the same byte
            // shifted by 0.
            const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
            out[x] = map.colors[std::size_t(index)];
        }
    }
}

class Canvas {
public:
    Canvas(const QRect& frame, const QSize& size)
        : frame(frame)
        , image(size, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
    }

    bool isNull() const { return image.isNull(); }

    void draw(const QImage& pixels, const PixMap& map)
    {
        // The source rectangle uses the coordinates of the map's bounds, so it is moved to start
        // at 0, 0 and clipped to the decoded pixels.
        const QRect source = map.source.translated(-map.bounds.topLeft()).intersected(pixels.rect());
        // Maps frame units to canvas pixels: a frame 100 wide on a canvas 400 wide gives 4, so a
        // destination 10 units from the frame's left lands at pixel 40.
        const double sx = double(image.width()) / frame.width();
        const double sy = double(image.height()) / frame.height();
        const QRect& d = map.destination;
        const QRectF target(
            (d.left() - frame.left()) * sx, (d.top() - frame.top()) * sy, d.width() * sx, d.height() * sy);
        if (source.isEmpty() || target.isEmpty())
            return;
        if (target == QRectF(image.rect()) && source == pixels.rect() && pixels.size() == image.size()) {
            // A map that covers the canvas pixel for pixel replaces it, which avoids a painter
            // pass and any resampling.
            image = pixels;
        } else {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, pixels, source);
        }
        // Not reached for an empty source or target, so such a map does not count as readable
        // pixels.
        drawn = true;
    }

    QRect frame;
    QImage image;
    bool drawn = false;
};

class PictParser {
public:
    PictParser(QByteArrayView bytes, qint64 maxPixels)
        : data(bytes)
        , maxPixels(maxPixels)
    {
    }

    // Frame, version and extended header; leaves the cursor at the first
    // drawing opcode.
    bool start(Cursor& c, PictHeader* header)
    {
        c.skip(2); // picSize: the low 16 bits of the size only
        header->frame = c.rect();
        if (!c.ok() || header->frame.width() <= 0 || header->frame.height() <= 0)
            return false;
        if (c.u16() != kOpVersion || c.u16() != 0x02FF)
            return false; // version 1 pictures are not read
        // The frame's size stands unless the extended header below gives a source rectangle, which
        // can hold more pixels than the frame has units.
        header->pixelSize = header->frame.size();
        haveDpi = false;
        c.alignWord();
        const qsizetype mark = c.position();
        if (c.u16() == kOpHeader) {
            const qsizetype dataStart = c.position();
            if (c.s16() == -2) {
                c.skip(2);
                const double hRes = c.fixed();
                const double vRes = c.fixed();
                const QPointF dpi(hRes, vRes);
                const QRect source = c.rect();
                if (dpi.x() > 0 && dpi.y() > 0) {
                    header->dpi = dpi;
                    haveDpi = true;
                }
                if (source.width() > 0 && source.height() > 0)
                    header->pixelSize = source.size();
            }
            // Rewinds and skips the fixed 24 bytes, so both header variants end at the same place
            // however many fields were read. The new cursor also drops any failure from those
            // reads; the skip tests the length again.
            c = Cursor(data, dataStart);
            c.skip(24);
        } else {
            // No header opcode: the word just read belongs to the first drawing opcode, so it is
            // handed back.
            c = Cursor(data, mark);
        }
        return c.ok() && !header->pixelSize.isEmpty();
    }

    // Succeeds once start() does, even if no pixel map follows or its header is cut off, so it
    // also works on just the beginning of a file. Depth and a fallback resolution are taken from
    // the first pixel opcode alone.
    bool readHeader(PictHeader* header)
    {
        Cursor c(data, kFileHeaderBytes);
        if (!start(c, header))
            return false;
        while (c.ok()) {
            c.alignWord();
            const std::uint16_t op = c.u16();
            if (!c.ok() || op == kOpEnd)
                break;
            if (isPixelOpcode(op)) {
                PixMap map;
                if (readPixMap(c, op, maxPixels, &map)) {
                    header->depth = map.depth();
                    if (!haveDpi && map.dpi.x() > 0 && map.dpi.y() > 0)
                        header->dpi = map.dpi;
                }
                break;
            }
            if (!skipOpcode(c, op))
                break;
        }
        return true;
    }

    bool read(QImage* image, bool* damaged)
    {
        PictHeader header;
        Cursor c(data, kFileHeaderBytes);
        if (!start(c, &header))
            return false;
        // Tested before the canvas is allocated, as its size comes straight from the file.
        if (!withinBudget(header.pixelSize))
            return false;
        Canvas canvas(header.frame, header.pixelSize);
        if (canvas.isNull())
            return false;
        bool complete = false;
        while (c.ok()) {
            c.alignWord();
            const std::uint16_t op = c.u16();
            if (!c.ok())
                break;
            if (op == kOpEnd) {
                complete = true;
                break;
            }
            if (isPixelOpcode(op)) {
                if (!readPixels(c, op, &canvas))
                    break;
            } else if (!skipOpcode(c, op)) {
                break;
            }
        }
        // Anything but reaching the end opcode counts as damage, including an opcode of unknown
        // length. The call still succeeds if something was drawn before that point.
        if (damaged)
            *damaged = !complete;
        if (!canvas.drawn)
            return false;
        *image = canvas.image;
        return true;
    }

private:
    // False when the pixel data broke; the rows read so far are drawn.
    bool readPixels(Cursor& c, std::uint16_t op, Canvas* canvas)
    {
        PixMap map;
        if (!readPixMap(c, op, maxPixels, &map))
            return false;
        const int width = map.bounds.width();
        const int height = map.bounds.height();
        QImage pixels(width, height, QImage::Format_RGB32);
        if (pixels.isNull())
            return false;
        // Rows that are never reached stay white in a picture cut short.
        pixels.fill(Qt::white);
        std::vector<std::uint8_t> row(std::size_t(map.unpackedBytes));
        int y = 0;
        for (; y < height; ++y) {
            if (map.packed) {
                // Each packed row starts with its byte count, a word when `rowBytes` exceeds 250
                // and a single byte otherwise.
                const int count = map.rowBytes > 250 ? c.u16() : c.u8();
                const QByteArrayView packed = c.take(count);
                // 16-bit maps are packed in whole pixels, so runs repeat two bytes at a time.
                if (!c.ok() || !unpackBits(packed, map.pixelSize == 16 ? 2 : 1, row.data(), map.unpackedBytes))
                    break;
            } else {
                const QByteArrayView raw = c.take(map.unpackedBytes);
                if (!c.ok())
                    break;
                std::memcpy(row.data(), raw.data(), row.size());
            }
            convertRow(map, row.data(), width, reinterpret_cast<QRgb*>(pixels.scanLine(y)));
        }
        // With no complete row there is nothing to show, and drawing would wrongly mark the canvas
        // as drawn.
        if (y > 0)
            canvas->draw(pixels, map);
        return y == height;
    }

    bool withinBudget(const QSize& size) const
    {
        return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= maxPixels;
    }

    // A view and not a copy: the caller's bytes must outlive the parser.
    QByteArrayView data;
    qint64 maxPixels;
    bool haveDpi = false;
};

} // namespace

PictReader::PictReader(QByteArrayView bytes, qint64 maxPixels)
    : data(bytes)
    , maxPixels(maxPixels)
{
}

bool PictReader::readHeader(PictHeader* header)
{
    *header = PictHeader {};
    return PictParser(data, maxPixels).readHeader(header);
}

bool PictReader::read(QImage* image, bool* damaged)
{
    return PictParser(data, maxPixels).read(image, damaged);
}
