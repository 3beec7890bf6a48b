#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

namespace {

constexpr double kOneIn256 = 1.0 / 256.0;

// y = 0.3125 R/256 + 0.5625 G/256 + 0.125 B/256 is (5R + 9G + 2B) / 4096
// exactly: every product and sum is a multiple of 2^-12 below 2^8. So the
// outputs depend on that integer alone, and one table over it gives the same
// bytes as the doubles per pixel.
constexpr int kWeightedLevels = 16 * 65535 + 1;

inline int weightedLevel(const std::uint16_t* p)
{
    return 5 * p[0] + 9 * p[1] + 2 * p[2];
}

struct Tint {
    double s = 0;
    double c = 0;
    bool grey = true;
};

struct Tone {
    std::uint16_t v[4];
};

// Levels [first, end) into tones[0] onwards.
void plainTones(Tone* tones, int first, int end, const Tint& tint)
{
    for (int level = first; level < end; ++level) {
        const double y = level * (1.0 / 4096.0);
        const double k = y * 100.0 / 255.0 + 10.0;
        const double a = tint.s * k;
        const double b = tint.c * k;
        Tone& tone = tones[level - first];
        tone.v[0] = CIBAuto::clampLevel(std::trunc((y + a) * 256.0));
        tone.v[1] = CIBAuto::clampLevel(std::trunc((y - (2.0 * b + 5.0 * a) / 9.0) * 256.0));
        tone.v[2] = CIBAuto::clampLevel(std::trunc((y + b) * 256.0));
        tone.v[3] = 0;
    }
}

// Four levels at a time, the same double operations in the same order.
__attribute__((target("avx2"))) __m128i clampLanes(__m256d v)
{
    v = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    v = _mm256_max_pd(v, _mm256_setzero_pd());
    v = _mm256_min_pd(v, _mm256_set1_pd(65280.0));
    return _mm256_cvttpd_epi32(v);
}

__attribute__((target("avx2"))) void vectorTones(Tone* tones, int first, int end, const Tint& tint)
{
    const __m256d k256 = _mm256_set1_pd(256.0);
    const __m256d s = _mm256_set1_pd(tint.s);
    const __m256d c = _mm256_set1_pd(tint.c);
    __m128i levels = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
    int level = first;
    for (; level + 4 <= end; level += 4, levels = _mm_add_epi32(levels, _mm_set1_epi32(4))) {
        const __m256d y = _mm256_mul_pd(_mm256_cvtepi32_pd(levels), _mm256_set1_pd(1.0 / 4096.0));
        const __m256d k = _mm256_add_pd(
            _mm256_div_pd(_mm256_mul_pd(y, _mm256_set1_pd(100.0)), _mm256_set1_pd(255.0)), _mm256_set1_pd(10.0));
        const __m256d a = _mm256_mul_pd(s, k);
        const __m256d b = _mm256_mul_pd(c, k);
        const __m256d twoBFiveA =
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), b), _mm256_mul_pd(_mm256_set1_pd(5.0), a));
        const __m128i red = clampLanes(_mm256_mul_pd(_mm256_add_pd(y, a), k256));
        const __m128i green =
            clampLanes(_mm256_mul_pd(_mm256_sub_pd(y, _mm256_div_pd(twoBFiveA, _mm256_set1_pd(9.0))), k256));
        const __m128i blue = clampLanes(_mm256_mul_pd(_mm256_add_pd(y, b), k256));
        // Lanes hold 0..65280: pack to 16 bits and interleave R, G, B, 0.
        const __m128i redGreen = _mm_unpacklo_epi16(_mm_packus_epi32(red, red), _mm_packus_epi32(green, green));
        const __m128i blueZero = _mm_unpacklo_epi16(_mm_packus_epi32(blue, blue), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tones + (level - first)), _mm_unpacklo_epi32(redGreen, blueZero));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(tones + (level - first) + 2), _mm_unpackhi_epi32(redGreen, blueZero));
    }
    plainTones(tones + (level - first), level, end, tint);
}

// In exact arithmetic every tinted channel is affine in the weighted level
// (k and y are), so level * slope + offset in doubles lands within about
// 1e-11 of the formula's doubles and both truncate alike unless a value sits
// right at an integer. Whether that happens is checked on every level once
// per hue; a hue where one level differs keeps the table.
// The steps of a channel over all 2^20 levels pin its slope to about 2^-40,
// so neither single precision nor 32-bit fixed point gives these bytes: the
// vector path stays with four doubles a register.
struct Affine {
    double slope[3];
    double offset[3];
};

Affine affineOf(const Tint& tint)
{
    const long double s = tint.s, c = tint.c;
    const long double mix = 2.0L * c + 5.0L * s;
    const long double slope[3] = {(1.0L + 100.0L * s / 255.0L) / 16.0L, (1.0L - 100.0L * mix / 2295.0L) / 16.0L,
        (1.0L + 100.0L * c / 255.0L) / 16.0L};
    const long double offset[3] = {2560.0L * s, -2560.0L * mix / 9.0L, 2560.0L * c};
    Affine affine;
    for (int ch = 0; ch < 3; ++ch) {
        affine.slope[ch] = static_cast<double>(slope[ch]);
        affine.offset[ch] = static_cast<double>(offset[ch]);
    }
    return affine;
}

inline std::uint16_t affineLevel(const Affine& affine, int ch, int level)
{
    const double v = level * affine.slope[ch] + affine.offset[ch];
    return CIBAuto::clampLevel(v);
}

void plainAffineTones(Tone* tones, int first, int end, const Affine& affine)
{
    for (int level = first; level < end; ++level) {
        for (int ch = 0; ch < 3; ++ch)
            tones[level - first].v[ch] = affineLevel(affine, ch, level);
        tones[level - first].v[3] = 0;
    }
}

// Truncated toward zero, then 0..65280: values stay far inside int32, and
// the unsigned pack takes negatives to 0.
__attribute__((target("avx2"))) inline __m128i affineLanes(__m256d levels, double slope, double offset)
{
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(levels, _mm256_set1_pd(slope)), _mm256_set1_pd(offset)));
}

__attribute__((target("avx2"))) inline __m128i affineWords(__m256i levels, const Affine& affine, int ch)
{
    const __m128i low = affineLanes(_mm256_cvtepi32_pd(_mm256_castsi256_si128(levels)), affine.slope[ch],
        affine.offset[ch]);
    const __m128i high = affineLanes(_mm256_cvtepi32_pd(_mm256_extracti128_si256(levels, 1)), affine.slope[ch],
        affine.offset[ch]);
    return _mm_min_epu16(_mm_packus_epi32(low, high), _mm_set1_epi16(static_cast<short>(65280)));
}

__attribute__((target("avx2"))) void vectorAffineTones(Tone* tones, int first, int end, const Affine& affine)
{
    __m256i levels = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int level = first;
    for (; level + 8 <= end; level += 8, levels = _mm256_add_epi32(levels, _mm256_set1_epi32(8))) {
        const __m128i red = affineWords(levels, affine, 0);
        const __m128i green = affineWords(levels, affine, 1);
        const __m128i blue = affineWords(levels, affine, 2);
        const __m128i redGreen[2] = {_mm_unpacklo_epi16(red, green), _mm_unpackhi_epi16(red, green)};
        const __m128i blueZero[2] = {
            _mm_unpacklo_epi16(blue, _mm_setzero_si128()), _mm_unpackhi_epi16(blue, _mm_setzero_si128())};
        Tone* at = tones + (level - first);
        for (int half = 0; half < 2; ++half) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4 * half), _mm_unpacklo_epi32(redGreen[half], blueZero[half]));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(at + 4 * half + 2), _mm_unpackhi_epi32(redGreen[half], blueZero[half]));
        }
    }
    plainAffineTones(tones + (level - first), level, end, affine);
}

// Every level through the formula and through the affine form; true when
// every channel agrees.
bool affineMatches(const Tint& tint, const Affine& affine, bool vector)
{
    constexpr int kChunk = 4096;
    std::unique_ptr<Tone[]> exact(new (std::nothrow) Tone[2 * kChunk]);
    if (!exact)
        throw CIBException(CIBException::kNoMemory);
    Tone* formula = exact.get();
    Tone* fast = exact.get() + kChunk;
    for (int first = 0; first < kWeightedLevels; first += kChunk) {
        const int end = std::min(kWeightedLevels, first + kChunk);
        if (vector)
            vectorTones(formula, first, end, tint);
        else
            plainTones(formula, first, end, tint);
        if (vector)
            vectorAffineTones(fast, first, end, affine);
        else
            plainAffineTones(fast, first, end, affine);
        if (std::memcmp(formula, fast, sizeof(Tone) * static_cast<std::size_t>(end - first)) != 0)
            return false;
    }
    return true;
}

void plainGreyRow(const std::uint16_t* in, std::uint16_t* out, int width)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        const int level = weightedLevel(in);
        const std::uint16_t v = static_cast<std::uint16_t>(level >= 65280 * 16 ? 65280 : level >> 4);
        out[0] = out[1] = out[2] = v;
    }
}

void plainTintRow(const std::uint16_t* in, std::uint16_t* out, int width, const Tone* tones)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        const Tone& tone = tones[weightedLevel(in)];
        out[0] = tone.v[0];
        out[1] = tone.v[1];
        out[2] = tone.v[2];
    }
}

// Byte shuffles moving 16-bit words: word i of the result is word from[i]
// of the source, zero where from[i] < 0.
struct WordShuffle {
    alignas(16) std::int8_t bytes[16];
    constexpr WordShuffle(std::initializer_list<int> from) : bytes{}
    {
        int i = 0;
        for (int word : from) {
            bytes[2 * i] = static_cast<std::int8_t>(word < 0 ? -1 : 2 * word);
            bytes[2 * i + 1] = static_cast<std::int8_t>(word < 0 ? -1 : 2 * word + 1);
            ++i;
        }
    }
};

// One grey word per pixel to R = G = B.
constexpr WordShuffle kTriple[3] = {
    {0, 0, 0, 1, 1, 1, 2, 2}, {2, 3, 3, 3, 4, 4, 4, 5}, {5, 5, 6, 6, 6, 7, 7, 7}};
// Two table entries (R G B 0, R G B 0) per register to three output registers.
constexpr WordShuffle kPack[6] = {{0, 1, 2, 4, 5, 6, -1, -1}, {-1, -1, -1, -1, -1, -1, 0, 1},
    {2, 4, 5, 6, -1, -1, -1, -1}, {-1, -1, -1, -1, 0, 1, 2, 4}, {5, 6, -1, -1, -1, -1, -1, -1},
    {-1, -1, 0, 1, 2, 4, 5, 6}};

__attribute__((target("avx2"))) inline __m128i shuffled(__m128i v, const WordShuffle& s)
{
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(s.bytes)));
}

// 5R + 9G + 2B of eight pixels as 32-bit lanes, in order. Reads 26 words:
// two past the eighth pixel.
__attribute__((target("avx2"))) inline __m256i weightedLevels(const std::uint16_t* in)
{
    // Two whole pixels per 128-bit lane: words 0..7 | 6..13 and 12..19 | 18..25.
    const __m256i first = _mm256_loadu2_m128i(
        reinterpret_cast<const __m128i*>(in + 6), reinterpret_cast<const __m128i*>(in));
    const __m256i second = _mm256_loadu2_m128i(
        reinterpret_cast<const __m128i*>(in + 18), reinterpret_cast<const __m128i*>(in + 12));
    // Each lane to R0 G0 R1 G1 B0 - B1 -, offset by 32768 to signed words
    // for the multiply-add: 5R + 9G and 2B per pixel, less 16 x 32768.
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, 4, 5, -1, -1, 10, 11, -1, -1, 0, 1, 2, 3, 6, 7,
        8, 9, 4, 5, -1, -1, 10, 11, -1, -1);
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i weights = _mm256_setr_epi16(5, 9, 5, 9, 2, 0, 2, 0, 5, 9, 5, 9, 2, 0, 2, 0);
    const __m256i a = _mm256_madd_epi16(_mm256_xor_si256(_mm256_shuffle_epi8(first, order), offset), weights);
    const __m256i b = _mm256_madd_epi16(_mm256_xor_si256(_mm256_shuffle_epi8(second, order), offset), weights);
    // Pixels 0 1 4 5 | 2 3 6 7, then put in order.
    const __m256i sum = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)), _mm256_set1_epi32(16 * 32768));
    return _mm256_permute4x64_epi64(sum, 0xD8);
}

// The same for both 128-bit lanes of a 256-bit register: sixteen words,
// each lane's indices within that lane.
struct LaneWordShuffle {
    alignas(32) std::int8_t bytes[32];
    constexpr LaneWordShuffle(std::initializer_list<int> from) : bytes{}
    {
        int i = 0;
        for (int word : from) {
            bytes[2 * i] = static_cast<std::int8_t>(2 * word);
            bytes[2 * i + 1] = static_cast<std::int8_t>(2 * word + 1);
            ++i;
        }
    }
};

// Sixteen grey words (g0..g7 | g8..g15) to R = G = B in three 32-byte
// stores: the first from the low half in both lanes, the second from both
// halves, the last from the high half.
constexpr LaneWordShuffle kLaneTriple[3] = {{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
    {5, 5, 6, 6, 6, 7, 7, 7, 0, 0, 0, 1, 1, 1, 2, 2}, {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7}};

__attribute__((target("avx2"))) inline __m256i laneShuffled(__m256i v, const LaneWordShuffle& s)
{
    return _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(s.bytes)));
}

__attribute__((target("avx2"))) void vectorGreyRow(const std::uint16_t* in, std::uint16_t* out, int width)
{
    int x = 0;
    const __m256i white = _mm256_set1_epi32(65280);
    // The second eight read two words past the sixteenth pixel.
    for (; x + 17 <= width; x += 16, in += 48, out += 48) {
        const __m256i a = _mm256_min_epi32(_mm256_srli_epi32(weightedLevels(in), 4), white);
        const __m256i b = _mm256_min_epi32(_mm256_srli_epi32(weightedLevels(in + 24), 4), white);
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
            laneShuffled(_mm256_permute2x128_si256(words, words, 0x00), kLaneTriple[0]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), laneShuffled(words, kLaneTriple[1]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
            laneShuffled(_mm256_permute2x128_si256(words, words, 0x11), kLaneTriple[2]));
    }
    for (; x + 9 <= width; x += 8, in += 24, out += 24) {
        const __m256i grey = _mm256_min_epi32(_mm256_srli_epi32(weightedLevels(in), 4), _mm256_set1_epi32(65280));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(grey), _mm256_extracti128_si256(grey, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(words, kTriple[0]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), shuffled(words, kTriple[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), shuffled(words, kTriple[2]));
    }
    plainGreyRow(in, out, width - x);
}

__attribute__((target("avx2"))) void vectorTintRow(const std::uint16_t* in, std::uint16_t* out, int width,
    const Tone* tones)
{
    const auto* table = reinterpret_cast<const long long*>(tones);
    int x = 0;
    for (; x + 9 <= width; x += 8, in += 24, out += 24) {
        // Plain loads of the entries: gathers are slower on processors that
        // guard them against data sampling.
        alignas(32) std::int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), weightedLevels(in));
        const __m128i p01 = _mm_set_epi64x(table[at[1]], table[at[0]]);
        const __m128i p23 = _mm_set_epi64x(table[at[3]], table[at[2]]);
        const __m128i p45 = _mm_set_epi64x(table[at[5]], table[at[4]]);
        const __m128i p67 = _mm_set_epi64x(table[at[7]], table[at[6]]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
            _mm_or_si128(shuffled(p01, kPack[0]), shuffled(p23, kPack[1])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
            _mm_or_si128(shuffled(p23, kPack[2]), shuffled(p45, kPack[3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
            _mm_or_si128(shuffled(p45, kPack[4]), shuffled(p67, kPack[5])));
    }
    plainTintRow(in, out, width - x, tones);
}

void plainAffineRow(const std::uint16_t* in, std::uint16_t* out, int width, const Affine& affine)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        const int level = weightedLevel(in);
        out[0] = affineLevel(affine, 0, level);
        out[1] = affineLevel(affine, 1, level);
        out[2] = affineLevel(affine, 2, level);
    }
}

// Per-sample slopes and offsets: a group of four samples of eight pixels
// starts on red, green or blue in turn (r g b r | g b r g | b r g b).
struct SampleAffine {
    double slope[3][4];
    double offset[3][4];
};

SampleAffine sampleAffineOf(const Affine& affine)
{
    SampleAffine samples;
    for (int group = 0; group < 3; ++group)
        for (int lane = 0; lane < 4; ++lane) {
            const int ch = (4 * group + lane) % 3;
            samples.slope[group][lane] = affine.slope[ch];
            samples.offset[group][lane] = affine.offset[ch];
        }
    return samples;
}

// Four pixels' levels (as doubles) to their twelve samples, three groups of
// four 32-bit lanes each.
__attribute__((target("avx2"))) inline void affineSamples(__m256d levels, const __m256d* slope,
    const __m256d* offset, __m128i* out)
{
    // Each sample's pixel: 0 0 0 1 | 1 1 2 2 | 2 3 3 3.
    const __m256d spread[3] = {_mm256_permute4x64_pd(levels, 0x40), _mm256_permute4x64_pd(levels, 0xA5),
        _mm256_permute4x64_pd(levels, 0xFE)};
    out[0] = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(spread[0], slope[0]), offset[0]));
    out[1] = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(spread[1], slope[1]), offset[1]));
    out[2] = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(spread[2], slope[2]), offset[2]));
}

__attribute__((target("avx2"))) void vectorAffineRow(const std::uint16_t* in, std::uint16_t* out, int width,
    const Affine& affine, const SampleAffine& samples)
{
    const __m256d slope[3] = {_mm256_loadu_pd(samples.slope[0]), _mm256_loadu_pd(samples.slope[1]),
        _mm256_loadu_pd(samples.slope[2])};
    const __m256d offset[3] = {_mm256_loadu_pd(samples.offset[0]), _mm256_loadu_pd(samples.offset[1]),
        _mm256_loadu_pd(samples.offset[2])};
    const __m128i white = _mm_set1_epi16(static_cast<short>(65280));
    int x = 0;
    for (; x + 9 <= width; x += 8, in += 24, out += 24) {
        const __m256i levels = weightedLevels(in);
        __m128i lanes[6];
        affineSamples(_mm256_cvtepi32_pd(_mm256_castsi256_si128(levels)), slope, offset, lanes);
        affineSamples(_mm256_cvtepi32_pd(_mm256_extracti128_si256(levels, 1)), slope, offset, lanes + 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_min_epu16(_mm_packus_epi32(lanes[0], lanes[1]), white));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + 8), _mm_min_epu16(_mm_packus_epi32(lanes[2], lanes[3]), white));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + 16), _mm_min_epu16(_mm_packus_epi32(lanes[4], lanes[5]), white));
    }
    plainAffineRow(in, out, width - x, affine);
}

// The same arithmetic channel by channel, sixteen pixels a step, for
// processors with AVX-512: two word permutes and two multiply-adds give the
// sixteen levels, each channel's samples come from the levels as they are,
// and two-source permutes put them in R, G, B order, where the row above
// spreads every level over its samples first. Doubles convert to 64-bit
// lanes (the narrowing conversion is the slow part there) and the low halves
// of six such registers are gathered into three.
#define WIDE_TARGET __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))

struct WideOrder {
    alignas(64) std::int16_t redGreen[32];
    alignas(64) std::int16_t blue[32];
    alignas(64) std::int32_t lowHalves[16];
    alignas(64) std::int16_t first[32];
    alignas(64) std::int16_t last[32];
    constexpr WideOrder() : redGreen{}, blue{}, lowHalves{}, first{}, last{}
    {
        // Words of sixteen pixels (0..47 over two sources) to R G pairs and
        // to B and a word the multiply-add weighs 0.
        for (int i = 0; i < 16; ++i) {
            redGreen[2 * i] = static_cast<std::int16_t>(3 * i);
            redGreen[2 * i + 1] = static_cast<std::int16_t>(3 * i + 1);
            blue[2 * i] = blue[2 * i + 1] = static_cast<std::int16_t>(3 * i + 2);
        }
        // The low 32 bits of the eight lanes of one source, then the other's.
        for (int i = 0; i < 16; ++i)
            lowHalves[i] = 2 * (i % 8) + (i < 8 ? 0 : 16);
        // Three registers of sixteen samples: red and green of pixels 0-7,
        // blue of 0-7 and red of 8-15, green and blue of 8-15. Packing the
        // first two to words keeps 128-bit lanes: lane j holds dwords 4j..4j+3
        // of the first, then of the second; the third is packed with itself
        // into words 32 onwards.
        for (int k = 0; k < 48; ++k) {
            const int sample = (k / 3 < 8 ? 0 : 24) + (k % 3) * 8 + k / 3 % 8;
            const int reg = sample / 16, dword = sample % 16;
            const int lane = dword / 4, within = dword % 4;
            const int word = reg == 2 ? 32 + 8 * lane + within : 8 * lane + 4 * reg + within;
            if (k < 32)
                first[k] = static_cast<std::int16_t>(word);
            else
                last[k - 32] = static_cast<std::int16_t>(word);
        }
    }
};

constexpr WideOrder kWideOrder;

// level * slope + offset as two roundings, as everywhere else in this file:
// the empty statement keeps the compiler from fusing them into one.
WIDE_TARGET inline __m512i wideSamples(__m512d levels, __m512d slope, __m512d offset)
{
    __m512d product = _mm512_mul_pd(levels, slope);
    asm("" : "+v"(product));
    return _mm512_cvttpd_epi64(_mm512_add_pd(product, offset));
}

struct WideAffine {
    __m512d slope[3];
    __m512d offset[3];
};

// Sixteen pixels, read as exactly their 96 bytes. Samples stay far inside 32
// bits, so their low halves keep their sign and the packs' unsigned
// saturation takes negatives to 0. The 512-bit conversions and extracts are
// the zero-masked forms with every lane kept: GCC 12 warns about the
// undefined filler of the plain ones.
WIDE_TARGET inline void wideStep(const std::uint16_t* in, std::uint16_t* out, const WideAffine& w, __m512i first,
    __m512i last, __m512i white)
{
    const __m512i halves = _mm512_load_si512(kWideOrder.lowHalves);
    // 5R + 9G + 2B of the sixteen pixels in order, offset to signed words for
    // the multiply-adds as in weightedLevels.
    const __m512i head = _mm512_loadu_si512(in);
    const __m512i tail = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)));
    const __m512i offset = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i pairs = _mm512_xor_si512(
        _mm512_permutex2var_epi16(head, _mm512_load_si512(kWideOrder.redGreen), tail), offset);
    const __m512i blues = _mm512_xor_si512(
        _mm512_permutex2var_epi16(head, _mm512_load_si512(kWideOrder.blue), tail), offset);
    const __m512i levels = _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00090005)),
                                                _mm512_madd_epi16(blues, _mm512_set1_epi32(2))),
        _mm512_set1_epi32(16 * 32768));
    const __m512d a = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, levels, 0));
    const __m512d b = _mm512_maskz_cvtepi32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, levels, 1));
    const __m512i x = _mm512_permutex2var_epi32(
        wideSamples(a, w.slope[0], w.offset[0]), halves, wideSamples(a, w.slope[1], w.offset[1]));
    const __m512i y = _mm512_permutex2var_epi32(
        wideSamples(a, w.slope[2], w.offset[2]), halves, wideSamples(b, w.slope[0], w.offset[0]));
    const __m512i z = _mm512_permutex2var_epi32(
        wideSamples(b, w.slope[1], w.offset[1]), halves, wideSamples(b, w.slope[2], w.offset[2]));
    const __m512i xy = _mm512_min_epu16(_mm512_packus_epi32(x, y), white);
    const __m512i zz = _mm512_min_epu16(_mm512_packus_epi32(z, z), white);
    _mm512_storeu_si512(out, _mm512_permutex2var_epi16(xy, first, zz));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
        _mm512_maskz_extracti64x4_epi64(0xF, _mm512_permutex2var_epi16(xy, last, zz), 0));
}

WIDE_TARGET void wideAffineRow(const std::uint16_t* in,
    std::uint16_t* out, int width, const Affine& affine)
{
    WideAffine w;
    for (int ch = 0; ch < 3; ++ch) {
        w.slope[ch] = _mm512_set1_pd(affine.slope[ch]);
        w.offset[ch] = _mm512_set1_pd(affine.offset[ch]);
    }
    const __m512i first = _mm512_load_si512(kWideOrder.first);
    const __m512i last = _mm512_load_si512(kWideOrder.last);
    const __m512i white = _mm512_set1_epi16(static_cast<short>(65280));
    int x = 0;
    for (; x + 16 <= width; x += 16, in += 48, out += 48)
        wideStep(in, out, w, first, last, white);
    // The last pixels through a copy with room for a whole step: one pixel
    // the plain way costs about as much as a step.
    if (x < width) {
        const std::size_t bytes = std::size_t(width - x) * 6;
        std::uint16_t inTail[48] = {};
        std::uint16_t outTail[48];
        std::memcpy(inTail, in, bytes);
        wideStep(inTail, outTail, w, first, last, white);
        std::memcpy(out, outTail, bytes);
    }
}

// What a thread last worked out for a hue: whether the affine form holds,
// and the table when it does not.
struct TintCache {
    int hue = -1;
    bool affineHolds = false;
    Affine affine{};
    SampleAffine samples{};
    std::unique_ptr<Tone[]> tones;
    int tonesHue = -1;
};

} // namespace

void IB_Monotone_Conversion(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int hue)
{
    CIBAuto::guarded(src, dst, [&] {
        CIBAuto::requireImages(src, dst);
        Tint tint;
        if (hue >= 0) {
            hue %= 360;
            const double theta = hue * static_cast<double>(3.14159274f) / 180.0;
            tint = {std::sin(theta), std::cos(theta), false};
        }
        const bool vector = CIBAuto::vectorKernels();
        const bool wide = CIBAuto::wideKernels();
        // Sepia is nearly always one hue: the check of the affine form (and
        // the 8 MB table where it fails) stays with the thread for the next
        // call with that hue.
        thread_local TintCache cache;
        if (!tint.grey && cache.hue != hue) {
            cache.affine = affineOf(tint);
            cache.samples = sampleAffineOf(cache.affine);
            cache.affineHolds = affineMatches(tint, cache.affine, vector);
            cache.hue = hue;
        }
        const bool table = !tint.grey && !cache.affineHolds;
        if (table && cache.tonesHue != hue) {
            if (!cache.tones)
                cache.tones.reset(new (std::nothrow) Tone[kWeightedLevels]);
            if (!cache.tones)
                throw CIBException(CIBException::kNoMemory);
            if (vector)
                vectorTones(cache.tones.get(), 0, kWeightedLevels, tint);
            else
                plainTones(cache.tones.get(), 0, kWeightedLevels, tint);
            cache.tonesHue = hue;
        }
        for (int y = 0; y < src->GetHeight(); ++y) {
            const std::uint16_t* in = CIBAuto::row16(src, y);
            std::uint16_t* out = CIBAuto::row16(dst, y);
            const int width = src->GetWidth();
            if (tint.grey)
                vector ? vectorGreyRow(in, out, width) : plainGreyRow(in, out, width);
            else if (!table && vector && wide)
                wideAffineRow(in, out, width, cache.affine);
            else if (!table)
                vector ? vectorAffineRow(in, out, width, cache.affine, cache.samples)
                       : plainAffineRow(in, out, width, cache.affine);
            else
                vector ? vectorTintRow(in, out, width, cache.tones.get()) : plainTintRow(in, out, width, cache.tones.get());
        }
    });
}
