/*
 * Makes a date editor open a separate calendar window on a left click. Presses arrive by two
 * routes, the field's own mouse handler and an event filter on its inner line edit, and both end
 * in dropCalendar. The window hands its day back through calendarDidClose, which stores it in the
 * field.
 */
#include "CalendarComboBox.h"

#include "Clock.h"
#include "MFPCalendarWindow.h"

#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

namespace {
const QString kExifFormat = QStringLiteral("yyyy/MM/dd");
} // namespace

CalendarComboBox::CalendarComboBox(QWidget* parent)
    : QDateEdit(parent)
{
    // Qt's own pop-up and the step buttons are turned off, leaving the field's own calendar window
    // as the one that opens.
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setExifDateFormat(false);
    QDateEdit::setDate(Clock::current().now().date());
    lineEdit()->installEventFilter(this);
}

QString CalendarComboBox::dateString(const QDateTime& date) const
{
    // 5 March 2024 gives "2024/03/05" in the Exif form; otherwise the default locale decides.
    return _isExifDateFormat ? date.toString(kExifFormat) : QLocale().toString(date.date(), QLocale::ShortFormat);
}

void CalendarComboBox::setDate(const QDateTime& date)
{
    // An invalid date leaves the day shown as it is.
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
    if (dropCalendar(*event))
        event->accept();
    else
        QDateEdit::mousePressEvent(event);
}

bool CalendarComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // True swallows the press; false lets the line edit handle it, as for a right click or a
    // disabled field.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        return dropCalendar(static_cast<const QMouseEvent&>(*event));
    return QDateEdit::eventFilter(watched, event);
}

bool CalendarComboBox::dropCalendar(const QMouseEvent& press)
{
    if (!isEnabled() || press.button() != Qt::LeftButton)
        return false;
    // Created on the first drop and reused; the guarded pointer turns null if the window is
    // destroyed, so the next press builds another.
    if (!mCalendar) {
        mCalendar = new MFPCalendarWindow(this);
        mCalendar->setTarget([this](const QDate& day) { calendarDidClose(day); });
    }
    mCalendar->openWithDate(date(), mapToGlobal(QPoint(0, height())));
    return true;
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
