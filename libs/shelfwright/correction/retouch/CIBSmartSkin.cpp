/*
 * Evens out skin tone inside faces. For one face, smartSkinExec first fits CFaceColorAverage, a
 * linear model of the skin colour across the face, then has SetFaceMask grow a weight mask over
 * pixels close to that model, and finally pulls the masked pixels towards a mix of their local
 * mean and the model's colour. AutoSmartSkin repeats this for a list of faces, feeding the result
 * of one into the next. The SmartSkin overloads wrap it in the copy-on-failure rule, while
 * AutoSmartSkin and ManualSmartSkin let failures through.
 */
#include "CIBSmartSkin.h"

#include "CIBBoxMean_p.h"
#include "CIBBuffer.h"
#include "CIBMatrixY32.h"
#include "CIBRetouchKernels_p.h"
#include "IBGeometry.h"
#include "IBMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// Divisor of the pull per level 1..10.
constexpr int g_nSSLevelDivs[10] = {900, 800, 700, 650, 600, 550, 500, 460, 420, 380};

int edgeLength(const CIBPoint& a, const CIBPoint& b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return static_cast<int>(IBsqrt(dx * dx + dy * dy));
}

// The face square: columns [x0, x1) and rows [y0, y1) within reach of the
// centre, cut to the picture.
struct FaceSquare {
    // a is the edge from corner 0 to corner 1, b the edge from corner 0 to corner 2. The longer
    // one is the reach to each side: centre 100 and reach 60 in a picture 150 wide give columns 40
    // to 149. A face off the picture can make width() or height() negative, so callers test them.
    int a, b;
    CIBPoint centre;
    int x0, x1, y0, y1;

    FaceSquare(const CIBQuadrangle& face, int width, int height)
    {
        const CIBPoint* p = face.corners;
        a = edgeLength(p[0], p[1]);
        b = edgeLength(p[0], p[2]);
        centre = face.GetCenter();
        const std::int64_t reach = std::max(a, b);
        x0 = static_cast<int>(std::max<std::int64_t>(0, centre.x - reach));
        x1 = static_cast<int>(std::min<std::int64_t>(width, centre.x + reach));
        y0 = static_cast<int>(std::max<std::int64_t>(0, centre.y - reach));
        y1 = static_cast<int>(std::min<std::int64_t>(height, centre.y + reach));
    }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The direction of (dx, dy): +-pi/2 for dx = 0 (-pi/2 also for dy = 0),
// else the arc tangent moved into the right half-turn.
double directionOf(double dx, double dy)
{
    if (dx == 0)
        return dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    double angle = std::atan(dy / dx);
    if (dx < 0 && dy > 0)
        angle += std::numbers::pi;
    else if (dx < 0)
        angle -= std::numbers::pi;
    return angle;
}

struct Sums {
    std::int64_t values[CFaceColorAverage::kQuantities] = {};
    std::int64_t count = 0;
    void add(const int (&v)[CFaceColorAverage::kQuantities])
    {
        for (int q = 0; q < CFaceColorAverage::kQuantities; ++q)
            values[q] += v[q];
        ++count;
    }
    // A half without skin pixels averages 0 instead of dividing by zero.
    std::int64_t mean(int q) const { return count ? values[q] / count : 0; }
};

CIBSkinTerms termsAt(CIBImageRAW8_8* image, int x, int y)
{
    const std::uint16_t* p = image->PictureRow(y) + x * 3;
    return CIBSkinTermsOf(p[0] >> 8, p[1] >> 8, p[2] >> 8);
}

} // namespace

// Whole-number arithmetic on 8-bit channels. For (200, 150, 120) the saturation is 80 * 255 / 200
// = 102 and the hue 112 - 90 = 22, turned to 202; the bounds at 102 are 148 and 229, so the pixel
// counts as skin.
CIBSkinTerms CIBSkinTermsOf(int red, int green, int blue)
{
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    CIBSkinTerms terms{high, 0, 0, false};
    int hue = 0;
    if (high != low) {
        const int d = high - low;
        terms.saturation = d * 255 / high;
        if (high == red)
            hue = (green * 60) / d - (blue * 60) / d;
        else if (high == green)
            hue = (blue * 60) / d - (red * 60) / d + 120;
        else
            hue = (red * 60) / d - (green * 60) / d + 240;
        if (hue < 0)
            hue += 360;
    }
    // The half-turn moves red from the 0/360 seam to 180, so hues of 350 and 10 become 170 and 190
    // and one lower and one upper bound suffice.
    terms.turnedHue = hue < 180 ? hue + 180 : hue - 180;
    // Greys have saturation 0 and turned hue 180, which lies within 81..240, so a grey with a
    // value of 56 or more counts as skin too.
    terms.skin = g_SkinHSTable_Min[terms.saturation] <= terms.turnedHue
        && terms.turnedHue <= g_SkinHSTable_Max[terms.saturation] && high >= 56;
    return terms;
}

CFaceColorAverage::CFaceColorAverage(CIBImageRAW8_8* image, CIBFacePosition* face)
    : models{}
{
    if (!image || !face)
        throw CIBException(CIBException::kArgument);
    const int a = edgeLength(face->corners[0], face->corners[1]);
    const int b = edgeLength(face->corners[0], face->corners[2]);
    // size ends up at least 1 because Predict divides by it. size, half and the centre have to be
    // set before CalcAverage, which reads them.
    size = a < 1 ? std::max(1, b) : std::max(a, b);
    size = std::max(1, size);
    half = std::max(1, size / 2);
    const CIBPoint centre = face->GetCenter();
    centerX = centre.x;
    centerY = centre.y;
    CalcAverage(image);
}

// Each skin pixel in the window around the centre counts once for left or right and once for top
// or bottom. Every quantity then gets two straight lines, one across and one down.
void CFaceColorAverage::CalcAverage(CIBImageRAW8_8* image)
{
    if (!image)
        throw CIBException(CIBException::kArgument);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int y0 = static_cast<int>(std::max<std::int64_t>(0, static_cast<std::int64_t>(centerY) - half));
    const int y1 = static_cast<int>(std::min<std::int64_t>(height, static_cast<std::int64_t>(centerY) + half));
    const int x0 = static_cast<int>(std::max<std::int64_t>(0, static_cast<std::int64_t>(centerX) - half));
    const int x1 = static_cast<int>(std::min<std::int64_t>(width, static_cast<std::int64_t>(centerX) + half));
    Sums left, right, top, bottom;
    for (int y = y0; y < y1; ++y) {
        const std::uint16_t* row = image->PictureRow(y);
        for (int x = x0; x < x1; ++x) {
            const int r = row[x * 3] >> 8;
            const int g = row[x * 3 + 1] >> 8;
            const int b = row[x * 3 + 2] >> 8;
            const CIBSkinTerms terms = CIBSkinTermsOf(r, g, b);
            if (!terms.skin)
                continue;
            const int values[kQuantities] = {terms.turnedHue, terms.saturation, terms.value, r, g, b};
            (x < centerX ? left : right).add(values);
            (y < centerY ? top : bottom).add(values);
        }
    }
    // The line is anchored so that the centre gets about the middle of both means. With size 100,
    // q is 25 and t 87; a left mean of 160 and a right mean of 180 give slope 20 and base 160 - 69
    // = 91, and Predict adds 20 * 10000 / 2500 = 80 at the centre, making 171.
    const std::int64_t q = std::max(1, size / 4);
    const std::int64_t t = (2 * static_cast<std::int64_t>(size) - q) / 2;
    for (int k = 0; k < kQuantities; ++k) {
        const std::int64_t slopeLR = right.mean(k) - left.mean(k);
        const std::int64_t slopeTB = bottom.mean(k) - top.mean(k);
        models[k].slopeLR = static_cast<std::int32_t>(slopeLR);
        models[k].slopeTB = static_cast<std::int32_t>(slopeTB);
        models[k].baseLR = static_cast<std::int32_t>(left.mean(k) - (slopeLR * t) / q);
        models[k].baseTB = static_cast<std::int32_t>(top.mean(k) - (slopeTB * t) / q);
    }
}

// Adds the across and the down estimate, so the result is about twice the quantity; PredictLevel
// and IsNearPixel halve it. It is not clamped and can be negative.
std::int64_t CFaceColorAverage::Predict(Quantity quantity, int x, int y) const
{
    const Model& m = models[quantity];
    const std::int64_t d25 = 25 * static_cast<std::int64_t>(size);
    const std::int64_t X = (static_cast<std::int64_t>(x) - centerX + size) * 100;
    const std::int64_t Y = (static_cast<std::int64_t>(y) - centerY + size) * 100;
    return static_cast<std::int64_t>(m.baseLR) + m.baseTB + (m.slopeLR * X) / d25 + (m.slopeTB * Y) / d25;
}

int CFaceColorAverage::PredictLevel(Quantity quantity, int x, int y) const
{
    const std::int64_t p = Predict(quantity, x, y);
    return p < 2 ? 0 : static_cast<int>(std::min<std::int64_t>(255, p / 2));
}

// The point must lie inside the image. A near pixel is skin by itself and also within 30 of the
// predicted hue, 60 of the saturation and 90 of the value.
bool CFaceColorAverage::IsNearPixel(CIBImageRAW8_8* image, const CIBPoint& point) const
{
    const CIBSkinTerms terms = termsAt(image, point.x, point.y);
    if (!terms.skin)
        return false;
    std::int64_t hue = Predict(kHue, point.x, point.y) / 2;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder to land in 0..359.
    hue = ((hue % 360) + 360) % 360;
    if (std::abs(terms.turnedHue - hue) >= 30)
        return false;
    if (std::abs(terms.saturation - PredictLevel(kSaturation, point.x, point.y)) >= 60)
        return false;
    return std::abs(terms.value - PredictLevel(kValue, point.x, point.y)) < 90;
}

// Floods outwards from seed points over near pixels inside a tilted ellipse, smooths the weights
// with a box mean and merges them into mask. Existing mask bytes are never lowered, so several
// faces can share one mask.
void SetFaceMask(CIBImageRAW8_8* image, const CIBFacePosition* face, const CFaceColorAverage* model,
    CIBImageY8& mask, bool fillOnly)
{
    if (!image || !face || !model)
        throw CIBException(CIBException::kArgument);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    if (mask.GetWidth() != width || mask.GetHeight() != height || !mask.GetImagePtr())
        throw CIBException(CIBException::kArgument);
    const FaceSquare square(*face, width, height);
    // A square one column or one row wide has no smoothing box.
    if (square.width() < 2 || square.height() < 2)
        return;
    // Bytes of local: 0 is not reached, 1 is visited without weight, and 255 is queued or full
    // weight. The merge at the end tells 0 from the rest.
    CIBImageY8 local;
    local.Create(square.width(), square.height());
    local.Clear();
    auto localAt = [&](int x, int y) -> std::uint8_t& { return local.PictureRow(y - square.y0)[x - square.x0]; };

    const CIBPoint* p = face->corners;
    const CIBPoint c = square.centre;
    auto at = [](std::int64_t x, std::int64_t y) {
        return CIBPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    };
    const std::int64_t wx = static_cast<std::int64_t>(p[1].x) - p[0].x;
    const std::int64_t wy = static_cast<std::int64_t>(p[1].y) - p[0].y;
    const std::int64_t hx = static_cast<std::int64_t>(p[2].x) - p[0].x;
    const std::int64_t hy = static_cast<std::int64_t>(p[2].y) - p[0].y;
    CIBBuffer<CIBPoint, 2048> queue;
    // The seeds are the centre, the middles of the four edges and four points at three eighths of
    // the face height. They skip the IsNearPixel test, so the flood can start on several patches
    // that non-skin pixels separate.
    queue.Push(c);
    queue.Push(at(p[0].x + wx / 2, p[0].y + wy / 2));
    queue.Push(at(p[0].x + hx / 2, p[0].y + hy / 2));
    queue.Push(at(p[1].x + (static_cast<std::int64_t>(p[3].x) - p[1].x) / 2,
        p[1].y + (static_cast<std::int64_t>(p[3].y) - p[1].y) / 2));
    queue.Push(at(p[2].x + (static_cast<std::int64_t>(p[3].x) - p[2].x) / 2,
        p[2].y + (static_cast<std::int64_t>(p[3].y) - p[2].y) / 2));
    queue.Push(at(p[0].x + 3 * wx / 8 + 3 * hx / 8, p[0].y + 3 * wy / 8 + 3 * hy / 8));
    queue.Push(at(p[0].x + wx / 4 + 3 * hx / 8, p[0].y + wy / 4 + 3 * hy / 8));
    queue.Push(at(p[1].x - 3 * wx / 8 + 3 * hx / 8, p[1].y - 3 * wy / 8 + 3 * hy / 8));
    queue.Push(at(p[1].x - wx / 4 + 3 * hx / 8, p[1].y - wy / 4 + 3 * hy / 8));

    // theta is the tilt of the face. The half axes are 0.75 a along the width and the whole of b
    // along the height, so the ellipse reaches beyond the quadrangle.
    const double theta = directionOf(static_cast<double>(wx), static_cast<double>(wy));
    const double ra = 0.75 * square.a;
    const double rb = square.b;
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);

    CIBPoint point;
    while (queue.PopFirst(point)) {
        // Seeds may lie off the picture or, for a skewed quadrangle, off the
        // face square; neither has a mask byte.
        if (!square.contains(point.x, point.y))
            continue;
        const double dx = static_cast<double>(point.x) - c.x;
        const double dy = static_cast<double>(point.y) - c.y;
        const double dist = IBsqrt(dx * dx + dy * dy);
        // phi is measured from the face's own width axis, so R, the ellipse's extent in this
        // direction, runs from ra along the width to rb along the height.
        const double phi = directionOf(dx, dy) - theta;
        const double ex = ra * std::cos(phi);
        const double ey = rb * std::sin(phi);
        const double rx = ex * cosTheta - ey * sinTheta;
        const double ry = ex * sinTheta + ey * cosTheta;
        const double R = IBsqrt(rx * rx + ry * ry);
        std::uint8_t& own = localAt(point.x, point.y);
        if (dist > R) {
            own = 1;
            continue;
        }
        // Full weight up to 80 percent of R, then a straight fall to 0: with R 100 and a distance
        // of 90 the weight is 255 - 10 * 12.75, cut to 127. The division is reached just when
        // inner < dist <= R, so R - inner is not 0.
        const double inner = R * 8 / 10;
        int weight = 255;
        if (dist > inner)
            weight = static_cast<int>(255 - (dist - inner) * (255 / (R - inner)));
        if (weight <= 0) {
            own = 1;
            continue;
        }
        const CIBPoint neighbours[4] = {{point.x - 1, point.y}, {point.x, point.y - 1}, {point.x + 1, point.y},
            {point.x, point.y + 1}};
        const bool allowed[4] = {point.x > square.x0, point.y > square.y0, point.x + 1 < square.x1,
            point.y + 1 < square.y1};
        for (int i = 0; i < 4; ++i) {
            if (!allowed[i])
                continue;
            std::uint8_t& byte = localAt(neighbours[i].x, neighbours[i].y);
            // Marking the neighbour as it is queued keeps it from being queued again by another
            // pixel; its real weight replaces the 255 when it is taken out.
            if (byte == 0 && model->IsNearPixel(image, neighbours[i])) {
                queue.Push(neighbours[i]);
                byte = 255;
            }
        }
        // Pixels that came in as neighbours have passed a skin test already; this one matters for
        // the seeds, which may sit on an eye or on hair.
        own = termsAt(image, point.x, point.y).skin ? static_cast<std::uint8_t>(std::min(weight, 255)) : 1;
    }

    CIBMatrixY32 sums;
    local.MakeIntegralImage(&sums);
    // The half width of the smoothing box follows the face: an edge of 160 gives 5, or 6 with
    // fillOnly.
    const int k = std::max(1, square.a / (fillOnly ? 24 : 32));
    const int w = square.width();
    const int h = square.height();
    for (int y = 0; y < h; ++y) {
        const int top = std::max(0, y - k);
        const int bottom = std::min(y + k, h - 1);
        const std::uint32_t* topRow = sums.PictureRow(top);
        const std::uint32_t* bottomRow = sums.PictureRow(bottom);
        const std::uint8_t* localRow = local.PictureRow(y);
        std::uint8_t* out = mask.PictureRow(square.y0 + y) + square.x0;
        for (int x = 0; x < w; ++x) {
            const int left = std::max(0, x - k);
            const int right = std::min(x + k, w - 1);
            // Entries wrap modulo 2^32; the window's own sum is far smaller.
            const std::uint32_t sum = topRow[left] - bottomRow[left] - topRow[right] + bottomRow[right];
            const std::uint32_t mean = sum / static_cast<std::uint32_t>((right - left) * (bottom - top));
            // With fillOnly just the bytes still at 0 are filled. Otherwise the larger value wins,
            // and a pixel the flood did not reach needs a mean above 85, a third of full weight,
            // so small holes close while the mask hardly spreads outwards.
            if (fillOnly) {
                if (out[x] == 0)
                    out[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(mean, 255));
            } else if (mean > out[x] && (localRow[x] != 0 || mean > 85)) {
                out[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(mean, 255));
            }
        }
    }
}

namespace {

// Writes just the pixels with a mask weight; elsewhere the destination keeps what it held, so a
// separate destination should already carry the picture.
void smartSkinExec(CIBImageRAW8_8* source, CIBFacePosition* face, int level, CIBImageRAW8_8* destination)
{
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    CIBImageY8 mask;
    mask.Create(width, height);
    mask.Clear();
    const CFaceColorAverage model(source, face);
    SetFaceMask(source, face, &model, mask, false);

    const FaceSquare square(*face, width, height);
    // Has to come before the vectors are sized, since a negative width would turn into a huge
    // unsigned count.
    if (square.width() < 1 || square.height() < 1)
        return;
    const int divisor = g_nSSLevelDivs[level - 1];
    const int k = std::max(1, square.a / 48);
    CIBRetouch::BoxSums box(*source, k, square.x0, square.x1);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(square.width()) * 3);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(square.width()));
    const CFaceColorAverage::Quantity channels[3] = {CFaceColorAverage::kRed, CFaceColorAverage::kGreen,
        CFaceColorAverage::kBlue};
    for (int y = square.y0; y < square.y1; ++y) {
        const std::uint8_t* maskRow = mask.PictureRow(y);
        bool any = false;
        for (int x = square.x0; x < square.x1 && !any; ++x)
            any = maskRow[x] != 0;
        if (!any)
            continue;
        box.sumsOfRow(y, sums.data(), counts.data());
        const std::uint16_t* in = source->PictureRow(y);
        std::uint16_t* out = destination->PictureRow(y);
        for (int x = square.x0; x < square.x1; ++x) {
            const int m = maskRow[x];
            if (m == 0)
                continue;
            const int i = x - square.x0;
            if (counts[i] == 0)
                throw CIBException(CIBException::kNothingToDo);
            for (int c = 0; c < 3; ++c) {
                // The sum of value / 256 over the window, exactly as in double.
                const double mean = (sums[i * 3 + c] / 256.0) / counts[i];
                const int target = model.PredictLevel(channels[c], x, y);
                // The local mean keeps some texture, the model evens the tone. With mean 180 and
                // target 200 blended is 187; an original of 210 with mask 255 and divisor 900 then
                // moves by -23 * 255 / 900, about -6.5, to 203.5. Even divisor 380 moves a pixel
                // by no more than 255 / 380 of the way.
                const double blended = (mean * 65 + target * 35) / 100;
                const double original = in[x * 3 + c] / 256.0;
                const double moved = (blended - original) * m / divisor + original;
                const double stored = moved * 256;
                out[x * 3 + c] = static_cast<std::uint16_t>(stored < 1 ? 0
                        : stored > 65280                               ? 65280
                                                                       : static_cast<int>(stored));
            }
        }
    }
}

template <class Work>
void recoverSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, Work&& work)
{
    CIBRetouch::recoverByCopy(source, destination, work);
}

} // namespace

// Refuses an empty list with kIncomplete, but passes silently over a face that is not valid or is
// tiny, so a list of such faces changes nothing.
void CIBSmartSkin::AutoSmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFaceArray* faces,
    int level)
{
    if (!source || !destination || !faces)
        throw CIBException(CIBException::kArgument);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    if (width <= 0 || height <= 0 || level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    if (faces->GetCount() == 0)
        throw CIBException(CIBException::kIncomplete);
    for (int i = 0; i < faces->GetCount(); ++i) {
        CIBFacePosition& face = (*faces)[i];
        const auto [minX, maxX] = std::minmax({face.corners[0].x, face.corners[1].x, face.corners[2].x,
            face.corners[3].x});
        const auto [minY, maxY] = std::minmax({face.corners[0].y, face.corners[1].y, face.corners[2].y,
            face.corners[3].y});
        // Both extents must be below 2; a face 1 wide and 10 high is still processed.
        const bool tiny = static_cast<std::int64_t>(maxX) - minX < 2 && static_cast<std::int64_t>(maxY) - minY < 2;
        if (!IBQuadrangle_IsValid(&face, width, height, nullptr) || tiny)
            continue;
        smartSkinExec(source, &face, level, destination);
        // The next face reads source, so it must see the work done so far, or overlapping faces
        // would lose it. As a result, a list of two or more faces changes the source image as
        // well.
        if (faces->GetCount() > 1)
            destination->CopyTo(source);
    }
}

// Wraps the face in a list of one, so the source is not written back.
void CIBSmartSkin::ManualSmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFacePosition* face,
    int level)
{
    if (!source || !destination || !face || source->GetWidth() <= 0 || source->GetHeight() <= 0 || level < 1
        || level > 10)
        throw CIBException(CIBException::kArgument);
    CIBFaceArray faces;
    faces.InsertAt(0, *face);
    AutoSmartSkin(source, destination, &faces, level);
}

// Level 0 passes this check but is refused by AutoSmartSkin with kArgument, inside the recovery.
void CIBSmartSkin::SmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFaceArray* faces,
    int level)
{
    if (!source || !destination || !faces || level < 0 || level > 10)
        throw CIBException(CIBException::kArgument);
    recoverSkin(source, destination, [&] { AutoSmartSkin(source, destination, faces, level); });
}

// An invalid quadrangle is thrown here, outside the recovery, whereas the list version skips it.
void CIBSmartSkin::SmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFacePosition* face,
    int level)
{
    if (!source || !destination || !face || level < 0 || level > 10
        || !IBQuadrangle_IsValid(face, source->GetWidth(), source->GetHeight(), nullptr))
        throw CIBException(CIBException::kArgument);
    recoverSkin(source, destination, [&] { ManualSmartSkin(source, destination, face, level); });
}
