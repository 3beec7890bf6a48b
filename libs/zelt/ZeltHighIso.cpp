/*
 * Filters one image line at a time out of a window of 17 rasters. Init_DNR_HighISO must first fill
 * the HISO_WORK with distances and ring functions; Exec_DNR_HighISO then locks the rasters, sets
 * line, column and pattern for each pixel and calls the middle or border routine. Both end in
 * filterPixel, which has the ring functions collect samples and writes three averaged bytes. The
 * HISO_WORK carries all state between these steps, including the sample slots: 0 for the centre, 1
 * to 8 for the near ring, 9 to 16 for the far ring.
 */
#include "ZeltManagerWrapper.h"
#include "ZeltNoise_p.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// High-ISO noise filter: each pixel becomes the mean of a near and a far
// ring of samples (luminance falls back to a median when the mean strays).
// At the image edges the near ring is clipped and the far ring extrapolated
// from the centre through the clipped samples.
namespace {

constexpr int kRasters = 17;
// Equals the largest distance in kLevelDistances, so no ring reaches beyond the window; kRasters
// is twice this plus the line itself.
constexpr int kMargin = 8;

enum Distance { NearYH, NearCH, NearYV, NearCV, FarYH, FarCH, FarYV, FarCV };
enum Plane { PlaneY, PlaneCr, PlaneCb };

// Rows are levels 1 and 2, columns follow Distance. Level 2 has a near luminance distance of 0, so
// all eight near luminance samples there are the centre itself.
constexpr std::uint32_t kLevelDistances[2][8] = {{1, 4, 1, 4, 2, 8, 2, 8}, {0, 1, 0, 1, 1, 4, 1, 4}};

// Each raster holds its three planes one after another, width bytes apiece: with width 100, column
// 10 of PlaneCb is byte 210. Nothing is range-checked, so callers must keep dx and dy inside the
// image.
int sampleAt(const HISO_WORK* work, int plane, int dx, int dy)
{
    const std::uint8_t* raster = work->rasters[kMargin + dy];
    return raster[plane * int(work->width) + int(work->column) + dx];
}

struct Offset {
    int dx, dy;
};

// The near ring in both patterns, and the far ring of pattern A.
constexpr Offset kSquare[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// first selects the ring's slots, 1 for near and 9 for far.
void gatherSquare(HISO_WORK* work, SELECT_WORK* samples, int first, int yh, int yv, int ch, int cv)
{
    for (int i = 0; i < 8; ++i) {
        const Offset o = kSquare[i];
        samples->y[first + i] = std::uint16_t(sampleAt(work, PlaneY, o.dx * yh, o.dy * yv));
        samples->cr[first + i] = std::uint16_t(sampleAt(work, PlaneCr, o.dx * ch, o.dy * cv));
        samples->cb[first + i] = std::uint16_t(sampleAt(work, PlaneCb, o.dx * ch, o.dy * cv));
    }
}

void gatherCentre(HISO_WORK* work, SELECT_WORK* samples)
{
    samples->y[0] = std::uint16_t(sampleAt(work, PlaneY, 0, 0));
    samples->cr[0] = std::uint16_t(sampleAt(work, PlaneCr, 0, 0));
    samples->cb[0] = std::uint16_t(sampleAt(work, PlaneCb, 0, 0));
}

// Clipped distances around the pixel for one ring.
struct Clip {
    int h, v;                    // full distances
    int left, right, up, down;   // clipped to the room on each side
};

Clip clipped(const HISO_WORK* work, std::uint32_t h, std::uint32_t v)
{
    return Clip{int(h), int(v), int(std::min(h, work->roomLeft)), int(std::min(h, work->roomRight)),
                int(std::min(v, work->roomAbove)), int(std::min(v, work->roomBelow))};
}

// Measures how unevenly a corner is clipped: 0 when both distances are equal, as with 8 and 8, and
// 5 for 8 and 3 (7 xor 2). A lone 0 wraps to all ones and gives a huge result, but two zeros also
// give 0, so callers must test for room separately.
std::uint32_t skew(int vertical, int horizontal)
{
    return (std::uint32_t(vertical) - 1) ^ (std::uint32_t(horizontal) - 1);
}

// One far position at the border: where its clipped sample lies and the
// distances along the axis it scales on.
struct FarPosition {
    int dx, dy;
    int full, clip;
};

// Continues the line from the centre through the clipped sample out to the full distance. With
// centre 100, sample 110, full 8 and clip 4 the result is (880 - 400) / 4 = 120. A clip of 0 has
// no slope to follow and would divide by zero.
int extrapolated(int sample, int centre, const FarPosition& p)
{
    if (p.clip == 0)
        return sample;
    return (p.full * sample - centre * (p.full - p.clip)) / p.clip;
}

// Continues the same line to the opposite side of the centre: the numbers above give (1200 - 880)
// / 4 = 80.
int mirrored(int sample, int centre, const FarPosition& p)
{
    if (p.clip == 0)
        return sample;
    return (centre * (p.full + p.clip) - p.full * sample) / p.clip;
}

// Names whose clipped sample feeds a pair: one end supplies both values, or each end supplies its
// own.
enum class Source { Upper, Lower, Own };

struct FarSet {
    FarPosition at[8];
    int sample[3][8]; // per plane, the clipped samples
};

// In both patterns positions i and 7 - i lie opposite each other, which the pair tables in
// farBorder rely on. Only the requested planes of sample are filled; the others stay uninitialised
// and must not be read.
FarSet farPositions(HISO_WORK* work, const Clip& c, bool patternB, bool chroma)
{
    FarSet set;
    if (!patternB) {
        const FarPosition a[8] = {{-c.left, -c.up, c.v, c.up},  {0, -c.up, c.v, c.up},  {c.right, -c.up, c.v, c.up},
                                  {-c.left, 0, c.h, c.left},     {c.right, 0, c.h, c.right},
                                  {-c.left, c.down, c.v, c.down}, {0, c.down, c.v, c.down},
                                  {c.right, c.down, c.v, c.down}};
        std::copy(a, a + 8, set.at);
    } else {
        const FarPosition b[8] = {{-(c.left / 2), -c.up, c.v, c.up},     {c.right / 2, -c.up, c.v, c.up},
                                  {-c.left, -(c.up / 2), c.h, c.left},   {c.right, -(c.up / 2), c.h, c.right},
                                  {-c.left, c.down / 2, c.h, c.left},    {c.right, c.down / 2, c.h, c.right},
                                  {-(c.left / 2), c.down, c.v, c.down},  {c.right / 2, c.down, c.v, c.down}};
        std::copy(b, b + 8, set.at);
    }
    for (int i = 0; i < 8; ++i)
        for (int plane = chroma ? PlaneCr : PlaneY; plane <= (chroma ? PlaneCb : PlaneY); ++plane)
            set.sample[plane][i] = sampleAt(work, plane, set.at[i].dx, set.at[i].dy);
    return set;
}

// Values of a point-symmetric pair (upper, lower) for one plane.
void pairValues(const FarSet& set, int plane, int centre, int upper, int lower, Source source, bool patternB,
                int* values)
{
    const int* x = set.sample[plane];
    // Pattern A luminance is clamped, so 280 becomes 255. Elsewhere a result outside 0 to 254 is
    // dropped for the clipped sample it came from, which keeps a steep slope from producing
    // extreme values.
    const auto limit = [&](int value, int from) {
        if (patternB || plane != PlaneY)
            return value < 0 || value > 254 ? x[from] : value;
        return std::clamp(value, 0, 255);
    };
    switch (source) {
    case Source::Upper:
        values[upper] = limit(extrapolated(x[upper], centre, set.at[upper]), upper);
        values[lower] = limit(mirrored(x[upper], centre, set.at[upper]), upper);
        break;
    case Source::Lower:
        values[lower] = limit(extrapolated(x[lower], centre, set.at[lower]), lower);
        values[upper] = limit(mirrored(x[lower], centre, set.at[lower]), lower);
        break;
    case Source::Own:
        values[upper] = limit(extrapolated(x[upper], centre, set.at[upper]), upper);
        values[lower] = limit(extrapolated(x[lower], centre, set.at[lower]), lower);
        break;
    }
}

struct Pair {
    int upper, lower;
};

// Decides every pair of one ring from the clipping alone.
void decide(const Clip& c, bool patternB, Source* sources)
{
    if (!patternB) {
        // Corner pairs: above-left with below-right, above-right with below-left.
        const int cornerSkew[2][2] = {{int(skew(c.up, c.left)), int(skew(c.down, c.right))},
                                      {int(skew(c.up, c.right)), int(skew(c.down, c.left))}};
        for (int k = 0; k < 2; ++k) {
            const std::uint32_t su = std::uint32_t(cornerSkew[k][0]), sl = std::uint32_t(cornerSkew[k][1]);
            // With no room below, the upper end must supply both values. Otherwise it does so only
            // when it has room and is clipped more evenly than the lower end.
            if (c.down == 0 || (c.up > 0 && su < sl))
                sources[k] = Source::Upper;
            else
                sources[k] = c.up > 0 ? Source::Own : Source::Lower;
        }
        return;
    }
    // Pairs 0-1 belong to the upper-left/lower-right decision, 2-3 to the
    // upper-right/lower-left one; the first pair of each scales vertically.
    const struct {
        int upV, upH, lowV, lowH;
    } sides[2] = {{c.up, c.left, c.down, c.right}, {c.up, c.right, c.down, c.left}};
    for (int k = 0; k < 2; ++k) {
        const auto& s = sides[k];
        const std::uint32_t su = skew(s.upV, s.upH), sl = skew(s.lowV, s.lowH);
        // Both room tests are needed because a corner with no room at all has skew 0, the same as
        // an unclipped one. In the image's top-left corner this makes the lower end supply the
        // first two pairs.
        const bool lowerRoom = s.lowV > 0 && s.lowH > 0, upperRoom = s.upV > 0 && s.upH > 0;
        if (lowerRoom && su >= sl) {
            const Source both = upperRoom && su == sl ? Source::Own : Source::Lower;
            sources[2 * k] = sources[2 * k + 1] = both;
        } else {
            // The two pairs scale along different axes, so each looks only at the room on its own
            // axis.
            sources[2 * k] = s.upV > 0 ? Source::Upper : Source::Lower;
            sources[2 * k + 1] = s.upH > 0 ? Source::Upper : Source::Lower;
        }
    }
}

// Reads the centre from slot 0, so the near ring must have been gathered first. Luminance is
// always extrapolated, chroma only where it is close to the centre.
void farBorder(HISO_WORK* work, SELECT_WORK* samples, bool patternB)
{
    const int centreY = samples->y[0], centreCr = samples->cr[0], centreCb = samples->cb[0];
    // Pattern A: corner pairs; pattern B: (-H/2,-V)/(+H/2,+V), (-H,-V/2)/(+H,+V/2),
    // (+H/2,-V)/(-H/2,+V), (+H,-V/2)/(-H,+V/2).
    const Pair cornersA[2] = {{0, 7}, {2, 5}};
    const Pair pairsB[4] = {{0, 7}, {2, 5}, {1, 6}, {3, 4}};
    const Pair* pairs = patternB ? pairsB : cornersA;
    const int pairCount = patternB ? 4 : 2;

    const Clip luma = clipped(work, work->distance[FarYH], work->distance[FarYV]);
    const FarSet ySet = farPositions(work, luma, patternB, false);
    Source ySources[4];
    decide(luma, patternB, ySources);
    int y[8];
    for (int k = 0; k < pairCount; ++k)
        pairValues(ySet, PlaneY, centreY, pairs[k].upper, pairs[k].lower, ySources[k], patternB, y);
    if (!patternB) {
        // Straight above, below, left and right: extrapolated on their own
        // side, or mirrored from the other side where there is no room.
        const Pair straight[2] = {{1, 6}, {3, 4}};
        for (const Pair& p : straight) {
            // pairValues writes both ends, so a scratch array keeps this step from overwriting the
            // end that is decided separately.
            int v[8];
            if (ySet.at[p.upper].clip > 0)
                pairValues(ySet, PlaneY, centreY, p.upper, p.lower, Source::Upper, false, v), y[p.upper] = v[p.upper];
            else
                pairValues(ySet, PlaneY, centreY, p.upper, p.lower, Source::Lower, false, v), y[p.upper] = v[p.upper];
            if (ySet.at[p.lower].clip > 0)
                pairValues(ySet, PlaneY, centreY, p.upper, p.lower, Source::Lower, false, v), y[p.lower] = v[p.lower];
            else
                pairValues(ySet, PlaneY, centreY, p.upper, p.lower, Source::Upper, false, v), y[p.lower] = v[p.lower];
        }
    }

    const Clip chroma = clipped(work, work->distance[FarCH], work->distance[FarCV]);
    const FarSet cSet = farPositions(work, chroma, patternB, true);
    Source cSources[4];
    decide(chroma, patternB, cSources);
    int cr[8], cb[8];
    // Starting from the clipped samples gives a value to every position the loop below leaves
    // alone: rejected pairs and, in pattern A, the four straight positions.
    for (int i = 0; i < 8; ++i) {
        cr[i] = cSet.sample[PlaneCr][i];
        cb[i] = cSet.sample[PlaneCb][i];
    }
    // Both chroma planes must lie within 2 of the centre, since extending a larger difference
    // would magnify it into a colour error.
    const auto near = [&](int i) {
        return std::abs(cSet.sample[PlaneCr][i] - centreCr) <= 2 && std::abs(cSet.sample[PlaneCb][i] - centreCb) <= 2;
    };
    for (int k = 0; k < pairCount; ++k) {
        const Pair p = pairs[k];
        const Source s = cSources[k];
        const bool usable = s == Source::Upper ? near(p.upper) : s == Source::Lower ? near(p.lower)
                                                                                    : near(p.upper) && near(p.lower);
        if (!usable)
            continue; // both keep their clipped samples
        pairValues(cSet, PlaneCr, centreCr, p.upper, p.lower, s, patternB, cr);
        pairValues(cSet, PlaneCb, centreCb, p.upper, p.lower, s, patternB, cb);
    }
    for (int i = 0; i < 8; ++i) {
        samples->y[9 + i] = std::uint16_t(y[i]);
        samples->cr[9 + i] = std::uint16_t(cr[i]);
        samples->cb[9 + i] = std::uint16_t(cb[i]);
    }
}

// Must list positions in the same order as pattern B in farPositions. Halving truncates toward
// zero, so the level 2 luminance distance of 1 becomes 0 and each straight neighbour is read
// twice.
void gatherFarB(HISO_WORK* work, SELECT_WORK* samples)
{
    const int yh = int(work->distance[FarYH]), yv = int(work->distance[FarYV]);
    const int ch = int(work->distance[FarCH]), cv = int(work->distance[FarCV]);
    const Offset luma[8] = {{-yh / 2, -yv}, {yh / 2, -yv}, {-yh, -yv / 2}, {yh, -yv / 2},
                            {-yh, yv / 2},  {yh, yv / 2},  {-yh / 2, yv}, {yh / 2, yv}};
    const Offset chroma[8] = {{-ch / 2, -cv}, {ch / 2, -cv}, {-ch, -cv / 2}, {ch, -cv / 2},
                              {-ch, cv / 2},  {ch, cv / 2},  {-ch / 2, cv}, {ch / 2, cv}};
    for (int i = 0; i < 8; ++i) {
        samples->y[9 + i] = std::uint16_t(sampleAt(work, PlaneY, luma[i].dx, luma[i].dy));
        samples->cr[9 + i] = std::uint16_t(sampleAt(work, PlaneCr, chroma[i].dx, chroma[i].dy));
        samples->cb[9 + i] = std::uint16_t(sampleAt(work, PlaneCb, chroma[i].dx, chroma[i].dy));
    }
}

void filterPixel(HISO_WORK* work, std::uint8_t* output, bool border)
{
    // A fixed-size copy, made inline instead of a library call per pixel.
    static_assert(sizeof work->distance == sizeof work->levelDistance);
    // Has to run for every pixel because the chroma fallback below changes distance, and the
    // change would otherwise carry over to the next pixel.
    std::memcpy(work->distance, work->levelDistance, sizeof work->distance);
    const int pattern = work->pattern & 1;
    SELECT_WORK* samples = &work->samples;
    HisoGather nearRing = border ? work->nearRingBorder[pattern] : work->nearRing[pattern];
    nearRing(work, samples);
    if (work->distance[NearCH] != work->fallback[0]) {
        int sumCr = 0, sumCb = 0;
        for (int i = 1; i <= 8; ++i) {
            sumCr += samples->cr[i];
            sumCb += samples->cb[i];
        }
        // A near ring whose average is more than 15 from the centre probably crosses a colour
        // edge. A sum of 960 averages 120, so a centre of 100 triggers a second, tighter gather
        // over the same slots. The far distances are not changed.
        if (std::abs((sumCr >> 3) - samples->cr[0]) > 15 || std::abs((sumCb >> 3) - samples->cb[0]) > 15) {
            work->distance[NearCH] = work->fallback[1];
            work->distance[NearCV] = work->fallback[3];
            nearRing(work, samples);
        }
    }
    (border ? work->farRingBorder[pattern] : work->farRing[pattern])(work, samples);
    // Output order is Y, Cr, Cb, and any further bytes of the pixel are left untouched.
    output[0] = std::uint8_t(GetAverageMedian(samples->y));
    output[1] = std::uint8_t(GetAverageFirst16(samples->cr));
    output[2] = std::uint8_t(GetAverageFirst16(samples->cb));
}

} // namespace

extern "C" {

// Clears the whole structure, so anything stored in it earlier is lost. Levels other than 1 and 2
// are refused before that happens.
std::uint16_t Init_DNR_HighISO(HISO_WORK* work, std::uint32_t width, std::uint32_t height, std::uint16_t level,
                               std::uint32_t components)
{
    if (!work || (level != 1 && level != 2))
        return kVashreInvalid;
    *work = HISO_WORK{};
    work->components = components;
    work->width = width;
    work->height = height;
    work->rasterCount = kRasters;
    work->margin = kMargin;
    std::copy(kLevelDistances[level - 1], kLevelDistances[level - 1] + 8, work->levelDistance);
    // The fallback is the level's near luminance distance, so chroma near distances shrink from 4
    // to 1 at level 1 and from 1 to 0 at level 2.
    std::fill(work->fallback, work->fallback + 4, work->levelDistance[0]);
    std::copy(work->levelDistance, work->levelDistance + 8, work->distance);
    // Index 0 serves pixels where line plus column is even, index 1 the odd ones, so the two
    // patterns alternate like a checkerboard.
    work->nearRing[0] = SetNearPixelsA;
    work->nearRing[1] = SetNearPixelsB;
    work->nearRingBorder[0] = SetNearPixelsBorderA;
    work->nearRingBorder[1] = SetNearPixelsBorderB;
    work->farRing[0] = SetFarPixelsA;
    work->farRing[1] = SetFarPixelsB;
    work->farRingBorder[0] = SetFarPixelsBorderA;
    work->farRingBorder[1] = SetFarPixelsBorderB;
    return kVashreNoErr;
}

// Init_DNR_HighISO takes no handles or memory, so there is nothing to give back.
void End_DNR_HighISO(HISO_WORK*) {}

void SetNearPixelsA(HISO_WORK* work, SELECT_WORK* samples)
{
    gatherCentre(work, samples);
    gatherSquare(work, samples, 1, int(work->distance[NearYH]), int(work->distance[NearYV]),
                 int(work->distance[NearCH]), int(work->distance[NearCV]));
}

void SetNearPixelsB(HISO_WORK* work, SELECT_WORK* samples)
{
    SetNearPixelsA(work, samples);
}

// Needs the room fields set by DnrHIsoBorder. A side with less room is sampled at the last pixel
// available: in column 1 a distance of 4 to the left becomes 1, and in column 0 the centre column
// is read again.
void SetNearPixelsBorderA(HISO_WORK* work, SELECT_WORK* samples)
{
    gatherCentre(work, samples);
    const Clip y = clipped(work, work->distance[NearYH], work->distance[NearYV]);
    const Clip c = clipped(work, work->distance[NearCH], work->distance[NearCV]);
    for (int i = 0; i < 8; ++i) {
        const Offset o = kSquare[i];
        const int ydx = o.dx < 0 ? -y.left : o.dx > 0 ? y.right : 0;
        const int ydy = o.dy < 0 ? -y.up : o.dy > 0 ? y.down : 0;
        const int cdx = o.dx < 0 ? -c.left : o.dx > 0 ? c.right : 0;
        const int cdy = o.dy < 0 ? -c.up : o.dy > 0 ? c.down : 0;
        samples->y[1 + i] = std::uint16_t(sampleAt(work, PlaneY, ydx, ydy));
        samples->cr[1 + i] = std::uint16_t(sampleAt(work, PlaneCr, cdx, cdy));
        samples->cb[1 + i] = std::uint16_t(sampleAt(work, PlaneCb, cdx, cdy));
    }
}

void SetNearPixelsBorderB(HISO_WORK* work, SELECT_WORK* samples)
{
    SetNearPixelsBorderA(work, samples);
}

void SetFarPixelsA(HISO_WORK* work, SELECT_WORK* samples)
{
    gatherSquare(work, samples, 9, int(work->distance[FarYH]), int(work->distance[FarYV]),
                 int(work->distance[FarCH]), int(work->distance[FarCV]));
}

void SetFarPixelsB(HISO_WORK* work, SELECT_WORK* samples)
{
    gatherFarB(work, samples);
}

void SetFarPixelsBorderA(HISO_WORK* work, SELECT_WORK* samples)
{
    farBorder(work, samples, false);
}

void SetFarPixelsBorderB(HISO_WORK* work, SELECT_WORK* samples)
{
    farBorder(work, samples, true);
}

// Covers slots 0 to 15, that is the centre, the near ring and the first seven far samples; the
// shift divides by 16 and rounds down.
std::uint16_t GetAverageFirst16(const std::uint16_t* samples)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += samples[i];
    return std::uint16_t(sum >> 4);
}

// Finds the median of slots 0 to 8 without sorting or changing them. rank is how many of the
// samples still in play must be smaller than the answer; passing over a sample below the median
// lowers it by one. For 1 to 9 ascending it falls from 4 to 0 and the fifth sample, 5, is
// returned.
std::uint16_t GetMedianValue(const std::uint16_t* samples)
{
    int rank = 4;
    for (int i = 0; i < 9; ++i) {
        int smaller = 0;
        for (int j = i + 1; j < 9; ++j)
            smaller += samples[j] < samples[i];
        if (smaller == rank)
            return samples[i];
        if (smaller < rank)
            --rank;
    }
    return samples[8];
}

// A mean more than 8 from the centre suggests an edge, where averaging would blur. The median of
// the centre and near ring is used instead, and at level 2 that is the centre value.
std::uint16_t GetAverageMedian(const std::uint16_t* samples)
{
    const std::uint16_t mean = GetAverageFirst16(samples);
    return std::abs(int(mean) - int(samples[0])) <= 8 ? mean : GetMedianValue(samples);
}

// Does no clipping, so the caller must guarantee 8 pixels of room on every side.
void DnrHIsoMiddleCenter(HISO_WORK* work, std::uint8_t* output)
{
    filterPixel(work, output, false);
}

void DnrHIsoBorder(HISO_WORK* work, std::uint8_t* output)
{
    // line and column must be current, as the clipping of both rings depends on these four counts.
    // On the last line of the image roomBelow is 0.
    work->roomAbove = work->line;
    work->roomBelow = work->height - work->line - 1;
    work->roomLeft = work->column;
    work->roomRight = work->width - work->column - 1;
    filterPixel(work, output, true);
}

void Exec_DNR_HighISO(HISO_WORK* work, tagImageBuffer* buffer, std::uint8_t* output, std::uint32_t line)
{
    // An unsuitable request returns silently and leaves output unwritten.
    if (!work || !buffer || !output || line >= work->height || buffer->rasterCount < kRasters ||
        buffer->width != work->width)
        return;
    auto* list = static_cast<tagPTRHDL*>(MyLockPH(&buffer->rasters));
    if (!list)
        return;
    const std::uint32_t width = work->width, below = work->height - line - 1;
    const int first = kMargin - int(std::min<std::uint32_t>(line, kMargin));
    const int last = kMargin + int(std::min<std::uint32_t>(below, kMargin));
    std::fill(work->rasters, work->rasters + kRasters, nullptr);
    for (int r = first; r <= last; ++r)
        work->rasters[r] = static_cast<std::uint8_t*>(MyLockPH(&list[r]));
    // At least 17 columns are needed for one pixel to have 8 neighbours on both sides.
    const bool interior = width >= 17 && line >= kMargin && below >= kMargin;
    const std::uint16_t step = buffer->sourceStep;
    work->line = line;
    std::uint32_t x = 0;
    // x is shared by reference, so each call carries on where the previous step stopped.
    const auto plain = [&](std::uint32_t end) {
        for (; x < end; ++x) {
            work->pattern = std::uint16_t((line + x) & 1);
            work->column = x;
            std::uint8_t* pixel = output + std::size_t(x) * step;
            if (interior && x >= kMargin && x + kMargin < width)
                DnrHIsoMiddleCenter(work, pixel);
            else
                DnrHIsoBorder(work, pixel);
        }
    };
    if (interior && ZeltNoise::vectorPathUsable()) {
        // The first 8 columns need border handling, so they are done before the vector routine
        // takes over. Its return value becomes the new x, and the final plain call completes the
        // line from there.
        plain(kMargin);
        x = ZeltNoise::highIsoInteriorVector(*work, output, step, kMargin, width - kMargin);
    }
    plain(width);
    // The raster handles live inside the locked list, so they are released before the list itself,
    // over the same range that was locked.
    for (int r = first; r <= last; ++r)
        MyUnLockPH(&list[r]);
    MyUnLockPH(&buffer->rasters);
}

} // extern "C"
