#include "ProcessLauncher.h"

#include "SharedSlot.h"

#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcLauncher, "tessaro.launcher")

namespace {
constinit SharedSlot<ProcessLauncher> sharedSlot;
} // namespace

ProcessLauncher::~ProcessLauncher() = default;

ProcessLauncher& ProcessLauncher::shared()
{
    return sharedSlot.get<DetachedProcessLauncher>();
}

void ProcessLauncher::setSharedForTest(std::unique_ptr<ProcessLauncher> launcher)
{
    sharedSlot.set(std::move(launcher));
}

bool DetachedProcessLauncher::startDetached(const QString& program, const QStringList& arguments, qint64* pid)
{
    const bool started = QProcess::startDetached(program, arguments, QString(), pid);
    if (!started)
        qCWarning(lcLauncher) << "cannot start" << program;
    return started;
}
