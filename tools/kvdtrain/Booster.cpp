/*
 * Trains one detector channel as a boosted cascade and then maps its sums onto the detector's
 * score scale. ChannelTrainer alternates two steps: it fits a chunk of lookup-table features to a
 * positive and a negative pool, then sets rejection thresholds and rescans the photo layers with
 * the new cascade to draw the next negatives. The pools' running sums tie the steps together,
 * since sample weights, feature choice and thresholds are all computed from them. trainChannel
 * returns sums and thresholds on the channel's raw scale, and placeOperatingPoint has to follow to
 * bias the weights and place the alarm thresholds. Random draws come from seeds mixed with
 * channel, chunk and round, and worker threads write to separate slots, so scheduling does not
 * change the result.
 */
#include "Booster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

namespace kvdtrain {

namespace {

// Fitting multiplies by this scale and weightsOf divides by it, so both must use the same value: a
// sum of 16 changes a sample's weight by a factor of e.
constexpr double kScale = 16.0;         // int8 weight units per unit of confidence
constexpr int kMiningBatch = 4000;      // attempts per deterministic mining batch
constexpr int kMiningWave = 32;         // batches mined together
// Also bounds what placeOperatingPoint can see: TrainingPlan::operatingFalseAlarms limits the
// operating point only while it is below this count.
constexpr std::size_t kKeptNegativeSums = 1000;
constexpr int kOperatingScore = 155;    // the least score the scene detection keeps

// Pinned first features of channel 0.
constexpr FD_LbpFeature kPinnedLbp = {2, 6, 1, {}, -107};
// The tables of both pinned features start empty and are fitted like any other. The threshold here
// serves as the anchor from which placeOperatingPoint derives channel 0's bias.
constexpr FD_RectFeature kPinnedRect = {{3, 5, 1, 2}, {12, 9, 13, 7, 10, 5}, {5, 0, 10, 6, 4, 8}, {}, -143};
// Ascending alarm thresholds given to channel 2 unchanged; there the weights are biased to suit
// the thresholds rather than the other way round.
constexpr std::int16_t kPinnedAlarm[11] = {-155, -114, -73, -37, -5, 23, 54, 73, 91, 114, 125};

// Positions count from 0 through the LBP stage: features 0 to 3, 5, 7 and 8 add to the sum without
// a rejection test.
bool isLbpCheck(int k)
{
    return k == 4 || k == 6 || k >= 9;
}

int lbpBin(const FeatureView& v, const FD_LbpFeature& f)
{
    return f.radiusIndex == 0 ? v.bins1[f.y * v.stride1 + f.x] : v.bins2[f.y * v.stride2 + f.x];
}

// Samples hold tightly packed bin maps, 18 wide for radius index 0 and 16 for the other. This must
// give the same bin as the FeatureView overload for the same window, or the sums trained on would
// differ from those mined.
int lbpBin(const Sample& s, const FD_LbpFeature& f)
{
    return f.radiusIndex == 0 ? s.bins1[std::size_t(f.y * 18 + f.x)] : s.bins2[std::size_t(f.y * 16 + f.x)];
}

// Four-corner lookup in an integral image, whose stride is one more than the number of pixels in a
// row. Unsigned arithmetic may wrap in between, yet the result is right as long as the true sum
// fits 32 bits.
std::uint32_t rectSum(const std::uint32_t* I, int stride, int x, int y, int w, int h)
{
    return I[(y + h) * stride + x + w] + I[y * stride + x] - I[y * stride + x + w] - I[(y + h) * stride + x];
}

int rectIndex(const std::uint32_t* I, int stride, const FD_RectFeature& f)
{
    // Rectangles 0 to 2 share the first width and height, 3 to 5 the second, so each comparison is
    // between equal areas and needs no normalising.
    std::uint32_t r[6];
    for (int i = 0; i < 6; ++i)
        r[i] = rectSum(I, stride, f.x[i], f.y[i], f.size[i < 3 ? 0 : 2], f.size[i < 3 ? 1 : 3]);
    // Each group compares two rectangles with its first one, giving an index from 0 to 15. The
    // tests are strict, so equal sums count as 0. With r[1] > r[0] and r[5] > r[3] alone true, the
    // index is 1 + 8 = 9.
    return (r[1] > r[0]) + 2 * (r[2] > r[0]) + 4 * (r[4] > r[3]) + 8 * (r[5] > r[3]);
}

int rectIndex(const FeatureView& v, const FD_RectFeature& f)
{
    return rectIndex(v.integral, v.strideI, f);
}

int rectIndex(const Sample& s, const FD_RectFeature& f)
{
    return rectIndex(s.integral.data(), 21, f);
}

// Deterministic hash for deriving seeds and for picking windows. For a fixed `b` every step is
// invertible, so different values of `a` give different results. Changing a constant changes every
// trained channel.
std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The cascade as trained so far; thresholds apply where `check` is set.
struct Cascade {
    std::vector<FD_LbpFeature> lbp;
    std::vector<FD_RectFeature> rect;
    std::vector<int> lbpThreshold;
    std::vector<int> rectThreshold;
    std::vector<bool> lbpCheck;
    std::vector<bool> rectCheck;

    // Whether the sample passes every set threshold; its final sum in `sum`.
    bool run(const FeatureView& s, int& sum) const
    {
        // One sum runs through both stages, so a rectangle threshold also covers what the LBP
        // features contributed. An empty cascade accepts every window with sum 0, which is how the
        // first negatives are drawn. After a rejection `sum` holds just the partial value.
        sum = 0;
        for (std::size_t k = 0; k < lbp.size(); ++k) {
            sum += lbp[k].weights[lbpBin(s, lbp[k])];
            if (lbpCheck[k] && sum < lbpThreshold[k])
                return false;
        }
        for (std::size_t k = 0; k < rect.size(); ++k) {
            sum += rect[k].weights[rectIndex(s, rect[k])];
            if (rectCheck[k] && sum < rectThreshold[k])
                return false;
        }
        return true;
    }
};

// samples and sums run parallel by index, and origins does too for negatives. partial is valid
// only between the start of a chunk and the setting of its thresholds.
struct Pool {
    std::vector<Sample> samples;
    std::vector<int> sums;
    std::vector<std::uint64_t> origins;     // negatives: layer, y and x of the window
    std::vector<std::vector<int>> partial;  // per sample, sums after each feature of the open chunk
};

// Boosting weights exp(-sign * sum / kScale), scaled so that each class totals 0.5 whatever its
// size. Positives with sums 0 and 32 have exponents 0 and -2 and get about 0.44 and 0.06: the
// sample scored worse counts more.
void weightsOf(const Pool& pool, int sign, std::vector<double>& weights)
{
    weights.resize(pool.sums.size());
    // Subtracting the largest exponent makes the biggest term exp(0) = 1, so large sums cannot
    // overflow and the total cannot underflow to zero. The factor cancels in the normalisation.
    double top = -std::numeric_limits<double>::infinity();
    for (int s : pool.sums)
        top = std::max(top, -sign * s / kScale);
    double total = 0;
    for (std::size_t i = 0; i < pool.sums.size(); ++i) {
        weights[i] = std::exp(-sign * pool.sums[i] / kScale - top);
        total += weights[i];
    }
    for (double& w : weights)
        w = total > 0 ? 0.5 * w / total : 0.0;
}

// Lookup table of a feature from its weighted bin histograms, and the
// boosting loss it reaches.
template <int Bins>
double fitTable(const double* positive, const double* negative, std::int8_t* table, double epsilon, double shrinkage)
{
    // Lower is better: with each class totalling 0.5, the loss is 0 when no bin holds both classes
    // and 0.5 when both have the same histogram.
    double z = 0;
    for (int b = 0; b < Bins; ++b) {
        z += std::sqrt(positive[b] * negative[b]);
        if (table) {
            // Half the log odds of the bin. Masses 0.2 and 0.05 give 0.5 * ln 4 = 0.69, hence
            // weight 11 without shrinkage. Epsilon keeps the ratio finite: a bin empty in both
            // classes gets 0, and masses 0.5 and 0 with epsilon 1e-5 give 87.
            const double h = 0.5 * std::log((positive[b] + epsilon) / (negative[b] + epsilon));
            // Limiting to -127 rather than -128 matches the range spreadBias works in, which
            // relies on its input weights lying within it.
            table[b] = std::int8_t(std::clamp(std::lround(h * shrinkage * kScale), -127L, 127L));
        }
    }
    return z;
}

// Accumulates the sample weights of both classes per bin. `binOf` must return values from 0 to
// Bins - 1. A null `table` asks for the loss alone, which is how candidates are ranked before the
// winner's table is filled.
template <int Bins, typename BinOf>
double histogramLoss(const Pool& pos, const std::vector<double>& wp, const Pool& neg, const std::vector<double>& wn,
    BinOf&& binOf, std::int8_t* table, double epsilon, double shrinkage)
{
    double hp[Bins] = {};
    double hn[Bins] = {};
    for (std::size_t i = 0; i < pos.samples.size(); ++i)
        hp[binOf(pos.samples[i])] += wp[i];
    for (std::size_t i = 0; i < neg.samples.size(); ++i)
        hn[binOf(neg.samples[i])] += wn[i];
    return fitTable<Bins>(hp, hn, table, epsilon, shrinkage);
}

// Draws two groups of three equal-sized rectangles inside the window. The number and order of the
// rng calls are part of the result: one more or fewer shifts every later candidate of the round.
FD_RectFeature randomRect(std::mt19937_64& rng)
{
    FD_RectFeature f{};
    // A plain modulo on the engine's output, because the standard distributions may draw
    // differently from one library to another.
    auto pick = [&](int n) { return int(rng() % std::uint64_t(n)); };
    for (int group = 0; group < 2; ++group) {
        const int w = 1 + pick(7);
        const int h = 1 + pick(7);
        f.size[group * 2] = std::uint8_t(w);
        f.size[group * 2 + 1] = std::uint8_t(h);
        const int x0 = pick(kWin - w + 1);
        const int y0 = pick(kWin - h + 1);
        f.x[group * 3] = std::uint8_t(x0);
        f.y[group * 3] = std::uint8_t(y0);
        for (int k = 1; k < 3; ++k) {
            int x = 0;
            int y = 0;
            if (rng() % 2) {
                // A neighbour of the reference rectangle.
                const int dx[8] = {-w, w, 0, 0, -w, w, -w, w};
                const int dy[8] = {0, 0, -h, h, -h, -h, h, h};
                const int d = pick(8);
                // Near the window's edge, clamping can push a neighbour back onto the reference
                // rectangle itself; that comparison is then false for every sample.
                x = std::clamp(x0 + dx[d], 0, kWin - w);
                y = std::clamp(y0 + dy[d], 0, kWin - h);
            } else {
                x = pick(kWin - w + 1);
                y = pick(kWin - h + 1);
            }
            f.x[group * 3 + k] = std::uint8_t(x);
            f.y[group * 3 + k] = std::uint8_t(y);
        }
    }
    return f;
}

// Value at which `keep` of the sums lie at or above it.
int quantileKeeping(std::vector<int> sums, double keep)
{
    // `keep` must lie in 0 to 1. For 10 sums and keep 0.75, floor(2.5) = 2 are dropped and the
    // third lowest is returned, leaving 8. The cap at size - 1 makes keep 0 return the highest
    // sum, and an empty list gives 0.
    if (sums.empty())
        return 0;
    std::sort(sums.begin(), sums.end());
    const std::size_t drop = std::min(sums.size() - 1, std::size_t(std::floor((1.0 - keep) * double(sums.size()))));
    return sums[drop];
}

std::int16_t toI16(long long v)
{
    return std::int16_t(std::clamp(v, -32768LL, 32767LL));
}

// Holds the state of one training run. The negative pool, the mined sums and `exhausted` describe
// the cascade as of the last mining, so thresholds must be final before refillNegatives is called.
class ChannelTrainer {
public:
    // `index` must be a valid position in stockLayout(). `data` is kept by reference and has to
    // outlive the trainer.
    ChannelTrainer(const Data& data, int index, std::uint64_t seed, int threads, const TrainingPlan& plan,
        const std::function<void(const std::string&)>& log)
        : data(data), index(index), seed(seed), threads(threads), plan(plan), log(log),
          layout(stockLayout()[std::size_t(index)])
    {
    }

    TrainedChannel run()
    {
        std::mt19937_64 rng(mix(seed, std::uint64_t(index)));
        // Before any feature exists every minable window passes, so their count is the right
        // estimate for the first mining.
        expectedPassing = 0;
        for (const Layer& layer : data.layers())
            expectedPassing += std::size_t(std::count(layer.minable.begin(), layer.minable.end(), std::uint8_t(1)));
        for (const Window& w : data.positives(layout, rng, plan.positives))
            pos.samples.push_back(makeSample(w));
        pos.sums.assign(pos.samples.size(), 0);
        // The first chunk needs negatives to fit against, so mining comes before training; with
        // the cascade still empty it draws from all minable windows.
        refillNegatives(0);
        report("start");

        trainChunk(true, layout.lbpCount, 0);
        int chunk = 1;
        // The last chunk takes the remainder: 100 features in chunks of 40 train as 40, 40 and 20.
        // `exhausted` may already be set after the LBP stage, and then no rectangle feature is
        // trained.
        for (int done = 0; done < layout.rectCount && !exhausted; done += plan.rectChunk, ++chunk)
            trainChunk(false, std::min(plan.rectChunk, layout.rectCount - done), chunk);
        // Once no window of the photos passes, further features could only be
        // fitted to windows already rejected: the rest is padding that never
        // rejects, up to the fixed count.
        while (int(cascade.rect.size()) < layout.rectCount) {
            // The zero table adds nothing, so sums already gathered for positives and photo
            // windows stay valid after padding.
            FD_RectFeature pad{{1, 1, 1, 1}, {}, {}, {}, -32768};
            cascade.rect.push_back(pad);
            cascade.rectThreshold.push_back(-32768);
            cascade.rectCheck.push_back(false);
        }
        return finish();
    }

private:
    void report(const std::string& what)
    {
        char line[256];
        std::snprintf(line, sizeof line, "channel %d %s: %zu lbp, %zu rect, %zu positives, %zu negatives", index,
            what.c_str(), cascade.lbp.size(), cascade.rect.size(), pos.samples.size(), neg.samples.size());
        log(line);
    }

    // Every minable window of every layer that the cascade so far accepts is
    // a candidate; a seeded share of them becomes the negative pool. When the
    // photos run out of such windows, the hardest of the last pool stay.
    void refillNegatives(int chunk)
    {
        const auto& layers = data.layers();
        // Mixing in the chunk number makes each mining select a different subset of the windows
        // that pass.
        const std::uint64_t salt = mix(mix(seed, std::uint64_t(index) * 1000 + std::uint64_t(chunk)), 99);
        // Early on nearly every window passes: a seeded share of them is
        // collected, enough to draw the pool from, and the highest sums of
        // all of them are kept.
        double share = std::min(1.0, 4.0 * plan.negatives / double(std::max<std::size_t>(1, expectedPassing)));
        std::vector<std::pair<std::uint64_t, int>> all;
        std::size_t passing = 0;
        // Runs at most twice, as the second scan takes everything. If in the example only 100,000
        // windows still pass, about 800 are collected, short of 2000, and the layers are scanned
        // again with share 1.
        for (;;) {
            std::vector<std::vector<std::pair<std::uint64_t, int>>> found(layers.size());
            std::vector<std::size_t> counts(layers.size(), 0);
            std::vector<std::vector<int>> tops(layers.size());
            // A share of 1 is handled apart because the product would round to 2^64, which does
            // not fit the integer type.
            const std::uint64_t limit = share >= 1.0 ? ~std::uint64_t(0) : std::uint64_t(share * 18446744073709551615.0);
            // One task per layer, each writing to its own entries of found, counts and tops, which
            // are merged in layer order afterwards.
            parallelFor(threads, int(layers.size()), [&](int l) {
                const Layer& layer = layers[std::size_t(l)];
                const int positionsX = layer.width - kWin + 1;
                const int positionsY = layer.height - kWin + 1;
                auto& top = tops[std::size_t(l)];
                for (int y = 0; y < positionsY; ++y)
                    for (int x = 0; x < positionsX; ++x) {
                        int sum = 0;
                        if (!layer.minable[std::size_t(y) * positionsX + x] || !cascade.run(layer.viewAt(x, y), sum))
                            continue;
                        ++counts[std::size_t(l)];
                        // With std::greater the heap's front is the smallest sum kept, so a new
                        // sum needs to beat just that one. Keeping this many per layer is enough
                        // for the merged list to contain the highest of all layers.
                        if (top.size() < kKeptNegativeSums || sum > top.front()) {
                            top.push_back(sum);
                            std::push_heap(top.begin(), top.end(), std::greater<>());
                            if (top.size() > kKeptNegativeSums) {
                                std::pop_heap(top.begin(), top.end(), std::greater<>());
                                top.pop_back();
                            }
                        }
                        // Packs the window's place into one key: layer 2, y 5, x 7 becomes
                        // 0x200050007. x and y must each stay below 65536. The keys ascend in scan
                        // order.
                        const std::uint64_t origin = (std::uint64_t(l) << 32) | (std::uint64_t(y) << 16) | std::uint64_t(x);
                        // The choice depends on the window's place and the salt alone, not on
                        // which thread reaches it or when.
                        if (mix(origin, salt) <= limit)
                            found[std::size_t(l)].push_back({origin, sum});
                    }
            });
            all.clear();
            passing = 0;
            negativeSums.clear();
            for (std::size_t l = 0; l < layers.size(); ++l) {
                all.insert(all.end(), found[l].begin(), found[l].end());
                passing += counts[l];
                negativeSums.insert(negativeSums.end(), tops[l].begin(), tops[l].end());
            }
            // Stops when enough were collected, or when the sample already holds every window that
            // passes, which includes the case of none.
            if (share >= 1.0 || all.size() >= std::size_t(plan.negatives) || all.size() == passing)
                break;
            share = 1.0;
        }
        std::sort(negativeSums.begin(), negativeSums.end(), std::greater<>());
        if (negativeSums.size() > kKeptNegativeSums)
            negativeSums.resize(kKeptNegativeSums);
        expectedPassing = passing;
        std::mt19937_64 rng(salt);
        // Partial Fisher-Yates shuffle: the first `negatives` places receive a uniform draw
        // without repeats, and the rest is cut off.
        if (all.size() > std::size_t(plan.negatives)) {
            for (std::size_t i = 0; i < std::size_t(plan.negatives); ++i)
                std::swap(all[i], all[i + std::size_t(rng() % (all.size() - i))]);
            all.resize(std::size_t(plan.negatives));
            // Back into origin order, which the binary search below needs. Without the draw, the
            // list is already in that order from the scan.
            std::sort(all.begin(), all.end());
        }
        Pool fresh;
        // The sum found in mining is carried over, so a fresh negative enters the next chunk with
        // the weight that the whole cascade gives it.
        for (const auto& [origin, sum] : all) {
            const Layer& layer = layers[std::size_t(origin >> 32)];
            fresh.samples.push_back(makeSample(layer.windowAt(int(origin & 0xffff), int((origin >> 16) & 0xffff))));
            fresh.sums.push_back(sum);
            fresh.origins.push_back(origin);
        }
        // Fewer windows than this floor means that every passing window is already in `all`, so
        // what is added from the old pool are windows that the cascade now rejects. With 2000
        // negatives planned the pool is filled up to 500. The first mining has no old pool to draw
        // on.
        const std::size_t floor = std::size_t(plan.negatives / 4);
        if (fresh.samples.size() < floor && !neg.samples.empty()) {
            std::vector<std::size_t> order(neg.samples.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return neg.sums[a] > neg.sums[b]; });
            for (std::size_t i : order) {
                if (fresh.samples.size() >= floor)
                    break;
                // Skips windows already taken. The comparison looks at origins alone, so the int
                // in the searched pair is a placeholder.
                if (std::binary_search(all.begin(), all.end(), std::pair{neg.origins[i], std::numeric_limits<int>::min()},
                        [](const auto& a, const auto& b) { return a.first < b.first; }))
                    continue;
                fresh.samples.push_back(neg.samples[i]);
                fresh.sums.push_back(neg.sums[i]);
                fresh.origins.push_back(neg.origins[i]);
            }
        }
        exhausted = passing == 0;
        // Has to come after the top-up, which still reads the old pool.
        neg = std::move(fresh);
        char line[200];
        std::snprintf(line, sizeof line, "channel %d mined: %zu windows pass, %zu negatives", index, passing,
            neg.samples.size());
        log(line);
    }

    void trainChunk(bool lbpKind, int count, int chunk)
    {
        // Fresh lists, so that entry k is the sum after feature k of this chunk.
        pos.partial.assign(pos.samples.size(), {});
        neg.partial.assign(neg.samples.size(), {});
        std::vector<double> wp;
        std::vector<double> wn;
        for (int r = 0; r < count; ++r) {
            // Weights are recomputed for every feature, because the previous one changed all the
            // sums.
            weightsOf(pos, +1, wp);
            weightsOf(neg, -1, wn);
            if (lbpKind)
                addLbpFeature(wp, wn);
            else
                addRectFeature(wp, wn, chunk, r);
        }
        // Thresholds come first: until they are set the chunk's features have no check, and mining
        // would let through windows they should reject.
        setChunkThresholds(lbpKind, count);
        refillNegatives(chunk + 1);
        report(lbpKind ? "lbp stage" : "rect chunk " + std::to_string(chunk));
    }

    void addLbpFeature(const std::vector<double>& wp, const std::vector<double>& wn)
    {
        std::vector<FD_LbpFeature> candidates;
        if (index == 0 && cascade.lbp.empty()) {
            candidates.push_back(kPinnedLbp);
        } else {
            // Every position of both bin maps is tried: 18 * 18 + 16 * 16 = 580 candidates. A
            // feature chosen earlier may be chosen again with a new table.
            for (int r = 0; r < 2; ++r) {
                const int side = r == 0 ? 18 : 16;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        candidates.push_back({std::uint8_t(x), std::uint8_t(y), std::uint8_t(r), {}, 0});
            }
        }
        std::vector<double> loss(candidates.size());
        parallelFor(threads, int(candidates.size()), [&](int c) {
            const FD_LbpFeature& f = candidates[std::size_t(c)];
            loss[std::size_t(c)] = histogramLoss<59>(pos, wp, neg, wn, [&](const Sample& s) { return lbpBin(s, f); }, nullptr, plan.smoothing, plan.shrinkage);
        });
        // min_element returns the first minimum, so ties go to the earlier candidate whatever
        // order the threads finished in.
        FD_LbpFeature best = candidates[std::size_t(std::min_element(loss.begin(), loss.end()) - loss.begin())];
        histogramLoss<59>(pos, wp, neg, wn, [&](const Sample& s) { return lbpBin(s, best); }, best.weights, plan.smoothing, plan.shrinkage);
        cascade.lbp.push_back(best);
        // Placeholder until setChunkThresholds decides whether this feature gets a check.
        cascade.lbpThreshold.push_back(-32768);
        cascade.lbpCheck.push_back(false);
        update([&](const Sample& s) { return int(best.weights[lbpBin(s, best)]); });
    }

    void addRectFeature(const std::vector<double>& wp, const std::vector<double>& wn, int chunk, int round)
    {
        std::vector<FD_RectFeature> candidates;
        if (index == 0 && cascade.rect.empty()) {
            candidates.push_back(kPinnedRect);
        } else {
            // A generator per round, so the candidates do not depend on earlier draws. Chunk 2,
            // round 5 uses 2005; chunks must stay within 1000 rounds for these numbers to be
            // distinct. All candidates are drawn before the parallel part, as the engine is not
            // shared between threads.
            std::mt19937_64 rng(mix(mix(seed, std::uint64_t(index) * 7919 + 17), std::uint64_t(chunk * 1000 + round)));
            for (int c = 0; c < plan.rectCandidates; ++c)
                candidates.push_back(randomRect(rng));
        }
        std::vector<double> loss(candidates.size());
        parallelFor(threads, int(candidates.size()), [&](int c) {
            const FD_RectFeature& f = candidates[std::size_t(c)];
            loss[std::size_t(c)] = histogramLoss<16>(pos, wp, neg, wn, [&](const Sample& s) { return rectIndex(s, f); }, nullptr, plan.smoothing, plan.shrinkage);
        });
        FD_RectFeature best = candidates[std::size_t(std::min_element(loss.begin(), loss.end()) - loss.begin())];
        histogramLoss<16>(pos, wp, neg, wn, [&](const Sample& s) { return rectIndex(s, best); }, best.weights, plan.smoothing, plan.shrinkage);
        cascade.rect.push_back(best);
        cascade.rectThreshold.push_back(-32768);
        cascade.rectCheck.push_back(false);
        update([&](const Sample& s) { return int(best.weights[rectIndex(s, best)]); });
    }

    // Adds the new feature's weight to each sample of both pools and records the running sum. Must
    // be called exactly once per feature, since setChunkThresholds indexes partial by feature.
    template <typename Gain>
    void update(Gain&& gain)
    {
        for (Pool* pool : {&pos, &neg})
            parallelFor(threads, int(pool->samples.size()), [&](int i) {
                pool->sums[std::size_t(i)] += gain(pool->samples[std::size_t(i)]);
                pool->partial[std::size_t(i)].push_back(pool->sums[std::size_t(i)]);
            });
    }

    // Each check point of the chunk rejects below the smallest partial sum of
    // the positives the chunk keeps, so no kept positive is lost early.
    void setChunkThresholds(bool lbpKind, int count)
    {
        // With 1500 positives and keep 0.999 one is dropped, and `end` is the second lowest sum;
        // ties with it are kept. As `end` is itself one of the sums, a non-empty pool keeps at
        // least one positive, which replaces the int maximum below.
        const int end = quantileKeeping(pos.sums, plan.chunkKeep);
        std::vector<int> thresholds(std::size_t(count), std::numeric_limits<int>::max());
        std::vector<std::vector<int>> kept(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < pos.samples.size(); ++i)
            if (pos.sums[i] >= end)
                for (int k = 0; k < count; ++k) {
                    thresholds[std::size_t(k)] = std::min(thresholds[std::size_t(k)], pos.partial[i][std::size_t(k)]);
                    kept[std::size_t(k)].push_back(pos.partial[i][std::size_t(k)]);
                }
        // Faces the trainer never saw score lower than its own: leave them room
        // below the weakest kept training face.
        for (int k = 0; k < count; ++k) {
            const int median = quantileKeeping(kept[std::size_t(k)], 0.5);
            // With a weakest sum of -40, a median of 60 and margin 0.6, the threshold drops by 60
            // to -100. A margin of zero or more keeps it at or below the weakest kept sum.
            thresholds[std::size_t(k)] -= int(std::lround(plan.margin * (median - thresholds[std::size_t(k)])));
        }
        // The chunk's features are the last `count` of their stage; thresholds count from the
        // chunk's start, cascade entries from the stage's start.
        const int first = int(lbpKind ? cascade.lbp.size() : cascade.rect.size()) - count;
        for (int k = 0; k < count; ++k) {
            const int feature = first + k;
            const bool check = lbpKind ? isLbpCheck(feature) : true;
            if (lbpKind) {
                cascade.lbpCheck[std::size_t(feature)] = check;
                cascade.lbpThreshold[std::size_t(feature)] = check ? thresholds[std::size_t(k)] : -32768;
            } else {
                cascade.rectCheck[std::size_t(feature)] = true;
                cascade.rectThreshold[std::size_t(feature)] = thresholds[std::size_t(k)];
            }
        }
        // Repeats the chunk's checks on the stored sums. Since the thresholds were lowered by the
        // margin, a positive below `end` can still pass, so fewer may be lost than chunkKeep
        // allows.
        auto passes = [&](const std::vector<int>& partial) {
            for (int k = 0; k < count; ++k) {
                const int feature = first + k;
                const bool check = lbpKind ? cascade.lbpCheck[std::size_t(feature)] : true;
                const int t = lbpKind ? cascade.lbpThreshold[std::size_t(feature)] : cascade.rectThreshold[std::size_t(feature)];
                if (check && partial[std::size_t(k)] < t)
                    return false;
            }
            return true;
        };
        // Negatives are renewed from the photos after each chunk.
        for (Pool* pool : {&pos}) {
            // The rebuilt pool has no partial sums; trainChunk creates them anew before the next
            // chunk.
            Pool kept;
            for (std::size_t i = 0; i < pool->samples.size(); ++i)
                if (pool == &pos && passes(pool->partial[i])) {
                    kept.samples.push_back(pool->samples[i]);
                    kept.sums.push_back(pool->sums[i]);
                }
            *pool = std::move(kept);
        }
    }

    // The channel on its own scale: check points and the positives' and
    // photo windows' final sums; placeOperatingPoint() sets its alarms.
    TrainedChannel finish()
    {
        TrainedChannel out;
        out.code = layout.code;
        out.angle = layout.angle;
        out.group = layout.group;
        for (std::size_t k = 0; k < cascade.lbp.size(); ++k) {
            FD_LbpFeature f = cascade.lbp[k];
            // -32768 stands for "no check" in the exported channel, and placeOperatingPoint leaves
            // such thresholds alone.
            f.threshold = cascade.lbpCheck[k] ? toI16(cascade.lbpThreshold[k]) : std::int16_t(-32768);
            out.lbp.push_back(f);
        }
        for (std::size_t k = 0; k < cascade.rect.size(); ++k) {
            FD_RectFeature f = cascade.rect[k];
            f.threshold = cascade.rectCheck[k] ? toI16(cascade.rectThreshold[k]) : std::int16_t(-32768);
            out.rect.push_back(f);
        }
        out.positiveSums.assign(pos.sums.begin(), pos.sums.end());
        std::sort(out.positiveSums.begin(), out.positiveSums.end());
        out.negativeSums = negativeSums;
        return out;
    }

    const Data& data;
    int index;
    std::uint64_t seed;
    int threads;
    TrainingPlan plan;
    std::function<void(const std::string&)> log;
    ChannelLayout layout;
    Cascade cascade;
    bool exhausted = false;
    std::size_t expectedPassing = std::numeric_limits<std::size_t>::max();
    std::vector<std::int32_t> negativeSums;     // highest sums of the last mining, descending
    Pool pos;
    Pool neg;
};

// Splits a bias over the LBP features without pushing a weight past int8;
// what is left over is reported.
std::vector<long long> spreadBias(const std::vector<FD_LbpFeature>& lbp, long long bias, long long& left)
{
    // Dividing what is left by the features still to come evens out rounding: 10 over 4 features
    // with room gives 2, 2, 3, 3. What a full table cannot take passes to later features, then to
    // further passes.
    std::vector<long long> shifts(lbp.size(), 0);
    left = bias;
    for (int pass = 0; pass < 4 && left != 0; ++pass) {
        for (std::size_t k = 0; k < lbp.size() && left != 0; ++k) {
            const auto& w = lbp[k].weights;
            // Room left up and down before the table's extreme entries reach 127 or -127. Input
            // weights within that range keep low <= 0 <= high, as std::clamp requires.
            const long long high = 127 - (*std::max_element(std::begin(w), std::end(w)) + shifts[k]);
            const long long low = -127 - (*std::min_element(std::begin(w), std::end(w)) + shifts[k]);
            long long share = left / (long long)(lbp.size() - k);
            // A remainder smaller than the number of features would divide to zero and never be
            // handed out, so it goes one unit at a time.
            if (share == 0)
                share = left > 0 ? 1 : -1;
            const long long take = std::clamp(share, low, high);
            shifts[k] += take;
            left -= take;
        }
    }
    return shifts;
}

// The detector's score of a sum under these false-alarm thresholds.
int scoreOf(const std::array<std::int16_t, 11>& alarm, long long sum)
{
    FD_HidChannel channel{};
    channel.alarmThresholds = alarm.data();
    channel.alarmThresholdCount = 11;
    return ifdNormalizeScore(&channel, int(std::clamp(sum, -32768LL, 32767LL)));
}

// The least sum the scene detection keeps under these thresholds.
long long firstKeptSum(const std::array<std::int16_t, 11>& alarm)
{
    // The search starts at the top threshold, so the result is never below it. If no sum reaches
    // the score, 32767 is returned.
    long long sum = alarm[10];
    while (sum < 32767 && scoreOf(alarm, sum) < kOperatingScore)
        ++sum;
    return sum;
}

} // namespace

TrainedChannel placeOperatingPoint(const TrainedChannel& raw, int index, const TrainingPlan& plan,
    const std::function<void(const std::string&)>& log)
{
    // Works on a copy and leaves `raw` as it was, so a channel can be placed again under another
    // plan without retraining. The sums are cleared from the result because the bias would make
    // them stale.
    TrainedChannel out = raw;
    out.positiveSums.clear();
    out.negativeSums.clear();
    const std::vector<int> positives(raw.positiveSums.begin(), raw.positiveSums.end());
    // The operating point: no lower than the sum that keeps the planned share
    // of the training positives, and above all but the planned number of the
    // photo windows the cascade still passes.
    long long op = quantileKeeping(positives, plan.operatingKeep);
    // Relies on the sums being in descending order. With 10 false alarms allowed, going one above
    // the eleventh highest leaves at most 10 windows at or beyond the point. A shorter list sets
    // no limit.
    if (raw.negativeSums.size() > std::size_t(plan.operatingFalseAlarms))
        op = std::max<long long>(op, raw.negativeSums[std::size_t(plan.operatingFalseAlarms)] + 1);
    const long long reject = quantileKeeping(positives, plan.finalKeep);

    // A constant bias moves every sum; it pins the telling rows onto this
    // channel's scale. The thresholds then put the operating score at `op`.
    long long bias = 0;
    std::array<std::int16_t, 11> alarm{};
    // Finds bias and alarm thresholds for an operating point given on the raw scale. It sets both
    // afresh, so it can be called again with another point.
    auto place = [&](long long at) {
        bias = 0;
        alarm = {};
        if (index == 2) {
            std::copy(std::begin(kPinnedAlarm), std::end(kPinnedAlarm), alarm.begin());
            // The thresholds are fixed here, so the bias carries the point to the first sum they
            // keep.
            bias = firstKeptSum(alarm) - at;
            return;
        }
        if (index == 0 && !raw.rect.empty())
            bias = kPinnedRect.threshold - raw.rect[0].threshold;
        // The lowest threshold sits at the sum finalKeep allows, but at least 13 below the point.
        // The narrowest ladder, ten steps of 1, therefore ends at least 3 below the target.
        const long long first = std::min(reject, at - 13) + bias;
        const long long target = at + bias;
        long long last = first + 10;
        auto fill = [&](long long top) {
            // Eleven evenly spaced values with integer division: from 100 to 150 they run 100,
            // 105, up to 150.
            for (int k = 0; k < 11; ++k)
                alarm[std::size_t(k)] = toI16(first + (top - first) * k / 10);
        };
        // The widest spread whose first kept sum is still the operating point.
        fill(last);
        while (last < 32767) {
            fill(last + 1);
            if (firstKeptSum(alarm) > target)
                break;
            ++last;
        }
        // The loop leaves with the rejected trial still in `alarm`, so the accepted spread is
        // written back.
        fill(last);
    };
    place(op);
    // Where that placement scores `operatingScore` becomes the operating point:
    // every channel moves by the same step of its own scale.
    const int ownScore = plan.channelScores[std::size_t(index)];
    const int operatingScore = ownScore > 0 ? ownScore : plan.operatingScore;
    if (operatingScore != kOperatingScore) {
        long long sum = alarm[0];
        while (sum < 32767 && scoreOf(alarm, sum) < operatingScore)
            ++sum;
        // Back to the raw scale, using the bias of the first placement; this has to happen before
        // place() replaces it. After the second placement this sum scores about what the scene
        // detection requires.
        op = sum - bias;
        place(op);
    }
    long long left = 0;
    const std::vector<long long> shifts = spreadBias(out.lbp, bias, left);
    if (left != 0)
        log("channel " + std::to_string(index) + ": bias could not be spread fully");
    long long cumulative = 0;
    for (std::size_t k = 0; k < out.lbp.size(); ++k) {
        FD_LbpFeature& f = out.lbp[k];
        for (std::int8_t& w : f.weights)
            w = std::int8_t(w + shifts[k]);
        // A threshold at feature k sees the shifts of features 0 to k, so it moves by their total.
        // With shifts 2, 2, 3, 3, a check at feature 2 rises by 7, and every rectangle check by
        // 10.
        cumulative += shifts[k];
        if (f.threshold != -32768)
            f.threshold = toI16(f.threshold + cumulative);
    }
    for (FD_RectFeature& f : out.rect)
        if (f.threshold != -32768)
            f.threshold = toI16(f.threshold + cumulative);
    out.alarm = alarm;
    // Written after the shifts, so that the bias does not alter the pinned value.
    if (index == 0)
        out.lbp[0].threshold = kPinnedLbp.threshold;
    // The last check rejects below the first alarm threshold, replacing what training set there,
    // even on a padding feature. The channel must have at least one rectangle feature.
    out.rect.back().threshold = out.alarm[0];

    // Both counts compare raw sums with the raw `op`, while the logged sum includes the bias
    // actually spread. The window count covers just the highest sums that mining kept.
    const long long kept = std::count_if(positives.begin(), positives.end(), [&](int v) { return v >= op; });
    const long long windows
        = std::count_if(raw.negativeSums.begin(), raw.negativeSums.end(), [&](int v) { return v >= op; });
    char line[200];
    std::snprintf(line, sizeof line,
        "channel %d operating point: sum %lld scores %d, keeps %lld of %zu positives, %lld photo windows reach it",
        index, op + cumulative, scoreOf(out.alarm, op + cumulative), kept, positives.size(), windows);
    log(line);
    return out;
}

// Returns after every index has been processed. On worker threads `body` must not throw, since an
// exception leaving a std::thread ends the program.
void parallelFor(int threads, int count, const std::function<void(int)>& body)
{
    if (threads <= 1 || count < 2) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    const int workers = std::min(threads, count);
    std::vector<std::thread> pool;
    for (int t = 0; t < workers; ++t)
        pool.emplace_back([&, t] {
            // Contiguous ranges without gaps or overlap: 10 items on 4 workers split at 0, 2, 5,
            // 7, 10. The product is formed in long long because count * t could overflow an int.
            const int begin = int((long long)count * t / workers);
            const int end = int((long long)count * (t + 1) / workers);
            for (int i = begin; i < end; ++i)
                body(i);
        });
    // Joining before returning is also what keeps `body` and the captured locals alive while the
    // workers use them.
    for (std::thread& thread : pool)
        thread.join();
}

// The result is on the raw scale and its alarm thresholds are not yet placed; it is the input for
// placeOperatingPoint.
TrainedChannel trainChannel(const Data& data, int index, std::uint64_t seed, int threads, const TrainingPlan& plan,
    const std::function<void(const std::string&)>& log)
{
    return ChannelTrainer(data, index, seed, threads, plan, log).run();
}

} // namespace kvdtrain
