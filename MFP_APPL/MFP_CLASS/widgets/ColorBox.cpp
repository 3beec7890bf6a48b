/*
 * Paints a widget in one colour and prepares two background views, held by QPointer so that
 * setUp() skips one that is absent or already destroyed.
 */
#include "ColorBox.h"

#include "BGView.h"
#include "BezierPathExt.h"

#include <QPainter>

ColorBox::ColorBox(QWidget* parent) : QWidget(parent) { }

void ColorBox::setBackButtonViews(BGView* backBtnBG, BGView* backBtnAreaOverLine)
{
    oBackBtnBG = backBtnBG;
    oBackBtnAreaOverLine = backBtnAreaOverLine;
}

void ColorBox::setUp()
{
    if (oBackBtnBG) {
        oBackBtnBG->setBackgroundColor(QColor::fromRgbF(202.0f / 255, 204.0f / 255, 208.0f / 255));
        oBackBtnBG->setFill(true);
    }
    // Only the fill is switched on here; the line keeps the colour it has.
    if (oBackBtnAreaOverLine)
        oBackBtnAreaOverLine->setFill(true);
}

void ColorBox::paintEvent(QPaintEvent*)
{
    if (!_tile.isNull())
        return;
    QPainter painter(this);
    // A corner of 4 rounds 8 pixels along each edge.
    if (_corner != 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(BezierPathExt::roundRect(QRectF(rect()), _corner), _fillColor);
    } else {
        painter.fillRect(rect(), _fillColor);
    }
}
