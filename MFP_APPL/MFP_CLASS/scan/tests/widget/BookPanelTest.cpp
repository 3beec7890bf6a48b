// The document scan panel with a real grid and a scripted scanner: pages of
// a manual-duplex job interleaved in the grid and the selected-image list,
// the page-count alert, page ids beyond the records, and the failure
// display on a manual clock.

#include "mfpPicViewControl_BOOK.h"

#include "Clock.h"
#include "ListNeighbours.h"
#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpPicView.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpBookGuidanceView.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include "LocalizedString.h"

#include "Handle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Drives the document scan panel without a device: a test starts a scan, then hands over pages and
// an end code through scanCallback, as the scanner would. Results are read from the shared roster
// behind the grid, the selected-image list and the scripted alerts. Delays run on a manual clock
// that stands still until a test advances it. Clock, neighbours and roster are shared beyond one
// test, so SetUp installs the first two before building the panel, and TearDown destroys the panel
// before withdrawing them. Derived fixtures add tool buttons or surrounding views, running the
// base SetUp first and the base TearDown last.
class BookPanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        // Moved before the panel exists, so the panel never sees this jump as elapsed time.
        clock.advance(60'000);
        alerts = &ScriptedAlerts::install();
        PicViewNeighbours::setCurrent(&neighbours);
        panel = std::make_unique<mfpPicViewControl_BOOK>(&grid);
        mfpPicViewControl_BOOK::Questions questions;
        questions.freeBytes = [](const QString&) { return qint64(10'000'000'000); };
        // Only counts the start and reports 0; no page follows by itself, so each test must
        // deliver pages and an end code through scanCallback.
        questions.startScanner = [this](bool) {
            ++scansStarted;
            return 0;
        };
        // Reads the member when the panel asks, not when the question is installed, so a test can
        // still change the answer after SetUp.
        questions.backSides = [this](std::int64_t, std::int64_t, const QString&) { return backSidesAnswer; };
        questions.continueScanning = [] { return false; };
        panel->setQuestions(questions);
        // Mode and sheet type come last because setSheetType writes into the preferences of the
        // finished panel. Tests that need a plain one-pass job switch to type 0 themselves.
        panel->mModeStart(1);
        setSheetType(6);
    }

    void TearDown() override
    {
        // The panel holds a pointer to the grid and was built on the installed clock and
        // neighbours, so it goes while all of them still exist. The roster is static; pages left
        // in it would show up in the next test's grid.
        panel.reset();
        mfpPicViewControlScan::mReleaseRoster();
        // The failure panel is a dialog: it must go before the application does.
        mfpMessageDlgDelegate::releaseMessageDlg();
        PicViewNeighbours::setCurrent(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }

    // Writes straight into the panel's live preferences. The sheet type is also the index into
    // typeInfo, so it must be one the array holds. Type 6 makes the panel ask for back sides after
    // the first pass, while type 0 ends with that pass.
    void setSheetType(std::int64_t sheetType)
    {
        ScanPref& pref = *panel->mGetScanPrefPtr();
        pref.sheetType = sheetType;
        pref.typeInfo[sheetType].nowADFAuto = 0;
    }

    // Writes a real picture file, since the panel is given a file URL and not pixels. The name
    // becomes the file's base name, which gridNames reads back; using a name twice in one test
    // overwrites the earlier file.
    QUrl page(const QString& name)
    {
        const QString folder = QDir::homePath() + QStringLiteral("/pages");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    // One scan: the pages in arrival order, then `end` (4 finished).
    void scan(const QStringList& names, int end = 4, const QString& sender = QString())
    {
        // An empty sender means a scan the user starts. For the back sides the panel has already
        // restarted the scan itself, so pressing start here would begin another job.
        if (sender.isEmpty())
            panel->mAct_ScanStart();
        for (int i = 0; i < names.size(); ++i) {
            const QUrl url = page(names.at(i));
            // Page ids count from 0 in each pass, so a back side arrives with the same id as some
            // front side. The pointer is good only during the call, because url ends with the loop
            // pass.
            panel->scanCallback(i, 3, const_cast<QUrl*>(&url));
        }
        // The end of a scan has no page, hence id -1. Code 4 needs no data, and 6 takes a pointer
        // to an int detail, as the error tests show.
        panel->scanCallback(-1, end, nullptr);
    }

    // Lists the pages in roster order, which is the order the tests compare. Before any roster
    // exists the list is empty, so a missing roster and an empty one look alike here.
    QStringList gridNames()
    {
        QStringList out;
        Rosterkeep* shared = mfpPicViewControlScan::sharedRoster();
        if (!shared)
            return out;
        for (qint64 i = 0; i < shared->numOfItems(); ++i)
            out << QFileInfo(shared->path(i, true)).completeBaseName();
        return out;
    }

    // Declared first and so destroyed last among these members, which keeps it alive for whatever
    // still refers to it.
    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    // Must stay above grid: members are destroyed in reverse order, so the grid leaves its parent
    // first. The other way round, the parent would delete a child that was never allocated on the
    // heap.
    QWidget parentView;
    mfpPicView grid {&parentView};
    mfpPicView listView;
    ListNeighbours neighbours {&listView};
    // Held by pointer so that TearDown can destroy it ahead of the roster and the other members.
    std::unique_ptr<mfpPicViewControl_BOOK> panel;
    int scansStarted = 0;
    int backSidesAnswer = 1;
};

// Auto scan chooses size and resolution per original: the panel says so in
// words, never with the text's key.
TEST_F(BookPanel, AutoScanShowsAutomaticForSizeAndResolution)
{
    ASSERT_TRUE(panel->mModeStart(3));
    EXPECT_EQ(panel->sizeText(), QStringLiteral("Automatic"));
    EXPECT_EQ(panel->resolutionText(), QStringLiteral("Automatic"));
}

TEST_F(BookPanel, BackSidesOfAManualDuplexJobFollowTheirFrontSides)
{
    // The back sides come in reverse, as from a stack turned over. With three front sides, B3 (id
    // 0) goes behind F3 to index 5, B2 to index 3 and B1 to index 1.
    scan({"F1", "F2", "F3"});
    EXPECT_EQ(panel->manualDuplexState(), mfpPicViewControl_BOOK::kBackSides);
    clock.advance(500); // the back-side offer restarts the scan
    // One start came from scan() and the second from the panel, so the next call passes a sender
    // and only delivers pages.
    ASSERT_EQ(scansStarted, 2);
    scan({"B3", "B2", "B1"}, 4, mfpPicViewControl_BOOK::kSenderBackSides);

    const QStringList expected {"F1", "B1", "F2", "B2", "F3", "B3"};
    EXPECT_EQ(gridNames(), expected);
    EXPECT_EQ(neighbours.names(), expected);
    EXPECT_EQ(panel->manualDuplexState(), mfpPicViewControl_BOOK::kNoDuplexJob);
    EXPECT_EQ(panel->scanStatus(), 2);
}

TEST_F(BookPanel, BackSidesBeyondTheFrontSidesAreAppended)
{
    // Three front sides meet four back sides. The first three pair up in reverse, and B4, with no
    // front side left, goes to the end.
    scan({"F1", "F2", "F3"});
    clock.advance(500);
    // Scripted ahead of the pages because the alert is raised while scan() delivers them.
    alerts->expect(QStringLiteral("IDS_ERROR17_MSG_1"), 0); // keep the pages
    scan({"B3", "B2", "B1", "B4"}, 4, mfpPicViewControl_BOOK::kSenderBackSides);

    const QStringList expected {"F1", "B1", "F2", "B2", "F3", "B3", "B4"};
    EXPECT_EQ(gridNames(), expected);
    EXPECT_EQ(neighbours.names(), expected);
}

TEST_F(BookPanel, DecliningThePageCountAlertCutsTheGridBackToTheEarlierPages)
{
    // The five earlier pages belong to a finished one-pass job. The duplex job then adds three
    // front and two back sides, and answer 1 drops all five of its pages, front sides included,
    // while the earlier ones stay.
    setSheetType(0);
    scan({"E1", "E2", "E3", "E4", "E5"});
    ASSERT_EQ(gridNames().size(), 5);

    setSheetType(6);
    scan({"F1", "F2", "F3"});
    clock.advance(500);
    alerts->expect(QStringLiteral("IDS_ERROR17_MSG_1"), 1);
    scan({"B3", "B2"}, 4, mfpPicViewControl_BOOK::kSenderBackSides);

    EXPECT_EQ(gridNames(), (QStringList {"E1", "E2", "E3", "E4", "E5"}));
    EXPECT_EQ(neighbours.names(), (QStringList {"E1", "E2", "E3", "E4", "E5"}))
        << "the job's pages leave the selected-image list";
}

TEST_F(BookPanel, PageIdsBeyondTheRecordsAreDropped)
{
    // The page id decides, not the number of pages so far: P1000 is only the second page to arrive
    // and is still dropped, while P0 stays and the scan ends normally.
    setSheetType(0);
    panel->mAct_ScanStart();
    const QUrl first = page(QStringLiteral("P0"));
    const QUrl late = page(QStringLiteral("P1000"));
    panel->scanCallback(0, 3, const_cast<QUrl*>(&first));
    panel->scanCallback(1000, 3, const_cast<QUrl*>(&late));
    panel->scanCallback(-1, 4, nullptr);
    EXPECT_EQ(gridNames(), (QStringList {"P0"}));
}

TEST_F(BookPanel, AnErrorWithNothingScannedShowsItsMessageForThreeSeconds)
{
    setSheetType(0);
    panel->mAct_ScanStart();
    int detail = 8;
    panel->scanCallback(-1, 6, &detail);
    EXPECT_EQ(panel->scanningViewText(), QStringLiteral("IDS_ERROR2_MSG_3"));
    EXPECT_FALSE(panel->gridShown());

    // The display counts in sixtieths of a second. 179 * 1000 / 60 gives 2983 ms, just short of
    // 180 ticks, so the message must still stand. The later step adds 16 + 1 = 17 ms and brings
    // the total to exactly 3000 ms.
    clock.advance(179 * 1000 / 60);
    panel->mIdle();
    EXPECT_EQ(panel->scanningViewText(), QStringLiteral("IDS_ERROR2_MSG_3"));
    EXPECT_NE(panel->failureTicks(), 0);

    clock.advance(1000 / 60 + 1);
    panel->mIdle();
    EXPECT_EQ(panel->failureTicks(), 0);
    EXPECT_TRUE(panel->scanningViewText().isEmpty()) << "back to the empty layout";
    EXPECT_EQ(panel->scanStatus(), 0);
}

TEST_F(BookPanel, ACancelWithNothingScannedReturnsAtTheNextIdleTick)
{
    // A cancel needs no message, so its count starts at 1 and one idle call ends it even though
    // the clock has not moved.
    setSheetType(0);
    panel->mAct_ScanStart();
    panel->scanCallback(-1, 5, nullptr);
    EXPECT_EQ(panel->failureTicks(), 1);
    panel->mIdle();
    EXPECT_EQ(panel->failureTicks(), 0);
    EXPECT_EQ(panel->scanStatus(), 0);
}

TEST_F(BookPanel, ARetriedErrorKeepsItsDetail)
{
    setSheetType(0);
    panel->mAct_ScanStart();
    // A page still with the worker holds the error back.
    BookCorrectionWorker::Page waiting;
    // No such file is ever written, so the worker cannot correct the page and has to give it up.
    waiting.url = QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/missing.jpg"));
    // Queued directly, past scanCallback, so the page is certainly pending when the error arrives
    // and the panel has received no page of its own.
    panel->correctionWorker().enqueue(waiting);
    int detail = 16;
    // Detail 16 must survive until the retry, because the message key checked at the end depends
    // on it.
    panel->scanCallback(-1, 6, &detail);
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_5"));
    // The worker thread ends the held-back page in its own time; the bound
    // is only against a hang.
    QElapsedTimer bound;
    bound.start();
    // Both steps are needed: advancing the manual clock lets the panel's retry come due, and
    // processing events delivers what the worker thread has posted. The bound runs on real time,
    // since the manual clock says nothing about how long the thread takes.
    while (alerts->shown.empty() && bound.elapsed() < 20'000) {
        clock.advance(500);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown.front().messageKey, QStringLiteral("IDS_ERROR12_MSG_5"));
}

TEST_F(BookPanel, AnOversizedDriverWindowPageDropsOnlyItself)
{
    setSheetType(0);
    // No scan of the panel's own runs: these pages come from the driver's window.
    const QUrl first = page(QStringLiteral("D1"));
    const QString widePath = QDir::homePath() + QStringLiteral("/pages/D2.png");
    // Oversized in width alone; at two rows high the picture stays small in memory and on disk.
    QImage wide(10'001, 2, QImage::Format_Grayscale8);
    wide.fill(0);
    ASSERT_TRUE(wide.save(widePath));
    const QUrl second = QUrl::fromLocalFile(widePath);
    const QUrl third = page(QStringLiteral("D3"));
    panel->scanCallback(0, 3, const_cast<QUrl*>(&first));
    panel->scanCallback(1, 3, const_cast<QUrl*>(&second));
    panel->scanCallback(2, 3, const_cast<QUrl*>(&third));
    EXPECT_TRUE(gridNames().isEmpty()) << "driver-window pages wait for the end of the scan";

    // The pages are held until the end code, so the size alert comes from the next call. Only D2
    // is dropped, and the text must name its real width, 10001.
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_109"));
    panel->scanCallback(-1, 4, nullptr);
    EXPECT_EQ(gridNames(), (QStringList {"D1", "D3"}));
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown.front().messageText.contains(QStringLiteral("10001")));
}

// The free bytes the panel is told about, and whether it must ask before starting.
struct SpaceCase {
    const char* name;
    qint64 free;
    bool asks;
};

class FreeSpace : public BookPanel, public testing::WithParamInterface<SpaceCase> { };

// Installs a fresh set of questions that replaces the fixture's whole set, leaving the back-side
// and continue questions unset; the one-pass sheet type chosen here does without them.
TEST_P(FreeSpace, IsMeasuredOnThePageFolderVolume)
{
    QString measured;
    mfpPicViewControl_BOOK::Questions questions;
    questions.freeBytes = [&](const QString& path) {
        measured = path;
        return GetParam().free;
    };
    questions.startScanner = [this](bool) {
        ++scansStarted;
        return 0;
    };
    panel->setQuestions(questions);
    setSheetType(0);
    // The folder is not created here, so the check below accepts any path under the home directory
    // and not just this one.
    gMFPGlobal.scanTempDir.pathNSStr = QDir::homePath() + QStringLiteral("/work");
    if (GetParam().asks)
        alerts->expect(QStringLiteral("IDS_TESRX_MSG_133"), 1);
    // Answer 1 to the space alert gives up the scan, so the scanner is not started. With enough
    // space no alert is scripted and one start is counted.
    panel->mAct_ScanStart();
    EXPECT_EQ(scansStarted, GetParam().asks ? 0 : 1);
    EXPECT_TRUE(measured.startsWith(QDir::homePath())) << measured.toStdString();
    // The setting is global and would otherwise point later tests into a home directory that
    // belongs to this one.
    gMFPGlobal.scanTempDir.pathNSStr.clear();
}

// The limit is 850 * 1024 * 1024 = 891,289,600 bytes. Exactly that much is enough, and one byte
// less makes the panel ask.
INSTANTIATE_TEST_SUITE_P(Boundary, FreeSpace,
    testing::Values(SpaceCase {"Enough", 891'289'600, false}, SpaceCase {"OneByteShort", 891'289'599, true}),
    [](const auto& info) { return std::string(info.param.name); });


// A finished platen scan of three pages, in the grid and the selected-image list.
class BookPanelTools : public BookPanel {
protected:
    void SetUp() override
    {
        BookPanel::SetUp();
        // Kept for TearDown, because the media mode is global and outlives the fixture.
        savedMode = gMFPGlobal.mediaMode;
        gMFPGlobal.mediaMode = MediaMode::Document;
        panel->mModeStart(0);
        setSheetType(0);
        scan({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")});
        ASSERT_EQ(gridNames(), QStringList({"P1", "P2", "P3"}));
        // The vanished-file check walks the laid-out rows.
        parentView.resize(400, 300);
        grid.resize(400, 300);
        grid.mSizeSliderAct(2, false);
        panel->setToolButtons(tools());
    }

    void TearDown() override
    {
        PicViewNeighbours::setCurrent(nullptr);
        // listView is declared before neighbours and so outlives it; detaching the roster keeps
        // the view from reaching into a list that is already gone.
        listView.mSetRoster(nullptr);
        gMFPGlobal.mediaMode = savedMode;
        BookPanel::TearDown();
    }

    mfpPicViewControl_BOOK::ToolButtons tools()
    {
        mfpPicViewControl_BOOK::ToolButtons buttons;
        buttons.colorCorrect = &colorCorrect;
        buttons.trimming = &trimming;
        return buttons;
    }

    // Runs the edit while the handle is locked, so the reference must not be kept after the call.
    // The index is not checked, and a roster must exist.
    template <typename Change>
    void change(qint64 index, Change&& edit)
    {
        const HandleLock<PicData> lock(*mfpPicViewControlScan::sharedRoster()->getPicDataH());
        edit(lock[std::size_t(index)]);
    }

    // Returns a copy taken at the time of the call, so a test calls it again after an action to
    // see what changed.
    PicData record(qint64 index)
    {
        PicData copy;
        change(index, [&](PicData& r) { copy = r; });
        return copy;
    }

    // Chooses page `index` in the grid and highlights it in the list.
    void select(qint64 index)
    {
        // The bound is the three pages SetUp scans. Index -1 matches none of them and so clears
        // the selection.
        for (qint64 i = 0; i < 3; ++i)
            change(i, [&](PicData& r) { r.selected = i == index; });
        // The list keeps records of its own, so the highlight has to be set there as well as in
        // the grid.
        const HandleLock<PicData> lock(*neighbours.list.getPicDataH());
        for (std::size_t i = 0; i < lock.size(); ++i)
            lock[i].selected = qint64(i) == index;
    }

    MediaMode savedMode = MediaMode::Document;
    mfpStaticTextButton colorCorrect;
    mfpStaticTextButton trimming;
};

// The member pointer lets one test body run each edit. trims marks the case that also works
// through a toggle button, whose state is checked afterwards.
struct EditCase {
    const char* name;
    void (mfpPicViewControl_BOOK::*edit)();
    bool trims;
};

class VanishedFile : public BookPanelTools, public testing::WithParamInterface<EditCase> { };

TEST_P(VanishedFile, StopsTheEditWithAnAlert)
{
    select(1);
    trimming.mSetToggleMode(true, {});
    // A click pushes the toggle before its action runs, so the trimming case starts with the
    // button down.
    trimming.mSetButtonTogglePushed(GetParam().trims);
    ASSERT_TRUE(QFile::remove(record(1).url.toLocalFile()));
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    (panel.get()->*GetParam().edit)();
    ASSERT_EQ(alerts->shown.size(), 1u);
    // The record is marked gone and the edit is not applied: rotation and flip keep their zero
    // values.
    EXPECT_EQ(record(1).status, PicData::kStatusGone);
    EXPECT_EQ(record(1).rotateKind, 0);
    EXPECT_EQ(record(1).flipHorizontal, 0);
    if (GetParam().trims) {
        // A button left down would show a trimming mode that never began, so it must be released
        // as well as disabled.
        EXPECT_FALSE(trimming.mGetButtonTogglePushed());
        EXPECT_FALSE(trimming.isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, VanishedFile,
    testing::Values(EditCase {"Trimming", &mfpPicViewControl_BOOK::mAct_Trimming, true},
        EditCase {"RotateClockwise", &mfpPicViewControl_BOOK::mAct_Rotate_90Plus, false},
        EditCase {"RotateAnticlockwise", &mfpPicViewControl_BOOK::mAct_Rotate_90Minus, false},
        EditCase {"Flip", &mfpPicViewControl_BOOK::mAct_HoriInvert, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookPanelTools, EditsOnPresentFilesRaiseNoAlert)
{
    // Both edits act on the selected page and add up in its record; page 0 shows that its
    // neighbours are left alone.
    select(1);
    panel->mAct_HoriInvert();
    panel->mAct_Rotate_90Plus();
    EXPECT_EQ(record(1).rotateKind, 1);
    EXPECT_NE(record(1).flipHorizontal, 0);
    EXPECT_EQ(record(0).rotateKind, 0);
}

TEST_F(BookPanelTools, ReleasedColourCorrectionReloadsThePictureFromItsFile)
{
    select(2);
    // The action reads the button's state, and a button that is up means the correction was just
    // switched off.
    colorCorrect.mSetButtonTogglePushed(false);
    // Fakes a loaded picture, so that the reset to not-requested and the dropped thumbnail can be
    // told from a record that was never loaded.
    change(2, [](PicData& r) {
        r.loadState = PicData::kLoaded;
        r.thumbnail = QImage(4, 4, QImage::Format_RGB32);
    });
    panel->mAct_ColorCorrect(true);
    EXPECT_EQ(record(2).loadState, PicData::kNotRequested);
    EXPECT_TRUE(record(2).thumbnail.isNull());
    EXPECT_EQ(record(2).url, QUrl::fromLocalFile(record(2).path));
    EXPECT_EQ(neighbours.listedRecord(record(2).path).loadState, PicData::kNotRequested)
        << "the selected-image list's copy follows";
}

TEST_F(BookPanelTools, ReleasedColourCorrectionLeavesAVanishedFileAlone)
{
    select(2);
    change(2, [](PicData& r) { r.loadState = PicData::kLoaded; });
    // Taken before the action, because the list's copy has to be compared with its own earlier
    // state and not with the grid's record.
    const PicData listedBefore = neighbours.listedRecord(record(2).path);
    ASSERT_TRUE(QFile::remove(record(2).path));
    panel->mAct_ColorCorrect(true);
    EXPECT_EQ(record(2).loadState, PicData::kLoaded);
    EXPECT_EQ(neighbours.listedRecord(record(2).path).loadState, listedBefore.loadState);
}

TEST_F(BookPanelTools, ColourCorrectionWithoutAPictureBeeps)
{
    select(-1);
    panel->mAct_ColorCorrect(true);
    EXPECT_EQ(alerts->beeps, 1);
}

struct JpegCase {
    const char* name;
    bool bilevelChecked;
    bool jpegOK;
};

class JpegQuery : public BookPanelTools, public testing::WithParamInterface<JpegCase> { };

TEST_P(JpegQuery, RefusesJpegOnlyForACheckedOneBitPage)
{
    // Replaces the second page's file after it was scanned as a 32-bit picture, so the right
    // answer can only come from the file as it is now.
    QImage bilevel(40, 30, QImage::Format_Mono);
    bilevel.fill(1);
    ASSERT_TRUE(bilevel.save(record(1).path, "PNG"));
    // Pages 0 and 2 are checked in both cases. Page 1 follows the parameter: unchecked, it must
    // not count, and JPEG stays allowed.
    for (qint64 i = 0; i < 3; ++i)
        change(i, [&](PicData& r) { r.checked = i != 1 || GetParam().bilevelChecked; });
    EXPECT_EQ(panel->mSavePC_JpegOK(), GetParam().jpegOK);
}

INSTANTIATE_TEST_SUITE_P(Pages, JpegQuery,
    testing::Values(JpegCase {"CheckedOneBitPage", true, false}, JpegCase {"UncheckedOneBitPage", false, true}),
    [](const auto& info) { return std::string(info.param.name); });


// The panel with its views around the grid, as the browser builds them.
class BookPanelViews : public BookPanel {
protected:
    void SetUp() override
    {
        // The base SetUp has already started mode 1 while the panel had no views, so tests that
        // look at the layout start a mode again.
        BookPanel::SetUp();
        slider.setRange(0, 4);
        views.platenGuidance = &platenGuidance;
        views.feederGuidance = &feederGuidance;
        views.scanningView = &scanningView;
        views.gridView = &gridView;
        views.slider = &slider;
        views.zoomIn = &zoomIn;
        views.zoomOut = &zoomOut;
        views.sortPopUp = &sortPopUp;
        views.toolBarMask = &toolBarMask;
        // The view the guidance and the mask share, with the tool row above
        // the guidance.
        for (QWidget* child : {static_cast<QWidget*>(&platenGuidance), static_cast<QWidget*>(&feederGuidance),
                 &toolBarMask})
            child->setParent(&panelView);
        platenGuidance.setGeometry(0, 30, 300, 200);
        feederGuidance.setGeometry(0, 30, 300, 200);
        panel->setViews(views);
        mfpPicViewControl_BOOK::ToolButtons buttons;
        buttons.allSelect = &allSelect;
        buttons.rotatePlus = &rotate;
        panel->setToolButtons(buttons);
        // Takes the place of the base fixture's neighbours object, so that title and task area
        // calls can be observed.
        PicViewNeighbours::setCurrent(&openDriver);
    }

    void TearDown() override
    {
        // Withdrawn while openDriver still exists. The base TearDown then destroys the panel,
        // whose views and buttons are members here and still alive.
        PicViewNeighbours::setCurrent(nullptr);
        BookPanel::TearDown();
    }

    // The list, plus the use-driver check box and the title guide.
    class Browser final : public PicViewNeighbours {
    public:
        explicit Browser(ListNeighbours& list) : list(list) { }
        bool isOpenDriver() override { return driver; }
        void setTitleGuide(const QString& text) override { title = text; }
        // Keeps every call in order, so a test can check how often the panel reported as well as
        // what it said last.
        void setEnableTaskArea(bool enable, bool automation) override { taskArea.emplace_back(enable, automation); }
        ListNeighbours& list;
        bool driver = false;
        QString title;
        std::vector<std::pair<bool, bool>> taskArea;
    };

    // Which of the four views shows: "platen", "feeder", "scanning", "grid".
    QStringList shown() const
    {
        // Asks isHidden() because the guidance views sit in a window that is mostly never shown,
        // where isVisible() would be false whatever the panel does.
        QStringList out;
        if (!platenGuidance.isHidden())
            out << QStringLiteral("platen");
        if (!feederGuidance.isHidden())
            out << QStringLiteral("feeder");
        if (!scanningView.isHidden())
            out << QStringLiteral("scanning");
        if (!gridView.isHidden())
            out << QStringLiteral("grid");
        return out;
    }

    // Parent of the guidance views and the mask; it stays above them so that they are destroyed
    // first.
    QWidget panelView;
    mfpBookGuidanceView platenGuidance;
    mfpBookGuidanceView feederGuidance;
    QLabel scanningView;
    QWidget gridView;
    QSlider slider;
    mfpStaticTextButton zoomIn;
    mfpStaticTextButton zoomOut;
    mfpPopUpButton sortPopUp;
    QWidget toolBarMask;
    mfpStaticTextButton allSelect;
    mfpStaticTextButton rotate;
    mfpPicViewControl_BOOK::Views views;
    Browser openDriver {neighbours};
};

TEST_F(BookPanelViews, TheLayoutFollowsTheScan)
{
    panel->mModeStart(1);
    EXPECT_EQ(shown(), QStringList {"feeder"});
    EXPECT_EQ(feederGuidance.messageText(0), LocalizedString(QStringLiteral("IDS_ADF1_MSG_13")));
    EXPECT_EQ(openDriver.title, LocalizedString(QStringLiteral("IDS_ADF1_MSG_2")));
    EXPECT_EQ(sortPopUp.count(), 3);
    EXPECT_EQ(sortPopUp.tagOfSelectedItem(), 0);

    EXPECT_FALSE(allSelect.isEnabled()) << "an empty panel has nothing to check";
    EXPECT_FALSE(rotate.isEnabled());

    setSheetType(0);
    panel->mAct_ScanStart();
    EXPECT_EQ(shown(), QStringList {"scanning"});
    EXPECT_EQ(scanningView.text(), LocalizedString(QStringLiteral("IDS_ERROR2_MSG_2")));

    const QUrl first = page(QStringLiteral("F1"));
    // The first page alone switches to the grid, with the scan still running; the slider waits for
    // the end code.
    panel->scanCallback(0, 3, const_cast<QUrl*>(&first));
    EXPECT_EQ(shown(), QStringList {"grid"});
    EXPECT_FALSE(slider.isEnabled()) << "no slider while the scan runs";

    panel->scanCallback(-1, 4, nullptr);
    EXPECT_EQ(shown(), QStringList {"grid"});
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_TRUE(sortPopUp.isEnabled());
    EXPECT_EQ(openDriver.title, LocalizedString(QStringLiteral("IDS_SCAN1_MSG_15")));
    EXPECT_TRUE(rotate.isEnabled()) << "the one page is selected";
}

// The save tasks under the scan settings: withdrawn while the panel is
// empty, shown dimmed while a scan runs, usable once the grid holds pages,
// and usable again when the panel shows anew after the file side dimmed them.
TEST_F(BookPanelViews, TheSaveTasksAreUsableWhileTheGridHoldsPages)
{
    using Call = std::pair<bool, bool>;
    const Call withdrawn {false, true};
    const Call dimmed {true, false};
    const Call usable {true, true};
    panel->mShowInit(0);
    ASSERT_FALSE(openDriver.taskArea.empty());
    EXPECT_EQ(openDriver.taskArea.back(), withdrawn) << "an empty panel offers no tasks";

    setSheetType(0);
    openDriver.taskArea.clear();
    panel->mAct_ScanStart();
    // Compares the whole list, so a second call, or a brief usable state before the dimmed one,
    // would fail too.
    EXPECT_EQ(openDriver.taskArea, std::vector<Call> {dimmed}) << "nothing to save while the scan runs";
    const QUrl first = page(QStringLiteral("F1"));
    panel->scanCallback(0, 3, const_cast<QUrl*>(&first));
    panel->scanCallback(-1, 4, nullptr);
    ASSERT_FALSE(openDriver.taskArea.empty());
    EXPECT_EQ(openDriver.taskArea.back(), usable) << "the scanned page can be saved";

    openDriver.taskArea.clear();
    panel->mShowInit(0);
    EXPECT_EQ(openDriver.taskArea, std::vector<Call> {usable}) << "back from the file side";
}

// The tools of an empty panel sit under the mask and offer no tips; the
// first page takes the mask away and the tips come.
TEST_F(BookPanelViews, TheToolBarMaskAndTheTipsFollowTheGuidance)
{
    panel->mModeStart(1);
    ASSERT_EQ(shown(), QStringList {"feeder"});
    EXPECT_FALSE(toolBarMask.isHidden());
    // The mask's top is the guidance's top less its height: 30 - 200 = -170. After the move below
    // it is 40 - 180 = -140.
    EXPECT_EQ(toolBarMask.geometry(), QRect(0, -170, 300, 200)) << "the guidance's size, right above it";
    panelView.show(); // a hidden view gets its resize only when shown
    feederGuidance.setGeometry(0, 40, 360, 180);
    EXPECT_EQ(toolBarMask.geometry(), QRect(0, -140, 360, 180)) << "it follows the guidance";
    for (QWidget* tool : {static_cast<QWidget*>(&allSelect), static_cast<QWidget*>(&rotate),
             static_cast<QWidget*>(&slider), static_cast<QWidget*>(&zoomIn), static_cast<QWidget*>(&sortPopUp)})
        EXPECT_TRUE(tool->toolTip().isEmpty()) << tool->metaObject()->className();

    setSheetType(0);
    panel->mAct_ScanStart();
    EXPECT_TRUE(toolBarMask.isHidden()) << "the scanning view has no mask";
    const QUrl first = page(QStringLiteral("F1"));
    panel->scanCallback(0, 3, const_cast<QUrl*>(&first));
    panel->scanCallback(-1, 4, nullptr);
    EXPECT_TRUE(toolBarMask.isHidden());
    EXPECT_EQ(allSelect.toolTip(), LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_5")));
    EXPECT_EQ(rotate.toolTip(), LocalizedString(QStringLiteral("IDS_SCAN2_MSG_2")));
    EXPECT_EQ(slider.toolTip(), LocalizedString(QStringLiteral("IDS_SCAN2_MSG_19")));
    EXPECT_EQ(zoomIn.toolTip(), LocalizedString(QStringLiteral("IDS_SCAN2_MSG_20")));
    EXPECT_EQ(sortPopUp.toolTip(), LocalizedString(QStringLiteral("IDS_CARD2_MSG_1")));

    // Answer 0 confirms the clearing. The panel is still in mode 1, so the feeder guidance comes
    // back.
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    panel->mAct_ClearContent();
    EXPECT_EQ(shown(), QStringList {"feeder"});
    EXPECT_FALSE(toolBarMask.isHidden());
    EXPECT_TRUE(allSelect.toolTip().isEmpty());
}

TEST_F(BookPanelViews, EveryModesGuidanceShowsItsPicture)
{
    for (const std::int32_t mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        panel->mModeStart(mode);
        // Modes 1 and 3 share the feeder view and differ only in what it shows, so mode 0 alone
        // looks at the platen view.
        const mfpBookGuidanceView& view = mode == 0 ? platenGuidance : feederGuidance;
        ASSERT_FALSE(view.isHidden());
        EXPECT_TRUE(view.pictureShown()) << view.imageName().toStdString();
    }
}

TEST_F(BookPanelViews, AFailureShowsItsMessageThenTheGuidance)
{
    panel->mModeStart(0);
    EXPECT_EQ(shown(), QStringList {"platen"});
    setSheetType(0);
    panel->mAct_ScanStart();
    int detail = 8;
    panel->scanCallback(-1, 6, &detail);
    EXPECT_EQ(shown(), QStringList {"scanning"});
    EXPECT_EQ(scanningView.text(), LocalizedString(QStringLiteral("IDS_ERROR2_MSG_3")));
    // The extra 20 ms is more than one sixtieth of a second, so the three-second display is
    // certainly over.
    clock.advance(3000 + 20);
    panel->mIdle();
    EXPECT_EQ(shown(), QStringList {"platen"});
}

TEST_F(BookPanelViews, TheDriverBoxTakesTheThirdLineAwayOnceAndBringsItBack)
{
    panel->mModeStart(1);
    openDriver.driver = true;
    // Called twice with the box unchanged: the second call must not take away another line or
    // replace the text again.
    panel->mAct_ChangeScanMode();
    panel->mAct_ChangeScanMode();
    EXPECT_FALSE(feederGuidance.thirdLineShown());
    EXPECT_EQ(feederGuidance.messageText(1), LocalizedString(QStringLiteral("IDS_SUB_MSG_7")));
    openDriver.driver = false;
    panel->mAct_ChangeScanMode();
    EXPECT_TRUE(feederGuidance.thirdLineShown());
    EXPECT_EQ(feederGuidance.messageText(1), LocalizedString(QStringLiteral("IDS_ADF1_MSG_14")));
}

TEST_F(BookPanelViews, ZoomButtonsStepTheSliderAndStopAtItsEnds)
{
    panel->mModeStart(0);
    setSheetType(0);
    // The zoom controls work only while the grid holds pages, so one page is scanned first.
    scan({QStringLiteral("P1")});
    slider.setValue(3);
    ASSERT_TRUE(zoomIn.isEnabled());
    panel->mAct_ZoomIn();
    EXPECT_EQ(slider.value(), 4);
    EXPECT_FALSE(zoomIn.isEnabled());
    EXPECT_TRUE(zoomOut.isEnabled());
    panel->mAct_ZoomIn();
    EXPECT_EQ(slider.value(), 4);
    // One step more than the four from 4 down to 0, so the last call meets the lower end and must
    // change nothing.
    for (int i = 0; i < 5; ++i)
        panel->mAct_ZoomOut();
    EXPECT_EQ(slider.value(), 0);
    EXPECT_FALSE(zoomOut.isEnabled());
    EXPECT_TRUE(zoomIn.isEnabled());
    EXPECT_EQ(gMFPGlobal.thumbnailSizeLevel, 0) << "the grid follows the slider";
}

} // namespace
