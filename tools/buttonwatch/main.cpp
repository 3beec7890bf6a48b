// tessaro-buttons: watches the scanner buttons of the known devices every
// 0.5 s and starts Tessaro on a press, as the device's software would.

#include "ButtonWatch.h"

#include "Bundle.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "Timer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString runtime = PlatformPaths::runtimeDir();
    if (runtime.isEmpty() || !PlatformPaths::ensurePrivateDir(runtime)) {
        qWarning("tessaro-buttons: no private runtime folder");
        return 1;
    }
    // One watcher per user: a second one would start every scan twice.
    FileOps::FileLock lock(runtime + QStringLiteral("/buttons.lock"), FileOps::FileLock::Wait::DontBlock);
    if (!lock.isLocked())
        return 0;
    const Bundle& bundle = Bundle::mainBundle();
    const QList<WatchedDevice> devices = watchedDevices(bundle.sharedSupportPath() + QStringLiteral("/Database"));
    if (devices.isEmpty()) {
        qWarning("tessaro-buttons: no device with buttons");
        return 1;
    }
    ButtonWatcher watcher(devices, bundle.executablePath(), readSaneSensors);
    const TimerHandle timer = Timer::scheduled(500, true, [&watcher] { watcher.poll(); });
    return application.exec();
}
