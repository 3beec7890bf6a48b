/*
 * Turns pointer positions into hook calls, made once at the press and then only when the inside
 * state flips.
 */
#include "ButtonTracking.h"

void ButtonTracking::trackMouse(const QRectF& rect, int userData, Hook hook)
{
    mRect = rect;
    mUserData = userData;
    mHook = std::move(hook);
    mInside = true;
    mTracking = true;
    if (mHook)
        mHook(mRect, true, mUserData);
}

void ButtonTracking::moved(const QPointF& location)
{
    if (!mTracking)
        return;
    const bool inside = mRect.contains(location);
    if (inside == mInside)
        return;
    mInside = inside;
    if (mHook)
        mHook(mRect, inside, mUserData);
}

bool ButtonTracking::released(const QPointF& location)
{
    // Goes through moved() first, so the hook hears a last change and mInside is current.
    moved(location);
    mTracking = false;
    return mInside;
}
