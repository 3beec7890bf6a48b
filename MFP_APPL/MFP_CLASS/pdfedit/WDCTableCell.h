#pragma once

// One cell of a thumbnail table. The table owns its cells and asks them where
// their selection outline and clickable part lie, for a drag image and to
// draw themselves. This base cell keeps only its selected flag; each kind of
// cell replaces the hooks it needs. Main thread only.

#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;
class WDCTableView;

class WDCTableCell {
public:
    WDCTableCell() = default;
    virtual ~WDCTableCell();
    WDCTableCell(const WDCTableCell&) = delete;
    WDCTableCell& operator=(const WDCTableCell&) = delete;

    virtual void setSelected(bool selected);
    virtual bool isSelected() const;
    // The rectangle the selection outline follows.
    virtual QRectF selectedFrameRect(const QRectF& frame) const;
    // The part of the cell that takes clicks.
    virtual QRectF clickableAreaInFrame(const QRectF& frame) const;
    virtual bool testHitPoint(const QPointF& point, const QRectF& frame) const;
    // What a drag of this cell shows; null for none.
    virtual QImage draggingImage(const QRectF& rect);
    virtual void drawInFrame(const QRectF& frame, WDCTableView& view, QPainter& painter);

private:
    bool _selected = false;
};
