#pragma once

// What runs the application once the event loop exists: the finish-launching
// step after QApplication is made, the should-terminate question and the
// terminate step, which does all the quit work before exec() returns. The
// core implements it (the application delegate) and registers the running
// one, so every area may ask the application to end. Main thread only.

#include <functional>
#include <memory>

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

// The running lifecycle (set by the program's entry while the loop runs).
void setRunningLifecycle(ApplicationLifecycle* lifecycle);

// The application object's terminate: the running lifecycle's
// should-terminate step decides; when it agrees, the event loop ends as soon
// as it runs (also when asked before it started) and the terminate step runs.
void terminateApplication();
// Tests see the requests instead; an empty action restores the real one.
void setTerminateApplicationForTest(std::function<void()> action);
