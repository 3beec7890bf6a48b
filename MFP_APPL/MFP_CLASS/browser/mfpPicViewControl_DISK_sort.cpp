// The computer panel's orders and jumps: sorting a sub-view's grid, the
// date and history jump menus and the jumps the trees ask for.

#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewControl_DISK_p.h"

#include "AlertService.h"
#include "BrowserController.h"
#include "BrowserPicViewNeighbours.h"
#include "BrowserViewModes.h"
#include "CIntakery.h"
#include "DialogService.h"
#include "DirInfo.h"
#include "FBTabViewController.h"
#include "FileListViewMgr.h"
#include "FileOps.h"
#include "HistoryViewMgr.h"
#include "LocalizedString.h"
#include "MainThread.h"
#include "mfpAlert.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"
#include "mfpUtil.h"
#include "MyBoxViewMgr.h"
#include "NotificationCenter.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "SaveFolders.h"
#include "SearchViewMgr.h"
#include "StatusArea.h"
#include "ThumbnailArea.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace DiskPanelRules;
using namespace DiskPanelPrivate;

// Puts the grids of the computer panel's sub-views in order and moves them to a date, a history
// entry or a category. A sort records its kind per sub-view in mSortKinds and in the preferences,
// regroups the grid where needed, sorts it and then rebuilds the jump arrays. The date and history
// jumps set the grouping first, refill the jump array from the grid and look up the target's index
// in it last, because an index taken from an array of another order or grouping would point at the
// wrong entry.
void mfpPicViewControl_DISK::mAct_Sort(std::int32_t kind)
{
    if (kind < 0)
        return;
    // Another order sorts the whole listing, not the part shown so far.
    installListedParts(Parts::All);
    mCurrentFocusedItem = -1;
    PreferenceManager& prefs = PreferenceManager::sharedManager();
    const std::int32_t sub = mViewSplDir;
    mfpPicView* target = mGrids[std::size_t(sub)];
    mSortKinds[std::size_t(sub)] = kind;
    // The tree row of the selected picture, selected again once re-sorted.
    std::optional<QVariantMap> treeRow;
    switch (sub) {
    case kMyBox:
        if (kind == kCategory && mfpPicViewManage::registered())
            mfpPicViewManage::registered()->mSetModeChange(true);
        target->mChangeSeparateMode(groupingFor(sub, kind, mSeparateModeMyBox, mSeparateModeHistory));
        treeRow = target->mGetTreeItemInfoOfSelectedItemWithSortKind(kind);
        // The preference takes a 16-bit value, so a kind has to stay at or below 32767 to come
        // back unchanged.
        prefs.setSortKind_MyBox(std::int16_t(kind));
        target->mSort(kind, false);
        break;
    case kFolder:
        target->mChangeSeparateMode(groupingFor(sub, kind, mSeparateModeMyBox, mSeparateModeHistory));
        prefs.setSortKind_Folder(std::int16_t(kind));
        target->mSort(kind, false);
        break;
    case kRecent:
        // The row comes from the history tree itself, and the grouping is left alone here;
        // mAct_JumpToHistory is what changes it.
        if (HistoryViewMgr* tree = HistoryViewMgr::sharedViewMgr())
            treeRow = tree->selectedItemInfo();
        prefs.setSortKind_History(std::int16_t(kind));
        target->mSort(kind, true);
        break;
    default:
        // The search results share the folder's saved order.
        prefs.setSortKind_Folder(std::int16_t(kind));
        target->mSort(kind, true);
        break;
    }
    if (mfpPicViewManage::registered() && (sub == kMyBox || sub == kFolder)) {
        if (kind == kCategory)
            mfpPicViewManage::registered()->showIndexToolBar(mView);
        else
            mfpPicViewManage::registered()->hideIndexToolBar();
    }
    // Runs after the sort, since the jump entries are read back from the grid in its new order.
    mSetupDateJumpPop(kind);
    {
        // The flag is down only while the tab view runs; the value it had before is put back right
        // after.
        const bool previous = setInitFolderTree(false);
        mExecuteBrowserTabView();
        mInitFolderTree = previous;
    }
    {
        const CountingPaused paused;
        target->mSizeSliderAct(mControls.slider->value(), false, true);
    }
    FBTabViewController* tabs = FBTabViewController::sharedFBTabViewController();
    if (tabs && treeRow && !treeRow->isEmpty())
        tabs->selectThumbnailItem(*treeRow);
}

// Empties mDateJumpArray before a kind without dates or a grid without a list can return, so no
// entries of the earlier order are left. The recent sub-view is handed on before that and keeps
// the array as it was.
void mfpPicViewControl_DISK::mSetupDateJumpPop(std::int32_t kind)
{
    if (mViewSplDir == kRecent) {
        mSetupHistoryJumpPop(kind);
        return;
    }
    mDateJumpArray.clear();
    if (!buildsDateJumps(kind))
        return;
    mfpPicView* target = mGrids[std::size_t(mViewSplDir)];
    mDateArray = target->mGetDateArrayForTreeView();
    qint64 count = 0;
    const std::unique_ptr<Handle<DateTimeRec>> dates = target->mGetDateList(&count);
    if (!dates)
        return;
    HandleLock<DateTimeRec> lock(*dates);
    // The smaller of the two numbers bounds the read: a count of 12 over 10 locked records passes
    // 10.
    mDateJumpArray = DiskPanelRules::dateJumpTexts(lock.records().data(), std::min<qint64>(count, qint64(lock.size())));
}

void mfpPicViewControl_DISK::mSetupHistoryJumpPop(std::int32_t kind)
{
    mHistoryJumpArray.clear();
    if (!buildsHistoryJumps(kind))
        return;
    qint64 count = 0;
    mHistoryJumpArray = mGrids[std::size_t(mViewSplDir)]->mGetHistoryList(&count);
}

// Needs My Box as the current sub-view, because mSetupDateJumpPop reads the grid that mViewSplDir
// names while the jump itself goes to the My Box grid.
void mfpPicViewControl_DISK::mAct_JumpToDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    mfpPicView* target = mGrids[kMyBox];
    if (mSortKinds[kMyBox] == kCategory) {
        // Category order has no dates to land on, so the grid goes back to the date kind it used
        // last.
        mSortKinds[kMyBox] = target->mGetLastDateSortKind();
        target->mSort(mSortKinds[kMyBox], false);
    }
    const std::int32_t kind = mSortKinds[kMyBox];
    mControls.sortPopUp->selectItemWithTag(kind);
    if (mfpPicViewManage::registered())
        mfpPicViewManage::registered()->hideIndexToolBar();
    showGrid();
    mSeparateModeMyBox = dateTreeGrouping(month, day);
    PreferenceManager::sharedManager().setSeparateMode_MyBox(std::int16_t(mSeparateModeMyBox));
    target->mChangeSeparateMode(mSeparateModeMyBox);
    target->mSizeSliderAct(std::nullopt, true, true);
    mSetupDateJumpPop(kind);
    target->mDateJump(dateJumpIndex(mDateJumpArray, kind, dateJumpTarget(kind, year, month, day)));
}

void mfpPicViewControl_DISK::mAct_JumpToHistory(const QString& type, const QString& source, const QString& date)
{
    mfpPicView* target = mGrids[kRecent];
    // An empty type stands for no particular entry: the grid goes to its first position and keeps
    // its grouping.
    if (type.isEmpty()) {
        target->mDateJump(0);
        return;
    }
    mSeparateModeHistory = historyTreeGrouping(source, date);
    PreferenceManager::sharedManager().setSeparateMode_History(std::int16_t(mSeparateModeHistory));
    target->mChangeSeparateMode(mSeparateModeHistory);
    target->mSizeSliderAct(std::nullopt, true, true);
    mSetupHistoryJumpPop(mSortKinds[kRecent]);
    target->mDateJump(historyJumpIndex(mHistoryJumpArray, type, source, date, mSeparateModeHistory));
}

void mfpPicViewControl_DISK::mAct_JumpToIDXCategory(std::int32_t code)
{
    mfpPicView* target = mGrids[kMyBox];
    if (mSortKinds[kMyBox] != kCategory) {
        mSortKinds[kMyBox] = kCategory;
        target->mSort(kCategory, false);
    }
    mControls.sortPopUp->selectItemWithTag(kCategory);
    if (mfpPicViewManage::registered())
        mfpPicViewManage::registered()->showIndexToolBar(mView);
    showGrid();
    // What is saved is My Box's own grouping, not kGroupCategory, which is only given to the grid.
    PreferenceManager::sharedManager().setSeparateMode_MyBox(std::int16_t(mSeparateModeMyBox));
    target->mChangeSeparateMode(kGroupCategory);
    target->mSizeSliderAct(std::nullopt, false, true);
    if (auto* categories = dynamic_cast<MFPExtendedPicView*>(target)) {
        // Opened before the jump, so the category is already expanded when the grid moves to it.
        categories->mChangeExpandingIDXCategoryAtIDWithParent(code, true);
        categories->mIDXCategoryJump(code);
    }
}
