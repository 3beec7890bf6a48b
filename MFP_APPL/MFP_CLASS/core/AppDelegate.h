#pragma once

// The application delegate: the one object that runs the application's life
// cycle. It makes the objects of the main interface file (the core
// controller, the picture-view manager, the main-menu window), serves the
// application on the session bus (a later launch hands its words over; a
// reopen brings us forward), forwards every life-cycle step to the core
// through the bridge, decides from the start options which window comes
// first, and turns a scanner-button event into a one-click job.
//
// The browser, the simplified launcher, the one-click settings dialog and the
// scanner-button link buttons come later; until then the main-menu window is
// a plain window, a browser view mode is never accepted (so the main-menu
// window is always the first window) and a scanner-button event always takes
// the fallback: the One-Click tab in front. Main thread only.

#include "ApplicationLifecycle.h"

#include "Timer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ApplicationBusService;
class PlaceholderMainWindow;
class mfpAppDelegate;
class mfpPicViewManage;

// What a button id of the main-menu window does.
struct ButtonAction {
    enum class Kind { None, ViewMode, DriverScan, OneClickDialog, ClearImmediateScan };
    Kind kind = Kind::None;
    std::int32_t viewMode = -1;   // the browser's view mode for Kind::ViewMode
};

// The tabs of the main-menu window.
enum MainMenuTab : std::int32_t { kScanTab = 0, kBrowseTab = 1, kOneClickTab = 2 };

class AppDelegate final : public QObject, public ApplicationLifecycle {
public:
    static AppDelegate* sharedAppDelegate();

    // Makes the objects of the main interface file.
    AppDelegate();
    ~AppDelegate() override;

    // ---- Life cycle -----------------------------------------------------

    // Prepares for the open request's words and starts serving the bus.
    void applicationWillFinishLaunching() override;
    // The words of a later launch. Only the first request after launch is
    // parsed; it fills the launch fields (the running services stay) and
    // the start options then act as at start. A request without words, or a
    // later one, is a reopen that starts no new copy.
    void handleAEStartApplication(const QStringList& words);
    void applicationDidFinishLaunching() override;
    bool applicationShouldTerminateAfterLastWindowClosed();
    bool applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void applicationDidBecomeActive();
    // True when the ordinary reopen handling (our window to the front) ran.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // ---- Start options and jobs -----------------------------------------

    void initParams();
    void setOptions(std::int32_t notShowBits, const QString& viewOption);
    void setNotShowOption(std::int32_t notShowBits);
    void setViewModeOption(const QString& viewOption);
    // Opens the browser in the saved view mode; true when it opened.
    bool openValidSubWindow();
    // The browser view mode openValidSubWindow opens: the saved one, made
    // valid for the current printer.
    static std::int32_t savedBrowserViewMode();
    void executeButtonAction(std::int32_t buttonId);
    void oneClickActionFromSFSButton(std::int32_t event);
    bool getOpenOneclickDialog() const { return _immediateScan; }
    void setOpenOneclickDialog(bool immediate);
    std::int32_t numOnclickMenuButtons() const;

    // The main-menu window and its tab.
    QWidget* mainWindow() const;
    std::int32_t selectedMainMenuNo() const { return mSelectedTab; }
    void selectMainMenuTab(std::int32_t tab) { mSelectedTab = tab; }
    void updateTabView() { }
    mfpAppDelegate& core() const { return *mCore; }
    ApplicationBusService* busService() const { return mBusService; }

    // ---- Tables ---------------------------------------------------------

    // The open request's text split into words: a blank ends a word, a
    // double quote toggles quoting and is dropped, a blank inside quotes
    // belongs to the word; every blank outside quotes that ends no word adds
    // an empty word; the last word counts when it is not empty.
    static QStringList componentsSeparatedBySpaceString(const QString& text);
    // The button id of a start-option word; nullopt for tab words and
    // unknown words.
    static std::optional<std::int32_t> buttonIdForStartWord(const QString& word);
    // The tab of "MainScan", "MainView", "MainOneClick"; nullopt otherwise.
    static std::optional<std::int32_t> tabForStartWord(const QString& word);
    static ButtonAction buttonAction(std::int32_t buttonId);
    // The link type a scanner-button event selects.
    static std::int32_t linkTypeForEvent(std::int32_t event);
    // The one-click button id of a link button's type.
    static std::int32_t oneClickIdForButtonType(std::int32_t buttonType);

private:
    void bringMainWindowToFront();
    void firstWindow();
    void scheduleTaskEvent();
    void cancelPendingCalls();
    void bringProcessToFront(qint64 pid);
    // The browser takes a view mode; false while there is no browser.
    bool showBrowser(std::int32_t viewMode);
    // The button type of the first link button of `linkType`; -1 for none.
    std::int32_t linkButtonType(std::int32_t linkType) const;

    std::unique_ptr<mfpAppDelegate> mCore;
    std::unique_ptr<mfpPicViewManage> mPicViewManage;
    std::unique_ptr<PlaceholderMainWindow> mMainWindow;
    ApplicationBusService* mBusService = nullptr;
    std::vector<TimerHandle> mPendingCalls;
    bool mIsNeedAnalyze = false;
    bool mLaunchFinished = false;
    bool _immediateScan = false;
    std::int32_t mSelectedTab = kScanTab;
};
