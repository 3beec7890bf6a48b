// The film scan panel beside the document panel, with a scripted scanner
// and a manual clock: frames filed as photographs and shown by both panels,
// the failure display and its return to the guidance, the free-space
// question at its limit, frame ids beyond the page records, and the category
// tool bar over the grid sorted by category.

#include "mfpPicViewControl_FILM.h"
#include "TestPaths.h"

#include "../FilingRecorder.h"

#include "CPlatenry.h"
#include "Clock.h"
#include "ListNeighbours.h"
#include "LocalizedString.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexToolBar.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "ModelDescription.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "ScanSettings_p.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpBookGuidanceView.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpScanDlog_FILMDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Runs film scans without a device: mAct_ScanStart begins one, the static mfpFILMScanCallback is
// called for each frame, and a last call with page id -1 ends it. The fixture supplies the clock,
// the alerts, the index manager, the free-space answer and the scanner start, so the tests decide
// what the panel is told and when time passes. A document panel stands beside the film panel
// because both show one shared roster. Much of the state is global, so SetUp installs it before
// building the panels and TearDown takes it back after destroying them.
class FilmListNeighbours final : public PicViewNeighbours, public WiredImageList {
public:
    explicit FilmListNeighbours(mfpPicView* view) : WiredImageList(view) { }
    void setEnableTaskArea(bool enable, bool automation) override { taskArea.emplace_back(enable, automation); }
    void hideImageListArea(std::int32_t viewMode) override { hiddenLists.push_back(viewMode); }
    bool isOpenDriver() override { return openDriver; }
    // Kept in call order as (enable, automation) pairs, because a test compares the whole sequence
    // and not just the last state.
    std::vector<std::pair<bool, bool>> taskArea;
    std::vector<std::int32_t> hiddenLists;
    bool openDriver = false;
};

class FilmPanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        clock.advance(60'000);
        alerts = &ScriptedAlerts::install();
        auto recorder = std::make_unique<FilingRecorder>();
        // The recorder is handed over to the index manager below, but it writes into the fixture's
        // vector, so the tests can read the filings without reaching the recorder again.
        recorder->filings = &filings;
        MFPIndexManager::setSharedForTest(std::move(recorder));
        PicViewNeighbours::setCurrent(&neighbours);
        gMFPGlobal.mediaMode = MediaMode::Film;
        book = std::make_unique<mfpPicViewControl_BOOK>(&bookGrid);
        book->setQuestions(questions());
        film = std::make_unique<mfpPicViewControl_FILM>(&filmGrid);
        film->setQuestions(questions());
        film->setFilmAdapterUnitQuestion([] { return false; });
        // Comes after the questions are set, so that whatever the panel asks on entering its mode
        // is answered by the fixture.
        film->mModeStart();
    }

    void TearDown() override
    {
        // The panels go first, while the grids, the neighbours and the shared managers they were
        // built with still exist. The shared roster is released further down, once neither panel
        // that shows it is left.
        film.reset();
        book.reset();
        mfpScanDlog_FILMDelegate::releaseShared();
        MFPPCInfoManager::setSharedForTest(nullptr);
        gMFPGlobal.modelDescription = nullptr;
        mfpPicViewControlScan::mReleaseRoster();
        // The failure panel is a dialog: it must go before the application does.
        mfpMessageDlgDelegate::releaseMessageDlg();
        MFPIndexManager::setSharedForTest(nullptr);
        PicViewNeighbours::setCurrent(nullptr);
        gMFPGlobal.mediaMode = MediaMode::None;
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }

    mfpPicViewControl_BOOK::Questions questions()
    {
        mfpPicViewControl_BOOK::Questions q;
        // Read at the time of the question, so a test may change freeBytes after SetUp has run.
        q.freeBytes = [this](const QString&) { return freeBytes; };
        // Only counts the start and reports 0. No frame follows by itself: the test delivers them
        // through the callback.
        q.startScanner = [this](bool highSpeed) {
            EXPECT_FALSE(highSpeed) << "a film scan never asks for high-speed transfer";
            ++scansStarted;
            return 0;
        };
        // Declines the offer to go on after a scan, so one call of scan() starts the scanner once.
        q.continueScanning = [] { return false; };
        return q;
    }

    QUrl frame(const QString& name)
    {
        const QString folder = QDir::homePath() + QStringLiteral("/frames");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        // A real picture on disk. Its base name serves as the frame's label, which sharedNames
        // reads back from the roster.
        QImage image(36, 24, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    // One film scan delivering `frames` by page id, then `end`.
    void scan(const std::vector<std::pair<int, QString>>& frames, int end = 4, void* detail = nullptr)
    {
        film->mAct_ScanStart();
        for (const auto& [id, name] : frames) {
            const QUrl url = frame(name);
            // The callback takes an untyped, non-const pointer. The URL is a const local of this
            // loop pass, so the callback must not write to it or keep its address.
            mfpPicViewControl_FILM::mfpFILMScanCallback(id, 3, const_cast<QUrl*>(&url), nullptr);
        }
        // Page id -1 marks the end and the second argument tells how: the tests use 4 for a normal
        // end, 5 for a cancel and 6 for an error, where detail points to an int error code.
        mfpPicViewControl_FILM::mfpFILMScanCallback(-1, end, detail, nullptr);
    }

    QStringList sharedNames()
    {
        QStringList out;
        // There may be no shared roster, in which case the loop does not run and the list is
        // empty.
        Rosterkeep* shared = mfpPicViewControlScan::sharedRoster();
        for (qint64 i = 0; shared && i < shared->numOfItems(); ++i)
            out << QFileInfo(shared->path(i, true)).completeBaseName();
        return out;
    }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    std::vector<FilingRecorder::Filing> filings;
    mfpPicView listView;
    FilmListNeighbours neighbours {&listView};
    // Declared before the two grids, so it is destroyed after them. The other way round, the
    // parent would try to delete child widgets that are members of this fixture.
    QWidget parentView;
    mfpPicView bookGrid {&parentView};
    mfpPicView filmGrid {&parentView};
    std::unique_ptr<mfpPicViewControl_BOOK> book;
    std::unique_ptr<mfpPicViewControl_FILM> film;
    // Far above the free-space limit, so scans start without a question unless a test lowers it.
    qint64 freeBytes = 10'000'000'000;
    int scansStarted = 0;
};

TEST_F(FilmPanel, FramesAreFiledAsPhotographsAndShownByBothPanels)
{
    scan({{0, QStringLiteral("FRAME1")}});
    // Page ids start at 0 again in the second scan, yet its frame must be added behind the first
    // and not replace it.
    scan({{0, QStringLiteral("FRAME2")}});

    EXPECT_EQ(sharedNames(), (QStringList {"FRAME1", "FRAME2"}));
    EXPECT_EQ(filmGrid.mGetNumOfItem(), 2);
    EXPECT_EQ(bookGrid.mGetNumOfItem(), 2) << "the document panel shows the same list";
    ASSERT_EQ(filings.size(), 2U);
    for (const auto& filing : filings) {
        EXPECT_EQ(filing.imageType, 2) << filing.name.toStdString();
        EXPECT_EQ(filing.fileSource, 2) << "reflective light path without a scanner object";
    }
    EXPECT_TRUE(film->mGetHasImage());
    EXPECT_TRUE(book->mGetHasImage()) << "the document panel keeps the frames when its view is entered";
    EXPECT_TRUE(book->gridShown());
    // Status 2 is what a scan that left frames ends with. The tests that return to the guidance
    // expect 0.
    EXPECT_EQ(film->scanStatus(), 2);
    EXPECT_TRUE(film->scanningViewText().isEmpty());

    // Entering the document view keeps the frames.
    book->mModeStart(0);
    EXPECT_EQ(sharedNames(), (QStringList {"FRAME1", "FRAME2"}));
}

TEST_F(FilmPanel, FrameIdsBeyondThePageRecordsAreDropped)
{
    // Ids 0 to 999 have a record; 1000 is the first without one. Id -1 is left out because it ends
    // a scan. A dropped frame must be missing from the roster, the filings and the count alike,
    // and the gap between 0 and 999 shows that files are counted, not the highest id.
    scan({{0, QStringLiteral("F0")}, {999, QStringLiteral("F999")}, {1000, QStringLiteral("F1000")},
        {4096, QStringLiteral("F4096")}, {-2, QStringLiteral("FNEG")}});
    EXPECT_EQ(sharedNames(), (QStringList {"F0", "F999"}));
    ASSERT_EQ(filings.size(), 2U);
    EXPECT_EQ(film->mGetNumScanedFiles(), 2);
}

TEST_F(FilmPanel, ACancelWithNothingReturnsToTheGuidanceAtTheNextIdleTick)
{
    scan({}, 5);
    EXPECT_EQ(film->failureTicks(), 1);
    EXPECT_EQ(film->scanningViewText(), QStringLiteral("IDS_ERROR2_MSG_2")) << "the scanning message stays";
    EXPECT_FALSE(film->gridShown());

    // The clock has not moved since the scan ended, so a single idle call is enough after a
    // cancel, unlike after an error.
    film->mIdle();
    EXPECT_EQ(film->failureTicks(), 0);
    EXPECT_EQ(film->scanStatus(), 0);
    EXPECT_TRUE(film->scanningViewText().isEmpty());
    EXPECT_EQ(film->guidance().titleKey, QStringLiteral("IDS_FILM1_MSG_2"));
    EXPECT_EQ(film->guidance().messages[0], QStringLiteral("IDS_FILM1_MSG_6"));
}

TEST_F(FilmPanel, AnErrorShowsItsMessageFor180Ticks)
{
    // Its address goes to the callback as the detail, and the code picks the message: 17 leads to
    // IDS_ERROR12_MSG_7 here, 16 to IDS_ERROR12_MSG_5 in a later test.
    int detail = 17;
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_7"), 0);
    scan({}, 6, &detail);
    EXPECT_EQ(film->scanningViewText(), QStringLiteral("IDS_ERROR2_MSG_3"));

    // A tick is a sixtieth of a second. Integer division gives 179000 / 60 = 2983 ms, just under
    // 179 ticks.
    clock.advance(179 * 1000 / 60);
    film->mIdle();
    EXPECT_EQ(film->scanningViewText(), QStringLiteral("IDS_ERROR2_MSG_3")) << "179 ticks are not enough";

    // Adds 16 + 1 = 17 ms, which brings the total to 3000 ms, or exactly 180 ticks.
    clock.advance(1000 / 60 + 1);
    film->mIdle();
    EXPECT_TRUE(film->scanningViewText().isEmpty());
    EXPECT_EQ(film->scanStatus(), 0);
}

TEST_F(FilmPanel, AFrameThatCouldNotBeWrittenOnAFullDiskSaysTheDiskIsFull)
{
    // The scanner that wrote the frames knows their folder: the message names it.
    CPlatenry scanner;
    const QString pages = path(QStringLiteral("work/SCN_MFP"));
    Str255 base;
    base.assign(QStringLiteral("IMG"));
    scanner.SetSavedFileInfo(base, QUrl::fromLocalFile(pages));
    int detail = kDskFulErr;
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_7"));
    // scan() is not used here, because the scanner object has to be put in place between the start
    // and the end of the scan.
    film->mAct_ScanStart();
    gMFPGlobal.scanner = &scanner;
    mfpPicViewControl_FILM::mfpFILMScanCallback(-1, 6, &detail, nullptr);
    // Cleared before the ASSERT below: a failing ASSERT leaves the test at once, and the global
    // would then point to a destroyed local.
    gMFPGlobal.scanner = nullptr;
    ASSERT_EQ(alerts->shown.size(), 1u) << "not the scanner's error as well";
    EXPECT_TRUE(alerts->shown[0].messageText.contains(pages)) << alerts->shown[0].messageText.toStdString();
}

TEST_F(FilmPanel, AnErrorAfterFramesKeepsThemWithoutTheContinueOffer)
{
    int detail = 16;
    alerts->expect(QStringLiteral("IDS_ERROR12_MSG_5"), 0);
    scan({{0, QStringLiteral("KEPT")}}, 6, &detail);
    EXPECT_EQ(sharedNames(), (QStringList {"KEPT"}));
    // With a frame to show there is no failure display to count down, whereas a cancel without
    // frames leaves one tick.
    EXPECT_EQ(film->failureTicks(), 0);
    EXPECT_EQ(film->scanStatus(), 2);
    EXPECT_EQ(scansStarted, 1);
}

// The return to the guidance, after Clear or after a scan that brought
// nothing, also takes the tasks and the selected-image area away.
TEST_F(FilmPanel, TheTaskAreaIsOfferedOnlyWhileFramesCanArrive)
{
    using Call = std::pair<bool, bool>;
    const Call offered {true, false};
    const Call withdrawn {false, true};

    film->mShowInit();
    ASSERT_FALSE(neighbours.taskArea.empty());
    EXPECT_EQ(neighbours.taskArea.back(), withdrawn) << "an empty panel offers no tasks";

    const Call usable {true, true};
    // Forgets the calls made so far, so the comparison below covers exactly one scan.
    neighbours.taskArea.clear();
    scan({{0, QStringLiteral("ONE")}});
    EXPECT_EQ(neighbours.taskArea, (std::vector<Call> {offered, offered, offered, usable}))
        << "the scan start, its end with a frame, the declined offer and the grid holding the frame";

    // Answer 0 lets the clearing go ahead, as the empty roster below confirms.
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    film->mAct_ClearContent();
    ASSERT_EQ(sharedNames(), QStringList {});
    EXPECT_EQ(neighbours.hiddenLists, std::vector<std::int32_t> {2}) << "Clear hides the film's selected-image area";
    neighbours.taskArea.clear();
    neighbours.hiddenLists.clear();
    scan({}, 5);
    EXPECT_EQ(neighbours.taskArea, (std::vector<Call> {offered})) << "a cancel without frames offers nothing more";
    // The withdrawal comes with this idle call and not with the cancel, because the panel leaves
    // its scanning message only now.
    film->mIdle();
    EXPECT_EQ(neighbours.taskArea.back(), withdrawn) << "the return to the guidance withdraws the tasks";
    EXPECT_EQ(neighbours.hiddenLists, std::vector<std::int32_t> {2});
}

TEST_F(FilmPanel, TheResortAfterAScanIsNotCountedAsAUse)
{
    // A new manager, so the counts checked below come from this test alone.
    MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
    mfpPopUpButton sortPopUp;
    mfpPicViewControl_BOOK::Views views;
    views.sortPopUp = &sortPopUp;
    film->setViews(views);
    // Entered a second time because SetUp did so before the panel had a sort pop-up to set.
    film->mModeStart();
    ASSERT_EQ(sortPopUp.tagOfSelectedItem(), 0) << "an empty panel sorts by date, oldest first";

    scan({{0, QStringLiteral("B")}, {1, QStringLiteral("A")}});
    // Looks an entry up by its ALMID. A use that was never recorded has no entry and counts as 0.
    const auto uses = [](const char* name) {
        for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
            const QVariantMap fields = entry.toMap();
            if (fields.value(QStringLiteral("ALMID")).toString() == QLatin1String(name))
                return fields.value(QStringLiteral("ALMCount")).toLongLong();
        }
        return qint64(0);
    };
    EXPECT_EQ(uses(PCInfo::kUIScanFilm), 1);
    EXPECT_EQ(uses(PCInfo::kSortByDate), 0) << "the panel's own sort is no use of the sort";
}

TEST_F(FilmPanel, TheDriverBoxMovesTheClosingNoteBetweenItsFrames)
{
    mfpBookGuidanceView guidance;
    mfpPicViewControl_BOOK::Views views;
    views.platenGuidance = &guidance;
    film->setViews(views);
    // Found by its object name, so renaming the label in the guidance view makes the check below
    // fail.
    const auto* note = guidance.findChild<QLabel*>(QStringLiteral("MSG4"));
    ASSERT_NE(note, nullptr);

    struct Step {
        const char* name;
        bool driver;
        int width;
        int height;
        const char* third;
    };
    // The order matters: the second row shows that the note returns to its wide frame after the
    // driver window had moved it.
    const Step steps[] = {
        {"driver window", true, 224, 87, "IDS_SUB_MSG_7"},
        {"back to the film holder", false, 558, 36, "IDS_FILM1_MSG_8"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        neighbours.openDriver = step.driver;
        // The panel has to pick up the changed driver answer during this call; nothing else tells
        // it.
        film->mAct_ChangeScanMode();
        EXPECT_EQ(note->maximumWidth(), step.width);
        EXPECT_EQ(note->minimumHeight(), step.height);
        EXPECT_EQ(film->guidance().messages[2], QLatin1String(step.third));
        // Indexes start at 0, so this is the fourth message. It keeps its text in both steps while
        // its frame and the third message change.
        EXPECT_EQ(guidance.messageText(3), LocalizedString(QStringLiteral("IDS_FILM1_MSG_12")));
    }
}

TEST_F(FilmPanel, TheSettingsPushRecordsTheModelName)
{
    // The lambda supplies the device list, so the model found does not depend on what is connected
    // to the machine.
    ModelDescription model {[] {
        return QList<SaneDeviceDescription> {SaneDeviceDescription {QStringLiteral("tessaro:mfp-a4")}};
    }};
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    Str255 database;
    ASSERT_EQ(model.setDatabase(&database), kNoErr);
    Str255 name;
    ASSERT_EQ(model.getModelName(&name), kNoErr);
    gMFPGlobal.modelDescription = &model;
    // An old name is put in first, so the check shows that it is replaced and not merely filled in
    // when empty.
    gMFPGlobal.modelName = QStringLiteral("a model used before");

    film->mInitialySetUp(2);
    EXPECT_EQ(gMFPGlobal.modelName, name.toString());
    // TearDown resets the model description but not this name, so the test has to clear it.
    gMFPGlobal.modelName.clear();
}

TEST_F(FilmPanel, AFilmTypeChoiceReachesTheScannerAndTheSizeText)
{
    CPlatenry scanner;
    gMFPGlobal.scanner = &scanner;
    // setQuestions takes a whole set, so the test starts from the fixture's answers and adds its
    // own. Otherwise the free-space and scanner answers would be lost.
    mfpPicViewControl_BOOK::Questions q = questions();
    q.dataSource = [](std::int32_t) { return QStringLiteral("tessaro:mfp-a4"); };
    q.sheetTypes = [](std::int32_t) { return QList<std::int32_t> {0, 1, 2, 3, 4}; };
    q.currentScanPref = [](std::int32_t, ScanPref* pref) {
        *pref = ScanPref {};
        // Only entry 3 is filled and the others keep their defaults, so finding 30, 2400 and 1 in
        // the pushed settings shows that the chosen film type picked the entry.
        pref->typeInfo[3].sheetSize = 30;
        pref->typeInfo[3].resolution = 2400;
        pref->typeInfo[3].sharpness = 1;
        return true;
    };
    film->setQuestions(q);
    film->mInitialySetUp(2);

    film->mAct_ScanKindPop(3);
    const ScanSettings& pushed = scanner.pushedSettings();
    EXPECT_EQ(pushed.scanType, 2);
    EXPECT_EQ(pushed.manuscriptType, 3);
    EXPECT_EQ(pushed.sizeCode, 30);
    EXPECT_EQ(pushed.resolution, 2400);
    // The preference's sharpness arrives at the scanner as outline.
    EXPECT_EQ(pushed.outline, 1);
    EXPECT_EQ(film->mGetScanPrefPtr()->sheetType, 3);
    EXPECT_EQ(film->sizeText(), LocalizedString(QStringLiteral("IDS_FILM1_MSG_50")));
    // The scanner is a local, so the global must let go of it here. The checks above are all
    // EXPECTs, which do not leave the test early, so this line is reached.
    gMFPGlobal.scanner = nullptr;
}

struct FreeSpaceCase {
    const char* name;
    qint64 freeBytes;
    bool asks;
    int answer;   // 0 scans, 1 declines
    int scans;
};

// Inherits the whole film fixture, so each case gets new panels and a scan count of 0.
class FilmFreeSpace : public FilmPanel, public testing::WithParamInterface<FreeSpaceCase> { };

TEST_P(FilmFreeSpace, AsksOnlyAtOrBelowTheLimit)
{
    const FreeSpaceCase& c = GetParam();
    freeBytes = c.freeBytes;
    if (c.asks)
        alerts->expect(QStringLiteral("IDS_TESRX_MSG_133"), c.answer);
    film->mAct_ScanStart();
    EXPECT_EQ(scansStarted, c.scans);
    // A declined question must leave the panel idle as well as the scanner unstarted.
    EXPECT_EQ(film->mGetNowScanning(), c.scans == 1);
}

// The limit is 891,289,600 bytes, or 850 * 1024 * 1024. Exactly that much scans without a question
// and one byte less asks. An unknown amount is given as -1 and has to ask too, not pass as enough.
INSTANTIATE_TEST_SUITE_P(FilmPanel, FilmFreeSpace,
    testing::Values(FreeSpaceCase {"ExactlyTheLimitScans", 891'289'600, false, 0, 1},
        FreeSpaceCase {"OneByteLessAsks", 891'289'599, true, 0, 1},
        FreeSpaceCase {"DecliningLeavesEverything", 891'289'599, true, 1, 0},
        FreeSpaceCase {"UnknownAsks", -1, true, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A manager whose current panel is the one the test names.
class CurrentPanelManager final : public mfpPicViewManage {
public:
    mfpPicViewControl* mGetCurrentViewController() const override { return current; }
    // Null until the test sets it, so the manager has no current panel while it is being set up.
    mfpPicViewControl* current = nullptr;
};

TEST_F(FilmPanel, TheCategorySortShowsTheToolBarInScanModeOverTheShownGrid)
{
    // A new preference manager, so the sort kind set below does not reach other tests; it is
    // removed again at the end.
    PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
    CurrentPanelManager manager;
    manager.awakeFromNib();
    manager.current = film.get();
    // registered() returns a reference to the stored pointer, so assigning to it installs this
    // manager.
    mfpPicViewManage::registered() = &manager;
    QWidget panelView;
    // Owned by panelView through Qt's parent link, so it is not deleted here.
    auto* grid = new MFPExtendedPicView(&panelView);
    mfpPopUpButton sortPopUp;
    mfpPicViewControl_BOOK::Views views;
    views.gridView = grid;
    views.sortPopUp = &sortPopUp;
    film->setViews(views);
    MFPIndexToolBar* bar = manager.indexToolBar();
    ASSERT_NE(bar, nullptr);

    scan({{0, QStringLiteral("FRAME1")}});
    ASSERT_TRUE(film->gridShown());
    EXPECT_FALSE(bar->isShow()) << "a date order shows no tool bar";

    // Storing the sort kind is not enough: the panel takes it up when its mode is started again,
    // on the way in and on the way back to 0.
    PreferenceManager::sharedManager().setSortKind_Scan(4);
    film->mModeStart();
    EXPECT_TRUE(bar->isShow());
    EXPECT_EQ(bar->parentWidget(), &panelView) << "the bar stands in the panel's view";
    EXPECT_TRUE(bar->scanMode());
    EXPECT_TRUE(bar->addDeleteButton()->isHidden()) << "no category editing from a scan panel";
    EXPECT_TRUE(bar->isOpenButtonEnabled());

    // The document panel's layout leaves the film panel's bar alone.
    book->applyLayout();
    EXPECT_TRUE(bar->isShow());

    PreferenceManager::sharedManager().setSortKind_Scan(0);
    film->mModeStart();
    EXPECT_FALSE(bar->isShow());

    // The manager is a local, so the registered pointer must be cleared before the test ends.
    mfpPicViewManage::registered() = nullptr;
    PreferenceManager::setSharedForTest(nullptr);
}

} // namespace
