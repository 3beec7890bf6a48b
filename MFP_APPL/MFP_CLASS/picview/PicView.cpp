/*
 * Answers count, path and date questions from the attached Rosterkeep, and without one gives 0,
 * -1, null or empty results. Path lookups go through mGetIndexAtPath, a linear scan, and the check
 * mark is then read or written directly in the record found. Rows name image files that may be
 * queued in the writer, on disk and in mRowImageCache, so rows are replaced only through
 * clearRows, which drops those files first. Tool-tip areas are stored under numeric tags in grid
 * coordinates, and event() flips the mouse point before testing it against them.
 */
#include "PicView.h"

#include "RosterkeepViewGone.h"

#include "CIntakery.h"
#include "FileOps.h"
#include "IntakeryImageExt.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "RowImageWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <limits>

PicView::PicView(QWidget* parent) : QWidget(parent) { }

PicView::~PicView()
{
    // Has to run while the writer and the image cache still exist. The virtual mFlushLineImage it
    // calls resolves to this class's version here, since derived parts are already destroyed.
    clearRows();
    // A list this grid owned can outlive it (a shared list of the scan
    // panels, ended at quit): it must not remove its tool-tip areas here.
    rosterkeepParentViewGone(this);
}

Handle<PicData>* PicView::mGetPicDataH(std::int32_t* count) const
{
    // Written even without a list, as 0, so the caller's variable does not keep an old value.
    if (count)
        *count = mRoster ? mRoster->numOfPicDataHEntry() : 0;
    return mRoster ? mRoster->getPicDataH() : nullptr;
}

qint64 PicView::mGetNumOfItem() const
{
    return mRoster ? mRoster->numOfItems() : 0;
}

qint64 PicView::mGetNumOfCheckedItem() const
{
    return mRoster ? mRoster->numOfCheckedItems() : 0;
}

qint64 PicView::mGetNumOfSelectedItem() const
{
    return mRoster ? mRoster->numOfSelectedItems() : 0;
}

qint64 PicView::mGetTopSelectedPicDataNum() const
{
    // -1 stands for no list, because 0 is a valid index.
    return mRoster ? mRoster->selectedTopItem() : -1;
}

qint64 PicView::mGetNumOfValidItem() const
{
    return mRoster ? mRoster->numOfValidItems() : 0;
}

bool PicView::mQueryAllItemsInvalid() const
{
    // Also true for an empty list and without a list.
    return mGetNumOfValidItem() == 0;
}

QStringList PicView::mGetAllFiles(bool availableIfError) const
{
    QStringList paths;
    // The count is 0 without a list, which keeps the loop body from using a null mRoster. The
    // other loops over the list rely on the same.
    for (qint64 i = 0; i < mGetNumOfItem(); ++i) {
        const QString path = mRoster->path(i, availableIfError);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

// The result can be shorter than the number of marked items: three checked records, one of them
// without a path, give two paths.
QStringList PicView::pathsWhere(bool (Rosterkeep::*mark)(qint64) const) const
{
    QStringList paths;
    for (qint64 i = 0; i < mGetNumOfItem(); ++i) {
        if (!(mRoster->*mark)(i))
            continue;
        const QString path = mRoster->path(i);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QStringList PicView::mGetSelectedPaths() const
{
    return pathsWhere(&Rosterkeep::isItemSelectedAtIndex);
}

QStringList PicView::mGetCheckedItemsList() const
{
    return pathsWhere(&Rosterkeep::isItemCheckedAtIndex);
}

qint64 PicView::mGetIndexAtPath(const QString& path) const
{
    for (qint64 i = 0; i < mGetNumOfItem(); ++i) {
        // The empty test keeps an empty search path from matching a record that has no path.
        if (mRoster->path(i) == path && !path.isEmpty())
            return i;
    }
    return -1;
}

PicData* PicView::mGetPicDataPtrAtPath(const QString& path) const
{
    const qint64 index = mGetIndexAtPath(path);
    if (index < 0)
        return nullptr;
    // Points into the list's own record array, so it is good only while that array stays in place;
    // don't keep it across changes to the list.
    return mRoster->getPicDataP() + index;
}

bool PicView::mIsImageCheckedAtPath(const QString& path) const
{
    const PicData* record = mGetPicDataPtrAtPath(path);
    return record && record->checked;
}

// The result tells whether a record was found, not the new state. Only the record changes:
// countsChanged is not emitted here.
bool PicView::mSetCheckedImageAtPath(const QString& path, bool flag)
{
    PicData* record = mGetPicDataPtrAtPath(path);
    if (!record)
        return false;
    record->checked = flag;
    return true;
}

StatusCode PicView::mGetDateAtPicData(const PicData* record, QDateTime* outDate)
{
    if (!record)
        return kFnfErr;
    CIntakery* cache = mGetStorageCache();
    // The range test comes before the narrowing cast, so a larger index cannot wrap round to
    // another entry. A negative index means no entry and leads to the Exif date.
    if (cache && record->cacheIndex >= 0 && record->cacheIndex <= std::numeric_limits<std::int32_t>::max()) {
        DateTimeRec date;
        const StatusCode status = cache->GetFileDateAt(std::int32_t(record->cacheIndex), &date);
        // A failing cache entry ends the query: there is no second try through Exif, and outDate
        // stays untouched.
        if (status != kNoErr)
            return status;
        if (outDate)
            *outDate = dateTimeFromDateTimeRec(date);
        return kNoErr;
    }
    if (outDate)
        *outDate = record->path.isEmpty() ? QDateTime() : ImageExt::dateInExif(record->path);
    // Success does not promise a date: a file without one gives kNoErr and an invalid QDateTime,
    // so callers test both.
    return kNoErr;
}

QStringList PicView::mSortPathsByDate(const QStringList& paths)
{
    struct Entry {
        QString path;
        quint64 date;
    };
    std::vector<Entry> entries;
    for (const QString& path : paths) {
        const PicData* record = mGetPicDataPtrAtPath(path);
        quint64 key = record ? record->date : 0;
        // 0 means that no date is known yet, either because the path is not in the list or because
        // its record carries none.
        if (key == 0) {
            PicData blank;
            blank.path = path;
            // Steers mGetDateAtPicData past the storage cache to the Exif date of the path.
            blank.cacheIndex = -1;
            QDateTime date;
            if (mGetDateAtPicData(record ? record : &blank, &date) == kNoErr && date.isValid())
                key = quint64(std::max<qint64>(date.toSecsSinceEpoch(), 0));
        }
        entries.push_back({ path, key });
    }
    // Equal dates fall back to the file name alone, whatever the folder.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.date != b.date)
            return a.date < b.date;
        // The comparison goes by character code, so "10.jpg" comes before "2.jpg". Where date and
        // name are both equal, as for a/1.jpg and b/1.jpg, the stable sort keeps the order of the
        // input.
        return QFileInfo(a.path).fileName().compare(QFileInfo(b.path).fileName()) < 0;
    });
    QStringList sorted;
    for (const Entry& entry : entries)
        sorted.append(entry.path);
    return sorted;
}

bool PicView::mExistScanCache(qint64 index) const
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    // Without a block or with an index outside it the answer is true, so false is given only for a
    // record whose file was looked for.
    if (!block || index < 0 || index >= qint64(block->size()))
        return true;
    return FileOps::existsAsFile(block->values()[std::size_t(index)].url.toLocalFile());
}

void PicView::mRemoveAllToolTips()
{
    if (Handle<PicData>* block = mGetPicDataH(nullptr)) {
        HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            // Tag 0 marks a record without an area; addToolTipRect starts at 1 and so does not
            // hand it out.
            if (record.toolTipTag != 0) {
                removeToolTip(record.toolTipTag);
                record.toolTipTag = 0;
            }
        }
    }
    removeAllToolTipRects();
}

void PicView::mDelete1LineImage(ViewKeepRow* row)
{
    if (!row || row->rowImagePath.isEmpty())
        return;
    // The file may still wait for its write: the writer drops that write.
    rowImageWriter().remove(row->rowImagePath);
    mRowImageCache.remove(row->rowImagePath);
    // Cleared last, since both removals need the path as their key. The empty path then turns a
    // second call into a no-op.
    row->rowImagePath.clear();
}

void PicView::waitForRowFiles()
{
    // Tests the pointer instead of calling rowImageWriter(), which would create a writer just to
    // wait for it.
    if (mRowImageWriter)
        mRowImageWriter->waitForDone();
}

RowImageWriter& PicView::rowImageWriter()
{
    if (!mRowImageWriter)
        mRowImageWriter = std::make_unique<RowImageWriter>();
    return *mRowImageWriter;
}

void PicView::mFlushLineImage()
{
    Handle<ViewKeepRow>* block = rows();
    if (!block)
        return;
    HandleLock<ViewKeepRow> lock(*block);
    for (ViewKeepRow& row : lock.records())
        mDelete1LineImage(&row);
}

void PicView::setRows(std::vector<ViewKeepRow> newRows)
{
    // Deletes the image files of the old rows, so new rows must not refer to any of them.
    clearRows();
    // Read before the move below, which gives the vector's contents away.
    mViewKeepHEntry = qint64(newRows.size());
    mViewKeepH.replaceAll(std::move(newRows));
    // Set for an empty vector too: rows() then returns a block with no records, whereas after
    // clearRows() it returns nullptr.
    mHasViewKeep = true;
}

void PicView::clearRows()
{
    // Row image files belong to their rows; a row block that goes takes
    // its files with it.
    mFlushLineImage();
    // Must follow the flush, which reaches the rows through rows() and would find none once
    // mHasViewKeep is false.
    mViewKeepH.replaceAll({});
    mHasViewKeep = false;
    mViewKeepHEntry = 0;
}

qint64 PicView::addToolTipRect(const QRectF& rect, const QString& text)
{
    const qint64 tag = mNextToolTipTag++;
    mToolTips.insert(tag, { rect, text });
    return tag;
}

void PicView::removeToolTip(qint64 tag)
{
    mToolTips.remove(tag);
}

void PicView::removeAllToolTipRects()
{
    // The tag counter is not reset, so an old tag still held by a record cannot hit a newer area.
    mToolTips.clear();
}

CIntakery* PicView::mGetStorageCache()
{
    // No cache at this level, so dates come from Exif unless a subclass supplies one.
    return nullptr;
}

QRectF PicView::viewRect(const QRectF& gridRect) const
{
    // In a view 400 high, a grid rectangle at y 50 with height 100 gets the widget y 400 - 50 -
    // 100 = 250. The result holds only for the current height.
    return QRectF(gridRect.x(), height() - gridRect.y() - gridRect.height(), gridRect.width(), gridRect.height());
}

QPointF PicView::gridPoint(const QPointF& viewPoint) const
{
    return QPointF(viewPoint.x(), height() - viewPoint.y());
}

bool PicView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPointF point = gridPoint(help->pos());
        // QHash has no fixed order and contains() includes the edges, so where areas overlap or
        // touch either text may come up.
        for (auto it = mToolTips.cbegin(); it != mToolTips.cend(); ++it) {
            if (it->rect.contains(point)) {
                // The rectangle goes along in widget coordinates so that Qt hides the tip once the
                // mouse leaves it.
                QToolTip::showText(help->globalPos(), it->text, this, viewRect(it->rect).toRect());
                return true;
            }
        }
        QToolTip::hideText();
        // Ignoring the event lets Qt offer it to the parent widget, although true is returned.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
