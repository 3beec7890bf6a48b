#include "VolumeWatcher.h"

#include "Teardown.h"
#include "VolumeMonitor.h"

#include <QDBusConnectionInterface>

#include <utility>

namespace {

constexpr auto kService = "org.freedesktop.UDisks2";
constexpr auto kRoot = "/org/freedesktop/UDisks2";

// A plain pointer: a watcher still running when the process ends is left to
// it, never destroyed after Qt's globals.
VolumeWatcher*& shared()
{
    static VolumeWatcher* watcher = nullptr;
    return watcher;
}

} // namespace

VolumeWatcher::VolumeWatcher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , mBus(bus)
{
    const QString service = QString::fromLatin1(kService);
    if (mBus.isConnected() && mBus.interface() && mBus.interface()->isServiceRegistered(service).value()) {
        const QString root = QString::fromLatin1(kRoot);
        const QString manager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
        bool connected = mBus.connect(service, root, manager, QStringLiteral("InterfacesAdded"), this, SLOT(changed()));
        connected = mBus.connect(service, root, manager, QStringLiteral("InterfacesRemoved"), this, SLOT(changed()))
            && connected;
        // Mount points of a file system change without any object coming or going.
        connected = mBus.connect(service, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("PropertiesChanged"), this, SLOT(changed()))
            && connected;
        mWatchesSignals = connected;
    }
    if (!mWatchesSignals)
        mPoll = Timer::scheduled(kPollIntervalMs, true, this, [] { VolumeMonitor::volumesChanged(); });
    VolumeMonitor::volumesChanged();
}

VolumeWatcher::~VolumeWatcher()
{
    mPoll.cancel();
}

void VolumeWatcher::changed()
{
    VolumeMonitor::volumesChanged();
}

void VolumeWatcher::startShared()
{
    if (shared())
        return;
    shared() = new VolumeWatcher(QDBusConnection::systemBus());
    // Its bus hooks go in the teardown's bus stage at the latest.
    Teardown::add(TeardownStage::Bus, &shared(), [] { stopShared(); });
}

void VolumeWatcher::stopShared()
{
    Teardown::remove(&shared());
    delete std::exchange(shared(), nullptr);
}

bool VolumeWatcher::sharedRuns()
{
    return shared() != nullptr;
}
