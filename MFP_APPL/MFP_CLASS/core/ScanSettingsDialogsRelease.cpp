/*
 * Ends the shared scan-settings dialogs in one pass by calling the static releaseShared() of each
 * class in turn, so the quit sequence has a single call to make.
 */
#include "ScanSettingsDialogsRelease.h"

#include "MFPAutoSaveSettingDlog.h"
#include "MFPRejectionSetting.h"
#include "MailerSelectDlogDelegate.h"
#include "OneclickSettingController.h"
#include "SFSContinueScan.h"
#include "SFSTipsDialog.h"
#include "ScanInfoPanelController.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanDlog_PushScanADFDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

void releaseScanSettingsDialogs()
{
    // The one-click window opens these dialogs: it goes first.
    OneclickSettingController::releaseShared();
    // A shared dialog added to the program needs a line of its own here, below the one-click
    // window if that window can open it.
    SFSTipsDialog::releaseShared();
    SFSContinueScan::releaseShared();
    MFPAutoSaveSettingDlog::releaseShared();
    MailerSelectDlogDelegate::releaseShared();
    MFPAutoSaveSettingDlog_forPushScan::releaseShared();
    ScanInfoPanelController::releaseShared();
    mfpScanSizeDlogDelegate::releaseShared();
    mfpScanDlogDelegate::releaseShared();
    mfpScanDlog_PushScanADFDelegate::releaseShared();
    mfpScanDlog_ADFDelegate::releaseShared();
    mfpScanDlog_FILMDelegate::releaseShared();
    MFPRejectionSetting::releaseShared();
}
