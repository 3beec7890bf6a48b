#pragma once

// What runs the application once the event loop exists: the finish-launching
// step after QApplication is made, the should-terminate question and the
// terminate step, which does all the quit work before exec() returns. The
// application delegate implements it; the program's entry registers the
// running one, whose should-terminate step terminateApplication() asks
// through the core controller. Main thread only.

class ApplicationLifecycle {
public:
    virtual ~ApplicationLifecycle();

    // Runs once, before finish-launching.
    virtual void applicationWillFinishLaunching() { }
    virtual void applicationDidFinishLaunching() = 0;
    // Asked before a quit the application itself starts; false keeps it running.
    virtual bool applicationShouldTerminate() { return true; }
    // Runs once, when the event loop is about to end (quit or SIGTERM).
    virtual void applicationWillTerminate() = 0;
};

// The running lifecycle (set by the program's entry while the loop runs);
// nullptr when none runs.
void setRunningLifecycle(ApplicationLifecycle* lifecycle);
ApplicationLifecycle* runningLifecycle();
