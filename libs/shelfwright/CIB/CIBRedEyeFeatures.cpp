// A red-eye candidate's measures (surround, scales, edges) and the feature
// checks and values drawn from them.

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

// Area in 64 bits, with right and bottom exclusive. An empty or inverted rectangle counts as 0, so
// two negative sides cannot multiply into a positive area.
inline long long pixelsOf(const CIBRect& r)
{
    return (r.right > r.left && r.bottom > r.top) ? (long long)(r.right - r.left) * (r.bottom - r.top) : 0;
}

// Widens a candidate taller than wide to a square; false when it would leave
// the image.
bool squareCandidate(CIBRect& c, int width)
{
    // Half the difference goes on each side, so an odd difference leaves the result one pixel
    // narrower than tall: 5 x 8 grows by 1 a side to 7 x 8. A candidate at least as wide as tall
    // skips the border test below.
    const int w = c.right - c.left;
    const int h = c.bottom - c.top;
    if (w < h) {
        const int grow = (h - w) / 2;
        c.left -= grow;
        c.right += grow;
        // The rectangle has already been changed when this returns false, so callers hand in a
        // copy and drop it.
        if (c.left < 1 || c.right >= width)
            return false;
    }
    return true;
}

// Sobel strength of one colour channel, 0..255. The sum of both gradients is capped at 1020 before
// the division by 4; a clean vertical step from 0 to 100 gives |gx| = 400, gy = 0 and a result of
// 100.
int edgeChannel(const CIBImagesRAW8_0* image, int x, int y, int channel)
{
    // The outermost ring of pixels lacks a full 3 x 3 neighbourhood, so it yields 0 and the reads
    // below stay within the picture.
    if (x < 1 || y < 1 || x >= image->GetWidth() - 1 || y >= image->GetHeight() - 1)
        return 0;
    auto v = [&](int dx, int dy) { return int(rgbAt(image, x + dx, y + dy)[channel]); };
    const int gx = v(-1, -1) + 2 * v(-1, 0) + v(-1, 1) - v(1, -1) - 2 * v(1, 0) - v(1, 1);
    const int gy = v(-1, -1) + 2 * v(0, -1) + v(1, -1) - v(-1, 1) - 2 * v(0, 1) - v(1, 1);
    return std::min(std::abs(gx) + std::abs(gy), 1020) >> 2;
}

// Weights the three channel edges as luma is weighted, then cuts the fraction, so the value fits
// the 8-bit scratch image.
int edgeValue(const CIBImagesRAW8_0* image, int x, int y)
{
    const double e = 0.299 * edgeChannel(image, x, y, 0) + 0.587 * edgeChannel(image, x, y, 1)
        + 0.114 * edgeChannel(image, x, y, 2);
    return std::clamp(int(e), 0, 255);
}

// Everything the checks and the pair features read of one candidate.
struct Measures {
    // A fresh Measures is needed for each candidate: the counters, histograms and extremes below
    // are accumulated from these starting values and never reset by the measuring functions, apart
    // from the per-scale luma and red-level extremes.
    CIBRedEyeRegions regions;
    int cx = 0, cy = 0;
    int w = 0, h = 0;
    // Surround redness (scale 1) and the centre disc.
    double centreRedness = 0;
    // Stays zero, like centreRedness, unless check 19 is on.
    double blockRedness[8] = {};
    // The candidate itself.
    long long pixels = 0;
    long long redHueShareCount = 0;
    // Minima start above any 8-bit or percent value, so the first pixel always replaces them.
    int darkMeanY = 0, meanY = 0, maxY = 0, minY = 65535;
    int redSatMean = 0, redSatMax = 0, redSatMin = 65535;
    int spreadR = 0;
    int satMax = 0, satMin = 65535, satMean = 0;
    int redStep = 0, satStep = 0;
    // Per scale.
    int blockMeanY[4][8] = {};
    int blockMeanS[4][8] = {};
    long long blockPixels[4][8] = {};
    long long scalePixels[4] = {};
    int scaleMeanY[4] = {};
    int scaleMeanS[4] = {};
    int boxMaxY[4] = {}, boxMinY[4] = {};
    int redLevelMax[4] = {}, redLevelMin[4] = {};
    int boxMeanS[4] = {};
    long long boxPixels[4] = {};
    // Counted only while check 15 is on.
    long long lowSatScale1 = 0;
    // Hues of all pixels in the eight blocks at scale 3; its entries add up to scalePixels[3].
    long long hueAll3[360] = {};
    // Hues of pixels in box 3 outside the candidate whose saturation reaches the box mean.
    long long hueSat3[360] = {};
    // Edges per box.
    int edgeMin[4] = {}, edgeMax[4] = {}, edgeMean[4] = {};
    // Mean position of the strong edge pixels in image coordinates; (0, 0) only when the box is
    // empty.
    int centroidX[4] = {}, centroidY[4] = {};
    double edgeRatio3 = 0, edgeInner3 = 0;
};

// Compares like with like: the centre and the eight scale 1 blocks get the same redness measure,
// the mean of (R - G) / R over pixels where red is the largest channel. R = 200, G = 50 gives
// 0.75.
void measureSurround(const CIBImagesRAW8_0* image, Measures& m)
{
    const CIBRect& c = m.regions.candidate;
    auto meanRedness = [&](const CIBRect& r, bool disc) {
        double sum = 0;
        long long n = 0;
        const int radius = (std::max(m.w, m.h) + 1) / 2;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint8_t* p = rgbAt(image, x, y);
                // The distance is |dx| + |dy|, so the region kept is a diamond around the centre.
                // Pixels with green above 199 are left out of the centre's mean, but not out of
                // the blocks'.
                if (disc && (std::abs(x - m.cx) + std::abs(y - m.cy) > radius || p[1] > 199))
                    continue;
                // Red strictly above green also keeps the divisor above zero.
                if (p[0] > p[1] && p[0] > p[2]) {
                    sum += double(p[0] - p[1]) / p[0];
                    ++n;
                }
            }
        // A region without a red-dominant pixel has redness 0.
        return n ? sum / double(n) : 0.0;
    };
    m.centreRedness = meanRedness(c, true);
    for (int b = 0; b < 8; ++b)
        m.blockRedness[b] = meanRedness(m.regions.blocks[1][b], false);
}

void measureCandidate(const CIBImagesRAW8_0* image, Measures& m)
{
    const CIBRect& c = m.regions.candidate;
    long long darkSum = 0, darkN = 0, ySum = 0, redSatSum = 0, redSatN = 0, satSum = 0;
    long long redSum = 0, redN = 0, stepSum = 0;
    for (int y = c.top; y < c.bottom; ++y) {
        // Restarted at -1 on each row, so no step is taken between the end of one row and the
        // start of the next.
        int previousR = -1, previousS = -1;
        for (int x = c.left; x < c.right; ++x) {
            const std::uint8_t* p = rgbAt(image, x, y);
            const CIBRedEyePixel px = CIBRedEyeMeasurePixel(p[0], p[1], p[2]);
            ++m.pixels;
            // Grey has hue 0 and therefore counts toward the red share.
            if (px.hue <= 20 || (px.hue >= 331 && px.hue <= 359))
                ++m.redHueShareCount;
            // Pixels brighter than 200 stay out of darkMeanY, so a highlight inside the pupil does
            // not lift it; meanY includes them.
            if (px.luma <= 200) {
                darkSum += px.luma;
                ++darkN;
            }
            ySum += px.luma;
            m.maxY = std::max(m.maxY, px.luma);
            m.minY = std::min(m.minY, px.luma);
            // This red range begins at hue 330, one below the range counted above.
            if (px.hue <= 20 || px.hue >= 330) {
                redSatSum += px.satPercent;
                ++redSatN;
                m.redSatMax = std::max(m.redSatMax, px.satPercent);
                m.redSatMin = std::min(m.redSatMin, px.satPercent);
            }
            if (p[0] > p[1] && p[0] > p[2]) {
                redSum += p[0];
                ++redN;
            }
            m.satMax = std::max(m.satMax, px.satPercent);
            m.satMin = std::min(m.satMin, px.satPercent);
            satSum += px.satPercent;
            // The red steps are summed for a mean, while for saturation only the largest step is
            // kept.
            if (previousR >= 0) {
                stepSum += std::abs(int(p[0]) - previousR);
                m.satStep = std::max(m.satStep, std::abs(px.satPercent - previousS));
            }
            previousR = p[0];
            previousS = px.satPercent;
        }
    }
    m.darkMeanY = darkN ? int(darkSum / darkN) : 0;
    m.meanY = m.pixels ? int(ySum / m.pixels) : 0;
    m.redSatMean = redSatN ? int(redSatSum / redSatN) : 0;
    m.satMean = m.pixels ? int(satSum / m.pixels) : 0;
    // A one-pixel-wide candidate has no horizontal neighbours: step 0.
    const long long pairs = (long long)(c.right - c.left - 1) * (c.bottom - c.top);
    m.redStep = pairs > 0 ? int(stepSum / pairs) : 0;
    // A second pass is needed because the deviation is taken from the finished mean. It is the
    // standard deviation of R over red-dominant pixels only, and stays 0 when there are none.
    if (redN) {
        const long long meanR = redSum / redN;
        double squares = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                const std::uint8_t* p = rgbAt(image, x, y);
                if (p[0] > p[1] && p[0] > p[2])
                    squares += double(p[0] - meanR) * double(p[0] - meanR);
            }
        m.spreadR = int(std::sqrt(squares / double(redN)));
    }
}

// Must run after measureCandidate, whose satMean enters the box mean. For each scale it first
// totals the eight blocks, then scans the whole box, candidate included.
void measureScales(const CIBImagesRAW8_0* image, const CIBRedEyeParam* param, Measures& m)
{
    const CIBRect& c = m.regions.candidate;
    const long long candidatePixels = pixelsOf(c);
    for (int s = 0; s < 4; ++s) {
        long long ySum = 0, sSum = 0;
        m.redLevelMax[s] = 0;
        // If all blocks of the scale are empty this start value stays, and the level range of
        // check 25 becomes -65535.
        m.redLevelMin[s] = 65535;
        for (int b = 0; b < 8; ++b) {
            const CIBRect& r = m.regions.blocks[s][b];
            long long by = 0, bs = 0, n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const std::uint8_t* p = rgbAt(image, x, y);
                    const CIBRedEyePixel px = CIBRedEyeMeasurePixel(p[0], p[1], p[2]);
                    by += px.luma;
                    bs += px.satPercent;
                    ++n;
                    // Red excess over green alone, floored at 0; blue plays no part.
                    const int level = p[1] < p[0] ? p[0] - p[1] : 0;
                    m.redLevelMax[s] = std::max(m.redLevelMax[s], level);
                    m.redLevelMin[s] = std::min(m.redLevelMin[s], level);
                    if (s == 1 && param->checkOn[15]) {
                        const int maxChannel = std::max({ int(p[0]), int(p[1]), int(p[2]) });
                        // The largest channel becomes a percentage first, 128 giving 50, and a
                        // pixel counts as low in saturation when its saturation is below that
                        // brightness times the factor.
                        if ((maxChannel * 100 / 255) * param->lowSatFactor > px.satPercent)
                            ++m.lowSatScale1;
                    }
                    if (s == 3)
                        ++m.hueAll3[px.hue];
                }
            m.blockPixels[s][b] = n;
            // An empty block gets mean 0, which the block checks then treat like a measured 0.
            m.blockMeanY[s][b] = n ? int(by / n) : 0;
            m.blockMeanS[s][b] = n ? int(bs / n) : 0;
            ySum += by;
            sSum += bs;
            m.scalePixels[s] += n;
        }
        // Divides the raw sums, so larger blocks weigh more; this is not the mean of the eight
        // block means.
        m.scaleMeanY[s] = m.scalePixels[s] ? int(ySum / m.scalePixels[s]) : 0;
        m.scaleMeanS[s] = m.scalePixels[s] ? int(sSum / m.scalePixels[s]) : 0;

        const CIBRect& box = m.regions.boxes[s];
        m.boxPixels[s] = pixelsOf(box);
        // The box mean is put together from the candidate's and the blocks' cut means, weighted by
        // their areas. With 100 pixels at 60 and 800 at 15 in a box of 900, it is 18000 / 900 =
        // 20. It has to be ready before the scan below, which compares pixels with it.
        long long weighted = (long long)m.satMean * candidatePixels;
        for (int b = 0; b < 8; ++b)
            weighted += (long long)m.blockMeanS[s][b] * m.blockPixels[s][b];
        m.boxMeanS[s] = m.boxPixels[s] ? int(weighted / m.boxPixels[s]) : 0;
        m.boxMaxY[s] = 0;
        m.boxMinY[s] = 65535;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::uint8_t* p = rgbAt(image, x, y);
                const CIBRedEyePixel px = CIBRedEyeMeasurePixel(p[0], p[1], p[2]);
                m.boxMaxY[s] = std::max(m.boxMaxY[s], px.luma);
                m.boxMinY[s] = std::min(m.boxMinY[s], px.luma);
                // "Outside" keeps the column at right and the row at bottom inside.
                if (s == 3 && (x < c.left || x > c.right || y < c.top || y > c.bottom)
                    && px.satPercent >= m.boxMeanS[s])
                    ++m.hueSat3[px.hue];
            }
    }
}

// Overwrites the bi-level image inside each box, so the marks found by the detection do not
// survive a call. The scales run in order and box 3 is written last, which the inner and outer
// count after the loop depends on.
void measureEdges(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* scratch, Measures& m)
{
    for (int s = 0; s < 4; ++s) {
        const CIBRect& box = m.regions.boxes[s];
        int lo = 65535, hi = 0;
        long long sum = 0, n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const int e = edgeValue(image, x, y);
                *markAt(scratch, x, y) = std::uint8_t(e);
                lo = std::min(lo, e);
                hi = std::max(hi, e);
                sum += e;
                ++n;
            }
        // Strong means at or above this cut mean, so the threshold follows the box itself. In a
        // perfectly flat box the mean is 0 and every pixel is strong.
        const int mean = n ? int(sum / n) : 0;
        m.edgeMin[s] = n ? lo : 0;
        m.edgeMax[s] = hi;
        m.edgeMean[s] = mean;
        long long sx = 0, sy = 0, strong = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                std::uint8_t* v = markAt(scratch, x, y);
                // From here 0 marks a strong edge and 255 a weak one; the raw edge value is lost.
                if (*v >= mean) {
                    *v = 0;
                    sx += x;
                    sy += y;
                    ++strong;
                } else {
                    *v = 255;
                }
            }
        m.centroidX[s] = strong ? int(sx / strong) : 0;
        m.centroidY[s] = strong ? int(sy / strong) : 0;
    }
    const CIBRect& box = m.regions.boxes[3];
    // The inner zone reaches a quarter of the box's size to each side of the candidate's centre: a
    // box 40 wide gives the columns cx - 10 to cx + 10.
    const int qw = (box.right - box.left) / 4, qh = (box.bottom - box.top) / 4;
    long long inStrong = 0, inN = 0, outStrong = 0, outN = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const bool strong = *markAt(scratch, x, y) == 0;
            if (std::abs(y - m.cy) <= qh && std::abs(x - m.cx) <= qw) {
                ++inN;
                inStrong += strong;
            } else {
                ++outN;
                outStrong += strong;
            }
        }
    // Shares, not counts, are compared because the zones differ in size: 60 of 100 inside against
    // 90 of 300 outside gives 0.6 / 0.3 = 2. With no strong pixel outside the ratio is set to 0
    // rather than divided by zero.
    if (inN && outN) {
        m.edgeInner3 = double(inStrong) / double(inN);
        const double outer = double(outStrong) / double(outN);
        m.edgeRatio3 = outer > 0 ? m.edgeInner3 / outer : 0;
    } else {
        m.edgeInner3 = inN ? double(inStrong) / double(inN) : 0;
        m.edgeRatio3 = 0;
    }
}

// Fills m in a fixed order: the regions first, then size and centre, which the surround and edge
// measures use, and the candidate before the scales. The caller passes a rectangle already through
// squareCandidate and a newly constructed m.
void measure(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* scratch, const CIBRedEyeParam* param,
    const CIBRect& squared, Measures& m)
{
    CIBRedEyeCorrectAuto::RedEyePrv_CalcAroundBlockPos(squared, image->GetWidth(), image->GetHeight(), m.regions);
    const CIBRect& c = m.regions.candidate;
    m.w = c.right - c.left;
    m.h = c.bottom - c.top;
    m.cx = (c.left + c.right) / 2;
    m.cy = (c.top + c.bottom) / 2;
    // Skipped when check 19 is off; RedEyePrv_SetFeatureValue then stores 0 for the redness
    // values.
    if (param->checkOn[19])
        measureSurround(image, m);
    measureCandidate(image, m);
    measureScales(image, param, m);
    measureEdges(image, scratch, m);
}

// Counts the hues farther than margin from 0 on either side of the colour circle: margin 20 sums
// 21..339. A margin of 180 or more leaves nothing and a negative one takes in every hue.
long long hueSum(const long long (&histogram)[360], int margin)
{
    long long sum = 0;
    for (int h = std::max(margin + 1, 0); h <= std::min(359 - margin, 359); ++h)
        sum += histogram[h];
    return sum;
}

// True when the candidate passes every check that is switched on.
bool passes(const CIBRedEyeParam* p, const Measures& m)
{
    // Each check has its own switch, and a check that is off cannot drop a candidate. The function
    // only reads, so the order of the checks affects speed, not the result.
    auto on = [p](int k) { return p->checkOn[k] != 0; };
    if (on(19))
        for (double r : m.blockRedness)
            if (r > m.centreRedness * p->surroundRedFactor)
                return false;
    // The share is tested by multiplying instead of dividing: 100 pixels and a minimum of 0.5 need
    // at least 50 of red hue.
    if (on(0) && (m.pixels == 0 || double(m.pixels) * p->hueShareMin > double(m.redHueShareCount)))
        return false;
    if (on(2) && m.darkMeanY > p->darkMeanYMax)
        return false;
    if (on(3) && m.meanY > p->meanYMax)
        return false;
    if (on(4) && m.meanY < p->meanYMin)
        return false;
    if (on(5) && m.redSatMean < p->redSatMeanMin)
        return false;
    if (on(6) && m.redSatMean > p->redSatMeanMax)
        return false;
    if (on(7) && m.redSatMax < p->redSatPeakMin)
        return false;
    if (on(8) && m.spreadR < p->redSpreadMin)
        return false;
    // Drops a candidate that is black throughout or too even in brightness. With a factor of 0.5,
    // a maximum of 200 and a minimum of 120 fail, since 120 > 100.
    if (on(9) && (m.maxY < 1 || m.minY > m.maxY * p->yContrastMax))
        return false;
    if (on(10) && m.satMax - m.satMin < p->satRangeMin)
        return false;
    // redSatMax is also 0 when the candidate has no pixel of red hue, so that case is dropped here
    // too.
    if (on(11) && (m.redSatMax < 1 || m.redSatMin > m.redSatMax * p->redSatFlatMax))
        return false;
    if (on(12) && m.redStep < p->redStepMin)
        return false;
    if (on(13) && m.satStep < p->satStepMin)
        return false;
    if (on(21))
        for (int v : m.blockMeanY[0])
            if (v > p->blockYMax)
                return false;
    if (on(22) && m.scaleMeanY[3] < p->outerYMin)
        return false;
    // An empty block counts as mean 0 and so fails any positive minimum, though it passes the
    // maximum of check 21.
    if (on(23))
        for (int v : m.blockMeanY[0])
            if (v < p->blockYMin)
                return false;
    if (on(24) && m.boxMaxY[0] - m.boxMinY[0] < p->boxYRangeMin)
        return false;
    if (on(25) && m.redLevelMax[0] - m.redLevelMin[0] < p->blockRedRangeMin)
        return false;
    if (on(37)) {
        const auto [lo, hi] = std::minmax_element(std::begin(m.blockMeanY[1]), std::end(m.blockMeanY[1]));
        if (*hi - *lo > p->blockYRangeMax)
            return false;
    }
    // The factor 2 doubles the stated percentage: with 400 block pixels and a value of 30, up to
    // 240 pixels may lie outside the red hues. From 50 upward the check can drop only an empty
    // surround.
    if (on(28)
        && (m.scalePixels[3] == 0
            || double(hueSum(m.hueAll3, p->hueMarginAll)) > (p->nonRedSharePct / 100.0) * 2 * m.scalePixels[3]))
        return false;
    // The limit is a fixed 30 percent of the whole box, although the histogram leaves the
    // candidate's own pixels out.
    if (on(29) && (m.boxPixels[3] < 1 || double(hueSum(m.hueSat3, p->hueMarginSat)) > 0.3 * m.boxPixels[3]))
        return false;
    if (on(31) && m.scaleMeanS[3] < p->outerSatMin)
        return false;
    if (on(32) && m.scaleMeanS[3] > p->outerSatMax)
        return false;
    // One low-saturation pixel in the scale 1 blocks is enough to pass.
    if (on(15) && m.lowSatScale1 == 0)
        return false;
    if (on(30)) {
        // The per-block measure is kept at zero, so this check never drops.
        int over = 0;
        for (int b = 0; b < 8; ++b)
            if (m.blockPixels[3][b] > 0 && 0 > m.blockPixels[3][b] * p->lowSatBlockFactor)
                ++over;
        if (over > p->lowSatBlocksMax)
            return false;
    }
    if (on(33))
        for (int v : m.blockMeanS[3])
            if (v < p->blockSatMin || v > p->blockSatMax)
                return false;
    if (on(17) && m.edgeMean[0] < p->edgeMeanMin)
        return false;
    if (on(18) && m.edgeMax[1] - m.edgeMin[1] < p->edgeRangeMin)
        return false;
    // The edges must centre on the candidate. (w + h) * 0.25 is half its mean side, so a 12 x 12
    // candidate allows a distance of 6 times the factor.
    if (on(34)) {
        const double dx = m.centroidX[1] - m.cx, dy = m.centroidY[1] - m.cy;
        if (std::sqrt(dx * dx + dy * dy) > (m.w + m.h) * 0.25 * p->edgeCentroidFactor)
            return false;
    }
    if (on(35) && m.edgeRatio3 < p->edgeRatioMin)
        return false;
    if (on(36) && m.edgeInner3 < p->edgeInnerMin)
        return false;
    return true;
}

} // namespace

// Channels 0, 1 and 2 of the packed picture are R, G and B; the three wrappers return
// edgeChannel's value unchanged.
int CIBRedEyeCorrectAuto::RedEyePrv_B10GetOrignalSobelR(const CIBImagesRAW8_0* image, int x, int y)
{
    return edgeChannel(image, x, y, 0);
}

int CIBRedEyeCorrectAuto::RedEyePrv_B10GetOrignalSobelG(const CIBImagesRAW8_0* image, int x, int y)
{
    return edgeChannel(image, x, y, 1);
}

int CIBRedEyeCorrectAuto::RedEyePrv_B10GetOrignalSobelB(const CIBImagesRAW8_0* image, int x, int y)
{
    return edgeChannel(image, x, y, 2);
}

// Filters the list in place and lowers count to the survivors. biLevel is used as scratch and its
// marks are destroyed, so the candidates must have been collected from it beforehand.
void CIBRedEyeCorrectAuto::RedEyePrv_FeatureJudgement(
    const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* biLevel, const CIBRedEyeParam* param, CIBRectList* list, int& count)
{
    if (!image || !biLevel || !param || !list)
        throw CIBException(CIBException::kArgument);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        CIBRect candidate = (*list)[i];
        if (!squareCandidate(candidate, image->GetWidth()))
            continue;
        // The widened rectangle goes back into the list even if the candidate then fails; a later
        // survivor may overwrite the slot.
        list->SetAt(i, candidate);
        Measures m;
        measure(image, biLevel, param, candidate, m);
        if (!passes(param, m))
            continue;
        // kept never runs ahead of i, so no candidate is overwritten before it has been read.
        if (kept != i)
            list->SetAt(kept, candidate);
        ++kept;
    }
    // count has to be lowered first, so that the call below sees only the compacted survivors.
    // Entries beyond it stay in the list as leftovers.
    count = kept;
    RedEyePrv_DeleteNearestRedEye(list, count);
}

// Measures each candidate again and writes its 24 values to features[i], the same index as in the
// list, so features needs room for count entries. Neither the list nor count is changed.
void CIBRedEyeCorrectAuto::RedEyePrv_SetFeatureValue(const CIBImagesRAW8_0* image, CIBRedEyeBiLevel* biLevel,
    const CIBRedEyeParam* param, CIBRectList* list, int& count, tagFEATUREVALUE* features)
{
    // Comes before the null checks, so an empty list returns quietly whatever the other arguments
    // are.
    if (count < 1)
        return;
    if (!image || !biLevel || !param || !list || !features)
        throw CIBException(CIBException::kArgument);
    for (int i = 0; i < count; ++i) {
        CIBRect candidate = (*list)[i];
        // A rectangle already widened by RedEyePrv_FeatureJudgement passes unchanged, being at
        // most one pixel narrower than tall. For one that fails here, features[i] keeps its
        // previous contents.
        if (!squareCandidate(candidate, image->GetWidth()))
            continue;
        Measures m;
        measure(image, biLevel, param, candidate, m);
        // Keeps the low 16 bits, so -100 is stored as 65436 and a reader must turn it back into a
        // signed value.
        auto store = [](int v) { return std::uint16_t(v & 0xFFFF); };
        std::uint16_t* f = features[i].values;
        // Brightness values are brought to percent with the fraction cut: a range of 160 gives 62.
        f[0] = store((m.maxY - m.minY) * 100 / 255);
        f[1] = store(m.meanY * 100 / 255);
        f[2] = store(m.satMean);
        f[3] = store(param->checkOn[19] ? int(m.centreRedness * 100) : 0);
        f[4] = store(m.spreadR * 100 / 128);
        // The deviation of 8-bit values cannot exceed about 128, so this stays within 0..100 like
        // its neighbours.
        for (int b = 0; b < 8; ++b) {
            // The eight block brightnesses fill values 5..12 and the eight block rednesses 13..20,
            // in the same block order.
            f[5 + b] = store(m.blockMeanY[1][b] * 100 / 255);
            f[13 + b] = store(param->checkOn[19] ? int(m.blockRedness[b] * 100) : 0);
        }
        if (param->checkOn[37]) {
            const auto [lo, hi] = std::minmax_element(std::begin(m.blockMeanY[1]), std::end(m.blockMeanY[1]));
            f[21] = store((*hi - *lo) * 100 / 255);
        } else {
            // A measured range is never negative, so -100 marks the value as not taken while check
            // 37 is off.
            f[21] = store(-100);
        }
        // The divisor is twice the block pixels, as in check 28: 120 hits with 400 pixels give
        // 12000 / 800 = 15. The test for twice > 0 guards the division when the surround is empty.
        const long long twice = 2 * m.scalePixels[3];
        f[22] = store(param->checkOn[29] && twice > 0 ? int(hueSum(m.hueSat3, param->hueMarginSat) * 100 / twice) : 0);
        f[23] = store((m.edgeMax[1] - m.edgeMin[1]) * 100 / 255);
    }
}
