/*
 * Packs picture items and registry ids into byte payloads, reads them back, and puts these and
 * plain file lists into QMimeData. A private payload is the process token followed by a
 * little-endian body. Encoders build the body and wrap it; decoders strip the token first, then
 * read the body through Reader in the order it was written and give nullopt at the first mismatch.
 * File lists carry no token.
 */
#include "Pasteboard.h"

#include <QMimeData>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrl>
#include <QtEndian>

namespace {

// Must stay a multiple of 4: processToken fills it as 32-bit words, 16 / 4 = 4 of them.
constexpr qsizetype kTokenBytes = 16;

// Payload body of the picture files, all integers little-endian:
//   u32 count, then per item: i64 number, u32 flags, u32 path bytes, path (UTF-8).
constexpr qsizetype kItemHeaderBytes = 8 + 4 + 4;

template <typename T>
void append(QByteArray& out, T value)
{
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), qsizetype(sizeof(T)));
}

// Reads values front to back and refuses to run past the end.
class Reader {
public:
    // Holds a view, not a copy: the bytes must outlive the reader and the views take() hands out.
    explicit Reader(QByteArrayView bytes) : bytes(bytes) {}

    template <typename T>
    bool read(T* value)
    {
        if (bytes.size() - at < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(bytes.data() + at);
        at += qsizetype(sizeof(T));
        return true;
    }
    bool take(qsizetype count, QByteArrayView* out)
    {
        // Compares with what is left instead of adding to `at`, so a huge count cannot overflow.
        if (count < 0 || bytes.size() - at < count)
            return false;
        *out = bytes.sliced(at, count);
        at += count;
        return true;
    }
    qsizetype left() const { return bytes.size() - at; }

private:
    QByteArrayView bytes;
    // Stays between 0 and bytes.size(); a refused read leaves it unmoved.
    qsizetype at = 0;
};

} // namespace

namespace Pasteboard {

QByteArray processToken()
{
    // The initializer of a local static runs once even when threads arrive together, so all of
    // them see the same token.
    static const QByteArray token = [] {
        QByteArray bytes(kTokenBytes, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kTokenBytes / 4);
        return bytes;
    }();
    return token;
}

QByteArray wrapPrivate(const QByteArray& body)
{
    return processToken() + body;
}

std::optional<QByteArray> unwrapPrivate(const QByteArray& data)
{
    if (data.size() < kTokenBytes || data.first(kTokenBytes) != processToken())
        return std::nullopt;
    return data.sliced(kTokenBytes);
}

QByteArray encodeImageFiles(const QList<ImageFileItem>& items)
{
    QByteArray body;
    // One item with path "/a" takes 4 + 16 + 2 = 22 bytes, 38 with the token.
    append<quint32>(body, quint32(items.size()));
    for (const ImageFileItem& item : items) {
        const QByteArray path = item.path.toUtf8();
        append<qint64>(body, item.number);
        append<quint32>(body, item.flags);
        append<quint32>(body, quint32(path.size()));
        body.append(path);
    }
    return wrapPrivate(body);
}

std::optional<QList<ImageFileItem>> decodeImageFiles(const QByteArray& data)
{
    const std::optional<QByteArray> body = unwrapPrivate(data);
    if (!body)
        return std::nullopt;
    Reader reader(*body);
    quint32 count = 0;
    // An item needs at least its 16-byte header, so 40 bytes left allow a count of 2 at most. This
    // keeps reserve() below from following a count the data cannot hold.
    if (!reader.read(&count) || count > quint32(kMaxImageFileItems)
        || qsizetype(count) > reader.left() / kItemHeaderBytes)
        return std::nullopt;
    QList<ImageFileItem> items;
    items.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        ImageFileItem item;
        quint32 pathBytes = 0;
        QByteArrayView path;
        if (!reader.read(&item.number) || !reader.read(&item.flags) || !reader.read(&pathBytes)
            || pathBytes > quint32(kMaxPathBytes) || !reader.take(qsizetype(pathBytes), &path))
            return std::nullopt;
        // Stateless makes a sequence cut off at the end of the path an error; otherwise the
        // decoder would wait for more bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        item.path = utf8.decode(path);
        // A NUL is valid UTF-8 but would cut the path short as a C string.
        if (utf8.hasError() || item.path.contains(QChar(0)))
            return std::nullopt;
        items.append(std::move(item));
    }
    if (reader.left() != 0)
        return std::nullopt;
    return items;
}

std::optional<QList<ImageFileItem>> imageFiles(const QMimeData& data)
{
    const QString type = QString::fromLatin1(kMFPImageFilePasteboardType);
    if (!data.hasFormat(type))
        return std::nullopt;
    return decodeImageFiles(data.data(type));
}

void setImageFiles(QMimeData& data, const QList<ImageFileItem>& items)
{
    data.setData(QString::fromLatin1(kMFPImageFilePasteboardType), encodeImageFiles(items));
}

QByteArray encodeRegistryIds(const QList<quint64>& ids)
{
    // u32 count, then one u64 per id, little-endian.
    QByteArray body;
    body.reserve(4 + ids.size() * 8);
    append<quint32>(body, quint32(ids.size()));
    for (quint64 id : ids)
        append<quint64>(body, id);
    return wrapPrivate(body);
}

std::optional<QList<quint64>> decodeRegistryIds(const QByteArray& data)
{
    const std::optional<QByteArray> body = unwrapPrivate(data);
    if (!body)
        return std::nullopt;
    Reader reader(*body);
    quint32 count = 0;
    // The length must match exactly: 3 ids need 24 bytes after the count. The reads in the loop
    // therefore cannot fail and go unchecked.
    if (!reader.read(&count) || count > quint32(kMaxRegistryIds) || reader.left() != qsizetype(count) * 8)
        return std::nullopt;
    QList<quint64> ids;
    ids.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        quint64 id = 0;
        reader.read(&id);
        ids.append(id);
    }
    return ids;
}

std::optional<QList<quint64>> wdcImageFiles(const QMimeData& data)
{
    const QString type = QString::fromLatin1(kWDCImageFilePasteboardType);
    if (!data.hasFormat(type))
        return std::nullopt;
    return decodeRegistryIds(data.data(type));
}

void setWdcImageFiles(QMimeData& data, const QList<quint64>& ids)
{
    data.setData(QString::fromLatin1(kWDCImageFilePasteboardType), encodeRegistryIds(ids));
}

void setFiles(QMimeData& data, const QStringList& paths)
{
    QList<QUrl> urls;
    QByteArray copied("copy");
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        copied += '\n' + url.toEncoded();
    }
    data.setUrls(urls);
    data.setData(QString::fromLatin1(kCopiedFilesPasteboardType), copied);
}

QStringList files(const QMimeData& data)
{
    QList<QUrl> urls;
    // The URL list wins when both forms are there, so files offered by setFiles are not listed
    // twice.
    if (data.hasUrls()) {
        urls = data.urls();
    } else if (data.hasFormat(QString::fromLatin1(kCopiedFilesPasteboardType))) {
        const QList<QByteArray> lines = data.data(QString::fromLatin1(kCopiedFilesPasteboardType)).split('\n');
        // The first line says "copy" or "cut"; a paste copies either way.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // trimmed() also takes off a carriage return; blank lines are dropped.
            if (!lines[i].trimmed().isEmpty())
                urls.append(QUrl::fromEncoded(lines[i].trimmed()));
        }
    }
    QStringList paths;
    for (const QUrl& url : urls) {
        // A web address fails isLocalFile() and is skipped without refusing the rest.
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace Pasteboard
