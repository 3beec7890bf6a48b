#pragma once

// The classic broken-down date record: seven signed 16-bit fields, 14 bytes,
// as the date lists and the file-import replies carry it. `dayOfWeek` runs
// from 1 (Sunday) to 7 (Saturday). Times are local.

#include <QDateTime>

#include <cstdint>
#include <type_traits>

struct DateTimeRec {
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    std::int16_t dayOfWeek = 0;
};
static_assert(sizeof(DateTimeRec) == 14);
static_assert(std::is_trivially_copyable_v<DateTimeRec>);

// An invalid date gives the all-zero record.
DateTimeRec dateTimeRecFromDateTime(const QDateTime& dateTime);
// The record of a local date and time already known valid.
DateTimeRec dateTimeRecFromFields(QDate date, QTime time);
// An impossible record (month 13, day 0, ...) gives an invalid QDateTime.
QDateTime dateTimeFromDateTimeRec(const DateTimeRec& record);
