// The task buttons that hand checked pictures to other applications: what
// each one refuses, with which message and nothing started, and what the
// application gets when the pictures pass.

#include "mfpLaunchAPPController.h"
#include "mfpPicViewManage.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPPrintDialog.h"
#include "MFPPrintImageListView.h"
#include "MFPPrintManager.h"
#include "PdfPrinterFactory.h"
#include "OneClickWindow.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpPicView.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpUtil.h"

#include "Clock.h"
#include "PlatformPaths.h"
#include "RecordingProcessLauncher.h"
#include "Startwick.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// OCR settings the tests can flip: SetUp() makes this object current, restart() puts combine back
// to false, and the combining cases set it afterwards.
class OcrSettings final : public CoreAccess {
public:
    bool combine = false;
    bool mGetCurrentSimpleOCRCombine() override { return combine; }
    std::int32_t mGetCurrentSimpleOCRRegion() override { return 0; }
};

// Whether the browser takes clicks.
class ClickRecorder final : public PicViewNeighbours {
public:
    // Calls are kept in order, so a test can tell "switched off, then on again" (false, true) from
    // a single change.
    QList<bool> accepts;
    void setAcceptsLeftMouseEvent(bool accept) override { accepts.append(accept); }
};

// An empty name list leads a reprint into the "no printer" message.
class NoPrinters final : public MFPPrintManager::PrinterFactory {
public:
    QStringList printerNames() const override { return {}; }
};

// A picture of one pixel depth at 300 dpi: small files even when wide.
QString writePicture(const QString& file, int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Qt wants dots per metre and an inch is 0.0254 m, so 300 / 0.0254 rounds to 11811.
    image.setDotsPerMeterX(qRound(300 / 0.0254));
    image.setDotsPerMeterY(qRound(300 / 0.0254));
    // A failed save is reported but the path is still returned, so the calling test runs on.
    EXPECT_TRUE(image.save(file, format));
    return file;
}

// A one-page PDF; `ours` starts its page with the mark our writers sign with.
// No cross-reference table: the reader rebuilds it.
void writePdf(const QString& file, bool ours)
{
    // The mark is a PDF comment line, so both variants draw the same square. /Length below is
    // taken from this string: 15 bytes without the mark, 33 with it.
    const QByteArray content = QByteArray(ours ? "%MORIX_PFINF_TYPE\n" : "") + "0 0 10 10 re f\n";
    writeTestFile(file, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R >> endobj\n"
                        "4 0 obj << /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                        + "\nendstream\nendobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n");
}

// Wires a controller, a picture list and its grid to the program's globals, with a manual clock,
// recorded alerts and recorded launches. The globals hold plain addresses of members here, so
// whatever replaces a member must register the new one too. A typical test calls install() and
// fill(), runs a task on the manager, advances the clock with tick() and then reads launcher and
// alerts.
class TaskHandOver : public TempHome {
public:
    // The cases of a table arrange the fixture themselves.
    using TempHome::path;

protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        launcher = &RecordingProcessLauncher::install();
        // The record is emptied before its fields are set below; doing it later would wipe the
        // launcher pointer and the media mode.
        gMFPGlobal = MFPGlobalRecord {};
        CoreAccess::setCurrent(&settings);
        controller = mfpLaunchAPPController::mInitLaunchAPPController();
        mfpPicViewManage::registered() = &manager;
        gMFPGlobal.coApplLauncher = startwick.get();
        mfpLaunchAPPController::registered() = controller.get();
        gMFPGlobal.mediaMode = MediaMode::Document;
        // A PDF application exists by default; the case that needs none takes it away again.
        answerPdfApplication(QStringLiteral("Page Viewer"));
        std::int32_t status = 0;
        // List and grid refer to each other: the list is built with the grid's address, then the
        // grid is told its list. TearDown() undoes the link before the list goes.
        list = std::make_unique<Rosterkeep>(0, &status, &grid);
        grid.mSetRoster(list.get());
    }
public:
    // A fresh start for the next case of a table.
    void restart()
    {
        // Replacing the controller also drops a job that the previous case may have left running.
        // The list, the grid and the clock are kept, so the old pictures stay until the next
        // fill().
        controller = mfpLaunchAPPController::mInitLaunchAPPController();
        mfpLaunchAPPController::registered() = controller.get();
        // A new launcher table knows none of the applications that earlier cases installed; the
        // global pointer must follow it at once, because the old object is destroyed here.
        startwick = std::make_unique<Startwick>();
        gMFPGlobal.coApplLauncher = startwick.get();
        gMFPGlobal.mediaMode = MediaMode::Document;
        settings.combine = false;
        answerPdfApplication(QStringLiteral("Page Viewer"));
        MFPPrintManager::setSharedForTest(nullptr);
        // Installing anew gives empty records, which is why each case can count its alerts and
        // launches from zero. Pointers or references taken from the earlier ones should not be
        // used after this.
        alerts = &ScriptedAlerts::install();
        launcher = &RecordingProcessLauncher::install();
    }
    void TearDown() override
    {
        controller.reset();
        mfpProgressSheetDelegate::releaseSheetDelegate();
        // The OCR test makes a recorder current that is local to its body; the pointer must not
        // reach the next test.
        PicViewNeighbours::setCurrent(nullptr);
        // The grid lets go of the list before the list is destroyed.
        grid.mSetRoster(nullptr);
        list.reset();
        MFPPrintManager::setSharedForTest(nullptr);
        mfp_Util_SetAppNameByExtentionForTest(nullptr);
        CoreAccess::setCurrent(nullptr);
        // Drops the pointer to startwick, which dies with the fixture.
        gMFPGlobal = MFPGlobalRecord {};
        TempHome::TearDown();
    }

    // What the desktop answers for the application that opens PDF files
    // (null: none).
    static void answerPdfApplication(const QString& name)
    {
        // The name is captured by value because the function is called long after this one has
        // returned. Extensions other than pdf get a null string, as if no application opened them.
        mfp_Util_SetAppNameByExtentionForTest([name](const QString& extension) {
            return extension == QLatin1String("pdf") ? name : QString();
        });
    }

    // An application of `code` started by the desktop entry `id` with `exec`.
    void install(int code, const char* id, const char* exec, FourCharCode creator, QStringList types = {},
                 std::int32_t bitsPerSample = 0)
    {
        // The code picks the task that will use the application: here 1 is photo printing, 2 label
        // printing, 3 editing and retouching, 4 OCR.
        const QString entry = home() + QStringLiteral("/.local/share/applications/") + QString::fromLatin1(id);
        // The program name and its arguments come from the Exec line. By the desktop entry rules
        // %F takes a list of files and %f a single one, which decides whether an editor may get
        // several pictures.
        writeTestFile(entry, QByteArray("[Desktop Entry]\nType=Application\nName=App\nExec=") + exec + "\n");
        // Tests that leave out the types and the depth pass an empty list and 0, and their
        // pictures are then not refused for kind or colour depth.
        startwick->setCoApplication(
            code, {true, true, QStringLiteral("App %1").arg(code), entry, creator, types, bitsPerSample});
    }
    // `count` pictures, the first `checked` of them checked.
    void fill(int count, int checked, const char* suffix = "jpg", const char* format = "JPEG", int width = 40)
    {
        std::vector<PicData> pictures;
        for (int i = 0; i < count; ++i) {
            PicData picture;
            // Suffix and format are independent: "pdf" with "PNG" puts PNG data under a .pdf name,
            // and the tests then overwrite the files whose content matters with real PDF text.
            picture.path = path(QStringLiteral("pics/P%1.%2").arg(i).arg(QLatin1String(suffix)));
            // Just the first three pictures get a file, which keeps the lists of 1000 quick. A
            // test with more pictures must expect the rest to be missing on disk.
            if (i < 3)
                writePicture(picture.path, width, 30, format);
            // The checked ones are at the front: fill(3, 2) checks P0 and P1 and leaves P2
            // unchecked.
            picture.checked = i < checked;
            pictures.push_back(picture);
        }
        // A fatal failure in here leaves fill() but not the test that called it.
        ASSERT_EQ(list->changePicDataH(std::move(pictures)), kNoErr);
    }
    void tick(int times, qint64 ms)
    {
        // Separate steps matter, since the jobs are expected to do one piece of work per tick:
        // tick(3, 100) is three advances of 100 ms and not one of 300.
        for (int i = 0; i < times; ++i)
            clock.advance(ms);
    }

    // Declared ahead of the controller and therefore destroyed after it.
    ManualClock clock;
    // Neither this nor launcher is owned here; restart() points both at fresh recorders.
    ScriptedAlerts* alerts = nullptr;
    RecordingProcessLauncher* launcher = nullptr;
    OcrSettings settings;
    std::unique_ptr<Startwick> startwick = std::make_unique<Startwick>();
    mfpPicViewManage manager;
    std::unique_ptr<mfpLaunchAPPController> controller;
    mfpPicView grid;
    // Declared after the grid whose address it is built with, so it is also destroyed first.
    std::unique_ptr<Rosterkeep> list;
};

// Each row arranges one reason to refuse, runs one task and names the single message expected. A
// row should break one condition and meet the others, or a different message may come first.
TEST_F(TaskHandOver, RefusalsShowOneMessageAndStartNothing)
{
    using Task = std::function<void(mfpPicViewManage&, PicView*)>;
    const Task edit = [](mfpPicViewManage& m, PicView* g) { m.mAct_EditEdit(g); };
    const Task ocr = [](mfpPicViewManage& m, PicView* g) { m.mAct_EditOCR(g); };
    const Task reprint = [](mfpPicViewManage& m, PicView* g) { m.mAct_PrintYaki(g, nullptr); };
    const Task album = [](mfpPicViewManage& m, PicView* g) { m.mAct_PrintAlbum(g); };
    const Task label = [](mfpPicViewManage& m, PicView* g) { m.mAct_PrintCDR(g); };
    const Task pdf = [](mfpPicViewManage& m, PicView* g) { m.mAct_EditPDF(g); };
    const struct {
        const char* name;
        // Gets the fixture as an argument, since the table's lambdas capture nothing. It runs
        // after restart(), so it may override the defaults set there.
        std::function<void(TaskHandOver&)> arrange;
        Task task;
        const char* message;
    } cases[] = {
        {"nothingChecked", [](TaskHandOver& t) { t.install(3, "ed.desktop", "ed %F", 0); t.fill(2, 0); }, edit,
         "IDS_ERROR9_MSG_1"},
        {"editorNotInstalled", [](TaskHandOver& t) { t.fill(2, 1); }, edit, "IDS_ERROR7_MSG_30"},
        {"oneFileEditorAndTwoChecked", [](TaskHandOver& t) { t.install(3, "ed.desktop", "ed %f", 0); t.fill(2, 2); },
         edit, "IDS_ERROR7_MSG_4"},
        {"thousandChecked", [](TaskHandOver& t) { t.install(3, "ed.desktop", "ed %F", 0); t.fill(1000, 1000); },
         edit, "IDS_ERROR9_MSG_11"},
        {"computerPictureOfAKindTheEditorDoesNotOpen",
         [](TaskHandOver& t) {
             gMFPGlobal.mediaMode = MediaMode::Computer;
             // The editor lists JPEG alone while the pictures are PNG, so the kind is what fails;
             // without this list the PNGs would not be refused for it.
             t.install(3, "ed.desktop", "ed %F", 0, {QStringLiteral("image/jpeg")});
             t.fill(2, 2, "png", "PNG");
         },
         edit, "IDS_ERROR_27_MSG_1"},
        {"elevenForTheSimpleOcr",
         [](TaskHandOver& t) { t.install(4, "ocr.desktop", "ocr %F", fourcc("TEXT")); t.fill(11, 11); }, ocr,
         "IDS_ERROR24_MSG_1"},
        {"hundredForTheCombiningOcr",
         [](TaskHandOver& t) {
             // Combining raises the limit: eleven pictures are too many for the simple job above,
             // here it takes a hundred to get the same message.
             t.settings.combine = true;
             t.install(4, "ocr.desktop", "ocr %F", fourcc("TEXT"));
             t.fill(100, 100);
         },
         ocr, "IDS_ERROR24_MSG_1"},
        {"ocrPictureOnePixelTooWide",
         [](TaskHandOver& t) {
             t.install(4, "ocr.desktop", "ocr %F", fourcc("TEXT"));
             // One above the widest picture accepted, 10500 pixels; the height of 30 stays far
             // from any trouble.
             t.fill(2, 2, "png", "PNG", 10501);
         },
         ocr, "IDS_OCR_MSG_1"},
        {"pdfForTheOcrOutsideTheScanModes",
         [](TaskHandOver& t) {
             gMFPGlobal.mediaMode = MediaMode::Computer;
             t.install(4, "ocr.desktop", "ocr %F", fourcc("TEXT"));
             t.fill(1, 1, "pdf", "PNG");
             // Replaces the PNG data that fill() wrote under this name, so that name and content
             // both say PDF.
             writeTestFile(t.path(QStringLiteral("pics/P0.pdf")), "%PDF-1.4\n%%EOF\n");
         },
         ocr, "IDS_ERROR9_MSG_41"},
        {"reprintFromTheScanPanelWithNothingTicked", [](TaskHandOver& t) { t.fill(2, 0); }, reprint,
         "IDS_ERROR9_MSG_1"},
        {"albumFromTheScanPanelWithNothingTicked",
         [](TaskHandOver& t) {
             t.install(1, "prints.desktop", "prints %F", fourcc("PYMK"));
             t.fill(2, 0);
         },
         album, "IDS_ERROR9_MSG_1"},
        {"reprintWithoutPhotoPrintingAndWithoutPrinter",
         [](TaskHandOver& t) {
             gMFPGlobal.mediaMode = MediaMode::MemoryCard;
             // No photo-print application is installed, so the reprint falls back on the program's
             // own printing, and that finds no printer name.
             MFPPrintManager::setSharedForTest(std::make_unique<MFPPrintManager>(std::make_unique<NoPrinters>()));
             t.fill(2, 2);
         },
         reprint, "IDS_NO_PRINTER"},
        {"labelPrintOfAPngCardPicture",
         [](TaskHandOver& t) {
             gMFPGlobal.mediaMode = MediaMode::MemoryCard;
             t.install(2, "label.desktop", "label %F", fourcc("ZEDI"));
             t.fill(2, 2, "png", "PNG");
         },
         label, "IDS_ERROR9_MSG_4"},
        {"editorThatNeedsMoreColourThanAOneBitPicture",
         [](TaskHandOver& t) {
             // The last argument asks for at least 8 bits.
             t.install(3, "ed.desktop", "ed %F", 0, {}, 8);
             t.fill(2, 2, "png", "PNG");
             // Only P1 becomes a 1-bit picture and falls below 8; P0 keeps its full colour. One
             // unfit picture is enough to refuse the whole request.
             QImage bilevel(40, 30, QImage::Format_Mono);
             bilevel.fill(0);
             ASSERT_TRUE(bilevel.save(t.path(QStringLiteral("pics/P1.png")), "PNG"));
         },
         edit, "IDS_ERROR9_MSG_2"},
        {"pdfTaskWithNothingChecked", [](TaskHandOver& t) { t.fill(2, 0); }, pdf, "IDS_ERROR9_MSG_1"},
        {"pdfTaskWithAThousandChecked", [](TaskHandOver& t) { t.fill(1000, 1000); }, pdf, "IDS_ERROR9_MSG_11"},
        {"noApplicationOpensPdfFiles",
         [](TaskHandOver& t) {
             answerPdfApplication({});
             t.fill(1, 1);
         },
         pdf, "IDS_ERROR12_MSG_1"},
        {"computerPictureThatIsNoPdf",
         [](TaskHandOver& t) {
             gMFPGlobal.mediaMode = MediaMode::Computer;
             // Plain JPEGs under .jpg names, in the mode where the task expects PDFs.
             t.fill(2, 2);
         },
         pdf, "IDS_ERROR9_MSG_43"},
        {"pdfThatWeDidNotWrite",
         [](TaskHandOver& t) {
             gMFPGlobal.mediaMode = MediaMode::Computer;
             t.fill(2, 2, "pdf", "PNG");
             // The first PDF carries the mark and would pass; the second lacks it and stops both.
             writePdf(t.path(QStringLiteral("pics/P0.pdf")), true);
             writePdf(t.path(QStringLiteral("pics/P1.pdf")), false);
         },
         pdf, "IDS_SAVEPDF_MSG_26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before arrange, which changes what restart() resets.
        restart();
        c.arrange(*this);
        // Announced before the task runs, because a refusal may show its message during the call
        // itself.
        alerts->expect(QString::fromLatin1(c.message));
        c.task(manager, &grid);
        // Three seconds of test time, enough for a job started by mistake to reach its launch;
        // without it an empty launch record would prove little.
        tick(30, 100);
        EXPECT_EQ(alerts->shown.size(), 1u);
        EXPECT_TRUE(launcher->launches.empty());
        EXPECT_FALSE(controller->isRunning());
    }
}

TEST_F(TaskHandOver, EditorGetsCopiesOfTheCheckedScansInOneRequestAfterOneTickEach)
{
    install(3, "ed.desktop", "ed --open %F", 0, {QStringLiteral("image/jpeg")});
    fill(3, 0);
    // Checking P0 and P2 leaves a gap at P1, which shows that the marks are followed and not the
    // first entries of the list.
    list->checkItemAtIndex(0, 1);
    list->checkItemAtIndex(2, 1);
    manager.mAct_EditEdit(&grid);
    ASSERT_TRUE(controller->isRunning());
    // Two pictures take two ticks, and the third tick sends the request.
    tick(2, 100);
    EXPECT_TRUE(launcher->launches.empty()) << "one picture a tick, the request after the last";
    tick(1, 100);
    EXPECT_FALSE(controller->isRunning());
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("ed"));
    const QStringList arguments = launcher->launches[0].arguments;
    // The fixed option from the Exec line plus two files; %F expands to one argument per file.
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[0], QStringLiteral("--open"));
    for (const QString& copy : arguments.mid(1)) {
        EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
        EXPECT_FALSE(copy.startsWith(path(QStringLiteral("pics")))) << "copies, not the scanned pages";
    }
    EXPECT_TRUE(alerts->shown.empty());

    // A second task runs after it; pictures on the computer go as they are.
    gMFPGlobal.mediaMode = MediaMode::Computer;
    // The same launcher goes on recording, so this request is the second entry. The marks on P0
    // and P2 are still set, and the paths must now be the original ones.
    manager.mAct_EditRetouch(&grid);
    tick(3, 100);
    ASSERT_EQ(launcher->launches.size(), 2u);
    EXPECT_EQ(launcher->launches[1].arguments,
              (QStringList {QStringLiteral("--open"), path(QStringLiteral("pics/P0.jpg")),
                            path(QStringLiteral("pics/P2.jpg"))}));
}

TEST_F(TaskHandOver, ARequestThatCannotStartIsReported)
{
    install(3, "ed.desktop", "ed %F", 0);
    fill(1, 1);
    // The start itself fails, after all checks have passed, so the error can only show up once the
    // clock moves.
    launcher->succeed = false;
    manager.mAct_EditEdit(&grid);
    // Early enough although the task has begun: the one picture takes the first tick and the
    // request follows on the second.
    alerts->expect(QStringLiteral("IDS_ERROR7_MSG_1"));
    tick(2, 100);
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(TaskHandOver, SimpleOcrTakesTenPicturesOneSearchablePdfEach)
{
    install(4, "ocr.desktop", "ocr %F", fourcc("TEXT"));
    // Ten is the most the simple OCR accepts. Only P0 to P2 have files, so the other seven must
    // drop out without an alert.
    fill(10, 10, "png", "PNG");
    ClickRecorder browser;
    PicViewNeighbours::setCurrent(&browser);
    // Has to exist before the task starts, so that the job can switch its clicks off and on again.
    OneClickWindow oneClick;
    manager.mAct_EditOCR(&grid);
    ASSERT_TRUE(controller->isRunning()) << "10 pass";
    EXPECT_EQ(browser.accepts, QList<bool> {false}) << "no clicks while the PDFs are written";
    EXPECT_FALSE(oneClick.acceptsLeftMouseEvent()) << "nor in the one-click window";
    // Twenty seconds in forty steps, more than ten pictures need, so the end state does not hang
    // on an exact count.
    tick(40, 500);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(browser.accepts, (QList<bool> {false, true}));
    EXPECT_TRUE(oneClick.acceptsLeftMouseEvent());
    // Without combining there is one launch per PDF, so three files give three launches and not
    // one with three arguments.
    ASSERT_EQ(launcher->launches.size(), 3u) << "the three pictures whose files exist";
    for (const auto& launch : launcher->launches) {
        EXPECT_EQ(launch.program, QStringLiteral("ocr"));
        ASSERT_EQ(launch.arguments.size(), 1);
        EXPECT_TRUE(launch.arguments[0].endsWith(QLatin1String(".pdf")));
    }
    EXPECT_TRUE(alerts->shown.empty());
}

// A combining job counts each picture and the hand-over on the sheet, and
// Break ends it with nothing sent even while the PDF waits; a job of one PDF
// a picture shows no sheet.
TEST_F(TaskHandOver, CombiningOcrCountsItsPicturesAndTheHandOverOnTheSheet)
{
    const QString workFolder = PlatformPaths::tempDir() + QStringLiteral("/OCR_WK");
    // Shared by the rounds below: restart() does not release the sheet, so this reference and the
    // dialog pointer stay good until TearDown().
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    QDialog* dialog = sheet.mGetDialog();
    for (const bool breakWhileWaiting : {false, true}) {
        SCOPED_TRACE(breakWhileWaiting ? "breakWhileWaiting" : "runsToTheEnd");
        restart();
        settings.combine = true;
        install(4, "ocr.desktop", "ocr %F", fourcc("TEXT"));
        fill(3, 3, "png", "PNG");
        // The PDF of an earlier round is kept a while after its hand-over.
        const auto pdfsLeft = [&] { return QDir(workFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files); };
        // Taken before the job starts, so the broken-off round can compare against it instead of
        // expecting an empty folder.
        const QStringList before = pdfsLeft();
        manager.mAct_EditOCR(&grid);
        ASSERT_TRUE(controller->isRunning());
        EXPECT_TRUE(dialog->isVisible());
        // Three pictures and one hand-over make four steps, numbered 0 to 3.
        EXPECT_EQ(sheet.maximumValue(), 3) << "steps 0 to pictures + 1 - 1";
        EXPECT_EQ(sheet.currentValue(), 0);
        // One tick per picture brings the value to 3, the hand-over step, while nothing has been
        // sent yet. That is the moment the second round presses Break.
        tick(3, 500);
        EXPECT_EQ(sheet.currentValue(), 3);
        EXPECT_TRUE(sheet.subPrompt1().endsWith(QLatin1String("(3/3)"))) << sheet.subPrompt1().toStdString();
        EXPECT_TRUE(launcher->launches.empty()) << "the combined PDF waits";
        if (breakWhileWaiting) {
            auto* breakButton = dialog->findChild<QPushButton*>(QStringLiteral("breakButton"));
            ASSERT_NE(breakButton, nullptr);
            breakButton->click();
        }
        // The same two ticks serve both rounds: they let the waiting PDF go out in the first, and
        // show in the second that nothing follows a Break.
        tick(2, 500);
        EXPECT_FALSE(controller->isRunning());
        EXPECT_FALSE(dialog->isVisible()) << "the sheet closes with the job";
        EXPECT_EQ(launcher->launches.size(), breakWhileWaiting ? 0u : 1u);
        if (breakWhileWaiting)
            EXPECT_EQ(pdfsLeft(), before) << "the unsent PDF is deleted";
        EXPECT_TRUE(alerts->shown.empty());
    }

    // restart() has put combine back to false, so this is the job with a PDF for each picture.
    restart();
    install(4, "ocr.desktop", "ocr %F", fourcc("TEXT"));
    fill(2, 2, "png", "PNG");
    manager.mAct_EditOCR(&grid);
    ASSERT_TRUE(controller->isRunning());
    EXPECT_FALSE(dialog->isVisible()) << "one PDF a picture: no sheet";
    tick(2, 500);
    EXPECT_EQ(launcher->launches.size(), 2u);
}

TEST_F(TaskHandOver, PhotoPrintingGetsTheCheckedCardPicturesInOneRequest)
{
    gMFPGlobal.mediaMode = MediaMode::MemoryCard;
    install(1, "prints.desktop", "prints %F", fourcc("PYMK"));
    fill(3, 2);
    // No tick follows: both print tasks are expected to launch within the call, unlike the editor
    // and OCR jobs, which work on the clock.
    manager.mAct_PrintYaki(&grid, nullptr);
    manager.mAct_PrintAlbum(&grid);
    ASSERT_EQ(launcher->launches.size(), 2u);
    const QStringList expected {path(QStringLiteral("pics/P0.jpg")), path(QStringLiteral("pics/P1.jpg"))};
    for (const auto& launch : launcher->launches) {
        EXPECT_EQ(launch.program, QStringLiteral("prints"));
        EXPECT_EQ(launch.arguments, expected);
    }
    EXPECT_TRUE(alerts->shown.empty());

    // One that cannot start says so instead of ending silently.
    launcher->succeed = false;
    // The two earlier launches raised no alert, so the count below belongs to this failure alone.
    alerts->expect(QStringLiteral("IDS_ERROR7_MSG_1"));
    manager.mAct_PrintAlbum(&grid);
    EXPECT_EQ(alerts->shown.size(), 1u);
}

// The scan panels print their ticked pages' files, in the list's order, like
// the other panels print their ticked pictures.
TEST_F(TaskHandOver, PrintingFromTheScanPanelsTakesTheTickedPages)
{
    const QStringList ticked {path(QStringLiteral("pics/P0.jpg")), path(QStringLiteral("pics/P1.jpg"))};
    for (const MediaMode mode : {MediaMode::Document, MediaMode::Film}) {
        SCOPED_TRACE(int(mode));
        restart();
        gMFPGlobal.mediaMode = mode;
        // Set after restart(), which clears the shared manager. This factory prints into a file,
        // so the dialog can open where an empty printer list would end in a message.
        MFPPrintManager::setSharedForTest(
            std::make_unique<MFPPrintManager>(std::make_unique<PdfPrinterFactory>(path(QStringLiteral("out.pdf")))));
        fill(3, 2);
        manager.mAct_PrintYaki(&grid, nullptr);
        MFPPrintDialog& dialog = MFPPrintManager::sharedManager().dialog();
        EXPECT_TRUE(dialog.isVisible()) << "the own print dialog, as no photo-print application is set";
        EXPECT_EQ(dialog.listView().selectedFiles(), ticked);
        // Closes the dialog before the album task and the next mode run.
        MFPPrintManager::sharedManager().endDialog();

        // Installed only now, because with it in place the reprint above would have gone to the
        // application instead of the dialog.
        install(1, "prints.desktop", "prints %F", fourcc("PYMK"));
        manager.mAct_PrintAlbum(&grid);
        ASSERT_EQ(launcher->launches.size(), 1u);
        EXPECT_EQ(launcher->launches[0].arguments, ticked);
        EXPECT_TRUE(alerts->shown.empty());
    }
}

TEST_F(TaskHandOver, BreakInTheProgressSheetEndsTheJobWithNothingOpened)
{
    install(3, "ed.desktop", "ed %F", 0);
    fill(3, 3);
    manager.mAct_EditEdit(&grid);
    // Fetched after the task has started; it may be null, so it is checked before use.
    mfpProgressSheetDelegate* sheet = mfpProgressSheetDelegate::currentSheetDelegate();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->mGetDialog()->isVisible());
    // Three pictures are steps 0 to 2; the editor job has no extra step for its request, unlike
    // the combining OCR.
    EXPECT_EQ(sheet->maximumValue(), 2) << "one step a picture";
    tick(1, 100);
    EXPECT_EQ(sheet->currentValue(), 1);
    sheet->mAct_Break();
    // More ticks than the two remaining pictures and the request would need, so a job that merely
    // paused would be noticed.
    tick(5, 100);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(sheet->mGetDialog()->isVisible());
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(TaskHandOver, PdfTaskOpensEachOfOurCheckedPdfsWithTheDesktopsApplication)
{
    gMFPGlobal.mediaMode = MediaMode::Computer;
    // P2 keeps its PNG data under a .pdf name, but it is unchecked and must not disturb the task.
    fill(3, 2, "pdf", "PNG");
    writePdf(path(QStringLiteral("pics/P0.pdf")), true);
    writePdf(path(QStringLiteral("pics/P1.pdf")), true);
    manager.mAct_EditPDF(&grid);
    ASSERT_TRUE(controller->isRunning());
    tick(3, 100);
    EXPECT_FALSE(controller->isRunning());
    ASSERT_EQ(launcher->launches.size(), 2u) << "one opening per checked PDF";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(launcher->launches[i].program, QStringLiteral("xdg-open"));
        // The opener receives a file URL and not a bare path, one PDF per launch.
        EXPECT_EQ(launcher->launches[i].arguments,
                  QStringList {QUrl::fromLocalFile(path(QStringLiteral("pics/P%1.pdf").arg(i))).toString()});
    }
    EXPECT_TRUE(alerts->shown.empty());

    // A picture that is no PDF is refused in the application's name.
    restart();
    gMFPGlobal.mediaMode = MediaMode::Computer;
    fill(1, 1);
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_43"));
    manager.mAct_EditPDF(&grid);
    ASSERT_EQ(alerts->shown.size(), 1u);
    // The name comes from answerPdfApplication(), which restart() set again.
    EXPECT_TRUE(alerts->shown[0].messageText.contains(QLatin1String("Page Viewer")));
    EXPECT_TRUE(launcher->launches.empty());
}

// The desktop's opener tells only when it ends whether a program took the
// PDFs: the user hears once, after the last, what went wrong.
TEST_F(TaskHandOver, PdfTaskTellsOnceWhenNoProgramOpensThePdfs)
{
    struct Row {
        const char* name;
        // How both openers end in this row.
        HelperEnd end;
        const char* alert;   // nullptr: nothing shown
    };
    const Row rows[] = {
        {"no program for PDFs", HelperEnd::NoProgram, "IDS_NO_DOCUMENT_PROGRAM"},
        {"the program failed", HelperEnd::Failed, "IDS_ERROR7_MSG_1"},
        {"both opened", HelperEnd::HandedOn, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        gMFPGlobal.mediaMode = MediaMode::Computer;
        fill(3, 2, "pdf", "PNG");
        writePdf(path(QStringLiteral("pics/P0.pdf")), true);
        writePdf(path(QStringLiteral("pics/P1.pdf")), true);
        manager.mAct_EditPDF(&grid);
        tick(3, 100);
        // One opener per PDF is still running; the launches succeeded, but their outcome is open.
        ASSERT_EQ(launcher->runningHelpers.size(), 2u);
        EXPECT_TRUE(alerts->shown.empty()) << "nothing is known before the openers end";
        if (row.alert)
            alerts->expect(QLatin1String(row.alert));
        // Both openers end the same way, yet one alert is expected and not two.
        launcher->endHelpers(row.end);
        ASSERT_EQ(alerts->shown.size(), row.alert ? 1u : 0u);
    }
}

// The colour-depth test refuses only pictures below the application's least
// depth; pictures at it, or whose depth cannot be read, pass.
TEST_F(TaskHandOver, ColourDepthRefusesOnlyPicturesBelowTheApplicationsLeast)
{
    // The least depth equals that of the JPEGs, 24 against 24, so this also guards the comparison
    // against refusing equality.
    install(3, "ed.desktop", "ed %F", 0, {}, 24);
    fill(3, 3);   // 24-bit colour JPEGs
    // Overwritten after fill(), so the picture is checked and its file exists, but no depth can be
    // read from it.
    writeTestFile(path(QStringLiteral("pics/P2.jpg")), "not a picture");
    manager.mAct_EditEdit(&grid);
    // Three pictures and the request: four ticks.
    tick(4, 100);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_TRUE(alerts->shown.empty());
}

} // namespace
