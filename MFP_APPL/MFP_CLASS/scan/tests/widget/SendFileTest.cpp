// The copies handed to other applications: their names in today's save
// folder or the push-scan folder, and when they are converted or copied;
// a push scan's pages copied one a tick and handed over.

#include "mfpLaunchAPPController.h"
#include "mfpPicViewManage.h"

#include "CoreAccess.h"
#include "MFPExifListManager.h"
#include "MFPGlobalRecord.h"
#include "ScriptedAlerts.h"
#include "mfpProgressSheetDelegate.h"
#include "TempHome.h"

#include "Clock.h"
#include "MFPEXIFManager.h"
#include "ObjectTable.h"
#include "ProcessServices.h"
#include "RecordingProcessLauncher.h"
#include "Startwick.h"

#include <QDir>
#include <QFile>
#include <QDialog>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The push-scan settings of the current printer: one action for event 0.
class PushScanSettings final : public CoreAccess {
public:
    // Copied out at each request, so a change made between two calls takes effect at the next one,
    // as the makeTodayDir step relies on.
    ScanActionInfo action {};
    // The printer name is ignored and the answer is always "found". Only slot [0][0] is written;
    // the rest of the caller's structure stays as it was.
    bool mGetPushScanPrefByDSName(PushScanPref* pref, const Str255&) override
    {
        pref->pushScanInfo[0][0] = action;
        return true;
    }
};

// A file that cannot be opened reads as empty, like a file with no bytes, so callers first assert
// that the copy was made and then compare contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SendFile : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The expected dated folder is a fixed string, which works only because the day comes from
        // this manual clock and not from the system.
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        gMFPGlobal = MFPGlobalRecord {};
        today = pictures() + QStringLiteral("/Tessaro/Save_20260115");
        // Width and height differ so that a quarter turn shows in the size of the result.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        jpeg = path(QStringLiteral("pages/page.jpg"));
        ASSERT_TRUE(image.save(jpeg, "JPEG"));
        tiff = path(QStringLiteral("pages/page.tif"));
        // Qt may lack a TIFF writer; PNG data under the .tif name then serves as well, because the
        // TIFF test compares bytes and never decodes them.
        ASSERT_TRUE(image.save(tiff, "TIFF") || image.save(tiff, "PNG"));
    }
    void TearDown() override
    {
        // Clears what the push-scan fixture registers: its settings object is a member and is
        // destroyed after this, so the static pointer must not keep it.
        CoreAccess::setCurrent(nullptr);
        gMFPGlobal = MFPGlobalRecord {};
        TempHome::TearDown();
    }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    mfpPicViewManage manager;
    QString today;
    QString jpeg;
    QString tiff;
};

TEST_F(SendFile, ScanCopyTakesTheFirstNameNoPictureOfThatBaseHolds)
{
    const QList<FourCharCode> jpegOnly {fourcc("JPEG")};
    // Asking for a name reserves nothing. The answer moves on only once a file of that base exists
    // in today's folder, as the IMG.pdf written next shows.
    EXPECT_EQ(manager.mGetAESendFileName(QUrl::fromLocalFile(jpeg), &jpegOnly), QStringLiteral("IMG.jpg"));
    writeTestFile(today + QStringLiteral("/IMG.pdf"), "%PDF-1.4");
    EXPECT_EQ(manager.mGetAESendFileName(QUrl::fromLocalFile(jpeg), &jpegOnly), QStringLiteral("IMG_0001.jpg"))
        << "a PDF of the base takes the name too";

    QUrl sent;
    ASSERT_TRUE(manager.mSetupAESendFileNA(QUrl::fromLocalFile(jpeg), &sent, nullptr, 0, false, false, &jpegOnly));
    // The copy gets the name the query just gave: IMG is taken by the PDF, so the first free one
    // is IMG_0001.
    EXPECT_EQ(sent.toLocalFile(), today + QStringLiteral("/IMG_0001.jpg"));
    EXPECT_EQ(contents(sent.toLocalFile()), contents(jpeg)) << "same kind: an unchanged copy";

    // Upper-case extension, same kind: still a copy (the comparison ignores case).
    const QString upper = path(QStringLiteral("pages/SCAN.JPG"));
    ASSERT_TRUE(QFile::copy(jpeg, upper));
    ASSERT_TRUE(manager.mSetupAESendFileNA(QUrl::fromLocalFile(upper), &sent, nullptr, 0, false, false, &jpegOnly));
    EXPECT_EQ(contents(sent.toLocalFile()), contents(jpeg));

    // Turned: written anew, not copied.
    ASSERT_TRUE(manager.mSetupAESendFileNA(QUrl::fromLocalFile(jpeg), &sent, nullptr, 1, false, false, &jpegOnly));
    // The 1 in the call asks for a quarter turn: 40 by 30 becomes 30 by 40. An unchanged copy
    // would still measure 40 by 30.
    EXPECT_EQ(QImage(sent.toLocalFile()).size(), QSize(30, 40));
}

TEST_F(SendFile, ASourceGoneBeforeItsTurnGivesNoFileAndNoMessage)
{
    const QList<FourCharCode> jpegOnly {fourcc("JPEG")};
    QUrl sent;
    EXPECT_FALSE(manager.mSetupAESendFileNA(QUrl::fromLocalFile(path(QStringLiteral("pages/gone.jpg"))), &sent,
                                            nullptr, 0, false, false, &jpegOnly));
    // This path exists but is a folder, so a check for existence alone would not be enough to
    // refuse it.
    EXPECT_FALSE(manager.mSetupAESendFileNA(QUrl::fromLocalFile(path(QStringLiteral("pages"))), &sent, nullptr, 0,
                                            false, false, &jpegOnly));
    // A refused source leaves the caller's URL untouched.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(SendFile, CardPictureKeepsItsOwnNameUntilThatNameIsTaken)
{
    const QString card = path(QStringLiteral("card/DCIM/DSC_0042.JPG"));
    ASSERT_TRUE(QFile::copy(jpeg, card));
    // The display name has no extension. The result takes it from the real file with its case
    // kept, giving DSC_0042.JPG.
    const QUrl display = QUrl::fromLocalFile(path(QStringLiteral("card/DCIM/DSC_0042")));
    EXPECT_EQ(manager.mGetAESendFileName4(QUrl::fromLocalFile(card), display, nullptr), QStringLiteral("DSC_0042.JPG"));

    // The URL works both ways here: it brings in the display name and comes back as the path of
    // the copy. It is therefore set to the display name again before the second copy.
    QUrl sent = display;
    ASSERT_TRUE(manager.mSetupAESendFile4(QUrl::fromLocalFile(card), &sent, nullptr));
    EXPECT_EQ(sent.toLocalFile(), today + QStringLiteral("/DSC_0042.JPG"));
    EXPECT_EQ(contents(sent.toLocalFile()), contents(card));

    // The first copy now holds the plain name, so a number goes between base and extension.
    EXPECT_EQ(manager.mGetAESendFileName4(QUrl::fromLocalFile(card), display, nullptr),
              QStringLiteral("DSC_0042_0001.JPG"));
    sent = display;
    ASSERT_TRUE(manager.mSetupAESendFile4(QUrl::fromLocalFile(card), &sent, nullptr));
    EXPECT_EQ(sent.toLocalFile(), today + QStringLiteral("/DSC_0042_0001.JPG"));
}

class PushScanSendFile : public SendFile {
protected:
    void SetUp() override
    {
        SendFile::SetUp();
        CoreAccess::setCurrent(&settings);
        folder = path(QStringLiteral("push/out"));
        // The folder must exist, since a push scan whose folder is gone is sent to the save folder
        // instead.
        QDir().mkpath(folder);
        // The settings hold the folder as an entry of the object table and not as a URL, so it has
        // to be interned first.
        settings.action.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(folder));
        settings.action.fileName.assign(QStringLiteral("Push"));
        // Selects slot 0 of the supported file types, the slot setKind fills; the two must agree.
        settings.action.curSpportFileID = 0;
    }
    // Call this before asking for a name, because the type decides the extension: JPEG gives
    // Push.jpg, TIFF gives .tif.
    void setKind(const char* type) { settings.action.supportFileTypes[0] = fourcc(type); }

    PushScanSettings settings;
    QString folder;
};

TEST_F(PushScanSendFile, JpegIsConvertedToCarryTheExifAndTiffIsCopiedByteForByte)
{
    setKind("JPEG");
    MFPExifListManager& exif = MFPExifListManager::sharedMFPExifListManager();
    // The EXIF list is shared by the whole process, so records left by other tests are removed to
    // make this page item 0.
    exif.removeAllData();
    exif.addExifDataAtPath(jpeg, false, false);
    // Changed in the record only, not in the source file. Finding this model name in the output
    // shows that it came from the current record.
    exif.exifDataAtItemID(0)->setModelName(QStringLiteral("Virtual MFP A4"));
    exif.setCurrentExifDataAtItemID(0);
    QString name;
    QString savePath;
    manager.mGetAESendFileNameFromPushScan(&name, &savePath);
    EXPECT_EQ(name, QStringLiteral("Push.jpg"));
    EXPECT_EQ(savePath, folder);
    QUrl sent;
    ASSERT_TRUE(manager.mSetupAESendFileFromPushScan(QUrl::fromLocalFile(jpeg), &sent, nullptr, 0, false, false));
    EXPECT_EQ(sent.toLocalFile(), folder + QStringLiteral("/Push.jpg"));
    EXPECT_NE(contents(sent.toLocalFile()), contents(jpeg)) << "converted, not copied";
    MFPEXIFManager written;
    ASSERT_TRUE(written.getExifInfoForPath(sent.toLocalFile()));
    EXPECT_EQ(written.modelName(), QStringLiteral("Virtual MFP A4"));
    EXPECT_EQ(exif.currentExifData(), nullptr) << "no record stays current";

    setKind("TIFF");
    ASSERT_TRUE(manager.mSetupAESendFileFromPushScan(QUrl::fromLocalFile(tiff), &sent, nullptr, 0, false, false));
    // A name counts as taken whatever the extension of the file that holds it, so the TIFF moves
    // on to number 0001.
    EXPECT_EQ(sent.toLocalFile(), folder + QStringLiteral("/Push_0001.tif")) << "Push.jpg holds the base";
    EXPECT_EQ(contents(sent.toLocalFile()), contents(tiff));
}

TEST_F(PushScanSendFile, ARemovedFolderFallsBackToTheSaveFolderOrItsDatedFolder)
{
    setKind("JPEG");
    // Only the folder on disk goes; the setting still names it, and that is what starts the
    // fallback.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QString name;
    QString savePath;
    manager.mGetAESendFileNameFromPushScan(&name, &savePath);
    EXPECT_EQ(savePath, pictures() + QStringLiteral("/Tessaro"));

    settings.action.makeTodayDir = 1;
    manager.mGetAESendFileNameFromPushScan(&name, &savePath);
    EXPECT_EQ(savePath, today);
    // No file is sent in this test, so the request for a name is itself what creates the dated
    // folder.
    EXPECT_TRUE(QFileInfo(today).isDir());
}

class PushScanPagesHandOver : public PushScanSendFile {
protected:
    void SetUp() override
    {
        PushScanSendFile::SetUp();
        setKind("JPEG");
        // Launches are recorded, not started, so a test can read the program and arguments of
        // each.
        launcher = &RecordingProcessLauncher::install();
        controller = mfpLaunchAPPController::mInitLaunchAPPController();
        // The editor's path here is the program the Edit rows expect to be launched.
        startwick.setCoApplication(3, {true, true, QStringLiteral("Editor"), QStringLiteral("/opt/edit/bin/edit")});
        // The test does not hand its manager to the controller; it registers the manager in this
        // slot, and the slot for the controller is filled below.
        mfpPicViewManage::registered() = &manager;
        gMFPGlobal.coApplLauncher = &startwick;
        mfpLaunchAPPController::registered() = controller.get();
    }
    void TearDown() override
    {
        // The controller goes before the progress sheet it works with is released. The global
        // record still points at startwick until the base TearDown resets it.
        controller.reset();
        mfpProgressSheetDelegate::releaseSheetDelegate();
        PushScanSendFile::TearDown();
    }

    RecordingProcessLauncher* launcher = nullptr;
    Startwick startwick;
    std::unique_ptr<mfpLaunchAPPController> controller;
};

TEST_F(PushScanPagesHandOver, PagesAreCopiedOneATickThenHandedToTheApplicationOrTheirFolderHandedOver)
{
    const QString missing = path(QStringLiteral("pages/gone.jpg"));
    const struct {
        const char* name;
        AppControlType type;
        bool pageGone;
        QString program;
    } cases[] = {
        {"thisApplicationGetsTheFolder", AppControlType::PushScanPages, false, ProcessServices::currentExecutable()},
        {"editorGetsBothCopiesInOneRequest", AppControlType::Edit, false, QStringLiteral("/opt/edit/bin/edit")},
        {"aPageGoneStopsTheJobUnsent", AppControlType::Edit, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder: a Push.jpg left by the case before would shift the new
        // names by one.
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        launcher->launches.clear();
        int ends = 0;
        // In the last case the missing page comes first and a good one follows, so the test also
        // shows that the job does not go on to the next page.
        const QList<QUrl> pages {QUrl::fromLocalFile(c.pageGone ? missing : jpeg), QUrl::fromLocalFile(jpeg)};
        controller->mStartFromPushScan(nullptr, [&ends](mfpLaunchAPPController*) { ++ends; }, pages, c.type);
        // One tick is 500 ms and copies one page, so two pages need 1000 ms.
        clock.advance(500);
        if (c.pageGone) {
            clock.advance(1);
            EXPECT_EQ(ends, 1) << "the job ends at the page that cannot be copied";
            EXPECT_TRUE(launcher->launches.empty());
            EXPECT_TRUE(QDir(folder).isEmpty());
            continue;
        }
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Push.jpg")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Push_0001.jpg"))) << "one page a tick";
        EXPECT_TRUE(launcher->launches.empty());
        clock.advance(500);
        // A step past the last tick gives the job's end time to run before it is counted.
        clock.advance(1);
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(launcher->launches.size(), 1u);
        EXPECT_EQ(launcher->launches[0].program, c.program);
        // For PushScanPages this same program is started with the folder and its own process id.
        // The folder is given as a canonical path, with symbolic links resolved, while the editor
        // gets the plain file paths in copy order.
        const QStringList expected = c.type == AppControlType::PushScanPages
            ? QStringList {QStringLiteral("tsrfolder:") + QDir(folder).canonicalPath(),
                           QStringLiteral("parentPid:%1").arg(ProcessServices::currentPid())}
            : QStringList {folder + QStringLiteral("/Push.jpg"), folder + QStringLiteral("/Push_0001.jpg")};
        EXPECT_EQ(launcher->launches[0].arguments, expected);
    }
}

TEST_F(PushScanPagesHandOver, AnApplicationThatTakesOneFileGetsTheFirstPageOnly)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // Value-initialised, so the fields not set below are zero. With this entry the application
    // gets one file, unlike the registered editor, which gets them all.
    LaunchApplInfo oneFile {};
    oneFile.enable = 1;
    oneFile.alisH = ObjectTable::shared().internString(QStringLiteral("/opt/edit/bin/edit"));
    int ends = 0;
    const QList<QUrl> pages {QUrl::fromLocalFile(jpeg), QUrl::fromLocalFile(jpeg), QUrl::fromLocalFile(jpeg)};
    controller->mStartFromPushScan(nullptr, [&ends](mfpLaunchAPPController*) { ++ends; }, pages, AppControlType::Edit,
                                   {}, oneFile);
    // A single tick is enough although three pages were given, because the job stops after the
    // first copy.
    clock.advance(500);
    clock.advance(1);
    EXPECT_EQ(ends, 1) << "the job ends after the first page";
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("/opt/edit/bin/edit"));
    EXPECT_EQ(launcher->launches[0].arguments, QStringList {folder + QStringLiteral("/Push.jpg")});
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Push_0001.jpg")));
}

TEST_F(PushScanPagesHandOver, SheetCountsTheCopiesAndBreakEndsTheJobUnsentKeepingThem)
{
    const struct {
        const char* name;
        AppControlType type;
        int breakAfter;   // ticks before Break is pressed; 0: never
    } cases[] = {
        {"folderHandOverRunsToTheEnd", AppControlType::PushScanPages, 0},
        {"folderHandOverBrokenAfterOnePage", AppControlType::PushScanPages, 1},
        {"editorBrokenAfterTwoPages", AppControlType::Edit, 2},
    };
    // The same page three times: each copy still takes the next free name, so the files can be
    // told apart by number.
    const QList<QUrl> pages(3, QUrl::fromLocalFile(jpeg));
    const QStringList names {QStringLiteral("Push.jpg"), QStringLiteral("Push_0001.jpg"), QStringLiteral("Push_0002.jpg")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        launcher->launches.clear();
        int ends = 0;
        controller->mStartFromPushScan(nullptr, [&ends](mfpLaunchAPPController*) { ++ends; }, pages, c.type);
        // Fetched after the start, so that the dialog and its values belong to the running job.
        mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
        QDialog* dialog = sheet.mGetDialog();
        auto* breakButton = dialog->findChild<QPushButton*>(QStringLiteral("breakButton"));
        ASSERT_NE(breakButton, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(breakButton->isVisibleTo(dialog)) << "a job over ticks can be broken";
        EXPECT_EQ(sheet.maximumValue(), 2) << "steps 0 to pages - 1";
        EXPECT_EQ(sheet.currentValue(), 0);

        // A case without a break runs three ticks, one for each page; the others stop after as
        // many copies as breakAfter says.
        const int ticks = c.breakAfter == 0 ? 3 : c.breakAfter;
        for (int tick = 1; tick <= ticks; ++tick) {
            clock.advance(500);
            // The third tick copies the last page and lies beyond the maximum of 2, so the sheet
            // is checked only for ticks 1 and 2. After tick 1 the value is 1 and the prompt names
            // Push.jpg.
            if (tick < 3) {
                EXPECT_EQ(sheet.currentValue(), tick);
                EXPECT_TRUE(sheet.subPrompt2().contains(names[tick - 1])) << sheet.subPrompt2().toStdString();
            }
        }
        if (c.breakAfter != 0) {
            breakButton->click();
            // One more full tick after the click, in which a job still running would copy its next
            // page. With breakAfter 2 that would create Push_0002.jpg.
            clock.advance(500);
        }
        clock.advance(1);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(dialog->isVisible()) << "the sheet closes with the job";
        for (int page = 0; page < 3; ++page) {
            // Pages count from 0: with breakAfter 1, page 0 stays and pages 1 and 2 must not
            // exist.
            const bool copied = c.breakAfter == 0 || page < c.breakAfter;
            EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + names[page]), copied)
                << names[page].toStdString() << (copied ? " stays" : " was never made");
        }
        EXPECT_EQ(launcher->launches.size(), c.breakAfter == 0 ? 1u : 0u) << "a broken job sends nothing";
    }
}

} // namespace
