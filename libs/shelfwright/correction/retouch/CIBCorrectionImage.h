#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBPoint.h"

// The dust eraser: a circle of the working image filled from the pixels just
// outside it, the ring's mean dominating at the centre and the pixel's own
// value towards the rim. No state.
class CIBCorrectionImage {
public:
    // Source and destination of one size; only the circle's pixels are
    // written. Kind 3 for a null argument or a circle not wholly inside the
    // picture; a circle of radius 1 touching the right or bottom edge passes
    // the source through.
    static void DustEraser(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, CIBCircle* circle);
};
