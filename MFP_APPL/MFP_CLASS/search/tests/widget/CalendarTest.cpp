// The calendar's month grid: where the 1st falls, days of the next month
// chosen in December, clicks between cells, the weekday header within its
// columns, and the Exif date form; the field drops it on a click anywhere on
// it, its text included.

#include "CalendarComboBox.h"
#include "Clock.h"
#include "MFPCalendarView.h"
#include "MFPCalendarWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct MonthRow {
    const char* name;
    QDate month;
    QDate firstCell;
};

TEST(CalendarGrid, TheFirstRowHoldsTheFirstOfTheMonth)
{
    const MonthRow rows[] = {
        {"startsOnSunday", QDate(2026, 2, 10), QDate(2026, 2, 1)},
        {"startsOnSaturday", QDate(2026, 8, 20), QDate(2026, 7, 26)},
        {"startsOnTuesday", QDate(2026, 12, 5), QDate(2026, 11, 29)},
    };
    MFPCalendarView view;
    for (const MonthRow& row : rows) {
        view.selectDate(row.month, true);
        EXPECT_EQ(view.dateOfDispMonth(0, 0), row.firstCell) << row.name;
        int relative = 9;
        view.dayOfDispMonth(0, 0, &relative);
        EXPECT_EQ(relative, row.firstCell.month() == row.month.month() ? 0 : -1) << row.name;
        EXPECT_EQ(view.dateOfDispMonth(5, 6), row.firstCell.addDays(41)) << row.name << ": six whole rows";
    }
}

TEST(CalendarGrid, AGreyDecemberDayPicksJanuaryOfTheNextYear)
{
    MFPCalendarView view;
    view.selectDate(QDate(2026, 12, 5), true);
    QSignalSpy picked(&view, &MFPCalendarView::dateSelected);
    // Cell (4, 5) is 1 January; its square's centre, the grid counting up.
    const QPoint corner = MFPCalendarView::cellToPoint(MFPCalendarView::makeCell(4, 5));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(corner.x() + 12, view.height() - corner.y() - 12));
    EXPECT_EQ(view.selectedDate(), QDate(2027, 1, 1));
    EXPECT_EQ(view.displayedDate().month(), 12) << "the month shown stays";
    ASSERT_EQ(picked.size(), 1);

    // Between row 0 and row 1: no cell.
    EXPECT_FALSE(MFPCalendarView::isValidCell(MFPCalendarView::pointToCell(QPointF(20, 131))));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, view.height() - 131));
    EXPECT_EQ(view.selectedDate(), QDate(2027, 1, 1));
    EXPECT_EQ(picked.size(), 1);

    EXPECT_EQ(view.selectedCellOnDispMonth(), MFPCalendarView::makeCell(4, 5));
    view.addingMonthsToDisplayedDate(-2);
    EXPECT_FALSE(MFPCalendarView::isValidCell(view.selectedCellOnDispMonth())) << "October does not show it";
}

TEST(CalendarGrid, EveryWeekdayNameFitsItsColumn)
{
    MFPCalendarView view;
    const QFontMetrics metrics(view.weekdayFont());
    for (int day = 1; day <= 7; ++day) {
        const QString name = QLocale().dayName(day, QLocale::ShortFormat);
        EXPECT_LE(metrics.horizontalAdvance(name), MFPCalendarView::kCellSize) << qPrintable(name);
    }
    EXPECT_LE(view.weekdayFont().pixelSize(), 11);
}

TEST(CalendarGrid, ExifFormIsYearMonthDayWithSlashes)
{
    CalendarComboBox box;
    box.setExifDateFormat(true);
    EXPECT_EQ(box.dateString(QDateTime(QDate(2026, 3, 7), QTime(0, 0))), QStringLiteral("2026/03/07"));
}

TEST(CalendarDropDown, EveryCloseWritesTheDayBack)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    QWidget window;
    auto* box = new CalendarComboBox(&window);
    box->setDate(QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    window.show();

    // A click on the field's text drops the calendar as one on its frame does.
    auto* text = box->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    ASSERT_NE(box->calendarWindow(), nullptr) << "a click on the text drops the calendar";
    EXPECT_TRUE(box->calendarWindow()->isVisible());
    box->calendarWindow()->closeWindow();

    // A day clicked: the calendar closes a moment later with it.
    QTest::mouseClick(box, Qt::LeftButton);
    MFPCalendarWindow* calendar = box->calendarWindow();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    MFPCalendarView* view = calendar->calendarView();
    const QPoint corner = MFPCalendarView::cellToPoint(MFPCalendarView::makeCell(2, 3));   // 18 March
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(corner.x() + 12, view->height() - corner.y() - 12));
    EXPECT_TRUE(calendar->isVisible());
    clock.advance(100);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(box->currentDate().date(), QDate(2026, 3, 18));

    // Leaving the application: the day chosen so far goes back too.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(calendar->isVisible());
    view->selectDate(QDate(2026, 4, 2), false);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(box->currentDate().date(), QDate(2026, 4, 2));

    box->setEnabled(false);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(calendar->isVisible()) << "a disabled field drops nothing";
    Clock::setCurrentForTest(nullptr);
}

} // namespace
