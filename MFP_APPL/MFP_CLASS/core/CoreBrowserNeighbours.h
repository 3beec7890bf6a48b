#pragma once

// The core's answer to the browser below it: ending a source panel's mode,
// showing another one and the scan through the driver's window go to the
// core controller, the main-menu window is the current one, the menu is the
// application's main menu. The application delegate registers the one object with
// BrowserNeighbours when it is made. Main thread only.

#include "BrowserNeighbours.h"

class CoreBrowserNeighbours final : public BrowserNeighbours {
public:
    static CoreBrowserNeighbours& sharedNeighbours();

    bool returnMain() override;
    bool changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode) override;
    void bringMainMenuToFront() override;
    bool mainMenuShown() override;
    bool applicationCanQuit() override;
    void vexlorUIAction(QObject* sender) override;
    void setMainMenuItemsEnabled(bool enabled) override;
    void openGuidance() override;
    void openPreferences() override;
};
