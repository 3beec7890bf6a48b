#pragma once

// The one object through which the window layer (main-menu and launcher
// windows, browser, one-click settings) reaches the core: it forwards actions
// and life-cycle steps to the core controller, answers questions about the
// current printer from the model database and about the launch from
// gMFPGlobal, and holds the main-menu window and the main menu's items.
//
// Made by its first caller; it owns nothing.
// Main thread only.

#include "ScanCodes.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class AppDelegate;
class PreferenceManager;
class QMenu;
class QMenuBar;
class QWidget;
class mfpApplPrefDelegate;
class mfpCloseviewDelegate;
class mfpProgressSheetDelegate;

// The main menu and three of its menus.
struct MainMenuItems {
    QMenuBar* mainMenu = nullptr;
    QMenu* main = nullptr;
    QMenu* window = nullptr;
    QMenu* help = nullptr;
};

// Keys of availableMainWindowButtons.
inline constexpr const char* kReadTabButtonsKey = "ReadTabButtonsKey";
inline constexpr const char* kOneClickTabButtonsKey = "OneClickTabButtonsKey";
inline constexpr const char* kIsSFSKey = "IsSFS";

class AppDelegateBridge {
public:
    static AppDelegateBridge& sharedAppDelegateBridge();
    static void setSharedForTest(std::unique_ptr<AppDelegateBridge> bridge);

    AppDelegateBridge();
    ~AppDelegateBridge();
    AppDelegateBridge(const AppDelegateBridge&) = delete;
    AppDelegateBridge& operator=(const AppDelegateBridge&) = delete;

    void setAppDelegate(AppDelegate* delegate) { _appDelegate = delegate; }
    AppDelegate* appDelegate() const { return _appDelegate; }
    void setMainWindow(QWidget* window) { _mainWindow = window; }
    QWidget* mainWindow() const { return _mainWindow; }
    void setMainMenuItems(const MainMenuItems& items) { _mainMenuItems = items; }
    MainMenuItems mainMenuItems() const { return _mainMenuItems; }

    // Forwarded to the core controller.
    bool returnMain();
    bool applicationDidFinishLaunching();
    bool applicationShouldTerminateAfterLastWindowClosed();
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    void applicationDidBecomeActive();
    // The help and preference buttons of every main-menu window.
    void helpAction();
    void preferenceAction();
    // The main-menu window's help button; none before the window is made.
    QWidget* helpButton() const;
    // Screen checks of the core, for windows that restore their position.
    bool mCheckMainWinFrameInScreen(const QRect& frame) const;
    QRect mAdjustMainWinFrameInScreen(const QRect& frame, bool sizeCheck) const;

    // The buttons the current printer offers: source ids under
    // kReadTabButtonsKey, one-click ids under kOneClickTabButtonsKey, and
    // kIsSFSKey = 1 for a printer with scanner buttons.
    QVariantMap availableMainWindowButtons() const;
    // Starts the one-click job of a one-click button id (31..36, 41..44);
    // false for any other id and when the job did not start.
    bool oneClickAction(std::int32_t buttonId);
    // Opens the one-click settings window of a one-click button (31-36,
    // 41-45) and, with the immediate-scan switch on, presses its Scan
    // button. False when the window did not open.
    bool openOneClickWindow(std::int32_t buttonId);
    // The job kind the one-click settings window of a button id runs: the
    // button's own kind, and Full Auto's (45) kind, which no scanner button
    // starts; nullopt for any other id.
    static std::optional<OneClickKind> oneClickWindowKind(std::int32_t buttonId);
    void updateMainWindowTabView();
    // The main-menu tab shown now (0 Scan, 1 Browse, 2 One-Click), and the
    // one saved in the preferences.
    std::int32_t currentMainMenuNo() const;
    std::int32_t savedMainMenuNo() const;
    void setMainMenuNoToPref();
    // The current printer's four scanner-button link values (copy, mail,
    // photo, PDF); empty without a record.
    QList<std::int32_t> savedLinkSetting() const;

    bool isNetworkAvailable() const;
    bool queryAvaliableForScan(std::int32_t scanType) const;
    bool isSFSPrinter() const;
    std::int32_t printerButtonNum() const;
    std::int32_t numMemCards() const;
    PreferenceManager& preferenceManager() const;

    // True once when the application was opened on a folder by a push-scan
    // instance; the launch then counts as a normal one.
    bool mDidLaunchByPushScanModule();
    // The hide-window bits, taken once; 0 when none.
    std::int32_t getHideWindowOption();
    QString getLaunchModeOption() const;
    bool isOpenMainWindow() const;
    void setOpenMainWindow(bool open);
    bool isImmidiateScan() const;
    void setImmidiateScan(bool immediate);
    // The full main-menu window is the current one.
    void setMFPMode();
    std::int32_t pushScanSFSButtonTaskEvent() const;
    void setSFSButtonTaskEvent(std::int32_t event);
    void resetSFSButtonTaskEvent();

    mfpCloseviewDelegate* closeviewDelegate() const;
    mfpApplPrefDelegate* applPrefDelegate() const;
    mfpProgressSheetDelegate* progressSheetDelegate() const;

private:
    AppDelegate* _appDelegate = nullptr;
    QWidget* _mainWindow = nullptr;
    MainMenuItems _mainMenuItems;
};
