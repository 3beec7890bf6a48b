#include "VolumeWatcher.h"

#include "VolumeMonitor.h"

#include <QDBusConnectionInterface>

#include <memory>

namespace {

constexpr auto kService = "org.freedesktop.UDisks2";
constexpr auto kRoot = "/org/freedesktop/UDisks2";

std::unique_ptr<VolumeWatcher>& shared()
{
    static std::unique_ptr<VolumeWatcher> watcher;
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
    if (!shared())
        shared() = std::make_unique<VolumeWatcher>(QDBusConnection::systemBus());
}

void VolumeWatcher::stopShared()
{
    shared().reset();
}
