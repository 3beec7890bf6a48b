/*
 * Carries coordinates from a source picture into a turned, cropped and resized one. The parameters
 * are copied in first and from then on only read; the point mapping does the arithmetic, and the
 * versions for larger shapes feed it their points one by one. Positions are overwritten in place,
 * so a shape must be mapped only once.
 */
#include "CIBTransPosition.h"

#include "CIBException.h"

void CIBTransPosition::setTransParam(const CIBTransInfo& newInfo)
{
    if (&newInfo == &info)
        return;
    info.srcWidth = newInfo.srcWidth;
    info.srcHeight = newInfo.srcHeight;
    for (int i = 0; i < 4; ++i)
        info.area.corners[i] = newInfo.area.corners[i];
    info.scale = newInfo.scale;
    info.dstWidth = newInfo.dstWidth;
    info.dstHeight = newInfo.dstHeight;
}

void CIBTransPosition::checkTransParam() const
{
    const CIBPoint* p = info.area.corners;
    // Negating the comparison makes the scale test refuse a scale that is not a number as well.
    if (info.dstWidth <= 0 || info.dstHeight <= 0 || info.srcWidth <= 0 || info.srcHeight <= 0
        || !(info.scale > 0) || p[1] == p[0] || p[2] == p[0] || p[3] == p[2] || p[3] == p[1])
        throw CIBException(CIBException::kTransform);
}

bool CIBTransPosition::transPosition(CIBPoint& point) const
{
    const CIBPoint& p0 = info.area.corners[0];
    const CIBPoint& p1 = info.area.corners[1];
    const double a = double(point.x) - double(p0.x);
    const double b = double(point.y) - double(p0.y);
    const double dx = double(static_cast<std::int64_t>(p1.x) - p0.x);
    const double dy = double(static_cast<std::int64_t>(p1.y) - p0.y);
    const double length = info.scale > 0 ? info.dstWidth / info.scale : double(info.dstWidth);
    // Projects the offset from p0 onto the p0-p1 direction and its perpendicular, taking that edge
    // to be dstWidth / scale long. With p0 (10, 20), p1 (110, 20), scale 0.5 and dstWidth 50,
    // point (30, 60) gives 2000 / 100 * 0.5 = 10 and 4000 / 100 * 0.5 = 20.
    const double u = ((a * dx + b * dy) / length) * info.scale;
    const double v = ((b * dx - a * dy) / length) * info.scale;
    point = {IBTruncToInt(u), IBTruncToInt(v)};
    return point.x < info.dstWidth && point.y < info.dstHeight;
}

bool CIBTransPosition::transPosition(CIBRect& rect) const
{
    CIBPoint first{rect.left, rect.top};
    CIBPoint second{rect.right, rect.bottom};
    const bool firstInside = transPosition(first);
    const bool secondInside = transPosition(second);
    rect = {first.x, first.y, second.x, second.y};
    return firstInside && secondInside;
}

bool CIBTransPosition::transPosition(CIBQuadrangle& quadrangle) const
{
    bool inside = true;
    // The call comes before && so that the later corners are still mapped after one falls outside.
    for (CIBPoint& corner : quadrangle.corners)
        inside = transPosition(corner) && inside;
    return inside;
}

bool CIBTransPosition::transPosition(CIBFacePosition& face) const
{
    bool inside = transPosition(static_cast<CIBQuadrangle&>(face));
    inside = transPosition(face.imageLeftEye) && inside;
    inside = transPosition(face.imageRightEye) && inside;
    return transPosition(face.mouth) && inside;
}

bool CIBTransPosition::transPosition(CIBCircle& circle) const
{
    const bool inside = transPosition(circle.center);
    // A turn keeps lengths, so the radius takes only the scale; the answer judges the centre
    // alone.
    circle.radius = IBTruncToInt(circle.radius * info.scale);
    return inside;
}
