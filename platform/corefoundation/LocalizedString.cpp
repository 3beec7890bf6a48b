/*
 * Looks up texts by key in tables that are parsed on first use and then kept for the life of the
 * process. Lookups reach table() under the one mutex in Tables, which also guards the set of
 * misses already logged. LocalizedCount() chooses a key and calls the two other functions, which
 * lock for themselves, so it must not hold the mutex.
 */
#include "LocalizedString.h"

#include "PropertyList.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QVariantMap>

#include <mutex>

Q_LOGGING_CATEGORY(lcStrings, "tessaro.strings")

namespace {
struct Tables {
    std::mutex mutex;
    QHash<QString, QVariantMap> byName;
    QSet<QString> reported;
};

Tables& tables()
{
    static Tables instance;
    return instance;
}

// The caller must hold all.mutex for as long as it uses the returned reference, since inserting
// another table can move the entries of the hash.
const QVariantMap& table(Tables& all, const QString& name)
{
    auto it = all.byName.find(name);
    if (it == all.byName.end()) {
        QVariantMap map;
        QFile file(QStringLiteral(":/strings/%1.plist").arg(name));
        if (file.open(QIODevice::ReadOnly)) {
            QString error;
            const auto value = PropertyList::fromXml(file.readAll(), &error);
            if (value)
                map = value->toMap();
            else
                qCWarning(lcStrings) << "string table" << name << error;
        }
        // A table that is absent or does not parse is stored as an empty map, so it is not tried
        // again.
        it = all.byName.insert(name, map);
    }
    return it.value();
}
} // namespace

QString LocalizedString(const QString& key, const QString& tableName)
{
    Tables& all = tables();
    std::scoped_lock lock(all.mutex);
    const QVariantMap& map = table(all, tableName);
    const auto it = map.constFind(key);
    if (it != map.cend())
        return it.value().toString();
    if (!all.reported.contains(tableName + QLatin1Char('/') + key)) {
        all.reported.insert(tableName + QLatin1Char('/') + key);
        qCWarning(lcStrings) << "no text for" << key << "in table" << tableName;
    }
    return key;
}

bool HasLocalizedString(const QString& key, const QString& tableName)
{
    Tables& all = tables();
    std::scoped_lock lock(all.mutex);
    return table(all, tableName).contains(key);
}

QString LocalizedCount(const QString& key, qint64 count, const QString& tableName)
{
    const QString one = key + QStringLiteral("_ONE");
    // Asking first keeps an absent singular out of the log, which LocalizedString() would report
    // as a missing text.
    const QString text = count == 1 && HasLocalizedString(one, tableName) ? LocalizedString(one, tableName)
                                                                          : LocalizedString(key, tableName);
    return text.arg(count);
}
