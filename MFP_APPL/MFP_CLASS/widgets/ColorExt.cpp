/*
 * Reads colour texts as three digit pairs, first bringing the text to exactly six characters so
 * that the pair reads stay in range.
 */
#include "ColorExt.h"

namespace {

int digitValue(QChar digit)
{
    const char16_t c = digit.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

} // namespace

int hexToDec(const QChar* digits)
{
    // Both characters must exist; "7D" gives 7 * 16 + 13 = 125.
    return digitValue(digits[0]) * 16 + digitValue(digits[1]);
}

namespace ColorExt {

QColor colorWithHtml(const QString& text)
{
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    // Pads on the right and cuts the excess: "F8" becomes "F80000", and "12345678" becomes
    // "123456".
    digits = digits.leftJustified(6, QChar(u'0'), true);
    const QChar* d = digits.constData();
    return QColor::fromRgbF(float(hexToDec(d) / 255.0f), float(hexToDec(d + 2) / 255.0f),
        float(hexToDec(d + 4) / 255.0f), 1.0f);
}

QColor pdfInsertColor()
{
    return QColor::fromRgbF(125 / 255.0f, 90 / 255.0f, 1.0f, 1.0f);
}

} // namespace ColorExt
