#include "CalendarComboBox.h"

#include "Clock.h"

#include <QLocale>

namespace {
const QString kExifFormat = QStringLiteral("yyyy/MM/dd");
} // namespace

CalendarComboBox::CalendarComboBox(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setExifDateFormat(false);
    QDateEdit::setDate(Clock::current().now().date());
}

QString CalendarComboBox::dateString(const QDateTime& date) const
{
    return _isExifDateFormat ? date.toString(kExifFormat) : QLocale().toString(date.date(), QLocale::ShortFormat);
}

void CalendarComboBox::setDate(const QDateTime& date)
{
    if (date.isValid())
        QDateEdit::setDate(date.date());
}

QDateTime CalendarComboBox::currentDate() const
{
    return QDateTime(date(), QTime(0, 0));
}

void CalendarComboBox::setExifDateFormat(bool exifFormat)
{
    _isExifDateFormat = exifFormat;
    setDisplayFormat(exifFormat ? kExifFormat : QLocale().dateFormat(QLocale::ShortFormat));
}
