#pragma once

// Clipboard and drag data. The application's own types carry a random token
// drawn once per process, then plain values (record numbers, paths as UTF-8,
// ids), never addresses: a receiver takes such a payload only when the token
// is its own process's, so data another program puts on the clipboard or on
// a drag cannot pose as ours. Files go out and come in as text/uri-list, the
// form file managers and other applications exchange. Main thread only,
// except the codec functions, which any thread may call.

#include "PasteboardTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QMimeData;

// Files, for everyone.
inline constexpr char kFileURLsPasteboardType[] = "text/uri-list";
// Files copied for a file manager's Paste ("copy" and the URLs, one a line).
inline constexpr char kCopiedFilesPasteboardType[] = "x-special/gnome-copied-files";

namespace Pasteboard {

// Sixteen random bytes, the same for the whole life of the process.
QByteArray processToken();
// The token followed by `body`.
QByteArray wrapPrivate(const QByteArray& body);
// `data` without its token when the token is ours; nullopt otherwise.
std::optional<QByteArray> unwrapPrivate(const QByteArray& data);

// One picture of a kMFPImageFilePasteboardType payload.
struct ImageFileItem {
    qint64 number = 0; // record number in the list it was dragged from
    QString path;
    std::uint32_t flags = 0; // kImageFile... bits

    bool operator==(const ImageFileItem&) const = default;
};
inline constexpr std::uint32_t kImageFileChecked = 0x1;
inline constexpr std::uint32_t kImageFileSelected = 0x2;

// Bounds a payload must keep to be read.
inline constexpr qsizetype kMaxImageFileItems = 100000;
inline constexpr qsizetype kMaxPathBytes = 4096;

// The whole payload, token first.
QByteArray encodeImageFiles(const QList<ImageFileItem>& items);
// The items of a payload. Refused (nullopt): a foreign or missing token, a
// count or path length beyond the bounds, a path that is not valid UTF-8,
// missing or trailing bytes.
std::optional<QList<ImageFileItem>> decodeImageFiles(const QByteArray& data);
// The items of `data`'s kMFPImageFilePasteboardType entry; nullopt when it
// has none or the payload is refused.
std::optional<QList<ImageFileItem>> imageFiles(const QMimeData& data);
void setImageFiles(QMimeData& data, const QList<ImageFileItem>& items);

// Ids of a process-local registry (the page editor's items and pages), in
// the order given. A payload carries at most kMaxRegistryIds of them.
inline constexpr qsizetype kMaxRegistryIds = 100000;
// The whole kWDCImageFilePasteboardType payload, token first.
QByteArray encodeRegistryIds(const QList<quint64>& ids);
// The ids of a payload. Refused (nullopt): a foreign or missing token, a
// count beyond the bound, missing or trailing bytes.
std::optional<QList<quint64>> decodeRegistryIds(const QByteArray& data);
// The ids of `data`'s kWDCImageFilePasteboardType entry; nullopt when it has
// none or the payload is refused.
std::optional<QList<quint64>> wdcImageFiles(const QMimeData& data);
void setWdcImageFiles(QMimeData& data, const QList<quint64>& ids);

// Offers `paths` as files: text/uri-list, and the copied-files form that
// file managers paste from.
void setFiles(QMimeData& data, const QStringList& paths);
// The local files `data` names, in order: text/uri-list, else the
// copied-files form. URLs that name no local file are left out.
QStringList files(const QMimeData& data);

} // namespace Pasteboard
