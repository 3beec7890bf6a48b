#pragma once

// Row helpers shared by the My Box, History and memory-card trees: rows are
// QStandardItems whose information map (RowInfoRole) says what they stand
// for, and the year, month and day rows of a list of picture dates.

#include <QAbstractItemView>
#include <QIcon>
#include <QStandardItem>
#include <QStringList>
#include <QVariantMap>

namespace NavigationRows {

inline constexpr int RowInfoRole = Qt::UserRole + 2;
inline constexpr char kYearKey[] = "year";
inline constexpr char kMonthKey[] = "month";
inline constexpr char kDayKey[] = "day";

QStandardItem* makeRow(const QString& text, const QIcon& icon, const QVariantMap& info);
QVariantMap info(const QModelIndex& index);
QVariantMap info(const QStandardItem* item);
// The child of `parent` whose information has `key` equal to `value`.
QStandardItem* childWith(QStandardItem* parent, const char* key, const QVariant& value);

// Year, month and day rows under `parent` for dates written "%Y/%m/%d", in
// the order of their first appearance; a date that does not read so adds
// nothing.
void addDateRows(QStandardItem* parent, const QStringList& dates, const QIcon& icon);

// Selects `index` alone and scrolls it into view; true when it was the
// selected row already (no change notice follows).
bool selectRow(QAbstractItemView* view, const QModelIndex& index);

// The row that shows the last search's pictures.
QStandardItem* makeSearchRow();

// A tree icon of the resources, or the style's stand-in.
QIcon treeIcon(const char* name);

} // namespace NavigationRows
