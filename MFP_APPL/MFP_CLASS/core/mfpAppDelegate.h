#pragma once

// The core controller: one object that creates, owns and ends the global
// services (model database, scanner object, card-slot importers,
// co-application launcher, send-to-application and push-scan controllers),
// runs the environment checks, keeps the per-printer records and the saved
// preferences, runs the idle timer and the quit sequence. The application
// delegate forwards the application's life-cycle steps to it through the
// bridge. It is the CoreAccess of the areas below it from the moment it is
// made.
//
// Ownership: the controller owns every service it creates (the model
// database, the scanner object, the card and folder importers, the
// launchers and controllers); the slots of gMFPGlobal only point at them.
// Per-printer records are reached through the accessors below, which copy
// whole records or sub-records in and out and never hand out a location
// inside the block. Main thread only.
//
// Sources: mfpAppDelegate.cpp (object, start-up, services),
// _environment.cpp (environment checks), _printerPrefs.cpp (per-printer
// records), _defaults.cpp (default settings from the model database),
// _idle.cpp (idle timer, media mode, quit), _folders.cpp (save folders and
// image limits by their core names, scanned files).

#include "CoreAccess.h"
#include "Handle.h"
#include "MacTypes.h"
#include "PreferenceManager.h"
#include "PrinterPref.h"
#include "SaveExecutor.h"
#include "ScanCodes.h"
#include "Timer.h"

#include <QCursor>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CIntakery;
class CPlatenry;
class ModelDescription;
class PreferenceManager;
class QApplication;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class Startwick;
class mfpApplPrefDelegate;
class mfpLaunchAPPController;
class mfpPushScanController;
struct DirInfo;

// Posted (no object) when the current printer's scan settings were adjusted.
inline constexpr char kMFPScanInfoChangedNotification[] = "MFPScanInfoChangedNotification";

// What the pages of a scan through the driver's window may be saved as.
struct DriverScanOffer {
    QList<SaveFileKind> kinds;
    bool pdfHighCompression = true;
};

// What the driver-window save dialog chose besides kind, name and folder.
struct DriverScanSaveOptions {
    bool openFolder = false;        // the folder opens when the save ends
    bool searchable = false;
    std::int32_t regCode = 0;
    std::int32_t pdfQuality = 0;    // 1 high compression, when offered
    std::int32_t pdfCorrection = 0;
};

// What is in front when the user asks for help.
struct HelpScreen {
    bool fromAutoSaveCaution = false;   // asked from the automatic-save caution
    bool browserIsKey = false;
    std::int32_t browserViewMode = 0;
    bool simplifiedWindowVisible = false;
    std::int32_t mainMenuNo = 0;        // the main-menu window's tab
};

// The manual's page key for the screen in front; empty when none fits.
QString helpPageKey(const HelpScreen& screen);

class mfpAppDelegate final : public QObject, public CoreAccess {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpAppDelegate*& registered();
    static mfpAppDelegate* sharedDelegate();
    // Run once before the first object: the model database learns the
    // scanners present from the scanner layer.
    static void initialize();

    // The object as the main interface file made it: no services yet.
    mfpAppDelegate();
    ~mfpAppDelegate() override;

    // ---- Start-up and services ------------------------------------------

    // The start-up sequence; false when it ended the application.
    bool applicationDidFinishLaunching();
    // The step names of the last start-up, in the order they ran.
    const QStringList& startupTrace() const { return mStartupTrace; }
    // The pages a killed run left, gathered in the document panel's page
    // folder at the user's word; empty when there were none, they were
    // discarded or they were taken already (they are shown once).
    QStringList takeKeptPages() { return std::exchange(mKeptPages, {}); }

    bool mValidateEnvironment();
    bool mApplInit_ModelDesc();
    bool mApplInit_ScanObj();
    bool mApplInit_CCacheDatabase();
    bool mApplInit_CoApplicationSearch();
    // Each accepts a service that was never made.
    void mApplEnd_ModelDesc();
    void mApplEnd_ScanObj();
    void mApplEnd_CCacheDatabase();
    void mApplEnd_CoApplicationSearch();
    void mSetWindowTitle();
    // Disables (false) or enables every item of the main menu's menus.
    void mSetMainMenuEnable(bool enable);
    // The window sheets and alerts attach to: the browser while it is shown,
    // else the current main-menu window, else the window the bridge holds.
    QWidget* mainWindow() override;
    // Blocks (false) or allows the pointer and keys in the current main-menu window.
    void setMainMenuAcceptsLeftMouseEvent(bool accepts);

    // What the browser and the widget kit ask, and the slots their signals
    // reach (mfpAppDelegate_access.cpp).
    bool returnMain() override;
    bool changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode) override;
    void bringMainMenuToFront();
    bool mainMenuShown() override;
    void vexlorUIAction(QObject* sender);
    void setMainMenuItemsEnabled(bool enabled);
    void openGuidance();
    void openPreferences();
    std::int32_t numOnclickMenuButtons() override;
    bool isOneClickJobRunning();
    QList<std::int32_t> scanSourceIds() override;
    // The running application's should-terminate step; true while none runs.
    bool shouldTerminateApplication() override;

    PreferenceManager* mGetPrefManager() const { return mPrefManager; }
    QApplication* mGetAppl() const { return mAppl; }
    const QCursor& mGetCursorObj() const { return mCursor; }
    void mSetSimpleWinFrame(const QSizeF& size) { mSimpleWinFrame = size; }
    QSizeF simpleWinFrame() const { return mSimpleWinFrame; }
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    void applicationDidBecomeActive() { }
    void mFooterButtonBusy(bool) { }

    // The single-instance check of mValidateEnvironment may end the process;
    // tests put their own answer in its place (true: this instance may run).
    void setSingleInstanceCheckForTest(std::function<bool()> check) { mSingleInstanceCheck = std::move(check); }

    // ---- Per-printer records --------------------------------------------
    //
    // The current printer is gMFPGlobal.printerName. A record is found by its
    // printer (or data-source) name and the MAC address the model database
    // gives for it, and, unless said otherwise, its in-use flag. Every
    // getter copies out, every setter copies in; false when no record fits.

    bool mGetCurrentScanPref(std::int32_t source, ScanPref* scanPref) override;
    bool mSetCurrentScanPref(std::int32_t source, const ScanPref& scanPref) override;
    bool mGetCurrentPushScanPref(PushScanPref* pushScanPref, const Str255& printerName) override;
    bool mSetCurrentPushScanPref(const PushScanPref& pushScanPref, const Str255& printerName);
    bool mGetPushScanPrefByDSName(PushScanPref* pushScanPref, const Str255& dsName) override;
    // The whole record (in-use flag not tested).
    bool mGetPrinterScanPref(const Str255& printerName, const Str255& dbFileName, PrinterPref* pref);
    // Copies of the thirteen one-click records and the launch-application URL.
    bool mGetOneClickPref(OneClickRecords* records, QUrl* launchAppURL, const Str255& printerName) override;
    bool mSetCurrentOneClickPref(const OneClickRecords& records, const QUrl& launchAppURL,
                                 const Str255& printerName) override;
    // What the one-click settings window asks of the core.
    bool progressSheetDisplaying();
    bool immediateScan() override;
    void setImmediateScan(bool immediate);
    std::int32_t pendingScannerButtonEvent() override;
    void resetScannerButtonEvent();

    // {"curRegion", "isCombine", "printerName"}; nullopt when no record fits.
    std::optional<QVariantMap> mGetSimpleOCRRegInfoByPrinterName(const QString& printerName) override;
    void mSetSimpleOCRParam(std::int32_t region, bool isCombine, const QString& printerName);
    std::int32_t mGetCurrentSimpleOCRRegion() override;
    bool mGetCurrentSimpleOCRCombine() override;
    // {"curItem", "numItems", "printerName"}.
    std::optional<QVariantMap> mGetJHSTInfoByPrinterName(const QString& printerName) override;
    std::optional<QVariantMap> mGetJHSTInfoByDSName(const Str255& dsName) override;
    bool mGetCurrentJHST() override;
    // A changed value also adjusts the record's scan settings to it.
    void mSetJHSTInfo(std::int32_t value, const QString& printerName);
    // {"linkButtonCopy", "linkButtonMail", "linkButtonPhoto", "linkButtonPdf", "printerName"}.
    std::optional<QVariantMap> mGetLinkButtonInfoByPrinterName(const QString& printerName) override;
    void mSetLinkButtonInfoInfo(const QVariantMap& links, const QString& printerName);
    void mSetLinkButtonSlots(const std::array<std::int32_t, 4>& links);

    // Refreshes the printers and their records; true when the current
    // printer can be used.
    bool mCheckMACAddress();
    // Adds a record for every available printer that has none.
    bool mInitializePreferences();
    std::size_t numPrinterPrefs() const { return mPrinterPrefs.size(); }

    // ---- Default settings -------------------------------------------------

    // Fills a new record whose printer name, database file name and MAC
    // address are set; it stays not in use when the printer is unknown.
    void mInitializeScanInfo(PrinterPref* record);
    // Fills one settings block: signature, scan source, operation (-1 none),
    // one-click kind (-1 none).
    void mSetScanInfo(ScanPref* scanPref, FourCharCode scanInfoSig, std::int32_t scanType,
                      std::int32_t operationType, std::int32_t oneClickKind = -1);
    // Adjusts the record's scan settings to high-speed transfer.
    void mValidateScanSettingsForJHST(PrinterPref* record);

    // ---- Idle timer, media mode and quit ------------------------------------

    void mApplTimerIdle();
    bool mChangeMediaMode(std::int32_t mediaMode, std::int32_t adfMode);
    bool mReturnMain();
    bool mApplCanQuit();
    void mApplClose();
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    // Deletes the send-temporary and line-cache folders, only inside the
    // work folder made at start: their contents at start (false), the
    // folders at quit.
    void mDeleteAllWkFiles(bool flag);
    // Remove a folder tree inside the work folder; links are not followed and
    // protected items are left in place. True when nothing was left.
    bool DeleteContainerForder(const QUrl& folder);
    bool DeleteContainer(const QUrl& folder);
    bool idleTimerRunning() const { return mTimer.isActive(); }
    qint64 idleInterval() const { return mIdleIntervalMs; }

    // ---- Save folders, image limits, scanned files --------------------------
    //
    // The save folders and the limits are SaveFolders and OutputLimits
    // (common_parts), where the areas below the core reach them; these are
    // the core's names for them.

    // Makes sure the automatic-save folder exists (and today's folder in it
    // when asked); shows the write-error alert and answers false on failure.
    bool mResolveTessaroDir(bool makeTodayDir);
    // `path` when something exists there, else the automatic-save folder;
    // empty after a failure.
    QString mResolveSaveDirPath(const QString& path);
    StatusCode mCheckAutoSaveDir(bool makeTodayDir);
    StatusCode mMakeDefaultAutoSaveDir();
    StatusCode mMakeTodaySaveDir();
    // Makes `path` the pictures folder; no change when it is no folder.
    StatusCode mSetPicFolder(const QString& path);
    // The user chooses the pictures folder; true when one was set.
    bool mSelectFirstSplPicDir();
    // Runs the preferences dialog (not while a progress sheet is up); on OK
    // takes its automatic-save folder and, when the user chose another
    // printer, rebuilds the main-menu windows. True when the dialog ended
    // with OK.
    bool mApplPrefDlog();
    bool mPDFHighCompressionAvailable(const QUrl& file);
    bool mCheckResolutionAvailable(const QUrl& file);
    bool mCheckSizeAvailable(const QUrl& file);
    // Whether a PDF's pages may be saved as PDF again (OutputLimits::pdfSizeAvailable).
    bool mPDFSizeAvailable(const QUrl& file, bool* isCreator = nullptr);
    static constexpr std::int32_t kMaxScanedFiles = 1'000;
    // Lends the scanned pages to the core's list (at most 1,000; more are refused).
    bool mSetScanedFilesBuffer(const QList<QUrl>& files);
    void mClearScanedFilesBuffer() { mLSG_NumScanedFiles = 0; }
    std::int32_t scanedFilesCount() const { return mLSG_NumScanedFiles; }

    // ---- Window position, menus, help ---------------------------------------
    //
    // Frames are in global coordinates; the main screen is the primary one.

    // The bridge's main window in stored form (all 0 without a window): its
    // frame, title bar included, as restoreMainWindowPosition places it.
    WinPos mGetWinPosAsScreenRelativeRect();
    // Moves `window` to the stored place, kept on the screen; centred when
    // nothing is stored.
    void restoreMainWindowPosition(QWidget* window);
    QRect mConvertWinPosRect2AsScreenRelativeNSRect(const WinPos& stored);
    // The main window's size at the main screen's top-left corner.
    QRect mGetDefaultAdvanceWinPos();
    bool mCheckMainWinFrameInScreen(const QRect& frame);
    QRect mAdjustMainWinFrameInScreen(const QRect& frame, bool sizeCheck = false);
    // Switches the main menu after half a second, then checks help again.
    void mSetMainMenuEnableAtLater(bool enable);
    // Off: every item of the menu off, and its automatic enabling with it.
    // On: automatic enabling back, each item as the application validates it.
    void mSetMenuEnable(QMenu* menu, bool enable);
    // Whether an item may be chosen now: the manual only while help is
    // available; every other item always.
    bool mValidateMenuItem(const QAction* item) const;
    // Enables each item of a menu with automatic enabling by its validation;
    // also run each time the menu opens.
    void mValidateMenu(QMenu* menu);
    // Enables help when the model database names a help file; true then.
    bool mCheckScanGuidance();
    bool mChangePrinter(const Str255& printerName, const Str255& databaseName) override;
    void mWritePreferences();
    bool mReadPreferences();
    void mSetHelpStuffEnabled(bool enable);
    bool helpEnabled() const { return mHelpEnabled; }
    // Opens the manual at the page of the screen in front; on failure says
    // so and disables help until the next check.
    bool mOpenGuidance(bool fromAutoSaveCaution = false);

    // ---- Scan through the driver's window -------------------------------------

    // The kinds the listed pages may be saved as: no JPEG for bilevel pages,
    // no PDF when a page is wider than 5,104 pixels, one multi-page PDF only
    // for more than one page.
    DriverScanOffer mDriverScanOffer() const;
    // False, after saying why, when a listed page is too wide for `kind`;
    // asked by the save dialog before it accepts.
    bool mLaunchVexlorCheckImage(SaveFileKind kind, QWidget* dialog);
    // Starts a scan through the driver's window: asks about low free space,
    // checks the printer, opens the scanner and shows the window. The pages
    // are listed as they arrive; the end report opens the save dialog.
    void mLanchVexlor();
    // The end of a driver-window scan (0 finished, 5 cancelled, 6 error,
    // 7 no paper, or a start failure); `detail` is the error detail or null.
    // A second report while one is handled is ignored.
    void mAfterLaunchingVexlor(std::int32_t code, const int* detail);
    // The scanner callback of the driver-window scan.
    static int ScanCallback(int pageIndex, int event, void* param, void* context);
    // What the save dialog's OK does: the listed pages are saved as `kind`
    // under free names made from `baseName` in `folder`, one step per idle
    // tick. False (nothing armed) without pages or with a kind, name or
    // folder that cannot be used.
    bool mArmDriverScanSave(SaveFileKind kind, const QString& baseName, const QString& folder,
                            const DriverScanSaveOptions& options = {});
    // One step of the armed save, under the save job's progress sheet; the
    // last one opens the folder when the dialog asked for it, else offers to
    // (not at quit). False when nothing
    // was pending.
    bool mDriverScanSaveStep(bool atQuit = false);
    bool driverScanSavePending() const;
    const QStringList& driverScanSavedFiles() const { return mLSG_SavedFiles; }

    // ---- State shared with the driver-window scan -----------------------------

    bool mNowScanning = false;
    bool mScanningProgressSheetActive = false;
    bool mScanningProgressSheetVisible = false;
    std::int16_t mLSG_Status = kUserCanceledErr;

private:
    enum class InUse { Required, Ignored };

    void trace(const QString& step) { mStartupTrace.append(step); }
    // Asks the application to end and stops the start-up.
    bool endApplication();
    bool readPreferences();
    void writePreferences();
    void startIdleTimer(qint64 intervalMs);
    void startPushScanLaunch();
    void pushScanIdle();
    void releasePushScanController();
    void startNormalLaunch();
    bool checkSingleInstance();
    void placeMainWindow(QWidget* window);
    HelpScreen screenInFront(bool fromAutoSaveCaution);

    // The MAC address the model database gives for a printer or data source
    // (empty when it knows none).
    Str255 macForPrinter(const Str255& printerName) const;
    Str255 macForDataSource(const Str255& dsName) const;
    std::optional<std::size_t> findRecord(const Str255& printerName, InUse inUse,
                                          const Str255* dbFileName = nullptr);
    std::optional<std::size_t> findRecordByDSName(const Str255& dsName);
    std::optional<std::size_t> findCurrentRecord();
    // Runs `change` on the record at `index` (the block is locked meanwhile).
    void changeRecord(std::size_t index, const std::function<void(PrinterPref&)>& change);
    // Runs `use` on the in-use record of the printer named by a text; false
    // when there is none (also for a name over 255 bytes).
    bool withRecordNamed(const QString& printerName, const std::function<void(PrinterPref&)>& use);
    void syncPrinterPrefSlots();
    // False when the file was set aside or a record was refused.
    bool readPrinterPrefs();
    void writePrinterPrefs();

    void deleteWorkFolder(const DirInfo& folder, bool whole);
    // Removes the page folders a run that ended without its quit sequence
    // left in the scan temporary folder. Pages found there are the user's
    // work: asked first, the kept ones are gathered in the document panel's
    // page folder, and nothing is removed when they cannot be kept.
    void deleteOldPageFolders();
    // Moves `pages` into the document panel's page folder under free names;
    // `kept` gets their new paths. False after the alert.
    static bool keepLeftPages(const QString& panelFolder, const QStringList& pages, QStringList* kept);
    // The quit's removal of the work folder when scanned pages wait for the
    // next start: everything but the page folders goes.
    void deleteWorkFolderBesidePages();
    // Removes the temporaries a killed save left in the stored save folders:
    // the automatic-save, today's and pictures folders, the last save folders
    // and every printer's one-click and push-scan folders.
    void removeStaleSaveTemporaries();
    // Another live instance of ours is recorded in the process information.
    static bool otherLiveInstanceRecorded();
    bool removeTree(const QString& path, bool whole);

    QApplication* mAppl = nullptr;
    PreferenceManager* mPrefManager = nullptr;
    QMenuBar* mMainMenu = nullptr;
    QMenu* mMainMenuItemMain = nullptr;
    QMenu* mMainMenuItemWindow = nullptr;
    QMenu* mMainMenuItemHelp = nullptr;
    // Menus whose automatic enabling is switched off.
    QList<const QMenu*> mMenusWithoutAutoEnable;
    TimerHandle mTimer;
    qint64 mIdleIntervalMs = 0;
    QCursor mCursor;
    QSizeF mSimpleWinFrame;
    bool mUsePrefPrinterName = false;
    bool mStartupEnded = false;
    QStringList mStartupTrace;
    QString mWorkRoot;   // the work folder: nothing outside it is ever deleted
    QStringList mKeptPages;
    std::function<bool()> mSingleInstanceCheck;

    Handle<PrinterPref> mPrinterPrefs;
    std::unique_ptr<ModelDescription> mModelDescription;
    std::unique_ptr<CPlatenry> mScanner;
    CPlatenry* mLimitsProbe = nullptr;   // reads custom-area limits while defaults are filled
    std::unique_ptr<CIntakery> mCardImporter1;
    std::unique_ptr<CIntakery> mCardImporter2;
    std::unique_ptr<CIntakery> mAutoSaveImporter;
    std::unique_ptr<CIntakery> mPicturesImporter;
    std::unique_ptr<Startwick> mCoApplLauncher;
    std::unique_ptr<mfpLaunchAPPController> mLaunchAppController;
    std::unique_ptr<mfpApplPrefDelegate> mApplPrefDelegate;   // when no other was entered
    std::unique_ptr<mfpPushScanController> mPushScanController;
    TimerHandle mPushScanStart;
    TimerHandle mMenuEnableLater;
    bool mHelpEnabled = false;

    bool mNowBusy = false;
    std::int32_t mLSG_SaveTarget = 0;
    std::int32_t mLSG_SaveRemain = 0;
    std::int32_t mLSG_SaveSuccessed = 0;
    SaveFileKind mLSG_fileKind = SaveFileKind::Jpeg;
    QString mLSG_SigName;
    QString mLSG_DestDirPathReal;
    DriverScanSaveOptions mLSG_Options;
    QStringList mLSG_SavedFiles;   // what the armed save wrote, in order
    UnfiledFiles mLSG_Unfiled;     // what the image index refused of it
    std::int32_t mLSG_NumScanedFiles = 0;
    QList<QUrl> mLSG_ScanedFilesBuffer_URL;
};
