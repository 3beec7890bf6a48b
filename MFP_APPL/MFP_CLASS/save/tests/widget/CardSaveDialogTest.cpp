// The memory-card save dialog run through the scripted dialog service: its
// checks at OK, the dated sub-folder it may make and take away again, and the
// PDF choices the save job reads while it copies card files.

#include "SaveDestinationFixture.h"
#include "TestOutputFolder.h"

#include "mfpSaveJob.h"
#include "mfpSavePCDlog_MEM.h"

#include "Clock.h"
#include "PicData.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The job's question is for its own writer; the test asks it the same way.
struct CardPdfQuestion : mfpSaveJob {
    static bool ask(const mfpSaveJob& job, std::int32_t* quality, std::int32_t* correction, bool* searchable,
                    std::int32_t* regCode)
    {
        return (job.*(&CardPdfQuestion::mConvertCardPDF))(quality, correction, searchable, regCode);
    }
};

class CardSaveDialog : public SaveDestinationFixture {
protected:
    void SetUp() override
    {
        SaveDestinationFixture::SetUp();
        MFPSavePDF_MEM::setSharedForTest(std::make_unique<MFPSavePDF_MEM>());
        std::vector<PicData> records(1);
        records[0].path = path(QStringLiteral("card/IMG_0001.JPG"));
        records[0].checked = true;
        std::int32_t error = 0;
        pictures = std::make_unique<Rosterkeep>(0, &error, &view);
        ASSERT_EQ(pictures->changePicDataH(std::move(records)), kNoErr);
        view.mSetRoster(pictures.get());
    }
    void TearDown() override
    {
        view.mSetRoster(nullptr);
        pictures.reset();
        MFPSavePDF_MEM::setSharedForTest(nullptr);
        SaveDestinationFixture::TearDown();
    }
    QString todayFolder() const { return mfp_File_MakePathTodaySubDir(0, QDir(destination()).canonicalPath()); }

    int runOk(PicView* shownView)
    {
        dialogs->expectDialog(QStringLiteral("MFPSavePDF_MEM"), pressOk);
        return MFPSavePDF_MEM::sharedObject().mStartDialog(shownView);
    }

    ManualClock clock;
    PicView view;
    std::unique_ptr<Rosterkeep> pictures;
};

// OK makes the dated sub-folder only to learn that it can be made; the save
// task makes it again. What OK takes away is only what OK made: a folder of
// that name the user already had stays, empty or not.
TEST_F(CardSaveDialog, OkLeavesTheDatedSubFolderAsItFoundIt)
{
    struct Case {
        const char* name;
        bool existed;
        bool holdsFile;
    };
    const Case cases[] = {
        {"not there before", false, false},
        {"the user's own, empty", true, false},
        {"the user's own, with a file", true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QDir(todayFolder()).removeRecursively();
        if (row.existed)
            ASSERT_TRUE(QDir().mkpath(todayFolder()));
        if (row.holdsFile) {
            QFile file(todayFolder() + QStringLiteral("/kept.jpg"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        MFPSavePDF_MEM& dialog = MFPSavePDF_MEM::sharedObject();
        dialog.mInitDlog(destination(), true, false, false, true, 0);
        EXPECT_EQ(runOk(&view), 1);
        EXPECT_TRUE(dialog.mGetCreateTodayDirFlag());
        EXPECT_EQ(QFileInfo(todayFolder()).isDir(), row.existed);
        EXPECT_EQ(QFileInfo::exists(todayFolder() + QStringLiteral("/kept.jpg")), row.holdsFile);
    }
}

TEST_F(CardSaveDialog, ConvertBoxAndSettingsButtonFollowThePdfsAmongTheCardPictures)
{
    MFPSavePDF_MEM& dialog = MFPSavePDF_MEM::sharedObject();
    dialog.setEnabledConvertSearchblePDF(false);
    dialog.mInitDlog(destination(), false, false, false, true, 0);
    EXPECT_FALSE(dialog.convertBox()->isEnabled()) << "no PDF among the card pictures";
    EXPECT_FALSE(dialog.pdfSettingButton()->isEnabled());

    dialog.setEnabledConvertSearchblePDF(true);
    dialog.mInitDlog(destination(), false, false, true, true, 0);
    EXPECT_TRUE(dialog.pdfSettingButton()->isEnabled());
    dialog.convertBox()->click();
    EXPECT_FALSE(dialog.isConvertPDF());
    EXPECT_FALSE(dialog.pdfSettingButton()->isEnabled());
    dialog.grab().save(testOutputPath(QStringLiteral("card-save-dialog.png")));
}

// What the save job reads while it copies a card PDF: the choice of the
// dialog's last OK, and no conversion when the dialog was never made.
TEST_F(CardSaveDialog, TheSaveJobConvertsCardPdfsAsTheDialogSays)
{
    const mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    std::int32_t quality = -1;
    std::int32_t correction = -1;
    bool searchable = false;
    std::int32_t regCode = -1;

    MFPSavePDF_MEM& dialog = MFPSavePDF_MEM::sharedObject();
    dialog.setDetailSettingParam(1, 6, true);
    dialog.setEnabledConvertSearchblePDF(true);
    dialog.mInitDlog(destination(), false, false, true, true, 3);
    ASSERT_EQ(runOk(&view), 1);
    ASSERT_TRUE(CardPdfQuestion::ask(job, &quality, &correction, &searchable, &regCode));
    EXPECT_EQ(quality, 1);
    EXPECT_EQ(correction, 6);
    EXPECT_TRUE(searchable);
    EXPECT_EQ(regCode, 3);

    dialog.mInitDlog(destination(), false, false, false, true, 3);
    ASSERT_EQ(runOk(&view), 1);
    EXPECT_FALSE(CardPdfQuestion::ask(job, &quality, &correction, &searchable, &regCode)) << "the box off copies";

    MFPSavePDF_MEM::setSharedForTest(nullptr);
    EXPECT_FALSE(CardPdfQuestion::ask(job, &quality, &correction, &searchable, &regCode));
}

} // namespace
