// Clicks, modifier clicks, the rubber band and keys on a shown grid.

#include "GridFixture.h"

#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include <QTest>

namespace {

// Notes the drag the grid asks for in place of starting one. draggedIndex stays -1 until then.
class DragRecordingGrid : public mfpPicView {
public:
    void dragItems(std::int32_t index, QMouseEvent*, const QSizeF& imageSize) override
    {
        draggedIndex = index;
        draggedSize = imageSize;
    }
    std::int32_t draggedIndex = -1;
    QSizeF draggedSize;
};

} // namespace

class GridSelection : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        writePictures(path(QStringLiteral("pics")), QStringList(15, QStringLiteral("png")), QSize(40, 30));
        gMFPGlobal.thumbnailSizeLevel = 1;
        scroll = std::make_unique<mfpPicScrollView>();
        // No scroll bar and a fixed size keep the layout at five pictures to a row, which the
        // rubber band test counts on.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->resize(500, 400);
        // The same object under two pointers: the fixture's helpers use grid, the drag test reads
        // what dragGrid noted.
        grid = dragGrid = new DragRecordingGrid;
        grid->resize(500, 400);
        scroll->setGrid(grid);
        scroll->show();
        fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
        markLoaded();
        // Asks the list for each path beforehand; the tests read record(i).path directly and
        // compare it with the selected-image list.
        for (qint64 i = 0; i < 15; ++i)
            grid->mGetRoster()->path(i);
    }

    // Widget point of a part of record `index`.
    QPoint at(qint64 index, std::int32_t kind)
    {
        // mGetItemRectInfo fills in the rectangles of the whole item, the picture and the check
        // box; the name's is worked out from the item's. viewRect then turns the chosen one into
        // widget coordinates, whose centre is the point to click. A kind other than check box or
        // name gives the picture.
        QRectF item;
        QRectF picture;
        QRectF box;
        const QSizeF size = record(index).pixelSize;
        grid->mGetItemRectInfo(index, &size, false, &item, &picture, &box);
        const QRectF part = kind == mfpPicView::kClickCheckBox ? box
            : kind == mfpPicView::kClickName                ? grid->mGetNameRect(record(index), item)
                                                            : picture;
        return grid->viewRect(part).center().toPoint();
    }

    void click(qint64 index, std::int32_t kind, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(grid, Qt::LeftButton, modifiers, at(index, kind));
    }

    // In ascending order, whatever order the records were clicked in.
    QList<qint64> selected()
    {
        QList<qint64> result;
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i) {
            if (record(i).selected)
                result.append(i);
        }
        return result;
    }

    DragRecordingGrid* dragGrid = nullptr;
};

TEST_F(GridSelection, ClickingAPictureSelectsAndChecksItAndAgainKeepsBoth)
{
    click(2, mfpPicView::kClickItem);
    EXPECT_TRUE(record(2).selected);
    EXPECT_TRUE(record(2).checked);
    EXPECT_EQ(imageList.listed(), QStringList { record(2).path });
    click(2, mfpPicView::kClickItem);
    EXPECT_TRUE(record(2).selected);
    EXPECT_TRUE(record(2).checked);
    EXPECT_EQ(neighbours.reportedChecked, 1);
}

TEST_F(GridSelection, TheCheckBoxOfACheckedPictureUnchecksIt)
{
    click(2, mfpPicView::kClickItem);
    // The box of record 5 checks it without moving the selection, which stays on record 2 to the
    // end.
    click(5, mfpPicView::kClickCheckBox);
    click(2, mfpPicView::kClickCheckBox);
    EXPECT_FALSE(record(2).checked);
    EXPECT_TRUE(record(2).selected);
    EXPECT_EQ(selected(), QList<qint64> { 2 });
    EXPECT_EQ(imageList.listed(), QStringList { record(5).path });
}

TEST_F(GridSelection, CommandClickTogglesOneSelectionOnly)
{
    click(1, mfpPicView::kClickItem);
    // Qt reports the Command key on macOS as ControlModifier.
    click(3, mfpPicView::kClickItem, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<qint64> { 1, 3 }));
    click(1, mfpPicView::kClickItem, Qt::ControlModifier);
    EXPECT_EQ(selected(), QList<qint64> { 3 });
    EXPECT_TRUE(record(1).checked) << "a plain press on a checked picture keeps it checked";
}

TEST_F(GridSelection, ShiftClickSelectsTheValidRecordsBetween)
{
    record(7).status = PicData::kStatusGone;
    click(10, mfpPicView::kClickName);
    // The range runs backwards from the anchor at 10 to 4 and skips record 7, which is gone.
    click(4, mfpPicView::kClickName, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<qint64> { 4, 5, 6, 8, 9, 10 }));
}

TEST_F(GridSelection, AClickOnAVanishedPictureSelectsNothingAndDropsTheAnchor)
{
    // Sets the anchor at 3. Had the click on the gone record 6 kept it, the Shift click on 9 would
    // select from 3 on instead of 9 alone.
    click(3, mfpPicView::kClickItem);
    record(6).status = PicData::kStatusGone;
    record(6).checked = true;
    click(6, mfpPicView::kClickItem);
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(record(6).checked);
    click(9, mfpPicView::kClickItem, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QList<qint64> { 9 }) << "no anchor left for a range";
}

TEST_F(GridSelection, KeyASelectsEveryRecordAndSpaceTogglesTheChecks)
{
    // Unlike a Shift range, Key_A takes in the gone record, and Space then checks it too: both
    // counts are 15, not 14.
    record(4).status = PicData::kStatusGone;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A);
    EXPECT_EQ(selected().size(), 15);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->mGetNumOfCheckedItem(), 15);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->mGetNumOfCheckedItem(), 0);
    EXPECT_TRUE(imageList.listed().isEmpty());
}

TEST_F(GridSelection, DraggingOutOfAPictureStartsADragWithoutChecking)
{
    const QPoint start = at(2, mfpPicView::kClickItem);
    QTest::mousePress(grid, Qt::LeftButton, {}, start);
    // A move during a drag has no button that changed, but the left one held down; the event is
    // built by hand to say exactly that.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(200, 0)), grid->mapToGlobal(QPointF(start + QPoint(200, 0))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, start + QPoint(200, 0));
    EXPECT_EQ(dragGrid->draggedIndex, 2);
    EXPECT_EQ(dragGrid->draggedSize, grid->maxPicSize());
    EXPECT_TRUE(record(2).selected);
    EXPECT_FALSE(record(2).checked);
}

TEST_F(GridSelection, TheRubberBandSelectsThePicturesItMeets)
{
    // From the frame above the first picture to the middle of the seventh.
    QRectF first;
    grid->mGetItemRectInfo(0, nullptr, false, &first, nullptr, nullptr);
    // Two points inside the item's corner is on the frame, outside the picture, so the press
    // starts a band and not a drag.
    const QPoint from = grid->viewRect(first).topLeft().toPoint() + QPoint(2, 2);
    const QPoint to = at(6, mfpPicView::kClickItem);
    QTest::mousePress(grid, Qt::LeftButton, {}, from);
    for (const QPoint& p : { from, to }) {
        QMouseEvent drag(QEvent::MouseMove, QPointF(p), grid->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(grid, &drag);
    }
    EXPECT_GT(grid->trackingRect().width(), 0);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
    // With five to a row, record 6 is the second in the second row, so the band meets the first
    // two columns of both rows: 0, 1, 5 and 6.
    EXPECT_EQ(selected(), (QList<qint64> { 0, 1, 5, 6 }));
    EXPECT_EQ(grid->trackingRect().size(), QSizeF(0, 0));
}

TEST_F(GridSelection, DoubleClickOpensTheDetailWindow)
{
    QTest::mouseDClick(grid, Qt::LeftButton, {}, at(8, mfpPicView::kClickItem));
    EXPECT_EQ(neighbours.detailItem, 8);
}

TEST_F(GridSelection, WhileTheFilmPanelScansClicksDoNothing)
{
    grid->mInitPicData(mfpPicView::kModeFilm, nullptr, 0);
    neighbours.scanning = true;
    click(2, mfpPicView::kClickItem);
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(record(2).checked);
}
