// The computer panel's listing: a sub-view read on the worker (folders) or
// at once (history, search), put into its grid a part at a time, and the
// controls and counts once it is whole.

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

void mfpPicViewControl_DISK::mExecute()
{
    // A listing still going into its grid goes in whole before another starts.
    installListedParts(Parts::All);
    MFPGlobalRecord& g = gMFPGlobal;
    const std::int32_t sub = mViewSplDir;
    const std::int32_t kind = sortKind(sub);
    mfpPicView* target = mGrids[std::size_t(sub)];
    mContentViewCurrent = target;
    if (mfpPicViewManage::registered()) {
        mfpPicViewManage::registered()->setIndexToolBarScanMode(false);
        if ((sub == kMyBox || sub == kFolder) && kind == kCategory)
            mfpPicViewManage::registered()->showIndexToolBar(mView);
        else
            mfpPicViewManage::registered()->hideIndexToolBar();
    }
    dropSlot(sub);
    const Slot s = slot(sub);
    const std::int32_t grouping = groupingFor(sub, kind, mSeparateModeMyBox, mSeparateModeHistory);

    if (sub == kMyBox || sub == kFolder) {
        // The walk and the file dates run on the worker; the grid waits
        // behind the reading view.
        const bool needsDates = kind == kDateOldest || kind == kDateNewest
            || (grouping >= kGroupYear && grouping <= kGroupDay);
        const std::int32_t scope = sub == kMyBox ? CIntakery::kScopeFolderTree : CIntakery::kScopeFolder;
        if (sub == kFolder)
            mSelectFirstItem = true;
        std::weak_ptr<bool> alive = mAlive;
        // The grid's records come ordered from the worker as well; the main
        // thread only installs them. The trees are filled when the listing
        // arrives, as the request asked: a folder picked in the tree keeps
        // the tree as it is.
        const bool initTree = mInitFolderTree;
        const auto done = [this, alive, sub, grouping, kind, initTree](DiskListing::Result result) {
            if (const auto live = alive.lock(); !live || !*live)
                return;
            takeFolderListing(std::move(result), sub, grouping, kind, initTree);
        };
        mShowingPartial = false;
        mListing.request(s.folder->url, scope, needsDates, done, kind, kFirstScreenFiles);
        return;
    }

    auto importer = std::make_unique<CIntakery>();
    {
        const CountingPaused paused;
        if (sub == kRecent) {
            mHistoryArray = checkHistoryContainer(historyList(kind == kDateNewest ? 1 : -1), g.numMemCards);
            const std::int32_t count = importer->initFromPaths(historyPaths(mHistoryArray));
            adopt(sub, std::move(importer), count);
            target->mInitPicData(mfpPicView::kModeDisk, *s.importer, *s.entry);
            target->mSetHistoryContainer(mHistoryArray, 0);
            target->mChangeSeparateMode(grouping);
            target->mSort(kind, false);
        } else {
            adopt(sub, std::move(importer), 0);
            target->mSetHasSearchResultLabel(true);
            target->mInitPicData(mfpPicView::kModeDisk, *s.importer, 0);
            target->mChangeSeparateMode(kGroupNone);
            target->mSort(kind, false);
            target->mSetLastSearchedFiles(kind);
            mSelectFirstItem = true;
        }
    }
    finishListing(sub);
}

// A folder's listing from the worker into the grid of `sub`, as
// mExecute asked for it; a listing of a sub-view left meanwhile is dropped.
void mfpPicViewControl_DISK::takeFolderListing(DiskListing::Result result, std::int32_t sub, std::int32_t grouping,
    std::int32_t kind, bool initTree)
{
    if (sub != mViewSplDir)
        return;
    const bool complete = result.complete;
    const bool shown = mShowingPartial;
    dropSlot(sub);
    const Slot s = slot(sub);
    adopt(sub, std::move(result.importer), result.entry);
    mfpPicView* target = mGrids[std::size_t(sub)];
    // A large folder goes in a part at a time, the top of the grid
    // first: making and laying out all its records in one turn held
    // up painting and input.
    const bool inParts = complete && kind == sortKind(sub)
        && result.records.size() > kListedRecordsPerTurn && qint64(result.records.size()) == *s.entry;
    // The parts after the first are taken from the listing's own records
    // later: only the first part is moved out now.
    std::shared_ptr<std::vector<PicData>> listed;
    if (inParts) {
        listed = std::make_shared<std::vector<PicData>>(std::move(result.records));
        result.records.assign(std::make_move_iterator(listed->begin()),
            std::make_move_iterator(listed->begin() + kListedRecordsPerTurn));
    }
    {
        const CountingPaused paused;
        target->mInitPicData(mfpPicView::kModeDisk, *s.importer,
            inParts ? qint64(result.records.size()) : *s.entry);
        target->mChangeSeparateMode(grouping);
        if (kind == sortKind(sub))
            target->mSortOrdered(kind, std::move(result.records), false);
        else
            target->mSort(sortKind(sub), false);
    }
    if (inParts) {
        mListedParts = ListedParts { sub, kind, initTree, std::move(listed), kListedRecordsPerTurn, ++mListedRound };
        std::weak_ptr<bool> alive = mAlive;
        MainThread::post([this, alive, round = mListedRound] {
            if (const auto live = alive.lock(); live && *live && mListedParts && mListedParts->round == round)
                installListedParts(Parts::Next);
        });
    }
    if (!complete || inParts) {
        // The pictures listed so far, in the grid's order, while
        // the rest of the folder is read; the first batch starts at
        // the top.
        mShowingPartial = true;
        showGrid();
        target->mSetJumpToTopFlagForcibly(!shown);
        {
            const CountingPaused paused;
            mAct_SizeSlider();
        }
        target->mSetJumpToTopFlagForcibly(false);
        target->update();
        return;
    }
    mShowingPartial = false;
    const bool previous = setInitFolderTree(initTree);
    finishListing(sub);
    mInitFolderTree = previous;
}

void mfpPicViewControl_DISK::installListedParts(Parts parts)
{
    if (!mListedParts)
        return;
    ListedParts& listed = *mListedParts;
    mfpPicView* target = mGrids[std::size_t(listed.sub)];
    const std::size_t left = listed.records->size() - listed.next;
    const std::size_t take = parts == Parts::All ? left : std::min(left, kListedRecordsPerTurn);
    const auto from = listed.records->begin() + std::ptrdiff_t(listed.next);
    std::vector<PicData> part(std::make_move_iterator(from), std::make_move_iterator(from + std::ptrdiff_t(take)));
    listed.next += take;
    bool appended;
    {
        const CountingPaused paused;
        appended = target->mAppendOrdered(listed.kind, std::move(part), false);
    }
    if (appended && listed.next < listed.records->size()) {
        target->update();
        std::weak_ptr<bool> alive = mAlive;
        MainThread::post([this, alive, round = listed.round] {
            if (const auto live = alive.lock(); live && *live && mListedParts && mListedParts->round == round)
                installListedParts(Parts::Next);
        });
        return;
    }
    const ListedParts ended = std::move(*mListedParts);
    mListedParts.reset();
    if (!appended) {
        // The grid changed under the parts (another order, a cleared
        // list): it lays the whole listing out again from the storage.
        const CountingPaused paused;
        const Slot s = slot(ended.sub);
        if (s.importer && *s.importer) {
            target->mInitPicData(mfpPicView::kModeDisk, *s.importer, *s.entry);
            target->mSort(sortKind(ended.sub), false);
        }
    }
    // Another sub-view shown meanwhile finishes its own listing; this grid
    // is whole for when it comes back.
    if (ended.sub != mViewSplDir)
        return;
    mShowingPartial = false;
    const bool previous = setInitFolderTree(ended.initTree);
    finishListing(ended.sub);
    mInitFolderTree = previous;
}

void mfpPicViewControl_DISK::finishListing(std::int32_t sub)
{
    mfpPicView* target = mGrids[std::size_t(sub)];
    showGrid();
    mSetupDateJumpPop(sortKind(sub));
    mExecuteBrowserTabView();
    if (mSelectFirstItem) {
        qint64 index = -1;
        if (target->mSelectFirstItem(&index) && index >= 0)
            target->mSendSelectedItemInfoToTreeView(index);
        mSelectFirstItem = false;
    }
    target->mSetJumpToTopFlagForcibly(true);
    {
        const CountingPaused paused;
        mAct_SizeSlider();
    }
    target->mSetJumpToTopFlagForcibly(false);
    target->update();

    const bool hasItems = target->mGetNumOfItem() > 0;
    if (!hasItems) {
        mReadingView->setProperty("messageKey", QStringLiteral("IDS_ERROR9_MSG_51"));
        mReadingView->setText(LocalizedString(QStringLiteral("IDS_ERROR9_MSG_51")));
        if (sub != kSearch)
            showReadingView(QStringLiteral("IDS_ERROR9_MSG_51"));
        setControlsEnabled(false);
        mSetSliderStuffEnabled(false);
        setEnabled(mControls.refresh, true);
        if (mfpPicViewManage::registered())
            mfpPicViewManage::registered()->setIndexToolBarEnabled(false);
    } else {
        setEnabled(mControls.sortPopUp, true);
        mSetSliderStuffEnabled(true);
        mSetAllSelectUnselectButtonsEnabled(true);
        setEnabled(mControls.zoom, true);
        setEnabled(mControls.refresh, true);
        if (mfpPicViewManage::registered())
            mfpPicViewManage::registered()->setIndexToolBarEnabled(true);
    }
    warnIfUnreadable(sub);
    passCounts();
    mMaintainButtons();
    // The first thumbnail of the finished list is asked for now rather than
    // at the next idle tick, up to a tick later.
    target->mPickAtOnce();
}

void mfpPicViewControl_DISK::warnIfUnreadable(std::int32_t sub)
{
    if (sub > kRecent)
        return;
    const Slot s = slot(sub);
    if (*s.entry == 0 || s.folder->pathNSStr.isEmpty())
        return;
    if (!mayReadFolder(s.folder->pathNSStr))
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_3"), QString(), nullptr, nullptr);
}
