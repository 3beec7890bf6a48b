#include "PushScanReceiver.h"

#include "PicViewNeighbours.h"
#include "ScanActionLog_p.h"

#include "MFPGlobalRecord.h"
#include "mfpPicViewManage.h"

#include "CPlatenry.h"
#include "ModelDescription.h"
#include "mfpCloseviewDelegate.h"

#include <QWidget>

namespace {
constexpr std::int32_t kChosenFolderSubView = 1;
constexpr std::int32_t kRecentHistorySubView = 2;
constexpr std::int32_t kChosenFolderViewMode = 6;

// Our scanner, or the current printer's device held by another process (a
// push scan, the driver's window). The shared scanner learns its device only
// when a scan starts, so the device is also asked by the current printer's
// name.
bool scannerBusy(const MFPGlobalRecord& g)
{
    if (g.scanner && g.scanner->IsScannerBusy())
        return true;
    Str255 name;
    if (g.modelDescription)
        g.modelDescription->getTwainDSName(0, &name);
    return CPlatenry::IsDeviceBusy(name);
}

bool detailWindowVisible()
{
    const mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate;
    return detail && detail->window() && detail->window()->isVisible();
}
} // namespace

PushScanReceiver::Target::~Target() = default;

PushScanReceiver& PushScanReceiver::shared()
{
    static PushScanReceiver receiver;
    return receiver;
}

std::int32_t PushScanReceiver::subView() const
{
    return mTarget ? mTarget->handOverSubView() : mSubView;
}

void PushScanReceiver::setSubView(std::int32_t subView)
{
    if (mTarget)
        mTarget->setHandOverSubView(subView);
    else
        mSubView = subView;
}

QString PushScanReceiver::mNotified(const QString& folder)
{
    setSubView(kChosenFolderSubView);
    const bool shown = mQueryRefreshViewArea(folder);
    if (shown) {
        if (QWidget* window = PicViewNeighbours::current().browserWindow(); window && window->isMinimized())
            window->showNormal();
        if (subView() == kRecentHistorySubView)
            mFlushHistoryCache = true;
    }
    return shown ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool PushScanReceiver::mQueryRefreshViewArea(const QString& folder)
{
    MFPGlobalRecord& g = gMFPGlobal;
    // A busy scanner used to be answered "YES" with nothing shown: the push
    // scan then ended believing its pictures were on screen.
    if (scannerBusy(g)) {
        qCInfo(lcScanAction) << "hand-over refused: the scanner is busy";
        return false;
    }
    if (mfpPicViewManage::registered() && mfpPicViewManage::registered()->mGetHasDialog()) {
        qCInfo(lcScanAction) << "hand-over refused: a dialog is open";
        return false;
    }
    if (detailWindowVisible()) {
        qCInfo(lcScanAction) << "hand-over refused: the detail window is open";
        return false;
    }
    if (mTarget) {
        mTarget->showHandedOverFolder(folder);
        qCInfo(lcScanAction).noquote() << "the computer panel shows" << g.picturesDir.pathNSStr;
        return true;
    }
    if (mSubView == kChosenFolderSubView) {
        const DirInfo info = DirInfo::forFolder(folder);
        if (info.ok)
            g.picturesDir = info;
    }
    PicViewNeighbours::current().setViewMode(kChosenFolderViewMode, true);
    PicViewNeighbours::current().showWindow();
    qCInfo(lcScanAction).noquote() << "view mode" << kChosenFolderViewMode << "shows" << g.picturesDir.pathNSStr;
    return true;
}
