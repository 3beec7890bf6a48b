/*
 * Runs one part scan on the scanner that the starter lends and turns the outcome into signals.
 * scan() checks disk space, opens the scanner and starts it with the starter's callback. A failed
 * start goes through mAfterLaunchingVexlor, which may alert, closes the scanner and emits the
 * close signal, while a delivered part emits the close signal and then the completion signal.
 * After the merge the same object passes a reduced picture and the result to the starter.
 */
#include "mfpMergePlatenry.h"

#include "MergeStarter.h"

#include "CPlatenry.h"
#include "CoreAccess.h"
#include "NSImageImporter.h"
#include "mfpAlert.h"
#include "mfpScanADFDuplexDlogDelegate.h"

void mfpMergePlatenry::setFileURL(const QUrl& url, std::int32_t imageID)
{
    mFileURL = url;
    mImageID = imageID;
}

bool mfpMergePlatenry::scan()
{
    if (!mStarter) {
        mAfterLaunchingVexlor(1, nullptr);
        return false;
    }
    // The parts go to the page folder, so its volume is the one asked about.
    if (!mfpConfirmScanWithLowDiskSpace(mStarter->mergePageFolder())) {
        // 257 matches none of the alert branches, but the close signal still goes out, and the
        // window needs it to leave its scanning state.
        mAfterLaunchingVexlor(kLowSpaceRefused, nullptr);
        return false;
    }
    if (!mCalledOneclick)
        mStarter->mergePrepareScan();
    CPlatenry* scanner = mStarter->mergeScanner();
    if (!scanner) {
        mAfterLaunchingVexlor(1, nullptr);
        return false;
    }
    scanner->SetAutoImageProcess(0);
    int result = scanner->OpenScanner(CoreAccess::current().mGetCurrentJHST() ? 1 : 0);
    if (result == 0)
        result = scanner->Scan(mStarter->mergeScanCallback(), nullptr);
    // A failed OpenScanner skips Scan, so result holds the code of whichever call failed.
    if (result != 0) {
        mAfterLaunchingVexlor(result, nullptr);
        return false;
    }
    return true;
}

void mfpMergePlatenry::closeScanner()
{
    if (CPlatenry* scanner = mStarter ? mStarter->mergeScanner() : nullptr)
        scanner->CloseScanner();
}

void mfpMergePlatenry::postScanCompleteNotification()
{
    // The close signal comes first, so the window's re-enable timer is already set when the
    // picture is loaded.
    closeScanner();
    postScannerCloseNotification();
    emit mergeScanComplete();
}

void mfpMergePlatenry::postScannerCloseNotification()
{
    emit mergeCloseScanner();
}

void mfpMergePlatenry::mAfterLaunchingVexlor(int code, const int* detail)
{
    if (code == 2 || code == 3)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_2"), {}, nullptr, nullptr);
    else if (code == 6 && detail && *detail == 16)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_5"), {}, nullptr, nullptr);
    else if (code == 6 && detail && *detail == 7)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR12_MSG_4"), {}, nullptr, nullptr);
    closeScanner();
    postScannerCloseNotification();
}

void mfpMergePlatenry::addScanImageURL(const QUrl& url, std::int32_t imageID)
{
    if (!mStarter)
        return;
    QImage picture;
    if (NSImageImporter::getNSImagePhotoFromURL(url, &picture) != kNoErr || picture.isNull())
        return;
    mStarter->mergeSetScannedImage(NSImageImporter::scaleDownImageWithQuality(picture, 240), imageID, url);
}

void mfpMergePlatenry::sendScanResult(bool merged)
{
    if (mStarter)
        mStarter->mergeScanEnded(merged ? 0 : 1);
}

std::int32_t mfpMergePlatenry::getImageType() const
{
    if (!mStarter || mStarter->mergeSheetType() < 0)
        return 0;
    const std::int64_t sheetType = mStarter->mergeSheetType();
    // Sheet types 1 and 3 give 2; the others from 0 up, such as 0 or 2, give 1.
    return sheetType == 1 || sheetType == 3 ? 2 : 1;
}

bool mfpMergePlatenry::isSavePDFOnly() const
{
    return mCalledOneclick && mStarter && mStarter->mergeSavesPdfOnly();
}
