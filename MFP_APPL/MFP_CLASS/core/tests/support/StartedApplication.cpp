/*
 * Starts the whole application delegate instead of the bare core: startOn fills the global record,
 * makes the delegate and runs its initParams. The delegate brings its own core, so
 * CoreFixture::start is not called and the fixture's `core` stays null.
 */
#include "StartedApplication.h"

#include "BrowserController.h"
#include "mfpUtil.h"

#include "ProcessServices.h"

#include <QCursor>

void StartedApplication::TearDown()
{
    // The delegate goes first, while the browser controller and the core's shared objects still
    // exist.
    delegate.reset();
    BrowserController::setSharedForTest(nullptr);
    CoreFixture::TearDown();
}

void StartedApplication::startOn(const QString& device, const QString& handOverFolder)
{
    gMFPGlobal = MFPGlobalRecord {};
    gMFPGlobal.launchMode = handOverFolder.isEmpty() ? LaunchMode::Normal : LaunchMode::HandOver;
    gMFPGlobal.handOverFolder = handOverFolder;
    gMFPGlobal.parentPid = -1;
    gMFPGlobal.processSerialNumber = ProcessServices::currentPid();
    mfp_Util_OverwritePID_INFO(ProcessServices::currentPid());
    delegate = std::make_unique<AppDelegate>();
    // Made once per process, the delegate's first object turns to SANE itself.
    presentDevices(QStringList { device });
    delegate->core().setSingleInstanceCheckForTest([] { return true; });
    delegate->initParams();
    QCursor::setPos(5000, 5000);
}
