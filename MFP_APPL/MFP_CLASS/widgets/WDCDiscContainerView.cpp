/*
 * Keeps disclosure boxes stacked and its own height equal to the stack. A box's toggle comes in
 * through changeView, which opens or closes it and moves the others in one pass.
 */
#include "WDCDiscContainerView.h"

#include "WDCDiscView.h"

#include <QResizeEvent>

WDCDiscContainerView::WDCDiscContainerView(QWidget* parent)
    : QWidget(parent)
{
}

void WDCDiscContainerView::addDisclosureView(WDCDiscView* box)
{
    if (!box || boxes.contains(box))
        return;
    // Deleted boxes go first, so the last entry read below is a living box.
    boxes.removeIf([](const QPointer<WDCDiscView>& each) { return each.isNull(); });
    const int y = boxes.isEmpty() ? kMargin : boxes.constLast()->geometry().bottom() + 1;
    box->setParent(this);
    box->setGeometry(kMargin, y, width() - 2 * kMargin, box->height());
    box->show();
    boxes.append(box);
    setFixedHeight(y + box->height());
}

void WDCDiscContainerView::changeView(WDCDiscView* box, bool open)
{
    // Opening or closing posts a notification; a call coming back from an observer during the pass
    // is ignored.
    if (_resizing)
        return;
    _resizing = true;
    int y = kMargin;
    for (WDCDiscView* each : std::as_const(boxes)) {
        if (!each)
            continue;
        each->move(kMargin, y);
        if (each == box) {
            if (open)
                each->open();
            else
                each->close();
        }
        // Read after the box has changed: with three boxes of 100, closing the first to 22 puts
        // the others at 23 and 123, and the container becomes 223 high.
        y += each->height();
    }
    // Fixed, so that a layout holding the container follows it.
    setFixedHeight(y);
    update();
    _resizing = false;
}

void WDCDiscContainerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Boxes follow the container's width.
    for (WDCDiscView* each : std::as_const(boxes)) {
        // The height must stay, because a box tells from it whether it is open.
        if (each)
            each->resize(width() - 2 * kMargin, each->height());
    }
}
