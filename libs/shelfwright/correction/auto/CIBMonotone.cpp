#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"

#include <immintrin.h>

#include <cmath>

namespace {

constexpr double kOneIn256 = 1.0 / 256.0;

struct Tint {
    double s = 0;
    double c = 0;
    bool grey = true;
};

void plainRow(const std::uint16_t* in, std::uint16_t* out, int width, const Tint& tint)
{
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        // Times 1/256, a power of two: the same doubles as dividing by 256.
        const double y = 0.3125 * (in[0] * kOneIn256) + 0.5625 * (in[1] * kOneIn256) + 0.125 * (in[2] * kOneIn256);
        double a = 0;
        double b = 0;
        if (!tint.grey) {
            const double k = y * 100.0 / 255.0 + 10.0;
            a = tint.s * k;
            b = tint.c * k;
        }
        out[0] = CIBAuto::clampLevel(std::trunc((y + a) * 256.0));
        out[1] = CIBAuto::clampLevel(std::trunc((y - (2.0 * b + 5.0 * a) / 9.0) * 256.0));
        out[2] = CIBAuto::clampLevel(std::trunc((y + b) * 256.0));
    }
}

// Four pixels at a time, the same double operations in the same order.
__attribute__((target("avx2"))) __m128i clampLanes(__m256d v)
{
    v = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    v = _mm256_max_pd(v, _mm256_setzero_pd());
    v = _mm256_min_pd(v, _mm256_set1_pd(65280.0));
    return _mm256_cvttpd_epi32(v);
}

__attribute__((target("avx2"))) void vectorRow(const std::uint16_t* in, std::uint16_t* out, int width,
    const Tint& tint)
{
    const __m256d k256 = _mm256_set1_pd(256.0);
    const __m256d inverse = _mm256_set1_pd(kOneIn256);
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12, out += 12) {
        alignas(32) double ch[3][4];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                ch[c][i] = in[3 * i + c];
        const __m256d r = _mm256_mul_pd(_mm256_load_pd(ch[0]), inverse);
        const __m256d g = _mm256_mul_pd(_mm256_load_pd(ch[1]), inverse);
        const __m256d b0 = _mm256_mul_pd(_mm256_load_pd(ch[2]), inverse);
        const __m256d y = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.3125), r),
                                            _mm256_mul_pd(_mm256_set1_pd(0.5625), g)),
            _mm256_mul_pd(_mm256_set1_pd(0.125), b0));
        __m256d a = _mm256_setzero_pd();
        __m256d b = _mm256_setzero_pd();
        if (!tint.grey) {
            const __m256d k = _mm256_add_pd(
                _mm256_div_pd(_mm256_mul_pd(y, _mm256_set1_pd(100.0)), _mm256_set1_pd(255.0)), _mm256_set1_pd(10.0));
            a = _mm256_mul_pd(_mm256_set1_pd(tint.s), k);
            b = _mm256_mul_pd(_mm256_set1_pd(tint.c), k);
        }
        const __m256d two_b_five_a =
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), b), _mm256_mul_pd(_mm256_set1_pd(5.0), a));
        alignas(16) int lanes[3][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), clampLanes(_mm256_mul_pd(_mm256_add_pd(y, a), k256)));
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]),
            clampLanes(_mm256_mul_pd(_mm256_sub_pd(y, _mm256_div_pd(two_b_five_a, _mm256_set1_pd(9.0))), k256)));
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), clampLanes(_mm256_mul_pd(_mm256_add_pd(y, b), k256)));
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = static_cast<std::uint16_t>(lanes[c][i]);
    }
    plainRow(in, out, width - x, tint);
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
        for (int y = 0; y < src->GetHeight(); ++y) {
            if (vector)
                vectorRow(CIBAuto::row16(src, y), CIBAuto::row16(dst, y), src->GetWidth(), tint);
            else
                plainRow(CIBAuto::row16(src, y), CIBAuto::row16(dst, y), src->GetWidth(), tint);
        }
    });
}
