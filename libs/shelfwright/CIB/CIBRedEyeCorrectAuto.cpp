// Red-eye detection: bi-level marks, contour candidates, near-duplicate
// removal and pairing; the candidates' measures and checks are in
// CIBRedEyeFeatures.cpp.

#include "CIBRedEyeCorrectAuto.h"

#include "CIBArray.h"
#include "CIBException.h"
#include "CIBImagesRAW8_0.h"
#include "CIBQuadrangle.h"
#include "CIBRedEyePixels_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace CIBRedEyePixels;

namespace {

// Share of red not matched by green, from 0 to 0.6. The cap limits how far a few vivid pixels can
// raise the window mean: 200 against 50 gives 0.75 and counts as 0.6.
inline double rednessOf(int r, int g)
{
    return (r > 0 && g < r) ? std::min(0.6, double(r - g) / r) : 0.0;
}

// The lower limit on r also lets callers divide by r once this has returned true.
inline bool strongRed(int r, int g, int b)
{
    return r > 50 && g < r && b < r;
}

inline int lumaOf(int r, int g, int b)
{
    // The weights add up to 2 to the power of 20, so the shift brings the result back to 0..255
    // and white stays exactly 255.
    return (313524 * r + 615514 * g + 119538 * b) >> 20;
}

// Edges may equal width or height because right and bottom are exclusive. A rectangle wholly
// outside the picture collapses to an empty one on its border.
CIBRect clampRect(int left, int top, int right, int bottom, int width, int height)
{
    CIBRect r;
    r.left = std::clamp(left, 0, width);
    r.right = std::clamp(right, 0, width);
    r.top = std::clamp(top, 0, height);
    r.bottom = std::clamp(bottom, 0, height);
    return r;
}

} // namespace

// Integer hue, saturation and luma of one pixel. For 200, 100, 50 the spread is 150, so saturation
// is 150 * 255 / 200 = 191, satPercent 74, luma 124 and hue 40 - 20 = 20.
CIBRedEyePixel CIBRedEyeMeasurePixel(int r, int g, int b)
{
    CIBRedEyePixel px {};
    const int hi = std::max({ r, g, b });
    const int lo = std::min({ r, g, b });
    // Equal channels are handled apart, which also keeps black from dividing by zero.
    px.saturation = hi == lo ? 0 : (hi - lo) * 255 / hi;
    px.satPercent = px.saturation * 100 / 255;
    px.luma = lumaOf(r, g, b);
    const int d = hi - lo;
    if (d == 0) {
        px.hue = 0;
    } else {
        int h;
        if (hi == r)
            h = g * 60 / d - b * 60 / d;
        else if (hi == g)
            h = b * 60 / d - r * 60 / d + 120;
        else
            h = r * 60 / d - g * 60 / d + 240;
        // Reds that lean towards blue come out negative: 200, 0, 50 gives 0 - 15 = -15, which
        // becomes 345.
        if (h < 0)
            h += 360;
        px.hue = h % 360;
    }
    return px;
}

void CIBRedEyeCorrectAuto::CIBMakeRedEyeParam(CIBRedEyeParam* param, bool forAutoFix)
{
    if (!param)
        throw CIBException(CIBException::kArgument);
    if (forAutoFix)
        param->IBSubRedEyeGetDefaultParamsforAMX();
    else
        param->IBSubRedEyeGetDefaultParams();
}

// Runs the detection stages in order; each works on the first n entries of list, and n is updated
// along the way. Results are appended to found, so earlier entries stay there, while count covers
// this run alone. The recovery step, however, empties found completely.
void CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(CIBImagesRAW8_0* image, CIBRectList* found, int& count,
    const CIBFaceArray* faces, CIBRedEyeParam* param, bool forAutoFix)
{
    if (!image || !found || !faces || !param)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        CIBRectList list;
        list.Create(kRedEyeMaxCandidates);
        CIBArray<tagFEATUREVALUE, 256> features;
        if (forAutoFix)
            features.Create(kRedEyeMaxCandidates);
        CIBMakeRedEyeParam(param, forAutoFix);
        CIBRedEyeBiLevel biLevel;
        biLevel.Create(image->GetWidth(), image->GetHeight());
        int n = 0;
        RedEyePrv_AdaptBiLevelConv(image, &biLevel);
        RedEyePrv_BorderFollowing(param, &biLevel, &list, n);
        RedEyePrv_FeatureJudgement(image, &biLevel, param, &list, n);
        // Feature values are taken only after the judgement, because they are matched to list by
        // index and the judgement may still change n.
        if (forAutoFix && n > 0) {
            RedEyePrv_SetFeatureValue(image, &biLevel, param, &list, n, features.GetData());
            RedEyePrv_EvaluatePair(&list, n, features.GetData(), param);
        }
        for (int i = 0; i < n; ++i)
            found->InsertAt(found->GetCount(), list[i]);
        count = n;
    }, [&] {
        found->RemoveAll();
        count = 0;
    });
}

// Marks a pixel 255 when its redness stands out from the pixels beside it in the row. The first
// pass compares with the window to the left and sets marks, the second compares with the window to
// the right and clears marks, so a mark has to pass both. The window is 2 percent of the shorter
// side, at least 5 pixels: 16 for 1000 x 800.
void CIBRedEyeCorrectAuto::RedEyePrv_AdaptBiLevelConv(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* biLevel)
{
    if (!image || !biLevel)
        throw CIBException(CIBException::kArgument);
    const int width = image->GetWidth(), height = image->GetHeight();
    if (width < 1 || height < 1)
        return;
    // The window never reaches past the row.
    const int n = std::min(std::clamp(int(0.02 * std::min(width, height)), 5, 10000), width);
    std::vector<double> r(std::size_t(width), 0.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgbAt(image, x, y);
            r[std::size_t(x)] = rednessOf(p[0], p[1]);
        }
        double sum = 0;
        for (int x = 0; x < n; ++x)
            sum += r[std::size_t(x)];
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = markAt(biLevel, x, y);
            *out = 0;
            // Up to x == n the first n pixels serve as the window; after that it slides to cover x
            // - n to x - 1, leaving out the pixel under test.
            if (x > n)
                sum += r[std::size_t(x - 1)] - r[std::size_t(x - 1 - n)];
            // The floor of 0.2 makes a redness above 0.3 necessary even in grey surroundings. As
            // the mean cannot exceed 0.6, the limit never goes beyond 0.7, and the pixel's own
            // ratio is not capped here.
            const double level = std::max(sum / n, 0.2);
            const std::uint8_t* p = rgbAt(image, x, y);
            if (strongRed(p[0], p[1], p[2]) && double(p[0] - p[1]) / p[0] > level + 0.1)
                *out = 255;
        }
        sum = 0;
        for (int x = width - n; x < width; ++x)
            sum += r[std::size_t(x)];
        for (int x = width - 1; x >= 0; --x) {
            const int i = width - 1 - x;
            if (i > n)
                sum += r[std::size_t(x + 1)] - r[std::size_t(x + 1 + n)];
            const double level = std::max(sum / n, 0.2);
            const std::uint8_t* p = rgbAt(image, x, y);
            // Pixels without red were never marked by the first pass, so they can be passed over.
            if (p[0] != 0 && !(strongRed(p[0], p[1], p[2]) && (p[0] - p[1]) > (level + 0.1) * p[0]))
                *markAt(biLevel, x, y) = 0;
        }
    }
}

// Finds marked regions by walking round their outlines, and keeps the boxes whose size, shape and
// filling suit an eye. Visited pixels change from 255 to 128: they still count as marked, but
// cannot start another trace.
void CIBRedEyeCorrectAuto::RedEyePrv_BorderFollowing(
    const CIBRedEyeParam* param, CIBRedEyeBiLevel* biLevel, CIBRectList* list, int& count)
{
    if (!param || !biLevel || !list)
        throw CIBException(CIBException::kArgument);
    count = 0;
    const int width = biLevel->GetWidth(), height = biLevel->GetHeight();
    // The start test reads the left, right and upper neighbours, so the scan needs a spare column
    // on both sides and a spare row above.
    if (height < 2 || width < 3)
        return;
    // Directions run counterclockwise on screen from 0, right, through 2, up, to 7, down and
    // right.
    static constexpr int kDx[8] = { 1, 1, 0, -1, -1, -1, 0, 1 };
    static constexpr int kDy[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };
    const int shortSide = std::min(width, height);
    // A trace longer than every pixel visited eight times cannot be a contour.
    const long long stepCap = 8LL * width * height + 8;
    for (int y = 1; y < height; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            // A start pixel has nothing marked to its left or in the three places above it, which
            // is why the search around it can begin at direction 5, down and left.
            if (*markAt(biLevel, x, y) != 255 || *markAt(biLevel, x - 1, y) != 0 || *markAt(biLevel, x - 1, y - 1) != 0
                || *markAt(biLevel, x, y - 1) != 0 || *markAt(biLevel, x + 1, y - 1) != 0)
                continue;
            *markAt(biLevel, x, y) = 128;
            long long perimeter = 1;
            int minX = x, maxX = x, minY = y, maxY = y;
            long long c[8] = {};
            bool closed = false, complete = false;
            int px = x, py = y, k0 = 5;
            for (;;) {
                bool moved = false;
                for (int t = 0; t < 8; ++t) {
                    const int k = (k0 + t) % 8;
                    const int nx = px + kDx[k], ny = py + kDy[k];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    std::uint8_t* v = markAt(biLevel, nx, ny);
                    if (*v == 0)
                        continue;
                    // Being back at the start is not enough: the next neighbour must have been
                    // visited too. If it is still 255, another branch leaves from the start and
                    // the walk goes on. An isolated pixel finds no neighbour and never completes.
                    if (closed && *v == 128) {
                        complete = true;
                        break;
                    }
                    ++c[k];
                    *v = 128;
                    // A contour that climbs above its starting row is given up, since the start
                    // was then not its top.
                    if (ny < y)
                        break;
                    minX = std::min(minX, nx);
                    maxX = std::max(maxX, nx);
                    minY = std::min(minY, ny);
                    maxY = std::max(maxY, ny);
                    ++perimeter;
                    closed = nx == x && ny == y;
                    px = nx;
                    py = ny;
                    // Resumes one step past the way back, so the pixel just left is tried last.
                    // After a move right (0), the search begins at 5 and ends at 4, left.
                    k0 = (k + 5) % 8;
                    moved = true;
                    break;
                }
                if (!moved || perimeter > stepCap)
                    break;
            }
            if (!complete)
                continue;
            if (minX <= 0 || minY <= 0 || maxX >= width - 1 || maxY >= height - 1 || count >= kRedEyeMaxCandidates)
                continue;
            CIBRect rect { minX, minY, maxX + 1, maxY + 1 };
            const int w = rect.right - rect.left, h = rect.bottom - rect.top;
            const int longer = std::max(w, h), shorter = std::min(w, h);
            bool accept = true;
            for (int i = 0; i < count && accept; ++i) {
                const CIBRect& e = (*list)[i];
                if (e.left == rect.left && e.top == rect.top && e.right == rect.right && e.bottom == rect.bottom)
                    accept = false;
            }
            const double share = double(shorter) / shortSide;
            accept = accept && longer * param->aspectMin <= shorter && longer >= 3 && longer <= 10000
                && param->sizeRatioMin <= share && share <= 0.1;
            if (accept) {
                // For a 10 x 10 box e is about 31.4, the circumference of a circle that fits it. A
                // trace of 28 steps scores 28 / 31.4 = 0.89; taking the smaller quotient penalises
                // outlines that are too short and too long alike.
                const double e = (w + h) * 2 * 0.785398;
                const double p = double(perimeter);
                accept = std::min(p / e, e / p) >= param->circularityMin;
            }
            const long long total = c[0] + c[1] + c[2] + c[3] + c[4] + c[5] + c[6] + c[7];
            if (accept && total > 64) {
                // Each group joins two neighbouring directions with their opposites, and each step
                // falls into two groups. An evenly spread outline gives every group one half,
                // while a long slanted streak pushes one group up. Outlines of 64 steps or fewer
                // skip this test.
                const long long pairs[4] = { c[0] + c[1] + c[4] + c[5], c[1] + c[2] + c[5] + c[6],
                    c[2] + c[3] + c[6] + c[7], c[0] + c[3] + c[4] + c[7] };
                for (long long s : pairs)
                    if (double(s) > param->directionShareMax * double(total))
                        accept = false;
            }
            if (accept) {
                long long marked = 0;
                for (int yy = rect.top; yy < rect.bottom; ++yy)
                    for (int xx = rect.left; xx < rect.right; ++xx)
                        marked += *markAt(biLevel, xx, yy) != 0;
                accept = double(w) * h * param->fillMin <= double(marked);
            }
            // The box is stored even when rejected, but count then stays put and the next box
            // overwrites it. Only the first count entries are valid.
            if (count < list->GetCount())
                list->SetAt(count, rect);
            else
                list->InsertAt(count, rect);
            if (accept)
                ++count;
        }
    }
}

// Builds four sets of eight blocks around the candidate, row by row from top left to bottom right
// without the centre. Each set starts at the candidate's edges and reaches half its size further
// out, so the sets overlap. For 100..120 by 50..60 the first corner block is 90..100 by 45..50 and
// the last box 60..160 by 30..80. Blocks at the picture's border may be empty.
void CIBRedEyeCorrectAuto::RedEyePrv_CalcAroundBlockPos(const CIBRect& in, int width, int height, CIBRedEyeRegions& out)
{
    const int left = in.left, top = in.top, right = in.right, bottom = in.bottom;
    out.candidate = clampRect(left, top, right, bottom, width, height);
    const int hw = (right - left) / 2, hh = (bottom - top) / 2;
    for (int s = 0; s < 4; ++s) {
        const int ex = (s + 1) * hw, ey = (s + 1) * hh;
        CIBRect* b = out.blocks[s];
        b[0] = clampRect(left - ex, top - ey, left, top, width, height);
        b[1] = clampRect(left, top - ey, right, top, width, height);
        b[2] = clampRect(right, top - ey, right + ex, top, width, height);
        b[3] = clampRect(left - ex, top, left, bottom, width, height);
        b[4] = clampRect(right, top, right + ex, bottom, width, height);
        b[5] = clampRect(left - ex, bottom, left, bottom + ey, width, height);
        b[6] = clampRect(left, bottom, right, bottom + ey, width, height);
        b[7] = clampRect(right, bottom, right + ex, bottom + ey, width, height);
        out.boxes[s] = clampRect(left - ex, top - ey, right + ex, bottom + ey, width, height);
    }
}

// Drops a candidate when a larger one lies close by. Two of equal area never remove each other.
void CIBRedEyeCorrectAuto::RedEyePrv_DeleteNearestRedEye(CIBRectList* list, int& count)
{
    if (!list)
        throw CIBException(CIBException::kArgument);
    struct Shape {
        long long side, area, x, y;
    };
    auto shapeOf = [](const CIBRect& r) {
        const long long w = (long long)r.right - r.left + 1, h = (long long)r.bottom - r.top + 1;
        return Shape { std::min(w, h), w * h, ((long long)r.left + r.right + 1) / 2,
            ((long long)r.top + r.bottom + 1) / 2 };
    };
    int i = 0;
    while (i < count) {
        const Shape a = shapeOf((*list)[i]);
        bool remove = false;
        for (int j = 0; j < count && !remove; ++j) {
            if (j == i)
                continue;
            const Shape b = shapeOf((*list)[j]);
            if (b.area < a.area || a.side < 1)
                continue;
            const double d = std::sqrt(double(b.x - a.x) * double(b.x - a.x) + double(b.y - a.y) * double(b.y - a.y));
            const double s = double(a.side);
            if (d > 5 * s)
                continue;
            // The nearer the neighbour, the less larger it must be. With a side of 10, any larger
            // area is enough below distance 30; at 40 it must exceed 1.5 times the area, at 50
            // twice.
            const double f = d < 3 * s ? 1.0 : (d - 3 * s) / (2 * s) + 1;
            if (double(b.area) > double(a.area) * f)
                remove = true;
        }
        if (remove) {
            // The last entry fills the gap and i stays, so that the moved entry is examined too.
            // The order of the list is not kept.
            const CIBRect last = (*list)[count - 1];
            list->SetAt(i, last);
            --count;
        } else {
            ++i;
        }
    }
}

// Keeps only candidates that have a partner of similar area, at a plausible distance and with
// similar features; a lone candidate is dropped. All the tests give the same answer both ways
// round, so the partner of a kept entry is kept as well.
void CIBRedEyeCorrectAuto::RedEyePrv_EvaluatePair(
    CIBRectList* list, int& count, tagFEATUREVALUE* features, const CIBRedEyeParam* param)
{
    if (!list || !features || !param)
        throw CIBException(CIBException::kArgument);
    struct Shape {
        long long side, area, x, y;
    };
    auto shapeOf = [](const CIBRect& r) {
        const long long w = (long long)r.right - r.left + 1, h = (long long)r.bottom - r.top + 1;
        return Shape { std::min(w, h), w * h, ((long long)r.left + r.right) / 2, ((long long)r.top + r.bottom) / 2 };
    };
    int i = 0;
    while (i < count) {
        const Shape a = shapeOf((*list)[i]);
        bool paired = false;
        for (int j = 0; j < count && !paired; ++j) {
            if (j == i)
                continue;
            const Shape b = shapeOf((*list)[j]);
            if (!(param->pairAreaRatioMin * b.area <= a.area && a.area * param->pairAreaRatioMin <= b.area))
                continue;
            // Distance limits are multiples of the smaller shape's short side, which makes them
            // independent of the picture's resolution.
            const double c = double(std::min(a.side, b.side));
            const double dx = double(b.x - a.x), dy = double(b.y - a.y);
            const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
            if (!(param->pairDistMin * c <= d && d <= param->pairDistMax * c))
                continue;
            long long distance = 0;
            for (int k = 0; k < 24; ++k)
                distance += std::abs(int(features[i].values[k]) - int(features[j].values[k]));
            paired = distance < param->pairFeatureDistMax;
        }
        if (paired) {
            ++i;
        } else {
            // Rectangle and features have to move together, because later comparisons look both up
            // by the same index.
            list->SetAt(i, (*list)[count - 1]);
            features[i] = features[count - 1];
            --count;
        }
    }
}
