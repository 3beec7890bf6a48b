/*
 * Checks which fields of MFPGlobalRecord survive between runs and how they are taken back. The
 * tests borrow two existing folders from the TempHome fixture, root() and pictures(), put them
 * into a record, and pass the map from persistentFields() to applyPersistentFields(), once by way
 * of property list XML.
 */
#include "MFPGlobalRecord.h"

#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class GlobalRecordTest : public TempHome { };

TEST_F(GlobalRecordTest, PersistentFieldsHoldFoldersOnly)
{
    MFPGlobalRecord record;
    record.autoSaveDir = DirInfo::forFolder(pictures());
    record.scanTempDir = DirInfo::forFolder(root());
    record.lastSaveDirs[0] = pictures();
    // This field and the three after it belong to the running session; the exact key list below
    // fails if one of them is stored.
    record.scannerName = QStringLiteral("tessaro:mfp-a4");
    record.launchMode = LaunchMode::PushScan;
    record.processSerialNumber = 1234;
    record.pushScanSettingsURL = QUrl::fromLocalFile(QStringLiteral("/run/TSPS.plist"));

    const QVariantMap fields = record.persistentFields();
    // QVariantMap sorts its keys, so the expected order is alphabetical. Folders left unset, such
    // as todaySaveDir, give no key.
    EXPECT_EQ(fields.keys(),
        (QStringList { QStringLiteral("autoSaveDir"), QStringLiteral("lastSaveDirs"), QStringLiteral("scanTempDir") }));
    EXPECT_EQ(fields.value(QStringLiteral("autoSaveDir")).toString(), pictures());
    EXPECT_EQ(fields.value(QStringLiteral("lastSaveDirs")).toList().size(), 9);
}

TEST_F(GlobalRecordTest, StoredFieldsComeBackThroughAPropertyList)
{
    const QString gone = root() + QStringLiteral("/gone");
    MFPGlobalRecord stored;
    stored.autoSaveDir = DirInfo::forFolder(pictures());
    stored.todaySaveDir = DirInfo::forFolder(gone);
    // The last of the nine slots: it returns at index 8 only if the eight empty entries before it
    // survive the XML.
    stored.lastSaveDirs[8] = pictures();
    const auto xml = PropertyList::toXml(stored.persistentFields());
    ASSERT_TRUE(xml.has_value());
    const auto read = PropertyList::fromXml(*xml);
    ASSERT_TRUE(read.has_value());

    MFPGlobalRecord record;
    record.launchMode = LaunchMode::HandOver;
    record.picturesDir = DirInfo::forFolder(root()); // absent from the stored fields: kept
    record.applyPersistentFields(read->toMap());
    EXPECT_TRUE(record.autoSaveDir.ok);
    EXPECT_EQ(record.autoSaveDir.pathNSStr, pictures());
    EXPECT_EQ(record.autoSaveDir.url, QUrl::fromLocalFile(pictures()));
    EXPECT_FALSE(record.todaySaveDir.ok); // stored, but no longer there
    EXPECT_EQ(record.todaySaveDir.pathNSStr, gone);
    EXPECT_EQ(record.picturesDir.pathNSStr, root());
    EXPECT_EQ(record.lastSaveDirs[8], pictures());
    EXPECT_TRUE(record.lastSaveDirs[0].isEmpty());
    EXPECT_EQ(record.launchMode, LaunchMode::HandOver);
}

TEST_F(GlobalRecordTest, DamagedStoredValuesLeaveNoFolder)
{
    MFPGlobalRecord record;
    record.scanTempDir = DirInfo::forFolder(root());
    record.sendTempDir = DirInfo::forFolder(root());
    record.lastSaveDirs[1] = root();
    // The two bad folder values replace the valid folders with empty ones, whereas a value that is
    // no list leaves lastSaveDirs as it was.
    record.applyPersistentFields({ { QStringLiteral("scanTempDir"), QStringLiteral("relative/path") },
        { QStringLiteral("sendTempDir"), 17 }, { QStringLiteral("lastSaveDirs"), QStringLiteral("not a list") } });
    EXPECT_FALSE(record.scanTempDir.ok);
    EXPECT_TRUE(record.scanTempDir.pathNSStr.isEmpty());
    EXPECT_TRUE(record.sendTempDir.pathNSStr.isEmpty());
    EXPECT_EQ(record.lastSaveDirs[1], root());
}

} // namespace
