#pragma once

// The application object's terminate, callable from every area: the running
// application's should-terminate step decides (asked through CoreAccess);
// when it agrees, the event loop ends as soon as it runs (also when asked
// before it started) and the terminate step runs. Main thread only.

#include <functional>

void terminateApplication();
// Tests see the requests instead; an empty action restores the real one.
void setTerminateApplicationForTest(std::function<void()> action);
