// A grid over a folder of pictures of every kind the importer reads, in a
// shown scroll view: each picture is found where its click location says.

#include "GridFixture.h"

#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include <QScrollBar>

class GridFolder : public GridFixture {};

TEST_F(GridFolder, EveryRecordIsFoundWhereItsClickLocationSays)
{
    const QStringList files = writeMixedPictures(path(QStringLiteral("pics")), 40, QSize(48, 32), 3, 0);
    makeGrid(QSize(500, 320), 1);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    ASSERT_EQ(grid->mGetNumOfItem(), 40);
    ASSERT_EQ(grid->mGetNumOfListHori(), 5);
    markLoaded();

    QWidget* viewport = scroll->viewport();
    for (qint64 i = 0; i < 40; ++i) {
        grid->mJumpToItem(i);
        QRectF item;
        QRectF picture;
        const QSizeF size = record(i).pixelSize;
        grid->mGetItemRectInfo(i, &size, false, &item, &picture, nullptr);
        // The picture's centre as the viewport sees it, then back as the grid gets the click.
        const QPoint onViewport = grid->mapTo(viewport, grid->viewRect(picture).center().toPoint());
        ASSERT_TRUE(viewport->rect().contains(onViewport)) << i;
        ASSERT_EQ(viewport->childAt(onViewport), grid) << i;
        std::int32_t kind = 0;
        QRectF hit;
        EXPECT_EQ(grid->mGetClickInfo(QPointF(grid->mapFrom(viewport, onViewport)), &kind, &hit), i);
        EXPECT_EQ(kind, mfpPicView::kClickItem) << i;
        EXPECT_EQ(hit, item) << i;
        EXPECT_EQ(grid->mGetRoster()->path(i), files[i]);
    }
}
