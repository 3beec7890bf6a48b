#include "PrinterPrefsFile.h"

#include "PropertyList.h"
#include "SetteryLog_p.h"
#include "StoredPlist_p.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Version 1 kept the record's bytes as they are, version 2 deflated them,
// version 3 keeps only their non-zero stretches.
constexpr qint64 kPlainFormatVersion = 1;
constexpr qint64 kDeflatedFormatVersion = 2;
constexpr qint64 kFormatVersion = 3;
constexpr qint64 kSlotBytes = 8;
constexpr int kMaxNameBytes = 255;
// What one record and all records of a file may unpack to: a compressed
// record is outside input and must not grow without bound.
constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxUnpackedBytes = 128 * 1024 * 1024;
// The length in front of the zlib stream.
constexpr qsizetype kLengthBytes = 4;

const QString kFormatVersionKey = QStringLiteral("FormatVersion");
const QString kPrintersKey = QStringLiteral("Printers");
const QString kPrinterNameKey = QStringLiteral("PrinterName");
const QString kMACAddressKey = QStringLiteral("MACAddress");
const QString kRecordKey = QStringLiteral("Record");
const QString kObjectsKey = QStringLiteral("Objects");

QString checkRoot(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return QStringLiteral("top value is not a dictionary");
    const QVariantMap root = value.toMap();
    const QVariant version = root.value(kFormatVersionKey);
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() < kPlainFormatVersion
        || version.toLongLong() > kFormatVersion)
        return QStringLiteral("missing or unknown FormatVersion");
    if (root.value(kPrintersKey).typeId() != QMetaType::QVariantList)
        return QStringLiteral("\"Printers\" is not an array");
    // The model database's printer list has the same two top keys: a list
    // none of whose entries carries record bytes is a file of another kind,
    // not one whose records are all damaged.
    const QVariantList entries = root.value(kPrintersKey).toList();
    const bool anyRecord = std::any_of(entries.cbegin(), entries.cend(), [](const QVariant& entry) {
        return entry.toMap().value(kRecordKey).typeId() == QMetaType::QByteArray;
    });
    if (!entries.isEmpty() && !anyRecord)
        return QStringLiteral("no entry holds a printer record: a property list of another kind");
    return {};
}

// The layer's own checks; an empty text when the record passes.
QString checkRecord(const StoredPrinterRecord& record)
{
    if (record.printerName.isEmpty() || record.printerName.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("printer name empty or longer than 255 bytes");
    if (record.macAddress.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("MAC address longer than 255 bytes");
    if (record.record.isEmpty())
        return QStringLiteral("no record bytes");
    if (record.record.size() > kMaxRecordBytes)
        return QStringLiteral("record larger than %1 bytes").arg(kMaxRecordBytes);
    for (auto it = record.objects.cbegin(); it != record.objects.cend(); ++it) {
        if (it.key() < 0 || it.key() + kSlotBytes > record.record.size())
            return QStringLiteral("object slot at %1 lies outside the record").arg(it.key());
        if (!it.value().isValid())
            return QStringLiteral("object slot at %1 has no value").arg(it.key());
    }
    return {};
}

// A zlib stream around the raw deflate data: a 2-byte header, then after the
// data the Adler-32 of the unpacked bytes, big-endian. Both packed forms end
// with a 4-byte checksum.
constexpr qsizetype kHeaderBytes = 2;
constexpr qsizetype kChecksumBytes = 4;
// The largest window a zlib stream may have.
constexpr int kWindowBits = 15;

void putBigEndian(std::uint8_t* to, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

std::uint32_t bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The record form of version 3. A printer's record holds a few dozen
// non-zero bytes among its 596,616 (mostly empty path buffers), and deflate
// had to walk every byte of it: only the stretches of words that are not
// all zero are kept, each with its place, and nothing else is packed.
//   "TZR1"                 the form's mark (a record of version 2 begins
//                          with its length, whose first byte is 0)
//   length                 the record's size
//   offset, size, bytes    each stretch, ascending, none overlapping
//   CRC-32                 of all bytes before it
// Numbers are 4 bytes big-endian; what no stretch covers is zero.
constexpr char kRunsMark[] = {'T', 'Z', 'R', '1'};
constexpr qsizetype kMarkBytes = sizeof kRunsMark;
constexpr qsizetype kRunHeaderBytes = 8;
constexpr std::size_t kWordBytes = 8;

std::uint32_t runsChecksum(const char* bytes, qsizetype size)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

// Whether the word at `at` (or the bytes left, at the end) is all zero.
bool isZeroWord(const std::uint8_t* data, std::size_t at, std::size_t size)
{
    if (size - at >= kWordBytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, kWordBytes);
        return word == 0;
    }
    return std::all_of(data + at, data + size, [](std::uint8_t byte) { return byte == 0; });
}

// The first word at or after `at` that is not all zero; `size` when none.
// Empty stretches are compared with a zero block, many words at a step.
std::size_t skipZeroWords(const std::uint8_t* data, std::size_t at, std::size_t size)
{
    static constexpr std::uint8_t kZeros[256] {};
    while (size - at >= sizeof kZeros && std::memcmp(data + at, kZeros, sizeof kZeros) == 0)
        at += sizeof kZeros;
    for (; at < size; at += kWordBytes) {
        if (!isZeroWord(data, at, size))
            return at;
    }
    return size;
}

std::size_t skipNonZeroWords(const std::uint8_t* data, std::size_t at, std::size_t size)
{
    for (; at < size; at += kWordBytes) {
        if (isZeroWord(data, at, size))
            return at;
    }
    return size;
}

// Packs records in the form above, keeping the list of stretches for all
// records of a file. The record's size is checked (at most 4 MiB) before.
class RecordPacker {
public:
    QByteArray pack(const QByteArray& bytes)
    {
        const auto* const data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const auto size = static_cast<std::size_t>(bytes.size());
        runs.clear();
        qsizetype packedSize = kMarkBytes + kLengthBytes + kChecksumBytes;
        for (std::size_t at = skipZeroWords(data, 0, size); at < size;) {
            const std::size_t end = skipNonZeroWords(data, at, size);
            runs.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
            packedSize += kRunHeaderBytes + static_cast<qsizetype>(end - at);
            at = end < size ? skipZeroWords(data, end, size) : size;
        }
        QByteArray packed(packedSize, Qt::Uninitialized);
        auto* out = reinterpret_cast<std::uint8_t*>(packed.data());
        std::memcpy(out, kRunsMark, kMarkBytes);
        putBigEndian(out + kMarkBytes, static_cast<std::uint32_t>(size));
        out += kMarkBytes + kLengthBytes;
        for (const Run& run : runs) {
            putBigEndian(out, run.offset);
            putBigEndian(out + 4, run.size);
            std::memcpy(out + kRunHeaderBytes, data + run.offset, run.size);
            out += kRunHeaderBytes + run.size;
        }
        putBigEndian(out, runsChecksum(packed.constData(), packedSize - kChecksumBytes));
        return packed;
    }

private:
    struct Run {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<Run> runs;
};

// The record's bytes of a version-3 entry, counted against `budget`; empty
// when the entry is not in the form RecordPacker writes or its checksum
// differs.
QByteArray unpackRuns(const QByteArray& packed, qint64* budget, QString* reason)
{
    const qsizetype body = packed.size() - kChecksumBytes;
    if (body < kMarkBytes + kLengthBytes || std::memcmp(packed.constData(), kRunsMark, kMarkBytes) != 0) {
        *reason = QStringLiteral("packed record has no mark");
        return {};
    }
    if (bigEndianAt(packed, body) != runsChecksum(packed.constData(), body)) {
        *reason = QStringLiteral("packed record is damaged");
        return {};
    }
    const qint64 length = bigEndianAt(packed, kMarkBytes);
    if (length == 0 || length > kMaxRecordBytes || length > *budget) {
        *reason = QStringLiteral("packed record would unpack to %1 bytes").arg(length);
        return {};
    }
    QByteArray bytes(length, '\0');
    char* const out = bytes.data();
    qint64 end = 0;
    for (qsizetype at = kMarkBytes + kLengthBytes; at < body;) {
        const qint64 offset = body - at >= kRunHeaderBytes ? bigEndianAt(packed, at) : -1;
        const qint64 size = offset >= 0 ? bigEndianAt(packed, at + 4) : 0;
        at += kRunHeaderBytes;
        if (offset < end || size > length - offset || size > body - at) {
            *reason = QStringLiteral("packed record's stretches overlap or lie outside it");
            return {};
        }
        std::memcpy(out + offset, packed.constData() + at, static_cast<std::size_t>(size));
        at += size;
        end = offset + size;
    }
    *budget -= length;
    return bytes;
}

// Unpacks the records of version 2 (the length as 4 bytes big-endian, then
// a zlib stream, as qCompress at any level writes it) straight into a buffer
// of that length, with one decompressor for all records of a file.
class RecordUnpacker {
public:
    RecordUnpacker() { ready = inflateInit2(&stream, -kWindowBits) == Z_OK; }
    ~RecordUnpacker()
    {
        if (ready)
            inflateEnd(&stream);
    }
    RecordUnpacker(const RecordUnpacker&) = delete;
    RecordUnpacker& operator=(const RecordUnpacker&) = delete;

    // The record's bytes of a compressed entry, counted against `budget`;
    // empty when the length in front is out of bounds or the stream does not
    // unpack to it.
    QByteArray unpack(const QByteArray& packed, qint64* budget, QString* reason)
    {
        if (packed.size() <= kLengthBytes) {
            *reason = QStringLiteral("compressed record too short");
            return {};
        }
        const qint64 length = bigEndianAt(packed, 0);
        if (length == 0 || length > kMaxRecordBytes || length > *budget) {
            *reason = QStringLiteral("compressed record would unpack to %1 bytes").arg(length);
            return {};
        }
        QByteArray bytes(length, Qt::Uninitialized);
        if (!unpackStream(packed, &bytes)) {
            *reason = QStringLiteral("compressed record is damaged");
            return {};
        }
        *budget -= length;
        return bytes;
    }

private:
    bool unpackStream(const QByteArray& packed, QByteArray* bytes)
    {
        constexpr qsizetype kDataAt = kLengthBytes + kHeaderBytes;
        if (!ready || packed.size() < kDataAt + kChecksumBytes || (used && inflateReset(&stream) != Z_OK))
            return false;
        used = true;
        // The header: deflate, a window zlib can take, no preset dictionary.
        const auto method = static_cast<std::uint8_t>(packed[kLengthBytes]);
        const auto flags = static_cast<std::uint8_t>(packed[kLengthBytes + 1]);
        if ((method & 0x0f) != Z_DEFLATED || (method >> 4) > kWindowBits - 8 || (flags & 0x20) != 0
            || ((method << 8) | flags) % 31 != 0)
            return false;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + kDataAt));
        stream.avail_in = static_cast<uInt>(packed.size() - kDataAt);
        stream.next_out = reinterpret_cast<Bytef*>(bytes->data());
        stream.avail_out = static_cast<uInt>(bytes->size());
        // The stream must end exactly at the record's end and leave only its
        // checksum behind.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_out != 0 || stream.avail_in != kChecksumBytes)
            return false;
        const std::uint32_t stored = bigEndianAt(packed, packed.size() - kChecksumBytes);
        return stored
            == adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes->constData()),
                       static_cast<uInt>(bytes->size()));
    }

    z_stream stream {};
    bool ready = false;
    bool used = false;
};

// An entry of the file as a record; false when its fields have the wrong types.
bool recordFromEntry(const QVariant& entry, qint64 version, RecordUnpacker* unpacker, qint64* budget,
                     StoredPrinterRecord* record, QString* reason)
{
    if (entry.typeId() != QMetaType::QVariantMap) {
        *reason = QStringLiteral("entry is not a dictionary");
        return false;
    }
    const QVariantMap map = entry.toMap();
    const QVariant name = map.value(kPrinterNameKey);
    const QVariant mac = map.value(kMACAddressKey);
    const QVariant bytes = map.value(kRecordKey);
    const QVariant objects = map.value(kObjectsKey, QVariantMap());
    if (name.typeId() != QMetaType::QString || mac.typeId() != QMetaType::QString
        || bytes.typeId() != QMetaType::QByteArray || objects.typeId() != QMetaType::QVariantMap) {
        *reason = QStringLiteral("a field is missing or has the wrong type");
        return false;
    }
    record->printerName = name.toString();
    record->macAddress = mac.toString();
    record->record = bytes.toByteArray();
    if (version == kDeflatedFormatVersion
        && (record->record = unpacker->unpack(record->record, budget, reason)).isEmpty())
        return false;
    if (version == kFormatVersion && (record->record = unpackRuns(record->record, budget, reason)).isEmpty())
        return false;
    const QVariantMap slotValues = objects.toMap();
    for (auto it = slotValues.cbegin(); it != slotValues.cend(); ++it) {
        bool ok = false;
        const qint64 offset = it.key().toLongLong(&ok);
        if (!ok || it.key() != QString::number(offset)) {
            *reason = QStringLiteral("object key \"%1\" is not an offset").arg(it.key());
            return false;
        }
        record->objects.insert(offset, it.value());
    }
    return true;
}

} // namespace

PrinterPrefsFile::PrinterPrefsFile(const QString& path) : file(std::make_unique<StoredPlist>(path, checkRoot)) {}

PrinterPrefsFile::~PrinterPrefsFile() = default;

bool PrinterPrefsFile::read(QList<StoredPrinterRecord>* records, const PrinterRecordValidator& validate)
{
    records->clear();
    QVariant value;
    const auto result = file->read(&value);
    if (file->takeRefusal())
        return false;
    if (result != StoredPlist::ReadResult::Loaded)
        return true;
    const qint64 version = value.toMap().value(kFormatVersionKey).toLongLong();
    const QVariantList entries = value.toMap().value(kPrintersKey).toList();
    qint64 budget = kMaxUnpackedBytes;
    // Only files of version 2 need zlib's decompressor.
    std::optional<RecordUnpacker> unpacker;
    if (version == kDeflatedFormatVersion)
        unpacker.emplace();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        StoredPrinterRecord record;
        QString reason;
        if (recordFromEntry(entries[i], version, unpacker ? &*unpacker : nullptr, &budget, &record, &reason)
            && (reason = checkRecord(record)).isEmpty()
            && (!validate || validate(record, &reason))) {
            records->append(std::move(record));
            continue;
        }
        qCWarning(lcSettery).noquote() << file->path() << "printer record" << i << "dropped:" << reason;
    }
    return true;
}

bool PrinterPrefsFile::write(const QList<StoredPrinterRecord>& records)
{
    QVariantList entries;
    qint64 unpacked = 0;
    RecordPacker packer;
    for (const StoredPrinterRecord& record : records) {
        if ((unpacked += record.record.size()) > kMaxUnpackedBytes) {
            qCWarning(lcSettery).noquote() << "printer records not stored:" << file->path() << "more than"
                                           << kMaxUnpackedBytes << "record bytes";
            return false;
        }
        const QString reason = checkRecord(record);
        if (!reason.isEmpty()) {
            qCWarning(lcSettery).noquote() << "printer records not stored:" << record.printerName << reason;
            return false;
        }
        QVariantMap slotValues;
        for (auto it = record.objects.cbegin(); it != record.objects.cend(); ++it)
            slotValues.insert(QString::number(it.key()), it.value());
        entries.append(QVariantMap{{kPrinterNameKey, record.printerName},
                                   {kMACAddressKey, record.macAddress},
                                   {kRecordKey, packer.pack(record.record)},
                                   {kObjectsKey, slotValues}});
    }
    const QVariantMap root{{kFormatVersionKey, kFormatVersion}, {kPrintersKey, entries}};
    // A file the reader would refuse is never written: the old one stays.
    // The text made for that check is the one written.
    QString error;
    const std::optional<QByteArray> xml = PropertyList::toXml(root, &error);
    if (!xml) {
        qCWarning(lcSettery).noquote() << "printer records not stored:" << file->path() << error;
        return false;
    }
    return file->replace(*xml);
}
