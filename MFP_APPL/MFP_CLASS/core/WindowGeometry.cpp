/*
 * Converts a window frame to and from offsets against a screen's corner, and tests or shifts a
 * frame against a visible area. The sums use x plus width, since QRect::right() lies one pixel
 * short of it. Nothing is kept between calls.
 */
#include "WindowGeometry.h"

#include <algorithm>

namespace WindowGeometry {

WinPos storedFromFrame(const QRect& frame, const QRect& screen)
{
    WinPos stored;
    // A frame at (100, 50) of 800 by 600 on a screen at (0, 0) is stored as left 100, top 50,
    // right 900, bottom 650. The fields are cast to 16 bits, so values must stay within -32768 to
    // 32767 to come back unchanged.
    stored.left = static_cast<std::int16_t>(frame.x() - screen.x());
    stored.top = static_cast<std::int16_t>(frame.y() - screen.y());
    stored.right = static_cast<std::int16_t>(stored.left + frame.width());
    stored.bottom = static_cast<std::int16_t>(stored.top + frame.height());
    return stored;
}

QRect frameFromStored(const WinPos& stored, const QRect& screen)
{
    return QRect(screen.x() + stored.left, screen.y() + stored.top, stored.right - stored.left,
                 stored.bottom - stored.top);
}

bool frameInScreen(const QRect& frame, const QRect& visible)
{
    // Edges count as inside: a window that fills the screen is on it.
    const auto inside = [&](int x, int y) {
        return x >= visible.x() && x <= visible.x() + visible.width() && y >= visible.y()
            && y <= visible.y() + visible.height();
    };
    return inside(frame.x(), frame.y()) && inside(frame.x() + frame.width(), frame.y() + frame.height());
}

QRect adjustFrameInScreen(QRect frame, const QRect& visible, bool sizeCheck)
{
    const int vx = visible.x();
    const int vy = visible.y();
    const int vw = visible.width();
    const int vh = visible.height();
    int x = frame.x();
    int y = frame.y();
    int width = frame.width();
    int height = frame.height();
    // In an area 1000 wide from 0, a frame 300 wide at 900 moves to 700. One 1200 wide gets -200
    // here, and the max below brings it back to 0.
    if (x + width > vx + vw)
        x = vx + vw - width;
    x = std::max(x, vx);
    if (y + height > vy + vh)
        y = vy + vh - height;
    y = std::max(y, vy);
    if (sizeCheck) {
        if (vw < width) {
            x = vx;
            width = vw;
        }
        if (vh < height) {
            y = vy;
            height = vh;
        }
    }
    return QRect(x, y, width, height);
}

} // namespace WindowGeometry
