#include "mfpStr.h"

#include <QFontMetricsF>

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
