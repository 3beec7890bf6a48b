#pragma once

// Text drawing of the widget kit: one line centred vertically in a
// rectangle, the largest font size that fits a width, and shortening with
// "..." at the end. Main thread (fonts).

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text with its drawing attributes, as the kit's attributed strings.
struct AttributedString {
    QString text;
    QFont font;
    QColor color = Qt::black;
};

namespace StringExt {

// Draws `text` in one line, centred vertically in `rect` and aligned
// horizontally as `horizontal` says; the text may reach beyond a rectangle
// lower than the font.
void drawLineIn(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
    Qt::Alignment horizontal = Qt::AlignLeft);
void drawLineIn(QPainter& painter, const AttributedString& text, const QRectF& rect);
// The largest size, stepping down 0.1 from `fontSize`, at which `text` in
// the application font (bold with `isBold`) is narrower than `width`;
// `fontSize` itself when it fits at once.
float appropriateFontSize(const QString& text, float width, float fontSize, bool isBold);
// `text` itself when it fits `width`, else its beginning followed by "...".
AttributedString stringWithinWidth(const AttributedString& text, int width);

} // namespace StringExt
