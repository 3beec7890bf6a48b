#pragma once

// The date field with a pop-up month calendar: it shows one day (kept at
// 00:00:00), in the system's short date form or, switched to the Exif form,
// as "yyyy/MM/dd". A click drops the calendar below the field; whenever the
// calendar closes, its day becomes the field's. Main thread only.

#include <QDateEdit>
#include <QDateTime>
#include <QPointer>

class MFPCalendarWindow;

class CalendarComboBox : public QDateEdit {
public:
    explicit CalendarComboBox(QWidget* parent = nullptr);

    // The text shown for `date`.
    QString dateString(const QDateTime& date) const;
    void setDate(const QDateTime& date);
    QDateTime currentDate() const;
    void setExifDateFormat(bool exifFormat);
    bool isExifDateFormat() const { return _isExifDateFormat; }
    // The calendar, once it was dropped.
    MFPCalendarWindow* calendarWindow() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The field's text is an inner line edit that takes the clicks on it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the press dropped the calendar.
    bool dropCalendar(const QMouseEvent& press);
    void calendarDidClose(const QDate& date);

    bool _isExifDateFormat = false;
    QPointer<MFPCalendarWindow> mCalendar;
};
