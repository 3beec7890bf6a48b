#pragma once

// Cursors made from the application's cursor pictures, hot spot (4, 4):
// 1 cross, 2 cross_leftright, 3 cross_updown, 4 cross_upleft,
// 5 cross_upright, 6 decrease, 7 grove1 (a page that can be dragged),
// 8 grove2 (dragging it), 9 textcon; any other type is the arrow. Keeps the
// type it set last for the application and for a scroll view. Main thread only.

#include <QCursor>
#include <QString>

#include <cstdint>
#include <optional>

class QAbstractScrollArea;

class MFPCursorManager {
public:
    static MFPCursorManager& sharedManager();

    static QString cursorName(std::int32_t type);
    // The cursor of `type`; the arrow for a type without picture.
    static QCursor cursor(std::int32_t type);

    void setCursor(std::int32_t type);
    void setCursor(std::int32_t type, QAbstractScrollArea& view);
    std::int32_t currentCursorType() const { return _currentCursorType; }
    std::int32_t currentCursorTypeInView() const { return _currentCursorTypeInView; }

private:
    std::int32_t _currentCursorType = 0;
    std::int32_t _currentCursorTypeInView = 0;
    bool _overriding = false;
};
