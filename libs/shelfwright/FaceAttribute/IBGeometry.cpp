/*
 * Moves, turns, scales and checks quadrangles on integer coordinates and builds a face quadrangle
 * from eyes and mouth. Widened results come back through one clamp, so far-off corners end at the
 * int limits instead of wrapping. The overlap check and the mouth checks rest on the same
 * side-of-line test, which needs the perimeter walked 0, 1, 3, 2. Pointers must not be null,
 * except the face list and the optional output of the corner check.
 */
#include "IBGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

using Wide = std::int64_t;

std::int32_t narrow(Wide value)
{
    return static_cast<std::int32_t>(std::clamp<Wide>(value, INT32_MIN, INT32_MAX));
}

// The offset from the centre is truncated before the centre is added, so opposite corners round
// alike. With y growing downwards, a positive angle turns clockwise on screen.
CIBPoint RotatePoint(const CIBPoint& point, const CIBPoint& center, double radians)
{
    const double a = double(point.x) - center.x;
    const double b = double(point.y) - center.y;
    const Wide x = IBTruncToInt(std::cos(radians) * a - std::sin(radians) * b);
    const Wide y = IBTruncToInt(std::sin(radians) * a + std::cos(radians) * b);
    return {narrow(x + center.x), narrow(y + center.y)};
}

// On an upright rectangle a point on the top or left edge counts as inside, one on the bottom or
// right edge does not.
bool insideQuadrangle(const CIBPoint& p, const CIBQuadrangle& q)
{
    const CIBPoint* c = q.corners;
    return IBQuadrangle_IsPointRightSide(p, c[0], c[1]) && IBQuadrangle_IsPointRightSide(p, c[1], c[3])
        && IBQuadrangle_IsPointRightSide(p, c[3], c[2]) && IBQuadrangle_IsPointRightSide(p, c[2], c[0]);
}

} // namespace

void IBQuadrangle_Multiply(CIBQuadrangle* quadrangle, double factor)
{
    IBQuadrangle_MultiplyXY(quadrangle, factor, factor);
}

void IBQuadrangle_MultiplyXY(CIBQuadrangle* quadrangle, double fx, double fy)
{
    // The qualified call bypasses virtual dispatch: a face passed as a quadrangle has just its
    // corners scaled.
    quadrangle->CIBQuadrangle::Multiply(fx, fy);
}

void IBFacePosition_MultiplyXY(CIBFacePosition* position, double fx, double fy)
{
    position->CIBFacePosition::Multiply(fx, fy);
}

void IBQuadrangle_Move(CIBQuadrangle* quadrangle, int dx, int dy)
{
    for (CIBPoint& corner : quadrangle->corners)
        corner = {narrow(Wide(corner.x) + dx), narrow(Wide(corner.y) + dy)};
}

void IBQuadrangle_Rotate(CIBQuadrangle* quadrangle, double angle)
{
    // The negated comparison makes NaN return here too.
    if (!(angle >= 0.001))
        return;
    // Taken before the loop, since each turned corner would shift the bounding box.
    const CIBPoint center = quadrangle->GetCenter();
    const double radians = angle * std::numbers::pi / 180.0;
    for (CIBPoint& corner : quadrangle->corners)
        corner = RotatePoint(corner, center, radians);
}

void IBQuadrangle_Inflate(CIBQuadrangle* quadrangle, double factor)
{
    // Both ends of a diagonal move outwards by k times its length, which makes it factor times as
    // long; a factor below 1 shrinks it.
    const double k = (factor - 1.0) / 2.0;
    CIBPoint* c = quadrangle->corners;
    const Wide dx03 = IBTruncToInt(double(Wide(c[3].x) - c[0].x) * k);
    const Wide dy03 = IBTruncToInt(double(Wide(c[3].y) - c[0].y) * k);
    const Wide dx21 = IBTruncToInt(double(Wide(c[1].x) - c[2].x) * k);
    const Wide dy21 = IBTruncToInt(double(Wide(c[1].y) - c[2].y) * k);
    c[0] = {narrow(c[0].x - dx03), narrow(c[0].y - dy03)};
    c[3] = {narrow(c[3].x + dx03), narrow(c[3].y + dy03)};
    c[1] = {narrow(c[1].x + dx21), narrow(c[1].y + dy21)};
    c[2] = {narrow(c[2].x - dx21), narrow(c[2].y - dy21)};
}

void IBQuadrangle_SetSquare(CIBQuadrangle* quadrangle, const CIBPoint& from, const CIBPoint& to)
{
    const Wide cx = (Wide(from.x) + to.x) / 2;
    const Wide cy = (Wide(from.y) + to.y) / 2;
    // (f, d) is half the diagonal; turned by 90 degrees it leads from the centre to corners 1 and
    // 2. Halves are dropped, so (0, 0) to (5, 5) puts corner 1 at (4, 0).
    const Wide d = (Wide(to.y) - from.y) / 2;
    const Wide f = (Wide(to.x) - from.x) / 2;
    CIBPoint* c = quadrangle->corners;
    c[0] = from;
    c[3] = to;
    c[1] = {narrow(cx + d), narrow(cy - f)};
    c[2] = {narrow(cx - d), narrow(cy + f)};
}

void IBQuadrangle_SetEyeQuadrangle(CIBQuadrangle* quadrangle, const CIBPoint& eye1, const CIBPoint& eye2)
{
    const Wide d = (Wide(eye2.y) - eye1.y) / 4;
    const Wide a = (Wide(eye2.x) - eye1.x) / 4;
    CIBPoint* c = quadrangle->corners;
    c[0] = {narrow(eye1.x + d), narrow(eye1.y - a)};
    c[1] = {narrow(eye2.x + d), narrow(eye2.y - a)};
    c[2] = {narrow(eye1.x - d), narrow(eye1.y + a)};
    c[3] = {narrow(eye2.x - d), narrow(eye2.y + a)};
}

bool IBQuadrangle_IsPointRightSide(const CIBPoint& p, const CIBPoint& a, const CIBPoint& b)
{
    if (a.x == b.x)
        return (a.y < b.y) == (p.x < b.x);
    if (a.y == b.y)
        return (a.x < b.x) != (p.y < b.y);
    // Products of two coordinate differences need more than 64 bits.
    using Product = __int128;
    // g is the line's y at p.x and k its x at p.y; both must put p on the right. For p (2, 8) and
    // the line (0, 0) to (10, 10), g is 2 and k is 8.
    const Product g = a.y + Product(Wide(p.x) - a.x) * (Wide(b.y) - a.y) / (Wide(b.x) - a.x);
    const Product k = a.x + Product(Wide(p.y) - a.y) * (Wide(b.x) - a.x) / (Wide(b.y) - a.y);
    return ((a.x < b.x) != (p.y < g)) && ((a.y < b.y) == (p.x < k));
}

bool IBQuadrangle_IsValid(const CIBQuadrangle* quadrangle, int w, int h, CIBQuadrangle* out)
{
    const CIBPoint* c = quadrangle->corners;
    for (int i = 0; i < 4; ++i) {
        if (c[i].x < 0 || c[i].x > w || c[i].y < 0 || c[i].y > h)
            return false;
    }
    int order[4];
    // When edge 0-1 is closer to level than edge 0-2, the shape is upright or turned by 180
    // degrees; otherwise, ties included, it is read as a quarter turn.
    if (std::llabs(Wide(c[0].y) - c[1].y) < std::llabs(Wide(c[0].y) - c[2].y)) {
        const bool upright = c[0].y < c[2].y;
        const int rows[2][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}};
        std::copy(rows[upright], rows[upright] + 4, order);
    } else {
        const bool leftFirst = c[0].x < c[2].x;
        const int rows[2][4] = {{2, 0, 3, 1}, {1, 3, 0, 2}};
        std::copy(rows[leftFirst], rows[leftFirst] + 4, order);
    }
    const CIBPoint& A = c[order[0]];
    const CIBPoint& B = c[order[1]];
    const CIBPoint& C = c[order[2]];
    const CIBPoint& D = c[order[3]];
    if (!(A.x < B.x && A.y < C.y && C.x < D.x && B.y < D.y))
        return false;
    if (out) {
        // A to D refer into the input, so the copy lets out be the same object.
        const CIBPoint sorted[4] = {A, B, C, D};
        std::copy(sorted, sorted + 4, out->corners);
    }
    return true;
}

bool IBCircle_IsValid(int w, int h, int cx, int cy, int r)
{
    return r > 0 && r <= std::min(w, h) && cx >= 0 && cx <= w && cy >= 0 && cy <= h && cx >= r && cy >= r
        && Wide(cx) + r <= w && Wide(cy) + r <= h;
}

bool IBFaceArray_IsValidFacePositions(const CIBFaceArray* faces, int w, int h)
{
    if (!faces || faces->GetCount() < 1)
        return false;
    for (int i = 0; i < faces->GetCount(); ++i) {
        if (!IBQuadrangle_IsValid(&faces->ElementAt(i), w, h, nullptr))
            return false;
    }
    return true;
}

bool IBFacePosition_JudgeFacePosOverlap(CIBFacePosition* a, CIBFacePosition* b)
{
    // One centre inside the other face is enough; shapes that merely cross near their corners do
    // not count.
    return insideQuadrangle(b->GetCenter(), *a) || insideQuadrangle(a->GetCenter(), *b);
}

int IBFacePosition_PartsToFacePosition(CIBFacePosition* position)
{
    const CIBPoint e1 = position->imageLeftEye;
    const CIBPoint e2 = position->imageRightEye;
    const CIBPoint m = position->mouth;
    const Wide c = (Wide(e2.x) - e1.x) / 2;
    const Wide d = (Wide(e2.y) - e1.y) / 2;
    const Wide e = (3 * (Wide(e2.y) - e1.y)) / -2;
    const Wide f = (3 * (Wide(e2.x) - e1.x)) / 2;
    // Measured along the tilted eye line, the box reaches half an eye distance past each eye and
    // above them, and one and a half below.
    CIBPoint* q = position->corners;
    q[0] = {narrow(e1.x + d - c), narrow(e1.y - c - d)};
    q[1] = {narrow(e2.x + c + d), narrow(e2.y + d - c)};
    q[2] = {narrow(e1.x + e - c), narrow(e1.y + f - d)};
    q[3] = {narrow(e2.x + c + e), narrow(e2.y + d + f)};

    // The mouth must lie below the eye line and between the sides. The corners are already
    // overwritten when 3 is returned.
    if (!IBQuadrangle_IsPointRightSide(m, e1, e2) || !IBQuadrangle_IsPointRightSide(m, q[2], q[0])
        || !IBQuadrangle_IsPointRightSide(m, q[1], q[3]))
        return 3;
    if (IBQuadrangle_IsPointRightSide(m, q[3], q[2]))
        return 0;

    const Wide run = Wide(q[3].x) - q[2].x;
    const Wide rise = Wide(q[3].y) - q[2].y;
    if (rise == 0) {
        const std::int32_t y = narrow(run >= 1 ? Wide(m.y) + 1 : Wide(m.y) - 1);
        q[2].y = y;
        q[3].y = y;
    } else if (run == 0) {
        const std::int32_t x = narrow(rise >= 1 ? Wide(m.x) + 1 : Wide(m.x) - 1);
        q[2].x = x;
        q[3].x = x;
    } else {
        // t is the mouth's vertical distance from the bottom line, plus 2 to pass it. The edge
        // then moves at right angles to itself: run 40, rise 30 and t 25 shift it by (-12, 16).
        double t = m.y - ((double(m.x) - q[2].x) * double(rise) / double(run) + q[2].y);
        t += t >= 0 ? 2 : -2;
        const double u = double(run) * run + double(rise) * rise;
        const CIBPoint corner2{IBTruncToInt(q[2].x - double(run) * rise * t / u),
                               IBTruncToInt(double(run) * run * t / u + q[2].y)};
        q[2] = corner2;
        q[3] = {narrow(corner2.x + run), narrow(corner2.y + rise)};
    }
    return 0;
}
