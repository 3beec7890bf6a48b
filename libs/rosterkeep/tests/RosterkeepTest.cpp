// The picture-record list: numbering, keeping and removing, the current
// list, checked indexes, path resolution through the owner's storage cache.

#include "CIntakery.h"
#include "TestPaths.h"
#include "Rosterkeep.h"
#include "RosterkeepParentView.h"
#include "TempHome.h"

#include <QDir>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class FakeOwner : public RosterkeepParentView {
public:
    CIntakery* mGetStorageCache() override { return cache; }
    void removeToolTip(qint64 tag) override { removedTags.push_back(tag); }

    CIntakery* cache = nullptr;
    std::vector<qint64> removedTags;
};

// The size 8 by 6 is compared again after a list is released. The fill is needed because a QImage
// built from a size starts with uninitialised pixels.
QImage page()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

std::vector<qint64> numbers(Rosterkeep& list)
{
    std::vector<qint64> result;
    // An emptied list has no block at all, so the null test turns that state into an empty result
    // the keep cases can compare with.
    if (Handle<PicData>* block = list.getPicDataH()) {
        for (const PicData& record : block->values())
            result.push_back(record.number);
    }
    return result;
}

std::vector<std::int32_t> imageIDs(Rosterkeep& list)
{
    std::vector<std::int32_t> result;
    if (Handle<PicData>* block = list.getPicDataH()) {
        for (const PicData& record : block->values())
            result.push_back(record.scanImageID);
    }
    return result;
}

// A list of `count` scanned pages with identifiers 1..count.
std::unique_ptr<Rosterkeep> pages(FakeOwner* owner, int count)
{
    // Starting from 1 makes the check for 0 prove that the constructor wrote the status. The tests
    // that build their own list start the same way.
    std::int32_t status = 1;
    auto list = std::make_unique<Rosterkeep>(0, &status, owner);
    EXPECT_EQ(status, 0);
    // Identifiers equal the 1-based record numbers here, so a later difference between the two
    // shows which one an operation changed.
    for (int id = 1; id <= count; ++id)
        EXPECT_EQ(list->addScanningImage(page(), id), 0);
    return list;
}

} // namespace

TEST(RosterkeepCreation, BlankRecordsAreNumberedAndNameTheirCacheEntries)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(3, &status, &owner);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list.numOfItems(), 3);
    EXPECT_EQ(Rosterkeep::currentRosterkeep(), &list);
    const std::vector<PicData>& records = list.getPicDataH()->values();
    for (qint64 i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].number, i + 1);
        EXPECT_EQ(records[i].cacheIndex, i + 1);
        EXPECT_EQ(records[i].pixelSize, QSizeF(400, 300));
        EXPECT_EQ(records[i].scanImageID, -1);
        EXPECT_FALSE(records[i].selected || records[i].checked);
    }
}

TEST(RosterkeepScannedPages, FirstPageOfAnEmptyListIsSelectedAndChecked)
{
    FakeOwner owner;
    // A page without image still becomes a record: it is selected and checked like a real one and
    // differs here only in its status, -43 instead of 0.
    for (bool withImage : { true, false }) {
        std::int32_t status = 1;
        Rosterkeep list(0, &status, &owner);
        ASSERT_EQ(list.addScanningImage(withImage ? page() : QImage(), 7), 0);
        ASSERT_EQ(list.numOfItems(), 1);
        // This reference is used only until the next page is added, since adding may replace the
        // records. The second page is therefore read from the list afresh.
        const PicData& record = list.getPicDataH()->values()[0];
        EXPECT_EQ(record.number, 1);
        EXPECT_TRUE(record.selected);
        EXPECT_TRUE(record.checked);
        EXPECT_EQ(record.status, withImage ? 0 : -43);
        EXPECT_EQ(record.loadState, PicData::kLoaded);
        EXPECT_EQ(record.trimRect, QRectF(0, 0, 1, 1));
        EXPECT_EQ(list.addScanningImage(page(), 8), 0);
        EXPECT_FALSE(list.getPicDataH()->values()[1].selected);
    }
}

TEST(RosterkeepScannedPages, InsertingAtTheFrontRenumbersEveryRecord)
{
    FakeOwner owner;
    auto list = pages(&owner, 3);
    // Offset 0 puts page 9 before the others. Identifiers become 9, 1, 2, 3 while numbers are
    // dealt out again as 1 to 4, so a number follows the position and an identifier follows the
    // page.
    ASSERT_EQ(list->sortScanningImage(page(), 9, 0), 0);
    EXPECT_EQ(numbers(*list), (std::vector<qint64> { 1, 2, 3, 4 }));
    EXPECT_EQ(imageIDs(*list), (std::vector<std::int32_t> { 9, 1, 2, 3 }));
}

TEST(RosterkeepScannedPages, InsertingOutsideTheListChangesNothing)
{
    FakeOwner owner;
    auto list = pages(&owner, 3);
    // With three pages the valid offsets run from 0 to 3. Offset 4 and -1 are refused with the
    // list untouched, while 3, equal to the count, appends.
    EXPECT_EQ(list->sortScanningImage(page(), 9, 4), kParamErr);
    EXPECT_EQ(list->sortScanningImage(page(), 9, -1), kParamErr);
    EXPECT_EQ(imageIDs(*list), (std::vector<std::int32_t> { 1, 2, 3 }));
    EXPECT_EQ(list->sortScanningImage(page(), 9, 3), 0);
    EXPECT_EQ(imageIDs(*list), (std::vector<std::int32_t> { 1, 2, 3, 9 }));
}

// One request to keep part of a five-page list. Identifiers and numbers are expected separately
// because the surviving records must not be renumbered, unlike after an insertion or a deletion by
// path.
struct KeepCase {
    const char* name;
    // May be negative or larger than the list: -3 empties it like 0, and 9 keeps all five pages.
    std::int32_t keep;
    bool ascending;
    std::vector<std::int32_t> ids; // identifiers kept, in order
    std::vector<qint64> numbers;
};

class RosterkeepKeep : public ::testing::TestWithParam<KeepCase> {};

TEST_P(RosterkeepKeep, KeepsTheFirstOrTheLastPagesWithTheirNumbers)
{
    FakeOwner owner;
    auto list = pages(&owner, 5);
    ASSERT_EQ(list->deleteScanningImage(GetParam().keep, GetParam().ascending), 0);
    EXPECT_EQ(imageIDs(*list), GetParam().ids);
    EXPECT_EQ(numbers(*list), GetParam().numbers);
}

// Keeping two of five pages in descending order walks back from the end and gives pages 5 and 4,
// still numbered 5 and 4 rather than 1 and 2. The name of each case becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rosterkeep, RosterkeepKeep,
    ::testing::Values(KeepCase { "twoAscending", 2, true, { 1, 2 }, { 1, 2 } },
        KeepCase { "twoDescendingLastFirst", 2, false, { 5, 4 }, { 5, 4 } },
        KeepCase { "zeroEmpties", 0, true, {}, {} }, KeepCase { "negativeEmpties", -3, false, {}, {} },
        KeepCase { "moreThanTheListKeepsAll", 9, true, { 1, 2, 3, 4, 5 }, { 1, 2, 3, 4, 5 } }),
    [](const auto& info) { return std::string(info.param.name); });

// The expected state after adding some files. Both vectors need one entry per file, because the
// test indexes them with the file's position.
struct FilesCase {
    const char* name;
    bool forScan;
    int count;
    std::vector<bool> selected;
    bool checked;
    std::vector<qint64> cacheIndexes;
};

class RosterkeepFiles : public ::testing::TestWithParam<FilesCase> {};

TEST_P(RosterkeepFiles, FirstFileSelectionCheckAndCacheEntries)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(0, &status, &owner);
    QVariantList files;
    for (int i = 0; i < GetParam().count; ++i)
        files.append(QStringLiteral("/pics/IMG_%1.jpg").arg(i));
    ASSERT_EQ(list.addFiles(files, GetParam().forScan), 0);
    const std::vector<PicData>& records = list.getPicDataH()->values();
    // Must stop the test on a mismatch, since the loop below indexes the records up to the
    // requested count.
    ASSERT_EQ(records.size(), std::size_t(GetParam().count));
    for (int i = 0; i < GetParam().count; ++i) {
        EXPECT_EQ(records[i].selected, GetParam().selected[i]) << i;
        EXPECT_EQ(records[i].checked, GetParam().checked) << i;
        EXPECT_EQ(records[i].cacheIndex, GetParam().cacheIndexes[i]) << i;
        EXPECT_EQ(records[i].number, i + 1);
    }
}

// Search hits arrive unchecked, with the first selected and cache entries counted from 1. Scanned
// files arrive checked with cache entry -1, and a scanned file is selected when it comes alone but
// not when two come together.
INSTANTIATE_TEST_SUITE_P(Rosterkeep, RosterkeepFiles,
    ::testing::Values(FilesCase { "twoSearchHits", false, 2, { true, false }, false, { 1, 2 } },
        FilesCase { "oneScannedFile", true, 1, { true }, true, { -1 } },
        FilesCase { "twoScannedFiles", true, 2, { false, false }, true, { -1, -1 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RosterkeepFiles, UrlsAndStringsGiveNamesOtherElementsNoPath)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(0, &status, &owner);
    // "é" written decomposed must come out precomposed.
    const QString decomposed = QStringLiteral("/pics/Cafe\u0301.jpg");
    // Three kinds of element go in: a URL, a string and a number. The number still takes up a
    // record, the third, which has neither path nor URL.
    ASSERT_EQ(list.addSearchedFiles({ QUrl::fromLocalFile(QStringLiteral("/pics/a b.png")), decomposed, 42 }), 0);
    const std::vector<PicData>& records = list.getPicDataH()->values();
    EXPECT_EQ(records[0].path, QStringLiteral("/pics/a b.png"));
    EXPECT_EQ(records[0].name, QStringLiteral("a b.png"));
    EXPECT_EQ(records[1].path, QStringLiteral("/pics/Caf\u00e9.jpg"));
    EXPECT_EQ(records[1].url, QUrl::fromLocalFile(QStringLiteral("/pics/Caf\u00e9.jpg")));
    EXPECT_TRUE(records[2].path.isEmpty());
    EXPECT_TRUE(records[2].url.isEmpty());
}

TEST(RosterkeepDelete, ByPathRenumbersAndAnAbsentPathChangesNothing)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(0, &status, &owner);
    ASSERT_EQ(list.addSearchedFiles({ QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg") }), 0);
    // Deleting a path that is not listed reports 0, not an error, so callers can't tell from the
    // status whether anything was removed.
    EXPECT_EQ(list.deleteData(QStringLiteral("/absent.jpg")), 0);
    EXPECT_EQ(list.numOfItems(), 3);
    EXPECT_EQ(list.deleteData(QStringLiteral("/b.jpg")), 0);
    ASSERT_EQ(list.numOfItems(), 2);
    EXPECT_EQ(list.getPicDataH()->values()[1].path, QStringLiteral("/c.jpg"));
    EXPECT_EQ(numbers(list), (std::vector<qint64> { 1, 2 }));
    EXPECT_EQ(list.deleteData(QStringLiteral("/a.jpg")), 0);
    EXPECT_EQ(list.deleteData(QStringLiteral("/c.jpg")), 0);
    // Removing the last record also takes the block away. Code that deletes and then reads the
    // block has to test for null first.
    EXPECT_EQ(list.getPicDataH(), nullptr);
    EXPECT_EQ(list.numOfItems(), 0);
}

TEST(RosterkeepDelete, APathListedTwiceLeavesNoStaleCopy)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(0, &status, &owner);
    // The equal paths stand side by side on purpose: a forward scan that erased the first and then
    // stepped on would skip the second, which has just moved into its place.
    ASSERT_EQ(list.addSearchedFiles({ QStringLiteral("/a.jpg"), QStringLiteral("/a.jpg"), QStringLiteral("/c.jpg") }), 0);
    EXPECT_EQ(list.deleteData(QStringLiteral("/a.jpg")), 0);
    ASSERT_EQ(list.numOfItems(), 1);
    EXPECT_EQ(list.getPicDataH()->values()[0].path, QStringLiteral("/c.jpg"));
}

TEST(RosterkeepCurrent, ReleasingAnyListLeavesNoCurrentList)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep first(0, &status, &owner);
    {
        Rosterkeep second(0, &status, &owner);
        EXPECT_EQ(Rosterkeep::currentRosterkeep(), &second);
        // The older list is made current again before the newer one ends. The end of the newer
        // list still clears the current list, although it was not the current one itself.
        Rosterkeep::setCurrentRosterkeep(&first);
    }
    EXPECT_EQ(Rosterkeep::currentRosterkeep(), nullptr);
}

TEST(RosterkeepRelease, RemovesToolTipsFromTheOwner)
{
    FakeOwner owner;
    {
        auto list = pages(&owner, 3);
        // Declared after the list, so the lock ends before the list is released at the closing
        // brace.
        HandleLock<PicData> lock(*list->getPicDataH());
        lock[0].toolTipTag = 11;
        lock[2].toolTipTag = 13;
    }
    // Tags are handed over in list order. The middle page kept its default tag and causes no call.
    EXPECT_EQ(owner.removedTags, (std::vector<qint64> { 11, 13 }));
}

TEST(RosterkeepRelease, CopiedRecordsKeepTheirImages)
{
    FakeOwner owner;
    // Lives outside the inner block so that it outlasts the list. Releasing the list drops the
    // images of its own records, and the copy must still hold both of its images.
    PicData copy;
    {
        auto list = pages(&owner, 1);
        list->getPicDataH()->lock()[0].thumbnail = page();
        list->getPicDataH()->unlock();
        copy = list->getPicDataH()->values()[0];
    }
    EXPECT_EQ(copy.image.size(), QSize(8, 6));
    EXPECT_EQ(copy.thumbnail.size(), QSize(8, 6));
}

TEST(RosterkeepQueries, PositionsOutsideTheListGiveTheEmptyAnswer)
{
    FakeOwner owner;
    auto list = pages(&owner, 2);
    // The positions are one before the first record, one past the last, and 2 to the power of 40.
    // The low 32 bits of that last value are all zero, so an index narrowed to 32 bits would
    // wrongly reach record 0.
    for (qint64 index : { qint64(-1), qint64(2), qint64(1) << 40 }) {
        EXPECT_FALSE(list->isItemSelectedAtIndex(index));
        EXPECT_FALSE(list->isItemCheckedAtIndex(index));
        EXPECT_EQ(list->trimRatio(index, false), QRectF());
        EXPECT_EQ(list->depth(index), 0);
        EXPECT_TRUE(list->path(index, true).isNull());
        list->checkItemAtIndex(index, 1);
        list->setTrimRatio(QRectF(0, 0, 0.5, 0.5), index);
        list->setDepth(8, index);
        list->setRotateKind(1, 1, 1, index);
        // The value 77 shows that an outside position leaves the out address unwritten, rather
        // than storing 0 there. The two null addresses are allowed.
        std::int32_t rotation = 77;
        list->getRotateKind(&rotation, nullptr, nullptr, index);
        EXPECT_EQ(rotation, 77);
    }
    // Both pages arrive checked, so 2 means that the calls above neither unchecked a record nor
    // added one.
    EXPECT_EQ(list->numOfCheckedItems(), 2);
}

TEST(RosterkeepQueries, CountsLookAtValidityAsDocumented)
{
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(0, &status, &owner);
    // This record separates the counts: the checked and the corrected counts include it, whereas
    // the selected count leaves it out because it has no valid image. Hence 2 checked but 1
    // selected, although both records are selected.
    ASSERT_EQ(list.addScanningImage(QImage(), 1, true), 0); // invalid, selected, checked, corrected
    ASSERT_EQ(list.addScanningImage(page(), 2, false), 0);
    list.getPicDataH()->lock()[1].selected = true;
    list.getPicDataH()->unlock();
    EXPECT_EQ(list.numOfCheckedItems(), 2);
    EXPECT_EQ(list.numOfSelectedItems(), 1);
    EXPECT_EQ(list.numOfCorrectedItem(), 1);
    EXPECT_EQ(list.selectedTopItem(), 1);
    EXPECT_EQ(list.firstSelectedItem(), 1);
}

// The counts are kept between changes: each way a record or the list can
// change is seen by the next count, asked for before and after it.
TEST(RosterkeepQueries, CountsFollowEveryKindOfChange)
{
    // One way of changing the list, with the four counts expected afterwards. The label is printed
    // when a count is wrong.
    struct Case {
        const char* change;
        std::function<void(Rosterkeep&)> apply;
        qint64 checked, selected, valid, loading;
    };
    // Builds a change that edits one record in place. The lock lasts only for the inner call, so
    // it has ended before the counts are asked for, and taking it is what tells the list to count
    // again.
    const auto write = [](qint64 index, auto field) {
        return [index, field](Rosterkeep& list) {
            HandleLock<PicData> lock(*list.getPicDataH());
            field(lock[std::size_t(index)]);
        };
    };
    // Each row starts from three valid pages of which only the first is selected and checked, that
    // is 1, 1, 3, 0. Making the first page unreadable leaves it checked but drops it from selected
    // and valid, giving 1, 0, 2, 0. A page added to this non-empty list comes checked but not
    // selected, giving 2, 1, 4, 0.
    const std::vector<Case> cases {
        { "nothing", [](Rosterkeep&) {}, 1, 1, 3, 0 },
        { "checked under a lock", write(2, [](PicData& r) { r.checked = true; }), 2, 1, 3, 0 },
        { "selected under a lock", write(1, [](PicData& r) { r.selected = true; }), 1, 2, 3, 0 },
        { "made unreadable", write(0, [](PicData& r) { r.status = PicData::kStatusUnreadable; }), 1, 0, 2, 0 },
        { "thumbnail wanted", write(1, [](PicData& r) { r.loadState = PicData::kWanted; }), 1, 1, 3, 1 },
        { "thumbnail queued", write(2, [](PicData& r) { r.loadState = PicData::kQueued; }), 1, 1, 3, 1 },
        { "checked through the list", [](Rosterkeep& list) { list.checkItemAtIndex(1, 1); }, 2, 1, 3, 0 },
        { "record replaced",
          [](Rosterkeep& list) {
              // Works on a copy and puts it back with set, so the change reaches the list without
              // the caller taking a lock. Selecting the third page and queueing its thumbnail
              // raises both selected and loading by one.
              PicData record = list.getPicDataH()->values()[2];
              record.selected = true;
              record.loadState = PicData::kQueued;
              list.getPicDataH()->set(2, record);
          },
          1, 2, 3, 1 },
        { "record removed", [](Rosterkeep& list) { list.getPicDataH()->erase(0); }, 0, 0, 2, 0 },
        { "page added, checked", [](Rosterkeep& list) { list.addScanningImage(page(), 9); }, 2, 1, 4, 0 },
        { "all deleted", [](Rosterkeep& list) { list.deleteAll(); }, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // Owner and list are built anew for each row, so no change carries over into the next.
        FakeOwner owner;
        const auto list = pages(&owner, 3);
        {
            // The first page selected and checked, the others neither.
            HandleLock<PicData> lock(*list->getPicDataH());
            for (std::size_t i = 0; i < lock.size(); ++i)
                lock[i].selected = lock[i].checked = i == 0;
        }
        // Asking here makes the list store its counts before the change. Without it the later
        // checks would be the first count ever made and could not reveal a stale one.
        ASSERT_EQ(list->numOfCheckedItems(), 1);
        ASSERT_EQ(list->numOfValidItems(), 3);
        c.apply(*list);
        EXPECT_EQ(list->numOfCheckedItems(), c.checked) << c.change;
        EXPECT_EQ(list->numOfSelectedItems(), c.selected) << c.change;
        EXPECT_EQ(list->numOfValidItems(), c.valid) << c.change;
        EXPECT_EQ(list->numOfLoadingItems(), c.loading) << c.change;
    }
}

TEST(RosterkeepEdits, RotationOutsideZeroToThreeStoresZero)
{
    FakeOwner owner;
    auto list = pages(&owner, 1);
    // Values outside 0 to 3 are not wrapped round: 5 becomes 0, not 1, and -1 becomes 0, not 3.
    // The mirror flags given in the same call are still stored.
    for (const auto& [given, stored] : std::vector<std::pair<int, int>> { { 3, 3 }, { 5, 0 }, { -1, 0 }, { 1, 1 } }) {
        list->setRotateKind(given, 1, 0, 0);
        std::int32_t rotation = -9;
        std::int8_t h = -9;
        std::int8_t v = -9;
        list->getRotateKind(&rotation, &h, &v, 0);
        EXPECT_EQ(rotation, stored) << given;
        EXPECT_EQ(h, 1);
        EXPECT_EQ(v, 0);
    }
}

struct RetouchCase {
    const char* name;
    QRectF trim;
    std::int32_t rotation;
    std::int8_t flip;
    bool trimmed, rotated, flipped;
};

class RosterkeepRetouch : public ::testing::TestWithParam<RetouchCase> {};

TEST_P(RosterkeepRetouch, KindsOfEdit)
{
    PicData record;
    record.trimRect = GetParam().trim;
    record.rotateKind = GetParam().rotation;
    record.flipVertical = GetParam().flip;
    // The edited record stands second, behind an unedited one, so a test that ignored the index
    // and looked at the first record would fail.
    const std::vector<PicData> records { PicData(), record };
    EXPECT_EQ(Rosterkeep::isRetouchImage(1, records, Rosterkeep::kRetouchTrimmed), GetParam().trimmed);
    EXPECT_EQ(Rosterkeep::isRetouchImage(1, records, Rosterkeep::kRetouchRotated), GetParam().rotated);
    EXPECT_EQ(Rosterkeep::isRetouchImage(1, records, Rosterkeep::kRetouchFlipped), GetParam().flipped);
    EXPECT_EQ(Rosterkeep::isRetouchImage(1, records, Rosterkeep::kRetouchAny),
        GetParam().trimmed || GetParam().rotated || GetParam().flipped);
    // Kind 3 is none of the defined kinds and answers false even for an edited record. Position 2
    // is just past the two records and does the same.
    EXPECT_FALSE(Rosterkeep::isRetouchImage(1, records, 3));
    EXPECT_FALSE(Rosterkeep::isRetouchImage(2, records, Rosterkeep::kRetouchAny));
}

// A trim rectangle has two untrimmed forms, the zero rectangle and the whole unit square. Half the
// height, 0.5, counts as trimmed.
INSTANTIATE_TEST_SUITE_P(Rosterkeep, RosterkeepRetouch,
    ::testing::Values(RetouchCase { "zeroRectIsUntrimmed", QRectF(), 0, 0, false, false, false },
        RetouchCase { "wholeRectIsUntrimmed", QRectF(0, 0, 1, 1), 0, 0, false, false, false },
        RetouchCase { "halfHeightIsTrimmed", QRectF(0, 0, 1, 0.5), 0, 0, true, false, false },
        RetouchCase { "quarterTurn", QRectF(), 1, 0, false, true, false },
        RetouchCase { "mirrored", QRectF(), 0, 1, false, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

class RosterkeepPaths : public TempHome {};

TEST_F(RosterkeepPaths, ResolvedThroughTheOwnersStorageCache)
{
    const QString folder = path(QStringLiteral("pics"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : { "a.png", "b.png" }) {
        ASSERT_TRUE(page().save(folder + QLatin1Char('/') + QLatin1String(name)));
    }
    CIntakery cache;
    // The expected 2 matches the two pictures saved above. The list below has three blank records
    // naming entries 1 to 3, so its last record has no entry to resolve.
    ASSERT_EQ(cache.CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder), 2);
    FakeOwner owner;
    std::int32_t status = 1;
    Rosterkeep list(3, &status, &owner);
    // A failed lookup must not stick: the same record gives its path further down, once the owner
    // has a cache.
    EXPECT_TRUE(list.path(0).isNull()) << "no storage cache yet";
    owner.cache = &cache;
    // Position 1 names cache entry 2, which is b.png: positions count from 0 and cache entries
    // from 1.
    EXPECT_EQ(list.path(1), folder + QStringLiteral("/b.png"));
    // Resolving the path also fills in the URL of the record itself, so asking for a path can
    // change the list.
    EXPECT_EQ(list.getPicDataH()->values()[1].url, QUrl::fromLocalFile(folder + QStringLiteral("/b.png")));
    EXPECT_TRUE(list.path(2).isNull()) << "entry 3 is past the cache";

    // The status alone decides here: the cache entry still exists, yet the path is withheld unless
    // the caller accepts records in error.
    list.getPicDataH()->lock()[0].status = PicData::kStatusGone;
    list.getPicDataH()->unlock();
    EXPECT_TRUE(list.path(0, false).isNull());
    EXPECT_EQ(list.path(0, true), folder + QStringLiteral("/a.png"));
}

TEST(RosterkeepLibrary, LinksWithoutQtWidgets)
{
    QProcess readelf;
    // Lists the libraries that the built library names directly as needed. The test therefore
    // requires readelf on the machine and the library in the bundle.
    readelf.start(QStringLiteral("readelf"), { QStringLiteral("-d"), tessaroBundlePath("/lib/libRosterkeep.so") });
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    // Finding QtCore first proves that the output is real. Empty output would otherwise pass the
    // check that QtWidgets is absent.
    ASSERT_TRUE(needed.contains(QLatin1String("libQt6Core"))) << needed.toStdString();
    EXPECT_FALSE(needed.contains(QLatin1String("libQt6Widgets"))) << needed.toStdString();
}
