// One-click jobs that ask for their files, on the virtual scanner: the
// feeder holds two printed text pages, the second turned by 3 degrees. The
// real save-files, PDF settings and mail dialogs are scripted as a user
// would click them, and the written PDF is read back with poppler, qpdf and
// pdftotext.

#include "OneClickActionController.h"
#include "SaveDialogScripts.h"
#include "ScanActionSaveServices.h"
#include "StartedCoreFixture.h"

#include "MFPGlobalRecord.h"
#include "mfpAppDelegate.h"

#include "LocalizedString.h"
#include "OcrLanguages.h"
#include "PageCorrection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kDpi = 200;
constexpr double kTilt = 3.0;

// What each page says; pdftotext must give these words back.
const char* const kPageWords[2] = {"harbour lantern orchard", "violin meadow copper"};

// An A4 page at kDpi of printed lines, turned by `degrees` about its centre.
QImage textPage(const char* words, double degrees)
{
    QImage page(1654, 2339, QImage::Format_RGB32);
    // The file records its resolution: the scanner takes a page found at
    // an automatic size at the size its file gives.
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(page.width() / 2.0, page.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-page.width() / 2.0, -page.height() / 2.0);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 24; ++line)
        painter.drawText(180, 260 + line * 72, QStringLiteral("%1 %2 the quick brown fox").arg(line + 1).arg(QLatin1String(words)));
    painter.end();
    return page;
}

class RecordingServices final : public ScanActionSaveServices {
public:
    void addItemToHistory(const QString&, bool, bool, std::int32_t) override { }
    void openFinder() override { }
    void mOpenSaveCompleteDialog() override { }
};

using SaveDialogScripts::PdfChoice;

class SaveDialogJob : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        const QString stack = path(QStringLiteral("stack"));
        ASSERT_TRUE(QDir().mkpath(stack));
        for (int i = 0; i < 2; ++i) {
            const QImage page = textPage(kPageWords[i], i == 1 ? kTilt : 0.0);
            ASSERT_TRUE(page.save(stack + QStringLiteral("/page%1.png").arg(i + 1), "PNG"));
        }
        writeConfig(QByteArrayLiteral("device mfp-a4\n"
                                      "  model \"Virtual MFP A4\"\n"
                                      "  platen A4\n"
                                      "  feeder simplex\n"
                                      "  film no\n"
                                      "  resolutions 75 150 200 300\n"
                                      "  platen-image pages/document-a4.png\n"
                                      "  feeder-stack ")
                    + QFile::encodeName(stack) + '\n');
        oldTessdata = qgetenv("TESSDATA_PREFIX");
        hadTessdata = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
        ScanActionSaveServices::setSharedForTest(std::make_unique<RecordingServices>());
        startCore();
    }

    void TearDown() override
    {
        OneClickActionController::deallocObject();
        SaveDialogScripts::release();
        core.reset();
        ScanActionSaveServices::setSharedForTest(nullptr);
        if (hadTessdata)
            qputenv("TESSDATA_PREFIX", oldTessdata);
        else
            qunsetenv("TESSDATA_PREFIX");
        StartedCoreTest::TearDown();
    }

    // The record of `kind`: asks for its files, scans the feeder at kDpi
    // without the scanner side's own tilt correction.
    void askingRecord(OneClickKind kind)
    {
        auto records = std::make_unique<OneClickRecords>();
        QUrl app;
        Str255 printer;
        printer.assign(gMFPGlobal.printerName);
        ASSERT_TRUE(core->mGetOneClickPref(records.get(), &app, printer));
        ScanActionInfo& info = (*records)[static_cast<std::size_t>(kind)];
        info.autoSave = 0;
        info.scanInfo.sheetType = 6;
        ScanTypeInfo& type = info.scanInfo.typeInfo[6];
        type.resolution = kDpi;
        type.nowADFAuto = 1;
        type.tiltCorrection = 0;
        type.directionDetection = 0;
        ASSERT_TRUE(core->mSetCurrentOneClickPref(*records, app, printer));
    }

    // The save-files dialog scripted to one searchable multi-page PDF, with
    // the sheet's choices; Cancel instead when `pdf` is null.
    void scriptSaveFiles(const PdfChoice* pdf)
    {
        // Without auto-save the job first offers to scan more: finish.
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [](QDialog&) { return 0; });
        dialogs->expectDialog(QStringLiteral("MFPSaveFilesDlog"), [this, pdf](QDialog& shown) {
            if (pdf)
                return SaveDialogScripts::saveSearchableMultiPagePdf(shown, *dialogs, *pdf, QStringLiteral("Letters"));
            // Cancel asks first.
            alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"));
            return SaveDialogScripts::cancelSaveFiles(shown);
        });
    }

    static OneClickActionController* job() { return OneClickActionController::sharedOneClickActionController(); }

    // Runs the job's 0.1 s and 0.5 s steps until it is gone.
    bool runToEnd()
    {
        return waitUntil([this] {
            if (!job())
                return true;
            clock.advance(100);
            return false;
        });
    }

    // Every file under Pictures, hidden ones too.
    QStringList picturesFiles() const
    {
        QStringList files;
        QDirIterator it(pictures(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    static QByteArray run(const QString& program, const QStringList& arguments, int* exitCode)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAllStandardOutput();
    }

    QByteArray oldTessdata;
    bool hadTessdata = false;
};

TEST_F(SaveDialogJob, TwoFeederPagesBecomeOneSearchablePdfWithTheTiltedPageStraightened)
{
    askingRecord(OneClickKind::Save);
    const PdfChoice english {"IDS_PDF1_MSG_5", true};
    scriptSaveFiles(&english);
    // The measure must see the tilt the page had when it was scanned.
    double scannedTilt = -1;
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(waitUntil([&] {
        if (job() && job()->getNumScanedFiles() == 2 && scannedTilt < 0)
            scannedTilt = std::abs(PageCorrection::skewDegrees(QImage(job()->getImageURL(1).toLocalFile())));
        if (!job())
            return true;
        clock.advance(100);
        return false;
    }));
    EXPECT_NEAR(scannedTilt, kTilt, 0.5) << "the second page was scanned tilted";

    const QStringList files = picturesFiles();
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    const QString pdf = files.front();
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("Letters.pdf"));

    int exitCode = -1;
    run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exitCode);
    EXPECT_EQ(exitCode, 0) << "qpdf --check";
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &exitCode));
    EXPECT_EQ(exitCode, 0);
    for (const char* words : kPageWords)
        for (const QString& word : QString::fromLatin1(words).split(QLatin1Char(' ')))
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.left(400).toStdString();

    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 2);
    const QImage rendered = document->page(1)->renderToImage(100, 100);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_LT(std::abs(PageCorrection::skewDegrees(rendered)), 0.5) << "the tilted page is straight";
}

// Cancel in the save-files dialog writes nothing; the mail job opens its own
// dialog, whose Cancel writes nothing either.
TEST_F(SaveDialogJob, CancelledDialogsWriteNothing)
{
    askingRecord(OneClickKind::Save);
    scriptSaveFiles(nullptr);
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(picturesFiles().isEmpty()) << picturesFiles().join(QLatin1Char(' ')).toStdString();

    askingRecord(OneClickKind::Mail);
    bool mailDialog = false;
    dialogs->expectDialog(QStringLiteral("MessagePanel"), [](QDialog&) { return 0; });
    dialogs->expectDialog(QStringLiteral("mfpMailSendDlogDelegate"), [&mailDialog](QDialog& shown) {
        mailDialog = true;
        return SaveDialogScripts::cancelMail(shown);
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Mail));
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(mailDialog);
    EXPECT_TRUE(picturesFiles().isEmpty()) << picturesFiles().join(QLatin1Char(' ')).toStdString();
}

// German chosen where only English is installed: the alert names the
// package to install, and no PDF or temporary file is left.
TEST_F(SaveDialogJob, MissingLanguageIsNamedWithItsPackageAndNothingIsWritten)
{
    const QString installed = OcrLanguages::dataDirectory();
    const QString tessdata = path(QStringLiteral("tessdata"));
    ASSERT_TRUE(QDir().mkpath(tessdata));
    ASSERT_TRUE(QFile::link(installed + QStringLiteral("/eng.traineddata"),
                            tessdata + QStringLiteral("/eng.traineddata")));
    qputenv("TESSDATA_PREFIX", QFile::encodeName(tessdata));
    askingRecord(OneClickKind::Save);
    const PdfChoice german {"IDS_PDF1_MSG_8", false};
    scriptSaveFiles(&german);
    alerts->expect(QStringLiteral("IDS_OCR_LANGUAGE_MISSING"));
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(runToEnd());
    ASSERT_FALSE(alerts->shown.empty());
    EXPECT_TRUE(alerts->shown.back().messageText.contains(QStringLiteral("tesseract-ocr-deu")))
        << alerts->shown.back().messageText.toStdString();
    EXPECT_TRUE(picturesFiles().isEmpty()) << picturesFiles().join(QLatin1Char(' ')).toStdString();
}

} // namespace
