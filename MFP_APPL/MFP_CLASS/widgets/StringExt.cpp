/*
 * Draws, fits and shortens single lines of text, measuring with font metrics. The functions keep
 * no state: the drawing ones restore the painter, and the shortening one returns a copy.
 */
#include "StringExt.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace StringExt {

void drawLineIn(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
    Qt::Alignment horizontal)
{
    const qreal textHeight = QFontMetricsF(font).height();
    // In a rectangle 30 high, a font 20 high starts 5 down; in one 10 high the offset is -5, so
    // the text sticks out equally above and below.
    const float offset = float((rect.height() - textHeight) * 0.5);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(rect.x(), rect.y() + offset, rect.width(), textHeight),
        int(horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

void drawLineIn(QPainter& painter, const AttributedString& text, const QRectF& rect)
{
    drawLineIn(painter, text.text, rect, text.font, text.color);
}

float appropriateFontSize(const QString& text, float width, float fontSize, bool isBold)
{
    QFont font = QApplication::font();
    font.setBold(isBold);
    float size = fontSize;
    for (;;) {
        font.setPointSizeF(std::max(size, 0.01f));
        const qreal measured = QFontMetricsF(font).horizontalAdvance(text);
        if (width > measured)
            return size;
        // If 10.0 and 9.9 are too wide and 9.8 fits, 9.8 is returned; if nothing fits, the result
        // is zero or just below.
        size -= 0.1f;
        if (size <= 0)
            return size;
    }
}

AttributedString stringWithinWidth(const AttributedString& text, int width)
{
    const QFontMetricsF metrics(text.font);
    if (metrics.horizontalAdvance(text.text) <= width)
        return text;
    AttributedString shortened = text;
    const QString dots = QStringLiteral("...");
    // Ten characters are first tried as eight plus the dots, then seven, down to the dots alone.
    for (qsizetype keep = text.text.size() - 2; keep >= 0; --keep) {
        shortened.text = text.text.left(std::max<qsizetype>(keep, 0)) + dots;
        if (metrics.horizontalAdvance(shortened.text) <= width)
            break;
    }
    return shortened;
}

} // namespace StringExt
