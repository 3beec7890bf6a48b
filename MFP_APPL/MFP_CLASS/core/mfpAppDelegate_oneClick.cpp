// What the one-click settings window asks of the core: its job, the busy
// state of saving, the immediate-scan switch and the pending scanner button.

#include "mfpAppDelegate.h"

#include "AppDelegate.h"
#include "AppDelegateBridge.h"
#include "MFPGlobalRecord.h"
#include "mfpPicViewManage.h"

bool mfpAppDelegate::progressSheetDisplaying()
{
    const mfpPicViewManage* manager = mfpPicViewManage::registered();
    return manager && manager->mGetProgressSheetDisplaying();
}

bool mfpAppDelegate::immediateScan()
{
    if (const AppDelegate* delegate = AppDelegate::sharedAppDelegate())
        return delegate->getOpenOneclickDialog();
    return gMFPGlobal.immediateScan;
}

void mfpAppDelegate::setImmediateScan(bool immediate)
{
    if (AppDelegate* delegate = AppDelegate::sharedAppDelegate())
        delegate->setOpenOneclickDialog(immediate);
    else
        AppDelegateBridge::sharedAppDelegateBridge().setImmidiateScan(immediate);
}

std::int32_t mfpAppDelegate::pendingScannerButtonEvent()
{
    return AppDelegateBridge::sharedAppDelegateBridge().pushScanSFSButtonTaskEvent();
}

void mfpAppDelegate::resetScannerButtonEvent()
{
    AppDelegateBridge::sharedAppDelegateBridge().resetSFSButtonTaskEvent();
}
