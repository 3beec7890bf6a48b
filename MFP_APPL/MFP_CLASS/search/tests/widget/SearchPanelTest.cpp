// The search panel's controller: the record an easy or detailed search
// makes, refused requests, the cancel-and-restart of a second search, the
// category restriction in all- and any-condition mode, with a date range
// too, and the category pop-up over a renamed user category. Writes
// test-output/search-panel.png.

#include "Clock.h"
#include "CalendarComboBox.h"
#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MFPProgressPanel.h"
#include "NotificationCenter.h"
#include "ViewModeModel.h"
#include "mfpPicView.h"
#include "ScriptedAlerts.h"
#include "SearchViewMgr.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "TextPdfKinds.h"
#include "FileOps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

#include <cstdio>

#include <unistd.h>
#include <utime.h>

namespace {

// Drives the search panel's controller through its own controls and compares three results: the
// record read back from lastPredicate, the paths posted as notifications, and the view modes
// reported to the core. The fixture puts test services in place of the shared ones before it
// builds the controller, and takes them out again once no search is running. A test sets the
// controls, starts a search and calls settle, which runs events and the manual clock until a
// condition holds. The posted paths are complete after that wait, so they are compared there,
// while the record can be read as soon as the start call returns.
class RecordingCore : public CoreAccess {
public:
    void setSearchedViewMode(std::int32_t viewMode) override
    {
        // Both lists grow together, so startTimes[i] belongs to modes[i], and the tests take the
        // size of modes as the number of searches that really started.
        modes << viewMode;
        // Reads the current clock, which is the fixture's ManualClock during a test, so the
        // difference between two entries is time that settle advanced and not real time.
        startTimes << Clock::current().now().toMSecsSinceEpoch();
    }
    QStringList recentViewFiles() override { return recent; }
    QList<std::int32_t> modes;
    QList<qint64> startTimes;
    QStringList recent;
};

class SearchPanel : public TempHome {
protected:
    void SetUp() override
    {
        // The base goes first because folder() below builds on its path(). The controller is built
        // after the clock and the shared services are replaced, so its construction already meets
        // the test ones.
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        CoreAccess::setCurrent(&core);
        modes.setModes(-1, 5);
        mfpPicView::setViewModes(&modes);
        // Both roots come from folder() in canonical form, the same form file() returns, so a
        // posted path can be compared with an expected one as a plain string.
        gMFPGlobal.autoSaveDir = DirInfo::forFolder(folder(QStringLiteral("mybox")));
        gMFPGlobal.picturesDir = DirInfo::forFolder(folder(QStringLiteral("pictures")));
        manager = std::make_unique<SearchViewMgr>();
        manager->buildPanel(&host);
        // Appends one entry for each notification and drops no duplicates, so a file posted twice
        // makes the list comparisons fail.
        NotificationCenter::defaultCenter().addObserver(&observer, QLatin1String(kMFPFileSearchedNotification), nullptr,
            [this](const Notification& note) { posted << note.userInfo.value(QLatin1String(kSearchedPathKey)).toString(); });
    }
    void TearDown() override
    {
        // A search still running must end before the manager is destroyed, and settle needs the
        // manual clock to get there, so this wait comes before any service is taken out. The core,
        // the view modes and the clock are members of the fixture, so the shared pointers to them
        // are cleared before the fixture itself goes.
        settle([this] { return !manager->isSearching(); });
        manager.reset();
        MFPProgressPanel::releaseProgressPanel();
        mfpPicView::setViewModes(nullptr);
        CoreAccess::setCurrent(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        gMFPGlobal.autoSaveDir = DirInfo {};
        gMFPGlobal.picturesDir = DirInfo {};
        AlertService::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }
    QString folder(const QString& name)
    {
        // The folder is made before it is resolved, since canonicalFilePath gives an empty string
        // for a path that does not exist. Resolving also removes symbolic links from the temporary
        // path.
        const QString at = path(name);
        QDir().mkpath(at);
        return QFileInfo(at).canonicalFilePath();
    }
    QString file(const QString& name)
    {
        // Written before it is resolved, for the same reason as in folder(). The content is a
        // single letter, so a test can find such a file by its name, date or category but not by
        // what is in it.
        const QString at = path(name);
        writeTestFile(at, "x");
        return QFileInfo(at).canonicalFilePath();
    }
    // Runs events until `done`, moving the clock in steps while one of its
    // timers waits. Otherwise only a worker's post can bring `done` nearer,
    // so the loop waits for events, however long the worker takes. A count
    // of turns would bound real time: on a loaded machine the walk outlasted
    // it and the results were read half delivered. A search that never ends
    // is caught by the test main's per-case time limit, which names the case.
    void settle(const std::function<bool()>& done, qint64 step = 10)
    {
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Tested again before the clock moves: a condition met by an event ends the loop at
            // the clock value where it was met, which the test of the half-second wait depends on.
            if (done())
                break;
            // A condition that a timer brings about is noticed up to one step late. The default of
            // 10 is enough for waiting out a search; the timing test passes 1 to measure more
            // finely.
            if (clock.pendingTimers() > 0)
                clock.advance(step);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    // The name must belong to a child of type T inside the panel: findChild gives null for another
    // name or another type, and the callers use the pointer at once.
    template <typename T> T* control(const char* name) { return manager->panel()->findChild<T*>(QLatin1String(name)); }
    void type(const char* field, const QString& text) { control<MFPSearchTextField>(field)->setText(text); }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    RecordingCore core;
    ViewModeModel modes;
    QWidget host;
    QObject observer;
    QStringList posted;
    std::unique_ptr<SearchViewMgr> manager;
};

// The browser's mode picks the place: 5 gives the My Box root and kind 1, 6 the pictures folder
// and kind 2, 7 no root but kind 3 and the list of recent files. The one typed word goes into both
// keywords with matchAll at 0, so a hit on either the name or the content is enough.
TEST_F(SearchPanel, EasySearchFollowsTheBrowsersViewAndAsksForEverything)
{
    const QString recent = file(QStringLiteral("pictures/abc.jpg"));
    core.recent = {recent};
    struct Row {
        const char* name;
        std::int32_t mode;
        QString root;
        std::int32_t kind;
    };
    const Row rows[] = {
        {"myBox", 5, gMFPGlobal.autoSaveDir.pathNSStr, 1},
        {"folder", 6, gMFPGlobal.picturesDir.pathNSStr, 2},
        {"history", 7, QString(), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        modes.setModes(-1, row.mode);
        // Emptied for each row, so the list compared after the loop holds the hits of the last
        // row, the search over the recent files.
        posted.clear();
        manager->easySearchAction(QStringLiteral("abc"));
        // Read before any event runs, so the action must have filled the record by the time it
        // returns.
        const SEARCH_PREDICATE* record = manager->lastPredicate();
        EXPECT_STREQ(record->nameKeyword, "abc");
        EXPECT_STREQ(record->contentKeyword, "abc");
        EXPECT_EQ(record->searchExif, 1);
        EXPECT_EQ(record->searchPDF, 1);
        EXPECT_EQ(record->includeSubFolders, 1);
        EXPECT_EQ(record->caseSensitive, 0);
        EXPECT_EQ(record->matchAll, 0);
        EXPECT_EQ(record->placeKind, row.kind);
        // A null root marks the history row. Its record carries native paths ended by a null
        // pointer: entry 0 is the one recent file, and null in entry 1 shows that nothing follows
        // it. The ASSERT stops the test before a null list would be read.
        if (row.root.isNull()) {
            ASSERT_NE(record->fileList, nullptr);
            EXPECT_STREQ(record->fileList[0], QFile::encodeName(recent).constData());
            EXPECT_EQ(record->fileList[1], nullptr);
        } else {
            EXPECT_EQ(QFile::decodeName(record->rootPath), row.root);
        }
        EXPECT_TRUE(manager->isEasySeach());
        EXPECT_EQ(core.modes.constLast(), row.mode);
        // The next row needs an idle controller: a start during a running search would be put off
        // instead of filling the list at once.
        settle([this] { return !manager->isSearching(); });
    }
    EXPECT_EQ(posted, QStringList {recent}) << "found through the folder and the recent files";
}

// An alert is scripted before the call that raises it. That modes stays empty is the proof that no
// search began, since a start reports its view mode to the core.
TEST_F(SearchPanel, NothingToSearchForAlertsAndStartsNothing)
{
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_12"));
    manager->easySearchAction(QString());
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_12"));
    manager->searchStartButton();
    EXPECT_TRUE(core.modes.isEmpty());
    EXPECT_TRUE(control<MFPSearchTextField>("KeywordField")->isEnabled()) << "enabled again after the alert";

    // A start date after its end date.
    control<QCheckBox>("ModifiedChk")->setChecked(true);
    // With the date box ticked the search has a condition, so this refusal comes from the order of
    // the dates: 8 March is one day after 7 March. Its message key differs from the one for an
    // empty search and so tells the two checks apart.
    control<QDateEdit>("ModifiedChkStart")->setDate(QDate(2026, 3, 8));
    control<QDateEdit>("ModifiedChkEnd")->setDate(QDate(2026, 3, 7));
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_13"));
    manager->searchStartButton();
    EXPECT_TRUE(core.modes.isEmpty());
}

TEST_F(SearchPanel, OnlyChosenFoldersOfferTheSubFolderBox)
{
    auto* places = control<QComboBox>("FolderSelection");
    auto* subFolders = control<QCheckBox>("SubFolderChk");
    // Indexed by the combo box item and not by the turn of the loop. Items 0 and 2 keep the box
    // disabled and item 3 enables it; the loop skips item 1, so its value here is not read.
    const bool expected[] = {false, true, false, true};
    for (int item : {0, 2, 3}) {
        places->setCurrentIndex(item);
        manager->setCanSubFolder();
        EXPECT_EQ(subFolders->isEnabled(), expected[item]) << item;
    }
    places->setCurrentIndex(0);
    type("FileNameKeyField", QStringLiteral("a"));
    subFolders->setChecked(false);
    // This search is not waited for here; TearDown lets it end before the manager is destroyed.
    manager->searchStartButton();
    EXPECT_EQ(manager->lastPredicate()->includeSubFolders, 1) << "My Box is always searched whole";
    EXPECT_EQ(core.modes.constLast(), 5);
}

// The first press starts a search, the second cancels it and waits its turn, and the third finds
// one already waiting. The modes list therefore goes to 1, then to 2, and stays there.
TEST_F(SearchPanel, ASecondSearchWaitsHalfASecondAfterTheFirstEndAndAThirdIsDropped)
{
    for (int i = 0; i < 20; ++i)
        file(QStringLiteral("mybox/a%1.jpg").arg(i));
    type("FileNameKeyField", QStringLiteral("a"));
    manager->searchStartButton();
    // No events run between the three presses, so the first search still counts as running when
    // the other two arrive.
    ASSERT_TRUE(manager->isSearching());
    manager->searchStartButton();
    manager->searchStartButton();
    EXPECT_EQ(core.modes.size(), 1) << "the second waits, the third is dropped";

    MFPProgressPanel& progress = MFPProgressPanel::sharedProgressPanel();
    // The closing of the progress sheet marks the end of the first search. With a step of 1 the
    // time taken below is at most about a millisecond late.
    settle([&] { return !progress.isProgressSheetOpen(); }, 1);
    const qint64 firstEnd = Clock::current().now().toMSecsSinceEpoch();
    settle([this] { return core.modes.size() == 2; }, 1);
    ASSERT_EQ(core.modes.size(), 2);
    const qint64 waited = core.startTimes[1] - firstEnd;
    // The wait is 500 ms from the end of the first search. An end that falls just after one poll
    // is seen at the next, up to 100 ms later, which gives the upper bound of 600.
    EXPECT_GE(waited, 500);
    EXPECT_LE(waited, 600) << "the cancel poll runs every 0.1 s";
    settle([this] { return !manager->isSearching(); });
    // Checked again once the second search is over, to show that the dropped press does not start
    // a search later on.
    EXPECT_EQ(core.modes.size(), 2);
}

// The three files separate the two conditions: one matches by name alone, one by name and
// category, one by category alone. All-mode must leave just the middle one, while any-mode must
// give all three. The middle file is then reached by both routes and must still be posted once.
TEST_F(SearchPanel, CategoryRestrictionIsAnIntersectionOrAUnion)
{
    const QString named = file(QStringLiteral("mybox/kestrel.jpg"));
    const QString namedAndFiled = file(QStringLiteral("mybox/kestrel-b.jpg"));
    const QString filed = file(QStringLiteral("mybox/other.jpg"));
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    ASSERT_EQ(index.easyChangeImage(namedAndFiled, 1090000), kIndexNoErr);
    ASSERT_EQ(index.easyChangeImage(filed, 1090000), kIndexNoErr);

    type("FileNameKeyField", QStringLiteral("kestrel"));
    control<QCheckBox>("IndexTitle")->setChecked(true);
    manager->selectedMenuItem(1090000, QStringLiteral("Other Photos"));
    struct Row {
        const char* name;
        const char* cell;
        QStringList expected;
    };
    const Row rows[] = {
        {"all", "AndSearchChk", {namedAndFiled}},
        {"any", "OrSearchChk", {named, namedAndFiled, filed}},
    };
    for (const Row& row : rows) {
        posted.clear();
        control<QRadioButton>(row.cell)->setChecked(true);
        manager->searchStartButton();
        settle([this] { return !manager->isSearching(); });
        // Hits are compared without regard to the order in which they arrive; a sorted list still
        // shows a duplicate.
        QStringList sorted = posted;
        sorted.sort();
        QStringList expected = row.expected;
        expected.sort();
        EXPECT_EQ(sorted, expected) << row.name << ": each posted once";
        // The controller's own result list must agree in number with what it posted, so neither
        // may hold a hit that the other lacks.
        EXPECT_EQ(manager->resultItems().size(), posted.size());
    }

    // The category alone: every file of it.
    posted.clear();
    // With the name empty the category is the one condition left, which is enough for a search to
    // start. The any-mode button is still on from the last row, yet kestrel.jpg drops out because
    // it was never filed.
    type("FileNameKeyField", QString());
    manager->searchStartButton();
    settle([this] { return !manager->isSearching(); });
    posted.sort();
    EXPECT_EQ(posted, (QStringList {namedAndFiled, filed}));
}

// The file times sit on the edges of the range: one on the last second of 31 March, one on the
// first second of 1 March, one a second before that. The early file is outside the range but
// filed, so any-mode finds it by category and all-mode leaves it out. March.jpg is in range but
// not filed, so it shows up in any-mode alone.
TEST_F(SearchPanel, ADateRangeAndTheDocumentCategory)
{
    const QString inside = file(QStringLiteral("chosen/March.jpg"));
    const QString filedInside = file(QStringLiteral("chosen/Invoice.pdf"));
    const QString filedBefore = file(QStringLiteral("chosen/Old invoice.pdf"));
    const QDate first(2026, 3, 1), last(2026, 3, 31);
    // Sets access and modification time alike. An ASSERT needs a function returning void and
    // leaves just the lambda, so a failed utime is recorded and the test runs on.
    const auto touch = [](const QString& at, const QDateTime& when) {
        const struct utimbuf times {when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(QFile::encodeName(at).constData(), &times), 0);
    };
    touch(inside, QDateTime(last, QTime(23, 59, 59)));
    touch(filedInside, QDateTime(first, QTime(0, 0)));
    touch(filedBefore, QDateTime(first, QTime(0, 0)).addSecs(-1));
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    ASSERT_EQ(index.easyChangeImage(filedInside, 2040000), kIndexNoErr);
    ASSERT_EQ(index.easyChangeImage(filedBefore, 2040000), kIndexNoErr);

    // The files lie outside My Box and the pictures folder, so the place has to be set to this
    // folder before the search can reach them.
    manager->replaceSearchFolderIndexOfSearchPopUp(folder(QStringLiteral("chosen")));
    control<QComboBox>("FolderSelection")->setCurrentIndex(SearchViewMgr::kPlaceFolder);
    control<QCheckBox>("ModifiedChk")->setChecked(true);
    control<QDateEdit>("ModifiedChkStart")->setDate(first);
    control<QDateEdit>("ModifiedChkEnd")->setDate(last);
    control<QCheckBox>("IndexTitle")->setChecked(true);
    manager->selectedMenuItem(2040000, QStringLiteral("PDF Documents"));
    struct Row {
        const char* name;
        const char* cell;
        QStringList expected;
    };
    const Row rows[] = {
        {"all", "AndSearchChk", {filedInside}},
        {"any", "OrSearchChk", {inside, filedBefore, filedInside}},
    };
    for (const Row& row : rows) {
        posted.clear();
        control<QRadioButton>(row.cell)->setChecked(true);
        manager->searchStartButton();
        settle([this] { return !manager->isSearching(); });
        posted.sort();
        QStringList expected = row.expected;
        expected.sort();
        EXPECT_EQ(posted, expected) << row.name;
    }
    EXPECT_EQ(*manager->lastPredicate()->modifiedFrom, QDateTime(first, QTime(0, 0)).toSecsSinceEpoch());
    // The end bound is the last second of the chosen day and not its midnight, so the whole of 31
    // March counts as inside.
    EXPECT_EQ(*manager->lastPredicate()->modifiedTo, QDateTime(last, QTime(23, 59, 59)).toSecsSinceEpoch());

    host.resize(260, 640);
    host.show();
    // Lets the layout and paint events of the newly shown window run before the picture is taken.
    QApplication::processEvents();
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(host.grab().save(out + QStringLiteral("/search-panel.png")));
}

// The panel shows what the library finds: the PDFs of every kind whose pages
// show the word, and names that are not UTF-8 with every byte kept, so the
// grid opens the file the search found.
TEST_F(SearchPanel, EveryKindOfPdfAndNamesThatAreNotUtf8AreShown)
{
    const QString chosen = folder(QStringLiteral("chosen"));
    QStringList expected;
    for (const TextPdfKinds::Row& row : TextPdfKinds::rows()) {
        const QString at = chosen + QStringLiteral("/%1.pdf").arg(QLatin1String(row.name));
        QString why;
        ASSERT_TRUE(TextPdfKinds::write(row.kind, at, "Notes on the zebrafinch at dawn", &why)) << row.name << qPrintable(why);
        // A kind whose text does not show is written all the same but not expected, so finding it
        // would fail the comparison.
        if (row.showsText)
            expected << at;
    }
    // The names are put together as bytes, because 0xFF and 0xFE never occur in UTF-8. The files
    // are first written under plain names and then renamed with the raw bytes.
    const QByteArray base = FileOps::nativePath(chosen);
    const QByteArray paper = base + "/paper_\xFF\xFE.pdf";
    const QByteArray photo = base + "/zebrafinch_\xFF\xFE.jpg";
    writeTestFile(chosen + QStringLiteral("/paper.pdf"), TextPdfKinds::narrowPdf({ "BT", "(zebrafinch) Tj", "ET" }));
    writeTestFile(chosen + QStringLiteral("/photo.jpg"), "x");
    ASSERT_EQ(std::rename((base + "/paper.pdf").constData(), paper.constData()), 0);
    ASSERT_EQ(std::rename((base + "/photo.jpg").constData(), photo.constData()), 0);
    expected << FileOps::pathFromNative(paper) << FileOps::pathFromNative(photo);
    expected.sort();

    manager->replaceSearchFolderIndexOfSearchPopUp(chosen);
    control<QComboBox>("FolderSelection")->setCurrentIndex(SearchViewMgr::kPlaceFolder);
    type("FileNameKeyField", QStringLiteral("zebrafinch"));
    type("KeywordField", QStringLiteral("zebrafinch"));
    control<QCheckBox>("SearchPdfChk")->setChecked(true);
    // Any-mode is needed here: the paper has the word in its text but not in its name, and the
    // photo has it in its name but is no PDF.
    control<QRadioButton>("OrSearchChk")->setChecked(true);
    manager->searchStartButton();
    settle([this] { return !manager->isSearching(); });
    posted.sort();
    EXPECT_EQ(posted, expected);
    // Goes the way back from the shown name to the file. A name that lost a byte in decoding would
    // no longer open it.
    for (const QString& hit : std::as_const(posted))
        EXPECT_TRUE(FileOps::existsAsFile(hit)) << qPrintable(hit) << ": the shown name opens the file";
    ::unlink(paper.constData());
    ::unlink(photo.constData());
}

TEST_F(SearchPanel, ARenamedUserCategoryFallsBackToUnclassified)
{
    QVariantMap trips {{QLatin1String(kFileNameOfIndexItem), QStringLiteral("Trips")},
        {QLatin1String(kIndexOfIndexItem), kUserCategoryRoot}};
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    ASSERT_EQ(index.addIndex(trips), kIndexNoErr);
    // addIndex writes the new category's code over kUserCategoryRoot in the map it is given, so
    // the code is read back from there.
    const IndexCode code = trips.value(QLatin1String(kIndexOfIndexItem)).toInt();
    manager->updateIndexPopup();
    manager->selectedMenuItem(code, QStringLiteral("Trips"));
    manager->updateIndexPopup();
    EXPECT_EQ(manager->chosenCategory(), code) << "unchanged: kept";

    QVariantMap renamed {{QLatin1String(kFileNameOfIndexItem), QStringLiteral("Journeys")},
        {QLatin1String(kIndexOfIndexItem), code}};
    ASSERT_EQ(index.changeIndex(renamed), kIndexNoErr);
    manager->updateIndexPopup();
    // The code is still in the index and nothing but the name has changed since the last update,
    // so a matching code alone does not keep the choice.
    EXPECT_EQ(manager->chosenCategory(), kUnclassifiedIndex);

    manager->selectedMenuItem(2030000, QStringLiteral("Letter and A4 Documents"));
    manager->updateIndexPopup();
    EXPECT_EQ(manager->chosenCategory(), 2030000) << "a preset stays chosen";
}

} // namespace
