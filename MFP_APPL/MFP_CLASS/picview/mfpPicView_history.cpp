// The history in the grid, and the grid telling the navigation trees which
// of their rows belongs to the picture selected.
//
// The disk panel fills the grid from the history tree's sorted list and
// hands the same list over: record i learns the kind and date of the i-th
// path of the list (the two list the pictures in the same order; paths are
// not compared). Rows then group by kind, source and date (the separate
// modes 4 to 6).

#include "mfpPicView.h"

#include "HistoryManager.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ShelfwrightWrapper.h"
#include "SelectedImageList.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The list nests by these keys. An entry with a type key holds, under the children key, either
// source entries (read history) or date entries directly (mail and send-app). A date entry holds
// its paths under the children key and their full dates in a parallel list. The type and source
// keys also name the row in the map built by mGetSelectedItemInfo.
const QString kTypeKey = QStringLiteral("historyDataSourceTypeKey");
const QString kSourceKey = QStringLiteral("historyDataSourceSourceKey");
const QString kDateKey = QStringLiteral("historyDataSourceDateKey");
const QString kFullDateKey = QStringLiteral("fullDataSourceDateKey");
const QString kChildrenKey = QStringLiteral("historyDataSourceChildrenKey");
const QString kSearchResultPath = QStringLiteral("MFPsearchResultPath");

// Separate modes that group by history source.
constexpr std::int32_t kSeparateHistorySource = 5;
constexpr std::int32_t kSeparateHistoryDay = 6;
// The disk side's view modes.
constexpr std::int32_t kMyBoxViewMode = 5;
constexpr std::int32_t kHistoryViewMode = 7;

// Kind is 1 for scan, 2 for memory card, 3 for mail and 4 for send-app history. The date is still
// the list's own text, and is empty where the list had no date for a path.
struct HistoryFact {
    std::int32_t kind;
    QString date;
};

// Every (kind, full date) of the list, in its order.
std::vector<HistoryFact> historyFacts(const QVariantList& container)
{
    std::vector<HistoryFact> facts;
    // The pairs come flat as date, path, date, path, so a step of two picks the dates: three paths
    // give six strings and the facts of entries 0, 2 and 4. An undated path still adds a fact,
    // because records are matched by position.
    const auto addGroup = [&facts](std::int32_t kind, const QVariant& dateEntries) {
        const QStringList pairs = mfpPicView::mGetFilePathsFromContainer(dateEntries.toList());
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            facts.push_back({ kind, pairs[i] });
    };
    // Entries of another type, and read-history sources other than these two, add no facts; those
    // that follow close up in the numbering.
    for (const QVariant& entry : container) {
        const QVariantMap type = entry.toMap();
        const QString typeKey = type.value(kTypeKey).toString();
        if (typeKey == readHistoryKey) {
            for (const QVariant& sourceEntry : type.value(kChildrenKey).toList()) {
                const QVariantMap source = sourceEntry.toMap();
                const QString sourceKey = source.value(kSourceKey).toString();
                if (sourceKey == scanHistoryKey)
                    addGroup(1, source.value(kChildrenKey));
                else if (sourceKey == memcardHistoryKey)
                    addGroup(2, source.value(kChildrenKey));
            }
        } else if (typeKey == mailHistoryKey) {
            addGroup(3, type.value(kChildrenKey));
        } else if (typeKey == sendAppHistoryKey) {
            addGroup(4, type.value(kChildrenKey));
        }
    }
    return facts;
}

// "y-M-d H:m:s Z" (the zone as +HHMM); without a zone the local time.
QDateTime parseHistoryDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    // For example "2024-3-5 9:7:0 +0900" gives an offset of 32400 seconds and so the instant
    // 00:07:00 UTC of that day. Month, day and hour need no leading zero.
    const QDate day = QDate::fromString(parts[0], QStringLiteral("yyyy-M-d"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("H:m:s"));
    if (!day.isValid() || !time.isValid())
        return {};
    if (parts.size() < 3)
        return QDateTime(day, time);
    const QString zone = parts[2];
    // The zone must be a sign and four digits. Forms such as "Z" or "+09:00" make the whole date
    // invalid instead of falling back to local time.
    if (zone.size() != 5 || (zone[0] != QLatin1Char('+') && zone[0] != QLatin1Char('-')))
        return {};
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = zone.mid(1, 2).toInt(&hoursOk);
    const int minutes = zone.mid(3, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk)
        return {};
    // The sign applies to hours and minutes together: -0330 gives (10800 + 1800) * -1 = -12600.
    const int offset = (hours * 3600 + minutes * 60) * (zone[0] == QLatin1Char('-') ? -1 : 1);
    return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

// The kind is replaced in any case, the date only when the text parses; otherwise the record keeps
// the date it had. Moments before 1970 become 0, since a negative count would turn into a huge
// unsigned number.
void applyFact(PicData& record, const HistoryFact& fact)
{
    record.historyKind = fact.kind;
    const QDateTime date = parseHistoryDate(fact.date);
    if (date.isValid())
        record.date = quint64(std::max<qint64>(date.toSecsSinceEpoch(), 0));
}

} // namespace

void mfpPicView::mSetHistoryContainer(const QVariant& container, std::int32_t sortKind)
{
    // Both values are kept before the checks, so they are stored even when there are no pictures
    // yet. The layout later passes mHistoryContainer on when it builds the rows, and
    // mSortHistoryContainer compares against this sort kind.
    mCurrentHistorySortKind = sortKind;
    mHistoryContainer = container;
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!container.isValid() || !block)
        return;
    // One walk of the list for all records, rather than one per record.
    const std::vector<HistoryFact> facts = historyFacts(container.toList());
    HandleLock<PicData> lock(*block);
    // The shorter of the two lists ends the walk; records beyond the last fact keep their kind and
    // date.
    for (std::size_t i = 0; i < lock.size() && i < facts.size(); ++i)
        applyFact(lock[i], facts[i]);
}

void mfpPicView::mGetHistoryInfoFromContainer(qint64 index, Handle<PicData>& records, const QVariantList& container)
{
    // The whole list is walked to fill a single record, so a loop over many records belongs in
    // mSetHistoryContainer. An index outside either list changes nothing.
    const std::vector<HistoryFact> facts = historyFacts(container);
    if (index < 0 || index >= qint64(facts.size()) || index >= qint64(records.size()))
        return;
    HandleLock<PicData> lock(records);
    applyFact(lock[std::size_t(index)], facts[std::size_t(index)]);
}

// Returns date and path alternately, with the paths leading: two paths with one date give date,
// path, empty string, path. The empty string keeps the pairs aligned for historyFacts. Entries
// without the date key are left out, and surplus dates are ignored.
QStringList mfpPicView::mGetFilePathsFromContainer(const QVariantList& dateEntries)
{
    QStringList pairs;
    for (const QVariant& entry : dateEntries) {
        const QVariantMap date = entry.toMap();
        if (!date.contains(kDateKey))
            continue;
        const QVariantList paths = date.value(kChildrenKey).toList();
        const QVariantList dates = date.value(kFullDateKey).toList();
        for (qsizetype j = 0; j < paths.size(); ++j) {
            pairs.append(j < dates.size() ? dates[j].toString() : QString());
            pairs.append(paths[j].toString());
        }
    }
    return pairs;
}

// Turns the order by reversing, not by comparing dates, so the records must already be sorted and
// those of one kind must be adjacent. Records a b c of kind 1 followed by d e of kind 3 become c b
// a e d. Only the pointers move. A repeated call with the same sort kind does nothing, which keeps
// the order from flipping back.
void mfpPicView::mSortHistoryContainer(std::vector<PicData*>& records, qint64 count, std::int32_t sortKind)
{
    // Records past count stay where they are. With fewer than two to sort, the new sort kind is
    // not stored either.
    count = std::min<qint64>(count, qint64(records.size()));
    if (count < 2 || sortKind == mCurrentHistorySortKind)
        return;
    mCurrentHistorySortKind = sortKind;
    // The groups keep their places; inside each the order turns round.
    auto runStart = records.begin();
    const auto end = records.begin() + count;
    while (runStart != end) {
        const std::int32_t kind = (*runStart)->historyKind;
        auto runEnd = std::find_if(runStart, end, [kind](const PicData* r) { return r->historyKind != kind; });
        std::reverse(runStart, runEnd);
        runStart = runEnd;
    }
}

void mfpPicView::mSendSelectedItemInfoToTreeView(qint64 index)
{
    const std::optional<QVariantMap> info = mGetSelectedItemInfo(index);
    if (!info)
        return;
    PicViewNeighbours& neighbours = PicViewNeighbours::current();
    const PicViewNeighbours::PanelKind panel = neighbours.currentPanelKind();
    if (panel == PicViewNeighbours::PanelKind::MemoryCard || panel == PicViewNeighbours::PanelKind::Disk)
        neighbours.selectThumbnailItem(panel, *info);
}

std::optional<QVariantMap> mfpPicView::mGetTreeItemInfoOfSelectedItemWithSortKind(std::int32_t)
{
    // The grouping, set for the kind before, decides the row.
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return std::nullopt;
    const std::vector<PicData>& records = block->values();
    // With several pictures selected, the first in record order decides the row.
    const auto first = std::find_if(records.begin(), records.end(), [](const PicData& r) { return r.selected; });
    if (first == records.end())
        return std::nullopt;
    return mGetSelectedItemInfo(qint64(first - records.begin()));
}

// Builds the keys by which a tree finds its row. The search result is tested first, then the
// category grouping, and only then do date and history keys apply. No value means there is nothing
// to tell the tree: no such selected record, another panel, or a search result in another view
// mode.
std::optional<QVariantMap> mfpPicView::mGetSelectedItemInfo(qint64 index)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()) || !block->values()[std::size_t(index)].selected)
        return std::nullopt;
    PicViewNeighbours& neighbours = PicViewNeighbours::current();
    const PicViewNeighbours::PanelKind panel = neighbours.currentPanelKind();
    if (panel != PicViewNeighbours::PanelKind::MemoryCard && panel != PicViewNeighbours::PanelKind::Disk)
        return std::nullopt;
    QVariantMap info;
    // A search result has one fixed marker instead of a date or source; the view mode decides
    // which key carries it.
    if (neighbours.isSearchResultViewController()) {
        switch (diskViewMode()) {
        case kHistoryViewMode:
            info.insert(kTypeKey, kSearchResultPath);
            return info;
        case kMyBoxViewMode:
            info.insert(QStringLiteral("year"), kSearchResultPath);
            return info;
        default:
            return std::nullopt;
        }
    }
    if (mSeparateMode == kSeparateCategory) {
        IndexCode code = kUnclassifiedIndex;
        // The code is set again after an error, so nothing the failed call may have written gets
        // used.
        if (ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(mRoster->path(index), &code) != kIndexNoErr)
            code = kUnclassifiedIndex;
        info.insert(QStringLiteral("IDXCategoryID"), QString::number(code));
        return info;
    }
    const PicData& record = block->values()[std::size_t(index)];
    // The day is taken in local time, whatever zone the history text named, so a picture near
    // midnight can fall on a neighbouring day.
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(record.date)).date();
    const QString year = QString::number(day.year());
    const QString month = QString::number(day.month());
    // The cases fall through from fine to coarse: mode 3 gives day, month and year, mode 2 month
    // and year, mode 1 the year alone. These are strings without padding, "3" for March, while the
    // history day mode passes a QDate.
    switch (mSeparateMode) {
    case 3:
        info.insert(QStringLiteral("day"), QString::number(day.day()));
        [[fallthrough]];
    case 2:
        info.insert(QStringLiteral("month"), month);
        [[fallthrough]];
    case 1:
        info.insert(QStringLiteral("year"), year);
        break;
    case kSeparateHistoryDay:
        info.insert(QStringLiteral("date"), day);
        break;
    default:
        break;
    }
    const bool withSource = mSeparateMode == kSeparateHistorySource || mSeparateMode == kSeparateHistoryDay;
    // This runs in the date modes too, so a record with a kind from 1 to 4 gets its type key there
    // as well. The source is added only for kinds 1 and 2, and only in modes 5 and 6.
    switch (record.historyKind) {
    case 1:
    case 2:
        info.insert(kTypeKey, QString(readHistoryKey));
        if (withSource)
            info.insert(kSourceKey, QString(record.historyKind == 1 ? scanHistoryKey : memcardHistoryKey));
        break;
    case 3:
        info.insert(kTypeKey, QString(mailHistoryKey));
        break;
    case 4:
        info.insert(kTypeKey, QString(sendAppHistoryKey));
        break;
    default:
        break;
    }
    return info;
}

// Picks the first valid record, skipping invalid ones. If there is none, the index is -1 and the
// result false; with a null index or no pictures it returns before changing anything.
bool mfpPicView::mSelectFirstItem(qint64* index)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!index || !block)
        return false;
    *index = -1;
    {
        // The inner block ends the lock before SelectedImageList is called.
        HandleLock<PicData> lock(*block);
        for (std::size_t i = 0; i < lock.size(); ++i) {
            PicData& record = lock[i];
            if (!record.isValid())
                continue;
            if (*index < 0) {
                record.selected = true;
                *index = qint64(i);
            } else if (record.selected) {
                record.selected = false;
                break;
            }
        }
    }
    SelectedImageList::current().setHilitedIndex(-1);
    return *index >= 0;
}
