#pragma once

// The month grid of the search panel's calendar: six rows of seven days,
// Sunday first, the first row always holding the 1st, days of the months
// before and after filling the rest in grey. A click on a day selects it
// (also a grey one, in its own month) without changing the month shown.
// Main thread only.

#include <QDate>
#include <QWidget>

#include <cstdint>

class MFPCalendarView : public QWidget {
    Q_OBJECT

public:
    // A cell: row in the upper 32 bits, column in the lower; a negative half
    // is no cell.
    using Cell = std::int64_t;
    static constexpr Cell makeCell(std::int32_t row, std::int32_t column)
    {
        return (std::int64_t(row) << 32) | std::uint32_t(column);
    }
    static std::int32_t rowOf(Cell cell) { return std::int32_t(cell >> 32); }
    static std::int32_t columnOf(Cell cell) { return std::int32_t(std::uint32_t(cell)); }
    static bool isValidCell(Cell cell) { return rowOf(cell) >= 0 && columnOf(cell) >= 0; }

    static constexpr int kCellSize = 24;
    static constexpr int kViewWidth = 184;
    static constexpr int kViewHeight = 190;

    explicit MFPCalendarView(QWidget* parent = nullptr);

    void selectDate(const QDate& date, bool updateDisplayedDate);
    QDate selectedDate() const { return _selectedDate; }
    QDate displayedDate() const { return _displayedDate; }
    void addingMonthsToDisplayedDate(int months);
    void resetDisplayedDate();

    QDate dateOfDispMonth(std::int32_t row, std::int32_t column) const;
    // The day of month; `relativeMonth` 0 in the month shown, -1 before, 1 after.
    int dayOfDispMonth(std::int32_t row, std::int32_t column, int* relativeMonth) const;
    Cell selectedCellOnDispMonth() const;
    // Lower-left corner of the cell, in the grid's bottom-up coordinates.
    static QPoint cellToPoint(Cell cell);
    // The cell whose square holds the point (bottom-up), else row 0, column -1.
    static Cell pointToCell(const QPointF& point);
    QString selectedDateTitle() const;
    // The weekday header's font: bold, its design size in pixels (the grid is
    // laid out in pixels), smaller where a short day name would not fit its
    // column.
    QFont weekdayFont() const;

signals:
    // A day was clicked.
    void dateSelected(const QDate& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDate _selectedDate;
    QDate _displayedDate;
};
