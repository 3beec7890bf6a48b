/*
 * Keeps the process-wide pointer to the running lifecycle; the pointer does not own it.
 */
#include "ApplicationLifecycle.h"

namespace {

ApplicationLifecycle* gRunning = nullptr;

} // namespace

ApplicationLifecycle::~ApplicationLifecycle() = default;

void setRunningLifecycle(ApplicationLifecycle* lifecycle)
{
    gRunning = lifecycle;
}

ApplicationLifecycle* runningLifecycle()
{
    return gRunning;
}
