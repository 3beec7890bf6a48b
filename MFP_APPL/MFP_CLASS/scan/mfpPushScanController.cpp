#include "mfpPushScanController.h"

#include "ApplicationLifecycle.h"
#include "MFPGlobalRecord.h"
#include "CoreAccess.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPushScan, "tessaro.pushscan")
} // namespace

mfpPushScanController::mfpPushScanController(CoreAccess* core, QApplication* application)
    : core(core), application(application), settings(std::make_unique<PushScanPref>())
{
    Str255 dsName;
    if (!core || !dsName.assign(gMFPGlobal.scannerName))
        return;
    settingsFound = core->mGetPushScanPrefByDSName(settings.get(), dsName);
    const auto speed = core->mGetJHSTInfoByDSName(dsName);
    highSpeed = speed && speed->value(QStringLiteral("curItem")).toBool();
}

mfpPushScanController::~mfpPushScanController() = default;

std::unique_ptr<mfpPushScanController> mfpPushScanController::mInitWithObject(CoreAccess* core,
                                                                              QApplication* application)
{
    return std::unique_ptr<mfpPushScanController>(new mfpPushScanController(core, application));
}

void mfpPushScanController::mLanchVexlor()
{
    jobStarted = true;
    qCInfo(lcPushScan) << "push scan for" << gMFPGlobal.scannerName << "asked; no scan engine yet, the job ends";
    jobDone = true;
}

void mfpPushScanController::mIdle()
{
    if (!jobDone || ending)
        return;
    ending = true;
    terminateApplication();
}
