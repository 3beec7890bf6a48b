// Scanned pages in the document and film grids: a placeholder per page as
// the scanner reports it, its file bound to it later and stamped with the
// page's date, insertion, keeping the first pages and refreshing the layout.

#include "mfpPicView.h"

#include "COutfoldry.h"
#include "Rosterkeep.h"

#include <QAbstractScrollArea>
#include <QFileInfo>

void mfpPicView::mAddScanningImage(const QImage& image, std::int32_t imageID)
{
    mAddScanningImage(image, imageID, false);
}

// Adds a placeholder page to the roster and gives it a cell without rebuilding the existing rows.
// If the roster refuses it, only the counts are sent out again.
void mfpPicView::mAddScanningImage(const QImage& image, std::int32_t imageID, bool corrected)
{
    if (!mRoster || mRoster->addScanningImage(image, imageID, corrected) != kNoErr) {
        emit countsChanged(mGetNumOfItem(), mGetNumOfCheckedItem());
        return;
    }
    const qint64 count = mGetNumOfItem();
    // The new page is taken to be the last record.
    const qint64 index = count - 1;
    float contentHeight = 0;
    if (Handle<ViewKeepRow>* block = rows()) {
        contentHeight = float(block->size()) * float(mSplit1Size.height());
        bool placed = false;
        {
            HandleLock<ViewKeepRow> lock(*block);
            for (ViewKeepRow& row : lock.records()) {
                for (int column = 0; column < mNumOfListHori && !placed; ++column) {
                    // Takes the first free cell. With 3 columns and four pages already shown, the
                    // fifth (index 4) goes into the second row, middle column. The row's stored
                    // picture is dropped first, since it was drawn without this page.
                    if (row.itemIndex[std::size_t(column)] == -1) {
                        mDelete1LineImage(&row);
                        row.itemIndex[std::size_t(column)] = index;
                        placed = true;
                    }
                }
                if (placed)
                    break;
            }
        }
        if (!placed) {
            ViewKeepRow row;
            row.rowNumber = qint64(block->size());
            row.itemIndex[0] = index;
            if (block->append(row) == kNoErr) {
                // The row is appended directly rather than through setRows, so the row count and
                // the height are raised here, and only if the append succeeded.
                ++mViewKeepHEntry;
                contentHeight += float(mSplit1Size.height());
            }
        }
    } else {
        // With no rows yet, the plain layout covers every record, including the new one.
        contentHeight = mMakePlainRows();
    }

    showScannedPages(contentHeight);
}

// Fits the view to the new height, scrolls, recomputes the item rectangles, repaints and reports
// the counts. A single page makes the view just as large as the visible area; an empty grid takes
// the other branch.
void mfpPicView::showScannedPages(float contentHeight)
{
    qreal scrollY;
    if (mGetNumOfItem() == 1) {
        const QRectF visible = visibleDocumentRect();
        resize(visible.size().toSize());
        mContentViewSize = size();
        scrollY = visible.height();
    } else {
        scrollY = mSetPicViewFrame(contentHeight, true).height();
    }
    mExe_SetViewPartBaseSize();
    scrollToPoint(scrollY);
    refreshVisibleBounds();
    recomputeItemRects();
    repaint();
    emit countsChanged(mGetNumOfItem(), mGetNumOfCheckedItem());
}

// Binds a finished file to the placeholder with this imageID. An unknown ID returns before
// anything is changed.
void mfpPicView::mResolveScanningImage(const QUrl& url, std::int32_t imageID)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    // Copied out so that the category update below can run after the record lock has been
    // released.
    QString boundPath;
    {
        HandleLock<PicData> lock(*block);
        const qint64 count = qint64(lock.size());
        qint64 i = 0;
        while (i < count && lock[std::size_t(i)].scanImageID != imageID)
            ++i;
        if (i == count)
            return;
        PicData& page = lock[std::size_t(i)];
        // Stored in composed Unicode form, the same form a rename gives the record's path.
        page.path = url.toLocalFile().normalized(QString::NormalizationForm_C);
        page.url = url;
        boundPath = page.path;

        // Each page file gets the date of its position in the scan; a
        // position the scan gave no date for is left as it is.
        const auto stamp = [&](qint64 position) {
            if (position < 0 || position >= count || position >= _scannedDateArray.size())
                return;
            const QUrl file = position == i ? url : lock[std::size_t(position)].url;
            if (!file.isEmpty())
                COutfoldry::SetFileDateAtURL(file, _scannedDateArray[position]);
        };
        if (imageID == 0)
            stamp(i);
        if (i > 0 && i < count - 1) {
            PicData& previous = lock[std::size_t(i - 1)];
            PicData& next = lock[std::size_t(i + 1)];
            // An ID of -1 marks a page that already has its file. When both neighbours have
            // theirs, this page fills a gap between them, so they are renumbered from their
            // positions and all three files are stamped again. For i = 2 the neighbours become
            // pages 2 and 4, and this page gets 3 below unless it already has a number.
            if (previous.scanImageID == -1 && next.scanImageID == -1) {
                previous.pageNumber = std::int32_t(i);
                next.pageNumber = std::int32_t(i + 2);
                stamp(i);
                stamp(i - 1);
                stamp(i + 1);
            } else {
                stamp(i);
            }
        } else if (i == count - 1) {
            stamp(i);
        }
        page.name = QFileInfo(page.path).completeBaseName();
        // Marks the page as bound, so a search for its old scan ID no longer finds it.
        page.scanImageID = -1;
        if (page.pageNumber == 0)
            page.pageNumber = std::int32_t(i + 1);

        if (Handle<ViewKeepRow>* rowBlock = rows()) {
            HandleLock<ViewKeepRow> lines(*rowBlock);
            for (ViewKeepRow& row : lines.records()) {
                // Only the row showing this page loses its stored picture, which was drawn before
                // the page had its name.
                const bool holds = std::find(row.itemIndex.begin(), row.itemIndex.begin() + mNumOfListHori, i)
                    != row.itemIndex.begin() + mNumOfListHori;
                if (holds && !row.rowImagePath.isEmpty()) {
                    mDelete1LineImage(&row);
                    break;
                }
            }
        }
    }
    if (mSeparateMode == kSeparateCategory)
        mAddFilesToIDXCategoryContainer({ boundPath });
    // The page now has its name and number: its label is drawn at the next
    // paint, which nothing else may ask for once the scan has ended.
    update();
}

// An offset equal to the item count means adding at the end, which needs no rebuild. Any other
// position goes through the roster, and the rows, which hold record indices, are made anew.
void mfpPicView::mSortScanningImage(const QImage& image, std::int32_t imageID, std::int32_t sortOffset)
{
    if (sortOffset == mGetNumOfItem()) {
        mAddScanningImage(image, imageID, false);
        return;
    }
    if (mRoster && mRoster->sortScanningImage(image, imageID, sortOffset) == kNoErr)
        mRefreshScanningImages();
}

// The second argument tells the roster whether the sort is anything other than date descending.
// The rows are rebuilt whatever the roster did.
void mfpPicView::mDeleteScanningImages(std::int32_t keepCount)
{
    if (!mRoster)
        return;
    mRoster->deleteScanningImage(keepCount, mCurrentSortKind != kSortDateDescending);
    mRefreshScanningImages();
}

// Discards the old rows before building plain ones from the current records. Without a roster the
// grid stays empty with a height of 0.
void mfpPicView::mRefreshScanningImages()
{
    clearRows();
    showScannedPages(mRoster ? mMakePlainRows() : 0);
}
