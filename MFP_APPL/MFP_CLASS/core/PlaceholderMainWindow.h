#pragma once

// The main-menu window until the real one exists: a plain window titled
// with the application's (and, once known, the printer's) name, with the
// main menu's three menus and a Quit item. It remembers whether the user
// closed it. Main thread only.

#include "AppDelegateBridge.h"

#include <QMainWindow>

class PlaceholderMainWindow final : public QMainWindow {
public:
    PlaceholderMainWindow();

    MainMenuItems menuItems() const { return items; }
    // True once the user closed the window.
    bool isUserClose() const { return userClose; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainMenuItems items;
    bool userClose = false;
};
