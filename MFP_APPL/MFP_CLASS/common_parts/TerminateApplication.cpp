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
    if (!CoreAccess::current().shouldTerminateApplication())
        return;
    // Queued: before the loop runs, quit() would do nothing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void setTerminateApplicationForTest(std::function<void()> action)
{
    testAction() = std::move(action);
}
