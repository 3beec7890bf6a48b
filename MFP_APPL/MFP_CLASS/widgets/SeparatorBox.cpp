/*
 * Paints the whole widget in the stored fill colour.
 */
#include "SeparatorBox.h"

#include <QPainter>

SeparatorBox::SeparatorBox(QWidget* parent) : QWidget(parent) { }

void SeparatorBox::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), _fillColor);
}
