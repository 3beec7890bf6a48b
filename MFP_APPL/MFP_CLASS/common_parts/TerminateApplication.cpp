#include "TerminateApplication.h"

#include "CoreAccess.h"

#include <QCoreApplication>

namespace {

std::function<void()>& testAction()
{
    static std::function<void()> action;
    return action;
}

} // namespace

void terminateApplication()
{
    if (testAction()) {
        testAction()();
        return;
    }
    // Asking may close the last window (the question itself), which asks
    // for a quit again: that request is the one already being answered.
    static bool asking = false;
    if (asking)
        return;
    asking = true;
    const bool agreed = CoreAccess::current().shouldTerminateApplication();
    asking = false;
    if (!agreed)
        return;
    // Queued: before the loop runs, quit() would do nothing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void setTerminateApplicationForTest(std::function<void()> action)
{
    testAction() = std::move(action);
}
