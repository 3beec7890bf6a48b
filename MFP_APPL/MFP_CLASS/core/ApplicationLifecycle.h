#pragma once

// What runs the application once the event loop exists: the finish-launching
// step after QApplication is made and the terminate step, which does all the
// quit work before exec() returns. makeApplicationLifecycle() is the one place
// that chooses the object; until the core controller takes it over, a plain
// main window stands in. Main thread only.

#include <memory>

class ApplicationLifecycle {
public:
    virtual ~ApplicationLifecycle();

    virtual void applicationDidFinishLaunching() = 0;
    // Runs once, when the event loop is about to end (quit or SIGTERM).
    virtual void applicationWillTerminate() = 0;
};

std::unique_ptr<ApplicationLifecycle> makeApplicationLifecycle();
