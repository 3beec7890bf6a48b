// The computer panel's folder listing on a worker: the result arrives on the
// main thread through its event loop, a newer request drops an older one, a
// listing that ends with its owner delivers nothing, the records ordered
// on the worker come in the order the grid itself gives them, and a folder
// listed in batches shows each batch in that order.

#include "DiskListing.h"

#include "CIntakery.h"
#include "mfpPicView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test here lists a temporary folder and separates the worker's part from the main thread's:
// waitForWorkers() lets the listing finish without running the event loop, and sendPostedEvents()
// then runs the callbacks that were posted. What is checked between the two calls shows that
// nothing arrives early. Callbacks write into locals of the test, which must still exist when the
// events run. Expected orders are not written out; they come from an mfpPicView that sorts the
// same folder, so the grid is the reference for the worker.
void writePictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The zero padding makes name order equal number order: 7 becomes IMG_0007.jpg and sorts
    // before IMG_0012.jpg. A failed ASSERT leaves this helper only, and the calling test goes on.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')))));
}

struct Delivery {
    // Starts at -1 so that a delivered count of 0, as for a missing folder, differs from a count
    // that was never set.
    qint64 entry = -1;
    QString firstPath;
    bool onMainThread = false;
};

// The returned callback keeps the bare pointer, so the optional has to outlive any delivery. It
// stays empty until the callback runs, which is how the tests tell "not called" from "called with
// nothing listed".
DiskListing::Callback recordInto(std::optional<Delivery>* into)
{
    return [into](DiskListing::Result result) {
        Delivery delivery;
        delivery.entry = result.entry;
        delivery.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        QUrl url;
        // Entries count from 1. When there is no importer or no first entry, the path stays empty
        // and the count is still recorded.
        if (result.importer && result.importer->GetFileURLAt(&url, 1) == kNoErr)
            delivery.firstPath = url.toLocalFile();
        *into = delivery;
    };
}

TEST(DiskListing, DeliversTheFolderOnTheMainThreadThroughItsEventLoop)
{
    QTemporaryDir dir;
    writePictures(dir.path(), 3);
    // The text file lies among three pictures, so an entry count of 3 proves that it was left out.
    QFile note(QDir(dir.path()).filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a picture");
    note.close();

    DiskListing listing;
    std::optional<Delivery> delivered;
    listing.request(QUrl::fromLocalFile(dir.path()), CIntakery::kScopeFolder, true, recordInto(&delivered));
    // A listing is busy until its result has been delivered on the main thread, not merely until
    // the worker is done; the last check of this test sees it drop.
    EXPECT_TRUE(listing.busy());
    listing.waitForWorkers();
    EXPECT_FALSE(delivered.has_value()) << "delivered before the event loop ran";

    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(delivered.has_value());
    EXPECT_EQ(delivered->entry, 3);
    EXPECT_TRUE(delivered->onMainThread);
    EXPECT_TRUE(delivered->firstPath.endsWith(QStringLiteral("IMG_0000.jpg")));
    EXPECT_FALSE(listing.busy());
}

TEST(DiskListing, NewerRequestDropsTheOlderResult)
{
    QTemporaryDir first, second;
    // The folders differ in size, so the count alone tells whose result arrived: 2 for the older
    // request, 5 for the newer.
    writePictures(first.path(), 2);
    writePictures(second.path(), 5);

    DiskListing listing;
    std::optional<Delivery> older, newer;
    listing.request(QUrl::fromLocalFile(first.path()), CIntakery::kScopeFolder, false, recordInto(&older));
    listing.request(QUrl::fromLocalFile(second.path()), CIntakery::kScopeFolder, false, recordInto(&newer));
    listing.waitForWorkers();
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(older.has_value());
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->entry, 5);
}

TEST(DiskListing, CancelledOrDestroyedListingDeliversNothing)
{
    QTemporaryDir dir;
    writePictures(dir.path(), 1);
    // Declared outside the listing's scope, so a delivery that came after its end would still
    // write to live variables and be noticed below.
    std::optional<Delivery> cancelled, destroyed;
    {
        DiskListing listing;
        listing.request(QUrl::fromLocalFile(dir.path()), CIntakery::kScopeFolder, true, recordInto(&cancelled));
        listing.cancel();
        // Cancelling ends the busy state at once, before the worker has been waited for.
        EXPECT_FALSE(listing.busy());
        listing.waitForWorkers();
        // No wait follows this request: the listing goes out of scope with its result undelivered,
        // which is the second case.
        listing.request(QUrl::fromLocalFile(dir.path()), CIntakery::kScopeFolder, true, recordInto(&destroyed));
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_FALSE(destroyed.has_value());
}

TEST(DiskListing, MissingFolderListsNothing)
{
    QTemporaryDir dir;
    DiskListing listing;
    std::optional<Delivery> delivered;
    listing.request(QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("gone"))), CIntakery::kScopeFolder,
        true, recordInto(&delivered));
    listing.waitForWorkers();
    QCoreApplication::sendPostedEvents();
    // A folder that does not exist still gets its callback, with 0 entries, so a caller is not
    // left waiting.
    ASSERT_TRUE(delivered.has_value());
    EXPECT_EQ(delivered->entry, 0);
}

// Files sharing a date order by name within it (reversed when newest come
// first), and names differ only in letter case: the ties the order breaks.
TEST(DiskListing, OrderedRecordsFollowTheGridsOwnOrder)
{
    QTemporaryDir dir;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0));
    // Three files share day 0 and two share day 2, which gives the date orders ties to break. The
    // pairs a/A and b/B need a file system that tells letter case apart; otherwise fewer than six
    // files would exist.
    const struct {
        const char* name;
        int daysAfter;
    } files[] = {{"b.jpg", 0}, {"A.jpg", 2}, {"a.jpg", 0}, {"c.png", 1}, {"B.jpg", 2}, {"d.jpg", 0}};
    for (const auto& file : files) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(file.name));
        ASSERT_TRUE(image.save(path));
        QFile touched(path);
        // The time can only be set on an open file, and ReadWrite keeps the picture, where
        // WriteOnly alone would truncate it.
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(noon.addDays(file.daysAfter), QFileDevice::FileModificationTime));
    }
    const struct {
        const char* name;
        std::int32_t kind;
    } kinds[] = {{"oldest first", mfpPicView::kSortDateAscending}, {"newest first", mfpPicView::kSortDateDescending},
        {"names A-Z", mfpPicView::kSortNameAscending}, {"names Z-A", mfpPicView::kSortNameDescending}};
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.name);
        DiskListing listing;
        // The whole result is kept, not just a summary, because its importer must stay alive for
        // the name lookups and for the grid that borrows it below.
        std::optional<DiskListing::Result> delivered;
        listing.request(QUrl::fromLocalFile(dir.path()), CIntakery::kScopeFolder, false,
            [&delivered](DiskListing::Result result) { delivered = std::move(result); }, row.kind);
        listing.waitForWorkers();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(delivered.has_value());
        ASSERT_EQ(delivered->records.size(), std::size(files));

        CIntakery ownCache;
        const std::int32_t count = ownCache.CardInit(QUrl::fromLocalFile(dir.path()), 0, -1, 0, CIntakery::kScopeFolder);
        mfpPicView grid;
        grid.mInitPicData(mfpPicView::kModeDisk, &ownCache, count);
        grid.mSort(row.kind, false);
        QStringList gridOrder, workerOrder;
        for (const PicData& record : grid.mGetPicDataH(nullptr)->values())
            gridOrder << record.name;
        for (const PicData& record : delivered->records) {
            Str255 name;
            // Sorting moves the records but not the cache entries, so each record's cacheIndex
            // must still lead to the file it names.
            ASSERT_EQ(delivered->importer->GetFileNameAt(std::int32_t(record.cacheIndex), &name), kNoErr);
            EXPECT_EQ(record.name, name.toString());
            workerOrder << record.name;
        }
        EXPECT_EQ(workerOrder, gridOrder);
        EXPECT_EQ(workerOrder.size(), qsizetype(std::size(files)));

        // Installed in a grid over the delivered cache, they stay in that order.
        mfpPicView installed;
        installed.mInitPicData(mfpPicView::kModeDisk, delivered->importer.get(), delivered->entry);
        // The records are moved away here, so this has to come after the loop that reads them.
        installed.mSortOrdered(row.kind, std::move(delivered->records), false);
        QStringList installedOrder;
        for (const PicData& record : installed.mGetPicDataH(nullptr)->values())
            installedOrder << record.name;
        EXPECT_EQ(installedOrder, gridOrder);
    }
}

// The names of the records the grid makes of the first `count` entries of a
// folder, sorted by `kind`.
QStringList gridOrderOfFirst(const QString& folder, std::int32_t count, std::int32_t kind)
{
    CIntakery whole;
    whole.CardInit(QUrl::fromLocalFile(folder), 0, -1, 0, CIntakery::kScopeFolder);
    // The cut is made before the sort: the result is the first `count` files put in order, not the
    // first `count` names of the sorted folder.
    const std::unique_ptr<CIntakery> first = whole.CopyFirst(count);
    mfpPicView grid;
    grid.mInitPicData(mfpPicView::kModeDisk, first.get(), count);
    grid.mSort(kind, false);
    QStringList names;
    for (const PicData& record : grid.mGetPicDataH(nullptr)->values())
        names << record.name;
    return names;
}

// Dates run against the names, so a batch sorted by date is not the folder's
// order: each batch the main thread takes holds the folder's first files,
// sorted as the grid sorts them, and the last one is the whole folder.
TEST(DiskListing, BatchesComeInTheFolderOrderSortedAsTheGridSorts)
{
    QTemporaryDir dir;
    writePictures(dir.path(), 130);
    const QDateTime start(QDate(2024, 3, 9), QTime(12, 0));
    for (int i = 0; i < 130; ++i) {
        QFile touched(QDir(dir.path()).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // IMG_0000 is the newest and IMG_0129 the oldest, 129 days earlier, so oldest first begins
        // with IMG_0129, as names Z-A does.
        ASSERT_TRUE(touched.setFileTime(start.addDays(-i), QFileDevice::FileModificationTime));
    }
    for (const std::int32_t kind : {mfpPicView::kSortDateAscending, mfpPicView::kSortNameDescending}) {
        SCOPED_TRACE(kind);
        DiskListing listing;
        std::vector<std::pair<bool, QStringList>> batches;
        listing.request(QUrl::fromLocalFile(dir.path()), CIntakery::kScopeFolder, false,
            [&batches](DiskListing::Result result) {
                QStringList names;
                for (const PicData& record : result.records)
                    names << record.name;
                // A batch's entry counts the files in that batch, not those of the whole folder.
                EXPECT_EQ(names.size(), result.entry);
                batches.emplace_back(result.complete, names);
            },
            kind, 10);
        // Events run while the worker is still listing, which gives an early batch its chance to
        // be taken. Waiting for the worker first would leave the complete result alone, as the
        // next test shows.
        while (listing.busy())
            QCoreApplication::processEvents();
        listing.waitForWorkers();
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(batches.empty());
        // One or two deliveries are both right, depending on whether the main thread gets to the
        // early batch before the listing is complete.
        EXPECT_LE(batches.size(), 2u) << "only the first screenful comes before the whole folder";
        for (std::size_t i = 0; i < batches.size(); ++i) {
            // Only the last delivery may be marked complete: with two batches the flags are false,
            // true; with one, just true.
            EXPECT_EQ(batches[i].first, i + 1 == batches.size()) << i;
            EXPECT_EQ(batches[i].second, gridOrderOfFirst(dir.path(), std::int32_t(batches[i].second.size()), kind));
        }
        EXPECT_EQ(batches.back().second.size(), 130);
    }
}

// Batches still queued when the whole folder's result is posted are not
// installed: the main thread takes the complete result alone.
TEST(DiskListing, QueuedBatchesGiveWayToTheCompleteResult)
{
    QTemporaryDir dir;
    writePictures(dir.path(), 60);
    DiskListing listing;
    std::vector<qint64> entries;
    listing.request(QUrl::fromLocalFile(dir.path()), CIntakery::kScopeFolder, false,
        [&entries](DiskListing::Result result) {
            EXPECT_TRUE(result.complete);
            entries.push_back(result.entry);
        },
        mfpPicView::kSortNameAscending, 5);
    // No events run before this wait ends, so whatever the worker posted is still queued when the
    // complete result joins it.
    listing.waitForWorkers();
    QCoreApplication::sendPostedEvents();
    // Comparing the whole vector checks the number of calls too: an installed batch would add a
    // second element.
    EXPECT_EQ(entries, std::vector<qint64> {60});
    EXPECT_FALSE(listing.busy());
}

} // namespace
