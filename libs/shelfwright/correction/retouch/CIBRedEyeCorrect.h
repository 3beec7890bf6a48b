#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBRect.h"

class CIBRedEyeParam;

// Red pupils darkened and desaturated inside an ellipse fitted to an eye
// rectangle, and the golden-eye repaint (a dark pupil with a catch light).
// Both read the source and write only the eye's pixels of the destination;
// the two may be one image. No state; failures are thrown, not recovered.
class CIBRedEyeCorrect {
public:
    // Rectangle with left < right and top < bottom. Kind 3 for an ellipse
    // that comes out too small, kind 16 for an eye without measurable
    // brightness or saturation.
    static void RedEyePrv_CorrectOneRedEye(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, CIBRect* rect,
        const CIBRedEyeParam* param);
    // Kind 3 when the eye's box leaves the picture, kind 16 when the eye has
    // no red.
    static void RedEyePrv_ManualCorrectGoldenEyeFunc(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
        CIBRect* rect);
};

// The manual red-eye entry: one caller rectangle and a level.
class CIBRedEyeCorrectManual {
public:
    // Level 1..3. Kind 3 for a null argument, a bad level or a rectangle that
    // is empty or leaves the picture; a rectangle more than three times as
    // wide as high, or the other way round, is left alone. A recoverable
    // failure passes the source through.
    static void CIB_ManualCorrectRedEyeRect(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, CIBRect* rect,
        int level);
    // Kind 3 for a null parameter block or a picture whose shorter side is 7
    // pixels or less; a rectangle outside the picture or too long is skipped.
    static void CIBSubRedEyeManualCorrect(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, CIBRect* rect,
        const CIBRedEyeParam* param);
};
