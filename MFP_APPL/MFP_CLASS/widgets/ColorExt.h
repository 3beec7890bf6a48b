#pragma once

// Colours of the widget kit: "RRGGBB" texts, optionally after one "#",
// digits in either case; a digit that is not hexadecimal reads 0 and a
// missing digit reads 0.

#include <QChar>
#include <QColor>
#include <QString>

namespace ColorExt {

QColor colorWithHtml(const QString& text);
// The insertion mark of the PDF page editor.
QColor pdfInsertColor();

} // namespace ColorExt

// The value 0..255 of two hexadecimal digits.
int hexToDec(const QChar* digits);
