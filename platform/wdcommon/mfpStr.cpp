#include "mfpStr.h"

#include <QFontMetricsF>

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

QString mfp_Str_NSStrEllipsedPath(qreal width, const QString& path, const QFont& font)
{
    return QFontMetricsF(font).elidedText(path, Qt::ElideMiddle, width);
}
