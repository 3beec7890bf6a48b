#pragma once

// An image holding several equal rows of one icon, one row per button
// state, stacked vertically; row 1 is the top one.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>

class PackedImage {
public:
    PackedImage() = default;

    // Loads the resource image of that name and takes the name.
    void initWithResource(const QString& name);
    void setNumOfRow(std::int32_t rows) { _numOfRow = rows; }
    std::int32_t numOfRow() const { return _numOfRow; }
    const QImage& image() const { return mImage; }
    QString name() const { return mName; }

    // The source band of row `row` within a stack of `stackHeight`.
    QRectF rowRect(std::int32_t row, const QRectF& from) const;
    void compositeRow(QPainter& painter, std::int32_t row, const QPointF& at, QPainter::CompositionMode operation) const;
    void drawRow(QPainter& painter, std::int32_t row, const QRectF& toRect, const QRectF& fromRect,
        QPainter::CompositionMode operation) const;

private:
    QImage mImage;
    QString mName;
    std::int32_t _numOfRow = 1;
};
