// The grid's geometry: columns per width and thumbnail size, the rows of a
// card, picture and check-box rectangles, click information, relayout.

#include "GridFixture.h"

#include "CIntakery.h"
#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include <QScrollBar>

namespace {

// Checks where the grid puts its pictures and how that follows the thumbnail size, the view's
// width, the selection and the scroll position. Most tests write small picture files, make a grid
// of a given view size and size level, fill it from the folder and then read rows, records or
// rectangles back. Click and rubber-band tests also mark the records as loaded first, because the
// grid passes over pictures that are not ready. Relayout tests then move the size slider or resize
// the scroll view and compare the new state with the old one or with worked-out numbers.
std::vector<qint64> columnsOf(const ViewKeepRow& row, int count)
{
    // Cuts the row to the columns in use, so that slots beyond them do not enter the comparison.
    return std::vector<qint64>(row.itemIndex.begin(), row.itemIndex.begin() + count);
}

} // namespace

struct ColumnCase {
    const char* name;
    int width;
    qint64 size;
    std::int32_t columns;
};

class GridColumns : public GridFixture, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(GridColumns, WidthOverItemWidthBetweenOneAndFifty)
{
    // One picture is enough, as the column count comes from the width and not from the number of
    // pictures.
    writePictures(path(QStringLiteral("pics")), { QStringLiteral("png") });
    makeGrid(QSize(GetParam().width, 300), GetParam().size);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    EXPECT_EQ(grid->mGetNumOfListHori(), GetParam().columns);
}

// An item at size 2 is 120 wide, so 400 gives 3 columns with 40 left over. A width of 50 still
// gives 1 column and not 0, and 4000 at size 0 stops at 50. Size 7 gives the same 2 columns as
// size 4, since larger levels count as 4.
INSTANTIATE_TEST_SUITE_P(Grid, GridColumns,
    ::testing::Values(ColumnCase { "narrowerThanOneItem", 50, 0, 1 }, ColumnCase { "size2At400", 400, 2, 3 },
        ColumnCase { "cappedAtFifty", 4000, 0, 50 }, ColumnCase { "largestSize", 500, 4, 2 },
        ColumnCase { "sizeAboveFourIsFour", 500, 7, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

class GridContent : public GridFixture {};

TEST_F(GridContent, SevenEntriesAtSizeTwoFillThreeRows)
{
    // The list holds one extension per file, so this writes seven files.
    writePictures(path(QStringLiteral("pics")), QStringList(7, QStringLiteral("png")));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeMemCard);
    ASSERT_EQ(grid->mGetNumOfListHori(), 3);
    ASSERT_EQ(grid->mGetViewKeepHEntry(), 3);
    const std::vector<ViewKeepRow>& rows = grid->mGetViewKeepH()->values();
    EXPECT_EQ(columnsOf(rows[0], 3), (std::vector<qint64> { 0, 1, 2 }));
    EXPECT_EQ(columnsOf(rows[1], 3), (std::vector<qint64> { 3, 4, 5 }));
    // Slots after the last picture hold -1, which marks the end of a part-filled row.
    EXPECT_EQ(columnsOf(rows[2], 3), (std::vector<qint64> { 6, -1, -1 }));
    // Each picture row is 134 high at size 2, so the grid is 402 high and reaches beyond its 300
    // high view.
    EXPECT_EQ(grid->height(), 3 * 134);
    EXPECT_EQ(grid->mGetNumOfItem(), 7);
    // The cache index counts from 1 while records count from 0.
    EXPECT_EQ(record(6).cacheIndex, 7);
    EXPECT_EQ(grid->mGetRoster(), Rosterkeep::currentRosterkeep());
}

TEST_F(GridContent, ClearingEmptiesListAndRowsAndRaisesTheListAge)
{
    writePictures(path(QStringLiteral("pics")), QStringList(3, QStringLiteral("png")));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    const quint32 age = grid->mGetListAge();
    grid->mClearContent();
    EXPECT_EQ(grid->mGetRoster(), nullptr);
    EXPECT_EQ(grid->mGetViewKeepH(), nullptr);
    // Only a rise is asked for, not a certain step.
    EXPECT_GT(grid->mGetListAge(), age);
    EXPECT_EQ(grid->size(), QSize(400, 300));
}

TEST_F(GridContent, FoundFilesAreTakenOnceIntoTheSearchListButTwiceIntoTheList)
{
    const QStringList files = writePictures(path(QStringLiteral("pics")), QStringList(2, QStringLiteral("jpg")));
    makeGrid(QSize(400, 300), 1);
    cache = std::make_unique<CIntakery>();
    // The cache starts without any file, so what the grid holds later came through mAddFiles.
    ASSERT_EQ(cache->initFromPaths({}), 0);
    grid->mInitPicData(mfpPicView::kModeDisk, cache.get(), 0);
    ASSERT_NE(grid->mGetRoster(), nullptr);
    EXPECT_TRUE(grid->mAddFiles({ files[0] }, mfpPicView::kSortNameAscending));
    // The repeated picture goes into the grid's list again, giving 1 + 1 = 2 entries, while the
    // text file's name is dropped without making the call fail.
    EXPECT_TRUE(grid->mAddFiles({ files[0], path(QStringLiteral("not-a-picture.txt")) }, 2));
    EXPECT_EQ(grid->lastSearchedFiles(), QStringList { files[0] });
    EXPECT_EQ(grid->mGetNumOfItem(), 2);
    // When none of the files can be taken the call reports false.
    EXPECT_FALSE(grid->mAddFiles({ path(QStringLiteral("missing.jpg")) }, 2));
}

struct PictureCase {
    const char* name;
    QSizeF source;
    // When true the picture keeps its source size and is only centred.
    bool ownSize;
    QRectF expected; // for the item at (0, 0)
};

class GridPictureRect : public GridFixture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(GridPictureRect, FittedAndCentredInTheItem)
{
    makeGrid(QSize(400, 300), 2);
    grid->mExe_SetViewPartBaseSize();
    QRectF picture;
    QRectF box;
    grid->mGetPicDestRect(GetParam().source, GetParam().ownSize, QRectF(0, 0, 120, 134), &picture, &box);
    EXPECT_EQ(picture, GetParam().expected);
    // The check box does not depend on the picture's size; it ends at y 18, above the picture area
    // that starts at 21.
    EXPECT_EQ(box, QRectF(5, 4, 14, 14));
}

// The area for the picture is 110 x 108 at (5, 21). A 400 x 300 picture is scaled by 110 / 400 to
// 110 x 82.5 and centred at 21 + (108 - 82.5) / 2 = 33.75, of which 33 remains: the position loses
// its fraction, the size keeps it. For 300 x 400 the scale is 108 / 400, which gives 81 x 108 at x
// 19.5, cut to 19. The height 1.1f is a float on purpose, since QRectF's comparison is tight
// enough to tell it from the double 1.1.
INSTANTIATE_TEST_SUITE_P(Grid, GridPictureRect,
    ::testing::Values(PictureCase { "landscapeFitsTheWidth", { 400, 300 }, false, { 5, 33, 110, 82.5 } },
        PictureCase { "portraitFitsTheHeight", { 300, 400 }, false, { 19, 21, 81, 108 } },
        PictureCase { "squareFitsTheHeight", { 50, 50 }, false, { 6, 21, 108, 108 } },
        PictureCase { "veryWideStaysInside", { 1000, 10 }, false, { 5, 74, 110, 1.1f } },
        PictureCase { "iconKeepsItsSize", { 32, 32 }, true, { 44, 59, 32, 32 } },
        PictureCase { "emptySizeTakesTheWholeArea", { 0, 0 }, false, { 5, 21, 110, 108 } }),
    [](const auto& info) { return std::string(info.param.name); });

class GridClicks : public GridFixture {};

TEST_F(GridClicks, KindsOfPartsAndRecordsNotYetMeasured)
{
    writePictures(path(QStringLiteral("pics")), QStringList(4, QStringLiteral("png")), QSize(40, 30));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    markLoaded();
    // Prepares the last check: record 3 stays in its cell but must not be hit.
    record(3).sizeKnown = false;
    record(1).name = QStringLiteral("IMG_0002.png");
    QRectF item;
    QRectF picture;
    QRectF box;
    // The same size as the files written above, so the rectangles match those the grid works out
    // itself.
    const QSizeF size(40, 30);
    grid->mGetItemRectInfo(1, &size, false, &item, &picture, &box);
    const QRectF name = grid->mGetNameRect(record(1), item);
    // With an empty name rectangle the name probe would land elsewhere and prove nothing.
    ASSERT_GT(name.height(), 0);
    struct Probe {
        const char* what;
        QPointF gridPoint;
        qint64 index;
        std::int32_t kind;
    };
    // The corner probe lies inside the cell but outside picture, name and box, and still counts as
    // the item. The last probe is at x 370, right of the 3 columns that end at 360 but within the
    // 400 wide grid.
    const Probe probes[] = {
        { "checkBox", box.center(), 1, mfpPicView::kClickCheckBox },
        { "name", name.center(), 1, mfpPicView::kClickName },
        { "picture", picture.center(), 1, mfpPicView::kClickItem },
        { "itemCorner", item.topLeft() + QPointF(1, item.height() - 1), 1, mfpPicView::kClickItem },
        { "rightOfTheLastColumn", QPointF(370, item.center().y()), -1, mfpPicView::kClickNone },
    };
    for (const Probe& probe : probes) {
        // A value that is not expected in any probe, so a call that leaves the kind unset is
        // noticed.
        std::int32_t kind = -1;
        QRectF hit;
        // The click method takes a point of the widget, while the rectangles are in the grid's own
        // coordinates, so each point is converted first.
        const QPointF widgetPoint = grid->viewRect(QRectF(probe.gridPoint, QSizeF())).topLeft();
        EXPECT_EQ(grid->mGetClickInfo(widgetPoint, &kind, &hit), probe.index) << probe.what;
        EXPECT_EQ(kind, probe.kind) << probe.what;
        // A miss must also reset the rectangle to an empty one.
        EXPECT_EQ(hit, probe.index >= 0 ? item : QRectF()) << probe.what;
    }
    QRectF unmeasured;
    grid->mGetItemRectInfo(3, &size, false, &unmeasured, nullptr, nullptr);
    std::int32_t kind = -1;
    // The point is the middle of a cell that holds a picture, yet the answer is -1 because its
    // size is not known. The rectangle may be left out by passing null.
    EXPECT_EQ(grid->mGetClickInfo(grid->viewRect(QRectF(unmeasured.center(), QSizeF())).topLeft(), &kind, nullptr), -1);
}

TEST_F(GridClicks, RubberBandCatchesLoadedValidPicturesOnly)
{
    writePictures(path(QStringLiteral("pics")), QStringList(3, QStringLiteral("png")), QSize(40, 30));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    markLoaded();
    record(1).status = PicData::kStatusGone;
    // The band covers the whole grid, so a missing index is due to the record's state and not to
    // its place.
    EXPECT_EQ(grid->mGetObjectsInRect(QRectF(0, 0, 400, grid->height())), (QList<qint64> { 0, 2 }));
    record(2).loadState = PicData::kQueued;
    EXPECT_EQ(grid->mGetObjectsInRect(QRectF(0, 0, 400, grid->height())), (QList<qint64> { 0 }));
}

class GridRelayout : public GridFixture {};

TEST_F(GridRelayout, TheSelectedPicturesRowComesToTheTopUnlessItIsInTheLastScreen)
{
    writePictures(path(QStringLiteral("pics")), QStringList(60, QStringLiteral("png")), QSize(8, 6));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    // 4 columns of 96 at size 1: 15 rows of 112. Record 30 is in row 7,
    // record 55 in row 13, within the last screen.
    for (const auto& [selected, rowsAbove] : std::vector<std::pair<qint64, int>> { { 30, 7 * 112 }, { 55, 1680 - 300 } }) {
        for (qint64 i = 0; i < 60; ++i)
            record(i).selected = i == selected;
        // Going through size 2 makes the next call a real size change in the second round as well,
        // where the level is already 1.
        grid->mSizeSliderAct(2, false);
        grid->mSizeSliderAct(1, false);
        ASSERT_EQ(grid->mGetNumOfListHori(), 4);
        ASSERT_EQ(grid->height(), 1680);
        // The visible rectangle's y is counted from the bottom of the document, so the height
        // above the view is the total less y and the view's own height. With 784 above, y is 1680
        // - 784 - 300 = 596. Record 55 would need 13 x 112 = 1456 above it, but scrolling ends at
        // 1380.
        const QRectF visible = grid->visibleDocumentRect();
        EXPECT_EQ(grid->height() - (visible.y() + visible.height()), rowsAbove) << selected;
    }
    EXPECT_EQ(gMFPGlobal.thumbnailSizeLevel, 1);
}

TEST_F(GridRelayout, WithNothingSelectedTheRelativePositionStays)
{
    writePictures(path(QStringLiteral("pics")), QStringList(60, QStringLiteral("png")), QSize(8, 6));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    // At size 2 the 60 pictures take 20 rows of 134, so the range is 2680 - 300 = 2380. At size 1
    // it is 1680 - 300 = 1380, and the middle moves from 1190 to 690.
    const int range = grid->height() - 300;
    scroll->verticalScrollBar()->setValue(range / 2);
    grid->mSizeSliderAct(1, false);
    const int newRange = grid->height() - 300;
    // The 2 allows for rounding between the two ranges.
    EXPECT_NEAR(scroll->verticalScrollBar()->value(), newRange / 2, 2);
}

// A folder opens with its first row at the top; the window then takes its
// size, and the grid's view grows or shrinks under it: the first row stays
// whole at the top, whether or not the first picture is selected.
TEST_F(GridRelayout, AGridAtItsTopStaysThereWhenItsViewChangesSize)
{
    writePictures(path(QStringLiteral("pics")), QStringList(60, QStringLiteral("png")), QSize(8, 6));
    struct Row {
        const char* name;
        bool firstSelected;
        QSize view;
    } rows[] = {
        {"taller and wider", false, {800, 500}},
        {"taller and wider, first selected", true, {800, 500}},
        {"shorter and narrower", false, {250, 200}},
        {"taller, same width", false, {400, 560}},
    };
    // Each case gets a new grid, so no scroll position is carried over from the one before.
    for (const Row& row : rows) {
        makeGrid(QSize(400, 300), 2);
        fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
        for (qint64 i = 0; i < 60; ++i)
            record(i).selected = row.firstSelected && i == 0;
        grid->mSizeSliderAct(1, false);
        // The check after the resize means something only if the grid was at its top before it.
        ASSERT_EQ(scroll->verticalScrollBar()->value(), 0) << row.name;
        scroll->resize(row.view);
        // Lets queued events run, so that a late layout step cannot move the grid unseen after the
        // check.
        QCoreApplication::processEvents();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << row.name;
    }
}

TEST_F(GridRelayout, SameColumnsKeepItemRectangles)
{
    writePictures(path(QStringLiteral("pics")), QStringList(10, QStringLiteral("png")), QSize(8, 6));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    grid->mSizeSliderAct(2, false, true);
    // Record 7 is in the third row and second column, so a change of columns or row height would
    // move it.
    const QRectF before = record(7).itemRect;
    const quint32 age = grid->mGetListAge();
    scroll->resize(430, 300); // still 3 columns of 120
    EXPECT_EQ(grid->mGetNumOfListHori(), 3);
    EXPECT_EQ(grid->width(), 430);
    EXPECT_EQ(record(7).itemRect, before);
    // The width follows the view, but with the column count unchanged the list keeps its age.
    EXPECT_EQ(grid->mGetListAge(), age);
}

// The scroll view's viewport is resized before the grid inside it: the
// columns follow the new width all the same, wider and narrower.
TEST_F(GridRelayout, ColumnsFollowTheScrollViewsWidth)
{
    writePictures(path(QStringLiteral("pics")), QStringList(20, QStringLiteral("png")), QSize(8, 6));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    ASSERT_EQ(grid->mGetNumOfListHori(), 3);
    for (const auto& [width, columns] : std::vector<std::pair<int, int>> { { 800, 6 }, { 250, 2 }, { 730, 6 } }) {
        scroll->resize(width, 300);
        // No events are processed in between, so grid and columns must already be right when
        // resize returns.
        EXPECT_EQ(grid->width(), width);
        EXPECT_EQ(grid->mGetNumOfListHori(), columns) << width;
        QRectF cell;
        // Takes the last picture of the first row: at 800 that is index 5 at x 5 x 120 = 600. With
        // too few columns it would have wrapped to a smaller x.
        grid->mGetItemRectInfo(columns - 1, nullptr, false, &cell, nullptr, nullptr);
        EXPECT_EQ(cell.x(), (columns - 1) * 120) << "the first row holds " << columns << " pictures at " << width;
    }
}

// The rectangles a layout stores are the cells the grid places its pictures
// in, at every size, the last row part-filled.
TEST_F(GridRelayout, StoredItemRectanglesAreTheCellsOfThePictures)
{
    writePictures(path(QStringLiteral("pics")), QStringList(23, QStringLiteral("png")), QSize(8, 6));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    // The grid starts at size 2, so each level in this order differs from the one before and
    // brings a new layout.
    for (const int level : {1, 3, 2}) {
        grid->mSizeSliderAct(level, false);
        for (qint64 i = 0; i < 23; ++i) {
            QRectF cell;
            grid->mGetItemRectInfo(i, nullptr, false, &cell, nullptr, nullptr);
            // Two empty rectangles would compare equal below, so an empty cell has to fail on its
            // own.
            EXPECT_FALSE(cell.isEmpty()) << "size " << level << ", picture " << i;
            EXPECT_EQ(record(i).itemRect, cell) << "size " << level << ", picture " << i;
        }
    }
}

TEST_F(GridRelayout, SizeChangeReturnsPendingRequestsAndAsksForQualityAtTheLargestSize)
{
    writePictures(path(QStringLiteral("pics")), QStringList(3, QStringLiteral("png")), QSize(8, 6));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    // One record waits for its picture and one already has it with quality read, so both outcomes
    // of the size change can be seen.
    record(0).loadState = PicData::kQueued;
    record(1).loadState = PicData::kLoaded;
    record(1).qualityFlags = PicData::kQualityRead;
    const quint32 age = grid->mGetListAge();
    grid->mSizeSliderAct(4, false);
    EXPECT_GT(grid->mGetListAge(), age);
    // The waiting request is taken back and can be made again for the new size; a loaded picture
    // stays loaded.
    EXPECT_EQ(record(0).loadState, PicData::kNotRequested);
    EXPECT_EQ(record(1).loadState, PicData::kLoaded);
    // At size 4 a record without a quality picture is marked as wanting one, while one already
    // read is not asked for again.
    EXPECT_EQ(record(0).qualityFlags, PicData::kQualityWanted);
    EXPECT_EQ(record(1).qualityFlags, PicData::kQualityRead);
}
