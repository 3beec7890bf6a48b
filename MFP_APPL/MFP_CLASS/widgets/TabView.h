#pragma once

// A tab view without tabs of its own: an ordered list of items (a label and
// a view), of which the selected item's view fills the content rectangle
// and the others are hidden. Something else (buttons, a tab strip) offers
// the selection. Selecting by index goes through selectTabViewItem, which
// subclasses replace to animate or announce the switch. Main thread only.

#include <QList>
#include <QString>
#include <QWidget>

class TabView : public QWidget {
    Q_OBJECT

public:
    explicit TabView(QWidget* parent = nullptr);

    // Appends an item; the view becomes a child of the tab view.
    void addTabViewItem(QWidget* view, const QString& label = {});
    int numberOfTabViewItems() const { return int(mItems.size()); }
    QWidget* tabViewItemAtIndex(int index) const;
    int indexOfTabViewItem(const QWidget* view) const;
    // Replaces the view of item `index`; the old view is hidden, not deleted.
    void setViewOfTabViewItem(int index, QWidget* view);
    QString labelOfTabViewItem(int index) const;
    void setLabelOfTabViewItem(int index, const QString& label);

    int indexOfSelectedTabViewItem() const { return mSelected; }
    QWidget* selectedTabViewItem() const { return tabViewItemAtIndex(mSelected); }
    virtual void selectTabViewItemAtIndex(int index);
    virtual void selectTabViewItem(QWidget* view);

    QRect contentRect() const { return rect(); }

signals:
    void selectionChanged(int index);

protected:
    // The switch itself: the new item's view shown, the others hidden.
    void showTabViewItem(int index);
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QWidget* view;
        QString label;
    };
    QList<Item> mItems;
    int mSelected = -1;
};
