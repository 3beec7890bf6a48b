/*
 * Runs an application core inside a test process with its surroundings replaced: clock, alerts,
 * dialogs, process launcher, bundle path and locale. SetUp() installs these and clears the shared
 * objects before mfpAppDelegate::initialize(); a test then calls startCore(), which builds the
 * delegate and runs its launch. Much of this state is process-wide, in singletons and gMFPGlobal,
 * so TearDown() puts it back for the next test, starting with the core that uses it.
 */
#include "StartedCoreFixture.h"
#include "TestPaths.h"

#include "AppDelegateBridge.h"
#include "TerminateApplication.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpScanADFDuplexDlogDelegate.h"

#include "Bundle.h"
#include "HistoryManager.h"
#include "PreferenceManager.h"
#include "ProcessServices.h"
#include "RecordingProcessLauncher.h"
#include "RegionCode.h"
#include "ShelfwrightWrapper.h"

#include <QDir>
#include <QFile>

void StartedCoreTest::SetUp()
{
    VirtualScannerTest::SetUp();
    Clock::setCurrentForTest(&clock);
    alerts = &ScriptedAlerts::install();
    dialogs = &ScriptedDialogs::install();
    // No test of a started core may run a real desktop helper: one that ends
    // late (xdg-email finding no mail program) would alert in a later test.
    RecordingProcessLauncher::install();
    const QString bundle = path(QStringLiteral("bundle/share/Tessaro"));
    QDir().mkpath(bundle);
    ASSERT_TRUE(
        QFile::link(tessaroSourcePath("/resources/models"), bundle + QStringLiteral("/models")));
    Bundle::setMainBundlePathForTest(root() + QStringLiteral("/bundle"));
    RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    // An empty handler, so a request to terminate does not end the test process.
    setTerminateApplicationForTest([] { });
    resetShared();
    mfpAppDelegate::initialize();
}

void StartedCoreTest::TearDown()
{
    // The core goes first, while the global record, the shared objects and the replaced services
    // it was started with are still in place.
    core.reset();
    gMFPGlobal = MFPGlobalRecord {};
    resetShared();
    Bundle::setMainBundlePathForTest(tessaroBundlePath(""));
    setTerminateApplicationForTest({});
    RegionCode::setLocaleForTest(std::nullopt);
    Clock::setCurrentForTest(nullptr);
    AlertService::setSharedForTest(nullptr);
    DialogService::setSharedForTest(nullptr);
    ProcessLauncher::setSharedForTest(nullptr);
    VirtualScannerTest::TearDown();
}

// Runs on both sides of a test: SetUp() clears what earlier code in the process may have created,
// and TearDown() drops what this test created.
void StartedCoreTest::resetShared()
{
    AppDelegateBridge::setSharedForTest(nullptr);
    PreferenceManager::setSharedForTest(nullptr);
    HistoryManager::setSharedForTest(nullptr);
    ShelfwrightWrapper::setSharedForTest(nullptr);
    MFPPCInfoManager::setSharedForTest(nullptr);
    mfpScanADFDuplexDlogDelegate::setSharedForTest(nullptr);
    mfpMessageDlgDelegate::setSharedForTest(nullptr);
}

// Fills a fresh global record and then launches, since the launch reads its settings from there.
// The single-instance check is answered with true, so another running copy cannot stop the test. A
// failed ASSERT returns from this function only; callers that depend on the core must check for it
// themselves.
void StartedCoreTest::startCore()
{
    gMFPGlobal = MFPGlobalRecord {};
    gMFPGlobal.launchMode = LaunchMode::Normal;
    gMFPGlobal.parentPid = -1;
    gMFPGlobal.processSerialNumber = ProcessServices::currentPid();
    mfpPicViewManage::registered() = &manager;
    core = std::make_unique<mfpAppDelegate>();
    core->setSingleInstanceCheckForTest([] { return true; });
    ASSERT_TRUE(core->applicationDidFinishLaunching());
    ASSERT_EQ(gMFPGlobal.printerName, QStringLiteral("Tessaro Virtual MFP A4"));
}
