/*
 * Keeps a plain pointer to the running lifecycle, not owned, and routes quit requests. An action
 * set for tests takes the request whole; otherwise the lifecycle may refuse it, and with none
 * registered the quit is posted unasked.
 */
#include "ApplicationLifecycle.h"

#include <QCoreApplication>

namespace {

ApplicationLifecycle* gRunning = nullptr;

std::function<void()>& testAction()
{
    static std::function<void()> action;
    return action;
}

} // namespace

ApplicationLifecycle::~ApplicationLifecycle() = default;

void setRunningLifecycle(ApplicationLifecycle* lifecycle)
{
    gRunning = lifecycle;
}

void terminateApplication()
{
    if (testAction()) {
        testAction()();
        return;
    }
    if (gRunning && !gRunning->applicationShouldTerminate())
        return;
    // Queued: before the loop runs, quit() would do nothing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void setTerminateApplicationForTest(std::function<void()> action)
{
    testAction() = std::move(action);
}
