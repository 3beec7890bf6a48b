#pragma once

// The ordering and navigation rules of the computer panel, kept apart from
// its widgets: which sort kinds each sub-view offers, how a sub-view groups
// its grid, the date-jump texts and where a date or history jump lands, and
// the read history on a model without a card reader. Pure functions.

#include "DateTimeRec.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

namespace DiskPanelRules {

// Sub-views of the panel.
enum SubView : std::int32_t { kMyBox = 0, kFolder = 1, kRecent = 2, kSearch = 3 };
// Sort kinds (the sort pop-up's tags) and groupings (the grid's separate modes).
enum SortKind : std::int32_t { kDateOldest = 0, kDateNewest = 1, kNameAscending = 2, kNameDescending = 3, kCategory = 4 };
enum Grouping : std::int32_t {
    kGroupNone = 0,
    kGroupYear = 1,
    kGroupMonth = 2,
    kGroupDay = 3,
    kGroupHistoryType = 4,
    kGroupHistorySource = 5,
    kGroupHistoryDate = 6,
    kGroupCategory = 7,
};

inline const QString kReadHistory = QStringLiteral("readHistory");
inline const QString kMemCardHistory = QStringLiteral("memcardHistory");
inline const QString kTypeKey = QStringLiteral("historyDataSourceTypeKey");
inline const QString kSourceKey = QStringLiteral("historyDataSourceSourceKey");
inline const QString kChildrenKey = QStringLiteral("historyDataSourceChildrenKey");
inline const QString kDateKey = QStringLiteral("date");

// The sort pop-up's tags for a sub-view, in menu order; empty for an unknown one.
QList<std::int32_t> sortTags(std::int32_t subView);
// The message key of a sort kind's item; empty for an unknown kind.
QString sortItemKey(std::int32_t sortKind);

// The grid's grouping of a sub-view in a sort kind.
std::int32_t groupingFor(std::int32_t subView, std::int32_t sortKind, std::int32_t separateModeMyBox,
    std::int32_t separateModeHistory);

// Date jumps exist for the date orders and the category order; history
// jumps for the date orders only.
bool buildsDateJumps(std::int32_t sortKind);
bool buildsHistoryJumps(std::int32_t sortKind);

// One short date text per date record, in order.
QStringList dateJumpTexts(const DateTimeRec* records, qint64 count);
// A short date text read back as "%Y/%m/%d"; invalid when it is not one.
QDate readShortDate(const QString& text);

// The My Box tree's choice: grouping by year (no month), month (no day) or day.
std::int32_t dateTreeGrouping(std::int32_t month, std::int32_t day);
// The day a tree choice aims at: the start of the chosen period for
// oldest-first, its end for newest-first, the numbers as given otherwise
// (missing numbers are 0; day 0 is the last day of the month before).
QDate dateJumpTarget(std::int32_t sortKind, std::int32_t year, std::int32_t month, std::int32_t day);
// The date group to jump to: the count of texts passed before the first
// equal date or the first that no longer lies on the near side of `target`.
qint64 dateJumpIndex(const QStringList& texts, std::int32_t sortKind, const QDate& target);

// The history tree's choice: grouping by type, type and source, or type,
// source and date.
std::int32_t historyTreeGrouping(const QString& source, const QString& date);
// The history group to jump to among the grid's separators.
qint64 historyJumpIndex(const QVariantList& entries, const QString& type, const QString& source,
    const QString& date, std::int32_t grouping);

// The sorted history list as the panel shows it: without a card reader the
// first read-history entry loses its memory-card group.
QVariantList checkHistoryContainer(const QVariantList& list, std::int32_t numCardReaders);

} // namespace DiskPanelRules
