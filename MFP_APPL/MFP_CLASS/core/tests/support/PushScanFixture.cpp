/*
 * Prepares the two places a push scan is read from: device files in the bundle's Database folder
 * and event files in the runtime folder's Tessaro folder. The writers turn maps into property
 * lists; a test usually passes plainPushScanBlock through eventContents to writeEvent. Event names
 * come from the manual clock, so a file's age is exact and independent of real time.
 */
#include "PushScanFixture.h"
#include "TestPaths.h"

#include "ExPushScanSetting.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"

#include "Bundle.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>

void PushScanFixture::SetUp()
{
    TempHome::SetUp();
    Clock::setCurrentForTest(&clock);
    QDir().mkpath(bundle() + QStringLiteral("/share/Tessaro/Database"));
    Bundle::setMainBundlePathForTest(bundle());
    QDir().mkpath(runtime() + QStringLiteral("/Tessaro"));
    // Owner-only access, set explicitly so that the process's umask does not decide it.
    QFile::setPermissions(runtime() + QStringLiteral("/Tessaro"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gMFPGlobal = MFPGlobalRecord {};
}

void PushScanFixture::TearDown()
{
    gMFPGlobal = MFPGlobalRecord {};
    // Shared objects outlive the fixture; dropping them keeps one test's devices and settings out
    // of the next.
    ExPushScanSetting::setSharedForTest(nullptr);
    MFPPCInfoManager::setSharedForTest(nullptr);
    Bundle::setMainBundlePathForTest(tessaroBundlePath(""));
    TempHome::TearDown();
}

void PushScanFixture::writeDevice(const QString& fileName, const QVariantMap& device)
{
    const auto xml = PropertyList::toXml(QVariantMap { { QStringLiteral("Device"), device } });
    ASSERT_TRUE(xml.has_value());
    writeTestFile(bundle() + QStringLiteral("/share/Tessaro/Database/") + fileName, *xml);
}

void PushScanFixture::writeStandardDevice()
{
    writeDevice(QStringLiteral("mfp-a4.plist"),
        { { QStringLiteral("PLATEN"), QStringLiteral("tessaro:mfp-a4") },
            { QStringLiteral("DeviceName"), QStringLiteral("Virtual MFP A4") } });
}

QString PushScanFixture::writeEvent(int secondsAgo, const QVariantMap& contents)
{
    // At the fixture's initial time, 14:30:15 on 2 March 2026, 15 seconds ago gives
    // TSPS.20260302143000.plist. Two events of the same second get the same name.
    const QString stamp = clock.now().addSecs(-secondsAgo).toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString file = runtime() + QStringLiteral("/Tessaro/TSPS.") + stamp + QStringLiteral(".plist");
    const auto xml = PropertyList::toXml(contents);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure an
    // empty file is written.
    EXPECT_TRUE(xml.has_value());
    writeTestFile(file, xml.value_or(QByteArray()));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

QVariantMap PushScanFixture::eventContents(const PushScanEventData& block)
{
    // QByteArray copies the bytes, so the map does not depend on `block` afterwards.
    return { { QStringLiteral("FileID"), QStringLiteral("MorixKW_PushScan") },
        { QStringLiteral("DeviceName"), QStringLiteral("Virtual MFP A4") },
        { QStringLiteral("EventData"),
            QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())) } };
}

PushScanEventData PushScanFixture::plainPushScanBlock()
{
    PushScanEventData block {};
    block[4] = 1;
    return block;
}
