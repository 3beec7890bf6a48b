/*
 * Draws one row of texts, with sizing and painting both working from the same cell size and
 * spacing. Column changes touch just the list of strings, so sizeToCells has to run after columns,
 * cell size or spacing change if the widget is to cover its cells. Painting cuts a label to the
 * cell width at draw time, and the stored text stays whole.
 */
#include "PreviewLabelMatrix.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

QFont labelFont()
{
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1 and so ends at the floor of 6; a 13 point
    // font becomes 11.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
    return font;
}

} // namespace

PreviewLabelMatrix::PreviewLabelMatrix(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PreviewLabelMatrix::addColumn(const QString& label)
{
    _labels.append(label);
}

void PreviewLabelMatrix::removeColumn(int column)
{
    if (column >= 0 && column < _labels.size())
        _labels.removeAt(column);
}

QString PreviewLabelMatrix::labelAtColumn(int column) const
{
    return column >= 0 && column < _labels.size() ? _labels.at(column) : QString();
}

void PreviewLabelMatrix::setLabelAtColumn(int column, const QString& label)
{
    if (column >= 0 && column < _labels.size())
        _labels[column] = label;
}

void PreviewLabelMatrix::sizeToCells()
{
    const qsizetype columns = _labels.size();
    // A row of n columns has n - 1 gaps, so one spacing comes off: with the default sizes 3
    // columns give 3 * 88 - 10 = 254. Without the test an empty row would give -10.
    const qreal width = columns > 0 ? columns * (_cellSize.width() + _spacing) - _spacing : 0;
    resize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(_cellSize.height())));
}

QString PreviewLabelMatrix::attributedLabelString(const QString& text, int width)
{
    return QFontMetrics(labelFont()).elidedText(text, Qt::ElideRight, width);
}

void PreviewLabelMatrix::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(labelFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal pitch = _cellSize.width() + _spacing;
    for (int column = 0; column < _labels.size(); ++column) {
        const QRectF cell(column * pitch, 0, _cellSize.width(), _cellSize.height());
        painter.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter,
                         attributedLabelString(_labels.at(column), int(_cellSize.width())));
    }
}
