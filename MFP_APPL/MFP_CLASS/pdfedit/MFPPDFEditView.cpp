/*
 * Fills the exposed part with a darker shade of the window colour.
 */
#include "MFPPDFEditView.h"

#include <QPainter>
#include <QPaintEvent>

void MFPPDFEditView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window).darker(115));
}
