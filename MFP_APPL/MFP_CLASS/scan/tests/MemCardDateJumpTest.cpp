// The card panel's date-tree jump: the group a chosen year, month or day
// leads to, for both date orders.

#include "mfpPicView.h"
#include "mfpPicViewControl_MEMCARD.h"

#include <gtest/gtest.h>

namespace {

// The jump compares group dates with the edge of the chosen period that the order meets first.
// Oldest first takes the first group not before the start, newest first the first group not after
// the end.
TEST(MemCardDateJump, GoesToTheFirstGroupInsideOrPastTheChosenPeriod)
{
    // Month groups of a card, in each order.
    const QStringList oldestFirst = {"2023/11/01", "2024/01/01", "2024/06/01", "2024/12/01", "2025/02/01"};
    const QStringList newestFirst = {"2025/02/01", "2024/12/01", "2024/06/01", "2024/01/01", "2023/11/01"};
    // A month or day of 0 means not chosen; the group is a position in the list for that order.
    struct Row {
        const char* name;
        std::int32_t sortKind;
        std::int32_t year, month, day;
        qint64 group;
    };
    // June 2024, newest first, aims at 30 June: 2025/02/01 and 2024/12/01 are later, so group 2 is
    // hit. For 15 June, oldest first, the June group is dated the 1st and already too early, so
    // the jump goes on to December, group 3. A result of 5 equals the list size: no group
    // qualifies.
    const Row rows[] = {
        {"year, oldest first: not earlier than 1 January", mfpPicView::kSortDateAscending, 2024, 0, 0, 1},
        {"year, newest first: not later than 31 December", mfpPicView::kSortDateDescending, 2024, 0, 0, 1},
        {"month, oldest first", mfpPicView::kSortDateAscending, 2024, 6, 0, 2},
        {"month, newest first: the end of June", mfpPicView::kSortDateDescending, 2024, 6, 0, 2},
        {"December, newest first: the year turns", mfpPicView::kSortDateDescending, 2024, 12, 0, 1},
        {"day, oldest first", mfpPicView::kSortDateAscending, 2024, 6, 15, 3},
        {"a year before every picture, oldest first", mfpPicView::kSortDateAscending, 2020, 0, 0, 0},
        {"a year after every picture, oldest first", mfpPicView::kSortDateAscending, 2030, 0, 0, 5},
        {"a year before every picture, newest first", mfpPicView::kSortDateDescending, 2020, 0, 0, 5},
    };
    for (const Row& row : rows) {
        const QStringList& texts = row.sortKind == mfpPicView::kSortDateAscending ? oldestFirst : newestFirst;
        EXPECT_EQ(mfpPicViewControl_MEMCARD::dateJumpGroup(texts, row.sortKind, row.year, row.month, row.day),
            row.group)
            << row.name;
    }
}

// The end-of-list result and the first group coincide at 0 here.
TEST(MemCardDateJump, WithoutDateTextsTheJumpGoesToTheFirstGroup)
{
    EXPECT_EQ(mfpPicViewControl_MEMCARD::dateJumpGroup({}, mfpPicView::kSortDateDescending, 2024, 5, 0), 0);
}

} // namespace
