/*
 * Sets up the process-wide surroundings of a core controller and takes it through launch and quit.
 * SetUp swaps in the clock, alerts, bundle, region, terminate call and device list, start launches
 * a controller on a new global record, and quit ends it while the home stays, so a later start
 * finds the files the earlier run left. gMFPGlobal and the shared objects outlive a test, so
 * TearDown clears them as well.
 */
#include "CoreFixture.h"
#include "TestPaths.h"

#include "AppDelegateBridge.h"
#include "TerminateApplication.h"
#include "MFPPCInfoManager.h"
#include "mfpUtil.h"

#include "Bundle.h"
#include "HistoryManager.h"
#include "ModelDescription.h"
#include "PreferenceManager.h"
#include "ProcessServices.h"
#include "RegionCode.h"
#include "ShelfwrightWrapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// libsane reads its configuration folder once per process: an empty one
// makes every device open fail at once instead of probing the system.
QString emptySaneFolder()
{
    // Made on the first call and kept until the process exits, so each SetUp hands libsane the
    // same path.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tessaro-nosane-XXXXXX"));
    return folder.path();
}

void resetSharedObjects()
{
    AppDelegateBridge::setSharedForTest(nullptr);
    PreferenceManager::setSharedForTest(nullptr);
    HistoryManager::setSharedForTest(nullptr);
    ShelfwrightWrapper::setSharedForTest(nullptr);
    MFPPCInfoManager::setSharedForTest(nullptr);
}

} // namespace

Str255 str255(const QString& text)
{
    Str255 value;
    value.assign(text);
    return value;
}

// The lookup goes by the printer and database names in gMFPGlobal, so the core must have been
// started. Null means the lookup failed; otherwise the caller owns the copy.
std::unique_ptr<PrinterPref> currentRecord(mfpAppDelegate& core)
{
    auto record = std::make_unique<PrinterPref>();
    if (!core.mGetPrinterScanPref(str255(gMFPGlobal.printerName), str255(gMFPGlobal.databaseName), record.get()))
        return nullptr;
    return record;
}

void CoreFixture::SetUp()
{
    TempHome::SetUp();
    setEnv("SANE_CONFIG_DIR", emptySaneFolder());
    Clock::setCurrentForTest(&clock);
    alerts = &ScriptedAlerts::install();
    // The shipped model database, read where the sources keep it: a logic-test
    // build does not copy the application's data folders.
    const QString bundle = path(QStringLiteral("bundle/share/Tessaro"));
    QDir().mkpath(bundle);
    // A failed link leaves SetUp at this point, with the steps below not done.
    ASSERT_TRUE(QFile::link(tessaroSourcePath("/resources/models"), bundle + QStringLiteral("/models")));
    Bundle::setMainBundlePathForTest(root() + QStringLiteral("/bundle"));
    RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    // The callback holds `this`, so TearDown has to replace it before the fixture is destroyed.
    setTerminateApplicationForTest([this] { ++terminations; });
    resetSharedObjects();
    gMFPGlobal = MFPGlobalRecord {};
    presentDevices(QStringList {QStringLiteral("test:0")});
}

void CoreFixture::TearDown()
{
    Bundle::setMainBundlePathForTest(tessaroBundlePath(""));
    // The controller is destroyed while the record and the shared objects it ran with are still in
    // place.
    core.reset();
    gMFPGlobal = MFPGlobalRecord {};
    resetSharedObjects();
    ModelDescription::setDefaultSaneDeviceLister({});
    setTerminateApplicationForTest({});
    RegionCode::setLocaleForTest(std::nullopt);
    TempHome::TearDown();
}

void CoreFixture::presentDevices(const QList<SaneDeviceDescription>& devices)
{
    // The lister holds its own copy of the list, so the caller's may go out of scope.
    ModelDescription::setDefaultSaneDeviceLister([devices] { return devices; });
}

void CoreFixture::presentDevices(const QStringList& names)
{
    QList<SaneDeviceDescription> devices;
    for (const QString& name : names) {
        SaneDeviceDescription device;
        device.name = name;
        devices.append(device);
    }
    presentDevices(devices);
}

mfpAppDelegate& CoreFixture::start(LaunchMode mode, QWidget* mainWindow)
{
    gMFPGlobal = MFPGlobalRecord {};
    gMFPGlobal.launchMode = mode;
    gMFPGlobal.parentPid = -1;
    gMFPGlobal.processSerialNumber = ProcessServices::currentPid();
    mfpPicViewManage::registered() = &manager;
    // As the launch parser does: the instance records itself first.
    mfp_Util_OverwritePID_INFO(ProcessServices::currentPid());
    AppDelegateBridge::sharedAppDelegateBridge().setMainWindow(mainWindow);
    // The assignment builds the new controller before it destroys an old one; call quit first when
    // two must not overlap.
    core = std::make_unique<mfpAppDelegate>();
    // Has to come between construction and launch, so that the launch already uses the replaced
    // check.
    core->setSingleInstanceCheckForTest([] { return true; });
    core->applicationDidFinishLaunching();
    return *core;
}

// Needs a started core, as the pointer is used unchecked. The global record and SetUp's
// replacements stay in place.
void CoreFixture::quit()
{
    core->applicationWillTerminate();
    core.reset();
    resetSharedObjects();
}

QString CoreFixture::workFolder() const
{
    return home() + QStringLiteral("/.cache/Tessaro/Temp");
}
