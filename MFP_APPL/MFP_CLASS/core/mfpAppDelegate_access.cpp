/*
 * Requests are handed on to whatever holds the state: the shared bridge for menus, button lists,
 * help and preferences, the current main-menu window for visibility, the one-click controller for
 * a running job, the running life cycle for quitting, and this object's own methods for media mode
 * and the driver-window scan. Nothing is cached, so an answer holds only for the moment of the
 * call. A missing main-menu window, menu bar or life cycle is an expected state, not an error.
 */
#include "mfpAppDelegate.h"

#include "AppDelegateBridge.h"
#include "ApplicationLifecycle.h"
#include "MFPMainWindow.h"
#include "OneClickActionController.h"

#include <QAction>
#include <QMenuBar>

// What the browser and the widget kit ask of the core through CoreAccess.

bool mfpAppDelegate::returnMain()
{
    return AppDelegateBridge::sharedAppDelegateBridge().returnMain();
}

bool mfpAppDelegate::changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode)
{
    return mChangeMediaMode(mediaMode, adfMode);
}

void mfpAppDelegate::bringMainMenuToFront()
{
    MFPMainWindow* window = MFPMainWindow::currentMainWindow();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

bool mfpAppDelegate::mainMenuShown()
{
    MFPMainWindow* window = MFPMainWindow::currentMainWindow();
    // A minimised window counts as shown, because the user can still bring it back.
    return window && (window->isVisible() || window->isMinimized());
}

void mfpAppDelegate::vexlorUIAction(QObject*)
{
    mLanchVexlor();
}

void mfpAppDelegate::setMainMenuItemsEnabled(bool enabled)
{
    QMenuBar* menu = AppDelegateBridge::sharedAppDelegateBridge().mainMenuItems().mainMenu;
    if (!menu)
        return;
    // Switches only the bar's top-level entries; the items inside each menu keep their own state.
    for (QAction* item : menu->actions())
        item->setEnabled(enabled);
}

void mfpAppDelegate::openGuidance()
{
    AppDelegateBridge::sharedAppDelegateBridge().helpAction();
}

void mfpAppDelegate::openPreferences()
{
    AppDelegateBridge::sharedAppDelegateBridge().preferenceAction();
}

std::int32_t mfpAppDelegate::numOnclickMenuButtons()
{
    const QVariantMap buttons = AppDelegateBridge::sharedAppDelegateBridge().availableMainWindowButtons();
    // A missing key gives an empty list and so 0.
    return static_cast<std::int32_t>(buttons.value(QLatin1String(kOneClickTabButtonsKey)).toList().size());
}

bool mfpAppDelegate::isOneClickJobRunning()
{
    return OneClickActionController::sharedOneClickActionController() != nullptr;
}

QList<std::int32_t> mfpAppDelegate::scanSourceIds()
{
    const QVariantMap buttons = AppDelegateBridge::sharedAppDelegateBridge().availableMainWindowButtons();
    QList<std::int32_t> ids;
    for (const QVariant& id : buttons.value(QLatin1String(kReadTabButtonsKey)).toList())
        ids.append(id.toInt());
    return ids;
}

bool mfpAppDelegate::shouldTerminateApplication()
{
    ApplicationLifecycle* running = runningLifecycle();
    return !running || running->applicationShouldTerminate();
}
