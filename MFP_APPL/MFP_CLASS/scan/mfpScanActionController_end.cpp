// The end of an engine scan: what the user is told, the feeder passes, the
// offer to scan more, the action on the collected pages, and the end of the job.

#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "OneClickWindow.h"
#include "OneclickSettingController.h"
#include "SFSContinueScan.h"
#include "ScanInfoPanelController.h"
#include "mfpAlert.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpScanADFDuplexDlogDelegate.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "PreferenceManager.h"

namespace {

// Reads the global on each call instead of keeping a copy. Both users in this file test the result
// for null first.
CPlatenry* endScanner()
{
    return gMFPGlobal.scanner;
}

// Follow-up scans start again half a second after the offer was answered.
constexpr qint64 kRestartDelayMs = 500;

} // namespace

// Works out the pass end from three sources: the scanner's code, the feeder's paper state and the
// error detail. `end.taken` decides what happens to the pages, while `code` keeps the original
// reason for nextDuplexPass(), except where a back-side pass runs out of paper.
mfpScanActionController::PassEnd mfpScanActionController::takePassEnd(ScanEnd& code, const std::int32_t* param)
{
    // How the pages of this pass are taken: like `code`, but a missing sheet
    // ending a back-side pass and a page limit count as a finished scan.
    PassEnd end {code, false, code == ScanEnd::Finished};
    bool errorEnd = false;

    if (code != ScanEnd::Finished) {
        const bool notReady = code == ScanEnd::Busy || code == ScanEnd::AccessDenied;
        // Starts at 1, so without a scanner, or with a feeder type other than 1 or 3, only an
        // explicit NoPaper code counts as missing paper.
        int loaded = 1;
        if ((mFeederType == 1 || mFeederType == 3) && endScanner())
            endScanner()->getFeederLoadedResult(&loaded);
        // Tested first: an empty feeder outranks Busy, AccessDenied, Cancelled and Failed, and
        // then none of the alerts below is shown.
        if (code == ScanEnd::NoPaper || ((mFeederType == 1 || mFeederType == 3) && loaded == 0))
            end.noPaper = true;
        else if (notReady)
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
        else if (code == ScanEnd::Failed)
            errorEnd = true;
    }
    if (end.noPaper) {
        // Stepping back to the front pass with `code` NoPaper makes nextDuplexPass() ask for the
        // turned stack again. The front sides stay counted, so the user can load the paper and
        // repeat only the back sides.
        if (mScanADFContinue == kBackSidesPass) {
            mScanADFContinue = kFrontSidesPass;
            code = ScanEnd::NoPaper;
            end.taken = ScanEnd::Finished;
            end.finished = true;
        } else {
            end.taken = ScanEnd::NoPaper;
        }
    }
    if (errorEnd) {
        const std::int32_t detail = param ? *param : -1;
        auto alert = [](const char* key) {
            mfp_Alert_StdOkAlert_ResStr(0, QLatin1String(key), {}, nullptr, nullptr);
        };
        end.taken = ScanEnd::Failed;
        switch (detail) {
        // Reaching the page limit raises no alert: the pages collected so far go on as from a
        // normal scan.
        case kScanDetailPageLimit: end.taken = ScanEnd::Finished; break;
        case kScanDetailCoverOpen: alert("IDS_ERROR12_MSG_4"); break;
        case kScanDetailHighSpeed:
            if (mHighSpeedCrop)
                alert("IDS_ERROR2_MSG_3");
            break;
        case kScanDetailJammed: alert("IDS_ERROR12_MSG_5"); break;
        case kScanDetailDevice: alert("IDS_ERROR12_MSG_7"); break;
        default:
            if (isScanWriteStatus(detail))
                mfp_Alert_ForWriteFile(static_cast<StatusCode>(detail), nullptr,
                                       scanner() ? scanner()->SavedFolder() : QString());
            break;
        }
        if (end.taken == ScanEnd::Finished)
            end.finished = true;
    }
    return end;
}

// Sorts out the passes that did not simply finish with pages. May rewrite `end.taken`, so it has
// to run before nextDuplexPass() reads it.
bool mfpScanActionController::endedWithoutPages(PassEnd& end)
{
    if (end.finished && end.taken == ScanEnd::Finished && mLVX_NumScanedFiles > 0)
        return false;
    // Nothing was collected in the whole job, so there is nothing to act on. mCloseOneClick is
    // cleared before mSetEnableTerm() reads it; the settings window then closes only for a button
    // event.
    if (mLVX_NumScanedFiles == 0 && !gMFPGlobal.mergeScanning) {
        mCloseOneClick = false;
        closeScanner();
        mSetEnableTerm();
        return true;
    }
    // A cancelled one-click PDF job keeps mScanContinue, so the user may still be offered more
    // pages; for other jobs cancelling ends the series.
    if (end.taken == ScanEnd::Failed || (end.taken == ScanEnd::Cancelled && !mIsCalledOneclickPDF()))
        mScanContinue = 0;
    // Earlier pages survive a missing sheet or an error: the end is turned into a finished one
    // with no further pass or offer, and the action runs on what was collected.
    if (end.noPaper || end.taken == ScanEnd::Failed) {
        mScanContinue = 0;
        mScanADFContinue = 0;
        end.taken = ScanEnd::Finished;
    }
    if (gMFPGlobal.mergeScanning) {
        // A part scan ended without a part: the merge window stays and may
        // scan again.
        mEndHandled = false;
        postMergeScannerClosed();
        closeScanner();
        return true;
    }
    return false;
}

bool mfpScanActionController::nextDuplexPass(ScanEnd code, ScanEnd taken)
{
    // NoPaper arrives here only from a back-side pass that takePassEnd() set back; a front pass
    // without paper had mScanADFContinue cleared in endedWithoutPages(). If the user declines, the
    // action runs on the pages collected so far.
    if (mScanADFContinue == kFrontSidesPass && (code == ScanEnd::Finished || code == ScanEnd::NoPaper)) {
        if (mScanADFContinueDialog()) {
            mScanADFContinue = kBackSidesPass;
            mRestart = Timer::singleShot(kRestartDelayMs, [this] { mLaunchVexlorRealFormAfterLaunchingVexlor(); });
            return true;
        }
    }
    if (mScanADFContinue != kBackSidesPass)
        return false;
    // Unequal counts are accepted if the user agrees; otherwise both sides of this stack are
    // dropped. With 10 pages collected, 4 fronts and 3 backs, 10 - 4 - 3 leaves the 3 pages of
    // earlier scans; with 7 collected nothing is left and the job ends.
    if (taken != ScanEnd::Cancelled && mADFFrontSideScannedFiles != mADFBackSideScannedFiles
        && !mScanADFResultNotMachPagesDialog()) {
        mLVX_NumScanedFiles = std::max(0, mLVX_NumScanedFiles - mADFFrontSideScannedFiles
                                              - mADFBackSideScannedFiles);
        if (mLVX_NumScanedFiles == 0) {
            mCloseOneClick = false;
            mSetEnableTerm();
            return true;
        }
        mScanContinue = 0;
    }
    // Another stack may follow, so its front and back counts start from zero; otherwise the next
    // comparison would include this stack.
    if (mScanContinue != 0) {
        mScanADFContinue = kFrontSidesPass;
        mSortOffset = 0;
        mADFFrontSideScannedFiles = 0;
        mADFBackSideScannedFiles = 0;
    } else {
        mScanADFContinue = 0;
    }
    return false;
}

bool mfpScanActionController::offerMorePages()
{
    if (mCalledOneClick && mScanContinue != 0 && mIsCalledOneclickPDF() && offersScannerButtonSheet()) {
        // The device's own buttons answer this offer too: the sheet waits
        // without blocking for the next page or the finish.
        SFSContinueScan& sheet = SFSContinueScan::getCurrentControl();
        // modelDescription is not null here: offersScannerButtonSheet() answers false without one.
        sheet.setButtonImage(mOperationID, gMFPGlobal.modelDescription->isSFS());
        // The callback holds its own reference to the mAlive flag, so an answer arriving after the
        // engine is gone can be recognised and dropped before `this` is used.
        sheet.startDialog(mLVX_NumScanedFiles, mPageFolder, CoreAccess::current().mainWindow(),
                          [this, alive = mAlive](int returnCode) {
                              if (*alive)
                                  SFSContinueDialogEnd(returnCode);
                          });
        return true;
    }
    if (mCalledOneClick && mScanContinue != 0) {
        // OK asks about free space first, unless the scan is a merge.
        mfpMessageDlgDelegate& panel = mfpMessageDlgDelegate::sharedMessageDlg();
        if (typeInfo().nowMerge != 1)
            panel.setDiskSpaceCheck(mPageFolder);
        if (panel.mStart(nullptr, QStringLiteral("IDS_SERIES1_MSG_2"), QStringLiteral("IDS_SERIES1_MSG_3"),
                         QStringLiteral("IDS_SERIES1_MSG_4"), nullptr, nullptr)
            == 1) {
            if (typeInfo().nowMerge != 1)
                mIsDiskSpaceCheckNon = true;
            mRestart = Timer::singleShot(kRestartDelayMs, [this] { mLaunchVexlorRealFormAfterLaunchingVexlor(); });
            return true;
        }
    }
    return false;
}

// Runs the end of a pass in a fixed order: classify it, stop if no pages can be used, close the
// scanner, then start another pass or run the action. `code` is passed by reference and may come
// back changed.
void mfpScanActionController::mAfterLaunchingVexlor(ScanEnd code, const std::int32_t* param)
{
    mNowScanning = false;
    PassEnd end = takePassEnd(code, param);
    if (endedWithoutPages(end))
        return;

    // Read before closeScanner(), while the scanner that made the pages is still open; stays 0
    // when there is none.
    if (mActionType == ScanActionType::Print || mActionType == ScanActionType::Copy) {
        int light = 0;
        if (endScanner())
            endScanner()->GetLightPath(&light);
        _scanningType = light;
    }
    closeScanner();

    // More pages are offered only when no back-side pass follows. True from either means the job
    // waits for a restart or an answer, or has already ended, so the action must not run now.
    if (nextDuplexPass(code, end.taken) || offerMorePages())
        return;
    dispatchAction();
}

bool mfpScanActionController::offersScannerButtonSheet()
{
    // isSFS() is compared as a number, not as yes or no. Any other layout, or no model
    // description, leads to the message dialog in offerMorePages().
    const std::int32_t layout = gMFPGlobal.modelDescription ? gMFPGlobal.modelDescription->isSFS() : 0;
    return layout == 7 || layout == 5;
}

void mfpScanActionController::SFSContinueDialogEnd(int returnCode)
{
    ScanInfoPanelController* panel = ScanInfoPanelController::existing();
    if (returnCode != 0) {
        mIsDiskSpaceCheckNon = true;
        if (panel && mOperationID == 1) {
            panel->show();
            panel->raise();
        }
        // Starts at once, unlike the message dialog's path, which waits for kRestartDelayMs.
        mLaunchVexlorReal();
        return;
    }
    if (panel)
        panel->hide();
    dispatchAction();
}

void mfpScanActionController::dispatchAction()
{
    if (mLVX_NumScanedFiles < 1)
        return;
    switch (mActionType) {
    case ScanActionType::Save: mAct_SaveFiles(); break;
    case ScanActionType::Mail: mAct_Mail(); break;
    case ScanActionType::LaunchApp: mAct_LaunchApp(); break;
    case ScanActionType::Print:
        // Changes only the engine's own copy of the record.
        mScanActionInfo.autoSave = 0;
        mAct_PrintOut();
        break;
    case ScanActionType::Copy: mAct_CopyText(); break;
    }
}

bool mfpScanActionController::mScanADFContinueDialog()
{
    const ScanTypeInfo& type = typeInfo();
    const bool turned = mfpScanADFDuplexDlogDelegate::shared().mStartDlogR(
                            static_cast<std::int32_t>(type.feederDirection),
                            static_cast<std::int32_t>(type.bindDirection), mPageFolder)
        == 1;
    // Declining also clears mScanContinue, so offerMorePages() does not ask a second question.
    if (turned)
        mIsDiskSpaceCheckNon = true;
    else
        mScanContinue = 0;
    return turned;
}

bool mfpScanActionController::mScanADFResultNotMachPagesDialog()
{
    return mfp_Alert_CustomOkCabcelAlert_ResStr(2, QStringLiteral("IDS_ERROR17_MSG_1"), {},
                                                LocalizedString(QStringLiteral("IDS_ERROR17_MSG_2")),
                                                LocalizedString(QStringLiteral("IDS_ERROR17_MSG_3")));
}

// Restores the windows and drops pending work before raising the flag. It returns normally with
// the engine still alive, so callers must return without starting anything further.
void mfpScanActionController::mSetEnableTerm()
{
    if (ScanInfoPanelController* panel = ScanInfoPanelController::existing())
        panel->hide();
    if (OneclickSettingController* settings = OneclickSettingController::registered(); settings && settings->window())
        settings->window()->setWindowOpacity(1.0);
    // The settings window the job was started from closes with the job,
    // storing nothing more.
    if (gMFPGlobal.buttonTaskEvent != 0 || mCloseOneClick) {
        if (OneclickSettingController* settings = OneclickSettingController::registered()) {
            if (OneClickWindow* window = settings->window())
                window->setWindowOpacity(1.0);
            if (settings->isOpen())
                settings->cancel(false);
        }
    }
    if (gMFPGlobal.buttonTaskEvent != 0) {
        const QVariant close = PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("CloseMainWithEzButton"));
        QWidget* window = CoreAccess::current().mainWindow();
        if (close.toInt() != 0 && window)
            window->close();
        // Cleared only after both checks above have used it, so a later job does not close the
        // windows on account of this event.
        gMFPGlobal.buttonTaskEvent = 0;
    }
    acceptLeftClicks(true);
    postMergeScannerClosed();
    // A restart still waiting holds `this`; cancelling it keeps a new pass from starting in a job
    // that has ended.
    mRestart.cancel();
    mEnableTerm = true;
}
