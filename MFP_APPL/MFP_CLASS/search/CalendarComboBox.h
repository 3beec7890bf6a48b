#pragma once

// The date field with a pop-up month calendar: it shows one day (kept at
// 00:00:00), in the system's short date form or, switched to the Exif form,
// as "yyyy/MM/dd". The calendar that drops down is Qt's own month view; the
// shared calendar window of the search panel replaces it when that panel
// comes. Main thread only.

#include <QDateEdit>
#include <QDateTime>

class CalendarComboBox : public QDateEdit {
public:
    explicit CalendarComboBox(QWidget* parent = nullptr);

    // The text shown for `date`.
    QString dateString(const QDateTime& date) const;
    void setDate(const QDateTime& date);
    QDateTime currentDate() const;
    void setExifDateFormat(bool exifFormat);
    bool isExifDateFormat() const { return _isExifDateFormat; }

private:
    bool _isExifDateFormat = false;
};
