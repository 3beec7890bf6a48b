// Layout, geometry, scrolling, the size slider and tooltips of the thumbnail table.

#include "TableFixture.h"
#include "WDCTableCell.h"
#include "WDCTableView.h"

#include <QSlider>

#include <memory>

namespace {

// One parameter set: the inputs of a layout pass, then the results expected from it. The two are
// checked as a whole, so a changed input needs its columns, rows, plane and width worked out
// again.
struct LayoutCase {
    // Becomes the suffix of the generated test name, so it must be unique and consist of letters
    // and digits.
    const char* name;
    bool singleRow;
    int width;
    int height;
    QSizeF cellSize;
    float margin;
    int cells;
    int columns;
    int rows;
    QSizeF plane; // the table's plane after the layout pass
    // The cell width may differ from cellSize, because a table too narrow for one cell narrows the
    // cell.
    double cellWidthAfter;
};

class TableLayout : public TableFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TableLayout, RowsColumnsAndPlaneFollowTheCellsAndTheRoom)
{
    const LayoutCase& c = GetParam();
    // A strip without horizontal scroller keeps its whole height.
    WDCTableView table(!c.singleRow, !c.singleRow);
    table.setDrawBorder(false);
    table.resize(c.width, c.height);
    table.show();
    for (int i = 0; i < c.cells; ++i)
        table.addCell(std::make_shared<WDCTableCell>());
    // Set after the cells are added, so this call has to lay out cells that are already there.
    table.setCellSize(c.cellSize, c.margin);
    EXPECT_EQ(table.numOfCols(), c.columns);
    EXPECT_EQ(table.numOfRows(), c.rows);
    EXPECT_EQ(table.bounds(), c.plane);
    EXPECT_EQ(table.cellSize().width(), c.cellWidthAfter);
    // Every side stays a usable divisor.
    EXPECT_GE(table.cellSize().width(), 1);
    EXPECT_GE(table.cellSize().height(), 1);
    // Even with a left margin the origin belongs to the first cell, because the margin counts as
    // part of column 0. An empty table has no cell to give.
    const CellPosition first = c.cells > 0 ? CellPosition { 0, 0 } : kNoCellPosition;
    EXPECT_EQ(table.point2Cell(QPointF(0, 0)), first);
}

// Margins count once at each side, not between cells: three cells of 100 with margin 10 need 320
// of 330, a fourth would need 420. Seven cells then fill ceil(7 / 3) = 3 rows, 300 high, and the
// plane keeps the view's 400. The strip of four needs 4 * 100 + 2 * 6 = 412 and outgrows its 300.
// With width 110 and margin 6 only 98 remain, so the single cell takes the full 110.
INSTANTIATE_TEST_SUITE_P(Tables, TableLayout,
    ::testing::Values(
        LayoutCase { "sevenCellsThreeARow", false, 330, 400, { 100, 100 }, 10, 7, 3, 3, { 330, 400 }, 100 },
        LayoutCase { "sixCellsThreeARow", false, 330, 400, { 100, 100 }, 10, 6, 3, 2, { 330, 400 }, 100 },
        LayoutCase { "noCells", false, 330, 400, { 100, 100 }, 10, 0, 3, 0, { 330, 400 }, 100 },
        LayoutCase { "narrowerThanOneCell", false, 90, 400, { 100, 100 }, 0, 2, 1, 2, { 90, 400 }, 90 },
        LayoutCase { "marginsLeaveNoRoom", false, 110, 400, { 100, 100 }, 6, 1, 1, 1, { 110, 400 }, 110 },
        LayoutCase { "stripOfFour", true, 300, 100, { 100, 100 }, 6, 4, 4, 1, { 412, 100 }, 100 },
        LayoutCase { "stripWiderThanItsCells", true, 600, 100, { 100, 100 }, 6, 4, 4, 1, { 598, 100 }, 100 },
        LayoutCase { "zeroWidth", false, 0, 400, { 100, 100 }, 0, 3, 1, 3, { 0, 400 }, 1 },
        LayoutCase { "zeroHeightStrip", true, 300, 0, { 100, 0 }, 0, 3, 3, 1, { 300, 0 }, 100 }),
    [](const auto& info) { return std::string(info.param.name); });

class TableGeometry : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        table = std::make_unique<WDCTableView>(true, true);
        table->setDrawBorder(false);
        // Three rows of 100 in 250: a vertical scroller takes its width, three columns still fit.
        table->resize(340, 250);
        table->show();
        table->setCellSize(QSizeF(100, 100), 5);
        for (int i = 0; i < 7; ++i)
            table->addCell(std::make_shared<WDCTableCell>());
    }
    // Made anew for each test, as the tests resize, scroll and select in it.
    std::unique_ptr<WDCTableView> table;
};

TEST_F(TableGeometry, PointsMapToCellsOnlyWhereCellsStand)
{
    // x = 3 lies before the first cell's frame, which starts at 5, but still counts as column 0.
    EXPECT_EQ(table->point2Cell(QPointF(3, 50)), (CellPosition { 0, 0 })) << "left margin";
    // (215 - 5) / 100 gives column 2 and 150 / 100 gives row 1.
    EXPECT_EQ(table->point2Cell(QPointF(215, 150)), (CellPosition { 1, 2 }));
    // The three columns end at 5 + 300 = 305, and unlike the left margin the right one belongs to
    // no cell.
    EXPECT_EQ(table->point2Cell(QPointF(310, 50)), kNoCellPosition) << "right margin";
    // Row 2, column 1 would be index 2 * 3 + 1 = 7, while the seven cells end at index 6.
    EXPECT_EQ(table->point2Cell(QPointF(150, 250)), kNoCellPosition) << "after the last cell of the last row";
    EXPECT_EQ(table->point2Cell(QPointF(50, 350)), kNoCellPosition) << "below the last row";
    EXPECT_EQ(table->cellFrameAtCell({ 2, 0 }), QRectF(5, 200, 100, 100));
}

TEST_F(TableGeometry, ScrollingMovesTheLeastDistanceThatShowsTheCell)
{
    // Visible: 0..250; row 2 is 200..300, half below.
    table->scrollAtCell({ 2, 0 });
    // The view moves down by 50, from 0..250 to 50..300.
    EXPECT_EQ(table->visibleRect().bottom(), 300) << "bottom edges meet";
    table->scrollAtCell({ 0, 1 });
    // Row 0 is 0..100 and the view now starts at 50, so it moves back up by 50.
    EXPECT_EQ(table->visibleRect().top(), 0) << "top edges meet";
    table->scrollAtCell({ 1, 1 });
    EXPECT_EQ(table->visibleRect().top(), 0) << "a cell in view does not scroll";
}

TEST_F(TableGeometry, TheFocusedCellKeepsItsIndexWhenTheColumnsChange)
{
    table->selectCellAtIndex(5);
    // With three columns index 5 is 1 * 3 + 2.
    EXPECT_EQ(table->focusedCell(), (CellPosition { 1, 2 }));
    // Width 240 holds two columns (210 with margins) but not three (310), so index 5 becomes 2 * 2
    // + 1: row 2, column 1.
    table->resize(240, 450);
    EXPECT_EQ(table->numOfCols(), 2);
    EXPECT_EQ(table->focusedCell(), (CellPosition { 2, 1 }));
    EXPECT_EQ(table->selectedCellIndex(), 5);
}

TEST_F(TableGeometry, SliderStepsSetTheCellSizeAndStopAtBothEnds)
{
    // A plain QSlider runs from 0 to 99, so the stops at 5 and 1 checked below come from the table
    // and not from the slider's defaults.
    QSlider slider;
    table->setSlider(&slider);
    slider.setValue(5);
    table->changeCellSizeIn();
    // Step 5 is the upper end: the step stays, and the size that belongs to it is in place.
    EXPECT_EQ(table->sliderValue(), 5);
    EXPECT_EQ(table->cellSize(), QSizeF(174, 194));
    slider.setValue(2);
    table->changeCellSizeOut();
    EXPECT_EQ(table->sliderValue(), 1);
    EXPECT_EQ(table->cellSize(), QSizeF(98, 118));
    table->changeCellSizeOut();
    EXPECT_EQ(table->sliderValue(), 1);
    table->changeCellSize(9);
    EXPECT_EQ(table->cellSize(), QSizeF(98, 118)) << "an unknown step keeps the size";
}

TEST_F(TableGeometry, ALargerCellSizeKeepsEveryRowWithinReach)
{
    // Still three columns, but each row taller: the plane grows with them.
    table->setCellSize(QSizeF(100, 117), 5);
    EXPECT_EQ(table->numOfRows(), 3);
    EXPECT_EQ(table->bounds().height(), 3 * 117);
    // Position { 2, 2 } would be index 8 and holds no cell, yet its row can be scrolled to: it
    // spans 234..351, which puts the bottom of the view at 351.
    table->scrollAtCell({ 2, 2 });
    EXPECT_EQ(table->visibleRect().bottom(), 3 * 117);
}

TEST_F(TableGeometry, AWindowResizeKeepsTheTooltipRegionsAndOtherLayoutsDropThem)
{
    table->addToolTipRegion(QRectF(10, 0, 100, 100), QStringLiteral("first"));
    // Three columns need 310, so this resize also changes the column count, and the region still
    // has to survive.
    table->resize(300, 260);
    EXPECT_EQ(table->toolTipRegions().size(), 1);
    table->setCellSize(QSizeF(90, 90));
    EXPECT_TRUE(table->toolTipRegions().isEmpty());
}

TEST(TableTargets, ActionsReachOnlyALivingTargetWithAnAction)
{
    WDCTableView table(true, true);
    int selections = 0;
    int contents = 0;
    {
        auto target = std::make_unique<QObject>();
        // The first action counts selections, the second counts added cells. Each is tied to the
        // target's lifetime, which ends with this block.
        table.setTarget(target.get(), [&](WDCTableView&) { ++selections; });
        table.setAddTarget(target.get(), [&](WDCTableView&) { ++contents; });
        table.addCell(std::make_shared<WDCTableCell>());
        table.selectCellAtIndex(0);
        EXPECT_EQ(selections, 1);
        EXPECT_EQ(contents, 1);
    }
    // Adding and selecting still work without the target; only the counters stay where they were.
    table.addCell(std::make_shared<WDCTableCell>());
    table.selectCellAtIndex(1);
    EXPECT_EQ(selections, 1) << "the target is gone";
    EXPECT_EQ(contents, 1);
    table.selectCellAtIndex(7);
    EXPECT_EQ(table.selectedCellIndex(), 1) << "an index beyond the cells changes nothing";
}

TEST(TableSelection, WithoutMultipleSelectionOneCellStaysSelected)
{
    WDCTableView table(true, true);
    table.resize(400, 400);
    for (int i = 0; i < 3; ++i)
        table.addCell(std::make_shared<WDCTableCell>());
    table.selectCellAtIndex(0);
    table.selectCellAtIndex(2);
    EXPECT_FALSE(table.cells()[0]->isSelected());
    EXPECT_TRUE(table.cells()[2]->isSelected());
    // Cell 2 stays selected across the switch, so selecting cell 1 makes two.
    table.setMultipleSelect(true);
    table.selectCellAtIndex(1);
    EXPECT_EQ(table.selectedCells().size(), 2);
    table.removeAllCells();
    EXPECT_EQ(table.selectedCell(), nullptr);
}

} // namespace
