// The scan-action engine's rules that need no scanner: offered file kinds,
// size limits, the page list with back sides, and a one-click start that
// finds no printer record.

#include "OneClickActionController.h"
#include "mfpScanActionController.h"

#include "ExPushScanSetting.h"
#include "SFSContinueScan.h"
#include "MFPGlobalRecord.h"
#include "ObjectTable.h"

#include "Clock.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "SaveKinds.h"
#include "ScanActionSaveServices.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "mfpFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Opens the engine's inner state to the tests, so that a test can begin in the middle of a job
// without a scan. The constructor's flag sets mCalledOneClick: true for a one-click job, false for
// a push scan.
class Engine final : public mfpScanActionController {
public:
    explicit Engine(bool oneClick = true) { mCalledOneClick = oneClick; }

    // Gives the engine's own record and not a copy: what a test sets here is what the job reads,
    // and what the job changes can be read back through the same reference.
    ScanActionInfo& record() { return mScanActionInfo; }
    void setAction(ScanActionType action) { mActionType = action; }
    void setOneClickKind(OneClickKind kind) { mOperationID = static_cast<std::int32_t>(kind); }
    // The save phase as its preparation leaves it: into `folder`, as `kind`.
    void startSaving(const QString& folder, SaveFileKind kind)
    {
        // These four fields are what mAct_SaveFiles would otherwise have settled. With them in
        // place a test can call a single write step directly, without a dialog or a monitor tick.
        mLVX_DestDirPathReal = folder;
        mLVX_SigName = QStringLiteral("IMG");
        mLVX_fileKind = kind;
        mLVX_Status = kNoErr;
    }
    // The back-side test uses pass 5 for the fronts and pass 6 for the backs; the pass decides
    // where the next page goes in the list.
    void setPass(std::int32_t pass) { mScanADFContinue = pass; }
    void setContinue(std::int32_t more) { mScanContinue = more; }
    void addPage(const QString& path, std::int32_t customRendered = 0)
    {
        // The current count is the next free index. CustomRendered is written to that slot before
        // the page is added; 1 marks a page that the device has corrected.
        const std::int32_t index = getNumScanedFiles();
        mDocumentInfo[static_cast<std::size_t>(index)].CustomRendered = customRendered;
        mSetScannedImage(QUrl::fromLocalFile(path), index);
    }
    QStringList names() const
    {
        QStringList list;
        for (std::int32_t i = 0; i < getNumScanedFiles(); ++i)
            list << QFileInfo(getImageURL(i).toLocalFile()).fileName();
        return list;
    }
};

struct KindsCase {
    const char* name;
    std::vector<const char*> types;   // supportFileTypes, the first one current
    int pages;
    bool customRendered;
    std::int64_t color;
    // Holds the kinds in the order the engine returns them. `current` need not be among them, so a
    // caller must not look it up in this list without a check.
    std::vector<SaveFileKind> offered;
    SaveFileKind current;
};

TEST(ScanActionKinds, OfferedKindsAndCurrentKindFollowThePagesAndTheRecord)
{
    using enum SaveFileKind;
    // With one page, PDFM is dropped and the current kind moves on to the single-page PDF; with
    // two pages it stays. TIFF on corrected pages and JPEG with colour value 2 are dropped from
    // the offer too, but they remain the current kind. A corrected page brings JPEG back for
    // colour value 2.
    const KindsCase cases[] = {
        {"jpegAndTiffForColourPages", {"JPEG", "TIFF", "PDF "}, 1, false, 0, {Jpeg, Tiff, Pdf}, Jpeg},
        {"multiPagePdfOnlyFromTwoPages", {"PDFM", "PDF "}, 1, false, 0, {Pdf}, Pdf},
        {"multiPagePdfWithTwoPages", {"PDFM", "PDF "}, 2, false, 0, {MultiPdf, Pdf}, MultiPdf},
        {"deviceCorrectedPagesDropTiffAndPict", {"TIFF", "PICT", "JPEG", "PDFA"}, 1, true, 0, {Jpeg, AddPdf}, Tiff},
        {"blackAndWhiteDropsJpeg", {"JPEG", "PDF "}, 1, false, 2, {Pdf}, Jpeg},
        {"blackAndWhiteDeviceCorrectedKeepsJpeg", {"JPEG", "PDF "}, 1, true, 2, {Jpeg, Pdf}, Jpeg},
        {"automaticKind", {"AUTO", "JPEG"}, 1, false, 0, {Jpeg}, Auto},
    };
    for (const KindsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        for (std::size_t i = 0; i < c.types.size(); ++i)
            engine.record().supportFileTypes[i] = fourcc(c.types[i]);
        engine.record().curSpportFileID = 0;
        engine.record().scanInfo.typeInfo[0].color = c.color;
        // The files do not exist and need not: the offered kinds follow from the number of pages
        // and their CustomRendered marks, not from the pictures.
        for (int page = 0; page < c.pages; ++page)
            engine.addPage(QStringLiteral("/nowhere/IMG_%1.jpg").arg(page), c.customRendered ? 1 : 0);
        std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
        SaveFileKind current = SaveFileKind::None;
        const std::int32_t count = engine.mGetSupportFiles(&kinds, &current, c.pages);
        // Only the first `count` places of the array are filled by the call, so the comparison
        // stops there; the rest still hold their initial values.
        EXPECT_EQ(std::vector<SaveFileKind>(kinds.begin(), kinds.begin() + count), c.offered);
        EXPECT_EQ(current, c.current);
    }
}

TEST(ScanActionKinds, DeviceMultiPageListOffersPdfAloneUnderTwoPages)
{
    for (const int pages : {1, 2}) {
        SCOPED_TRACE(pages);
        // The engine is made as a push scan and no file types are put into its record: this list
        // depends on the page count alone. At two pages MultiPdf is added and also becomes the
        // current kind.
        Engine engine(false);
        for (int page = 0; page < pages; ++page)
            engine.addPage(QStringLiteral("/nowhere/IMG_%1.jpg").arg(page));
        std::array<SaveFileKind, kNumSupportFileTypes> kinds {};
        SaveFileKind current = SaveFileKind::None;
        const std::int32_t count = engine.mGetSaveFileList_DeviceMultipage(&kinds, &current);
        const std::vector<SaveFileKind> wanted = pages < 2 ? std::vector {SaveFileKind::Pdf}
                                                           : std::vector {SaveFileKind::Pdf, SaveFileKind::MultiPdf};
        EXPECT_EQ(std::vector<SaveFileKind>(kinds.begin(), kinds.begin() + count), wanted);
        EXPECT_EQ(current, pages < 2 ? SaveFileKind::Pdf : SaveFileKind::MultiPdf);
    }
}

class ScanActionPages : public TempHome { };

TEST_F(ScanActionPages, PictLimitIsCheckedOnTheTurnedWidth)
{
    const QString wide = path(QStringLiteral("wide.png"));
    // 4096 pixels are one too many for a PICT and 4095 still fit. The height of 8 keeps the other
    // side out of the question.
    QImage(4096, 8, QImage::Format_RGB32).save(wide);
    const QString fits = path(QStringLiteral("fits.png"));
    QImage(4095, 8, QImage::Format_RGB32).save(fits);

    Engine engine;
    engine.addPage(fits);
    EXPECT_TRUE(engine.getLimitSize(SaveFileKind::Pict, nullptr));
    engine.addPage(wide);
    // The first page still fits, so one page over the limit is enough to refuse the whole list.
    EXPECT_FALSE(engine.getLimitSize(SaveFileKind::Pict, nullptr));
    // One entry for each page, in quarter turns: the first stays as it is, the second is turned
    // once. Its 8 pixels of height then count as the width, and the list fits again.
    const QList<int> turned {0, 1};
    EXPECT_TRUE(engine.getLimitSize(SaveFileKind::Pict, nullptr, &turned)) << "a quarter turn checks the height";
    EXPECT_TRUE(engine.getLimitSize(SaveFileKind::Pdf, nullptr)) << "a PDF takes up to 10,500 pixels";
}

// The save phase of a job on a readable page and on one the importer cannot
// read, with the writers replaced by notes.
class EngineSavePhase : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        auto services = std::make_unique<WriteNotes>();
        // The pointer is taken before the object is moved into the shared slot. It stays valid
        // until TearDown clears that slot, and the fixture does not own it.
        writes = services.get();
        ScanActionSaveServices::setSharedForTest(std::move(services));
        page = path(QStringLiteral("OSCN_MFP/IMG_0001.jpg"));
        // Has the name of a JPEG but plain text inside, so the file exists and yet cannot be
        // opened as a picture.
        writeTestFile(page, "the scanner stopped before the first byte of a JPEG");
        readable = path(QStringLiteral("OSCN_MFP/IMG_0002.png"));
        QImage(40, 30, QImage::Format_RGB32).save(readable);
        // The launch mode and the sheet type belong to the global record, which outlives the test,
        // so their old values are kept for TearDown.
        launchMode = gMFPGlobal.launchMode;
        sheetType = gMFPGlobal.pushScanSheetType;
    }
    void TearDown() override
    {
        ExPushScanSetting::setSharedForTest(nullptr);
        gMFPGlobal.launchMode = launchMode;
        gMFPGlobal.pushScanSheetType = sheetType;
        gMFPGlobal.modelName.clear();
        gMFPGlobal.pagesWaitForNextStart = false;
        // Destroys the WriteNotes object, so `writes` must not be used after this.
        ScanActionSaveServices::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // A push scan of the device's first sheet type, started with launch
    // settings of this save byte; a negative byte is an ordinary start,
    // without them.
    static void startPushScan(int launchSaveByte)
    {
        // Sheet type 1 is also the index of the typeInfo entry that the push-scan dialog test
        // changes. The two must stay the same, or the colour setting there would have no effect on
        // the job.
        gMFPGlobal.pushScanSheetType = 1;
        if (launchSaveByte >= 0) {
            auto launch = std::make_unique<ExPushScanSetting>();
            launch->setSaveType(launchSaveByte);
            ExPushScanSetting::setSharedForTest(std::move(launch));
            gMFPGlobal.launchMode = LaunchMode::PushScan;
        } else {
            ExPushScanSetting::setSharedForTest(nullptr);
            gMFPGlobal.launchMode = LaunchMode::Normal;
        }
    }

    // Takes the place of the writer and of the save dialogs. Nothing is put on the disk: each call
    // is noted, `results` decides whether a write fails, and `answer` is what the user chose in
    // the dialog. The progress sheet, the history and the folder window do nothing.
    class WriteNotes final : public ScanActionSaveServices {
    public:
        StatusCode saveFile(const SaveFileRequest& request, QString& destPath) override
        {
            // The notes are made before the result is chosen, so a failed write counts as well:
            // one failure and one repeat leave two entries in `written`.
            for (const QUrl& source : request.sources)
                written << source.toLocalFile();
            destinations << destPath;
            saved.push_back(request);
            // Kept for PDFs only, so the size of `text` is the number of PDF requests, while
            // `saved` holds the requests of every kind.
            if (SaveKinds::isPdf(request.kind))
                text.push_back({request.searchable, request.regCode});
            // A kind other than JPEG and PDF succeeds at once and takes nothing from the queue, so
            // a scripted failure stays there for the next JPEG or PDF.
            if (request.kind != SaveFileKind::Jpeg && !SaveKinds::isPdf(request.kind))
                return kNoErr;
            return nextResult();
        }
        StatusCode nextResult()
        {
            // An empty queue means success. A test therefore lists only the failures it wants, and
            // a repeat after the last of them goes through.
            if (results.empty())
                return kNoErr;
            const StatusCode result = results.front();
            results.pop_front();
            return result;
        }
        JobDialogAnswer runJobDialog(const JobDialogRequest& request) override
        {
            requests.push_back(request);
            // An answer left at its default values acts as Cancel; a test that wants something
            // saved must set `ok`.
            return answer;
        }
        void mSavingProgressSheet_Start(std::int64_t, const QString&, const QString&) override { }
        void mSavingProgressSheet_FileStart(const QString&, const QString&) override { }
        bool mSavingProgressSheet_FileEnd() override { return true; }
        void mSavingProgressSheet_End() override { }
        void addItemToHistory(const QString&, bool, bool, std::int32_t) override { }
        void openFinder() override { }
        void mOpenSaveCompleteDialog() override { ++completeDialogs; }
        int completeDialogs = 0;
        QStringList written;
        QStringList destinations;
        std::vector<std::pair<bool, std::int32_t>> text;   // searchable and region of each PDF
        std::deque<StatusCode> results;   // of the next JPEG and PDF writes; then kNoErr
        std::vector<SaveFileRequest> saved;
        std::vector<JobDialogRequest> requests;
        JobDialogAnswer answer;   // of every save dialog
    };

    ScriptedAlerts* alerts = nullptr;
    WriteNotes* writes = nullptr;
    QString page;
    QString readable;

private:
    LaunchMode launchMode = LaunchMode::Normal;
    std::int32_t sheetType = 0;
};

// A page the importer cannot read is within no limit: the scan's pages are
// not used, and a save or mail reports the page before anything is written.
TEST_F(EngineSavePhase, UnreadablePageKeepsNoSizeLimit)
{
    Engine engine;
    engine.addPage(page);
    // Size limits are asked for four kinds with different rules. An unreadable page has no size to
    // compare, and the answer is "too large" and not "fits".
    for (const SaveFileKind kind : {SaveFileKind::Pdf, SaveFileKind::MultiPdf, SaveFileKind::AddPdf, SaveFileKind::Pict})
        EXPECT_FALSE(engine.getLimitSize(kind, nullptr)) << "kind " << int(kind);

    EXPECT_TRUE(engine.mCheckValidScanSize(QUrl::fromLocalFile(readable)));
    EXPECT_FALSE(engine.mCheckValidScanSize(QUrl::fromLocalFile(page)));
    alerts->expect(QStringLiteral("IDS_SCAN_UNREADABLE"));
    // Checks the page list as a whole: it names the bad page in one alert, returns false and
    // empties the list. The single-file checks before it raise no alert, which the count of one
    // below confirms.
    EXPECT_FALSE(engine.mCheckValidScanedFiles());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown.front().messageText.contains(QStringLiteral("IMG_0001.jpg")));
    EXPECT_EQ(engine.getNumScanedFiles(), 0) << "the pages of the scan are not used";
}

// A page over the size limit: the scan's pages are not used, and the one
// alert names the limit, with the beep of every alert.
TEST_F(EngineSavePhase, OversizedPageIsOneErrorAlertNamingTheLimit)
{
    const QString huge = path(QStringLiteral("OSCN_MFP/IMG_0004.png"));
    // Saving is asserted, because a missing file would be refused as unreadable and the test would
    // then be looking at a different message. One side of 10,001 pixels is enough; the other is 1.
    ASSERT_TRUE(QImage(10'001, 1, QImage::Format_RGB32).save(huge));
    Engine engine;
    engine.addPage(huge);
    // This limit is tighter than the PDF's: 10,001 pixels are refused here although a PDF takes up
    // to 10,500, so a scan can fail before any file kind is considered.
    EXPECT_FALSE(engine.mCheckValidScanSize(QUrl::fromLocalFile(huge)));
    // Reset here so that the count below covers only the alert of mCheckValidScanedFiles.
    alerts->beeps = 0;
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_109"));
    EXPECT_FALSE(engine.mCheckValidScanedFiles());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown.front().messageText,
              QStringLiteral("A scanned picture is larger than 10001 x 10001 pixels and cannot be used."));
    EXPECT_EQ(alerts->shown.front().alertType, 0);
    EXPECT_EQ(alerts->beeps, 1);
    EXPECT_EQ(engine.getNumScanedFiles(), 0);
}

TEST_F(EngineSavePhase, UnreadablePageIsReportedBeforeAMailCopyIsMade)
{
    Engine engine;
    engine.setAction(ScanActionType::Mail);
    ScanActionInfo& record = engine.record();
    record.autoSave = 1;
    record.supportFileTypes[0] = fourcc("JPEG");
    record.curSpportFileID = 0;
    record.changeSendFileSize = 1;
    record.fileName.assign(QStringLiteral("Mail"));
    // The readable page comes first on purpose. If pages were checked one at a time while writing,
    // this one would already have been written when the second failed.
    engine.addPage(readable);
    engine.addPage(page);
    alerts->expect(QStringLiteral("IDS_PICTURE_UNREADABLE"));
    engine.mAct_Mail();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown.front().messageText.contains(QStringLiteral("IMG_0001.jpg")));
    // The monitor is what carries out the writes, so a few ticks show that the refused job does
    // not begin saving afterwards.
    for (int tick = 0; tick < 3; ++tick)
        engine.mMonitorDuringSaving();
    EXPECT_TRUE(writes->written.isEmpty());
    EXPECT_TRUE(engine.mGetEnableTerm());
}

// The written file is kept for the follow-up only by jobs that hand their
// files on (mail, an application); one rule for single files and for
// multi-page PDFs.
TEST_F(EngineSavePhase, SavedFilesAreKeptForTheFollowUpByOneRule)
{
    struct Row {
        OneClickKind kind;
        ScanActionType action;
        bool kept;
    };
    // The one-click kind decides and not the action: Save and Pdf both run with the action Save,
    // but only Pdf keeps its file. Save, Film, Print and FullAuto do not. With two file kinds for
    // each of the 12 rows this gives 24 runs.
    const Row rows[] = {
        {OneClickKind::Save, ScanActionType::Save, false},    {OneClickKind::Pdf, ScanActionType::Save, true},
        {OneClickKind::Mail, ScanActionType::Mail, true},     {OneClickKind::Ocr, ScanActionType::Save, true},
        {OneClickKind::Film, ScanActionType::Save, false},    {OneClickKind::Custom, ScanActionType::Save, true},
        {OneClickKind::Photo1, ScanActionType::Save, true},   {OneClickKind::Photo2, ScanActionType::Save, true},
        {OneClickKind::Print, ScanActionType::Print, false},  {OneClickKind::PdfMono, ScanActionType::Save, true},
        {OneClickKind::PdfCustom, ScanActionType::Save, true}, {OneClickKind::FullAuto, ScanActionType::Save, false},
    };
    const QString folder = path(QStringLiteral("Saved"));
    QDir().mkpath(folder);
    for (const Row& row : rows) {
        for (const SaveFileKind fileKind : {SaveFileKind::Jpeg, SaveFileKind::MultiPdf}) {
            SCOPED_TRACE(QStringLiteral("kind %1, file kind %2").arg(int(row.kind)).arg(int(fileKind)).toStdString());
            Engine engine;
            engine.setOneClickKind(row.kind);
            engine.setAction(row.action);
            engine.addPage(readable);
            // Leads straight into the write step, so no dialog or alert of the preparation can
            // influence which files are kept.
            engine.startSaving(folder, fileKind);
            if (fileKind == SaveFileKind::Jpeg)
                engine.mLaunchVexlorSaveOther(QUrl::fromLocalFile(readable));
            else
                engine.mLaunchVexlorSaveMultiPDF();
            ASSERT_EQ(engine.mGetSavedFileCount(), 1);
            // The saved count is 1 in either case, but the file array has an entry only when the
            // job hands its files on. The two must not be taken for the same number.
            EXPECT_EQ(engine.mGetFileArray().size(), row.kept ? 1 : 0);
        }
    }
}

// The alert about a picture too large for a PDF comes with the beep of every
// alert, for a save and for a mail alike.
TEST_F(EngineSavePhase, PictureTooLargeForAPdfIsOneAlertWithItsBeep)
{
    const QString huge = path(QStringLiteral("OSCN_MFP/IMG_0003.png"));
    // 10,501 pixels are one more than a PDF takes. The height of 1 keeps the picture small in
    // memory.
    QImage(10'501, 1, QImage::Format_RGB32).save(huge);
    for (const ScanActionType action : {ScanActionType::Save, ScanActionType::Mail}) {
        SCOPED_TRACE(int(action));
        Engine engine;
        engine.setOneClickKind(action == ScanActionType::Mail ? OneClickKind::Mail : OneClickKind::Pdf);
        engine.setAction(action);
        ScanActionInfo& record = engine.record();
        // Saving by itself is switched on, so no dialog comes before the size check.
        record.autoSave = 1;
        record.supportFileTypes[0] = fourcc("PDF ");
        record.curSpportFileID = 0;
        engine.addPage(huge);
        alerts->beeps = 0;
        alerts->expect(QStringLiteral("IDS_TESRX_MSG_105"));
        if (action == ScanActionType::Mail)
            engine.mAct_Mail();
        else
            engine.mAct_SaveFiles();
        ASSERT_FALSE(alerts->shown.empty());
        // The alerts of both rounds gather in one list, so the latest is read with back(). The
        // beeps are counted anew in each round.
        EXPECT_TRUE(alerts->shown.back().messageText.contains(QStringLiteral("10500")));
        EXPECT_EQ(alerts->beeps, 1);
        EXPECT_TRUE(engine.mGetEnableTerm());
    }
}

// A write error names the folder and its cause, and the pages of a one-click
// job are not lost by it: the user tries again, discards them, or saves them
// into another folder. When the session ends while it asks (a logout),
// nobody answered: the job ends and its pages wait for the next start.
TEST_F(EngineSavePhase, WriteErrorNamesFolderAndCauseAndTheUserTriesAgainOrDiscards)
{
    // Lies outside the button numbers 0 to 2, so it cannot be confused with an answer that the
    // user gave.
    constexpr int kSessionEnds = 3;
    struct Row {
        const char* name;
        OneClickKind job;
        const char* fileType;
        StatusCode failure;
        const char* causeKey;
        int answer;   // 0 try again, 1 discard, 2 another folder, kSessionEnds
        // Counts attempts, failed ones included, while `saved` counts the files that were written.
        int writes;
        int saved;
    };
    // In "diskFullThenTryAgain" the first write takes the one queued failure; answer 0 repeats it,
    // the queue is now empty and the second write succeeds: 2 writes, 1 saved. Discarding and the
    // end of the session stop after the first attempt: 1 write, 0 saved. The PDF rows go the same
    // way.
    const Row rows[] = {
        {"diskFullThenTryAgain", OneClickKind::Save, "JPEG", kDskFulErr, "IDS_ERROR4_MSG_7", 0, 2, 1},
        {"noPermissionThenDiscard", OneClickKind::Save, "JPEG", kAccessDeniedErr, "IDS_ERROR4_MSG_3", 1, 1, 0},
        {"noPermissionThenAnotherFolder", OneClickKind::Save, "JPEG", kAccessDeniedErr, "IDS_ERROR4_MSG_3", 2, 2, 1},
        {"pdfOnAFullDiskThenTryAgain", OneClickKind::Pdf, "PDF ", kDskFulErr, "IDS_ERROR4_MSG_7", 0, 2, 1},
        {"pdfOnAFullDiskThenDiscard", OneClickKind::Pdf, "PDF ", kDskFulErr, "IDS_ERROR4_MSG_7", 1, 1, 0},
        {"diskFullThenTheSessionEnds", OneClickKind::Save, "JPEG", kDskFulErr, "IDS_ERROR4_MSG_7", kSessionEnds, 1, 0},
        {"pdfOnAFullDiskThenTheSessionEnds", OneClickKind::Pdf, "PDF ", kDskFulErr, "IDS_ERROR4_MSG_7", kSessionEnds,
         1, 0},
    };
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    const QString other = path(QStringLiteral("Other"));
    QDir().mkpath(other);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh set of alerts for each row, so that shown.back() further down cannot be the
        // message of an earlier row.
        alerts = &ScriptedAlerts::install();
        gMFPGlobal.pagesWaitForNextStart = false;
        Engine engine;
        engine.setOneClickKind(row.job);
        ScanActionInfo& record = engine.record();
        record.autoSave = 1;
        record.supportFileTypes[0] = fourcc(row.fileType);
        record.curSpportFileID = 0;
        record.fileName.assign(QStringLiteral("IMG"));
        engine.addPage(readable);
        writes->written.clear();
        writes->completeDialogs = 0;
        writes->destinations.clear();
        // Exactly one failure is queued; whatever is written after it succeeds.
        writes->results = {row.failure};
        engine.mAct_SaveFiles();
        ASSERT_EQ(engine.mGetSaveStatus(), kNoErr) << "the save phase starts";
        // Read before the monitor runs, because answer 2 gives the job a new folder, while the
        // message has to name the one that failed.
        const QString folder = engine.mGetDestDirPath();
        if (row.answer == kSessionEnds)
            alerts->expectSessionEnd(QLatin1String(row.causeKey));
        else
            alerts->expect(QLatin1String(row.causeKey), row.answer);
        if (row.answer == 2)
            dialogs.expectFolderChooser(other);
        // The write and its alert happen inside these ticks, which is why the answers are scripted
        // above. The limit of 4 makes a job that never ends fail the test and not hang it.
        for (int tick = 0; tick < 4 && !engine.mGetEnableTerm(); ++tick)
            engine.mMonitorDuringSaving();
        ASSERT_FALSE(alerts->shown.empty());
        const QString message = alerts->shown.back().messageText;
        EXPECT_TRUE(message.contains(LocalizedString(QLatin1String(row.causeKey)))) << message.toStdString();
        EXPECT_TRUE(message.contains(folder)) << message.toStdString();
        EXPECT_EQ(writes->written.size(), row.writes);
        EXPECT_EQ(engine.mGetSavedFileCount(), row.saved);
        EXPECT_EQ(writes->completeDialogs, row.saved) << "\"Saving is complete.\" only after a written file";
        EXPECT_TRUE(engine.mGetEnableTerm());
        EXPECT_TRUE(QFileInfo::exists(readable)) << "the scanned page stays in the work folder";
        // Only the end of the session leaves the pages for the next start. A discarded job does
        // not set the flag, although its scanned page is also still on the disk.
        EXPECT_EQ(gMFPGlobal.pagesWaitForNextStart, row.answer == kSessionEnds);
        if (row.answer == 2) {
            ASSERT_EQ(writes->destinations.size(), 2);
            // The last destination is the repeated write, and it must go to the folder from the
            // chooser, not back to the first one.
            EXPECT_EQ(QFileInfo(writes->destinations.last()).absolutePath(), other);
        }
    }
}

// A folder that cannot be used before the first page is written: the job
// keeps its pages and offers the same choices, and another folder saves them.
TEST_F(EngineSavePhase, AnUnusableFolderAtTheStartOffersAnotherFolderAndKeepsThePages)
{
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    const QString blocked = path(QStringLiteral("Blocked"));
    QDir().mkpath(blocked);
    // Today's folder cannot be made: a file holds its name.
    writeTestFile(mfp_File_MakePathTodaySubDir(0, blocked), "in the way");
    const QString other = path(QStringLiteral("Other"));
    QDir().mkpath(other);

    Engine engine;
    engine.setOneClickKind(OneClickKind::Save);
    ScanActionInfo& record = engine.record();
    record.autoSave = 1;
    // Today's subfolder is asked for, and its place is taken by a file, so the preparation already
    // fails before the first write.
    record.makeTodayDir = 1;
    record.supportFileTypes[0] = fourcc("JPEG");
    record.curSpportFileID = 0;
    record.fileName.assign(QStringLiteral("IMG"));
    record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(blocked));
    engine.addPage(readable);
    writes->written.clear();
    alerts->expect(QStringLiteral("IDS_ERROR1_MSG_4"), 0);   // try again: still blocked
    // Two alerts are queued: answer 0 tries the blocked folder again and fails the same way, then
    // answer 2 opens the chooser, which gives `other`.
    alerts->expect(QStringLiteral("IDS_ERROR1_MSG_4"), 2);
    dialogs.expectFolderChooser(other);
    engine.mAct_SaveFiles();
    // Counted before the first monitor tick, so both questions are known to come from
    // mAct_SaveFiles itself.
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_TRUE(alerts->shown.front().messageText.contains(blocked)) << "the message names the folder";
    for (int tick = 0; tick < 4 && !engine.mGetEnableTerm(); ++tick)
        engine.mMonitorDuringSaving();
    EXPECT_EQ(engine.mGetSavedFileCount(), 1);
    ASSERT_EQ(writes->destinations.size(), 1);
    // The wish for today's subfolder outlasts the change of folder: the file goes into that
    // subfolder of `other`, not into `other` directly.
    EXPECT_EQ(QFileInfo(writes->destinations[0]).absolutePath(), mfp_File_MakePathTodaySubDir(0, other));
    EXPECT_TRUE(QFileInfo::exists(readable)) << "the scanned page stays in the work folder";
}

// The same question before the first page, when the session ends while it
// asks: nothing is written and the pages wait for the next start.
TEST_F(EngineSavePhase, AnUnusableFolderAtTheStartKeepsThePagesWhenTheSessionEnds)
{
    ScriptedDialogs::install();
    const QString blocked = path(QStringLiteral("Blocked"));
    QDir().mkpath(blocked);
    writeTestFile(mfp_File_MakePathTodaySubDir(0, blocked), "in the way");
    Engine engine;
    engine.setOneClickKind(OneClickKind::Save);
    ScanActionInfo& record = engine.record();
    record.autoSave = 1;
    record.makeTodayDir = 1;
    record.supportFileTypes[0] = fourcc("JPEG");
    record.curSpportFileID = 0;
    record.fileName.assign(QStringLiteral("IMG"));
    record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(blocked));
    engine.addPage(readable);
    writes->written.clear();
    alerts->expectSessionEnd(QStringLiteral("IDS_ERROR1_MSG_4"));
    engine.mAct_SaveFiles();
    // The ticks come after the unanswered question to show that a job ended in this way neither
    // asks again nor writes.
    for (int tick = 0; tick < 4 && !engine.mGetEnableTerm(); ++tick)
        engine.mMonitorDuringSaving();
    EXPECT_EQ(alerts->shown.size(), 1u) << "asked once, not again and again";
    EXPECT_TRUE(writes->written.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(readable));
    EXPECT_TRUE(gMFPGlobal.pagesWaitForNextStart);
}

// Without auto-save the job's save dialog decides: what it chose is what
// is written, and the record takes its settings.
TEST_F(EngineSavePhase, SaveDialogsKindNameAndFolderAreWhatIsWritten)
{
    struct Row {
        const char* name;
        SaveFileKind kind;
        bool today;
        const char* file;
        int steps;   // writes
    };
    // Two pages give two writes for JPEG and TIFF but one for the multi-page PDF. The file ending
    // follows the chosen kind, while the name from the dialog has none.
    const Row rows[] = {
        {"jpegPerPage", SaveFileKind::Jpeg, false, "Holiday.jpg", 2},
        {"tiffPerPage", SaveFileKind::Tiff, false, "Holiday.tif", 2},
        {"multiPagePdfIntoTodaysFolder", SaveFileKind::MultiPdf, true, "Holiday.pdf", 1},
    };
    const QString chosen = path(QStringLiteral("Chosen"));
    QDir().mkpath(chosen);
    // The model name ends up in the Exif data of a JPEG, so it is set before the jobs run;
    // TearDown clears it again.
    gMFPGlobal.modelName = QStringLiteral("MFP-A4 Series");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine;
        engine.setOneClickKind(OneClickKind::Save);
        ScanActionInfo& record = engine.record();
        const char* types[] = {"JPEG", "TIFF", "PDFM", "PDF "};
        for (std::size_t i = 0; i < std::size(types); ++i)
            record.supportFileTypes[i] = fourcc(types[i]);
        record.curSpportFileID = 0;
        // The same picture is added twice, since only the number of pages matters. Two are needed
        // for the multi-page PDF to be offered at all.
        engine.addPage(readable);
        engine.addPage(readable);
        writes->requests.clear();
        writes->destinations.clear();
        writes->saved.clear();
        // Put back to the default first, so that nothing chosen in the previous row is left in
        // this one.
        writes->answer = {};
        writes->answer.ok = true;
        writes->answer.kind = row.kind;
        writes->answer.name = QStringLiteral("Holiday");
        writes->answer.folder = chosen;
        writes->answer.makeTodayDir = row.today;
        writes->answer.searchable = true;
        writes->answer.jpegQuality = 3;

        engine.mAct_SaveFiles();
        ASSERT_EQ(writes->requests.size(), 1u);
        const ScanActionSaveServices::JobDialogRequest& asked = writes->requests.front();
        EXPECT_EQ(asked.dialog, ScanActionSaveServices::JobDialog::OneClickSave);
        EXPECT_EQ(asked.kinds, (QList {SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::MultiPdf, SaveFileKind::Pdf}));
        EXPECT_EQ(asked.kind, SaveFileKind::Jpeg);
        // The record has no file name yet, so the dialog starts with the localized default. After
        // the answer the record holds "Holiday".
        EXPECT_EQ(asked.name, LocalizedString(QStringLiteral("IMG")));
        EXPECT_EQ(asked.folder, gMFPGlobal.autoSaveDir.pathNSStr) << "the dialog first offers the save folder";
        // Asserted, because without a started save phase the monitor ticks below would have
        // nothing to write and the later checks would only repeat that failure.
        ASSERT_EQ(engine.mGetSaveStatus(), kNoErr) << "the save phase starts";
        for (int tick = 0; tick < 4 && !engine.mGetEnableTerm(); ++tick)
            engine.mMonitorDuringSaving();
        EXPECT_TRUE(engine.mGetEnableTerm());

        // The folder chosen in the dialog is the parent when today's subfolder is wanted;
        // otherwise the files go directly into it.
        const QString folder = row.today ? mfp_File_MakePathTodaySubDir(0, chosen) : chosen;
        ASSERT_EQ(writes->destinations.size(), row.steps);
        EXPECT_EQ(writes->destinations.front(), folder + QLatin1Char('/') + QLatin1String(row.file));
        EXPECT_EQ(engine.record().fileName.toString(), QStringLiteral("Holiday"));
        EXPECT_EQ(engine.record().makeTodayDir, row.today ? 1 : 0);
        EXPECT_EQ(engine.record().pdfSearchable, 1);
        EXPECT_EQ(engine.record().jpegQuality, 3);
        // Quality and Exif travel with each file to the save executor.
        ASSERT_EQ(writes->saved.size(), std::size_t(row.steps));
        const SaveFileRequest& first = writes->saved.front();
        EXPECT_EQ(first.kind, row.kind);
        if (row.kind == SaveFileKind::Jpeg) {
            EXPECT_EQ(first.options.jpegMode, 3);
            EXPECT_EQ(first.options.userData.value(QStringLiteral("Exif.Image.Model")).toString(),
                      QStringLiteral("MFP-A4 Series")) << "the printer's model, not the work folder's name";
            // 40 is the width of `readable`, so the dimension is taken from the page itself.
            EXPECT_EQ(first.options.userData.value(QStringLiteral("Exif.Photo.PixelXDimension")).toLongLong(), 40);
        } else {
            EXPECT_TRUE(first.options.userData.isEmpty()) << "only a JPEG carries the page's Exif";
        }
    }
}

// The push-scan save dialog offers what the device's launch settings allow,
// JPEG alone for a document type the scanner colour-corrects, else the
// record's kinds; its title says PDF only when the record asks for a PDF
// and there are no launch settings. Device-corrected pages get the notice
// first.
TEST_F(EngineSavePhase, PushScanSaveDialogOffersTheLaunchAndColourKinds)
{
    using enum SaveFileKind;
    struct Row {
        const char* name;
        std::int16_t recordType;   // 0 PDF, 1 JPEG
        int launchSaveByte;   // -1: no launch settings
        bool autoColour;
        int pages;
        bool customRendered;
        QList<SaveFileKind> kinds;
        SaveFileKind kind;
        const char* title;
    };
    // Launch settings come before the colour rule: byte 0 still offers JPEG, TIFF and PDF although
    // autoColour is set, and it proposes Auto, which is not itself in the list. Byte 3 with two
    // pages adds MultiPdf to the offer but proposes the plain PDF. Byte 1 with a corrected page
    // loses TIFF. Without launch settings, only the row whose record asks for a PDF has the PDF
    // title.
    const Row rows[] = {
        {"recordKinds", 1, -1, false, 2, false, {Pdf, Jpeg}, Jpeg, "IDS_KEEP1_MSG_1"},
        {"colourCorrectedKeepsOnlyJpeg", 1, -1, true, 2, false, {Jpeg}, Pdf, "IDS_KEEP1_MSG_1"},
        {"pdfRecordIsTitledForPdf", 0, -1, false, 1, false, {Pdf, Jpeg}, Pdf, "IDS_SAVEPDF_MSG_1"},
        {"launchSettingsTwoPages", 1, 3, false, 2, false, {Jpeg, Tiff, Pdf, MultiPdf}, Pdf, "IDS_KEEP1_MSG_1"},
        {"launchSettingsCorrectedPageNoTiff", 1, 1, false, 1, true, {Jpeg, Pdf}, Jpeg, "IDS_KEEP1_MSG_1"},
        {"launchSettingsWithoutKindAreAutomatic", 1, 0, true, 1, false, {Jpeg, Tiff, Pdf}, Auto, "IDS_KEEP1_MSG_1"},
        {"correctedPageWithoutLaunchSettings", 1, -1, false, 1, true, {Pdf, Jpeg}, Jpeg, "IDS_KEEP1_MSG_1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets the global launch state, so it comes before the engine is made and the job begins.
        startPushScan(row.launchSaveByte);
        Engine engine(false);
        engine.setAction(ScanActionType::Save);
        ScanActionInfo& record = engine.record();
        record.supportFileTypes[0] = fourcc("PDF ");
        record.supportFileTypes[1] = fourcc("JPEG");
        record.curSpportFileID = row.recordType;
        // The index 1 is the sheet type that startPushScan sets; the job looks up the colour
        // correction under that type.
        record.scanInfo.typeInfo[1].autoColorCorrect = row.autoColour ? 1 : 0;
        for (int page = 0; page < row.pages; ++page)
            engine.addPage(readable, row.customRendered ? 1 : 0);
        writes->requests.clear();
        // The default answer cancels the dialog, so the test looks only at what was offered and no
        // page is written.
        writes->answer = {};

        engine.mAct_SaveFiles();
        ASSERT_EQ(writes->requests.size(), 1u);
        const ScanActionSaveServices::JobDialogRequest& asked = writes->requests.front();
        EXPECT_EQ(asked.dialog, ScanActionSaveServices::JobDialog::PushScanSave);
        EXPECT_EQ(asked.kinds, row.kinds);
        EXPECT_EQ(asked.kind, row.kind);
        EXPECT_EQ(asked.titleKey, QLatin1String(row.title));
        EXPECT_EQ(asked.cautionFirst, row.customRendered) << "device-corrected pages: the notice first";
    }
}

// A push scan that saves by itself writes the kind the device's launch
// settings name, not the record's; a PDF of several pages becomes one
// document, with the record's device text settings; no kind named leaves it
// to each page.
TEST_F(EngineSavePhase, LaunchSettingsNameTheKindOfAnAutomaticPushSaveOrMail)
{
    struct Row {
        const char* name;
        int launchSaveByte;   // -1: no launch settings
        int pages;
        // One entry for each write request. A name that appears twice is one file for each of two
        // pages under the job's common name; a PDF of two pages appears once.
        QStringList files;   // names written, in order
        int pdfSources;   // pages in the one PDF, 0 for page files
        bool deviceText;   // the PDF gets the device twins' text settings
        std::int16_t pdfQualityDevice;
        // What mIsSaveFilePDFOnly returns, and it says more than its name: it is true for the JPEG
        // and TIFF bytes and without launch settings as well. Only the rows with save byte 0,
        // where each page decides its own kind, expect false.
        bool pdfOnly;
        ScanActionType action = ScanActionType::Save;
    };
    // Byte 1 gives JPEG, 2 TIFF, 3 PDF and 4 a PDF that also raises the record's device quality
    // from 0 to 1. Without launch settings the record's own TIFF is used. A mail follows the same
    // table: byte 0 takes the kind of its pages, byte 1 gives JPEG.
    const Row rows[] = {
        {"withoutLaunchSettingsTheRecordsKind", -1, 2, {"Scan.tif", "Scan.tif"}, 0, false, 0, true},
        {"jpegByte", 1, 2, {"Scan.jpg", "Scan.jpg"}, 0, false, 0, true},
        {"tiffByte", 2, 1, {"Scan.tif"}, 0, false, 0, true},
        {"pdfOfOnePage", 3, 1, {"Scan.pdf"}, 0, true, 0, true},
        {"pdfOfTwoPagesIsOneDocument", 3, 2, {"Scan.pdf"}, 2, true, 0, true},
        {"highCompressionPdf", 4, 2, {"Scan.pdf"}, 2, true, 1, true},
        {"noKindFollowsThePhotoPages", 0, 2, {"Scan.jpg", "Scan.jpg"}, 0, false, 0, false},
        // A mail takes the kind of its pages too, or it would have no file
        // to attach.
        {"mailWithoutAKindFollowsThePhotoPages", 0, 2, {"Scan.jpg", "Scan.jpg"}, 0, false, 0, false,
         ScanActionType::Mail},
        {"mailOfTheKindTheDeviceNames", 1, 1, {"Scan.jpg"}, 0, false, 0, true, ScanActionType::Mail},
    };
    const QString folder = path(QStringLiteral("Pushed"));
    QDir().mkpath(folder);
    // Within the resolutions a searchable PDF may be made of.
    const QString photo = path(QStringLiteral("OSCN_MFP/IMG_0003.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved. 11,811 dots per metre
    // are about 300 dots per inch.
    image.fill(Qt::gray);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    ASSERT_TRUE(image.save(photo));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startPushScan(row.launchSaveByte);
        Engine engine(false);
        engine.setAction(row.action);
        ScanActionInfo& record = engine.record();
        record.supportFileTypes[0] = fourcc("TIFF");
        record.supportFileTypes[1] = fourcc("JPEG");
        record.supportFileTypes[2] = fourcc("PDF ");
        record.curSpportFileID = 0;
        record.autoSave = 1;
        record.fileName.assign(QStringLiteral("Scan"));
        record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(folder));
        record.curAutoSaveID_Pict = 0;
        record.curAutoSaveID_Text = 2;
        // The two sets of text settings differ on purpose: 0 and 0 for the ordinary one, 1 and 14
        // for the device's. The pair noted with a PDF therefore shows which set the job used.
        record.pdfSearchable = 0;
        record.pdfRegCode = 0;
        record.pdfSearchable_device = 1;
        record.pdfRegCode_device = 14;
        record.pdfQuality_device = 0;
        for (int page = 0; page < row.pages; ++page)
            engine.addPage(photo);
        writes->requests.clear();
        writes->written.clear();
        writes->destinations.clear();
        writes->text.clear();

        EXPECT_EQ(engine.mIsSaveFilePDFOnly(), row.pdfOnly);
        if (row.action == ScanActionType::Mail)
            engine.mAct_Mail();
        else
            engine.mAct_SaveFiles();
        EXPECT_TRUE(writes->requests.empty()) << "no dialog";
        ASSERT_EQ(engine.mGetSaveStatus(), kNoErr);
        // Looked at after the job was prepared: the record began with 0, and only the
        // high-compression byte changes it to 1.
        EXPECT_EQ(record.pdfQuality_device, row.pdfQualityDevice);
        for (int tick = 0; tick < 4 && !engine.mGetEnableTerm(); ++tick)
            engine.mMonitorDuringSaving();

        QStringList names;
        for (const QString& destination : writes->destinations)
            names << QFileInfo(destination).fileName();
        EXPECT_EQ(names, row.files);
        if (row.pdfSources > 0) {
            // `written` lists the sources and `destinations` the files, so two sources beside a
            // single "Scan.pdf" mean that both pages went into one document.
            EXPECT_EQ(writes->written.size(), row.pdfSources) << "all pages in one PDF";
        }
        // value(0) gives an empty string for an empty list, so a row without any write fails in
        // the comparison above and does not crash here.
        if (names.value(0).endsWith(QLatin1String(".pdf"))) {
            ASSERT_EQ(writes->text.size(), 1u);
            EXPECT_EQ(writes->text.front(), (std::pair<bool, std::int32_t> {row.deviceText, row.deviceText ? 14 : 0}));
        }
    }
}

// A one-click save of device-corrected pages that cannot keep its kind
// stops saving by itself and asks, after the notice; one that may keep it
// saves without either; the PDF jobs never show the notice.
TEST_F(EngineSavePhase, CorrectedPagesTurnAnAutomaticTiffSaveIntoADialogWithTheNotice)
{
    struct Row {
        const char* name;
        OneClickKind kind;
        const char* type;
        bool autoSave;
        bool asks;
        bool caution;
    };
    // The corrected page is the same in every row. TIFF cannot be kept for it, so the job asks
    // although it was set to save by itself. JPEG may be kept: it saves without a question when
    // autoSave is on and asks with the notice when it is off. The PDF job asks too, but without
    // the notice.
    const Row rows[] = {
        {"tiffStopsSavingByItself", OneClickKind::Save, "TIFF", true, true, true},
        {"jpegSavesByItself", OneClickKind::Save, "JPEG", true, false, false},
        {"jpegThatAsksAnyway", OneClickKind::Save, "JPEG", false, true, true},
        {"pdfJobAsksWithoutNotice", OneClickKind::Pdf, "PDF ", false, true, false},
    };
    const QString folder = path(QStringLiteral("Corrected"));
    QDir().mkpath(folder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine;
        engine.setOneClickKind(row.kind);
        engine.setAction(ScanActionType::Save);
        ScanActionInfo& record = engine.record();
        record.supportFileTypes[0] = fourcc(row.type);
        record.supportFileTypes[1] = fourcc("JPEG");
        record.curSpportFileID = 0;
        record.autoSave = row.autoSave ? 1 : 0;
        record.fileName.assign(QStringLiteral("Scan"));
        record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(folder));
        // The 1 marks the page as corrected by the device, which is what sets off the notice and
        // the loss of TIFF.
        engine.addPage(readable, 1);
        writes->requests.clear();
        writes->answer = {};

        engine.mAct_SaveFiles();
        ASSERT_EQ(writes->requests.size(), row.asks ? 1u : 0u);
        if (row.asks) {
            EXPECT_EQ(writes->requests.front().cautionFirst, row.caution);
        }
        // The change is written back to the record: in the TIFF row autoSave goes from 1 to 0. In
        // the row that saves by itself it stays 1, and in the rows that were 0 from the start it
        // stays 0.
        EXPECT_EQ(record.autoSave, row.autoSave && !row.asks ? 1 : 0);
    }
}

// Cancel in the save dialog writes nothing and ends the job, except a print
// job's, whose print dialog stays open.
TEST_F(EngineSavePhase, CancelledSaveDialogWritesNothing)
{
    struct Row {
        const char* name;
        bool oneClick;
        OneClickKind kind;
        ScanActionType action;
        ScanActionSaveServices::JobDialog dialog;
        bool ends;
    };
    using Dialog = ScanActionSaveServices::JobDialog;
    // The dialog depends on how the job was started and on its action: a one-click save and a
    // one-click print share one, a push scan has its own, and a mail has another. Only the print
    // job is expected to go on after Cancel.
    const Row rows[] = {
        {"oneClickSave", true, OneClickKind::Save, ScanActionType::Save, Dialog::OneClickSave, true},
        {"oneClickPrintsSave", true, OneClickKind::Print, ScanActionType::Print, Dialog::OneClickSave, false},
        {"pushScanSave", false, OneClickKind::Save, ScanActionType::Save, Dialog::PushScanSave, true},
        {"oneClickMail", true, OneClickKind::Mail, ScanActionType::Mail, Dialog::Mail, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine(row.oneClick);
        engine.setOneClickKind(row.kind);
        engine.setAction(row.action);
        ScanActionInfo& record = engine.record();
        record.supportFileTypes[0] = fourcc("JPEG");
        record.curSpportFileID = 0;
        engine.addPage(readable);
        writes->requests.clear();
        writes->written.clear();
        // The default answer has `ok` unset, which is the Cancel this test is about.
        writes->answer = {};

        if (row.action == ScanActionType::Mail)
            engine.mAct_Mail();
        else
            engine.mAct_SaveFiles();
        ASSERT_EQ(writes->requests.size(), 1u);
        EXPECT_EQ(writes->requests.front().dialog, row.dialog);
        // False for the one-click print job alone; the other three rows ask for the message that
        // nothing was saved.
        EXPECT_EQ(writes->requests.front().showNoSaveAlert, row.kind != OneClickKind::Print || !row.oneClick);
        // Cancel must also hold afterwards: the ticks would write the page if the save phase had
        // been started all the same.
        for (int tick = 0; tick < 3; ++tick)
            engine.mMonitorDuringSaving();
        EXPECT_TRUE(writes->written.isEmpty());
        EXPECT_EQ(engine.mGetEnableTerm(), row.ends);
        if (row.ends) {
            // Checked only for jobs that end. The status tells a cancelled job from one that
            // failed or finished.
            EXPECT_EQ(engine.mGetSaveStatus(), kUserCanceledErr);
        }
    }
}

// The mail dialog's choices reach the job: kind, folder, size class and
// mailer; a size left unchanged (-1, as for every PDF) keeps the record's.
TEST_F(EngineSavePhase, MailDialogsChoicesReachTheJob)
{
    struct Row {
        const char* name;
        SaveFileKind kind;
        std::int32_t changeFileSize;
        std::int32_t mailer;
        const char* file;
        std::uint8_t changeAfter;
        std::int16_t sizeAfter;
        std::int16_t typeIndexAfter;   // of the chosen kind in the record's types
    };
    // In the JPEG row the dialog's 1 and 2 replace the record's 0 and 1. In the PDF row the change
    // is -1, so the record keeps 0 and 1 although the answer carries a size of 2. The mailer is
    // taken over as it stands, so there the -1 does replace the 5.
    const Row rows[] = {
        {"jpegReducedToTheLargestClass", SaveFileKind::Jpeg, 1, 3, "Trip.jpg", 1, 2, 0},
        {"pdfKeepsTheRecordsSize", SaveFileKind::Pdf, -1, -1, "Trip.pdf", 0, 1, 1},
    };
    const QString chosen = path(QStringLiteral("MailFolder"));
    QDir().mkpath(chosen);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine;
        engine.setOneClickKind(OneClickKind::Mail);
        engine.setAction(ScanActionType::Mail);
        ScanActionInfo& record = engine.record();
        record.supportFileTypes[0] = fourcc("JPEG");
        record.supportFileTypes[1] = fourcc("PDF ");
        record.curSpportFileID = 0;
        record.changeSendFileSize = 0;
        record.sendMailFileSize = 1;
        // A value that neither row chooses, so the dialog is seen to start from the record and the
        // record is then seen to take the answer.
        record.curApplicationID = 5;
        engine.addPage(readable);
        writes->requests.clear();
        writes->destinations.clear();
        writes->saved.clear();
        writes->answer = {};
        writes->answer.ok = true;
        writes->answer.kind = row.kind;
        writes->answer.name = QStringLiteral("Trip");
        writes->answer.folder = chosen;
        writes->answer.changeFileSize = row.changeFileSize;
        writes->answer.fileSize = 2;
        writes->answer.mailer = row.mailer;

        engine.mAct_Mail();
        ASSERT_EQ(writes->requests.size(), 1u);
        const ScanActionSaveServices::JobDialogRequest& asked = writes->requests.front();
        EXPECT_EQ(asked.titleKey, QStringLiteral("IDS_MAIL1_MSG_1"));
        EXPECT_TRUE(asked.noMultiPdf) << "one page";
        // The dialog opens with the record's present mailer and size class; these are checked from
        // the noted request, since the record itself has been changed by now.
        EXPECT_EQ(asked.mailer, 5);
        EXPECT_EQ(asked.fileSize, 1);
        ASSERT_EQ(engine.mGetSaveStatus(), kNoErr);
        EXPECT_EQ(record.changeSendFileSize, row.changeAfter);
        EXPECT_EQ(record.sendMailFileSize, row.sizeAfter);
        EXPECT_EQ(record.curApplicationID, row.mailer);
        // The chosen kind is stored as its place in the record's list of types: JPEG is 0 and the
        // PDF is 1. Another order of the types would change the number but not the kind.
        EXPECT_EQ(record.curSpportFileID, row.typeIndexAfter);
        // The step alone: the hand-over to the mailer is not part of this.
        engine.mLaunchVexlorSaveOther(QUrl::fromLocalFile(readable));
        ASSERT_EQ(writes->destinations.size(), 1);
        EXPECT_EQ(writes->destinations.front(), chosen + QLatin1Char('/') + QLatin1String(row.file));
    }
}

TEST(ScanActionBackSides, EachBackSideFollowsItsFrontAndExtraBacksAreAppended)
{
    Engine engine;
    // The fronts must be added first in pass 5; the backs of pass 6 are then sorted in between
    // them, so the order of the two passes matters.
    engine.setPass(5);
    for (const char* front : {"F1", "F2", "F3"})
        engine.addPage(QString::fromLatin1(front));
    engine.setPass(6);
    // The turned stack gives its last sheet first.
    for (const char* back : {"B3", "B2", "B1", "B0"})
        engine.addPage(QString::fromLatin1(back));
    // Three fronts and four backs: B3 comes first and goes behind F3, B2 behind F2 and B1 behind
    // F1. No front is left for B0, so it is put at the end and not dropped.
    EXPECT_EQ(engine.names(), (QStringList {QStringLiteral("F1"), QStringLiteral("B1"), QStringLiteral("F2"),
                                            QStringLiteral("B2"), QStringLiteral("F3"), QStringLiteral("B3"),
                                            QStringLiteral("B0")}));
}

TEST(ScanActionBackSides, ThePageListHoldsAtMostAThousandPages)
{
    Engine engine;
    // The index starts again at 0 after the limit, so the last five pages arrive at the places 0
    // to 4. The count must then stay at the limit and not grow with every call.
    for (int page = 0; page < kMaxScanActionPages + 5; ++page)
        engine.mSetScannedImage(QUrl::fromLocalFile(QStringLiteral("/p/%1").arg(page)), page % kMaxScanActionPages);
    EXPECT_EQ(engine.getNumScanedFiles(), kMaxScanActionPages);
}

TEST(OneClickStart, WithoutAPrinterRecordTheJobIsRefusedAndTheNextOneMayStart)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    // An empty global record is enough for the refusal: no printer is chosen, so no printer record
    // can be found.
    gMFPGlobal = MFPGlobalRecord {};
    alerts.expect(QStringLiteral("IDS_ERROR12_MSG_3"));
    EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Save));
    // The refused job's controller is still there and only marked as ended. It is removed later by
    // its timer, and until then another start meets the busy message.
    ASSERT_NE(OneClickActionController::sharedOneClickActionController(), nullptr);
    EXPECT_TRUE(OneClickActionController::sharedOneClickActionController()->mGetEnableTerm());
    alerts.expect(QStringLiteral("IDS_ONECLICK_BUSY"));
    EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Save)) << "refused while it ends";

    clock.advance(500);   // the tick sees the end
    EXPECT_NE(OneClickActionController::sharedOneClickActionController(), nullptr);
    clock.advance(100);   // and the job goes 0.1 s later
    EXPECT_EQ(OneClickActionController::sharedOneClickActionController(), nullptr);
    // The next job gets the message about the printer again and not the busy one, which shows that
    // the first controller no longer stands in the way.
    alerts.expect(QStringLiteral("IDS_ERROR12_MSG_3"));
    EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Mail));
    // The second job's controller is still alive and is timed by the local clock, so it is removed
    // before the clock is taken out. The alerts and the clock are global, so they go back to their
    // defaults here; this test has no fixture to do it.
    OneClickActionController::deallocObject();
    AlertService::setSharedForTest(nullptr);
    Clock::setCurrentForTest(nullptr);
}

} // namespace

namespace {

// A PDF job that a printer with scanner buttons runs asks to go on with the
// scanner-button sheet, which the device's buttons answer too; its finish
// runs the job's action on the pages.
TEST_F(EngineSavePhase, AScannerButtonPdfJobGoesOnOrFinishesFromItsSheet)
{
    ModelDescription model {[] { return QList<SaneDeviceDescription> {SaneDeviceDescription {QStringLiteral("tessaro:mfp-a4")}}; }};
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    Str255 database;
    ASSERT_EQ(model.setDatabase(&database), kNoErr);
    // The case depends on a printer with scanner buttons, so this value is asserted before the job
    // begins; with another one the job could ask in a different way.
    ASSERT_EQ(model.isSFS(), 7);
    // The global takes a pointer to a local object, so it must be cleared again at the end of the
    // test.
    gMFPGlobal.modelDescription = &model;
    const QString folder = path(QStringLiteral("home/Documents"));
    QDir().mkpath(folder);

    Engine engine;
    engine.setOneClickKind(OneClickKind::PdfMono);
    engine.setAction(ScanActionType::Save);
    ScanActionInfo& record = engine.record();
    record.supportFileTypes[0] = fourcc("PDF ");
    record.curSpportFileID = 0;
    // Saving by itself is off, so finishing has to lead to a save dialog, and the number of dialog
    // requests shows whether the action ran.
    record.autoSave = 0;
    record.fileName.assign(QStringLiteral("Scan"));
    record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(folder));
    engine.addPage(readable, 1);
    engine.setContinue(1);
    writes->requests.clear();

    // Reports the end of a scan as the engine would receive it. With the continue flag set, the
    // job opens its sheet at this point and does not go on to save.
    engine.mAfterLaunchingVexlor(ScanEnd::Finished, nullptr);
    SFSContinueScan* sheet = SFSContinueScan::existing();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisibleDialog());
    EXPECT_EQ(sheet->pdfMode(), 48);
    EXPECT_TRUE(writes->requests.empty()) << "nothing is saved while the sheet waits";

    // Another task's button leaves the sheet up; the finish code ends it.
    alerts->expect(QStringLiteral("IDS_DLG5_MSG_4"));
    // 32 belongs to another task and brings only the scripted alert. 80 is the finish code for
    // this sheet, whose PDF mode is 48: it closes the sheet and runs the job's save, which asks
    // once.
    sheet->sendButtonEvent(32);
    EXPECT_TRUE(sheet->isVisibleDialog());
    sheet->sendButtonEvent(80);
    EXPECT_FALSE(sheet->isVisibleDialog());
    EXPECT_EQ(writes->requests.size(), 1u) << "the finish saves the pages";

    // The sheet is shared and would outlive this test together with its tie to the local engine,
    // so it is released here, while the engine and the model still exist.
    SFSContinueScan::releaseShared();
    gMFPGlobal.modelDescription = nullptr;
}

} // namespace
