// With the disk service on the bus, its object signals (a file system added,
// mount points changed) make the removable volumes be read again, and no
// poll timer runs.

#include "Clock.h"
#include "CountingVolumes.h"
#include "VolumeMonitor.h"
#include "VolumeWatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class VolumeSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "tests of this folder run inside a session bus";
        Clock::setCurrentForTest(&clock);
        VolumeMonitor::setBackendForTest(std::make_unique<CountingVolumes>(&reads));
        ASSERT_TRUE(disks.isConnected());
        ASSERT_TRUE(disks.registerService(QStringLiteral("org.freedesktop.UDisks2")));
    }
    void TearDown() override
    {
        disks.unregisterService(QStringLiteral("org.freedesktop.UDisks2"));
        QDBusConnection::disconnectFromBus(QStringLiteral("disks"));
        VolumeMonitor::setBackendForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
    }

    void emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(disks.send(message));
    }

    // Reads the volumes until the signal's invalidation shows in the count.
    bool readAgainAfterSignal(int readsBefore)
    {
        return QTest::qWaitFor([&] {
            VolumeMonitor::removableVolumes();
            return reads > readsBefore;
        }, 120'000);
    }

    ManualClock clock;
    int reads = 0;
    QDBusConnection disks = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("disks"));
};

TEST_F(VolumeSignals, TheServicesSignalsTakeThePlaceOfPolling)
{
    VolumeWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.watchesSignals());
    VolumeMonitor::removableVolumes();
    clock.advance(10 * VolumeWatcher::kPollIntervalMs);
    VolumeMonitor::removableVolumes();
    EXPECT_EQ(reads, 1) << "no poll runs beside the signals";

    emitSignal(QStringLiteral("/org/freedesktop/UDisks2"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("InterfacesRemoved"),
        {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1"))),
            QStringList {QStringLiteral("org.freedesktop.UDisks2.Filesystem")}});
    EXPECT_TRUE(readAgainAfterSignal(reads));

    const int before = reads;
    emitSignal(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
        {QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QVariantMap(), QStringList()});
    EXPECT_TRUE(readAgainAfterSignal(before));
}

} // namespace
