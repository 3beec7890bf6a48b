/*
 * Moves and resizes both post the same notification, after the base class has handled the event,
 * so observers can't tell which one happened.
 */
#include "MFPSubRightBox.h"

#include "NotificationCenter.h"
#include "WidgetNotifications.h"

void MFPSubRightBox::resizeImageNotified()
{
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPRightSubViewReized), static_cast<const QWidget*>(this));
}

void MFPSubRightBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    resizeImageNotified();
}

void MFPSubRightBox::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    resizeImageNotified();
}
