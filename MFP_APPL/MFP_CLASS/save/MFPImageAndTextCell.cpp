/*
 * Draws a row as two adjoining parts, a strip with the icon and the text right of it, and leaves
 * the text to the base delegate. Painting, size hint and editor placement all take the icon from
 * iconFor and their frames from the same static helpers, so a change to the geometry belongs in
 * those helpers.
 */
#include "MFPImageAndTextCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cmath>

MFPImageAndTextCell::MFPImageAndTextCell(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QRect MFPImageAndTextCell::imageFrameForCellFrame(const QRect& cellFrame, const QSize& icon)
{
    if (icon.isEmpty())
        return {};
    // Rounds up when the spare height is odd: a 16 high icon in a 21 high cell gives 2.5, so it
    // starts 3 down. An icon taller than the cell gets a negative offset and sticks out above.
    const int top = static_cast<int>(std::ceil((cellFrame.height() - icon.height()) / 2.0));
    return QRect(QPoint(cellFrame.x() + kGap, cellFrame.y() + top), icon);
}

QRect MFPImageAndTextCell::textFrameForCellFrame(const QRect& cellFrame, const QSize& icon)
{
    // With a 16 wide icon in a cell at x 0, the icon covers 3 to 18 and the text frame starts at
    // 19.
    return icon.isEmpty() ? cellFrame : cellFrame.adjusted(icon.width() + kGap, 0, 0, 0);
}

QRect MFPImageAndTextCell::editFrameForCellFrame(const QRect& cellFrame, const QSize& icon)
{
    return cellFrame.adjusted((icon.isEmpty() ? 0 : icon.width()) + kGap, 0, 0, 0);
}

QImage MFPImageAndTextCell::iconFor(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
    case QMetaType::QIcon:
        return decoration.value<QIcon>().pixmap(option.decorationSize).toImage();
    case QMetaType::QPixmap:
        return decoration.value<QPixmap>().toImage();
    case QMetaType::QImage:
        return decoration.value<QImage>();
    // A decoration of another type, such as a colour, also ends up with the cell's own image.
    default:
        return _iconImage;
    }
}

// The icon is drawn here, not by the style, so the text never moves with
// the style's own decoration layout.
void MFPImageAndTextCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The base paint calls this virtual method too, so clearing the decoration here keeps the
    // style from drawing the icon a second time.
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
}

void MFPImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QImage icon = iconFor(option, index);
    if (icon.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The icon's part gets the row's background, so a selection covers it.
    QStyleOptionViewItem background = option;
    // Fills in the row's own background brush and state, which the option passed in may lack.
    initStyleOption(&background, index);
    // The strip is as wide as the text frame's inset, so the two parts meet without gap or
    // overlap.
    background.rect = QRect(option.rect.topLeft(), QSize(icon.width() + kGap, option.rect.height()));
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    painter->drawImage(imageFrameForCellFrame(option.rect, icon.size()), icon);

    // Starts again from the untouched option, because the base paint fills in its own copy.
    QStyleOptionViewItem text = option;
    text.rect = textFrameForCellFrame(option.rect, icon.size());
    QStyledItemDelegate::paint(painter, text, index);
}

QSize MFPImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QImage icon = iconFor(option, index);
    // The gap is added even without an icon, matching the inset of the edit frame.
    return QSize(size.width() + (icon.isNull() ? 0 : icon.width()) + kGap, size.height());
}

void MFPImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    QStyleOptionViewItem inset = option;
    inset.rect = editFrameForCellFrame(option.rect, iconFor(option, index).size());
    QStyledItemDelegate::updateEditorGeometry(editor, inset, index);
}
