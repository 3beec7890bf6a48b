#pragma once

// One tab of a TabButton strip: its title, tool tip, frame in the strip,
// status (0 normal, 1 pointer over, 2 pressed or selected), whether it is
// the open (selected) tab, and two packed icons of four rows (normal,
// pointer over, pressed, inactive window), one for the open and one for the
// closed look. Owned by its strip; main thread only.

#include "PackedImage.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;
class QWidget;

class TabButtonItem {
public:
    TabButtonItem(const QString& title, QWidget* owner);

    QString title() const { return _title; }
    void setTitle(const QString& title) { _title = title; }
    QString tips() const { return _tips; }
    void setTips(const QString& tips) { _tips = tips; }
    std::int32_t status() const { return _status; }
    void setStatus(std::int32_t status) { _status = status; }
    bool isOpen() const { return _isOpen; }
    void setOpen(bool open) { _isOpen = open; }
    QColor frameColor() const { return _frameColor; }
    void setFrameColor(const QColor& color) { _frameColor = color; }
    void setFillColor(const QColor& color) { _fillColor = color; }
    QRectF frame() const { return _frame; }

    // Both icons from the packed image name + "-S" of four rows.
    void setImageByName(const QString& name);
    void setTitle(const QString& title, const QString& imageName, const QString& tips);
    void setFrame(const QRectF& frame);
    bool testHit(const QPointF& point) const { return _frame.contains(point); }
    // The icon row drawn now: 4 inactive, 3 pressed or selected, 2 pointer
    // over, 1 otherwise.
    std::int32_t iconRow(bool inactive) const;
    // Draws the tab in its owner's downward coordinates; the open side of a
    // tab is its bottom edge.
    void draw(QPainter& painter, bool inactive) const;

private:
    QString _title;
    QRectF _frame;
    PackedImage _large;
    PackedImage _small;
    std::int32_t _status = 0;
    QColor _frameColor;
    QColor _fillColor;
    QWidget* _ownerView;
    QString _tips;
    bool _isOpen = false;
};
