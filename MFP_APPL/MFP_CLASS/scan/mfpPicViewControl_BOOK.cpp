// Set-up, settings push, scan start, end of a scan and clearing of the
// document scan panel. Its pages are in mfpPicViewControl_BOOK_pages.cpp.

#include "mfpPicViewControl_BOOK.h"

#include "BookScanRules.h"
#include "ScanActionLog_p.h"

#include "AlertService.h"
#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "mfpAlert.h"
#include "mfpMergeWindowController.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPicView.h"
#include "mfpScanADFDuplexDlogDelegate.h"
#include "mfpStaticTextButton.h"
#include "mfpUtil.h"

#include "CPlatenry.h"
#include "Clock.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "NSImageImporter.h"
#include "PlatformPaths.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QDir>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Set by the public constructor alone. The twin constructor leaves it untouched, so a film panel
// built later does not replace the document panel here.
mfpPicViewControl_BOOK* gBookPanel = nullptr;

// Pause between accepting a follow-up offer and the start of the next scan.
constexpr qint64 kFollowUpDelayMs = 500;

CPlatenry* scanner()
{
    return gMFPGlobal.scanner;
}

} // namespace

mfpPicViewControl_BOOK::mfpPicViewControl_BOOK(mfpPicView* grid)
{
    gBookPanel = this;
    mContentView = grid;
    mContentViewCurrent = grid;
    mfpPicViewControlScan::mRegisterController(this);
    gMFPGlobal.mergeScanning = false;
    // Both callbacks hold a bare pointer to the panel, which is why the destructor drains the
    // worker before anything else of the panel goes. The first corrects a page on the worker, the
    // second hands the result back for display.
    mWorker = std::make_unique<BookCorrectionWorker>(
        [this](BookCorrectionWorker::Page& page) { return correctOnWorker(page); },
        [this](const QImage& thumbnail, std::int32_t imageID, const QUrl& url) {
            deliverCorrected(thumbnail, imageID, url);
        });
    observeScanInfoChanges();
}

// Leaves gBookPanel and mWorker alone. For a twin mWorker therefore stays null, and the destructor
// and mQuitEnd test it before use.
mfpPicViewControl_BOOK::mfpPicViewControl_BOOK(mfpPicView* grid, TwinPanel)
{
    mContentView = grid;
    mContentViewCurrent = grid;
    mfpPicViewControlScan::mRegisterController(this);
    observeScanInfoChanges();
}

mfpPicViewControl_BOOK::~mfpPicViewControl_BOOK()
{
    // The order matters: notifications stop first, then running corrections end, and mAlive turns
    // false so that a follow-up still waiting in startLater does nothing.
    NotificationCenter::defaultCenter().removeObserver(&mObserver);
    if (mWorker)
        mWorker->cancelAndDrain();
    *mAlive = false;
    // A panel created after this one may already have taken the pointer, and its entry has to
    // survive.
    if (gBookPanel == this)
        gBookPanel = nullptr;
    // The merge window is kept until releaseMergeWindow and can outlive the panel, so its back
    // pointer is dropped, but not when it already names another controller.
    if (mfpMergeWindowController* window = mergeWindow(); window && window->mergePlatenry().picViewBookController() == this)
        window->mergePlatenry().setPicViewBookController(nullptr);
}

mfpPicViewControl_BOOK* mfpPicViewControl_BOOK::sgThisBookViewController()
{
    return gBookPanel;
}

// Returns a reference into mScanPref, not a copy, so later edits of that entry show through it. A
// sheet type outside 0..kNumSheetTypes-1 yields a zeroed record, which reads as no merge, no
// automatic feeder mode and no colour correction.
const ScanTypeInfo& mfpPicViewControl_BOOK::currentType() const
{
    static const ScanTypeInfo none {};
    if (mScanPref.sheetType < 0 || mScanPref.sheetType >= kNumSheetTypes)
        return none;
    return mScanPref.typeInfo[mScanPref.sheetType];
}

// The injected question wins over the model description. With neither present the name is returned
// as it was default-constructed.
Str255 mfpPicViewControl_BOOK::dataSourceName(std::int32_t mode) const
{
    Str255 name;
    if (mQuestions.dataSource)
        name.assign(mQuestions.dataSource(mode));
    else if (gMFPGlobal.modelDescription)
        gMFPGlobal.modelDescription->getTwainDSName(mode, &name);
    return name;
}

// A base of "/tmp" gives "/tmp/SCN_MFP". The same path serves the free-space check, the scanner's
// save folder and the dialogs, so these stay in step as long as all of them ask here.
QString mfpPicViewControl_BOOK::pageFolder() const
{
    QString base = gMFPGlobal.scanTempDir.pathNSStr;
    if (base.isEmpty())
        base = PlatformPaths::tempDir();
    return QStringLiteral("%1/%2").arg(base, QStringLiteral("SCN_MFP"));
}

bool mfpPicViewControl_BOOK::mModeStart(std::int32_t mode)
{
    mHasInitialized = true;
    mfpPicViewControlScan::mDeactiveModeStart(this);
    mMode = mode;
    mContinueScan = false;
    mScanADFContinue = kNoDuplexJob;
    rebuildSortPopUp();
    // With pages present the mode change is a redraw: grid, page buffer and sort offset are kept.
    // Without pages everything below is reset and all panels get a new empty picture list, so
    // mHasImage must be false before a caller can rely on that reset.
    if (mHasImage) {
        mGridShown = true;
        initControlItem();
        applySortGrouping();
        if (mViews.slider) {
            // The blocker keeps this programmatic move from being taken for the user dragging the
            // slider.
            const QSignalBlocker quiet(mViews.slider);
            mViews.slider->setValue(int(gMFPGlobal.thumbnailSizeLevel));
        }
        applyLayout();
        return true;
    }
    mScanStatus = 0;
    mSortOffset = 0;
    mLastNumFiles = 0;
    mClearScanedFiles();
    mAddListFilesURL.clear();
    mNumAddListFiles = 0;
    mfpPicViewControlScan::mInitPicData(1, nullptr, 0, this);
    mGridShown = false;
    mCrntContinueScanCBValue = 0;
    mCrntScanKindPopIndex = 0;
    PicViewNeighbours::current().setScanButtonsEnabled(true);
    PicViewNeighbours::current().setScanClearEnabled(false);
    mSetScanInfo();
    initControlItem();
    disableTools();
    applyLayout();
    return true;
}

// With `reset` the stored settings replace mScanPref. Without it the working copy is pushed as it
// stands, which is what a scan start needs. The pop-up index goes back to 0 before the pop-up is
// filled again.
void mfpPicViewControl_BOOK::mInitialySetUp(std::int32_t mode, bool reset)
{
    if (mViews.slider) {
        const QSignalBlocker quiet(mViews.slider);
        mViews.slider->setValue(int(gMFPGlobal.thumbnailSizeLevel));
        mSetSliderStuffEnabled(mSliderEnabled);
    }
    // Set while mReturnBeforeScan runs, so that a call made during the clearing neither reads nor
    // pushes settings. mAct_ScanStart zeroes it before calling here, since its own push would
    // otherwise be skipped.
    if (mClearingScanningStatus != 0)
        return;
    if (reset) {
        if (mQuestions.currentScanPref)
            mQuestions.currentScanPref(mode, &mScanPref);
        else
            CoreAccess::current().mGetCurrentScanPref(mode, &mScanPref);
    }
    if (scanner()) {
        // Mode 3 is kept out of high speed whatever the core answers. mAct_ScanStart uses the same
        // test when it opens the scanner, and the two have to agree.
        const bool highSpeed = mode != 3 && CoreAccess::current().mGetCurrentJHST();
        BookScanRules::pushSettings(*scanner(), mode, mScanPref, highSpeed, dataSourceName(mode));
    }
    mCrntContinueScanCBValue = 0;
    mCrntScanKindPopIndex = 0;
    fillScanKindPopup();
    mSetScanInfo();
}

void mfpPicViewControl_BOOK::mAct_ScanKindPop(std::int32_t index)
{
    // The limit 13 is the size of mKindPopIndex2ScanType. Choosing the current item again is
    // ignored, which avoids a needless push to the scanner and write to the core.
    if (index == mCrntScanKindPopIndex || index < 0 || index >= mNumOfScanType || index >= 13)
        return;
    mCrntScanKindPopIndex = index;
    const std::int64_t sheetType = mKindPopIndex2ScanType[static_cast<std::size_t>(index)];
    if (sheetType < 0 || sheetType >= kNumSheetTypes)
        return;
    // Stored before the push and before the save to the core, because the record handed to the
    // core is mScanPref itself.
    mScanPref.sheetType = sheetType;
    if (scanner())
        pushSheetTypeChange(*scanner(), sheetType);
    CoreAccess::current().mSetCurrentScanPref(mMode, mScanPref);
    mSetScanInfo();
}

void mfpPicViewControl_BOOK::pushSheetTypeChange(CPlatenry& device, std::int64_t sheetType)
{
    BookScanRules::pushSheetTypeChange(device, mMode, sheetType, mScanPref.typeInfo[sheetType], dataSourceName(mMode));
}

// Has to run before the scan starts, since the scanner object is told here where its page files go
// and that their base name is "IMG".
void mfpPicViewControl_BOOK::preparePageFolder(const QString& folder)
{
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    if (scanner()) {
        Str255 base;
        base.assign(QStringLiteral("IMG"));
        scanner()->SetSavedFileInfo(base, QUrl::fromLocalFile(folder));
    }
}

bool mfpPicViewControl_BOOK::roomToScanInto(const QString& folder)
{
    // The volume the pages go to counts, not the root's.
    const QString volume = BookScanRules::diskSpacePath(folder);
    const qint64 free = mQuestions.freeBytes ? mQuestions.freeBytes(volume) : mfp_Util_GetDiskFreeBytes(volume);
    if (!BookScanRules::asksForDiskSpace(free))
        return true;
    AlertRequest request;
    request.messageKey = QStringLiteral("IDS_TESRX_MSG_133");
    request.messageText = LocalizedString(request.messageKey);
    request.alertType = 0;
    request.buttons = {LocalizedString(QStringLiteral("IDS_TESRX_MSG_17")),
                       LocalizedString(QStringLiteral("IDS_TESRX_MSG_18"))};
    // Button 0, the first in the list, means go on. Any other result refuses the scan.
    return AlertService::shared().runAlert(request) == 0;
}

// Runs from the Scan button and, through startLater, from the follow-up offers. Past the
// free-space question it resets the per-scan state, pushes the settings, then either hands over to
// the merge window or opens the scanner. Pages and the end of the scan arrive later through the
// callback.
void mfpPicViewControl_BOOK::mAct_ScanStart(const QString& sender)
{
    const ScanTypeInfo& type = currentType();
    const QString folder = pageFolder();
    // Asked before any state changes, so a refusal leaves the panel as it was. Accepted follow-up
    // offers set the flag to skip the question, and merge scans skip it by type.
    if (!mIsDiskSpaceCheckNon() && !type.nowMerge && !roomToScanInto(folder))
        return;

    // The exemption holds for one start: a follow-up offer sets it and the next scan is checked
    // again unless another offer is accepted.
    mSetDiskSpaceCheckNon(false);
    mfpPicViewControlScan::mDeactiveScanStart(this);
    mScanStatus = 1;
    mNoPaperError = 0;
    // Keeps the idle tick from ending the display while the scan runs. The end of the scan sets it
    // false unless another pass follows.
    mContinueScan = true;
    mHasInvalidImage = 0;
    PicViewNeighbours::current().setScanButtonsEnabled(false);
    disableTools();
    PicViewNeighbours::current().setEnableTaskArea(true, false);
    const qint64 items = mContentView ? mContentView->mGetNumOfItem() : 0;
    if (!sender.isEmpty() && items <= 1)
        PicViewNeighbours::current().setTitleGuide(QStringLiteral(" "));
    if (items == 0) {
        mGridShown = false;
        mScanningViewText = QStringLiteral("IDS_ERROR2_MSG_2");
    } else {
        mGridShown = true;
    }
    applyLayout();
    mNowScanning = true;
    // The page buffer is reused from slot 0, so from here the count covers this pass alone. The
    // end of the scan reads 0 as "nothing arrived".
    mNumScanedFiles = 0;
    mClearingScanningStatus = 0;
    mInitialySetUp(mMode, false);

    preparePageFolder(folder);

    // Written at every start that gets this far, so an ordinary scan also ends the merge state
    // left by an earlier one.
    gMFPGlobal.mergeScanning = type.nowMerge != 0;
    if (gMFPGlobal.mergeScanning) {
        // The merge window scans the parts with this panel's callback.
        openMergeWindow();
        return;
    }
    if (scanner())
        scanner()->SetAutoImageProcess(type.autoColorCorrect);
    // The back-side pass must skip the block below, which would put the state back to kFrontSides
    // and zero the count of front pages. A "continue" follow-up does enter it and begins a new
    // front pass.
    const bool continued = sender == kSenderBackSides;
    if (mMode == 1 && !continued && !type.nowADFAuto) {
        const std::int64_t sheet = mScanPref.sheetType;
        // Sheet types 6 to 8 are the manual-duplex ones. For example, sheet type 7 in mode 1
        // without nowADFAuto starts at kFrontSides (5). When the fronts have arrived the state
        // becomes kBackSides (6), and the second pass leaves it there.
        if (sheet >= 6 && sheet <= 8) {
            mScanADFContinue = kFrontSides;
            mSortOffset = 0;
            mADFFrontSideScannedFiles = 0;
            mADFBackSideScannedFiles = 0;
            // The grid's count before the job. If the user later rejects a job with unequal sides,
            // this tells the grid which pages were there before.
            mLastNumFiles = mContentView ? mContentView->mGetNumOfItem() : 0;
            mNumAddListFiles = 0;
            mListSortOffset = 0;
        } else {
            mScanADFContinue = kNoDuplexJob;
        }
    }

    const bool highSpeed = mMode != 3 && CoreAccess::current().mGetCurrentJHST();
    mHighSpeedCrop = highSpeed;
    // Stands when there is neither a question nor a scanner object, so that case ends with the
    // same alert as a real status 2.
    int status = 2;
    if (mQuestions.startScanner) {
        status = mQuestions.startScanner(highSpeed);
    } else if (scanner()) {
        status = scanner()->OpenScanner(highSpeed ? 1 : 0);
        if (status == 0)
            status = scanner()->Scan(&mfpBOOKScanCallback, nullptr);
    }
    // A start that fails goes through the normal end of a scan, which closes the scanner, shows
    // the failure and gives the buttons back. Status 516 has its alert here because the end
    // routine has none for it.
    if (status != 0) {
        if (status == 516)
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR26_MSG1"), {}, nullptr, nullptr);
        mAfterLaunchingVexlor(status, nullptr);
    }
}

// The end of every pass, successful or not. It shows the alerts for the status, then decides
// between failure display, back-side offer, page-count question and continue offer, and finally
// closes the scanner and releases the buttons. Status 5 is handled as a cancelled scan: no alert,
// and pages that arrived are kept.
void mfpPicViewControl_BOOK::mAfterLaunchingVexlor(std::int32_t status, void* param)
{
    // Asked while the scanner is still open. The feeder counts as empty only if the query itself
    // succeeds and reports 0.
    if (mMode == 1 && scanner()) {
        int loaded = 1;
        if (scanner()->getFeederLoadedResult(&loaded) == 0 && loaded == 0)
            mNoPaperError = 1;
    }
    if (status != 0) {
        mContinueScan = false;
        if (status == 2 || status == 3) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
        } else if (status == 6 && param) {
            // For status 6 `param` points to an int with the detail code. A write error gets the
            // file alert, and details 7, 16 and 17 have messages of their own. Other details show
            // nothing here.
            const int detail = *static_cast<const int*>(param);
            if (isScanWriteStatus(detail))
                mfp_Alert_ForWriteFile(static_cast<StatusCode>(detail), nullptr,
                                       scanner() ? scanner()->SavedFolder() : QString());
            const QString key = detail == 17 ? QStringLiteral("IDS_ERROR12_MSG_7")
                : detail == 16               ? QStringLiteral("IDS_ERROR12_MSG_5")
                : detail == 7                ? QStringLiteral("IDS_ERROR12_MSG_4")
                                             : QString();
            if (!key.isEmpty())
                mfp_Alert_StdOkAlert_ResStr(0, key, {}, nullptr, nullptr);
        }
    }

    // The back pass was started with an empty feeder and brought nothing. That is no failure, as
    // the fronts are already in the grid, so the back-side offer is made again below.
    const bool backPassWithoutPaper =
        mNoPaperError != 0 && mADFBackSideScannedFiles == 0 && mScanADFContinue == kBackSides;
    // The local variable hides the static function of the same name, hence the qualified call.
    mfpMergeWindowController* mergeWindow = mfpPicViewControl_BOOK::mergeWindow();
    const bool mergeCancelled = mergeWindow && mergeWindow->isMergeWindowCanceling();
    if (gMFPGlobal.mergeScanning || (mergeCancelled && status != 0 && mNumScanedFiles == 0 && !mHasImage)) {
        // Merge end: nothing of the panel's own pages changes.
        if (mergeCancelled) {
            // The value 1 lets the idle tick return the panel to its guidance without the waiting
            // time.
            mScanningFailed = 1;
            PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
        }
    } else if (status != 0 && mNumScanedFiles == 0 && !mHasImage && !backPassWithoutPaper) {
        mFailure(status);
    } else {
        // A front pass that was cancelled keeps its pages as single sides, and no back sides are
        // asked for.
        if (status == 5 && mScanADFContinue == kFrontSides)
            mScanADFContinue = kNoDuplexJob;
        if (mNumScanedFiles == 0) {
            if (backPassWithoutPaper)
                mScanADFContinueDialog();
        } else {
            mHasImage = true;
            // Comes before the dialogs and the restored layout, so that the grid records already
            // have their files when those run.
            bindArrivedPages();
            if (mScanADFContinue == kFrontSides) {
                // Set before the offer because the follow-up start does not set it. The second
                // pass relies on finding kBackSides here.
                mScanADFContinue = kBackSides;
                mScanADFContinueDialog();
            } else {
                bool declined = false;
                // With 5 fronts and 4 backs the user is asked whether to keep the pages. A
                // cancelled back pass is not asked about, since unequal counts are expected there.
                if (mScanADFContinue == kBackSides && status != 5
                    && mADFFrontSideScannedFiles != mADFBackSideScannedFiles) {
                    declined = !mScanADFResultNotMachPagesDialog();
                    if (declined) {
                        for (std::int32_t i = 0; i < mNumAddListFiles && i < mAddListFilesURL.size(); ++i)
                            SelectedImageList::current().removeImageFile(mAddListFilesURL.at(i).toLocalFile());
                        // If the grid held pages before the job, only the job's pages go. If it
                        // was empty, the mark 1 makes the next idle tick clear the whole panel
                        // instead.
                        if (mLastNumFiles > 0 && mContentView)
                            mContentView->mDeleteScanningImages(static_cast<std::int32_t>(mLastNumFiles));
                        else
                            mScanningFailed = 1;
                    }
                }
                // Another scan is offered after a clean end whose pages were kept, not after an
                // error, a cancel or a rejected duplex job.
                if (status == 0 && !declined)
                    mScanContinueDialog();
                mScanADFContinue = kNoDuplexJob;
                mSortOffset = 0;
                mLastNumFiles = mContentView ? mContentView->mGetNumOfItem() : 0;
            }
        }
        // Without any picture the panel goes back at once through status 5. With an accepted
        // follow-up mContinueScan is true, and the scanning layout stays up until that pass ends.
        if (!mHasImage)
            mFailure(5);
        else if (!mContinueScan)
            restoreLayout();
    }

    if (scanner())
        scanner()->CloseScanner();
    if (mergeWindow)
        mergeWindow->mergePlatenry().postScannerCloseNotification();
    // A merge scan that ended with status 5 or 6 stays marked as scanning, which also keeps the
    // buttons below disabled.
    if (!(gMFPGlobal.mergeScanning && (status == 5 || status == 6)))
        mNowScanning = false;
    mNoPaperError = 0;
    // While a follow-up is waiting for its timer the buttons stay off, so that the user cannot
    // start a second scan in between.
    if (!mNowScanning && !mContinueScan) {
        PicViewNeighbours::current().setScanButtonsEnabled(true);
        PicViewNeighbours::current().setScanClearEnabled(mHasImage);
    }
}

void mfpPicViewControl_BOOK::showGridAfterScan()
{
    mScanningViewText.clear();
    mGridShown = true;
    mScanStatus = 2;
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
    applyLayout();
    mMaintainButtons();
    mUpdateTaskArea();
}

void mfpPicViewControl_BOOK::mUpdateTaskArea()
{
    const bool pages = mContentView && mContentView->mGetNumOfItem() > 0;
    PicViewNeighbours::current().setEnableTaskArea(pages, true);
}

void mfpPicViewControl_BOOK::restoreLayout()
{
    showGridAfterScan();
    if (mContentView && mContentView->mGetNumOfItem() > 0)
        PicViewNeighbours::current().setTitleGuide(LocalizedString(QStringLiteral("IDS_SCAN1_MSG_15")));
}

// mScanningFailed has three readings: 0 for no failure, 1 for an immediate return, and anything
// larger for the tick at which the failure was shown. Status 5 takes the 1 and sets no failure
// text. Other statuses show their message until endFailureDisplay finds the time is up.
void mfpPicViewControl_BOOK::mFailure(std::int32_t status)
{
    // 0 and 1 are the field's own marks, so a failure is never stamped with them.
    mScanningFailed = std::max<qint64>(Clock::current().ticks(), 2);
    if (status == 5) {
        mScanningFailed = 1;
    } else {
        mScanningViewText = QStringLiteral("IDS_ERROR2_MSG_3");
    }
    mGridShown = false;
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
    disableTools();
    applyLayout();
}

void mfpPicViewControl_BOOK::mIdle()
{
    endFailureDisplay(MediaMode::Document);
}

// A failure stamped at tick 1000 is still shown at 1179 (179 ticks) and ends at 1180. While a scan
// of the panel's own media mode goes on, the tick does nothing. In another media mode
// mContinueScan is dropped and the display may end.
bool mfpPicViewControl_BOOK::endFailureDisplay(MediaMode ownMode)
{
    if (gMFPGlobal.mediaMode == ownMode && mContinueScan)
        return false;
    mContinueScan = false;
    bool returned = false;
    if (mScanningFailed != 0
        && (mScanningFailed == 1 || Clock::current().ticks() - mScanningFailed >= kFailureTicks)) {
        // Cleared before the return, because mReturnBeforeScan removes the failure text only when
        // this is 0.
        mScanningFailed = 0;
        mfpPicViewControlScan::mReturnBeforeScan(this);
        returned = true;
    }
    mMaintainButtons();
    return returned;
}

// mHasImage must be false before mModeStart, which would otherwise keep the pages' layout.
// mClearingScanningStatus brackets the whole return, so settings are not pushed again on the way.
void mfpPicViewControl_BOOK::mReturnBeforeScan()
{
    mScanStatus = 0;
    mClearingScanningStatus = 1;
    mClearContent();
    mHasImage = false;
    PicViewNeighbours::current().setEnableTaskArea(false, true);
    mModeStart(mMode);
    mGridShown = false;
    if (mScanningFailed == 0)
        mScanningViewText.clear();
    applyLayout();
    mClearingScanningStatus = 0;
    if (mTools.trimming)
        mTools.trimming->mSetButtonTogglePushed(false);
    // Nothing is left to list: the selected-image area and its count go.
    PicViewNeighbours::current().hideImageListArea(mMode);
}

// The light form: it empties the grid and the display but starts no mode, so the tools, pop-ups
// and manual-duplex state are left as they are.
void mfpPicViewControl_BOOK::mSimpleReturnBeforeScan()
{
    mScanStatus = 0;
    mClearContent();
    mHasImage = false;
    mGridShown = false;
    mScanningViewText.clear();
    applyLayout();
}

void mfpPicViewControl_BOOK::mDeactiveModeStart()
{
    // A panel that holds pages keeps its buffer and duplex state when another panel starts its
    // mode.
    if (mHasImage)
        return;
    mScanStatus = 0;
    mContinueScan = false;
    mScanADFContinue = kNoDuplexJob;
    mSortOffset = 0;
    mLastNumFiles = 0;
    mClearScanedFiles();
    mAddListFilesURL.clear();
}

void mfpPicViewControl_BOOK::mDeactiveScanStart()
{
    // The other panel's pages are buffered here too, so this buffer has to begin at slot 0 along
    // with the scanning one.
    mNumScanedFiles = 0;
}

void mfpPicViewControl_BOOK::startLater(const QString& sender)
{
    // The timer may fire after the panel is gone. The weak pointer then no longer locks, or reads
    // false, and `this` is not touched. The delay is also needed because the end routine that made
    // the offer has yet to close the scanner.
    std::weak_ptr<bool> alive = mAlive;
    Timer::singleShot(kFollowUpDelayMs, [this, alive, sender] {
        if (const auto live = alive.lock(); live && *live)
            mAct_ScanStart(sender);
    });
}

void mfpPicViewControl_BOOK::mScanADFContinueDialog()
{
    const ScanTypeInfo& type = currentType();
    const int answer = mQuestions.backSides
        ? mQuestions.backSides(type.feederDirection, type.bindDirection, pageFolder())
        : mfpScanADFDuplexDlogDelegate::shared().mStartDlogR(type.feederDirection, type.bindDirection,
                                                             pageFolder());
    // Answer 1 starts the second pass. The state stays kBackSides, and mContinueScan holds the
    // scanning layout and the disabled buttons until it begins.
    if (answer == 1) {
        mSetDiskSpaceCheckNon(true);
        mContinueScan = true;
        PicViewNeighbours::current().setAcceptsLeftMouseEvent(false);
        startLater(kSenderBackSides);
        return;
    }
    mContinueScan = false;
    mScanStatus = 2;
}

// True keeps the pages despite the unequal counts. On false the caller removes the job's pages.
bool mfpPicViewControl_BOOK::mScanADFResultNotMachPagesDialog()
{
    if (mfp_Alert_CustomOkCabcelAlert_ResStr(2, QStringLiteral("IDS_ERROR17_MSG_1"), {},
                                             QStringLiteral("IDS_ERROR17_MSG_2"), QStringLiteral("IDS_ERROR17_MSG_3")))
        return true;
    mContinueScan = false;
    mScanStatus = 2;
    return false;
}

void mfpPicViewControl_BOOK::mScanContinueDialog()
{
    const bool merge = currentType().nowMerge != 0;
    bool ok = false;
    if (mQuestions.continueScanning) {
        ok = mQuestions.continueScanning();
    } else {
        mfpMessageDlgDelegate& panel = mfpMessageDlgDelegate::sharedMessageDlg();
        // A merge scan starts without a free-space check, so the panel is not given a folder to
        // check and the exemption is not set either.
        if (!merge)
            panel.setDiskSpaceCheck(pageFolder());
        ok = panel.mStart(nullptr, QStringLiteral("IDS_SERIES1_MSG_2"), QStringLiteral("IDS_SERIES1_MSG_3"),
                          QStringLiteral("IDS_SERIES1_MSG_4"), nullptr, nullptr)
            == 1;
    }
    if (ok) {
        if (!merge)
            mSetDiskSpaceCheckNon(true);
        mContinueScan = true;
        PicViewNeighbours::current().setAcceptsLeftMouseEvent(false);
        startLater(kSenderContinue);
        return;
    }
    mContinueScan = false;
    mScanStatus = 2;
}

void mfpPicViewControl_BOOK::mAct_ClearContent()
{
    if (!mHasImage)
        return;
    if (!mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR2_MSG_5"), {}, nullptr))
        return;
    // Both lists have to be read before mReturnBeforeScan, whose mode start empties them. The
    // second holds the pages of the manual-duplex job.
    for (const QUrl& url : scanedFiles())
        SelectedImageList::current().removeImageFile(url.toLocalFile());
    for (const QUrl& url : mAddListFilesURL)
        SelectedImageList::current().removeImageFile(url.toLocalFile());
    if (scanner())
        scanner()->ClearVXSTemproraryFolder();
    NSImageImporter::clearCachedImageInfo();
    MFPIndexManager::sharedMFPIndexManager().removeAllScanImageforShelfwright();
    mfpPicViewControlScan::mReturnBeforeScan(this);
    // The date list is shared by both scanning panels, so this clears it for the film panel as
    // well.
    if (mScanDateArray)
        mScanDateArray->clear();
}

void mfpPicViewControl_BOOK::mHideEnd()
{
    // Pages survive hiding; an empty panel just drops what is left in its grid.
    if (mHasImage)
        return;
    mClearContent();
    mHasImage = false;
}

bool mfpPicViewControl_BOOK::mQuitEnd()
{
    // Corrections must have ended before the temporary folder is emptied, as they work on the page
    // files in it.
    if (mWorker)
        mWorker->cancelAndDrain();
    mHasImage = false;
    if (scanner())
        scanner()->ClearVXSTemproraryFolder();
    MFPIndexManager::sharedMFPIndexManager().removeAllScanImageforShelfwright();
    return true;
}
