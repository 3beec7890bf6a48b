#pragma once

#include "CIBPoint.h"
#include "CIBQuadrangle.h"
#include "CIBRect.h"

#include <cstdint>

// A turn, crop or resize of the picture: the new picture is the rectangle
// area inside the old one (p0 becomes (0, 0), p1 lies along the new x axis),
// scaled by one factor.
struct CIBTransInfo {
    std::int32_t srcWidth = 0;
    std::int32_t srcHeight = 0;
    CIBQuadrangle area;
    double scale = 0;
    std::int32_t dstWidth = 0;
    std::int32_t dstHeight = 0;
};

// Maps positions of the old picture into the new one. The mapping does not
// check its parameters: callers run checkTransParam first. Results outside
// the int range end at its limits.
class CIBTransPosition {
public:
    CIBTransPosition() = default;
    explicit CIBTransPosition(const CIBTransInfo& info) { setTransParam(info); }
    virtual ~CIBTransPosition() = default;

    void setTransParam(const CIBTransInfo& info);
    // Kind 8 unless both sizes and the scale are positive and p1 != p0,
    // p2 != p0, p3 != p2, p3 != p1.
    void checkTransParam() const;

    // Each answers whether the mapped points lie inside the new picture
    // (x below its width and y below its height; no lower bound).
    bool transPosition(CIBPoint& point) const;
    bool transPosition(CIBRect& rect) const;
    bool transPosition(CIBQuadrangle& quadrangle) const;
    bool transPosition(CIBFacePosition& face) const;
    bool transPosition(CIBCircle& circle) const;

private:
    CIBTransInfo info;
};
