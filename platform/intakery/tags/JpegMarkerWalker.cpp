/*
 * Steps through the segments at the head of a JPEG, one per next() call, until scan data, the end
 * marker, a malformed marker or the end of the bytes stops it. Position and flags carry over
 * between calls, and once `done` is set next() keeps returning false. readJpegHeader drives one
 * walker and gathers frame size, density and Exif segment. Payloads are views into the caller's
 * bytes, which must outlive them.
 */
#include "JpegMarkerWalker_p.h"

namespace {

constexpr std::uint8_t kSOI = 0xD8;
constexpr std::uint8_t kEOI = 0xD9;
constexpr std::uint8_t kSOS = 0xDA;
constexpr std::uint8_t kAPP0 = 0xE0;
constexpr std::uint8_t kAPP1 = 0xE1;

std::uint8_t byteAt(QByteArrayView data, qsizetype i)
{
    return static_cast<std::uint8_t>(data[i]);
}

int bigEndian16(QByteArrayView data, qsizetype i)
{
    return (byteAt(data, i) << 8) | byteAt(data, i + 1);
}

// Markers without a length field (T.81, B.1.1.3): TEM and the restart markers.
bool isStandalone(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Start-of-frame markers: C0-CF except DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

JpegMarkerWalker::JpegMarkerWalker(QByteArrayView bytes)
    : data(bytes)
{
    valid = data.size() >= 2 && byteAt(data, 0) == 0xFF && byteAt(data, 1) == kSOI;
    done = !valid;
}

bool JpegMarkerWalker::next(JpegSegment* segment)
{
    if (done)
        return false;
    // A marker is 0xFF, any number of 0xFF fill bytes, then the code.
    if (position >= data.size() || byteAt(data, position) != 0xFF) {
        // `cut` separates running out of bytes from meeting a byte that is no marker.
        cut = position >= data.size();
        done = true;
        return false;
    }
    qsizetype codeAt = position + 1;
    while (codeAt < data.size() && byteAt(data, codeAt) == 0xFF)
        ++codeAt;
    if (codeAt >= data.size()) {
        cut = true;
        done = true;
        return false;
    }
    const std::uint8_t marker = byteAt(data, codeAt);
    if (marker == 0x00 || marker == kSOI) {
        done = true;
        return false;
    }
    if (marker == kEOI || marker == kSOS) {
        // Compressed data follows the scan marker, so the walk cannot go on by segment lengths.
        atScan = marker == kSOS;
        done = true;
        return false;
    }
    segment->marker = marker;
    // The segment starts at the last 0xFF before the code: fill bytes are not part of it.
    segment->offset = codeAt - 1;
    if (isStandalone(marker)) {
        segment->payload = QByteArrayView();
        position = codeAt + 1;
        return true;
    }
    if (codeAt + 2 >= data.size()) {
        cut = true;
        done = true;
        return false;
    }
    const int length = bigEndian16(data, codeAt + 1);
    // The length counts its own two bytes: 16 means 14 bytes of payload, and less than 2 is
    // malformed.
    if (length < 2) {
        done = true;
        return false;
    }
    const qsizetype payloadAt = codeAt + 3;
    const qsizetype payloadSize = length - 2;
    if (payloadAt + payloadSize > data.size()) {
        // Tells how many bytes from the start would complete this segment: with the code at 3 and
        // length 1000, 6 + 998 = 1004.
        wanted = payloadAt + payloadSize;
        cut = true;
        done = true;
        return false;
    }
    segment->payload = data.sliced(payloadAt, payloadSize);
    position = payloadAt + payloadSize;
    return true;
}

bool readJpegHeader(QByteArrayView data, JpegHeader* header)
{
    *header = JpegHeader {};
    JpegMarkerWalker walker(data);
    if (!walker.isJpeg())
        return false;
    static constexpr char kJfif[] = { 'J', 'F', 'I', 'F', '\0' };
    static constexpr char kExif[] = { 'E', 'x', 'i', 'f', '\0', '\0' };
    JpegSegment segment;
    while (walker.next(&segment)) {
        const QByteArrayView payload = segment.payload;
        if (isStartOfFrame(segment.marker) && header->size.isEmpty() && payload.size() >= 6) {
            header->precision = byteAt(payload, 0);
            // The frame header stores height before width. A size with a zero side is empty, so a
            // later frame may replace it.
            header->size = QSize(bigEndian16(payload, 3), bigEndian16(payload, 1));
            header->components = byteAt(payload, 5);
        } else if (segment.marker == kAPP0 && payload.size() >= 12 && payload.startsWith(QByteArrayView(kJfif, 5))
            && header->densityUnit == 0) {
            header->densityUnit = byteAt(payload, 7);
            header->density = QSize(bigEndian16(payload, 8), bigEndian16(payload, 10));
        } else if (segment.marker == kAPP1 && header->exifSegment.isNull() && payload.size() > 6
            && payload.startsWith(QByteArrayView(kExif, 6))) {
            header->exifSegment = data.sliced(segment.offset, segment.size());
            // Skipping the 6-byte identifier makes the view start at the TIFF header, from which
            // TIFF offsets count.
            header->exifTiff = payload.sliced(6);
        }
    }
    header->truncated = walker.truncated();
    return true;
}
