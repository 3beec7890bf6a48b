#pragma once

// The calendar that drops below a date field: the month grid with buttons
// for the month before, the selected month and the month after. It floats
// above the field's window (a modal dialog included) and closes when a day
// is clicked, when the user clicks elsewhere or when the application is
// left; every close hands the selected day to the field. Main thread only.

#include <QDate>
#include <QWidget>

#include <functional>

class MFPCalendarView;

class MFPCalendarWindow : public QWidget {
    Q_OBJECT

public:
    explicit MFPCalendarWindow(QWidget* owner);

    // Who is told the day when the calendar closes; kept while it shows.
    void setTarget(std::function<void(const QDate&)> didClose);
    // Shows the month of `date` with its top-left corner at `screenPoint`;
    // nothing while already shown.
    void openWithDate(const QDate& date, const QPoint& screenPoint);
    void closeWindow();
    QDate selectedCalendarDate() const;
    MFPCalendarView* calendarView() const { return oCalendarView; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    MFPCalendarView* oCalendarView = nullptr;
    std::function<void(const QDate&)> _target;
    bool _closing = false;
};
