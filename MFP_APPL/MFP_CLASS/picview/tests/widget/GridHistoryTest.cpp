// The history in the grid: the records learn their kind and date from the
// history tree's list, the rows group by kind, source and day, the history
// tree's calls jump to a group, and the grid tells the tree which row
// belongs to the picture selected.

#include "GridActionFixture.h"

#include "ShelfwrightWrapper.h"

#include <QDir>

namespace {

// Checks how the grid takes over a nested history list and reports back to the tree that owns it.
// The list runs from kind to source to day, and each day entry built here holds full dates and
// paths side by side, the first date belonging to the first path. showHistory writes the pictures,
// hands the list to the grid and sorts; after that the tests read kinds and dates from the
// records, groups from mGetHistoryList, and tree rows from what the neighbours were sent. The
// selection and the separate mode decide which row that is, so both are set before the row is
// asked for.
QVariantMap dateEntry(const QString& day, const QStringList& fullDates, const QStringList& paths)
{
    return { { QStringLiteral("historyDataSourceDateKey"), day },
        { QStringLiteral("fullDataSourceDateKey"), QVariant(fullDates) },
        { QStringLiteral("historyDataSourceChildrenKey"), QVariant(paths) } };
}

// Each test calls showHistory once, before anything else: it creates the grid, and it appends to
// paths, so a second call would leave every path in there twice.
class GridHistory : public GridActionFixture {
protected:
    // Five pictures in the list's order: three scanned (two days), one from
    // a card, one mailed; a sixth picture the list does not name.
    void showHistory(QSize visible = QSize(300, 500))
    {
        const QStringList names { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("b4"),
            QStringLiteral("c5"), QStringLiteral("d6") };
        // QImage::save creates no directories, so the folder has to exist first.
        QDir().mkpath(folder());
        for (const QString& name : names) {
            QImage picture(30, 20, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            ASSERT_TRUE(picture.save(folder() + QLatin1Char('/') + name + QStringLiteral(".jpg")));
            paths.append(folder() + QLatin1Char('/') + name + QStringLiteral(".jpg"));
        }
        // The newer day comes first and holds two pictures: a1 gets 10:00 and a2 gets 11:00. The
        // older day with a3 follows, so the list is not in order of date.
        const QVariantList scanned { dateEntry(QStringLiteral("2024-03-07"),
                                         { QStringLiteral("2024-03-07 10:00:00 +0000"),
                                             QStringLiteral("2024-03-07 11:00:00 +0000") },
                                         { paths[0], paths[1] }),
            dateEntry(QStringLiteral("2024-03-05"), { QStringLiteral("2024-03-05 09:00:00 +0000") }, { paths[2] }) };
        const QVariantList card { dateEntry(
            QStringLiteral("2024-03-06"), { QStringLiteral("2024-03-06 08:00:00 +0000") }, { paths[3] }) };
        const QVariantList mailed { dateEntry(
            QStringLiteral("2024-03-07"), { QStringLiteral("2024-03-07 12:00:00 +0000") }, { paths[4] }) };
        // The levels differ by kind. Read history has a source level between kind and day, mail
        // has its days directly below the kind, and the last kind has no children at all, which
        // the grid must bear as well.
        container = QVariantList {
            QVariantMap { { QStringLiteral("historyDataSourceTypeKey"), QStringLiteral("readHistory") },
                { QStringLiteral("historyDataSourceChildrenKey"),
                    QVariantList {
                        QVariantMap { { QStringLiteral("historyDataSourceTypeKey"), QStringLiteral("readHistory") },
                            { QStringLiteral("historyDataSourceSourceKey"), QStringLiteral("scanHistory") },
                            { QStringLiteral("historyDataSourceChildrenKey"), scanned } },
                        QVariantMap { { QStringLiteral("historyDataSourceTypeKey"), QStringLiteral("readHistory") },
                            { QStringLiteral("historyDataSourceSourceKey"), QStringLiteral("memcardHistory") },
                            { QStringLiteral("historyDataSourceChildrenKey"), card } } } } },
            QVariantMap { { QStringLiteral("historyDataSourceTypeKey"), QStringLiteral("mailHistory") },
                { QStringLiteral("historyDataSourceChildrenKey"), mailed } },
            QVariantMap { { QStringLiteral("historyDataSourceTypeKey"), QStringLiteral("sendAppHistory") } },
        };
        makeGrid(visible, 1);
        fillFromFolder(folder(), mfpPicView::kModeDisk);
        markLoaded();
        // Mode 6 and the container go in before the sort, because the grouping rests on the kinds
        // and dates that the container brings.
        grid->mChangeSeparateMode(6);
        grid->mSetEnabledLabel(true);
        grid->mSetHistoryContainer(container, mfpPicView::kSortDateAscending);
        grid->mSort(mfpPicView::kSortDateAscending, true);
    }
    QStringList order()
    {
        // Two letters are enough to tell the pictures apart: "a1.jpg" becomes "a1".
        QStringList names;
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
            names.append(record(i).name.left(2));
        return names;
    }

    // In the order the pictures were written, which is also the record order after showHistory:
    // paths[3] is the card picture b4 in record 3.
    QStringList paths;
    QVariant container;
};

// Seconds since the epoch for a day in March 2024, in UTC like the "+0000" of the list's dates:
// utc(7, 10) is 2024-03-07 10:00.
quint64 utc(int day, int hour)
{
    return quint64(QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::UTC).toSecsSinceEpoch());
}

TEST_F(GridHistory, RecordsLearnKindAndDateInListOrder)
{
    showHistory();
    // Scanned and card pictures share the type readHistory, yet get the kinds 1 and 2: the source
    // tells them apart. Mail gets 3.
    const std::vector<std::pair<std::int32_t, quint64>> expected {
        { 1, utc(7, 10) }, { 1, utc(7, 11) }, { 1, utc(5, 9) }, { 2, utc(6, 8) }, { 3, utc(7, 12) } };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(record(qint64(i)).historyKind, expected[i].first) << i;
        EXPECT_EQ(record(qint64(i)).date, expected[i].second) << i;
    }
    EXPECT_EQ(record(5).historyKind, 0) << "the list ran out before it";
    // The flat list for the mail entry has the full date ahead of the path, while the short day
    // string is left out; it is not a list of paths alone.
    EXPECT_EQ(mfpPicView::mGetFilePathsFromContainer(container.toList()[1].toMap()
                                                         .value(QStringLiteral("historyDataSourceChildrenKey"))
                                                         .toList()),
        QStringList({ QStringLiteral("2024-03-07 12:00:00 +0000"), paths[4] }));
}

TEST_F(GridHistory, GroupsByKindSourceAndDayAndTheTreeJumpsToAGroup)
{
    // Room for one group at a time: a bar and a row of pictures.
    showHistory(QSize(300, 150));
    qint64 separators = 0;
    const QVariantList groups = grid->mGetHistoryList(&separators);
    // Two scan days, the card and the mail make four. The kind without children adds no group, and
    // neither does d6, whose kind stayed 0.
    ASSERT_EQ(groups.size(), 4);
    const auto group = [&](int n) { return groups[n].toMap(); };
    EXPECT_EQ(group(0).value(QStringLiteral("historyDataSourceSourceKey")), QStringLiteral("scanHistory"));
    // The expected day is worked out in local time too, since 10:00 UTC may already be the next
    // day where the test runs.
    EXPECT_EQ(group(0).value(QStringLiteral("date")).toDateTime().date(), QDateTime::fromSecsSinceEpoch(qint64(utc(7, 10))).date());
    EXPECT_EQ(group(1).value(QStringLiteral("date")).toDateTime().date(), QDateTime::fromSecsSinceEpoch(qint64(utc(5, 9))).date())
        << "another day of the same source";
    EXPECT_EQ(group(2).value(QStringLiteral("historyDataSourceSourceKey")), QStringLiteral("memcardHistory"));
    EXPECT_EQ(group(3).value(QStringLiteral("historyDataSourceTypeKey")), QStringLiteral("mailHistory"));
    EXPECT_FALSE(group(3).contains(QStringLiteral("historyDataSourceSourceKey")));

    // The history tree picks the card group: its picture is selected and shown.
    grid->mDateJump(group(2).value(QStringLiteral("separateNum")).toLongLong());
    // The separateNum taken from the group is what leads the jump back to it; the group's one
    // picture becomes the whole selection.
    EXPECT_EQ(grid->mGetSelectedPaths(), QStringList { paths[3] });
    // Both this rectangle and the records' itemRect are in document coordinates, so they compare
    // directly. The low view is what lets the first row be out of sight once the card group shows.
    const QRectF visible = grid->visibleDocumentRect();
    EXPECT_TRUE(visible.contains(record(3).itemRect)) << "scrolled to the group";
    EXPECT_FALSE(visible.intersects(record(0).itemRect));
}

TEST_F(GridHistory, AnotherSortKindTurnsEachGroupRoundAndTwiceRestoresIt)
{
    showHistory();
    const QStringList first = order();
    EXPECT_EQ(first, QStringList({ QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"),
                         QStringLiteral("b4"), QStringLiteral("c5"), QStringLiteral("d6") }));
    grid->mSort(mfpPicView::kSortDateDescending, false);
    // The group is reversed, not sorted by date: a1, a2, a3 becomes a3, a2, a1, although a3 is the
    // oldest and a2 the newest. The groups themselves keep their places, and so does d6 at the
    // end.
    EXPECT_EQ(order(), QStringList({ QStringLiteral("a3"), QStringLiteral("a2"), QStringLiteral("a1"),
                           QStringLiteral("b4"), QStringLiteral("c5"), QStringLiteral("d6") }));
    grid->mSort(mfpPicView::kSortDateDescending, false);
    EXPECT_EQ(order()[0], QStringLiteral("a3")) << "the same kind again changes nothing";
    // Going back to ascending is a change of kind again, so the group is turned a second time and
    // the first order returns.
    grid->mSort(mfpPicView::kSortDateAscending, false);
    EXPECT_EQ(order(), first);
}

// One row of the table: the state to set up, the picture to report and the row the tree should
// get. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct TreeRowCase {
    const char* name;
    std::int32_t separateMode;
    qint64 picture;
    PicViewNeighbours::PanelKind panel;
    bool searchResults;
    std::int32_t diskMode;
    QVariantMap row; // empty: the tree is told nothing
};

class GridTreeRow : public GridHistory, public ::testing::WithParamInterface<TreeRowCase> {};

TEST_P(GridTreeRow, IsSentForTheSelectedPicture)
{
    const TreeRowCase& row = GetParam();
    showHistory();
    // Has to come after showHistory, which sets mode 6 itself and would overwrite the row's mode.
    grid->mChangeSeparateMode(row.separateMode);
    neighbours.panel = row.panel;
    neighbours.searchResults = row.searchResults;
    viewModes.setModes(6, row.diskMode);
    // Pictures 3 and 4 are selected in every case, so the case that sends picture 0 shows that an
    // unselected picture is not reported.
    selectOnly({ 3, 4 });
    grid->mSendSelectedItemInfoToTreeView(row.picture);
    if (row.row.isEmpty()) {
        EXPECT_TRUE(neighbours.treeRows.isEmpty());
        return;
    }
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(neighbours.treeRows.size(), 1);
    EXPECT_EQ(neighbours.treeRows[0].first, row.panel);
    EXPECT_EQ(neighbours.treeRows[0].second, row.row);
}

using Panel = PicViewNeighbours::PanelKind;
const QString kType = QStringLiteral("historyDataSourceTypeKey");
const QString kSource = QStringLiteral("historyDataSourceSourceKey");
// The card picture's day in local time; the expected rows take their date, year and month from it
// rather than from fixed text.
const QDate kCardDay = QDateTime::fromSecsSinceEpoch(qint64(utc(6, 8))).date();

// With mode 6 the row has day, kind and source, with mode 4 the kind alone, and with mode 2 year
// and month as text plus the kind. For search results the last number decides instead: 7 puts the
// marker under the type key, 5 puts it under the year, and 6 sends nothing. An unselected picture
// and the Other panel send nothing either.
INSTANTIATE_TEST_SUITE_P(Picview, GridTreeRow,
    ::testing::Values(
        TreeRowCase{"historyDayAndSource", 6, 3, Panel::Disk, false, 7,
            {{QStringLiteral("date"), kCardDay}, {kType, QStringLiteral("readHistory")}, {kSource, QStringLiteral("memcardHistory")}}},
        TreeRowCase{"historyKindOnly", 4, 4, Panel::Disk, false, 7, {{kType, QStringLiteral("mailHistory")}}},
        TreeRowCase{"yearAndMonthOnTheCardPanel", 2, 3, Panel::MemoryCard, false, 7,
            {{QStringLiteral("year"), QString::number(kCardDay.year())},
                {QStringLiteral("month"), QString::number(kCardDay.month())}, {kType, QStringLiteral("readHistory")}}},
        TreeRowCase{"unfiledCategory", 7, 3, Panel::Disk, false, 5, {{QStringLiteral("IDXCategoryID"), QStringLiteral("-1")}}},
        TreeRowCase{"searchResultsInHistory", 6, 3, Panel::Disk, true, 7, {{kType, QStringLiteral("MFPsearchResultPath")}}},
        TreeRowCase{"searchResultsInMyBox", 6, 3, Panel::Disk, true, 5, {{QStringLiteral("year"), QStringLiteral("MFPsearchResultPath")}}},
        TreeRowCase{"searchResultsElsewhere", 6, 3, Panel::Disk, true, 6, {}},
        TreeRowCase{"pictureNotSelected", 6, 0, Panel::Disk, false, 7, {}},
        TreeRowCase{"scanPanel", 6, 3, Panel::Other, false, 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Before a re-sort the panel takes the tree row of the first selected
// picture under the new grouping; with nothing selected there is none.
TEST_F(GridHistory, TreeRowForANewSortIsThatOfTheFirstSelectedPicture)
{
    showHistory();
    neighbours.panel = Panel::Disk;
    viewModes.setModes(6, 5);
    selectOnly({});
    // With no selection the optional itself is empty, which differs from an empty map.
    EXPECT_FALSE(grid->mGetTreeItemInfoOfSelectedItemWithSortKind(mfpPicView::kSortDateAscending));

    selectOnly({ 3, 4 });
    grid->mChangeSeparateMode(mfpPicView::kSeparateCategory);
    EXPECT_EQ(grid->mGetTreeItemInfoOfSelectedItemWithSortKind(mfpPicView::kSortByCategory),
        (QVariantMap{{QStringLiteral("IDXCategoryID"), QStringLiteral("-1")}}))
        << "an unfiled picture";
    // The same selection gives another row once the separate mode changes: before it was the
    // category, now the row carries a day.
    grid->mChangeSeparateMode(3);
    const std::optional<QVariantMap> day = grid->mGetTreeItemInfoOfSelectedItemWithSortKind(mfpPicView::kSortDateDescending);
    ASSERT_TRUE(day);
    // Picture 3 is from 6 March and picture 4 from 7 March, so the day shows which of the two was
    // taken.
    EXPECT_EQ(day->value(QStringLiteral("day")), QString::number(kCardDay.day())) << "the first of the two, the card picture";
}

TEST_F(GridHistory, SelectingTheFirstPictureLeavesOneOtherSelectionLess)
{
    showHistory();
    // Record 0 is no longer valid, so the search for the first picture must pass over it and stop
    // at 1.
    record(0).status = PicData::kStatusGone;
    selectOnly({ 2, 4 });
    // A start value that is no index, so the check below proves that the call wrote its result.
    qint64 first = -2;
    EXPECT_TRUE(grid->mSelectFirstItem(&first));
    EXPECT_EQ(first, 1) << "the first valid picture";
    EXPECT_TRUE(record(1).selected);
    EXPECT_FALSE(record(2).selected);
    EXPECT_TRUE(record(4).selected);
    // Picture 1 is selected by now, so the call reports false; it also accepts null from a caller
    // that does not want the index.
    EXPECT_FALSE(grid->mSelectFirstItem(nullptr));
}

} // namespace
