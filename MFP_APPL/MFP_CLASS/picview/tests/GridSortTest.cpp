// Sorting the grid: the comparisons, the heap sort and the rebuilt list.

#include "GridFixture.h"

#include "Rosterkeep.h"

#include <QRandomGenerator>

#include <algorithm>
#include <span>

namespace {

// Sets only the name and the date; the other fields keep the defaults of PicData. A result in the
// table below can therefore come only from these two.
PicData named(const char* name, quint64 date)
{
    PicData record;
    record.name = QString::fromLatin1(name);
    record.date = date;
    return record;
}

} // namespace

struct CompareCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // nothing but letters, digits and underscores.
    const char* name;
    PicDataCompare compare;
    PicData first;
    PicData second;
    int sign; // of compare(first, second)
};

class GridCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(GridCompare, Sign)
{
    const int result = GetParam().compare(&GetParam().first, &GetParam().second);
    // Reduces the result to -1, 0 or 1, so a comparison is free to return a value of any size: 7
    // gives 1 - 0 = 1 and -7 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), GetParam().sign);
}

// The first two rows show that descending order turns the tie on names round as well as the dates.
// In the two name rows the dates run against the names: IMG_0010 has date 1 and IMG_0002 has date
// 9, so a comparison that looked at the date first would return the opposite sign. Lower-case a
// (97) comes after upper-case B (66) by character code, while a comparison that ignored case would
// put it first.
INSTANTIATE_TEST_SUITE_P(Grid, GridCompare,
    ::testing::Values(
        CompareCase { "sameDateNumberedNamesAscending", mExe_QSort_CompareDateAscending, named("IMG_0002", 5),
            named("IMG_0010", 5), -1 },
        CompareCase { "sameDateNumberedNamesDescending", mExe_QSort_CompareDateDescending, named("IMG_0002", 5),
            named("IMG_0010", 5), 1 },
        CompareCase { "olderFirstAscending", mExe_QSort_CompareDateAscending, named("b", 9), named("a", 7), 1 },
        CompareCase { "newerFirstDescending", mExe_QSort_CompareDateDescending, named("b", 9), named("a", 7), -1 },
        CompareCase { "namesAscending", mExe_QSort_CompareNameAscending, named("IMG_0010", 1), named("IMG_0002", 9), 1 },
        CompareCase { "namesDescending", mExe_QSort_CompareNameDescending, named("IMG_0010", 1), named("IMG_0002", 9), -1 },
        CompareCase { "plainComparisonIsCaseSensitive", mExe_QSort_CompareNameAscending, named("a", 0), named("B", 0), 1 },
        CompareCase { "equalNames", mExe_QSort_CompareNameAscending, named("x", 0), named("x", 0), 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridHeapSort, OrdersLikeTheStandardSort)
{
    // Seeded, so a failing order comes back on every run.
    QRandomGenerator random(1987);
    // The counts 0 and 1 leave nothing to reorder, and with 0 the sort may even get a null
    // pointer, since data() of an empty vector is allowed to be null. 2 and 3 are the smallest
    // lists with something to exchange.
    for (int count : { 0, 1, 2, 3, 17, 256 }) {
        std::vector<PicData> records;
        // Sized once before any address is taken. If the vector grew after the pointers were
        // collected, it could move its records and leave the pointers dangling.
        records.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            records[std::size_t(i)] = named("n", random.bounded(1000));
        std::vector<PicData*> order;
        for (PicData& r : records)
            order.push_back(&r);
        // The sort rearranges the pointers, while the records stay where they are. That is why the
        // dates are read back through the pointers afterwards and not from the records vector.
        mExe_QSort(order.data(), count, mExe_QSort_CompareDateAscending);
        std::vector<quint64> sorted;
        for (PicData* r : order)
            sorted.push_back(r->date);
        // Equal neighbours pass, which is needed because the dates are drawn from 0 to 999 and may
        // repeat. Records with the same date also share the name n, so their order among
        // themselves is left open.
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << count;
        EXPECT_EQ(order.size(), std::size_t(count));
    }
}

class GridSort : public GridFixture {};

TEST_F(GridSort, NamesComeFromPathsAndNumbersStayWithTheirRecords)
{
    makeGrid(QSize(400, 300), 2);
    std::int32_t status = 0;
    Rosterkeep list(0, &status, grid);
    ASSERT_EQ(list.addScanningFiles({ QStringLiteral("/x/c.jpg"), QStringLiteral("/x/a.jpg"), QStringLiteral("/x/b.jpg") }), 0);
    {
        // The inner braces end the lock's life before the grid is given the list and sorts it.
        HandleLock<PicData> lock(*list.getPicDataH());
        for (PicData& record : lock.records()) {
            // With the names emptied, the names expected below can only have been rebuilt from the
            // paths. The equal dates make the later date sort depend on those rebuilt names too.
            record.name.clear();
            record.date = 1;
        }
    }
    grid->mSetRoster(&list);
    grid->mSizeSliderAct(2, false, true);
    grid->mSort(mfpPicView::kSortNameAscending, false);
    const std::vector<PicData>& records = list.getPicDataH()->values();
    EXPECT_EQ(records[0].name, QStringLiteral("a.jpg"));
    EXPECT_EQ(records[2].name, QStringLiteral("c.jpg"));
    // Numbers are given in the order of adding: c.jpg got 1, a.jpg 2 and b.jpg 3. After the sort
    // the order is a, b, c, so the numbers read 2, 3, 1; renumbering by position would have made
    // the first one 1.
    EXPECT_EQ(records[0].number, 2);
    EXPECT_EQ(records[1].number, 3);
    EXPECT_GT(records[0].nameSize.width(), 0);
    EXPECT_EQ(grid->mGetViewKeepHEntry(), 1);
    grid->mSort(mfpPicView::kSortDateDescending, false);
    // All dates are 1, so the names decide, and they do so in descending order: c.jpg comes first.
    EXPECT_EQ(list.getPicDataH()->values()[0].name, QStringLiteral("c.jpg"));
    EXPECT_EQ(grid->mGetLastDateSortKind(), mfpPicView::kSortDateDescending);
    // The list is a local object and dies at the end of the test, before TearDown destroys the
    // grid. Detaching it keeps the grid from holding a pointer to a dead list.
    grid->mSetRoster(nullptr);
}

TEST_F(GridSort, AnEmptyListOnlyResetsTheFrame)
{
    makeGrid(QSize(400, 300), 2);
    std::int32_t status = 0;
    Rosterkeep list(0, &status, grid);
    grid->mSetRoster(&list);
    // Makes the grid three times as high as the visible 300, so that the return to 400 by 300
    // below must be the work of the sort.
    grid->resize(400, 900);
    grid->mSort(mfpPicView::kSortDateAscending, true);
    EXPECT_EQ(grid->size(), QSize(400, 300));
    EXPECT_EQ(grid->mGetViewKeepHEntry(), 0);
    grid->mSetRoster(nullptr);
}

TEST_F(GridSort, AKindTheGridDoesNotOrderKeepsTheListAndItsRows)
{
    makeGrid(QSize(400, 300), 2);
    std::int32_t status = 0;
    Rosterkeep list(0, &status, grid);
    ASSERT_EQ(list.addScanningFiles({ QStringLiteral("/x/c.jpg"), QStringLiteral("/x/a.jpg") }), 0);
    grid->mSetRoster(&list);
    grid->mSizeSliderAct(2, false, true);
    grid->mSort(mfpPicView::kSortByCategory, false);
    // The order of adding is c, a. Ascending names would have put a.jpg first, so finding c.jpg
    // there shows that the records were not rearranged, while the row table still has its one
    // entry.
    EXPECT_EQ(list.getPicDataH()->values()[0].name, QStringLiteral("c.jpg"));
    EXPECT_EQ(grid->mGetViewKeepHEntry(), 1);
    grid->mSetRoster(nullptr);
}

// The kind and the comparison must stand for the same order: the kind is what the grid is asked
// for, and the comparison both prepares the sorted front part and judges the result.
struct AppendedSortCase {
    const char* name;
    std::int32_t kind;
    PicDataCompare compare;
};

class GridSortAppended : public GridFixture, public ::testing::WithParamInterface<AppendedSortCase> {};

// A sorted list with records appended after it (search hits arriving a
// batch at a time), and lists wholly in or out of order: every record ends
// in the comparison's order and none is lost or doubled.
TEST_P(GridSortAppended, EndsInTheComparisonsOrder)
{
    const AppendedSortCase& c = GetParam();
    makeGrid(QSize(400, 300), 2);
    QRandomGenerator random(2026);
    // The pairs give the length of the sorted front and of the unsorted rest. One part is empty in
    // the first two, 1 and 1 is the smallest list with both, and the last two make the front once
    // longer and once shorter than the rest.
    for (const auto& [front, back] : { std::pair { 0, 40 }, std::pair { 40, 0 }, std::pair { 1, 1 }, std::pair { 60, 25 },
             std::pair { 25, 60 } }) {
        std::int32_t status = 0;
        Rosterkeep list(0, &status, grid);
        QVariantList paths;
        for (int i = 0; i < front + back; ++i)
            paths << QStringLiteral("/x/%1.jpg").arg(i);
        ASSERT_EQ(list.addScanningFiles(paths), 0);
        {
            HandleLock<PicData> lock(*list.getPicDataH());
            const std::span<PicData> records = lock.records();
            // Few dates, so that equal dates fall back to the names.
            for (PicData& record : records) {
                record.date = 1 + random.bounded(5);
                record.name = QStringLiteral("n%1").arg(random.bounded(30));
            }
            // Only the first records are put in order; the rest keep their random order, as if
            // they had just arrived. The test for less than 0 turns the three-way result into the
            // strict ordering std::sort requires; accepting 0 as well would break that
            // requirement.
            std::sort(records.begin(), records.begin() + front,
                [&c](const PicData& a, const PicData& b) { return c.compare(&a, &b) < 0; });
        }
        grid->mSetRoster(&list);
        grid->mSizeSliderAct(2, false, true);
        grid->mSort(c.kind, false);
        const std::vector<PicData>& records = list.getPicDataH()->values();
        ASSERT_EQ(records.size(), std::size_t(front + back));
        // A result of 0 is allowed because two records can draw the same date and the same name,
        // and either may then stand first.
        for (std::size_t i = 1; i < records.size(); ++i)
            EXPECT_LE(c.compare(&records[i - 1], &records[i]), 0) << front << "+" << back << " at " << i;
        std::vector<qint64> numbers;
        for (const PicData& record : records)
            numbers.push_back(record.number);
        // Sorting brings equal numbers side by side, the only place where adjacent_find sees them.
        // Together with the size check above, finding no repeat also shows that no record was
        // overwritten by a copy of another.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a record was doubled";
        grid->mSetRoster(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, GridSortAppended,
    ::testing::Values(AppendedSortCase { "dateAscending", mfpPicView::kSortDateAscending, mExe_QSort_CompareDateAscending },
        AppendedSortCase { "dateDescending", mfpPicView::kSortDateDescending, mExe_QSort_CompareDateDescending },
        AppendedSortCase { "nameAscending", mfpPicView::kSortNameAscending, mExe_QSort_CompareNameAscending },
        AppendedSortCase { "nameDescending", mfpPicView::kSortNameDescending, mExe_QSort_CompareNameDescending }),
    [](const auto& info) { return std::string(info.param.name); });
