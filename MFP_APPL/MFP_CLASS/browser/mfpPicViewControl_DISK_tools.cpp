// The computer panel's tool row: zoom, colour correction, the thumbnail
// size slider and the select-all buttons, and when each is enabled.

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
#include "mfpCloseviewDelegate.h"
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

// Carries the tool row's commands to the grid on show and keeps the row's buttons in step with it.
// Zoom and colour correction go through the registered mfpPicViewManage, and the size buttons work
// by moving the slider and running mAct_SizeSlider, which keeps the size in gMFPGlobal, sets both
// buttons and resizes the grid. The select-all pair changes the checks through the manager, then
// passes the counts on and renews the buttons, in that order. Where no manager is registered, its
// part of a command is left out.
void mfpPicViewControl_DISK::mAct_Zoom(bool fromButton)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // A selection in the collected-image list goes before the grid: its first item is opened and
    // the grid is not asked.
    if (Rosterkeep* list = diskSelectedImages().rosterkeep(); list && list->numOfSelectedItems() > 0) {
        if (manager)
            manager->mAct_DetailFromImageListView(list->firstSelectedItem());
        return;
    }
    mfpPicView* target = mContentViewCurrent;
    // A button press takes the topmost selected picture, any other call the one clicked last.
    // Without a grid the number is -1, which ends in the beep below.
    const qint64 item = !target ? -1 : fromButton ? target->mGetTopSelectedPicDataNum() : target->mGetLastClickedPicDataNum();
    if (target)
        target->update();
    if (item < 0) {
        AlertService::shared().beep();
        return;
    }
    if (mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate)
        detail->setViewMode(0);
    if (manager)
        manager->mAct_Detail(target, item, false);
}

void mfpPicViewControl_DISK::mAct_ColorCorrect()
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered(); manager && mContentViewCurrent)
        manager->mAct_Mendpix(mContentViewCurrent, false);
}

void mfpPicViewControl_DISK::mAct_OpenSprFolder()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    QUrl folder;
    if (mViewSplDir == kMyBox)
        folder = g.autoSaveDir.url;
    else if (mViewSplDir == kFolder)
        folder = g.picturesDir.url;
    else if (mViewSplDir == kRecent)
        folder = g.recentDir.url;
    // The search sub-view sets no folder, and an empty QUrl is not a local file, so nothing opens
    // for it.
    if (folder.isLocalFile())
        mfp_Util_ShowFolder(folder.toLocalFile());
}

void mfpPicViewControl_DISK::mAct_SizeSlider()
{
    mfpPicView* target = mContentViewCurrent;
    const bool hasItems = target && target->mGetNumOfItem() > 0;
    const int value = mControls.slider->value();
    // An empty grid turns both buttons off, yet the level is still stored.
    setEnabled(mControls.zoomOut, value > kSliderMin && hasItems);
    setEnabled(mControls.zoomIn, value < kSliderMax && hasItems);
    gMFPGlobal.thumbnailSizeLevel = value;
    if (target)
        target->mSizeSliderAct(value, true);
}

void mfpPicViewControl_DISK::mAct_ZoomIn()
{
    const int value = mControls.slider->value();
    if (value >= kSliderMax)
        return;
    // setValue would otherwise send valueChanged; with the signal held back, the call below is the
    // one run of mAct_SizeSlider for this step.
    const QSignalBlocker quiet(mControls.slider);
    mControls.slider->setValue(value + 1);
    mAct_SizeSlider();
}

void mfpPicViewControl_DISK::mAct_ZoomOut()
{
    const int value = mControls.slider->value();
    if (value <= kSliderMin)
        return;
    const QSignalBlocker quiet(mControls.slider);
    mControls.slider->setValue(value - 1);
    mAct_SizeSlider();
}

// The ends of the range still count when enabling: at kSliderMin zoom-out stays off, at kSliderMax
// zoom-in does.
void mfpPicViewControl_DISK::mSetSliderStuffEnabled(bool enabled)
{
    const int value = mControls.slider->value();
    setEnabled(mControls.slider, enabled);
    setEnabled(mControls.zoomOut, enabled && value > kSliderMin);
    setEnabled(mControls.zoomIn, enabled && value < kSliderMax);
}

void mfpPicViewControl_DISK::mSetAllSelectUnselectButtonsEnabled(bool enabled)
{
    mfpPicView* target = mContentViewCurrent;
    if (!enabled || !target) {
        if (mControls.allSelect)
            mControls.allSelect->mSetEnabledLL(false);
        if (mControls.allUnselect)
            mControls.allUnselect->mSetEnabledLL(false);
        return;
    }
    const qint64 items = target->mGetNumOfItem();
    const qint64 checked = target->mGetNumOfCheckedItem();
    // Five items of which four are valid and all four checked: 4 < 4 fails, so select-all goes off
    // while unselect stays on.
    setEnabled(mControls.allSelect,
        items > 0 && checked < target->mGetNumOfValidItem() && !target->mQueryAllItemsInvalid());
    setEnabled(mControls.allUnselect, items > 0 && checked > 0);
}

void mfpPicViewControl_DISK::mAct_AllSelect()
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->checkAll(mContentViewCurrent, true);
    passCounts();
    mMaintainButtons();
}

void mfpPicViewControl_DISK::mAct_AllUnselect()
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->checkAll(mContentViewCurrent, false);
    passCounts();
    mMaintainButtons();
}
