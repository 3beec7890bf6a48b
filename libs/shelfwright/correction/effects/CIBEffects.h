#pragma once

#include "CIBClassArray.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBPoint.h"

// The creative effects of the engine's adjust-late stage. Each checks its
// arguments before writing anything (kind 3); a recoverable failure later
// leaves the source's pixels in the destination and returns normally.

// Tilt-shift look: a sharp band around a row, the rest blurred more with the
// distance from it, then more contrast.
class CIBMiniature {
public:
    virtual ~CIBMiniature() = default;

    static const double GaussianFillter3x3[3];
    static const double GaussianFillter5x5[5];
    static const double GaussianFillter7x7[7];

    // Overwrites src with the blended picture; dst gets it with the contrast.
    void miniature(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int row, int level, int extra);
    void GaussianFiller(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int radius);
    void GaussianFiller(CIBImageRAW8_8* img, int radius);
    void conflation(CIBImageRAW8_8* a, CIBImageRAW8_8* b, CIBImageRAW8_8* out, int centre, double fraction, int ramp);
    void contrast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level);
    void contrast(CIBImageRAW8_8* img, int level);
    static int getMiniatureWidth(int level);

private:
    std::int32_t sourceWidth = 0;
    std::int32_t sourceHeight = 0;
};

// Shallow depth of field: the mask's background blurred, its isolated
// highlights spread into discs, the subject laid back with a soft edge.
class CIBBackgroundBlur {
public:
    virtual ~CIBBackgroundBlur() = default;

    static const double GaussianFillter3x3[3];
    static const double GaussianFillter5x5[5];
    static const double GaussianFillter7x7[7];

    void backgroundBlur(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBImageY8* mask);
    // The same look for a screen-sized preview, at the picture's own size:
    // the background (read on every second pixel and row) averaged into
    // cells of twice the level, the cells the subject covers filled from
    // their neighbours, grown back smoothly, the highlights' discs as in the
    // full form and the subject laid back with a rim one mask cell soft. Not
    // the full form's bytes; the arguments are checked alike.
    void backgroundBlurQuick(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBImageY8* mask);
    void hightLightSensing(CIBImageRAW8_8* img, CIBClassArray<CIBPoint, 64>* points, CIBImageY8* mask);
    void GaussianFiller(CIBImageY8* src, CIBImageY8* dst, int radius);
    void GaussianFiller(CIBImageY8* img, int radius);
    void ShadeOff(CIBImageY8* src, CIBImageY8* dst, int radius);

private:
    // The discs of the isolated highlights found on the half-size picture
    // `half` spread over the background of the blurred `dst` (twice its size).
    void spreadHighlights(CIBImageRAW8_8* dst, CIBImageRAW8_8* half, const CIBClassArray<CIBPoint, 64>& points,
                          CIBImageY8* mask, int level);
    // The subject's share per mask cell, 0..255, with a soft rim.
    void featheredEdge(CIBImageY8* mask, CIBImageY8* edge);
};

// The picture blended with a strongly blurred copy of itself.
class CIBSoftFocus {
public:
    virtual ~CIBSoftFocus() = default;
    void softFocus(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level);
};

// Soft focus, more contrast, darker corners and paler colours.
class CIBPinhole {
public:
    virtual ~CIBPinhole() = default;
    void pinholeFAST(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBImageRAW8_8* scratch);
    void gradeControl(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int grade);
};

// A radial lens distortion around a centre, defined on a 4000 x 3000 frame.
class CIBFishEye {
public:
    virtual ~CIBFishEye() = default;
    void fishEye(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int level, CIBPoint centre);
    void allaxisDoble(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, double A, double B, double C, double D);

private:
    std::int32_t sourceWidth = 0;
    std::int32_t sourceHeight = 0;
    CIBPoint centre;
    double xScale = 0;
    double yScale = 0;
};
