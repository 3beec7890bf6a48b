/*
 * Keeps the corner, eye and mouth points of faces and scales them, sending each scaled coordinate
 * through one saturating double-to-int conversion. A face scales its corners through the
 * quadrangle's own method and then its parts, so both stay in step as long as that first call
 * remains.
 */
#include "CIBQuadrangle.h"

#include <algorithm>
#include <climits>
#include <cmath>

std::int32_t IBTruncToInt(double value)
{
    // NaN compares false with both limits, so without this test it would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

namespace {

void scale(CIBPoint& point, double fx, double fy)
{
    point.x = IBTruncToInt(point.x * fx);
    point.y = IBTruncToInt(point.y * fy);
}

} // namespace

CIBQuadrangle::CIBQuadrangle()
{
    for (CIBPoint& corner : corners)
        corner = {-1, -1};
}

void CIBQuadrangle::Multiply(double fx, double fy)
{
    for (CIBPoint& corner : corners)
        scale(corner, fx, fy);
}

CIBPoint CIBQuadrangle::GetCenter() const
{
    auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    // The 64-bit sum keeps two large coordinates from overflowing; the half is dropped, so 0 and 5
    // give 2.
    return {static_cast<std::int32_t>((static_cast<std::int64_t>(minX) + maxX) / 2),
            static_cast<std::int32_t>((static_cast<std::int64_t>(minY) + maxY) / 2)};
}

CIBFacePosition::CIBFacePosition()
    : imageLeftEye{-1, -1}
    , imageRightEye{-1, -1}
    , mouth{-1, -1}
{
}

void CIBFacePosition::Multiply(double fx, double fy)
{
    CIBQuadrangle::Multiply(fx, fy);
    scale(imageLeftEye, fx, fy);
    scale(imageRightEye, fx, fy);
    scale(mouth, fx, fy);
}

CIBFaceAttribute::CIBFaceAttribute()
{
    for (CIBPoint& corner : corners)
        corner = {0, 0};
}

CIBFacePosition CIBFaceAttribute::getFacePositon() const
{
    CIBFacePosition position;
    static_cast<CIBFacePosition&>(position) = static_cast<const CIBFacePosition&>(*this);
    return position;
}
