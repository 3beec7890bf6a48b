// The search of one pyramid layer: it is scanned with a 20 x 20 window on a
// coarse grid, the channels' LBP stages pick the positions worth a fine
// search, and the rectangle stages score them.

#include "fd_p.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <utility>

#define FD_SOURCE_UNIT "fddetect"

namespace {

constexpr int kEdgeSide = 18;       // min(pattern width, pattern height) - 2
constexpr int kEdgeMinimum = 60;

struct Hit {
    const FD_HidChannel* channel;
    int lbpSum;
};

int edgeCount(const FDImage* edgeSum, int offset, int step)
{
    const auto* e = reinterpret_cast<const std::uint32_t*>(edgeSum->data) + offset;
    const int a = step + 1;
    const int b = (kEdgeSide + 1) * step + 1;
    return int(e[a] - e[a + kEdgeSide] - e[b] + e[b + kEdgeSide]);
}

// The LBP stage of one window, as ifdLbpStage gives it: the first test comes
// after the fifth feature, so those five are summed without one. The search
// runs the same stage over many windows at once (lbpStageRace).
inline bool lbpStage(const FD_HidChannel* channel, int offset, int* sum)
{
    const FD_HidLbpFeature* f = channel->lbpFeatures;
    const std::uint8_t* bins = channel->lbpBinTable;
    const int n = channel->lbpCount;
    int s = 0;
    int k = 0;
    if (n >= 5) {
        s = f[0].weights[bins[f[0].pixel[offset]]] + f[1].weights[bins[f[1].pixel[offset]]]
            + f[2].weights[bins[f[2].pixel[offset]]] + f[3].weights[bins[f[3].pixel[offset]]]
            + f[4].weights[bins[f[4].pixel[offset]]];
        if (s < f[4].threshold) {
            *sum = s;
            return false;
        }
        k = 5;
    }
    for (; k < n; ++k) {
        s += f[k].weights[bins[f[k].pixel[offset]]];
        if ((k == 4 || k == 6 || k >= 9) && s < f[k].threshold) {
            *sum = s;
            return false;
        }
    }
    *sum = s;
    return true;
}

// The weight index of a rectangle feature for the window at `offset`.
inline int rectIndex(const FD_HidRectFeature* f, int offset)
{
    auto area = [offset](const std::uint32_t* corner, int w, int hs) {
        const std::uint32_t* q = corner + offset;
        return q[w + hs] + q[0] - q[w] - q[hs];
    };
    const std::uint32_t r0 = area(f->corner[0], f->width1, f->heightStep1);
    const std::uint32_t r3 = area(f->corner[3], f->width2, f->heightStep2);
    return int(area(f->corner[1], f->width1, f->heightStep1) > r0)
        + 2 * int(area(f->corner[2], f->width1, f->heightStep1) > r0)
        + 4 * int(area(f->corner[4], f->width2, f->heightStep2) > r3)
        + 8 * int(area(f->corner[5], f->width2, f->heightStep2) > r3);
}

// The rectangle stages from feature k on.
inline bool rectStagesFrom(const FD_HidChannel* channel, int k, int offset, int* sum)
{
    int s = *sum;
    const FD_HidRectFeature* f = channel->rectFeatures + k;
    for (; k < channel->rectCount; ++k, ++f) {
        s += f->weights[rectIndex(f, offset)];
        if (s < f->threshold) {
            *sum = s;
            return false;
        }
    }
    *sum = s;
    return true;
}

inline bool rectStages(const FD_HidChannel* channel, int offset, int* sum)
{
    return rectStagesFrom(channel, 0, offset, sum);
}

// Windows in a race: offset and running sum, compacted after every test.
// Races are run for one channel over many windows at once, so that no branch
// depends on a window's sum: exits spread over many features, and a window-
// by-window early exit mispredicted on nearly every window.
struct Window {
    int offset;
    int sum;
};

// A race reads its windows from `now` and writes those kept to `next`; the
// two never overlap, so no load waits on the store of a kept window.
struct RacePair {
    Window* now;
    Window* next;
    void turn() { std::swap(now, next); }
};

// The rectangle stages for two windows of one channel side by side, while
// both pass: a feature's corners and sizes are read once for the two. Each
// window gets the answer and sum rectStages gives it.
void rectStagesPair(const FD_HidChannel* channel, const Window* w, bool* passed, int* sums)
{
    int a = w[0].sum;
    int b = w[1].sum;
    const FD_HidRectFeature* f = channel->rectFeatures;
    int k = 0;
    for (; k < channel->rectCount; ++k, ++f) {
        a += f->weights[rectIndex(f, w[0].offset)];
        b += f->weights[rectIndex(f, w[1].offset)];
        if (a < f->threshold || b < f->threshold)
            break;
    }
    sums[0] = a;
    sums[1] = b;
    if (k == channel->rectCount) {
        passed[0] = passed[1] = true;
        return;
    }
    // The one that did not fail here goes on alone.
    passed[0] = a >= f->threshold && rectStagesFrom(channel, k + 1, w[0].offset, &sums[0]);
    passed[1] = b >= f->threshold && rectStagesFrom(channel, k + 1, w[1].offset, &sums[1]);
}

// An LBP feature as the races read it: the upright bin of its code, from one
// of the layer's bin images, indexes weights with the channel's turn folded
// in, so no bin table is looked up per window.
struct RaceFeature {
    const std::uint8_t* bin;    // for the window at the origin
    const std::int8_t* weights; // a channel's features' weights lie kWeightStride apart
    int threshold;
};

constexpr int kWeightStride = FD_UPRIGHT_WEIGHT_STRIDE;

// Adds LBP features f[0 .. M - 1] for every window in the race and keeps the
// windows whose running sum reaches the threshold after each feature whose
// bit is set in `tests`. A window that fails one test is dropped however the
// others went, so taking a few tests together changes no answer and no sum
// of a window that passes.
template <int M>
inline __attribute__((always_inline)) int lbpSegment(const RaceFeature* f, unsigned tests, RacePair& race, int alive)
{
    const std::uint8_t* bin[M];
    const std::int8_t* weights = f[0].weights;
    int threshold[M];
    for (int j = 0; j < M; ++j) {
        bin[j] = f[j].bin;
        // An untested feature gets a threshold no sum falls below.
        threshold[j] = (tests >> j) & 1 ? f[j].threshold : INT_MIN;
    }
    const Window* in = race.now;
    Window* out = race.next;
    int kept = 0;
    for (int i = 0; i < alive; ++i) {
        const int p = in[i].offset;
        int s = in[i].sum;
        int pass = 1;
#pragma GCC unroll 8
        for (int j = 0; j < M; ++j) {
            s += weights[j * kWeightStride + bin[j][p]];
            pass &= int(s >= threshold[j]);
        }
        out[kept] = {p, s};
        kept += pass;
    }
    race.turn();
    return kept;
}

// Tests follow LBP features 4, 6 and 9, then every one.
constexpr bool lbpTested(int k)
{
    return k == 4 || k == 6 || k >= 9;
}

// The rest of the LBP stage for windows that have summed features
// f[0 .. k - 1], k at least 10: from there every feature is tested, so the
// features go four at a time.
int lbpStageRaceFrom(const RaceFeature* f, int k, int n, RacePair& race, int alive)
{
    for (; k + 4 <= n && alive > 0; k += 4)
        alive = lbpSegment<4>(f + k, 15u, race, alive);
    for (; k < n && alive > 0; ++k)
        alive = lbpSegment<1>(f + k, 1u, race, alive);
    return alive;
}

// lbpStage for every window of the race over a channel's n features; the
// windows left in `race.now` have passed, in their order, with their sums.
int lbpStageRace(const RaceFeature* f, int n, RacePair& race, int alive)
{
    if (n >= 10) {
        alive = lbpSegment<5>(f, 1u << 4, race, alive);
        if (alive > 0)
            alive = lbpSegment<5>(f + 5, (1u << 1) | (1u << 4), race, alive);
        return lbpStageRaceFrom(f, 10, n, race, alive);
    }
    for (int k = 0; k < n && alive > 0; ++k)
        alive = lbpSegment<1>(f + k, lbpTested(k) ? 1u : 0u, race, alive);
    return alive;
}

// The vector path of the coarse search. Most coarse windows pass the first
// LBP tests (three in four pass the first), so racing them one by one spends
// most of the search there. Instead the first kDenseFeatures features are
// summed for 32 coarse positions of a row at once: the layer's upright bins
// are laid out once per layer in one plane per column phase of the coarse
// grid, where the bins of consecutive coarse positions lie side by side, and
// a feature's 59 weights are looked up from four 16-byte tables. The
// positions left go on through the plain race; sums are integers and the
// tests the same, so both paths give the same hits with the same sums.
constexpr int kDenseFeatures = 16;
constexpr int kLanes = 32;

std::atomic<bool> vectorSearchAllowed{true};

bool vectorSearch()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && vectorSearchAllowed.load(std::memory_order_relaxed);
}

// The weight of each lane's bin, bins 0 .. 63.
__attribute__((target("avx2"))) inline __m256i weightsOfBins(const std::int8_t* weights, __m256i bin)
{
    const auto* table = reinterpret_cast<const __m128i*>(weights);
    // pshufb takes the low four bits; bits 4 and 5 choose among the tables.
    __m256i part[4];
    for (int k = 0; k < 4; ++k)
        part[k] = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(table + k)), bin);
    const __m256i bit4 = _mm256_slli_epi16(bin, 3);
    const __m256i bit5 = _mm256_slli_epi16(bin, 2);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(part[0], part[1], bit4), _mm256_blendv_epi8(part[2], part[3], bit4),
        bit5);
}

// Sums the dense features for every coarse position of one row whose byte in
// `live` is set, and writes the positions that pass every test among them to
// `out` in their order, with their sums. Features are bound to the coarse
// planes (RaceTables::buildPlanes); `row` is the row's offset there, and a
// window's offset is the row's plus its position.
__attribute__((target("avx2"))) int denseLbpRow(const RaceFeature* f, const std::uint8_t* live, int positions,
    int row, Window* out)
{
    int kept = 0;
    for (int i0 = 0; i0 < positions; i0 += kLanes) {
        const __m256i candidates = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(live + i0));
        if (_mm256_testz_si256(candidates, candidates))
            continue;
        // Sums and live masks of lanes 0-15 and 16-31, sixteen bits a lane.
        __m256i sumLow = _mm256_setzero_si256();
        __m256i sumHigh = _mm256_setzero_si256();
        __m256i liveLow = _mm256_cvtepi8_epi16(_mm256_castsi256_si128(candidates));
        __m256i liveHigh = _mm256_cvtepi8_epi16(_mm256_extracti128_si256(candidates, 1));
#pragma GCC unroll 16
        for (int j = 0; j < kDenseFeatures; ++j) {
            const __m256i bin = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f[j].bin + row + i0));
            const __m256i w = weightsOfBins(f[j].weights, bin);
            sumLow = _mm256_add_epi16(sumLow, _mm256_cvtepi8_epi16(_mm256_castsi256_si128(w)));
            sumHigh = _mm256_add_epi16(sumHigh, _mm256_cvtepi8_epi16(_mm256_extracti128_si256(w, 1)));
            if (lbpTested(j)) {
                const __m256i threshold = _mm256_set1_epi16(std::int16_t(f[j].threshold));
                liveLow = _mm256_andnot_si256(_mm256_cmpgt_epi16(threshold, sumLow), liveLow);
                liveHigh = _mm256_andnot_si256(_mm256_cmpgt_epi16(threshold, sumHigh), liveHigh);
                if (_mm256_testz_si256(_mm256_or_si256(liveLow, liveHigh), _mm256_or_si256(liveLow, liveHigh)))
                    break;
            }
        }
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(liveLow, liveHigh), 0xD8);
        std::uint32_t mask = std::uint32_t(_mm256_movemask_epi8(packed));
        if (mask == 0)
            continue;
        alignas(32) std::int16_t sums[kLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sumLow);
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums + 16), sumHigh);
        for (; mask != 0; mask &= mask - 1) {
            const int lane = __builtin_ctz(mask);
            out[kept++] = {row + i0 + lane, sums[lane]};
        }
    }
    return kept;
}

// The upright bins of one layer's LBP codes, and every channel's features
// bound to them; for the vector path also the bins in coarse-grid planes and
// the dense features of every channel long enough, bound to those.
struct RaceTables {
    void* block = nullptr;
    void* planeBlock = nullptr;
    const RaceFeature* features[FD_MAX_CHANNELS] = {};
    const RaceFeature* coarse[FD_MAX_CHANNELS] = {};
    std::ptrdiff_t planeStep = 0;   // bytes from one plane row to the next

    // Plane (r, d) holds at column c of row y the bin of radius index r at
    // x = xStart + d + K * c, so coarse position i of a row reads column i
    // of phase 0, and a feature dx to its right column i + dx / K of phase
    // dx % K. Columns past the row read 0; every plane row is long enough
    // for a last block of lanes. Only the planes are read for coarse windows
    // of channels long enough for the vector path: a row's planes stay in
    // the first-level cache while every channel runs over it.
    int buildPlanes(const FD_HidClassifier* hid, int xStart, int K)
    {
        const int step = hid->lbpImg[0]->step;
        const int columns = (step + K - 1) / K;
        planeStep = ((columns + 2 * kLanes - 1) / kLanes) * kLanes;
        const std::size_t rows[2] = {std::size_t(hid->lbpImg[0]->height), std::size_t(hid->lbpImg[1]->height)};
        const std::size_t planeBytes[2] = {rows[0] * std::size_t(planeStep), rows[1] * std::size_t(planeStep)};
        std::size_t featureCount = 0;
        for (int c = 0; c < hid->channelCount; ++c)
            if (hid->channels[c].lbpCount >= kDenseFeatures)
                featureCount += std::size_t(hid->channels[c].lbpCount);
        if (fdMalloc(&planeBlock, featureCount * sizeof(RaceFeature) + std::size_t(K) * (planeBytes[0] + planeBytes[1]))
            != 0)
            return FD_ERR_MEMORY;
        auto* table = static_cast<RaceFeature*>(planeBlock);
        std::uint8_t* planes[2];
        planes[0] = reinterpret_cast<std::uint8_t*>(table + featureCount);
        planes[1] = planes[0] + std::size_t(K) * planeBytes[0];
        for (int r = 0; r < 2; ++r) {
            const std::uint8_t* code = hid->lbpImg[r]->data;
            for (int d = 0; d < K; ++d) {
                std::uint8_t* plane = planes[r] + std::size_t(d) * planeBytes[r];
                for (std::size_t y = 0; y < rows[r]; ++y) {
                    const std::uint8_t* in = code + y * std::size_t(step);
                    std::uint8_t* out = plane + y * std::size_t(planeStep);
                    for (int c = 0, x = xStart + d; x < step; ++c, x += K)
                        out[c] = g_uniformLbpTable0[in[x]];
                }
            }
        }
        for (int c = 0; c < hid->channelCount; ++c) {
            const FD_HidChannel& channel = hid->channels[c];
            if (channel.lbpCount < kDenseFeatures)
                continue;
            const FD_LbpFeature* source = hid->classifier->channels[c].lbpFeatures;
            coarse[c] = table;
            for (int k = 0; k < channel.lbpCount; ++k, ++table) {
                const FD_HidLbpFeature& f = channel.lbpFeatures[k];
                const int r = source[k].radiusIndex ? 1 : 0;
                const std::ptrdiff_t offset = f.pixel - hid->lbpImg[r]->data;
                const std::ptrdiff_t dy = offset / step;
                const std::ptrdiff_t dx = offset % step;
                table->bin = planes[r] + std::size_t(dx % K) * planeBytes[r] + dy * planeStep + dx / K;
                table->weights = f.uprightWeights;
                table->threshold = f.threshold;
            }
        }
        return 0;
    }

    int build(const FD_HidClassifier* hid)
    {
        std::size_t featureCount = 0;
        for (int c = 0; c < hid->channelCount; ++c)
            featureCount += std::size_t(hid->channels[c].lbpCount);
        std::size_t imageBytes[2];
        for (int r = 0; r < 2; ++r)
            imageBytes[r] = std::size_t(hid->lbpImg[r]->height) * std::size_t(hid->lbpImg[r]->step);
        if (fdMalloc(&block, featureCount * sizeof(RaceFeature) + imageBytes[0] + imageBytes[1]) != 0)
            return FD_ERR_MEMORY;
        auto* table = static_cast<RaceFeature*>(block);
        std::uint8_t* bins[2];
        bins[0] = reinterpret_cast<std::uint8_t*>(table + featureCount);
        bins[1] = bins[0] + imageBytes[0];
        for (int r = 0; r < 2; ++r) {
            const std::uint8_t* code = hid->lbpImg[r]->data;
            for (std::size_t i = 0; i < imageBytes[r]; ++i)
                bins[r][i] = g_uniformLbpTable0[code[i]];
        }
        for (int c = 0; c < hid->channelCount; ++c) {
            const FD_HidChannel& channel = hid->channels[c];
            const FD_LbpFeature* source = hid->classifier->channels[c].lbpFeatures;
            features[c] = table;
            for (int k = 0; k < channel.lbpCount; ++k, ++table) {
                const FD_HidLbpFeature& f = channel.lbpFeatures[k];
                const int r = source[k].radiusIndex ? 1 : 0;
                table->bin = bins[r] + (f.pixel - hid->lbpImg[r]->data);
                table->weights = f.uprightWeights;
                table->threshold = f.threshold;
            }
        }
        return 0;
    }
    ~RaceTables()
    {
        fdFree(&block);
        fdFree(&planeBlock);
    }
};

// Work arrays of one layer's search, from the detector's allocator.
struct SearchWork {
    void* block = nullptr;
    int* candidates = nullptr;  // offsets of a coarse row's windows past the edge test
    int* hitCount = nullptr;    // by coarse position of the row
    Hit* hits = nullptr;        // position-major, channelCount a position
    RacePair race{};
    int* fineSum = nullptr;     // hit-major, fineCount a hit
    std::uint8_t* finePassed = nullptr;
    std::uint8_t* live = nullptr;   // by coarse position of the row: 0xff past the edge test, lanes to the last block

    int allocate(int positions, int channels, int fineCount)
    {
        const std::size_t P = std::size_t(positions);
        const std::size_t C = std::size_t(channels);
        const std::size_t F = std::size_t(fineCount);
        const std::size_t R = P > F ? P : F;
        const std::size_t ints = 2 * P + C * F;
        const std::size_t lanes = (P + kLanes - 1) / kLanes * kLanes;
        if (fdMalloc(&block, P * C * sizeof(Hit) + 2 * R * sizeof(Window) + ints * sizeof(int) + C * F + lanes) != 0)
            return FD_ERR_MEMORY;
        hits = static_cast<Hit*>(block);
        race = {reinterpret_cast<Window*>(hits + P * C), reinterpret_cast<Window*>(hits + P * C) + R};
        int* i = reinterpret_cast<int*>(race.next + R);
        candidates = i;
        hitCount = i + P;
        fineSum = i + 2 * P;
        finePassed = reinterpret_cast<std::uint8_t*>(i + ints);
        live = finePassed + C * F;
        return 0;
    }
    ~SearchWork() { fdFree(&block); }
};

// The fine search around one coarse position: every hit's channel raced over
// the fine windows, then each window's winner picked as the window-by-window
// search picked it. Hits come in group order: once a channel passed at a
// window, views of a later group do not count there.
int fineSearch(const Hit* hits, int hitCount, int x, int y, int h, int xMax, int yMax, int step, SearchWork& work,
    const RaceTables& tables, const FD_HidChannel* channels, FDArray* faces)
{
    const int x0 = fdMax(0, x - h);
    const int y0 = fdMax(0, y - h);
    const int fw = fdMin(x + h, xMax) - x0 + 1;
    const int fh = fdMin(y + h, yMax) - y0 + 1;
    const int fineCount = fw * fh;
    const int base = y0 * step + x0;
    const int coarse = y * step + x;
    std::fill(work.finePassed, work.finePassed + std::size_t(hitCount) * fineCount, std::uint8_t(0));
    for (int j = 0; j < hitCount; ++j) {
        const FD_HidChannel* channel = hits[j].channel;
        int alive = 0;
        for (int fy = 0; fy < fh; ++fy)
            for (int fx = 0; fx < fw; ++fx) {
                const int p = base + fy * step + fx;
                if (p != coarse) {
                    work.race.now[alive] = {p, 0};
                    ++alive;
                }
            }
        alive = lbpStageRace(tables.features[channel - channels], channel->lbpCount, work.race, alive);
        // The coarse window passed the LBP stage already, with this sum.
        work.race.now[alive] = {coarse, hits[j].lbpSum};
        // The few windows left go through the rectangle stages two by two:
        // their tests rarely fail, and a race this short would mispredict
        // its end after every feature.
        for (int r = 0; r <= alive; r += 2) {
            bool passed[2];
            int sums[2];
            const int count = r < alive ? 2 : 1;
            if (count == 2) {
                rectStagesPair(channel, work.race.now + r, passed, sums);
            } else {
                sums[0] = work.race.now[r].sum;
                passed[0] = rectStages(channel, work.race.now[r].offset, &sums[0]);
            }
            for (int t = 0; t < count; ++t) {
                if (!passed[t])
                    continue;
                const int rel = work.race.now[r + t].offset - base;
                const int q = (rel / step) * fw + rel % step;
                work.finePassed[std::size_t(j) * fineCount + q] = 1;
                work.fineSum[std::size_t(j) * fineCount + q] = sums[t];
            }
        }
    }
    for (int q = 0; q < fineCount; ++q) {
        const FD_HidChannel* winner = nullptr;
        int firstGroup = 0;
        int bestScore = -1;
        for (int j = 0; j < hitCount; ++j) {
            const FD_HidChannel* channel = hits[j].channel;
            if (winner && channel->group > firstGroup)
                break;
            if (!work.finePassed[std::size_t(j) * fineCount + q])
                continue;
            const int score = ifdNormalizeScore(channel, work.fineSum[std::size_t(j) * fineCount + q]);
            if (!winner) {
                firstGroup = channel->group;
                winner = channel;
                bestScore = score;
            } else if (score > bestScore) {
                winner = channel;
                bestScore = score;
            }
        }
        if (!winner)
            continue;
        const FDFaceCandidate candidate{x0 + q % fw, y0 + q / fw, winner->windowWidth, winner->windowHeight,
            winner->code, winner->angle, bestScore};
        if (FDArray_Append(faces, &candidate) != 0)
            return FD_ERR_MEMORY;    // reported by the caller, in the fine search's name
    }
    return 0;
}

} // namespace

extern "C" {

int ifdLbpStage(const FD_HidChannel* channel, int offset, int* sum)
{
    return lbpStage(channel, offset, sum) ? 1 : -1;
}

int ifdEvalRectStages(const FD_HidChannel* channel, int offset, int* sum)
{
    return rectStages(channel, offset, sum) ? 1 : -1;
}

int ifdNormalizeScore(const FD_HidChannel* channel, int s)
{
    const int n = channel->alarmThresholdCount;
    const std::int16_t* t = channel->alarmThresholds;
    if (n < 2)
        return 255;
    const int first = t[0];
    const int last = t[n - 1];
    if (s >= 2 * last - first || last - first <= 0)
        return 255;
    const int step = 524288 / (n - 1);
    for (int i = 0; i < n - 1; ++i) {
        if (t[i] <= s && s < t[i + 1]) {
            const long long v = ((long long)i * step + (long long)(s - t[i]) * step / (t[i + 1] - t[i])) / 4096;
            return int(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    if (s < first)
        return 0;
    const long long v = (long long)(s - last) * 127 / (last - first) + 128;
    return int(v < 0 ? 0 : v > 255 ? 255 : v);
}

int ifdCoarseToFineSearch(FD_HidClassifier* hid, int W, int H, FDArray* faces)
{
    const FDImage* integral = hid->integralImg;
    const int step = hid->lbpImg[0]->step;
    if (integral->step / 4 != step || hid->edgeSumImg->step / 4 != step || hid->lbpImg[1]->step != step
        || (hid->maskImg && hid->maskImg->step != step)) {
        FD_REPORT(FD_ERR_INTERNAL, "image steps differ.");
        return FD_ERR_INTERNAL;
    }
    const FD_Classifier* cf = hid->classifier;
    const int h = cf->wsLevel;
    const int K = 2 * h + 1;
    int winW = cf->patternWidth;
    int winH = cf->patternHeight;
    if (cf->omniDirection != 0)
        winW = winH = fdMax(winW, winH);
    const int marginX = cf->edgeLevel * W / 100;
    const int marginY = cf->edgeLevel * H / 100;
    const int xMax = W - winW - marginX;
    const int yMax = H - winH - marginY;
    const int rX = (xMax - marginX) % K;
    const int rY = (yMax - marginY) % K;
    const int xStart = rX <= 0 || rX > h ? marginX + h : marginX;
    const int yStart = rY <= 0 || rY > h ? marginY + h : marginY;

    if (xMax < xStart || yMax < yStart)
        return 0;
    // Each coarse row is raced channel by channel; the hits of a position
    // come out in channel order.
    const int C = hid->channelCount;
    const int P = (xMax - xStart) / K + 1;
    SearchWork work;
    RaceTables tables;
    const bool vector = vectorSearch();
    if (work.allocate(P, C, K * K) != 0 || tables.build(hid) != 0
        || (vector && tables.buildPlanes(hid, xStart, K) != 0)) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    for (int y = yStart; y <= yMax; y += K) {
        const int rowBase = y * step + xStart;
        int candidates = 0;
        for (int i = 0; i < P; ++i) {
            const int p = rowBase + i * K;
            work.hitCount[i] = 0;
            work.live[i] = 0;
            if (hid->maskImg && hid->maskImg->data[p] == 0)
                continue;
            if (edgeCount(hid->edgeSumImg, p, step) < kEdgeMinimum)
                continue;
            work.candidates[candidates++] = p;
            work.live[i] = 0xff;
        }
        if (candidates == 0)
            continue;
        for (int c = 0; c < C; ++c) {
            const int n = hid->channels[c].lbpCount;
            int passed = 0;
            if (vector && tables.coarse[c]) {
                const int row = y * int(tables.planeStep);
                passed = denseLbpRow(tables.coarse[c], work.live, P, row, work.race.now);
                passed = lbpStageRaceFrom(tables.coarse[c], kDenseFeatures, n, work.race, passed);
                for (int r = 0; r < passed; ++r)
                    work.race.now[r].offset = rowBase + (work.race.now[r].offset - row) * K;
            } else {
                for (int r = 0; r < candidates; ++r)
                    work.race.now[r] = {work.candidates[r], 0};
                passed = lbpStageRace(tables.features[c], n, work.race, candidates);
            }
            for (int r = 0; r < passed; ++r) {
                const int i = (work.race.now[r].offset - rowBase) / K;
                work.hits[std::size_t(i) * C + work.hitCount[i]++] = {&hid->channels[c], work.race.now[r].sum};
            }
        }
        for (int i = 0; i < P; ++i) {
            if (work.hitCount[i] == 0)
                continue;
            if (fineSearch(work.hits + std::size_t(i) * C, work.hitCount[i], xStart + i * K, y, h, xMax, yMax, step,
                    work, tables, hid->channels, faces) != 0) {
                fdError(FD_ERR_MEMORY, "ifdFineSearchInWindow", kFdInner, FD_SOURCE_UNIT, __LINE__);
                FD_REPORT(FD_ERR_MEMORY, kFdInner);
                return FD_ERR_MEMORY;
            }
        }
    }
    return 0;
}

} // extern "C"

namespace EXCLUSIVE_USE_KVDAPP {

void fdUseVectorSearchForTest(bool allowed)
{
    vectorSearchAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace EXCLUSIVE_USE_KVDAPP
