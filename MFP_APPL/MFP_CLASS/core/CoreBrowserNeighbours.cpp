#include "CoreBrowserNeighbours.h"

#include "AppDelegateBridge.h"
#include "MFPMainWindow.h"
#include "mfpAppDelegate.h"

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
    window->show();
    window->raise();
    window->activateWindow();
}

bool CoreBrowserNeighbours::mainMenuShown()
{
    MFPMainWindow* window = MFPMainWindow::currentMainWindow();
    return window && (window->isVisible() || window->isMinimized());
}

bool CoreBrowserNeighbours::applicationCanQuit()
{
    mfpAppDelegate* core = mfpAppDelegate::sharedDelegate();
    return !core || core->mApplCanQuit();
}
