// Clicking, rubber bands, keys and removal in the image-file table.

#include "TableFixture.h"
#include "WDCFileManager.h"
#include "WDCImageFileCell.h"

#include "Pasteboard.h"

#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

namespace {

// Drives the picture table with synthetic clicks, drags and keys, then checks which cells are
// selected, which one has the focus and which actions fired. Selection and focus are separate
// states: a click on a cell changes both, while the arrow keys move only the focus. The tables are
// 300 wide with cells of 100 × 100, so cell n sits in row n / 3 and column n % 3, and the tests
// can aim at plain coordinates.
class ImageTableClicks : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        // Three columns of 100 × 100, no margin.
        table = makeTable(false, 300, 400);
        // With this size the seven cells fill rows 0 and 1 and leave cell 6 alone in row 2, at x 0
        // to 100 and y 200 to 300, with empty space beside and below it.
        table->setCellSize(QSizeF(100, 100));
        fill(*table, 7);
    }
    std::unique_ptr<WDCImageTableView> table;
};

TEST_F(ImageTableClicks, APlainClickSelectsOnlyTheCellAndControlClickTogglesOne)
{
    click(*table, centreOf(*table, 1));
    click(*table, centreOf(*table, 4));
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 4 }));
    click(*table, centreOf(*table, 6), Qt::ControlModifier);
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 4, 6 }));
    click(*table, centreOf(*table, 4), Qt::ControlModifier);
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 6 }));
    // The focus stays on the cell clicked last, cell 4 in row 1 and column 1, although that click
    // has just deselected it.
    EXPECT_EQ(table->focusedCell(), (CellPosition { 1, 1 }));
}

// The range follows the index order across rows: 2 at the end of row 0, then 3, 4 and 5 in row 1.
// A rectangle between the two clicks would hold only 2 and 5.
TEST_F(ImageTableClicks, ShiftClickSelectsTheRangeFromTheAnchorAndFocusesTheClickedCell)
{
    click(*table, centreOf(*table, 2));
    click(*table, centreOf(*table, 5), Qt::ShiftModifier);
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 2, 3, 4, 5 }));
    EXPECT_EQ(table->selectedCellIndex(), 5);
}

TEST_F(ImageTableClicks, AClickBesideTheCellsKeepsTheSelection)
{
    click(*table, centreOf(*table, 3));
    // (150, 250) is where a cell 7 would be, and (50, 390) is below row 2, which ends at 300.
    for (const QPointF beside : { QPointF(150, 250), QPointF(50, 390) })
        click(*table, beside);
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 3 }));
}

TEST_F(ImageTableClicks, ADoubleClickSendsOnlyTheDoubleClickAction)
{
    QObject target;
    int doubles = 0;
    int selections = 0;
    table->setDoubleClickAction([&](WDCTableView&) { ++doubles; }, &target);
    // Counted apart from the double clicks, because an ordinary click comes first. That click
    // reports twice, and the second press must add no report and must not toggle cell 2 off again.
    table->setTarget(&target, [&](WDCTableView&) { ++selections; });
    doubleClick(*table, centreOf(*table, 2));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(selections, 2) << "the first click's clear and toggle only";
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 2 })) << "as the first click left it";
}

TEST_F(ImageTableClicks, ARubberBandFromBesideTheCellsSelectsWhatItCovers)
{
    // Cell 6 lies left of the band drawn below, so its selection shows that a band without Control
    // replaces what was selected before.
    click(*table, centreOf(*table, 6));
    // From the empty place after the last cell up over cells 4 and 5.
    press(*table, QPointF(250, 250));
    drag(*table, QPointF(250, 250));
    drag(*table, QPointF(150, 150));
    // The band spans 150 to 250 both ways and covers 4 and 5 only in part, which is enough. The
    // selection is already made while the button is still down.
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 4, 5 }));
    EXPECT_FALSE(table->trackingRect().isEmpty());
    release(*table, QPointF(150, 150));
    EXPECT_TRUE(table->trackingRect().isEmpty());
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 4, 5 }));
}

TEST_F(ImageTableClicks, ARubberBandWithControlOverSelectedCellsDeselectsThem)
{
    click(*table, centreOf(*table, 4));
    click(*table, centreOf(*table, 5), Qt::ControlModifier);
    // The same move as in the test above, where it selects 4 and 5. With Control held and both
    // already selected, it must switch them off instead.
    press(*table, QPointF(250, 250), Qt::ControlModifier);
    drag(*table, QPointF(250, 250), Qt::ControlModifier);
    drag(*table, QPointF(150, 150), Qt::ControlModifier);
    release(*table, QPointF(150, 150), Qt::ControlModifier);
    EXPECT_TRUE(selectedIndexes(*table).empty());
}

TEST_F(ImageTableClicks, LeavingAPressedPictureSelectsItAndDragsIt)
{
    QList<quint64> dragged;
    // Receives the drag in place of the real one. Data without picture ids gives an empty list,
    // which the size check below catches.
    WDCImageTableView::setDragRunnerForTest(
        [&](QDrag& drag) { dragged = Pasteboard::wdcImageFiles(*drag.mimeData()).value_or(QList<quint64>()); });
    press(*table, centreOf(*table, 1));
    drag(*table, centreOf(*table, 1) + QPointF(5, 5));
    EXPECT_TRUE(dragged.isEmpty()) << "still inside the cell";
    // Cell 1 has its centre at (150, 50), so the move by 5 stayed inside it, while (250, 50) is in
    // cell 2. The cell that was pressed is selected and dragged, not the one reached.
    drag(*table, centreOf(*table, 2));
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 1 }));
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged.front(), table->imageFiles()[1]->registryId());
}

// The indexes in selected and focus count the table before the removal, those in selectedAfter
// count the shortened one.
struct RemovalCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<int> selected;
    int focus;
    std::vector<QString> left;
    std::vector<int> selectedAfter;
};

class ImageTableRemoval : public TableFixture, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ImageTableRemoval, KeepsANeighbourSelected)
{
    const RemovalCase& c = GetParam();
    auto table = makeTable(false, 300, 400);
    table->setCellSize(QSizeF(100, 100));
    fill(*table, 6);
    for (int index : c.selected)
        table->cells()[std::size_t(index)]->setSelected(true);
    // Moves the focus and leaves the selection made above alone, so middlePair still removes both
    // 2 and 3.
    table->selectCell(table->index2cell(c.focus));
    int contentChanges = 0;
    QObject target;
    // Registered after the table is filled, so the count covers the removal alone: one report for
    // all removed cells together.
    table->setAddTarget(&target, [&](WDCTableView&) { ++contentChanges; });
    table->removeSelectedImage();
    std::vector<QString> left;
    for (WDCImageFile* item : table->imageFiles())
        left.push_back(item->name());
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(selectedIndexes(*table), c.selectedAfter);
    EXPECT_EQ(contentChanges, 1);
    if (!c.selectedAfter.empty()) {
        EXPECT_EQ(table->selectedCellIndex(), c.selectedAfter.front());
    }
}

// After middlePair, index 2 is 4.jpg, which moved up into the gap. After lastPair nothing follows
// the gap, so the new last cell, 3.jpg at index 3, is selected. With everything removed no
// neighbour is left to select.
INSTANTIATE_TEST_SUITE_P(Tables, ImageTableRemoval,
    ::testing::Values(
        RemovalCase { "middlePair", { 2, 3 }, 3, { "0.jpg", "1.jpg", "4.jpg", "5.jpg" }, { 2 } },
        RemovalCase { "lastPair", { 4, 5 }, 5, { "0.jpg", "1.jpg", "2.jpg", "3.jpg" }, { 3 } },
        RemovalCase { "everything", { 0, 1, 2, 3, 4, 5 }, 2, {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

class ImageTableKeys : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        table = makeTable(false, 300, 400);
        table->setCellSize(QSizeF(100, 100));
    }
    // Items 0 to 5; those named in `loading` still wait for their data.
    void fillWithLoading(const std::vector<int>& loading)
    {
        for (int i = 0; i < 6; ++i) {
            const bool waits = std::find(loading.begin(), loading.end(), i) != loading.end();
            table->addCell(WDCImageFileCell::imageFileCellWithImageFile(
                makeItem(QString::number(i) + QStringLiteral(".jpg"), waits)));
        }
    }
    // Sends the event straight to the table and returns once it is handled, so the table needs no
    // active window for it.
    void key(int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(table.get(), &event);
    }
    std::unique_ptr<WDCImageTableView> table;
};

// The grid is 0 1 2 above 3 4 5, with 1, 4 and 5 loading. Left and Right run on across the row
// ends, so 2 and 3 are neighbours.
TEST_F(ImageTableKeys, ArrowsSkipItemsWithoutThumbnailOrStay)
{
    fillWithLoading({ 1, 4, 5 });
    table->selectCell({ 0, 0 });
    key(Qt::Key_Right);
    EXPECT_EQ(table->selectedCellIndex(), 2) << "over the loading cell 1";
    key(Qt::Key_Down);
    EXPECT_EQ(table->selectedCellIndex(), 2) << "5 and everything after it is loading";
    key(Qt::Key_Right);
    EXPECT_EQ(table->selectedCellIndex(), 3) << "from the last column to the next row";
    key(Qt::Key_Left);
    EXPECT_EQ(table->selectedCellIndex(), 2);
    EXPECT_TRUE(selectedIndexes(*table).empty()) << "keys move the focus only";
    key(Qt::Key_Space);
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 2 }));
}

TEST_F(ImageTableKeys, SelectAllLeavesItemsWithoutThumbnailOut)
{
    fillWithLoading({ 1, 3 });
    table->selectAll();
    EXPECT_EQ(selectedIndexes(*table), (std::vector<int> { 0, 2, 4, 5 }));
    EXPECT_FALSE(table->areAllImagesLoaded());
}

TEST_F(ImageTableKeys, LosingTheKeyboardFocusDeselectsEverything)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    table->setParent(&window);
    layout->addWidget(table.get());
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The table needs its cells before it is asked to take the focus, since an empty one refuses
    // it.
    fillWithLoading({});
    table->setFocus(Qt::OtherFocusReason);
    table->selectAll();
    EXPECT_EQ(selectedIndexes(*table).size(), 6u);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(selectedIndexes(*table).empty());
    // The fixture's unique_ptr owns the table, but a parent widget deletes its children. Without
    // this step the window, destroyed first, would delete the table and the pointer would then
    // delete it again.
    table->setParent(nullptr);
}

TEST_F(ImageTableKeys, AnEmptyTableRefusesTheKeyboardFocus)
{
    EXPECT_FALSE(table->becomeFirstResponder());
    // There is no cell for the arrow to reach, so the key must neither select anything nor bring
    // the focus in.
    key(Qt::Key_Right);
    EXPECT_FALSE(table->isFirstResponder());
    EXPECT_TRUE(selectedIndexes(*table).empty());
}

} // namespace
