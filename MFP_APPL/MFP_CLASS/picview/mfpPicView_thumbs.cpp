// Thumbnail loading of the card and folder grids: one request at a time,
// visible pictures first, applied on the grid's 0.1 s timer under the list
// age, so a thumbnail never lands on a record or row that has meanwhile come
// to mean another picture. The read itself runs on a worker (ThumbnailReader),
// started ahead for the pictures the next ticks will pick, so each tick finds
// its thumbnail read; a tick whose read has not finished leaves the request at
// the head of the queue for the next tick instead of waiting.

#include "mfpPicView.h"

#include "CIntakery.h"
#include "GridGeometry_p.h"
#include "ImageFileWriter.h"
#include "IntakeryFileTypes.h"
#include "MFPGlobalRecord.h"
#include "NSImageImporter.h"
#include "Rosterkeep.h"
#include "RowImageWriter.h"
#include "ThumbnailReader.h"
#include "Timer.h"
#include "SelectedImageList.h"

#include <QFileInfo>
#include <QPainter>

#include <limits>

namespace {

using GridGeometry::cacheEntry;
using GridGeometry::rectsMeet;

// Stops being true once mCacheDrawThread sets kQualityRead on the record, so the better read is
// asked for until one result has been taken, whether that read succeeded or not.
bool wantsRequiredQuality(const PicData& record)
{
    return gMFPGlobal.thumbnailSizeLevel == 4 && (record.qualityFlags & PicData::kQualityWanted)
        && !(record.qualityFlags & PicData::kQualityRead);
}

} // namespace

// Each call picks at most one record, marks it queued, hands it to mSetThread and has the
// following candidates read ahead. Pictures in the visible bounds win; the others are taken in
// list order.
void mfpPicView::mIdle()
{
    const MediaMode media = gMFPGlobal.mediaMode;
    if ((media != MediaMode::MemoryCard && media != MediaMode::Computer) || (mMode != kModeMemCard && mMode != kModeDisk)
        || !isVisible())
        return;
    if (mNumOfReadingThread() != 0) {
        // A request picked between ticks (mPickAtOnce) has the request
        // timer started here, at a tick, should its read not have been
        // applied as it finished.
        if (!mPicList.isEmpty())
            startThumbnailTimer();
        return;
    }
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || block->empty())
        return;
    // Looked at without the lock: only the record picked is written.
    const std::vector<PicData>& records = block->values();
    const qint64 count = qint64(records.size());
    const auto waitingVisible = [this, &records](qint64 i) {
        const PicData& record = records[std::size_t(i)];
        return record.loadState == PicData::kNotRequested && rectsMeet(record.itemRect, mVisibleBounds);
    };
    const auto waiting = [&records](qint64 i) { return records[std::size_t(i)].loadState == PicData::kNotRequested; };
    // Pass 0 takes visible records, pass 1 any record not yet requested. With ten records of which
    // 5 and 6 are visible, pass 0 picks 5 and reads 6 ahead; once both are loaded, pass 0 finds
    // nothing and pass 1 picks 0.
    const bool visiblePass = mThreadVisible + mThreadInvisible <= 0;
    for (int pass = visiblePass ? 0 : 1; pass < 2; ++pass) {
        const auto wanted = [&](qint64 i) { return pass == 0 ? waitingVisible(i) : waiting(i); };
        for (qint64 i = 0; i < count; ++i) {
            if (!wanted(i))
                continue;
            {
                // mSetThread locks the same block again inside this scope, so the locks have to
                // nest.
                const HandleLock<PicData> lock(*block);
                PicData& record = lock[std::size_t(i)];
                // Takes the record out of both passes, so a later call cannot queue it twice.
                record.loadState = PicData::kQueued;
                mSetCacheDrawThread(i);
                // Must agree with the counter raised below: whoever finishes or aborts the request
                // lowers mThreadVisible or mThreadInvisible according to this flag.
                record.visibleRequest = pass == 0 ? 1 : 0;
            }
            ++(pass == 0 ? mThreadVisible : mThreadInvisible);
            // The pictures the next ticks will pick are read meanwhile, so
            // each tick finds its thumbnail ready.
            std::vector<qint64> ahead;
            // Starts after i because nothing before it was wanted, and uses the same test as the
            // pick, so a visible pass reads only visible pictures ahead. These records stay
            // kNotRequested until a later call picks them.
            for (qint64 j = i + 1; j < count && ahead.size() < kThumbnailsReadAhead; ++j) {
                if (wanted(j))
                    ahead.push_back(j);
            }
            readAhead(ahead);
            return;
        }
    }
}

// The flag keeps mSetThread from starting the request timer. The request is then applied by
// applyReadRequest when its read is finished, or by the timer that a later mIdle starts.
void mfpPicView::mPickAtOnce()
{
    mPickingAtOnce = true;
    mIdle();
    mPickingAtOnce = false;
}

// The indexes must lie in the current list, and there must be a list: neither is checked here.
// mIdle guarantees both.
void mfpPicView::readAhead(const std::vector<qint64>& indexes)
{
    mReader->keepOnly(mListAge);
    if (!mStorageCache)
        return;
    const std::vector<PicData>& records = mGetPicDataH(nullptr)->values();
    for (const qint64 index : indexes) {
        const PicData& record = records[std::size_t(index)];
        // Cache entries count from 1, so a record without one has nothing for the reader to fetch
        // and is passed over.
        if (cacheEntry(record) > 0)
            mReader->request(mStorageCache, cacheEntry(record), wantsRequiredQuality(record), index, mListAge);
    }
}

void mfpPicView::mSetCacheDrawThread(qint64 index)
{
    mSetThread(index);
}

// Further calls do nothing while mPicThread is set, so every path that queues a request may call
// this freely.
void mfpPicView::startThumbnailTimer()
{
    if (!mPicThread) {
        mPicThread = true;
        mDrawingFlag = false;
        mRequestTimer = std::make_unique<TimerHandle>(
            Timer::scheduled(TimerInterval::kThumbnailTick, true, this, [this] { drawTimer(); }));
    }
}

// mAgeList and mPicList are parallel queues: entry k of one belongs to entry k of the other, so
// whatever adds or removes an entry must do it in both. An index outside the list is queued too;
// mCacheDrawThread reports it as done and drawTimer drops it.
void mfpPicView::mSetThread(qint64 index)
{
    if (!mPickingAtOnce)
        startThumbnailTimer();
    mAgeList.append(mListAge);
    mPicList.append(index);
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()))
        return;
    const HandleLock<PicData> lock(*block);
    PicData& record = lock[std::size_t(index)];
    // One more than the index, so that 0 can mean no request: index 0 gets ticket 1.
    record.requestTicket = index + 1;
    if (mStorageCache && cacheEntry(record) > 0)
        mReader->request(mStorageCache, cacheEntry(record), wantsRequiredQuality(record), index, mListAge);
}

// Applies the head of the queue as soon as its read is finished, without waiting for a tick. Only
// the head is looked at, so a later request that finishes first waits its turn.
void mfpPicView::applyReadRequest()
{
    while (!mPicList.isEmpty() && mAgeList.first() != mListAge) {
        const qint64 index = mPicList.takeFirst();
        mReader->discard(index, mAgeList.takeFirst());
    }
    if (mPicList.isEmpty() || !mReader->isFinished(mPicList.first(), mListAge))
        return;
    // drawTimer leaves or puts back the same index at the head when it could not apply it, which
    // is how the check below tells the two outcomes apart.
    const qint64 head = mPicList.first();
    drawTimer();
    // Not applied now (the grid was busy applying another): the request
    // timer takes it at its next tick.
    if (!mPicList.isEmpty() && mPicList.first() == head)
        startThumbnailTimer();
}

// Settles at most one request per call: it is dropped, applied, or put back at the head.
void mfpPicView::drawTimer()
{
    // A call that arrives while another is still running returns before touching the queues.
    if (mDrawingFlag)
        return;
    mDrawingFlag = true;
    if (!isCardOrDiskMode())
        renderWantedPictures();
    if (!mPicList.isEmpty()) {
        const qint64 index = mPicList.takeFirst();
        const quint32 age = mAgeList.takeFirst();
        // Where the picture is now, against visibleRequest, which says how it was counted when
        // picked. The two differ after scrolling, and the branches below settle the difference.
        const bool visible = rectsMeet(mGetItemDestRect(index), mVisibleBounds);
        Handle<PicData>* block = mGetPicDataH(nullptr);
        const bool visibleRequest = block && index >= 0 && index < qint64(block->size())
            && block->values()[std::size_t(index)].visibleRequest != 0;
        // Searches by ticket instead of going to the index, so every record carrying it is
        // cleared: for index 3, all those with ticket 4.
        const auto clearTickets = [block, index] {
            if (!block)
                return;
            HandleLock<PicData> lock(*block);
            for (PicData& record : lock.records()) {
                if (record.requestTicket == index + 1)
                    record.requestTicket = 0;
            }
        };
        if (age != mListAge) {
            // The change that raised the age already returned the record and
            // the counters; the same index may be queued again under the new
            // age, so the stale request touches nothing.
            mReader->discard(index, age);
        } else if (visibleRequest && !visible) {
            // Scrolled away while it waited: asked for again when needed.
            mSetAbortCacheReadThread(index);
            mReader->discard(index, age);
            clearTickets();
        } else {
            // A background request that has scrolled into view is recounted before it is applied,
            // because mCacheDrawThread lowers the counter that visibleRequest names. If the
            // request is put back, the flag is already 1 at the next tick and it is not recounted.
            if (!visibleRequest && visible)
                mChangeVisibleThreadTask(index);
            if (mCacheDrawThread(index, age)) {
                clearTickets();
            } else {
                // Back at the front of both queues, so the order of the requests does not change.
                mPicList.prepend(index);
                mAgeList.prepend(age);
            }
        }
    }
    mDrawingFlag = false;
}

// Returns true when the request is finished with, which includes a failed read and an index or age
// that no longer fits. False means try again later, and nothing has been counted or stored by
// then.
bool mfpPicView::mCacheDrawThread(qint64 index, quint32 listAge)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || listAge != mListAge || index < 0 || index >= qint64(block->size()))
        return true;
    if (mThreadCallBackBusy)
        return false;
    // The record is written through the calls below that reach out (the
    // selected-image list, the row image): the list stays locked meanwhile.
    const HandleLock<PicData> lock(*block);
    PicData& record = lock[std::size_t(index)];

    QImage image;
    StatusCode status = kNoErr;
    PictureFacts facts;
    // Nothing to take means the read is still running or the reader does not know the request; in
    // the second case it is asked for again. A record with no cache entry can never be read, so it
    // goes on as a failure instead of waiting forever.
    if (!mReader->take(index, listAge, &image, &status, &facts)) {
        if (!mReader->isKnown(index, listAge) && mStorageCache && cacheEntry(record) > 0)
            mReader->request(mStorageCache, cacheEntry(record), wantsRequiredQuality(record), index, listAge);
        if (mStorageCache && cacheEntry(record) > 0)
            return false;
        status = kParamErr;
    }
    mThreadCallBackBusy = true;
    if (wantsRequiredQuality(record))
        record.qualityFlags |= PicData::kQualityRead;

    bool redraw = false;
    // A null image counts as a failure even when the status is kNoErr.
    const bool success = status == kNoErr && !image.isNull();
    if (success) {
        SelectedImageList::current().updateImageFile(record.path, image);
        if (SelectedImageList::current().hasImage(record.path) && !record.checked) {
            record.checked = true;
            redraw = true;
        }
    } else {
        // The path is looked up for the selected-image list only and is not written to the record.
        QString path = record.path;
        if (path.isEmpty() && mStorageCache) {
            QUrl url;
            if (mStorageCache->GetFileURLAt(&url, cacheEntry(record)) == kNoErr && QFileInfo::exists(url.toLocalFile()))
                path = url.toLocalFile();
        }
        if (!path.isEmpty())
            SelectedImageList::current().removeImageFile(path);
        record.status = PicData::kStatusUnreadable;
        // Has to be read before the check mark is cleared on the next line.
        redraw = redraw || record.checked;
        record.checked = false;
        emit countsChanged(mGetNumOfItem(), mGetNumOfCheckedItem());
        // The icon stands in for the picture from here on, so the row image can still be
        // completed.
        image = mInvalidPicIcon;
    }

    Handle<ViewKeepRow>* rowBlock = rows();
    // A pointer already set means the rows are locked further up the call chain. That lock is used
    // as it is, and its owner unlocks it.
    const bool lockedHere = rowBlock && mViewKeepBusyP == nullptr;
    if (lockedHere)
        mViewKeepBusyP = rowBlock->lock().data();
    bool placed = false;
    if (rowBlock) {
        for (std::size_t j = 0; j < rowBlock->size() && !placed; ++j) {
            ViewKeepRow& row = mViewKeepBusyP[j];
            for (int column = 0; column < mNumOfListHori && !row.isSeparator; ++column) {
                if (row.itemIndex[std::size_t(column)] != index)
                    continue;
                // Called before the record gets its thumbnail, so the new picture is passed in as
                // an argument; the row's other pictures come from their records.
                mSetCacheReadImage(&row, index, record.visibleRequest != 0, image, !success);
                mSetFlagIfReadPDF(index);
                record.pixelSize = image.size();
                record.sizeKnown = true;
                // A failed read keeps the thumbnail empty although the state becomes kLoaded,
                // which stops mIdle from picking the record again. pixelSize is then the icon's
                // size.
                record.thumbnail = success ? image : QImage();
                record.loadState = PicData::kLoaded;
                ++row.loadedCount;
                row.itemDrawn[std::size_t(column)] = 1;
                redraw = true;
                placed = true;
                break;
            }
            // Runs for each row looked at, up to and including the one that holds the picture.
            mCheckLineImageComplete(&row);
        }
    }
    // In the category view a picture may be in no row. The result is still stored, so that the
    // record does not stay queued.
    if (!placed && mSeparateMode == kSeparateCategory) {
        mSetFlagIfReadPDF(index);
        record.pixelSize = image.size();
        record.sizeKnown = true;
        record.thumbnail = success ? image : QImage();
        record.loadState = PicData::kLoaded;
    }
    if (lockedHere) {
        rowBlock->unlock();
        mViewKeepBusyP = nullptr;
    }
    // Built here from what the reader read beside the thumbnail: drawing
    // only shows it.
    if (record.toolTip.isNull()) {
        mResolvePathAndName(record);
        if (!record.path.isEmpty())
            setCachedToolTip(record, facts);
    }
    if (redraw)
        update();
    // Balances the increment made in mIdle, or moved by mChangeVisibleThreadTask.
    if (record.visibleRequest)
        --mThreadVisible;
    else
        --mThreadInvisible;
    mThreadCallBackBusy = false;
    return true;
}

// Goes through all wanted records in one call and reads each picture on the spot, unlike the card
// and disk modes, which settle one request per tick.
void mfpPicView::renderWantedPictures()
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    bool rendered = false;
    const qint64 count = qint64(block->size());
    for (qint64 i = 0; i < count; ++i) {
        const HandleLock<PicData> lock(*block);
        PicData& record = lock[std::size_t(i)];
        if (record.loadState != PicData::kWanted || !record.isValid() || !record.image.isNull())
            continue;
        // Set before reading, so a picture that fails is not tried again at every tick.
        record.loadState = PicData::kLoaded;
        rendered = true;
        QImage retouched;
        if (NSImageImporter::getRetouchedNSImage(record.url, record.trimRect, true, record.rotateKind,
                record.flipHorizontal != 0, record.flipVertical != 0, &retouched)
                == kNoErr
            && !retouched.isNull()) {
            record.image = retouched;
            SelectedImageList::current().updateImageFile(record.path, retouched);
            // The page is read here anyway; drawing only shows the tool tip.
            if (record.toolTip.isNull() && !record.path.isEmpty())
                mSetToolTipToData(record, i);
            continue;
        }
        record.status = PicData::kStatusUnreadable;
        record.selected = false;
        record.checked = false;
        SelectedImageList::current().removeImageFile(record.path);
    }
    if (rendered)
        update();
}

// Paints one picture into the image of its whole row. A missing row image is built first with the
// row's other pictures, and one of another size is stretched to fit. The stored image is replaced
// only at the end.
void mfpPicView::mSetCacheReadImage(
    ViewKeepRow* row, qint64 index, bool, const QImage& image, bool picIsOrgSize)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!row || !block)
        return;
    QRectF source;
    mGet1LineSrcRect(&source);
    QImage line = rowImage(*row);
    if (line.isNull()) {
        line = QImage(source.size().toSize(), QImage::Format_RGB32);
        line.fill(Qt::white);
        // The other pictures as drawing shows them: the row image is drawn
        // as it is once the row is complete.
        const std::vector<PicData>& records = block->values();
        for (int column = 0; column < mNumOfListHori; ++column) {
            const qint64 other = row->itemIndex[std::size_t(column)];
            if (other < 0 || other == index || other >= qint64(records.size()))
                continue;
            const PicData& shown = records[std::size_t(other)];
            // Three cases: an invalid record shows the invalid icon, a loaded one with a thumbnail
            // shows that, and the rest show the placeholder icon.
            const bool loaded = shown.isValid() && shown.loadState == PicData::kLoaded && !shown.thumbnail.isNull();
            const QImage& picture = !shown.isValid() ? mInvalidPicIcon : loaded ? shown.thumbnail : mPreparePicIcon;
            // Positions are relative to the row image: with cells 120 wide, column 2 starts at
            // 240.
            const QRectF cell(column * mSplit1Size.width(), 0, mSplit1Size.width(), mSplit1Size.height());
            QRectF target;
            mGetPicDestRect(picture.size(), !loaded, cell, &target, nullptr);
            drawIntoRowImage(line, picture, target);
        }
    } else if (line.size() != source.size().toSize()) {
        line = line.scaled(source.size().toSize());
    }
    QRectF item;
    const QSizeF size = image.size();
    mGetItemRectInfo(index, &size, picIsOrgSize, &item, nullptr, nullptr);
    row->destRect = QRectF(0, item.y(), source.width(), source.height());
    // Turns the item's x in the view into an x in the row image; y is 0 because the image holds
    // just this row.
    const QRectF cell(item.x() - mGetOffsetXInPicArea(row), 0, item.width(), item.height());
    {
        // The scope ends this painter before drawIntoRowImage opens its own: Qt allows only one
        // active painter on an image.
        QPainter painter(&line);
        painter.fillRect(QRectF(cell.x(), line.height() - cell.height(), cell.width(), cell.height()), Qt::white);
    }
    QRectF picture;
    mGetPicDestRect(size, picIsOrgSize, cell, &picture, nullptr);
    drawIntoRowImage(line, image, picture);
    mDelete1LineImage(row);
    mSaveLineImage(line, row);
}

void mfpPicView::drawIntoRowImage(QImage& target, const QImage& image, const QRectF& rect)
{
    // The cell was filled white first: icons keep their transparent edges over it.
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // rect measures y from the bottom edge, QPainter from the top. In an image 150 high, a rect at
    // y 10 with height 100 is drawn from 150 - 10 - 100 = 40.
    painter.drawImage(QRectF(rect.x(), target.height() - rect.y() - rect.height(), rect.width(), rect.height()), image);
}

// Undoes a pick, so that mIdle can choose the record again.
void mfpPicView::mSetAbortCacheReadThread(qint64 index)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()))
        return;
    const HandleLock<PicData> lock(*block);
    PicData& record = lock[std::size_t(index)];
    record.loadState = PicData::kNotRequested;
    // The flag picks the counter, so it may be cleared only after this.
    if (record.visibleRequest)
        --mThreadVisible;
    else
        --mThreadInvisible;
    record.visibleRequest = 0;
    record.requestTicket = 0;
}

// The caller must have seen that visibleRequest is 0; otherwise the request would be moved twice.
// The sum of the two counters stays the same.
void mfpPicView::mChangeVisibleThreadTask(qint64 index)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()))
        return;
    ++mThreadVisible;
    --mThreadInvisible;
    const HandleLock<PicData> lock(*block);
    lock[std::size_t(index)].visibleRequest = 1;
}

void mfpPicView::mOrganizeThread()
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    HandleLock<PicData> lock(*block);
    for (PicData& record : lock.records()) {
        if (record.loadState != PicData::kWanted)
            continue;
        record.loadState = PicData::kNotRequested;
        // drawTimer clears the ticket when a request is settled, so a ticket still set means the
        // request is counted somewhere.
        if (record.requestTicket != 0 && record.visibleRequest) {
            // The outstanding request counts as a background one from now on.
            record.visibleRequest = 0;
            --mThreadVisible;
            ++mThreadInvisible;
        }
    }
}

// Sets pdfKind to 1 for a PDF of one page and 2 for one of several. Any other file leaves the
// field as it was.
void mfpPicView::mSetFlagIfReadPDF(qint64 index)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || index < 0 || index >= qint64(block->size()))
        return;
    const HandleLock<PicData> lock(*block);
    PicData& record = lock[std::size_t(index)];
    QUrl url = record.url;
    if (url.isEmpty() && mStorageCache)
        mStorageCache->GetFileURLAt(&url, cacheEntry(record));
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return;
    // The page count needs the whole PDF read: once per file is enough.
    if (const auto known = mPdfKindByPath.constFind(path); known != mPdfKindByPath.constEnd()) {
        // A remembered 0 means the file is no PDF or its pages could not be counted.
        if (*known != 0)
            record.pdfKind = *known;
        return;
    }
    FourCharCode type = 0;
    std::int32_t kind = 0;
    if (CIntakery::GetFileTypeFromURL(url, &type) == kNoErr && type == kFileTypePDF) {
        const std::int32_t pages = NSImageImporter::getPDFNumOfPagesNA(path);
        // -1 is a failed count and leaves kind at 0; 12 pages give 2.
        if (pages != -1)
            kind = pages > 1 ? 2 : 1;
    }
    // Stored even when it is 0, so that other files are not examined again either.
    mPdfKindByPath.insert(path, kind);
    if (kind != 0)
        record.pdfKind = kind;
}

// Only waits: no result is taken here and the request queues are left as they are.
void mfpPicView::waitForThumbnailReads()
{
    mReader->waitForDone();
    rowImageWriter().waitForDone();
}
