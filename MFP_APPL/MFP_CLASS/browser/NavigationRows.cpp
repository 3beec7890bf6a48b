/*
 * Builds and searches the rows of the navigation trees, each row carrying a map under RowInfoRole
 * that tells what it stands for. makeRow() writes that map, info() reads it back and childWith()
 * finds a row by one of its entries. addDateRows() relies on all three to grow a year, month and
 * day tree without duplicates.
 */
#include "NavigationRows.h"

#include "ImageNamed.h"
#include "LocalizedString.h"
#include "mfpUtil.h"

#include <QApplication>
#include <QDate>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>

namespace NavigationRows {

// The caller owns the returned row until it is appended to a parent or model, which then deletes
// it.
QStandardItem* makeRow(const QString& text, const QIcon& icon, const QVariantMap& rowInfo)
{
    auto* item = new QStandardItem(icon, text);
    item->setEditable(false);
    item->setData(rowInfo, RowInfoRole);
    return item;
}

QVariantMap info(const QModelIndex& index)
{
    return index.data(RowInfoRole).toMap();
}

QVariantMap info(const QStandardItem* item)
{
    return item ? item->data(RowInfoRole).toMap() : QVariantMap();
}

// Searches direct children, not deeper levels. The contains() test keeps a row that lacks the key
// from matching an invalid value.
QStandardItem* childWith(QStandardItem* parent, const char* key, const QVariant& value)
{
    if (!parent)
        return nullptr;
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row);
        const QVariantMap map = info(child);
        if (map.contains(QLatin1String(key)) && map.value(QLatin1String(key)) == value)
            return child;
    }
    return nullptr;
}

// Can run again on a filled parent, since existing rows are reused. "2024/03/05" and "2024/3/5"
// both give the keys "2024", "3" and "5", hence one day row; "2024/02/30" fits the pattern but is
// no valid date and is skipped.
void addDateRows(QStandardItem* parent, const QStringList& dates, const QIcon& icon)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})/(\\d{1,2})/(\\d{1,2})"));
    for (const QString& text : dates) {
        const QRegularExpressionMatch match = form.match(text);
        if (!match.hasMatch())
            continue;
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (!date.isValid())
            continue;
        const QString year = QString::number(date.year());
        const QString month = QString::number(date.month());
        const QString day = QString::number(date.day());
        QStandardItem* yearRow = childWith(parent, kYearKey, year);
        if (!yearRow) {
            yearRow = makeRow(mfp_Util_MakeDateString(year, QString(), QString()), icon,
                {{QLatin1String(kYearKey), year}});
            parent->appendRow(yearRow);
        }
        // Looked up under its own year, so March 2023 and March 2024 stay separate rows.
        QStandardItem* monthRow = childWith(yearRow, kMonthKey, month);
        if (!monthRow) {
            monthRow = makeRow(mfp_Util_MakeDateString(year, month, QString()), icon,
                {{QLatin1String(kYearKey), year}, {QLatin1String(kMonthKey), month}});
            yearRow->appendRow(monthRow);
        }
        if (!childWith(monthRow, kDayKey, day)) {
            monthRow->appendRow(makeRow(mfp_Util_MakeDateString(year, month, day), icon,
                {{QLatin1String(kYearKey), year}, {QLatin1String(kMonthKey), month}, {QLatin1String(kDayKey), day}}));
        }
    }
}

bool selectRow(QAbstractItemView* view, const QModelIndex& index)
{
    QItemSelectionModel* selection = view->selectionModel();
    // Must be read before the selection changes, or the answer would be true every time.
    const bool already = selection->isSelected(index) && selection->currentIndex() == index;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
    return already;
}

QStandardItem* makeSearchRow()
{
    return makeRow(LocalizedString(QStringLiteral("IDS_SUB_MSG_30")), treeIcon("TreeIconSearch"), {{QStringLiteral("search"), true}});
}

QIcon treeIcon(const char* name)
{
    const QImage image = optionalImageNamed(QString::fromLatin1(name));
    if (!image.isNull())
        return QIcon(QPixmap::fromImage(image));
    // The style belongs to the application object, so without one an empty icon is returned.
    if (!qApp)
        return {};
    const QString text = QString::fromLatin1(name);
    QStyle::StandardPixmap fallback = QStyle::SP_DirIcon;
    // The first matching word decides, and a name with none of them keeps the folder icon.
    if (text.contains(QLatin1String("Search")))
        fallback = QStyle::SP_FileDialogContentsView;
    else if (text.contains(QLatin1String("MC")))
        fallback = QStyle::SP_DriveCDIcon;
    else if (text.contains(QLatin1String("Recent")))
        fallback = QStyle::SP_FileDialogDetailedView;
    else if (text.contains(QLatin1String("Delete")))
        fallback = QStyle::SP_TrashIcon;
    else if (text.contains(QLatin1String("Usercat")))
        fallback = QStyle::SP_FileDialogNewFolder;
    return QApplication::style()->standardIcon(fallback);
}

} // namespace NavigationRows
