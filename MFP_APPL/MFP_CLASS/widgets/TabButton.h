#pragma once

// A strip of tabs bound to a FramedTabView: one TabButtonItem per tab view
// item, the selected one open (at most 160 points wide, with its title),
// the others closed (`_minWidth` wide, icon only), with pointer-over, press
// and inactive-window looks. A press is followed until the release and
// selects the tab only when released inside it. The tab view is not owned.
// Main thread only.

#include "ButtonTracking.h"
#include "TabButtonItem.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class FramedTabView;

class TabButton : public QWidget {
    Q_OBJECT

public:
    static constexpr float kMaxOpenWidth = 160;

    // Closed tabs start square: as wide as the strip is high.
    explicit TabButton(const QRect& frame, QWidget* parent = nullptr);
    ~TabButton() override;

    // Binds the tab view and makes one item per tab view item.
    void setTabView(FramedTabView* tabView);
    void setMinWidth(float width);
    void setButtonSpace(float space);
    TabButtonItem* tabButtonItemAt(int index) const;
    int numOfTab() const;
    void selectTabButton(int index);
    // The index of the first item whose frame holds `point`; -1 for none.
    int findButtonAt(const QPointF& point) const;
    bool isInactive() const;
    // Lays the items out as drawing does, without drawing.
    void layoutItems();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The press feedback: pressed while inside, normal while outside.
    void tackingStateChagned(const QRectF& rect, bool mouseIsIn, int userData);
    void mouseEnteredItem(int index);
    void mouseExitedItem(int index);

    QPointer<FramedTabView> oTabView;
    float _minWidth;
    float _buttonSpace = 8;
    std::vector<std::unique_ptr<TabButtonItem>> _buttons;
    ButtonTracking mTracking;
    int mHovered = -1;
};
