/*
 * Paints the two-coloured background of the strip. setGrayAndWhiteDraw keeps the band's width and
 * asks for a repaint, and paintEvent fills from those fields.
 */
#include "mfpSavePDFScrollDocumentView.h"

#include <QPainter>

mfpSavePDFScrollDocumentView::mfpSavePDFScrollDocumentView(QWidget* parent)
    : QWidget(parent)
{
}

void mfpSavePDFScrollDocumentView::setGrayAndWhiteDraw(float border)
{
    _isGrayAndWhiteDraw = border != 0;
    _border = border;
    update();
}

void mfpSavePDFScrollDocumentView::paintEvent(QPaintEvent*)
{
    if (!_isGrayAndWhiteDraw)
        return;
    QPainter painter(this);
    const QRectF bounds = rect();
    // With a border of 300 in a view 1000 wide, grey covers the first 300 and the window colour
    // the other 700.
    painter.fillRect(QRectF(bounds.x(), bounds.y(), _border, bounds.height()), QColor(Qt::lightGray));
    painter.fillRect(QRectF(_border, bounds.y(), bounds.width() - _border, bounds.height()),
                     palette().color(QPalette::Window));
}
