/*
 * Formats dates and sizes as short text and fits text to a width, either by eliding it or by
 * shrinking the font. The widget functions at the end measure a control, pass the room to the
 * matching helper and store the result back in the control.
 */
#include "mfpStr.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>
#include <iterator>

void mfp_Str_DateTimeRecToShortStr(const DateTimeRec& date, Str255* text)
{
    if (!text)
        return;
    text->assign(QStringLiteral("%1/%2/%3")
                     .arg(QString::number(date.year).rightJustified(4, QLatin1Char('0')),
                         QString::number(date.month).rightJustified(2, QLatin1Char('0')),
                         QString::number(date.day).rightJustified(2, QLatin1Char('0'))));
}

QString mfp_Str_NSStrEllipsed(qreal width, const QString& text, const QFont& font)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

QString mfp_Str_DataSizeStr(qint64 bytes, int decimals)
{
    static const char* const kUnits[] = { "KB", "MB", "GB" };
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(std::max<qint64>(bytes, 0));
    double value = double(bytes) / 1024;
    std::size_t unit = 0;
    // The end of the unit list stops the loop too, so very large sizes stay in GB: 5 TB shows as
    // 5120 GB. 1,572,864 bytes become 1536 KB, then 1.5 MB.
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), QLatin1String(kUnits[unit]));
}

QString mfp_Str_NSStrEllipsedPath(qreal width, const QString& path, const QFont& font)
{
    return QFontMetricsF(font).elidedText(path, Qt::ElideMiddle, width);
}

qreal mfp_Str_AppropriateFontSize(const QString& text, const QFont& font, qreal width, qreal minimum)
{
    QFont trial = font;
    // A font set in pixels has no point size of its own: start from the size
    // it shows at. Only ever shrinks, also a font already below the minimum.
    qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    if (!(size > 0))
        size = 12;
    if (size <= minimum)
        return size;
    // Goes down in half points and measures each size. From 12 with a minimum of 8, the last size
    // measured is 8.5; 8 is returned without a check.
    for (; size > minimum; size -= 0.5) {
        trial.setPointSizeF(size);
        if (QFontMetricsF(trial).horizontalAdvance(text) <= width)
            return size;
    }
    return minimum;
}

void mfp_Str_MakeEllipsisStringInTextField(QLabel& field, const QString& text)
{
    // The minimum width stands in while the field's contents are narrower than that; with no width
    // at all the full text is set.
    const qreal width = std::max<qreal>(field.contentsRect().width(), field.minimumWidth());
    field.setText(width > 0 ? mfp_Str_NSStrEllipsedPath(width, text, field.font()) : text);
    field.setToolTip(text);
}

void mfp_Str_SetAppropriateFontSizeInNSButton(QAbstractButton& button)
{
    // The bevel of a push button takes about a character's width on each side.
    const qreal room = button.width() - 2 * QFontMetricsF(button.font()).averageCharWidth();
    // The shrunken font becomes the button's own, so the next call starts from it and a shorter
    // title does not bring the old size back.
    QFont font = button.font();
    font.setPointSizeF(mfp_Str_AppropriateFontSize(button.text(), font, room));
    button.setFont(font);
}

void mfp_Str_SetAppropriateFontSizeInTextField(QLabel& field)
{
    QFont font = field.font();
    font.setPointSizeF(mfp_Str_AppropriateFontSize(field.text(), font, field.contentsRect().width()));
    field.setFont(font);
}
