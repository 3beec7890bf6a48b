#include "mfpPopUpButton.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStylePainter>

#include <algorithm>

mfpPopUpButton::mfpPopUpButton(QWidget* parent) : QComboBox(parent)
{
    // The panels fill and refill their pop-ups after the tool row is shown:
    // the width follows the items, measured with the font they are shown in,
    // instead of staying at the empty pop-up's first width.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void mfpPopUpButton::addItemWithTitle(const QString& title, std::int32_t tag)
{
    addItem(title, tag);
}

bool mfpPopUpButton::selectItemWithTag(std::int32_t tag)
{
    const int index = findData(tag);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

std::int32_t mfpPopUpButton::tagOfSelectedItem() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void mfpPopUpButton::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        mHideShow.parentChanged();
}

int mfpPopUpButton::listWidthForItems() const
{
    QAbstractItemView* list = view();
    // Styles that draw the list as a menu size its items from the size they
    // are given, not from their text: each item is measured as a menu would
    // measure it, its text and icon as the contents.
    int items = list->sizeHintForColumn(0);
    const QFontMetrics metrics(list->font());
    QStyleOptionMenuItem item;
    item.initFrom(list);
    item.font = list->font();
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NonExclusive;
    item.maxIconWidth = iconSize().width() + 4;
    for (int i = 0; i < count(); ++i) {
        item.text = itemText(i);
        item.icon = itemIcon(i);
        const QSize contents(metrics.horizontalAdvance(item.text) + (item.icon.isNull() ? 0 : item.maxIconWidth),
            metrics.height());
        items = std::max(items, style()->sizeFromContents(QStyle::CT_MenuItem, &item, contents, list).width());
    }
    int width = items + 2 * list->frameWidth();
    // Room for the scroll bar the list shows when it is longer than the screen allows.
    if (count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    return width;
}

void mfpPopUpButton::showPopup()
{
    view()->setMinimumWidth(listWidthForItems());
    QComboBox::showPopup();
}

void mfpPopUpButton::setFitsLongestItem(bool fits)
{
    mFitsLongestItem = fits;
    update();
}

QFont mfpPopUpButton::labelFont() const
{
    QFont font = this->font();
    if (!mFitsLongestItem || count() == 0 || font.pointSizeF() <= 0)
        return font;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label leaves the icon's room and a point on each side, whether the
    // current item has an icon or not, so every item gets the same size.
    bool icons = false;
    QString longest;
    qreal longestWidth = 0;
    const QFontMetricsF metrics(font);
    for (int i = 0; i < count(); ++i) {
        icons = icons || !itemIcon(i).isNull();
        const qreal width = metrics.horizontalAdvance(itemText(i));
        if (width > longestWidth) {
            longestWidth = width;
            longest = itemText(i);
        }
    }
    if (icons)
        text.setLeft(text.left() + iconSize().width() + 4);
    const qreal room = text.width() - 2;
    if (longestWidth < room || room <= 0)
        return font;
    // Stepped down as the panels' titles are, in the widget's own font.
    for (qreal size = font.pointSizeF() - 0.1; size > 1.0; size -= 0.1) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font).horizontalAdvance(longest) < room)
            return font;
    }
    font.setPointSizeF(1.0);
    return font;
}

void mfpPopUpButton::paintEvent(QPaintEvent* event)
{
    if (!mFitsLongestItem) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setFont(labelFont());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
