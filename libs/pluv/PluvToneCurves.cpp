/*
 * Turns density heaps into tone tables. The update functions merge the channel heaps into
 * HeapDensityW and HeapDensityW2, optionally seen through a base table. The two analyses build a
 * cumulative heap from the heap passed to them, find shadow, median and highlight by sample
 * counts, and fit an exponent between the ends. The Calulate functions then write a ToneTable from
 * such levels, and EffectMonitorGamma remaps a table that is already filled. The analyses and the
 * monitor step work in file-level arrays, so calls must not overlap in time.
 */
#include "PluvToneCurves_p.h"

#include "PluvState_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cumulative heaps and fit points of the last analysis.
std::uint64_t SumHeap1[256];
std::uint64_t SumHeap2[65536];
// Room for 22 fit points: at most 11 at even levels plus 11 at even counts. fitExponent overwrites
// them from index 0 on each fit.
double lin_px[22], lin_py[22], log_px[22], log_py[22];
std::uint16_t MonitorGamma[65536];

// Guards divisions against an exact zero only; tiny and negative divisors pass unchanged.
double nonZero(double divisor)
{
    return divisor == 0 ? 1.0 : divisor;
}

// Running totals are kept in 64 bits, so the 32-bit bins cannot overflow them. The heap must hold
// at least Bins entries, as its length is not passed.
template <std::size_t Bins>
void cumulate(const std::uint32_t* heap, std::uint64_t (&sums)[Bins])
{
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < Bins; ++i)
        sums[i] = running += heap[i];
}

// The first level whose cumulative count reaches `target`; the last level
// when none does.
template <std::size_t Bins>
std::int64_t firstReaching(const std::uint64_t (&sums)[Bins], double target)
{
    const auto it = std::find_if(std::begin(sums), std::end(sums), [&](std::uint64_t s) { return double(s) >= target; });
    return it == std::end(sums) ? std::int64_t(Bins - 1) : std::int64_t(it - std::begin(sums));
}

// The median pair: t reaches half the count, o is the last level before it
// at or below half (or t).
template <std::size_t Bins>
double medianLevel(const std::uint64_t (&sums)[Bins], double count, double limit)
{
    // Level t is the first to reach half, so for t > 0 the level before it is still below half and
    // the loop below stops at its first step. For t = 0 the pair collapses to t.
    const std::int64_t t = firstReaching(sums, count / 2);
    std::int64_t o = t;
    for (std::int64_t i = t - 1; i >= 0; --i) {
        if (double(sums[i]) <= count / 2) {
            o = i;
            break;
        }
    }
    const double ct = double(sums[t]), co = double(sums[o]);
    // Each level is weighted by the other one's cumulative count. With o = 9 at 40, t = 10 at 60
    // and a count of 100, mid is (9 * 60 + 10 * 40) / 100 = 9.4.
    const double mid = (double(o) * ct + double(t) * co) / nonZero(co + ct);
    // Keeps the median strictly inside the range, because callers divide by it and by its distance
    // from the top.
    return std::clamp(mid, 0.001, limit - 0.001);
}

// The exponent fitted between shadow and highlight on a cumulative heap: the
// curve (C - C(lo)) / (C(hi) - C(lo)) = ((X - lo) / (hi - lo))^s on a log
// scale, points at evenly spaced levels and at evenly spaced counts.
template <std::size_t Bins>
bool fitExponent(const std::uint64_t (&sums)[Bins], double count, std::int64_t lo, std::int64_t hi,
    std::uint32_t lowPerCent, std::uint32_t highPerCent, double* exponent)
{
    const double span = double(hi - lo);
    const double c0 = double(sums[lo]);
    const double c1 = double(sums[hi]);
    // A range without width or without samples between its ends would divide by zero in add.
    if (span <= 0 || c1 <= c0)
        return false;
    int n = 0;
    auto add = [&](double level, double cumulative) {
        const double fx = (level - double(lo)) / span;
        const double fy = (cumulative - c0) / (c1 - c0);
        lin_px[n] = level;
        lin_py[n] = cumulative;
        // A term below 1/N carries no information on a log scale.
        log_px[n] = fx < 1.0 / count ? 0.0 : std::log(fx);
        log_py[n] = fy < 1.0 / count ? 0.0 : std::log(fy);
        ++n;
    };
    // A span below 10 gives one point per level, so no level is entered twice: a span of 4 gives 5
    // points.
    const int levels = int(std::min<std::int64_t>(hi - lo, 10)) + 1;
    for (int j = 0; j < levels && n < 22; ++j) {
        const std::int64_t level = lo + std::int64_t(span * j / std::max(1, levels - 1));
        add(double(level), double(sums[level]));
    }
    for (int l = 0; l <= 10 && n < 22; ++l) {
        // Adding 5 before the division by 10 rounds to the nearest whole count. For 24 samples
        // between the ends, step 3 aims at floor(77 / 10) = 7 above c0.
        const double target = c0 + std::floor((l * (c1 - c0) + 5) / 10);
        std::int64_t i = lo;
        while (i < hi && double(sums[i]) < target)
            ++i;
        const double below = i > lo ? double(sums[i - 1]) : c0;
        // Places the target between two levels by linear interpolation. If level 40 has 100, level
        // 41 has 200 and the target is 150, the point lies at 40.5.
        const double level = i > lo ? double(i - 1) + (target - below) / nonZero(double(sums[i]) - below) : double(lo);
        add(level, target);
    }
    double slope = 0, intercept = 0;
    // The slope on the log scale is the exponent s itself. A zero or negative slope is refused,
    // since its inverse could not be raised to a fractional power below.
    if (!LinearMatching(log_px, log_py, n, &slope, &intercept) || !(slope > 0))
        return false;
    const double inverse = 1.0 / slope;
    // The percentage damps the fitted exponent: 100 keeps it and 0 gives 1. A slope of 2 has the
    // inverse 0.5 and so uses lowPerCent; at 50 the result is 1 / sqrt(0.5), about 1.41. The
    // result is then held between 1/2.8 and 2.8.
    const double perCent = inverse < 1 ? lowPerCent : highPerCent;
    *exponent = std::clamp(1.0 / std::pow(inverse, perCent / 100.0), 1 / 2.8, 2.8);
    return std::isfinite(*exponent);
}

// The position where the base table reaches `value`, or -1 outside its values.
double basePosition(const std::uint16_t* base, double value)
{
    const std::uint16_t* end = base + 65536;
    // The binary search requires base to hold 65536 values in ascending order; repeated values are
    // allowed.
    const std::uint16_t* first = std::lower_bound(base, end, value, [](std::uint16_t e, double v) { return double(e) < v; });
    if (first == end)
        return -1;
    if (double(*first) == value) {
        // A value held by a run of equal entries maps to the middle of the run: entries 10 to 13
        // give 11.5.
        const std::uint16_t* last = std::upper_bound(first, end, value, [](double v, std::uint16_t e) { return v < double(e); }) - 1;
        return (double(first - base) + double(last - base)) / 2;
    }
    if (first == base)
        return -1;
    // Between two entries the position is fractional. With base[4] = 100 and base[5] = 104, the
    // value 101 gives 4.25.
    const double below = double(*(first - 1));
    return double(first - base - 1) + (value - below) / nonZero(double(*first) - below);
}

// The count of a heap interpolated at a fractional bin.
double interpolated(const std::uint32_t* heap, std::size_t bins, double at)
{
    // The negated test also turns away NaN. At the last bin f is 0, so the missing neighbour has
    // no effect.
    if (!(at >= 0) || at > double(bins - 1))
        return 0;
    const std::size_t i = std::size_t(at);
    const double f = at - double(i);
    const double next = i + 1 < bins ? heap[i + 1] : 0;
    return heap[i] * (1 - f) + next * f;
}

// Fills both merged heaps and their sample totals. Base class 0x11 asks, for each output value,
// where the base table reaches it and takes the source count there. Other classes add the channels
// bin by bin and never read the base tables.
void rebuild(std::uint8_t baseClass, const std::uint32_t* const* sources8, const std::uint32_t* const* sources16,
    const std::uint16_t* const* bases, int colors)
{
    if (baseClass != 0x11) {
        for (std::size_t i = 0; i < 256; ++i) {
            std::uint32_t sum = 0;
            for (int c = 0; c < colors; ++c)
                sum += sources8[c][i];
            HeapDensityW[i] = sum;
        }
        for (std::size_t i = 0; i < 65536; ++i) {
            std::uint32_t sum = 0;
            for (int c = 0; c < colors; ++c)
                sum += sources16[c][i];
            HeapDensityW2[i] = sum;
        }
    } else {
        for (std::size_t i = 0; i < 256; ++i) {
            double sum = 0;
            for (int c = 0; c < colors; ++c) {
                // The factor 257 spreads the 256 bins over the 16-bit values, 255 * 257 being
                // 65535. The division by 257 below leads the position back to a bin.
                const double p = basePosition(bases[c], 257.0 * double(i));
                if (p >= 0)
                    sum += interpolated(sources8[c], 256, (p + 128.5) / 257);
            }
            HeapDensityW[i] = std::uint32_t(PluvTruncate(sum, 0, UINT32_MAX));
        }
        for (std::size_t i = 0; i < 65536; ++i) {
            double sum = 0;
            for (int c = 0; c < colors; ++c) {
                const double p = basePosition(bases[c], double(i));
                if (p >= 0)
                    sum += interpolated(sources16[c], 65536, p + 0.499);
            }
            HeapDensityW2[i] = std::uint32_t(PluvTruncate(sum, 0, UINT32_MAX));
        }
    }
    // Totals are added in 64 bits and capped at the 32-bit maximum, so a very large image
    // saturates instead of wrapping.
    std::uint64_t w = 0, w2 = 0;
    for (std::size_t i = 0; i < 256; ++i)
        w += HeapDensityW[i];
    for (std::size_t i = 0; i < 65536; ++i)
        w2 += HeapDensityW2[i];
    SampleOfDensityW = std::uint32_t(std::min<std::uint64_t>(w, UINT32_MAX));
    SampleOfDensityW2 = std::uint32_t(std::min<std::uint64_t>(w2, UINT32_MAX));
}

// Spreads equal or adjacent ends to at least two levels apart without leaving 0 to top: 100 and
// 100 become 99 and 101. At the top edge the pair becomes top - 2 and top, at the bottom edge 0
// and 2.
void widen(std::int64_t* lo, std::int64_t* hi, std::int64_t top)
{
    if (*hi > *lo + 1)
        return;
    if (*hi < top) {
        --*lo;
        ++*hi;
    } else {
        *lo = top - 2;
        *hi = top;
    }
    if (*lo < 0) {
        *lo = 0;
        *hi = 2;
    }
}

// The base table's value read for entry k.
double baseAt(const std::uint16_t* base, const ToneTable& table, std::uint32_t k)
{
    // Scales the entry number to the base table's 65536 positions, so that the last entry reads
    // position 65535. In a table of 4096 two-byte entries, k = 4095 gives 4095 * 65535 / 4095. The
    // 64-bit product cannot overflow for large tables.
    const std::uint64_t index = table.unit == 1 ? std::uint64_t(k) * 257 : std::uint64_t(k) * 65535 / std::max(1u, table.size - 1);
    return base[std::min<std::uint64_t>(index, 65535)];
}

} // namespace

// Bounds the value before casting, because casting a double that does not fit the integer type is
// undefined. The first test is negated so that NaN ends up at low. In between, the fraction is
// dropped towards zero.
std::int64_t PluvTruncate(double value, std::int64_t low, std::int64_t high)
{
    if (!(value >= double(low)))
        return low;
    if (value >= double(high))
        return high;
    return static_cast<std::int64_t>(value);
}

// k is not checked and must be below size. Two-byte entries are copied with memcpy, so the buffer
// needs no alignment; they are in the machine's byte order.
std::uint32_t ToneTable::get(std::uint32_t k) const
{
    if (unit == 1)
        return bytes[k];
    std::uint16_t v;
    std::memcpy(&v, bytes + 2 * std::size_t(k), 2);
    return v;
}

void ToneTable::set(std::uint32_t k, double value) const
{
    const auto v = static_cast<std::uint32_t>(PluvTruncate(value, 0, range));
    if (unit == 1) {
        bytes[k] = static_cast<std::uint8_t>(v);
    } else {
        const auto v16 = static_cast<std::uint16_t>(v);
        std::memcpy(bytes + 2 * std::size_t(k), &v16, 2);
    }
}

// The base table is read only for base class 0x11. The single channel goes through the same path
// as RGB, with a channel count of 1.
void UpdateHeapDensity_With2ndBase_MONO(std::uint8_t baseClass, const std::uint16_t* baseTable)
{
    const std::uint32_t* sources8[1] = {HeapDensityM};
    const std::uint32_t* sources16[1] = {HeapDensityM2};
    const std::uint16_t* bases[1] = {baseTable};
    rebuild(baseClass, sources8, sources16, bases, 1);
}

void UpdateHeapDensity_With2ndBase_RGB(std::uint8_t baseClass, const std::uint16_t* const baseTables[3])
{
    const std::uint32_t* sources8[3] = {HeapDensityR, HeapDensityG, HeapDensityB};
    const std::uint32_t* sources16[3] = {HeapDensityR2, HeapDensityG2, HeapDensityB2};
    rebuild(baseClass, sources8, sources16, baseTables, 3);
}

// Least-squares line through n points. For (0, 1) and (1, 3), d is 2 * 1 - 1 * 1 = 1, the slope 2
// and the intercept 1. It fails, leaving both results 0, when there are no points or d is 0, as
// when the x values are all 0.
bool LinearMatching(const double* x, const double* y, int n, double* slope, double* intercept)
{
    *slope = *intercept = 0;
    if (n <= 0)
        return false;
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    const double d = n * sxx - sx * sx;
    if (d == 0)
        return false;
    *slope = (n * sxy - sx * sy) / d;
    *intercept = (sy * sxx - sxy * sx) / d;
    return true;
}

// Works on a 256-bin heap. It finds both ends by sample counts, classifies the page by where the
// median lies between them, moves the ends according to that class and fits the exponent last, on
// the final ends.
Ver10Result AnalyzeGammaPhoto_ver10(const std::uint32_t* heap, std::uint32_t count, std::uint32_t exponentLowPerCent,
    std::uint32_t exponentHighPerCent, int selector, std::uint32_t highlightWord, std::uint32_t shadowWord, double scale)
{
    Ver10Result r;
    cumulate(heap, SumHeap1);
    const double n = count;
    // The number of samples that may lie beyond the highlight, at least 1. With 1000000 samples, a
    // word of 100 and a scale of 0.0001 it is 10000, so the highlight is the first level reaching
    // 990000. The shadow is counted the same way from the dark end.
    const double a = std::max<std::int64_t>(1, PluvTruncate(highlightWord * n * scale, 0, INT32_MAX));
    const double b = std::max<std::int64_t>(1, PluvTruncate(shadowWord * n * scale, 0, INT32_MAX));
    std::int64_t hi = firstReaching(SumHeap1, n - a);
    std::int64_t lo = firstReaching(SumHeap1, b);
    widen(&lo, &hi, 255);
    const double mid = medianLevel(SumHeap1, n, 255);

    // f reaches 1 when the median lies within about the lowest quarter of the range. For lo = 10,
    // mid = 30 and hi = 210 it is (200 - 60) / 21 = 6.7, so g is about 2.6. h and i measure the
    // same from the highlight side.
    const double f = (hi - lo - 3 * (mid - lo)) / nonZero(mid - lo + 1);
    const double g = f >= 1 ? std::sqrt(f) : 1;
    const double h = (hi - lo - 3 * (hi - mid)) / nonZero(hi - mid + 1);
    const double i = h >= 1 ? std::sqrt(h) : 1;
    const std::int64_t j = PluvTruncate((hi - mid) * g + mid, -1000000, 1000000);
    std::int64_t limit = hi;
    // Caps how far the highlight may rise on a dark page: the room above the median is divided by
    // about g. For mid = 20, hi = 100 and g = 2, j is 180 and the limit is (80 + 80 * 235) / 160 +
    // 20 = 138.
    if (j <= 254)
        limit = std::min<std::int64_t>(255, PluvTruncate((0.5 * (j - mid) + (hi - mid) * (255 - mid)) / nonZero(j - mid) + mid, -1000000, 1000000));

    static constexpr std::uint16_t kSelected[7] = {0x3010, 0x3020, 0x3030, 0x3040, 0x3050, 0x3080, 0x3090};
    // A selector from 1 to 7 forces the class; other values leave the choice to the measurements.
    if (selector >= 1 && selector <= 7)
        r.code = kSelected[selector - 1];
    else if (g > 1)
        r.code = lo > 8 ? 0x3040 : hi < 224 ? 0x3020 : 0x3060;
    else if (i > 1)
        r.code = hi < 247 ? 0x3050 : lo < 32 ? 0x3070 : 0x3030;
    else
        r.code = 0x3000;

    // mh and ml are the unused shares above the highlight and below the shadow, each relative to
    // the median's distance from that end. o is the highlight at which both shares match: mid =
    // 100 and lo = 20 give ml = 0.2 and o = 255 - 0.2 * 155 = 224.
    const double mh = (255 - hi) / nonZero(255 - mid);
    const double ml = lo / nonZero(mid);
    const std::int64_t o = PluvTruncate(255 - ml * (255 - mid), -1000000, 1000000);
    // The second hex digit from the right selects the correction, so 0x3040 takes case 4. The
    // digit must be read before 0x100 is added to the code, though that flag lies outside it.
    switch ((r.code >> 4) & 0xF) {
    case 2: case 4: case 6:
        if (ml <= mh)
            hi = std::max(hi, o);
        hi = std::min(hi, limit);
        break;
    case 5:
        if (ml > mh)
            lo = std::min(lo, PluvTruncate(mid * mh, -1000000, 1000000));
        else if (hi < o)
            hi += PluvTruncate((o - hi) / i + 0.5, -1000000, 1000000);
        break;
    case 8:
        break;
    case 9:
        lo = 0;
        hi = 255;
        break;
    default:
        // Moves the end with the larger unused share outwards until the shares match, so this step
        // never narrows the range.
        if (ml > mh)
            lo = std::min(lo, PluvTruncate(mid * mh, -1000000, 1000000));
        else
            hi = std::max(hi, o);
        break;
    }
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, 255);
    if (lo >= hi) {
        lo = 0;
        hi = 255;
    }
    // The condition means that the ends are less than 127 levels apart. The end closer to its own
    // extreme stays and the other moves to a distance of 127: lo = 50 and hi = 150 become 50 and
    // 177. The flag 0x100 records this.
    if ((255 - hi) + lo > 128) {
        r.code |= 0x100;
        if (lo < 255 - hi)
            hi = lo + 127;
        else
            lo = hi - 127;
    }
    // Without a usable fit the result falls back to the full range with exponent 1, while the code
    // keeps its class.
    if (!fitExponent(SumHeap1, n, lo, hi, exponentLowPerCent, exponentHighPerCent, &r.exponent)) {
        r.exponent = 1;
        lo = 0;
        hi = 255;
    }
    r.highlight = int(hi);
    r.shadow = int(lo);
    return r;
}

Ver11Result AnalyzeGammaPhoto_ver11(const std::uint32_t* heap, std::uint32_t count, double scale,
    const std::array<std::uint32_t, 21>& s)
{
    // The enumerators are indexes 0 to 20 into the settings array, so their order must match the
    // order in which the caller fills it.
    enum { b, c, d, e, f, g, h, o, r, t, u, v, w, B, C, D, E, F, G, H, I };
    Ver11Result out;
    cumulate(heap, SumHeap2);
    const double n = count;
    auto counted = [&](int setting) {
        // Turns a setting into a number of samples, rounded and at least 1, so that a zero setting
        // still needs one sample.
        return double(std::max<std::int64_t>(1, PluvTruncate(std::round(s[std::size_t(setting)] * n * scale), 0, INT32_MAX)));
    };
    std::int64_t hiF = firstReaching(SumHeap2, n - counted(f));
    std::int64_t hiE = firstReaching(SumHeap2, n - counted(e));
    std::int64_t lane2 = firstReaching(SumHeap2, n - counted(v));
    std::int64_t lane3 = firstReaching(SumHeap2, n - counted(u));
    std::int64_t hiT = firstReaching(SumHeap2, n - counted(t));
    const std::int64_t h0 = firstReaching(SumHeap2, n - counted(g));
    const std::int64_t l0 = firstReaching(SumHeap2, counted(h));
    const std::int64_t shO = firstReaching(SumHeap2, counted(o));
    const std::int64_t shR = firstReaching(SumHeap2, counted(r));
    std::int64_t shB = firstReaching(SumHeap2, counted(B));
    std::int64_t shC = firstReaching(SumHeap2, counted(C));
    std::int64_t shD = firstReaching(SumHeap2, counted(D));
    const double mid = medianLevel(SumHeap2, n, 65535);
    const double dd = s[d];

    std::int64_t h1 = h0, l1 = l0;
    out.code = 0x3080;
    // q is the part of the 16-bit range cut off at both ends, and dd the most that may be cut. The
    // excess is given back in proportion. With l0 = 10000, h0 = 45535 and dd = 15000, q is 30000,
    // h1 becomes 55535 and l1 5000, which cuts exactly 15000.
    const double q = double(l0 + (65535 - h0));
    if (dd < q) {
        h1 = std::min<std::int64_t>(65535, h0 + PluvTruncate((65535 - h0) * (q - dd) / nonZero(q) + 0.5, 0, 65535));
        // The neighbouring levels shift by the same distance as their end, so the gaps between
        // them, used below for end and toe, survive unless a limit is hit.
        const std::int64_t up = h1 - h0;
        hiT = std::min<std::int64_t>(65535, hiT + up);
        lane2 = std::min<std::int64_t>(65535, lane2 + up);
        lane3 = std::min<std::int64_t>(65535, lane3 + up);
        l1 = std::max<std::int64_t>(0, std::int64_t(dd) + h1 - 65535);
        const std::int64_t down = l0 - l1;
        shB = std::max<std::int64_t>(0, shB - down);
        shC = std::max<std::int64_t>(0, shC - down);
        shD = std::max<std::int64_t>(0, shD - down);
        out.code = 0x3088;
    }
    std::int64_t s0 = shR;
    const double q2 = double(s0 - hiE + 65535);
    if (dd < q2) {
        hiE = std::min<std::int64_t>(65535, hiE + PluvTruncate((65535 - hiE) * (q2 - dd) / nonZero(q2) + 0.5, 0, 65535));
        s0 = std::max<std::int64_t>(0, std::int64_t(dd) + hiE - 65535);
        out.code = 0x3088;
    }

    const std::int64_t top = std::max(hiE, h1);
    const std::int64_t bottom = std::min(l1, s0);
    const double span = double(top - bottom);
    std::int64_t lowKnee1 = bottom, lowKnee2 = bottom, highKnee1 = top, highKnee2 = top;
    if (span >= 2) {
        auto part = [&](int setting) { return PluvTruncate(s[std::size_t(setting)] * span * scale + 0.9, 0, 65535); };
        // The knees lie a set share of the span inside the ends but stop at the median, so the low
        // and high knees cannot cross. Below a span of 2 they stay on the ends.
        lowKnee1 = std::min<std::int64_t>(std::llround(mid), bottom + part(H));
        lowKnee2 = std::min<std::int64_t>(PluvTruncate(mid + 0.01, 0, 65535), bottom + part(I));
        highKnee1 = std::max<std::int64_t>(PluvTruncate(mid + 0.99, 0, 65535), top - part(F));
        highKnee2 = std::max<std::int64_t>(std::llround(mid), top - part(G));
    }
    // A factor whose difference is negative counts as 1.
    auto factor = [](std::int64_t difference) { return double(std::max<std::int64_t>(difference, 1)); };
    // Extends the highlight by a weighted geometric mean of two neighbouring gaps. Factors of 400
    // and 900 give 600, and with a combined weight of 0.5 the end lies 300 above hiT. The toe
    // mirrors this downwards.
    out.end = std::min<std::int64_t>(65535,
        hiT + PluvTruncate(s[w] * std::floor(std::sqrt(factor(lane3 - lane2 + 1) * factor(hiT - lane3 + 1))) * scale, 0, 65535));
    out.top = top;
    out.first = std::min(hiF, highKnee1);
    out.high = std::min(h1, highKnee2);
    out.low = std::max(lowKnee1, l1);
    out.knee = std::max<std::int64_t>(lowKnee2, std::min<std::int64_t>(shO, 65535));
    out.bottom = bottom;
    out.toe = std::max<std::int64_t>(0,
        shB - PluvTruncate(s[E] * std::floor(std::sqrt(factor(shD - shC + 1) * factor(shC - shB + 1))) * scale, 0, 65535));
    if (!fitExponent(SumHeap2, n, l1, h1, s[b], s[c], &out.exponent))
        out.exponent = 1;
    return out;
}

void AdaptiveGammaPhotoCalulateType1(double highlight, double shadow, const ToneTable& table, double exponent)
{
    // The limits come as 16-bit levels and are converted to the table's own scale before the
    // comparison. Testing x <= lo first keeps the base of the power positive.
    const double hi = table.fromLevel16(highlight), lo = table.fromLevel16(shadow);
    for (std::uint32_t k = 0; k < table.size; ++k) {
        const double x = table.level(k);
        if (x <= lo)
            table.set(k, 0);
        else if (x >= hi)
            table.set(k, table.range);
        else
            table.set(k, std::pow((x - lo) / nonZero(hi - lo), exponent) * table.range);
    }
}

void AdaptiveGammaPhotoCalulateType2(double top, double bottom, const std::uint16_t* base, const ToneTable& table,
    double exponent)
{
    const double f = top == bottom ? 1.0 : top - bottom;
    for (std::uint32_t k = 0; k < table.size; ++k) {
        // The curve runs over the base table's value instead of the entry's level. With bottom =
        // 10000, top = 60000, a base value of 35000, exponent 2 and range 255, the entry is 0.25 *
        // 255, stored as 63.
        const double e = std::max(0.0, baseAt(base, table, k) - bottom);
        table.set(k, std::pow(std::min(f, e) / f, exponent) * table.range);
    }
}

void AdaptiveGammaThruCalulateType1(const ToneTable& table)
{
    // In two-byte tables full output is already reached at level 65280, that is 0xFF00; in byte
    // tables it is reached at 255.
    const double limit = table.unit == 1 ? 255.0 : 65280.0;
    for (std::uint32_t k = 0; k < table.size; ++k) {
        const double x = table.level(k);
        table.set(k, x <= 0 ? 0.0 : x < limit ? std::trunc(x * table.range / limit) : double(table.range));
    }
}

void AdaptiveGammaThruCalulateType2(double top, double bottom, const std::uint16_t* base, const ToneTable& table)
{
    AdaptiveGammaPhotoCalulateType2(top, bottom, base, table, 1.0);
}

void CalculateLineFuncTable(const ToneTable& table, double high, double low)
{
    const double c = table.fromLevel16(high), d = table.fromLevel16(low);
    for (std::uint32_t k = 0; k < table.size; ++k) {
        const double x = table.level(k);
        if (x <= d)
            table.set(k, 0);
        else if (x >= c)
            table.set(k, table.range);
        else
            table.set(k, (x - d) * table.range / nonZero(c - d));
    }
}

// Replaces the two ends of a curve already in the table with hyperbolas, a shoulder between first
// and end and a toe between toe and knee. Entries outside these stretches keep their values.
void CalculateHyperboraFuncTable(const ToneTable& table, const CurveLevels& levels16, double exponent, double scale,
    double shoulderStrength, double toeStrength)
{
    const double end = table.fromLevel16(levels16.end), first = table.fromLevel16(levels16.first);
    const double high = table.fromLevel16(levels16.high), low = table.fromLevel16(levels16.low);
    const double knee = table.fromLevel16(levels16.knee), toe = table.fromLevel16(levels16.toe);
    const double range = table.range;
    const double step = table.unit == 1 ? 1.0 : 65536.0 / table.size;
    auto entryAt = [&](double level) {
        return std::uint32_t(PluvTruncate(level / step, 0, table.size - 1));
    };
    // Both joining values must be read before the loops below, which overwrite the entries at
    // first and knee.
    const double u = table.get(entryAt(first));
    const double v = table.get(entryAt(knee));
    const double span = nonZero(high - low);

    // The slope of the power curve at first, that is, its derivative there; w2 is the same at
    // knee. The minimum of 0.001 keeps the divisions below finite.
    const double w = std::max(0.001, std::pow((first - low) / span, exponent - 1) * range * exponent / span);
    // c is where the tangent at first would reach full range: u = 205, w = 2, first = 200 and
    // range 255 give 225. z is where the tangent at knee would reach 0.
    const double c = std::min(range, std::trunc((range - u) / w + first + 0.99));
    const double w2 = std::max(0.001, std::pow((knee - low) / span, exponent - 1) * range * exponent / span);
    const double z = std::max(0.0, std::trunc(knee - v / w2));

    if (first < c && c < end) {
        const double f = 1.0 / (c - first);
        const double q = 4.0 / w * std::max(0.001, shoulderStrength * scale * std::min(1.0, std::max(0.001, (end - c) / nonZero(c - knee))));
        // Far left of c this follows a line of slope w, far right it flattens to 0; q sets how
        // round the bend is. k and o then scale and shift it to pass through u at first and the
        // full range at end.
        auto hyper = [&](double y) { return (std::sqrt(y * y + q) - y) * w * -0.5; };
        const double hn = hyper((end - c) * f), i0 = hyper((first - c) * f);
        const double k = (range - u) / nonZero(hn - i0);
        const double i1 = u - range - i0 * k;
        // Both offsets are equal apart from floating-point error; the larger one is taken, and set
        // limits any excess to the range.
        const double o = (hn * k + i1 > 0 ? i1 : -hn * k) + range;
        for (std::uint32_t e = entryAt(first); e < table.size && table.level(e) < end; ++e)
            table.set(e, std::trunc(hyper((table.level(e) - c) * f) * k + o + 0.5));
    }
    if (toe < z && z < knee) {
        const double g = 1.0 / (knee - z);
        const double q2 = 4.0 / w2 * std::max(0.001, toeStrength * scale * std::min(1.0, std::max(0.001, (z - toe) / nonZero(knee - toe))));
        auto toeCurve = [&](double y) { return (-y - std::sqrt(y * y + q2)) * w2 * -0.5; };
        const double hk = toeCurve(1), jt = toeCurve((toe - z) * g);
        const double k2 = v / nonZero(hk - jt);
        const double o2 = jt * k2 + (v - hk * k2) > 0 ? v - hk * k2 : -jt * k2;
        // The toe is written downwards from knee, with a signed index so that the loop can end
        // after entry 0.
        for (std::int64_t e = entryAt(knee); e >= 0 && table.level(std::uint32_t(e)) > toe; --e)
            table.set(std::uint32_t(e), std::trunc(toeCurve((table.level(std::uint32_t(e)) - z) * g) * k2 + o2 + 0.5));
    }
}

void AdaptiveGammaPhotoCalulateType3(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const ToneTable& table)
{
    // The main curve must be written first, because the hyperbola step reads its joining values
    // from the table.
    AdaptiveGammaPhotoCalulateType1(levels.high, levels.low, table, exponent);
    CalculateHyperboraFuncTable(table, levels, exponent, scale, shoulderStrength, toeStrength);
}

void AdaptiveGammaPhotoCalulateType4(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const std::uint16_t* base, const ToneTable& table)
{
    AdaptiveGammaPhotoCalulateType2(levels.high, levels.low, base, table, exponent);
    CalculateHyperboraFuncTable(table, levels, exponent, scale, shoulderStrength, toeStrength);
}

void AdaptiveGammaThruCalulateType3(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const ToneTable& table)
{
    // The straight line ignores the exponent, which here only shapes the slopes used for the two
    // ends.
    CalculateLineFuncTable(table, levels.high, levels.low);
    CalculateHyperboraFuncTable(table, levels, exponent, scale, shoulderStrength, toeStrength);
}

void AdaptiveGammaCMM_CalulateType3(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const ToneTable& table)
{
    AdaptiveGammaThruCalulateType3(levels, exponent, scale, shoulderStrength, toeStrength, table);
}

void EffectMonitorGamma(const tagPLUV_MONITOR_REQUEST* request, const ToneTable& table)
{
    // Without a request of kind 0x200 the table stays as it is.
    if (!request || request->Kind != 0x200)
        return;
    const double gamma = request->Gamma;
    // The clamp keeps the product within what llround can return. A gamma that rounds to 1.0000
    // copies the values exactly instead of passing them through pow and truncation; one below
    // 0.00005 uses exponent 1.
    const long long rounded = std::llround(std::clamp(10000 * gamma, -1e12, 1e12));
    const double exponent = rounded < 1 ? 1.0 : 1.0 / gamma;
    for (std::uint32_t i = 0; i < 65536; ++i) {
        MonitorGamma[i] = rounded == 10000
            ? std::uint16_t(i)
            : std::uint16_t(PluvTruncate(std::pow(i / 65535.0, exponent) * 65535, 0, 65535));
    }
    // Byte entries are widened by 257 for the lookup and reduced to the high byte afterwards. With
    // gamma 1, 128 becomes 32896 and returns as 128.
    for (std::uint32_t k = 0; k < table.size; ++k) {
        const std::uint32_t value = table.get(k);
        // Two-byte entries are looked up by their value: the monitor table
        // covers the whole value range whatever the table's size.
        table.set(k, table.unit == 1 ? double(MonitorGamma[value * 257] >> 8) : double(MonitorGamma[value]));
    }
}
