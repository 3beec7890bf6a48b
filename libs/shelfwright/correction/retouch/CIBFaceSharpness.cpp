/*
 * Sharpens faces with an unsharp mask in two stages that share a UsmTable. The CIBMakeUnSharpMask
 * calls fill the table with a blur radius, an amount and a byte map of elliptical weights, either
 * for several faces over the whole picture or for one quadrangle over its own box.
 * CIBFaceSharpnessCorrect then checks the table, finds the weighted rows and columns, splits the
 * columns into runs and moves each weighted pixel away from its box mean. An AVX2 path takes
 * groups of four pixels and a plain path the rest, with matching arithmetic.
 */
#include "CIBFaceSharpness.h"

#include "CIBBoxMean_p.h"
#include "CIBRetouchKernels_p.h"
#include "IBGeometry.h"
#include "IBMath.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The weight ellipse of a face: its direction, semi-axes and the half
// extents of the box around it.
struct WeightEllipse {
    // c and s are the cosine and sine of the ra axis and must form a unit vector; ex and ey bound
    // the ellipse along the picture's axes.
    double c = 0, s = 0;
    double ra = 0, rb = 0;
    int ex = 0, ey = 0;

    // False when the direction or the box cannot be worked out.
    bool setUp(const CIBPoint& p0, const CIBPoint& p1, double semiA, double semiB)
    {
        ra = semiA;
        rb = semiB;
        // For an upright edge the half extents swap, since ra then runs down the picture. Two
        // equal points would end here with c = -1, so the callers reject zero-length edges first.
        if (p1.y == p0.y) {
            c = p0.x < p1.x ? 1 : -1;
            s = 0;
            ex = static_cast<int>(std::lround(ra));
            ey = static_cast<int>(std::lround(rb));
        } else if (p1.x == p0.x) {
            s = p0.y < p1.y ? 1 : -1;
            c = 0;
            ex = static_cast<int>(std::lround(rb));
            ey = static_cast<int>(std::lround(ra));
        } else {
            const double dx = static_cast<double>(p1.x) - p0.x;
            const double dy = static_cast<double>(p1.y) - p0.y;
            const double length = IBsqrt(dx * dx + dy * dy);
            if (length < 0.0001)
                return false;
            c = dx / length;
            s = dy / length;
            if (std::fabs(s) < 0.0001)
                return false;
            // Half extents of a turned ellipse. With ra = 50, rb = 30, c = 0.6 and s = 0.8 the
            // half width is sqrt(900 + 576) = 38.4, kept as 38, and the half height sqrt(1600 +
            // 324) = 43.9, kept as 44.
            const double halfWidth = IBsqrt(ra * ra * c * c + rb * rb * s * s);
            const double halfHeight = IBsqrt(ra * ra * s * s + rb * rb * c * c);
            ex = static_cast<int>(std::lround(halfWidth));
            ey = static_cast<int>(std::lround(halfHeight));
        }
        return ex > 0 && ey > 0;
    }

    // Weight of the pixel at offset (dx, dy) from the centre: 255 in the inner 70 percent of the
    // ellipse, falling evenly to 0 at its rim. The offset is turned into the ellipse's axes, and
    // rr is the distance from centre to rim in the pixel's direction.
    unsigned char weight(double dx, double dy) const
    {
        const double u = c * dx + s * dy;
        const double v = c * dy - s * dx;
        double rr = 0;
        // At the centre the quotient would be 0 / 0; rr stays 0 there, and 0 <= 0.7 * 0 still
        // yields 255.
        if (!(std::fabs(u) < 0.0001 && std::fabs(v) < 0.0001))
            rr = IBsqrt((u * u + v * v) / (u * u / (ra * ra) + v * v / (rb * rb)));
        const double dist = IBsqrt(u * u + v * v);
        if (dist > rr)
            return 0;
        if (dist <= 0.7 * rr)
            return 255;
        // With rr = 100, a pixel at distance 90 gets 10 * 255 / 100 / 0.3 = 85. The sum stays
        // below 255.5, so the byte cannot wrap.
        return static_cast<unsigned char>(static_cast<int>((rr - dist) * 255 / rr / (1 - 0.7) + 0.5));
    }
};

double edgeLength2(const CIBPoint& a, const CIBPoint& b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return dx * dx + dy * dy;
}

// Box radius that grows with the linear size of the face box: 1200 x 1800 pixels at factor 15 give
// sqrt(4) * 15 + 0.5, cut to 30. The limits 1 and 90 are those checkedArea accepts, and 90 is the
// most BoxSums allows.
int radiusOf(double boxArea, double factor)
{
    const double value = IBsqrt(boxArea / 600 / 900) * factor + 0.5;
    return static_cast<int>(std::clamp(value, 1.0, 90.0));
}

// Midpoint of the diagonal from corner 0 to corner 3, summed in 64 bits because two 32-bit
// coordinates can overflow.
CIBPoint centreOf(const CIBQuadrangle& q)
{
    return {static_cast<std::int32_t>((static_cast<std::int64_t>(q.corners[0].x) + q.corners[3].x) / 2),
        static_cast<std::int32_t>((static_cast<std::int64_t>(q.corners[0].y) + q.corners[3].y) / 2)};
}

// Runs a table build with a recovery step that marks the table invalid, so that
// CIBFaceSharpnessCorrect refuses a half-built one.
template <class Build>
void buildRecovering(UsmTable& table, Build&& build)
{
    withRecovery([&] {
        build();
    }, [&] {
        table.valid = false;
    });
}

// Radius 0 lies outside 1..90, so a build that ends without setting a radius leaves a table
// checkedArea rejects, even though valid is already true.
void startTable(UsmTable& table)
{
    table.Reset();
    table.valid = true;
    table.radius = 0;
}

// The first non-zero weight of a row, or count: most of a picture-sized
// map is zero, so 32 weights are tested at a time, then eight.
int firstWeighted(const unsigned char* weights, int count)
{
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        std::uint64_t eight[4];
        std::memcpy(eight, weights + x, sizeof eight);
        if ((eight[0] | eight[1] | eight[2] | eight[3]) != 0)
            break;
    }
    // Narrows the block that stopped the first loop. In a long row whose first weight is at 45,
    // the loops stop at 32, then 40, and the byte loop ends on 45.
    for (; x + 8 <= count; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, weights + x, sizeof eight);
        if (eight != 0)
            break;
    }
    while (x < count && weights[x] == 0)
        ++x;
    return x;
}

// One past the last non-zero weight in [first, end), or first.
int endWeighted(const unsigned char* weights, int first, int end)
{
    int x = end;
    for (; x - 8 >= first; x -= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, weights + x - 8, sizeof eight);
        if (eight != 0)
            break;
    }
    while (x > first && weights[x - 1] == 0)
        --x;
    return x;
}

// used[i] |= weights[i] for i in [0, count), eight bytes at a time: byte by
// byte the compiler must assume the two arrays overlap.
void markUsed(unsigned char* used, const unsigned char* weights, int count)
{
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        std::uint64_t mark, weight;
        std::memcpy(&mark, used + x, sizeof mark);
        std::memcpy(&weight, weights + x, sizeof weight);
        mark |= weight;
        std::memcpy(used + x, &mark, sizeof mark);
    }
    for (; x < count; ++x)
        used[x] |= weights[x];
}

// Eight unsigned samples as 32-bit integers, so that differences keep their sign. Reads 16 bytes
// at any alignment and needs a processor with AVX2.
__attribute__((target("avx2"))) inline __m256i widenedAt(const std::uint16_t* at)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// |sample - centre| of eight samples.
__attribute__((target("avx2"))) inline __m256i sampleDistance(const std::uint16_t* at, __m256i centre)
{
    return _mm256_abs_epi32(_mm256_sub_epi32(widenedAt(at), centre));
}

// Sum of |R - R0| + |G - G0| + |B - B0| over a pixel's grid (its own and
// the eight at r apart), for the columns [first, end) of a row whose grid
// lies wholly inside: per channel sample eight at a time into `samples`,
// then per pixel.
__attribute__((target("avx2"))) void gridTextures(const std::uint16_t* const* rows, int r, int first, int end,
    std::uint32_t* samples, std::uint32_t* textures)
{
    const int count = 3 * (end - first);
    const std::uint16_t* centreRow = rows[1] + 3 * first;
    int s = 0;
    for (; s + 8 <= count; s += 8) {
        const __m256i centre = widenedAt(centreRow + s);
        // Written out (the compiler left the three columns a loop); the
        // centre's distance to itself is 0 and left out.
        const std::uint16_t* top = rows[0] + 3 * first + s;
        const std::uint16_t* bottom = rows[2] + 3 * first + s;
        const std::uint16_t* middle = centreRow + s;
        // A neighbour r pixels away lies 3r samples away. The caller keeps first >= r and end <=
        // width - r, so these reads stay inside the row.
        const int step = 3 * r;
        const __m256i sides =
            _mm256_add_epi32(sampleDistance(middle - step, centre), sampleDistance(middle + step, centre));
        const __m256i above = _mm256_add_epi32(
            _mm256_add_epi32(sampleDistance(top - step, centre), sampleDistance(top, centre)),
            sampleDistance(top + step, centre));
        const __m256i below = _mm256_add_epi32(
            _mm256_add_epi32(sampleDistance(bottom - step, centre), sampleDistance(bottom, centre)),
            sampleDistance(bottom + step, centre));
        const __m256i total = _mm256_add_epi32(_mm256_add_epi32(above, below), sides);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + s), total);
    }
    for (; s < count; ++s) {
        std::uint32_t value = 0;
        for (int k = 0; k < 3; ++k)
            for (int dx = -1; dx <= 1; ++dx)
                value += static_cast<std::uint32_t>(
                    std::abs(int(rows[k][3 * first + s + 3 * dx * r]) - int(centreRow[s])));
        samples[s] = value;
    }
    for (int x = 0; x < end - first; ++x)
        textures[x] = samples[3 * x] + samples[3 * x + 1] + samples[3 * x + 2];
}

// Twelve 16-bit samples as three groups of four doubles.
__attribute__((target("avx2"))) inline void twelveSamples(const std::uint16_t* at, __m256d* to)
{
    const __m256i first = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    to[0] = _mm256_cvtepi32_pd(_mm256_castsi256_si128(first));
    to[1] = _mm256_cvtepi32_pd(_mm256_extracti128_si256(first, 1));
    // Loads just the last four samples, so nothing beyond the twelfth is read.
    to[2] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 8))));
}

// Four weighted pixels with all nine grid points: the per-pixel doubles of
// the plain loop in the same order, four pixels (twelve samples) at a time.
__attribute__((target("avx2"))) void sharpenFour(const std::uint16_t* in, const std::uint16_t* mean,
    const std::uint32_t* textures, const unsigned char* weights, double amount, std::uint16_t* out)
{
    // Eight neighbours, so this equals sharpenPixel's (points - 1) * 11520 for nine points: 92160.
    const __m256d threshold = _mm256_set1_pd(8 * 11520.0);
    const __m256d difference = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(textures)));
    const __m256d whole = _mm256_set1_pd(amount);
    // Both the scaled and the full amount are computed, and the comparison picks one per pixel in
    // place of sharpenPixel's branch. Multiplying before dividing, as there, keeps the rounding
    // the same.
    const __m256d part = _mm256_div_pd(_mm256_mul_pd(whole, difference), threshold);
    const __m256d chosen = _mm256_blendv_pd(whole, part, _mm256_cmp_pd(difference, threshold, _CMP_LE_OQ));
    std::int32_t four;
    std::memcpy(&four, weights, sizeof four);
    const __m256d m = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
    const __m256d weighted = _mm256_div_pd(_mm256_mul_pd(chosen, m), _mm256_set1_pd(255.0));
    // Samples r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3 with their pixels' weights.
    const __m256d sampleWeight[3] = {_mm256_permute4x64_pd(weighted, 0x40), _mm256_permute4x64_pd(weighted, 0xA5),
        _mm256_permute4x64_pd(weighted, 0xFE)};
    __m256d values[3], means[3];
    twelveSamples(in, values);
    twelveSamples(mean, means);
    __m128i result[3];
    for (int k = 0; k < 3; ++k) {
        const __m256d sharpened = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(values[k], means[k]), sampleWeight[k]), values[k]),
            _mm256_set1_pd(0.5));
        // Below 1 truncates to 0 like the plain loop's test; above white is white.
        result[k] = _mm256_cvttpd_epi32(
            _mm256_min_pd(_mm256_max_pd(sharpened, _mm256_setzero_pd()), _mm256_set1_pd(65280.0)));
    }
    // Results are at most 65280, so the unsigned pack clips nothing. The second store writes four
    // samples, which leaves the fifth pixel untouched.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(result[0], result[1]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8), _mm_packus_epi32(result[2], result[2]));
}

// The weighted box of a checked table, cut to the picture, and its radius.
struct SharpenArea {
    // Rows [y0, y1) and columns [x0, mapEnd) in picture coordinates, both ends exclusive.
    int x0, y0, y1, mapEnd, r;
};

// Throws when the table does not fit the picture or its radius is out of range.
SharpenArea checkedArea(const UsmTable& table, int width, int height)
{
    // A table may run one column or row past the picture and is cut below: width 100, offset 60
    // and table width 41 pass as 101 <= 101, and mapEnd becomes 100. The map must hold the uncut
    // size, because its rows are still table.width apart.
    if (table.xOffset < 0 || table.yOffset < 0
        || static_cast<std::int64_t>(table.width) + table.xOffset > static_cast<std::int64_t>(width) + 1
        || static_cast<std::int64_t>(table.height) + table.yOffset > static_cast<std::int64_t>(height) + 1
        || table.width < 0 || table.height < 0
        || static_cast<std::int64_t>(table.width) * table.height > table.map.GetSize())
        throw CIBException(CIBException::kArgument);
    const int r = table.radius;
    if (r < 1 || r > 90)
        throw CIBException(CIBException::kIncomplete);
    return {table.xOffset, table.yOffset, std::min(height, table.yOffset + table.height),
        std::min(width, table.xOffset + table.width), r};
}

// First weight of picture row y, which belongs to column xOffset, not column 0. y must lie within
// the table's rows.
const unsigned char* weightsOfRow(const UsmTable& table, int y)
{
    return table.map.GetData() + static_cast<std::size_t>(y - table.yOffset) * table.width;
}

// Each row's first and last weighted column, and the columns any row
// weights: [first, end); the blur is needed only over those.
struct WeightedSpans {
    std::vector<int> rowFirst, rowEnd;
    int first = 0, end = 0;
};

WeightedSpans weightedSpans(const UsmTable& table, const SharpenArea& a)
{
    const int rows = std::max(0, a.y1 - a.y0);
    // The overall span starts inverted, first at the right end and end at the left, so that min
    // and max can grow it. If no row is weighted, end stays <= first, which
    // CIBFaceSharpnessCorrect tests.
    WeightedSpans spans {std::vector<int>(static_cast<std::size_t>(rows)),
        std::vector<int>(static_cast<std::size_t>(rows)), a.mapEnd, a.x0};
    for (int y = a.y0; y < a.y1; ++y) {
        const unsigned char* weights = weightsOfRow(table, y);
        const int f = a.x0 + firstWeighted(weights, a.mapEnd - a.x0);
        const int e = a.x0 + endWeighted(weights, f - a.x0, a.mapEnd - a.x0);
        spans.rowFirst[y - a.y0] = f;
        spans.rowEnd[y - a.y0] = e;
        if (e > f) {
            spans.first = std::min(spans.first, f);
            spans.end = std::max(spans.end, e);
        }
    }
    return spans;
}

// The columns some row weights, in runs. Faces side by side leave columns
// no window reaches: runs closer than a window share one set of box sums,
// the columns between the others are never summed.
std::vector<std::pair<int, int>> columnRuns(const UsmTable& table, const SharpenArea& a, const WeightedSpans& s)
{
    // Needs s.end > s.first; the caller has already returned when nothing is weighted.
    std::vector<unsigned char> used(static_cast<std::size_t>(s.end - s.first), 0);
    for (int y = a.y0; y < a.y1; ++y) {
        const int f = s.rowFirst[y - a.y0], e = s.rowEnd[y - a.y0];
        if (e > f)
            markUsed(used.data() + (f - s.first), weightsOfRow(table, y) + (f - a.x0), e - f);
    }
    std::vector<std::pair<int, int>> runs;
    for (int x = s.first; x < s.end;) {
        if (!used[static_cast<std::size_t>(x - s.first)]) {
            ++x;
            continue;
        }
        int e = x;
        while (e < s.end && used[static_cast<std::size_t>(e - s.first)])
            ++e;
        // With r = 10, a run ending at 100 takes in one that starts at 120. One starting at 121
        // stays apart: their windows reach columns 109 and 111, and column 110 is in neither.
        if (!runs.empty() && x - runs.back().second <= 2 * a.r)
            runs.back().second = e;
        else
            runs.emplace_back(x, e);
        x = e;
    }
    return runs;
}

// What sharpening one row of a run reads: its weights, pixels, box means,
// texture grid and the columns whose grid the vector path summed.
struct SharpenRow {
    // Three origins are in use: weights starts at column x0, in, out and gridRows at column 0,
    // means and textures at runFirst. An index for one is wrong for the others.
    const unsigned char* weights;
    const std::uint16_t* in;
    std::uint16_t* out;
    const std::uint16_t* gridRows[3];
    const std::uint16_t* means;
    const std::uint32_t* textures;
    int x0, r, width, runFirst, gridFirst, gridEnd;
    double amount;
};

// Moves one pixel away from its box mean, scaled by the amount and its weight. The amount is
// reduced where the grid of up to nine points, r apart, differs little from the pixel, so flat
// areas are left nearly alone.
void sharpenPixel(const SharpenRow& row, int x)
{
    const int m = row.weights[x - row.x0];
    if (m == 0)
        return;
    const std::uint16_t* pixel = row.in + x * 3;
    std::int64_t difference = 0;
    int points = 0;
    const bool summed = x >= row.gridFirst && x < row.gridEnd;
    if (summed) {
        difference = row.textures[static_cast<std::size_t>(x - row.runFirst)];
        points = 9;
    }
    for (const std::uint16_t* gridRow : row.gridRows) {
        if (!gridRow || summed)
            continue;
        for (int i = -1; i <= 1; ++i) {
            const int px = x + i * row.r;
            if (px < 0 || px >= row.width)
                continue;
            const std::uint16_t* other = gridRow + px * 3;
            difference += std::abs(int(other[0]) - int(pixel[0])) + std::abs(int(other[1]) - int(pixel[1]))
                + std::abs(int(other[2]) - int(pixel[2]));
            ++points;
        }
    }
    // The pixel itself is one of the points and adds no difference, hence points - 1. A picture
    // corner has 4 points and a threshold of 34560; a difference of 17280 then halves the amount.
    const std::int64_t threshold = static_cast<std::int64_t>(points - 1) * 11520;
    // With no neighbour inside the picture the threshold is 0, and the scaling below would divide
    // by it.
    if (threshold <= 0)
        throw CIBException(CIBException::kNothingToDo);
    double pixelAmount = row.amount;
    if (difference <= threshold)
        pixelAmount = row.amount * static_cast<double>(difference) / static_cast<double>(threshold);
    const double weighted = pixelAmount * m / 255;
    const std::uint16_t* mean = row.means + (x - row.runFirst) * 3;
    for (int c = 0; c < 3; ++c) {
        const double value = pixel[c];
        // A value of 30000 over a mean of 28000, with an amount of 1 and weight 51, moves by 2000
        // * 51 / 255 = 400 to 30400.
        const double sharpened = (value - mean[c]) * weighted + value + 0.5;
        row.out[x * 3 + c] = static_cast<std::uint16_t>(sharpened < 1 ? 0
                : sharpened > 65280                             ? 65280
                                                                : static_cast<int>(sharpened));
    }
}

// Sharpens the row's weighted columns [rf, re).
void sharpenColumns(const SharpenRow& row, int rf, int re)
{
    int x = rf;
    while (x < re) {
        // Four pixels with whole grids: skipped when none is weighted,
        // sharpened together when all are.
        if (x >= row.gridFirst && x + 4 <= row.gridEnd) {
            std::uint32_t four;
            std::memcpy(&four, row.weights + (x - row.x0), sizeof four);
            if (four == 0) {
                x += 4;
                continue;
            }
            // The masked expression is non-zero exactly when one of the four weights is zero:
            // 0x05000301 gives 0x00800000, so that group goes on to sharpenPixel.
            if (((four - 0x01010101u) & ~four & 0x80808080u) == 0) {
                sharpenFour(row.in + x * 3, row.means + (x - row.runFirst) * 3, row.textures + (x - row.runFirst),
                    row.weights + (x - row.x0), row.amount, row.out + x * 3);
                x += 4;
                continue;
            }
        }
        sharpenPixel(row, x);
        ++x;
    }
}

// Sharpens the weighted pixels of the columns [runFirst, runEnd) on one set
// of box sums.
void sharpenRun(CIBImageRAW8_8& input, CIBImageRAW8_8& destination, const UsmTable& table, const SharpenArea& a,
    const WeightedSpans& spans, int runFirst, int runEnd, bool vector)
{
    const int width = input.GetWidth(), height = input.GetHeight(), r = a.r;
    // BoxSums needs its rows in increasing order, which the loop over y keeps; rows without
    // weights in this run are passed over.
    CIBRetouch::BoxSums box(input, r, runFirst, runEnd);
    std::vector<std::uint16_t> means(static_cast<std::size_t>(runEnd - runFirst) * 3);
    // Texture sums of a row's columns whose whole grid lies inside, from the
    // vector path; the rest are summed point by point.
    std::vector<std::uint32_t> textures(vector ? static_cast<std::size_t>(runEnd - runFirst) : 0);
    std::vector<std::uint32_t> textureSamples(textures.size() * 3);
    for (int y = a.y0; y < a.y1; ++y) {
        const unsigned char* weights = weightsOfRow(table, y);
        // The row's weighted columns within the run: [rf, re).
        const int from = std::max(spans.rowFirst[y - a.y0], runFirst);
        const int to = std::min(spans.rowEnd[y - a.y0], runEnd);
        if (to <= from)
            continue;
        // The row's span may reach past this run and leave zeros at the cut, so both ends are
        // trimmed again before means and textures are computed.
        const int rf = from + firstWeighted(weights + (from - a.x0), to - from);
        const int re = a.x0 + endWeighted(weights, rf - a.x0, to - a.x0);
        if (re <= rf)
            continue;
        box.meansOfRow(y, means.data());
        const std::uint16_t* in = input.PictureRow(y);
        // The rows of the texture grid; null where they leave the picture.
        SharpenRow row {weights, in, destination.PictureRow(y),
            {y - r >= 0 ? input.PictureRow(y - r) : nullptr, in, y + r < height ? input.PictureRow(y + r) : nullptr},
            means.data(), textures.data(), a.x0, r, width, runFirst, 0, 0, table.amount};
        // Columns with all nine grid points: [gridFirst, gridEnd).
        int gridFirst = std::max(rf, r);
        // Column x needs both x - r and x + r inside the picture: width 100 and r = 10 leave
        // columns 10 to 89.
        int gridEnd = std::min(re, width - r);
        // An empty range at 0 turns off both the groups of four and the ready-made sums, which
        // also keeps the AVX2 code from running when vector is false.
        if (!vector || !row.gridRows[0] || !row.gridRows[2] || gridEnd <= gridFirst)
            gridFirst = gridEnd = 0;
        else
            gridTextures(row.gridRows, r, gridFirst, gridEnd, textureSamples.data(),
                textures.data() + (gridFirst - runFirst));
        row.gridFirst = gridFirst;
        row.gridEnd = gridEnd;
        sharpenColumns(row, rf, re);
    }
}

} // namespace

// Builds one map for all faces, the size of the picture. The faces share a single radius, and each
// usable face overwrites it, so the last one decides.
void CIBFaceSharpness::CIBMakeUnSharpMask(CIBImageRAW8_8* image, const CIBFaceArray* faces, int level,
    UsmTable& table)
{
    // Thrown outside buildRecovering, so bad arguments leave the table as it was.
    if (!image || !faces || level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    buildRecovering(table, [&] {
        startTable(table);
        if (faces->GetCount() == 0)
            throw CIBException(CIBException::kIncomplete);
        const int width = image->GetWidth();
        const int height = image->GetHeight();
        table.amount = 1.0;
        table.width = width;
        table.height = height;
        table.map.Create(static_cast<int>(static_cast<std::int64_t>(width) * height));
        if (table.map.GetData())
            std::fill(table.map.GetData(), table.map.GetData() + table.map.GetSize(), 0);
        int counted = 0;
        int failed = 0;
        // Level 1 gives 1 and level 10 gives 15, in even steps.
        const double factor = 1 + 14.0 * (level - 1) / 9;
        for (int i = 0; i < faces->GetCount(); ++i) {
            const CIBFacePosition& face = (*faces)[i];
            // An invalid quadrangle is skipped without being counted. If that happens to all faces
            // no error is raised here; the map stays zero and the radius 0.
            if (!IBQuadrangle_IsValid(&face, width, height, nullptr))
                continue;
            ++counted;
            const CIBPoint* p = face.corners;
            bool inside = true;
            for (int k = 0; k < 4; ++k)
                inside = inside && p[k].x >= 0 && p[k].x <= width && p[k].y >= 0 && p[k].y <= height;
            const int ha = static_cast<int>(IBsqrt(edgeLength2(p[0], p[1]) + 0.5)) / 2;
            const int hb = static_cast<int>(IBsqrt(edgeLength2(p[0], p[2]) + 0.5)) / 2;
            if (!inside || ha == 0 || hb == 0) {
                ++failed;
                continue;
            }
            // Semi-axes, in the ratio 2 to 3, of an ellipse through the corners of a rectangle
            // with half sides ha and hb. For ha = 60 and hb = 90, sqrt(64800) / 3 + 0.5 gives ra =
            // 85, and rb becomes 128.
            const int ra = static_cast<int>(IBsqrt(4.0 * hb * hb + 9.0 * ha * ha) / 3 + 0.5);
            const int rb = static_cast<int>(1.5 * ra + 0.5);
            WeightEllipse ellipse;
            if (static_cast<std::int64_t>(ra) * rb == 0 || !ellipse.setUp(p[0], p[1], ra, rb)) {
                ++failed;
                continue;
            }
            table.radius = radiusOf((2.0 * rb + 1) * (2.0 * ra + 1), factor);
            const CIBPoint centre = centreOf(face);
            const int x0 = std::max(0, centre.x - ellipse.ex);
            const int x1 = std::min(width - 1, centre.x + ellipse.ex);
            const int y0 = std::max(0, centre.y - ellipse.ey);
            const int y1 = std::min(height - 1, centre.y + ellipse.ey);
            for (int y = y0; y <= y1; ++y) {
                unsigned char* row = table.map.GetData() + static_cast<std::size_t>(y) * width;
                // Where faces overlap the larger weight wins, so the map does not depend on their
                // order.
                for (int x = x0; x <= x1; ++x)
                    row[x] = std::max(row[x], ellipse.weight(x - centre.x, y - centre.y));
            }
        }
        if (counted > 0 && failed == counted)
            throw CIBException(CIBException::kIncomplete);
    });
}

// Builds a table for one quadrangle. Its half edges are the semi-axes themselves, so in a
// rectangle the ellipse touches the sides instead of passing through the corners, and the map
// covers the ellipse's box instead of the picture.
void CIBFaceSharpness::CIBMakeUnSharpMask(CIBImageRAW8_8* image, const CIBQuadrangle* quadrangle,
    CIBUSMTARGET target, int level, UsmTable& table)
{
    if (!image || !quadrangle || level < 1 || level > 10)
        throw CIBException(CIBException::kArgument);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    if (!IBQuadrangle_IsValid(quadrangle, width, height, nullptr))
        throw CIBException(CIBException::kArgument);
    buildRecovering(table, [&] {
        startTable(table);
        const CIBPoint* p = quadrangle->corners;
        const int v = static_cast<int>(IBsqrt(edgeLength2(p[0], p[1]) + 0.5) / 2);
        const int w = static_cast<int>(IBsqrt(edgeLength2(p[0], p[2]) + 0.5) / 2);
        if (static_cast<std::int64_t>(v) * w == 0)
            throw CIBException(CIBException::kIncomplete);
        if (target != kUsmTargetGentle && target != kUsmTargetLevel)
            throw CIBException(CIBException::kIncomplete);
        table.amount = 1.0;
        // At level 4 the gentle target gives 5.67 and the other 4.
        const double factor = target == kUsmTargetGentle ? 1 + 14.0 * (level - 1) / 9 : level;
        table.radius = radiusOf((2.0 * w + 1) * (2.0 * v + 1), factor);
        WeightEllipse ellipse;
        if (!ellipse.setUp(p[0], p[1], v, w))
            throw CIBException(CIBException::kNothingToDo);
        const CIBPoint centre = centreOf(*quadrangle);
        // The ellipse's box, cut to the picture.
        const std::int64_t x0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(centre.x) - ellipse.ex);
        const std::int64_t y0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(centre.y) - ellipse.ey);
        const std::int64_t x1 = std::min<std::int64_t>(width - 1, static_cast<std::int64_t>(centre.x) + ellipse.ex);
        const std::int64_t y1 = std::min<std::int64_t>(height - 1, static_cast<std::int64_t>(centre.y) + ellipse.ey);
        if (x1 < x0 || y1 < y0)
            return;
        table.xOffset = static_cast<int>(x0);
        table.yOffset = static_cast<int>(y0);
        table.width = static_cast<int>(x1 - x0 + 1);
        table.height = static_cast<int>(y1 - y0 + 1);
        table.map.Create(static_cast<int>(static_cast<std::int64_t>(table.width) * table.height));
        // The loops assign each map cell, so the map needs no clearing first; cell (0, 0) is
        // picture pixel (x0, y0).
        for (int y = 0; y < table.height; ++y) {
            unsigned char* row = table.map.GetData() + static_cast<std::size_t>(y) * table.width;
            for (int x = 0; x < table.width; ++x)
                row[x] = ellipse.weight(static_cast<double>(x0 + x - centre.x), static_cast<double>(y0 + y - centre.y));
        }
    });
}

void CIBFaceSharpness::CIBFaceSharpnessCorrect(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, UsmTable* table)
{
    if (!source || !destination)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::checkPair(source, destination);
    std::unique_ptr<CIBImageRAW8_8> privateCopy;
    CIBImageRAW8_8* input = source;
    // Sharpening a row reads rows up to r above and below it, so writing into the same pixels
    // would feed sharpened values into later means. A private copy keeps the input unchanged.
    if (source->GetImagePtr() == destination->GetImagePtr()) {
        privateCopy = std::make_unique<CIBImageRAW8_8>(source->GetColorSpace());
        source->CopyTo(privateCopy.get());
        input = privateCopy.get();
    }
    // The copy is made from input, not source, because a shared source may already be partly
    // overwritten when a failure occurs.
    CIBRetouch::recoverByCopy(input, destination, [&] {
        if (!table || !table->valid || table->amount <= 0)
            throw CIBException(CIBException::kIncomplete);
        const SharpenArea area = checkedArea(*table, input->GetWidth(), input->GetHeight());
        const WeightedSpans spans = weightedSpans(*table, area);
        if (spans.end <= spans.first)
            return;
        const bool vector = CIBRetouch::vectorKernels();
        // The runs do not overlap, so a weighted pixel is sharpened once.
        for (const auto& run : columnRuns(*table, area, spans))
            sharpenRun(*input, *destination, *table, area, spans, run.first, run.second, vector);
    });
}
