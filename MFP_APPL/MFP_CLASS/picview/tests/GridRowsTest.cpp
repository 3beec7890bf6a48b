// Rows and separators: the separator rule, rows with and without bars, the
// lists the trees ask for, and the jumps.

#include "GridFixture.h"

#include "Rosterkeep.h"

#include <QDateTime>

namespace {

// Checks how the grid cuts its list into rows and separator bars, and the date lists, history
// lists and jumps that rest on those bars. The row tests fill a list of dated records in memory,
// without picture files, then set the separate mode, switch the labels on where bars are wanted
// and run the layout through the size slider. That order matters, since the row shapes, lists and
// jumps are read from the rows the last layout made. The separator rule and the date comparison
// are also tested on their own, without any rows.
quint64 at(int year, int month, int day)
{
    // Noon local time keeps the date the same even if daylight saving shifts it by an hour.
    return quint64(QDateTime(QDate(year, month, day), QTime(12, 0)).toSecsSinceEpoch());
}

struct Dated {
    quint64 date;
    std::int32_t kind;
};

} // namespace

class GridRows : public GridFixture {
protected:
    // A grid 400 wide at size 2 (3 columns) over records with these dates and history kinds.
    void fill(const std::vector<Dated>& pictures)
    {
        makeGrid(QSize(400, 300), 2);
        std::int32_t status = 0;
        list = std::make_unique<Rosterkeep>(std::int32_t(pictures.size()), &status, grid);
        {
            // The lock lives only in this block, so the list is unlocked again before the grid
            // takes it over.
            HandleLock<PicData> lock(*list->getPicDataH());
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                lock[i].date = pictures[i].date;
                lock[i].historyKind = pictures[i].kind;
            }
        }
        grid->mSetRoster(list.get());
    }

    // Row shapes: "S" for a separator, else the number of pictures.
    std::vector<std::string> shapes()
    {
        std::vector<std::string> result;
        for (const ViewKeepRow& row : grid->mGetViewKeepH()->values()) {
            if (row.isSeparator) {
                result.push_back("S");
                continue;
            }
            int count = 0;
            // The column count is tested before the slot is read, so a full row ends the loop
            // without needing a -1.
            while (count < grid->mGetNumOfListHori() && row.itemIndex[std::size_t(count)] >= 0)
                ++count;
            result.push_back(std::to_string(count));
        }
        return result;
    }

    void TearDown() override
    {
        // The grid must let go of the list before the list is deleted, and both happen before the
        // base class takes down the rest. A test that made no grid has none to reset.
        if (grid)
            grid->mSetRoster(nullptr);
        list.reset();
        GridFixture::TearDown();
    }

    std::unique_ptr<Rosterkeep> list;
};

struct SeparatorCase {
    const char* name;
    std::int32_t mode;
    quint64 date;
    quint64 previous;
    std::int32_t group;
    std::int32_t previousGroup;
    bool separates;
};

class GridSeparatorRule : public GridFixture, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(GridSeparatorRule, NewGroupWhen)
{
    makeGrid(QSize(400, 300), 2);
    grid->mChangeSeparateMode(GetParam().mode);
    EXPECT_EQ(grid->mIsSeparator(GetParam().date, GetParam().previous, GetParam().group, GetParam().previousGroup),
        GetParam().separates);
}

// The month and day cases use the fifth of two months, so comparing the day number alone would
// miss the change. Day mode ignores the group. Mode 4 keeps a card picture with a scan before it
// even across four years, but separates the opposite order on the same day, and mode 5 separates
// both. Modes 0 and 6 start a group when day or group changes, and mode 7 stays together when
// neither does.
INSTANTIATE_TEST_SUITE_P(Grid, GridSeparatorRule,
    ::testing::Values(SeparatorCase { "yearModeSameYear", 1, at(2024, 1, 5), at(2024, 9, 1), 0, 0, false },
        SeparatorCase { "yearModeNewYear", 1, at(2025, 1, 1), at(2024, 12, 31), 0, 0, true },
        SeparatorCase { "monthModeFifthOfJanuaryAndFebruary", 2, at(2024, 2, 5), at(2024, 1, 5), 0, 0, true },
        SeparatorCase { "monthModeSameMonth", 2, at(2024, 2, 5), at(2024, 2, 28), 0, 0, false },
        SeparatorCase { "dayModeFifthOfJanuaryAndFebruary", 3, at(2024, 2, 5), at(2024, 1, 5), 0, 0, true },
        SeparatorCase { "dayModeSameDayOtherGroup", 3, at(2024, 2, 5), at(2024, 2, 5), 1, 2, false },
        SeparatorCase { "historyCardAfterScanStays", 4, at(2024, 2, 5), at(2020, 1, 1), 2, 1, false },
        SeparatorCase { "historyScanAfterCardSeparates", 4, at(2024, 2, 5), at(2024, 2, 5), 1, 2, true },
        SeparatorCase { "historyKindAndSourceCardAfterScan", 5, at(2024, 2, 5), at(2024, 2, 5), 2, 1, true },
        SeparatorCase { "otherModesGroupChange", 6, at(2024, 2, 5), at(2024, 2, 5), 3, 1, true },
        SeparatorCase { "otherModesDayChange", 0, at(2024, 2, 6), at(2024, 2, 5), 1, 1, true },
        SeparatorCase { "otherModesSame", 7, at(2024, 2, 5), at(2024, 2, 5), 1, 1, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridRows, DatedGroupsOpenWithABarAndStartANewRow)
{
    const quint64 d1 = at(2024, 3, 1);
    const quint64 d2 = at(2024, 3, 2);
    fill({ { d1, 0 }, { d1, 0 }, { d1, 0 }, { d1, 0 }, { d2, 0 } });
    grid->mChangeSeparateMode(3);
    grid->mSetEnabledLabel(true);
    grid->mSizeSliderAct(2, false, true);
    // Four pictures in 3 columns make rows of 3 and 1. The second day does not fill the two free
    // places but starts a new row below its bar.
    EXPECT_EQ(shapes(), (std::vector<std::string> { "S", "3", "1", "S", "1" }));
    // Two bars of 22 and three picture rows of 134 add up to 446.
    EXPECT_EQ(grid->height(), 22 + 134 + 134 + 22 + 134);
    EXPECT_EQ(grid->mGetDateArrayForTreeView(), (QStringList { QStringLiteral("2024/3/1"), QStringLiteral("2024/3/2") }));
    qint64 count = 0;
    auto dates = grid->mGetDateList(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(dates->values()[1].day, 2);
    EXPECT_EQ(dates->values()[1].month, 3);
}

TEST_F(GridRows, EmptyListHasNoRowsOrOnlyTheSearchLabel)
{
    fill({});
    grid->mChangeSeparateMode(3);
    std::int32_t status = 0;
    Rosterkeep empty(0, &status, grid);
    // The call returns the height of the rows it made, so no rows means 0.
    EXPECT_EQ(grid->mMakeViewKeepHEntry(empty.getPicDataH(), {}), 0.0f);
    EXPECT_EQ(grid->mGetViewKeepHEntry(), 0);
    grid->mSetHasSearchResultLabel(true);
    // The search label is there even with nothing found and takes one bar's height.
    EXPECT_EQ(grid->mMakeViewKeepHEntry(empty.getPicDataH(), {}), 22.0f);
    ASSERT_EQ(grid->mGetViewKeepHEntry(), 1);
    EXPECT_EQ(grid->mGetViewKeepH()->values()[0].separatorKind, ViewKeepRow::kSearchResultLabel);
}

TEST_F(GridRows, SearchLabelRowComesFirstWithoutSeparators)
{
    fill({ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } });
    grid->mSetHasSearchResultLabel(true);
    grid->mSizeSliderAct(2, false, true);
    EXPECT_EQ(shapes(), (std::vector<std::string> { "S", "3", "1" }));
    // Row 0 is the label and row 1 holds records 0 to 2, so the label takes up no record index.
    EXPECT_EQ(grid->mGetViewKeepH()->values()[2].itemIndex[0], 3);
}

TEST_F(GridRows, HistoryListNumbersEverySeparator)
{
    const quint64 day = at(2024, 5, 6);
    // All five share one day but differ in kind from their neighbour, so mode 5 opens five bars,
    // numbered 0 to 4.
    fill({ { day, 1 }, { day, 0 }, { day, 3 }, { day, 2 }, { day, 4 } });
    grid->mChangeSeparateMode(5);
    grid->mSetEnabledLabel(true);
    grid->mSizeSliderAct(2, false, true);
    qint64 count = 0;
    const QVariantList history = grid->mGetHistoryList(&count);
    // The count covers all bars, but kind 0 gives no entry, so the list is one shorter than the
    // count.
    EXPECT_EQ(count, 5);
    ASSERT_EQ(history.size(), 4);
    const QVariantMap first = history[0].toMap();
    EXPECT_EQ(first.value(QStringLiteral("separateNum")).toLongLong(), 0);
    EXPECT_EQ(first.value(QStringLiteral("historyDataSourceTypeKey")).toString(), QStringLiteral("readHistory"));
    EXPECT_EQ(first.value(QStringLiteral("historyDataSourceSourceKey")).toString(), QStringLiteral("scanHistory"));
    // The entry carries the day at midnight, although the pictures are dated at noon.
    EXPECT_EQ(first.value(QStringLiteral("date")).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    const QVariantMap mailed = history[1].toMap();
    EXPECT_EQ(mailed.value(QStringLiteral("separateNum")).toLongLong(), 2) << "the separator without entry counts";
    EXPECT_EQ(mailed.value(QStringLiteral("historyDataSourceTypeKey")).toString(), QStringLiteral("mailHistory"));
    EXPECT_FALSE(mailed.contains(QStringLiteral("historyDataSourceSourceKey")));
    EXPECT_EQ(history[2].toMap().value(QStringLiteral("historyDataSourceSourceKey")).toString(), QStringLiteral("memcardHistory"));
    EXPECT_EQ(history[3].toMap().value(QStringLiteral("historyDataSourceTypeKey")).toString(), QStringLiteral("sendAppHistory"));
}

TEST_F(GridRows, DateJumpSelectsTheGroupsFirstPictureAndIgnoresMissingBars)
{
    std::vector<Dated> pictures;
    for (int day = 1; day <= 6; ++day) {
        // Four pictures a day fill one row of 3 and start a second, so each group is a bar and two
        // rows.
        for (int i = 0; i < 4; ++i)
            pictures.push_back({ at(2024, 4, day), 0 });
    }
    fill(pictures);
    grid->mChangeSeparateMode(3);
    grid->mSetEnabledLabel(true);
    grid->mSizeSliderAct(2, false, true);
    // Bars count from 0, so 4 is the fifth day, whose first picture is record 4 x 4 = 16.
    grid->mDateJump(4);
    EXPECT_TRUE(record(16).selected);
    EXPECT_EQ(grid->mGetNumOfSelectedItem(), 1);
    // Four groups of 22 + 2 x 134 lie above the fifth bar.
    const QRectF visible = grid->visibleDocumentRect();
    EXPECT_EQ(grid->height() - (visible.y() + visible.height()), 4 * (22 + 2 * 134));
    // There are six bars, 0 to 5, so 6 does not exist, and neither does item -1. Both calls must
    // leave selection and scroll position as they were.
    grid->mDateJump(6);
    grid->mJumpToItem(-1);
    EXPECT_TRUE(record(16).selected);
    EXPECT_EQ(grid->height() - (grid->visibleDocumentRect().y() + visible.height()), 4 * (22 + 2 * 134));
}

TEST(GridDateCompare, NewestFirstUnlessKindZero)
{
    // The parts are compared as numbers: March comes before October, although as text 3 would sort
    // after 10. Any kind but 0 is meant by the reversed case below.
    EXPECT_LT(DateCompare(QStringLiteral("2024/3/9"), QStringLiteral("2024/10/1"), 0), 0);
    EXPECT_GT(DateCompare(QStringLiteral("2024/3/9"), QStringLiteral("2024/10/1"), 1), 0);
    EXPECT_EQ(DateCompare(QStringLiteral("2024/3/9"), QStringLiteral("2024/3/9"), 1), 0);
}
