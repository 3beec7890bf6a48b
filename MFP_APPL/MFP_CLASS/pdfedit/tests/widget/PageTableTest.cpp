// The page editor's table of pages: pages from files, moves, turns, deletion
// and undo, and dragging inside the table.

#include "PageEditorFixture.h"
#include "TableFixture.h"
#include "TSRPDFUndoManager.h"
#include "WDCImagePage.h"
#include "WDCImagePageCell.h"
#include "WDCImagePageTableView.h"

#include "NotificationCenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QObject>

namespace {

class PageTable : public PageEditorFixture {
protected:
    // Pages A to E, all thumbnails arrived.
    std::unique_ptr<WDCImagePageTableView> fiveLetters()
    {
        QStringList paths;
        for (const char* letter : { "A", "B", "C", "D", "E" })
            paths.append(writeJpeg(QStringLiteral("%1.jpg").arg(QLatin1String(letter)), Qt::gray));
        return makePageTable(paths);
    }
    // Clicks the cells one after another. The clicks add up: after rows 1 and 3 both are selected,
    // which the tests on moving and undo rely on.
    static void select(WDCImagePageTableView& table, std::initializer_list<int> rows)
    {
        for (int row : rows)
            table.cellClicked(table.index2cell(row));
    }
};

// The insertion is an index into the order before the move: 0 is in front of A, 5 is behind E.
struct MoveCase {
    const char* name;
    int insertion;
    QStringList expected;
};

class PageTableMoves : public PageTable, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PageTableMoves, TheSelectedPagesMoveBeforeTheFirstUnselectedPageAtTheIndex)
{
    auto table = fiveLetters();
    select(*table, { 1, 3 });
    // With B and D selected, insertion 3 points at D, which moves itself. The first unselected
    // page from there on is E, so the two go in front of E and the order becomes A, C, B, D, E.
    table->insertSelectedCellsTo(GetParam().insertion);
    EXPECT_EQ(pageNames(*table), GetParam().expected);
    EXPECT_EQ(table->selectedImagePages().size(), 2);
    // One undo puts the order back.
    TSRPDFUndoManager::sharedManager().doUndo();
    EXPECT_EQ(pageNames(*table), (QStringList { "A", "B", "C", "D", "E" }));
    // The undo restores the selection by row as well as the order.
    EXPECT_EQ(selectedRows(*table), (std::vector<int> { 1, 3 }));
}

INSTANTIATE_TEST_SUITE_P(BAndDSelected, PageTableMoves,
    ::testing::Values(MoveCase { "ToTheFront", 0, { "B", "D", "A", "C", "E" } },
        MoveCase { "BeforeASelectedPage", 3, { "A", "C", "B", "D", "E" } },
        MoveCase { "ToTheEnd", 5, { "A", "C", "E", "B", "D" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTable, APdfGivesOnePagePerPageAndAPictureOne)
{
    const QString pdf = writeOurPdf(QStringLiteral("D.pdf"), { Qt::red, Qt::green });
    const QString jpeg = writeJpeg(QStringLiteral("A.jpg"), Qt::blue);
    auto table = makePageTable({ pdf, jpeg });
    EXPECT_EQ(pageNames(*table), (QStringList { "D#1", "D#2", "A" }));
    // The path is listed once for each page, so a PDF of two pages appears twice.
    EXPECT_EQ(table->files(), (QStringList { pdf, pdf, jpeg }));
    EXPECT_EQ(table->numOfValidImages(), 3);
}

TEST_F(PageTable, AFileThatIsNoReadablePdfAddsNoPageAndAnUnreadablePictureIsInvalid)
{
    const QString broken = path(QStringLiteral("pictures/broken.pdf"));
    writeTestFile(broken, "%PDF-1.4\nnot really\n");
    const QString notAPicture = path(QStringLiteral("pictures/noise.jpg"));
    writeTestFile(notAPicture, "not a picture");
    auto table = makePageTable({ broken, notAPicture });
    // The two kinds of failure differ: the broken PDF leaves no trace in the table, while the
    // unreadable picture keeps a cell that is marked invalid and not counted as valid.
    EXPECT_EQ(pageNames(*table), (QStringList { "noise" }));
    EXPECT_TRUE(table->imagePages().first()->isInvalid());
    EXPECT_EQ(table->numOfValidImages(), 0);
}

TEST_F(PageTable, QuarterTurnsStayWithinAHalfTurnEachWay)
{
    float right = 0;
    float left = 0;
    std::vector<float> rights;
    std::vector<float> lefts;
    for (int i = 0; i < 4; ++i) {
        // The new angle is stored back and is the start of the next turn. Right takes 90 off, and
        // the third turn would reach -270, which comes back as 90; left adds 90, and 270 comes
        // back as -90. A half turn is thus -180 one way and 180 the other.
        rights.push_back(right = WDCImagePage::rotatedAngle(right, true));
        lefts.push_back(left = WDCImagePage::rotatedAngle(left, false));
    }
    EXPECT_EQ(rights, (std::vector<float> { -90, -180, 90, 0 }));
    EXPECT_EQ(lefts, (std::vector<float> { 90, 180, -90, 0 }));
}

TEST_F(PageTable, TurningTurnsTheThumbnailsAndUndoTurnsTheSamePagesBack)
{
    auto table = fiveLetters();
    select(*table, { 0, 2 });
    const QSize upright = table->imagePages()[0]->thumbnail().size();
    table->setSelectedCellRotate(true);
    EXPECT_EQ(table->imagePages()[0]->angle(), -90);
    EXPECT_EQ(table->imagePages()[2]->angle(), -90);
    EXPECT_EQ(table->imagePages()[1]->angle(), 0);
    EXPECT_EQ(table->imagePages()[0]->thumbnail().size(), upright.transposed());
    table->cellClicked(table->index2cell(0));   // the selection moves on
    // The undo has to go by the pages it recorded and not by the current selection, which the
    // click has just changed.
    TSRPDFUndoManager::sharedManager().doUndo();
    EXPECT_EQ(table->imagePages()[0]->angle(), 0);
    EXPECT_EQ(table->imagePages()[2]->angle(), 0);
    EXPECT_EQ(selectedRows(*table), (std::vector<int> { 0, 2 }));
    // The store holds a single record, and the undo has used it up.
    EXPECT_FALSE(TSRPDFUndoManager::sharedManager().hasUndoInfo());
}

TEST_F(PageTable, UndoAfterADeleteBringsThePagesBackInTheirPlaces)
{
    auto table = fiveLetters();
    select(*table, { 1, 3 });
    // A weak pointer, so that the test itself does not keep the page alive and the check below
    // speaks for the undo record.
    std::weak_ptr<WDCImagePage> deleted = table->imagePages()[1];
    // Deletion is asked for by a notification and not by a call on the table. The names are
    // checked on the next line, so the pages must be gone by the time post returns.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kPDFEditDeleteSelectedImages));
    EXPECT_EQ(pageNames(*table), (QStringList { "A", "C", "E" }));
    // The undo record keeps the deleted page alive.
    EXPECT_FALSE(deleted.expired());
    TSRPDFUndoManager::sharedManager().doUndo();
    EXPECT_EQ(pageNames(*table), (QStringList { "A", "B", "C", "D", "E" }));
    EXPECT_EQ(selectedRows(*table), (std::vector<int> { 1, 3 }));
}

TEST_F(PageTable, TheUndoStoreKeepsOneRecordAndAnnouncesIt)
{
    TSRPDFUndoManager& undo = TSRPDFUndoManager::sharedManager();
    QObject observer;
    QList<int> announced;
    int undos = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Collects the "stored" value of each reset notice; the second observer counts the undos
    // carried out.
    center.addObserver(&observer, QString::fromLatin1(kPDFEditUndoReset), nullptr,
        [&](const Notification& note) { announced.append(note.userInfo.value(QStringLiteral("stored")).toInt()); });
    center.addObserver(&observer, QString::fromLatin1(kPDFEditDoUndo), nullptr, [&](const Notification&) { ++undos; });

    undo.doUndo();   // nothing to undo: nothing posted
    undo.setUndoForSorting({}, 0);   // an empty table stores nothing
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(undos, 0);

    auto table = fiveLetters();
    // Emptied so that the list below holds the notices of the two turns alone.
    announced.clear();
    select(*table, { 0 });
    table->setSelectedCellRotate(true);
    table->setSelectedCellRotate(true);
    // The second turn replaces the record of the first, yet is announced again.
    EXPECT_EQ(announced, (QList<int> { 1, 1 }));
    ASSERT_TRUE(undo.hasUndoInfo());
    EXPECT_TRUE(undo.undoInfo()->preview.has_value());
    undo.doUndo();
    // Only the second turn is undone.
    EXPECT_EQ(table->imagePages()[0]->angle(), -90);
    // The angle went 0, -90, -180 and back to -90. The store is empty now, so this call posts
    // nothing and the count of undos stays at 1.
    undo.doUndo();
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(table->imagePages()[0]->angle(), -90);

    // The record made next has no preview part, unlike the one stored by the turn above, because
    // the previewed cell is cleared before it is stored.
    undo.setPreviewedCell(std::nullopt);
    undo.setUndoForSorting(table->imagePageCells(), 0);
    EXPECT_FALSE(undo.undoInfo()->preview.has_value());
}

TEST_F(PageTable, DraggingACellNextToItselfShowsNoMarkerAndMovesNothing)
{
    auto table = fiveLetters();   // three columns of 102 wide, margin 6
    select(*table, { 2 });
    table->setDragCellIndex(2);
    // Gives a point in the first row at a share of the column's width, despite the name not just
    // its centre: column 2 at 0.25 is x = 6 + 204 + 25.5 = 235.5.
    const auto centreOfColumn = [&](int column, double share) {
        return QPointF(6 + column * 102 + 102 * share, 60);
    };
    // Left half of cell 2 is insertion 2, its right half insertion 3.
    EXPECT_EQ(table->indexOfInsertionAtPos(centreOfColumn(2, 0.25)), 2);
    EXPECT_EQ(table->indexOfInsertionAtPos(centreOfColumn(2, 0.75)), 3);
    // Insertions 2 and 3 are the two edges of the dragged cell and would leave C where it is, so
    // both are refused and no destination is set.
    for (double share : { 0.25, 0.75 }) {
        EXPECT_FALSE(table->draggingUpdated(centreOfColumn(2, share), table.get()));
        EXPECT_EQ(table->dropDest(), -1);
    }
    EXPECT_TRUE(table->draggingUpdated(centreOfColumn(0, 0.25), table.get()));
    EXPECT_EQ(table->dropDest(), 0);
    EXPECT_FALSE(table->dropDestRect(0, 2).isEmpty());
    EXPECT_TRUE(table->performDrop(table.get()));
    // The drop uses the destination 0 set by the last draggingUpdated, so C goes to the front;
    // afterwards the destination is back at -1.
    EXPECT_EQ(pageNames(*table), (QStringList { "C", "A", "B", "D", "E" }));
    EXPECT_EQ(table->dropDest(), -1);
}

// The editor opens with page 1 selected. A page dragged from there to the
// left edge of page 1 becomes page 1; with Ctrl held it takes the selected
// pages along, in their order.
TEST_F(PageTable, APageDraggedWithoutCtrlMovesAlone)
{
    struct Row {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
    } rows[] = {
        {"plain", Qt::NoModifier, {"C", "A", "B", "D", "E"}},
        {"with Ctrl", Qt::ControlModifier, {"A", "C", "B", "D", "E"}},
    };
    for (const Row& row : rows) {
        auto table = fiveLetters();   // three columns of 102 wide, margin 6
        select(*table, {0});
        // Stands in for the real drag loop: when the table starts its drag, this hovers over the
        // left edge of the first cell and drops there, with the table itself as the source.
        WDCImageTableView::setDragRunnerForTest([&](QDrag&) {
            const QPointF leftEdgeOfTheFirst(6 + 4, 60);
            EXPECT_TRUE(table->draggingUpdated(leftEdgeOfTheFirst, table.get())) << row.name;
            EXPECT_TRUE(table->performDrop(table.get())) << row.name;
        });
        const QPointF from = TableFixture::centreOf(*table, 2);
        TableFixture::press(*table, from, row.modifiers);
        TableFixture::drag(*table, from + QPointF(0, 90), row.modifiers);
        TableFixture::release(*table, from + QPointF(0, 90), row.modifiers);
        // The runner is shared by all tables and captures this round's table and row by reference,
        // so it must be gone before they are.
        WDCImageTableView::setDragRunnerForTest({});
        // Page A is selected and C is dragged. Without Ctrl, C alone goes to the front; with Ctrl,
        // A and C go together in table order, giving A, C, B, D, E.
        EXPECT_EQ(pageNames(*table), row.expected) << row.name;
    }
}

TEST_F(PageTable, ADropFromAnywhereElseIsRefusedAndMovesNothing)
{
    auto table = fiveLetters();
    auto other = fiveLetters();
    select(*table, { 4 });
    table->setDragCellIndex(-1);
    EXPECT_TRUE(table->acceptsDropFrom(table.get()));
    EXPECT_FALSE(table->acceptsDropFrom(other.get()));
    EXPECT_FALSE(table->acceptsDropFrom(nullptr)) << "another window's drag";
    // The point lies in the left half of the first cell, and E is selected. If a foreign drag were
    // accepted, E would move to the front, so the unchanged order at the end means something.
    EXPECT_FALSE(table->draggingUpdated(QPointF(20, 60), other.get()));
    EXPECT_FALSE(table->draggingUpdated(QPointF(20, 60), nullptr));
    EXPECT_FALSE(table->performDrop(other.get()));
    EXPECT_EQ(pageNames(*table), (QStringList { "A", "B", "C", "D", "E" }));
}

TEST_F(PageTable, APdfThumbnailArrivingAfterATurnIsTurnedToo)
{
    const QString pdf = writeOurPdf(QStringLiteral("Tall.pdf"), { Qt::red });
    // The table is set up by hand here because the page has to be turned while it is still
    // loading; the assertion on isLoading makes sure of that.
    WDCImagePageTableView table(false, true);
    table.resize(340, 480);
    table.show();
    table.addFiles({ pdf });
    ASSERT_EQ(table.numOfCells(), 1);
    // Clicked and turned before its thumbnail came.
    table.cellClicked(table.index2cell(0));
    std::shared_ptr<WDCImagePage> page = table.imagePages().first();
    ASSERT_TRUE(page->isLoading());
    // The turn is made with no picture there yet, so the thumbnail has to take up the page's angle
    // when it arrives.
    table.setSelectedCellRotate(false);
    waitForPages(table);
    const QImage thumbnail = page->thumbnail();
    ASSERT_FALSE(thumbnail.isNull());
    // The page is taller than wide; turned a quarter it shows wider than tall.
    EXPECT_GT(thumbnail.width(), thumbnail.height());
    EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), WDCImagePage::kThumbnailSide);
}

TEST_F(PageTable, KeysMoveTheFocusAndSelectAllTakesOnlyLoadedPages)
{
    auto table = fiveLetters();
    table->cellClicked(table->index2cell(0));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(table.get(), &right);
    EXPECT_EQ(selectedRows(*table), (std::vector<int> { 1 }));
    QKeyEvent shiftRight(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    // Shift extends the selection from B to C and moves the focus along, where the plain key
    // before it replaced the selection.
    QApplication::sendEvent(table.get(), &shiftRight);
    EXPECT_EQ(selectedRows(*table), (std::vector<int> { 1, 2 }));
    // Right on the last cell of a row goes to the first of the next row.
    EXPECT_EQ(table->focusedCell(), (CellPosition { 0, 2 }));
    QApplication::sendEvent(table.get(), &right);
    // Positions are row, then column. With three columns the cell after (0, 2) is (1, 0), which is
    // page D.
    EXPECT_EQ(table->focusedCell(), (CellPosition { 1, 0 }));

    table->addFiles({ path(QStringLiteral("pictures/A.jpg")) });   // still loading
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // The sixth page, at index 5, has no thumbnail yet and is left out of the selection.
    QApplication::sendEvent(table.get(), &selectAll);
    EXPECT_EQ(selectedRows(*table), (std::vector<int> { 0, 1, 2, 3, 4 }));
}

} // namespace
