// The button watcher turns a sensor press into the event file the
// application reads at start and starts the application; a device an
// application holds is left alone.

#include "ButtonWatch.h"
#include "TestPaths.h"

#include "Clock.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "PropertyList.h"
#include "RecordingProcessLauncher.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kShippedDatabase = tessaroSourcePath("/resources/Database");

// Gives each test a clock that moves only when told to, and an existing runtime folder for the
// event files.
class ButtonWatch : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // poll takes its time from Clock::current(), so both the event file names and the ages of
        // old files follow this clock.
        Clock::setCurrentForTest(&clock);
        ASSERT_TRUE(PlatformPaths::ensurePrivateDir(PlatformPaths::runtimeDir()));
    }

    // An event written at this time is stamped 20260302143015.
    ManualClock clock {QDateTime(QDate(2026, 3, 2), QTime(14, 30, 15))};
};

// QMap hands out its keys sorted, so the expected button names stand in alphabetical order.
TEST_F(ButtonWatch, ShippedDeviceHasAnEventBlockPerButton)
{
    const QList<WatchedDevice> devices = watchedDevices(kShippedDatabase);
    // Stops the test here on a wrong count, since first() must not be called on an empty list.
    ASSERT_EQ(devices.size(), 1) << "the network model has no buttons";
    const WatchedDevice& device = devices.first();
    EXPECT_EQ(device.saneName, QStringLiteral("tessaro:mfp-a4"));
    EXPECT_EQ(device.deviceName, QStringLiteral("Virtual MFP A4"));
    // The buttons of the virtual device (tessaro.conf).
    EXPECT_EQ(device.buttons.keys(), (QStringList {"copy", "email", "file", "pdf", "photo", "print", "scan"}));
    for (const QByteArray& block : device.buttons)
        EXPECT_EQ(block.size(), 31);
}

TEST_F(ButtonWatch, ButtonWithoutAFullBlockIsLeftOut)
{
    // "AAAA" is base64 for three bytes, so "short" fails on its size; "text" is a string and fails
    // on its type. The device itself stays in the list, with no buttons.
    writeTestFile(path("db/dev.plist"), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Device</key><dict>
<key>PLATEN</key><string>tessaro:x</string><key>DeviceName</key><string>X</string>
<key>Buttons</key><dict><key>short</key><data>AAAA</data><key>text</key><string>scan</string></dict>
</dict></dict></plist>)");
    const QList<WatchedDevice> devices = watchedDevices(path("db"));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(devices.first().buttons.isEmpty());
}

TEST_F(ButtonWatch, PressWritesAPrivateEventFileAndStartsTheProgram)
{
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    const QList<WatchedDevice> devices = watchedDevices(kShippedDatabase);
    int reads = 0;
    // Reports a press in the first round only, so the second round shows that a start needs a new
    // press.
    ButtonWatcher watcher(devices, QStringLiteral("/bundle/bin/Tessaro"), [&reads](const WatchedDevice&) {
        ++reads;
        return reads == 1 ? QStringList {QStringLiteral("scan")} : QStringList {};
    });
    watcher.poll();
    const QString event = PlatformPaths::runtimeDir() + QStringLiteral("/TSPS.20260302143015.plist");
    ASSERT_TRUE(QFileInfo::exists(event));
    // In Qt's permission flags the last two hex digits hold the group's and others' rights; with
    // mode 0600 both are zero.
    EXPECT_EQ(QFileInfo(event).permissions() & 0x0077, QFileDevice::Permissions {}) << "readable by us only";
    QByteArray data;
    ASSERT_EQ(FileOps::readFile(event, &data, 65536, FileOps::Trust::OwnedPrivate), kNoErr);
    const QVariantMap contents = PropertyList::fromXml(data)->toMap();
    EXPECT_EQ(contents.value("FileID").toString(), QStringLiteral("MorixKW_PushScan"));
    EXPECT_EQ(contents.value("DeviceName").toString(), QStringLiteral("Virtual MFP A4"));
    // The block must arrive in the event byte for byte as the database holds it.
    EXPECT_EQ(contents.value("EventData").toByteArray(), devices.first().buttons.value("scan"));
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, QStringLiteral("/bundle/bin/Tessaro"));
    // The program gets no arguments: the press reaches it through the event file alone.
    EXPECT_TRUE(launcher.launches[0].arguments.isEmpty());

    // No press, no start.
    clock.advance(500);
    // The event file of the first press is still there, half a second old, and must not cause
    // another start.
    watcher.poll();
    EXPECT_EQ(launcher.launches.size(), 1u);
}

TEST_F(ButtonWatch, DeviceInUseIsNotPolled)
{
    // The second poll below does report a press and so goes on to start the program.
    RecordingProcessLauncher::install();
    // An application scanning with the device holds its lock.
    const QString lockPath = PlatformPaths::runtimeDir() + QStringLiteral("/tessaro:mfp-a4.lock");
    // The lock's file name is built from the device's SANE name, which is also what poll passes to
    // DeviceLock::isHeld.
    FileOps::FileLock held(lockPath, FileOps::FileLock::Wait::DontBlock);
    ASSERT_TRUE(held.isLocked());
    int reads = 0;
    ButtonWatcher watcher(watchedDevices(kShippedDatabase), QStringLiteral("/bin/true"),
                          [&reads](const WatchedDevice&) { ++reads; return QStringList {QStringLiteral("scan")}; });
    watcher.poll();
    // Zero reads, not just zero starts: the lock is checked before the sensors are touched.
    EXPECT_EQ(reads, 0);
    held.release();
    // Nothing is remembered about the busy round, so the device is read again as soon as the lock
    // is gone.
    watcher.poll();
    EXPECT_EQ(reads, 1);
}

TEST_F(ButtonWatch, EventFilesNoLongerReadAreRemovedAtTheNextRound)
{
    const QString folder = PlatformPaths::runtimeDir();
    // The clock reads 14:30:15; the application reads files of the last
    // five seconds.
    const QStringList old {QStringLiteral("TSPS.20260302143004.plist"), QStringLiteral("TSPS.20260301090000.plist")};
    // The first name is exactly ten seconds old, the limit that is still kept, while 14:30:04
    // above is eleven and goes. "TSPS.later.plist" fits the name filter but holds no time, and
    // "other.plist" does not fit the filter at all.
    const QStringList kept {QStringLiteral("TSPS.20260302143005.plist"), QStringLiteral("TSPS.20260302143015.plist"),
                            QStringLiteral("TSPS.later.plist"), QStringLiteral("other.plist")};
    // The content does not matter, because a file's age is taken from its name.
    for (const QString& name : old + kept)
        writeTestFile(folder + QLatin1Char('/') + name, "x");
    // No button is pressed, so this round does nothing but clean up.
    ButtonWatcher watcher(watchedDevices(kShippedDatabase), QStringLiteral("/bin/true"),
                          [](const WatchedDevice&) { return QStringList {}; });
    watcher.poll();
    for (const QString& name : old)
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();

    // Fourteen presses leave the files of the last ten seconds.
    RecordingProcessLauncher::install();
    ButtonWatcher pressed(watchedDevices(kShippedDatabase), QStringLiteral("/bin/true"),
                          [](const WatchedDevice&) { return QStringList {QStringLiteral("scan")}; });
    // The rounds run from 14:30:17 to 14:30:43, two seconds apart, so each press gets a file name
    // of its own.
    for (int round = 0; round < 14; ++round) {
        clock.advance(2000);
        pressed.poll();
    }
    // The pattern asks for a stamp starting with 2, which leaves "TSPS.later.plist" out of the
    // count.
    const QStringList left = QDir(folder).entryList({QStringLiteral("TSPS.2*.plist")}, QDir::Files);
    // The last round removes files stamped before 14:30:33 and then writes its own, leaving
    // seconds 33, 35, 37, 39, 41 and 43. The two stamped files kept earlier have aged out by then.
    EXPECT_EQ(left.size(), 6) << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace
