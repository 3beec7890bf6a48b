/*
 * Coordinates the scanning panels through a registry of panels and one picture list that their
 * grids share. Static functions pass scan events around the registry, giving the acting panel one
 * call and the others a passive counterpart or nothing. mInitPicData replaces the shared list and
 * attaches it to the registered panels' grids, and mReleaseRoster detaches it before destroying
 * it. Since the list is common, clearing or destroying one panel can take it away from the others.
 * Scanned file URLs and document information are kept per panel.
 */
#include "mfpPicViewControlScan.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "SharedSlot.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"

#include <QAbstractScrollArea>

#include <algorithm>
#include <memory>

namespace {

// Sort tag 4 from the pop-up goes with separate mode 7 in the grid; mAct_Sort turns one into the
// other.
constexpr std::int32_t kSortByCategory = 4;
constexpr std::int32_t kGroupByCategory = 7;

std::vector<mfpPicViewControlScan*>& controllers()
{
    // Created at the first call, so registering does not depend on the order in which static
    // objects are set up. The pointers are not owned; a panel's destructor removes its own entry.
    static std::vector<mfpPicViewControlScan*> list;
    return list;
}

// The picture list the scanning panels share.
constinit SharedSlot<Rosterkeep> sharedRosterSlot;

} // namespace

mfpPicViewControlScan::mfpPicViewControlScan() = default;

mfpPicViewControlScan::~mfpPicViewControlScan()
{
    // The shared list names this panel's grid as its owner view: it goes too.
    Rosterkeep* roster = sharedRoster();
    // If this panel's grid owns the list, the list is destroyed for all panels; otherwise only
    // this grid lets go and the rest keep it. The grid must still exist at this point.
    if (roster && mContentView && roster->parentView() == mContentView)
        mReleaseRoster();
    else if (roster && mContentView && mContentView->mGetRoster() == roster)
        mContentView->mSetRoster(nullptr);
    // Leaves the registry last, because mReleaseRoster walks it and must still find this panel to
    // detach its grid.
    std::vector<mfpPicViewControlScan*>& list = controllers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void mfpPicViewControlScan::mAddScanedFilesToBuffer(const QUrl& url)
{
    if (url.isEmpty())
        return;
    // Clearing resets the count but not the array, so old slots are reused. After three files and
    // a clear, the next URL overwrites slot 0 and the count is 1 while the array still holds
    // three; the count, not the array's size, tells how many are valid.
    if (mNumScanedFiles < mScanedFilesArray.size())
        mScanedFilesArray[mNumScanedFiles] = url;
    else
        mScanedFilesArray.append(url);
    ++mNumScanedFiles;
}

void mfpPicViewControlScan::mClearScanedFiles()
{
    mNumScanedFiles = 0;
    mHasInvalidImage = 0;
}

bool mfpPicViewControlScan::mHasUnsavedImages() const
{
    if (!mHasImage || !mContentView)
        return false;
    Rosterkeep* list = mContentView->mGetRoster();
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block)
        return false;
    const HandleLock<PicData> lock(*block);
    // A record whose hidePageLabel is 0 counts as unsaved, and one is enough. An empty list gives
    // false.
    return std::any_of(lock.records().begin(), lock.records().end(),
        [](const PicData& record) { return record.hidePageLabel == 0; });
}

void mfpPicViewControlScan::mClearContent()
{
    // This drops the shared list for the other registered panels as well, whereas the call below
    // clears this panel's grid alone.
    mReleaseRoster();
    if (mContentView)
        mContentView->mClearContent();
}

void mfpPicViewControlScan::setDetectedInfo(std::int32_t pageID)
{
    if (pageID < 0 || pageID >= kMaxPages)
        return;
    // Starts zeroed, so without a scanner the page's earlier information is replaced by zeros
    // rather than kept.
    TSR_DOCUMENT_INFO info {};
    if (gMFPGlobal.scanner)
        gMFPGlobal.scanner->GetDocumentInfo(&info);
    mDocumentInfo[std::size_t(pageID)] = info;
}

const TSR_DOCUMENT_INFO& mfpPicViewControlScan::documentInfo(std::int32_t pageID) const
{
    // A page out of range gets this zeroed record, so the returned reference is valid for any
    // number.
    static const TSR_DOCUMENT_INFO none {};
    return pageID >= 0 && pageID < kMaxPages ? mDocumentInfo[std::size_t(pageID)] : none;
}

void mfpPicViewControlScan::mAct_Sort(QObject* sender, std::int32_t)
{
    auto* popUp = qobject_cast<mfpPopUpButton*>(sender);
    if (!popUp)
        return;
    const std::int32_t tag = popUp->tagOfSelectedItem();
    // The choice is stored before the grid is looked at, so it is kept even when there is nothing
    // to sort.
    PreferenceManager::sharedManager().setSortKind_Scan(std::int16_t(tag));
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    mfpPicView* grid = mGetCurrentContentView();
    auto* extended = dynamic_cast<MFPExtendedPicView*>(grid);
    if (tag == kSortByCategory) {
        if (manager) {
            manager->mSetModeChange(true);
            manager->showIndexToolBar(mModeParentView);
            manager->setIndexToolBarEnabled(true);
        }
        if (extended)
            extended->mChangeSeparateMode(kGroupByCategory, true);
    } else {
        if (manager)
            manager->hideIndexToolBar();
        // A plain grid is only ever set back to mode 0 here; grouping by category needs the
        // extended grid.
        if (extended)
            extended->mChangeSeparateMode(0, true);
        else if (grid)
            grid->mChangeSeparateMode(0);
    }
    if (manager && mContentView)
        manager->mShowAndAdjustView(mContentView->enclosingScrollView());
    // Sorting comes last, once the separate mode and the view's layout are settled.
    if (grid)
        grid->mSort(tag, false);
}

void mfpPicViewControlScan::mSetScannedImage(const QImage&, std::int32_t, const QUrl&) { }

void mfpPicViewControlScan::mSetDeactiveScannedImage(const QImage&, std::int32_t, const QUrl&) { }

void mfpPicViewControlScan::mAfterLaunchingVexlor(std::int32_t, void*) { }

void mfpPicViewControlScan::mSetImageAfterLaunchingVexlor(std::int32_t) { }

void mfpPicViewControlScan::mReturnBeforeScan() { }

void mfpPicViewControlScan::mSimpleReturnBeforeScan() { }

void mfpPicViewControlScan::mDeactiveModeStart() { }

void mfpPicViewControlScan::mDeactiveScanStart() { }

void mfpPicViewControlScan::mRegisterController(mfpPicViewControlScan* panel)
{
    std::vector<mfpPicViewControlScan*>& list = controllers();
    // Registering twice has no effect, so a panel does not receive the same broadcast twice.
    if (panel && std::find(list.begin(), list.end(), panel) == list.end())
        list.push_back(panel);
}

const std::vector<mfpPicViewControlScan*>& mfpPicViewControlScan::registeredControllers()
{
    return controllers();
}

void mfpPicViewControlScan::mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url,
    mfpPicViewControlScan* sender)
{
    // Panels may switch the current list while they take in the page, so the caller's list is put
    // back after the loop.
    Rosterkeep* current = Rosterkeep::currentRosterkeep();
    // A copy: a panel may register or leave while it handles the page.
    const std::vector<mfpPicViewControlScan*> list = controllers();
    for (mfpPicViewControlScan* panel : list) {
        if (panel == sender)
            panel->mSetScannedImage(image, imageID, url);
        else
            panel->mSetDeactiveScannedImage(image, imageID, url);
    }
    Rosterkeep::setCurrentRosterkeep(current);
}

void mfpPicViewControlScan::mAfterLaunchingVexlor(std::int32_t status, void* param, mfpPicViewControlScan* sender)
{
    const std::vector<mfpPicViewControlScan*> list = controllers();
    for (mfpPicViewControlScan* panel : list) {
        // The parameter goes to the sender alone; the other panels learn just the status.
        if (panel == sender)
            panel->mAfterLaunchingVexlor(status, param);
        else
            panel->mSetImageAfterLaunchingVexlor(status);
    }
}

void mfpPicViewControlScan::mReturnBeforeScan(mfpPicViewControlScan* panel)
{
    const std::vector<mfpPicViewControlScan*> list = controllers();
    for (mfpPicViewControlScan* other : list) {
        // The others return first and the given panel last. With null, all registered panels get
        // the simple form and the final call is skipped.
        if (other != panel)
            other->mSimpleReturnBeforeScan();
    }
    if (panel)
        panel->mReturnBeforeScan();
}

void mfpPicViewControlScan::mDeactiveModeStart(mfpPicViewControlScan* panel)
{
    const std::vector<mfpPicViewControlScan*> list = controllers();
    for (mfpPicViewControlScan* other : list) {
        // The given panel is left out and gets no call here; null addresses all registered panels.
        // mDeactiveScanStart follows the same rule.
        if (other != panel)
            other->mDeactiveModeStart();
    }
}

void mfpPicViewControlScan::mDeactiveScanStart(mfpPicViewControlScan* panel)
{
    const std::vector<mfpPicViewControlScan*> list = controllers();
    for (mfpPicViewControlScan* other : list) {
        if (other != panel)
            other->mDeactiveScanStart();
    }
}

void mfpPicViewControlScan::mClearScanedFiles_class()
{
    // Walks the registry itself, not a copy, so nothing called from here may register or remove a
    // panel.
    for (mfpPicViewControlScan* panel : controllers())
        panel->mClearScanedFiles();
}

void mfpPicViewControlScan::sShareArray(QList<QDateTime>* dates)
{
    for (mfpPicViewControlScan* panel : controllers())
        panel->mSetArray(dates);
}

void mfpPicViewControlScan::mInitPicData(std::int32_t mode, CIntakery* cacheObj, qint64 entry,
    mfpPicViewControlScan* sender)
{
    // The old list is detached from the grids before the slot is refilled, so no registered grid
    // is left pointing at a destroyed list.
    mReleaseRoster();
    std::int32_t status = 0;
    // The list's creation status is not consulted: an empty list is still a list.
    Rosterkeep* roster
        = sharedRosterSlot.set(std::make_unique<Rosterkeep>(0, &status, sender ? sender->mContentView : nullptr));
    // Panels without a grid are passed over. The list is set before mInitPicData so that each grid
    // already has it when its own set-up starts.
    for (mfpPicViewControlScan* panel : controllers()) {
        if (!panel->mContentView)
            continue;
        panel->mContentView->mSetRoster(roster);
        panel->mContentView->mInitPicData(mode, cacheObj, entry);
    }
}

Rosterkeep* mfpPicViewControlScan::sharedRoster()
{
    // Null before the first mInitPicData and after a release. The slot keeps ownership, so callers
    // must not delete the list or hold it across a release.
    return sharedRosterSlot.peek();
}

void mfpPicViewControlScan::mReleaseRoster()
{
    if (!sharedRosterSlot.peek())
        return;
    // The grids let go first, so none holds the list while it is destroyed.
    for (mfpPicViewControlScan* panel : controllers()) {
        if (panel->mContentView)
            panel->mContentView->mSetRoster(nullptr);
    }
    sharedRosterSlot.reset();
}

void mfpPicViewControlScan::mCorrectProgressSheetBegin()
{
    // A merge scan shows it over the merge window once that window exists;
    // until then over the browser.
    mfpMessageDlgDelegate::sharedMessageDlg().beginSheetPanel(LocalizedString(QStringLiteral("IDS_ERROR14_MSG_2")),
                                                             PicViewNeighbours::current().browserWindow());
}

void mfpPicViewControlScan::mCorrectProgressSheetEnd()
{
    // Closes the sheet that mCorrectProgressSheetBegin opened on the same shared dialog, so the
    // two calls belong in pairs.
    mfpMessageDlgDelegate::sharedMessageDlg().endSheetPanel();
}
