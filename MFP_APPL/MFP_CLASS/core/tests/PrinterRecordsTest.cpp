// The per-printer records: made for new printers with the model's defaults,
// found by printer name and MAC address, copied in and out, stored field by
// field and read back identical; a damaged stored record is dropped.

#include "CoreFixture.h"

#include "FixedRecord.h"
#include "ObjectTable.h"
#include "PreferenceManager.h"
#include "PrinterPrefCodec.h"
#include "ScanCodes.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

using PrinterRecords = CoreFixture;

// The film kind as an index into oneClickPref, for the loop that treats it apart from the other
// kinds.
constexpr int kFilmKind = static_cast<int>(OneClickKind::Film);

// What a fresh record must look like for one device: the printer name shown for it, whether film
// scanning is offered, and the default event of each scanner button.
struct NewRecordCase {
    const char* name;
    const char* device;
    const char* printerName;
    bool hasFilm;
    // The scanner buttons' slots: copy, mail, photo, PDF.
    std::array<std::int32_t, 4> links;
};

class NewRecord : public CoreFixture, public ::testing::WithParamInterface<NewRecordCase> { };

// Starts with a single device and no change by a user, so that the record read back holds nothing
// but the model's defaults.
TEST_P(NewRecord, FollowsTheModel)
{
    const NewRecordCase& row = GetParam();
    // The device list has to be in place before start, which chooses the printer and makes its
    // record from it.
    presentDevices(QStringList {QLatin1String(row.device)});
    start();
    ASSERT_EQ(gMFPGlobal.printerName, QLatin1String(row.printerName));
    const auto record = currentRecord(*core);
    ASSERT_TRUE(record);

    EXPECT_EQ(record->signature, kS800);
    EXPECT_EQ(record->inUse, 1);
    EXPECT_EQ(record->dsName.toString(), QLatin1String(row.device));
    EXPECT_EQ(record->isCombine, 1);
    EXPECT_EQ(record->curRegion, 0);
    // Comparing the four slots as one array reports them together on a mismatch. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::array {record->linkButtonCopy, record->linkButtonMail, record->linkButtonPhoto,
                           record->linkButtonPdf}),
              row.links);
    EXPECT_EQ(record->scanPref[0].enable, 1);
    // Block 2 is the film source. It is present in every record but enabled only when the model
    // has film.
    EXPECT_EQ(record->scanPref[2].enable, row.hasFilm ? 1 : 0);
    for (int kind = 0; kind < kNumOneClickKinds; ++kind) {
        SCOPED_TRACE(kind);
        // Each kind is offered on both models except film, which follows the row. Both the kind's
        // own flag and the one in its scanInfo have to agree.
        const bool offered = kind != kFilmKind || row.hasFilm;
        EXPECT_EQ(record->oneClickPref[kind].enable, offered ? 1 : 0);
        EXPECT_EQ(record->oneClickPref[kind].scanInfo.enable, offered ? 1 : 0);
    }
    // validate answers with an empty text for a good record; otherwise the text names the problem
    // and is printed with the failure.
    EXPECT_TRUE(PrinterPrefCodec::validate(*record).isEmpty()) << PrinterPrefCodec::validate(*record).toStdString();
}

INSTANTIATE_TEST_SUITE_P(PrinterRecords, NewRecord,
    ::testing::Values(NewRecordCase {"modelWithoutFilm", "test:0", "SANE Test Scanner 0", false, {2, 4, 0, 7}},
                      // Its print button sends the photo slot's event.
                      NewRecordCase {"modelWithFilm", "tessaro:mfp-a4", "Tessaro Virtual MFP A4", true, {2, 4, 3, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Changes one value through each setter, a scan block, a button slot, a one-click record and the
// application, so that a field lost in storing or reading shows up after the restart.
TEST_F(PrinterRecords, StoredRecordReadsBackIdenticalAfterARestart)
{
    start();
    ScanPref platen {};
    ASSERT_TRUE(core->mGetCurrentScanPref(0, &platen));
    // The resolution belongs to a sheet type, so the change goes to the entry of the type that is
    // selected now.
    platen.typeInfo[platen.sheetType].resolution = 150;
    ASSERT_TRUE(core->mSetCurrentScanPref(0, platen));
    core->mSetLinkButtonInfoInfo({{QStringLiteral("linkButtonPdf"), 3}}, gMFPGlobal.printerName);
    OneClickRecords oneClick {};
    QUrl application;
    ASSERT_TRUE(core->mGetOneClickPref(&oneClick, &application, str255(gMFPGlobal.printerName)));
    oneClick[0].makeTodayDir = 0;
    ASSERT_TRUE(core->mSetCurrentOneClickPref(oneClick, QUrl::fromLocalFile(path(QStringLiteral("viewer"))),
                                              str255(gMFPGlobal.printerName)));
    // The copy is taken before quit, as the comparison needs the state that was about to be
    // stored.
    const auto before = currentRecord(*core);
    ASSERT_TRUE(before);
    quit();

    start();
    // A count of 2 would mean the stored record was not recognised and a new one was made beside
    // it.
    EXPECT_EQ(core->numPrinterPrefs(), 1u);
    const auto after = currentRecord(*core);
    ASSERT_TRUE(after);
    EXPECT_TRUE(sameRecord(*before, *after));
    EXPECT_EQ(after->linkButtonPdf, 3);
    // launchAppURL is a key into the object table and not the address itself, so the URL has to be
    // looked up to be compared.
    EXPECT_EQ(ObjectTable::shared().value(after->launchAppURL).toUrl(),
              QUrl::fromLocalFile(path(QStringLiteral("viewer"))));
}

TEST_F(PrinterRecords, DamagedStoredRecordIsDroppedWholeAndMadeAgain)
{
    start();
    quit();
    QList<StoredPrinterRecord> stored;
    // The callback accepts each record, so the stored form comes back for editing without a check
    // of its contents.
    ASSERT_TRUE(PreferenceManager::sharedManager().readPrinterPrefs(&stored, [](const auto&, QString*) { return true; }));
    ASSERT_EQ(stored.size(), 1);
    // A count the callers' buffers cannot hold.
    auto record = PrinterPrefCodec::decode(stored[0].record, {});
    ASSERT_TRUE(record);
    record->scanPref[0].numTypes = 99;
    // 5 differs from the default of 2. If only the bad count were repaired, this value would
    // survive; the check for 2 at the end shows that the whole record was replaced.
    record->linkButtonCopy = 5;
    stored[0].record = PrinterPrefCodec::encode(*record).record;
    ASSERT_TRUE(PreferenceManager::sharedManager().writePrinterPrefs(stored));
    // Lets go of the manager used for the edit, so the next start does not carry on with that
    // instance.
    PreferenceManager::setSharedForTest(nullptr);

    // The alert has to be announced before start, because it is raised while the records are read.
    alerts->expect(QStringLiteral("IDS_PREFS_SET_ASIDE"));
    start();
    EXPECT_EQ(alerts->shown.size(), 1u) << "told once";
    ASSERT_EQ(core->numPrinterPrefs(), 1u);
    const auto rebuilt = currentRecord(*core);
    ASSERT_TRUE(rebuilt);
    EXPECT_LE(rebuilt->scanPref[0].numTypes, 12);
    EXPECT_EQ(rebuilt->linkButtonCopy, 2);
}

// Asks for a block the record has, one that is not enabled (2, film) and one out of range (7). The
// last two must fail for reading, and writing to the film block must fail as well.
TEST_F(PrinterRecords, AccessorsCopyOnlyBlocksTheRecordHas)
{
    start();
    ScanPref platen {};
    ASSERT_TRUE(core->mGetCurrentScanPref(0, &platen));
    ScanPref film {};
    EXPECT_FALSE(core->mGetCurrentScanPref(2, &film));
    EXPECT_FALSE(core->mSetCurrentScanPref(2, platen));
    EXPECT_FALSE(core->mGetCurrentScanPref(7, &film));

    // Reading wants the database file name of the printer in use; writing does not.
    gMFPGlobal.databaseName = QStringLiteral("OtherModel");
    EXPECT_FALSE(core->mGetCurrentScanPref(0, &platen));
    platen.copyZoomCustom = 150;
    EXPECT_TRUE(core->mSetCurrentScanPref(0, platen));
}

TEST_F(PrinterRecords, OneClickRecordsComeOutAsCopies)
{
    start();
    OneClickRecords copies {};
    ASSERT_TRUE(core->mGetOneClickPref(&copies, nullptr, str255(gMFPGlobal.printerName)));
    // This changes only the caller's copy. As no setter is called, the second read must still find
    // autoSave at 1.
    copies[1].autoSave = 0;
    OneClickRecords again {};
    ASSERT_TRUE(core->mGetOneClickPref(&again, nullptr, str255(gMFPGlobal.printerName)));
    EXPECT_EQ(again[1].autoSave, 1);
    EXPECT_FALSE(core->mGetOneClickPref(&again, nullptr, str255(QStringLiteral("No Such Printer"))));
}

// Records are matched by name and MAC address together. The same device name with another address
// is a different printer: it gets a record of its own and the old one is kept.
TEST_F(PrinterRecords, NetworkPrinterWithANewAddressGetsARecordOfItsOwn)
{
    SaneDeviceDescription office;
    office.name = QStringLiteral("tessaro:net-office");
    office.macAddress = QStringLiteral("0A1B2C3D4E01");
    presentDevices({office});
    start();
    ASSERT_EQ(gMFPGlobal.printerName, QStringLiteral("Tessaro Network MFP (Office)"));
    // A value other than the default marks the first record. The second must show the default 4
    // again and not this 6, which proves that nothing was copied across.
    core->mSetLinkButtonInfoInfo({{QStringLiteral("linkButtonMail"), 6}}, gMFPGlobal.printerName);
    quit();

    office.macAddress = QStringLiteral("0A1B2C3D4EFF");
    presentDevices({office});
    start();
    EXPECT_EQ(core->numPrinterPrefs(), 2u);
    const auto record = currentRecord(*core);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->macAddress.toString(), QStringLiteral("0A1B2C3D4EFF"));
    EXPECT_EQ(record->linkButtonMail, 4);
}

// Changes the printer that is not in use, and then reads both printers to see that the current one
// kept region 0 and its combine setting.
TEST_F(PrinterRecords, SettersChangeOnlyTheNamedPrinter)
{
    presentDevices(QStringList {QStringLiteral("test:0"), QStringLiteral("tessaro:mfp-a4")});
    start();
    const QString other = QStringLiteral("SANE Test Scanner 0");
    // The test means nothing if the named printer is also the current one, so this is settled
    // first.
    ASSERT_NE(gMFPGlobal.printerName, other);
    core->mSetSimpleOCRParam(3, false, other);
    core->mSetLinkButtonInfoInfo({{QStringLiteral("linkButtonPhoto"), 1}, {QStringLiteral("unknown"), 9}}, other);

    const auto changed = core->mGetSimpleOCRRegInfoByPrinterName(other);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->value(QStringLiteral("curRegion")).toInt(), 3);
    EXPECT_FALSE(changed->value(QStringLiteral("isCombine")).toBool());
    EXPECT_EQ(core->mGetLinkButtonInfoByPrinterName(other)->value(QStringLiteral("linkButtonPhoto")).toInt(), 1);
    EXPECT_EQ(core->mGetCurrentSimpleOCRRegion(), 0);
    EXPECT_TRUE(core->mGetCurrentSimpleOCRCombine());
    // An unknown printer name gives an empty result and not a set of defaults.
    EXPECT_FALSE(core->mGetSimpleOCRRegInfoByPrinterName(QStringLiteral("No Such Printer")));
}

} // namespace
