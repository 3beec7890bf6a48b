// The scan-settings dialogs on a started core and the virtual scanner: what
// OK stores for the printer and pushes into the scanner object is what the
// next scan uses.

#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "StartedCoreFixture.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"

#include "CPlatenry.h"
#include "FixedRecord.h"
#include "VirtualScanner.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int32_t kPlaten = 0;
constexpr std::int32_t kFeeder = 1;

// Picks the item whose entry in `map` equals `value`, as a user would. The map runs parallel to
// the items, so the box must not hold more than N of them. setCurrentIndex() does not emit
// activated(), which Qt reserves for user choices, so it is emitted here for handlers that listen
// to it. When no item matches, the box stays as it was and the result is false.
template <std::size_t N> bool choose(QComboBox* pop, const std::array<std::int32_t, N>& map, std::int32_t value)
{
    for (int item = 0; item < pop->count(); ++item) {
        if (map[item] == value) {
            pop->setCurrentIndex(item);
            emit pop->activated(item);
            return true;
        }
    }
    return false;
}

// Converts a paper length to pixels, rounded to the nearest: 148 mm at 150 dpi is 148 / 25.4 * 150
// = 874.02, so 874, and 210 mm gives 1240.
int pixels(double millimetres, int dpi)
{
    return static_cast<int>(std::lround(millimetres / 25.4 * dpi));
}

// Each test gets a core that has finished launching. startCore() reports its failures with ASSERT,
// which leaves only that function, so the scanner pointer is checked here again before a test body
// uses it.
class ScanSettingsDialogScan : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        startCore();
        ASSERT_NE(gMFPGlobal.scanner, nullptr);
    }

    // The two dialogs are dropped while the core still exists; the base TearDown destroys it and
    // resets the global record.
    void TearDown() override
    {
        mfpScanDlogDelegate::setSharedForTest(nullptr);
        mfpScanDlog_ADFDelegate::setSharedForTest(nullptr);
        StartedCoreTest::TearDown();
    }

    // Reads the whole preference record of the current printer back from the core, or gives null
    // when the core cannot supply it. It is looked up by the names the global record holds at the
    // time of the call.
    std::unique_ptr<PrinterPref> storedRecord()
    {
        auto record = std::make_unique<PrinterPref>();
        Str255 printer;
        Str255 database;
        printer.assign(gMFPGlobal.printerName);
        database.assign(gMFPGlobal.databaseName);
        if (!core->mGetPrinterScanPref(printer, database, record.get()))
            return nullptr;
        return record;
    }

    // Scans with whatever the scanner object holds now; the page files.
    std::vector<QString> scan()
    {
        // The file name and folder are set before the scanner is opened, and the scanner is closed
        // before the paths are returned. Nothing here sets size or resolution, so the pages show
        // what the dialog left in the scanner object.
        CPlatenry& scanner = *gMFPGlobal.scanner;
        scanner.SetSavedFileInfo(str255("IMG"), QUrl::fromLocalFile(pageFolder()));
        EXPECT_EQ(scanner.OpenScanner(0), 0);
        EventRecorder recorder;
        EXPECT_TRUE(scanToEnd(scanner, recorder));
        scanner.CloseScanner();
        return recorder.pagePaths();
    }

};

TEST_F(ScanSettingsDialogScan, PlatenA5At150DpiIsStoredAndScanned)
{
    mfpScanDlogDelegate& dialog = mfpScanDlogDelegate::shared();
    ScanPref record;
    ASSERT_TRUE(core->mGetCurrentScanPref(kPlaten, &record));
    // The script is queued first because mStart() runs the dialog and returns after it has been
    // answered. Its lambda captures by reference, which holds as the locals outlive that call.
    dialogs->expectDialog(QStringLiteral("mfpScanDlogDelegate"), [&](QDialog&) -> int {
        EXPECT_TRUE(choose(dialog.mScanSizePop, dialog.mSizePopIndex2ScanSize, 10));
        EXPECT_TRUE(choose(dialog.mScanRezPop, dialog.mRezPopIndex2ScanRez, 150));
        dialog.ok();
        return dialog.result();
    });
    ASSERT_EQ(dialog.mStart(kPlaten, &record, kMSIT, false), 1);

    ScanPref stored;
    ASSERT_TRUE(core->mGetCurrentScanPref(kPlaten, &stored));
    // mStart() also writes the accepted choices into the caller's record, so the stored copy has
    // to match it, and the size is then checked under the sheet type that is in force.
    EXPECT_TRUE(sameRecord(stored, record));
    EXPECT_EQ(stored.typeInfo[stored.sheetType].sheetSize, 10);

    const std::vector<QString> pages = scan();
    ASSERT_EQ(pages.size(), 1U);
    const JpegInfo page = readJpegInfo(pages.front());
    ASSERT_TRUE(page.ok);
    // A5 is 148 x 210 mm.
    EXPECT_NEAR(page.width, pixels(148, 150), 1);
    EXPECT_NEAR(page.height, pixels(210.0, 150), 1);
}

// Pressing OK with nothing changed makes mStart() return 0 rather than 1. The full printer record
// is compared, not just the platen's part, so a stray write elsewhere in it would show up too.
TEST_F(ScanSettingsDialogScan, PlatenOkWithoutAChangeLeavesTheStoredRecord)
{
    const std::unique_ptr<PrinterPref> before = storedRecord();
    ASSERT_NE(before, nullptr);
    mfpScanDlogDelegate& dialog = mfpScanDlogDelegate::shared();
    ScanPref record;
    ASSERT_TRUE(core->mGetCurrentScanPref(kPlaten, &record));
    dialogs->expectDialog(QStringLiteral("mfpScanDlogDelegate"), [&](QDialog&) {
        dialog.ok();
        return dialog.result();
    });
    EXPECT_EQ(dialog.mStart(kPlaten, &record, kMSIT, false), 0);
    const std::unique_ptr<PrinterPref> after = storedRecord();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(sameRecord(*after, *before));
}

TEST_F(ScanSettingsDialogScan, FeederWithAutomaticDuplexScansBothSides)
{
    mfpScanDlog_ADFDelegate& dialog = mfpScanDlog_ADFDelegate::shared();
    ScanPref record;
    ASSERT_TRUE(core->mGetCurrentScanPref(kFeeder, &record));
    // Remembered before the dialog runs, to show later that choosing a duplex size leaves the
    // single-sided size alone.
    const std::int64_t singleSidedSize = record.typeInfo[6].sheetSize;
    dialogs->expectDialog(QStringLiteral("mfpScanDlog_ADFDelegate"), [&](QDialog&) -> int {
        EXPECT_TRUE(choose(dialog.mScanSheetKindPop, dialog.mKindPopIndex2ScanType, 6));
        // A click toggles the box, so it is skipped when duplex is already on from the stored
        // settings.
        if (!dialog.mAutoDuplexCB->isChecked())
            dialog.mAutoDuplexCB->click();
        EXPECT_TRUE(choose(dialog.mScanSizePop, dialog.mSizePopIndex2ScanSize, 10));
        EXPECT_TRUE(choose(dialog.mScanRezPop, dialog.mRezPopIndex2ScanRez, 75));
        dialog.ok();
        return dialog.result();
    });
    ASSERT_EQ(dialog.mStart(kFeeder, &record, kMSIT, false, -1), 1);
    EXPECT_EQ(record.sheetType, 6);
    EXPECT_EQ(record.typeInfo[6].nowADFAuto, 1);
    // With automatic duplex on, the chosen size goes to sheetSize_ADFAuto, while sheetSize of the
    // same sheet type keeps its earlier value.
    EXPECT_EQ(record.typeInfo[6].sheetSize_ADFAuto, 10);
    EXPECT_EQ(record.typeInfo[6].sheetSize, singleSidedSize);
    ScanPref stored;
    ASSERT_TRUE(core->mGetCurrentScanPref(kFeeder, &stored));
    EXPECT_TRUE(sameRecord(stored, record));

    // The virtual feeder holds three sheets: six pages on both sides.
    EXPECT_EQ(scan().size(), 6U);
}

} // namespace
