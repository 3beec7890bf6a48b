#pragma once

// Follows a press inside a rectangle of a view until the release. The view
// hands over its mouse moves and the release; the tracker tells the hook
// every change of "the pointer is inside", starting with "inside" at the
// press, and answers at the release whether the pointer was inside.

#include <QPointF>
#include <QRectF>

#include <functional>

class ButtonTracking {
public:
    using Hook = std::function<void(const QRectF& rect, bool mouseIsIn, int userData)>;

    void trackMouse(const QRectF& rect, int userData, Hook hook);
    void moved(const QPointF& location);
    // The release at `location`: whether it was inside; the tracking ends.
    bool released(const QPointF& location);
    bool isTracking() const { return mTracking; }
    int userData() const { return mUserData; }

private:
    QRectF mRect;
    int mUserData = -1;
    Hook mHook;
    bool mInside = false;
    bool mTracking = false;
};
