/*
 * Looks up the core controller, the model database, the preferences or the gMFPGlobal record
 * afresh at each call, and hands the window layer their answers. Because the core, the database
 * and the window delegate can each be absent, calls to them are guarded and fall back to a fixed
 * answer. The button queries build on one another: queryAvaliableForScan, printerButtonNum and
 * numMemCards feed availableMainWindowButtons, and oneClickWindowKind turns the one-click ids it
 * lists into job kinds. Launch state lives in gMFPGlobal rather than in the bridge, and two of the
 * queries clear what they read.
 */
#include "AppDelegateBridge.h"

#include "AppDelegate.h"
#include "MFPGlobalRecord.h"
#include "OneClickActionController.h"
#include "OneclickSettingController.h"
#include "SharedSlot.h"
#include "mfpAppDelegate.h"
#include "mfpApplPrefDelegate.h"
#include "mfpProgressSheetDelegate.h"

#include "ModelDescription.h"
#include "PreferenceManager.h"

#include <QVariantList>

namespace {

// constinit makes the compiler insist on constant initialisation, so the slot is ready before any
// dynamic initialiser runs.
constinit SharedSlot<AppDelegateBridge> sharedAppDelegateBridgeSlot;

// Button ids of the main-menu window.
enum ButtonId : std::int32_t {
    kPlaten = 11,
    kFilm = 12,
    kMemoryCard = 13,
    kFeeder = 15,
    kAutoScan = 16,
    kSave = 31,
    kPdf = 32,
    kMail = 33,
    kFilmOneClick = 34,
    kOcr = 35,
    kCustom = 36,
    kCopy = 41,
    kPhoto1 = 42,
    kPhoto2 = 43,
    kPrint = 44,
    kFullAuto = 45,
};

// One row ties a button id to the job it starts; oneClickAction and oneClickWindowKind search the
// same rows, so a new button needs adding only once.
struct OneClickButton {
    std::int32_t buttonId;
    OneClickKind kind;
};

// kFullAuto has no row here, which is why oneClickAction(45) returns false while
// oneClickWindowKind(45) still gives a kind.
constexpr OneClickButton kOneClickButtons[] = {
    {kSave, OneClickKind::Save},   {kPdf, OneClickKind::Pdf},       {kMail, OneClickKind::Mail},
    {kFilmOneClick, OneClickKind::Film}, {kOcr, OneClickKind::Ocr}, {kCustom, OneClickKind::Custom},
    {kCopy, OneClickKind::Copy},   {kPhoto1, OneClickKind::Photo1}, {kPhoto2, OneClickKind::Photo2},
    {kPrint, OneClickKind::Print},
};

// A layout code as printerButtonNum returns it, not a count of buttons. Any other code is taken to
// mean a printer with scanner buttons.
constexpr std::int32_t kNoScannerButtons = 2;

mfpAppDelegate* core()
{
    return mfpAppDelegate::sharedDelegate();
}

ModelDescription* database()
{
    return gMFPGlobal.modelDescription;
}

} // namespace

AppDelegateBridge& AppDelegateBridge::sharedAppDelegateBridge()
{
    return sharedAppDelegateBridgeSlot.get();
}

void AppDelegateBridge::setSharedForTest(std::unique_ptr<AppDelegateBridge> bridge)
{
    sharedAppDelegateBridgeSlot.set(std::move(bridge));
}

AppDelegateBridge::AppDelegateBridge() = default;

AppDelegateBridge::~AppDelegateBridge() = default;

bool AppDelegateBridge::returnMain()
{
    // The short circuit gives false without a core, the same answer as a core that declined.
    return core() && core()->mReturnMain();
}

bool AppDelegateBridge::applicationDidFinishLaunching()
{
    return core() && core()->applicationDidFinishLaunching();
}

bool AppDelegateBridge::applicationShouldTerminateAfterLastWindowClosed()
{
    // Without a core nothing can object to closing, so the answer is true; false here would keep
    // the application running after its last window has gone.
    return !core() || core()->applicationShouldTerminateAfterLastWindowClosed();
}

bool AppDelegateBridge::applicationShouldTerminate()
{
    return !core() || core()->applicationShouldTerminate();
}

void AppDelegateBridge::applicationWillTerminate()
{
    if (core())
        core()->applicationWillTerminate();
}

void AppDelegateBridge::applicationDidBecomeActive()
{
    if (core())
        core()->applicationDidBecomeActive();
}

void AppDelegateBridge::helpAction()
{
    if (core())
        core()->mOpenGuidance();
}

void AppDelegateBridge::preferenceAction()
{
    if (core())
        core()->mApplPrefDlog();
}

QWidget* AppDelegateBridge::helpButton() const
{
    return _appDelegate ? _appDelegate->helpButtonWidget() : nullptr;
}

bool AppDelegateBridge::mCheckMainWinFrameInScreen(const QRect& frame) const
{
    return core() && core()->mCheckMainWinFrameInScreen(frame);
}

QRect AppDelegateBridge::mAdjustMainWinFrameInScreen(const QRect& frame, bool sizeCheck) const
{
    // Without a core the frame comes back unchanged, so a caller can use the result in either
    // case.
    return core() ? core()->mAdjustMainWinFrameInScreen(frame, sizeCheck) : frame;
}

QVariantMap AppDelegateBridge::availableMainWindowButtons() const
{
    // The order of these tests is the order of the source slots on the Scan page: auto, platen,
    // feeder or film, memory card. At most four ids result, because feeder and film exclude each
    // other.
    QVariantList sources;
    if (queryAvaliableForScan(3))
        sources.append(kAutoScan);
    if (queryAvaliableForScan(0))
        sources.append(kPlaten);
    if (queryAvaliableForScan(1))
        sources.append(kFeeder);
    else if (queryAvaliableForScan(2))
        sources.append(kFilm);
    if (numMemCards() >= 1)
        sources.append(kMemoryCard);

    QVariantMap buttons;
    buttons.insert(QLatin1String(kReadTabButtonsKey), sources);
    QVariantList oneClick;
    // Without scanner buttons the list has six ids, or seven when film is among the sources; these
    // counts select the window's slot layout. As a feeder displaces film above, a printer with a
    // feeder gets six.
    if (printerButtonNum() == kNoScannerButtons) {
        oneClick = {kFullAuto, kSave, kPdf, kMail};
        if (sources.contains(kFilm))
            oneClick.append(kFilmOneClick);
        oneClick << kOcr << kCustom;
    } else {
        // Eight ids in slot order, the upper row of four first. The kIsSFSKey entry is inserted
        // only in this branch, so its absence tells the window to use the plain page.
        oneClick = {kFullAuto, kSave, kCopy, kPrint, kMail, kOcr, kPhoto1, kPdf};
        buttons.insert(QLatin1String(kIsSFSKey), 1);
    }
    buttons.insert(QLatin1String(kOneClickTabButtonsKey), oneClick);
    return buttons;
}

bool AppDelegateBridge::oneClickAction(std::int32_t buttonId)
{
    for (const OneClickButton& button : kOneClickButtons) {
        if (button.buttonId == buttonId)
            return OneClickActionController::oneClickAction(button.kind);
    }
    return false;
}

bool AppDelegateBridge::openOneClickWindow(std::int32_t buttonId)
{
    OneclickSettingController& controller = OneclickSettingController::sharedOneClickController();
    // The dialog must be set up for this button before its scan can be pressed. Once it is open
    // the method returns true, whatever comes of the scan.
    if (!controller.initDialog(buttonId))
        return false;
    if (gMFPGlobal.immediateScan || (_appDelegate && _appDelegate->getOpenOneclickDialog()))
        controller.scanButton(false);
    return true;
}

std::optional<OneClickKind> AppDelegateBridge::oneClickWindowKind(std::int32_t buttonId)
{
    if (buttonId == kFullAuto)
        return OneClickKind::FullAuto;
    for (const OneClickButton& button : kOneClickButtons) {
        if (button.buttonId == buttonId)
            return button.kind;
    }
    return std::nullopt;
}

void AppDelegateBridge::updateMainWindowTabView()
{
    if (_appDelegate)
        _appDelegate->updateTabView();
}

std::int32_t AppDelegateBridge::currentMainMenuNo() const
{
    return _appDelegate ? _appDelegate->selectedMainMenuNo() : 0;
}

std::int32_t AppDelegateBridge::savedMainMenuNo() const
{
    GeneralPref pref;
    preferenceManager().getPref(&pref);
    return pref.mainMenuNo;
}

void AppDelegateBridge::setMainMenuNoToPref()
{
    // The whole record is read first and only the tab number replaced, since setPref writes a
    // complete GeneralPref and would otherwise store default values over the other settings.
    GeneralPref pref;
    preferenceManager().getPref(&pref);
    pref.mainMenuNo = currentMainMenuNo();
    preferenceManager().setPref(pref);
}

QList<std::int32_t> AppDelegateBridge::savedLinkSetting() const
{
    QList<std::int32_t> links;
    const auto info = core() ? core()->mGetLinkButtonInfoByPrinterName(gMFPGlobal.printerName) : std::nullopt;
    if (!info)
        return links;
    // The position in the list carries the meaning: entry 0 is the copy task, entry 3 the PDF
    // task. Reordering the keys would attach the stored links to the wrong tasks.
    for (const char* key : {"linkButtonCopy", "linkButtonMail", "linkButtonPhoto", "linkButtonPdf"})
        links.append(info->value(QLatin1String(key)).toInt());
    return links;
}

bool AppDelegateBridge::isNetworkAvailable() const
{
    return database() && database()->isNetworkDriveAvailable();
}

bool AppDelegateBridge::queryAvaliableForScan(std::int32_t scanType) const
{
    return database() && database()->queryAvaliableForScan(scanType);
}

bool AppDelegateBridge::isSFSPrinter() const
{
    return printerButtonNum() != kNoScannerButtons;
}

std::int32_t AppDelegateBridge::printerButtonNum() const
{
    return database() ? database()->isSFS() : kNoScannerButtons;
}

std::int32_t AppDelegateBridge::numMemCards() const
{
    return gMFPGlobal.numMemCards;
}

PreferenceManager& AppDelegateBridge::preferenceManager() const
{
    return PreferenceManager::sharedManager();
}

bool AppDelegateBridge::mDidLaunchByPushScanModule()
{
    // Switching the mode to Normal makes the answer true for one call only; a caller that needs it
    // again must keep the result.
    if (gMFPGlobal.launchMode != LaunchMode::HandOver)
        return false;
    gMFPGlobal.launchMode = LaunchMode::Normal;
    return true;
}

std::int32_t AppDelegateBridge::getHideWindowOption()
{
    // The bits are copied out before the reset, which would otherwise discard them.
    const std::int32_t bits = gMFPGlobal.notShowOption.value_or(0);
    gMFPGlobal.notShowOption.reset();
    return bits;
}

QString AppDelegateBridge::getLaunchModeOption() const
{
    return gMFPGlobal.viewModeOption;
}

bool AppDelegateBridge::isOpenMainWindow() const
{
    return gMFPGlobal.openMainWindow;
}

void AppDelegateBridge::setOpenMainWindow(bool open)
{
    gMFPGlobal.openMainWindow = open;
}

bool AppDelegateBridge::isImmidiateScan() const
{
    return gMFPGlobal.immediateScan;
}

void AppDelegateBridge::setImmidiateScan(bool immediate)
{
    gMFPGlobal.immediateScan = immediate;
}

void AppDelegateBridge::setMFPMode()
{
    gMFPGlobal.simpleMode = false;
}

std::int32_t AppDelegateBridge::pushScanSFSButtonTaskEvent() const
{
    return gMFPGlobal.buttonTaskEvent;
}

void AppDelegateBridge::setSFSButtonTaskEvent(std::int32_t event)
{
    gMFPGlobal.buttonTaskEvent = event;
}

void AppDelegateBridge::resetSFSButtonTaskEvent()
{
    gMFPGlobal.buttonTaskEvent = 0;
}

mfpCloseviewDelegate* AppDelegateBridge::closeviewDelegate() const
{
    return gMFPGlobal.closeviewDelegate;
}

mfpApplPrefDelegate* AppDelegateBridge::applPrefDelegate() const
{
    return mfpApplPrefDelegate::registered();
}

mfpProgressSheetDelegate* AppDelegateBridge::progressSheetDelegate() const
{
    return mfpProgressSheetDelegate::registered();
}
