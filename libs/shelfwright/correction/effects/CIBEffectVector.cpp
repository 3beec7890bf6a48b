/*
 * Does the per-row arithmetic for weighted sums, scaling, interpolation, blending and lens
 * sampling on 16-bit rows. The row functions at the end are the entry points: they ask
 * vectorKernels() which path to take and hand the row to a vector or a plain function. Vector
 * loops that work in blocks pass their position to the plain twin, which finishes the tail from
 * there. For the lens, fishEyeSamples has to fill a row of positions before fishEyeRow reads the
 * picture at them. The test switch is the one piece of mutable state shared between calls.
 */
#include "CIBEffectKernels_p.h"

#include <immintrin.h>

#include <atomic>

// The row loops of the binomial passes and the resizers. Processors with
// AVX2 take 16 (integer) or 4 (double) elements a step; the plain path is
// the same arithmetic one element at a time, so both give the same bytes.
namespace CIBEffectKernels {

namespace {

// Read on each kernel call. It can turn the vector paths off, but can't turn them on where the
// processor lacks AVX2.
std::atomic<bool> effectVectorsAllowed{true};

// ---- plain paths ----

void weightedSumPlain(const std::uint16_t* const* rows, const int* weights, int taps, int shift, std::uint16_t* out,
                      std::size_t begin, std::size_t count)
{
    // begin lets a vector loop hand over its tail: with a count of 35 it does elements 0 to 31 and
    // calls here with begin at 32. Where begin equals count nothing is written.
    for (std::size_t i = begin; i < count; ++i) {
        std::int32_t sum = 0;
        for (int t = 0; t < taps; ++t)
            sum += weights[t] * static_cast<std::int32_t>(rows[t][i]);
        // The weights should add up to at most 1 << shift, so that the result fits 16 bits: 1, 2,
        // 1 with shift 2 turn 10, 11, 13 into 45 >> 2 = 11. The cast would wrap a larger result
        // where the vector path saturates it, so the two agree only inside that range.
        out[i] = static_cast<std::uint16_t>(sum >> shift);
    }
}

// Adds one weighted row to running sums, which the caller must have set up beforehand because
// their old contents count. Each product is truncated before it is added: two rows holding 5 at
// weight 0.5 add 2 + 2 = 4, not 5. The vector path has to truncate at the same point to match.
void addScaledPlain(const std::uint16_t* in, double weight, std::int32_t* sums, std::size_t begin, std::size_t count)
{
    for (std::size_t i = begin; i < count; ++i)
        sums[i] += static_cast<std::int32_t>(in[i] * weight);
}

// Moves from a toward b by the fraction f. The step is cut toward zero, so the direction matters:
// from 5 to 10 at 0.5 gives 5 + 2 = 7, while from 10 to 5 gives 10 - 2 = 8. The clamp holds the
// result to 0..kFull16 even where an input lies above it.
void interpolatePlain(const std::uint16_t* a, const std::uint16_t* b, double f, std::uint16_t* out, std::size_t begin,
                      std::size_t count)
{
    for (std::size_t i = begin; i < count; ++i)
        out[i] = static_cast<std::uint16_t>(
            std::clamp(a[i] + static_cast<std::int32_t>((b[i] - a[i]) * f), 0, kFull16));
}

// Output pixel i sums the taps from first[i] up to, but not including, first[i + 1], so first
// needs count + 1 entries. An empty range gives 0 in all three channels.
void areaRowPlain(const std::uint16_t* in, const AreaTap* taps, const int* first, std::uint16_t* out, int begin,
                  int count)
{
    for (int i = begin; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            std::int32_t sum = 0;
            // A tap's index counts pixels, hence the times 3. Truncating per tap can lose a
            // little: two taps of weight 0.5 on the value 3 give 1 + 1 = 2, not 3.
            for (int t = first[i]; t < first[i + 1]; ++t)
                sum += static_cast<std::int32_t>(in[taps[t].index * 3 + c] * taps[t].weight);
            out[i * 3 + c] = static_cast<std::uint16_t>(std::clamp(sum, 0, kFull16));
        }
}

void linearRowPlain(const std::uint16_t* in, const LinearSample* samples, std::uint16_t* out, int begin, int count)
{
    for (int x = begin; x < count; ++x) {
        // Unless single is set, pixel p + 1 is read as well, so a sample on the row's last pixel
        // has to be single. Single pixels are copied without the clamp.
        const LinearSample& s = samples[x];
        for (int c = 0; c < 3; ++c)
            out[x * 3 + c] = s.single ? in[s.p * 3 + c]
                                      : static_cast<std::uint16_t>(std::clamp(
                                            in[s.p * 3 + c]
                                                + static_cast<std::int32_t>((in[(s.p + 1) * 3 + c] - in[s.p * 3 + c]) * s.f),
                                            0, kFull16));
    }
}

// out is both the second input and the result, so running this twice blends twice. The truncation
// comes once, after both products are added: 5 and 8 at shares of 0.5 make 6.5, stored as 6.
void blendPlain(const std::uint16_t* in, double inShare, double outShare, std::uint16_t* out, std::size_t begin,
                std::size_t count)
{
    for (std::size_t i = begin; i < count; ++i)
        out[i] = static_cast<std::uint16_t>(in[i] * inShare + out[i] * outShare);
}

// Finds, for each output pixel of row y, the place in the source to read. The offset from the
// centre is scaled by a factor that depends on the squared distance, cut to a whole pixel and held
// inside the picture; a second factor, taken at that new place, scales it again. The results end
// within 0..W - 1 and 0..H - 1, which the row readers rely on when they turn them into indices.
void fishEyePlain(const FishEyeLens& lens, int y, double* xs, double* ys, int begin, int count)
{
    const int W = lens.width;
    const int H = lens.height;
    // Offsets are 64 bits wide because the square of one above 46340 no longer fits a signed
    // 32-bit integer.
    const std::int64_t dy = y - lens.cy;
    for (int x = begin; x < count; ++x) {
        const std::int64_t dx = x - lens.cx;
        const double rho = lens.sy2 * static_cast<double>(dx * dx) + lens.sx2 * static_cast<double>(dy * dy);
        const double k1 = rho * lens.d + lens.c;
        // The cut to a whole pixel shapes the result, since the second stage measures from x1 and
        // y1. With cx at 100, an offset scaled to 2.4 lands on 102, so dx1 is 2.
        auto x1 = static_cast<std::int64_t>(dx * k1 + lens.cx);
        auto y1 = static_cast<std::int64_t>(dy * k1 + lens.cy);
        x1 = x1 > 0 ? std::min<std::int64_t>(x1, W - 1) : 0;
        y1 = y1 > 0 ? std::min<std::int64_t>(y1, H - 1) : 0;
        const std::int64_t dx1 = x1 - lens.cx;
        const std::int64_t dy1 = y1 - lens.cy;
        const double rho1 = lens.sy2 * static_cast<double>(dx1 * dx1) + lens.sx2 * static_cast<double>(dy1 * dy1);
        const double k2 = rho1 * lens.b + lens.a;
        const double sx = dx1 * k2 + lens.cx;
        const double sy = dy1 * k2 + lens.cy;
        xs[x] = sx > 0 ? std::min(sx, static_cast<double>(W - 1)) : 0;
        ys[x] = sy > 0 ? std::min(sy, static_cast<double>(H - 1)) : 0;
    }
}

// One pixel's bilinear read at (xs, ys), its right and lower neighbours
// inside the picture.
inline void fishEyePixelPlain(const FishEyeRead& read, int ix, int iy, double xs, double ys, std::uint16_t* out)
{
    const std::uint16_t* p0 = read.row(iy) + static_cast<std::size_t>(ix) * 3;
    const std::uint16_t* p1 = read.row(iy + 1) + static_cast<std::size_t>(ix) * 3;
    const double fx = xs - ix;
    const double fy = ys - iy;
    for (int k = 0; k < 3; ++k) {
        // Truncation happens three times, along the upper row, along the lower row and then
        // between them, and the vector path repeats that order. From 10 to 15 at 0.5 gives 12;
        // from 12 down to 20 below it at 0.25 gives 14.
        const int top = p0[k] + static_cast<int>((p0[k + 3] - p0[k]) * fx);
        const int bottom = p1[k] + static_cast<int>((p1[k + 3] - p1[k]) * fx);
        out[k] = static_cast<std::uint16_t>(top + static_cast<int>((bottom - top) * fy));
    }
}

// A pixel on the last column or row is copied.
inline void fishEyeEdgePixel(const FishEyeRead& read, int ix, int iy, std::uint16_t* out)
{
    const std::uint16_t* p0 = read.row(iy) + static_cast<std::size_t>(ix) * 3;
    for (int k = 0; k < 3; ++k)
        out[k] = p0[k];
}

void fishEyeRowPlain(const FishEyeRead& read, const double* xs, const double* ys, std::uint16_t* out, int count)
{
    for (int x = 0; x < count; ++x) {
        // The positions are never negative after fishEyeSamples, so the cast rounds down and the
        // fraction left over is at least 0 and below 1.
        const int ix = static_cast<int>(xs[x]);
        const int iy = static_cast<int>(ys[x]);
        // Interpolation needs one more column and one more row. In a picture 10 wide, column 8 is
        // still interpolated and column 9 is copied.
        if (ix < read.width - 1 && iy < read.height - 1)
            fishEyePixelPlain(read, ix, iy, xs[x], ys[x], out + static_cast<std::size_t>(x) * 3);
        else
            fishEyeEdgePixel(read, ix, iy, out + static_cast<std::size_t>(x) * 3);
    }
}

// ---- AVX2 paths ----

__attribute__((target("avx2"))) inline __m256i widenLow(__m256i v)
{
    // Zero extension keeps elements of 32768 and above positive; a sign extension would turn them
    // negative.
    return _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v));
}

__attribute__((target("avx2"))) inline __m256i widenHigh(__m256i v)
{
    return _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1));
}

// Two vectors of eight 32-bit lanes back to sixteen 16-bit elements in order.
__attribute__((target("avx2"))) inline __m256i narrow(__m256i low, __m256i high)
{
    // packus works within each 128-bit half, so its quarters come out as low 0-3, high 0-3, low
    // 4-7, high 4-7, and 0xD8 swaps the middle two. It also saturates: negative lanes become 0 and
    // lanes above 65535 become 65535.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
}

// The tap count is fixed per instance so that the rows and weights stay in
// registers.
template <int Taps>
__attribute__((target("avx2"))) void weightedSumVector(const std::uint16_t* const* rows, const int* weights, int shift,
                                                       std::uint16_t* out, std::size_t count)
{
    const __m128i by = _mm_cvtsi32_si128(shift);
    const std::uint16_t* from[Taps];
    __m256i w[Taps];
    for (int t = 0; t < Taps; ++t) {
        from[t] = rows[t];
        w[t] = _mm256_set1_epi32(weights[t]);
    }
    std::size_t i = 0;
    // A block is loaded from all the rows before it is stored, so out may coincide exactly with
    // one of them. An overlap at another offset could give results that differ from the
    // element-by-element path.
    for (; i + 16 <= count; i += 16) {
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (int t = 0; t < Taps; ++t) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[t] + i));
            low = _mm256_add_epi32(low, _mm256_mullo_epi32(widenLow(v), w[t]));
            high = _mm256_add_epi32(high, _mm256_mullo_epi32(widenHigh(v), w[t]));
        }
        // The logical shift equals the plain path's >> only while the sums aren't negative.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            narrow(_mm256_srl_epi32(low, by), _mm256_srl_epi32(high, by)));
    }
    weightedSumPlain(rows, weights, Taps, shift, out, i, count);
}

// floor((a + b) / 2) without leaving 16 bits.
__attribute__((target("avx2"))) inline __m256i floorMean(__m256i a, __m256i b)
{
    // The shared bits count in full and the differing bits by half. For 5 and 8 the AND is 0 and
    // the XOR 13, so the result is 6, where a plain 16-bit addition of large values would lose its
    // carry.
    return _mm256_add_epi16(_mm256_and_si256(a, b), _mm256_srli_epi16(_mm256_xor_si256(a, b), 1));
}

// The three taps 1, 2, 1 in 16-bit lanes: (a + 2b + c) >> 2 is
// floor((floor((a + c) / 2) + b) / 2), since flooring a half before the
// next halving changes nothing.
__attribute__((target("avx2"))) void weightedSum121(const std::uint16_t* const* rows, std::uint16_t* out,
                                                    std::size_t count)
{
    const std::uint16_t* a = rows[0];
    const std::uint16_t* b = rows[1];
    const std::uint16_t* c = rows[2];
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i));
        // The outer rows are averaged first and the middle row last, which gives the middle one
        // half of the weight. For 10, 11, 13 the inner mean is 11 and the outer one 11, the same
        // as 45 >> 2.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), floorMean(floorMean(va, vc), vb));
    }
    static const int weights[3] = {1, 2, 1};
    weightedSumPlain(rows, weights, 3, 2, out, i, count);
}

// Four elements as doubles, each product truncated to 32 bits.
__attribute__((target("avx2"))) inline __m128i scaled(const std::uint16_t* in, __m256d weight)
{
    // The load takes exactly 8 bytes, so four elements must remain in the row from this position.
    const __m128i v = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)));
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(v), weight));
}

__attribute__((target("avx2"))) void addScaledVector(const std::uint16_t* in, double weight, std::int32_t* sums,
                                                     std::size_t count)
{
    const __m256d w = _mm256_set1_pd(weight);
    std::size_t i = 0;
    // Steps of 8 rather than 16, as one vector holds eight of the 32-bit sums.
    for (; i + 8 <= count; i += 8) {
        const __m256i products = _mm256_setr_m128i(scaled(in + i, w), scaled(in + i + 4, w));
        __m256i* at = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), products));
    }
    addScaledPlain(in, weight, sums, i, count);
}

// Both inputs are widened before the subtraction so that the difference can go negative. Nothing
// is clamped here: with f in 0..1 the result lies between a and b, and callers that need the
// kFull16 limit apply it themselves.
__attribute__((target("avx2"))) inline __m128i interpolated(const std::uint16_t* a, const std::uint16_t* b, __m256d f)
{
    const __m128i va = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    const __m128i vb = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    const __m128i step = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(vb, va)), f));
    return _mm_add_epi32(va, step);
}

__attribute__((target("avx2"))) void interpolateVector(const std::uint16_t* a, const std::uint16_t* b, double f,
                                                       std::uint16_t* out, std::size_t count)
{
    const __m256d w = _mm256_set1_pd(f);
    const __m256i top = _mm256_set1_epi32(kFull16);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i low = _mm256_setr_m128i(interpolated(a + i, b + i, w), interpolated(a + i + 4, b + i + 4, w));
        const __m256i high =
            _mm256_setr_m128i(interpolated(a + i + 8, b + i + 8, w), interpolated(a + i + 12, b + i + 12, w));
        // packus clamps below at 0; the top level is 65280.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            narrow(_mm256_min_epi32(low, top), _mm256_min_epi32(high, top)));
    }
    interpolatePlain(a, b, f, out, i, count);
}

// A pixel's three elements from the low lanes. Where another pixel follows
// in the row, one 8-byte store writes them and a fourth element that the
// next pixel overwrites.
__attribute__((target("avx2"))) inline void storePixel(__m128i packed, std::uint16_t* out, bool followed)
{
    // Pixels have to be stored from left to right; in another order the fourth element would spoil
    // a pixel already written. The row's last pixel is written element by element so that nothing
    // lands past its end.
    if (followed) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
        return;
    }
    const std::uint32_t redGreen = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
    out[0] = static_cast<std::uint16_t>(redGreen);
    out[1] = static_cast<std::uint16_t>(redGreen >> 16);
    out[2] = static_cast<std::uint16_t>(_mm_extract_epi16(packed, 2));
}

// The row is widened to doubles once, with one spare element so that the
// last pixel's four-lane load stays inside; then each tap is a load, a
// product and a truncation for the pixel's three channels together.
__attribute__((target("avx2"))) void areaRowVector(const std::uint16_t* in, int width, const AreaTap* taps,
                                                   const int* first, std::uint16_t* out, int count, double* wide)
{
    // wide is the caller's scratch and needs at least width * 3 + 1 doubles. For a width of 5 the
    // first loop widens elements 0 to 11, the second 12 to 14, and index 15 is the spare one that
    // the load for pixel 4 reaches.
    const std::size_t length = static_cast<std::size_t>(width) * 3;
    std::size_t k = 0;
    for (; k + 4 <= length; k += 4)
        _mm256_storeu_pd(wide + k, _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + k)))));
    for (; k < length; ++k)
        wide[k] = in[k];
    wide[length] = 0;
    const __m128i top = _mm_set1_epi32(kFull16);
    for (int i = 0; i < count; ++i) {
        __m128i sum = _mm_setzero_si128();
        for (int t = first[i]; t < first[i + 1]; ++t) {
            // The fourth lane holds the next pixel's first element, or the spare zero. It is
            // summed along with the others, but its value doesn't survive in the output row.
            const __m256d v = _mm256_loadu_pd(wide + static_cast<std::size_t>(taps[t].index) * 3);
            sum = _mm_add_epi32(sum, _mm256_cvttpd_epi32(_mm256_mul_pd(v, _mm256_broadcast_sd(&taps[t].weight))));
        }
        // Only the finished sum is clamped, as in the plain path; clamping after each tap could
        // change the total.
        sum = _mm_min_epi32(_mm_max_epi32(sum, _mm_setzero_si128()), top);
        storePixel(_mm_packus_epi32(sum, sum), out + static_cast<std::size_t>(i) * 3, i + 1 < count);
    }
}

// One pixel's three channels a step; the row's last pixel is read through
// a copy so that no load passes the row's end.
__attribute__((target("avx2"))) void linearRowVector(const std::uint16_t* in, int width,
                                                     const LinearSample* samples, std::uint16_t* out, int count)
{
    // Needs a width of at least 1. The fourth entry only fills the load.
    const std::uint16_t last[4] = {in[(width - 1) * 3], in[(width - 1) * 3 + 1], in[(width - 1) * 3 + 2], 0};
    const __m128i top = _mm_set1_epi32(kFull16);
    for (int x = 0; x < count; ++x) {
        const LinearSample& s = samples[x];
        const std::uint16_t* a = in + s.p * 3;
        // Copied element by element because a single sample may be the row's last pixel, where a
        // four-element load from a would pass the end.
        if (s.single) {
            out[x * 3] = a[0];
            out[x * 3 + 1] = a[1];
            out[x * 3 + 2] = a[2];
            continue;
        }
        // a's fourth element is b's first; b's fourth passes the row's end
        // only at the last pixel.
        const std::uint16_t* b = s.p + 2 < width ? a + 3 : last;
        const __m128i v = _mm_min_epi32(interpolated(a, b, _mm256_set1_pd(s.f)), top);
        storePixel(_mm_packus_epi32(v, v), out + static_cast<std::size_t>(x) * 3, x + 1 < count);
    }
}

// A pixel's three channels a step, with the plain path's truncations. The
// four-element loads of the right neighbour reach one element past it, so
// the pixel before the last column takes the plain path.
__attribute__((target("avx2"))) void fishEyeRowVector(const FishEyeRead& read, const double* xs, const double* ys,
                                                      std::uint16_t* out, int count)
{
    for (int x = 0; x < count; ++x) {
        const int ix = static_cast<int>(xs[x]);
        const int iy = static_cast<int>(ys[x]);
        std::uint16_t* to = out + static_cast<std::size_t>(x) * 3;
        if (ix >= read.width - 1 || iy >= read.height - 1) {
            fishEyeEdgePixel(read, ix, iy, to);
            continue;
        }
        // The right neighbour's load ends on the first element of pixel ix + 2, which must
        // therefore exist. In a picture 10 wide, column 7 still takes the vector step and column 8
        // goes to the plain one.
        if (ix + 2 >= read.width) {
            fishEyePixelPlain(read, ix, iy, xs[x], ys[x], to);
            continue;
        }
        const std::uint16_t* p0 = read.row(iy) + static_cast<std::size_t>(ix) * 3;
        const std::uint16_t* p1 = read.row(iy + 1) + static_cast<std::size_t>(ix) * 3;
        const __m256d fx = _mm256_set1_pd(xs[x] - ix);
        const __m128i top = interpolated(p0, p0 + 3, fx);
        const __m128i bottom = interpolated(p1, p1 + 3, fx);
        const __m128i step =
            _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(bottom, top)), _mm256_set1_pd(ys[x] - iy)));
        // The sum lies between top and bottom, so it needs no clamp to kFull16; the plain path
        // applies none either.
        const __m128i v = _mm_add_epi32(top, step);
        storePixel(_mm_packus_epi32(v, v), to, x + 1 < count);
    }
}

// Both products are rounded before their sum, as in the plain path.
__attribute__((target("avx2"))) inline __m128i blended(const std::uint16_t* in, const std::uint16_t* out, __m256d a,
                                                       __m256d b)
{
    const __m256d x = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in))));
    const __m256d y = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out))));
    // A fused multiply-add would round only once and could change the truncated value.
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(x, a), _mm256_mul_pd(y, b)));
}

__attribute__((target("avx2"))) void blendVector(const std::uint16_t* in, double inShare, double outShare,
                                                 std::uint16_t* out, std::size_t count)
{
    const __m256d a = _mm256_set1_pd(inShare);
    const __m256d b = _mm256_set1_pd(outShare);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // All 16 old elements of out are read for low and high before the store replaces them.
        const __m256i low = _mm256_setr_m128i(blended(in + i, out + i, a, b), blended(in + i + 4, out + i + 4, a, b));
        const __m256i high =
            _mm256_setr_m128i(blended(in + i + 8, out + i + 8, a, b), blended(in + i + 12, out + i + 12, a, b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), narrow(low, high));
    }
    blendPlain(in, inShare, outShare, out, i, count);
}

// Four pixels a step in doubles. Offsets and their squares are whole
// numbers below 2^53 (sides below 2^26), so the doubles hold the plain
// path's 64-bit integers exactly; truncation toward zero is its cast.
__attribute__((target("avx2"))) void fishEyeVector(const FishEyeLens& lens, int y, double* xs, double* ys, int count)
{
    constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d lastX = _mm256_set1_pd(lens.width - 1);
    const __m256d lastY = _mm256_set1_pd(lens.height - 1);
    const __m256d cx = _mm256_set1_pd(lens.cx);
    const __m256d cy = _mm256_set1_pd(lens.cy);
    const __m256d sx2 = _mm256_set1_pd(lens.sx2);
    const __m256d sy2 = _mm256_set1_pd(lens.sy2);
    const double dyValue = static_cast<double>(y - lens.cy);
    const __m256d dy = _mm256_set1_pd(dyValue);
    // The vertical part of the squared distance is fixed for the row, so it is worked out once. It
    // is added second, in the plain path's order.
    const __m256d dyTerm = _mm256_mul_pd(sx2, _mm256_set1_pd(dyValue * dyValue));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m256d dx = _mm256_sub_pd(_mm256_setr_pd(x, x + 1, x + 2, x + 3), cx);
        const __m256d rho = _mm256_add_pd(_mm256_mul_pd(sy2, _mm256_mul_pd(dx, dx)), dyTerm);
        const __m256d k1 = _mm256_add_pd(_mm256_mul_pd(rho, _mm256_set1_pd(lens.d)), _mm256_set1_pd(lens.c));
        __m256d x1 = _mm256_round_pd(_mm256_add_pd(_mm256_mul_pd(dx, k1), cx), kTruncate);
        // y1 is needed per pixel although y is fixed, because k1 changes with the horizontal
        // distance.
        __m256d y1 = _mm256_round_pd(_mm256_add_pd(_mm256_mul_pd(dy, k1), cy), kTruncate);
        x1 = _mm256_max_pd(_mm256_min_pd(x1, lastX), zero);
        y1 = _mm256_max_pd(_mm256_min_pd(y1, lastY), zero);
        const __m256d dx1 = _mm256_sub_pd(x1, cx);
        const __m256d dy1 = _mm256_sub_pd(y1, cy);
        const __m256d rho1 =
            _mm256_add_pd(_mm256_mul_pd(sy2, _mm256_mul_pd(dx1, dx1)), _mm256_mul_pd(sx2, _mm256_mul_pd(dy1, dy1)));
        const __m256d k2 = _mm256_add_pd(_mm256_mul_pd(rho1, _mm256_set1_pd(lens.b)), _mm256_set1_pd(lens.a));
        // max(v, 0) answers +0 for -0, as the plain comparison does.
        _mm256_storeu_pd(xs + x, _mm256_max_pd(_mm256_min_pd(_mm256_add_pd(_mm256_mul_pd(dx1, k2), cx), lastX), zero));
        _mm256_storeu_pd(ys + x, _mm256_max_pd(_mm256_min_pd(_mm256_add_pd(_mm256_mul_pd(dy1, k2), cy), lastY), zero));
    }
    // At most three pixels are left: for a count of 10 these are x = 8 and 9.
    fishEyePlain(lens, y, xs, ys, x, count);
}

bool vectorKernels()
{
    // The processor is asked once, on the first call, while the switch is read afresh each time.
    // Relaxed order is enough because the flag guards no other data.
    static const bool available = __builtin_cpu_supports("avx2");
    return available && effectVectorsAllowed.load(std::memory_order_relaxed);
}

} // namespace

void useEffectVectorsForTest(bool allowed)
{
    effectVectorsAllowed.store(allowed, std::memory_order_relaxed);
}

// Tap counts of 3, 5 and 7 have vector instances; other counts fall through to the plain loop even
// where AVX2 is available.
void weightedSum(const std::uint16_t* const* rows, const int* weights, int taps, int shift, std::uint16_t* out,
                 std::size_t count)
{
    if (vectorKernels()) {
        switch (taps) {
        case 3:
            // weightedSum121 takes neither weights nor a shift, so both must match exactly before
            // it may stand in for the general form.
            if (weights[0] == 1 && weights[1] == 2 && weights[2] == 1 && shift == 2)
                return weightedSum121(rows, out, count);
            return weightedSumVector<3>(rows, weights, shift, out, count);
        case 5: return weightedSumVector<5>(rows, weights, shift, out, count);
        case 7: return weightedSumVector<7>(rows, weights, shift, out, count);
        default: break;
        }
    }
    weightedSumPlain(rows, weights, taps, shift, out, 0, count);
}

void addScaledRow(const std::uint16_t* in, double weight, std::int32_t* sums, std::size_t count)
{
    if (vectorKernels())
        addScaledVector(in, weight, sums, count);
    else
        addScaledPlain(in, weight, sums, 0, count);
}

void interpolateRows(const std::uint16_t* a, const std::uint16_t* b, double f, std::uint16_t* out, std::size_t count)
{
    if (vectorKernels())
        interpolateVector(a, b, f, out, count);
    else
        interpolatePlain(a, b, f, out, 0, count);
}

// Only the vector path uses width and wide, but the caller can't tell which path will run and so
// has to supply both each time.
void areaRow(const std::uint16_t* in, int width, const AreaTap* taps, const int* first, std::uint16_t* out, int count,
             double* wide)
{
    if (vectorKernels())
        areaRowVector(in, width, taps, first, out, count, wide);
    else
        areaRowPlain(in, taps, first, out, 0, count);
}

// Positions in samples refer to this row of width pixels; the vector path uses width to find where
// its loads must stop.
void linearRow(const std::uint16_t* in, int width, const LinearSample* samples, std::uint16_t* out, int count)
{
    if (vectorKernels())
        linearRowVector(in, width, samples, out, count);
    else
        linearRowPlain(in, samples, out, 0, count);
}

void blendRow(const std::uint16_t* in, double inShare, double outShare, std::uint16_t* out, std::size_t count)
{
    if (vectorKernels())
        blendVector(in, inShare, outShare, out, count);
    else
        blendPlain(in, inShare, outShare, out, 0, count);
}

// xs and ys must already be held inside the picture, as fishEyeSamples leaves them, because the
// readers turn them straight into row and column indices.
void fishEyeRow(const FishEyeRead& read, const double* xs, const double* ys, std::uint16_t* out, int count)
{
    if (vectorKernels())
        fishEyeRowVector(read, xs, ys, out, count);
    else
        fishEyeRowPlain(read, xs, ys, out, count);
}

void fishEyeSamples(const FishEyeLens& lens, int y, double* xs, double* ys, int count)
{
    // From this size on, squared offsets could lose their lowest digits as doubles and the two
    // paths would part, so larger pictures take the integer form.
    if (vectorKernels() && lens.width < (1 << 26) && lens.height < (1 << 26))
        fishEyeVector(lens, y, xs, ys, count);
    else
        fishEyePlain(lens, y, xs, ys, 0, count);
}

} // namespace CIBEffectKernels
