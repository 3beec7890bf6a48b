#pragma once

// The stand-in application until the core controller exists: one main window
// titled with the application's name. At quit it does the two quit steps that
// need nothing else: it clears this instance's process-information entry and
// hands the usage counts over.

#include "ApplicationLifecycle.h"

#include <QMainWindow>

class PlaceholderMainWindow final : public ApplicationLifecycle {
public:
    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    QMainWindow window;
};
