/*
 * Forwards the browser's requests to the delegate bridge, the core controller and the current
 * main-menu window. The controller and the window are looked up on each call and may be absent;
 * the call then does nothing or gives a fixed answer.
 */
#include "CoreBrowserNeighbours.h"

#include "AppDelegateBridge.h"
#include "MFPMainWindow.h"
#include "mfpAppDelegate.h"

#include <QAction>
#include <QMenuBar>

CoreBrowserNeighbours& CoreBrowserNeighbours::sharedNeighbours()
{
    static CoreBrowserNeighbours neighbours;
    return neighbours;
}

bool CoreBrowserNeighbours::returnMain()
{
    return AppDelegateBridge::sharedAppDelegateBridge().returnMain();
}

bool CoreBrowserNeighbours::changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode)
{
    mfpAppDelegate* core = mfpAppDelegate::sharedDelegate();
    return core && core->mChangeMediaMode(mediaMode, adfMode);
}

void CoreBrowserNeighbours::bringMainMenuToFront()
{
    MFPMainWindow* window = MFPMainWindow::currentMainWindow();
    if (!window)
        return;
    // A hidden window cannot be raised or activated, so it is shown first.
    window->show();
    window->raise();
    window->activateWindow();
}

bool CoreBrowserNeighbours::mainMenuShown()
{
    MFPMainWindow* window = MFPMainWindow::currentMainWindow();
    // A minimized window counts as shown; no window at all counts as not shown.
    return window && (window->isVisible() || window->isMinimized());
}

bool CoreBrowserNeighbours::applicationCanQuit()
{
    mfpAppDelegate* core = mfpAppDelegate::sharedDelegate();
    // With no controller there is nothing to object, so the answer is yes.
    return !core || core->mApplCanQuit();
}

void CoreBrowserNeighbours::vexlorUIAction(QObject*)
{
    if (mfpAppDelegate* core = mfpAppDelegate::sharedDelegate())
        core->mLanchVexlor();
}

void CoreBrowserNeighbours::setMainMenuItemsEnabled(bool enabled)
{
    QMenuBar* menu = AppDelegateBridge::sharedAppDelegateBridge().mainMenuItems().mainMenu;
    if (!menu)
        return;
    // Only the menu bar's own entries are switched; the actions inside their menus keep their own
    // enabled state.
    for (QAction* item : menu->actions())
        item->setEnabled(enabled);
}

void CoreBrowserNeighbours::openGuidance()
{
    AppDelegateBridge::sharedAppDelegateBridge().helpAction();
}

void CoreBrowserNeighbours::openPreferences()
{
    AppDelegateBridge::sharedAppDelegateBridge().preferenceAction();
}
