#include "MFPFitStringTextField.h"

#include "StringExt.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

MFPFitStringTextField::MFPFitStringTextField(QWidget* parent) : QLabel(parent) { }

void MFPFitStringTextField::adjustString()
{
    const float width = float(this->width() - 3);
    const float start = float(QApplication::font().pointSizeF());
    // A text too long for any size still gets a font that can be drawn.
    const float size = std::max(std::trunc(StringExt::appropriateFontSize(text(), width, start, false) * 10) / 10, 1.0f);
    QFont font = QApplication::font();
    font.setPointSizeF(size);
    if (this->font() != font)
        setFont(font);
    setAlignment(Qt::AlignCenter);
}

void MFPFitStringTextField::paintEvent(QPaintEvent* event)
{
    adjustString();
    QLabel::paintEvent(event);
}
