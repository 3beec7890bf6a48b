// The main window's stored position and screen checks, switching the main
// menu during long work, and the electronic manual.

#include "mfpAppDelegate.h"

#include "AppDelegateBridge.h"
#include "BrowserController.h"
#include "CoreLog_p.h"
#include "MFPMainWindow.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "TitleArea.h"
#include "WindowGeometry.h"
#include "mfpAlert.h"

#include "ModelDescription.h"
#include "PropertyList.h"
#include "Startwick.h"
#include "Timer.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

namespace {

constexpr qint64 kMenuEnableDelayMs = 500;
// mLaunchQrvWithManual's answers when there is no manual and when the
// viewer did not start.
constexpr int kNoManual = -43;
constexpr int kViewerDidNotStart = -1;

// The full area of the primary screen, panels included. Stored positions are converted against
// this rectangle, while the on-screen checks use the available area below. Without a primary
// screen both give a null rectangle.
QRect mainScreenFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect mainScreenVisibleFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

// The order of the tests is the precedence: the auto-save caution wins over an active browser
// window, that over a visible simplified window, and the main menu number counts last. With the
// browser active in view mode 3 the answer is TESSAROX_PAGE10, even if the simplified window is
// visible too. A menu number outside 0 to 2 gives an empty key, which mOpenGuidance turns into an
// empty anchor.
QString helpPageKey(const HelpScreen& screen)
{
    if (screen.fromAutoSaveCaution)
        return QStringLiteral("VX_PAGE4");
    if (screen.browserIsKey) {
        switch (screen.browserViewMode) {
        case 0: return QStringLiteral("TESSAROX_PAGE4");
        case 1: return QStringLiteral("TESSAROX_PAGE5");
        case 2: return QStringLiteral("TESSAROX_PAGE6");
        case 3: return QStringLiteral("TESSAROX_PAGE10");
        case 4: return QStringLiteral("TESSAROX_PAGE7");
        // This default makes the switch return for any view mode, so an active browser window
        // never falls through to the tests below.
        default: return QStringLiteral("TESSAROX_PAGE8");
        }
    }
    if (screen.simplifiedWindowVisible)
        return QStringLiteral("TESSAROX_PAGE9");
    switch (screen.mainMenuNo) {
    case 0: return QStringLiteral("TESSAROX_PAGE1");
    case 1: return QStringLiteral("TESSAROX_PAGE2");
    case 2: return QStringLiteral("TESSAROX_PAGE3");
    default: return QString();
    }
}

WinPos mfpAppDelegate::mGetWinPosAsScreenRelativeRect()
{
    const QWidget* window = AppDelegateBridge::sharedAppDelegateBridge().mainWindow();
    // The whole frame, title bar included: the start moves the frame back
    // to this place, so the inner rectangle would sink by the title bar.
    const QRect frame = window ? window->frameGeometry() : QRect(0, 0, 0, 0);
    return WindowGeometry::storedFromFrame(frame, mainScreenFrame());
}

QRect mfpAppDelegate::mConvertWinPosRect2AsScreenRelativeNSRect(const WinPos& stored)
{
    return WindowGeometry::frameFromStored(stored, mainScreenFrame());
}

// Only bottom and right are filled, with the height and width of the window without its frame; the
// other fields keep what WinPos starts with. The fields hold 16 bits, so a side of up to 32767
// passes unchanged. Without a main window the size is 0 by 0.
QRect mfpAppDelegate::mGetDefaultAdvanceWinPos()
{
    const QWidget* window = AppDelegateBridge::sharedAppDelegateBridge().mainWindow();
    const QSize size = window ? window->size() : QSize(0, 0);
    WinPos stored;
    stored.bottom = static_cast<std::int16_t>(size.height());
    stored.right = static_cast<std::int16_t>(size.width());
    return mConvertWinPosRect2AsScreenRelativeNSRect(stored);
}

bool mfpAppDelegate::mCheckMainWinFrameInScreen(const QRect& frame)
{
    return WindowGeometry::frameInScreen(frame, mainScreenVisibleFrame());
}

QRect mfpAppDelegate::mAdjustMainWinFrameInScreen(const QRect& frame, bool sizeCheck)
{
    return WindowGeometry::adjustFrameInScreen(frame, mainScreenVisibleFrame(), sizeCheck);
}

// The help check runs after the menu switch so that the help items end up following whether a
// manual is found, whatever the switch did to them. It also runs when enable is false.
void mfpAppDelegate::mSetMainMenuEnableAtLater(bool enable)
{
    mMenuEnableLater = Timer::singleShot(kMenuEnableDelayMs, this, [this, enable] {
        mSetMainMenuEnable(enable);
        mCheckScanGuidance();
    });
}

void mfpAppDelegate::mSetMenuEnable(QMenu* menu, bool enable)
{
    if (!menu)
        return;
    // A listed menu is switched off as a whole and mValidateMenu skips it. It must therefore leave
    // the list before validation can enable anything, and removing it first also keeps a menu that
    // is switched off twice from being listed twice.
    mMenusWithoutAutoEnable.removeAll(menu);
    if (enable) {
        mValidateMenu(menu);
        return;
    }
    mMenusWithoutAutoEnable.append(menu);
    for (QAction* action : menu->actions())
        action->setEnabled(false);
}

// Only items directly in the help menu follow mHelpEnabled; other items are valid at all times.
// The const_cast merely matches the pointer type of the action list, and the item is not changed.
bool mfpAppDelegate::mValidateMenuItem(const QAction* item) const
{
    if (mMainMenuItemHelp && mMainMenuItemHelp->actions().contains(const_cast<QAction*>(item)))
        return mHelpEnabled;
    return true;
}

void mfpAppDelegate::mValidateMenu(QMenu* menu)
{
    if (!menu || mMenusWithoutAutoEnable.contains(menu))
        return;
    for (QAction* action : menu->actions())
        action->setEnabled(mValidateMenuItem(action));
}

// Only the success of the lookup matters here; the path and book are dropped, and mOpenGuidance
// asks for them again. Without a model description help is switched off.
bool mfpAppDelegate::mCheckScanGuidance()
{
    QUrl helpFile;
    QString book;
    const bool available = mModelDescription && mModelDescription->getHelpFilePath(&helpFile, &book);
    mSetHelpStuffEnabled(available);
    return available;
}

void mfpAppDelegate::mSetHelpStuffEnabled(bool enable)
{
    // The flag has to be set before the menu is switched, because enabling goes through
    // mValidateMenu to mValidateMenuItem, which reads it. In the other order the items would take
    // the previous state.
    mHelpEnabled = enable;
    mSetMenuEnable(mMainMenuItemHelp, enable);
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    if (QWidget* button = bridge.helpButton())
        button->setEnabled(enable);
    if (TitleArea* title = TitleArea::sharedTitleArea())
        title->helpButton()->setEnabled(enable);
    if (MFPMainWindow* simplified = MFPMainWindow::simplifiedWindow()) {
        if (QWidget* button = simplified->helpButton())
            button->setEnabled(enable);
    }
}

// Collects the state without weighing it; helpPageKey decides which part counts.
HelpScreen mfpAppDelegate::screenInFront(bool fromAutoSaveCaution)
{
    HelpScreen screen;
    screen.fromAutoSaveCaution = fromAutoSaveCaution;
    BrowserController& browser = BrowserController::sharedBrowserController();
    const QWidget* browserWindow = browser.window();
    screen.browserIsKey = browserWindow && browserWindow->isActiveWindow();
    screen.browserViewMode = browser.viewMode();
    const MFPMainWindow* simplified = MFPMainWindow::simplifiedWindow();
    screen.simplifiedWindowVisible = simplified && simplified->isVisible();
    screen.mainMenuNo = AppDelegateBridge::sharedAppDelegateBridge().currentMainMenuNo();
    return screen;
}

bool mfpAppDelegate::mOpenGuidance(bool fromAutoSaveCaution)
{
    QUrl helpFile;
    QString book;
    int result = kNoManual;
    if (mModelDescription && mCoApplLauncher && mModelDescription->getHelpFilePath(&helpFile, &book)) {
        // A file that cannot be read and one whose root is no dictionary both end as an empty map,
        // so the result stays kNoManual.
        const std::optional<QVariant> read = PropertyList::readFile(helpFile.toLocalFile());
        const QVariantMap help = read ? read->toMap() : QVariantMap();
        if (!help.isEmpty()) {
            const QVariantMap anchors = help.value(QStringLiteral("Anchors")).toMap();
            const QString key = helpPageKey(screenInFront(fromAutoSaveCaution));
            // A key without an entry gives an empty anchor, and the manual is still launched.
            const QString anchor = key.isEmpty() ? QString() : anchors.value(key).toString();
            // The manual lies beside the help file unless named by a full path.
            QString manual = help.value(QStringLiteral("HelpBook")).toString();
            // With a help file /opt/help/list.plist, a HelpBook of guide.html becomes
            // /opt/help/guide.html. An empty name is passed on as it is, since joining it would
            // yield the bare folder.
            if (!manual.isEmpty() && QFileInfo(manual).isRelative())
                manual = QFileInfo(helpFile.toLocalFile()).absolutePath() + QLatin1Char('/') + manual;
            // A missing browser is told by the callback, possibly only
            // once xdg-open has ended.
            result = mCoApplLauncher->mLaunchQrvWithManual(help.value(QStringLiteral("AppPath")).toString(), manual,
                                                           anchor, mfp_Alert_OnDesktopHelperEnd(DesktopJob::Help));
        }
    }
    if (result == 0) {
        MFPPCInfoManager::cuntUPPCInfo(QLatin1String(PCInfo::kToolHelp), 1);
        return true;
    }
    qCWarning(lcCore) << "the manual could not be opened:" << result;
    // When the viewer did not start, no alert is shown here, as telling the user is left to the
    // callback handed to the launcher.
    if (result != kViewerDidNotStart)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR10_MSG_1"), QString(), nullptr, nullptr);
    // Any failure switches the help items and buttons off; a later mCheckScanGuidance that finds
    // the manual switches them on again.
    mSetHelpStuffEnabled(false);
    return false;
}
