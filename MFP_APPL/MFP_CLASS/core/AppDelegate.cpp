/*
 * Builds the application's main objects, connects their signals, takes launch words from the
 * session bus and picks the window to show first. The constructor makes the core and the picture
 * manager; initParams later loads the main-menu window, starts the core through AppDelegateBridge
 * and, if that succeeds, runs firstWindow and scheduleTaskEvent. Both read the launch fields in
 * gMFPGlobal, and handleAEStartApplication runs them again when a later launch brings new words.
 * Wiring callbacks and launch hooks capture raw pointers to this delegate or to objects it owns,
 * so the destructor removes them before the core is destroyed.
 */
#include "AppDelegate.h"

#include "NetworkPasswordPrompt.h"
#include "AppDelegateBridge.h"
#include "MFPSimplifiedMainWindow.h"
#include "ApplicationBus.h"
#include "BrowserController.h"
#include "BrowserPicViewNeighbours.h"
#include "BrowserNavigationTargets.h"
#include "CoreLog_p.h"
#include "LaunchHooks.h"
#include "TerminateApplication.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "MFPMainWindow.h"
#include "MFPPDFEditWindow.h"
#include "MendpixControler.h"
#include "MFPIndexToolBar.h"
#include "MyBoxViewMgr.h"
#include "OneClickActionController.h"
#include "OneClickWindow.h"
#include "OneclickSettingController.h"
#include "SFSContinueScan.h"
#include "SearchViewMgr.h"
#include "mfpAlert.h"
#include "mfpAppDelegate.h"
#include "mfpApplPrefDelegate.h"
#include "mfpApplPrefLinkTab.h"
#include "MFPSFSLinkButton.h"
#include "mfpLaunchArgument.h"
#include "mfpPicViewControl_BOOK.h"
#include "mfpPicView.h"
#include "mfpMergeWindowController.h"
#include "mfpPicViewManage.h"
#include "mfpPushScanController.h"
#include "mfpReopen.h"
#include "mfpSaveJob.h"
#include "PushScanReceiver.h"
#include "SelectedImageList.h"

#include "PreferenceManager.h"
#include "ProcessServices.h"

#include <QCheckBox>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QVariantList>

namespace {

// Does not own the delegate. initParams sets it and the destructor clears it, so sharedAppDelegate
// returns nullptr until initParams has begun.
AppDelegate* gSharedAppDelegate = nullptr;

// A pending task event runs a moment after launch, outside the start-up.
constexpr qint64 kTaskEventDelayMs = 100;

// First choice for showing kept pages, used when the printer offers this scan source.
constexpr std::int32_t kPlatenViewMode = 0;
constexpr std::int32_t kChosenFolderViewMode = 6;
// The fallback mode: it replaces a missing, non-numeric or unavailable saved mode, and stands in
// for the platen when kept pages are shown.
constexpr std::int32_t kAutoScanViewMode = 3;
// Not reopened from the preferences: savedBrowserViewMode turns a saved 4 into 3.
constexpr std::int32_t kMemoryCardViewMode = 4;

} // namespace

AppDelegate* AppDelegate::sharedAppDelegate()
{
    return gSharedAppDelegate;
}

AppDelegate::AppDelegate()
{
    // The static set-up of the core class comes before the core object is made below.
    mfpAppDelegate::initialize();
    // The browser answers the panels below it from the start.
    PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
    NavigationTargets::setCurrent(&BrowserNavigationTargets::sharedNeighbours());
    // A network card drive that asks for a password asks through our window.
    NetworkPasswordPrompt::install();
    mCore = std::make_unique<mfpAppDelegate>();
    mPicViewManage = std::make_unique<mfpPicViewManage>();
    mPicViewManage->awakeFromNib();
    // The grids read the browser's view modes; the areas below the browser
    // read and change its selected-image list.
    mfpPicView::setViewModes(&BrowserController::sharedBrowserController().viewModes());
    SelectedImageList::setCurrent(&BrowserController::sharedBrowserController().selectedImages());
    connectRequests();
}

// What the areas below ask of the windows above them: each request is a
// signal of the object that asks, connected here for as long as this
// delegate lives, one block per object. Objects made later are connected
// as they are made.
void AppDelegate::connectRequests()
{
    // The picture wiring uses mPicViewManage and the other groups use mCore, so both must exist
    // before this runs.
    connectWindowRequests();
    connectPictureRequests();
    connectSettingsRequests();
    connectEditorRequests();
}

// The browser window asks the main-menu window and the application.
void AppDelegate::connectWindowRequests()
{
    // The callback keeps this raw pointer, so it must not outlive mCore; disconnectRequests takes
    // the callback out before the destructor resets the core.
    mfpAppDelegate* core = mCore.get();
    BrowserController::setWiring([core](BrowserController& browser) {
        connect(&browser, &BrowserController::mainMenuToFrontRequested, core, &mfpAppDelegate::bringMainMenuToFront);
        connect(&browser, &BrowserController::mainMenuAcceptsClicksRequested, core,
            &mfpAppDelegate::setMainMenuAcceptsLeftMouseEvent);
        connect(&browser, &BrowserController::mainMenuItemsEnableRequested, core,
            &mfpAppDelegate::setMainMenuItemsEnabled);
        connect(&browser, &BrowserController::driverScanRequested, core, &mfpAppDelegate::mLanchVexlor);
        connect(&browser, &BrowserController::guidanceRequested, core, &mfpAppDelegate::openGuidance);
        connect(&browser, &BrowserController::preferencesRequested, core, &mfpAppDelegate::openPreferences);
    });
}

// The picture manager, its grids and category tools, the save job and the
// My Box tree.
void AppDelegate::connectPictureRequests()
{
    mfpAppDelegate* core = mCore.get();
    // The manager already exists, so it is connected directly and not through a wiring callback.
    connect(mPicViewManage.get(), &mfpPicViewManage::mainMenuEnableRequested, core,
        &mfpAppDelegate::mSetMainMenuEnable);
    connect(mPicViewManage.get(), &mfpPicViewManage::helpCheckRequested, core, &mfpAppDelegate::mCheckScanGuidance);
    // The manager's category tool bar: the manager and the browser's category
    // tree show the edited categories.
    if (MFPIndexToolBar* bar = mPicViewManage->indexToolBar()) {
        // Qt runs the slots of one signal in the order they were connected, so the manager has
        // taken the edited categories before the tree below is told.
        connect(bar, &MFPIndexToolBar::categoriesChanged, mPicViewManage.get(), &mfpPicViewManage::chengeCategory);
        // The tree is looked up when the signal arrives, not now, and the signal is dropped for it
        // when there is none.
        connect(bar, &MFPIndexToolBar::categoriesChanged, this, [] {
            if (MyBoxViewMgr* tree = MyBoxViewMgr::sharedViewMgr())
                tree->categoriesChanged();
        });
    }

    // Each picture grid asks the panel that shows it, through the manager.
    mfpPicView::setWiring([this](mfpPicView& grid) {
        // Passing the manager as the context object ends these connections when it is destroyed,
        // so the lambdas cannot run with a dangling manager pointer.
        mfpPicViewManage* manager = mPicViewManage.get();
        // The grid counts in 64 bits and the manager takes 32, so both counts are narrowed here.
        connect(&grid, &PicView::countsChanged, manager, [manager](qint64 items, qint64 checked) {
            manager->mSetItemEntryNum(std::int32_t(items), std::int32_t(checked));
        });
        // Capturing the grid by reference holds because the grid is also the sender: its
        // connections end when it does. The manager needs it to know which grid to check or clear.
        connect(&grid, &mfpPicView::checkAllRequested, manager, [manager, &grid] { manager->checkAll(&grid, true); });
        connect(&grid, &mfpPicView::uncheckAllRequested, manager, [manager, &grid] { manager->checkAll(&grid, false); });
        connect(&grid, &mfpPicView::refreshRequested, manager, &mfpPicViewManage::refreshCurrentPanel);
        connect(&grid, &mfpPicView::trimmingButtonPushRequested, manager, &mfpPicViewManage::setTrimmingButtonPushed);
        connect(&grid, &mfpPicView::colorCorrectButtonPushRequested, manager,
            &mfpPicViewManage::setColorCorrectButtonPushed);
    });

    // The save job files its saved files in the history and redraws the
    // current panel's grid through the manager.
    mfpSaveJob::setWiring([this](mfpSaveJob& job) {
        connect(&job, &mfpSaveJob::historyItemAdded, mPicViewManage.get(), &mfpPicViewManage::addItemToHistory);
        connect(&job, &mfpSaveJob::currentViewRedrawRequested, mPicViewManage.get(),
            &mfpPicViewManage::redrawCurrentView);
    });

    // The opposite direction of the tool bar's link above: categories edited in the tree reach the
    // manager through the same slot.
    MyBoxViewMgr::setWiring([this](MyBoxViewMgr& tree) {
        connect(&tree, &MyBoxViewMgr::categoriesEdited, mPicViewManage.get(), &mfpPicViewManage::chengeCategory);
    });
}

// Windows that set jobs and settings up: merging, push scan, one-click,
// the preferences and their scanner-button slots.
void AppDelegate::connectSettingsRequests()
{
    mfpAppDelegate* core = mCore.get();
    mfpMergeWindowController::setWiring([core](mfpMergeWindowController& window) {
        connect(&window, &mfpMergeWindowController::mainMenuEnableRequested, core, &mfpAppDelegate::mSetMainMenuEnable);
    });

    mfpPushScanController::setWiring([core](mfpPushScanController& pushScan) {
        connect(&pushScan, &mfpPushScanController::mainMenuAcceptsClicksRequested, core,
            &mfpAppDelegate::setMainMenuAcceptsLeftMouseEvent);
    });

    OneclickSettingController::setWiring([core](OneclickSettingController& settings) {
        connect(&settings, &OneclickSettingController::mainMenuEnableRequested, core,
            &mfpAppDelegate::mSetMainMenuEnable);
        connect(&settings, &OneclickSettingController::helpCheckRequested, core, &mfpAppDelegate::mCheckScanGuidance);
        connect(&settings, &OneclickSettingController::mainMenuAcceptsClicksRequested, core,
            &mfpAppDelegate::setMainMenuAcceptsLeftMouseEvent);
        connect(&settings, &OneclickSettingController::immediateScanChanged, core, &mfpAppDelegate::setImmediateScan);
        connect(&settings, &OneclickSettingController::scannerButtonEventHandled, core,
            &mfpAppDelegate::resetScannerButtonEvent);
        // The result is only logged, so a job that could not start gives no message from here.
        connect(&settings, &OneclickSettingController::oneClickJobRequested, core, [](OneClickKind kind) {
            const bool started = OneClickActionController::oneClickAction(kind);
            qCInfo(lcCore) << "one-click job of kind" << int(kind) << "started:" << started;
        });
    });

    mfpApplPrefDelegate::setWiring([core](mfpApplPrefDelegate& preferences) {
        connect(&preferences, &mfpApplPrefDelegate::helpCheckRequested, core, &mfpAppDelegate::mCheckScanGuidance);
        connect(&preferences, &mfpApplPrefDelegate::storePushScanPrefRequested, core,
            &mfpAppDelegate::mSetCurrentPushScanPref);
        connect(&preferences, &mfpApplPrefDelegate::storeHighSpeedTransferRequested, core,
            &mfpAppDelegate::mSetJHSTInfo);
        connect(&preferences, &mfpApplPrefDelegate::storeSimpleOcrRequested, core, &mfpAppDelegate::mSetSimpleOCRParam);
        connect(&preferences, &mfpApplPrefDelegate::writePreferencesRequested, core,
            &mfpAppDelegate::mWritePreferences);
        connect(&preferences, &mfpApplPrefDelegate::readPreferencesRequested, core, &mfpAppDelegate::mReadPreferences);
    });

    // Needs both pointers: storing links and preferences is the core's work, while redrawing the
    // link buttons belongs to this delegate's main-menu window.
    mfpApplPrefLinkTab::setWiring([this, core](mfpApplPrefLinkTab& tab) {
        connect(&tab, &mfpApplPrefLinkTab::mainMenuAcceptsClicksRequested, core,
            &mfpAppDelegate::setMainMenuAcceptsLeftMouseEvent);
        connect(&tab, &mfpApplPrefLinkTab::linkButtonSlotsRequested, core, &mfpAppDelegate::mSetLinkButtonSlots);
        connect(&tab, &mfpApplPrefLinkTab::linkButtonSlotsRedrawRequested, this, &AppDelegate::pushButtonTabUpdate);
        connect(&tab, &mfpApplPrefLinkTab::storeLinksRequested, core, &mfpAppDelegate::mSetLinkButtonInfoInfo);
        connect(&tab, &mfpApplPrefLinkTab::writePreferencesRequested, core, &mfpAppDelegate::mWritePreferences);
    });

    MFPSFSLinkButton::setWiring([this](MFPSFSLinkButton& slot) {
        // A link moved by its button refreshes the window through the same method that the
        // preferences tab uses.
        connect(&slot, &MFPSFSLinkButton::linkMoved, this, &AppDelegate::pushButtonTabUpdate);
    });
}

// Windows that write copies (the page editor, the image-fix bridge) and the
// search panel.
void AppDelegate::connectEditorRequests()
{
    mfpAppDelegate* core = mCore.get();
    // Captures nothing and fetches the browser on each call, so it can be copied freely into both
    // wirings below. The connections name this delegate as context, which ends them when it is
    // destroyed.
    const auto takeCopyIntoLists = [](const QStringList& sources, const QString& copy) {
        BrowserController::sharedBrowserController().takeCopyIntoLists(sources, copy);
    };

    MFPPDFEditWindow::setWiring([this, core, takeCopyIntoLists](MFPPDFEditWindow& editor) {
        connect(&editor, &MFPPDFEditWindow::copyWritten, this, takeCopyIntoLists);
        connect(&editor, &MFPPDFEditWindow::mainMenuEnableRequested, core, &mfpAppDelegate::mSetMainMenuEnable);
        connect(&editor, &MFPPDFEditWindow::helpCheckRequested, core, &mfpAppDelegate::mCheckScanGuidance);
    });

    MendpixControler::setWiring([this, takeCopyIntoLists](MendpixControler& bridge) {
        connect(&bridge, &MendpixControler::copyWritten, this, takeCopyIntoLists);
    });

    SearchViewMgr::setWiring([this](SearchViewMgr& search) {
        // The start of a search switches the browser's view mode; each file reported through the
        // next connection then adds one path to it.
        connect(&search, &SearchViewMgr::searchStarted, this,
            [] { BrowserController::sharedBrowserController().setSearchedViewMode(); });
        connect(&search, &SearchViewMgr::fileSearched, this,
            [](const QString& path) { BrowserController::sharedBrowserController().addSearchedFile(path); });
    });
}

// An empty function replaces each callback set by the connect methods, so objects made after this
// point are not connected to a delegate that is going away. A new setWiring call in those methods
// needs a matching line here.
void AppDelegate::disconnectRequests()
{
    BrowserController::setWiring({});
    mfpPicView::setWiring({});
    mfpSaveJob::setWiring({});
    MyBoxViewMgr::setWiring({});
    mfpMergeWindowController::setWiring({});
    mfpPushScanController::setWiring({});
    OneclickSettingController::setWiring({});
    mfpApplPrefDelegate::setWiring({});
    mfpApplPrefLinkTab::setWiring({});
    MFPSFSLinkButton::setWiring({});
    MFPPDFEditWindow::setWiring({});
    MendpixControler::setWiring({});
    SearchViewMgr::setWiring({});
}

AppDelegate::~AppDelegate()
{
    // The pending calls capture this delegate, so they are stopped before anything they would use
    // is taken apart.
    cancelPendingCalls();
    disconnectRequests();
    MFPSimplifiedMainWindow::releaseSharedWindow();
    mfpPicView::setViewModes(nullptr);
    SelectedImageList::setCurrent(nullptr);
    // Both hooks were set with lambdas that capture this, and empty functions replace them before
    // the object is gone.
    LaunchHooks::setBringProcessToFront({});
    LaunchHooks::setOneClickActionFromSFSButton({});
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    // The bridge is a shared object that outlives this delegate. Its pointers are cleared only
    // while they still belong to us, so another delegate's registration is left alone.
    if (bridge.appDelegate() == this) {
        bridge.setAppDelegate(nullptr);
        bridge.setMainWindow(nullptr);
        bridge.setMainMenuItems({});
    }
    // The registered pointer does not own the manager, which dies with our unique_ptr, so it must
    // not be left pointing there.
    if (mfpPicViewManage::registered() == mPicViewManage.get())
        mfpPicViewManage::registered() = nullptr;
    // Reset by hand because mCore is declared first and would otherwise be destroyed last, after
    // the main-menu window and the picture manager. This way the core ends while both still exist
    // and while the neighbour objects below are still installed.
    mCore.reset();
    // Compared by address, so a replacement installed by someone else since the constructor stays
    // in place.
    if (&PicViewNeighbours::current() == &BrowserPicViewNeighbours::sharedNeighbours())
        PicViewNeighbours::setCurrent(nullptr);
    if (&NavigationTargets::current() == &BrowserNavigationTargets::sharedNeighbours())
        NavigationTargets::setCurrent(nullptr);
    NetworkPasswordPrompt::cancelWaiting();
    VolumeMonitor::setCredentialPrompt({});
    if (gSharedAppDelegate == this)
        gSharedAppDelegate = nullptr;
}

void AppDelegate::applicationWillFinishLaunching()
{
    // Allows one parse of later launch words; handleAEStartApplication clears it when it uses it.
    mIsNeedAnalyze = true;
    // The reopen callback may run before initParams has loaded the window, hence the null test.
    // The visibility it passes does not affect the result, since applicationShouldHandleReopen
    // ignores its argument.
    mBusService = new ApplicationBusService([this](const QStringList& words) { handleAEStartApplication(words); },
                                            [this] { applicationShouldHandleReopen(mainWindow() && mainWindow()->isVisible()); },
                                            this);
    // The returned string is the answer to the instance that offers the folder: "NO" from a
    // push-scan instance, otherwise whatever the receiver decides.
    mBusService->setHandOverHandler([](const QString& folder) {
        // Only a normal instance shows a push scan's folder.
        if (gMFPGlobal.launchMode == LaunchMode::PushScan)
            return QStringLiteral("NO");
        return PushScanReceiver::shared().mNotified(folder);
    });
    // A failed registration does not stop the start; the instance runs on without being reachable
    // by later launches.
    if (!mBusService->registerOn(QDBusConnection::sessionBus()))
        qCWarning(lcCore) << "no session bus: later launches cannot reach this instance";
    LaunchHooks::setBringProcessToFront([this](qint64 pid) { bringProcessToFront(pid); });
    LaunchHooks::setOneClickActionFromSFSButton([this](int event) { oneClickActionFromSFSButton(event); });
    // Closing the last window asks the core first, as every other quit does.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, [this] {
        if (applicationShouldTerminateAfterLastWindowClosed())
            terminateApplication();
    });
}

// Takes at most one set of words for parsing. For example, a first request with three words is
// parsed and may change the window shown, while a second with the same three words only counts as
// a reopen. A request without words is a reopen too, but does not use up the one parse.
void AppDelegate::handleAEStartApplication(const QStringList& words)
{
    if (words.isEmpty() || !mIsNeedAnalyze) {
        // A reopen, except that the launch that asked is itself the copy a
        // reopen would start.
        if (ProcessReopenEvent(CopyStart::Refused) == 0)
            bringMainWindowToFront();
        return;
    }
    mIsNeedAnalyze = false;
    MFPGlobalRecord& g = gMFPGlobal;
    // Remembered because the parse can overwrite the mode, and a refused push-scan mode has to be
    // put back.
    const LaunchMode before = g.launchMode;
    mfpAnalyzeArgumentC(words);
    qCInfo(lcCore) << "launch words of a later launch taken:" << words.size() << "words";
    // Push-scan words start an instance of their own; a running instance
    // never becomes one.
    if (g.launchMode == LaunchMode::PushScan && before != LaunchMode::PushScan) {
        qCWarning(lcCore) << "push-scan launch words refused by the running instance";
        g.launchMode = before;
    }
    // Words that arrive before the start is complete are only stored in gMFPGlobal. initParams
    // calls firstWindow and scheduleTaskEvent itself and so acts on them; going on here would open
    // windows too early and do the work twice.
    if (!mLaunchFinished)
        return;
    firstWindow();
    scheduleTaskEvent();
}

void AppDelegate::applicationDidFinishLaunching()
{
    initParams();
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed()
{
    return AppDelegateBridge::sharedAppDelegateBridge().applicationShouldTerminateAfterLastWindowClosed();
}

bool AppDelegate::applicationShouldTerminate()
{
    return AppDelegateBridge::sharedAppDelegateBridge().applicationShouldTerminate();
}

void AppDelegate::applicationWillTerminate()
{
    // Comes first so that a scheduled scanner-button job cannot start while the core is shutting
    // down.
    cancelPendingCalls();
    AppDelegateBridge::sharedAppDelegateBridge().applicationWillTerminate();
    // A launch made from now on starts a new instance instead of handing
    // its words to this one.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus connection there is nothing to give back. The object goes before the names,
    // and the interface pointer is tested separately because Qt returns null when it has none.
    if (mBusService && bus.isConnected()) {
        bus.unregisterObject(QLatin1String(ApplicationBus::kObjectPath));
        if (bus.interface()) {
            bus.interface()->unregisterService(QLatin1String(ApplicationBus::kServiceName));
            bus.interface()->unregisterService(QLatin1String(ApplicationBus::kPushScanServiceName));
        }
    }
}

void AppDelegate::applicationDidBecomeActive()
{
    AppDelegateBridge::sharedAppDelegateBridge().applicationDidBecomeActive();
}

// ProcessReopenEvent decides first: zero means the ordinary handling, our window to the front, and
// any other value means that handling is skipped and false is returned.
bool AppDelegate::applicationShouldHandleReopen(bool)
{
    if (ProcessReopenEvent() != 0)
        return false;
    bringMainWindowToFront();
    return true;
}

// Null until loadMainMenuWindow has run, so callers that can come earlier must test it.
QWidget* AppDelegate::mainWindow() const
{
    return oWindow.get();
}

// The order matters: the window is loaded and given to the bridge before the core starts, and it
// is filled, placed and set to a tab before firstWindow may show it.
void AppDelegate::initParams()
{
    gSharedAppDelegate = this;
    MFPGlobalRecord& g = gMFPGlobal;
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    loadMainMenuWindow();
    bridge.setAppDelegate(this);
    bridge.setMainWindow(oWindow.get());

    // False ends the start here: no buttons are built, no window is chosen, and mLaunchFinished
    // stays false, so later words are parsed but open nothing.
    if (!bridge.applicationDidFinishLaunching())
        return;
    // Set before firstWindow, and from here on handleAEStartApplication may choose windows itself.
    mLaunchFinished = true;

    buildMainMenuWindow();
    MFPSimplifiedMainWindow::sharedSimplifiedWindow()->loadWindowPosition();
    _immediateScan = g.immediateScan;
    // A waiting scanner-button event overrides the saved tab, because its job belongs to the
    // One-Click tab.
    if (g.buttonTaskEvent != 0) {
        selectMainMenuTab(kOneClickTab);
    } else {
        // Only Browse (1) and One-Click (2) are restored; any other saved number, such as 0 or 7,
        // gives the Scan tab.
        const std::int32_t saved = bridge.savedMainMenuNo();
        selectMainMenuTab(saved == kBrowseTab || saved == kOneClickTab ? saved : kScanTab);
    }

    firstWindow();
    scheduleTaskEvent();

    // Both counts follow firstWindow because the second depends on its choice: it is added only
    // when the main-menu window ended up visible, not when the browser alone was opened.
    MFPPCInfoManager::cuntUPPCInfo(
        QLatin1String(bridge.isSFSPrinter() ? PCInfo::kSegSFS : PCInfo::kSegMFP), 1);
    if (oWindow->isVisible())
        MFPPCInfoManager::cuntUPPCInfo(QLatin1String(PCInfo::kOpenNaviMode), 1);
}

// Tries the choices in a fixed order and stops at the first that applies: explicit start options,
// a push scan's folder, pages kept from a killed run, the saved browser view, and finally the
// main-menu window.
void AppDelegate::firstWindow()
{
    MFPGlobalRecord& g = gMFPGlobal;
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    // The hide option is optional, so a given value of 0 still counts as given and leads to
    // setOptions.
    if (g.notShowOption.has_value() || !g.viewModeOption.isEmpty()) {
        setOptions(bridge.getHideWindowOption(), bridge.getLaunchModeOption());
        return;
    }
    if (bridge.mDidLaunchByPushScanModule()) {
        // Opened on the folder of a push scan: that folder is the chosen one.
        const QString refused = handOverFolderCheck(g.handOverFolder);
        // An empty string means the folder was accepted; otherwise it holds the reason for the
        // log.
        if (refused.isEmpty()) {
            // Must be set before showBrowser, since the chosen-folder view shows this folder.
            g.picturesDir = DirInfo::forFolder(g.handOverFolder);
            PushScanReceiver::shared().setSubView(1);
            qCInfo(lcCore).noquote() << "opened on the push scan's folder" << g.handOverFolder;
        } else {
            qCWarning(lcCore).noquote() << "hand-over folder" << g.handOverFolder << "not opened:" << refused;
        }
        // Runs for a refused folder as well, and before the message, which is attached to the
        // browser's window.
        showBrowser(kChosenFolderViewMode);
        if (!refused.isEmpty()) {
            // The browser shows the previous folder: say which one it could not show.
            const QString key = QStringLiteral("IDS_HANDOVER_MSG_1");
            mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(g.handOverFolder),
                                        BrowserController::sharedBrowserController().window());
        }
        return;
    }
    if (const QStringList kept = core().takeKeptPages(); !kept.isEmpty()) {
        // The pages a killed run left, kept at this start, come back to the
        // document panel as if just scanned, to be saved from there.
        const std::int32_t mode = AppDelegateBridge::sharedAppDelegateBridge().queryAvaliableForScan(kPlatenViewMode)
            ? kPlatenViewMode
            : kAutoScanViewMode;
        // The panel is asked for only if the browser accepted the mode. Without a panel the pages
        // are not adopted and the code falls through to the ordinary choice of window, so the user
        // still gets one.
        mfpPicViewControl_BOOK* panel = showBrowser(mode) ? mfpPicViewControl_BOOK::sgThisBookViewController() : nullptr;
        if (panel) {
            QList<QUrl> pages;
            for (const QString& page : kept)
                pages << QUrl::fromLocalFile(page);
            panel->mAdoptPages(pages);
            return;
        }
        qCWarning(lcCore) << "the document panel cannot take the kept pages; they stay in" << kept;
    }
    // The browser opens only if the main window was not asked for and no task event waits. The
    // tests run left to right, so openValidSubWindow has no effect in the other cases, and its
    // failure leads to the main-menu window below.
    if (!g.openMainWindow && g.buttonTaskEvent == 0 && openValidSubWindow())
        return;
    bringMainWindowToFront();
}

// Zero means no event. The number is captured by value, so the delayed call uses the event known
// now even if gMFPGlobal changes in the meantime, and the handle is kept for cancelPendingCalls.
void AppDelegate::scheduleTaskEvent()
{
    const std::int32_t event = gMFPGlobal.buttonTaskEvent;
    if (event == 0)
        return;
    mPendingCalls.push_back(Timer::singleShot(kTaskEventDelayMs, this, [this, event] { oneClickActionFromSFSButton(event); }));
}

void AppDelegate::cancelPendingCalls()
{
    // Every handle is cancelled before the list is emptied; with no calls pending both steps do
    // nothing.
    for (TimerHandle& call : mPendingCalls)
        call.cancel();
    mPendingCalls.clear();
}

void AppDelegate::bringMainWindowToFront()
{
    QWidget* window = mainWindow();
    // A transparent window (a push-scan launch) is never mapped.
    if (!window || window->windowOpacity() == 0.0)
        return;
    // A minimised window is restored first: showing it alone leaves it an icon.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // All three are needed: show maps a hidden window, raise puts an already visible one on top,
    // and activateWindow asks for the keyboard focus.
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::bringProcessToFront(qint64 pid)
{
    // Our own process needs no bus message. For another process a reopen is sent, and a failure is
    // only logged.
    if (pid == ProcessServices::currentPid()) {
        bringMainWindowToFront();
        return;
    }
    if (!ApplicationBus::sendReopen(pid))
        qCInfo(lcCore) << "process" << pid << "serves no instance of ours on the bus";
}

bool AppDelegate::showBrowser(std::int32_t viewMode)
{
    BrowserController& browser = BrowserController::sharedBrowserController();
    // The mode is set before the window is shown, so a refused mode leaves the window as it was.
    // firstWindow uses the false result to fall back to another window.
    if (!browser.setViewMode(viewMode))
        return false;
    browser.showWindow();
    return true;
}

void AppDelegate::setOptions(std::int32_t notShowBits, const QString& viewOption)
{
    // A tab word names a place in the main-menu window, so the mode is switched before the two
    // options below act on that window.
    if (tabForStartWord(viewOption))
        AppDelegateBridge::sharedAppDelegateBridge().setMFPMode();
    setNotShowOption(notShowBits);
    setViewModeOption(viewOption);
}

// The bits act independently. With 9 (8 + 1) the one-click check box is hidden and the window is
// not brought forward; with 8 the box is hidden and the window still comes forward if
// openMainWindow is set; with 0 only the window part applies.
void AppDelegate::setNotShowOption(std::int32_t notShowBits)
{
    // Bit 4 would hide the browser's return button, which does not exist yet.
    if (notShowBits & 8)
        OneclickSettingController::sharedOneClickController().setHideOneClickCheckBoxToScan(true);
    if ((notShowBits & 1) == 0 && gMFPGlobal.openMainWindow)
        bringMainWindowToFront();
}

void AppDelegate::setViewModeOption(const QString& viewOption)
{
    // Tab words are tried first, then button words. A word found in neither table, including an
    // empty one, changes nothing.
    if (const auto tab = tabForStartWord(viewOption))
        selectMainMenuTab(*tab);
    else if (const auto buttonId = buttonIdForStartWord(viewOption))
        executeButtonAction(*buttonId);
}

bool AppDelegate::openValidSubWindow()
{
    return showBrowser(savedBrowserViewMode());
}

// Examples: no stored value, or text that is not a number, gives 3; a stored 1 stays 1 if the
// printer offers that source and becomes 3 if not; a stored 4 becomes 3; a stored 6 is returned
// unchanged. Numbers outside 0 to 2 are not checked against the printer, so setViewMode may still
// refuse them.
std::int32_t AppDelegate::savedBrowserViewMode()
{
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    const QVariant stored = bridge.preferenceManager().prefObjectForKey(QStringLiteral("BrowserViewMode"));
    bool isNumber = false;
    const int saved = stored.toInt(&isNumber);
    std::int32_t mode = stored.isValid() && isNumber ? saved : kAutoScanViewMode;
    // A scan source the printer lacks, and the memory card, open the auto scan.
    if ((mode >= 0 && mode <= 2 && !bridge.queryAvaliableForScan(mode)) || mode == kMemoryCardViewMode)
        mode = kAutoScanViewMode;
    return mode;
}

void AppDelegate::executeButtonAction(std::int32_t buttonId)
{
    // The table turns the id into a kind, and only ViewMode uses the action's viewMode. The
    // one-click dialog needs the id itself, which is why that is passed on.
    const ButtonAction action = buttonAction(buttonId);
    switch (action.kind) {
    case ButtonAction::Kind::ViewMode:
        showBrowser(action.viewMode);
        break;
    case ButtonAction::Kind::DriverScan:
        if (mCore)
            mCore->mLanchVexlor();
        break;
    case ButtonAction::Kind::OneClickDialog:
        AppDelegateBridge::sharedAppDelegateBridge().openOneClickWindow(buttonId);
        break;
    case ButtonAction::Kind::ClearImmediateScan:
        _immediateScan = false;
        // The job of My Button is set up in a window that does not exist yet.
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_MY_BUTTON_NOT_READY"), QString(), nullptr, nullptr);
        break;
    case ButtonAction::Kind::None:
        break;
    }
}

// Translates in steps: the event gives a link type, the link type gives the type of the first link
// button set for it, and that gives the one-click button id whose dialog is prepared. The checks
// in between decide whether the press is dropped, waits, answers an open sheet or starts a job.
void AppDelegate::oneClickActionFromSFSButton(std::int32_t event)
{
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    const std::int32_t linkType = linkTypeForEvent(event);
    const std::int32_t buttonType = linkButtonType(linkType);
    qCInfo(lcCore) << "scanner-button event" << event << "link type" << linkType;
    // No link button has this link type, so there is no job to run. The user is shown the
    // One-Click tab, and the event is cleared so that it does not come back.
    if (buttonType == -1) {
        selectMainMenuTab(kOneClickTab);
        bringMainWindowToFront();
        bridge.resetSFSButtonTaskEvent();
        cancelPendingCalls();
        return;
    }
    // Only an existing sheet is looked up, as none should be created just to ask. It is checked
    // before the settings window because an answer to a waiting job must get through even while
    // those settings are open.
    SFSContinueScan* continueSheet = SFSContinueScan::existing();
    const bool continueOffered = continueSheet && continueSheet->isVisibleDialog();
    // The registered controller may be null; using it avoids making the dialog merely to learn
    // whether it is visible.
    OneclickSettingController* settings = OneclickSettingController::registered();
    if (!continueOffered && settings && settings->window() && settings->window()->isVisible()) {
        // The window the user works in is not taken over; the event stays.
        qCInfo(lcCore) << "scanner-button event" << event << "waits: the one-click settings are open";
        return;
    }
    // While the page editor or an image-fix run holds the pictures, a button
    // press waits: nothing changes and the task event stays.
    if (MFPPDFEditWindow::isEditorVisible()
        || MendpixControler::sharedMendpixControler().isColorCorrectProcessed()) {
        qCInfo(lcCore) << "scanner-button event refused while the page editor or an image fix is open";
        return;
    }
    // Recorded only after the refusals above, so a refused press does not replace the event
    // already stored.
    bridge.setSFSButtonTaskEvent(event);
    if (continueOffered) {
        // A PDF job waits between pages: the press answers its sheet.
        continueSheet->sendButtonEvent(linkType == 4 ? event : -1);
        return;
    }
    OneclickSettingController& controller = OneclickSettingController::sharedOneClickController();
    // The PDF tab is selected before initDialog prepares the dialog for the button.
    if (linkType == 4)
        controller.setPDFTabSelection(event);
    const std::int32_t buttonId = oneClickIdForButtonType(buttonType);
    // If the dialog cannot be prepared no scan is started, yet the pending calls are still
    // cancelled below.
    if (controller.initDialog(buttonId)) {
        if (controller.isPDF() && controller.isEZButton()) {
            // A PDF job on an EZ button is not started from here: only the event is cleared. The
            // other jobs go on to scanButton.
            bridge.resetSFSButtonTaskEvent();
        } else {
            // Only a hidden main window is brought up, so one that is already open does not jump
            // in front of the user's work.
            if (QWidget* main = bridge.mainWindow(); main && main->isHidden())
                bringMainWindowToFront();
            controller.scanButton(false);
        }
    }
    // The press has been dealt with, so a call still scheduled must not run the job a second time.
    cancelPendingCalls();
}

// Keeps four places in step: the field, the check boxes of both One-Click layouts and the bridge's
// stored setting.
void AppDelegate::setOpenOneclickDialog(bool immediate)
{
    _immediateScan = immediate;
    // Either box may be null, for instance before the window is built, and is then skipped.
    for (QCheckBox* box : {immediateScanCheckBox(false), immediateScanCheckBox(true)}) {
        if (box) {
            // Keeps setChecked from emitting toggled, which would report the change as if the user
            // had clicked. The block ends with this pass of the loop.
            const QSignalBlocker block(box);
            box->setChecked(immediate);
        }
    }
    AppDelegateBridge::sharedAppDelegateBridge().setImmidiateScan(immediate);
}
