// Sorting the grid by date or name: the comparisons, the heap sort over
// record addresses and the rebuild of the list, rows and frame.

#include "mfpPicView.h"

#include "CIntakery.h"
#include "DateTimeRec.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "Rosterkeep.h"

#include <QFileInfo>

#include <algorithm>
#include <span>
#include <limits>
#include <optional>

namespace {

// The plain string comparison, as -1, 0 or 1.
std::int16_t compareNames(const PicData* a, const PicData* b)
{
    const int order = a->name.compare(b->name);
    return std::int16_t(order < 0 ? -1 : (order > 0 ? 1 : 0));
}

} // namespace

std::int16_t mExe_QSort_CompareDateAscending(const PicData* a, const PicData* b)
{
    if (a->date != b->date)
        return a->date < b->date ? -1 : 1;
    return compareNames(a, b);
}

std::int16_t mExe_QSort_CompareDateDescending(const PicData* a, const PicData* b)
{
    if (a->date != b->date)
        return a->date > b->date ? -1 : 1;
    return std::int16_t(-compareNames(a, b));
}

std::int16_t mExe_QSort_CompareNameAscending(const PicData* a, const PicData* b)
{
    return compareNames(a, b);
}

std::int16_t mExe_QSort_CompareNameDescending(const PicData* a, const PicData* b)
{
    return std::int16_t(-compareNames(a, b));
}

void mExe_QSort(PicData** records, qint64 count, PicDataCompare compare)
{
    if (!records || count < 2)
        return;
    // Classic heap sort over 1-based positions.
    PicData** ra = records - 1;
    qint64 l = (count >> 1) + 1;
    qint64 ir = count;
    for (;;) {
        PicData* rra;
        if (l > 1) {
            rra = ra[--l];
        } else {
            rra = ra[ir];
            ra[ir] = ra[1];
            if (--ir == 1) {
                ra[1] = rra;
                break;
            }
        }
        qint64 i = l;
        qint64 j = l + l;
        while (j <= ir) {
            if (j < ir && compare(ra[j], ra[j + 1]) < 0)
                ++j;
            if (compare(rra, ra[j]) < 0) {
                ra[i] = ra[j];
                i = j;
                j <<= 1;
            } else {
                j = ir + 1;
            }
        }
        ra[i] = rra;
    }
}

namespace {

bool ordersByDate(std::int32_t sortKind)
{
    return sortKind == mfpPicView::kSortDateAscending || sortKind == mfpPicView::kSortDateDescending;
}

bool ordersByName(std::int32_t sortKind)
{
    return sortKind == mfpPicView::kSortNameAscending || sortKind == mfpPicView::kSortNameDescending;
}

PicDataCompare compareFor(std::int32_t sortKind)
{
    switch (sortKind) {
    case mfpPicView::kSortDateDescending:
        return mExe_QSort_CompareDateDescending;
    case mfpPicView::kSortNameAscending:
        return mExe_QSort_CompareNameAscending;
    case mfpPicView::kSortNameDescending:
        return mExe_QSort_CompareNameDescending;
    default:
        return mExe_QSort_CompareDateAscending;
    }
}

// The name a record of `cache` shows, when it has none yet.
void completeNameFromCache(PicData& record, const CIntakery* cache)
{
    if (!record.name.isEmpty())
        return;
    if (!record.path.isEmpty()) {
        record.name = QFileInfo(record.path).fileName();
    } else if (cache && record.cacheIndex >= 1 && record.cacheIndex <= std::numeric_limits<std::int32_t>::max()) {
        Str255 name;
        if (cache->GetFileNameAt(std::int32_t(record.cacheIndex), &name) == kNoErr)
            record.name = name.toString();
    }
}

// Orders `order` by `compare`. The grid's list is mostly in order already
// (search hits are appended to a sorted list a batch at a time), so the run
// in order at the front is kept and only the rest is sorted and merged in:
// a heap sort of every record at each batch made the main thread's turns
// grow with the list. Equal records may come in any order, as with the heap
// sort.
void orderRecords(std::vector<PicData*>& order, PicDataCompare compare)
{
    std::size_t inOrder = order.empty() ? 0 : 1;
    while (inOrder < order.size() && compare(order[inOrder - 1], order[inOrder]) <= 0)
        ++inOrder;
    if (inOrder == order.size())
        return;
    mExe_QSort(order.data() + inOrder, qint64(order.size() - inOrder), compare);
    std::inplace_merge(order.begin(), order.begin() + std::ptrdiff_t(inOrder), order.end(),
        [compare](const PicData* a, const PicData* b) { return compare(a, b) < 0; });
}

// Moves the records so that position k holds what order[k] pointed at.
void permuteInPlace(std::span<PicData> records, const std::vector<PicData*>& order)
{
    std::vector<std::size_t> from(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        from[k] = std::size_t(order[k] - records.data());
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < from.size(); ++start) {
        if (placed[start] || from[start] == start) {
            placed[start] = true;
            continue;
        }
        PicData held = std::move(records[start]);
        std::size_t at = start;
        while (from[at] != start) {
            records[at] = std::move(records[from[at]]);
            placed[at] = true;
            at = from[at];
        }
        records[at] = std::move(held);
        placed[at] = true;
    }
}

} // namespace

std::vector<PicData> mfpPicView::mOrderedCacheRecords(const CIntakery& cache, qint64 count, std::int32_t sortKind)
{
    if (!ordersByDate(sortKind) && !ordersByName(sortKind))
        return {};
    std::vector<PicData> records(std::size_t(std::clamp<qint64>(count, 0, std::numeric_limits<std::int32_t>::max())));
    std::vector<PicData*> order;
    order.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The fresh records of a listing, numbered as the grid numbers them.
        PicData& record = records[i];
        record.number = qint64(i) + 1;
        record.cacheIndex = qint64(i) + 1;
        completeNameFromCache(record, &cache);
        std::optional<qint64> seconds;
        if (cache.GetFileSecondsAt(std::int32_t(record.cacheIndex), &seconds) == kNoErr && seconds)
            record.date = quint64(std::max<qint64>(*seconds, 0));
        order.push_back(&record);
    }
    mExe_QSort(order.data(), qint64(order.size()), compareFor(sortKind));
    // Put in order where they are: a second block of thousands of records
    // cost more than the sort (mostly faulting its fresh pages in).
    permuteInPlace(records, order);
    return records;
}

void mfpPicView::mSort(std::int32_t sortKind, bool draw)
{
    sortAndLayOut(sortKind, nullptr, draw);
}

void mfpPicView::mSortOrdered(std::int32_t sortKind, std::vector<PicData> ordered, bool draw)
{
    // Records of another listing than the grid's (a count that differs) are
    // ordered here instead.
    Handle<PicData>* block = mGetPicDataH(nullptr);
    const bool fits = block && block->size() == ordered.size() && !mHistoryContainer.isValid();
    if (!fits) {
        // A kind the worker does not order (the category view's) goes to
        // the grid's own sort, which a derived grid may handle.
        mSort(sortKind, draw);
        return;
    }
    sortAndLayOut(sortKind, &ordered, draw);
}

void mfpPicView::sortAndLayOut(std::int32_t sortKind, std::vector<PicData>* ordered, bool draw)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    mCurrentSortKind = sortKind;
    dropPendingThumbnailWork(true);
    mFlushLineImage();
    mRemoveAllToolTips();

    const bool byDate = ordersByDate(sortKind);
    const bool byName = ordersByName(sortKind);
    if (byDate || byName) {
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(byDate ? PCInfo::kSortByDate : PCInfo::kSortByName), 1);
        if (byDate)
            mLastDateSortKind = sortKind;
        std::vector<PicData> sorted;
        bool inPlace = false;
        if (ordered) {
            sorted = std::move(*ordered);
        } else {
            const bool replaceable = !block->isLocked();
            HandleLock<PicData> lock(*block);
            std::vector<PicData*> order;
            order.reserve(lock.size());
            const auto completeDate = [this](PicData& record) {
                QDateTime date;
                if (record.date == 0 && mGetDateAtPicData(&record, &date) == kNoErr && date.isValid())
                    record.date = quint64(std::max<qint64>(date.toSecsSinceEpoch(), 0));
            };
            const auto completeName = [this](PicData& record) {
                if (!record.name.isEmpty())
                    return;
                completeNameFromCache(record, mStorageCache);
                if (!record.name.isEmpty())
                    record.nameSize = measureName(record.name);
            };
            for (PicData& record : lock.records()) {
                record.toolTipTag = 0;
                order.push_back(&record);
                if (byDate) {
                    completeDate(record);
                    completeName(record);
                } else {
                    completeName(record);
                    completeDate(record);
                }
            }
            if (mHistoryContainer.isValid())
                mSortHistoryContainer(order, qint64(order.size()), sortKind);
            else
                orderRecords(order, compareFor(sortKind));
            if (replaceable) {
                // Put in order where they are: a fresh block of thousands of
                // records, built at every batch of search hits, cost more than
                // the sort.
                permuteInPlace(lock.records(), order);
                inPlace = true;
            } else {
                // A caller holds the block: the replacing below fails and the
                // block stays as it was.
                sorted.reserve(order.size());
                for (PicData* record : order)
                    sorted.push_back(*record);
            }
        }
        if (!inPlace) {
            mRoster->changePicDataH(std::move(sorted));
            block = mGetPicDataH(nullptr);
        }
    }

    layOutRows(sortKind, block, draw);
}

void mfpPicView::layOutRows(std::int32_t sortKind, Handle<PicData>* block, bool draw)
{
    // A kind the grid does not order itself (the category view's) keeps the
    // list as it is and lays it out in plain rows, rather than leaving the
    // grid without rows.
    clearRows();
    const bool byDate = ordersByDate(sortKind);
    const bool byName = ordersByName(sortKind);
    const float contentHeight = byDate || (byName && _hasSearchResultLabel)
        ? mMakeViewKeepHEntry(block, mHistoryContainer)
        : mMakePlainRows();
    mShowSortedRows(contentHeight, draw);
}

bool mfpPicView::mAppendOrdered(std::int32_t sortKind, std::vector<PicData> ordered, bool draw)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || !mRoster || mHistoryContainer.isValid() || sortKind != mCurrentSortKind
        || (!ordersByDate(sortKind) && !ordersByName(sortKind)))
        return false;
    if (ordered.empty())
        return true;
    dropPendingThumbnailWork(true);
    mFlushLineImage();
    mRemoveAllToolTips();
    if (mRoster->appendListed(std::move(ordered)) != kNoErr)
        return false;
    mNumOEntry = qint64(block->size());
    layOutRows(sortKind, block, draw);
    return true;
}

void mfpPicView::mShowSortedRows(float contentHeight, bool draw)
{
    const QRectF frame = mSetPicViewFrame(contentHeight, true);
    scrollToPoint(frame.height());
    refreshVisibleBounds();
    recomputeItemRects();
    if (draw)
        repaint();
}
