// The browser's selected-image list: showing it for a mode, what the list's
// changes do to the count, the buttons and the grid's ticks, and the
// thumbnails it fills in while the application is idle.

#include "BrowserController.h"

#include "BrowserViewModes.h"
#include "BrowserWindow.h"
#include "CoreAccess.h"
#include "FBTabViewController.h"
#include "FramedTabView.h"
#include "ImageCustomButton.h"
#include "ImageListStrip.h"
#include "IntakeryImageExt.h"
#include "LocalizedString.h"
#include "MemCardViewMgr.h"
#include "mfpAlert.h"
#include "mfpBookGuidanceView.h"
#include "MFPBrowserSplitView.h"
#include "MFPExtendedPicView.h"
#include "MFPFileBrowserTabButton.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_BOOK.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewControl_FILM.h"
#include "mfpPicViewControl_MEMCARD.h"
#include "mfpPicViewControlScan.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "MFPSBTabButtonItem.h"
#include "MFPScanBrowserTabButton.h"
#include "mfpStaticTextButton.h"
#include "MFPTreeView.h"
#include "mfpUtil.h"
#include "PicData.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "ScanTaskBtnArea.h"
#include "ScanViewMgr.h"
#include "SearchViewMgr.h"
#include "SeparatorBox.h"
#include "SharedSlot.h"
#include "StatusArea.h"
#include "TaskButtonArea.h"
#include "ThumbnailArea.h"
#include "TitleArea.h"
#include "Wiring.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The grid of the current source panel; nullptr without one.
mfpPicView* currentContentView()
{
    // A manager, a current panel and its grid are needed in turn; callers must expect null from
    // any of these steps.
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    mfpPicViewControl* controller = manager ? manager->mGetCurrentViewController() : nullptr;
    return controller ? controller->mGetCurrentContentView() : nullptr;
}

// Where a picture ticked in the scan grid goes in the list so that the
// list, and the tasks after it, keep the grid's order: before the first
// listed picture that comes later in the grid; -1 appends.
qint64 gridOrderPlace(const SelectedImageList& list, const QString& path)
{
    // With A, B, C, D in the grid and A, D listed, ticking B first gives the list A, D, B. B has
    // grid index 1; A's 0 is not greater, D's 3 is, so the answer is 1 and the list becomes A, B,
    // D. The new picture never matches itself because the comparison is strict.
    const mfpPicView* grid = currentContentView();
    const qint64 ticked = grid ? grid->mGetIndexAtPath(path) : -1;
    if (ticked < 0)
        return -1;
    const QList<ImageFile>& items = list.images();
    for (qint64 i = 0; i < items.size(); ++i) {
        if (grid->mGetIndexAtPath(items[i].path) > ticked)
            return i;
    }
    return -1;
}

// Unchecks the grid's pictures: every one without `path`, else the first
// whose path is `path` (both compared precomposed).
void uncheckInCurrentGrid(const QString& path = {})
{
    mfpPicView* grid = currentContentView();
    Handle<PicData>* block = grid ? grid->mGetPicDataH(nullptr) : nullptr;
    if (!block)
        return;
    // An accented letter can be stored as one code point or as a letter plus a combining mark;
    // without normalising, the same file name could compare as different.
    const QString wanted = path.normalized(QString::NormalizationForm_C);
    {
        // The inner braces release the lock on the records before the grid is asked to redraw.
        const HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            if (path.isEmpty()) {
                record.checked = false;
            } else if (record.path.normalized(QString::NormalizationForm_C) == wanted) {
                record.checked = false;
                break;
            }
        }
    }
    grid->update();
}

} // namespace

void BrowserController::showImageListArea(std::int32_t viewMode)
{
    setImageListAreaShown(viewMode, true);
}

void BrowserController::hideImageListArea(std::int32_t viewMode)
{
    setImageListAreaShown(viewMode, false);
}

void BrowserController::setImageListAreaShown(std::int32_t viewMode, bool shown)
{
    // A mode without a list of its own gives a negative index, and the list chosen before stays
    // current.
    const std::int32_t list = BrowserViewModes::imageListIndex(viewMode);
    if (list >= 0)
        mSelectedImages.setMode(list);
    if (mImageListView)
        mImageListView->setAreaShown(shown);
    if (mImageListStrip)
        mImageListStrip->setVisible(shown);
    // Comes last, so that the count and the buttons are read from the list just chosen.
    updateSelectNum();
}

void BrowserController::updateSelectNum()
{
    const SelectedImageList& list = mSelectedImages;
    if (mStatusArea)
        mStatusArea->setNumSelectedText(int(list.imageCount()));
    if (mClearAllButton)
        mClearAllButton->setEnabled(list.imageCount() > 0);
    if (mClearButton)
        mClearButton->setEnabled(list.hilitedIndex() >= 0);
}

bool BrowserController::currentListHasItems() const
{
    return mSelectedImages.imageCount() > 0;
}

void BrowserController::followAddedPicture(const QString& path)
{
    SelectedImageList& list = mSelectedImages;
    // A drop destination of 0 or more means that the place was picked on purpose, as
    // takeCopyIntoLists does, and must not be overridden. Modes above kAutoScan keep the order in
    // which the pictures were added.
    if (list.dropDest() < 0 && mViewMode <= BrowserViewModes::kAutoScan) {
        const qint64 place = gridOrderPlace(list, path);
        if (place >= 0)
            list.moveImage(list.indexAtPath(path), place);
    }
    // The first picture collected on the file side opens the task area, once a run.
    if (mIsFirstSelect && mViewMode >= BrowserViewModes::kMyBox && mViewMode <= BrowserViewModes::kHistory) {
        mIsFirstSelect = false;
        if (mTaskArea)
            mTaskArea->open();
    }
}

void BrowserController::clearAllSelectedImages()
{
    uncheckInCurrentGrid();
    mSelectedImages.removeAllImages();
}

void BrowserController::clearSelectedImage()
{
    // The path is read before the removal, after which there is no highlighted item left to ask.
    const QString path = mSelectedImages.selectedImagePath();
    // Without this test an empty path would reach uncheckInCurrentGrid, where it means every
    // picture, and the whole grid would lose its ticks.
    if (!path.isEmpty())
        uncheckInCurrentGrid(path);
    mSelectedImages.removeSelectedImages();
}

void BrowserController::clearSelectedImage(QVariantMap& request)
{
    const QString path = request.value(QStringLiteral("path")).toString();
    // An empty path would untick the whole grid here too. The request is then left without
    // "prepareInsertion", so a caller should read that key with a default.
    if (path.isEmpty())
        return;
    // The grid is unticked even when the picture turns out not to be listed.
    uncheckInCurrentGrid(path);
    SelectedImageList& list = mSelectedImages;
    // The editor's path and the list's may differ in composition only.
    const QString precomposed = path.normalized(QString::NormalizationForm_C);
    qint64 index = -1;
    for (qint64 i = 0; i < qint64(list.images().size()); ++i) {
        if (list.images()[i].path.normalized(QString::NormalizationForm_C) == precomposed) {
            index = i;
            break;
        }
    }
    request.insert(QStringLiteral("prepareInsertion"), index);
    // Removal uses the list's own spelling of the path, since the one in the request may be
    // composed differently.
    if (index >= 0)
        list.removeImageFile(list.images()[index].path);
}

void BrowserController::takeCopyIntoLists(const QStringList& sources, const QString& copy)
{
    qint64 insertion = -1;
    for (const QString& source : sources) {
        QVariantMap request { { QStringLiteral("path"), source } };
        clearSelectedImage(request);
        const qint64 reported = request.value(QStringLiteral("prepareInsertion"), -1).toLongLong();
        // The smallest reported index is the place of the first listed source, whatever order the
        // sources come in. With A, B, C, D listed and sources D, B, the reports are 3 and 1; with
        // B, D they are 1 and 2, as D has moved up. Both give 1, between A and C.
        if (reported != -1 && (insertion == -1 || reported < insertion))
            insertion = reported;
    }
    // Must be set before the refresh that brings the copy in, and taken back afterwards, or later
    // pictures would land at the same place. While it is 0 or more, followAddedPicture does not
    // reorder the copy.
    mSelectedImages.setDropDest(insertion, false);
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->mRefreshAfterColorCorrection(copy);
    mSelectedImages.setDropDest(-1, true);
}

void BrowserController::selectListItem(qint64 index)
{
    SelectedImageList& list = mSelectedImages;
    if (index < 0 || index >= list.imageCount())
        return;
    list.setHilitedIndex(index);
    if (mImageListView)
        mImageListView->update();
    bool changed = false;
    if (Rosterkeep* gridList = Rosterkeep::currentRosterkeep()) {
        if (Handle<PicData>* block = gridList->getPicDataH()) {
            const HandleLock<PicData> lock(*block);
            for (PicData& record : lock.records()) {
                // The old state is noted before it is cleared, so that the grid is redrawn only if
                // a picture really lost its selection.
                changed = changed || record.selected;
                record.selected = false;
            }
        }
    }
    if (changed) {
        // repaint() paints at once, unlike update(), so it waits until the lock on the records has
        // been released.
        if (mfpPicView* grid = currentContentView())
            grid->repaint();
    }
    const MediaMode media = gMFPGlobal.mediaMode;
    if (mStatusArea && (media == MediaMode::MemoryCard || media == MediaMode::Computer))
        mStatusArea->setFilePathText(list.images()[index].path);
}

void BrowserController::updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record)
{
    if (mStatusArea)
        mStatusArea->setFilePathText(dstPath);
    mSelectedImages.renameImage(path, dstPath, record);
}

bool BrowserController::updateListThumbnailIdle()
{
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    SelectedImageList& list = mSelectedImages;
    if (!area || (area->type() != 4 && area->type() != 5) || list.images().isEmpty())
        return false;
    for (qint64 i = 0; i < list.imageCount(); ++i) {
        // This is a copy: the thumbnail is loaded into it, and the list sees nothing until
        // setImageItem stores it back.
        ImageFile item = list.images()[i];
        if (!item.thumb.isNull() || area->hasImageInCurrentView(item.path))
            continue;
        // A file that gives no thumbnail is removed, so that the next ticks do not stop at it
        // again. The highlight is dropped as well, because the removal shifts the items behind it.
        if (ThumbnailArea::setThumbnailToImageFile(item.path, &item) != 0) {
            list.removeImageFile(item.path);
            list.setHilitedIndex(-1);
        } else {
            list.setImageItem(i, item);
        }
        // One item is handled per call, which keeps a tick short and ends the loop before a
        // removal can upset its index. If item 0 has a thumbnail and the grid holds item 1, this
        // call deals with item 2.
        return true;
    }
    return false;
}
