/*
 * Turns Qt's enter, leave and hide events into calls of cellMouseEntered and cellMouseExited,
 * which are empty here for subclasses to override. Both routes ask isActive first, so an inactive
 * button forwards neither.
 */
#include "RollOverButton.h"

#include "ControlExt.h"

#include <QEnterEvent>

RollOverButton::RollOverButton(QWidget* parent) : QAbstractButton(parent)
{
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

bool RollOverButton::isActive() const
{
    return ControlExt::isActive(this);
}

void RollOverButton::mouseEntered(std::optional<QPointF> location)
{
    if (isActive())
        cellMouseEntered(location);
}

void RollOverButton::mouseExited()
{
    if (isActive())
        cellMouseExited();
}

void RollOverButton::setState(bool on)
{
    // Must come first: Qt ignores setChecked on a button that is not checkable.
    setCheckable(true);
    setChecked(on);
}

void RollOverButton::cellMouseEntered(std::optional<QPointF>) { }

void RollOverButton::cellMouseExited() { }

void RollOverButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    mouseEntered(event->globalPosition());
}

void RollOverButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    mouseExited();
}

void RollOverButton::hideEvent(QHideEvent* event)
{
    // Leaving the screen ends the hover: no leave event comes for a hidden button.
    mouseExited();
    QAbstractButton::hideEvent(event);
}

void RollOverButton::changeEvent(QEvent* event)
{
    // The active look depends on the window, so a change of its activation needs a repaint.
    if (event->type() == QEvent::ActivationChange)
        update();
    QAbstractButton::changeEvent(event);
}
