/*
 * Keeps a dated record of file paths per type of use, in memory as nested maps and on disk as a
 * property list. Both loading and adding pass the stored data through cleanContainer, which drops
 * entries of the wrong shape. A change is made inside the update callback of StoredPlist, on the
 * content handed to it, and the copy in memory follows only after the write has succeeded.
 */
#include "HistoryManager.h"

#include "Clock.h"
#include "PlatformPaths.h"
#include "SetteryLog_p.h"
#include "SharedSlot.h"
#include "StoredPlist_p.h"

#include <QDate>
#include <QDateTime>

namespace {

QString checkRoot(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap ? QString() : QStringLiteral("top value is not a dictionary");
}

bool isDayKey(const QString& key)
{
    return key.size() == 10 && QDate::fromString(key, historyDateFormat).isValid();
}

// date key -> { path: entry date }, keeping only well-formed entries.
QVariantMap cleanDates(const QVariant& value, const QString& where)
{
    QVariantMap clean;
    const QVariantMap dates = value.toMap();
    for (auto date = dates.cbegin(); date != dates.cend(); ++date) {
        if (!isDayKey(date.key()) || date.value().typeId() != QMetaType::QVariantMap) {
            qCWarning(lcSettery) << "history" << where << "entry" << date.key() << "left out";
            continue;
        }
        QVariantMap files;
        const QVariantMap stored = date.value().toMap();
        for (auto file = stored.cbegin(); file != stored.cend(); ++file) {
            if (!file.key().isEmpty() && file.value().typeId() == QMetaType::QString)
                files.insert(file.key(), file.value());
        }
        // A day left without entries is dropped, so a day key in the result has at least one file.
        if (!files.isEmpty())
            clean.insert(date.key(), files);
    }
    return clean;
}

QVariantMap cleanContainer(const QVariantMap& stored)
{
    QVariantMap clean;
    for (auto type = stored.cbegin(); type != stored.cend(); ++type) {
        if (type.value().typeId() != QMetaType::QVariantMap)
            continue;
        // The read type has a source level between type and day, so its days are cleaned one level
        // deeper. Type names are not compared with a list: an unfamiliar type is kept if its value
        // is a dictionary.
        if (type.key() != readHistoryKey) {
            clean.insert(type.key(), cleanDates(type.value(), type.key()));
            continue;
        }
        QVariantMap sources;
        const QVariantMap storedSources = type.value().toMap();
        for (auto source = storedSources.cbegin(); source != storedSources.cend(); ++source) {
            if (source.value().typeId() == QMetaType::QVariantMap)
                sources.insert(source.key(), cleanDates(source.value(), source.key()));
        }
        clean.insert(type.key(), sources);
    }
    return clean;
}

constinit SharedSlot<HistoryManager> sharedHistoryManagerSlot;

} // namespace

HistoryManager& HistoryManager::historyManager()
{
    return sharedHistoryManagerSlot.get();
}

void HistoryManager::setSharedForTest(std::unique_ptr<HistoryManager> manager)
{
    sharedHistoryManagerSlot.set(std::move(manager));
}

HistoryManager::HistoryManager()
    : file(std::make_unique<StoredPlist>(PlatformPaths::dataDir() + QStringLiteral("/History.plist"), checkRoot))
{
}

HistoryManager::~HistoryManager() = default;

bool HistoryManager::loadHistory()
{
    QVariant value;
    file->read(&value);
    // A value that is no dictionary, or was left unset, becomes an empty container; the return
    // value reports a refusal alone.
    container = cleanContainer(value.toMap());
    return !file->takeRefusal();
}

QStringList HistoryManager::typeOrder() const
{
    return {readHistoryKey, mailHistoryKey, sendAppHistoryKey, deleteHistoryKey};
}

QStringList HistoryManager::sourceOrder() const
{
    return {scanHistoryKey, memcardHistoryKey};
}

bool HistoryManager::addItem(const QString& path, const QString& type, const QString& source)
{
    // The entry is dated in local time, so the day key changes at the user's midnight.
    return add(path, type, source, Clock::current().now().toLocalTime().toString(historyEntryDateFormat));
}

bool HistoryManager::addItem(const QString& path, const QString& type, const QString& source,
                             const QString& customDate)
{
    if (!QDateTime::fromString(customDate, historyEntryDateFormat).isValid()) {
        qCWarning(lcSettery) << "history entry date" << customDate << "is not a date";
        return false;
    }
    return add(path, type, source, customDate);
}

bool HistoryManager::add(const QString& path, const QString& type, const QString& source, const QString& entryDate)
{
    const bool isRead = type == readHistoryKey;
    if (path.isEmpty() || type.isEmpty() || (isRead && source.isEmpty()))
        return false;
    // The entry format starts with the ten characters of the day format, so this cut gives the day
    // key.
    const QString day = entryDate.left(10);
    QVariantMap updated;
    const bool written = file->update([&](QVariant& value) {
        // Starts from the file's content instead of container, so entries written by another
        // instance survive.
        updated = cleanContainer(value.toMap());
        QVariantMap typeEntry = updated.value(type).toMap();
        QVariantMap dates = isRead ? typeEntry.value(source).toMap() : typeEntry;
        QVariantMap files = dates.value(day).toMap();
        // Adding a path again on the same day replaces its time; on another day it makes a second
        // entry.
        files.insert(path, entryDate);
        dates.insert(day, files);
        // The maps taken out above are copies, so each level has to be put back into the one above
        // it, innermost first.
        if (isRead)
            typeEntry.insert(source, dates);
        else
            typeEntry = dates;
        updated.insert(type, typeEntry);
        value = updated;
        return true;
    });
    if (written)
        container = updated;
    return written;
}

bool HistoryManager::clearHistory()
{
    const bool written = file->update([](QVariant& value) {
        // An empty dictionary is written, since checkRoot refuses a top value of another type.
        value = QVariantMap();
        return true;
    });
    if (written)
        container.clear();
    return written;
}
