// The check every task runs first: pictures whose files vanished are marked
// and leave the selected-image list; pictures whose files came back return.

#include "PicView.h"

#include "Clock.h"
#include "FileOps.h"
#include "MFPGlobalRecord.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"


namespace {

// A card or folder view checks at most this many ticks (1/60 s) per call.
constexpr qint64 kCheckSliceTicks = 31;

// Names may hold bytes that are not UTF-8: checked through their bytes.
bool existsAsFile(const QString& path)
{
    // The one place where both the list check and the row walk decide whether a file is there.
    return FileOps::existsAsFile(path);
}

// Vanished files of the selected-image list (not when it is `self`).
QStringList vanishedInSelectedImageList(const PicView* self, bool wholeList, bool currentOnly)
{
    QStringList vanished;
    PicView* listView = SelectedImageList::current().picView();
    if (!listView || listView == self || listView->mGetNumOfItem() == 0)
        return vanished;
    // With both flags set the whole list is looked through and the single-picture branch does not
    // run.
    if (wholeList) {
        for (const QString& path : listView->mGetAllFiles(true)) {
            if (!existsAsFile(path))
                vanished.append(path);
        }
    } else if (currentOnly) {
        // A negative number gives an empty path, so a list without a selected picture reports
        // nothing.
        const qint64 top = listView->mGetTopSelectedPicDataNum();
        const QString path = top >= 0 ? listView->mGetRoster()->path(top, true) : QString();
        if (!path.isEmpty() && !existsAsFile(path))
            vanished.append(path);
    }
    return vanished;
}

} // namespace

// Works in two steps: first the selected-image list, then the rows of this view. The result speaks
// of the first step alone: true when that list lost a file, while pictures marked in the rows are
// announced through countsChanged. The pointers also pick the records: one of them means checked
// or selected ones, both or neither means either kind.
bool PicView::mIsCacheDBInvalid(qint64* numOfValidCheckedData, qint64* numOfValidSelectedData)
{
    bool collected = false;
    const QStringList vanished
        = vanishedInSelectedImageList(this, numOfValidCheckedData != nullptr, numOfValidSelectedData != nullptr);
    if (!vanished.isEmpty()) {
        Handle<PicData>* block = mGetPicDataH(nullptr);
        for (const QString& path : vanished) {
            SelectedImageList::current().removeImageFile(path);
            // Runs on after a match, so each record with this path is marked. Only the status
            // changes here; the tick and the tooltip stay.
            for (qint64 i = 0; block && i < qint64(block->size()); ++i) {
                if (mRoster->path(i, true) == path) {
                    block->lock()[std::size_t(i)].status = PicData::kStatusGone;
                    block->unlock();
                }
            }
        }
        mFlushLineImage();
        repaint();
        collected = true;
    }

    // Zeroed ahead of the returns below, so a caller never reads an old value.
    if (numOfValidCheckedData)
        *numOfValidCheckedData = 0;
    if (numOfValidSelectedData)
        *numOfValidSelectedData = 0;
    Handle<PicData>* block = mGetPicDataH(nullptr);
    Handle<ViewKeepRow>* rowBlock = rows();
    if (!block || !rowBlock || rowBlock->empty())
        return collected;

    const bool checkedOnly = numOfValidCheckedData && !numOfValidSelectedData;
    const bool selectedOnly = !numOfValidCheckedData && numOfValidSelectedData;
    const MediaMode mode = gMFPGlobal.mediaMode;
    const bool scanView = mode == MediaMode::Document || mode == MediaMode::Film;
    const bool sliced = mode == MediaMode::MemoryCard || mode == MediaMode::Computer;
    if (!scanView && !sliced)
        return collected;

    // A set mViewKeepBusyP means the rows are already locked further up: they are used through
    // that pointer, and the unlock below is left to whoever locked them.
    const bool lockedHere = mViewKeepBusyP == nullptr;
    ViewKeepRow* rowsP = lockedHere ? rowBlock->lock().data() : mViewKeepBusyP;
    const qint64 rowCount = qint64(rowBlock->size());
    HandleLock<PicData> records(*block);
    bool changed = false;

    qint64 row = 0;
    // Takes up where the last call stopped. With 10 rows and a stop after row 3 the index is 4, so
    // row 4 comes next; after row 9 it is 10, which is no longer below 10, and the walk starts
    // again at 0.
    if (sliced && mInvalidCacheCheckIndex < rowCount)
        row = mInvalidCacheCheckIndex;
    const qint64 startTicks = Clock::current().ticks();
    for (; row < rowCount; ++row) {
        ViewKeepRow& line = rowsP[row];
        for (int column = 0; column < mNumOfListHori && !line.isSeparator; ++column) {
            const qint64 index = line.itemIndex[std::size_t(column)];
            if (index < 0 || index >= qint64(records.size()))
                continue;
            PicData& record = records[std::size_t(index)];
            if (checkedOnly ? !record.checked : selectedOnly ? !record.selected : !(record.checked || record.selected))
                continue;
            const bool exists
                = scanView ? mExistScanCache(index) : existsAsFile(mRoster->path(index, true));
            // Only a record of status 0 is marked, so a picture already gone is not removed,
            // redrawn and announced again on each call.
            if (!exists && record.status == 0) {
                SelectedImageList::current().removeImageFile(record.path);
                record.status = PicData::kStatusGone;
                mDelete1LineImage(&line);
                if (record.toolTipTag != 0)
                    removeToolTip(record.toolTipTag);
                record.toolTipTag = 0;
                record.toolTip = QString();
                record.checked = false;
                update(viewRect(line.destRect).toAlignedRect());
                changed = true;
            } else if (exists) {
                // The file is back: the record is normal again and its row image is drawn anew. A
                // tick cleared when it was marked is not set again.
                if (record.status == PicData::kStatusGone) {
                    SelectedImageList::current().removeImageFile(record.path);
                    record.status = 0;
                    mDelete1LineImage(&line);
                    if (record.toolTipTag != 0)
                        removeToolTip(record.toolTipTag);
                    record.toolTipTag = 0;
                    update(viewRect(line.destRect).toAlignedRect());
                    changed = true;
                }
                // Comes after the status reset, so a picture that has just returned counts at
                // once.
                if (record.checked && numOfValidCheckedData)
                    ++*numOfValidCheckedData;
                if (record.selected && numOfValidSelectedData)
                    ++*numOfValidSelectedData;
            }
        }
        if (sliced) {
            mInvalidCacheCheckIndex = row + 1;
            // Tested after a whole row, so even a slow card gets at least one row further per
            // call.
            if (Clock::current().ticks() - startTicks >= kCheckSliceTicks)
                break;
        }
    }

    if (lockedHere)
        rowBlock->unlock();
    if (changed) {
        mRemoveAllToolTips();
        emit countsChanged(mGetNumOfItem(), mGetNumOfCheckedItem());
    }
    return collected;
}
