/*
 * Runs the application's start-up and owns the services it creates.
 * applicationDidFinishLaunching() prepares work folders, reads the preferences, then opens the
 * model database, the scanner, the importers and the application launcher, and finally branches
 * into a push-scan or a normal launch. The services are owned here through smart pointers, while
 * the global record gMFPGlobal carries plain pointers to them, so the mApplEnd_ methods clear the
 * record as they destroy the objects. A start-up step that fails goes through endApplication(),
 * and the destructor ends whatever is still alive.
 */
#include "mfpAppDelegate.h"
#include "VolumeWatcher.h"

#include "AppDelegateBridge.h"
#include "ApplicationLifecycle.h"
#include "TerminateApplication.h"
#include "CoreLog_p.h"
#include "MFPAutoSaveCaution.h"
#include "MFPGlobalRecord.h"
#include "MFPMainWindow.h"
#include "SaneDeviceListerAdapter.h"
#include "mfpAlert.h"
#include "mfpApplPrefDelegate.h"
#include "mfpLaunchAPPController.h"
#include "mfpPicViewManage.h"
#include "mfpPushScanController.h"

#include "CIntakery.h"
#include "CPlatenry.h"
#include "HistoryManager.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"
#include "ShelfwrightWrapper.h"
#include "Startwick.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

Q_LOGGING_CATEGORY(lcCore, "tessaro.core", QtInfoMsg)

namespace {

mfpAppDelegate* gSharedMfpAppDelegate = nullptr;

// The push scan starts a moment after the launch, once the loop runs.
constexpr qint64 kPushScanStartDelayMs = 1000;

QString titleText()
{
    return LocalizedString(QStringLiteral("IDS_TITLE_MSG"));
}

Str255 str255(const QString& text)
{
    Str255 value;
    value.assign(text);
    return value;
}

} // namespace

mfpAppDelegate* mfpAppDelegate::sharedDelegate()
{
    return gSharedMfpAppDelegate;
}

// Installs the lister through which ModelDescription learns of the SANE devices. The flag is
// static, so the lister is set once per process, however many delegates are made.
void mfpAppDelegate::initialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ModelDescription::setDefaultSaneDeviceLister([] { return saneDeviceDescriptions(); });
}

// Publishes the object in three places: the registered() slot, the pointer behind
// sharedDelegate(), and CoreAccess. The destructor has to withdraw all three. mAppl stays null if
// the running application object is not a QApplication.
mfpAppDelegate::mfpAppDelegate()
{
    mPrefManager = &PreferenceManager::sharedManager();
    mAppl = qobject_cast<QApplication*>(QCoreApplication::instance());
    mfpAppDelegate::registered() = this;
    gSharedMfpAppDelegate = this;
    CoreAccess::setCurrent(this);
}

mfpAppDelegate::~mfpAppDelegate()
{
    // The timers go first, so that no tick or delayed push-scan start reaches an object whose
    // services are being taken down. The manual opener goes next because its lambda captures this
    // object.
    mTimer.cancel();
    mPushScanStart.cancel();
    MFPAutoSaveCaution::setManualOpener({});
    // Services still alive belong to a start-up that never reached its quit.
    mApplEnd_CCacheDatabase();
    mApplEnd_ScanObj();
    mApplEnd_ModelDesc();
    mApplEnd_CoApplicationSearch();
    // Each shared slot is cleared just when it still points at this object's own instance; one
    // that has since been given to another instance is left as it is.
    if (mfpLaunchAPPController::registered() == mLaunchAppController.get())
        mfpLaunchAPPController::registered() = nullptr;
    if (mApplPrefDelegate && mfpApplPrefDelegate::registered() == mApplPrefDelegate.get())
        mfpApplPrefDelegate::registered() = nullptr;
    if (mfpPushScanController::registered() == mPushScanController.get())
        mfpPushScanController::registered() = nullptr;
    // The record points at a member of this object, so the pointer and its count must be dropped
    // together before the member is destroyed.
    if (gMFPGlobal.printerPrefs == &mPrinterPrefs) {
        gMFPGlobal.printerPrefs = nullptr;
        gMFPGlobal.numPrinterPrefs = 0;
    }
    if (mfpAppDelegate::registered() == this)
        mfpAppDelegate::registered() = nullptr;
    if (gSharedMfpAppDelegate == this)
        gSharedMfpAppDelegate = nullptr;
    if (&CoreAccess::current() == this)
        CoreAccess::setCurrent(nullptr);
}

// Always returns false, so a failed start-up step can write "return endApplication()" and report
// failure in the same statement. The ended flag is raised before the termination starts, so code
// that runs during it can already see the flag.
bool mfpAppDelegate::endApplication()
{
    mStartupEnded = true;
    trace(QStringLiteral("endApplication"));
    terminateApplication();
    return false;
}

// The order of the steps matters: the preferences fill the record that the printer choice reads,
// the temporary folder must be settled before the scanner is set up, and the launcher needs the
// model description. Returns true when the launch was started, false when a step ended the
// application.
bool mfpAppDelegate::applicationDidFinishLaunching()
{
    MFPGlobalRecord& g = gMFPGlobal;
    mStartupTrace.clear();
    mStartupEnded = false;

    mfpAppDelegate::registered() = this;
    MFPAutoSaveCaution::setManualOpener([this] { mOpenGuidance(true); });
    const MainMenuItems menus = AppDelegateBridge::sharedAppDelegateBridge().mainMenuItems();
    mMainMenu = menus.mainMenu;
    mMainMenuItemMain = menus.main;
    mMainMenuItemWindow = menus.window;
    mMainMenuItemHelp = menus.help;
    // A menu the bridge does not supply is null and is skipped. The others have their items
    // validated at the moment they open, so the items follow the state of that moment.
    for (QMenu* menu : {mMainMenuItemMain, mMainMenuItemWindow, mMainMenuItemHelp}) {
        if (menu)
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { mValidateMenu(menu); });
    }
    trace(QStringLiteral("registerDelegate"));

    mLaunchAppController = mfpLaunchAPPController::mInitLaunchAPPController();
    mfpLaunchAPPController::registered() = mLaunchAppController.get();
    trace(QStringLiteral("launchAppController"));

    mCursor = QCursor(Qt::ArrowCursor);
    trace(QStringLiteral("cursor"));

    QUrl work;
    if (CIntakery::GetTempFolderURL(&work) == kNoErr) {
        g.workDir = DirInfo::forFolder(work.toLocalFile());
        mWorkRoot = g.workDir.pathNSStr;
    }
    QUrl lineCache;
    const Str255 lineCacheName = str255(QStringLiteral("LINECACHE"));
    // The status outlives this block: old work files are deleted further down when this folder was
    // found and the launch is not a push scan.
    const StatusCode lineCacheStatus = CIntakery::GetTempFolderURL(&lineCache, &lineCacheName);
    if (lineCacheStatus == kNoErr)
        g.lineCacheDir = DirInfo::forFolder(lineCache.toLocalFile());
    trace(QStringLiteral("workFolders"));

    trace(QStringLiteral("validateEnvironment"));
    if (!mValidateEnvironment())
        return endApplication();

    if (lineCacheStatus == kNoErr && g.launchMode != LaunchMode::PushScan) {
        mDeleteAllWkFiles(false);
        trace(QStringLiteral("deleteOldWorkFiles"));
    }

    if (!mPrefManager)
        return endApplication();
    // Damaged preferences do not stop the start-up, unlike the failures handled by
    // endApplication().
    if (!readPreferences()) {
        // Settery kept the damaged file aside; the user works with defaults
        // now and is told so once.
        qCWarning(lcCore) << "stored settings were damaged or refused: defaults are used in their place";
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_PREFS_SET_ASIDE"), {}, nullptr, nullptr);
    }
    trace(QStringLiteral("readPreferences"));
    for (const QString& gone : g.dropMissingFolders())
        qCInfo(lcCore) << "stored folder" << gone << "no longer exists: the default is used";
    removeStaleSaveTemporaries();

    // The folder from the preferences wins, and the work folder stands in when that one is empty.
    // This has to happen before mApplInit_ScanObj(), which builds the page folder from
    // scanTempDir.
    if (g.scanTempDir.url.isEmpty() && !work.isEmpty())
        g.scanTempDir = DirInfo::forFolder(work.toLocalFile());
    trace(QStringLiteral("scanTempDir"));
    // Pages of a run that was killed are old work files too; a push-scan
    // launch, or another instance that may still scan into them, keeps them.
    if (g.launchMode != LaunchMode::PushScan && !otherLiveInstanceRecorded())
        deleteOldPageFolders();

    HistoryManager::historyManager().loadHistory();
    trace(QStringLiteral("loadHistory"));

    trace(QStringLiteral("modelDescription"));
    if (!mApplInit_ModelDesc())
        return endApplication();
    trace(QStringLiteral("scanner"));
    if (!mApplInit_ScanObj())
        return endApplication();
    trace(QStringLiteral("cardImporters"));
    if (!mApplInit_CCacheDatabase())
        return endApplication();
    trace(QStringLiteral("coApplicationLauncher"));
    if (!mApplInit_CoApplicationSearch())
        return endApplication();

    // Centring comes first for both kinds of launch; a normal launch then moves the window to its
    // stored position, if there is one.
    if (QWidget* window = AppDelegateBridge::sharedAppDelegateBridge().mainWindow()) {
        placeMainWindow(window);
        trace(QStringLiteral("centreMainWindow"));
    }

    if (g.launchMode == LaunchMode::PushScan)
        startPushScanLaunch();
    else
        startNormalLaunch();
    mCheckScanGuidance();

    // Written last, so the printer and database names chosen by mApplInit_ModelDesc() are saved
    // too.
    writePreferences();
    trace(QStringLiteral("writePreferences"));
    return true;
}

// Centres the window, decorations included, in the area the desktop leaves free. On a free area of
// 1920 by 1040 at (0, 0), a frame of 800 by 600 goes to (560, 220). Without a screen the window
// stays where it is.
void mfpAppDelegate::placeMainWindow(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void mfpAppDelegate::restoreMainWindowPosition(QWidget* window)
{
    const WinPos position = mPrefManager->winPos();
    // Four zeros mean that no position was stored. One value other than zero is enough to count,
    // so a window in the screen's corner, stored as 0, 0, 800, 600 for left, top, right and
    // bottom, is still restored.
    if (position.top != 0 || position.left != 0 || position.bottom != 0 || position.right != 0) {
        QRect frame = mConvertWinPosRect2AsScreenRelativeNSRect(position);
        if (!mCheckMainWinFrameInScreen(frame))
            frame = mAdjustMainWinFrameInScreen(frame);
        // The position alone is applied; the window keeps its present size.
        window->move(frame.topLeft());
    } else {
        placeMainWindow(window);
    }
}

void mfpAppDelegate::startPushScanLaunch()
{
    mSetMainMenuEnable(false);
    trace(QStringLiteral("disableMainMenu"));
    ShelfwrightWrapper::sharedShelfwrightWrapper().setPushScanMode(true);
    trace(QStringLiteral("pushScanMode:1"));
    // The launch shows no window: the windows are made fully transparent
    // and, being transparent, are never mapped.
    if (QWidget* window = AppDelegateBridge::sharedAppDelegateBridge().mainWindow())
        window->setWindowOpacity(0.0);
    trace(QStringLiteral("transparentWindows"));
    mPushScanController = mfpPushScanController::mInitWithObject(this, mAppl);
    mfpPushScanController::registered() = mPushScanController.get();
    trace(QStringLiteral("pushScanController"));
    startIdleTimer(TimerInterval::kPushScanTick);
    // The controller is looked up again when the delay is over, because
    // releasePushScanController() may have dropped it in the meantime.
    mPushScanStart = Timer::singleShot(kPushScanStartDelayMs, this, [this] {
        if (mPushScanController)
            mPushScanController->mLanchVexlor();
    });
    trace(QStringLiteral("pushScanStart:1000"));
}

// The push-scan controller is the scan engine's, whose save codes the save
// job's sources name otherwise: only this file sees its whole type.
void mfpAppDelegate::pushScanIdle()
{
    // The controller must exist here, as it does from startPushScanLaunch() until
    // releasePushScanController().
    mPushScanController->mIdle();
}

void mfpAppDelegate::releasePushScanController()
{
    mPushScanController.reset();
}

// Without a main window this returns once push-scan mode is off, and no idle timer is started.
// Otherwise the views are set up and the window is placed before it is made opaque.
void mfpAppDelegate::startNormalLaunch()
{
    MFPGlobalRecord& g = gMFPGlobal;
    ShelfwrightWrapper::sharedShelfwrightWrapper().setPushScanMode(false);
    trace(QStringLiteral("pushScanMode:0"));
    QWidget* window = AppDelegateBridge::sharedAppDelegateBridge().mainWindow();
    if (!window)
        return;
    if (mfpPicViewManage::registered()) {
        mfpPicViewManage::registered()->mInitialySetUp();
        mfpPicViewManage::registered()->mChangeCurrentMode();
    }
    trace(QStringLiteral("picViewSetUp"));
    restoreMainWindowPosition(window);
    trace(QStringLiteral("windowPosition"));
    if (g.launchMode == LaunchMode::HandOver) {
        mChangeMediaMode(static_cast<std::int32_t>(MediaMode::Computer), 0);
        trace(QStringLiteral("mediaMode:4"));
    }
    if (!window->isVisible() && g.sendTempDir.ok)
        deleteWorkFolder(g.sendTempDir, false);
    window->setWindowOpacity(1.0);
    startIdleTimer(TimerInterval::kIdleTick);
}

// The running timer is cancelled before the new one is made, so a change of interval replaces the
// ticks instead of adding a second series.
void mfpAppDelegate::startIdleTimer(qint64 intervalMs)
{
    mTimer.cancel();
    mIdleIntervalMs = intervalMs;
    mTimer = Timer::scheduled(intervalMs, true, this, [this] { mApplTimerIdle(); });
    trace(QStringLiteral("idleTimer:%1").arg(intervalMs));
}

bool mfpAppDelegate::readPreferences()
{
    mPrefManager->createNewPrefFile();
    QVariantMap fields = gMFPGlobal.persistentFields();
    const bool intact = mPrefManager->readPref(&fields);
    gMFPGlobal.applyPersistentFields(fields);
    // Read in a statement of its own: placed inside the && below, it would be skipped whenever the
    // general preferences turned out damaged, and the printer records would stay unread.
    const bool printersIntact = readPrinterPrefs();
    return intact && printersIntact;
}

void mfpAppDelegate::writePreferences()
{
    if (!mPrefManager)
        return;
    QVariantMap fields = gMFPGlobal.persistentFields();
    // While no printer has been chosen the two names are left out of the map instead of being
    // added empty.
    if (!gMFPGlobal.printerName.isEmpty()) {
        fields.insert(QStringLiteral("printerName"), gMFPGlobal.printerName);
        fields.insert(QStringLiteral("databaseName"), gMFPGlobal.databaseName);
    }
    mPrefManager->writePref(fields);
    writePrinterPrefs();
}

// Opens the database and picks the printer in this order: the record whose data-source name equals
// the launch's scanner name, then the last selected printer if mUsePrefPrinterName is set, then
// the database's top priority one. Returns true when the start-up may go on; the failing branches
// show an alert first.
bool mfpAppDelegate::mApplInit_ModelDesc()
{
    MFPGlobalRecord& g = gMFPGlobal;
    mUsePrefPrinterName = false;
    mModelDescription = std::make_unique<ModelDescription>();
    g.modelDescription = mModelDescription.get();
    ModelDescription& database = *mModelDescription;

    bool usable = false;
    const StatusCode opened = database.setDatabaseFolder();
    if (opened == kNoModelDatabaseErr) {
        const QString printers = database.getScannerListString();
        if (!printers.isEmpty())
            mfp_Alert_StdOkAlert_NSStr(0,
                QStringLiteral("%1\n%2\n\n%3")
                    .arg(LocalizedString(QStringLiteral("IDS_ERROR25_MSG_1")), printers,
                        LocalizedString(QStringLiteral("IDS_ERROR25_MSG_2"))),
                QString(), nullptr, nullptr);
        else
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR2_MSG_1"), QString(), nullptr, nullptr);
    } else if (opened == kModelDatabaseErr) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR6_MSG_1"), QString(), nullptr, nullptr);
    } else if (opened != kNoErr) {
        mfp_Alert_StdOkAlert_NSStr(0,
            LocalizedString(QStringLiteral("IDS_ERROR1_MSG_3")).arg(titleText(), titleText()), QString(), nullptr,
            nullptr);
    } else {
        Str255 databaseName;
        if (database.setDatabase(&databaseName) == kNoErr) {
            // A provisional value, there for mInitializePreferences(); the name that belongs to
            // the chosen printer replaces it below.
            g.databaseName = databaseName.toString();
            mInitializePreferences();

            Str255 printerName;
            Str255 dbFileName;
            bool fromRecord = false;
            if (!g.scannerName.isEmpty() && !mPrinterPrefs.empty()) {
                const HandleLock<PrinterPref> records(mPrinterPrefs);
                for (const PrinterPref& record : records.records()) {
                    if (record.inUse && record.dsName.toString() == g.scannerName) {
                        printerName = record.printerName;
                        dbFileName = record.dbFileName;
                        fromRecord = true;
                        break;
                    }
                }
            }
            if (!fromRecord) {
                if (mUsePrefPrinterName) {
                    printerName = mPrefManager->lastSelectedPrinter();
                    dbFileName = mPrefManager->lastSelectedDatabase();
                } else {
                    Str255 modelName;
                    database.getTopPriorityPrinterName(&printerName, &modelName, &dbFileName);
                }
            }
            const StatusCode selected = database.setDatabaseByPrinterName(printerName, dbFileName);
            g.printerName = printerName.toString();
            g.databaseName = dbFileName.toString();
            // For this calling application a matching record and a successful selection are both
            // required. For other callers the start-up goes on even if neither holds.
            if ((!fromRecord || selected != kNoErr) && g.callingApplication == QLatin1String("BRVX")) {
                mfp_Alert_StdOkAlert_NSStr(0,
                    LocalizedString(QStringLiteral("IDS_ERROR1_MSG_3")).arg(titleText(), titleText()), QString(),
                    nullptr, nullptr);
            } else {
                Str255 modelName;
                database.getModelName(&modelName);
                g.modelName = modelName.toString();
                g.numMemCards = database.getMemCardProductIDList(&g.memCardProductIDs);
                usable = true;
            }
        } else {
            // The database opened but names no printer to use.
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR6_MSG_1"), QString(), nullptr, nullptr);
        }
    }
    // Reached after a failure as well; mSetWindowTitle() then leaves the title alone if there is
    // no device name.
    mSetWindowTitle();
    return usable;
}

// Needs scanTempDir to be settled. With /tmp/work as that folder the pages go to
// /tmp/work/SCN_MFP, which must exist as a private folder before the scanner is told of it.
bool mfpAppDelegate::mApplInit_ScanObj()
{
    MFPGlobalRecord& g = gMFPGlobal;
    mScanner = std::make_unique<CPlatenry>();
    g.scanner = mScanner.get();
    const QString folder = QStringLiteral("%1/%2").arg(g.scanTempDir.pathNSStr, QStringLiteral("SCN_MFP"));
    if (!g.scanTempDir.ok || !PlatformPaths::ensurePrivateDir(folder)) {
        // Without a folder for the scanned pages nothing can be scanned.
        const QString key = QStringLiteral("IDS_START_NO_PAGE_FOLDER");
        mfp_Alert_StdOkAlert_Filled(0, key, LocalizedString(key).arg(titleText(), folder), nullptr);
        return false;
    }
    mScanner->SetSavedFileInfo(str255(QStringLiteral("IMG")), QUrl::fromLocalFile(folder));
    return true;
}

// The card slots and the record receive plain pointers, while this object owns the importers. It
// always returns true, so the start-up cannot end at this step.
bool mfpAppDelegate::mApplInit_CCacheDatabase()
{
    MFPGlobalRecord& g = gMFPGlobal;
    g.cardSlot1.entry = -1;
    g.cardSlot2.entry = -1;
    mCardImporter1 = std::make_unique<CIntakery>();
    mCardImporter2 = std::make_unique<CIntakery>();
    g.cardSlot1.importer = mCardImporter1.get();
    g.cardSlot2.importer = mCardImporter2.get();
    // The card poll of the idle tick reads the mount table only after a change.
    VolumeWatcher::startShared();
    // The importers of the disk panel's My Box and pictures views; the panel
    // fills them, the core ends them.
    mAutoSaveImporter = std::make_unique<CIntakery>();
    mPicturesImporter = std::make_unique<CIntakery>();
    g.autoSaveImporter = mAutoSaveImporter.get();
    g.picturesImporter = mPicturesImporter.get();
    return true;
}

bool mfpAppDelegate::mApplInit_CoApplicationSearch()
{
    mCoApplLauncher = std::make_unique<Startwick>();
    gMFPGlobal.coApplLauncher = mCoApplLauncher.get();
    // The launcher is handed the model description, so mApplInit_ModelDesc() must have run before.
    // Its answer decides whether the start-up continues.
    return mCoApplLauncher->initializeAppInfo(mModelDescription.get());
}

void mfpAppDelegate::mApplEnd_CCacheDatabase()
{
    MFPGlobalRecord& g = gMFPGlobal;
    // The slots only point at importers; the core ends the ones it made.
    g.autoSaveImporter = nullptr;
    g.picturesImporter = nullptr;
    mAutoSaveImporter.reset();
    mPicturesImporter.reset();
    g.autoSaveEntry = 0;
    g.picturesEntry = 0;
    // The slots lose their pointers before the importers are destroyed below, so the record does
    // not point at a deleted importer.
    for (CardSlot* slot : {&g.cardSlot1, &g.cardSlot2}) {
        slot->importer = nullptr;
        slot->entry = -1;
    }
    mCardImporter1.reset();
    mCardImporter2.reset();
    VolumeWatcher::stopShared();
}

// The record's pointer is cleared before the object is destroyed. Calling this again does no more
// than repeat the null, so the destructor can run it after a quit that already did.
void mfpAppDelegate::mApplEnd_ScanObj()
{
    gMFPGlobal.scanner = nullptr;
    mScanner.reset();
}

void mfpAppDelegate::mApplEnd_ModelDesc()
{
    gMFPGlobal.modelDescription = nullptr;
    mModelDescription.reset();
}

void mfpAppDelegate::mApplEnd_CoApplicationSearch()
{
    gMFPGlobal.coApplLauncher = nullptr;
    mCoApplLauncher.reset();
}

void mfpAppDelegate::mSetWindowTitle()
{
    const QString device = mModelDescription ? mModelDescription->getDeviceName() : QString();
    if (device.isEmpty())
        return;
    // A title text of "Title" and a device called "Kyto 3" give "Title   - Kyto 3 -".
    const QString title = QStringLiteral("%1   - %2 -").arg(titleText(), device);
    if (QWidget* window = AppDelegateBridge::sharedAppDelegateBridge().mainWindow())
        window->setWindowTitle(title);
}

// Prefers the active main window and falls back to the one the bridge knows, which may be null, so
// callers have to test the result.
QWidget* mfpAppDelegate::mainWindow()
{
    if (QWidget* active = MFPMainWindow::currentActiveWindow())
        return active;
    return AppDelegateBridge::sharedAppDelegateBridge().mainWindow();
}

void mfpAppDelegate::setMainMenuAcceptsLeftMouseEvent(bool accepts)
{
    if (MFPMainWindow* window = MFPMainWindow::currentMainWindow())
        window->setAcceptsLeftMouseEvent(accepts);
}

void mfpAppDelegate::mSetMainMenuEnable(bool enable)
{
    for (QMenu* menu : {mMainMenuItemMain, mMainMenuItemWindow, mMainMenuItemHelp})
        mSetMenuEnable(menu, enable);
}

// Returns a reference to the slot itself, so callers register or clear a delegate by assigning to
// the result. It is separate from the pointer sharedDelegate() returns, and the two have to be
// kept in step.
mfpAppDelegate*& mfpAppDelegate::registered()
{
    static mfpAppDelegate* slot = nullptr;
    return slot;
}
