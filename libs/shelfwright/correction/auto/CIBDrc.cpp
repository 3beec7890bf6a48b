#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"
#include "CIBParamPrv.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using CIBAuto::nearest;

std::uint16_t IICC_drc_CalcTargetY(unsigned level, int strength)
{
    const double y = level;
    const double base = y < 40 ? 1.25 * y + 50 : y > 160 ? y : 0.5 * y + 80;
    return static_cast<std::uint16_t>(nearest(y + strength * (base - y) / 100));
}

void IICC_drc_CalcFinalDRWeight(CIBDrcWeightInput* record, const CIBPhotoFixFacts& facts, int mode)
{
    int w = record->weight;
    if (w > 100 || w < 0 || mode == 1 || mode == 2) {
        record->weight = 0;
        return;
    }
    if (record->faceCount > 0) {
        w = 0;
        for (int i = 0; i < std::min(record->faceCount, 10); ++i) {
            const int y = static_cast<std::int16_t>(record->faceMeanY[i]);
            if (y >= 0 && IICC_drc_CalcTargetY(static_cast<unsigned>(y), 100) > y) {
                w = 100;
                break;
            }
        }
    }
    switch (record->sceneCode) {
    case 1:
    case 6:
        break;
    case 4:
        w = w > 8 ? w : 0;
        break;
    case 5:
        w = w > 45 ? w : 0;
        break;
    default:
        w = 0;
    }
    record->weight = w * IICC_drc_CalcCorRatio(IICC_drc_CalcMaxS(facts)) / 100;
}

void Drc1DLUTInterpolation(int* values, int count, int step)
{
    if (!values || step < 2 || count < step)
        throw CIBException(CIBException::kArgument);
    int k = 0;
    for (; k + step < count; k += step) {
        for (int j = 1; j < step; ++j)
            values[k + j] = static_cast<int>(nearest(values[k] + j * double(values[k + step] - values[k]) / step));
    }
    for (int j = count - step + 1; j < count; ++j)
        values[j] = values[count - step];
}

namespace {

// The circle touching the line of slope p before the joint and the line of
// slope q after it, at distance u from the joint on each.
struct Arc {
    double v, w, cx, cy, radius;
};

Arc arcAt(double p, double q, double jx, double jy, double u)
{
    Arc arc;
    const double d1 = std::sqrt(1 + p * p);
    const double d2 = std::sqrt(1 + q * q);
    arc.v = jx - u / d1;
    const double yv = jy - p * u / d1;
    arc.w = jx + u / d2;
    const double yw = jy + q * u / d2;
    arc.cx = (yw - yv + arc.w / q - arc.v / p) / (1 / q - 1 / p);
    arc.cy = yv - (arc.cx - arc.v) / p;
    arc.radius = std::hypot(arc.cx - arc.v, arc.cy - yv);
    return arc;
}

void drawArc(int* curve, const Arc& arc)
{
    for (int L = static_cast<int>(std::trunc(arc.v + 1)); L < static_cast<int>(std::trunc(arc.w)); ++L) {
        // Rounding can take the radicand just below 0 at the ends.
        const double radicand = std::max(arc.radius * arc.radius - (L - arc.cx) * (L - arc.cx), 0.0);
        curve[4 * L] = static_cast<int>(nearest((std::sqrt(radicand) + arc.cy) * 256));
    }
}

} // namespace

void DrcGetStandardToneCurve(int weight, tagGLMMake3DInfo* info, int* curve)
{
    if (!info || !curve)
        throw CIBException(CIBException::kArgument);
    std::fill(curve, curve + 1024, 0);
    const int yc = static_cast<int>(std::clamp(std::trunc(info->referenceAfterTone), 0.0, 255.0));
    const double T = IICC_drc_CalcTargetY(static_cast<unsigned>(yc), weight);
    info->drcTarget = T;
    double s = 1.59;
    if (yc >= 17 && T / yc * 16 > nearest((16 - yc) * 1.59 + T))
        s = std::max((T - 16 * T / yc) / (yc - 16), 1.0);
    int K = 150;
    double Tk = 150;
    double e = 16;
    for (int L = 16; L <= 254; ++L) {
        curve[4 * L] = static_cast<int>(nearest(((L - yc) * s + T) * 256));
        if (curve[4 * L] >= 38401) {
            K = L - 1;
            Tk = T + s * (K - yc);
            e = curve[64] / 256.0;
            break;
        }
    }
    double h = 0.72;
    double g = Tk - 0.72 * K;
    if (K <= 254 && nearest(183.6 + g) <= 254) {
        h = (255 - Tk) / (255 - K);
        g = Tk - K * h;
    }
    int E = 255;
    for (int L = K; L <= 255; ++L) {
        const int value = static_cast<int>(nearest((L * h + g) * 256));
        if (value > 65280) {
            E = L - 1;
            for (int rest = L; rest <= 255; ++rest)
                curve[4 * rest] = 65280;
            break;
        }
        curve[4 * L] = value;
    }
    const double r = e / 16;
    for (int L = 0; L <= 16; ++L)
        curve[4 * L] = static_cast<int>(nearest(L * r * 256));
    const double midLength = std::sqrt((Tk - e) * (Tk - e) + double(K - 16) * (K - 16));
    if (r > s + 0.1 && s >= 0.001 && r >= 0.001 && std::fabs(r - s) >= 0.001) {
        const double u = std::min(std::sqrt(e * e + 256), midLength) / 2;
        const Arc arc = arcAt(r, s, 16, e, u);
        if (arc.v >= 0 && arc.v <= 16 && arc.w >= 16 && arc.w <= K)
            drawArc(curve, arc);
    }
    if (s > h + 0.1 && s >= 0.001 && h >= 0.001 && std::fabs(s - h) >= 0.001) {
        const double u = std::min(midLength, std::sqrt((255 - Tk) * (255 - Tk) + double(E - K) * (E - K))) / 2;
        const Arc arc = arcAt(s, h, K, Tk, u);
        if (arc.v >= 16 && arc.v <= K && arc.w >= K && arc.w <= E)
            drawArc(curve, arc);
    }
    Drc1DLUTInterpolation(curve, 1024, 4);
}

void DrcGetToneCuvreLow(tagGLMMake3DInfo* info, int* standard, int* low)
{
    if (!info || !standard || !low)
        throw CIBException(CIBException::kArgument);
    const int yc = static_cast<int>(std::clamp(std::trunc(info->referenceAfterTone), 0.0, 255.0));
    const int yr = static_cast<int>(std::clamp(std::trunc(info->referenceLuminance), 0.0, 255.0));
    const double T = std::trunc(info->drcTarget);
    const int c = standard[4 * yc] >> 8;
    const int m = standard[600] >> 8;
    if (c == 0 || yr == 255 || m == 0)
        throw CIBException(CIBException::kIncomplete);
    const double gain = std::min(255.0 / m, ((T - yc * (yr / 255.0)) / (1 - yr / 255.0)) / c);
    for (int i = 0; i < 1024; i += 4)
        low[i] = static_cast<int>(std::clamp(nearest(standard[i] * gain), 0.0, 65280.0));
    Drc1DLUTInterpolation(low, 1024, 4);
}

void CIB_Make1DLUTforB(CIBParamPrv* prv, tagGLMMake3DInfo* info)
{
    if (!prv || !info)
        throw CIBException(CIBException::kArgument);
    std::vector<int> standard(1024), low(1024);
    DrcGetStandardToneCurve(prv->dynamicRangeWeight, info, standard.data());
    DrcGetToneCuvreLow(info, standard.data(), low.data());
    for (int i = 0; i < 1023; ++i) {
        for (int j = 0; j < 64; ++j)
            info->tone[64 * i + j] = static_cast<int>(std::trunc(low[i] * (1 - j / 64.0) + low[i + 1] * (j / 64.0)));
    }
    for (int i = 65472; i < 65536; ++i)
        info->tone[i] = low[1023];
    ShadowControlLutB(info);
}

// ---- The three-scale mask ----

namespace {

constexpr int kKernel[5][5] = {
    {0, 2, 5, 2, 0}, {2, 34, 94, 34, 2}, {5, 94, 254, 94, 5}, {2, 34, 94, 34, 2}, {0, 2, 5, 2, 0}};

// The kernel's weighted mean at a position near the edge, over the
// positions inside.
std::uint8_t smoothChecked(const std::uint8_t* in, std::size_t inStride, int w, int h, int x, int y)
{
    std::int64_t sum = 0;
    std::int64_t weight = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= h)
            continue;
        for (int dx = -2; dx <= 2; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= w)
                continue;
            const int k = kKernel[dy + 2][dx + 2];
            sum += std::int64_t(k) * in[std::size_t(yy) * inStride + std::size_t(xx)];
            weight += k;
        }
    }
    return static_cast<std::uint8_t>(weight ? sum / weight : 0);
}

__attribute__((target("avx2"))) inline __m256i widenedBytes(const std::uint8_t* row)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)));
}

__attribute__((target("avx2"))) inline __m256i kernelTimes(int k, __m256i v)
{
    return _mm256_mullo_epi32(_mm256_set1_epi32(k), v);
}

// The kernel is symmetric: rows y - 2 and y + 2 share weights, as do y - 1
// and y + 1, and so do columns x +- 1 and x +- 2. Per column the three row
// sums are weighted for the column offsets 2, 1 and 0; a position then adds
// five of them. Integers throughout, so the same sums as term by term.
struct KernelColumns {
    std::vector<int> far, near, centre;   // weights for column offsets 2, 1, 0

    explicit KernelColumns(int w) : far(std::size_t(w)), near(std::size_t(w)), centre(std::size_t(w)) {}

    // Rows y - 2 .. y + 2; a row outside the plane is given as zeros.
    void fill(const std::uint8_t* const* rows, int w, bool vector)
    {
        const std::uint8_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3], *r4 = rows[4];
        int x = vector ? vectorFill(rows, w) : 0;
        for (; x < w; ++x) {
            const int v0 = r0[x] + r4[x], v1 = r1[x] + r3[x], v2 = r2[x];
            far[std::size_t(x)] = kKernel[1][0] * v1 + kKernel[2][0] * v2;
            near[std::size_t(x)] = kKernel[0][1] * v0 + kKernel[1][1] * v1 + kKernel[2][1] * v2;
            centre[std::size_t(x)] = kKernel[0][2] * v0 + kKernel[1][2] * v1 + kKernel[2][2] * v2;
        }
    }

    // Columns [0, w) eight at a time; the number done.
    __attribute__((target("avx2"))) int vectorFill(const std::uint8_t* const* rows, int w)
    {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m256i v0 = _mm256_add_epi32(widenedBytes(rows[0] + x), widenedBytes(rows[4] + x));
            const __m256i v1 = _mm256_add_epi32(widenedBytes(rows[1] + x), widenedBytes(rows[3] + x));
            const __m256i v2 = widenedBytes(rows[2] + x);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(far.data() + x),
                _mm256_add_epi32(kernelTimes(kKernel[1][0], v1), kernelTimes(kKernel[2][0], v2)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(near.data() + x),
                _mm256_add_epi32(_mm256_add_epi32(kernelTimes(kKernel[0][1], v0), kernelTimes(kKernel[1][1], v1)),
                    kernelTimes(kKernel[2][1], v2)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(centre.data() + x),
                _mm256_add_epi32(_mm256_add_epi32(kernelTimes(kKernel[0][2], v0), kernelTimes(kKernel[1][2], v1)),
                    kernelTimes(kKernel[2][2], v2)));
        }
        return x;
    }

    // The mean at x, 2 <= x < w - 2, over rows whose weights sum to weight.
    std::uint8_t at(int x, int weight) const
    {
        const std::size_t i = std::size_t(x);
        return static_cast<std::uint8_t>(
            (far[i - 2] + far[i + 2] + near[i - 1] + near[i + 1] + centre[i]) / weight);
    }
};

// floor(n / d) for 0 <= n <= 255 d, d <= 802, in single precision:
// (n + 0.5) / d lies at least 0.5 / 802 from every integer, while the two
// roundings of the product move it by at most 255 x 2^-23.
__attribute__((target("avx2"))) inline __m256i kernelQuotient(__m256i values, __m256 inverse)
{
    const __m256 biased = _mm256_add_ps(_mm256_cvtepi32_ps(values), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_mul_ps(biased, inverse));
}

// Eight 32-bit lanes below 256 stored as bytes.
__attribute__((target("avx2"))) inline void storeBytes(std::uint8_t* out, __m256i v)
{
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
}

__attribute__((target("avx2"))) inline __m256i loadColumns(const std::vector<int>& v, int at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.data() + at));
}

// Positions x in [2, end) of a row; the plain form past the last eight.
__attribute__((target("avx2"))) int vectorSmoothRow(const KernelColumns& columns, std::uint8_t* row, int end,
    int weight)
{
    const __m256 inverse = _mm256_set1_ps(1.0f / static_cast<float>(weight));
    int x = 2;
    for (; x + 8 <= end; x += 8) {
        const __m256i sum = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_add_epi32(loadColumns(columns.far, x - 2), loadColumns(columns.far, x + 2)),
                _mm256_add_epi32(loadColumns(columns.near, x - 1), loadColumns(columns.near, x + 1))),
            loadColumns(columns.centre, x));
        storeBytes(row + x, kernelQuotient(sum, inverse));
    }
    return x;
}

// The kernel's row sums: rows outside the plane drop out of the weight.
constexpr int kRowWeight[5] = {9, 166, 452, 166, 9};

void smooth(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out, std::size_t outStride, int w, int h)
{
    if (w <= 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[std::size_t(y) * outStride + std::size_t(x)] = smoothChecked(in, inStride, w, h, x, y);
        return;
    }
    KernelColumns columns(w);
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(w), 0);
    const bool vector = CIBAuto::vectorKernels();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out + std::size_t(y) * outStride;
        // Columns 2 .. w - 3 see all five kernel columns: a missing row only
        // takes its weight out, so top and bottom rows share the column sums.
        const std::uint8_t* rows[5];
        int weight = 0;
        for (int k = 0; k < 5; ++k) {
            const int yy = y - 2 + k;
            const bool inside = yy >= 0 && yy < h;
            rows[k] = inside ? in + std::size_t(yy) * inStride : zeros.data();
            weight += inside ? kRowWeight[k] : 0;
        }
        columns.fill(rows, w, vector);
        int x = vector ? vectorSmoothRow(columns, row, w - 2, weight) : 2;
        for (; x < w - 2; ++x)
            row[x] = columns.at(x, weight);
        for (const int edge : {0, 1, w - 2, w - 1})
            row[edge] = smoothChecked(in, inStride, w, h, edge, y);
    }
}

// Adds a row's bytes to 16-bit column sums, sixteen at a time; the columns
// done.
__attribute__((target("avx2"))) int vectorColumnAdd(std::uint16_t* columns, const std::uint8_t* row, int w)
{
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i bytes = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
        auto* at = reinterpret_cast<__m256i*>(columns + x);
        _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), bytes));
    }
    return x;
}

// Means over overlapping 9 x 9 blocks (8 apart) of a w x h plane: the
// block's rows summed per column first (nine bytes fit 16 bits), then nine
// column sums per block.
void blockMeans(const std::uint8_t* in, std::size_t stride, int w, int h, std::uint8_t* out, int ow, int oh)
{
    std::vector<std::uint16_t> columns(static_cast<std::size_t>(w));
    const bool vector = CIBAuto::vectorKernels();
    for (int v = 0; v < oh; ++v) {
        const int y1 = std::min(8 * v + 8, h - 1);
        std::fill(columns.begin(), columns.end(), std::uint16_t(0));
        for (int y = 8 * v; y <= y1; ++y) {
            const std::uint8_t* row = in + std::size_t(y) * stride;
            for (int x = vector ? vectorColumnAdd(columns.data(), row, w) : 0; x < w; ++x)
                columns[std::size_t(x)] = static_cast<std::uint16_t>(columns[std::size_t(x)] + row[x]);
        }
        const int rows = std::max(0, y1 - 8 * v + 1);
        for (int u = 0; u < ow; ++u) {
            const int x1 = std::min(8 * u + 8, w - 1);
            int sum = 0;
            for (int x = 8 * u; x <= x1; ++x)
                sum += columns[std::size_t(x)];
            const int count = rows * std::max(0, x1 - 8 * u + 1);
            out[std::size_t(v) * std::size_t(ow) + std::size_t(u)] = static_cast<std::uint8_t>(count ? sum / count : 0);
        }
    }
}

// Where a source position falls on a grid whose cells span `cell` pixels:
// the cell, its neighbour (both held to the grid) and the offset inside.
struct GridStep {
    int near = 0, next = 0, offset = 0;

    GridStep() = default;
    GridStep(int position, int cell, int cells)
        : near(std::min(position / cell, cells - 1)), next(std::min(near + 1, cells - 1)), offset(position % cell)
    {
    }
};

// One row of a grid mixed with the next for a source row: cell times the
// value there, the first step of the bilinear value.
void mixRows(const std::uint8_t* grid, int gw, const GridStep& down, int cell, int* mixed)
{
    const std::uint8_t* top = grid + std::size_t(down.near) * std::size_t(gw);
    const std::uint8_t* bottom = grid + std::size_t(down.next) * std::size_t(gw);
    for (int x = 0; x < gw; ++x)
        mixed[x] = (cell - down.offset) * top[x] + down.offset * bottom[x];
}

// The three scales' blend, each bilinear value scaled by its cell². At most
// 3 x 64² x 255: the same in int as in 64 bits.
inline std::uint8_t maskLevel(int F, int B8, int B64)
{
    return static_cast<std::uint8_t>(std::min(((64 * B8 + 4096 * F + B64) / 3 + 2048) >> 12, 255));
}

// Columns [0, count) of an output row reading source columns 0, 1, 2...:
// eight share one 8-pixel cell of the finer grid and one cell of the
// coarser, so both mixed values are broadcast and only the offsets vary.
// Returns the columns done.
__attribute__((target("avx2"))) int vectorMaskRow(const std::uint8_t* fine, const int* mix8, int m, const int* mix64,
    int n, std::uint8_t* out, int count)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const int c8 = std::min(x / 8, m - 1), c64 = std::min(x / 64, n - 1);
        const __m256i fx8 = _mm256_add_epi32(_mm256_set1_epi32(x % 8), lanes);
        const __m256i fx64 = _mm256_add_epi32(_mm256_set1_epi32(x % 64), lanes);
        // (cell - f) a + f b as cell a + f (b - a).
        const int a8 = mix8[c8], a64 = mix64[c64];
        const __m256i b8 = _mm256_add_epi32(_mm256_set1_epi32(8 * a8),
            _mm256_mullo_epi32(fx8, _mm256_set1_epi32(mix8[std::min(c8 + 1, m - 1)] - a8)));
        const __m256i b64 = _mm256_add_epi32(_mm256_set1_epi32(64 * a64),
            _mm256_mullo_epi32(fx64, _mm256_set1_epi32(mix64[std::min(c64 + 1, n - 1)] - a64)));
        const __m256i f = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fine + x)));
        const __m256i sum = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_slli_epi32(b8, 6), _mm256_slli_epi32(f, 12)), b64);
        // (sum / 3 + 2048) >> 12 is (sum + 6144) / 12288, which is
        // ((sum + 6144) >> 12) / 3; that quotient is below 1024, where
        // q / 3 = (683 q) >> 11.
        const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(6144)), 12);
        const __m256i level = _mm256_srli_epi32(_mm256_mullo_epi32(q, _mm256_set1_epi32(683)), 11);
        storeBytes(out + x, _mm256_min_epi32(level, _mm256_set1_epi32(255)));
    }
    return x;
}

} // namespace

int IICC_DRC_MakeMaskImage(IICC_DRC_MASKINFO* info)
{
    if (!info || !info->work || !info->source || !info->destination)
        return 0;
    const int W = info->sourceWidth;
    const int H = info->sourceHeight;
    const std::uint64_t r = info->sourceRowBytes;
    if (W == 0 || H == 0 || r < std::uint64_t(W) || info->targetWidth == 0 || info->targetHeight == 0
        || info->regionWidth == 0 || info->regionHeight == 0)
        return 0;
    const int M = (W + 7) / 8, O = (H + 7) / 8, N = (M + 7) / 8, P = (O + 7) / 8;
    const std::uint64_t l1Size = r * std::uint64_t(H);
    const std::uint64_t l8Size = std::uint64_t(M) * std::uint64_t(O);
    const std::uint64_t l64Size = std::uint64_t(N) * std::uint64_t(P);
    if (std::uint64_t(info->workSize) < l1Size + 2 * (l8Size + l64Size))
        return 0;

    const std::uint32_t maxRow = info->maxRowLength & 0xFFFFu;
    int factor = 1;
    int outW = 0, outH = 0;
    for (;; factor *= 2) {
        if (factor > 16)
            return 0;
        outW = std::min((info->regionWidth + factor - 1) / factor, (info->targetWidth + factor - 1) / factor);
        outH = std::min((info->regionHeight + factor - 1) / factor, (info->targetHeight + factor - 1) / factor);
        const std::uint32_t rowLength = std::uint32_t(info->transposed ? outH : outW);
        if (std::uint64_t(outW) * std::uint64_t(outH) <= info->destinationSize && rowLength <= maxRow)
            break;
    }

    std::uint8_t* l1 = info->work;
    std::uint8_t* l8a = l1 + l1Size;
    std::uint8_t* l8 = l8a + l8Size;
    std::uint8_t* l64a = l8 + l8Size;
    std::uint8_t* l64 = l64a + l64Size;
    smooth(info->source, r, l1, r, W, H);
    blockMeans(info->source, r, W, H, l8a, M, O);
    smooth(l8a, M, l8, M, M, O);
    blockMeans(l8a, M, M, O, l64a, N, P);
    smooth(l64a, N, l64, N, N, P);

    const std::int64_t colScale = std::int64_t(W) * 1024 / info->targetWidth;
    const std::int64_t rowScale = std::int64_t(H) * 1024 / info->targetHeight;
    // The source column of every output column and where it falls on both grids.
    std::vector<int> sourceX(static_cast<std::size_t>(outW));
    std::vector<GridStep> across8(static_cast<std::size_t>(outW)), across64(static_cast<std::size_t>(outW));
    for (int i = 0; i < outW; ++i) {
        const std::int64_t tx = std::clamp<std::int64_t>(std::int64_t(info->regionX) + std::int64_t(i) * factor, 0,
            info->targetWidth - 1);
        const int x = static_cast<int>(std::min<std::int64_t>(colScale * tx >> 10, W - 1));
        sourceX[std::size_t(i)] = x;
        across8[std::size_t(i)] = GridStep(x, 8, M);
        across64[std::size_t(i)] = GridStep(x, 64, N);
    }
    // Output columns reading source columns 0, 1, 2... in step (the mask at
    // full size) go eight at a time where the processor allows.
    int straight = 0;
    while (straight < outW && sourceX[std::size_t(straight)] == straight)
        ++straight;
    const bool vector = CIBAuto::vectorKernels() && !info->transposed;
    std::vector<int> mix8(static_cast<std::size_t>(M)), mix64(static_cast<std::size_t>(N));
    for (int j = 0; j < outH; ++j) {
        const std::int64_t ty = std::clamp<std::int64_t>(std::int64_t(info->regionY) + std::int64_t(j) * factor, 0,
            info->targetHeight - 1);
        const int y = static_cast<int>(std::min<std::int64_t>(rowScale * ty >> 10, H - 1));
        const GridStep down8(y, 8, O), down64(y, 64, P);
        // Both grids mixed down the column first: the bilinear sums regrouped.
        mixRows(l8, M, down8, 8, mix8.data());
        mixRows(l64, N, down64, 64, mix64.data());
        const std::uint8_t* fine = l1 + std::size_t(y) * r;
        int i = 0;
        if (vector)
            i = vectorMaskRow(fine, mix8.data(), M, mix64.data(), N, info->destination + std::size_t(j) * std::size_t(outW),
                straight);
        for (; i < outW; ++i) {
            const GridStep& a8 = across8[std::size_t(i)];
            const GridStep& a64 = across64[std::size_t(i)];
            const int F = fine[sourceX[std::size_t(i)]];
            const int B8 = (8 - a8.offset) * mix8[std::size_t(a8.near)] + a8.offset * mix8[std::size_t(a8.next)];
            const int B64 = (64 - a64.offset) * mix64[std::size_t(a64.near)] + a64.offset * mix64[std::size_t(a64.next)];
            const std::size_t at = info->transposed ? std::size_t(i) * std::size_t(outH) + std::size_t(j)
                                                    : std::size_t(j) * std::size_t(outW) + std::size_t(i);
            info->destination[at] = maskLevel(F, B8, B64);
        }
    }
    const auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
    if (info->transposed) {
        info->regionOut[0] = info->regionHeight;
        info->regionOut[1] = info->regionWidth;
        info->regionOut[2] = u16((info->regionHeight + factor - 1) / factor);
        info->produced[0] = u16(outH);
        info->produced[1] = u16(outW);
        info->produced[2] = u16(outH);
    } else {
        info->regionOut[0] = info->regionWidth;
        info->regionOut[1] = info->regionHeight;
        info->regionOut[2] = u16((info->regionWidth + factor - 1) / factor);
        info->produced[0] = u16(outW);
        info->produced[1] = u16(outH);
        info->produced[2] = u16(outW);
    }
    info->startOffsets[0] = u16(info->regionX < 0 ? -info->regionX / factor : 0);
    info->startOffsets[1] = u16(info->regionY < 0 ? -info->regionY / factor : 0);
    info->factor = static_cast<std::uint8_t>(factor);
    return 1;
}
