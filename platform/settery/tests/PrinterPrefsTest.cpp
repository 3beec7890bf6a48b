#include "PreferenceManager.h"

#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// A stand-in for the core's fixed-layout record: a signature, then an object
// slot at offset 8 (the layer never looks inside).
QByteArray record(const char signature[4], char fill = 'r')
{
    QByteArray bytes(64, fill);
    std::memcpy(bytes.data(), signature, 4);
    std::memset(bytes.data() + 8, 0, 8);
    return bytes;
}

// The caller's validation hook: the record must start with 'S800'.
bool signatureS800(const StoredPrinterRecord& stored, QString* reason)
{
    if (stored.record.startsWith("S800"))
        return true;
    *reason = QStringLiteral("signature is not S800");
    return false;
}

// One printer as the file stores it.
QVariantMap entry(const QVariant& name, const QByteArray& bytes, const QVariantMap& objects = {})
{
    return {{QStringLiteral("PrinterName"), name},
            {QStringLiteral("MACAddress"), QString()},
            {QStringLiteral("Record"), bytes},
            {QStringLiteral("Objects"), objects}};
}

class PrinterPrefsTest : public TempHome {
protected:
    QString file() const { return home() + QStringLiteral("/.config/Tessaro/PrinterPrefs.plist"); }

    void writeStored(const QVariantList& printers)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        ASSERT_TRUE(PropertyList::writeFile(
            file(), QVariantMap{{QStringLiteral("FormatVersion"), qint64(1)}, {QStringLiteral("Printers"), printers}}));
    }
};

TEST_F(PrinterPrefsTest, RecordsComeBackByteForByteWithTheirObjects)
{
    StoredPrinterRecord usb{QStringLiteral("Tessaro Virtual MFP A4"), QString(), record("S800", '\xff'),
                            {{8, QStringLiteral("file:///home/u/Pictures/Tessaro")}}};
    StoredPrinterRecord network{QStringLiteral("Tessaro Network MFP (Office)"), QStringLiteral("0A1B2C3D4E01"),
                                record("S800", '\x00'), {}};
    PreferenceManager manager;
    ASSERT_TRUE(manager.writePrinterPrefs({usb, network}));

    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].printerName, usb.printerName);
    EXPECT_EQ(read[0].record, usb.record);
    EXPECT_EQ(read[0].objects, usb.objects);
    EXPECT_EQ(read[1].macAddress, QStringLiteral("0A1B2C3D4E01"));
    EXPECT_EQ(read[1].record, network.record);

    // A record whose object slot lies outside it is refused, and with it the whole write.
    StoredPrinterRecord broken = usb;
    broken.objects.insert(60, QStringLiteral("x"));
    EXPECT_FALSE(manager.writePrinterPrefs({network, broken}));
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    EXPECT_EQ(read.size(), 2) << "the stored records are untouched";
}

struct DroppedRecordCase {
    const char* name;
    QVariant entry;
};

class DroppedRecord : public PrinterPrefsTest, public ::testing::WithParamInterface<DroppedRecordCase> {};

TEST_P(DroppedRecord, IsLeftOutWholeAndTheOthersLoad)
{
    const QVariantMap good = entry(QStringLiteral("Good"), record("S800"));
    writeStored({good, GetParam().entry, good});
    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].printerName, QStringLiteral("Good"));
    EXPECT_EQ(read[1].printerName, QStringLiteral("Good"));
}

INSTANTIATE_TEST_SUITE_P(
    Settery, DroppedRecord,
    ::testing::Values(
        DroppedRecordCase{"failsTheCallersValidation", entry(QStringLiteral("Bad"), record("S700"))},
        DroppedRecordCase{"objectSlotOutsideTheRecord",
                          entry(QStringLiteral("Bad"), record("S800"), {{QStringLiteral("60"), QStringLiteral("x")}})},
        DroppedRecordCase{"objectKeyNotAnOffset",
                          entry(QStringLiteral("Bad"), record("S800"), {{QStringLiteral("eight"), QStringLiteral("x")}})},
        DroppedRecordCase{"nameLongerThan255Bytes", entry(QString(256, QLatin1Char('n')), record("S800"))},
        DroppedRecordCase{"nameNotAString", entry(qint64(5), record("S800"))},
        DroppedRecordCase{"noRecordBytes", entry(QStringLiteral("Bad"), QByteArray())},
        DroppedRecordCase{"notADictionary", QVariant(QStringLiteral("Bad"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterPrefsTest, AnUnreadableFileIsKeptAsBadAndNeverOverwritten)
{
    const QByteArray damaged = "<plist version=\"1.0\"><dict><key>Printers</key><array>";
    writeTestFile(file(), damaged);
    PreferenceManager manager;
    QList<StoredPrinterRecord> read{StoredPrinterRecord{}};
    EXPECT_FALSE(manager.readPrinterPrefs(&read, signatureS800));
    EXPECT_TRUE(read.isEmpty());

    ASSERT_TRUE(manager.writePrinterPrefs({{QStringLiteral("New"), QString(), record("S800"), {}}}));
    QFile bad(file() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), damaged);
    ASSERT_TRUE(manager.readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].printerName, QStringLiteral("New"));
}

// The model database's printer list has "FormatVersion" 1 and "Printers" as
// the record file has: put in its place, it is not taken for a file whose
// records were all dropped and then overwritten.
struct OtherKindCase {
    const char* name;
    QVariantList printers;
};

class PropertyListOfAnotherKind : public PrinterPrefsTest, public ::testing::WithParamInterface<OtherKindCase> {};

TEST_P(PropertyListOfAnotherKind, IsRefusedAndKeptAside)
{
    writeStored(GetParam().printers);
    QFile stored(file());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray original = stored.readAll();
    stored.close();

    QList<StoredPrinterRecord> read{StoredPrinterRecord{}};
    EXPECT_FALSE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file()));
    QFile bad(file() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), original);
}

INSTANTIATE_TEST_SUITE_P(
    Settery, PropertyListOfAnotherKind,
    ::testing::Values(
        OtherKindCase{"modelDatabasePrinterList",
                      {QVariantMap{{QStringLiteral("PrinterName"), QStringLiteral("Tessaro Virtual MFP A4")},
                                   {QStringLiteral("ModelNameForPopupMenu"), QStringLiteral("Virtual MFP A4")},
                                   {QStringLiteral("DBFileName"), QStringLiteral("TessaroMFPA4")},
                                   {QStringLiteral("IsNetwork"), false},
                                   {QStringLiteral("MACAddress"), QString()},
                                   {QStringLiteral("SaneDevice"), QStringLiteral("tessaro:mfp-a4")}}}},
        OtherKindCase{"printersAsNames", {QStringLiteral("Tessaro Virtual MFP A4"), QStringLiteral("Other")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterPrefsTest, NoFileMeansNoRecords)
{
    QList<StoredPrinterRecord> read{StoredPrinterRecord{}};
    EXPECT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    EXPECT_TRUE(read.isEmpty());
}

} // namespace
