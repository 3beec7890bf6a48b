#pragma once

// The paths a scan action's record keeps, in its object-table slots and
// their NUL-terminated copies, as the save files of the controller read and
// write them. Called qualified: other files of the area keep helpers of
// these names to themselves.

#include "ObjectTable.h"
#include "ScanActionInfo.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstring>

namespace ScanActionPaths {

inline QString slotPath(ObjectSlot slot, const char* fallback)
{
    const QUrl url = ObjectTable::shared().value(slot).toUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    return QFile::decodeName(QByteArray(fallback, static_cast<qsizetype>(::strnlen(fallback, kActionPathBytes))));
}

// A record's path: its URL slot and its NUL-terminated copy.
inline void storePath(ObjectSlot& slot, char (&cstr)[kActionPathBytes], const QString& path)
{
    slot = ObjectTable::shared().intern(QUrl::fromLocalFile(path));
    std::memset(cstr, 0, sizeof(cstr));
    const QByteArray native = QFile::encodeName(path);
    if (native.size() < qsizetype(sizeof(cstr)))
        std::memcpy(cstr, native.constData(), static_cast<std::size_t>(native.size()));
}

inline void setFolder(ScanActionInfo& info, const QString& path)
{
    storePath(info.folderURL, info.folderCStr, path);
}

inline bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

inline QString folderText(const QString& folder)
{
    QString text = folder + QLatin1Char('/');
    if (text == QLatin1String("//"))
        text = QStringLiteral("/");
    return text;
}

} // namespace ScanActionPaths
