// Scanned pages in the document grid: placeholders fill the rows, files are
// bound to their pages and stamped with the pages' dates.

#include "GridFixture.h"

#include "COutfoldry.h"
#include "Rosterkeep.h"

#include <QFileInfo>
#include <QImage>

namespace {

QImage page()
{
    QImage image(20, 28, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Copies each row's item indexes, cut to the number of columns in use, since the stored row may
// have room for more. A free slot shows as -1: three items in two columns give { 0, 1 } and { 2,
// -1 }.
std::vector<std::vector<qint64>> rowsOf(mfpPicView* grid)
{
    std::vector<std::vector<qint64>> result;
    for (const ViewKeepRow& row : grid->mGetViewKeepH()->values())
        result.emplace_back(row.itemIndex.begin(), row.itemIndex.begin() + grid->mGetNumOfListHori());
    return result;
}

} // namespace

class ScannedPages : public GridFixture {
protected:
    // A document grid two items wide with an empty list of its panel.
    void SetUp() override
    {
        GridFixture::SetUp();
        makeGrid(QSize(300, 300), 2);
        // The grid starts in book mode with no cache and no items, so every record in these tests
        // comes from the calls that add pages.
        grid->mInitPicData(mfpPicView::kModeBook, nullptr, 0);
        std::int32_t status = 0;
        list = std::make_unique<Rosterkeep>(0, &status, grid);
        grid->mSetRoster(list.get());
    }
    void TearDown() override
    {
        // The grid lets go of the list before the list is destroyed; the base class then takes
        // down the grid itself.
        grid->mSetRoster(nullptr);
        list.reset();
        GridFixture::TearDown();
    }
    // Page files for positions 0..count-1 and a date for each.
    QList<QUrl> pageFiles(int count)
    {
        QList<QUrl> urls;
        QList<QDateTime> dates;
        for (int i = 0; i < count; ++i) {
            const QString file = path(QStringLiteral("SCN_MFP/IMG_%1.jpg").arg(i + 1));
            EXPECT_TRUE(page().save(file));
            urls.append(QUrl::fromLocalFile(file));
            dates.append(QDateTime(QDate(2023, 5, 1 + i), QTime(9, 30)));
        }
        // Dates are matched to pages by position: IMG_1 gets 1 May, IMG_2 gets 2 May and so on,
        // all at 9:30.
        grid->mSetDateArray(dates);
        return urls;
    }
    static QDateTime modified(const QUrl& url) { return QFileInfo(url.toLocalFile()).lastModified(); }

    std::unique_ptr<Rosterkeep> list;
};

TEST_F(ScannedPages, PagesFillFreeSlotsBeforeANewRowOpens)
{
    ASSERT_EQ(grid->mGetNumOfListHori(), 2);
    for (int id = 1; id <= 3; ++id)
        grid->mAddScanningImage(page(), id);
    EXPECT_EQ(rowsOf(grid), (std::vector<std::vector<qint64>> { { 0, 1 }, { 2, -1 } }));
    // The fourth page takes the slot marked -1, so the number of rows stays at two. Only the fifth
    // page needs a third row.
    grid->mAddScanningImage(page(), 4);
    EXPECT_EQ(rowsOf(grid), (std::vector<std::vector<qint64>> { { 0, 1 }, { 2, 3 } }));
    grid->mAddScanningImage(page(), 5);
    EXPECT_EQ(rowsOf(grid), (std::vector<std::vector<qint64>> { { 0, 1 }, { 2, 3 }, { 4, -1 } }));
    EXPECT_EQ(grid->height(), 3 * 134);
    EXPECT_EQ(neighbours.reportedItems, 5);
    // Nothing in this test checks a page, so the count of 5 shows that the added pages start out
    // checked.
    EXPECT_EQ(neighbours.reportedChecked, 5);
}

TEST_F(ScannedPages, BindingTheMiddlePageStampsAllThreeFiles)
{
    const QList<QUrl> files = pageFiles(3);
    for (int id = 1; id <= 3; ++id)
        grid->mAddScanningImage(page(), id);
    grid->mResolveScanningImage(files[0], 1);
    grid->mResolveScanningImage(files[2], 3);
    // Binding pages 1 and 3 may already have set their files' dates. Putting all three back to
    // 2020 ensures that the dates found below were written by the binding of page 2.
    for (const QUrl& file : files)
        ASSERT_TRUE(COutfoldry::SetFileDateAtURL(file, QDateTime(QDate(2020, 1, 1), QTime(0, 0))) == kNoErr);
    grid->mResolveScanningImage(files[1], 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(modified(files[i]), QDateTime(QDate(2023, 5, 1 + i), QTime(9, 30))) << i;
    EXPECT_EQ(record(0).pageNumber, 1);
    EXPECT_EQ(record(1).pageNumber, 2);
    EXPECT_EQ(record(2).pageNumber, 3);
    EXPECT_EQ(record(1).name, QStringLiteral("IMG_2"));
    // A bound page gives up its scan identifier, and -1 marks it as no longer waiting for a file.
    EXPECT_EQ(record(1).scanImageID, -1);
    EXPECT_EQ(record(1).path, files[1].toLocalFile());
}

TEST_F(ScannedPages, BindingTheLastPageStampsOnlyIt)
{
    const QList<QUrl> files = pageFiles(3);
    for (int id = 1; id <= 3; ++id)
        grid->mAddScanningImage(page(), id);
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    for (const QUrl& file : files)
        ASSERT_EQ(COutfoldry::SetFileDateAtURL(file, old), kNoErr);
    // Page 2 is bound while pages 1 and 3 are still placeholders, so there is no neighbouring file
    // to stamp along with it.
    grid->mResolveScanningImage(files[1], 2);
    EXPECT_EQ(modified(files[1]), QDateTime(QDate(2023, 5, 2), QTime(9, 30))) << "a neighbour unbound: only itself";
    grid->mResolveScanningImage(files[2], 3);
    EXPECT_EQ(modified(files[2]), QDateTime(QDate(2023, 5, 3), QTime(9, 30)));
    // Page 1 is never bound in this test, so its file must still carry the 2020 date.
    EXPECT_EQ(modified(files[0]), old);
    grid->mResolveScanningImage(QUrl::fromLocalFile(path(QStringLiteral("other.jpg"))), 77);
    EXPECT_EQ(record(0).scanImageID, 1) << "an unknown identifier binds nothing";
}

TEST_F(ScannedPages, KeepingPagesFollowsTheDateOrder)
{
    // The order is chosen before any page exists, so it governs where the pages go as they arrive.
    grid->mSort(mfpPicView::kSortDateDescending, false);
    for (int id = 1; id <= 4; ++id)
        grid->mAddScanningImage(page(), id);
    // The argument is the number of pages to keep, not to delete. Of the pages 1 to 4 in
    // descending order, the first two stay: 4 and 3.
    grid->mDeleteScanningImages(2);
    ASSERT_EQ(grid->mGetNumOfItem(), 2);
    EXPECT_EQ(record(0).scanImageID, 4);
    EXPECT_EQ(record(1).scanImageID, 3);
    EXPECT_EQ(rowsOf(grid), (std::vector<std::vector<qint64>> { { 0, 1 } }));
}

TEST_F(ScannedPages, InsertingAtTheCountAppendsWithoutRenumbering)
{
    grid->mSort(mfpPicView::kSortDateDescending, false);
    for (int id = 1; id <= 3; ++id)
        grid->mAddScanningImage(page(), id);
    grid->mDeleteScanningImages(2); // numbers 3 and 2 now
    // Two pages are left, so position 2 is the end of the list. The new page takes number 3 and
    // the existing 3 and 2 are not touched, which leaves the number 3 in use twice.
    grid->mSortScanningImage(page(), 9, 2);
    EXPECT_EQ(record(0).number, 3);
    EXPECT_EQ(record(1).number, 2);
    EXPECT_EQ(record(2).number, 3);
    EXPECT_EQ(record(2).scanImageID, 9);
    grid->mSortScanningImage(page(), 10, 0);
    EXPECT_EQ(record(0).scanImageID, 10);
    // The page at the end had number 3 before the insertion at the front and has 4 after it.
    EXPECT_EQ(record(3).number, 4) << "an insertion inside renumbers";
}
