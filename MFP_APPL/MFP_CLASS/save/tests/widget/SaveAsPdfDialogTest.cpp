// The save-as-PDF dialog with its page preview, run through the scripted
// dialog service as the save-as-PDF action runs it, and the save job that
// follows its order.

#include "SaveDialogFixture.h"
#include "TestOutputFolder.h"

#include "PreviewLabelMatrix.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSaveFileParam.h"
#include "mfpSaveJob.h"
#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFPreviewController.h"

#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpProgressSheetDelegate.h"

#include "LocalizedString.h"
#include "PdfTestFiles.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShelfwrightWrapper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The save job without the browser's windows.
class QuietSaveJob final : public mfpSaveJob {
protected:
    void mRevealFolder(const QString&) override { }
    void mChangeToFolderView(const QString&) override { }
    void mRemoveImageFromSelectedImageView(const QString&) override { }
    QWidget* mParentWindow() const override { return nullptr; }
    bool mHasPDFLayoutApplication() const override { return false; }
};

// Adds to the save dialog fixture what the job after it needs: shared managers, the progress and
// message panels, and a work folder. Tests act on the dialog inside run() and may then write its
// result with save().
class SaveAsPdfDialog : public SaveDialogFixture {
protected:
    void SetUp() override
    {
        SaveDialogFixture::SetUp();
        // Every test gets new shared objects, so that nothing a former test left in them can
        // affect this one.
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
        mfpProgressSheetDelegate::setSharedForTest(std::make_unique<mfpProgressSheetDelegate>());
        mfpMessageDlgDelegate::setSharedForTest(std::make_unique<mfpMessageDlgDelegate>());
        QDir().mkpath(path(QStringLiteral("work")));
        gMFPGlobal.workDir = DirInfo::forFolder(path(QStringLiteral("work")));
    }
    void TearDown() override
    {
        // SetUp installs no settings sheet. Clearing it here keeps one that came up during a test
        // from lasting into the next.
        mfpPDFSettingDlogDelegate::setSharedForTest(nullptr);
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        mfpMessageDlgDelegate::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        MFPIndexManager::setSharedForTest(nullptr);
        gMFPGlobal.workDir.clear();
        SaveDialogFixture::TearDown();
    }

    QComboBox& kinds() const { return *dialog->fileTypePopUp(); }
    QLineEdit& name() const { return *dialog->filenameTextField(); }

    // Chooses a kind in the pop-up as the user does.
    void chooseKind(SaveFileKind kind)
    {
        // The entry is found by its kind and not by its index, since the indexes shift when the
        // multi-page kind is not offered. A kind that is not in the pop-up gives -1 and clears the
        // selection.
        kinds().setCurrentIndex(kinds().findData(int(kind)));
        // Setting the index from code does not send the signal Qt keeps for a choice made by the
        // user, so the action is called by hand.
        dialog->mAct_ChangeFileKindPop();
    }

    // Drags the thumbnail in `from` so that its image's left edge is at `left`.
    void drag(int from, int left)
    {
        pressThumbnail(from);
        std::unique_ptr<QMimeData> data = strip().beginDrag();
        // A failed ASSERT leaves only this helper, not the test that called it. The order checked
        // after the drag is what shows that it took place.
        ASSERT_TRUE(data);
        dropOnStrip(*data, left);
    }

    // Runs the dialog; `inside` acts while it is up and presses OK or Cancel.
    int run(const std::function<void()>& inside)
    {
        // The script stands in for the modal loop: the dialog is only shown, `inside` works on it
        // directly, and the result it has by then is returned. The captured references stay valid
        // because mStartDialog runs before this function returns.
        dialogs->expectDialog(QStringLiteral("mfpSavePDFDlog"), [&](QDialog& shown) {
            shown.show();
            inside();
            return shown.result();
        });
        return dialog->mStartDialog();
    }

    // The save job the save-as-PDF action starts after OK, run to its end.
    void save()
    {
        QuietSaveJob job;
        std::vector<qint64> pageOrder;
        // The item IDs are taken from left to right, so after a drag the list reads 1, 2, 0 and
        // the job writes the pages in that order, not in the order of the picture list.
        for (const auto& element : preview().dataArray())
            pageOrder.push_back(element.itemID);
        Str255 base;
        base.assign(dialog->mGetFileName());
        std::int32_t made = 0;
        std::int32_t pages = 0;
        QString folder;
        const std::int32_t checked = std::int32_t(list->numOfCheckedItems());
        std::unique_ptr<mfpSaveFileParamH> block;
        job.mClearSaveActions(true);
        if (dialog->mGetKind() == SaveFileKind::MultiPdf) {
            // The multi-page call fills in the page count itself, next to `made` and the folder.
            // The checked pictures go into one document, with pageOrder deciding their sequence.
            block = job.mMakeSaveFileParamForMultiPDF(list.get(), false, checked, dialog->mGetDestPath(), base,
                                                      dialog->mGetSearchable(), dialog->mGetPDFRegCode(), &pages,
                                                      &made, &folder, 0, 0, -1, &pageOrder);
        } else {
            // Told to the job before the parameter block is built. This branch serves both the
            // one-page kind and adding to a PDF; the path matters to the latter.
            job.mSetAddToPDFSource(preview().sourcePDFPath());
            block = job.mMakeSaveFileParamForFile(list.get(), false, checked, dialog->mGetDestPath(), base,
                                                  dialog->mGetKind(), dialog->mGetSearchable(),
                                                  dialog->mGetPDFRegCode(), &made, &folder, 0, 0, -1, &pageOrder);
            // This call reports no page count. Deriving it as one less than `made` means that the
            // pages + 1 handed to mStartSaveJob is `made` again.
            pages = made - 1;
        }
        ASSERT_TRUE(block);
        ASSERT_TRUE(job.mStartSaveJob(list.get(), std::move(block), made, folder, pages + 1, {}));
        // Scripted before the loop, because the closing message comes up inside one of the job's
        // steps and needs its OK there.
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [](QDialog& done) {
            done.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            return done.result();
        });
        // The job works in steps that a timer would otherwise drive. The limit of 20 turns a job
        // that does not finish into a failed check below instead of an endless loop.
        for (int tick = 0; tick < 20 && job.mHasJob(); ++tick)
            job.mSaveOrSendMailFiles();
        EXPECT_FALSE(job.mHasJob());
    }
};

// The multi-page kind is preselected when it is offered, and the one-page kind otherwise. Both
// rows pass the one-page kind, so the first row shows that the caller's choice is overridden.
TEST_F(SaveAsPdfDialog, MultiPageKindIsOfferedFirstWheneverItIsOffered)
{
    makePictures(2);
    struct Row {
        bool noMulti;
        int items;
        SaveFileKind kind;
    };
    for (const Row& row : {Row{false, 3, SaveFileKind::MultiPdf}, Row{true, 2, SaveFileKind::Pdf}}) {
        // Each row needs a dialog of its own, as the offered kinds are decided when it is
        // initialised.
        dialog = std::make_unique<mfpSavePDFDlog>();
        dialog->mInitDlog(QStringLiteral("report.v2.pdf"), destination(), row.noMulti, SaveFileKind::Pdf, false, false,
                          false, 0);
        EXPECT_EQ(kinds().count(), row.items);
        EXPECT_EQ(dialog->savePDFFileKind(), row.kind) << "whatever kind the caller passed";
        EXPECT_EQ(kinds().currentData().toInt(), int(row.kind));
        // Only the last extension is taken off: report.v2.pdf becomes report.v2 and not report.
        EXPECT_EQ(name().text(), QStringLiteral("report.v2")) << "the extension goes, the dot inside stays";
    }
}

// Follows one reorder all the way: the drag changes the preview's data, OK closes the dialog but
// leaves that data in place, and the save job reads the page order from it.
TEST_F(SaveAsPdfDialog, PicturesFollowTheirNewOrderIntoTheMultiPagePdf)
{
    makePictures(3);
    initDialog();
    EXPECT_EQ(run([&] {
                  EXPECT_EQ(preview().headerText(), LocalizedString(QStringLiteral("IDS_SAVEPDF_MSG_6")));
                  loadVisibleThumbnails();
                  drag(0, 250);   // the first behind the last
                  EXPECT_EQ(order(), (QList<std::int32_t>{1, 2, 0}));
                  EXPECT_EQ(preview().previewTextMatrix()->labels(),
                            (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3")}));
                  dialog->grab().save(testOutputPath(QStringLiteral("save-as-pdf-preview.png")));
                  dialog->ok();
              }),
              1);
    EXPECT_EQ(dialog->mGetKind(), SaveFileKind::MultiPdf);
    EXPECT_EQ(dialog->mGetFileName(), QStringLiteral("Scan"));
    EXPECT_FALSE(dialog->mGetLaunchApplCBFlag()) << "the caller passed it on; OK never keeps it";
    EXPECT_FALSE(dialog->isVisible());
    // Thumbnail loading has to end with the dialog, or the timer would go on ticking behind a
    // closed window.
    EXPECT_FALSE(preview().timerRunning());
    ASSERT_EQ(order(), (QList<std::int32_t>{1, 2, 0})) << "the order stays for the save job";

    save();
    const QString pdf = destination() + QStringLiteral("/Scan.pdf");
    const std::vector<ShownPage> pages = shownPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    // Picture 0 was moved behind the last, so pages 1, 2 and 3 show pictures 1, 2 and 0, which is
    // (page + 1) % 3 with pages counted from 0.
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(near(pages[page].centre, colourOf((page + 1) % 3))) << "page " << page + 1;
    QString report;
    // A page can be drawn although the file's structure is damaged, so qpdf checks the structure
    // separately.
    EXPECT_TRUE(qpdfCheckPasses(pdf, &report)) << report.toStdString();
}

// A refused PDF has to leave kind and name as they were, while an accepted one changes both, puts
// its pages in front and is read but not written when the job runs.
TEST_F(SaveAsPdfDialog, PagesAreAddedAfterAnExistingPdfOfOursAndAForeignOneIsRefused)
{
    makePictures(2);
    // The upper-case extension is deliberate: the PDF must still be accepted, and _NEW goes behind
    // the name without its extension.
    const QString ours = writePdf(QStringLiteral("report.PDF"), 3);
    const QString foreign = writePdf(QStringLiteral("other.pdf"), 1, true);
    // Kept for the comparison at the end, after the job has run.
    const QByteArray existing = fileBytes(ours);
    initDialog();
    EXPECT_EQ(run([&] {
                  name().setText(QStringLiteral("Typed"));
                  // The scripted answers are given in the order they are used: the question, the
                  // file chooser, then the refusal. The answer 0 goes on to the chooser.
                  alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
                  dialogs->expectOpenChooser({foreign});
                  alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_26"));
                  chooseKind(SaveFileKind::AddPdf);
                  EXPECT_FALSE(preview().addViewShown());
                  EXPECT_EQ(kinds().currentData().toInt(), int(SaveFileKind::MultiPdf)) << "back to the kind before";
                  EXPECT_EQ(name().text(), QStringLiteral("Typed"));

                  // After a refusal the whole sequence starts again, so the question needs a
                  // second answer.
                  alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
                  dialogs->expectOpenChooser({ours});
                  chooseKind(SaveFileKind::AddPdf);
                  ASSERT_TRUE(preview().addViewShown());
                  EXPECT_TRUE(preview().addHeaderShown());
                  EXPECT_EQ(name().text(), QStringLiteral("report_NEW"));
                  EXPECT_EQ(preview().addTextMatrix()->labels(),
                            (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3")}));
                  // The new pages are numbered on from the existing three, so the two pictures
                  // become pages 4 and 5.
                  EXPECT_EQ(preview().previewTextMatrix()->labels(),
                            (QStringList{QStringLiteral("Page 4"), QStringLiteral("Page 5")}));
                  // 2 x 88 + 5 is 181: the margin and two cells are scrolled away, which leaves
                  // the last existing page visible next to the new ones.
                  EXPECT_EQ(preview().scrollView()->horizontalScrollBar()->value(), 2 * 88 + 5)
                      << "page 3 at the left edge";
                  loadVisibleThumbnails();
                  EXPECT_FALSE(preview().addImageMatrix()->cellAtColumn(2)->image().isNull());
                  // Each loaded page fills its card's frame at the page's shape and shows the page.
                  const QSizeF frame = preview().addImageMatrix()->cellAtColumn(0)->imageFrameRect().size();
                  // For a frame of 72 x 88, a page of 300 x 420 would come to 63 x 88, the height
                  // setting the scale.
                  const QSize fits = QSizeF(300, 420).scaled(frame, Qt::KeepAspectRatio).toSize();
                  for (int column = 0; column < preview().addImageMatrix()->numberOfColumns(); ++column) {
                      const QImage& page = preview().addImageMatrix()->cellAtColumn(column)->image();
                      // Pages outside the visible part have not been loaded and are passed over.
                      // Page 3 was found loaded above, so the loop checks at least one.
                      if (page.isNull())
                          continue;
                      // The two differences are added, so one pixel of rounding is allowed in all
                      // and not one for each side.
                      EXPECT_LE(std::abs(page.width() - fits.width()) + std::abs(page.height() - fits.height()), 1)
                          << "page " << column + 1 << " is " << page.width() << " x " << page.height();
                      EXPECT_TRUE(near(page.pixel(page.width() / 2, page.height() / 2), Qt::lightGray)) << "page " << column + 1;
                  }
                  dialog->grab().save(testOutputPath(QStringLiteral("save-as-pdf-add.png")));

                  // Adding to a PDF puts one more question before OK closes. The answer 1 is
                  // Cancel; the 0 given further down lets the dialog end with 1.
                  alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_28"), 1);
                  dialog->ok();
                  EXPECT_TRUE(dialog->isVisible()) << "Cancel in the question keeps the dialog";
                  // The message names the chosen file as it is spelled on disk, not the new file
                  // that is about to be made.
                  EXPECT_TRUE(alerts->shown.back().messageText.contains(QLatin1String("report.PDF")));
                  alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_28"), 0);
                  dialog->ok();
              }),
              1);
    EXPECT_EQ(dialog->mGetKind(), SaveFileKind::AddPdf);
    EXPECT_EQ(preview().sourcePDFPath(), ours);

    save();
    const QString written = destination() + QStringLiteral("/report_NEW.pdf");
    // Three existing pages and two new ones.
    EXPECT_EQ(shownPages(written).size(), 5u);
    QString report;
    EXPECT_TRUE(qpdfCheckPasses(written, &report)) << report.toStdString();
    EXPECT_EQ(fileBytes(ours), existing) << "the chosen PDF is never changed";
}

// The chosen file can disappear at any time between choosing it and pressing OK. The dialog must
// then not end with a result the save job could not carry out, so it reports the loss, offers
// another choice and falls back to the former kind.
TEST_F(SaveAsPdfDialog, ChosenPdfThatVanishesIsReportedAndOkDoesNotClose)
{
    makePictures(2);
    const QString ours = writePdf(QStringLiteral("gone.pdf"), 2);
    initDialog();
    EXPECT_EQ(run([&] {
                  alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
                  dialogs->expectOpenChooser({ours});
                  chooseKind(SaveFileKind::AddPdf);
                  ASSERT_TRUE(preview().addViewShown());
                  QFile::remove(ours);
                  // The path is checked against the disk when it is asked for, so a removed file
                  // gives a null path without any event having told the preview.
                  EXPECT_TRUE(preview().sourcePDFPath().isNull());

                  // OK finds no PDF: the preview reports it and asks for another.
                  alerts->expect(QStringLiteral("IDS_ERROR11_MSG_1"));
                  // An empty list stands for a chooser closed without a choice, which is what
                  // sends the pop-up back to the multi-page kind.
                  dialogs->expectOpenChooser({});
                  dialog->ok();
                  EXPECT_TRUE(dialog->isVisible());
                  EXPECT_TRUE(alerts->shown.back().messageText.contains(QLatin1String("gone.pdf")));
                  for (int column = 0; column < preview().addImageMatrix()->numberOfColumns(); ++column)
                      EXPECT_TRUE(preview().addImageMatrix()->cellAtColumn(column)->isInvalid());
                  EXPECT_EQ(kinds().currentData().toInt(), int(SaveFileKind::MultiPdf)) << "no PDF chosen: back";
                  dialog->cancel();
              }),
              0);
}

// Here the loss is noticed by the thumbnail loader and not by OK. Both pages fail for the same
// reason, but the user gets a single report.
TEST_F(SaveAsPdfDialog, PdfThatVanishesWhilePagesLoadIsReportedOnce)
{
    makePictures(1);
    const QString ours = writePdf(QStringLiteral("moved.pdf"), 2);
    initDialog(true);
    run([&] {
        alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
        dialogs->expectOpenChooser({ours});
        chooseKind(SaveFileKind::AddPdf);
        // Removed after the strip has been built with its two pages and before any of them is
        // loaded.
        QFile::remove(ours);
        alerts->expect(QStringLiteral("IDS_ERROR11_MSG_1"));
        dialogs->expectOpenChooser({});
        loadVisibleThumbnails();
        EXPECT_EQ(alerts->shown.size(), 2u) << "the question and one report";
        // The failed request has to give its count back too, so that later loads are not held up
        // by it.
        EXPECT_EQ(preview().addThumbnailLoadingCount(), 0);
        // Without the multi-page kind on offer, the kind to fall back to is the one-page PDF.
        EXPECT_EQ(kinds().currentData().toInt(), int(SaveFileKind::Pdf));
        dialog->cancel();
    });
}

// OK checks the folder first, then the name, and stops at the first problem with one alert and the
// dialog still open. Each step repairs the former fault, so that the next check is reached.
TEST_F(SaveAsPdfDialog, OkChecksTheFolderAndTheNameInOrder)
{
    makePictures(2);
    initDialog();
    EXPECT_EQ(run([&] {
                  QDir(destination()).removeRecursively();
                  alerts->expect(QStringLiteral("IDS_ERROR9_MSG_10"));
                  dialog->ok();
                  // The folder is restored because its check comes first: without it, the name
                  // faults below would not be reached.
                  QDir().mkpath(destination());

                  // One character more than the limit of 64. Exactly 64 are used further down and
                  // accepted.
                  name().setText(QString(65, QLatin1Char('n')));
                  alerts->expect(QStringLiteral("IDS_ERROR9_MSG_8"));
                  dialog->ok();
                  EXPECT_TRUE(alerts->shown.back().messageText.contains(QLatin1String("64")));
                  name().setText(QStringLiteral("a:b"));
                  alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"));
                  dialog->ok();
                  name().setText(QString());
                  alerts->expect(QStringLiteral("IDS_ERROR9_MSG_9"));
                  dialog->ok();
                  EXPECT_TRUE(dialog->isVisible());

                  // Today's sub-folder need not exist yet.
                  dialog->todaysSubDirButton()->click();
                  EXPECT_TRUE(dialog->destPathText().endsWith(QLatin1String("/Save_20260115")));
                  name().setText(QString(64, QLatin1Char('n')));
                  dialog->ok();
              }),
              1);
    EXPECT_TRUE(dialog->mGetCreateTodayDirFlag());
    // The path comes without the sub-folder, whose use is told by the flag alone, so the caller
    // has to append it. The canonical form is compared because the test's folder may lie behind a
    // symbolic link.
    EXPECT_EQ(dialog->mGetDestPath(), QFileInfo(destination()).canonicalFilePath()) << "without the sub-folder";
    EXPECT_EQ(dialog->mGetFileName().size(), 64);
}

TEST_F(SaveAsPdfDialog, FileNamePreviewFollowsTheNameAndTheSubFolder)
{
    makePictures(3);
    // A file of another type already takes up the bare name: with Scan.jpg present the labels
    // begin at Scan_0001 although PDFs are to be written.
    writeTestFile(destination() + QStringLiteral("/Scan.jpg"), "x");
    initDialog();
    run([&] {
        chooseKind(SaveFileKind::Pdf);
        const auto labels = [this] { return preview().previewTextMatrix()->labels(); };
        EXPECT_EQ(labels(), (QStringList{QStringLiteral("Scan_0001"), QStringLiteral("Scan_0002"), QStringLiteral("Scan_0003")}));
        // Typing through key events makes the field report the edit as it would for a user. No
        // file is called ScanX yet, so the bare name is free again and numbering starts with the
        // second label.
        QTest::keyClicks(&name(), QStringLiteral("X"));
        EXPECT_EQ(labels(), (QStringList{QStringLiteral("ScanX"), QStringLiteral("ScanX_0001"), QStringLiteral("ScanX_0002")}));
        // This file lies in the sub-folder only, so it has no effect until the button makes that
        // folder the destination and the labels are worked out afresh.
        writeTestFile(destination() + QStringLiteral("/Save_20260115/ScanX.pdf"), "x");
        dialog->todaysSubDirButton()->click();
        EXPECT_EQ(labels().first(), QStringLiteral("ScanX_0001")) << "the sub-folder's files count now";
        dialog->cancel();
    });
}

// The same two boxes are ticked in both runs and only the closing button differs, so any
// difference in the dialog's values comes from OK or Cancel.
TEST_F(SaveAsPdfDialog, PdfSettingsChangeOnlyWithTheSheetsOk)
{
    makePictures(1);
    initDialog();
    // Gives the correction a starting value of 2, which shows after the sheet whether it was left
    // alone, replaced or added to.
    dialog->mSetDetailSettingParam(0, 2, true);
    const auto sheetRun = [this](bool pressOk) {
        dialogs->expectDialog(QStringLiteral("mfpPDFSettingDlogDelegate"), [pressOk](QDialog& sheet) {
            auto& settings = static_cast<mfpPDFSettingDlogDelegate&>(sheet);
            // Only boxes that are off are clicked, so both end up ticked whatever state the sheet
            // opens in; clicking a ticked one would switch it off.
            for (QCheckBox* box : sheet.findChildren<QCheckBox*>()) {
                if (!box->isChecked())
                    box->click();   // searchable, then rotation
            }
            pressOk ? settings.ok() : settings.cancel();
            return sheet.result();
        });
        dialog->mAct_SettingPDF();
    };
    sheetRun(false);
    EXPECT_FALSE(dialog->mGetSearchable());
    EXPECT_EQ(dialog->mGetPDFCorrection(), 2);
    sheetRun(true);
    EXPECT_TRUE(dialog->mGetSearchable());
    // The rotation adds 4 to the 2 already there, giving 6, so the earlier correction is kept; the
    // searchable setting has its own flag.
    EXPECT_EQ(dialog->mGetPDFCorrection(), 6);
}

} // namespace
