#include "IICSColorSpaceChange.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kIicsPi = 3.14159265358979323846;

struct AtanTable {
    std::int8_t values[134];
    AtanTable()
    {
        // Runs of (count, start, step) in the ratio.
        struct Run {
            int count;
            double start, step;
        };
        const Run runs[] = {{64, 0, 1.0 / 64}, {32, 1, 1.0 / 32}, {16, 2, 1.0 / 16}, {8, 3, 1.0 / 8}, {4, 4, 0.25},
            {4, 5, 0.25}, {2, 6, 0.5}, {2, 7, 0.5}, {2, 8, 0.5}};
        int index = 0;
        for (const Run& run : runs)
            for (int i = 0; i < run.count; ++i)
                values[index++] = static_cast<std::int8_t>(std::floor(std::atan(run.start + i * run.step) * 180 / kIicsPi));
    }
};

const AtanTable& atanTable()
{
    static const AtanTable table;
    return table;
}

inline const std::uint8_t* pixelAt(const _IICS_PLANEINFO& plane, int x, int y)
{
    return plane.pixels + std::ptrdiff_t(y) * plane.rowBytes + 3 * std::ptrdiff_t(x);
}

int octantOf(int x, int y)
{
    if (x >= 0 && y >= 0)
        return x <= y ? 0 : 1;
    if (x >= 0)
        return x >= -y ? 2 : 3;
    if (y < 0)
        return -x <= -y ? 4 : 5;
    return -x >= y ? 6 : 7;
}

int sectorOf(int x, int y)
{
    if (x >= 0 && y >= 0)
        return 2 * x <= y ? 0 : x >= 2 * y ? 2 : 1;
    if (x >= 0)
        return x >= -2 * y ? 2 : 2 * x <= -y ? 4 : 3;
    if (y < 0)
        return -2 * x <= -y ? 4 : -x >= -2 * y ? 6 : 5;
    return -x >= 2 * y ? 6 : -2 * x <= y ? 0 : 7;
}

} // namespace

const std::int8_t (&IICS_cATAN)[134] = atanTable().values;

void IICS_ColorSpaceChange(_COLORSPASEINFO* info)
{
    if (!info)
        return;
    if (info->inputColorType == 1 && info->outputColorType == 1)
        IICS_sRGB_to_sRGB_HST(info, info->outputType == 0 ? 1 : 0, 1);
    else if (info->inputColorType == 2 && info->outputColorType == 2)
        IICS_sYCbCr_to_sYCbCr_HST(info, 1);
    else if (info->inputColorType == 2 && info->outputColorType == 8)
        IICS_sYCbCr_to_sYCbCrZELT_HST(info);
}

void IICS_sRGB_to_sRGB_HST(_COLORSPASEINFO* info, CPKBoolean cube, CPKBoolean rates)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramRGB);
    const _IICS_PLANEINFO& plane = *info->source;
    long long total = 0, grey = 0, red = 0, green = 0, blue = 0;
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            const std::uint8_t* p = pixelAt(plane, x, y);
            ++histogram[p[0]];
            ++histogram[256 + p[1]];
            ++histogram[512 + p[2]];
            if (cube == 1)
                ++info->cube[((p[0] + 16) >> 5) * 81 + ((p[1] + 16) >> 5) * 9 + ((p[2] + 16) >> 5)];
            if (rates != 1)
                continue;
            ++total;
            const int r = p[0], g = p[1], b = p[2];
            const int rg = std::abs(r - g), rb = std::abs(r - b), gb = std::abs(g - b);
            if ((r == g && r == b) || (rg <= 6 && rb <= 6))
                ++grey;
            else if (rg <= 6 || gb <= 6 || rb <= 6)
                continue;
            else if (r >= g && r >= b)
                ++red;
            else if (g >= b)
                ++green;
            else
                ++blue;
        }
    }
    if (rates != 1)
        return;
    const auto rate = [total](long long count) -> std::int16_t {
        if (total == 0 || count <= total / 100)
            return 0;
        return static_cast<std::int16_t>(count * 100 / total);
    };
    info->greyRate = rate(grey);
    info->redRate = rate(red);
    info->greenRate = rate(green);
    info->blueRate = rate(blue);
}

void IICS_sYCbCr_to_sYCbCr_HST(_COLORSPASEINFO* info, CPKBoolean rates)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramYCC);
    const _IICS_PLANEINFO& plane = *info->source;
    long long octants[8] = {}, sectors[8] = {};
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            const std::uint8_t* p = pixelAt(plane, x, y);
            const int cb = p[1] - 128, cr = p[2] - 128;
            ++histogram[p[0]];
            ++histogram[256 + p[1]];
            ++histogram[512 + p[2]];
            histogram[768 + p[0]] += cb;
            histogram[1024 + p[0]] += cr;
            if (rates == 1) {
                ++octants[octantOf(cb, cr)];
                ++sectors[sectorOf(cb, cr)];
            }
        }
    }
    if (rates != 1)
        return;
    const double pixels = double(plane.width) * plane.height;
    for (int k = 0; k < 8; ++k) {
        info->octantRate[k] = pixels > 0 ? octants[k] * 100.0 / pixels : 0.0;
        info->sectorRate[k] = pixels > 0 ? sectors[k] * 100.0 / pixels : 0.0;
    }
}

void IICS_sYCbCr_to_sYCbCrZELT_HST(_COLORSPASEINFO* info)
{
    std::int32_t* histogram = info->histogram;
    std::memset(histogram, 0, sizeof(std::int32_t) * kIICSHistogramZELT);
    const _IICS_PLANEINFO& plane = *info->source;
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            const std::uint8_t* p = pixelAt(plane, x, y);
            const int luma = p[0], cb = p[1] - 128, cr = p[2] - 128;
            ++histogram[luma];
            ++histogram[256 + cr + 256];
            ++histogram[768 + cb + 256];
            if (luma == 0 || luma == 255)
                continue;
            const int saturation = IICS_ZELTSQRT(cb * cb + cr * cr, 0);
            ++histogram[1280 + saturation];
            if (saturation >= 21) {
                const int hue = IICS_ZELTGet_Hue(cb, cr);
                if (hue >= 0)
                    ++histogram[1604 + hue];
            }
            histogram[1964 + luma] += cr;
            histogram[2220 + luma] += cb;
        }
    }
}

int IICS_ZELTSQRT(int n, int mode)
{
    if (n <= 0 || (mode != 0 && mode != 1))
        return 0;
    long long pairs[4];
    long long rest = n;
    for (long long& pair : pairs) {
        pair = rest % 100;
        rest /= 100;
    }
    int k = 3;
    while (k > 0 && pairs[k] == 0)
        --k;
    long long remainder = pairs[k];
    int next = k - 1;
    long long v = 0;
    int digits[6];
    for (int& digit : digits) {
        int d = 9;
        while (d > 0 && (10 * v + d) * d > remainder)
            --d;
        digit = d;
        remainder -= (10 * v + d) * d;
        v = 10 * v + 2 * d;
        remainder = remainder * 100 + (next >= 0 ? pairs[next] : 0);
        --next;
    }
    if (mode == 0) {
        long long whole = 0;
        for (int i = 0; i <= k; ++i)
            whole = whole * 10 + digits[i];
        return int(whole + (digits[k + 1] >= 5 ? 1 : 0));
    }
    long long f = 0;
    for (int digit : digits)
        f = f * 10 + digit;
    static constexpr long long kTens[6] = {1, 10, 100, 1000, 10000, 100000};
    const long long scaled = f * 1024;
    const long long result = scaled / kTens[5 - k];
    return int(result + ((scaled / kTens[4 - k]) % 10 >= 5 ? 1 : 0));
}

int IICS_ZELTGet_Hue(int cb, int cr)
{
    if (cr == 0)
        return cb == 0 ? -100 : cb > 0 ? 90 : 270;
    if (cb == 0)
        return cr > 0 ? 0 : 180;
    const int a = std::abs(cb), b = std::abs(cr);
    const int q = a / b;
    int e;
    if (q > 119)
        e = 90;
    else if (q > 38)
        e = 89;
    else if (q > 22)
        e = 88;
    else if (q > 16)
        e = 87;
    else if (q > 12)
        e = 86;
    else if (q > 10)
        e = 85;
    else if (q > 8)
        e = 84;
    else {
        static constexpr int kScale[9] = {64, 32, 16, 8, 4, 4, 2, 2, 2};
        static constexpr int kBase[9] = {0, 64, 96, 112, 120, 124, 128, 130, 132};
        const int index = q == 0 ? 64 * a / b : kScale[q] * (a - q * b) / b + kBase[q];
        e = IICS_cATAN[index];
    }
    if (cr > 0)
        return cb > 0 ? e : (e == 0 ? 0 : 360 - e);
    return cb > 0 ? 180 - e : 180 + e;
}
