#include "PrinterPrefsFile.h"

#include "PropertyList.h"
#include "SetteryLog_p.h"
#include "StoredPlist_p.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Version 1 kept the record's bytes as they are; version 2 compresses them.
constexpr qint64 kPlainFormatVersion = 1;
constexpr qint64 kFormatVersion = 2;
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
    if (version.typeId() != QMetaType::LongLong
        || (version.toLongLong() != kFormatVersion && version.toLongLong() != kPlainFormatVersion))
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
// data the Adler-32 of the unpacked bytes, big-endian.
constexpr qsizetype kHeaderBytes = 2;
constexpr qsizetype kChecksumBytes = 4;
// The header compress() writes at the fastest level with a 32 KiB window.
constexpr std::uint8_t kHeaderMethod = 0x78;
constexpr std::uint8_t kHeaderFlagsFastest = 0x01;
constexpr int kWindowBits = 15;

// Adler-32 as a zlib stream ends with it. zlib's own takes every byte in
// turn, and it cost a third of packing and unpacking a record; a record is
// mostly empty buffers, and a zero byte only adds the first sum to the
// second, so zeros go eight at a step.
std::uint32_t recordChecksum(const std::uint8_t* bytes, std::size_t size)
{
    constexpr std::uint64_t kBase = 65521;
    // 64-bit sums cannot overflow within a block this long.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    std::uint64_t a = 1;
    std::uint64_t b = 0;
    while (size > 0) {
        const std::size_t block = std::min(size, kBlock);
        size -= block;
        const std::uint8_t* const end = bytes + block;
        for (; end - bytes >= 8; bytes += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, sizeof word);
            if (word == 0) {
                b += 8 * a;
                continue;
            }
            for (int i = 0; i < 8; ++i) {
                a += bytes[i];
                b += a;
            }
        }
        for (; bytes < end; ++bytes) {
            a += *bytes;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return std::uint32_t(b << 16 | a);
}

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

// Packs records in the form qCompress gives (the length as 4 bytes
// big-endian, then a zlib stream), keeping one compressor and one output
// buffer for all records of a file. A record is mostly empty buffers: zlib's
// fastest level with a small hash table packs the eight records of a file
// to about 35 KB in a quarter of the time level 9 took (which packed them
// to 9 KB); any level inflates the same way, so files written at level 9
// read as before. zlib writes the raw data; the header and the checksum are
// added here.
class RecordPacker {
public:
    RecordPacker()
    {
        ready = deflateInit2(&stream, kLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~RecordPacker()
    {
        if (ready)
            deflateEnd(&stream);
    }
    RecordPacker(const RecordPacker&) = delete;
    RecordPacker& operator=(const RecordPacker&) = delete;

    // Empty when zlib fails.
    QByteArray pack(const QByteArray& bytes)
    {
        if (!ready || (used && deflateReset(&stream) != Z_OK))
            return {};
        used = true;
        const auto length = static_cast<uLong>(bytes.size());
        const auto bound = static_cast<std::size_t>(deflateBound(&stream, length)) + kLengthBytes + kHeaderBytes
            + kChecksumBytes;
        if (scratchSize < bound) {
            // Written before it is read: not cleared.
            scratch = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
            scratchSize = bound;
        }
        constexpr qsizetype kDataAt = kLengthBytes + kHeaderBytes;
        const auto* const data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = scratch.get() + kDataAt;
        stream.avail_out = static_cast<uInt>(scratchSize - kDataAt - kChecksumBytes);
        // The bound holds the whole stream, so one call finishes it.
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            return {};
        putBigEndian(scratch.get(), static_cast<std::uint32_t>(length));
        scratch[kLengthBytes] = kHeaderMethod;
        scratch[kLengthBytes + 1] = kHeaderFlagsFastest;
        putBigEndian(scratch.get() + kDataAt + stream.total_out, recordChecksum(data, length));
        return QByteArray(reinterpret_cast<const char*>(scratch.get()),
                          static_cast<qsizetype>(kDataAt + stream.total_out + kChecksumBytes));
    }

private:
    static constexpr int kLevel = 1;
    // The hash table's size: zlib clears and slides it as it goes, and a
    // larger one finds nothing more in these records.
    static constexpr int kMemLevel = 1;
    z_stream stream {};
    bool ready = false;
    bool used = false;
    std::unique_ptr<std::uint8_t[]> scratch;
    std::size_t scratchSize = 0;
};

// Unpacks what RecordPacker or qCompress at any level wrote, straight into
// a buffer of the length in front, with one decompressor for all records of
// a file.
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
            == recordChecksum(reinterpret_cast<const std::uint8_t*>(bytes->constData()),
                              static_cast<std::size_t>(bytes->size()));
    }

    z_stream stream {};
    bool ready = false;
    bool used = false;
};

// An entry of the file as a record; false when its fields have the wrong types.
bool recordFromEntry(const QVariant& entry, qint64 version, RecordUnpacker& unpacker, qint64* budget,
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
    if (version == kFormatVersion && (record->record = unpacker.unpack(record->record, budget, reason)).isEmpty())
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
    RecordUnpacker unpacker;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        StoredPrinterRecord record;
        QString reason;
        if (recordFromEntry(entries[i], version, unpacker, &budget, &record, &reason)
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
        const QByteArray packed = packer.pack(record.record);
        if (packed.isEmpty()) {
            qCWarning(lcSettery).noquote() << "printer records not stored:" << record.printerName
                                           << "record could not be compressed";
            return false;
        }
        QVariantMap slotValues;
        for (auto it = record.objects.cbegin(); it != record.objects.cend(); ++it)
            slotValues.insert(QString::number(it.key()), it.value());
        entries.append(QVariantMap{{kPrinterNameKey, record.printerName},
                                   {kMACAddressKey, record.macAddress},
                                   {kRecordKey, packed},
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
