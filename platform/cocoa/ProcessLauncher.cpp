#include "ProcessLauncher.h"

#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcLauncher, "tessaro.launcher")

namespace {
std::unique_ptr<ProcessLauncher>& sharedSlot()
{
    static std::unique_ptr<ProcessLauncher> launcher;
    return launcher;
}
} // namespace

ProcessLauncher::~ProcessLauncher() = default;

ProcessLauncher& ProcessLauncher::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<DetachedProcessLauncher>();
    return *slot;
}

void ProcessLauncher::setSharedForTest(std::unique_ptr<ProcessLauncher> launcher)
{
    sharedSlot() = std::move(launcher);
}

bool DetachedProcessLauncher::startDetached(const QString& program, const QStringList& arguments, qint64* pid)
{
    const bool started = QProcess::startDetached(program, arguments, QString(), pid);
    if (!started)
        qCWarning(lcLauncher) << "cannot start" << program;
    return started;
}
