#include "ScanSettingsDialogsRelease.h"

#include "MFPRejectionSetting.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

void releaseScanSettingsDialogs()
{
    mfpScanSizeDlogDelegate::releaseShared();
    mfpScanDlogDelegate::releaseShared();
    mfpScanDlog_ADFDelegate::releaseShared();
    mfpScanDlog_FILMDelegate::releaseShared();
    MFPRejectionSetting::releaseShared();
}
