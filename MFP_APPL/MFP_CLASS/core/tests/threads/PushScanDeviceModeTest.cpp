// A push scan that asks the scanner for its own multi-page mode, on the
// virtual scanner: the mode outlives the closing of the scanner, which comes
// before the save dialog, so the dialog offers the multi-page kinds and the
// pages become one PDF.

#include "StartedCoreFixture.h"

#include "ScanActionSaveServices.h"
#include "mfpLaunchAPPController.h"
#include "mfpScanActionController.h"

#include "MFPGlobalRecord.h"
#include "ModelDescription.h"

#include <QDir>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PushEngine final : public mfpScanActionController {
public:
    PushEngine() { mCalledOneClick = false; }
};

// The save dialog: OK on the kind and name it offers, into `folder`.
class AnsweringServices final : public ScanActionSaveServices {
public:
    explicit AnsweringServices(QString folder) : folder(std::move(folder)) { }
    void addItemToHistory(const QString&, bool, bool, std::int32_t) override { }
    void openFinder() override { }
    void mOpenSaveCompleteDialog() override { }
    JobDialogAnswer runJobDialog(const JobDialogRequest& request) override
    {
        requests.push_back(request);
        JobDialogAnswer answer;
        answer.ok = true;
        answer.kind = request.kind;
        answer.name = QStringLiteral("Pushed");
        answer.folder = folder;
        return answer;
    }
    QString folder;
    std::vector<JobDialogRequest> requests;
};

class PushScanDeviceMode : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        folder = path(QStringLiteral("Pushed"));
        QDir().mkpath(folder);
        auto services = std::make_unique<AnsweringServices>(folder);
        answers = services.get();
        ScanActionSaveServices::setSharedForTest(std::move(services));
        startCore();
    }
    void TearDown() override
    {
        core.reset();
        ScanActionSaveServices::setSharedForTest(nullptr);
        StartedCoreTest::TearDown();
    }

    QString folder;
    AnsweringServices* answers = nullptr;
};

// A save event whose record asks for a multi-page PDF puts the scanner in
// its multi-page mode; the feeder's six sheets are offered as PDF or
// multi-page PDF, the latter chosen, and written as one PDF in one step.
TEST_F(PushScanDeviceMode, FeederPagesOfTheMultiPageModeBecomeOnePdf)
{
    constexpr std::int32_t kFeeder = 6;
    gMFPGlobal.pushScanEvent = 1;
    gMFPGlobal.pushScanSheetType = kFeeder;
    // Nothing is handed to a second instance here: the job ends after saving.
    mfpLaunchAPPController::registered() = nullptr;
    auto record = std::make_unique<ScanActionInfo>();
    record->supportFileTypes[0] = fourcc("JPEG");
    record->supportFileTypes[1] = fourcc("PDFM");
    record->supportFileTypes[2] = fourcc("PDF ");
    record->curSpportFileID = 1;
    record->curSpportFileID_ADF = 1;
    record->autoSave = 0;
    record->scanInfo.typeInfo[kFeeder].resolution = 75;
    record->scanInfo.typeInfo[kFeeder].nowADFAuto = 0;
    Str255 device;
    ASSERT_TRUE(gMFPGlobal.modelDescription);
    ASSERT_EQ(gMFPGlobal.modelDescription->getTwainDSName(1, &device), 0);
    const QUrl pages = QUrl::fromLocalFile(path(QStringLiteral("PSCN_MFP")));

    PushEngine engine;
    ASSERT_TRUE(engine.mLaunchVexlor(&record->scanInfo, device, pages, 0, ScanActionType::Save, *record));
    ASSERT_TRUE(waitUntil([&] { return !answers->requests.empty() || engine.mGetEnableTerm(); }));
    ASSERT_EQ(answers->requests.size(), 1u);
    const ScanActionSaveServices::JobDialogRequest& asked = answers->requests.front();
    EXPECT_EQ(asked.dialog, ScanActionSaveServices::JobDialog::PushScanSave);
    EXPECT_EQ(asked.kinds, (QList {SaveFileKind::Pdf, SaveFileKind::MultiPdf})) << "the scanner's multi-page list";
    EXPECT_EQ(asked.kind, SaveFileKind::MultiPdf);
    ASSERT_EQ(engine.getNumScanedFiles(), 6);

    for (int tick = 0; tick < 8 && !engine.mGetEnableTerm(); ++tick)
        engine.mMonitorDuringSaving();
    EXPECT_TRUE(engine.mGetEnableTerm());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("Pushed.pdf")}));
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(folder + QStringLiteral("/Pushed.pdf"));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 6);
}

} // namespace
