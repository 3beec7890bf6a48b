/*
 * Lays out and paints a row as an image column followed by the text. Painting, the image and the
 * editor take their places from imageRect and textRect, so a change of the layout belongs there.
 */
#include "ImageAndTextCell.h"

#include <QApplication>
#include <QPainter>

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRect ImageAndTextCell::imageRect(const QRect& cell)
{
    // In a cell 20 high the image starts (20 - 16) / 2 = 2 pixels below the top.
    return QRect(cell.x() + kImageInset, cell.y() + (cell.height() - kImageSide) / 2, kImageSide, kImageSide);
}

QRect ImageAndTextCell::textRect(const QRect& cell)
{
    QRect rest = cell;
    // setLeft keeps the right edge, so the rectangle gets 19 pixels narrower instead of moving.
    rest.setLeft(cell.x() + kImageSide + kImageInset);
    return rest;
}

QIcon ImageAndTextCell::imageFor(const QModelIndex& index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    // A null icon or pixmap, or a decoration of another kind, falls through to the shared image.
    if (decoration.canConvert<QIcon>()) {
        QIcon icon = decoration.value<QIcon>();
        if (!icon.isNull())
            return icon;
    }
    if (decoration.canConvert<QPixmap>()) {
        const QPixmap pixmap = decoration.value<QPixmap>();
        if (!pixmap.isNull())
            return QIcon(pixmap);
    }
    return mImage;
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    // The style draws the selection and the text in what is left; the image
    // is ours, so the style gets none.
    text.features &= ~QStyleOptionViewItem::HasDecoration;
    // initStyleOption may have filled in the model's icon, which would then show twice.
    text.icon = QIcon();
    text.rect = textRect(option.rect);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);

    const QIcon image = imageFor(index);
    if (!image.isNull()) {
        const QIcon::Mode mode = (option.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        image.paint(painter, imageRect(option.rect), Qt::AlignCenter, mode);
    }
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 18 pixels, which leaves one above and one below the image.
    size.setHeight(std::max(size.height(), kImageSide + 2));
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(textRect(option.rect));
}
