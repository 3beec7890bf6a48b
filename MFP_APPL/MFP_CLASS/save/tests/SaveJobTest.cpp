/*
 * Drives save and mail jobs from the building of their records to their end, with dialogs, alerts,
 * helper processes and the clock under the test's control. scanPages fills a picture list, start
 * turns its checked pictures into records and hands them to the shared job, and tick then runs the
 * job a step at a time; a job that succeeds needs one more tick to finish. An alert or dialog has
 * to be announced before the step that raises it. Shared objects and global settings are set in
 * SetUp and put back in TearDown, because they outlive a single test.
 */
#include "CIntakery.h"
#include "COutfoldry.h"
#include "Clock.h"
#include "MFPIndexManager.h"
#include "MFPGlobalRecord.h"
#include "PdfTestFiles.h"
#include "RecordingProcessLauncher.h"
#include "Rosterkeep.h"
#include "RosterkeepParentView.h"
#include "OcrEngine.h"
#include "OutputFile.h"
#include "SaveExecutor.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpProgressSheetDelegate.h"
#include "MFPEXIFManager.h"
#include "mfpSaveJob.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace {

// The picture list is built with a view. This one has no storage cache to offer and ignores tool
// tips, so a list can exist without a browser window.
class NoView final : public RosterkeepParentView {
public:
    CIntakery* mGetStorageCache() override { return nullptr; }
    void removeToolTip(qint64) override {}
};

// The save job with the browser's windows replaced by notes.
class NotedSaveJob final : public mfpSaveJob {
public:
    QStringList revealed;
    QStringList folderViews;
    QStringList removedFromSelection;

protected:
    void mRevealFolder(const QString& folder) override { revealed << folder; }
    void mChangeToFolderView(const QString& folder) override { folderViews << folder; }
    void mRemoveImageFromSelectedImageView(const QString& path) override { removedFromSelection << path; }
    QWidget* mParentWindow() const override { return nullptr; }
    bool mHasPDFLayoutApplication() const override { return false; }
    // The return value is the switch a test sets through convertCardPdfs. The four results are
    // filled either way, so the caller does not read unset values.
    bool mConvertCardPDF(std::int32_t* compression, std::int32_t* correction, bool* searchable,
                         std::int32_t* regCode) const override
    {
        *compression = 0;
        *correction = 0;
        *searchable = false;
        *regCode = 0;
        return convertCardPdfs;
    }

public:
    // Set between the making of the card list and the start of the job; while it is false, card
    // files are copied as they are.
    bool convertCardPdfs = false;
};

// The picture-view manager's side of a save: the files it was asked to put
// in the history.
struct HistoryNotes {
    // Filled by the job's historyItemAdded signal, in the order the signals come.
    QStringList history;
};

// Given to source pictures, to see whether a saved file takes its source's category, as a JPEG
// does, or that of its own kind, as a PDF does.
constexpr IndexCode kJobPhotoCategory = 1010000;

class SaveJob : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Time moves when a test calls clock.advance, so a delayed removal can be set off at a
        // chosen point instead of being waited for.
        Clock::setCurrentForTest(&clock);
        COutfoldry::resetForTest();
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        launcher = &RecordingProcessLauncher::install();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
        mfpProgressSheetDelegate::setSharedForTest(std::make_unique<mfpProgressSheetDelegate>());
        mfpMessageDlgDelegate::setSharedForTest(std::make_unique<mfpMessageDlgDelegate>());
        auto made = std::make_unique<NotedSaveJob>();
        // A borrowed pointer: the shared slot takes ownership below, and job must not be used once
        // TearDown has emptied that slot.
        job = made.get();
        // The job is both sender and context, so the connection ends with it and cannot write to
        // the notes of a fixture that is gone.
        QObject::connect(job, &mfpSaveJob::historyItemAdded, job,
            [this](const QString& path) { notes.history << path; });
        mfpSaveJob::setSharedForTest(std::move(made));
        // The usual case is a list of scanned documents. Tests of a memory card switch the mode
        // after this and rely on TearDown to put it back.
        gMFPGlobal.mediaMode = MediaMode::Document;
        QDir().mkpath(root() + QStringLiteral("/work"));
        // Turned pictures get their working copies here, outside the destination, so the copies do
        // not show up in savedFiles().
        gMFPGlobal.workDir = DirInfo::forFolder(root() + QStringLiteral("/work"));
        QDir().mkpath(destination());
    }
    void TearDown() override
    {
        // The job goes before the list, because it was started with a plain pointer to that list.
        mfpSaveJob::setSharedForTest(nullptr);
        list.reset();
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        mfpMessageDlgDelegate::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        MFPIndexManager::setSharedForTest(nullptr);
        // The global record lives as long as the test program. A card address or model name left
        // in it would change what the next test saves.
        gMFPGlobal.mediaMode = MediaMode::None;
        gMFPGlobal.workDir.clear();
        gMFPGlobal.cardSlot1.url.clear();
        gMFPGlobal.modelName.clear();
        COutfoldry::resetForTest();
        OutputFile::setWriteRoomForTest(-1);
        // The hook set by the road tests refers to local variables of the test body, so it must
        // not stay in place once that body has returned.
        SaveExecutor::setBeforeMoveHookForTest({});
        TempHome::TearDown();
    }

    // Worked out from folderName at every call. A test that changes the name after SetUp has to
    // make the new folder itself, since SetUp made the one called Saved.
    QString destination() const { return path(folderName); }
    QString saved(const QString& name) const { return destination() + QLatin1Char('/') + name; }
    // Hidden files count, so an expected list of one name also says that no temporary is lying
    // beside it.
    QStringList savedFiles() const { return QDir(destination()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Scanned pages of widths 100, 200, ... (72 dpi), all checked and valid.
    void scanPages(int count)
    {
        std::vector<PicData> records;
        for (int index = 0; index < count; ++index) {
            PicData record;
            // The width marks the page: index 0 is 100 pixels wide, index 3 is 400. The order of
            // the pages in a PDF can then be read from their widths.
            record.path = writeQtJpeg(path(QStringLiteral("scan/IMG_%1.jpg").arg(index)),
                                      markedPicture(100 * (index + 1), 120, Qt::white, 72));
            record.name = QFileInfo(record.path).fileName();
            record.url = QUrl::fromLocalFile(record.path);
            record.checked = true;
            records.push_back(record);
        }
        std::int32_t error = 0;
        // Replaces and destroys an earlier list, so this may be called again in a test only after
        // the job over that list has ended.
        list = std::make_unique<Rosterkeep>(0, &error, &view);
        // A failed ASSERT in a helper leaves the helper, not the test that called it, so later
        // failures in the same test may have their cause here.
        ASSERT_EQ(list->changePicDataH(std::move(records)), kNoErr);
    }
    // Refers to the record in the list itself, so setting checked or rotateKind changes what the
    // job will see. The reference is void once the list is replaced.
    PicData& picture(qint64 index) { return (*list->getPicDataH()).lock()[std::size_t(index)]; }

    // Builds and starts a job over the list, as the save and mail tasks do.
    std::int32_t start(SaveFileKind kind, const std::vector<qint64>* order = nullptr, bool mail = false,
                       std::int32_t mailAppl = -1, std::int32_t sizeChange = 0, std::int32_t sizeClass = 0,
                       bool searchable = false, std::int32_t regCode = 0)
    {
        Str255 name;
        name.assign(QStringLiteral("Scan"));
        // The number of records the builder made. It is also the result of start: 0 means the
        // builder gave no block, -1 that the job did not accept it.
        std::int32_t made = 0;
        QString folder;
        job->mClearSaveActions(true);
        auto block = job->mMakeSaveFileParamForFile(list.get(), mail, std::int32_t(list->numOfCheckedItems()),
                                                    destination(), name, kind, searchable, regCode, &made, &folder, sizeChange,
                                                    sizeClass, mailAppl, order);
        if (!block)
            return 0;
        // The record count is passed a second time as the number of progress steps. Three records
        // give a bar with maximum 2, because it counts from 0.
        return job->mStartSaveJob(list.get(), std::move(block), made, folder, made, {}) ? made : -1;
    }

    void tick() { job->mSaveOrSendMailFiles(); }
    // Ticks until the job has ended (at most a tick per record and page and one more).
    void tickToTheEnd()
    {
        // The limit keeps a job that does not end from hanging the test run; the check after the
        // loop then reports it.
        for (int ticks = 0; job->mHasJob() && ticks < 100; ++ticks)
            tick();
        EXPECT_FALSE(job->mHasJob());
    }
    // A job of one PDF of every checked picture: from the save-as-PDF dialog
    // (a record per picture) or from the Save task (one record carrying all).
    void startAllPages(bool oneRecord)
    {
        // Both ways lead to one PDF, but with three pictures the first makes three records of a
        // page and the second makes one record of three pages.
        if (!oneRecord) {
            ASSERT_GT(start(SaveFileKind::MultiPdf), 0);
            return;
        }
        Str255 name;
        name.assign(QStringLiteral("Scan"));
        std::int32_t pages = 0;
        std::int32_t made = 0;
        QString folder;
        auto block = job->mMakeSaveFileParamForMultiPDF(list.get(), false, std::int32_t(list->numOfCheckedItems()),
                                                        destination(), name, false, 0, &pages, &made, &folder, 0, 0,
                                                        -1, nullptr);
        ASSERT_TRUE(block);
        // Here the steps follow the pages, not the records: three pages give four steps and so a
        // bar that runs from 0 to 3.
        ASSERT_TRUE(job->mStartSaveJob(list.get(), std::move(block), made, folder, pages + 1, {}));
    }
    IndexCode filedUnder(const QString& file) const
    {
        // The status of the search is dropped, so a file the index does not know reads as
        // unclassified. The tests use that value to mean "not filed".
        IndexCode category = kUnclassifiedIndex;
        ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(file, &category);
        return category;
    }

    std::vector<double> pageWidths(const QString& pdf) const
    {
        std::vector<double> result;
        // At 72 dpi a pixel is a point, so a picture 300 pixels wide gives a page 300 points wide.
        // Rounding takes away what the conversion to PDF units adds or loses.
        for (const ShownPage& page : shownPages(pdf))
            result.push_back(std::round(page.points.width()));
        return result;
    }

    bool inHistory(const QString& file) const { return notes.history.contains(file); }

    // The save-complete message, answered with its OK button.
    void expectSaveCompleteAndPressOK()
    {
        // Has to be called before the tick that opens the dialog, since that tick does not return
        // until the dialog is answered. Clicking the real button runs the dialog's own handling of
        // OK.
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [](QDialog& dialog) {
            dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            return dialog.result();
        });
    }

    // Not constant, because the test of a folder the index refuses puts a line feed into the name.
    QString folderName = QStringLiteral("Saved");
    ManualClock clock;
    HistoryNotes notes;
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    RecordingProcessLauncher* launcher = nullptr;
    NotedSaveJob* job = nullptr;
    NoView view;
    // Declared after view so that it is destroyed first; the list was built with a pointer to that
    // view.
    std::unique_ptr<Rosterkeep> list;
};

TEST_F(SaveJob, ThreeJpegsTakeThreeTicksAndTheSaveCompleteDialogComesOnTheFourth)
{
    scanPages(5);
    // One picture unchecked and one gone leave indexes 0, 2 and 4, and so three records out of
    // five pictures.
    picture(1).checked = false;
    picture(3).status = PicData::kStatusGone;
    picture(4).rotateKind = 1; // turned in the grid: saved as shown
    ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(picture(4).path, kJobPhotoCategory);
    ASSERT_EQ(start(SaveFileKind::Jpeg), 3);
    mfpProgressSheetDelegate& sheet = *mfpProgressSheetDelegate::currentSheetDelegate();
    EXPECT_TRUE(sheet.mGetDialog()->isVisible());
    // Three files are steps 0 to 2.
    EXPECT_EQ(sheet.maximumValue(), 2);

    const QStringList names = {QStringLiteral("Scan.jpg"), QStringLiteral("Scan_0001.jpg"), QStringLiteral("Scan_0002.jpg")};
    for (int file = 0; file < 3; ++file) {
        tick();
        // One more file per tick: a tick that wrote two, or left a temporary, would break the
        // comparison.
        EXPECT_EQ(savedFiles(), names.mid(0, file + 1)) << "tick " << file + 1;
        EXPECT_EQ(sheet.subPrompt2(), names[file]);
        EXPECT_TRUE(job->mHasJob());
    }
    expectSaveCompleteAndPressOK();
    // No record is left for this tick, so it closes the sheet, shows the dialog and ends the job.
    tick();
    EXPECT_FALSE(job->mHasJob());
    EXPECT_FALSE(sheet.mGetDialog()->isVisible());
    EXPECT_EQ(dialogs->seen.size(), 1);
    EXPECT_EQ(job->folderViews, QStringList({destination()})) << "OK shows the folder";

    // The turned picture was saved turned, through a working copy filed under its category.
    QRect bounds;
    qint64 bytes = 0;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(saved(names[2])), &bounds, &bytes), kNoErr);
    // The picture is 500 by 120 in its own file. Turned once to the side, its width and height
    // change places.
    EXPECT_EQ(bounds.size(), QSize(120, 500));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/work/IMG_4.jpg")));
    IndexCode category = kUnclassifiedIndex;
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(saved(names[2]), &category), kIndexNoErr);
    EXPECT_EQ(category, kJobPhotoCategory);
    EXPECT_TRUE(inHistory(saved(names[0])));
    EXPECT_TRUE(picture(0).hidePageLabel);
    EXPECT_FALSE(picture(0).checked) << "saved pictures leave the selection";
    // The two pictures that were passed over are missing here, and their labels stay as they were,
    // so being in the list is not enough to count as saved.
    EXPECT_EQ(job->removedFromSelection, QStringList({picture(0).path, picture(2).path, picture(4).path}));
    EXPECT_TRUE(picture(1).hidePageLabel == 0 && picture(3).hidePageLabel == 0);
}

TEST_F(SaveJob, AMultiPagePdfOpensOnTheFirstTickAndClosesOnTheSixth)
{
    scanPages(5);
    // The numbers are picture indexes. Index 4 is the page 500 wide, index 2 the one 300 wide,
    // which gives 500, 300, 100, 200, 400 in the finished file.
    const std::vector<qint64> dialogOrder = {4, 2, 0, 1, 3};
    ASSERT_EQ(start(SaveFileKind::MultiPdf, &dialogOrder), 5);
    tick();
    const QString pdf = saved(QStringLiteral("Scan.pdf"));
    EXPECT_EQ(job->mGetMultiPDFURL(), QUrl::fromLocalFile(pdf)) << "the name it is to get";
    // Ticks two to five add the remaining pages. The PDF gets its name on the sixth, when no
    // record is left.
    for (int page = 2; page <= 5; ++page)
        tick();
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing under the name while the pages are added";
    // The label belongs to the finished file: pages already added to the PDF would be lost if a
    // later step failed, so they must not be marked early.
    EXPECT_EQ(picture(0).hidePageLabel, 0) << "not saved before the PDF is";
    expectSaveCompleteAndPressOK();
    tick();
    EXPECT_FALSE(job->mHasJob());
    EXPECT_EQ(pageWidths(pdf), (std::vector<double> {500, 300, 100, 200, 400})) << "in the dialog's order";
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("Scan.pdf")}));
    IndexCode category = kUnclassifiedIndex;
    ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(pdf, &category);
    EXPECT_EQ(category, kIndexCodePDFDocument);
    EXPECT_TRUE(inHistory(pdf));
}

TEST_F(SaveJob, ARecordOfTheMultiPageBuilderCarriesAllItsPages)
{
    scanPages(3);
    Str255 name;
    name.assign(QStringLiteral("Scan"));
    std::int32_t pages = 0;
    std::int32_t made = 0;
    QString folder;
    auto block = job->mMakeSaveFileParamForMultiPDF(list.get(), false, 3, destination(), name, false, 0, &pages, &made,
                                                    &folder, 0, 0, -1, nullptr);
    ASSERT_TRUE(block);
    job->mStartSaveJob(list.get(), std::move(block), made, folder, pages + 1, {});
    // All three pages belong to one record, so a single tick writes them and the next one ends the
    // job.
    tick();
    expectSaveCompleteAndPressOK();
    tick();
    EXPECT_FALSE(job->mHasJob());
    EXPECT_EQ(pageWidths(saved(QStringLiteral("Scan.pdf"))), (std::vector<double> {100, 200, 300}));
    // Even though there was one record, the bar has moved by pages, to the last of its values 0 to
    // 3.
    EXPECT_EQ(mfpProgressSheetDelegate::currentSheetDelegate()->currentValue(), 3);
}

TEST_F(SaveJob, EveryPdfOfAPicturePerFileJobIsFiledAsAPdfDocument)
{
    scanPages(2);
    // One source is filed as a photo and the other is not, yet both PDFs must end in the same
    // category: the source's code is not carried over to a PDF.
    ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(picture(0).path, kJobPhotoCategory);
    ASSERT_EQ(start(SaveFileKind::Pdf), 2);
    tick();
    tick();
    expectSaveCompleteAndPressOK();
    // The third tick, after one for each of the two files, brings the dialog.
    tick();
    for (const QString& file : {QStringLiteral("Scan.pdf"), QStringLiteral("Scan_0001.pdf")}) {
        IndexCode category = kUnclassifiedIndex;
        ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(saved(file), &category);
        EXPECT_EQ(category, kIndexCodePDFDocument) << file.toStdString();
        EXPECT_TRUE(inHistory(saved(file))) << file.toStdString();
    }
}

// What goes under a card job after its first file: the card (the card panel
// tells the user when it lets it go) or one picture of it. Either is a
// failure the job ends with, never a Break.
struct CardGoneCase {
    const char* name;
    bool cardOut;
    const char* alert;   // "" when the job tells nothing itself
    StatusCode status;
};

class SaveJobCardGone : public SaveJob, public ::testing::WithParamInterface<CardGoneCase> {};

TEST_P(SaveJobCardGone, CardFilesAreCopiedUnderAFreeNameUntilTheSourceGoes)
{
    gMFPGlobal.mediaMode = MediaMode::MemoryCard;
    // The card is present as long as this address is set; the test takes it out by clearing the
    // address.
    gMFPGlobal.cardSlot1.url = QUrl::fromLocalFile(path(QStringLiteral("card/.")));
    std::vector<PicData> records;
    for (const QString& name : {QStringLiteral("DSC_0001.JPG"), QStringLiteral("DSC_0002.JPG"), QStringLiteral("DSC_0003.JPG")}) {
        PicData record;
        record.path = writeQtJpeg(path(QStringLiteral("card/DCIM/") + name), markedPicture(64, 48, Qt::red, 72));
        record.name = name;
        record.checked = true;
        records.push_back(record);
    }
    std::int32_t error = 0;
    list = std::make_unique<Rosterkeep>(0, &error, &view);
    ASSERT_EQ(list->changePicDataH(std::move(records)), kNoErr);
    // Takes the name of the first picture, so its copy must go to DSC_0001_0001.JPG: the number
    // follows the stem, and the extension keeps its capitals.
    writeTestFile(saved(QStringLiteral("DSC_0001.JPG")), "already here");

    ASSERT_EQ(start(SaveFileKind::Jpeg), 3);
    tick();
    // Equal bytes show a plain copy. Reading and writing the JPEG again would give the same
    // picture but hardly the same file.
    EXPECT_EQ(fileBytes(saved(QStringLiteral("DSC_0001_0001.JPG"))), fileBytes(picture(0).path)) << "copied as it is";
    EXPECT_EQ(fileBytes(saved(QStringLiteral("DSC_0001.JPG"))), QByteArray("already here"));
    IndexCode category = kUnclassifiedIndex;
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(saved(QStringLiteral("DSC_0001_0001.JPG")),
                                                                            &category),
              kIndexNotIndexedErr);

    // Done between two ticks: the first file is complete, and the loss is met at the start of the
    // second.
    if (GetParam().cardOut)
        gMFPGlobal.cardSlot1.url.clear();
    else
        ASSERT_TRUE(QFile::remove(picture(1).path));
    if (*GetParam().alert)
        alerts->expect(QLatin1String(GetParam().alert));
    // One tick both meets the failure and ends the job; no further tick is needed, and no dialog
    // is announced because none may come.
    tick();
    EXPECT_FALSE(job->mHasJob());
    EXPECT_EQ(job->lastJobStatus(), GetParam().status);
    EXPECT_EQ(alerts->shown.size(), *GetParam().alert ? 1u : 0u);
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "no save-complete dialog";
    // The copy made before the loss stays, and the third picture, which would still be there in
    // the second case, is not tried.
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("DSC_0001.JPG"), QStringLiteral("DSC_0001_0001.JPG")}));
}

INSTANTIATE_TEST_SUITE_P(SaveJob, SaveJobCardGone,
    ::testing::Values(CardGoneCase {"cardTakenOut", true, "", kNsvErr},
                      CardGoneCase {"pictureGoneFromTheCard", false, "IDS_ERROR8_MSG_1", kFnfErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveJob, BreakOnTheThirdPageEndsTheJobAndRemovesThePartlyWrittenPdfLater)
{
    scanPages(5);
    ASSERT_EQ(start(SaveFileKind::MultiPdf), 5);
    tick();
    tick();
    // Break only leaves a mark here. The job looks at it after the step in hand, which is why one
    // more tick is run before it is expected to be over.
    mfpProgressSheetDelegate::currentSheetDelegate()->mAct_Break();
    tick(); // the third page is still written; Break is seen at its end
    EXPECT_FALSE(job->mHasJob());
    EXPECT_FALSE(mfpProgressSheetDelegate::currentSheetDelegate()->mGetDialog()->isVisible());
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "no save-complete dialog";
    EXPECT_TRUE(job->revealed.isEmpty());
    tick(); // nothing left to do
    // The unfinished PDF is removed with a delay, so the folder is looked at after the clock has
    // moved on.
    clock.advance(10000);
    EXPECT_TRUE(savedFiles().isEmpty());
}

// German chosen where only the English recognition data is installed: the
// user is told which package to install, and nothing is saved, not even a
// PDF without its text layer.
TEST_F(SaveJob, AMissingOcrLanguageIsNamedWithItsPackageAndNothingIsSaved)
{
    // The test needs real English data to link to. Without it the outcome would say nothing about
    // the missing language, so it is skipped rather than failed.
    const QString english = OcrEngine::dataDirectory() + QStringLiteral("/eng.traineddata");
    if (!QFile::exists(english))
        GTEST_SKIP() << "no English recognition data";
    const QString data = path(QStringLiteral("tessdata"));
    QDir().mkpath(data);
    // The folder holds a link to the English data and nothing else. Tesseract looks for its
    // languages where TESSDATA_PREFIX points, so German cannot be found even on a machine that has
    // it.
    ASSERT_TRUE(QFile::link(english, data + QStringLiteral("/eng.traineddata")));
    setEnv("TESSDATA_PREFIX", data);
    constexpr std::int32_t kGerman = 3;
    for (const SaveFileKind kind : {SaveFileKind::Pdf, SaveFileKind::MultiPdf}) {
        SCOPED_TRACE(int(kind));
        scanPages(2);
        // The alerts of the first round are dropped, so the count of one below stands for this
        // kind alone.
        alerts->shown.clear();
        alerts->expect(QStringLiteral("IDS_OCR_LANGUAGE_MISSING"));
        ASSERT_GT(start(kind, nullptr, false, -1, 0, 0, true, kGerman), 0);
        tick();
        // A job of two records that succeeds would need a third tick to end. Being over after the
        // second shows that a failure stopped it.
        tick();
        EXPECT_FALSE(job->mHasJob()) << "the first failure ends the job";
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_TRUE(alerts->shown[0].messageText.contains(QStringLiteral("tesseract-ocr-deu")));
        EXPECT_TRUE(alerts->shown[0].messageText.contains(QStringLiteral("German")));
        // Moves past any delayed removal, so that a temporary file waiting for it is not mistaken
        // for one that stays.
        clock.advance(10000);
        EXPECT_TRUE(savedFiles().isEmpty()) << "no PDF and no temporary file";
    }
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "no save-complete dialog";
}

TEST_F(SaveJob, BreakBetweenSingleFilesKeepsTheFilesWrittenSoFar)
{
    scanPages(5);
    ASSERT_EQ(start(SaveFileKind::Tiff), 5);
    tick();
    tick();
    // As with the PDF, the file of the next tick is still written, so two files before Break
    // become three. Single files are complete in themselves and are kept.
    mfpProgressSheetDelegate::currentSheetDelegate()->mAct_Break();
    tick();
    EXPECT_FALSE(job->mHasJob());
    EXPECT_EQ(savedFiles(),
              QStringList({QStringLiteral("Scan.tif"), QStringLiteral("Scan_0001.tif"), QStringLiteral("Scan_0002.tif")}));
    // The same wait that clears away an unfinished PDF must leave these files alone.
    clock.advance(10000);
    EXPECT_EQ(savedFiles().size(), 3);
}

TEST_F(SaveJob, PagesAddedToAnExistingPdfMakeANewFileAndLeaveTheOldOne)
{
    scanPages(2);
    // At 900 wide the old pages cannot be confused with the new ones of 100 and 200.
    const QString existing = writeQtJpeg(path(QStringLiteral("old/page.jpg")), markedPicture(900, 120, Qt::white, 72));
    QUrl existingPdf = QUrl::fromLocalFile(path(QStringLiteral("old/Existing.pdf")));
    ASSERT_EQ(COutfoldry::ExportToPDFNA({QUrl::fromLocalFile(existing), QUrl::fromLocalFile(existing),
                                         QUrl::fromLocalFile(existing)},
                                        3, existingPdf, false, 0, 0),
              kNoErr);
    const QByteArray before = fileBytes(existingPdf.toLocalFile());
    // The old PDF is given to the job apart from the records, which name the two new pages alone.
    // It must be set before the job starts.
    job->mSetAddToPDFSource(existingPdf.toLocalFile());
    ASSERT_EQ(start(SaveFileKind::AddPdf), 2);
    tick();
    tick();
    // Compared before the closing tick and again after it, since the pages are joined at the end
    // and that step could touch the old file too.
    EXPECT_EQ(fileBytes(existingPdf.toLocalFile()), before);
    expectSaveCompleteAndPressOK();
    tick();
    EXPECT_EQ(fileBytes(existingPdf.toLocalFile()), before) << "never changed";
    // The three old pages come first, then the two new ones, in a new file under the chosen name.
    EXPECT_EQ(pageWidths(saved(QStringLiteral("Scan.pdf"))), (std::vector<double> {900, 900, 900, 100, 200}));
    clock.advance(10000);
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("Scan.pdf")}));
}

TEST_F(SaveJob, MailCopiesAreReducedAndHandedOverOneTickAfterTheLast)
{
    std::vector<PicData> records;
    for (int index = 0; index < 2; ++index) {
        PicData record;
        // At 1600 by 1200 the picture is twice the size of the mail limit in both directions, so a
        // copy that was not reduced fails the check of its bounds.
        record.path = writeQtJpeg(path(QStringLiteral("photos/P%1.jpg").arg(index)),
                                  markedPicture(1600, 1200, Qt::green, 300));
        record.checked = true;
        records.push_back(record);
    }
    std::int32_t error = 0;
    list = std::make_unique<Rosterkeep>(0, &error, &view);
    ASSERT_EQ(list->changePicDataH(std::move(records)), kNoErr);

    // The 0 stands for a mail application chosen, where -1 means none; the 1 after it asks for the
    // change of size.
    ASSERT_EQ(start(SaveFileKind::KeepSource, nullptr, true, 0, 1, SaveKinds::kMailSize800x600), 2);
    tick();
    tick();
    // Both files are written by now, but the mail program gets them together, so nothing may be
    // launched before the closing tick.
    EXPECT_TRUE(launcher->launches.empty());
    tick();
    ASSERT_EQ(launcher->launches.size(), 1u);
    // One launch for the whole job, with the option repeated before each file and the files in the
    // order they were written.
    EXPECT_EQ(launcher->launches[0].arguments,
              QStringList({QStringLiteral("--attach"), saved(QStringLiteral("Scan.jpg")), QStringLiteral("--attach"),
                           saved(QStringLiteral("Scan_0001.jpg"))}));
    QRect bounds;
    qint64 bytes = 0;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(saved(QStringLiteral("Scan.jpg"))), &bounds, &bytes),
              kNoErr);
    // The limit is a box the picture has to fit, so the check is for "at most" and leaves the
    // rounding of the sides open.
    EXPECT_LE(bounds.width(), 800);
    EXPECT_LE(bounds.height(), 600);
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "mail shows no save-complete dialog";
    EXPECT_TRUE(inHistory(saved(QStringLiteral("Scan.jpg"))));
    IndexCode category = kUnclassifiedIndex;
    EXPECT_NE(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(saved(QStringLiteral("Scan.jpg")), &category),
              kIndexNoErr) << "mail files are not filed";
}

TEST_F(SaveJob, AMailedMultiPagePdfIsAttachedAloneWhenItIsClosed)
{
    scanPages(2);
    // Two records, one PDF: the attachment must be the finished file, not something for each
    // record.
    ASSERT_EQ(start(SaveFileKind::MultiPdf, nullptr, true, 0), 2);
    tick();
    tick();
    // The PDF has no name yet after its pages are added, so there is nothing that could be
    // attached.
    EXPECT_TRUE(launcher->launches.empty());
    tick();
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].arguments, QStringList({QStringLiteral("--attach"), saved(QStringLiteral("Scan.pdf"))}));
    EXPECT_EQ(pageWidths(saved(QStringLiteral("Scan.pdf"))), (std::vector<double> {100, 200}));
    EXPECT_TRUE(dialogs->seen.isEmpty());
}

// The desktop's mail helper starts even without a mail program and tells so
// only when it ends; a helper that cannot start at all is told at once.
struct MailEndCase {
    const char* name;
    bool helperStarts;
    HelperEnd end;
    const char* alert;   // "" for none
};

class SaveJobMailEnd : public SaveJob, public ::testing::WithParamInterface<MailEndCase> { };

TEST_P(SaveJobMailEnd, TellsOnceWhatIsMissing)
{
    scanPages(1);
    // False makes the launch itself fail; the end of the helper then plays no part.
    launcher->succeed = GetParam().helperStarts;
    const bool told = *GetParam().alert;
    // The place of the announcement is part of the test. A helper that cannot start must be
    // reported during the ticks; for one that did start, the alert is announced after them, just
    // before its end.
    if (told && !GetParam().helperStarts)
        alerts->expect(QLatin1String(GetParam().alert));
    ASSERT_EQ(start(SaveFileKind::Jpeg, nullptr, true, 0), 1);
    tick();
    tick();
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("xdg-email"));
    if (told && GetParam().helperStarts)
        alerts->expect(QLatin1String(GetParam().alert));
    // For the helper that never started this must not bring a second alert, which the count below
    // would show.
    launcher->endHelpers(GetParam().end);
    EXPECT_EQ(alerts->shown.size(), told ? 1u : 0u);
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("Scan.jpg")})) << "the file stays for another try";
}

INSTANTIATE_TEST_SUITE_P(SaveJob, SaveJobMailEnd,
    ::testing::Values(MailEndCase {"mailProgramTookTheFiles", true, HelperEnd::HandedOn, ""},
                      MailEndCase {"noMailProgramInstalled", true, HelperEnd::NoProgram, "IDS_NO_MAIL_PROGRAM"},
                      MailEndCase {"mailProgramFailed", true, HelperEnd::Failed, "IDS_ERROR5_MSG_1"},
                      MailEndCase {"mailHelperMissing", false, HelperEnd::NoProgram, "IDS_NO_MAIL_PROGRAM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveJob, AMailWithoutMailApplicationWritesTheFilesAndShowsTheFolder)
{
    scanPages(1);
    // With no mail application the files are still written as for mail, and the closing tick shows
    // their folder in place of a launch.
    ASSERT_EQ(start(SaveFileKind::Jpeg, nullptr, true, -1), 1);
    tick();
    tick();
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(job->revealed, QStringList({destination()}));
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("Scan.jpg")}));
}

TEST_F(SaveJob, BuildersKeepTheRootAsOneSlashAndRefuseAnUnusableFolder)
{
    scanPages(2);
    Str255 name;
    name.assign(QStringLiteral("Scan"));
    std::int32_t made = 0;
    QString folder;
    // The blocks in this test are looked at and dropped. None is started, so nothing is written to
    // the root folder.
    auto block = job->mMakeSaveFileParamForFile(list.get(), false, 2, QStringLiteral("/"), name, SaveFileKind::Pdf, true, 14,
                                                &made, &folder, 0, 0, -1, nullptr);
    ASSERT_TRUE(block);
    EXPECT_EQ(made, 2);
    // Adding a slash to the folder without a check would give "//" here.
    EXPECT_EQ(block->values()[0].destDirPath, QStringLiteral("/"));
    EXPECT_EQ(block->values()[1].picDataIndex, 1);
    EXPECT_EQ(block->values()[1].isPDFKind, 1);
    EXPECT_EQ(block->values()[1].pdfRegCode, 14);

    // A dialog order naming more pictures than were counted stops at the block's end.
    const std::vector<qint64> longOrder = {1, 0, 1, 0};
    // Two pictures were counted, so the block has room for two records; the last two of the four
    // numbers in the order are left out.
    block = job->mMakeSaveFileParamForFile(list.get(), false, 2, destination(), name, SaveFileKind::Jpeg, false, 0, &made,
                                           &folder, 0, 0, -1, &longOrder);
    ASSERT_TRUE(block);
    EXPECT_EQ(made, 2);

    std::int32_t pages = 0;
    block = job->mMakeSaveFileParamForMultiPDF(list.get(), false, 2, destination(), name, false, 0, &pages, &made,
                                               &folder, 0, 0, -1, nullptr);
    ASSERT_TRUE(block);
    EXPECT_EQ(pages, 2);
    // Two pages in one record: the page count and the record count are separate results of this
    // builder.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(block->values()[0].pageList.size(), 2u);

    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    block = job->mMakeSaveFileParamForFile(list.get(), false, 2, root() + QStringLiteral("/gone"), name, SaveFileKind::Jpeg,
                                           false, 0, &made, &folder, 0, 0, -1, nullptr);
    EXPECT_FALSE(block);
    // The count still held 1 from the call before, so 0 shows that a refusal resets it.
    EXPECT_EQ(made, 0);

    // With nothing checked the builder gives no block even though the caller counted two. No alert
    // is announced, so this refusal is a quiet one.
    for (qint64 index = 0; index < 2; ++index)
        picture(index).checked = false;
    EXPECT_FALSE(job->mMakeSaveFileParamForFile(list.get(), false, 2, destination(), name, SaveFileKind::Jpeg, false, 0,
                                                &made, &folder, 0, 0, -1, nullptr));
}

TEST_F(SaveJob, APictureWhoseTurnedCopyCannotBeMadeIsReportedNotSavedWithoutIt)
{
    scanPages(2);
    // A turned picture is saved through a copy in the work folder. That folder does not exist
    // here, so the copy fails while the picture itself could still be read.
    picture(0).rotateKind = 2;
    gMFPGlobal.workDir = DirInfo::forFolder(root() + QStringLiteral("/no-work-folder"));
    ASSERT_EQ(start(SaveFileKind::Jpeg), 2);
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    // The alert comes on this tick, but the job is not ended by it, unlike a file that cannot be
    // written.
    tick();
    EXPECT_TRUE(savedFiles().isEmpty());
    tick();
    // The picture that failed used up no name, so the second one is saved as Scan.jpg and not as
    // Scan_0001.jpg.
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("Scan.jpg")})) << "the job goes on with the next picture";
    expectSaveCompleteAndPressOK();
    tick();
}

// The texts a label had each time it was drawn.
class PaintedTexts final : public QObject {
public:
    // Returning false lets the label go on to draw itself. The cast below holds because the filter
    // is put on a label and nothing else.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            texts << static_cast<QLabel*>(watched)->text();
        return false;
    }
    QStringList texts;
};

// Each file is written inside one tick, before the event loop runs again:
// the sheet must already say what it does and be drawn with the file's name.
TEST_F(SaveJob, TheSheetIsDrawnWithItsTextsWhileTheFilesAreWritten)
{
    scanPages(2);
    ASSERT_EQ(start(SaveFileKind::Jpeg), 2);
    QDialog* dialog = mfpProgressSheetDelegate::currentSheetDelegate()->mGetDialog();
    const QList<QLabel*> lines = dialog->findChildren<QLabel*>();
    // The order matters: the first line says what the sheet does, and the third shows the name of
    // the file being written.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0]->text().trimmed().isEmpty()) << "the sheet says what it does";
    auto* bar = dialog->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(bar->minimum(), bar->maximum());
    EXPECT_EQ(bar->value(), bar->minimum());
    // Lets the first showing and drawing happen now, before the filter is in place, so that what
    // is noted later comes from the ticks.
    QCoreApplication::processEvents(); // the sheet comes up

    PaintedTexts painted;
    // The label outlives painted. Qt forgets an event filter when the filter object is destroyed,
    // so nothing has to be removed by hand.
    lines[2]->installEventFilter(&painted);
    // No events are processed by the test from here on. A text that was drawn must therefore have
    // been drawn inside the tick, by the job itself.
    tick();
    EXPECT_TRUE(painted.texts.contains(QStringLiteral("Scan.jpg"))) << painted.texts.join(u'|').toStdString();
    tick();
    EXPECT_TRUE(painted.texts.contains(QStringLiteral("Scan_0001.jpg"))) << painted.texts.join(u'|').toStdString();
    // Two files make a bar from 0 to 1, so it is full after the second, before the closing tick.
    EXPECT_EQ(bar->value(), bar->maximum());
    expectSaveCompleteAndPressOK();
    tick();
}


// A saved JPEG names the printer, not the folder the picture lies in, and a
// mail written after it carries none of its Exif: each file's Exif is its own.
TEST_F(SaveJob, ExifOfASavedJpegIsItsOwnAndNamesThePrinter)
{
    gMFPGlobal.modelName = QStringLiteral("MFP-A4 Series");
    scanPages(2);
    // Leaves the picture 100 wide for the save; the other, 200 wide, is kept for the mail.
    picture(1).checked = false;
    ASSERT_EQ(start(SaveFileKind::Jpeg), 1);
    tick();
    expectSaveCompleteAndPressOK();
    tick();
    MFPEXIFManager savedExif;
    ASSERT_TRUE(savedExif.getExifInfoForPath(saved(QStringLiteral("Scan.jpg"))));
    EXPECT_EQ(savedExif.modelName(), QStringLiteral("MFP-A4 Series"));
    EXPECT_EQ(savedExif.imageSize(), QSizeF(100, 120));

    // The selection is swapped for a second job on the same objects, which is where Exif values
    // kept from the first would show.
    picture(0).checked = false;
    picture(1).checked = true;
    ASSERT_EQ(start(SaveFileKind::Jpeg, nullptr, true, -1), 1);
    tick();
    tick();
    // Scan.jpg is taken by the file saved before, so the mail copy gets the next free name.
    const QString mailed = saved(QStringLiteral("Scan_0001.jpg"));
    QRect bounds;
    qint64 bytes = 0;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(mailed), &bounds, &bytes), kNoErr);
    // The width of 200 proves that the mailed file is the second picture, so the missing Exif is
    // not checked on the wrong file.
    EXPECT_EQ(bounds.size(), QSize(200, 120));
    MFPEXIFManager mailedExif;
    EXPECT_FALSE(mailedExif.getExifInfoForPath(mailed)) << "no Exif of the picture saved before";
}

// A file that cannot be written ends the job after its alert, and the step
// reports what went wrong: a failure is neither a Break nor a skipped file.
struct WriteFailureCase {
    const char* name;
    bool mail;
};

class SaveJobWriteFailure : public SaveJob, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(SaveJobWriteFailure, EndsTheJobWithTheRealStatus)
{
    scanPages(2);
    ASSERT_EQ(start(SaveFileKind::Jpeg, nullptr, GetParam().mail, -1), 2);
    // Removed after the start, so that the builder still accepts both pictures and the loss is met
    // when the file is written.
    ASSERT_TRUE(QFile::remove(picture(0).path));
    // Filled by hand to call one step directly and read its status, which a tick would not return.
    // Index 0 is the picture just removed.
    mfpSaveFileParam record;
    record.picDataIndex = 0;
    record.fileKind = SaveFileKind::Jpeg;
    record.forSendMail = GetParam().mail ? 1 : 0;
    record.saveName.assign(QStringLiteral("Scan"));
    record.destDirPath = destination() + QLatin1Char('/');
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    const StatusCode status = GetParam().mail ? job->mMailSend1File(record, nullptr) : job->mSave1File(record);
    EXPECT_EQ(status, kFnfErr);
    // The step does not end the job itself. It leaves this mark, and the tick that runs a step
    // acts on it.
    EXPECT_TRUE(job->mStepEndsJob());
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(savedFiles().isEmpty());

    // Through the idle tick the job ends there, without a save-complete dialog.
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    // The direct call took no record from the job, so this tick meets the same missing picture
    // again and a second alert has to be announced for it.
    tick();
    EXPECT_FALSE(job->mHasJob());
    EXPECT_TRUE(savedFiles().isEmpty()) << "the second picture is not written after the failure";
    EXPECT_TRUE(dialogs->seen.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SaveJob, SaveJobWriteFailure,
    ::testing::Values(WriteFailureCase{"save", false}, WriteFailureCase{"mail", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveJob, NothingHappensWhileTheCallersDialogIsUp)
{
    scanPages(1);
    ASSERT_EQ(start(SaveFileKind::Pict), 1);
    // The second set of records is built and then turned away, hence -1 and not 0. The Pict job
    // must be unharmed by it, as its file is still written below.
    EXPECT_EQ(start(SaveFileKind::Jpeg), -1) << "one job at a time";
    // While this is set a tick does nothing and uses up no record, so the file comes with the
    // first tick after it is cleared.
    job->mSetHasDialog(true);
    tick();
    EXPECT_TRUE(savedFiles().isEmpty());
    job->mSetHasDialog(false);
    tick();
    EXPECT_EQ(savedFiles(), QStringList({QStringLiteral("Scan.pct")}));
    expectSaveCompleteAndPressOK();
    tick();
    // One record makes one step, and a bar that counts from 0 has its end there too.
    EXPECT_EQ(mfpProgressSheetDelegate::currentSheetDelegate()->currentValue(), 0) << "a one-file bar has maximum 0";
}

// A PDF of all pages that a full disk stops: the user is told once, with the
// folder; no page counts as saved (the quit still asks for them), nothing is
// filed or put in the history, and nothing is left in the folder.
struct FullFolderCase {
    const char* name;
    bool oneRecord;   // the Save task's builder; else a record per page (the save-as-PDF dialog)
};

class SaveJobFullFolder : public SaveJob, public ::testing::WithParamInterface<FullFolderCase> {};

TEST_P(SaveJobFullFolder, AllPagesInOnePdfSaveNoPageAndFileNothing)
{
    scanPages(3);
    startAllPages(GetParam().oneRecord);
    // The folder's volume takes 600 bytes more: the pages never fit.
    OutputFile::setWriteRoomForTest(600);
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_7"));
    // The two builders need different numbers of ticks for the same three pages, so the ticks are
    // not counted here.
    tickToTheEnd();
    OutputFile::setWriteRoomForTest(-1);

    ASSERT_EQ(alerts->shown.size(), 1u) << "told once";
    // The alert has to name the folder, because that tells the user where room is needed.
    EXPECT_TRUE(alerts->shown[0].messageText.contains(destination())) << alerts->shown[0].messageText.toStdString();
    EXPECT_EQ(job->lastJobStatus(), kDskFulErr);
    for (qint64 page = 0; page < 3; ++page) {
        EXPECT_EQ(picture(page).hidePageLabel, 0) << "page " << page << " is not saved";
        // Pages may have been added before the room ran out. They were in a PDF that never came to
        // be, so they stay checked like the rest.
        EXPECT_TRUE(picture(page).checked) << "page " << page << " stays in the selection";
    }
    EXPECT_TRUE(job->removedFromSelection.isEmpty());
    IndexCode category = kUnclassifiedIndex;
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(saved(QStringLiteral("Scan.pdf")), &category),
              kIndexNotIndexedErr) << "nothing filed";
    EXPECT_TRUE(notes.history.isEmpty());
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "no save-complete dialog";
    // Looked at once straight after the job and again after the clock has moved on, so neither
    // leftovers nor files that appear late go unseen.
    EXPECT_TRUE(savedFiles().isEmpty()) << savedFiles().join(u' ').toStdString();
    clock.advance(10000);
    EXPECT_TRUE(savedFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SaveJob, SaveJobFullFolder,
    ::testing::Values(FullFolderCase{"fromTheSaveAsPdfDialog", false}, FullFolderCase{"fromTheSaveTask", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every road of the save job writes its file under a hidden temporary in the
// folder, gives it its name only once it is complete, and files it as its
// kind says (a card's file not at all).
enum class SaveRoad { PdfPerPicture, AllPages, AddedToAPdf, CardCopy, CardPdfRewritten };

struct RoadCase {
    // Also the end of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    SaveRoad road;
    const char* written;
    IndexCode category;   // unclassified: not filed
};

// Adds a card with a single file to the fixture. The other roads start from scanned pages.
class SaveJobRoads : public SaveJob, public ::testing::WithParamInterface<RoadCase> {
protected:
    // One picture of a memory card, checked.
    void cardPicture(const QString& name)
    {
        gMFPGlobal.mediaMode = MediaMode::MemoryCard;
        gMFPGlobal.cardSlot1.url = QUrl::fromLocalFile(path(QStringLiteral("card/.")));
        const QString file = path(QStringLiteral("card/DCIM/") + name);
        // The page is written as a JPEG first. For a .pdf name it becomes the source of a one-page
        // PDF and stays beside it, outside the list; otherwise it is renamed to the file wanted.
        const QString picture = writeQtJpeg(path(QStringLiteral("card/DCIM/page.jpg")), markedPicture(64, 48, Qt::red, 72));
        if (name.endsWith(QLatin1String(".pdf")))
            ASSERT_EQ(COutfoldry::ExportToPDFNA({QUrl::fromLocalFile(picture)}, 1, QUrl::fromLocalFile(file), false, 0, 0),
                      kNoErr);
        else
            ASSERT_TRUE(QFile::rename(picture, file));
        PicData record;
        record.path = file;
        record.name = name;
        record.checked = true;
        std::int32_t error = 0;
        list = std::make_unique<Rosterkeep>(0, &error, &view);
        ASSERT_EQ(list->changePicDataH({record}), kNoErr);
    }
};

TEST_P(SaveJobRoads, WriteATemporaryThenTheFreeNameAndFileIt)
{
    const RoadCase& row = GetParam();
    const QString written = saved(QLatin1String(row.written));
    QStringList atTheMove;
    // Called with the path of the temporary just before it gets its final name, the one moment
    // when the finished file can be seen still hidden.
    SaveExecutor::setBeforeMoveHookForTest([&](const QString& temporary) {
        // The same folder means the same volume, so the file can be given its name by a rename
        // instead of being copied under it piece by piece.
        EXPECT_EQ(QFileInfo(temporary).absolutePath(), destination());
        EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QLatin1Char('.'))) << "hidden";
        EXPECT_GT(QFileInfo(temporary).size(), 0) << "complete before it is named";
        // Overwritten at each call, so it holds the state at the last move. One entry in it means
        // the temporary was there alone and the final name was not yet taken.
        atTheMove = savedFiles();
    });
    switch (row.road) {
    case SaveRoad::PdfPerPicture:
        scanPages(1);
        ASSERT_EQ(start(SaveFileKind::Pdf), 1);
        break;
    case SaveRoad::AllPages:
        scanPages(2);
        // The road with one record per page; the builder that puts all pages into one record has
        // its own test above.
        startAllPages(false);
        break;
    case SaveRoad::AddedToAPdf: {
        scanPages(2);
        const QString page = writeQtJpeg(path(QStringLiteral("old/page.jpg")), markedPicture(900, 120, Qt::white, 72));
        const QString existing = path(QStringLiteral("old/Existing.pdf"));
        ASSERT_EQ(COutfoldry::ExportToPDFNA({QUrl::fromLocalFile(page)}, 1, QUrl::fromLocalFile(existing), false, 0, 0),
                  kNoErr);
        // Set before the start, and the old file lies in another folder, so it cannot appear in
        // the lists of the destination.
        job->mSetAddToPDFSource(existing);
        ASSERT_EQ(start(SaveFileKind::AddPdf), 2);
        break;
    }
    case SaveRoad::CardCopy:
        cardPicture(QStringLiteral("DSC_0001.JPG"));
        ASSERT_EQ(start(SaveFileKind::Jpeg), 1);
        break;
    case SaveRoad::CardPdfRewritten:
        cardPicture(QStringLiteral("DOC.pdf"));
        job->convertCardPdfs = true;
        // The kind asked for is Jpeg, yet the result is DOC.pdf: a card file keeps its own name
        // and type, even when the PDF is written anew.
        ASSERT_EQ(start(SaveFileKind::Jpeg), 1);
        break;
    }
    expectSaveCompleteAndPressOK();
    tickToTheEnd();
    clock.advance(10000); // the pages file of an append goes then

    // A second file would mean pages or a target visible during the work; none would mean the hook
    // was never called.
    ASSERT_EQ(atTheMove.size(), 1) << "only the temporary while it is written: " << atTheMove.join(u' ').toStdString();
    EXPECT_NE(atTheMove[0], QLatin1String(row.written));
    EXPECT_EQ(savedFiles(), QStringList{QLatin1String(row.written)});
    // For the two card rows this is the unclassified code, which filedUnder also gives for a file
    // the index does not know.
    EXPECT_EQ(filedUnder(written), row.category);
    EXPECT_TRUE(inHistory(written));
    EXPECT_TRUE(alerts->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(SaveJob, SaveJobRoads,
    ::testing::Values(RoadCase{"onePdfPerPicture", SaveRoad::PdfPerPicture, "Scan.pdf", kIndexCodePDFDocument},
                      RoadCase{"allPagesInOnePdf", SaveRoad::AllPages, "Scan.pdf", kIndexCodePDFDocument},
                      RoadCase{"pagesAddedToAPdf", SaveRoad::AddedToAPdf, "Scan.pdf", kIndexCodePDFDocument},
                      RoadCase{"memoryCardCopy", SaveRoad::CardCopy, "DSC_0001.JPG", kUnclassifiedIndex},
                      RoadCase{"memoryCardPdfRewritten", SaveRoad::CardPdfRewritten, "DOC.pdf", kUnclassifiedIndex}),
    [](const auto& info) { return std::string(info.param.name); });

// A saved file the image index refuses (it keeps a path a line, so a folder
// named with a line feed cannot be filed) stays saved, and the user is told
// once for the whole job that it is not in My Box.
struct UnfiledCase {
    const char* name;
    SaveFileKind kind;
    const char* alert;
    // The number of files the job leaves behind: two pictures make two JPEGs but a single PDF.
    int files;
};

class SaveJobUnfiled : public SaveJob, public ::testing::WithParamInterface<UnfiledCase> {};

TEST_P(SaveJobUnfiled, AFileTheIndexRefusesIsSavedAndToldOnce)
{
    // SetUp has already made the folder called Saved, so the new name needs a folder of its own.
    // Linux allows a line feed in a file name.
    folderName = QStringLiteral("Saved\nhere");
    ASSERT_TRUE(QDir().mkpath(destination()));
    scanPages(2);
    // A JPEG without a category is not filed, so it could not be refused either. The sources are
    // given one so that the job tries to file the copies.
    for (qint64 page = 0; page < 2; ++page)
        ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(picture(page).path, kJobPhotoCategory);
    ASSERT_GT(start(GetParam().kind), 0);
    // Both JPEGs are refused, but there is one announcement: a second alert would not be expected.
    // The message for several files has its own text, so the PDF row names another.
    alerts->expect(QLatin1String(GetParam().alert));
    expectSaveCompleteAndPressOK();
    tickToTheEnd();

    ASSERT_EQ(alerts->shown.size(), 1u) << "once for the job";
    const QStringList files = savedFiles();
    ASSERT_EQ(files.size(), GetParam().files);
    // The names are sorted, so this is the first file of the job, and its full path has to appear
    // in the message even when there are two.
    EXPECT_TRUE(alerts->shown[0].messageText.contains(saved(files[0]))) << alerts->shown[0].messageText.toStdString();
    // A refusal by the index is not a failed save: the files exist, so the pages count as saved
    // and the save-complete dialog still comes.
    EXPECT_TRUE(picture(0).hidePageLabel && picture(1).hidePageLabel) << "the pages are saved";
    EXPECT_EQ(filedUnder(saved(files[0])), kUnclassifiedIndex);
}

INSTANTIATE_TEST_SUITE_P(SaveJob, SaveJobUnfiled,
    ::testing::Values(UnfiledCase{"twoJpegFiles", SaveFileKind::Jpeg, "IDS_SAVED_NOT_FILED_MANY", 2},
                      UnfiledCase{"allPagesInOnePdf", SaveFileKind::MultiPdf, "IDS_SAVED_NOT_FILED", 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
