#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"

#include <immintrin.h>

#include <cmath>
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

void plainTones(Tone* tones, int first, int end, const Tint& tint)
{
    for (int level = first; level < end; ++level) {
        const double y = level * (1.0 / 4096.0);
        const double k = y * 100.0 / 255.0 + 10.0;
        const double a = tint.s * k;
        const double b = tint.c * k;
        tones[level].v[0] = CIBAuto::clampLevel(std::trunc((y + a) * 256.0));
        tones[level].v[1] = CIBAuto::clampLevel(std::trunc((y - (2.0 * b + 5.0 * a) / 9.0) * 256.0));
        tones[level].v[2] = CIBAuto::clampLevel(std::trunc((y + b) * 256.0));
        tones[level].v[3] = 0;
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
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tones + level), _mm_unpacklo_epi32(redGreen, blueZero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tones + level + 2), _mm_unpackhi_epi32(redGreen, blueZero));
    }
    plainTones(tones, level, end, tint);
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

// Eight pixels R, G, B in three registers: a = r0 g0 b0 r1 g1 b1 r2 g2,
// b = b2 r3 g3 b3 r4 g4 b4 r5, c = g5 b5 r6 g6 b6 r7 g7 b7.
constexpr WordShuffle kSplit[3][3] = {
    {{0, 3, 6, -1, -1, -1, -1, -1}, {-1, -1, -1, 1, 4, 7, -1, -1}, {-1, -1, -1, -1, -1, -1, 2, 5}},
    {{1, 4, 7, -1, -1, -1, -1, -1}, {-1, -1, -1, 2, 5, -1, -1, -1}, {-1, -1, -1, -1, -1, 0, 3, 6}},
    {{2, 5, -1, -1, -1, -1, -1, -1}, {-1, -1, 0, 3, 6, -1, -1, -1}, {-1, -1, -1, -1, -1, 1, 4, 7}}};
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

// 5R + 9G + 2B of eight pixels as 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i weightedLevels(const std::uint16_t* in)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    __m256i channel[3];
    for (int k = 0; k < 3; ++k)
        channel[k] = _mm256_cvtepu16_epi32(_mm_or_si128(_mm_or_si128(shuffled(a, kSplit[k][0]),
            shuffled(b, kSplit[k][1])), shuffled(c, kSplit[k][2])));
    const __m256i red = _mm256_add_epi32(_mm256_slli_epi32(channel[0], 2), channel[0]);
    const __m256i green = _mm256_add_epi32(_mm256_slli_epi32(channel[1], 3), channel[1]);
    const __m256i blue = _mm256_slli_epi32(channel[2], 1);
    return _mm256_add_epi32(_mm256_add_epi32(red, green), blue);
}

__attribute__((target("avx2"))) void vectorGreyRow(const std::uint16_t* in, std::uint16_t* out, int width)
{
    int x = 0;
    for (; x + 8 <= width; x += 8, in += 24, out += 24) {
        const __m256i grey = _mm256_min_epi32(_mm256_srli_epi32(weightedLevels(in), 4), _mm256_set1_epi32(65280));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(grey), _mm256_extracti128_si256(grey, 1));
        for (int k = 0; k < 3; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k), shuffled(words, kTriple[k]));
    }
    plainGreyRow(in, out, width - x);
}

__attribute__((target("avx2"))) void vectorTintRow(const std::uint16_t* in, std::uint16_t* out, int width,
    const Tone* tones)
{
    const auto* table = reinterpret_cast<const long long*>(tones);
    int x = 0;
    for (; x + 8 <= width; x += 8, in += 24, out += 24) {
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
        // The table (8 MB) stays with the thread: a fresh one per call spends
        // more on first touches of its pages than on filling it.
        thread_local std::unique_ptr<Tone[]> tones;
        if (!tint.grey) {
            if (!tones)
                tones.reset(new (std::nothrow) Tone[kWeightedLevels]);
            if (!tones)
                throw CIBException(CIBException::kNoMemory);
            if (vector)
                vectorTones(tones.get(), 0, kWeightedLevels, tint);
            else
                plainTones(tones.get(), 0, kWeightedLevels, tint);
        }
        for (int y = 0; y < src->GetHeight(); ++y) {
            const std::uint16_t* in = CIBAuto::row16(src, y);
            std::uint16_t* out = CIBAuto::row16(dst, y);
            if (tint.grey && vector)
                vectorGreyRow(in, out, src->GetWidth());
            else if (tint.grey)
                plainGreyRow(in, out, src->GetWidth());
            else if (vector)
                vectorTintRow(in, out, src->GetWidth(), tones.get());
            else
                plainTintRow(in, out, src->GetWidth(), tones.get());
        }
    });
}
