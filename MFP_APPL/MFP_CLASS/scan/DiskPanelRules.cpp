/*
 * Backs the computer panel's sort menu, grid grouping and jump navigation with functions that hold
 * no state. For a date jump, a tree choice passes through dateTreeGrouping and dateJumpTarget, and
 * dateJumpIndex then walks the texts made by dateJumpTexts to find where that day falls. A history
 * jump takes its grouping from historyTreeGrouping and walks the entries in historyJumpIndex. Both
 * walks count the entries they pass, so their result is an index into the list they were given and
 * equals its length when nothing stops them.
 */
#include "DiskPanelRules.h"

#include "mfpStr.h"

#include <QDateTime>
#include <QVariantMap>

namespace DiskPanelRules {

QList<std::int32_t> sortTags(std::int32_t subView)
{
    switch (subView) {
    case kMyBox:
        return { kCategory, kDateOldest, kDateNewest };
    case kFolder:
        return { kCategory, kDateOldest, kDateNewest, kNameAscending, kNameDescending };
    case kRecent:
        return { kDateOldest, kDateNewest };
    case kSearch:
        return { kDateOldest, kDateNewest, kNameAscending, kNameDescending };
    default:
        return {};
    }
}

QString sortItemKey(std::int32_t sortKind)
{
    switch (sortKind) {
    case kDateOldest:
        return QStringLiteral("IDS_CARD1_MSG_6");
    case kDateNewest:
        return QStringLiteral("IDS_CARD1_MSG_9");
    case kNameAscending:
        return QStringLiteral("IDS_CARD1_MSG_5");
    case kNameDescending:
        return QStringLiteral("IDS_CARD1_MSG_8");
    case kCategory:
        return QStringLiteral("IDS_CATEGORY_MSG_12");
    default:
        return {};
    }
}

// The two separate modes are passed in by the caller, and each serves one sub-view. In My Box the
// category order overrides the mode given, while the recent view uses its own mode whatever the
// sort kind.
std::int32_t groupingFor(std::int32_t subView, std::int32_t sortKind, std::int32_t separateModeMyBox,
    std::int32_t separateModeHistory)
{
    switch (subView) {
    case kMyBox:
        return sortKind == kCategory ? kGroupCategory : separateModeMyBox;
    case kFolder:
        return sortKind == kCategory ? kGroupCategory : kGroupNone;
    case kRecent:
        return separateModeHistory;
    default:
        return kGroupNone;
    }
}

bool buildsDateJumps(std::int32_t sortKind)
{
    return sortKind == kDateOldest || sortKind == kDateNewest || sortKind == kCategory;
}

bool buildsHistoryJumps(std::int32_t sortKind)
{
    return sortKind == kDateOldest || sortKind == kDateNewest;
}

// A null array gives an empty list whatever the count. Text i belongs to record i, so an index
// found in these texts also fits the records.
QStringList dateJumpTexts(const DateTimeRec* records, qint64 count)
{
    QStringList texts;
    if (!records)
        return texts;
    for (qint64 i = 0; i < count; ++i) {
        Str255 text;
        mfp_Str_DateTimeRecToShortStr(records[i], &text);
        texts.append(text.toString());
    }
    return texts;
}

// Leading zeros are optional, so 2023/2/5 and 2023/02/05 read alike. Three numbers that form no
// real day, such as 2023/02/30, give an invalid date.
QDate readShortDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okYear = false, okMonth = false, okDay = false;
    const int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    const int day = parts[2].toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return {};
    return QDate(year, month, day);
}

std::int32_t dateTreeGrouping(std::int32_t month, std::int32_t day)
{
    if (month <= 0)
        return kGroupYear;
    return day <= 0 ? kGroupMonth : kGroupDay;
}

namespace {

// A calendar date whose month and day may run over: month 13 is January of
// the next year, day 0 the last day of the month before.
QDate normalisedDate(int year, int month, int day)
{
    // Months are added from the 1st, a day every month has, so addMonths never clips the day.
    // 2023, 13, 0 becomes 2024-01-01 and then, one day back, 2023-12-31.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    return first.isValid() ? first.addDays(day - 1) : QDate();
}

} // namespace

// Newest-first turns a period into day 0 of the following one: 2023 alone becomes 2024, 1, 0,
// which is 2023-12-31, and 2023 with month 2 becomes 2023, 3, 0, which is 2023-02-28. Oldest-first
// gives 2023-01-01 and 2023-02-01 for the same choices.
QDate dateJumpTarget(std::int32_t sortKind, std::int32_t year, std::int32_t month, std::int32_t day)
{
    if (sortKind == kDateOldest) {
        if (month <= 0) {
            month = 1;
            day = 1;
        }
        if (day <= 0)
            day = 1;
    } else if (sortKind == kDateNewest) {
        if (month <= 0) {
            year += 1;
            month = 1;
            day = 0;
        } else if (day <= 0) {
            month += 1;
            day = 0;
        }
    }
    return normalisedDate(year, month, day);
}

// The texts must already be in the order of the sort kind, because the walk ends at the first one
// that does not pass. Oldest-first with 2023/01/05, 2023/02/10 and a target of 2023-02-01 passes
// one text and returns 1. Other sort kinds pass none and return 0, and an unreadable text ends the
// walk too.
qint64 dateJumpIndex(const QStringList& texts, std::int32_t sortKind, const QDate& target)
{
    qint64 count = 0;
    for (const QString& text : texts) {
        const QDate date = readShortDate(text);
        if (!date.isValid() || date == target)
            break;
        const bool passes = (sortKind == kDateOldest && date < target) || (sortKind == kDateNewest && date > target);
        if (!passes)
            break;
        ++count;
    }
    return count;
}

// The most specific choice wins: a date decides even when the source is empty.
std::int32_t historyTreeGrouping(const QString& source, const QString& date)
{
    if (!date.isEmpty())
        return kGroupHistoryDate;
    return source.isEmpty() ? kGroupHistoryType : kGroupHistorySource;
}

namespace {

QDate entryDate(const QVariant& value)
{
    // Strings are tested first because a QString also converts to QDateTime, by Qt's own format
    // rules instead of those of readShortDate.
    if (value.metaType().id() == QMetaType::QString)
        return readShortDate(value.toString());
    if (value.canConvert<QDateTime>())
        return value.toDateTime().date();
    return {};
}

} // namespace

qint64 historyJumpIndex(const QVariantList& entries, const QString& type, const QString& source,
    const QString& date, std::int32_t grouping)
{
    if (type.isEmpty())
        return 0;
    const QDate wanted = date.isEmpty() ? QDate() : readShortDate(date);
    qint64 count = 0;
    for (const QVariant& item : entries) {
        const QVariantMap entry = item.toMap();
        const QString entryType = entry.value(kTypeKey).toString();
        if (entryType == type) {
            if (grouping == kGroupHistoryType)
                break;
            bool sourceOk = true;
            // The source narrows the match for read history only; entries of other types match
            // whatever their source.
            if (entryType == kReadHistory) {
                sourceOk = entry.value(kSourceKey).toString() == source;
                if (sourceOk && grouping == kGroupHistorySource)
                    break;
            }
            // Two invalid dates compare equal, so without the isValid test a missing date would
            // match an entry whose own date can't be read.
            if (sourceOk && wanted.isValid() && wanted == entryDate(entry.value(kDateKey)))
                break;
        }
        ++count;
    }
    return count;
}

QVariantList checkHistoryContainer(const QVariantList& list, std::int32_t numCardReaders)
{
    if (numCardReaders >= 1)
        return list;
    QVariantList result = list;
    for (QVariant& item : result) {
        QVariantMap entry = item.toMap();
        if (entry.value(kTypeKey).toString() != kReadHistory)
            continue;
        QVariantList children = entry.value(kChildrenKey).toList();
        bool removed = false;
        for (qsizetype i = 0; i < children.size(); ++i) {
            if (children[i].toMap().value(kSourceKey).toString() == kMemCardHistory) {
                children.removeAt(i);
                removed = true;
                break;
            }
        }
        if (removed) {
            // toMap and toList return copies, so the shortened list goes back into the map and the
            // map into the item; otherwise the removal would be lost.
            entry.insert(kChildrenKey, children);
            item = entry;
            break;
        }
    }
    return result;
}

} // namespace DiskPanelRules
