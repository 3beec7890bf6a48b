// The document scan panel as the starter of a two-part merge: it opens its
// merge window at scan start, and the window scans the parts with the
// panel's callback and hands the merged page back as one scanned page.

#include "mfpPicViewControl_BOOK.h"

#include "mfpMergeWindowController.h"

#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"

#include "CPlatenry.h"
#include "SharedSlot.h"

#include <memory>

namespace {

constinit SharedSlot<mfpMergeWindowController> mergeWindowSlot;

} // namespace

mfpMergeWindowController* mfpPicViewControl_BOOK::mergeWindow()
{
    return mergeWindowSlot.peek();
}

void mfpPicViewControl_BOOK::releaseMergeWindow()
{
    if (mfpMergeWindowController* window = mergeWindowSlot.peek())
        window->mergePlatenry().setPicViewBookController(nullptr);
    mergeWindowSlot.reset();
}

void mfpPicViewControl_BOOK::openMergeWindow()
{
    mfpMergeWindowController* window = &mergeWindowSlot.get();
    window->showWindow();
    window->mergePlatenry().setPicViewBookController(this);
    window->mergePlatenry().setAppMainWindow(PicViewNeighbours::current().browserWindow());
}

CPlatenry* mfpPicViewControl_BOOK::mergeScanner()
{
    return gMFPGlobal.scanner;
}

ScanCallbackProc mfpPicViewControl_BOOK::mergeScanCallback()
{
    return &mfpBOOKScanCallback;
}

void mfpPicViewControl_BOOK::mergePrepareScan()
{
    setContinueScan(true);
}

QString mfpPicViewControl_BOOK::mergePageFolder() const
{
    return pageFolder();
}

std::int64_t mfpPicViewControl_BOOK::mergeSheetType() const
{
    return mScanPref.sheetType;
}

void mfpPicViewControl_BOOK::mergeSetScannedImage(const QImage& thumbnail, std::int32_t imageID, const QUrl& url)
{
    mfpPicViewControlScan::mSetScannedImage(thumbnail, imageID, url, this);
}

void mfpPicViewControl_BOOK::mergeScanEnded(std::int32_t code)
{
    if (code == 0)
        mfpPicViewControlScan::mAfterLaunchingVexlor(0, nullptr, this);
    else
        mAfterLaunchingVexlor(code, nullptr);
}
