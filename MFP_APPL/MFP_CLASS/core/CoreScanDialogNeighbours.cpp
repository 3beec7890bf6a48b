/*
 * Connects the scan-settings dialogs to the core controller and the rejection sheet through one
 * static object. The controller is not owned, so it must unregister before it is destroyed.
 */
#include "CoreScanDialogNeighbours.h"

#include "MFPRejectionSetting.h"
#include "ScanDialogNeighbours.h"
#include "mfpAppDelegate.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

namespace {

class CoreScanDialogNeighbours final : public ScanDialogNeighbours {
public:
    bool mSetCurrentScanPref(std::int32_t source, const ScanPref& scanPref) override
    {
        return core && core->mSetCurrentScanPref(source, scanPref);
    }
    void openRejectionSheet(std::int64_t* setting, QWidget* parent) override
    {
        MFPRejectionSetting::sharedDialog().dialogOpen(setting, parent);
    }

    mfpAppDelegate* core = nullptr;
};

CoreScanDialogNeighbours neighbours;

} // namespace

void registerScanDialogNeighbours(mfpAppDelegate* core)
{
    neighbours.core = core;
    ScanDialogNeighbours::setCurrent(&neighbours);
}

void unregisterScanDialogNeighbours(mfpAppDelegate* core)
{
    // An earlier controller must not cut off its successor: after registering A, then B,
    // unregistering A leaves B in place.
    if (neighbours.core != core)
        return;
    neighbours.core = nullptr;
    // Another object may have been made current in the meantime; that one is left alone.
    if (&ScanDialogNeighbours::current() == &neighbours)
        ScanDialogNeighbours::setCurrent(nullptr);
}

void releaseScanSettingsDialogs()
{
    mfpScanSizeDlogDelegate::releaseShared();
    mfpScanDlogDelegate::releaseShared();
    mfpScanDlog_ADFDelegate::releaseShared();
    mfpScanDlog_FILMDelegate::releaseShared();
    MFPRejectionSetting::releaseShared();
}
