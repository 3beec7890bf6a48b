/*
 * Shows a tab view's items as a row of tabs and turns clicks into selections. setTabView builds
 * the items once, so a tab view whose items change has to be set again. layoutItems gives the
 * items the frames that painting, hit testing and tool tips use. A press starts tracking, and a
 * release inside the tab goes to selectTabButton, which updates the items first and then the tab
 * view.
 */
#include "TabButton.h"

#include "ControlExt.h"
#include "FramedTabView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TabButton::TabButton(const QRect& frame, QWidget* parent) : QWidget(parent), _minWidth(float(frame.height()))
{
    setGeometry(frame);
    // Without mouse tracking, move events would come only while a button is held, and the
    // pointer-over look would never appear.
    setMouseTracking(true);
}

TabButton::~TabButton() = default;

void TabButton::setTabView(FramedTabView* tabView)
{
    oTabView = tabView;
    // Cleared before the null test, so binding nullptr leaves an empty strip; the hovered index
    // goes too, as it refers to the old items.
    _buttons.clear();
    mHovered = -1;
    if (!tabView)
        return;
    tabView->setFrameColor(Qt::gray);
    for (int i = 0; i < tabView->numberOfTabViewItems(); ++i) {
        auto item = std::make_unique<TabButtonItem>(tabView->labelOfTabViewItem(i), this);
        if (i == tabView->indexOfSelectedTabViewItem()) {
            item->setStatus(2);
            item->setOpen(true);
        }
        _buttons.push_back(std::move(item));
    }
    update();
}

void TabButton::setMinWidth(float width)
{
    _minWidth = width;
    update();
}

void TabButton::setButtonSpace(float space)
{
    _buttonSpace = space;
    update();
}

TabButtonItem* TabButton::tabButtonItemAt(int index) const
{
    return index >= 0 && index < int(_buttons.size()) ? _buttons.at(std::size_t(index)).get() : nullptr;
}

int TabButton::numOfTab() const
{
    return oTabView ? oTabView->numberOfTabViewItems() : 0;
}

void TabButton::selectTabButton(int index)
{
    TabButtonItem* chosen = tabButtonItemAt(index);
    // An index out of range or the tab already open ends here, without a call to the tab view.
    if (!chosen || chosen->isOpen())
        return;
    for (const auto& item : _buttons) {
        const bool open = item.get() == chosen;
        item->setStatus(open ? 2 : 0);
        item->setOpen(open);
    }
    // The items already show the new tab when the view is asked to switch; the index test spares a
    // view that is there already.
    if (oTabView && oTabView->indexOfSelectedTabViewItem() != index)
        oTabView->selectTabViewItemAtIndex(index);
    update();
}

int TabButton::findButtonAt(const QPointF& point) const
{
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        if (_buttons.at(i)->testHit(point))
            return int(i);
    }
    return -1;
}

bool TabButton::isInactive() const
{
    return !ControlExt::isActive(this);
}

void TabButton::layoutItems()
{
    if (_buttons.empty())
        return;
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const int n = numOfTab();
    // The open tab takes what the closed ones leave. With a strip 200 wide, four tabs, closed
    // width 24 and space 8, it gets 198 - 3 * 32 = 102; in a strip 300 wide, 202 is cut to 160.
    const float openWidth = std::min(kMaxOpenWidth, float(r.width()) - float(n - 1) * (_minWidth + _buttonSpace));
    float x = float(r.x());
    for (const auto& item : _buttons) {
        const float w = item->isOpen() ? openWidth : _minWidth;
        item->setFrame(QRectF(x, r.y(), w, r.height()));
        x += w + _buttonSpace;
    }
}

void TabButton::paintEvent(QPaintEvent* event)
{
    if (_buttons.empty())
        return;
    // Open state, closed width or spacing may have changed since the last layout. setFrame asks
    // for a repaint only when a frame really moves, so this does not repaint endlessly.
    layoutItems();
    QPainter painter(this);
    const bool inactive = isInactive();
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal baseLine = r.bottom();
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        const TabButtonItem& item = *_buttons.at(i);
        item.draw(painter, inactive);
        // The base line bridges the gap to the next tab, after the last one
        // to the end of the area drawn.
        const QRectF f = item.frame();
        const qreal end = i + 1 < _buttons.size() ? f.right() + _buttonSpace + 1 : QRectF(event->rect()).right();
        painter.setPen(QPen(item.frameColor(), 1));
        painter.drawLine(QPointF(f.right() - 1, baseLine), QPointF(end, baseLine));
    }
}

void TabButton::mousePressEvent(QMouseEvent* event)
{
    // Hit testing needs current frames, and a change may not have been painted yet.
    layoutItems();
    const int index = findButtonAt(event->position());
    if (index < 0)
        return;
    // The index travels as the tracking's user data; until the release only the item's status
    // changes, not the selection.
    mTracking.trackMouse(tabButtonItemAt(index)->frame(), index,
        [this](const QRectF& rect, bool in, int data) { tackingStateChagned(rect, in, data); });
}

void TabButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a press is followed, moves go to the tracking alone and the hovered tab stays as it
    // was.
    if (mTracking.isTracking()) {
        mTracking.moved(event->position());
        return;
    }
    layoutItems();
    const int index = findButtonAt(event->position());
    if (index == mHovered)
        return;
    if (mHovered >= 0)
        mouseExitedItem(mHovered);
    mHovered = index;
    if (index >= 0)
        mouseEnteredItem(index);
}

void TabButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mTracking.isTracking())
        return;
    // Read before released() is called, so it does not depend on what the tracking keeps
    // afterwards.
    const int index = mTracking.userData();
    if (mTracking.released(event->position()))
        selectTabButton(index);
}

void TabButton::leaveEvent(QEvent* event)
{
    if (mHovered >= 0)
        mouseExitedItem(mHovered);
    mHovered = -1;
    QWidget::leaveEvent(event);
}

void TabButton::changeEvent(QEvent* event)
{
    // The icons have a look of their own for an inactive window, so a change of activation needs a
    // repaint.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void TabButton::resizeEvent(QResizeEvent* event)
{
    layoutItems();
    QWidget::resizeEvent(event);
}

bool TabButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Between the tabs the index is -1, which gives no item and hides the tip.
        const TabButtonItem* item = tabButtonItemAt(findButtonAt(help->pos()));
        if (item && !item->tips().isEmpty())
            QToolTip::showText(help->globalPos(), item->tips(), this, item->frame().toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TabButton::tackingStateChagned(const QRectF& rect, bool mouseIsIn, int userData)
{
    if (TabButtonItem* item = tabButtonItemAt(userData)) {
        item->setStatus(mouseIsIn ? 2 : 0);
        // The aligned rectangle rounds outward, so a frame with fractional edges is repainted
        // completely.
        update(rect.toAlignedRect());
    }
}

void TabButton::mouseEnteredItem(int index)
{
    if (TabButtonItem* item = tabButtonItemAt(index)) {
        item->setStatus(1);
        update(item->frame().toAlignedRect());
    }
}

void TabButton::mouseExitedItem(int index)
{
    TabButtonItem* item = tabButtonItemAt(index);
    // Only the pointer-over look is taken back; a tab selected while the pointer was on it keeps
    // its status 2.
    if (item && item->status() == 1) {
        item->setStatus(0);
        update(item->frame().toAlignedRect());
    }
}
