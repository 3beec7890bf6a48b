/*
 * Draws tab labels, each an optional icon followed by text, over the shapes the style paints. The
 * bar pairs mItems with its tabs by index, so addTabViewItem() has to add to both. sizeOfLabel()
 * is the common measure: tabSizeHint() makes room for it, labelRect() centres it, and paintEvent()
 * has the item draw into that rectangle.
 */
#include "MFPCustomTabViewItem.h"

#include "ImageNamed.h"
#include "StringExt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

MFPCustomTabViewItem::MFPCustomTabViewItem(const QString& label) : mLabel(label) { }

void MFPCustomTabViewItem::setIconName(const QString& name)
{
    mIconName = name;
    mIcon = name.isEmpty() ? QImage() : imageNamed(name);
}

QSizeF MFPCustomTabViewItem::sizeOfLabel(const QFont& font) const
{
    const QFontMetricsF metrics(font);
    QSizeF size(metrics.horizontalAdvance(mLabel), metrics.height());
    if (!mIcon.isNull()) {
        size.rwidth() += mIcon.width() + kIconGap;
        size.rheight() = std::max(size.height(), qreal(mIcon.height()));
    }
    return size;
}

void MFPCustomTabViewItem::drawLabel(QPainter& painter, const QRectF& labelRect, const QFont& font,
                                     const QColor& color) const
{
    QRectF textRect = labelRect;
    if (!mIcon.isNull()) {
        painter.drawImage(QRectF(labelRect.topLeft(), QSizeF(mIcon.size())), mIcon);
        // Uses the same icon width and gap as sizeOfLabel(); if they differed, the text would not
        // fit the measured rectangle.
        textRect.setLeft(labelRect.left() + mIcon.width() + kIconGap);
    }
    StringExt::drawLineIn(painter, mLabel, textRect, font, color);
}

MFPCustomTabBar::MFPCustomTabBar(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(true);
}

int MFPCustomTabBar::addTabViewItem(const MFPCustomTabViewItem& item)
{
    // Stored before addTab(), which may ask tabSizeHint() for the new index at once.
    mItems.push_back(item);
    // The text stays on the tab for keyboard and accessibility; the item
    // draws it.
    return addTab(item.label());
}

const MFPCustomTabViewItem& MFPCustomTabBar::tabViewItem(int index) const
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned value
    // and is caught too.
    return mItems.at(std::size_t(index));
}

QSize MFPCustomTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    if (index < 0 || std::size_t(index) >= mItems.size())
        return size;
    const MFPCustomTabViewItem& item = mItems[std::size_t(index)];
    const QSizeF label = item.sizeOfLabel(font());
    // The base hint already covers the text, so only the difference is added: the icon's width
    // plus kIconGap, or nothing without an icon.
    const QSizeF plain = MFPCustomTabViewItem(item.label()).sizeOfLabel(font());
    size.rwidth() += int(std::ceil(label.width() - plain.width()));
    size.rheight() = std::max(size.height(), int(std::ceil(label.height())) + 8);
    return size;
}

QRectF MFPCustomTabBar::labelRect(int index) const
{
    const QRect tab = tabRect(index);
    if (index < 0 || std::size_t(index) >= mItems.size())
        return {};
    const QSizeF label = mItems[std::size_t(index)].sizeOfLabel(font());
    // QRect::center() rounds down for even sizes, hence the + 1. A tab from 0 with width 100 has
    // its centre at 49, so a label 60 wide starts at 50 - 30 = 20 and ends at 80.
    return {tab.center().x() + 1 - label.width() / 2, tab.center().y() + 1 - label.height() / 2, label.width(),
            label.height()};
}

void MFPCustomTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        // Emptied so that the style has no label of its own to draw beside the item's.
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        // A tab added without an item keeps its bare shape.
        if (std::size_t(index) >= mItems.size())
            continue;
        const QColor color = palette().color(isTabEnabled(index) ? QPalette::Active : QPalette::Disabled,
                                             QPalette::WindowText);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        mItems[std::size_t(index)].drawLabel(painter, labelRect(index), font(), color);
    }
}
