#pragma once

// The main window's stored position and keeping a window on the screen.
// Frames are in Qt's global coordinates (y grows downwards); the stored form
// is the preference manager's WinPos, measured from the top-left corner of
// the main screen. Pure functions; the core's wrappers supply the screens.

#include "PreferenceManager.h"

#include <QRect>

namespace WindowGeometry {

// The frame in stored form, relative to `screen` (the main screen's frame).
WinPos storedFromFrame(const QRect& frame, const QRect& screen);
QRect frameFromStored(const WinPos& stored, const QRect& screen);
// True when the top-left and the bottom-right corner lie in `visible`.
bool frameInScreen(const QRect& frame, const QRect& visible);
// Moves the frame into `visible`: first off the right edge, then off the left,
// then up off the bottom, then down off the top (the top edge wins). With
// `sizeCheck` a frame larger than `visible` also shrinks to it.
QRect adjustFrameInScreen(QRect frame, const QRect& visible, bool sizeCheck);

} // namespace WindowGeometry
