// The My Box, History and memory-card trees: rows made of dates,
// categories and the history, drops on categories, grid requests, and the
// settle delay that keeps the user's click.

#include "Clock.h"
#include "HistoryManager.h"
#include "HistoryViewMgr.h"
#include "MFPTreeView.h"
#include "MemCardViewMgr.h"
#include "MyBoxViewMgr.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "Pasteboard.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "UserCategoryManager.h"

#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

#include <QDate>
#include <QItemSelectionModel>
#include <QStandardItem>

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

using namespace NavigationRows;

namespace {

// Plays the neighbours of the trees for the tests. Selections and listings are turned into text
// lines in calls, so a test can compare both the arguments and the order they arrived in, while
// filed pictures are kept apart in filed and filedCode. The answers a tree asks for, pictures and
// subType, are plain fields a test sets beforehand, and two hooks let a test act in the middle of
// a tree's own work.
class RecordingNavigationTargets : public NavigationTargets {
public:
    // Grows through a test until the test clears it. The fixture object is new for each test, so
    // it starts empty.
    QStringList calls;
    void myBoxItemSelectedByIDXCategory(std::int32_t code) override { calls << QStringLiteral("category %1").arg(code); }
    // Levels below the chosen row arrive empty, so a click on the year row 2024 is logged as "date
    // 2024//".
    void myBoxItemSelected(const QString& y, const QString& m, const QString& d) override
    {
        calls << QStringLiteral("date %1/%2/%3").arg(y, m, d);
    }
    void historyItemSelected(const QString& t, const QString& s, const QString& d) override
    {
        calls << QStringLiteral("history %1/%2/%3").arg(t, s, d);
        // The hook is emptied before it runs, so it acts on one report even if its own work leads
        // to another historyItemSelected. The call is logged first, which keeps calls in order of
        // arrival.
        if (auto then = std::exchange(onHistory, {}))
            then();
    }
    void memCardItemSelected(const QString& y, const QString& m, const QString& d) override
    {
        calls << QStringLiteral("card %1/%2/%3").arg(y, m, d);
    }
    // Keeps the last request and leaves calls alone, so a test must clear filed before it can show
    // that a later drop filed nothing.
    void changeImagesOfIDXCategory(const QStringList& paths, std::int32_t code) override
    {
        filed = paths;
        filedCode = code;
    }
    bool currentViewHasPictures() override
    {
        // Unlike onHistory, this hook stays in place and runs at each question, before the answer
        // is given, so a test can look at the tree exactly as it stands when the grid is asked.
        if (onPicturesAsked)
            onPicturesAsked();
        return pictures;
    }
    std::int32_t browserSubType() override { return subType; }
    void executeView() override { calls << QStringLiteral("execute"); }
    std::function<void()> onPicturesAsked;
    std::function<void()> onHistory;
    // The test that clears the history from another sub-view sets 0; the other tests leave it at
    // 2.
    std::int32_t subType = 2;
    QStringList filed;
    std::int32_t filedCode = 0;
    bool pictures = false;
};

// Common ground of the tree tests: one shown view, a clock moved by hand and freshly made shared
// objects. The tests here make their managers as locals on this view, so those are gone before
// TearDown takes the shared objects away, and the view outlives them.
class Trees : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        // New shared objects replace those of the previous test, so no test works on another's
        // index or history instance.
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        HistoryManager::setSharedForTest(std::make_unique<HistoryManager>());
        NavigationTargets::setCurrent(&neighbours);
        view.resize(300, 400);
        view.show();
    }
    void TearDown() override
    {
        // The neighbours are a member of this fixture and end with it, so the global pointer to
        // them must be dropped here. The editor, info manager and alerts are installed by some
        // tests only, but are cleared for all, which also covers a test that stopped early at a
        // failed ASSERT.
        NavigationTargets::setCurrent(nullptr);
        UserCategoryManager::setSharedForTest(nullptr);
        MFPPCInfoManager::setSharedForTest(nullptr);
        AlertService::setSharedForTest(nullptr);
        HistoryManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // Stands for a mouse click by moving the current index and the selection together. No mouse
    // event is sent; a manager learns of it through the selection model. The index must belong to
    // the model the view is showing.
    void click(QAbstractItemModel& model, const QModelIndex& index)
    {
        Q_UNUSED(model);
        view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // Asks the view for its selection model at each call, because QAbstractItemView makes a new
    // one when it is given a model.
    QModelIndex current() const { return view.selectionModel()->currentIndex(); }

    // Time passes in a test only through advance, counted in milliseconds, so both sides of the
    // 100 ms delay can be checked exactly.
    ManualClock clock;
    RecordingNavigationTargets neighbours;
    MFPTreeView view;
};

TEST_F(Trees, MyBoxDatesGiveOneRowPerYearMonthAndDay)
{
    MyBoxViewMgr myBox(&view);
    // Four entries leave two days: the repeated 2023/07/05 shares one row and the text that is no
    // date is dropped. The rows nest as year 2023, month 7, days 5 and 9.
    myBox.setContent({"2023/07/05", "2023/07/09", "2023/07/05", "not a date"});
    QStandardItem* dates = myBox.dateRoot();
    ASSERT_NE(dates, nullptr);
    ASSERT_EQ(dates->rowCount(), 1);
    QStandardItem* year = dates->child(0);
    EXPECT_EQ(info(year).value("year"), "2023");
    ASSERT_EQ(year->rowCount(), 1);
    QStandardItem* month = year->child(0);
    EXPECT_EQ(info(month).value("month"), "7") << "no leading zero";
    ASSERT_EQ(month->rowCount(), 2);
    EXPECT_EQ(info(month->child(0)).value("day"), "5");
    EXPECT_EQ(info(month->child(1)).value("day"), "9");
}

TEST_F(Trees, MyBoxCategoriesNestByLevelAndEndWithUnclassifiedAndEdit)
{
    QVariantMap trips {{kFileNameOfIndexItem, "Trips"}, {kIndexOfIndexItem, 9000000}};
    ASSERT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().addIndex(trips), kIndexNoErr);
    // Read back from the map after addIndex, so the lookups below follow the code the map holds
    // then, not the 9000000 passed in.
    const std::int32_t code = trips.value(kIndexOfIndexItem).toInt();
    MyBoxViewMgr myBox(&view);
    myBox.setContent({});
    QStandardItem* categories = myBox.categoryRoot();
    ASSERT_NE(categories, nullptr);
    // Guards the two lookups counted from the end; with fewer rows child() would return null for
    // them.
    ASSERT_GE(categories->rowCount(), 2);
    const int count = categories->rowCount();
    EXPECT_EQ(info(categories->child(count - 2)).value("kIndexOfIndexItemFirst"), -1) << "unclassified second to last";
    EXPECT_TRUE(info(categories->child(count - 1)).contains("edit")) << "the editor's row last";
    // Each tree level has its own key in the row record. The code is cut into its level numbers,
    // and the first finds the parent row, the second the row under it.
    QStandardItem* user = childWith(categories, "kIndexOfIndexItemFirst", MyBoxViewMgr::levelNumber(code, 1));
    ASSERT_NE(user, nullptr);
    QStandardItem* row = childWith(user, "kIndexOfIndexItemSecond", MyBoxViewMgr::levelNumber(code, 2));
    ASSERT_NE(row, nullptr) << "a second-level category sits under its first level";
    EXPECT_EQ(row->text(), "Trips");
}

TEST_F(Trees, MyBoxDropsFileUnderTheCategoryAndRefuseOtherRows)
{
    MyBoxViewMgr myBox(&view);
    myBox.setContent({"2023/07/05"});
    QStandardItem* categories = myBox.categoryRoot();
    const int count = categories->rowCount();
    // Being under the category root is not enough to take a drop: Unclassified does, the edit row
    // does not. The last record is written by hand and names only a first level, 9, the parent of
    // the user's categories, which is refused as well.
    struct Case {
        const char* name;
        QVariantMap row;
        bool accepted;
    } cases[] = {
        {"unclassified", info(categories->child(count - 2)), true},
        {"edit", info(categories->child(count - 1)), false},
        {"categoryRoot", info(categories), false},
        {"dateRoot", info(myBox.dateRoot()), false},
        {"userCategoryRoot", {{"kIndex", "index"}, {"kIndexOfIndexItemFirst", 9}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyBoxViewMgr::acceptsDropOn(c.row), c.accepted) << c.name;

    // A name too long for a string kept inline, so a list read after it is
    // freed shows under the address sanitizer.
    const QString picture = path(QStringLiteral("p/a picture with a name longer than a short string keeps.jpg"));
    writeTestFile(picture, "a");
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // A preset category: Business Cards under Documents.
    const std::int32_t code = 2010000;
    // Files the picture beforehand, so that the request at the end of the test asks for the
    // category it already has.
    ASSERT_EQ(index.easyChangeImage(picture, code), 0);
    // Dropped on the Unclassified row as the pointer drops it.
    QMimeData dropped;
    Pasteboard::setImageFiles(dropped, {{0, picture, Pasteboard::kImageFileChecked}});
    const QModelIndex unclassified = myBox.model().indexFromItem(categories->child(count - 2));
    // Row and column -1 with a valid parent is how Qt reports a drop directly on an item, not
    // between two of them.
    EXPECT_TRUE(myBox.model().dropMimeData(&dropped, Qt::MoveAction, -1, -1, unclassified));
    EXPECT_EQ(neighbours.filed, QStringList{picture});
    // The same -1 that the Unclassified row holds as its first level.
    EXPECT_EQ(neighbours.filedCode, -1);
    // Emptied so that the check at the end speaks for the second request alone.
    neighbours.filed.clear();
    QVariantMap filedRow {{"kIndex", "index"}};
    const char* const levels[] = {"kIndexOfIndexItemFirst", "kIndexOfIndexItemSecond", "kIndexOfIndexItemThird",
        "kIndexOfIndexItemFourth"};
    // Levels count from 1 and the key array from 0. All four levels are filled in, so the record
    // names the complete category of the picture.
    for (int level = 1; level <= 4; ++level)
        filedRow.insert(levels[level - 1], MyBoxViewMgr::levelNumber(code, level));
    EXPECT_FALSE(myBox.changeIndexRequired({picture}, filedRow))
        << "already filed there";
    EXPECT_TRUE(neighbours.filed.isEmpty());
}

// Runs the whole path twice, closed once with OK and once with Cancel: a click on the edit row,
// the delay, the editor, and inside it one added and one renamed category. The dialogs are
// scripted before the click, since they open and finish while the clock is advanced.
TEST_F(Trees, TheEditRowRunsTheCategoryEditorAndOkFillsTheTreeAgain)
{
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case& c : {Case {"ok", true}, Case {"cancel", false}}) {
        SCOPED_TRACE(c.name);
        // Installed anew in each pass, so seen counts from zero again, as the checks for 0 and 3
        // dialogs need.
        ScriptedDialogs& dialogs = ScriptedDialogs::install();
        MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
        // The OK pass leaves Journeys and Holidays in the shared index. Without removing them the
        // Cancel pass would not open on Trips alone, as the editor's script expects.
        for (const QVariant& entry : MFPIndexManager::userCategories()) {
            QVariantMap item {{kIndexOfIndexItem, entry.toMap().value(kIndexOfIndexItem)}};
            ShelfwrightWrapper::sharedShelfwrightWrapper().removeIndex(item);
        }
        QVariantMap trips {{kFileNameOfIndexItem, "Trips"}, {kIndexOfIndexItem, 9000000}};
        ShelfwrightWrapper::sharedShelfwrightWrapper().addIndex(trips);
        const QString picture = path(QStringLiteral("p/trip.jpg"));
        writeTestFile(picture, "a");
        // Gives Trips a picture, so the rename has a file to report through categoriesEdited.
        ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(picture, trips.value(kIndexOfIndexItem).toInt());
        QVariantList posted;
        int posts = 0;

        MyBoxViewMgr myBox(&view);
        QObject::connect(&myBox, &MyBoxViewMgr::categoriesEdited, [&](const QVariantList& updateFiles) {
            ++posts;
            posted = updateFiles;
        });
        myBox.setContent({"2023/07/05"});
        view.expandAll();
        QStandardItem* categories = myBox.categoryRoot();
        const QModelIndex edit = myBox.model().indexFromItem(categories->child(categories->rowCount() - 1));
        // The outer script runs once the editor is open, and registers the scripts of the two name
        // panels itself, each just before the step that opens its panel. That makes three dialogs
        // in all.
        dialogs.expectDialog(QStringLiteral("UserCategoryManager"), [&](QDialog& window) {
            auto& editor = static_cast<UserCategoryManager&>(window);
            EXPECT_EQ(editor.categoryNames(), QStringList {"Trips"});
            auto typeName = [&](const char* name) {
                // The name is captured by value because this script runs after typeName has
                // returned. The editor may be held by reference, as its window is still open then.
                dialogs.expectDialog(QStringLiteral("oAddPanel"), [&editor, name](QDialog& sheet) {
                    editor.oAddInputField->setText(QLatin1String(name));
                    editor.oAddOkBtn->click();
                    return sheet.result();
                });
            };
            typeName("Holidays");
            editor.oOpenAddPanelBtn->click();
            // Row 0 is Trips, so the rename gives Journeys in first place, followed by the added
            // Holidays.
            editor.oCategoryList->setCurrentRow(0);
            typeName("Journeys");
            editor.renameCategoryAction(0);
            (c.ok ? editor.oOkBtn : editor.oCancelBtn)->click();
            return window.result();
        });
        click(myBox.model(), edit);
        // One millisecond short of the delay; the single step after the check completes the 100 ms
        // and opens the editor.
        clock.advance(99);
        EXPECT_EQ(dialogs.seen.size(), 0) << "the editor opens a tenth of a second after the click";
        // Drops whatever the click itself reported, so the checks below see only what follows from
        // closing the editor.
        neighbours.calls.clear();
        clock.advance(1);
        ASSERT_EQ(dialogs.seen.size(), 3);

        // Looked up again from the root, since filling the tree again replaces the items found
        // before the editor opened.
        QStandardItem* user = childWith(myBox.categoryRoot(), "kIndexOfIndexItemFirst", 9);
        ASSERT_NE(user, nullptr);
        QStringList names;
        for (int row = 0; row < user->rowCount(); ++row)
            names << user->child(row)->text();
        if (c.ok) {
            EXPECT_EQ(posts, 1);
            EXPECT_EQ(names, (QStringList {"Journeys", "Holidays"})) << "the tree is filled again";
            // One file is posted, the picture of the renamed category; Holidays is new and holds
            // none.
            ASSERT_EQ(posted.size(), 1);
            EXPECT_EQ(posted.front().toMap().value(kFileNameOfIndexItem), ShelfwrightWrapper::indexPath(picture))
                << "the renamed category's picture";
            EXPECT_EQ(current(), myBox.model().indexFromItem(myBox.categoryRoot()));
            EXPECT_TRUE(neighbours.calls.isEmpty()) << "the panel is not told again by the tree";
        } else {
            EXPECT_EQ(posts, 0);
            EXPECT_EQ(names, QStringList {"Trips"});
            // Both ways end on the category root, but after Cancel the tree reports that choice as
            // "category 0", where after OK it stays silent.
            EXPECT_EQ(current(), myBox.model().indexFromItem(myBox.categoryRoot()));
            EXPECT_EQ(neighbours.calls, QStringList {"category 0"});
        }
        // Drops this pass's shared editor before the next pass prepares its own data.
        UserCategoryManager::setSharedForTest(nullptr);
    }
}

// Follows one click over time. At 0 ms the 2024 row is clicked, at 50 ms the grid asks for a day
// in 2023 and is refused, at 100 ms the clicked row is confirmed, and the same request made after
// that is followed.
TEST_F(Trees, AClickIsKeptAgainstGridRequestsForATenthOfASecond)
{
    MyBoxViewMgr myBox(&view);
    myBox.setContent({"2023/07/05", "2024/01/02"});
    QStandardItem* dates = myBox.dateRoot();
    view.expandAll();
    // The second year row, 2024, so that the grid's request for 2023 points at a different row and
    // a wrong move would show.
    const QModelIndex clicked = myBox.model().indexFromItem(dates->child(1));
    click(myBox.model(), clicked);
    EXPECT_EQ(neighbours.calls, QStringList{"date 2024//"});

    clock.advance(50);
    myBox.selectItemAtDate("2023", "7", "5");
    EXPECT_EQ(current(), clicked) << "the grid's request within 0.1 s is refused";
    // A refused request must not leave the mark of a selection made for the grid.
    EXPECT_FALSE(myBox.selectByPicView());
    clock.advance(50);
    EXPECT_EQ(current(), clicked) << "and the clicked row is selected again";

    // Month and day are given without leading zeros, in the form the date rows hold them.
    myBox.selectItemAtDate("2023", "7", "5");
    EXPECT_EQ(info(current()).value("day"), "5") << "later requests are followed";
    EXPECT_EQ(neighbours.calls.size(), 1) << "without telling the grid about its own request";
}

TEST_F(Trees, HistoryClickIsKeptAgainstGridRequests)
{
    HistoryManager& history = HistoryManager::historyManager();
    history.addItem(path("p/a.jpg"), QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
    history.addItem(path("p/b.jpg"), QString(mailHistoryKey), QString(), "2023-07-09 10:00:00");
    HistoryViewMgr manager(&view);
    manager.setContent(manager.sortedHistoryContainer(0, true));
    view.expandAll();
    QStandardItem* mail = childWith(manager.model().item(0), historyDataSourceTypeKey, QString(mailHistoryKey));
    ASSERT_NE(mail, nullptr);
    // Order 0 lists the oldest day first, so this is 5 July, while the grid asks for 9 July.
    // Finding the clicked row still current therefore shows the request was refused.
    const QModelIndex clicked = manager.model().indexFromItem(mail->child(0));
    click(manager.model(), clicked);
    manager.selectItemAtType(QString(mailHistoryKey), QString(), "2023-07-09");
    clock.advance(100);
    EXPECT_EQ(current(), clicked);
}

// The order code sorts the days and also the files within a day. Files b and c share 9 July at
// 09:00 and 11:00, so code 1 gives c, b, a and code 0 gives a, b, c.
TEST_F(Trees, HistoryOrderCodeOneListsTheNewestFirst)
{
    HistoryManager& history = HistoryManager::historyManager();
    history.addItem(path("p/a.jpg"), QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
    history.addItem(path("p/b.jpg"), QString(mailHistoryKey), QString(), "2023-07-09 09:00:00");
    history.addItem(path("p/c.jpg"), QString(mailHistoryKey), QString(), "2023-07-09 11:00:00");
    // Loads the added records into the container before it is read; the sorting below works on
    // that container.
    history.loadHistory();
    for (std::int64_t order : {0, 1}) {
        QStringList dates;
        QStringList files;
        for (const QVariant& type : HistoryViewMgr::sortedTypeItems(history.historyContainer(), order)) {
            // Looks at the mail type alone, as the sorted list may hold other types too.
            if (type.toMap().value(historyDataSourceTypeKey) != QString(mailHistoryKey))
                continue;
            for (const QVariant& date : type.toMap().value(historyDataSourceChildrenKey).toList()) {
                dates << date.toMap().value(historyDataSourceDateKey).toString();
                files << date.toMap().value(historyDataSourceChildrenKey).toStringList();
            }
        }
        if (order == 1) {
            EXPECT_EQ(dates, (QStringList{"2023-07-09", "2023-07-05"}));
            EXPECT_EQ(files, (QStringList{path("p/c.jpg"), path("p/b.jpg"), path("p/a.jpg")}));
        } else {
            EXPECT_EQ(dates, (QStringList{"2023-07-05", "2023-07-09"}));
            EXPECT_EQ(files, (QStringList{path("p/a.jpg"), path("p/b.jpg"), path("p/c.jpg")}));
        }
    }
}

TEST_F(Trees, HistoryAddsAPathOnlyOnce)
{
    // The type is not part of what makes an entry unique: the path alone decides, so the second
    // call fails although its type and source differ.
    EXPECT_TRUE(HistoryViewMgr::addItem(path("p/a.jpg"), QString(mailHistoryKey), QString()));
    EXPECT_FALSE(HistoryViewMgr::addItem(path("p/a.jpg"), QString(readHistoryKey), QString(scanHistoryKey)))
        << "held under another type already";
    HistoryManager::historyManager().loadHistory();
    // The refused call must leave no trace, not even an entry for its type without files.
    EXPECT_FALSE(HistoryManager::historyManager().historyContainer().contains(QString(readHistoryKey)));
}

// A history of two mail days and one scanned day, shown newest first.
class HistoryRows : public Trees {
protected:
    void SetUp() override
    {
        // The base comes first, since it makes the shared history and shows the view that the
        // lines below use.
        Trees::SetUp();
        HistoryManager& history = HistoryManager::historyManager();
        history.addItem(path("p/a.jpg"), QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
        history.addItem(path("p/b.jpg"), QString(mailHistoryKey), QString(), "2023-07-09 10:00:00");
        history.addItem(path("p/c.jpg"), QString(readHistoryKey), QString(scanHistoryKey), "2023-07-06 10:00:00");
        manager = std::make_unique<HistoryViewMgr>(&view);
        // Order 1 puts the newest first: under mail, child 0 is 9 July and child 1 is 5 July.
        // Tests that pick rows by number rely on this.
        manager->setContent(manager->sortedHistoryContainer(1, true));
        view.expandAll();
    }
    void TearDown() override
    {
        // Destroyed before the base takes down the shared history and the neighbours, so the
        // manager does not outlive what it works with.
        manager.reset();
        Trees::TearDown();
    }
    QStandardItem* type(QLatin1String key) { return childWith(manager->model().item(0), historyDataSourceTypeKey, QString(key)); }
    // Clicks and then lets the full delay pass, so a request from the grid made afterwards is
    // followed, not refused. A failed ASSERT here leaves only this helper, and the calling test
    // goes on.
    void choose(QStandardItem* item)
    {
        ASSERT_NE(item, nullptr);
        click(manager->model(), manager->model().indexFromItem(item));
        clock.advance(100);
    }

    // Held by pointer so that it can be made after the base SetUp and ended before the base
    // TearDown.
    std::unique_ptr<HistoryViewMgr> manager;
};

TEST_F(HistoryRows, SelectedItemInfoNamesTheRowAndLeadsBackToIt)
{
    EXPECT_TRUE(manager->selectedItemInfo().isEmpty()) << "nothing selected";
    choose(manager->model().item(0));
    EXPECT_TRUE(manager->selectedItemInfo().isEmpty()) << "the top row is no row record";

    choose(type(mailHistoryKey));
    EXPECT_EQ(manager->selectedItemInfo(), (QVariantMap{{historyDataSourceTypeKey, QString(mailHistoryKey)}}));

    // Read history has one level more than mail: its days sit under a source row, so the record of
    // such a day carries type, source and date, while a mail day has no source.
    QStandardItem* scans = childWith(type(readHistoryKey), historyDataSourceSourceKey, QString(scanHistoryKey));
    ASSERT_NE(scans, nullptr);
    choose(scans->child(0));
    EXPECT_EQ(manager->selectedItemInfo(),
        (QVariantMap{{historyDataSourceTypeKey, QString(readHistoryKey)}, {historyDataSourceSourceKey, QString(scanHistoryKey)},
            {"date", QDate(2023, 7, 6)}}));

    // Re-sorted oldest first, the grid's request with the remembered row
    // finds the same day, now in another place.
    choose(type(mailHistoryKey)->child(0));
    // Taken as a copy before the tree is filled again, because the row it describes does not
    // survive that.
    const QVariantMap before = manager->selectedItemInfo();
    EXPECT_EQ(before.value("date"), QVariant(QDate(2023, 7, 9)));
    manager->setContent(manager->sortedHistoryContainer(0, false));
    view.expandAll();
    // The date was kept as a QDate. Its text form through QVariant is the ISO one, "2023-07-09",
    // which is the form the day rows are found by.
    manager->selectItemAtType(before.value(historyDataSourceTypeKey).toString(), QString(), before.value("date").toString());
    EXPECT_EQ(info(current()).value(historyDataSourceDateKey), "2023-07-09");
    // The day moved from row 0 to row 1, so it was found by its record and not by its old
    // position.
    EXPECT_EQ(current().row(), 1) << "the newest day is second when oldest first";
}

// Rebuilding from the disk panel: the tree empties to its top row; a row
// number lost on the way becomes the top row, and a kept one stays.
TEST_F(HistoryRows, InitContentAndReselectLastRowEndOnARowThatExists)
{
    struct Case {
        const char* name;
        std::function<QStandardItem*()> chosen; // null: nothing chosen
        bool topSelectedAfter;
    };
    const Case cases[] = {
        {"nothing selected stays unselected", nullptr, false},
        {"the top row stays", [this] { return manager->model().item(0); }, true},
        {"a day row gone becomes the top row", [this] { return type(mailHistoryKey)->child(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from a full tree with no selection, so the outcome of the case before
        // it has no part in this one.
        manager->setContent(manager->sortedHistoryContainer(1, false));
        view.expandAll();
        view.selectionModel()->clear();
        if (c.chosen)
            choose(c.chosen());
        // The order matters: the tree is emptied, the remembered row is chosen again while only
        // the top row exists, and then the tree is filled. Day row 1 under mail cannot be found in
        // the emptied tree, so the top row takes its place and is still selected after the
        // filling.
        manager->initContent();
        EXPECT_EQ(manager->model().rowCount(manager->model().index(0, 0)), 0) << "only the top row is left";
        manager->reselectLastRow();
        manager->setContent(manager->sortedHistoryContainer(1, false));
        const bool topSelected = view.selectionModel()->isSelected(manager->model().index(0, 0));
        EXPECT_EQ(topSelected, c.topSelectedAfter);
        // Checks the number too, so a second row left selected beside the top one would fail.
        EXPECT_EQ(view.selectionModel()->selectedRows().size(), c.topSelectedAfter ? 1 : 0);
    }
    // The filter looks for the text "history //", which needs an empty type, so reports that name
    // a type are not counted.
    EXPECT_TRUE(neighbours.calls.filter("history //").isEmpty()) << "restoring the selection is no user choice";
}

// Choosing the delete row asks before clearing, and refuses to when the
// grid is empty; the top row ends selected either way.
TEST_F(Trees, ClearingTheHistoryAsksAndNeedsPicturesInTheGrid)
{
    // The grid's state picks the alert and the answer decides the rest. Without pictures message
    // 130 appears and nothing is cleared, even with answer 0. With pictures message 129 asks,
    // where answer 1 keeps the history and 0 clears it.
    struct Case {
        const char* name;
        bool pictures;
        const char* alert;
        int answer;
        bool cleared;
    } cases[] = {
        {"emptyGrid", false, "IDS_TESRX_MSG_130", 0, false},
        {"alternateButton", true, "IDS_TESRX_MSG_129", 1, false},
        {"defaultButton", true, "IDS_TESRX_MSG_129", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryManager::setSharedForTest(std::make_unique<HistoryManager>());
        HistoryManager::historyManager().addItem(path("p/a.jpg"), QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
        neighbours.pictures = c.pictures;
        // Must be in place before the click, as the alert is raised while the click is being
        // handled or the clock advanced.
        ScriptedAlerts::install().expect(QString::fromLatin1(c.alert), c.answer);
        HistoryViewMgr manager(&view);
        manager.setContent(manager.sortedHistoryContainer(0, true));
        view.expandAll();
        QStandardItem* deleteRow = childWith(manager.model().item(0), historyDataSourceTypeKey, QString(deleteHistoryKey));
        ASSERT_NE(deleteRow, nullptr);
        click(manager.model(), manager.model().indexFromItem(deleteRow));
        clock.advance(100);
        AlertService::setSharedForTest(nullptr);
        // Loads the history again, so the check below reads what was kept after the click and not
        // an earlier state.
        HistoryManager::historyManager().loadHistory();
        EXPECT_EQ(HistoryManager::historyManager().historyContainer().contains(QString(mailHistoryKey)), !c.cleared);
        EXPECT_EQ(current(), manager.model().index(0, 0));
    }
}

// From another sub-view the grid is first asked for the whole history (its
// answer may move the tree), the user's row is selected again before the
// question, and the cleared history is listed again.
TEST_F(Trees, ClearingTheHistoryFromAnotherSubViewShowsItAllFirstAndListsAfter)
{
    HistoryManager::historyManager().addItem(path("p/a.jpg"), QString(mailHistoryKey), QString(), "2023-07-05 10:00:00");
    neighbours.pictures = true;
    neighbours.subType = 0;
    ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_129"), 0);
    HistoryViewMgr manager(&view);
    manager.setContent(manager.sortedHistoryContainer(0, true));
    view.expandAll();
    QStandardItem* deleteRow = childWith(manager.model().item(0), historyDataSourceTypeKey, QString(deleteHistoryKey));
    ASSERT_NE(deleteRow, nullptr);
    QStringList selectedWhenAsked;
    // Notes which rows are selected at the moment the tree asks about pictures, which comes before
    // the user is questioned. The delete row must be back by then, although onHistory has moved
    // the selection away.
    neighbours.onPicturesAsked = [&] {
        for (const QModelIndex& row : view.selectionModel()->selectedRows())
            selectedWhenAsked << info(row).value(historyDataSourceTypeKey).toString();
    };
    // The grid's answer to the whole history selects another row in the tree.
    neighbours.onHistory = [&] {
        // select() moves the selection but leaves the current index where it is. The hook runs for
        // the first report alone, so the "history //" at the end does not set it off again.
        view.selectionModel()->select(manager.model().index(0, 0), QItemSelectionModel::ClearAndSelect);
    };
    click(manager.model(), manager.model().indexFromItem(deleteRow));
    clock.advance(100);
    AlertService::setSharedForTest(nullptr);
    // The hook refers to locals of this test, while the neighbours live on until the fixture ends.
    neighbours.onPicturesAsked = {};
    EXPECT_EQ(selectedWhenAsked, QStringList({ QString(deleteHistoryKey) }));
    EXPECT_EQ(neighbours.calls, QStringList({ "history //", "execute", "history //" }))
        << "the whole history, the listing after the clear, and the top row chosen at the end";
    HistoryManager::historyManager().loadHistory();
    EXPECT_FALSE(HistoryManager::historyManager().historyContainer().contains(QString(mailHistoryKey)));
}

TEST_F(Trees, CardDatesGiveYearRowsInOrderAndSelectForTheGrid)
{
    MemCardViewMgr card(&view);
    card.setContent({"2023/07/05", "2024/01/02"});
    QStandardItem* top = card.model().item(0);
    ASSERT_EQ(top->rowCount(), 2);
    EXPECT_EQ(info(top->child(0)).value("year"), "2023");
    EXPECT_EQ(info(top->child(1)).value("year"), "2024");
    // Counts the days of July 2023, one level below the month, as in the My Box tree.
    EXPECT_EQ(top->child(0)->child(0)->rowCount(), 1);

    // A record without a day selects the month row. No click came before it, so no delay is
    // running and the request is followed at once.
    card.selectThumbnailItem({{"year", "2024"}, {"month", "1"}});
    EXPECT_EQ(card.selectedItemInfo(), (QVariantMap{{"year", "2024"}, {"month", "1"}}));
    EXPECT_TRUE(neighbours.calls.isEmpty()) << "the grid is not told about its own request";

    // January 2024 holds only day 2, so day 9 matches no row and the month selected before stays,
    // as the last check also confirms.
    card.selectItemAtDate("2024", "1", "9");
    EXPECT_FALSE(card.selectByPicView()) << "nothing to select leaves the flag clear";
    card.selectItemAtDate(QString(), "1", QString());
    EXPECT_EQ(card.selectedItemInfo(), (QVariantMap{{"year", "2024"}, {"month", "1"}})) << "a month without a year selects nothing";
}

} // namespace
