// The film scan-settings dialog: OK answers 1 and stores the record even
// without a change, every signature's record reaches the scanner object,
// push-scan records keep their film type's position and never sharpen.

#include "ScanDialogFixture.h"
#include "mfpScanDlog_FILMDelegate.h"

#include "ScanCodes.h"
#include "ScanSettings_p.h"
#include "mfpMessageDlgDelegate.h"

#include "FixedRecord.h"

#include <QCheckBox>

namespace {

constexpr std::int32_t kFilm = 2;
constexpr FourCharCode kPushSignature = fourcc("PCIT");

class FilmDialog : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        mfpScanDlog_FILMDelegate::setSharedForTest(std::make_unique<mfpScanDlog_FILMDelegate>());
        dialog = &mfpScanDlog_FILMDelegate::shared();
    }
    void TearDown() override
    {
        mfpScanDlog_FILMDelegate::setSharedForTest(nullptr);
        mfpMessageDlgDelegate::setSharedForTest(nullptr);
        ScanDialogTest::TearDown();
    }

    int run(ScanPref* record, FourCharCode signature, const std::function<void()>& work)
    {
        dialogs->expectDialog(QStringLiteral("mfpScanDlog_FILMDelegate"), [&](QDialog&) {
            work();
            return dialog->result();
        });
        return dialog->mStart(kFilm, record, signature, false);
    }

    bool chooseType(std::int32_t type)
    {
        return choose(dialog->mScanSheetKindPop, dialog->mKindPopIndex2ScanType, type);
    }

    mfpScanDlog_FILMDelegate* dialog = nullptr;
};

TEST_F(FilmDialog, OkWithoutAChangeAnswersOneAndStoresTheRecord)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
    const ScanPref before = record;
    const int answer = run(&record, kMSIT, [&] { dialog->ok(); });
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(sameRecord(record, before));
    ASSERT_EQ(neighbours.stored.size(), 1U);
    EXPECT_EQ(neighbours.stored.front().source, kFilm);
}

TEST_F(FilmDialog, CancelAnswersZeroAndLeavesTheRecord)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kMSIT);
    const ScanPref before = record;
    const int answer = run(&record, kMSIT, [&] {
        ASSERT_TRUE(chooseType(3));
        dialog->cancel();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(sameRecord(record, before));
    EXPECT_TRUE(neighbours.stored.empty());
}

TEST_F(FilmDialog, OkPushesTheChosenFilmTypeWhateverTheSignature)
{
    for (const FourCharCode signature : {kMSIT, kPushSignature}) {
        SCOPED_TRACE(signature == kMSIT ? "main panel" : "push scan");
        ScanPref record = defaultRecord(*dialog, kFilm, signature);
        run(&record, signature, [&] {
            ASSERT_TRUE(chooseType(4));
            ASSERT_TRUE(choose(dialog->mScanRezPop, dialog->mRezPopIndex2ScanRez, 600));
            dialog->ok();
        });
        EXPECT_EQ(record.sheetType, 4);
        EXPECT_EQ(record.typeInfo[4].resolution, 600);
        const ScanSettings& pushed = scanner->pushedSettings();
        EXPECT_EQ(pushed.scanType, kFilm);
        EXPECT_EQ(pushed.manuscriptType, 4);
        EXPECT_EQ(pushed.resolution, 600);
    }
}

TEST_F(FilmDialog, PushScanRecordsKeepTheFilmTypePositionAndNeverSharpen)
{
    ScanPref record = defaultRecord(*dialog, kFilm, kPushSignature);
    record.sheetType = 2;
    record.filmType = 0;
    dialog->mSetFromPushScan(true);
    run(&record, kPushSignature, [&] {
        EXPECT_EQ(dialog->mScanSheetKindPop->count(), 3);
        EXPECT_TRUE(dialog->mScanSheetKindPop->isEnabled());
        ASSERT_TRUE(chooseType(4));
        EXPECT_EQ(dialog->mScanPrefNew.filmType, 2);
        EXPECT_FALSE(dialog->mSharpnessCB->isEnabled());
        EXPECT_FALSE(dialog->mSharpnessCB->isChecked());
        dialog->ok();
    });
    EXPECT_EQ(record.sheetType, 4);
    EXPECT_EQ(record.filmType, 2);
    EXPECT_EQ(record.typeInfo[4].sharpness, 0) << "OK takes the switched-off box";
    EXPECT_FALSE(dialog->mFromPushScan) << "OK ends push-scan mode";
}

} // namespace
