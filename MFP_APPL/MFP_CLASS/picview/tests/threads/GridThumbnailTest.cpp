// Thumbnail loading seen from outside: a grid over a folder of 40 pictures
// first shows waiting icons, then, one timer tick at a time, thumbnails of
// the visible pictures before the others; never more than one request is
// outstanding, and a request made before a size change is not applied.
// The rendered grid is written as a PNG beside the test output for a look.

#include "GridFixture.h"
#include "TestPaths.h"

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>

namespace {

QString outputFolder()
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    return folder;
}

bool meets(const QRectF& a, const QRectF& b)
{
    return a.intersects(b) && a.width() > 0 && b.width() > 0;
}

void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, 2000, 1500), QColor::fromHsv(page * 90, 160, 200));
    }
}

} // namespace

// A grid whose timers run on a manual clock.
class ClockedGrid : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Clock::setCurrentForTest(&clock);
    }

    void TearDown() override
    {
        scroll.reset();
        grid = nullptr;
        Clock::setCurrentForTest(nullptr);
        GridFixture::TearDown();
    }

    ManualClock clock;
};

class GridThumbnails : public ClockedGrid {
protected:
    void SetUp() override
    {
        ClockedGrid::SetUp();
        writeMixedPictures(path(QStringLiteral("pics")), 40, QSize(320, 240), 5, 2);
        makeGrid(QSize(520, 300), 1);
        fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
        grid->mSort(mfpPicView::kSortNameAscending, false);
    }

    QList<qint64> loaded()
    {
        QList<qint64> result;
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i) {
            if (record(i).loadState == PicData::kLoaded)
                result.append(i);
        }
        return result;
    }

    QList<qint64> visibleRecords()
    {
        QList<qint64> result;
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i) {
            if (meets(record(i).itemRect, grid->mGetVisibleBounds()))
                result.append(i);
        }
        return result;
    }

    // One idle tick and one timer tick; the reads started meanwhile finish first.
    void tick()
    {
        grid->mIdle();
        EXPECT_LE(grid->mNumOfReadingThread(), 1);
        EXPECT_LE(grid->pendingThumbnailRequests().size(), 1);
        grid->waitForThumbnailReads();
        clock.advance(100);
        EXPECT_LE(grid->mNumOfReadingThread(), 1);
    }
};

TEST_F(GridThumbnails, WaitingIconsFirstThenVisiblePicturesThenTheRest)
{
    const QImage first = scroll->grab().toImage();
    first.save(outputFolder() + QStringLiteral("/thumbnail-grid-waiting.png"));
    const QList<qint64> visible = visibleRecords();
    ASSERT_GE(visible.size(), 10);
    ASSERT_LT(visible.size(), 40);
    EXPECT_TRUE(loaded().isEmpty());
    for (qint64 i : visible)
        EXPECT_EQ(record(i).pixelSize, QSizeF(32, 32)) << "waiting icon drawn for " << i;

    QList<qint64> order;
    for (int step = 0; step < 200 && order.size() < 40; ++step) {
        const QList<qint64> before = loaded();
        tick();
        for (qint64 i : loaded()) {
            if (!before.contains(i))
                order.append(i);
        }
        if (order.size() == visible.size())
            scroll->grab().toImage().save(outputFolder() + QStringLiteral("/thumbnail-grid-visible-loaded.png"));
    }
    ASSERT_EQ(order.size(), 40);
    EXPECT_EQ(order.mid(0, visible.size()), visible) << "visible pictures first, in list order";
    QList<qint64> rest;
    for (qint64 i = 0; i < 40; ++i) {
        if (!visible.contains(i))
            rest.append(i);
    }
    EXPECT_EQ(order.mid(visible.size()), rest) << "then the others from the top";
    for (qint64 i = 0; i < 40; ++i) {
        EXPECT_EQ(record(i).status, 0) << i;
        EXPECT_FALSE(record(i).thumbnail.isNull()) << i;
    }
    EXPECT_EQ(record(3).pdfKind, 1) << "IMG_0004.pdf";

    const QImage done = scroll->grab().toImage();
    done.save(outputFolder() + QStringLiteral("/thumbnail-grid.png"));
    // A loaded picture shows its own colours where the waiting icon was.
    QRectF picture;
    const QSizeF size = record(0).pixelSize;
    grid->mGetItemRectInfo(0, &size, false, nullptr, &picture, nullptr);
    const QPoint centre = grid->mapTo(scroll.get(), grid->viewRect(picture).center().toPoint());
    EXPECT_NE(first.pixelColor(centre), done.pixelColor(centre));
}

// One picture per tick, each tick's picture ready when it comes: the reads
// of the pictures the next ticks pick run meanwhile, so after the first
// tick no tick waits for its read.
TEST_F(GridThumbnails, EveryTickAfterTheFirstFindsItsPictureRead)
{
    const QList<qint64> visible = visibleRecords();
    ASSERT_GE(visible.size(), 1 + int(mfpPicView::kThumbnailsReadAhead));
    tick();
    ASSERT_EQ(loaded(), visible.first(1));
    for (std::size_t step = 1; step <= mfpPicView::kThumbnailsReadAhead; ++step) {
        grid->mIdle();
        clock.advance(100);
        EXPECT_EQ(loaded(), visible.first(qsizetype(step) + 1)) << "tick " << step << " applied its picture unwaited";
    }
}

// A picture picked between ticks (a listing just finished) shows as soon as
// its read ends, with no idle or request tick first; the ticks after it go
// on one picture each.
TEST_F(GridThumbnails, APicturePickedAtOnceShowsAsSoonAsItIsRead)
{
    const QList<qint64> visible = visibleRecords();
    ASSERT_GE(visible.size(), 3);
    grid->mPickAtOnce();
    ASSERT_EQ(grid->pendingThumbnailRequests(), visible.first(1));
    grid->waitForThumbnailReads();
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded(), visible.first(1)) << "applied when read, the clock not moved";
    EXPECT_TRUE(grid->pendingThumbnailRequests().isEmpty());
    tick();
    tick();
    EXPECT_EQ(loaded(), visible.first(3));
}

TEST_F(GridThumbnails, ARequestMadeBeforeASizeChangeIsNotApplied)
{
    for (int step = 0; step < 3; ++step)
        tick();
    const QList<qint64> before = loaded();
    ASSERT_EQ(before.size(), 3);
    grid->mIdle();
    ASSERT_EQ(grid->pendingThumbnailRequests().size(), 1);
    const qint64 queued = grid->pendingThumbnailRequests().front();
    grid->waitForThumbnailReads();
    grid->mSizeSliderAct(2, false);
    clock.advance(100);
    EXPECT_EQ(loaded(), before) << "nothing applied in the tick after the size change";
    EXPECT_EQ(record(queued).loadState, PicData::kNotRequested);
    EXPECT_TRUE(record(queued).thumbnail.isNull());
    EXPECT_TRUE(grid->pendingThumbnailRequests().isEmpty());
    tick();
    EXPECT_EQ(loaded().size(), 4) << "the next request is made and applied under the new age";
}

TEST_F(GridThumbnails, AVisibleRequestScrolledAwayIsDropped)
{
    grid->mIdle();
    ASSERT_EQ(grid->pendingThumbnailRequests().size(), 1);
    const qint64 queued = grid->pendingThumbnailRequests().front();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    scroll->grab();
    ASSERT_FALSE(meets(record(queued).itemRect, grid->mGetVisibleBounds()));
    grid->waitForThumbnailReads();
    clock.advance(100);
    EXPECT_EQ(record(queued).loadState, PicData::kNotRequested);
    EXPECT_TRUE(loaded().isEmpty());
    tick();
    ASSERT_EQ(loaded().size(), 1);
    EXPECT_TRUE(meets(record(loaded().front()).itemRect, grid->mGetVisibleBounds()));
}

TEST_F(GridThumbnails, AFileGoneBeforeItsThumbnailTurnsIntoTheInvalidIcon)
{
    const QString gone = grid->mGetRoster()->path(0);
    imageList.list({ gone });
    record(0).checked = true;
    ASSERT_TRUE(QFile::remove(gone));
    tick();
    EXPECT_EQ(record(0).status, PicData::kStatusUnreadable);
    EXPECT_FALSE(record(0).checked);
    EXPECT_EQ(record(0).loadState, PicData::kLoaded);
    EXPECT_EQ(imageList.removed, QStringList { gone });
    EXPECT_EQ(neighbours.reportedChecked, 0);
}

TEST_F(GridThumbnails, ThumbnailsAreAppliedWithThePictureListLocked)
{
    for (qint64 i = 0; i < 4; ++i)
        imageList.list({ grid->mGetRoster()->path(i) });
    imageList.watchedList = &records();
    ASSERT_TRUE(QFile::remove(grid->mGetRoster()->path(1)));
    for (int step = 0; step < 4; ++step)
        tick();
    ASSERT_EQ(loaded().size(), 4);
    // Three thumbnails go to the selected-image list, one failure leaves it;
    // each record is written by reference around those calls.
    EXPECT_EQ(imageList.listLockedDuringChanges, (QList<bool> { true, true, true, true }));
    EXPECT_FALSE(records().isLocked());
}

// Drawing the grid half loaded touches no file: the row files are written
// as thumbnails arrive, by the row writer, never while painting.
TEST_F(GridThumbnails, DrawingWhileLoadingTouchesNoFile)
{
    for (int step = 0; step < 4; ++step)
        tick();
    const QImage before = scroll->grab().toImage();
    // The rows the arrivals wrote are on disk before the watch starts.
    grid->waitForRowFiles();
    FileActivity activity({ path(QStringLiteral("pics")), gMFPGlobal.lineCacheDir.pathNSStr });
    grid->update();
    const QImage drawn = scroll->grab().toImage();
    EXPECT_EQ(activity.seen(), QStringList {});
    EXPECT_EQ(drawn, before) << "drawn again the same from memory";
    EXPECT_EQ(loaded().size(), 4);
}

TEST_F(GridThumbnails, RowImagesLiveInTheLineCacheUntilTheLayoutChanges)
{
    for (int step = 0; step < 6; ++step)
        tick();
    scroll->grab();
    const QDir lineCache(gMFPGlobal.lineCacheDir.pathNSStr);
    const QStringList rowFiles = lineCache.entryList({ QStringLiteral("LI*.tiff") }, QDir::Files);
    EXPECT_FALSE(rowFiles.isEmpty());
    EXPECT_EQ(rowFiles.size(), lineCache.entryList(QDir::Files).size());
    grid->mSizeSliderAct(3, false);
    EXPECT_TRUE(lineCache.entryList(QDir::Files).isEmpty());
}

// Few pictures, all visible: the badge kind of PDFs and the sharper reading
// at the largest thumbnail size.
class GridThumbnailKinds : public ClockedGrid {
protected:
    void loadAll()
    {
        for (int step = 0; step < 20; ++step) {
            grid->mIdle();
            grid->waitForThumbnailReads();
            clock.advance(100);
        }
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
            ASSERT_EQ(record(i).loadState, PicData::kLoaded) << i;
    }
};

TEST_F(GridThumbnailKinds, PdfPageCountGivesTheBadgeKind)
{
    const QString folder = path(QStringLiteral("pdfs"));
    QDir().mkpath(folder);
    writePdf(folder + QStringLiteral("/a-one.pdf"), 1);
    writePdf(folder + QStringLiteral("/b-three.pdf"), 3);
    QFile damaged(folder + QStringLiteral("/c-damaged.pdf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("%PDF-1.4\nnot a document\n");
    damaged.close();
    makeGrid(QSize(520, 300), 1);
    fillFromFolder(folder, mfpPicView::kModeDisk);
    grid->mSort(mfpPicView::kSortNameAscending, false);
    ASSERT_EQ(grid->mGetNumOfItem(), 3);
    loadAll();
    EXPECT_EQ(record(0).pdfKind, 1);
    EXPECT_EQ(record(1).pdfKind, 2);
    EXPECT_EQ(record(1).status, 0);
    EXPECT_EQ(record(2).pdfKind, 0) << "no page count, no badge";
    EXPECT_EQ(record(2).status, PicData::kStatusUnreadable);
}

TEST_F(GridThumbnailKinds, TheLargestSizeReadsEachLoadedPictureSharperOnce)
{
    writePictures(path(QStringLiteral("pics")), { QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif") },
        QSize(640, 480));
    makeGrid(QSize(800, 600), 1);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    loadAll();
    grid->mSizeSliderAct(4, false);
    // The tool tips came with the thumbnails: drawing reads no file for them.
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_TRUE(record(i).toolTip.contains(QStringLiteral("640"))) << record(i).toolTip.toStdString();
    {
        FileActivity activity({ path(QStringLiteral("pics")) });
        scroll->grab();
        EXPECT_EQ(activity.seen(), QStringList {}) << "drawing only asks for the sharper reads";
    }
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_NE(record(i).toolTipTag, 0) << "shown: " << i;
    loadAll();
    QList<qint64> firstRead;
    for (qint64 i = 0; i < 3; ++i) {
        EXPECT_EQ(record(i).qualityFlags, PicData::kQualityWanted | PicData::kQualityRead) << i;
        ASSERT_FALSE(record(i).thumbnail.isNull()) << i;
        firstRead.append(record(i).thumbnail.cacheKey());
    }
    scroll->grab();
    loadAll();
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_EQ(record(i).thumbnail.cacheKey(), firstRead[i]) << "read again: " << i;
}
