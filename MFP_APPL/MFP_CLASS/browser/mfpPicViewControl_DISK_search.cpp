// The computer panel's search results: hits told in batches as the search
// finds them, their dates, and the easy search's switch.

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

void mfpPicViewControl_DISK::addFileToSearchedView(const QString& path)
{
    if (path.isEmpty() || mViewSplDir != kSearch)
        return;
    mPendingHits.append(path);
    if (mPendingHits.size() > 1)
        return;   // already due
    armHitBatch();
}

void mfpPicViewControl_DISK::armHitBatch()
{
    std::weak_ptr<bool> alive = mAlive;
    mHitBatch = Timer::singleShot(kSearchHitBatchMs, [this, alive] {
        if (const auto live = alive.lock(); live && *live)
            tellPendingHits();
    });
}

void mfpPicViewControl_DISK::dropPendingHits()
{
    mHitBatch.cancel();
    mPendingHits.clear();
    mBatchHits.clear();
    mHitTelling.cancel();
}

void mfpPicViewControl_DISK::tellPendingHits()
{
    // The batch being told takes the waiting hits when it is done.
    if (mHitTelling.busy())
        return;
    QStringList hits = std::exchange(mPendingHits, {});
    if (hits.isEmpty() || mViewSplDir != kSearch)
        return;
    mBatchHits = std::move(hits);
    tellNextPart();
}

void mfpPicViewControl_DISK::tellNextPart()
{
    if (mViewSplDir != kSearch)
        mBatchHits.clear();
    if (mBatchHits.isEmpty())
        return;
    // Told a part at a time, the grid gets the first pictures of a large
    // batch before the last are read. The next part is told once this one
    // is in: telling it meanwhile took the processors from the grid's turns.
    QStringList hits = mBatchHits.first(std::min(mBatchHits.size(), kSearchHitsPerStep));
    mBatchHits.remove(0, hits.size());
    std::weak_ptr<bool> alive = mAlive;
    mHitTelling.tell(std::move(hits),
        [this, alive](QStringList hits, std::vector<std::optional<DateTimeRec>> told) {
            if (const auto live = alive.lock(); !live || !*live)
                return;
            addToldHits(hits, told);
            tellNextPart();
        });
}

void mfpPicViewControl_DISK::addToldHits(const QStringList& hits, const std::vector<std::optional<DateTimeRec>>& told)
{
    // Hits that came meanwhile follow a batch's time later, so that a long
    // search re-sorts the grid a few times, not at every hit. A large batch
    // goes in a part at a time, each in a turn of its own, so that painting
    // and input run in between.
    if (!mPendingHits.isEmpty())
        armHitBatch();
    if (hits.isEmpty() || mViewSplDir != kSearch)
        return;
    mfpPicView* target = mGrids[kSearch];
    if (target->mGetNumOfItem() == 0) {
        setEnabled(mControls.sortPopUp, true);
        mSetSliderStuffEnabled(true);
        setEnabled(mControls.allSelect, true);
        setEnabled(mControls.allUnselect, true);
        setEnabled(mControls.zoom, true);
        setEnabled(mControls.refresh, true);
        showGrid();
    }
    target->mAddFiles(hits, mSortKinds[kSearch], &told);
    passCounts();
}

void mfpPicViewControl_DISK::resetSearchResult()
{
    dropPendingHits();
    mGrids[kSearch]->mResetSearchResult();
}

void mfpPicViewControl_DISK::setEasySearchEnabled(bool enabled)
{
    mEasySearchEnabled = enabled;
    setEnabled(mControls.easySearchField, enabled);
    setEnabled(mControls.easySearch, enabled);
}

void mfpPicViewControl_DISK::mAct_EasySearch()
{
    // Blank words are posted too: the search panel tells the user.
    const QString words = mControls.easySearchField->text().simplified();
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPDoEasySearchNotification),
        static_cast<const QWidget*>(mControls.easySearchField),
        { { QLatin1String(kEasySearchWordsKey), words } });
}
