#pragma once

// The application delegate: the one object that runs the application's life
// cycle. It makes the objects of the main interface file (the core
// controller, the picture-view manager, the main-menu window), serves the
// application on the session bus (a later launch hands its words over; a
// reopen brings us forward), forwards every life-cycle step to the core
// through the bridge, decides from the start options which window comes
// first, and turns a scanner-button event into a one-click job.
//
// It also builds and drives the main-menu window (AppDelegate_mainMenu.cpp):
// three tabs (Scan, Browse, One-Click) of large buttons named from the
// current printer's button lists, the one-click layouts with and without
// scanner buttons, the scanner-button link buttons, the start-up and
// immediate-scan check boxes and the setup, help and mode buttons.
//
// The simplified launcher, the one-click settings dialog, the preferences
// dialog and help come later; until then their buttons only log. Main
// thread only.

#include "ApplicationLifecycle.h"
#include "RadioGroup.h"

#include "Timer.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class AnimButton;
class ApplicationBusService;
class BGView;
class ColorBox;
class DissolveTabView;
class ImageCustomButton;
class MFPMainWindow;
class MFPSFSLinkButton;
class MMButton;
class QCheckBox;
class QLabel;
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
    // The main-menu window's one-click slots without scanner buttons
    // (oBtn_38, oBtn_31 .. oBtn_36) and with them (oBtn_41 .. oBtn_48).
    static constexpr std::size_t kOneClickSlots = 7;
    static constexpr std::size_t kSFSSlots = 8;
    static constexpr std::size_t kLinkButtons = 8;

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

    // ---- The main-menu window -------------------------------------------

    QWidget* mainWindow() const;
    MFPMainWindow* mainMenuWindow() const;
    // The window steps of the start: animators, backgrounds, the buttons of
    // the current printer, texts, fitted titles and tool tips.
    void buildMainMenuWindow();
    // Names the buttons for the current printer and lays the One-Click tab out.
    void setupButtons();
    // Rebuilds the main-menu window for the current printer.
    void updateTabView();
    // Frames for `count` one-click buttons (4 to 7) without scanner buttons,
    // and for the scanner-button layout (8); other counts only clear the slots.
    void setNumOfButton(std::int32_t count);
    void setNumOfSFSButton(std::int32_t count);
    void adjustTabButtonText();
    // The largest size, stepping down 0.1 from `fontSize`, at which `text`
    // in the bold application font is narrower than `limit`.
    static float getAppropriateFontSize(const QString& text, float limit, float fontSize);
    static float getAppropriateFontSizeFromAttrString(const QString& text, const QFont& font, float limit);

    // The tab shown: 0 Scan, 1 Browse, 2 One-Click.
    std::int32_t currentTabNo() const;
    std::int32_t selectedMainMenuNo() const { return currentTabNo(); }
    void selectMainMenuTab(std::int32_t tab);
    void changeTab(AnimButton* sender);
    void helpButton();
    QWidget* helpButtonWidget() const;

    void setupLinkButtns();
    // Link button 1 to 8; nullptr for any other number.
    MFPSFSLinkButton* getLinkButtonID(std::int32_t number) const;
    void setLinkButtonSetting(std::int32_t number, std::int32_t setting);
    void resetLinkButtonSetting();
    void pushButtonTabUpdate();

    // Actions of the window's controls.
    void buttonAction(MMButton* sender);
    void immidiateScanChk(bool on);
    void clickScanStartBtnAction(bool on);
    void openMainWindowBtnAction(bool on);
    void changeModeAction();

    // The outlets, for the window's own tests.
    DissolveTabView* tabView() const;
    AnimButton* tabButton(std::int32_t tab) const;
    QLabel* tabButtonTitle(std::int32_t tab) const;
    // The button of id `buttonId` shown on `tab`; nullptr when none is.
    MMButton* buttonWithId(std::int32_t tab, std::int32_t buttonId) const;
    const std::array<QPointer<MMButton>, kOneClickSlots>& oneClickSlots() const { return oOneClickBtns; }
    const std::array<QPointer<MMButton>, kSFSSlots>& sfsSlots() const { return oSFSBtns; }
    QCheckBox* immediateScanCheckBox(bool withScannerButtons) const;
    QCheckBox* startUpCheckBox() const;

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
    // Opens the browser in a view mode; false when the mode was refused.
    bool showBrowser(std::int32_t viewMode);
    // The button type of the first link button of `linkType`; -1 for none.
    std::int32_t linkButtonType(std::int32_t linkType) const;
    // Connects what the areas below ask of the windows above them, and
    // undoes it.
    void connectRequests();
    void connectWindowRequests();
    void connectPictureRequests();
    void connectSettingsRequests();
    void connectEditorRequests();
    void disconnectRequests();

    // The interface file's objects: the window, its tab view and pages, the
    // controls. Called once, before the core starts.
    void loadMainMenuWindow();
    void buildTabButtons();
    void applyTexts();
    void nameSlots(std::span<const QPointer<MMButton>> slots, const QVariantList& ids, bool withScannerButtons);
    void setImmediateScanCheckBox(QCheckBox* box);
    QCheckBox* makeCheckBox(QWidget* parent, const QRect& frame);

    std::unique_ptr<mfpAppDelegate> mCore;
    std::unique_ptr<mfpPicViewManage> mPicViewManage;
    ApplicationBusService* mBusService = nullptr;
    std::vector<TimerHandle> mPendingCalls;
    bool mIsNeedAnalyze = false;
    bool mLaunchFinished = false;
    bool _immediateScan = false;

    // Outlets of the main-menu window.
    std::unique_ptr<MFPMainWindow> oWindow;
    QPointer<DissolveTabView> oTabView;
    std::array<QPointer<BGView>, 4> oViews;            // oView1 .. oView4
    std::array<QPointer<QLabel>, 4> oViewTitles;       // oViewTitle_1 .. oViewTitle_4
    QPointer<AnimButton> oScanBtn;
    QPointer<AnimButton> oBrowseBtn;
    QPointer<AnimButton> oOneClickBtn;
    QPointer<QLabel> oScanBtnTitle;
    QPointer<QLabel> oBrowseBtnTitle;
    QPointer<QLabel> oOneClickBtnTitle;
    std::array<QPointer<MMButton>, 4> oSourceBtns;     // oBtn_16, oBtn_11, oBtn_12, oBtn_13
    QPointer<MMButton> oBtn_14;
    QPointer<MMButton> oBtn_21;
    QPointer<MMButton> oBtn_22;
    QPointer<MMButton> oBtn_23;
    QPointer<MMButton> oBtn_24;
    QPointer<MMButton> oBtn_37;
    std::array<QPointer<MMButton>, kOneClickSlots> oOneClickBtns;   // oBtn_38, oBtn_31 .. oBtn_36
    std::array<QPointer<MMButton>, kSFSSlots> oSFSBtns;             // oBtn_41 .. oBtn_48
    std::array<QPointer<MFPSFSLinkButton>, kLinkButtons> oLinkBtns; // oLinkBtn1 .. oLinkBtn8
    QPointer<ColorBox> mLinkPanel;
    QPointer<QCheckBox> oStartUpOpenCB;
    QPointer<QCheckBox> oImmidiateScan;
    QPointer<QCheckBox> oImmidiateScan_SFS;
    QPointer<ImageCustomButton> oChangeModeBtn;
    QPointer<ImageCustomButton> oMainSetupBtn;
    QPointer<ImageCustomButton> oMainHelpBtn;
    RadioGroup mTabGroup;
    bool mHasSFSLayout = false;
};
