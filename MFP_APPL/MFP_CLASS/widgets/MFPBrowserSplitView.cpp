/*
 * Draws the divider through its own handle class and keeps the direct children of two recorded
 * panes as wide as their pane. Dragging, resizing, a new thickness and setPanes all end in
 * adjustSubviews. setPanes only records the panes and does not insert them into the splitter; a
 * pane deleted later reads as null and is skipped.
 */
#include "MFPBrowserSplitView.h"

#include "ColorExt.h"

#include <QPainter>
#include <QSplitterHandle>

namespace {

class DividerHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        MFPBrowserSplitView::drawDividerInRect(painter, rect());
    }
};

} // namespace

MFPBrowserSplitView::MFPBrowserSplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setDividerThickness(3.0f);
    connect(this, &QSplitter::splitterMoved, this, [this] { adjustSubviews(); });
}

void MFPBrowserSplitView::setPanes(QWidget* left, QWidget* right)
{
    leftView = left;
    rightView = right;
    adjustSubviews();
}

void MFPBrowserSplitView::setDividerThickness(float thickness)
{
    _thickness = thickness;
    // The handle takes whole pixels: a thickness of 2.5 gives a handle 2 wide, while
    // dividerThickness() still returns 2.5.
    setHandleWidth(int(thickness));
    repaint();
    adjustSubviews();
}

void MFPBrowserSplitView::adjustSubviews()
{
    for (QWidget* pane : { leftView.data(), rightView.data() }) {
        if (!pane)
            continue;
        for (QWidget* child : pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Dialogs and popups parented to a pane keep their own size.
            if (child->isWindow())
                continue;
            child->setGeometry(child->x(), child->y(), pane->width(), child->height());
        }
    }
}

void MFPBrowserSplitView::drawDividerInRect(QPainter& painter, const QRectF& rect)
{
    // The fill comes first because the edges are painted over it: at width 3, column 0 ends up
    // white, 1 keeps the fill and 2 is grey.
    painter.fillRect(rect, ColorExt::colorWithHtml(QStringLiteral("E7EAEF")));
    painter.fillRect(QRectF(rect.x(), rect.y(), 1, rect.height()), ColorExt::colorWithHtml(QStringLiteral("FFFFFF")));
    painter.fillRect(QRectF(rect.x() + rect.width() - 1, rect.y(), 1, rect.height()),
        ColorExt::colorWithHtml(QStringLiteral("96989E")));
}

QSplitterHandle* MFPBrowserSplitView::createHandle()
{
    return new DividerHandle(orientation(), this);
}

void MFPBrowserSplitView::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the panes first, so their new widths can be read.
    QSplitter::resizeEvent(event);
    adjustSubviews();
}
