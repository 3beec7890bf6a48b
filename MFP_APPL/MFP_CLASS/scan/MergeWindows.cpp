/*
 * Releases the document panel's merge window first, then the one-click engine's.
 */
#include "MergeWindows.h"

#include "mfpPicViewControl_BOOK.h"
#include "mfpScanActionController.h"

void MergeWindows::releaseAll()
{
    mfpPicViewControl_BOOK::releaseMergeWindow();
    mfpScanActionController::releaseMergeWindow();
}
