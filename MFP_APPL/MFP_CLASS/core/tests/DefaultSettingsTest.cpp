// Default settings of a new printer record from the model database, and
// their adjustment when high-speed transfer is switched.

#include "CoreFixture.h"

#include "FixedRecord.h"
#include "ModelDescription.h"
#include "NotificationCenter.h"
#include "ScanCodes.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Starts the application with one known device for each test and keeps that printer's record, so
// the tests read defaults that a launch has filled in.
class DefaultSettings : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The device must be present before start(), which is when the record under test comes
        // about.
        presentDevices(QStringList {QStringLiteral("tessaro:mfp-a4")});
        start();
        record = currentRecord(*core);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use record
        // without a null check.
        ASSERT_TRUE(record);
    }

    std::unique_ptr<PrinterPref> record;
};

// The platen's default sheet type 7 is kept by operation 0 alone; operations 1 to 3 are enabled
// but get 0 in its place.
TEST_F(DefaultSettings, SheetTypeSevenStaysOnlyForTheFirstPushScanOperation)
{
    const PushScanPref& push = record->pushScanPref;
    // The model's push-scan type list of the platen has the default 7.
    EXPECT_EQ(push.pushScanInfo[0][0].scanInfo.sheetType, 7);
    for (int operation = 1; operation <= 3; ++operation) {
        SCOPED_TRACE(operation);
        EXPECT_EQ(push.pushScanInfo[0][operation].scanInfo.enable, 1);
        EXPECT_EQ(push.pushScanInfo[0][operation].scanInfo.sheetType, 0);
    }
}

// Entries the model does not offer must equal a zeroed ScanActionInfo, not merely be disabled, so
// leftover values in other fields would also fail.
TEST_F(DefaultSettings, PushScanTypesAndOperationsTheModelLacksStayEmpty)
{
    const PushScanPref& push = record->pushScanPref;
    EXPECT_EQ(push.pushScanEnable[0], 1);
    EXPECT_EQ(push.pushScanEnable[1], 1);
    EXPECT_EQ(push.pushScanEnable[2], 0);
    const ScanActionInfo empty {};
    for (int operation = 0; operation < kNumPushScanOperations; ++operation)
        EXPECT_TRUE(sameRecord(push.pushScanInfo[2][operation], empty)) << "type 2, operation " << operation;
    // The model has no operation from 13 up, for either of the two enabled types; operation 12 is
    // looked at separately below because the types differ there.
    for (int type = 0; type < 2; ++type) {
        for (int operation = 13; operation < kNumPushScanOperations; ++operation)
            EXPECT_TRUE(sameRecord(push.pushScanInfo[type][operation], empty)) << type << "/" << operation;
    }
    // Type 1 has no operation 12; type 0 has it, on the film source.
    EXPECT_TRUE(sameRecord(push.pushScanInfo[1][12], empty));
    EXPECT_EQ(push.pushScanInfo[0][12].enable, 1);
}

// The indexes count from 0 within a list of file kinds: 0 in curSpportFileID is the leading 'AUTO'
// of operation 0, and 1 is the second entry of operation 1.
TEST_F(DefaultSettings, FileKindsOfTheFirstTwoPushOperations)
{
    const ScanActionInfo& first = record->pushScanPref.pushScanInfo[0][0];
    // 'AUTO' leads the list of operation 0.
    EXPECT_EQ(first.supportFileTypes[0], fourcc("AUTO"));
    EXPECT_EQ(first.curSpportFileID, 0);
    EXPECT_EQ(first.curAutoSaveID_Text, 2);
    const ScanActionInfo& second = record->pushScanPref.pushScanInfo[0][1];
    // 'PDFM' is the second entry of operation 1: both indexes in the first group.
    EXPECT_EQ(second.curSpportFileID, 1);
    EXPECT_EQ(second.curSpportFileID_ADF, 1);
    EXPECT_EQ(second.pdfSearchable_device, 0);
    EXPECT_EQ(second.jpegQuality_device, 0);
    EXPECT_EQ(first.jpegQuality_device, 1);
}

// Gives the platen settings that cannot stay with high-speed transfer, switches it on and off, and
// counts one notice for each real change.
TEST_F(DefaultSettings, HighSpeedTransferAdjustsResolutionAndShadowOfTheRecord)
{
    ASSERT_EQ(record->numItems, 2);
    ASSERT_EQ(record->curItem, 0);
    ScanPref platen {};
    ASSERT_TRUE(core->mGetCurrentScanPref(0, &platen));
    // The entry is picked by the record's own sheetType, and the check further down picks it in
    // the same way, so both look at one sheet type.
    ScanTypeInfo& info = platen.typeInfo[platen.sheetType];
    info.resolution = 600;
    info.numShadows = 2;
    info.shadow = 1;
    // The edits so far touch only the local platen, so they have to be written back before the
    // switch can adjust them.
    ASSERT_TRUE(core->mSetCurrentScanPref(0, platen));

    QObject observer;
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, QLatin1String(kMFPScanInfoChangedNotification), nullptr,
                                                    [&](const Notification&) { ++notices; });
    core->mSetJHSTInfo(1, gMFPGlobal.printerName);
    EXPECT_TRUE(core->mGetCurrentJHST());
    EXPECT_EQ(notices, 1);
    // Read again, since the local copy still holds 600 and the two shadows.
    ASSERT_TRUE(core->mGetCurrentScanPref(0, &platen));
    const ScanTypeInfo& adjusted = platen.typeInfo[platen.sheetType];
    EXPECT_EQ(adjusted.resolution, 300);
    EXPECT_EQ(adjusted.numShadows, 1);
    // Index 1 would lie outside a list of one shadow, so the selection goes back to 0.
    EXPECT_EQ(adjusted.shadow, 0);

    // The same value again changes nothing.
    core->mSetJHSTInfo(1, gMFPGlobal.printerName);
    EXPECT_EQ(notices, 1);
    // Switching it off runs the same adjustment.
    core->mSetJHSTInfo(0, gMFPGlobal.printerName);
    EXPECT_FALSE(core->mGetCurrentJHST());
    EXPECT_EQ(notices, 2);
}

// Switches high-speed transfer for a printer that is not the current one: no notice may go out,
// and the model database must end up on the printer in use.
TEST_F(DefaultSettings, HighSpeedTransferOfAnotherPrinterUsesThatPrintersLists)
{
    // SetUp has already started with one device, so the application has to end before a second
    // device can be part of a launch.
    quit();
    presentDevices(QStringList {QStringLiteral("tessaro:mfp-a4"), QStringLiteral("test:0")});
    start();
    const QString other = QStringLiteral("SANE Test Scanner 0");
    QObject observer;
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, QLatin1String(kMFPScanInfoChangedNotification), nullptr,
                                                    [&](const Notification&) { ++notices; });
    core->mSetJHSTInfo(1, other);
    EXPECT_EQ(notices, 0);
    // The model database still answers for the printer in use.
    Str255 current;
    // Adjusting the other printer may mean pointing the database at it for a while, so this checks
    // where it stands afterwards.
    ASSERT_EQ(gMFPGlobal.modelDescription->getCurrentPrinterName(&current), kNoErr);
    EXPECT_EQ(current.toString(), gMFPGlobal.printerName);
}

} // namespace
