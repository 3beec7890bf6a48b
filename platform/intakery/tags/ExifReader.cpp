/*
 * Reads Exif data along two paths. ExifBlock lets exiv2 decode the whole TIFF structure once and
 * then answers lookups by directory and tag from the result. TiffWalk decodes nothing up front: it
 * follows offsets in the raw bytes to single tags, which serves the shooting times and the
 * orientation. On both paths a file head passes through readJpegHeader first, so a JPEG is reduced
 * to its Exif TIFF part, and a date counts only when parseExifDateFields accepts it. Standard
 * exceptions thrown while exiv2 decodes or reads a tag or thumbnail become empty results.
 */
#include "ExifReader_p.h"

#include "FileOps.h"
#include "IntakeryLog_p.h"
#include "JpegMarkerWalker_p.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <mutex>

namespace {

constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kXResolution = 0x011A;
constexpr std::uint16_t kYResolution = 0x011B;
constexpr std::uint16_t kResolutionUnit = 0x0128;

// The level is global to exiv2 and blocks may be made on several threads, hence the single guarded
// call.
void muteExiv2()
{
    // exiv2 writes its warnings about damaged files to stderr; we report
    // failures ourselves.
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// Maps our directory numbers to exiv2's group names; null for other numbers, which value() answers
// with nothing.
const char* groupName(int directory)
{
    switch (directory) {
    case 0:
        return "Image";
    case 1:
        return "Photo";
    default:
        return nullptr;
    }
}

bool isTiffHeader(QByteArrayView data)
{
    // Eight bytes cover the byte order mark, the number 42 and the offset of the first directory.
    // The explicit length 4 is needed because the marks contain a zero byte.
    return data.size() >= 8
        && (data.startsWith(QByteArrayView("II\x2A\x00", 4)) || data.startsWith(QByteArrayView("MM\x00\x2A", 4)));
}

// Takes the first rational only, numerator then denominator, so 300/1 gives 300. Zero stands for a
// wrong type, too few bytes or a zero denominator, and resolution() refuses it.
double rationalValue(const ExifValue& value)
{
    if (value.type != 5 || value.bytes.size() < 8)
        return 0;
    std::uint32_t parts[2];
    std::memcpy(parts, value.bytes.constData(), sizeof parts);
    return parts[1] == 0 ? 0 : double(parts[0]) / double(parts[1]);
}

} // namespace

struct ExifBlock::Data {
    Exiv2::ExifData exif;
};

ExifBlock::ExifBlock()
    : d(std::make_unique<Data>())
{
}

ExifBlock::~ExifBlock() = default;
ExifBlock::ExifBlock(ExifBlock&&) noexcept = default;
ExifBlock& ExifBlock::operator=(ExifBlock&&) noexcept = default;

std::optional<ExifBlock> ExifBlock::fromTiffData(QByteArrayView tiff)
{
    if (!isTiffHeader(tiff))
        return std::nullopt;
    muteExiv2();
    ExifBlock block;
    try {
        Exiv2::ExifParser::decode(
            block.d->exif, reinterpret_cast<const Exiv2::byte*>(tiff.data()), static_cast<std::uint32_t>(tiff.size()));
    } catch (const std::exception& error) {
        qCDebug(lcIntakery) << "Exif data refused:" << error.what();
        return std::nullopt;
    }
    // A decode without any tag counts as no Exif data, so a returned block starts with at least
    // one.
    if (block.d->exif.empty())
        return std::nullopt;
    return block;
}

std::optional<ExifBlock> ExifBlock::fromFileHead(QByteArrayView head)
{
    JpegHeader jpeg;
    // A JPEG without an Exif segment ends here; its bytes are not tried as a TIFF file.
    if (readJpegHeader(head, &jpeg))
        return jpeg.exifTiff.isEmpty() ? std::nullopt : fromTiffData(jpeg.exifTiff);
    return fromTiffData(head);
}

std::optional<ExifBlock> ExifBlock::fromFile(const QString& path, qint64 maxBytes)
{
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    return fromFileHead(file.read(maxBytes));
}

std::optional<ExifValue> ExifBlock::value(int directory, std::uint16_t tag) const
{
    const char* group = groupName(directory);
    if (!group)
        return std::nullopt;
    try {
        const auto it = d->exif.findKey(Exiv2::ExifKey(tag, group));
        if (it == d->exif.end())
            return std::nullopt;
        ExifValue value;
        // exiv2 numbers the TIFF types as TIFF does (asciiString is 2), so callers can compare
        // with plain TIFF numbers.
        value.type = static_cast<std::uint16_t>(it->typeId());
        value.count = it->count();
        const long size = it->size();
        if (size > 0) {
            value.bytes.resize(size);
            // Host order: every target of ours is little-endian.
            it->copy(reinterpret_cast<Exiv2::byte*>(value.bytes.data()), Exiv2::littleEndian);
        }
        if (value.type == Exiv2::asciiString || value.type == Exiv2::undefined)
            value.count = value.bytes.size();
        return value;
    } catch (const std::exception& error) {
        qCDebug(lcIntakery) << "Exif tag" << tag << "unreadable:" << error.what();
        return std::nullopt;
    }
}

QDateTime ExifBlock::shootingDate() const
{
    // The order gives the original date priority; a missing or malformed one falls through to the
    // digitized date.
    for (const std::uint16_t tag : { kDateTimeOriginal, kDateTimeDigitized }) {
        const auto text = value(1, tag);
        if (text && text->type == Exiv2::asciiString) {
            const QDateTime date = parseExifDateTime(text->bytes);
            if (date.isValid())
                return date;
        }
    }
    return {};
}

std::optional<QPointF> ExifBlock::resolution() const
{
    const auto x = value(0, kXResolution);
    const auto y = value(0, kYResolution);
    if (!x || !y)
        return std::nullopt;
    double horizontal = rationalValue(*x);
    double vertical = rationalValue(*y);
    if (horizontal <= 0 || vertical <= 0)
        return std::nullopt;
    // Inches are assumed when the unit tag is absent or malformed. value() delivers little-endian
    // bytes, so byte 0 is the low one.
    int unit = 2;
    if (const auto unitValue = value(0, kResolutionUnit);
        unitValue && unitValue->type == 3 && unitValue->bytes.size() >= 2)
        unit = static_cast<std::uint8_t>(unitValue->bytes[0]) | (static_cast<std::uint8_t>(unitValue->bytes[1]) << 8);
    // Unit 3 is dots per centimetre: 118 becomes 118 * 2.54 = 299.72 per inch. Units other than 2
    // and 3 give no resolution at all.
    if (unit == 3) {
        horizontal *= 2.54;
        vertical *= 2.54;
    } else if (unit != 2) {
        return std::nullopt;
    }
    return QPointF(horizontal, vertical);
}

QByteArray ExifBlock::thumbnail() const
{
    try {
        const Exiv2::ExifThumbC thumb(d->exif);
        if (std::string(thumb.mimeType()) != "image/jpeg")
            return {};
        const Exiv2::DataBuf buffer = thumb.copy();
        if (buffer.size_ <= 0)
            return {};
        // This copies the bytes, since `buffer` frees its own on return.
        return QByteArray(reinterpret_cast<const char*>(buffer.pData_), buffer.size_);
    } catch (const std::exception& error) {
        qCDebug(lcIntakery) << "Exif thumbnail unreadable:" << error.what();
        return {};
    }
}

// Checks the shape of the first 19 characters, then the calendar: "2024:02:30 10:00:00" has the
// right shape but fails as a date. Anything after those characters is ignored.
std::optional<ExifDateFields> parseExifDateFields(QByteArrayView text)
{
    // "YYYY:MM:DD HH:MM:SS", optionally followed by a terminating zero.
    if (text.size() < 19)
        return std::nullopt;
    static constexpr char kShape[] = "dddd:dd:dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        const char c = text[i];
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i])
            return std::nullopt;
    }
    auto number = [&](int at, int digits) {
        int n = 0;
        for (int i = 0; i < digits; ++i)
            n = n * 10 + (text[at + i] - '0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return ExifDateFields { date, time };
}

QDateTime parseExifDateTime(QByteArrayView text)
{
    const std::optional<ExifDateFields> fields = parseExifDateFields(text);
    return fields ? QDateTime(fields->date, fields->time) : QDateTime();
}

namespace {

// Reads the directories of TIFF-structured data (TIFF 6.0, section 2): the
// byte order of its header, offsets from its start; every read is checked.
class TiffWalk {
public:
    // Any start other than "II" is read as big-endian, so isTiffHeader must have accepted the data
    // before a walk is made.
    explicit TiffWalk(QByteArrayView tiff) : data(tiff), little(tiff.startsWith("II")) { }

    bool u16(qsizetype at, std::uint16_t* value) const
    {
        // Positions come from offsets in the data itself, so this test must precede the access. On
        // failure `value` keeps what it had.
        if (at < 0 || at + 2 > data.size())
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
        *value = little ? std::uint16_t(b[0] | b[1] << 8) : std::uint16_t(b[0] << 8 | b[1]);
        return true;
    }
    bool u32(qsizetype at, std::uint32_t* value) const
    {
        if (at < 0 || at + 4 > data.size())
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
        *value = little ? std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16
                | std::uint32_t(b[3]) << 24
                        : std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8
                | std::uint32_t(b[3]);
        return true;
    }

    struct Entry {
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        qsizetype valueAt = 0; // the value's own place: inline in the entry, or where its offset points
    };

    // The first entry with `tag` in the directory at `ifd`.
    std::optional<Entry> find(qsizetype ifd, std::uint16_t tag) const
    {
        std::uint16_t entries = 0;
        if (!u16(ifd, &entries))
            return std::nullopt;
        for (int i = 0; i < entries; ++i) {
            // A directory is a 2-byte count followed by 12-byte entries: tag at 0, type at 2,
            // count at 4, value or offset at 8. With the directory at 8, entry 1 starts at 8 + 2 +
            // 12 = 22. An entry cut off by the end of the data ends the search.
            const qsizetype at = ifd + 2 + 12 * qsizetype(i);
            std::uint16_t entryTag = 0;
            Entry entry;
            if (!u16(at, &entryTag) || !u16(at + 2, &entry.type) || !u32(at + 4, &entry.count))
                return std::nullopt;
            if (entryTag != tag)
                continue;
            static constexpr int kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
            // The product is 64-bit because a 32-bit count times 8 would overflow. One SHORT takes
            // 2 bytes and lies inline at `at + 8`; a 20-character ASCII value exceeds 4 bytes, so
            // that field holds its offset. Unknown types count as 0 bytes and are treated as
            // inline.
            const qint64 bytes = entry.type < std::size(kTypeSizes) ? qint64(kTypeSizes[entry.type]) * entry.count : 0;
            std::uint32_t offset = 0;
            if (bytes <= 4)
                entry.valueAt = at + 8;
            else if (u32(at + 8, &offset))
                entry.valueAt = offset;
            else
                return std::nullopt;
            return entry;
        }
        return std::nullopt;
    }

    // Only a view: the bytes must outlive the walk.
    QByteArrayView data;
    bool little;
};

constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kOrientation = 0x0112;

} // namespace

ExifShootingTimes exifShootingTimes(QByteArrayView head)
{
    ExifShootingTimes found;
    QByteArrayView tiff = head;
    JpegHeader jpeg;
    // For a JPEG without Exif data this leaves an empty view, which the header check below turns
    // away.
    if (readJpegHeader(head, &jpeg))
        tiff = jpeg.exifTiff;
    if (!isTiffHeader(tiff))
        return found;
    const TiffWalk walk(tiff);
    std::uint32_t ifd0 = 0;
    if (!walk.u32(4, &ifd0))
        return found;
    const auto pointer = walk.find(ifd0, kExifIfdPointer);
    std::uint32_t exifIfd = 0;
    // The pointer may be stored as type 4 (LONG) or 13 (IFD); both are 4-byte offsets.
    if (!pointer || (pointer->type != 4 && pointer->type != 13) || pointer->count < 1
        || !walk.u32(pointer->valueAt, &exifIfd))
        return found;
    for (const std::uint16_t tag : { kDateTimeOriginal, kDateTimeDigitized }) {
        const auto entry = walk.find(exifIfd, tag);
        if (!entry || entry->type != 2)
            continue;
        // A usual count of 20 includes the terminating zero, so 19 characters are taken. A shorter
        // value is refused by parseExifDateFields.
        const qsizetype length = std::min<qsizetype>(entry->count, 19);
        // find() does not vouch for the value's place, and sliced() requires a range inside the
        // view.
        if (entry->valueAt + length > tiff.size())
            continue;
        if (const auto fields = parseExifDateFields(tiff.sliced(entry->valueAt, length)))
            found.times[found.count++] = *fields;
    }
    return found;
}

QDateTime exifShootingDate(QByteArrayView head)
{
    const ExifShootingTimes found = exifShootingTimes(head);
    for (int i = 0; i < found.count; ++i) {
        // The fields were checked as a calendar date and a time, not as a local time, so validity
        // is tested again and a failure moves on to the next date.
        const QDateTime date(found.times[i].date, found.times[i].time);
        if (date.isValid())
            return date;
    }
    return {};
}

std::optional<qsizetype> exifOrientationValueAt(QByteArrayView tiff)
{
    if (!isTiffHeader(tiff))
        return std::nullopt;
    const TiffWalk walk(tiff);
    std::uint32_t ifd0 = 0;
    if (!walk.u32(4, &ifd0))
        return std::nullopt;
    const auto entry = walk.find(ifd0, kOrientation);
    std::uint16_t value = 0;
    if (!entry || entry->type != 3 || entry->count < 1 || !walk.u16(entry->valueAt, &value))
        return std::nullopt;
    // The u16 read above succeeded, so both bytes at this position lie inside `tiff`.
    return entry->valueAt;
}

int exifOrientation(QByteArrayView tiff)
{
    const auto at = exifOrientationValueAt(tiff);
    std::uint16_t value = 1;
    // Reads the value again in the data's byte order; 0 or 9, for example, becomes 1.
    if (!at || !TiffWalk(tiff).u16(*at, &value) || value < 1 || value > 8)
        return 1;
    return value;
}
