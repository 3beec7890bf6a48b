/*
 * Keeps a list of views and shows the selected one. Both select methods end in showTabViewItem,
 * which alone changes the selected index and emits the signal. The index is -1 until the first
 * item is added.
 */
#include "TabView.h"

TabView::TabView(QWidget* parent) : QWidget(parent) { }

void TabView::addTabViewItem(QWidget* view, const QString& label)
{
    view->setParent(this);
    view->setGeometry(contentRect());
    mItems.append({view, label});
    // The first item is selected at once, which emits selectionChanged(0); it must be in the list
    // by then. Later items stay hidden until selected.
    if (mSelected < 0)
        showTabViewItem(0);
    else
        view->hide();
}

QWidget* TabView::tabViewItemAtIndex(int index) const
{
    return index >= 0 && index < mItems.size() ? mItems.at(index).view : nullptr;
}

int TabView::indexOfTabViewItem(const QWidget* view) const
{
    for (int i = 0; i < mItems.size(); ++i) {
        if (mItems.at(i).view == view)
            return i;
    }
    return -1;
}

void TabView::setViewOfTabViewItem(int index, QWidget* view)
{
    // Setting the same view again must stop here, or it would be hidden and shown for nothing.
    if (index < 0 || index >= mItems.size() || mItems.at(index).view == view)
        return;
    mItems[index].view->hide();
    view->setParent(this);
    view->setGeometry(contentRect());
    mItems[index].view = view;
    // A replaced selected view appears at once, without a signal, since the index stays the same.
    view->setVisible(index == mSelected);
}

QString TabView::labelOfTabViewItem(int index) const
{
    return index >= 0 && index < mItems.size() ? mItems.at(index).label : QString();
}

void TabView::setLabelOfTabViewItem(int index, const QString& label)
{
    if (index >= 0 && index < mItems.size())
        mItems[index].label = label;
}

void TabView::selectTabViewItemAtIndex(int index)
{
    if (QWidget* view = tabViewItemAtIndex(index))
        selectTabViewItem(view);
}

void TabView::selectTabViewItem(QWidget* view)
{
    const int index = indexOfTabViewItem(view);
    if (index >= 0)
        showTabViewItem(index);
}

void TabView::showTabViewItem(int index)
{
    const bool changed = index != mSelected;
    // Set before the signal, so a slot that asks for the selection gets the new one. Showing the
    // same index again renews the layout but emits nothing.
    mSelected = index;
    for (int i = 0; i < mItems.size(); ++i) {
        mItems.at(i).view->setGeometry(contentRect());
        mItems.at(i).view->setVisible(i == index);
    }
    if (changed)
        emit selectionChanged(index);
}

void TabView::resizeEvent(QResizeEvent* event)
{
    // Hidden views are resized too, so they have the right size when shown.
    for (const Item& item : mItems)
        item.view->setGeometry(contentRect());
    QWidget::resizeEvent(event);
}
