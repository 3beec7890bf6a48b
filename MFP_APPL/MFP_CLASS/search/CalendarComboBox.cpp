#include "CalendarComboBox.h"

#include "Clock.h"
#include "MFPCalendarWindow.h"

#include <QLocale>
#include <QMouseEvent>

namespace {
const QString kExifFormat = QStringLiteral("yyyy/MM/dd");
} // namespace

CalendarComboBox::CalendarComboBox(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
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

void CalendarComboBox::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QDateEdit::mousePressEvent(event);
        return;
    }
    if (!mCalendar) {
        mCalendar = new MFPCalendarWindow(this);
        mCalendar->setTarget([this](const QDate& day) { calendarDidClose(day); });
    }
    mCalendar->openWithDate(date(), mapToGlobal(QPoint(0, height())));
    event->accept();
}

void CalendarComboBox::calendarDidClose(const QDate& day)
{
    if (day.isValid())
        QDateEdit::setDate(day);
}

MFPCalendarWindow* CalendarComboBox::calendarWindow() const
{
    return mCalendar.data();
}
