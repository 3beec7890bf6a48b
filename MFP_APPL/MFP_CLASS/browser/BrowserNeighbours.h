#pragma once

// What the browser asks of the core above it: ending the current source
// panel's mode, showing the panel of a media mode, the main-menu window and
// whether the application may quit, the scan through the driver's window,
// the application menu's enabling, the manual and the preferences. The core registers its object at start;
// until then every question is answered "no" and every request does
// nothing, and tests install a recording object. Main thread only.

#include <cstdint>

class QObject;

class BrowserNeighbours {
public:
    virtual ~BrowserNeighbours();

    // The registered object, or an inert one.
    static BrowserNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(BrowserNeighbours* neighbours);

    // Ends the current source panel's mode; false when it refuses.
    virtual bool returnMain();
    // Shows the source panel of a media mode and scan type; false when refused.
    virtual bool changeMediaMode(std::int32_t mediaMode, std::int32_t adfMode);
    // Brings the current main-menu window to front.
    virtual void bringMainMenuToFront();
    // The current main-menu window is visible or minimised.
    virtual bool mainMenuShown();
    // The core lets the application quit now.
    virtual bool applicationCanQuit();
    // Scans through the scanner driver's own window; `sender` is the control
    // or controller that asked.
    virtual void vexlorUIAction(QObject* sender);
    // Enables or disables every top-level item of the application's menu.
    virtual void setMainMenuItemsEnabled(bool enabled);
    // The title bar's buttons: the manual at the screen in front, and the
    // preferences dialog.
    virtual void openGuidance();
    virtual void openPreferences();
};
