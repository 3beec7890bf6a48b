// The browser's view modes: switching to one (its panes, then its side's
// panel, list and tasks), taking one the panels chose themselves, going
// back to the last, and the mode the next start opens in.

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

// Holds the last mode that was not the search, since both callers of storeViewMode leave kSearch
// out.
const QString kViewModeKey = QStringLiteral("BrowserViewMode");

void storeViewMode(std::int32_t viewMode)
{
    PreferenceManager::sharedManager().setPrefObject(QVariant(int(viewMode)), kViewModeKey);
}

} // namespace

// Refuses with an alert while the picture pane's manager shows a progress sheet. Otherwise it
// makes the unforced switch, which does nothing if the mode is already shown. undoViewMode comes
// through here too, so the same refusal applies to it.
bool BrowserController::setViewMode(std::int32_t viewMode)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (manager && manager->mGetProgressSheetDisplaying()) {
        mfp_Alert_StdOkAlert_NSStr(0, LocalizedString(QStringLiteral("IDS_TESRX_MSG_15")), QStringLiteral("\t"),
            nullptr, nullptr);
        return false;
    }
    return setViewMode(viewMode, false);
}

// Shows the panes first, then sets the tasks, and only then records the mode, so a refused pane
// leaves mViewMode naming the mode to go back to. With `forcibly`, choosing the current mode again
// runs the whole switch instead of returning at once.
bool BrowserController::setViewMode(std::int32_t viewMode, bool forcibly)
{
    using namespace BrowserViewModes;
    // Builds the widgets on the first call and returns at once later. Without a QApplication it
    // builds nothing, so the areas used below are tested for null.
    loadWindow();
    CoreAccess& core = CoreAccess::current();
    // While mBrowserMode is false neither test applies. undoViewMode relies on this to show the
    // current mode again without being stopped as "already shown".
    if (mBrowserMode) {
        if (!forcibly && viewMode == mViewMode)
            return true;
        if (!core.returnMain()) {
            undoViewMode();
            return false;
        }
    }
    // saveViewMode counts the mode itself and clears this flag, so if it runs during the switch
    // the mode is not counted a second time below.
    mNeedPCInfo = true;
    // The mode shown may differ from the one asked for, so everything after this works with `m`,
    // not `viewMode`.
    std::int32_t m = availableViewMode(viewMode, currentSources());
    const auto row = mode(m);
    if (!row)
        return false;

    if (!showModePanes(m, *row))
        return false;
    setModeTasks(m);
    // Has to follow setModeTasks, which sets the selected number to 0 for the memory card and the
    // file modes even when the list still has items.
    if (currentListHasItems())
        updateSelectNum();

    mViewMode = m;
    publishViewModes();
    // updateScanTabView already ran in showModePanes, but before mViewMode held the new mode; it
    // is repeated now that the mode is recorded and published.
    if (m <= kMemoryCard) {
        checkScanTabSelect();
        updateScanTabView(m);
    }
    if (mNeedPCInfo) {
        if (m >= kMyBox && m <= kHistory)
            MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(row->usageKey), 1);
        mNeedPCInfo = false;
    }
    if (mViewMode != kSearch)
        storeViewMode(mViewMode);
    return true;
}

// The panes of mode `m` shown: the picture pane's type, the file tab and the
// side. False, with the previous mode restored, when the pane refuses.
bool BrowserController::showModePanes(std::int32_t m, const BrowserViewModes::Mode& row)
{
    using namespace BrowserViewModes;
    // The comparisons here and in setModeTasks depend on the order of the mode numbers: scan
    // modes, memory card, file modes, then search. A scan mode's number is itself the pane type,
    // while the other panes take theirs from the row.
    if (m <= kAutoScan) {
        if (!mThumbnailArea || !mThumbnailArea->setType(m)) {
            undoViewMode();
            return false;
        }
    } else if (m == kMemoryCard) {
        if (!mThumbnailArea || !mThumbnailArea->enableMemcard() || !mThumbnailArea->setType(row.thumbnailType)) {
            undoViewMode();
            return false;
        }
    } else if (m <= kHistory) {
        selectFileTab(row.fileTab);
        if (mThumbnailArea) {
            // Read before setType, because afterwards mediaMode can no longer tell entering the
            // computer view from changing tabs inside it.
            const bool wasShown = gMFPGlobal.mediaMode == MediaMode::Computer;
            mThumbnailArea->setSubType(row.fileTab);
            mThumbnailArea->setType(row.thumbnailType);
            // Entering the computer view lists the sub-view; a tab change
            // inside it prepares and lists the new one.
            auto* disk = mfpPicViewManage::registered()
                ? dynamic_cast<mfpPicViewControl_DISK*>(mfpPicViewManage::registered()->mGetCurrentViewController())
                : nullptr;
            if (disk && gMFPGlobal.mediaMode == MediaMode::Computer) {
                if (wasShown) {
                    disk->mSetSelectFirstItemFlag(true);
                    mfpPicViewManage::registered()->mSetModeChange(true);
                    disk->mInitialySetUp();
                } else {
                    disk->mExecute();
                }
            }
        }
        mDiskViewMode = m;
        publishViewModes();
        selectModeTab(1);
    } else if (m == kSearch) {
        // The search pane holds the search panel, prepared for the disk view
        // the user comes from.
        selectFileTab(3);
        SearchViewMgr::sharedSeachViewMgr().setupSearchView();
        selectModeTab(1);
    }
    if (m <= kMemoryCard) {
        // Set before the side is shown, because the scan page passes mScanViewMode to
        // updateScanTabView each time it is resized.
        mScanViewMode = m;
        updateScanTabView(m);
        selectModeTab(0);
    }
    return true;
}

// The side's panel, list and task buttons for mode `m`.
void BrowserController::setModeTasks(std::int32_t m)
{
    using namespace BrowserViewModes;
    if (m <= kAutoScan) {
        setBrowserMode(0);
        auto* panel = mfpPicViewManage::registered()
            ? dynamic_cast<mfpPicViewControlScan*>(mfpPicViewManage::registered()->mGetCurrentViewController())
            : nullptr;
        // A scan mode shows the image list only once its panel has an image; the memory card and
        // file modes below show it regardless.
        if (panel && panel->mGetHasImage())
            showImageListArea(m);
        else
            hideImageListArea(m);
        if (mScanTaskArea)
            mScanTaskArea->setTaskMode(0);
        checkScanTabSelect();
        setTaskButtons();
        if (mStatusArea) {
            // A scan panel shows no picture's path: the one a file side
            // showed last names nothing here.
            mStatusArea->clearFilePathText();
            if (currentListHasItems())
                updateSelectNum();
            else
                mStatusArea->clearFiledOfNumSelected();
        }
    } else if (m == kMemoryCard) {
        setBrowserMode(2);
        showImageListArea(m);
        if (mScanTaskArea) {
            mScanTaskArea->setTaskMode(1);
            mScanTaskArea->setTaskVisible(true);
        }
        setTaskButtons();
        setEnableTaskArea(true, true);
        if (mStatusArea)
            mStatusArea->setNumSelectedText(0);
    } else if (m <= kHistory) {
        setBrowserMode(1);
        showImageListArea(m);
        setTaskButtons();
        setEnableTaskArea(true, false);
        if (mStatusArea)
            mStatusArea->setNumSelectedText(0);
    } else {
        // The search changes only the task buttons here; the browser mode, list and status text
        // are not touched.
        setTaskButtons();
    }
}

// Records a mode without switching panes or tasks: it remembers the mode for its side, selects the
// file tab, counts the use and stores the mode. The search belongs to neither side's remembered
// mode.
void BrowserController::saveViewMode(std::int32_t viewMode)
{
    using namespace BrowserViewModes;
    if (viewMode < kMyBox)
        mScanViewMode = viewMode;
    else if (viewMode <= kHistory)
        mDiskViewMode = viewMode;
    publishViewModes();
    // A row with a negative file tab falls back to tab 3, the search tab.
    if (viewMode >= kMyBox && viewMode <= kSearch)
        selectFileTab(mode(viewMode)->fileTab >= 0 ? mode(viewMode)->fileTab : 3);
    if (const auto row = mode(viewMode); row && row->usageKey)
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(row->usageKey), 1);
    mNeedPCInfo = false;
    mViewMode = viewMode;
    publishViewModes();
    if (viewMode != kSearch)
        storeViewMode(viewMode);
}

// Runs the switch again for mViewMode, which a refused switch has not yet changed. For example, if
// a scan mode is refused while kMyBox is shown, kMyBox is set up again. The result is true even
// when nothing was done.
bool BrowserController::undoViewMode()
{
    if (mBrowserMode) {
        // Clearing the flag gets the call past the same-mode test and returnMain. It also ends the
        // recursion: if the old mode's pane refuses too, the nested undoViewMode finds the flag
        // false and does nothing.
        mBrowserMode = false;
        setViewMode(mViewMode);
        if (mThumbnailArea)
            mThumbnailArea->executeView();
        if (mTitleArea)
            mTitleArea->setupButtons();
        mBrowserMode = true;
    }
    return true;
}
