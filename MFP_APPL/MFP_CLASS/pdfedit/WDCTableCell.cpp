/*
 * Default behaviour of a table cell: it stores the selected flag, takes clicks on its whole frame
 * and draws nothing.
 */
#include "WDCTableCell.h"

WDCTableCell::~WDCTableCell() = default;

void WDCTableCell::setSelected(bool selected)
{
    _selected = selected;
}

bool WDCTableCell::isSelected() const
{
    return _selected;
}

QRectF WDCTableCell::selectedFrameRect(const QRectF& frame) const
{
    return frame;
}

QRectF WDCTableCell::clickableAreaInFrame(const QRectF& frame) const
{
    return frame;
}

bool WDCTableCell::testHitPoint(const QPointF& point, const QRectF& frame) const
{
    return clickableAreaInFrame(frame).contains(point);
}

QImage WDCTableCell::draggingImage(const QRectF&)
{
    // A null image, which callers must test for before starting a drag.
    return {};
}

void WDCTableCell::drawInFrame(const QRectF&, WDCTableView&, QPainter&)
{
}
