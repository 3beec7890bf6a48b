// The computer panel's ordering and navigation: the sort items and groupings
// of each sub-view, where a date or history jump lands, the short date texts
// and the read history on a model without a card reader.

#include "DiskPanelRules.h"

#include <QDateTime>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace DiskPanelRules;

namespace {

// QList equality compares element by element, so these checks pin the menu order as well as its
// contents. My box and folder start with tag 4, while recent and search leave it out; 4 as a
// sub-view lies outside the four named ones and yields an empty list. A tag without a menu text,
// here 5, yields an empty key instead of a fallback.
TEST(DiskSortItems, EachSubViewOffersItsTagsInMenuOrder)
{
    EXPECT_EQ(sortTags(kMyBox), (QList<std::int32_t> { 4, 0, 1 }));
    EXPECT_EQ(sortTags(kFolder), (QList<std::int32_t> { 4, 0, 1, 2, 3 }));
    EXPECT_EQ(sortTags(kRecent), (QList<std::int32_t> { 0, 1 }));
    EXPECT_EQ(sortTags(kSearch), (QList<std::int32_t> { 0, 1, 2, 3 }));
    EXPECT_TRUE(sortTags(4).isEmpty());
    EXPECT_EQ(sortItemKey(4), QStringLiteral("IDS_CATEGORY_MSG_12"));
    EXPECT_EQ(sortItemKey(1), QStringLiteral("IDS_CARD1_MSG_9"));
    EXPECT_TRUE(sortItemKey(5).isEmpty());
}

// The saved groupings for my box and history are separate inputs, so a case can show which of the
// two, if either, decides the result.
struct GroupingCase {
    const char* name;
    std::int32_t subView, sortKind, myBox, history, grouping;
};

class DiskGrouping : public testing::TestWithParam<GroupingCase> { };

// Each row becomes a test of its own, so one wrong combination does not hide the others.
TEST_P(DiskGrouping, FollowsSubViewAndSortKind)
{
    const GroupingCase& c = GetParam();
    EXPECT_EQ(groupingFor(c.subView, c.sortKind, c.myBox, c.history), c.grouping);
}

// The saved values 2 and 5 differ from each other and from the fixed results 7 and 0, so the
// number alone tells where it came from. Sort kind 4 overrides the saved value with 7 in my box
// and folder; kind 1 in my box returns the saved 2, and the recent view returns the saved 5.
// Folder by kind 3 and search by kind 1 give 0 although both saved values are set.
INSTANTIATE_TEST_SUITE_P(Cases, DiskGrouping,
    testing::Values(GroupingCase { "MyBoxCategory", kMyBox, 4, 2, 5, 7 },
        GroupingCase { "MyBoxDateKeepsSavedGrouping", kMyBox, 1, 2, 5, 2 },
        GroupingCase { "FolderCategory", kFolder, 4, 2, 5, 7 },
        GroupingCase { "FolderByNameIsUngrouped", kFolder, 3, 2, 5, 0 },
        GroupingCase { "HistoryKeepsSavedGrouping", kRecent, 0, 2, 5, 5 },
        GroupingCase { "SearchIsUngrouped", kSearch, 1, 2, 5, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds 0, 1 and 4 build date jumps, but kind 4 builds no history jumps, so the two rules cannot
// share one condition. The streamed kind names the failing value, which the loop would otherwise
// hide.
TEST(DiskJumpLists, OnlyDateOrdersAndCategoryBuildDateJumps)
{
    for (std::int32_t kind : { 0, 1, 4 })
        EXPECT_TRUE(buildsDateJumps(kind)) << kind;
    for (std::int32_t kind : { 2, 3 })
        EXPECT_FALSE(buildsDateJumps(kind)) << kind;
    EXPECT_TRUE(buildsHistoryJumps(0));
    EXPECT_TRUE(buildsHistoryJumps(1));
    for (std::int32_t kind : { 2, 3, 4 })
        EXPECT_FALSE(buildsHistoryJumps(kind)) << kind;
}

// Writing and reading must agree, because a jump compares dates parsed from these texts. Year 987
// checks that a year below four digits survives the round trip, and 2024/2/9 that the reader takes
// months and days without a leading zero. Dashes and 29 February of the common year 2023 give an
// invalid QDate. A null record pointer gives no texts even with a count of 3.
TEST(DiskShortDates, TextsReadBackAsTheirDates)
{
    const DateTimeRec records[] = { { 2024, 3, 7, 10, 0, 0, 0 }, { 987, 12, 31, 0, 0, 0, 0 } };
    const QStringList texts = dateJumpTexts(records, 2);
    // Stops the test here on a wrong count, since the lines below index both texts.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(readShortDate(texts[0]), QDate(2024, 3, 7));
    EXPECT_EQ(readShortDate(texts[1]), QDate(987, 12, 31));
    EXPECT_EQ(readShortDate(QStringLiteral("2024/2/9")), QDate(2024, 2, 9));
    EXPECT_FALSE(readShortDate(QStringLiteral("2024-02-09")).isValid());
    EXPECT_FALSE(readShortDate(QStringLiteral("2023/02/29")).isValid());
    EXPECT_TRUE(dateJumpTexts(nullptr, 3).isEmpty());
}

// A month or day of 0 means that level was not chosen, so the period is the whole year or the
// whole month.
struct TargetCase {
    const char* name;
    std::int32_t sortKind, year, month, day;
    QDate target;
};

class DiskDateJumpTarget : public testing::TestWithParam<TargetCase> { };

// The target must be the edge of the period that the list reaches first: its first day when dates
// ascend, its last day when they descend.
TEST_P(DiskDateJumpTarget, AimsAtTheStartOrEndOfThePeriod)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(dateJumpTarget(c.sortKind, c.year, c.month, c.day), c.target);
}

// For kind 1 the last day depends on the calendar: 2024 with month 2 must give 29 February, as
// 2024 is a leap year. December is the edge case for any calculation through the following month,
// which would fall in January of the next year; the result must still be 31 December 2023. With a
// full date, kinds 0, 1 and 4 return the numbers unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, DiskDateJumpTarget,
    testing::Values(TargetCase { "OldestYear", 0, 2023, 0, 0, QDate(2023, 1, 1) },
        TargetCase { "OldestMonth", 0, 2023, 5, 0, QDate(2023, 5, 1) },
        TargetCase { "OldestDay", 0, 2023, 5, 17, QDate(2023, 5, 17) },
        TargetCase { "NewestYearEndsOn31December", 1, 2023, 0, 0, QDate(2023, 12, 31) },
        TargetCase { "NewestMonthEndsOnItsLastDay", 1, 2024, 2, 0, QDate(2024, 2, 29) },
        TargetCase { "NewestDecemberCrossesTheYear", 1, 2023, 12, 0, QDate(2023, 12, 31) },
        TargetCase { "NewestDay", 1, 2023, 5, 17, QDate(2023, 5, 17) },
        TargetCase { "CategoryTakesNumbersAsGiven", 4, 2023, 5, 17, QDate(2023, 5, 17) }),
    [](const auto& info) { return std::string(info.param.name); });

// The index counts from 0 into the texts; an index equal to their number means that no group
// reaches the target.
struct DateJumpCase {
    const char* name;
    std::int32_t sortKind, year, month, day;
    QStringList texts;
    qint64 index;
};

class DiskDateJump : public testing::TestWithParam<DateJumpCase> { };

// Runs both steps of a jump, so a wrong target shows up here as a wrong index too.
TEST_P(DiskDateJump, LandsOnTheFirstGroupAtOrPastTheTarget)
{
    const DateJumpCase& c = GetParam();
    const QDate target = dateJumpTarget(c.sortKind, c.year, c.month, c.day);
    EXPECT_EQ(dateJumpIndex(c.texts, c.sortKind, target), c.index);
}

// Both lists must be sorted in the direction their sort kind implies, because the search takes the
// first text at or past the target. They hold gaps and exact period edges on purpose.
const QStringList kNewestFirst { "2024/06/01", "2024/01/05", "2023/12/31", "2023/07/04", "2022/12/24" };
const QStringList kOldestFirst { "2022/12/24", "2022/12/31", "2023/01/01", "2023/07/04", "2024/01/05" };

// Newest first, year 2023 aims at 2023/12/31: 2024/06/01 and 2024/01/05 are later, so index 2 is
// the first hit. Without that day in the list the first earlier text wins, 2023/11/30 at index 1.
// Year 2021 finds every text later than its target and returns 5, the size of the list. Oldest
// first, the comparison turns round: 2020 is already passed by the first text and gives 0. An
// empty list gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, DiskDateJump,
    testing::Values(DateJumpCase { "NewestYearFindsLastDayOfYear", 1, 2023, 0, 0, kNewestFirst, 2 },
        DateJumpCase { "NewestYearFirstNotLaterThan31December", 1, 2023, 0, 0,
            { "2024/06/01", "2023/11/30", "2023/02/01" }, 1 },
        DateJumpCase { "NewestMonthFindsMonthsLastGroup", 1, 2023, 7, 0, kNewestFirst, 3 },
        DateJumpCase { "NewestYearPastEveryGroup", 1, 2021, 0, 0, kNewestFirst, 5 },
        DateJumpCase { "OldestYearFirstNotEarlierThan1January", 0, 2023, 0, 0, kOldestFirst, 2 },
        DateJumpCase { "OldestYearWithoutItsFirstDay", 0, 2023, 0, 0, { "2022/12/24", "2023/03/01" }, 1 },
        DateJumpCase { "OldestYearBeforeEveryGroup", 0, 2020, 0, 0, kOldestFirst, 0 },
        DateJumpCase { "OldestDayExact", 0, 2023, 7, 4, kOldestFirst, 3 },
        DateJumpCase { "NoTexts", 1, 2023, 0, 0, {}, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// A null source leaves the key out of the map altogether, which is how the entries other than read
// history are built here. The date is stored as a QDateTime at midnight, whereas a jump asks with
// a text such as 2024/01/01, so a match depends on bringing both to one form.
QVariantMap historyEntry(const char* type, const char* source, QDate date)
{
    QVariantMap entry;
    entry.insert(kTypeKey, QString::fromLatin1(type));
    if (source)
        entry.insert(kSourceKey, QString::fromLatin1(source));
    entry.insert(kDateKey, QDateTime(date, QTime(0, 0)));
    return entry;
}

// The expected jump indexes are positions in this list, so inserting or reordering entries changes
// the table below. Neighbours differ in one part at a time: 1 and 2 only in date, 2 and 3 only in
// source.
const QVariantList kHistory {
    historyEntry("mailHistory", nullptr, QDate(2024, 1, 2)),
    historyEntry("readHistory", "scanHistory", QDate(2024, 1, 2)),
    historyEntry("readHistory", "scanHistory", QDate(2024, 1, 1)),
    historyEntry("readHistory", "memcardHistory", QDate(2024, 1, 1)),
    historyEntry("sendHistory", nullptr, QDate(2024, 1, 1)),
};

// An empty type, source or date means that part was not chosen. An index of 5, the size of
// kHistory, means no entry matched.
struct HistoryJumpCase {
    const char* name;
    const char* type;
    const char* source;
    const char* date;
    qint64 index;
};

class DiskHistoryJump : public testing::TestWithParam<HistoryJumpCase> { };

// The grouping is derived from the same source and date as the jump, so the two arguments cannot
// contradict each other.
TEST_P(DiskHistoryJump, StopsAtTheFirstMatchingGroup)
{
    const HistoryJumpCase& c = GetParam();
    const QString source = QString::fromLatin1(c.source);
    const QString date = QString::fromLatin1(c.date);
    EXPECT_EQ(historyJumpIndex(kHistory, QString::fromLatin1(c.type), source, date, historyTreeGrouping(source, date)),
        c.index);
}

// Read history from scanHistory on 2024/01/01 skips index 1, which has the right source but is
// dated 2 January, and stops at 2. Send history on that date passes 2 and 3, which share the date
// but not the type, and stops at 4. Asking send history for a source gives 5 even though entry 4
// has the type, because a source matches only within read history.
INSTANTIATE_TEST_SUITE_P(Cases, DiskHistoryJump,
    testing::Values(HistoryJumpCase { "NoTypeGoesToTop", "", "", "", 0 },
        HistoryJumpCase { "TypeAloneFindsFirstOfType", "readHistory", "", "", 1 },
        HistoryJumpCase { "SourceOfReadHistory", "readHistory", "memcardHistory", "", 3 },
        HistoryJumpCase { "SourceNeverStopsOtherTypes", "sendHistory", "memcardHistory", "", 5 },
        HistoryJumpCase { "DateWithinReadSource", "readHistory", "scanHistory", "2024/01/01", 2 },
        HistoryJumpCase { "DateOfOtherType", "sendHistory", "", "2024/01/01", 4 },
        HistoryJumpCase { "DateNotThere", "mailHistory", "", "2023/05/05", 5 }),
    [](const auto& info) { return std::string(info.param.name); });

// The deepest part given decides the grouping. For dates a month of 0 outranks the day, so month 0
// with day 5 still groups by year.
TEST(DiskHistoryJump, TreeChoiceGroupsByTheGivenParts)
{
    EXPECT_EQ(historyTreeGrouping(QString(), QString()), kGroupHistoryType);
    EXPECT_EQ(historyTreeGrouping(QStringLiteral("scanHistory"), QString()), kGroupHistorySource);
    EXPECT_EQ(historyTreeGrouping(QString(), QStringLiteral("2024/01/01")), kGroupHistoryDate);
    EXPECT_EQ(dateTreeGrouping(0, 5), kGroupYear);
    EXPECT_EQ(dateTreeGrouping(3, 0), kGroupMonth);
    EXPECT_EQ(dateTreeGrouping(3, 5), kGroupDay);
}

// Builds a parent row whose children carry nothing but a source, the only part of a child these
// filter checks read back.
QVariantMap typeRow(const char* type, const QStringList& sources)
{
    QVariantList children;
    for (const QString& source : sources)
        children.append(QVariantMap { { kSourceKey, source } });
    return QVariantMap { { kTypeKey, QString::fromLatin1(type) }, { kChildrenKey, children } };
}

// A missing key or a value of another type converts to an empty map, list or string, so a
// malformed row shows up as a failed comparison and not as a crash.
QStringList childSources(const QVariant& row)
{
    QStringList sources;
    for (const QVariant& child : row.toMap().value(kChildrenKey).toList())
        sources.append(child.toMap().value(kSourceKey).toString());
    return sources;
}

// The mail row also gets a memcardHistory child, to prove that the filter looks at the type of the
// parent and does not strip that source everywhere.
TEST(DiskHistoryFilter, WithoutCardReaderTheReadHistoryHasNoCardGroup)
{
    const QVariantList list { typeRow("mailHistory", { "memcardHistory" }),
        typeRow("readHistory", { "scanHistory", "memcardHistory" }) };

    // With 0 as the second argument both rows remain and only the read history loses a child.
    const QVariantList filtered = checkHistoryContainer(list, 0);
    ASSERT_EQ(filtered.size(), 2);
    EXPECT_EQ(childSources(filtered[0]), QStringList { "memcardHistory" });
    EXPECT_EQ(childSources(filtered[1]), QStringList { "scanHistory" });
    // The caller's list stays as it was.
    EXPECT_EQ(childSources(list[1]), (QStringList { "scanHistory", "memcardHistory" }));

    // With 1 the result must equal the input in full, card group included.
    EXPECT_EQ(checkHistoryContainer(list, 1), list);
    EXPECT_TRUE(checkHistoryContainer({}, 0).isEmpty());
}

} // namespace
