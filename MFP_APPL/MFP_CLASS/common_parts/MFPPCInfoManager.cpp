/*
 * Counts named events in a property list in the cache folder and turns the list into one line of
 * XML for the survey sink. The static calls forward to the shared object. The file, not the list
 * in memory, is what holds: counting reloads it under a lock, changes one entry and writes it
 * back, and the report reloads it before building its text.
 */
#include "MFPPCInfoManager.h"

#include "SharedSlot.h"
#include "SurveySink.h"

#include "Bundle.h"
#include "Clock.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "PropertyList.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QVariantMap>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcUsage, "tessaro.usage")

namespace {
const QString kIdKey = QStringLiteral("ALMID");
const QString kCountKey = QStringLiteral("ALMCount");
const QString kFirstTime = QStringLiteral("FirstTime");
const QString kVersion = QStringLiteral("Version");
const QString kRootElement = QStringLiteral("Application");
constexpr qint64 kMaxFileBytes = 1024 * 1024;

constinit SharedSlot<MFPPCInfoManager> sharedMFPPCInfoManagerSlot;

QVariantMap entry(const QString& name, const QVariant& count)
{
    return { { kIdKey, name }, { kCountKey, count } };
}

QVariantList headerEntries()
{
    // Starts a new list when none can be read. The version gets a fourth or further part, so "2.1"
    // is stored as "2.1.0".
    return {
        entry(kFirstTime, Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"))),
        entry(kVersion, Bundle::mainBundle().version() + QStringLiteral(".0")),
    };
}

// The entries of a stored list; anything that is not a named entry is dropped.
std::optional<QVariantList> readEntries(const QString& path)
{
    // Gives nullopt when the file cannot be read or is not a list, which makes the caller start
    // afresh. A list without a named entry gives an empty list instead, and then no header entries
    // are added.
    QByteArray data;
    if (FileOps::readFile(path, &data, kMaxFileBytes, FileOps::Trust::OwnedPrivate) != kNoErr)
        return std::nullopt;
    QString error;
    const auto value = PropertyList::fromXml(data, &error);
    if (!value || value->typeId() != QMetaType::QVariantList) {
        qCWarning(lcUsage) << path << "is not a list of counts" << error;
        return std::nullopt;
    }
    QVariantList entries;
    for (const QVariant& item : value->toList()) {
        // An item that is not a map converts to an empty one, has no name and so falls out below.
        const QVariantMap map = item.toMap();
        if (map.value(kIdKey).typeId() == QMetaType::QString)
            entries.append(map);
    }
    return entries;
}

bool isCount(const QVariant& value)
{
    // Whole numbers only; a text that looks like a number is not a count.
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}
} // namespace

MFPPCInfoManager& MFPPCInfoManager::sharedMFPPCInfoManager()
{
    return sharedMFPPCInfoManagerSlot.get();
}

void MFPPCInfoManager::setSharedForTest(std::unique_ptr<MFPPCInfoManager> manager)
{
    sharedMFPPCInfoManagerSlot.set(std::move(manager));
}

void MFPPCInfoManager::cuntUPPCInfo(const QString& name, std::int32_t count)
{
    sharedMFPPCInfoManager().cuntUpPCInfo(name, count);
}

void MFPPCInfoManager::setCountStop_class(bool stop)
{
    sharedMFPPCInfoManager().setCountStop(stop);
}

int MFPPCInfoManager::endPCInfoProcess()
{
    return sharedMFPPCInfoManager().creatALMFile();
}

MFPPCInfoManager::MFPPCInfoManager()
{
    loadCountFile();
}

QString MFPPCInfoManager::countPath() const
{
    return PlatformPaths::cacheDir() + QLatin1Char('/') + Bundle::mainBundle().bundleIdentifier()
        + QStringLiteral(".plist");
}

void MFPPCInfoManager::loadCountFile()
{
    const auto entries = readEntries(countPath());
    // Replaces the list in memory, so a change that was not written to the file is lost here.
    mPCInfoList = entries ? *entries : headerEntries();
}

bool MFPPCInfoManager::writeCountFile()
{
    QString error;
    if (!PropertyList::writeFile(countPath(), mPCInfoList, &error)) {
        qCWarning(lcUsage) << error;
        return false;
    }
    return true;
}

void MFPPCInfoManager::cuntUpPCInfo(const QString& name, std::int32_t count)
{
    // Checked before the lock is taken, so a stopped counter never touches the file.
    if (mIsStop || name.isEmpty())
        return;
    // Another instance may count at the same moment: re-read and write under the lock.
    const FileOps::FileLock lock(countPath() + QStringLiteral(".lock"));
    loadCountFile();
    bool found = false;
    for (QVariant& item : mPCInfoList) {
        // This is a copy, so the changed map must be assigned back to the item. Only the first
        // entry with the name is counted.
        QVariantMap map = item.toMap();
        if (map.value(kIdKey).toString() != name)
            continue;
        found = true;
        const QVariant old = map.value(kCountKey);
        if (!isCount(old))
            return; // "FirstTime" and "Version" hold texts, not counts
        // The sum is made in 64 bits and capped afterwards, so adding to a large count cannot
        // wrap. With 7 stored and a count of 3 the entry becomes 10.
        map.insert(kCountKey, std::min(old.toLongLong() + count, kMaxCount));
        item = map;
        break;
    }
    // A new name starts at the given count, not at zero, under the same upper limit.
    if (!found)
        mPCInfoList.append(entry(name, std::min<qint64>(count, kMaxCount)));
    writeCountFile();
}

QString MFPPCInfoManager::creatXMLString(const QString& name)
{
    loadCountFile();
    // Each entry's name becomes an element name, in the order of the stored list.
    QString text = QLatin1Char('<') + kRootElement + QStringLiteral(" NAME=\"Mac") + name + QStringLiteral("\">");
    for (const QVariant& item : std::as_const(mPCInfoList)) {
        const QVariantMap map = item.toMap();
        const QString key = map.value(kIdKey).toString();
        const QVariant count = map.value(kCountKey);
        // The two header texts go out as they are; counts become upper-case hexadecimal of at
        // least four digits. 26 gives "001A", and 70000 gives "11170", since padding does not cut
        // longer values.
        const QString value = key == kFirstTime || key == kVersion
            ? count.toString()
            : QString::number(count.toLongLong(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        text += QLatin1Char('<') + key + QLatin1Char('>') + value + QStringLiteral("</") + key + QLatin1Char('>');
    }
    text += QStringLiteral("</") + kRootElement + QLatin1Char('>');
    return text;
}

int MFPPCInfoManager::creatALMFile()
{
    // Spaces and dots go first, so the two characters cut below are the last of the joined name:
    // "My App 5.1" becomes "MyApp51" and the text says "MacMyApp". The sink still receives the
    // uncut "MyApp51". The cut is limited to the name's length because chopped() must not be asked
    // for more.
    QString shortName = QFileInfo(Bundle::mainBundle().executablePath()).fileName();
    shortName.remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
    // The text names the application without its last two characters, where
    // a version number such as "51" would stand.
    const QString text = creatXMLString(shortName.chopped(std::min<qsizetype>(2, shortName.size())));
    return SurveySink::shared().writeAppInfoWithContents(text, shortName, 0);
}
