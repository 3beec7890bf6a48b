// The grid's rows: plain rows, rows with separator bars by date, history
// kind or category, the lists the navigation trees ask for, and the jumps.

#include "mfpPicView.h"

#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// Turns epoch seconds into a calendar day in the computer's own time zone, so the same record can
// fall on a different day, and so in a different group, when the zone changes.
QDate localDay(quint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).date();
}

// The day the group walk starts from: nothing before it opens a group by date.
const QDate kFirstGroupDay(1970, 1, 1);

// Writes the day without zero padding, for example 2024/3/7. dayFromText reads this form back, so
// the two have to change together.
QString dayText(const QDate& day)
{
    return QStringLiteral("%1/%2/%3").arg(QString::number(day.year()), QString::number(day.month()),
        QString::number(day.day()));
}

// Anything but three parts gives a null date. A part that is not a number counts as 0, which makes
// the date invalid as well.
QDate dayFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

} // namespace

// Parses both texts before comparing, because unpadded days do not sort as strings: "2024/10/1"
// would come before "2024/9/30". Any nonzero sortKind reverses the result, and equal days give 0
// either way.
int DateCompare(const QString& a, const QString& b, std::int32_t sortKind)
{
    const QDate first = dayFromText(a);
    const QDate second = dayFromText(b);
    const int order = first < second ? -1 : (second < first ? 1 : 0);
    return sortKind != 0 ? -order : order;
}

// Decides whether a record opens a new group, given the date and category of the record that
// opened the current one. A testDT of 0 stands for no earlier date and is replaced by
// kFirstGroupDay. Each date test includes the coarser one, so March 2023 to March 2024 counts as a
// change of month too.
bool mfpPicView::mIsSeparator(quint64 date, quint64 testDT, std::int32_t category, std::int32_t testCategory) const
{
    const QDate day = localDay(date);
    const QDate previous = testDT == 0 ? kFirstGroupDay : localDay(testDT);
    const bool year = day.year() != previous.year();
    const bool month = year || day.month() != previous.month();
    const bool dayDiffers = month || day.day() != previous.day();
    switch (mSeparateMode) {
    case 1:
        return year;
    case 2:
        return month;
    case 3:
        return dayDiffers;
    // With an open group of 1, a record of 2 stays under the same bar and a record of 3 opens a
    // new one. Callers keep the opener's category, so a later 1 still matches after a 2.
    case 4:
        // Scanned and memory-card pictures share one "read" group when the card group follows.
        return category != testCategory && category != 2;
    case 5:
        return category != testCategory;
    default:
        return dayDiffers || category != testCategory;
    }
}

// Only stores the mode and the bar height. Rows already built keep their old grouping until
// mMakeViewKeepHEntry runs again.
void mfpPicView::mChangeSeparateMode(std::int32_t mode)
{
    mSeparateMode = mode;
    _labelHeight = 22;
}

// Lays the records out in order with no bars and returns the total height. Unused cells hold -1,
// which other methods take as a free cell or the end of a row.
float mfpPicView::mMakePlainRows()
{
    const qint64 count = mGetNumOfItem();
    const qint64 columns = std::max<qint64>(mNumOfListHori, 1);
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, the last holding item 6 and two
    // empty cells. No items give no rows.
    const qint64 rowCount = (count + columns - 1) / columns;
    float height = 0;
    std::vector<ViewKeepRow> lines(std::size_t(std::max<qint64>(rowCount, 0)));
    for (qint64 j = 0; j < rowCount; ++j) {
        ViewKeepRow& row = lines[std::size_t(j)];
        row.rowNumber = j;
        for (qint64 k = 0; k < columns; ++k)
            row.itemIndex[std::size_t(k)] = j * columns + k < count ? j * columns + k : -1;
        height += float(mSELECTFRAME_BASE_HEIGHT);
    }
    setRows(std::move(lines));
    return height;
}

// Builds the rows in two passes, the first counting rows and height, the second filling a list of
// exactly that size. The tests that start a bar or a new row must stay the same in both, or the
// second pass would write past the end. A null block is treated as an empty list.
float mfpPicView::mMakeViewKeepHEntry(Handle<PicData>* picDataH, const QVariant&)
{
    mViewKeepHEntry = 0;
    // The day list for the tree is rebuilt only when bars are shown; otherwise it keeps its
    // earlier content.
    if (mHasLabel)
        mMakeDateArrayForTreeView(picDataH);
    const std::vector<PicData> none;
    const std::vector<PicData>& records = picDataH ? picDataH->values() : none;
    const qint64 columns = std::max<std::int32_t>(mNumOfListHori, 1);
    const float itemHeight = float(mSplit1Size.height());

    // First pass: count the rows and their height.
    qint64 rowCount = 0;
    float height = 0;
    {
        quint64 previousDate = 0;
        std::int32_t previousGroup = 0;
        qint64 inRow = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const PicData& record = records[i];
            if (!mHasLabel) {
                if (qint64(i) % columns == 0) {
                    ++rowCount;
                    height += itemHeight;
                }
                continue;
            }
            // A new group costs a bar plus its first item row. With 3 columns, five records of one
            // day and one of the next give 2 + 1 + 2 = 5 rows: bar, items 0 to 2, items 3 and 4,
            // bar, item 5.
            if (i == 0 || mIsSeparator(record.date, previousDate, record.historyKind, previousGroup)) {
                rowCount += 2;
                height += float(_labelHeight) + itemHeight;
                // The date and kind kept are those of the record that opened the group, not of the
                // record just before.
                previousDate = record.date;
                previousGroup = record.historyKind;
                inRow = 1;
            } else if (inRow == columns) {
                ++rowCount;
                height += itemHeight;
                inRow = 1;
            } else {
                ++inRow;
            }
        }
        if (_hasSearchResultLabel) {
            ++rowCount;
            height += float(_labelHeight);
        }
    }

    std::vector<ViewKeepRow> lines;
    try {
        // If memory runs out the grid is left with no rows, while the counted height is still
        // returned.
        lines.resize(std::size_t(rowCount));
    } catch (const std::bad_alloc&) {
        clearRows();
        return height;
    }
    for (qint64 j = 0; j < rowCount; ++j)
        lines[std::size_t(j)].rowNumber = j;

    if (mHasLabel) {
        quint64 previousDate = 0;
        std::int32_t previousGroup = 0;
        // Index of the item row being filled. It starts at -1 so that the first record puts its
        // bar in row 0 and its items in row 1.
        qint64 row = -1;
        qint64 column = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const PicData& record = records[i];
            if (i == 0 || mIsSeparator(record.date, previousDate, record.historyKind, previousGroup)) {
                ViewKeepRow& bar = lines[std::size_t(row + 1)];
                bar.isSeparator = true;
                bar.separatorDate = dateTimeRecFromDateTime(QDateTime::fromSecsSinceEpoch(qint64(record.date)));
                bar.separatorKind = record.historyKind;
                // Steps over the bar just written to the item row below it.
                row += 2;
                column = 0;
                previousDate = record.date;
                previousGroup = record.historyKind;
            } else if (column == columns) {
                ++row;
                column = 0;
            }
            lines[std::size_t(row)].itemIndex[std::size_t(column++)] = qint64(i);
        }
    } else {
        // A search-result bar takes row 0 and moves the items down by one. With 3 columns, record
        // 7 then lands in row 1 + 7 / 3 = 3, column 7 % 3 = 1.
        const qint64 first = _hasSearchResultLabel ? 1 : 0;
        if (_hasSearchResultLabel && rowCount > 0) {
            lines[0].isSeparator = true;
            lines[0].separatorKind = ViewKeepRow::kSearchResultLabel;
        }
        for (std::size_t i = 0; i < records.size(); ++i)
            lines[std::size_t(first + qint64(i) / columns)].itemIndex[std::size_t(qint64(i) % columns)] = qint64(i);
    }
    setRows(std::move(lines));
    return height;
}

// Returns one date per bar, from top to bottom, so a position in the list is also the ordinal
// mDateJump expects. The caller owns the result; it is null when there are no rows, and the count
// is then 0.
std::unique_ptr<Handle<DateTimeRec>> mfpPicView::mGetDateList(qint64* count)
{
    if (count)
        *count = 0;
    Handle<ViewKeepRow>* block = rows();
    if (!block)
        return nullptr;
    auto dates = std::make_unique<Handle<DateTimeRec>>();
    for (const ViewKeepRow& row : block->values()) {
        if (row.isSeparator)
            dates->append(row.separatorDate);
    }
    if (count)
        *count = qint64(dates->size());
    return dates;
}

// Describes the bars of kinds 1 to 4 for the tree. Kinds 1 and 2 share one type and differ only in
// the source key.
QVariantList mfpPicView::mGetHistoryList(qint64* count)
{
    static const char* const kTypes[] = { "readHistory", "readHistory", "mailHistory", "sendAppHistory" };
    static const char* const kSources[] = { "scanHistory", "memcardHistory" };
    QVariantList list;
    qint64 ordinal = 0;
    if (Handle<ViewKeepRow>* block = rows()) {
        for (const ViewKeepRow& row : block->values()) {
            if (!row.isSeparator)
                continue;
            const std::int32_t kind = row.separatorKind;
            if (kind >= 1 && kind <= 4) {
                QVariantMap entry;
                entry.insert(QStringLiteral("separateNum"), ordinal);
                entry.insert(QStringLiteral("historyDataSourceTypeKey"), QString::fromLatin1(kTypes[kind - 1]));
                if (kind <= 2)
                    entry.insert(QStringLiteral("historyDataSourceSourceKey"), QString::fromLatin1(kSources[kind - 1]));
                const DateTimeRec& d = row.separatorDate;
                entry.insert(QStringLiteral("date"), QDateTime(QDate(d.year, d.month, d.day), QTime(0, 0)));
                list.append(entry);
            }
            // Bars of other kinds are left out of the list but still use up a number, so
            // separateNum stays valid for mDateJump. The returned count is therefore the number of
            // bars and can exceed the length of the list.
            ++ordinal;
        }
    }
    if (count)
        *count = ordinal;
    return list;
}

// Collects the distinct days of the records as text, even when the bars group by month or year.
void mfpPicView::mMakeDateArrayForTreeView(Handle<PicData>* picDataH)
{
    mDateArrayForTreeView.clear();
    if (!picDataH)
        return;
    quint64 previousDate = 0;
    std::int32_t previousGroup = 0;
    bool first = true;
    for (const PicData& record : picDataH->values()) {
        const QDate day = localDay(record.date);
        const QDate previousDay = previousDate == 0 ? kFirstGroupDay : localDay(previousDate);
        // The comparison is with the day that opened the group, so a day can pass this test more
        // than once. Grouped by year, 2024/3/7 followed by two records of 2024/3/5 passes three
        // times, and the contains check keeps the second 3/5 out.
        if (first || day != previousDay || record.historyKind != previousGroup) {
            const QString text = dayText(day);
            if (!mDateArrayForTreeView.contains(text))
                mDateArrayForTreeView.append(text);
        }
        if (first || mIsSeparator(record.date, previousDate, record.historyKind, previousGroup)) {
            previousDate = record.date;
            previousGroup = record.historyKind;
        }
        first = false;
    }
    // Groups split by category can bring the days out of date order, so here they are sorted in
    // the direction of the last date sort.
    if (mSeparateMode == kSeparateCategory) {
        const std::int32_t kind = mLastDateSortKind;
        std::stable_sort(mDateArrayForTreeView.begin(), mDateArrayForTreeView.end(),
            [kind](const QString& a, const QString& b) { return DateCompare(a, b, kind) < 0; });
    }
}

// Scrolls to the bar with the given zero-based ordinal and makes the first item below it the only
// selected one. An ordinal past the last bar changes nothing.
void mfpPicView::mDateJump(qint64 separatorOrdinal)
{
    Handle<ViewKeepRow>* block = rows();
    if (!block || separatorOrdinal < 0)
        return;
    const std::vector<ViewKeepRow>& lines = block->values();
    qint64 seen = -1;
    float above = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        if (lines[j].isSeparator && ++seen == separatorOrdinal) {
            if (Handle<PicData>* records = mGetPicDataH(nullptr)) {
                HandleLock<PicData> lock(*records);
                for (PicData& record : lock.records())
                    record.selected = false;
                // A bar with no row below it, or with an empty first cell, leaves nothing
                // selected.
                const qint64 first = j + 1 < lines.size() ? lines[j + 1].itemIndex[0] : -1;
                if (first >= 0 && first < qint64(lock.size()))
                    lock[std::size_t(first)].selected = true;
            }
            SelectedImageList::current().setHilitedIndex(-1);
            // Scroll positions are measured from the bottom of the view, while above is measured
            // from the top. With a view 1000 high, 400 visible and 150 above the bar, the target
            // is 450, which puts the visible top edge at 850, level with the bar.
            scrollToPoint(height() - visibleDocumentRect().height() - above);
            refreshVisibleBounds();
            update();
            return;
        }
        above += float(rowHeight(lines[j]));
    }
}

// Finds the row holding the record and scrolls it to the top by the same sum as mDateJump, but
// leaves the selection alone. An index that no row holds does nothing.
void mfpPicView::mJumpToItem(qint64 index)
{
    Handle<ViewKeepRow>* block = rows();
    if (!block || index < 0)
        return;
    float above = 0;
    for (const ViewKeepRow& row : block->values()) {
        for (int column = 0; column < mNumOfListHori && !row.isSeparator; ++column) {
            const qint64 held = row.itemIndex[std::size_t(column)];
            // Rows fill from the left, so the first empty cell ends the search in this row.
            if (held < 0)
                break;
            if (held == index) {
                scrollToPoint(height() - visibleDocumentRect().height() - above);
                refreshVisibleBounds();
                mSendSelectedItemInfoToTreeView(index);
                update();
                return;
            }
        }
        above += float(rowHeight(row));
    }
}

// With several records selected, the first in list order is the target; with none, the view stays
// where it is.
void mfpPicView::mJumpToSelectedItem()
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    const std::vector<PicData>& records = block->values();
    const auto it = std::find_if(records.begin(), records.end(), [](const PicData& r) { return r.selected; });
    if (it != records.end())
        mJumpToItem(qint64(it - records.begin()));
}
