// The save dialog of one-click jobs over a fake running job of three JPEG
// pages: the offered kinds, the kinds the pages may not take, the page order
// handed back at OK, and turns written only by an OK that succeeds.

#include "SaveDialogFixture.h"
#include "TestOutputFolder.h"

#include "MFPExifListManager.h"
#include "MFPSaveFilesDlog.h"
#include "MFPSavePreviewController.h"
#include "OneClickJobAccess.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFImageMatrix.h"

#include "ImageExt.h"
#include "LocalizedString.h"
#include "PdfTestFiles.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the running job: it serves the URLs in `pages` and records what the dialog hands
// back. No kind is ever refused here, so a refusal in these tests does not come from the job.
// `handedOver` counts the calls, which lets a test tell one hand-over from two even when the order
// is the same.
class FakeJob final : public OneClickJobAccess {
public:
    QList<QUrl> pages;
    QList<std::int32_t> handedOrder;
    int handedOver = 0;

    std::int32_t scannedFileCount() const override { return std::int32_t(pages.size()); }
    // `QList::value` gives an empty URL for a position outside the list instead of asserting.
    QUrl scannedFileURL(std::int32_t position) const override { return pages.value(position); }
    bool fitsFileKind(SaveFileKind, std::uint8_t*, const QList<int>*) override { return true; }
    void setFileList(const QList<std::int32_t>& fileList) override
    {
        handedOrder = fileList;
        ++handedOver;
    }
};

class SaveFilesDialog : public SaveDialogFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because `path()` belongs to the fixtures. The job must be
        // filled and set as running before the dialog is built, so that the dialog never meets an
        // empty job.
        SaveDialogFixture::SetUp();
        MFPExifListManager::setSharedForTest(std::make_unique<MFPExifListManager>());
        for (int page = 0; page < 3; ++page) {
            // The number is padded to four digits, so the pages are IMG_0001.jpg to IMG_0003.jpg.
            // Each is 300 by 200 pixels: the unequal sides let a test see a quarter turn from the
            // pixel size alone.
            const QString file = writeQtJpeg(
                path(QStringLiteral("OSCN_MFP/IMG_%1.jpg").arg(page + 1, 4, 10, QLatin1Char('0'))),
                markedPicture(300, 200, colourOf(page), 72));
            job.pages << QUrl::fromLocalFile(file);
            MFPExifListManager::sharedMFPExifListManager().addExifDataAtPath(file, false, false);
        }
        OneClickJobAccess::setRunning(&job);
        files = std::make_unique<MFPSaveFilesDlog>();
    }
    void TearDown() override
    {
        // Takes down in the reverse order of the set-up: the dialog goes while the job and the
        // Exif list are still installed, and the temporary files go last. The job is a member of
        // the fixture, so clearing the running pointer here keeps it from dangling once the test
        // ends.
        files.reset();
        OneClickJobAccess::setRunning(nullptr);
        MFPExifListManager::setSharedForTest(nullptr);
        SaveDialogFixture::TearDown();
    }

    // Can be called again on the same dialog, as the tests with two runs do. Anything set through
    // another setter, such as the size limits or the sixteen-bit flag, has to come after this
    // call.
    void init(const std::vector<SaveFileKind>& kinds, SaveFileKind preselected)
    {
        files->mInitDlog(QStringLiteral("Scan_0003.jpg"), destination(), kinds, preselected, false, true, true, 0);
    }
    // Runs the dialog; `inside` acts while it is up and presses OK or Cancel.
    int run(const std::function<void()>& inside)
    {
        // The handler is registered before the dialog starts and is called from within
        // `mStartDialog`. `inside` is captured by reference, which holds because `run` does not
        // return until the dialog has ended. The dialog is shown explicitly so that `isVisible()`
        // can tell whether a press of OK or Cancel closed it. The result is 1 after an accepted OK
        // and 0 after Cancel.
        dialogs->expectDialog(QStringLiteral("MFPSaveFilesDlog"), [&](QDialog& shown) {
            shown.show();
            inside();
            return shown.result();
        });
        return files->mStartDialog();
    }
    QComboBox& kinds() const { return *files->fileTypePopUp(); }
    void choose(int item)
    {
        // Setting the index from code does not emit `activated`, the signal of a user's pick, so
        // the handler is called by hand.
        kinds().setCurrentIndex(item);
        files->mAct_ChangeFileKindPop();
    }
    void select(int column) { files->preview().previewImageMatrix()->selectCellAtColumn(column); }

    FakeJob job;
    std::unique_ptr<MFPSaveFilesDlog> files;
};

// One list of offered kinds and what the dialog must show for it. `openingItem` is an index into
// `kinds`, not a kind, and `title` is a string key that the test looks up before comparing.
struct KindListCase {
    const char* name;
    std::vector<SaveFileKind> kinds;
    SaveFileKind preselected;
    const char* title;
    int openingItem;
    bool exif;
};

class SaveFilesKinds : public SaveFilesDialog, public ::testing::WithParamInterface<KindListCase> { };

TEST_P(SaveFilesKinds, OpenOnTheirItemUnderTheirTitle)
{
    const KindListCase& c = GetParam();
    init(c.kinds, c.preselected);
    EXPECT_EQ(run([&] {
        EXPECT_EQ(kinds().currentIndex(), c.openingItem);
        EXPECT_EQ(files->windowTitle(), LocalizedString(QString::fromLatin1(c.title)));
        EXPECT_EQ(files->exifButton()->isEnabled(), c.exif);
        EXPECT_EQ(files->mGetFileName(), QString()) << "nothing is read before OK";
        alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"));
        files->cancel();
    }), 0);
}

// Lists holding nothing but PDF kinds get the title IDS_SUB_MSG_5, lists with a picture kind
// IDS_SUB_MSG_4. The opening item is not simply the preselected one: in the first case Pdf is item
// 0 but the dialog opens on MultiPdf, item 1, and in the second MultiPdf is item 3 but JPEG, item
// 0, wins. The Exif button is enabled just in the case that opens on JPEG.
INSTANTIATE_TEST_SUITE_P(SaveFilesDialog, SaveFilesKinds,
    ::testing::Values(
        KindListCase {"pdfKindsOpenOnMultiPage", {SaveFileKind::Pdf, SaveFileKind::MultiPdf, SaveFileKind::AddPdf}, SaveFileKind::Pdf,
                      "IDS_SUB_MSG_5", 1, false},
        KindListCase {"jpegFirstOpensOnJpegWhateverIsPreselected",
                      {SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::Pdf, SaveFileKind::MultiPdf, SaveFileKind::Pict},
                      SaveFileKind::MultiPdf, "IDS_SUB_MSG_4", 0, true},
        KindListCase {"multiPageAfterAPictureKindIsNotChosen", {SaveFileKind::Tiff, SaveFileKind::MultiPdf}, SaveFileKind::Tiff,
                      "IDS_SUB_MSG_4", 0, false},
        KindListCase {"singlePdfOnlyOpensOnIt", {SaveFileKind::Pdf}, SaveFileKind::Pdf, "IDS_SUB_MSG_5", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// `pictOK` and `pdfOK` go to `mSetLimitSize` in this order. `chosen` is an index into the kinds
// the test offers: 2 is the multi-page PDF and 3 is PICT.
struct RefusedKindCase {
    const char* name;
    bool pictOK;
    bool pdfOK;
    int chosen;
    const char* message;
};

class SaveFilesRefusedKinds : public SaveFilesDialog, public ::testing::WithParamInterface<RefusedKindCase> { };

// Kinds JPEG, multi-page PDF, PICT; TIFF preselected, so a refusal returns to it.
TEST_P(SaveFilesRefusedKinds, BringBackThePreselectedKind)
{
    const RefusedKindCase& c = GetParam();
    init({SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::MultiPdf, SaveFileKind::Pict}, SaveFileKind::Tiff);
    files->mSetLimitSize(c.pictOK, c.pdfOK);
    alerts->expect(QString::fromLatin1(c.message));
    choose(c.chosen);
    EXPECT_EQ(kinds().currentIndex(), 1);
    // The PDF refusal must name the limit in its text, so the key alone is not enough here.
    if (c.pdfOK == false)
        EXPECT_TRUE(alerts->shown.back().messageText.contains(QLatin1String("10500")));
    choose(0);
    EXPECT_EQ(files->savePDFFileKind(), SaveFileKind::Jpeg) << "an allowed kind is still taken";
}

INSTANTIATE_TEST_SUITE_P(SaveFilesDialog, SaveFilesRefusedKinds,
    ::testing::Values(RefusedKindCase {"pdfTooLarge", true, false, 2, "IDS_TESRX_MSG_105"},
                      RefusedKindCase {"pictTooWide", false, true, 3, "IDS_ERROR13_MSG_2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFilesDialog, AnInvalidNameStillHandsThePageOrderOver)
{
    init({SaveFileKind::Jpeg, SaveFileKind::MultiPdf}, SaveFileKind::Jpeg);
    EXPECT_EQ(run([&] {
        // Moves the first page behind the last: position 3 is the gap after three pages, so the
        // order 0, 1, 2 becomes 1, 2, 0.
        files->preview().arrangeCellPosition(0, 3);
        files->filenameTextField()->setText(QStringLiteral(".hidden"));
        alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"));
        files->ok();
        EXPECT_EQ(job.handedOrder, (QList<std::int32_t>{1, 2, 0}));
        EXPECT_TRUE(files->isVisible()) << "the name keeps the dialog open";
        files->filenameTextField()->setText(QStringLiteral("Receipt"));
        files->ok();
    }), 1);
    // One hand-over for each OK, the refused one included: the order goes to the job before the
    // name is judged.
    EXPECT_EQ(job.handedOver, 2);
    EXPECT_EQ(files->mGetFileName(), QStringLiteral("Receipt"));
    EXPECT_EQ(files->mGetKind(), SaveFileKind::Jpeg);
    EXPECT_FALSE(files->mGetLaunchApplCBFlag()) << "never offered here";
}

TEST_F(SaveFilesDialog, TurnsAreWrittenOnlyByAnOkThatTurnsEveryPage)
{
    init({SaveFileKind::Jpeg, SaveFileKind::Pdf}, SaveFileKind::Jpeg);
    const QString first = job.pages[0].toLocalFile();
    const QString third = job.pages[2].toLocalFile();
    EXPECT_EQ(run([&] {
        select(0);
        files->mAct_RotateLeft();
        // Cancel asks first; its Cancel keeps the dialog.
        alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 1);
        files->cancel();
        EXPECT_TRUE(files->isVisible());
        alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
        files->cancel();
    }), 0);
    EXPECT_EQ(ImageExt::pixelSize(first), QSize(300, 200)) << "Cancel turns nothing";

    init({SaveFileKind::Jpeg, SaveFileKind::Pdf}, SaveFileKind::Jpeg);
    EXPECT_EQ(run([&] {
        select(2);
        files->mAct_RotateRight();
        // Cutting the JPEG to 100 bytes makes the turn fail at OK. The file is then written anew
        // at 300 by 200 and OK pressed again without another rotate, so the final 200 by 300 shows
        // that the turn stayed pending through the failure.
        QFile::resize(third, 100);
        alerts->expect(QStringLiteral("IDS_ERROR1_MSG_4"));
        files->ok();
        EXPECT_TRUE(files->isVisible()) << "a page that cannot be turned keeps the dialog open";
        writeQtJpeg(third, markedPicture(300, 200, colourOf(2), 72));
        files->ok();
    }), 1);
    EXPECT_EQ(ImageExt::pixelSize(third), QSize(200, 300));
}

TEST_F(SaveFilesDialog, SixteenBitPagesAsJpegAreToldAndStillSaved)
{
    init({SaveFileKind::Jpeg, SaveFileKind::Pdf}, SaveFileKind::Jpeg);
    // Must follow `init`, which clears the flag. The second run relies on that: it sets no flag
    // and expects no alert.
    files->mSetHasTwiceBitImageFlag(true);
    EXPECT_EQ(run([&] {
        files->grab().save(testOutputPath(QStringLiteral("save-files-dialog.png")));
        alerts->expect(QStringLiteral("IDS_TESRX_MSG_107"));
        files->ok();
    }), 1);
    init({SaveFileKind::Jpeg, SaveFileKind::Pdf}, SaveFileKind::Jpeg);
    EXPECT_EQ(run([&] { files->ok(); }), 1) << "the set-up clears the flag: no message";
}

} // namespace
