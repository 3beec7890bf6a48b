// Reading the index store: its dictionary from the bytes (the written form
// directly, anything else through the general reader), and one key's text,
// with the other key's parse kept for the read that follows.

#include "IndexStore_p.h"

#include "IndexStoreXml_p.h"

#include "FileOps.h"
#include "LargeBlock.h"
#include "PropertyList.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace IndexStore {

namespace {

// The store's bytes without the NUL after the XML, or nullopt when they are
// more than the reader takes.
std::optional<qsizetype> xmlBytes(const char* bytes, qsizetype size)
{
    // The NUL after the XML is cut off without copying the file.
    if (size > 0 && bytes[size - 1] == '\0')
        --size;
    if (size > PropertyList::kMaxFileBytes)
        return std::nullopt;
    return size;
}

std::optional<QVariantMap> parseGeneralForm(const char* xml, qsizetype size)
{
    const std::optional<QVariant> value = PropertyList::fromXml(QByteArray::fromRawData(xml, size));
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

} // namespace

std::optional<QVariantMap> ParseStore(const QByteArray& bytes)
{
    const std::optional<qsizetype> size = xmlBytes(bytes.constData(), bytes.size());
    if (!size)
        return std::nullopt;
    // A store as this program writes it is read directly; anything else
    // takes the general reader, which decides what it accepts.
    if (std::optional<QVariantMap> written = ParseWrittenForm(bytes.constData(), *size))
        return written;
    return parseGeneralForm(bytes.constData(), *size);
}

QString LockFilePath(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}

namespace {

// A store file's bytes, read whole into a large block (LargeBlock.h): a
// store is megabytes, whose fresh pages one by one cost more than reading.
class StoreBytes {
public:
    // 0 when the whole file was read, as FileOps::readFile reads it.
    StatusCode Read(const FileOps::InputFile& file, qint64 maxBytes)
    {
        if (!file.isOpen())
            return file.status();
        if (file.size() > maxBytes)
            return kParamErr;
        block.reset(static_cast<char*>(allocateLargeBlock(std::size_t(std::max<qint64>(file.size(), 1)))));
        if (!block)
            return kMemFullErr;
        size = 0;
        while (size < file.size()) {
            const ssize_t got = ::pread(file.descriptor(), block.get() + size, std::size_t(file.size() - size), off_t(size));
            if (got < 0 && errno == EINTR)
                continue;
            // An error, or a file that shrank after it was opened: what we
            // have is not the file.
            if (got <= 0)
                return kIoErr;
            size += got;
        }
        return kNoErr;
    }

    const char* Data() const { return block.get(); }
    qsizetype Size() const { return size; }

private:
    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, Free> block;
    qsizetype size = 0;
};

// The other key of the store parsed last, kept for the load that follows
// (categories, then pictures): parsing the store is most of loading it, and
// it was parsed once for each key. Taken by that load only while the file
// still holds the same bytes. A store in the writer's form keeps the key's
// place in those bytes, decoded only when taken; any other keeps the value.
struct KeptKey {
    QString path;
    StoreBytes bytes;
    QByteArray key;
    std::optional<WrittenEntry> written;
    QVariant value;
};

struct ParsedStore {
    std::mutex mutex;
    std::optional<KeptKey> kept;
};

ParsedStore& parsedStore()
{
    static ParsedStore parsed;
    return parsed;
}

// True when the opened file holds exactly `bytes`. Compared piece by piece:
// a second copy of a store of megabytes in fresh memory costs more than
// reading it.
bool holdsBytes(const FileOps::InputFile& file, const StoreBytes& bytes)
{
    if (!file.isOpen() || file.size() != bytes.Size())
        return false;
    std::vector<char> piece(64 * 1024);
    for (qint64 at = 0; at < bytes.Size();) {
        const ssize_t got = ::pread(file.descriptor(), piece.data(),
            std::size_t(std::min(qint64(piece.size()), bytes.Size() - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || std::memcmp(piece.data(), bytes.Data() + at, std::size_t(got)) != 0)
            return false;
        at += got;
    }
    return true;
}

std::optional<KeptKey> takeKeptKey(const QString& path, const FileOps::InputFile& file, const char* key)
{
    ParsedStore& parsed = parsedStore();
    const std::scoped_lock lock(parsed.mutex);
    if (!parsed.kept || parsed.kept->key != key || parsed.kept->path != path || !holdsBytes(file, parsed.kept->bytes))
        return std::nullopt;
    std::optional<KeptKey> kept = std::move(parsed.kept);
    parsed.kept.reset();
    return kept;
}

// Replaces what was kept: `kept` when it holds a key, else nothing.
void keepKey(std::optional<KeptKey> kept)
{
    ParsedStore& parsed = parsedStore();
    const std::scoped_lock lock(parsed.mutex);
    parsed.kept = std::move(kept);
}

// The last entry named `key` (a later entry replaces an earlier one, as in
// the dictionary).
const WrittenEntry* findEntry(const std::vector<WrittenEntry>& entries, const char* key)
{
    const WrittenEntry* found = nullptr;
    for (const WrittenEntry& entry : entries) {
        if (entry.key == QLatin1String(key))
            found = &entry;
    }
    return found;
}

IDXRESULT decodeInto(const WrittenEntry& entry, CIDXBuffer& buffer)
{
    if (entry.bytes == 0 || !buffer.MakeBuffer(static_cast<std::uint64_t>(entry.bytes)))
        return kIDXNoMemory;
    DecodeWrittenEntry(entry, buffer.Data());
    return kIDXNoErr;
}

IDXRESULT copyInto(const QVariant& value, CIDXBuffer& buffer)
{
    if (value.typeId() != QMetaType::QByteArray)
        return kIDXUnreadable;
    const QByteArray data = value.toByteArray();
    if (data.isEmpty() || !buffer.MakeBuffer(static_cast<std::uint64_t>(data.size())))
        return kIDXNoMemory;
    std::memcpy(buffer.Data(), data.constData(), static_cast<std::size_t>(data.size()));
    return kIDXNoErr;
}

} // namespace

IDXRESULT ReadKeyData(const QString& path, const char* key, CIDXBuffer& buffer)
{
    if (!IsFileExistAPI(QFile::encodeName(path).constData()))
        return kIDXUnreadable;
    const FileOps::InputFile file(path, FileOps::InputFile::Links::Refuse);
    if (std::optional<KeptKey> kept = takeKeptKey(path, file, key))
        return kept->written ? decodeInto(*kept->written, buffer) : copyInto(kept->value, buffer);

    KeptKey next {path, StoreBytes(), QByteArray(OtherKey(key)), std::nullopt, QVariant()};
    if (next.bytes.Read(file, PropertyList::kMaxFileBytes + 1) != kNoErr)
        return kIDXUnreadable;
    const std::optional<qsizetype> size = xmlBytes(next.bytes.Data(), next.bytes.Size());
    if (!size)
        return kIDXUnreadable;
    // A store as this program writes it is read directly, and only the key
    // asked for is decoded; anything else takes the general reader.
    if (const std::optional<std::vector<WrittenEntry>> entries = ScanWrittenForm(next.bytes.Data(), *size)) {
        const WrittenEntry* wanted = findEntry(*entries, key);
        const IDXRESULT result = wanted ? decodeInto(*wanted, buffer) : kIDXUnreadable;
        const WrittenEntry* other = next.key.isEmpty() ? nullptr : findEntry(*entries, next.key.constData());
        if (other)
            next.written = *other;
        keepKey(other ? std::optional<KeptKey>(std::move(next)) : std::nullopt);
        return result;
    }
    const std::optional<QVariantMap> store = parseGeneralForm(next.bytes.Data(), *size);
    if (!store)
        return kIDXUnreadable;
    const QVariant value = store->value(QLatin1String(key));
    const bool keep = !next.key.isEmpty() && store->contains(QLatin1String(next.key));
    if (keep)
        next.value = store->value(QLatin1String(next.key));
    keepKey(keep ? std::optional<KeptKey>(std::move(next)) : std::nullopt);
    return copyInto(value, buffer);
}

} // namespace IndexStore
