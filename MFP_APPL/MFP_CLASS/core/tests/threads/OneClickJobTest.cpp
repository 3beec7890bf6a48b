// One-click jobs from the virtual scanner to files: the job's 0.5 s ticks run
// on a manual clock, the scanner's events arrive through the event loop.

#include "ExifSettingDlogController.h"
#include "TestPaths.h"
#include "MFPExifListManager.h"
#include "OneclickSettingController.h"
#include "OneClickActionController.h"
#include "ScanActionSaveServices.h"
#include "OneClickJobFixture.h"

#include "AppDelegate.h"
#include "AppDelegateBridge.h"
#include "MFPGlobalRecord.h"
#include "MFPMainWindow.h"
#include "MergeWindows.h"
#include "MMButton.h"
#include "OneClickWindow.h"
#include "SFSContinueScan.h"
#include "OutputLimits.h"
#include "PdfPrinterFactory.h"
#include "MFPPCInfoManager.h"
#include "MFPPrintDialog.h"
#include "MFPPrintManager.h"
#include "RecordingProcessLauncher.h"
#include "Startwick.h"
#include "mfpAppDelegate.h"
#include "mfpMergeWindowController.h"
#include "mfpPicViewManage.h"
#include "mfpScanADFDuplexDlogDelegate.h"

#include "MFPEXIFManager.h"
#include "ObjectTable.h"
#include "PreferenceManager.h"
#include "ProcessServices.h"
#include "ShelfwrightWrapper.h"
#include "VirtualScanner.h"

#include "CIntakery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QLineEdit>

#include <exiv2/exiv2.hpp>

#include <map>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

namespace {

// Runs the same Save job twice into one dated folder. The second round must take the next free
// name, and it differs from the first in its application setting, which sends the end of the job
// to the other save service.
TEST_F(OneClickJob, PlatenJpegSaveWritesIntoTheDatedFolderAndCountsTheFormatOnce)
{
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 0, Folder::Today);
    });

    for (const QString& expected : {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0001.jpg")}) {
        // setRecord() reads the stored record back before it changes it, so setting this one field
        // keeps the JPEG type, the auto-save and the dated folder of the first round.
        if (expected == QStringLiteral("IMG_0001.jpg")) {
            // With an application chosen the folder is shown instead of the save-complete dialog.
            setRecord(OneClickKind::Save, [](ScanActionInfo& info) { info.curApplicationID = 1; });
        }
        // The first action goes through the delegate bridge by button number, 31 being the number
        // under which the main-menu test further down finds the Save button. The refused one calls
        // the controller directly.
        ASSERT_TRUE(AppDelegateBridge::sharedAppDelegateBridge().oneClickAction(31));
        ASSERT_NE(job(), nullptr);
        // The refusal raises its alert inside the call, so the alert has to be announced first.
        alerts->expect(QStringLiteral("IDS_ONECLICK_BUSY"));
        EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Mail))
            << "a second one-click action while a job runs is refused";
        ASSERT_TRUE(waitForSavePhase());
        ASSERT_NE(job(), nullptr);
        EXPECT_EQ(job()->getNumScanedFiles(), 1);
        EXPECT_FALSE(QFile::exists(savedFolder() + QLatin1Char('/') + expected)) << "nothing is written before a tick";

        // The manual clock stands still until the test moves it, so reaching the save phase writes
        // nothing. This step of 500 ms writes the file, and the job object outlives it.
        tick();
        EXPECT_TRUE(QFile::exists(savedFolder() + QLatin1Char('/') + expected)) << savedFiles().join(u' ').toStdString();
        EXPECT_NE(job(), nullptr) << "the end is seen on the next tick";
        // tickToEnd() returns -1 when the job is still there after 20 ticks, so a result above 0
        // is the check that it ended.
        EXPECT_GT(tickToEnd(), 0);
    }
    EXPECT_EQ(savedFiles(), (QStringList {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0001.jpg")}));
    EXPECT_EQ(usageCount("FormatJPG"), 2) << "one count per job";
    // The round without an application reports to the save-complete dialog and the round with one
    // reveals the folder. One entry in both lists shows that neither round did both.
    EXPECT_EQ(saved->completed, QStringList {savedFolder()});
    EXPECT_EQ(saved->revealed, QStringList {savedFolder()});
    EXPECT_EQ(saved->history.size(), 2);

    // The Exif of the file carries the scanned page's size.
    const QString file = savedFolder() + QStringLiteral("/IMG.jpg");
    // The bounds come from the image file itself, so comparing them with the Exif size shows that
    // the two agree in the written file.
    QRect bounds;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(file), &bounds, nullptr), kNoErr);
    MFPEXIFManager exif;
    ASSERT_TRUE(exif.getExifInfoForPath(file));
    EXPECT_EQ(exif.imageSize(), QSizeF(bounds.width(), bounds.height()));
    // A4 is about 8.27 in wide, which gives about 620 pixels at 75 dpi.
    EXPECT_GT(bounds.width(), 600) << "an A4 page at 75 dpi";
    EXPECT_EQ(exif.modelName(), QStringLiteral("Virtual MFP A4"));
}

// The Exif of a written JPEG as exiv2 reads it: key to text.
std::map<std::string, std::string> exifOf(const QString& file)
{
    // The path goes to exiv2 in the file system's encoding. exiv2 throws when it cannot open a
    // file, so a missing file fails the test by an exception and not by an empty map. If a key
    // occurs twice, the later value stays.
    std::map<std::string, std::string> tags;
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    image->readMetadata();
    for (const Exiv2::Exifdatum& datum : image->exifData())
        tags[datum.key()] = datum.toString();
    return tags;
}

// Three scanned pages get three different treatments in the Exif dialog: the first gets a new
// title, the second takes over the remembered values, the third is left alone. The files are then
// read back with exiv2 to see that no page's choices leaked into another.
TEST_F(OneClickJob, ExifDialogEditsTheFeederPagesBeforeTheyAreWritten)
{
    // A stack of three sheets in the feeder.
    const QString stack = path(QStringLiteral("stack"));
    QDir().mkpath(stack);
    for (int page = 1; page <= 3; ++page)
        ASSERT_TRUE(QFile::copy(tessaroSourcePath("/resources/sane/pages/feeder/page-%1.png").arg(page),
                                stack + QStringLiteral("/page-%1.png").arg(page)));
    setEnv("TESSARO_FEEDER_STACK", stack);
    // The fixture has already started a core, so it is dropped and started again once the variable
    // is set. The job must then find these three pages and not the six of the usual stack.
    core.reset();
    startCore();
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 6, Folder::Plain);
        // The settings are kept per sheet type, so the index here must be the sheet type given to
        // autoSaving(). With 0 the feeder pages are scanned on one side, one page a sheet.
        info.scanInfo.typeInfo[6].nowADFAuto = 0;
    });
    // The values remembered from an earlier job.
    QVariantList used(MFPEXIFManager::kExifItemCount, false);
    // The UseItem list is indexed by tag and starts with false for each item. A remembered value
    // counts as in use when its own flag is set here as well.
    for (const int tag : {MFPEXIFManager::kTitleTag, MFPEXIFManager::kArtistTag, MFPEXIFManager::kShutterSpeedTag,
                          MFPEXIFManager::kFlashTag})
        used[tag] = true;
    ASSERT_TRUE(PreferenceManager::sharedManager().setPrefObject(
        QVariantMap{{QStringLiteral("Title"), QStringLiteral("Remembered")},
                    {QStringLiteral("Artist"), QStringLiteral("Keeper")},
                    {QStringLiteral("ShutterSpeed"), 5},
                    {QStringLiteral("Flash"), true},
                    {QStringLiteral("UseItem"), used}},
        QStringLiteral("ExifSetting")));

    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(waitForSavePhase());
    ASSERT_EQ(job()->getNumScanedFiles(), 3);
    ASSERT_EQ(MFPExifListManager::sharedMFPExifListManager().exifDataNum(), 3) << "one record per scanned page";

    // Before the first tick the user edits the pages' Exif.
    dialogs->expectDialog(QStringLiteral("ExifSettingDlogController"), [](QDialog& shown) {
        // The handler runs while the dialog is open and works its controls as a user would. The
        // boxes of the first page start unticked although the remembered flags are set, so one
        // click on the title box switches it on.
        auto& exif = static_cast<ExifSettingDlogController&>(shown);
        const auto box = [&shown](const char* name) { return shown.findChild<QCheckBox*>(QString::fromLatin1(name)); };
        box("oImageTitleChk")->click();
        auto* title = shown.findChild<QLineEdit*>(QStringLiteral("oImageTitleField"));
        title->setText(QStringLiteral("Phare de l'Île, été"));
        title->setFocus();
        box("oFlashChk")->click();   // on
        box("oFlashChk")->click();   // and off again
        // File numbers start at 0, so this turns to the second page. The take-over box then
        // applies to that page, which is why the remembered title, artist, shutter speed and flash
        // are expected in IMG_0001.jpg and nowhere else.
        exif.mAct_FileSelectPop(1);
        box("oTakeOverSettingChk")->click();
        // The dialog goes back to the first page before OK, and the values remembered at the end
        // are those of that page.
        exif.mAct_FileSelectPop(0);
        exif.mAct_OK();
        return shown.result();
    });
    // The three names stand for the three scanned pages in scan order, and 0 is the page shown
    // first. The edits must be finished before the first tick, because from then on the pages are
    // written.
    ExifSettingDlogController::sharedExifSettingDlogController().open(
        {QStringLiteral("IMG"), QStringLiteral("IMG_0001"), QStringLiteral("IMG_0002")}, 0);

    // Three pages take three ticks to write, and the job needs at least one more to end.
    EXPECT_GT(tickToEnd(), 3);
    const QString folder = pictures() + QStringLiteral("/Tessaro/");
    const auto first = exifOf(folder + QStringLiteral("IMG.jpg"));
    const auto second = exifOf(folder + QStringLiteral("IMG_0001.jpg"));
    const auto third = exifOf(folder + QStringLiteral("IMG_0002.jpg"));
    const std::string title = "Exif.Image.ImageDescription";
    // Characters outside printable ASCII are dropped and not replaced by a similar letter: "Île"
    // becomes "le" and "été" becomes "t". The comma and the spaces stay.
    EXPECT_EQ(first.count(title) ? first.at(title) : "", "Phare de l'le, t") << "printable ASCII only";
    for (const char* absent : {"Exif.Photo.Flash", "Exif.Image.Artist", "Exif.Photo.ExposureTime"})
        EXPECT_EQ(first.count(absent), 0u) << absent;
    EXPECT_EQ(second.count(title) ? second.at(title) : "", "Remembered");
    EXPECT_EQ(second.count("Exif.Image.Artist") ? second.at("Exif.Image.Artist") : "", "Keeper");
    // The remembered shutter speed is a position in a list, here 5, while the file carries the
    // exposure time as a fraction.
    EXPECT_EQ(second.count("Exif.Photo.ExposureTime") ? second.at("Exif.Photo.ExposureTime") : "", "1/125");
    EXPECT_EQ(second.count("Exif.Photo.Flash") ? second.at("Exif.Photo.Flash") : "", "1");
    for (const char* absent : {"Exif.Image.ImageDescription", "Exif.Photo.Flash", "Exif.Image.Artist"})
        EXPECT_EQ(third.count(absent), 0u) << absent;
    EXPECT_EQ(third.count("Exif.Photo.PixelXDimension"), 1u) << "the facts of the scan are always written";

    // What OK remembers is what the first file showed.
    const QVariantMap remembered =
        PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("ExifSetting")).toMap();
    // The title is remembered in its reduced form, the same text that went into the file, and not
    // as it was typed.
    EXPECT_EQ(remembered.value(QStringLiteral("Title")).toString(), QStringLiteral("Phare de l'le, t"));
    const QVariantList nowUsed = remembered.value(QStringLiteral("UseItem")).toList();
    ASSERT_EQ(nowUsed.size(), MFPEXIFManager::kExifItemCount);
    EXPECT_TRUE(nowUsed[MFPEXIFManager::kTitleTag].toBool());
    // Both flags were true in the values stored before the job. They are false now because the
    // first page ended with flash switched off and without an artist, so OK replaces the old flags
    // and does not merge with them.
    EXPECT_FALSE(nowUsed[MFPEXIFManager::kFlashTag].toBool());
    EXPECT_FALSE(nowUsed[MFPEXIFManager::kArtistTag].toBool());
    EXPECT_EQ(MFPExifListManager::sharedMFPExifListManager().currentExifData(), nullptr)
        << "no record stays current after the writes";
    // Drops the shared dialog controller so that its state does not carry over into a later test.
    ExifSettingDlogController::setSharedForTest(nullptr);
}

// Separate image files are written one per tick, so a long stack does not hold up the event loop
// in one go. The loop checks the folder after each of the six ticks.
TEST_F(OneClickJob, FeederPagesAreWrittenOneFilePerTick)
{
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 6, Folder::Plain);
        info.scanInfo.typeInfo[6].nowADFAuto = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(waitForSavePhase());
    // Without duplex every page of the virtual stack is a sheet of its own.
    ASSERT_EQ(job()->getNumScanedFiles(), 6);
    const QString folder = pictures() + QStringLiteral("/Tessaro");
    // The folder is listed anew at each call, so the lambda gives the count at that moment.
    const auto jpegs = [&] { return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(); };
    for (int ticks = 1; ticks <= 6; ++ticks) {
        tick();
        EXPECT_EQ(jpegs(), ticks);
    }
    EXPECT_GT(tickToEnd(), 0);
    // Six files still count once, since the format is counted by job and not by file.
    EXPECT_EQ(usageCount("FormatJPG"), 1);
}

// The best-matching source page for each page of the PDF, by a small rendering.
std::vector<int> pdfPageOrder(const QString& pdf, const std::vector<QString>& sources)
{
    // Both sides of the comparison are shrunk to the same 24 x 34 gray image. That lets a PDF page
    // drawn at one resolution be compared pixel by pixel with a scan of another, and it evens out
    // small losses from compression.
    const auto small = [](const QImage& image) {
        return image.convertToFormat(QImage::Format_Grayscale8).scaled(24, 34, Qt::IgnoreAspectRatio,
                                                                        Qt::SmoothTransformation);
    };
    std::vector<QImage> references;
    for (const QString& source : sources)
        references.push_back(small(QImage(source)));
    std::vector<int> order;
    const auto document = Poppler::Document::load(pdf);
    // A PDF that cannot be loaded gives an empty order, which then differs from the expected list
    // in the caller.
    if (!document)
        return order;
    for (int i = 0; i < document->numPages(); ++i) {
        // At 20 dpi an A4 page is drawn at about 165 x 234 pixels, still more than the 24 x 34 it
        // is reduced to.
        const QImage page = small(document->page(i)->renderToImage(20, 20));
        int best = -1;
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (std::size_t r = 0; r < references.size(); ++r) {
            // The distance is the sum of the gray differences. With 24 x 34 pixels and at most 255
            // each it stays below 208081, far from the limit of the type.
            qint64 distance = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    distance += std::abs(qGray(page.pixel(x, y)) - qGray(references[r].pixel(x, y)));
            // The strict comparison keeps the earlier source when two match equally well. Without
            // sources the entry stays -1.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(r);
            }
        }
        order.push_back(best);
    }
    return order;
}

// Scans both sides of the feeder's sheets into one PDF and checks the page order by looking at the
// pages, since a page count alone would not notice swapped sides.
TEST_F(OneClickJob, DuplexFeederPdfJobWritesOnePdfOfSixPagesInOrder)
{
    setRecord(OneClickKind::Pdf, [](ScanActionInfo& info) {
        autoSaving(info, "PDFM", 6, Folder::Today);
        info.scanInfo.typeInfo[6].nowADFAuto = 1;
    });
    // An auto-saved multi-page PDF offers to scan more; the user finishes.
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Pdf));
    // The job waits at the scan-more sheet until the user finishes the document, so the sheet has
    // to be answered before the save phase can be awaited.
    ASSERT_TRUE(finishAtTheContinueSheet());
    ASSERT_TRUE(waitForSavePhase());
    ASSERT_EQ(job()->getNumScanedFiles(), 6);
    std::vector<QString> pages;
    for (int i = 0; i < 6; ++i)
        pages.push_back(job()->getImageURL(i).toLocalFile());

    tick();
    EXPECT_EQ(savedFiles(), QStringList {QStringLiteral("IMG.pdf")}) << "all pages in one step";
    // The comparison reads the scanned page files, so it must come before the job ends: the saved
    // pages leave the page folder at that point.
    EXPECT_EQ(pdfPageOrder(savedFolder() + QStringLiteral("/IMG.pdf"), pages),
              (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_EQ(usageCount("FormatPDFMulti"), 1);
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(savedFolder() + QStringLiteral("/IMG.pdf"),
                                                                             nullptr) == 0,
              true);
}

// Once every file of the job is written its pages leave the page folder: a
// run killed after the save would otherwise offer them at the next start as
// pages of a job that did not end.
TEST_F(OneClickJob, SavedPagesLeaveThePageFolderWhenTheJobEnds)
{
    // The pages field is the number of scanned page files, not of saved files: the PDF case scans
    // six pages and saves one file.
    struct Case {
        const char* name;
        OneClickKind kind;
        const char* type;
        std::int64_t sheetType;
        int pages;
    };
    const Case cases[] = {
        {"one JPEG a page", OneClickKind::Save, "JPEG", 6, 6},
        {"all pages in one PDF", OneClickKind::Pdf, "PDFM", 6, 6},
        {"a platen page", OneClickKind::Save, "JPEG", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRecord(c.kind, [&c](ScanActionInfo& info) {
            autoSaving(info, c.type, c.sheetType, Folder::Today);
            info.scanInfo.typeInfo[c.sheetType].nowADFAuto = 0;
        });
        ASSERT_TRUE(OneClickActionController::oneClickAction(c.kind));
        // Of these cases the auto-saved multi-page PDF is the one that stops at the scan-more
        // sheet.
        if (c.kind == OneClickKind::Pdf)
            ASSERT_TRUE(finishAtTheContinueSheet());
        ASSERT_TRUE(waitForSavePhase());
        ASSERT_NE(job(), nullptr);
        ASSERT_EQ(job()->getNumScanedFiles(), c.pages);
        // The folder is taken from the first page while the job still exists, because job() is
        // null after tickToEnd() and the page's address could no longer be asked for.
        const QString pageFolder = QFileInfo(job()->getImageURL(0).toLocalFile()).absolutePath();
        const auto pagesLeft = [&pageFolder] {
            return QDir(pageFolder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files).size();
        };
        // The exact number also shows that the case before left no page behind in the same folder.
        EXPECT_EQ(pagesLeft(), c.pages);
        EXPECT_GT(tickToEnd(), 0);
        EXPECT_FALSE(savedFiles().isEmpty());
        EXPECT_EQ(pagesLeft(), 0);
    }
}

// Finds the driver's window by its object name among the top-level widgets. A hidden window is
// passed over, so null means that no such window is on show, which the test below relies on both
// before and after the scan.
QDialog* driverWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("ScanDriverDialog") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

// With the driver-window box ticked a job scans with what the user chooses
// in the driver's window (both sides of the feeder at 75 dpi where the
// record says platen at 150) and goes on as the job does; a PDF job always
// scans with its record.
TEST_F(OneClickJob, TheDriverWindowBoxScansWithTheDriversChoicesExceptInPdfJobs)
{
    // The window field says whether the driver's window must appear. The widths are upper limits
    // in pixels for the first scanned page, and they tell which resolution was really used.
    struct Row {
        OneClickKind kind;
        const char* type;
        bool window;
        int pages;
        int maxWidth;
    };
    // An A4 page is about 620 pixels wide at 75 dpi and about 1240 at 150 dpi. The limit of 700
    // therefore fails if the Save job scans at the record's 150 dpi, and 1300 lets the PDF job do
    // just that. The type codes have four characters, hence the space after PDF.
    const Row rows[] = {
        {OneClickKind::Save, "JPEG", true, 6, 700},
        {OneClickKind::Pdf, "PDF ", false, 1, 1300},
    };
    // Chooses `value` in the driver window's list of `option`, as a click
    // does, and waits for the form the device rebuilds.
    const auto choose = [](QDialog* window, const QString& option, const QString& value) {
        auto* combo = window->findChild<QComboBox*>(option);
        const int index = combo ? combo->findText(value) : -1;
        if (index < 0)
            return false;
        // The guarded pointer turns null when the combo box is deleted, which is how the wait
        // below tells the rebuilt form from the old one.
        const QPointer<QComboBox> old(combo);
        combo->setCurrentIndex(index);
        // Qt emits activated() when a user picks an entry and not for setCurrentIndex(), so the
        // signal is sent by hand.
        emit combo->activated(index);
        // Both conditions are needed: the old box already shows the new value before the device
        // has rebuilt the form, and a rebuilt box may have come back with another value.
        return waitUntil([&] {
            auto* rebuilt = window->findChild<QComboBox*>(option);
            return old.isNull() && rebuilt && rebuilt->currentText() == value;
        });
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.kind));
        setRecord(row.kind, [&row](ScanActionInfo& info) {
            autoSaving(info, row.type, 0, Folder::Today);
            // This has to follow autoSaving(), which sets 75 dpi. The record must differ from what
            // is chosen in the window, or the test could not tell whose settings were used.
            info.scanInfo.typeInfo[0].resolution = 150;
            info.scanInfo.typeInfo[0].uiscan = 1;
        });
        ASSERT_TRUE(OneClickActionController::oneClickAction(row.kind));
        if (row.window) {
            QDialog* window = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (window = driverWindow()) != nullptr; }));
            // The source is chosen first and the resolution in the form rebuilt after it. The
            // controls are looked up by name again each time, since a pointer from before a choice
            // may be gone.
            ASSERT_TRUE(choose(window, QStringLiteral("source"), QStringLiteral("ADF Duplex")));
            ASSERT_TRUE(choose(window, QStringLiteral("resolution"), QStringLiteral("75")));
            window->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
        } else {
            // The PDF record has the box ticked too, yet no window may be open right after the
            // start.
            EXPECT_EQ(driverWindow(), nullptr);
        }
        ASSERT_TRUE(waitForSavePhase());
        ASSERT_NE(job(), nullptr);
        ASSERT_EQ(job()->getNumScanedFiles(), row.pages);
        CIntakery reader;
        ASSERT_EQ(reader.LoadPhotoURL(job()->getImageURL(0), -1, -1), kNoErr);
        EXPECT_GT(reader.image().width(), 500);
        EXPECT_LT(reader.image().width(), row.maxWidth);
        EXPECT_GT(tickToEnd(), 0);
        EXPECT_EQ(driverWindow(), nullptr);
    }
    // Six JPEG files from the first row and one PDF from the second, in the same dated folder.
    EXPECT_EQ(savedFiles().size(), 6 + 1) << savedFiles().join(u' ').toStdString();
}

// A jam in the middle of the stack ends the scan but does not discard the job: the pages that came
// through go into the save phase and are written as usual.
TEST_F(OneClickJob, JamEndsTheJobWithItsMessageAndSavesThePagesAlreadyScanned)
{
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 6, Folder::Today);
        info.scanInfo.typeInfo[6].nowADFAuto = 1;
    });
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("jam"), "2\n");
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_5"));
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(waitForSavePhase());
    ASSERT_NE(job(), nullptr);
    EXPECT_EQ(job()->getNumScanedFiles(), 2) << "the sheet before the jam, both sides";
    // The exact number fixes the timing: a tick for each of the two files and one more in which
    // the job goes.
    EXPECT_EQ(tickToEnd(), 3) << "two files, then the job is gone 0.1 s after the end was seen";
    EXPECT_EQ(savedFiles(), (QStringList {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0001.jpg")}));
}

TEST_F(OneClickJob, EmptyFeederEndsTheJobOnceWithItsMessage)
{
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 6, Folder::Plain);
    });
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("no-paper"));
    // The window exists before the job starts so that it can be seen to refuse clicks during the
    // scan and to take them again afterwards.
    OneClickWindow window;
    // "No paper" is followed by "finished": one message, one end.
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_4"));
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    EXPECT_FALSE(window.acceptsLeftMouseEvent()) << "no clicks while the job scans";
    // With no page scanned the test waits for the job's end flag and not for the save phase. The
    // job is checked for null first because it may already be gone.
    ASSERT_TRUE(waitUntil([] { return job() && job()->mGetEnableTerm(); }));
    EXPECT_TRUE(window.acceptsLeftMouseEvent());
    // A few turns of the event loop let the "finished" event that follows "no paper" arrive. A
    // second message or a second end would show up here.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(job()->getNumScanedFiles(), 0);
    EXPECT_EQ(tickToEnd(), 2) << "the end is seen on the first tick, the job goes 0.1 s later";
}

// Sheet type 0 with A3 in two A4 parts.
void mergingRecord(ScanActionInfo& info)
{
    // autoSaving() picks sheet type 0, and the merge settings go into the entry of that same type.
    // An entry of another sheet type would have no effect on the job.
    autoSaving(info, "JPEG", 0, Folder::Plain);
    info.scanInfo.typeInfo[0].sheetSize = 9;
    info.scanInfo.typeInfo[0].sheetSize_Merge = 21;
    info.scanInfo.typeInfo[0].nowMerge = 1;
}

// Scans two parts with a failed attempt between them and joins them. The parts belong to the merge
// window until it is finished, and the job gets a single page, the merged one.
TEST_F(OneClickJob, MergeSizeScansTwoPartsInTheMergeWindowAndSavesTheMergedPage)
{
    setRecord(OneClickKind::Save, mergingRecord);
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    mfpMergeWindowController* window = mfpScanActionController::mergeWindow();
    ASSERT_NE(window, nullptr) << "a merge size opens the engine's merge window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(job()->getNumScanedFiles(), 0);

    window->scan();
    ASSERT_TRUE(waitUntil([&] { return window->currentStep() == 1; }));
    // What the window still has to do on the manual clock runs in this second, so isScanning() is
    // read after the scan has fully ended.
    clock.advance(1000);
    EXPECT_FALSE(window->isScanning());
    EXPECT_EQ(job()->getNumScanedFiles(), 0) << "a part joined the job's pages";

    // A part scan that fails half way leaves the job and the window at step 1.
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("io-error"));
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_7"));
    window->scan();
    // No alert was shown before in this test, so a count of one is the message of the failed part.
    ASSERT_TRUE(waitUntil([&] { return alerts->shown.size() == 1; }));
    clock.advance(1000);
    EXPECT_FALSE(window->isScanning());
    // The step does not move on after a failure and the job's end flag stays off, so the same part
    // can be scanned again without losing the first.
    EXPECT_EQ(window->currentStep(), 1);
    EXPECT_FALSE(job()->mGetEnableTerm());

    // The device's fault is a file in its control folder and stays in force while the file exists.
    // It has to be removed before the next part scan can succeed.
    ASSERT_TRUE(QFile::remove(runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4/io-error")));
    window->scan();
    ASSERT_TRUE(waitUntil([&] { return window->currentStep() == 2; })) << "the next part scan's end was not seen";
    clock.advance(1000);
    EXPECT_EQ(job()->getNumScanedFiles(), 0);
    // The size of a part is measured while its file is still there, before the window goes on to
    // join the parts.
    const QSize part = QImage(window->fixedImageFileURL().toLocalFile()).size();
    window->next();
    window->next();
    // The end of the merge window reaches the job on the manual clock, so waiting for the save
    // phase without this step would not get there.
    clock.advance(100);
    ASSERT_TRUE(waitForSavePhase());
    ASSERT_NE(job(), nullptr);
    EXPECT_EQ(job()->getNumScanedFiles(), 1) << "the merged page is the job's one page";
    EXPECT_GT(tickToEnd(), 0);
    const QString folder = pictures() + QStringLiteral("/Tessaro");
    ASSERT_EQ(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("IMG.jpg")});
    // The parts are joined side by side: two of about 620 x 877 pixels, A4 at 75 dpi, give one of
    // about 1240 x 877.
    EXPECT_EQ(QImage(folder + QStringLiteral("/IMG.jpg")).size(), QSize(2 * part.width(), part.height()));
}

// Cancelling after the first part must end the job as well as close the window. Otherwise the job
// would go on waiting for a second part and refuse the next one-click action.
TEST_F(OneClickJob, CancelledMergeWindowEndsTheJobWithoutSavingAndDeletesThePart)
{
    setRecord(OneClickKind::Save, mergingRecord);
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    mfpMergeWindowController* window = mfpScanActionController::mergeWindow();
    ASSERT_NE(window, nullptr);
    window->scan();
    ASSERT_TRUE(waitUntil([&] { return window->currentStep() == 1; }));
    clock.advance(1000);
    const QString part = window->fixedImageFileURL().toLocalFile();
    EXPECT_TRUE(QFile::exists(part));
    EXPECT_FALSE(job()->mGetEnableTerm()) << "the job waits for the second part";

    // The alert comes up within cancel(), so it is announced before the call.
    alerts->expect(QStringLiteral("IDS_ERROR19_MSG_1"), 0);
    window->cancel();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QFile::exists(part));
    clock.advance(100);
    EXPECT_TRUE(job()->mGetEnableTerm());
    EXPECT_GT(tickToEnd(), 0);
    // A folder that was not created gives an empty list too, so this holds whether or not the job
    // made it.
    EXPECT_TRUE(QDir(pictures() + QStringLiteral("/Tessaro")).entryList(QDir::Files).isEmpty());
}

// The record for scanning both sides by hand: the front sides first, then a guide dialog asking
// the user to turn the stack, then the back sides. It saves one JPEG a page into the plain folder.
void manualDuplexRecord(ScanActionInfo& info)
{
    autoSaving(info, "JPEG", 7, Folder::Plain);
    info.scanInfo.typeInfo[7].nowADFAuto = 0;
    info.scanInfo.typeInfo[7].uiscan = 0;
}

TEST_F(OneClickJob, ManualDuplexPutsEachBackSideAfterItsFrontSide)
{
    setRecord(OneClickKind::Save, manualDuplexRecord);
    dialogs->expectDialog(QStringLiteral("mfpScanADFDuplexDlogDelegate"), [](QDialog&) { return 1; });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    // The guide comes up after the front sides are in, so the page count read next is the number
    // of sheets.
    ASSERT_TRUE(waitUntil([this] { return !dialogs->seen.isEmpty(); }));
    const int fronts = job()->getNumScanedFiles();
    // With a single sheet any order of the back sides would look right, so at least two are
    // needed.
    ASSERT_GT(fronts, 1);

    tick();   // the back sides are scanned half a second after the guide
    ASSERT_TRUE(waitForSavePhase());
    ASSERT_EQ(job()->getNumScanedFiles(), 2 * fronts);
    // Back sides arrive last sheet first: the first goes after the last front side.
    for (int sheet = 0; sheet < fronts; ++sheet) {
        // Page files are numbered as they are scanned. With three sheets the fronts are 1 to 3 and
        // the backs 4 to 6, the last sheet's back coming first. The first sheet must then pair
        // IMG_0001 with IMG_0006 (2 * 3 - 0), and the last one IMG_0003 with IMG_0004 (2 * 3 - 2).
        const auto number = [](const QUrl& page) { return QFileInfo(page.toLocalFile()).baseName(); };
        EXPECT_EQ(number(job()->getImageURL(2 * sheet)),
                  QStringLiteral("IMG_%1").arg(sheet + 1, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(number(job()->getImageURL(2 * sheet + 1)),
                  QStringLiteral("IMG_%1").arg(2 * fronts - sheet, 4, 10, QLatin1Char('0')));
    }
    EXPECT_GT(tickToEnd(), 0);
}

// A failure between the two passes must not cost the user the first one: the job stops scanning,
// reports the busy device and saves the front sides alone.
TEST_F(OneClickJob, BackSideScanThatCannotStartEndsTheJobAndKeepsTheFrontSides)
{
    setRecord(OneClickKind::Save, manualDuplexRecord);
    dialogs->expectDialog(QStringLiteral("mfpScanADFDuplexDlogDelegate"), [](QDialog&) { return 1; });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(waitUntil([this] { return !dialogs->seen.isEmpty(); }));
    const int fronts = job()->getNumScanedFiles();
    ASSERT_GT(fronts, 0);

    // The device is busy when the back sides are to be scanned.
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("busy"));
    // The device turns busy after the guide was answered and before the tick that starts the
    // second pass, so the start of that pass fails and not a scan under way.
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_2"));
    tick();
    ASSERT_NE(job(), nullptr);
    EXPECT_FALSE(job()->mIsNowScanning());
    EXPECT_EQ(job()->mGetSaveStatus(), kNoErr) << "the front sides go on to be saved";
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_EQ(QDir(pictures() + QStringLiteral("/Tessaro")).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(),
              fronts);
}

TEST_F(OneClickJob, FeederPagesCorrectedOnTheWorkerArriveInScanOrder)
{
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 6, Folder::Plain);
        // A reference is needed here, since changes to a copy would not reach the record. Tilt
        // correction is switched on to give the workers something to do, and direction detection
        // is switched off.
        ScanTypeInfo& type = info.scanInfo.typeInfo[6];
        type.nowADFAuto = 1;
        type.tiltCorrection = kOptionChoiceBit;
        type.directionDetection = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    // The end waits for the workers, looking again every 0.1 s.
    ASSERT_TRUE(waitUntil([this] {
        // The state is read before the clock moves, so the clock stops as soon as the save phase
        // is ready. waitForSavePhase() would not do here, because it does not advance the clock
        // the job needs to look at its workers again.
        if (job() && job()->mGetSaveStatus() == kNoErr)
            return true;
        clock.advance(100);
        return false;
    }));
    ASSERT_EQ(job()->getNumScanedFiles(), 6);
    // A page's file name carries its scan number. Workers may finish in a different order, so the
    // names must still run from IMG_0001 to IMG_0006 by position.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QFileInfo(job()->getImageURL(i).toLocalFile()).baseName(),
                  QStringLiteral("IMG_%1").arg(i + 1, 4, 10, QLatin1Char('0')));
    EXPECT_GT(tickToEnd(), 0);
}

// The page is scanned larger than the mail size, reduced when it is saved, and its Exif must
// describe the reduced picture and not the scan.
TEST_F(OneClickJob, MailJpegIsReducedToItsSizeClassAndItsExifTellsTheReducedSize)
{
    setRecord(OneClickKind::Mail, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 0, Folder::Plain);
        info.changeSendFileSize = 1;
        info.sendMailFileSize = 1;   // 800 x 600
        info.scanInfo.typeInfo[0].resolution = 150;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Mail));
    ASSERT_TRUE(waitForSavePhase());
    QRect scanned;
    // The scanned page is measured before the ticks, while the job and its page file still exist.
    CIntakery::GetFileInfoFromURL(job()->getImageURL(0), &scanned, nullptr);
    ASSERT_GT(scanned.height(), 800) << "an A4 page at 150 dpi is larger than the class";
    EXPECT_GT(tickToEnd(), 0);

    const QString file = pictures() + QStringLiteral("/Tessaro/IMG.jpg");
    QRect bounds;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(file), &bounds, nullptr), kNoErr);
    // The class limits the long side to 800 and the short side to 600, whichever way the page
    // lies. An A4 page of about 1240 x 1754 pixels reduced to a height of 800 is about 566 wide
    // and fits.
    EXPECT_LE(std::max(bounds.width(), bounds.height()), 800);
    EXPECT_LE(std::min(bounds.width(), bounds.height()), 600);
    MFPEXIFManager exif;
    ASSERT_TRUE(exif.getExifInfoForPath(file));
    EXPECT_EQ(exif.imageSize(), QSizeF(bounds.width(), bounds.height()));
    EXPECT_EQ(saved->history, QStringList {file});
}

TEST_F(OneClickJob, OnlyKindsThatMayGoOnOfferToScanMore)
{
    // The offered field says whether the scan-more panel must come up after the scan.
    struct Case {
        OneClickKind kind;
        bool autoSave;
        const char* type;
        bool offered;
    };
    const Case cases[] = {
        {OneClickKind::Custom, false, "JPEG", false},   // never for the custom and photo kinds
        {OneClickKind::Save, false, "JPEG", true},     // without auto-save the user may go on
        {OneClickKind::Pdf, true, "PDF ", false},      // auto-saved single PDFs end
    };
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        setRecord(c.kind, [&c](ScanActionInfo& info) {
            autoSaving(info, c.type, 0, Folder::Plain);
            // autoSaving() switches auto-save on, so the case's own choice has to be set after it.
            info.autoSave = c.autoSave ? 1 : 0;
        });
        // The panel is announced for the one case that may show it. Its answer 0 declines to scan
        // more, so the job goes on to save.
        if (c.offered)
            dialogs->expectDialog(QStringLiteral("MessagePanel"), [](QDialog&) { return 0; });
        ASSERT_TRUE(OneClickActionController::oneClickAction(c.kind));
        ASSERT_TRUE(waitForSavePhase());
        EXPECT_GT(tickToEnd(), 0);
        ++files;
        // Without auto-save the save dialog is asked, and its first offer is the save folder.
        EXPECT_EQ(saved->jobDialogs.size(), c.autoSave ? 0 : 1);
        // The recorder lives as long as the test, so its list is emptied for the next case to
        // count from zero. The saved files are not removed, and their number grows by one with
        // each case.
        saved->jobDialogs.clear();
        EXPECT_EQ(QDir(pictures() + QStringLiteral("/Tessaro")).entryList(QDir::Files).size(), files);
    }
}

// An OCR job whose application is not installed says so after its save; a
// job asked for while one runs is refused with a message; the next job starts.
TEST_F(OneClickJob, OcrJobWithoutItsApplicationSaysSoAfterItsSaveAndARefusedJobSaysWhy)
{
    // The application is picked by its position in the list, so entry 0 is filled and then chosen.
    // No such application has been registered with the launcher here, which is what leads to the
    // message.
    setRecord(OneClickKind::Ocr, [](ScanActionInfo& info) {
        autoSaving(info, "TIFF", 0, Folder::Plain);
        info.applicationList[0] = fourcc("TEXT");
        info.curApplicationID = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Ocr));
    // This alert is announced after the first action, so that action itself must start without a
    // message.
    alerts->expect(QStringLiteral("IDS_ONECLICK_BUSY"));
    EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Save));
    EXPECT_EQ(alerts->shown.size(), 1u);
    ASSERT_TRUE(waitForSavePhase());
    alerts->expect(QStringLiteral("IDS_ERROR7_MSG_30"));
    EXPECT_GT(tickToEnd(), 0) << "the job ends after its save";
    // The missing application does not undo the save: the TIFF file is in the folder all the same.
    EXPECT_EQ(QDir(pictures() + QStringLiteral("/Tessaro")).entryList({QStringLiteral("*.tif")}, QDir::Files).size(), 1);
    expectNextJobRuns();
}

TEST_F(OneClickJob, OcrJobHandsASearchablePdfOfThePageToTheOcrApplicationThenEnds)
{
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    ASSERT_NE(gMFPGlobal.coApplLauncher, nullptr);
    // Registers an OCR application as installed, the step that the test before leaves out.
    gMFPGlobal.coApplLauncher->setCoApplication(
        4, {true, true, QStringLiteral("Text Reader"), QStringLiteral("/opt/reader/bin/reader")});
    setRecord(OneClickKind::Ocr, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 0, Folder::Plain);
        info.applicationList[0] = fourcc("TEXT");
        info.curApplicationID = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Ocr));
    ASSERT_TRUE(waitForSavePhase());
    // Saving and handing over do not share a tick, so the job needs at least two.
    EXPECT_GT(tickToEnd(), 1) << "the save, then the hand-over on its own ticks";
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, QStringLiteral("/opt/reader/bin/reader"));
    ASSERT_EQ(launcher.launches[0].arguments.size(), 1);
    // The record asks for a JPEG, yet the application is given a PDF made for it in the work
    // folder. It is opened here after the job has ended, so the job must not delete it: the
    // application may still be reading it.
    const QString pdf = launcher.launches[0].arguments[0];
    EXPECT_TRUE(pdf.endsWith(QStringLiteral("/Tessaro/Temp/OCR_WK/temp.pdf"))) << pdf.toStdString();
    const auto document = Poppler::Document::load(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->numPages(), 1);
    expectNextJobRuns();
}

TEST_F(OneClickJob, MailJobHandsItsFilesToTheDefaultMailerOrShowsTheFolderWhenItCannot)
{
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    // An ASSERT inside a helper leaves that helper and not the test. The wrapper stops the test
    // here if the mail job could not be started.
    ASSERT_NO_FATAL_FAILURE(startJpegMailJob(0));
    EXPECT_GT(tickToEnd(), 0);
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, QStringLiteral("xdg-email"));
    const QString folder = pictures() + QStringLiteral("/Tessaro");
    EXPECT_EQ(launcher.launches[0].arguments,
              (QStringList {QStringLiteral("--attach"), folder + QStringLiteral("/IMG.jpg")}));
    EXPECT_TRUE(saved->revealed.isEmpty());

    // From here on the launcher reports that the program could not be started. The record is
    // unchanged, so the second job needs no new one.
    launcher.succeed = false;
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Mail));
    ASSERT_TRUE(waitForSavePhase());
    alerts->expect(QStringLiteral("IDS_NO_MAIL_PROGRAM"));
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_EQ(alerts->shown.size(), 1u) << "told once";
    // The list was empty after the first job, so its one entry comes from the failed hand-over.
    EXPECT_EQ(saved->revealed, QStringList {folder}) << "the files are shown where they are";
    expectNextJobRuns();
}

// xdg-email starts even when no mail program is installed and says so only
// when it ends, after the job has gone.
TEST_F(OneClickJob, MailJobTellsOfAMissingMailProgramWhenTheMailHelperEnds)
{
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    ASSERT_NO_FATAL_FAILURE(startJpegMailJob(0));
    EXPECT_GT(tickToEnd(), 0);
    // The helper is still running when the job is gone. Nothing is known about a mail program yet,
    // so no message may have been shown.
    ASSERT_EQ(launcher.runningHelpers.size(), 1u);
    EXPECT_TRUE(alerts->shown.empty());
    alerts->expect(QStringLiteral("IDS_NO_MAIL_PROGRAM"));
    // Ending the helper with this result is what brings the message, although no job is left to
    // report it.
    launcher.endHelpers(HelperEnd::NoProgram);
    EXPECT_EQ(alerts->shown.size(), 1u);
    expectNextJobRuns();
}

TEST_F(OneClickJob, ListedMailerGetsTheFilesThroughItsEntryAndAPathWithoutOneShowsTheFolder)
{
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    const QString entry = path(QStringLiteral("apps/post.desktop"));
    // The entry takes a single address through %u, so the files have to travel inside a mailto
    // address and not as separate arguments.
    writeTestFile(entry, "[Desktop Entry]\nType=Application\nName=Post\nExec=post --compose %u\n");
    const QString notAMailer = path(QStringLiteral("apps/notes.txt"));
    writeTestFile(notAMailer, "no program");
    // The position in this list is the application number given to startJpegMailJob(): 0 is the
    // desktop entry and 1 the text file.
    ASSERT_TRUE(PreferenceManager::sharedManager().setPrefObject(
        QVariantList {QVariantMap {{QStringLiteral("path"), entry}}, QVariantMap {{QStringLiteral("path"), notAMailer}}},
        QStringLiteral("LaunchMailerList")));
    const QString folder = pictures() + QStringLiteral("/Tessaro");

    ASSERT_NO_FATAL_FAILURE(startJpegMailJob(0));
    EXPECT_GT(tickToEnd(), 0);
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, QStringLiteral("post"));
    // The Exec line is split into the program and its arguments, and %u is replaced by the mailto
    // address: "post", then "--compose", then the address.
    ASSERT_EQ(launcher.launches[0].arguments.size(), 2);
    EXPECT_EQ(launcher.launches[0].arguments[0], QStringLiteral("--compose"));
    EXPECT_TRUE(launcher.launches[0].arguments[1].startsWith(QStringLiteral("mailto:?attach=")));
    EXPECT_TRUE(saved->revealed.isEmpty());

    // The second job uses the same launcher, so the number of launches staying at one shows that
    // the text file was not run.
    ASSERT_NO_FATAL_FAILURE(startJpegMailJob(1));
    alerts->expect(QStringLiteral("IDS_NO_MAIL_PROGRAM"));
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_EQ(launcher.launches.size(), 1u) << "nothing is run for a path that is no mailer";
    EXPECT_EQ(saved->revealed, QStringList {folder});
    expectNextJobRuns();
}

TEST_F(OneClickJob, FullAutomaticJobSavesAndOffersTheFolder)
{
    setRecord(OneClickKind::FullAuto, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 0, Folder::Plain);
        info.curApplicationID = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::FullAuto));
    ASSERT_TRUE(waitForSavePhase());
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_EQ(QDir(pictures() + QStringLiteral("/Tessaro")).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
    EXPECT_EQ(saved->completed.size(), 1) << "the save-complete dialog tells the user";
    expectNextJobRuns();
}

// The model's settings allow high-speed transfer, but the device refuses it at the start. The job
// must then clear itself away and not block later actions.
TEST_F(OneClickJob, HighSpeedTransferOnADeviceWithoutItEndsTheJobWithItsMessage)
{
    core->mSetJHSTInfo(1, gMFPGlobal.printerName);
    ASSERT_TRUE(core->mGetCurrentJHST()) << "the model offers it, the virtual device does not";
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", 6, Folder::Plain);
    });
    alerts->expect(QStringLiteral("IDS_ERROR26_MSG1"));
    // The action returns false although a job object was made. It still needs its two ticks to go,
    // as after an empty feeder.
    EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Save));
    EXPECT_EQ(tickToEnd(), 2);
}

TEST_F(OneClickJob, CopyWithoutAnyPrinterEndsBeforeScanning)
{
    // With false the factory offers no printer at all, so the copy has nowhere to go.
    installPrinter(path(QStringLiteral("printer/out.pdf")), false);
    alerts->expect(QStringLiteral("IDS_NO_PRINTER"));
    EXPECT_FALSE(OneClickActionController::oneClickAction(OneClickKind::Copy));
    EXPECT_EQ(tickToEnd(), 2);
    // A missing folder and an empty one are both fine. The check fails when the folder exists and
    // holds a file.
    EXPECT_FALSE(QDir(pictures() + QStringLiteral("/Tessaro")).exists()
                 && !QDir(pictures() + QStringLiteral("/Tessaro")).entryList(QDir::Files).isEmpty());
    expectNextJobRuns();
}

TEST_F(OneClickJob, CopyPrintsTheScannedPageWithoutSavingIt)
{
    const QString pdf = path(QStringLiteral("printer/out.pdf"));
    // The printer writes its output to this PDF file, so the printed pages can be opened and
    // counted afterwards.
    installPrinter(pdf);
    setRecord(OneClickKind::Copy, [](ScanActionInfo& info) {
        info.scanInfo.sheetType = 0;
        info.scanInfo.typeInfo[0].resolution = 75;
        info.scanInfo.typeInfo[0].copyZoom = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Copy));
    ASSERT_TRUE(waitForSavePhase());
    EXPECT_GT(tickToEnd(), 0);
    const auto document = Poppler::Document::load(pdf);
    ASSERT_TRUE(document) << "printed";
    EXPECT_EQ(document->numPages(), 1);
    EXPECT_TRUE(QDir(pictures() + QStringLiteral("/Tessaro")).entryList(QDir::Files).isEmpty());
    expectNextJobRuns();
}

TEST_F(OneClickJob, PrintJobWaitsForItsPrintDialogAndEndsWhenItCloses)
{
    installPrinter(path(QStringLiteral("printer/out.pdf")));
    setRecord(OneClickKind::Print, [](ScanActionInfo& info) {
        info.scanInfo.sheetType = 0;
        info.scanInfo.typeInfo[0].resolution = 75;
    });
    // The second round shows that closing the dialog leaves both the shared dialog and the
    // controller ready for another job.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Print));
        // The wait also ends when the job disappears, so a job that fails early is reported by the
        // next check and not by a timeout.
        ASSERT_TRUE(waitUntil([] { return (MFPPrintDialog::sharedDialog() && MFPPrintDialog::sharedDialog()->isVisible()) || !job(); }));
        MFPPrintDialog* dialog = MFPPrintDialog::sharedDialog();
        ASSERT_TRUE(dialog && dialog->isVisible()) << "the print dialog shows the scanned page";
        tick();
        tick();
        EXPECT_NE(job(), nullptr) << "the job stays while its dialog is open";
        // Closing asks about an unsaved picture when the panel has a Save button and the picture
        // was not saved. The alert is announced under that same condition, because one that does
        // not come would be wrong too.
        if (dialog->saveButtonInPanel() && dialog->hasNoSaveImage())
            alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"));
        dialog->buttonAction(MFPPrintDialog::End);
        EXPECT_GT(tickToEnd(), 0) << "closing the dialog ends the job, and the next one may start";
    }
    expectNextJobRuns();
}

// The main-menu window on its one-click tab, with its own core in place of
// the fixture's.
class OneClickFromMainMenu : public OneClickJob {
protected:
    // Lets the fixture set up its services and printer settings, then replaces the core it started
    // by the one the application delegate owns. The global record is reset in between, so that
    // nothing the first core wrote there is carried over.
    void SetUp() override
    {
        OneClickJob::SetUp();
        core.reset();
        gMFPGlobal = MFPGlobalRecord {};
        gMFPGlobal.launchMode = LaunchMode::Normal;
        gMFPGlobal.parentPid = -1;
        gMFPGlobal.processSerialNumber = ProcessServices::currentPid();
        app = std::make_unique<AppDelegate>();
        // The check for a second running instance is replaced before initParams() starts the
        // delegate up, so that another process on the test machine cannot change the result.
        app->core().setSingleInstanceCheckForTest([] { return true; });
        app->initParams();
        ASSERT_EQ(gMFPGlobal.printerName, QStringLiteral("Tessaro Virtual MFP A4"));
        app->selectMainMenuTab(kOneClickTab);
        window = app->mainMenuWindow();
        window->show();
        QApplication::setActiveWindow(window);
        clock.advance(1000);
    }

    void TearDown() override
    {
        // The delegate and its core go first, while the save services and the other shared objects
        // that the fixture takes down next still exist.
        app.reset();
        OneClickJob::TearDown();
    }

    // The Scan button of the settings window the button or word opened.
    static void pressScan()
    {
        // The settings window is found through its registration, which gives null when none was
        // made. A failed check leaves this helper without a click, so callers go on to check job()
        // themselves.
        OneclickSettingController* settings = OneclickSettingController::registered();
        ASSERT_TRUE(settings && settings->isOpen()) << "the settings window is open";
        settings->widgets().scanButton->click();
    }

    std::unique_ptr<AppDelegate> app;
    // Obtained from the delegate and not owned here, so it must not be used once app has been
    // reset.
    MFPMainWindow* window = nullptr;
};

TEST_F(OneClickFromMainMenu, TheOneClickTabsSaveButtonRunsTheJobOfTheSaveStartOption)
{
    // The reference hides the fixture's pointer of the same name, so the calls below use a dot.
    AppDelegate& app = *this->app;

    MMButton* save = app.buttonWithId(kOneClickTab, 31);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isVisibleTo(window));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(job(), nullptr) << "the click opens the settings first";
    pressScan();
    ASSERT_NE(job(), nullptr) << "their Scan started the job";
    EXPECT_FALSE(window->isAcceptsLeftMouseEvent()) << "the window refuses clicks while the job scans";
    ASSERT_TRUE(waitForSavePhase());
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_TRUE(window->isAcceptsLeftMouseEvent());
    EXPECT_EQ(savedFiles(), QStringList {QStringLiteral("IMG.jpg")});

    // The start option of the same button opens the same settings: the next name.
    app.setViewModeOption(QStringLiteral("MainOneClickSave"));
    // The settings opened by the start option are the ones the click opened before, so the same
    // helper presses their Scan button.
    pressScan();
    ASSERT_NE(job(), nullptr);
    ASSERT_TRUE(waitForSavePhase());
    EXPECT_GT(tickToEnd(), 0);
    EXPECT_EQ(savedFiles(), (QStringList {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0001.jpg")}));
    EXPECT_EQ(usageCount("FormatJPG"), 2);
}

// Each start word opens its button's settings, whose Scan runs the job to a file the user can open, without
// an alert, and gives the window back for the next word's job.
TEST_F(OneClickFromMainMenu, EveryStartWordEndsWithItsFileAndTheNextJobRuns)
{
    // The word is the start option, the file is the name its job must save, and the flag marks the
    // job that stops at the scan-more sheet.
    struct Case {
        const char* word;
        const char* file;
        bool offersToScanMore;
    };
    // One dated folder for all, so each name follows the ones before it.
    const Case cases[] = {
        {"MainOneClickPDF", "IMG.pdf", true},
        {"MainOneClickFilm", "IMG_0001.jpg", false},
        {"MainOneClickCustom", "IMG_0002.jpg", false},
        {"MainOneClickScan", "IMG_0003.jpg", false},
        {"MainOneClickSave", "IMG_0004.jpg", false},
    };
    // Collects the names of all cases so far. Numbering goes by the name without its ending:
    // IMG.pdf takes the plain name, so the first JPEG after it is IMG_0001.jpg.
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        app->setViewModeOption(QLatin1String(c.word));
        pressScan();
        ASSERT_NE(job(), nullptr) << "the word's settings started a job";
        EXPECT_FALSE(window->isAcceptsLeftMouseEvent());
        if (c.offersToScanMore)
            ASSERT_TRUE(finishAtTheContinueSheet());
        ASSERT_TRUE(waitForSavePhase());
        EXPECT_GT(tickToEnd(), 0) << "the job ends";
        EXPECT_TRUE(window->isAcceptsLeftMouseEvent());

        expected << QLatin1String(c.file);
        // savedFiles() lists by name, so the expected names are sorted too and do not depend on
        // the order of the cases.
        expected.sort();
        EXPECT_EQ(savedFiles(), expected);
        const QString path = savedFolder() + QLatin1Char('/') + QLatin1String(c.file);
        // A PDF is opened and its pages counted, while the other files must decode as pictures. An
        // empty or broken file fails although its name is right.
        if (path.endsWith(QLatin1String(".pdf"))) {
            const auto pdf = Poppler::Document::load(path);
            ASSERT_NE(pdf, nullptr);
            EXPECT_EQ(pdf->numPages(), 1);
        } else {
            EXPECT_FALSE(QImage(path).isNull());
        }
    }
    EXPECT_TRUE(alerts->shown.empty());
}

} // namespace

// Every question about free space is asked of the volume the pages go to,
// which need not be the one the system starts from.
TEST_F(OneClickJob, FreeSpaceIsMeasuredWhereThePagesGo)
{
    struct Case {
        const char* where;
        std::function<void(ScanActionInfo&)> record;
        QString dialog;   // the dialog whose OK asks; empty: only the start asks
        bool shownAgain;  // the dialog comes back after the pass its OK started
    };
    const Case cases[] = {
        {"before the scan", [](ScanActionInfo& info) { autoSaving(info, "JPEG", 0, Folder::Plain); }, {}, false},
        {"scan-more panel", [](ScanActionInfo& info) {
             autoSaving(info, "JPEG", 0, Folder::Plain);
             info.autoSave = 0;
         }, QStringLiteral("MessagePanel"), true},
        {"manual duplex guide", manualDuplexRecord, QStringLiteral("mfpScanADFDuplexDlogDelegate"), false},
    };
    QStringList asked;
    // Replaces the measurement by a recorder that notes the folder asked about and reports 4 GiB
    // free, enough for the jobs to go on.
    OutputLimits::setFreeBytesForTest([&asked](const QString& folder) {
        asked << folder;
        // The cast comes before the shift because 4 << 30 is 2 to the power of 32, which does not
        // fit a 32-bit int.
        return qint64(4) << 30;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        asked.clear();
        setRecord(OneClickKind::Save, c.record);
        if (!c.dialog.isEmpty()) {
            // OK once (the scan goes on), then the other button.
            dialogs->expectDialog(c.dialog, [&asked](QDialog& dialog) {
                // The count is taken before OK is pressed, so the questions asked at the start of
                // the job do not hide a missing one here.
                const qsizetype before = asked.size();
                // The guide is confirmed by its own method, and the scan-more panel by a click on
                // its OK button.
                if (auto* guide = dynamic_cast<mfpScanADFDuplexDlogDelegate*>(&dialog))
                    guide->ok();
                else
                    dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
                EXPECT_EQ(asked.size(), before + 1) << "OK asks about free space";
                return dialog.result();
            });
            // OK in the panel starts another pass, after which the panel comes up again. The
            // answer 0 then ends the scanning, or the job would go round without end.
            if (c.shownAgain)
                dialogs->expectDialog(c.dialog, [](QDialog&) { return 0; });
        }
        ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
        const QString pageFolder = gMFPGlobal.scanTempDir.pathNSStr + QStringLiteral("/OSCN_MFP");
        // Ticks alone do not finish these jobs, since a dialog may start another scan in between.
        // The loop therefore waits for the scanner before each tick, and 40 ticks, 20 s on the
        // manual clock, are its limit.
        for (int ticks = 0; ticks < 40 && job(); ++ticks) {
            ASSERT_TRUE(waitUntil([] { return !job() || !job()->mIsNowScanning(); }));
            tick();
        }
        EXPECT_EQ(job(), nullptr);
        // Without a recorded question the loop below would check nothing and pass.
        ASSERT_FALSE(asked.isEmpty());
        for (const QString& folder : std::as_const(asked))
            EXPECT_EQ(folder.toStdString(), pageFolder.toStdString());
    }
    // The recorder refers to the local list, so it must be taken out before the function returns.
    OutputLimits::setFreeBytesForTest({});
}
