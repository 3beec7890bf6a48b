// Date labels in the user's locale, built from the locale's own formats
// with the parts that are not given taken out.

#include "mfpUtil.h"

#include <QDate>
#include <QLocale>

namespace {

// Strips separators at both ends only, so "M/d/" becomes "M/d" and the inner "/" stays.
QString trimmed(QString format)
{
    const QString edge = QStringLiteral(" /.-");
    while (!format.isEmpty() && edge.contains(format.front()))
        format.remove(0, 1);
    while (!format.isEmpty() && edge.contains(format.back()))
        format.chop(1);
    return format;
}

// Qt writes a full year as "yyyy" ("yy" is two digits only).
QString withFullYear(QString format)
{
    // Without this test a "yyyy" would be doubled to eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// A part that is not a number, or a day the month does not have, gives an invalid date.
QDate parse(const QString& year, const QString& month, const QString& day)
{
    bool okYear = false;
    bool okMonth = false;
    bool okDay = false;
    const QDate date(year.toInt(&okYear), month.toInt(&okMonth), day.toInt(&okDay));
    return okYear && okMonth && okDay ? date : QDate();
}

} // namespace

// Null, not empty, means "not given". An empty part picks a branch but then fails to parse, so the
// result is a null string.
QString mfp_Util_MakeDateString(const QString& year, const QString& month, const QString& day)
{
    const QLocale locale;
    const QString one = QStringLiteral("1");
    QDate date;
    QString format;
    if (!year.isNull() && !month.isNull() && day.isNull()) {
        date = parse(year, month, one);
        format = locale.dateFormat(QLocale::LongFormat);
        // "dddd, MMMM d, yyyy" loses its day letters and commas, then its double space, and ends
        // as "MMMM yyyy".
        format.remove(QLatin1Char('d'));
        format.remove(QLatin1Char(','));
        format.replace(QLatin1String("  "), QLatin1String(" "));
        format = trimmed(withFullYear(format));
    } else if (year.isNull() && !month.isNull() && !day.isNull()) {
        // 2000 is a leap year, so 29 February stays valid.
        date = parse(QStringLiteral("2000"), month, day);
        format = locale.dateFormat(QLocale::ShortFormat);
        format.remove(QLatin1Char('y'));
        format = trimmed(format);
    } else if (!year.isNull() && !month.isNull() && !day.isNull()) {
        date = parse(year, month, day);
        format = withFullYear(locale.dateFormat(QLocale::ShortFormat));
    } else if (!year.isNull() && month.isNull() && day.isNull()) {
        date = parse(year, one, one);
        format = withFullYear(locale.dateFormat(QLocale::ShortFormat));
        format.remove(QLatin1Char('M'));
        format.remove(QLatin1Char('d'));
        format = trimmed(format);
    }
    // Combinations without a branch, such as a month alone, also end here.
    if (!date.isValid())
        return {};
    return locale.toString(date, format);
}
