// Scans through the driver's window on a started core and the virtual
// scanner: the pages are listed as they arrive, the save dialog offers the
// kinds the pages allow, and its OK saves them on the idle ticks.

#include "DriverScanSaveDialog.h"
#include "TestPaths.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "StartedCoreFixture.h"
#include "mfpSaveFileParam.h"

#include "CIntakery.h"
#include "CPlatenry.h"
#include "OutputLimits.h"
#include "PicViewNeighbours.h"
#include "PreferenceManager.h"
#include "RecordingProcessLauncher.h"
#include "ShelfwrightWrapper.h"
#include "VirtualScanner.h"
#include "mfpFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The virtual A4 scanner with `sheets` generated feeder sheets.
QByteArray configWithSheets(int sheets)
{
    // The literal stops after the space behind "feeder-sheets", so the count lands on that same
    // line: with 2 sheets the text ends in "feeder-sheets 2" and a newline.
    return QByteArrayLiteral("device mfp-a4\n"
                             "  model \"Virtual MFP A4\"\n"
                             "  platen A4\n"
                             "  feeder simplex\n"
                             "  film yes\n"
                             "  resolutions 75 150 200 300 600 1200\n"
                             "  buttons scan copy email pdf file photo print\n"
                             "  platen-image pages/document-a4.png\n"
                             "  film-stack pages/film\n"
                             "  feeder-sheets ")
        + QByteArray::number(sheets) + '\n';
}

// Tests fill this by position, so the order of the fields matters: {Jpeg, false} cancels the
// dialog, {Jpeg, true, true} presses OK with today's folder ticked. When accept is false the other
// answers, more included, are not used.
struct SaveChoice {
    SaveFileKind kind = SaveFileKind::Tiff;
    bool accept = true;
    bool todaysFolder = false;
    // Further answers in the dialog, before OK.
    std::function<void(DriverScanSaveDialog&)> more;
};

// A test sets up the scanner, calls scanAndChoose() to scan and answer the save dialog, and then
// runs idle ticks, because OK only arms the save. Dialogs and alerts are queued before the call
// that brings them up.
class DriverScan : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        // feederSheets() is called here and not in a constructor, so the override of a derived
        // fixture takes effect. The configuration is written before the core starts.
        writeConfig(configWithSheets(feederSheets()));
        startCore();
        // The tests use this pointer without checking it. A fatal failure in SetUp keeps the test
        // body from running, so a null scanner is never dereferenced there.
        ASSERT_NE(gMFPGlobal.scanner, nullptr);
        chosenFolder = root() + QStringLiteral("/Chosen");
        ASSERT_TRUE(QDir().mkpath(chosenFolder));
    }

    // The tests with scan type 1 count on these two sheets and expect two pages; those with scan
    // type 0 expect one page whatever this returns.
    virtual int feederSheets() const { return 2; }

    static QDialog* driverWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Qt lists hidden top-level widgets too, so without the visibility check a window that
            // was closed but not yet deleted could be taken for an open one.
            if (widget->objectName() == QLatin1String("ScanDriverDialog") && widget->isVisible())
                return qobject_cast<QDialog*>(widget);
        }
        return nullptr;
    }

    // Starts the scan, presses Scan in the driver's window and answers the
    // save dialog; the kinds it offered.
    // With `picture`, the dialog as the user leaves it is written for a
    // person to look at.
    QList<SaveFileKind> scanAndChoose(const SaveChoice& choice, const QString& picture = {})
    {
        QList<SaveFileKind> offered;
        // The handler holds offered and choice by reference, so it has to run before this function
        // returns. It does: the dialog opens while pressScan() waits for the scan to end. If no
        // dialog came up, the returned list would be empty.
        dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog& dialog) -> int {
            auto& save = dynamic_cast<DriverScanSaveDialog&>(dialog);
            offered = save.offeredKinds();
            EXPECT_EQ(save.baseName(), QStringLiteral("IMG"));
            EXPECT_FALSE(save.folder().isEmpty()) << "the automatic-save folder is proposed";
            if (!choice.accept)
                return QDialog::Rejected;
            // The position in offeredKinds() is used as the combo box index, so both must keep the
            // same order. With Jpeg, Tiff and Pict offered, Tiff gives index 1. A kind that is not
            // offered gives -1, which leaves the box with nothing selected.
            save.findChild<QComboBox*>(QStringLiteral("fileKind"))
                ->setCurrentIndex(static_cast<int>(offered.indexOf(choice.kind)));
            save.findChild<QLineEdit*>(QStringLiteral("folder"))->setText(chosenFolder);
            save.findChild<QCheckBox*>(QStringLiteral("todaysFolder"))->setChecked(choice.todaysFolder);
            // This runs after the kind, folder and tick box are set, so a test can check or change
            // those answers, and before the picture, which therefore shows the final state.
            if (choice.more)
                choice.more(save);
            if (!picture.isEmpty()) {
                const QString folder = tessaroBinaryPath("/test-output");
                QDir().mkpath(folder);
                EXPECT_TRUE(save.grab().save(folder + u'/' + picture));
            }
            // The value returned is the result the dialog itself recorded in accept(), not a fixed
            // Accepted.
            save.accept();
            return save.result();
        });
        core->mLanchVexlor();
        // The scan must already count as running here; otherwise the wait in pressScan() would be
        // satisfied at once, before any page arrived.
        EXPECT_TRUE(core->mNowScanning);
        pressScan();
        return offered;
    }

    // The last save step offers to open the folder; the user declines.
    void expectCompletion()
    {
        // Call this before the tick, quit or new scan that finishes the save, since the question
        // comes up inside that call.
        dialogs->expectDialog(QStringLiteral("MessagePanel"), [](QDialog&) { return int(QDialog::Rejected); });
    }

    // Runs the armed save to its end and lists the files directly in the chosen folder. Files in a
    // subfolder, such as today's, are not in the list. With no save pending no tick runs and the
    // folder is listed as it is.
    QStringList savedFiles()
    {
        // The limit of 20 ticks keeps a save that never ends from hanging the test; the check
        // after the loop then reports it.
        for (int tick = 0; tick < 20 && core->driverScanSavePending(); ++tick)
            core->mApplTimerIdle();
        EXPECT_FALSE(core->driverScanSavePending());
        return QDir(chosenFolder).entryList(QDir::Files, QDir::Name);
    }

    // It returns void because ASSERT_NE leaves the function with a plain return. The caller
    // carries on after such a failure.
    void pressScan()
    {
        QDialog* window = driverWindow();
        ASSERT_NE(window, nullptr);
        window->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
        // The end of the scan is handled inside this wait, the save dialog included: mNowScanning
        // stays true while that dialog is open.
        EXPECT_TRUE(waitUntil([&] { return !core->mNowScanning; }));
    }

    // Gives the pixel size of a saved file read back from disk. An unreadable file gives an
    // invalid size, which counts as empty and has width -1, so both the isEmpty() and the width
    // checks fail on it.
    static QSize decoded(const QString& path)
    {
        CIntakery reader;
        if (reader.LoadPhotoURL(QUrl::fromLocalFile(path), -1, -1) != kNoErr)
            return {};
        return reader.image().size();
    }

    // Made empty in SetUp. Some tests remove it after OK to make the write fail, and make it again
    // to let the write succeed.
    QString chosenFolder;
};

TEST_F(DriverScan, WideColourPagesAreOfferedNoPdfAndSavedAsTiff)
{
    CPlatenry& scanner = *gMFPGlobal.scanner;
    scanner.SetScanType(1);
    scanner.SetColorMode(0);
    scanner.SetResolution(1200);
    scanner.SetSize(24, nullptr);
    // Taken as millimetres, 127 is 5 inches, and 5 times 1,200 gives the 6,000 pixels. The height
    // of 10 comes to only about 472 lines, which keeps the pages small.
    scanner.SetCustomRect(0, 0, 127, 10);   // 6,000 pixels wide at 1,200 dpi

    const QList<SaveFileKind> offered = scanAndChoose({SaveFileKind::Tiff}, QStringLiteral("driver-save-dialog.png"));
    // The comparison covers the order as well as the kinds, and it rules out both Pdf and
    // MultiPdf.
    EXPECT_EQ(offered, (QList<SaveFileKind> {SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::Pict}));
    ASSERT_EQ(core->scanedFilesCount(), 2);

    // A file already in the folder keeps its name: the pages take free ones.
    QFile taken(chosenFolder + QStringLiteral("/IMG.tif"));
    // The file appears after OK and before the first tick, so a free name has to be looked for
    // when the pages are written, not when the dialog closes.
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("kept");
    taken.close();

    expectCompletion();
    const QStringList files = savedFiles();
    // This stops the test on a wrong count, so the at(0) and at(1) below stay in range. The folder
    // itself holds three files: the two pages and the one that was there before.
    ASSERT_EQ(core->driverScanSavedFiles().size(), 2);
    EXPECT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    EXPECT_EQ(taken.size(), 4);
    for (const QString& path : core->driverScanSavedFiles()) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), chosenFolder);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("IMG")));
        EXPECT_TRUE(path.endsWith(QLatin1String(".tif")));
        EXPECT_NEAR(decoded(path).width(), 6000, 1) << path.toStdString();
    }
    EXPECT_NE(core->driverScanSavedFiles().at(0), core->driverScanSavedFiles().at(1));
}

TEST_F(DriverScan, OneBilevelPageIsOfferedNoJpegAndSavedAsPdf)
{
    CPlatenry& scanner = *gMFPGlobal.scanner;
    scanner.SetScanType(0);
    scanner.SetColorMode(2);
    scanner.SetResolution(75);

    const QList<SaveFileKind> offered = scanAndChoose({SaveFileKind::Pdf});
    // JPEG is missing for the bilevel page, and with a single page MultiPdf is not offered either.
    EXPECT_EQ(offered, (QList<SaveFileKind> {SaveFileKind::Tiff, SaveFileKind::Pict, SaveFileKind::Pdf}));
    ASSERT_EQ(core->scanedFilesCount(), 1);

    expectCompletion();
    const QStringList files = savedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().startsWith(QLatin1String("IMG")) && files.front().endsWith(QLatin1String(".pdf")));
    const QSize size = decoded(chosenFolder + u'/' + files.front());
    EXPECT_FALSE(size.isEmpty()) << "the PDF reads back";
    // Filed like the other roads' saves: a PDF as a document.
    IndexCode category = -1;
    // The lookup goes by the full path of the written file, so the save has to have entered it in
    // the index under that path.
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(chosenFolder + u'/' + files.front(),
                                                                             &category),
              kIndexNoErr);
    EXPECT_EQ(category, kIndexCodePDFDocument);
}

TEST_F(DriverScan, TodaysFolderIsMadeInTheChosenFolder)
{
    gMFPGlobal.scanner->SetScanType(0);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::Jpeg, true, true});
    expectCompletion();
    // Called only to run the ticks. The list it returns would not show the page, which lies one
    // folder deeper.
    savedFiles();
    ASSERT_EQ(core->driverScanSavedFiles().size(), 1);
    const QString today = mfp_File_MakePathTodaySubDir(0, chosenFolder);
    // If the helper handed back the chosen folder itself, the next check would pass for a save
    // that made no subfolder; this one rules that out.
    EXPECT_NE(today, chosenFolder);
    EXPECT_EQ(QFileInfo(core->driverScanSavedFiles().front()).absolutePath(), today);
    EXPECT_FALSE(decoded(core->driverScanSavedFiles().front()).isEmpty());
}

TEST_F(DriverScan, CancelledSaveDialogWritesNothing)
{
    gMFPGlobal.scanner->SetScanType(0);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::Jpeg, false});
    // Cancelling the dialog does not empty the list of scanned pages, so the refusals below are
    // tried with a page still there to save.
    EXPECT_EQ(core->scanedFilesCount(), 1);
    EXPECT_TRUE(savedFiles().isEmpty());

    // What the dialog hands over is checked again before anything is armed.
    struct Refused {
        const char* name;
        SaveFileKind kind;
        QString baseName;
        QString folder;
    };
    // Each row breaks one condition and keeps the rest valid. MultiPdf is refused because one page
    // was scanned, and "../IMG" would end up beside the chosen folder instead of in it.
    const Refused rows[] = {
        {"kindNotOffered", SaveFileKind::MultiPdf, QStringLiteral("IMG"), chosenFolder},
        {"emptyName", SaveFileKind::Jpeg, QString(), chosenFolder},
        {"nameLeavesTheFolder", SaveFileKind::Jpeg, QStringLiteral("../IMG"), chosenFolder},
        {"missingFolder", SaveFileKind::Jpeg, QStringLiteral("IMG"), chosenFolder + QStringLiteral("/gone")},
    };
    for (const Refused& row : rows) {
        EXPECT_FALSE(core->mArmDriverScanSave(row.kind, row.baseName, row.folder)) << row.name;
        EXPECT_FALSE(core->driverScanSavePending()) << row.name;
    }
}

TEST_F(DriverScan, ArmedSaveFinishesAtQuit)
{
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::MultiPdf});
    ASSERT_TRUE(core->driverScanSavePending()) << "no idle tick ran yet";
    core->applicationWillTerminate();
    // The folder is read directly because savedFiles() would run ticks on a save still pending and
    // so hide a quit that had not finished it.
    const QStringList files = QDir(chosenFolder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << "both pages in one PDF";
    EXPECT_TRUE(files.front().endsWith(QLatin1String(".pdf")));
}

// The dialog proposes the saved PDF settings and open-folder choice; what the
// user chose is kept, and the folder opens through the desktop's opener
// instead of the question.
TEST_F(DriverScan, ChosenPdfSettingsAreKeptAndTheFolderOpensAfterTheSave)
{
    GeneralPref pref;
    // The whole record is read first, so setPref() writes back the other preferences unchanged.
    PreferenceManager::sharedManager().getPref(&pref);
    // Quality 1 and correction 2 differ from the 0 and 4 set in the dialog later, so the checks at
    // the end can tell kept choices from the old values. The open-folder choice likewise goes from
    // 0 to 1.
    pref.pdfQuality_ForPC = 1;
    pref.pdfCorrection_ForPC = 2;
    pref.searchablePDF_ForPC = 0;
    pref.pdfRegCode_ForPC = 3;
    pref.openDirAfterSave_ForPC = 0;
    ASSERT_TRUE(PreferenceManager::sharedManager().setPref(pref));
    // With this launcher in place the request to open the folder is recorded in launches, where
    // the test reads it. It is taken out again at the end because it is shared by the whole
    // process.
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);

    SaveChoice choice {SaveFileKind::MultiPdf};
    choice.more = [](DriverScanSaveDialog& save) {
        auto* settings = save.findChild<QPushButton*>(QStringLiteral("pdfSettings"));
        auto* kinds = save.findChild<QComboBox*>(QStringLiteral("fileKind"));
        auto* open = save.findChild<QCheckBox*>(QStringLiteral("openFolder"));
        const SaveDialogParts::PdfDetail proposed = save.pdfDetail();
        EXPECT_EQ(proposed.quality, 1);
        EXPECT_EQ(proposed.correction, 2);
        EXPECT_FALSE(proposed.searchable);
        EXPECT_EQ(proposed.regCode, 3);
        EXPECT_TRUE(proposed.qualityAvailable) << "two small colour pages may be compressed";
        EXPECT_FALSE(open->isChecked());
        EXPECT_TRUE(settings->isEnabled()) << "multi-page PDF chosen";
        kinds->setCurrentIndex(kinds->findData(int(SaveFileKind::Tiff)));
        EXPECT_FALSE(settings->isEnabled()) << "TIFF has no PDF settings";
        // The kind must go back to multi-page PDF, as the box was switched to TIFF only to see the
        // button go grey; left there, the save would write TIFF files.
        kinds->setCurrentIndex(kinds->findData(int(SaveFileKind::MultiPdf)));
        // What the settings sheet hands back.
        save.setPdfDetail({0, 4, true, false, 3});
        open->setChecked(true);
    };
    scanAndChoose(choice);
    // No completion question is queued here, since opening the folder takes its place.
    savedFiles();
    ASSERT_EQ(core->driverScanSavedFiles().size(), 1);
    EXPECT_FALSE(decoded(core->driverScanSavedFiles().front()).isEmpty());

    ASSERT_EQ(launcher.launches.size(), 1U) << "no completion question, the folder opens";
    EXPECT_EQ(launcher.launches.front().program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.launches.front().arguments, QStringList {QUrl::fromLocalFile(chosenFolder).toString()});

    PreferenceManager::sharedManager().getPref(&pref);
    EXPECT_EQ(pref.pdfQuality_ForPC, 0);
    EXPECT_EQ(pref.pdfCorrection_ForPC, 4);
    EXPECT_EQ(pref.openDirAfterSave_ForPC, 1);
    ProcessLauncher::setSharedForTest(nullptr);
}

// A save that cannot write keeps the pages until the user lets them go.
TEST_F(DriverScan, FailedWriteIsTriedAgainMovedOrGivenUp)
{
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::Jpeg});
    // The save was armed with this folder, so removing it now makes the next write fail.
    ASSERT_TRUE(QDir(chosenFolder).removeRecursively());

    // The number is the answer given to the alert: 0 tries again, 1 lets the pages go and 2 picks
    // another folder.
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"), 0);   // try again
    core->mApplTimerIdle();
    EXPECT_TRUE(core->driverScanSavePending()) << "the step runs again";
    ASSERT_TRUE(QDir().mkpath(chosenFolder));
    // One tick writes one page, so the list holds one file here while the second page is still
    // waiting.
    core->mApplTimerIdle();
    EXPECT_EQ(core->driverScanSavedFiles().size(), 1);

    // This also deletes the page just saved. driverScanSavedFiles() still counts it at the end,
    // because it records what was written and not what is on disk.
    ASSERT_TRUE(QDir(chosenFolder).removeRecursively());
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"), 1);   // let them go
    expectCompletion();   // for the page that was saved
    core->mApplTimerIdle();
    EXPECT_FALSE(core->driverScanSavePending());
    EXPECT_EQ(core->driverScanSavedFiles().size(), 1);
}

// The session ends while the failed write asks (a logout): nobody let the
// pages go. The save ends, and the quit leaves them for the next start.
TEST_F(DriverScan, FailedWriteKeepsThePagesThroughTheQuitWhenTheSessionEnds)
{
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::Jpeg});
    ASSERT_TRUE(QDir(chosenFolder).removeRecursively());
    // The scanned pages wait here as files until they are saved or let go. The names are noted
    // before the failure, so the last check can show that the quit removed none of them.
    const QDir pages(gMFPGlobal.scanTempDir.pathNSStr + QStringLiteral("/SCN_MFP"));
    const QStringList scanned = pages.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(scanned.size(), 2);

    alerts->expectSessionEnd(QStringLiteral("IDS_ERROR8_MSG_1"));
    core->mApplTimerIdle();
    EXPECT_FALSE(core->driverScanSavePending()) << "asked once, not again and again";
    core->applicationWillTerminate();
    EXPECT_EQ(pages.entryList(QDir::Files, QDir::Name), scanned);
}

// The rest of the pages go to another folder the user picks.
TEST_F(DriverScan, FailedWriteMovesToAnotherFolder)
{
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::Jpeg});
    ASSERT_TRUE(QDir(chosenFolder).removeRecursively());
    const QString other = root() + QStringLiteral("/Other");
    ASSERT_TRUE(QDir().mkpath(other));

    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"), 2);   // another folder
    dialogs->expectFolderChooser(other);
    // This tick writes nothing: it fails, asks, and takes the new folder. The two pages then need
    // one tick each, three in all.
    core->mApplTimerIdle();
    EXPECT_TRUE(core->driverScanSavePending()) << "the step runs again in the chosen folder";
    core->mApplTimerIdle();   // the first page
    expectCompletion();
    core->mApplTimerIdle();   // the second page
    EXPECT_FALSE(core->driverScanSavePending());
    ASSERT_EQ(core->driverScanSavedFiles().size(), 2);
    for (const QString& file : core->driverScanSavedFiles())
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(other).absoluteFilePath()) << file.toStdString();
}

// The browser takes no clicks from the driver's window to the end report.
TEST_F(DriverScan, BrowserTakesNoClicksWhileTheDriverWindowIsOpen)
{
    // Records each switch in order, so the test can tell one call from several and see when each
    // came: false at the launch, true once the end has been handled.
    struct ClickSwitch : PicViewNeighbours {
        std::vector<bool> accepts;
        void setAcceptsLeftMouseEvent(bool accept) override { accepts.push_back(accept); }
    } browser;
    PicViewNeighbours::setCurrent(&browser);
    gMFPGlobal.scanner->SetScanType(0);
    gMFPGlobal.scanner->SetResolution(75);
    dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog&) {
        EXPECT_EQ(browser.accepts, std::vector<bool> {false}) << "still blocked while the end is handled";
        return int(QDialog::Rejected);
    });
    core->mLanchVexlor();
    EXPECT_EQ(browser.accepts, std::vector<bool> {false});
    pressScan();
    // The browser is a local object, so the shared pointer to it has to be cleared before the test
    // returns.
    PicViewNeighbours::setCurrent(nullptr);
    EXPECT_EQ(browser.accepts, (std::vector<bool> {false, true}));
}

TEST_F(DriverScan, BusyScannerEndsTheStartQuietly)
{
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("busy"));
    core->mLanchVexlor();
    EXPECT_FALSE(core->mNowScanning);
    EXPECT_EQ(driverWindow(), nullptr);
    // No alert was queued either: a busy scanner must end the start without any message.
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(DriverScan, NextScanFinishesThePendingSaveFirst)
{
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);
    scanAndChoose({SaveFileKind::Jpeg});
    ASSERT_TRUE(core->driverScanSavePending());
    expectCompletion();
    // The launch itself writes both pages and asks the completion question before the driver's
    // window opens, with no idle tick in between.
    core->mLanchVexlor();
    EXPECT_EQ(QDir(chosenFolder).entryList(QDir::Files).size(), 2);
    QDialog* window = driverWindow();
    ASSERT_NE(window, nullptr);
    // Cancelling ends the second scan, so the test does not finish with a window open. No second
    // save dialog is expected.
    window->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return !core->mNowScanning; }));
}

TEST_F(DriverScan, DecliningTheLowSpaceQuestionOpensNoScanner)
{
    // Little room only where the pages go: the start volume may be another.
    OutputLimits::setFreeBytesForTest([](const QString& folder) {
        // The pages' folder gets 100 MiB and every other folder 100 GiB. The cast to qint64 comes
        // before the shift because 100 shifted left by 30 does not fit in an int.
        return folder.endsWith(QLatin1String("SCN_MFP")) ? qint64(100) << 20 : qint64(100) << 30;
    });
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_133"), 1);
    core->mLanchVexlor();
    // The replacement is taken out as soon as the launch is over, so it cannot reach later tests.
    OutputLimits::setFreeBytesForTest({});
    EXPECT_FALSE(core->mNowScanning);
    EXPECT_EQ(driverWindow(), nullptr);
    EXPECT_FALSE(gMFPGlobal.scanner->IsScannerBusy());
}

TEST_F(DriverScan, DriverErrorWithoutAPanelIsShown)
{
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("jam"), "1");
    gMFPGlobal.scanner->SetScanType(1);
    gMFPGlobal.scanner->SetResolution(75);
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_5"));
    core->mLanchVexlor();
    pressScan();
    EXPECT_EQ(alerts->shown.size(), 1U);
}

TEST_F(DriverScan, SecondEndReportIsIgnored)
{
    gMFPGlobal.scanner->SetScanType(0);
    gMFPGlobal.scanner->SetResolution(75);
    // The end report arrives while the save dialog of the first is open.
    dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog&) {
        // This calls the end handler again from inside the first call, which is still waiting for
        // the dialog. The second call must return without clearing mNowScanning, as the first has
        // yet to finish.
        core->mAfterLaunchingVexlor(0, nullptr);
        EXPECT_TRUE(core->mNowScanning) << "the second report ended nothing";
        return int(QDialog::Rejected);
    });
    core->mLanchVexlor();
    pressScan();
}

// A feeder with more sheets than the list holds.
class DriverScanPageLimit : public DriverScan {
protected:
    // Five sheets more than the list takes, so the feeder still has paper when the list is full
    // and the limit, not an empty feeder, ends the scan.
    int feederSheets() const override { return mfpAppDelegate::kMaxScanedFiles + 5; }
};

TEST_F(DriverScanPageLimit, ScanEndsWithAMessageAndKeepsTheListedPages)
{
    CPlatenry& scanner = *gMFPGlobal.scanner;
    scanner.SetScanType(1);
    scanner.SetResolution(75);
    scanner.SetSize(24, nullptr);
    // A tiny area keeps this many pages cheap: 5 millimetres at 75 dpi is about 15 pixels.
    scanner.SetCustomRect(0, 0, 5, 5);
    alerts->expect(QStringLiteral("IDS_DRIVERSCAN_PAGE_LIMIT"));
    QList<SaveFileKind> offered;
    dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog& dialog) {
        offered = dynamic_cast<DriverScanSaveDialog&>(dialog).offeredKinds();
        return int(QDialog::Rejected);
    });
    core->mLanchVexlor();
    pressScan();
    // The list must hold exactly the limit: the page that goes over it is not added, and none of
    // the earlier ones are dropped.
    EXPECT_EQ(core->scanedFilesCount(), mfpAppDelegate::kMaxScanedFiles);
    EXPECT_TRUE(offered.contains(SaveFileKind::MultiPdf)) << "the pages so far are offered for saving";
}

} // namespace
