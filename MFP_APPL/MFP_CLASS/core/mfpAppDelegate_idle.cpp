// The idle timer, the switch between source panels and the quit sequence.

#include "mfpAppDelegate.h"

#include "MFPPDFEditWindow.h"
#include "MFPPDFSaveControl.h"
#include "AppDelegateBridge.h"
#include "TerminateApplication.h"
#include "CoreLog_p.h"
#include "ScanSettingsDialogsRelease.h"
#include "CategoryClassificationRun.h"
#include "SearchViewMgr.h"
#include "MFPGlobalRecord.h"
#include "MergeWindows.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "MFPMainWindow.h"
#include "MFPPrintManager.h"
#include "MFPSimplifiedMainWindow.h"
#include "mfpAlert.h"
#include "mfpMessageDlgDelegate.h"
#include "UserCategoryManager.h"
#include "mfpPicViewManage.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpPushScanController.h"
#include "SimpleOcrSender.h"
#include "mfpSaveJob.h"
#include "mfpScanADFDirectionDlogDelegate.h"
#include "mfpScanADFDuplexDlogDelegate.h"
#include "mfpScanningDlogDelegate.h"
#include "mfpUtil.h"

#include "FileOps.h"
#include "LocalizedString.h"
#include "PreferenceManager.h"
#include "ProcessServices.h"
#include "ShelfwrightWrapper.h"
#include "WDCFileManager.h"
#include "mfpCloseviewDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

// How long quitting waits for a picture being classified: one picture's
// decoding and scene detection, with room for a slow disk.
constexpr std::chrono::milliseconds kClassificationQuitBound { 5000 };

bool isPanelMode(std::int32_t mediaMode)
{
    return mediaMode >= 1 && mediaMode <= 4;
}

bool detailWindowVisible()
{
    const mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate;
    return detail && detail->window() && detail->window()->isVisible();
}

} // namespace

// Another instance counts only when it is recorded and still runs our
// program as our user: a recorded pid may be stale.
bool mfpAppDelegate::otherLiveInstanceRecorded()
{
    PID_INFO info;
    mfp_Util_ReadPID_INFO(&info);
    const qint64 self = ProcessServices::currentPid();
    for (const qint64 pid : {qint64(info.normalPid), qint64(info.pushScanPid)}) {
        if (pid != 0 && pid != self && ProcessServices::isOurProcess(pid))
            return true;
    }
    return false;
}

void mfpAppDelegate::mApplTimerIdle()
{
    MFPGlobalRecord& g = gMFPGlobal;
    if (mfpPicViewManage::registered())
        mfpPicViewManage::registered()->mIdle();
    if (detailWindowVisible())
        g.closeviewDelegate->idle();
    if (g.launchMode == LaunchMode::PushScan && mPushScanController)
        pushScanIdle();
    // One file of an armed driver-window save per tick, on the main menu.
    if (g.mediaMode == MediaMode::None)
        mDriverScanSaveStep();
}

bool mfpAppDelegate::mChangeMediaMode(std::int32_t mediaMode, std::int32_t adfMode)
{
    MFPGlobalRecord& g = gMFPGlobal;
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if ((mediaMode == 1 || mediaMode == 2) && !mCheckMACAddress()) {
        const bool choose = mfp_Alert_CustomOkCabcelAlert_ResStr(1, QStringLiteral("IDS_ERROR22_MSG_1"), QString(),
                                                                 LocalizedString(QStringLiteral("IDS_ERROR22_MSG_2")),
                                                                 LocalizedString(QStringLiteral("IDS_ERROR22_MSG_3")));
        if (choose)
            qCInfo(lcCore) << "the scanner selector does not exist yet";
        return false;
    }
    if (mediaMode != 0 && (!manager || !manager->mModeStart(mediaMode, adfMode)))
        return false;
    const std::int32_t current = static_cast<std::int32_t>(g.mediaMode);
    // A mode set before its panel was made (the computer view of a
    // hand-over start, before the browser exists) still shows the panel.
    const bool panelShown = !manager || !isPanelMode(mediaMode)
        || manager->mGetCurrentViewController() == manager->controllerForMode(mediaMode);
    if (mediaMode == current && panelShown)
        return true;
    if (manager && isPanelMode(current) && mediaMode != current)
        manager->mHideEnd();
    g.mediaMode = static_cast<MediaMode>(mediaMode);
    g.adfMode = adfMode;
    if (manager) {
        manager->mChangeCurrentMode();
        if (isPanelMode(mediaMode))
            manager->mShowInit(adfMode);
    }
    return true;
}

bool mfpAppDelegate::mReturnMain()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (manager && !manager->mModeEnd(gMFPGlobal.adfMode))
        return false;
    return mChangeMediaMode(0, 0);
}

bool mfpAppDelegate::mApplCanQuit()
{
    return !mfpPicViewManage::registered() || mfpPicViewManage::registered()->mQuitEnd();
}

void mfpAppDelegate::mApplClose()
{
    if (mApplCanQuit())
        terminateApplication();
}

bool mfpAppDelegate::applicationShouldTerminate()
{
    // Work under way keeps the application running: a scan through the
    // driver's window, the detail window, a merge scan, or a panel that
    // holds what it must not lose.
    if (mNowScanning || detailWindowVisible() || gMFPGlobal.mergeScanning || !mApplCanQuit())
        return false;
    return true;
}

void mfpAppDelegate::applicationWillTerminate()
{
    MFPGlobalRecord& g = gMFPGlobal;
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    auto* mainWindow = dynamic_cast<MFPMainWindow*>(bridge.mainWindow());

    if ((mainWindow && mainWindow->isUserClose()) || g.closedByUser)
        MFPPCInfoManager::cuntUPPCInfo(QLatin1String(PCInfo::kButtonClose), 1);
    MFPPCInfoManager::endPCInfoProcess();

    if (g.launchMode != LaunchMode::PushScan && mPrefManager) {
        if (bridge.mainWindow())
            mPrefManager->setWinPos(mGetWinPosAsScreenRelativeRect());
        if (auto* simplified = qobject_cast<MFPSimplifiedMainWindow*>(MFPMainWindow::simplifiedWindow()))
            simplified->saveWindowPosition();
        bridge.setMainMenuNoToPref();
    }

    mTimer.cancel();
    mPushScanStart.cancel();
    // The driver-window pages live in the work folder, deleted below: an
    // armed save finishes first.
    while (mDriverScanSaveStep(true)) { }
    // Every shared object that holds a window, and the file manager whose
    // replies come on the main thread, goes while Qt runs. The page editor
    // first lets a running save end after its current file.
    MFPPDFEditWindow::releaseShared();
    MFPPDFSaveControl::releaseShared();
    mfpSaveJob::releaseSaveJob();
    mfpProgressSheetDelegate::releaseSheetDelegate();
    mfpMessageDlgDelegate::releaseMessageDlg();
    UserCategoryManager::releaseShared();
    // A running search is cancelled; its end finds no panel.
    SearchViewMgr::releaseShared();
    // So is a classification run: it files no further picture, and the one
    // being filed is let finish (bounded) so its filing is in the index
    // written below.
    if (!CategoryClassificationRun::cancelAll(kClassificationQuitBound))
        qCWarning(lcCore) << "a picture was still being classified at quit; its filing may be lost";
    MFPPrintManager::releaseShared();
    mfpScanADFDuplexDlogDelegate::releaseShared();
    mfpScanADFDirectionDlogDelegate::releaseShared();
    mfpScanningDlogDelegate::releaseShared();
    MergeWindows::releaseAll();
    releaseScanSettingsDialogs();
    WDCFileManager::releaseDefaultManager();

    ShelfwrightWrapper::sharedShelfwrightWrapper().releaseShelfwright();

    writePreferences();
    mPrefManager = nullptr;

    mApplEnd_CCacheDatabase();
    mApplEnd_ScanObj();
    mApplEnd_ModelDesc();
    mApplEnd_CoApplicationSearch();

    mfp_Util_OverwritePID_INFO(0);
    SimpleOcrSender::deleteLeftovers();
    if (!otherLiveInstanceRecorded() && g.workDir.ok) {
        mDeleteAllWkFiles(true);
        if (g.pagesWaitForNextStart) {
            deleteWorkFolderBesidePages();
        } else {
            deleteWorkFolder(g.workDir, true);
            DeleteContainerForder(g.workDir.url);
        }
    }

    mfpPushScanController::registered() = nullptr;
    releasePushScanController();
}

void mfpAppDelegate::mDeleteAllWkFiles(bool flag)
{
    const MFPGlobalRecord& g = gMFPGlobal;
    if (g.sendTempDir.ok)
        deleteWorkFolder(g.sendTempDir, flag);
    if (g.lineCacheDir.ok)
        deleteWorkFolder(g.lineCacheDir, flag);
}

void mfpAppDelegate::deleteWorkFolder(const DirInfo& folder, bool whole)
{
    removeTree(folder.pathNSStr, whole);
}

bool mfpAppDelegate::removeTree(const QString& path, bool whole)
{
    QStringList skipped;
    if (mWorkRoot.isEmpty())
        return false;
    const StatusCode status = FileOps::removeTreeInside(
        path, mWorkRoot, whole ? FileOps::RemoveTree::Whole : FileOps::RemoveTree::ContentsOnly,
        &skipped);
    if (!skipped.isEmpty())
        qCWarning(lcCore) << "left in place, the system refused to remove them:" << skipped;
    else if (status == kPermErr)
        qCWarning(lcCore) << "not deleted:" << path << "is no folder inside" << mWorkRoot;
    return status == kNoErr || status == kFnfErr;
}

bool mfpAppDelegate::DeleteContainerForder(const QUrl& folder)
{
    return folder.isLocalFile() && removeTree(folder.toLocalFile(), true);
}

bool mfpAppDelegate::DeleteContainer(const QUrl& folder)
{
    return DeleteContainerForder(folder);
}
