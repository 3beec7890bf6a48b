/*
 * Converts between QDateTime and the 16-bit date record, with the record's fields taken as local
 * time in both directions.
 */
#include "DateTimeRec.h"

DateTimeRec dateTimeRecFromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return DateTimeRec();
    // A time in UTC or another zone is shifted first, which can change the date as well.
    const QDateTime local = dateTime.toLocalTime();
    return dateTimeRecFromFields(local.date(), local.time());
}

// Sunday, 7 in Qt, becomes 7 % 7 + 1 = 1; Saturday, 6, becomes 7.
DateTimeRec dateTimeRecFromFields(QDate date, QTime time)
{
    DateTimeRec record;
    record.year = static_cast<std::int16_t>(date.year());
    record.month = static_cast<std::int16_t>(date.month());
    record.day = static_cast<std::int16_t>(date.day());
    record.hour = static_cast<std::int16_t>(time.hour());
    record.minute = static_cast<std::int16_t>(time.minute());
    record.second = static_cast<std::int16_t>(time.second());
    // Qt counts Monday as 1 and Sunday as 7.
    record.dayOfWeek = static_cast<std::int16_t>(date.dayOfWeek() % 7 + 1);
    return record;
}

// dayOfWeek is not read, so a wrong weekday does not make the record invalid.
QDateTime dateTimeFromDateTimeRec(const DateTimeRec& record)
{
    const QDate date(record.year, record.month, record.day);
    const QTime time(record.hour, record.minute, record.second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}
