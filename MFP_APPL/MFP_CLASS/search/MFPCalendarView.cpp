/*
 * Shows one month as a grid of 42 days and turns a click on it into a date. Two dates drive it:
 * the selected day, and the displayed date, of which the grid reads only year and month.
 * dateOfDispMonth maps a cell to its date, and the day numbers and the highlight build on it;
 * cellToPoint maps a cell to pixels, and pointToCell inverts that by trying the cells. The
 * geometry counts y upward from the bottom edge while Qt counts downward, so clicking and painting
 * both convert.
 */
#include "MFPCalendarView.h"

#include "Clock.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Both dates start as today; the displayed one copies the selected one, which works because
// _selectedDate is declared first in the class.
MFPCalendarView::MFPCalendarView(QWidget* parent)
    : QWidget(parent)
    , _selectedDate(Clock::current().now().date())
    , _displayedDate(_selectedDate)
{
    // The cell positions are constants, so the widget must not be resized by a layout.
    setFixedSize(kViewWidth, kViewHeight);
}

void MFPCalendarView::selectDate(const QDate& date, bool updateDisplayedDate)
{
    _selectedDate = date;
    // Without this the month shown stays, and a selected day outside its 42 cells gets no
    // highlight.
    if (updateDisplayedDate)
        _displayedDate = date;
    update();
}

void MFPCalendarView::addingMonthsToDisplayedDate(int months)
{
    // addMonths shortens the day where needed: 31 January plus one month is the last of February,
    // and a step back does not restore the 31.
    _displayedDate = _displayedDate.addMonths(months);
    update();
}

void MFPCalendarView::resetDisplayedDate()
{
    _displayedDate = _selectedDate;
    update();
}

QDate MFPCalendarView::dateOfDispMonth(std::int32_t row, std::int32_t column) const
{
    const QDate first(_displayedDate.year(), _displayedDate.month(), 1);
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0. If the 1st is a
    // Wednesday, weekday is 3: cell (0, 0) is three days before the 1st, (0, 3) the 1st and (5, 6)
    // 35 + 6 - 3 = 38 days after it.
    const int weekday = first.dayOfWeek() % 7;   // Sunday 0
    return first.addDays(qint64(7) * row + column - weekday);
}

int MFPCalendarView::dayOfDispMonth(std::int32_t row, std::int32_t column, int* relativeMonth) const
{
    const QDate date = dateOfDispMonth(row, column);
    if (relativeMonth) {
        // Counting months through makes the comparison hold across a new year: December 2023 is
        // 24288 and January 2024 is 24289.
        const int shown = _displayedDate.year() * 12 + _displayedDate.month();
        const int own = date.year() * 12 + date.month();
        *relativeMonth = own == shown ? 0 : own > shown ? 1 : -1;
    }
    return date.day();
}

// Compares the selected day with the date of each cell; a day not on the grid gives a cell with
// both halves negative, which matches none while painting.
MFPCalendarView::Cell MFPCalendarView::selectedCellOnDispMonth() const
{
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t column = 0; column < 7; ++column) {
            if (dateOfDispMonth(row, column) == _selectedDate)
                return makeCell(row, column);
        }
    }
    return makeCell(-1, -1);
}

QPoint MFPCalendarView::cellToPoint(Cell cell)
{
    // Row 0 has its lower edge at 132 and row 5 at 2. Rows are 26 apart but cells 24 high, which
    // leaves a gap of 2 pixels.
    return {kCellSize * columnOf(cell) + 8, 132 - 26 * rowOf(cell)};
}

MFPCalendarView::Cell MFPCalendarView::pointToCell(const QPointF& point)
{
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t column = 0; column < 7; ++column) {
            const QPoint corner = cellToPoint(makeCell(row, column));
            // Lower bounds count as inside and upper ones as outside, so no point belongs to two
            // cells. The point (40, 110) lies in column 1 (32 to 56) and row 1 (106 to 130); a
            // point in a gap or margin finds no cell.
            if (point.x() >= corner.x() && point.x() < corner.x() + kCellSize && point.y() >= corner.y()
                && point.y() < corner.y() + kCellSize)
                return makeCell(row, column);
        }
    }
    return makeCell(0, -1);
}

QString MFPCalendarView::selectedDateTitle() const
{
    // Built from the displayed month, so it follows the arrows and not the selection.
    return QString::number(_displayedDate.year()) + QLatin1Char(' ')
        + QLocale().standaloneMonthName(_displayedDate.month()) + QLatin1Char(' ');
}

void MFPCalendarView::mousePressEvent(QMouseEvent* event)
{
    // The grid counts from the bottom up.
    const QPointF point(event->position().x(), height() - event->position().y());
    const Cell cell = pointToCell(point);
    if (isValidCell(cell)) {
        int relative = 0;
        const int day = dayOfDispMonth(rowOf(cell), columnOf(cell), &relative);
        // Stepping from the 1st keeps addMonths from shortening the day; the clicked day is put in
        // afterwards.
        const QDate month = QDate(_displayedDate.year(), _displayedDate.month(), 1).addMonths(relative);
        _selectedDate = QDate(month.year(), month.month(), day);
        emit dateSelected(_selectedDate);
    }
    update();
}

QFont MFPCalendarView::weekdayFont() const
{
    QFont bold = font();
    bold.setBold(true);
    const QLocale locale;
    // Tries 11 down to 7 pixels and measures all seven names at each size; if none fits, 7 is
    // kept.
    for (int pixels = 11; pixels > 6; --pixels) {
        bold.setPixelSize(pixels);
        const QFontMetrics metrics(bold);
        int widest = 0;
        for (int day = 1; day <= 7; ++day)
            widest = std::max(widest, metrics.horizontalAdvance(locale.dayName(day, QLocale::ShortFormat)));
        if (widest <= kCellSize)
            break;
    }
    return bold;
}

void MFPCalendarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Turns a bottom-up lower edge and a height into Qt's top edge: the title at 174, 16 high,
    // gets 190 - 174 - 16 = 0.
    const auto flip = [this](double y, double h) { return height() - y - h; };
    // The grid's sizes are pixels, and so are its fonts': at 96 dpi points
    // would make them a third larger than the cells they are set in.
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(12);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, flip(174, 16), width(), 16), Qt::AlignHCenter | Qt::AlignVCenter, selectedDateTitle());
    painter.setFont(weekdayFont());
    const QLocale locale;
    for (int column = 0; column < 7; ++column) {
        // The columns start with Sunday, which is day 7 for QLocale; the others match their column
        // number.
        const int weekday = column == 0 ? 7 : column;
        painter.drawText(QRectF(8 + kCellSize * column, flip(158, 14), kCellSize, 14), Qt::AlignCenter,
            locale.dayName(weekday, QLocale::ShortFormat));
    }
    bold.setPixelSize(11);
    painter.setFont(bold);
    const QColor band = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    // Looked up once, since the search itself goes through the cells.
    const Cell selected = selectedCellOnDispMonth();
    for (std::int32_t row = 0; row < 6; ++row) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, flip(132 - 26 * row, kCellSize), 184, kCellSize), 5, 5);
        painter.fillPath(path, band);
        for (std::int32_t column = 0; column < 7; ++column) {
            const QPoint corner = cellToPoint(makeCell(row, column));
            const QRectF square(corner.x(), flip(corner.y(), kCellSize), kCellSize, kCellSize);
            int relative = 0;
            const int day = dayOfDispMonth(row, column, &relative);
            // Tested before the month, so a selected day of a neighbouring month is highlighted
            // too.
            if (makeCell(row, column) == selected) {
                painter.fillRect(square, QColor::fromRgbF(0.4f, 0.6f, 0.9f));
                painter.setPen(Qt::white);
            } else {
                painter.setPen(relative == 0 ? Qt::black : Qt::lightGray);
            }
            // One digit starts 24 / 2 - 3 = 9 pixels into the cell instead of being centred.
            const QString number = QString::number(day);
            if (number.size() == 2)
                painter.drawText(square, Qt::AlignCenter, number);
            else
                painter.drawText(square.adjusted(kCellSize / 2.0 - 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, number);
        }
    }
}
