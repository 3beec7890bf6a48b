#pragma once

#include "CIBClassArray.h"
#include "CIBPoint.h"

#include <cstdint>

// A quadrangle of a picture. For an upright rectangle corner 0 is the
// top-left, 1 the top-right, 2 the bottom-left and 3 the bottom-right; the
// perimeter runs 0, 1, 3, 2 with the inside on the right of every edge
// (y grows downwards). A default quadrangle has every corner at (-1, -1).
class CIBQuadrangle {
public:
    CIBQuadrangle();
    virtual ~CIBQuadrangle() = default;
    CIBQuadrangle(const CIBQuadrangle&) = default;
    CIBQuadrangle& operator=(const CIBQuadrangle&) = default;

    // x times fx, y times fy, truncated towards zero.
    virtual void Multiply(double fx, double fy);
    // The centre of the corners' bounding box.
    CIBPoint GetCenter() const;

    CIBPoint corners[4];
};

// A detected face: its quadrangle, the centres of the eye nearer x = 0, the
// other eye and the mouth, and a score on the library's scale. The default
// has every point at (-1, -1) and score 0.
class CIBFacePosition : public CIBQuadrangle {
public:
    CIBFacePosition();
    // Scales the corners, both eyes and the mouth.
    void Multiply(double fx, double fy) override;

    CIBPoint imageLeftEye;
    CIBPoint imageRightEye;
    CIBPoint mouth;
    std::int32_t score = 0;
};

// A face as the detector adapter delivers it. A fresh one has its corners at
// (0, 0), eyes and mouth at (-1, -1), score 0 and every added value -1.
class CIBFaceAttribute : public CIBFacePosition {
public:
    CIBFaceAttribute();
    CIBFacePosition getFacePositon() const;

    std::int32_t channel = -1;          // 1 frontal, 2 or 4 half profile, 8 or 16 profile
    std::int32_t partValues[3] = {-1, -1, -1};
    std::int32_t eyeDistance2 = -1;     // twice the eye distance, rounded
    CIBPoint faceCenter{-1, -1};
    std::int32_t angle = -1;            // in-plane angle in degrees
};

class CIBFaceArray : public CIBClassArray<CIBFacePosition, 256> {};
using CIBFaceAttributeArray = CIBClassArray<CIBFaceAttribute, 256>;

// A double truncated towards zero into an int; values outside the int range
// end at its limits and NaN at 0, so scaling a far-off position is defined.
std::int32_t IBTruncToInt(double value);
