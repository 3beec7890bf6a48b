// The picture view base: lookups by path, ordering paths by date, and the
// check that marks vanished files before a task.

#include "GridFixture.h"

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include <QFile>

class PicViewQueries : public GridFixture {};

TEST_F(PicViewQueries, VanishedRecordsAreNotFoundByPath)
{
    const QStringList files = writePictures(path(QStringLiteral("pics")), QStringList(3, QStringLiteral("png")));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    EXPECT_EQ(grid->mGetIndexAtPath(files[1]), 1);
    // Only the status changes; the file itself is still on disk. The failed lookups below
    // therefore come from the record's status and not from a look at the file.
    record(1).status = PicData::kStatusGone;
    EXPECT_EQ(grid->mGetIndexAtPath(files[1]), -1);
    EXPECT_EQ(grid->mGetPicDataPtrAtPath(files[1]), nullptr);
    EXPECT_FALSE(grid->mSetCheckedImageAtPath(files[1], true));
    EXPECT_TRUE(grid->mSetCheckedImageAtPath(files[2], true));
    EXPECT_TRUE(grid->mIsImageCheckedAtPath(files[2]));
    EXPECT_EQ(grid->mGetCheckedItemsList(), QStringList { files[2] });
    // Passing true keeps the vanished record in the result, so all three paths come back; passing
    // false drops it and leaves the first and the third.
    EXPECT_EQ(grid->mGetAllFiles(true), files);
    EXPECT_EQ(grid->mGetAllFiles(false), (QStringList { files[0], files[2] }));
    EXPECT_EQ(grid->mGetNumOfValidItem(), 2);
}

TEST_F(PicViewQueries, AnEmptyListCountsAsAllInvalid)
{
    makeGrid(QSize(400, 300), 2);
    // Asked once as makeGrid leaves the grid, before this test gives it a list, and once more
    // below with a list that has no records. Both must give the same answer.
    EXPECT_TRUE(grid->mQueryAllItemsInvalid());
    std::int32_t status = 0;
    Rosterkeep empty(0, &status, grid);
    grid->mSetRoster(&empty);
    EXPECT_TRUE(grid->mQueryAllItemsInvalid());
    grid->mSetRoster(nullptr);
}

TEST_F(PicViewQueries, EqualDatesAreOrderedByFileNameAlone)
{
    makeGrid(QSize(400, 300), 2);
    std::int32_t status = 0;
    Rosterkeep list(0, &status, grid);
    const QString inB = path(QStringLiteral("b/IMG_2.jpg"));
    const QString inA = path(QStringLiteral("a/IMG_3.jpg"));
    const QString older = path(QStringLiteral("z/IMG_9.jpg"));
    ASSERT_EQ(list.addScanningFiles({ inA, inB, older }), 0);
    {
        HandleLock<PicData> lock(*list.getPicDataH());
        lock[0].date = 2000;
        lock[1].date = 2000;
        lock[2].date = 1000;
    }
    grid->mSetRoster(&list);
    // A path not in the list has no date (its file has no Exif): it goes first.
    const QString stranger = path(QStringLiteral("c/IMG_1.jpg"));
    // The stranger has no date and goes first, then comes the file dated 1000. The two dated 2000
    // are tied, and IMG_2 goes before IMG_3 although its folder b comes after a; comparing whole
    // paths would have swapped them.
    EXPECT_EQ(grid->mSortPathsByDate({ inA, inB, older, stranger }), (QStringList { stranger, older, inB, inA }));
    grid->mSetRoster(nullptr);
}

class PicViewCacheCheck : public GridFixture {};

TEST_F(PicViewCacheCheck, ADeletedCheckedCardFileLeavesAndComesBack)
{
    const QStringList files = writePictures(path(QStringLiteral("pics")), QStringList(7, QStringLiteral("png")));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeMemCard);
    // A check mark and an entry in the selected image list are separate things, so both are set up
    // here. The check has to clear the one and remove the other when the file vanishes.
    for (qint64 i : { 1, 5 }) {
        record(i).checked = true;
        imageList.list({ grid->mGetRoster()->path(i) });
    }
    record(5).selected = true;
    ManualClock clock;
    Clock::setCurrentForTest(&clock);

    // The bytes are kept so that the same picture can be put back under the same path later.
    QByteArray saved;
    {
        QFile file(files[5]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    }
    ASSERT_TRUE(QFile::remove(files[5]));
    qint64 checked = -1;
    qint64 selected = -1;
    // One call need not reach record 5, so the check is repeated until the status changes, three
    // times at most. The limit makes a check that never notices the loss fail below instead of
    // looping for ever.
    for (int call = 0; call < 3 && record(5).status == 0; ++call)
        grid->mIsCacheDBInvalid(&checked, nullptr);
    EXPECT_EQ(record(5).status, PicData::kStatusGone);
    EXPECT_FALSE(record(5).checked);
    EXPECT_EQ(imageList.listed(), QStringList { files[1] });
    EXPECT_EQ(checked, 1);
    // The vanished record still counts as an item, so 7 are reported, while the checked count
    // falls from 2 to 1.
    EXPECT_EQ(neighbours.reportedItems, 7);
    EXPECT_EQ(neighbours.reportedChecked, 1);

    writeTestFile(files[5], saved);
    for (int call = 0; call < 3 && record(5).status != 0; ++call)
        grid->mIsCacheDBInvalid(nullptr, &selected);
    EXPECT_EQ(record(5).status, 0);
    // The selection of record 5 outlived the file's absence: it is counted again once the file is
    // back. The check mark, in contrast, was cleared above.
    EXPECT_EQ(selected, 1);
}

TEST_F(PicViewCacheCheck, WithoutCountAddressesBothMarksAreLookedAtAndNothingCounted)
{
    const QStringList files = writePictures(path(QStringLiteral("pics")), QStringList(3, QStringLiteral("png")));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    record(0).checked = true;
    record(2).selected = true;
    ASSERT_TRUE(QFile::remove(files[0]));
    ASSERT_TRUE(QFile::remove(files[2]));
    // With no address for either count, the checked record 0 and the selected record 2 must both
    // be examined. Record 1 carries no mark and its file still exists, so its status stays 0.
    EXPECT_FALSE(grid->mIsCacheDBInvalid(nullptr, nullptr));
    EXPECT_EQ(record(0).status, PicData::kStatusGone);
    EXPECT_EQ(record(2).status, PicData::kStatusGone);
    EXPECT_EQ(record(1).status, 0);
}

TEST_F(PicViewCacheCheck, VanishedFilesOfTheSelectedImageListAreCollected)
{
    const QStringList files = writePictures(path(QStringLiteral("pics")), QStringList(2, QStringLiteral("png")));
    makeGrid(QSize(400, 300), 2);
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    PicView listView;
    std::int32_t status = 0;
    Rosterkeep listRecords(0, &status, &listView);
    ASSERT_EQ(listRecords.addScanningFiles({ files[0], files[1] }), 0);
    listView.mSetRoster(&listRecords);
    // The items first, then the records of the list's view.
    imageList.list(files);
    imageList.model.setPicView(&listView);
    ASSERT_TRUE(QFile::remove(files[1]));
    qint64 checked = 0;
    // The result is true because a file in the selected image list has vanished. The removal
    // itself is seen through the list's change signal, which fills the removed paths compared
    // below.
    EXPECT_TRUE(grid->mIsCacheDBInvalid(&checked, nullptr));
    EXPECT_EQ(imageList.removed, QStringList { files[1] });
    EXPECT_EQ(record(1).status, PicData::kStatusGone);
    EXPECT_FALSE(listView.mIsCacheDBInvalid(&checked, nullptr)) << "the list's own view collects nothing";
    // The model belongs to the fixture and outlives the local view, so it must let go of the view
    // before the test ends. The view in turn lets go of its records, which are destroyed before
    // it.
    imageList.model.setPicView(nullptr);
    listView.mSetRoster(nullptr);
}
