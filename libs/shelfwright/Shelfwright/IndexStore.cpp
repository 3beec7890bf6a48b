#include "IndexStore_p.h"

#include "CIndexData_p.h"
#include "IndexCode_p.h"
#include "IndexStoreXml_p.h"
#include "ShelfwrightInterface_p.h"

#include "FileOps.h"
#include "LargeBlock.h"
#include "PropertyList.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace IndexStore {

namespace {

// The store lock this thread holds between IDXLockIndexFile and
// IDXUnlockIndexFile, and the store it is for.
struct HeldLock {
    QString storePath;
    std::unique_ptr<FileOps::FileLock> lock;
};
thread_local HeldLock heldLock;

QString fromNative(const char* path)
{
    return QFile::decodeName(QByteArray(path));
}

std::uint8_t parseAttribute(const char* text)
{
    // strtol saturates where atoi would overflow; the byte is the low 8 bits.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

// The three fields of the next line, or false at the end of the text.
bool nextEntry(CIDXBuffer& buffer, char*& first, char*& second, char*& last)
{
    first = buffer.GetToken(",");
    second = first ? buffer.GetToken(",") : nullptr;
    last = second ? buffer.GetToken("\n") : nullptr;
    return last != nullptr;
}

// One line of a text, handed to `put` field by field: false once `put`
// refuses.
template <typename Put>
bool putLine(Put& put, const CIDXString& first, std::uint8_t attribute, const CIDXString& last)
{
    char digits[3];
    const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, attribute).ptr;
    return put(first.Text(), std::strlen(first.Text())) && put(",", 1)
        && put(digits, std::size_t(digitsEnd - digits)) && put(",", 1) && put(last.Text(), std::strlen(last.Text()))
        && put("\n", 1);
}

bool storeLine(CIDXBuffer& buffer, const CIDXString& first, std::uint8_t attribute, const CIDXString& last)
{
    auto put = [&buffer](const char* bytes, std::size_t size) {
        return buffer.StoreBuffer(bytes, static_cast<std::int32_t>(size), 1) != 0;
    };
    return putLine(put, first, attribute, last);
}

// The image text's lines from `root` on, in the walk's order; the caller
// holds the region.
template <typename Put>
bool putImageLines(CIndexData& data, CIDXString& root, Put& put)
{
    IDXSearch walk;
    for (const CIDXNode* node = data.GetFirstNode(&walk, root, nullptr, 1); node; node = data.GetNextNode(&walk, 1)) {
        if (!putLine(put, node->cell[CIndexData::kIndexTree]->info->path, node->info->attribute, node->info->path))
            return false;
    }
    return true;
}

// The length of the image text's lines from `root` on.
std::uint64_t imageLineBytes(CIndexData& data, CIDXString& root)
{
    std::uint64_t bytes = 0;
    auto count = [&bytes](const char*, std::size_t size) {
        bytes += size;
        return true;
    };
    putImageLines(data, root, count);
    return bytes;
}

// The version line of a new text, and the path of the roots to walk from.
bool startText(CIDXBuffer& buffer, CIDXString& root)
{
    return buffer.StoreBuffer(kVersion2) && buffer.StoreBuffer("\n") && root.CopyString(".") >= 0;
}

} // namespace

namespace {

// One key's new text put into the store under the store's lock, beside the
// other keys as the file holds them. The XML goes to a new file while the
// text is made, in pieces, and that file replaces the store at the end: a
// store of megabytes is never built whole in memory. Each step reports its
// own failure.
class KeyUpdate {
public:
    KeyUpdate(const QString& path, const char* key) : path(path), key(QLatin1String(key)) {}

    // The lock and the other keys: 0 or 1.
    IDXRESULT Open()
    {
        // Both instances read, change and replace the same file: one at a
        // time. A lock this thread already holds for the store is used as
        // it is.
        if (!heldLock.lock || heldLock.storePath != path)
            ownLock.emplace(LockFilePath(path));
        if (ownLock && !ownLock->isLocked()) {
            qCWarning(lcIndex) << "cannot lock the index store" << path;
            return kIDXFailed;
        }
        if (IsFileExistAPI(QFile::encodeName(path).constData())) {
            QByteArray bytes;
            std::optional<QVariantMap> existing;
            if (FileOps::readFile(path, &bytes, PropertyList::kMaxFileBytes + 1) == 0)
                existing = ParseStore(bytes);
            if (!existing) {
                qCWarning(lcIndex) << "the index store" << path << "cannot be read; it is left as it is";
                return kIDXFailed;
            }
            store = std::move(*existing);
        }
        return kIDXNoErr;
    }

    // Another key's whole text (the NUL behind it not counted), written in
    // the same replacement; after Open.
    void Put(const char* otherKey, const char* bytes, std::size_t size)
    {
        QByteArray value(bytes, qsizetype(size));
        value.append('\0');
        store.insert(QLatin1String(otherKey), value);
    }

    // The XML up to a text of `textBytes` bytes (the NUL behind it not
    // counted): 0 or 1.
    IDXRESULT Begin(std::uint64_t textBytes)
    {
        // Its place in key order.
        store.insert(key, QVariant());
        for (auto it = store.cbegin(); it != store.cend() && streamed; ++it)
            streamed = it.key() == key || it.value().typeId() == QMetaType::QByteArray;
        // Other values go to the general writer with the whole text.
        if (!streamed)
            return kIDXNoErr;
        // A store the reader would refuse (too large) is not made.
        qint64 size = StoreXmlWriter::FrameBytes(false);
        for (auto it = store.cbegin(); it != store.cend(); ++it) {
            const std::uint64_t data = it.key() == key ? textBytes + 1 : std::uint64_t(it.value().toByteArray().size());
            size += data > std::uint64_t(PropertyList::kMaxFileBytes) ? PropertyList::kMaxFileBytes + 1
                                                                    : StoreXmlWriter::EntryBytes(it.key(), qint64(data));
        }
        if (size > PropertyList::kMaxFileBytes) {
            qCWarning(lcIndex) << "the index store is not written: larger than" << PropertyList::kMaxFileBytes << "bytes";
            return kIDXFailed;
        }
        file.emplace(path, 0600);
        xml.emplace([this](const char* bytes, qsizetype size) { return file->write(bytes, size); });
        xml->Begin(false);
        for (next = store.cbegin(); next.key() != key; ++next)
            PutValue(next);
        xml->BeginData(key);
        return Failed() ? kIDXFailed : kIDXNoErr;
    }

    // Bytes of the text; false once the file cannot take them.
    bool Append(const char* bytes, std::size_t size)
    {
        if (!streamed) {
            gathered.append(bytes, qsizetype(size));
            return true;
        }
        return xml->Data(bytes, qsizetype(size));
    }

    // The rest of the store, and the new file in its place: 0 or 1.
    IDXRESULT Commit()
    {
        const char nul = 0;
        if (!streamed)
            return CommitWhole();
        bool ok = xml->Data(&nul, 1) && xml->EndData();
        for (++next; ok && next != store.cend(); ++next)
            ok = PutValue(next);
        ok = ok && xml->End() && file->write(&nul, 1);
        if (!ok || file->commit() != kNoErr) {
            qCWarning(lcIndex) << "the index store" << path << "cannot be written";
            return kIDXFailed;
        }
        return kIDXNoErr;
    }

private:
    bool PutValue(QVariantMap::const_iterator it)
    {
        const QByteArray value = it.value().toByteArray();
        return xml->BeginData(it.key()) && xml->Data(value.constData(), value.size()) && xml->EndData();
    }

    bool Failed()
    {
        if (file->status() == kNoErr)
            return false;
        qCWarning(lcIndex) << "the index store" << path << "cannot be written";
        return true;
    }

    IDXRESULT CommitWhole()
    {
        gathered.append('\0');
        store.insert(key, gathered);
        QString error;
        std::optional<QByteArray> whole = StoreXml(store, &error);
        if (!whole) {
            qCWarning(lcIndex) << "the index store is not written:" << error;
            return kIDXFailed;
        }
        whole->append('\0');
        if (FileOps::writeAtomically(path, *whole, 0600) != 0) {
            qCWarning(lcIndex) << "the index store" << path << "cannot be written";
            return kIDXFailed;
        }
        return kIDXNoErr;
    }

    const QString path;
    const QString key;
    std::optional<FileOps::FileLock> ownLock;
    QVariantMap store;
    bool streamed = true;
    QByteArray gathered;
    std::optional<FileOps::AtomicWriter> file;
    std::optional<StoreXmlWriter> xml;
    // The store's key after which the text is written.
    QVariantMap::const_iterator next;
};

} // namespace

IDXRESULT WriteKeyData(const QString& path, const char* key, const CIDXBuffer& buffer)
{
    if (!buffer.Data() || buffer.Used() == 0)
        return kIDXFailed;
    KeyUpdate update(path, key);
    if (const IDXRESULT result = update.Open())
        return result;
    if (const IDXRESULT result = update.Begin(buffer.Used()))
        return result;
    update.Append(buffer.Data(), std::size_t(buffer.Used()));
    return update.Commit();
}

IDXRESULT WriteImageText(CIndexData& data, const QString& path, const CIDXBuffer* indexText)
{
    CIDXString root;
    CIDXString from;
    if (root.CopyString(".") < 0 || from.CopyString(".") < 0)
        return kIDXNoMemory;
    if (indexText && (!indexText->Data() || indexText->Used() == 0))
        return kIDXFailed;
    KeyUpdate update(path, kImageKey);
    if (const IDXRESULT result = update.Open())
        return result;
    if (indexText)
        update.Put(kIndexKey, indexText->Data(), std::size_t(indexText->Used()));
    {
        // The text is written as it is made, so the index may not change
        // between measuring it and writing it; the file's sync comes after.
        const CriticalSection region(data.Region());
        if (const IDXRESULT result = update.Begin(sizeof kVersion2 + imageLineBytes(data, from)))
            return result;
        auto put = [&update](const char* bytes, std::size_t size) { return update.Append(bytes, size); };
        // A failed write stops the lines; Commit reports it.
        if (put(kVersion2, sizeof kVersion2 - 1) && put("\n", 1))
            putImageLines(data, root, put);
    }
    return update.Commit();
}

std::int32_t ReadFileVersion(const CIDXBuffer& buffer)
{
    constexpr std::size_t kTagBytes = sizeof kVersion2 - 1;
    if (!buffer.Data() || buffer.Used() < kTagBytes)
        return -1;
    if (std::memcmp(buffer.Data(), kVersion1, kTagBytes) == 0)
        return 0;
    if (std::memcmp(buffer.Data(), kVersion2, kTagBytes) == 0)
        return 1;
    return -1;
}

IDXRESULT InterpretIndexBufferVer1(CIndexData& data, CIDXBuffer& buffer)
{
    if (!buffer.Data() || !buffer.StartToken("\n"))
        return kIDXNoErr;
    const CriticalSection region(data.Region());
    char* path;
    char* attribute;
    char* name;
    while (nextEntry(buffer, path, attribute, name)) {
        if (!IsStoredIndexPath(path))
            continue;
        CIDXString cellPath;
        CIDXString cellName;
        if (cellPath.CopyString(path) < 0 || cellName.CopyString(name) < 0)
            continue;
        data.AddCell(CIndexData::kIndexTree, cellPath, cellName, parseAttribute(attribute));
    }
    return kIDXBadVersion;
}

IDXRESULT InterpretImageBufferVer1(CIndexData& data, CIDXBuffer& buffer, PresenceCheck presence)
{
    if (!buffer.Data() || !buffer.StartToken("\n"))
        return kIDXNoErr;
    const CriticalSection region(data.Region());
    FolderPresence folders(data.RemovableRoots());
    char* index;
    char* attribute;
    char* image;
    while (nextEntry(buffer, index, attribute, image)) {
        if (!IsStoredIndexPath(index))
            continue;
        // Only a picture that is surely gone loses its line; one that cannot
        // be checked (an unmounted card, no permission) keeps its filing.
        const FilePresence present = presence ? presence(image, data.RemovableRoots()) : folders.Check(image);
        if (present == FilePresence::Gone)
            continue;
        const char* slash = std::strrchr(image, '/');
        if (!slash)
            continue;
        CIDXString imagePath;
        CIDXString indexPath;
        if (imagePath.CopyString(image) < 0 || indexPath.CopyString(index) < 0)
            continue;
        const std::string_view folder(imagePath.Text(), static_cast<std::size_t>(slash - image));
        const std::int32_t added = data.AddNode(std::move(imagePath), indexPath, folder, parseAttribute(attribute));
        if (added == CIndexData::kImageExists)
            data.MoveNode(CIndexData::kIndexTree, imagePath, indexPath, 3);
    }
    return kIDXBadVersion;
}

IDXRESULT GetIndexBuffer(CIndexData& data, CIDXBuffer& buffer)
{
    CIDXString root;
    if (!startText(buffer, root))
        return kIDXNoMemory;
    const CriticalSection region(data.Region());
    IDXSearch walk;
    data.GetFirstCell(&walk, CIndexData::kIndexTree, root, 1);
    for (const CIDXCell* cell = data.GetNextCell(&walk, 1); cell; cell = data.GetNextCell(&walk, 1)) {
        // Presets and the roots (attribute exactly 7) are made at set-up.
        if (cell->info->attribute == 7)
            continue;
        if (!storeLine(buffer, cell->info->path, cell->info->attribute, cell->info->name))
            return kIDXNoMemory;
    }
    return kIDXNoErr;
}

IDXRESULT GetImageBuffer(CIndexData& data, CIDXBuffer& buffer)
{
    CIDXString root;
    CIDXString from;
    if (!startText(buffer, root) || from.CopyString(root.Text()) < 0)
        return kIDXNoMemory;
    const CriticalSection region(data.Region());
    // The whole text's room at once: a block grown line by line would be
    // reallocated at every line of a large index.
    if (!buffer.AllocBuffer(buffer.Used() + imageLineBytes(data, from) + 1))
        return kIDXNoMemory;
    auto put = [&buffer](const char* bytes, std::size_t size) {
        return buffer.StoreBuffer(bytes, static_cast<std::int32_t>(size), 1) != 0;
    };
    return putImageLines(data, root, put) ? kIDXNoErr : kIDXNoMemory;
}

} // namespace IndexStore

namespace {

using namespace IndexStore;

enum class Source { Loaded, Imported };

// The path a loader or importer reads, or a failure code.
IDXRESULT storePath(IDXSTR slot, const char* defaultName, Source source, QString* path)
{
    CIDXString name;
    if (!slot) {
        if (source == Source::Imported)
            return kIDXBadArgument;
        name.CopyString(defaultName);
    } else if (!*slot) {
        return kIDXBadArgument;
    } else if (name.CopyString(slot) <= 0) {
        return kIDXNoMemory;
    }
    const QByteArray full = source == Source::Imported
        ? QByteArray(name.Text())
        : QByteArray(ShelfwrightState::filePath().Text()) + QByteArray(name.Text());
    if (full.isEmpty())
        return kIDXFailed;
    *path = fromNative(full.constData());
    return kIDXNoErr;
}

using Interpreter = IDXRESULT (*)(CIndexData&, CIDXBuffer&);

IDXRESULT interpretImages(CIndexData& data, CIDXBuffer& buffer)
{
    return InterpretImageBufferVer1(data, buffer);
}

IDXRESULT loadKey(IDXSTR slot, const char* defaultName, Source source, const char* key, Interpreter interpret)
{
    return guarded<IDXRESULT>(kIDXNoMemory, [&]() -> IDXRESULT {
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        CIndexData* data = ShelfwrightState::database();
        if (!data)
            return kIDXFailed;
        QString path;
        if (const IDXRESULT result = storePath(slot, defaultName, source, &path))
            return result;
        CIDXBuffer buffer;
        if (const IDXRESULT result = ReadKeyData(path, key, buffer))
            return result;
        const std::int32_t version = ReadFileVersion(buffer);
        if (version != 1 && !(source == Source::Imported && version == 0))
            return kIDXBadVersion;
        interpret(*data, buffer);
        return kIDXNoErr;
    });
}

using Writer = IDXRESULT (*)(CIndexData&, const QString&);

IDXRESULT writeIndexText(CIndexData& data, const QString& path)
{
    CIDXBuffer buffer(kWriterGrowthStep);
    if (const IDXRESULT result = GetIndexBuffer(data, buffer))
        return result;
    return WriteKeyData(path, kIndexKey, buffer);
}

IDXRESULT writeBothTexts(CIndexData& data, const QString& path)
{
    CIDXBuffer index(kWriterGrowthStep);
    if (const IDXRESULT result = GetIndexBuffer(data, index))
        return result;
    return WriteImageText(data, path, &index);
}

IDXRESULT writeKey(IDXSTR slot, Writer write)
{
    return guarded<IDXRESULT>(kIDXFailed, [&]() -> IDXRESULT {
        if (!slot || !*slot)
            return kIDXBadArgument;
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        CIndexData* data = ShelfwrightState::database();
        if (!data)
            return kIDXFailed;
        CIDXString name;
        if (name.CopyString(slot) <= 0)
            return kIDXFailed;
        const QByteArray full = QByteArray(ShelfwrightState::filePath().Text()) + QByteArray(name.Text());
        return write(*data, fromNative(full.constData()));
    });
}

} // namespace

extern "C" {

IDXRESULT IDXLoadIndexFile(IDXSTR fileName)
{
    return loadKey(fileName, "index.idx", Source::Loaded, kIndexKey, InterpretIndexBufferVer1);
}

IDXRESULT IDXLoadImageFile(IDXSTR fileName)
{
    return loadKey(fileName, "image.idx", Source::Loaded, kImageKey, interpretImages);
}

IDXRESULT IDXImportIndexFile(IDXSTR fullPath)
{
    return loadKey(fullPath, nullptr, Source::Imported, kIndexKey, InterpretIndexBufferVer1);
}

IDXRESULT IDXImportImageFile(IDXSTR fullPath)
{
    return loadKey(fullPath, nullptr, Source::Imported, kImageKey, interpretImages);
}

IDXRESULT IDXWriteIndexFile(IDXSTR fileName)
{
    return writeKey(fileName, writeIndexText);
}

IDXRESULT IDXWriteImageFile(IDXSTR fileName)
{
    return writeKey(fileName, [](CIndexData& data, const QString& path) { return WriteImageText(data, path); });
}

IDXRESULT IDXWriteStoreFile(IDXSTR fileName)
{
    return writeKey(fileName, writeBothTexts);
}

IDXRESULT IDXLockIndexFile(IDXSTR fileName)
{
    return guarded<IDXRESULT>(kIDXFailed, [&]() -> IDXRESULT {
        if (!fileName || !*fileName)
            return kIDXBadArgument;
        if (heldLock.lock)
            return kIDXBadArgument;
        QString path;
        {
            const std::shared_lock lock(ShelfwrightState::lifecycle());
            CIDXString name;
            if (name.CopyString(fileName) <= 0)
                return kIDXFailed;
            path = QFile::decodeName(QByteArray(ShelfwrightState::filePath().Text()) + QByteArray(name.Text()));
        }
        auto lock = std::make_unique<FileOps::FileLock>(LockFilePath(path));
        if (!lock->isLocked()) {
            qCWarning(lcIndex) << "cannot lock the index store" << path;
            return kIDXFailed;
        }
        heldLock = HeldLock {path, std::move(lock)};
        return kIDXNoErr;
    });
}

IDXRESULT IDXUnlockIndexFile(void)
{
    heldLock = HeldLock {};
    return kIDXNoErr;
}

} // extern "C"
