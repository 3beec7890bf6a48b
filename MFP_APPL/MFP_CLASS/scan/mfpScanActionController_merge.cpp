// The scan-action engine as the starter of a two-part merge: a one-click
// job whose sheet type is a merge size opens the engines' merge window,
// which scans the parts through ScanCallback and hands the merged page back
// as the job's one page.

#include "mfpScanActionController.h"

#include "mfpMergeWindowController.h"

#include "MFPGlobalRecord.h"
#include "OneClickWindow.h"

#include "CPlatenry.h"
#include "SharedSlot.h"

#include <memory>

namespace {

constinit SharedSlot<mfpMergeWindowController> mergeWindowSlot;

} // namespace

mfpMergeWindowController* mfpScanActionController::mergeWindow()
{
    return mergeWindowSlot.peek();
}

void mfpScanActionController::releaseMergeWindow()
{
    if (mfpMergeWindowController* window = mergeWindowSlot.peek())
        window->mergePlatenry().setPicViewBookController(nullptr);
    mergeWindowSlot.reset();
}

void mfpScanActionController::openMergeWindow()
{
    closeScanner();
    mfpMergeWindowController* window = &mergeWindowSlot.get();
    window->showWindow();
    mfpMergePlatenry& platenry = window->mergePlatenry();
    platenry.setCalledOneclick(true);
    platenry.setPicViewBookController(this);
    platenry.setAppMainWindow(OneClickWindow::currentWindow());
}

void mfpScanActionController::deliverPage(const QUrl& page, std::int32_t index)
{
    if (gMFPGlobal.mergeScanning) {
        if (mfpMergeWindowController* window = mergeWindow())
            window->mergePlatenry().setFileURL(page, index);
        return;
    }
    mSetScannedImage(page, index);
}

void mfpScanActionController::postMergeScannerClosed()
{
    mfpMergeWindowController* window = mergeWindow();
    if (window && window->mergePlatenry().picViewBookController() == this)
        window->mergePlatenry().postScannerCloseNotification();
}

CPlatenry* mfpScanActionController::mergeScanner()
{
    return gMFPGlobal.scanner;
}

ScanCallbackProc mfpScanActionController::mergeScanCallback()
{
    return &ScanCallback;
}

QString mfpScanActionController::mergePageFolder() const
{
    return mPageFolder;
}

std::int64_t mfpScanActionController::mergeSheetType() const
{
    return mScanActionInfo.scanInfo.sheetType;
}

bool mfpScanActionController::mergeSavesPdfOnly()
{
    return mIsSaveFilePDFOnly();
}

void mfpScanActionController::mergeSetScannedImage(const QImage&, std::int32_t imageID, const QUrl& url)
{
    // The merged page joins the list with the records of part 1's page.
    mSetScannedImage(url, imageID);
}

void mfpScanActionController::mergeScanEnded(std::int32_t code)
{
    mAfterLaunchingVexlor(static_cast<ScanEnd>(code), nullptr);
}
