#pragma once

// What the one-click settings controller's source files share: its log
// category, the text of a key and the paths its records keep in the object
// table and in their fixed C strings.

#include "LocalizedString.h"
#include "ObjectTable.h"
#include "PreferenceManager.h"
#include "ScanActionInfo.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcOneClickSettings)

namespace OneClickSettingsPrivate {

inline QString text(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

inline QString slotPath(ObjectSlot slot)
{
    const QUrl url = ObjectTable::shared().value(slot).toUrl();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

inline void storePath(ObjectSlot& slot, char (&cstr)[kActionPathBytes], const QString& path)
{
    slot = path.isEmpty() ? ObjectSlot {} : ObjectTable::shared().intern(QUrl::fromLocalFile(path));
    std::memset(cstr, 0, sizeof(cstr));
    const QByteArray native = QFile::encodeName(path);
    if (!path.isEmpty() && native.size() < qsizetype(sizeof(cstr)))
        std::memcpy(cstr, native.constData(), std::size_t(native.size()));
}

inline PreferenceManager& preferences()
{
    return PreferenceManager::sharedManager();
}

} // namespace OneClickSettingsPrivate
