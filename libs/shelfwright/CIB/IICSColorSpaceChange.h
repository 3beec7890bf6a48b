#pragma once

#include <cstdint>

// The scene analysis counts a sensing copy in three forms: sRGB, YCbCr, and
// the correction side's YCbCr with saturation and hue. These routines fill
// the caller's histogram buffers and rate fields; no pixel is rewritten.
// Integer arithmetic throughout: the saturation is a digit-pair square root,
// the hue an arctangent table.

using CPKBoolean = std::int32_t;

struct _IICS_PLANEINFO {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
    const std::uint8_t* pixels = nullptr;   // 3 bytes a pixel: R, G, B or Y, Cb + 128, Cr + 128
};

struct _COLORSPASEINFO {
    std::int32_t outputType = 0;        // 0 the sRGB pass (cube counted too), 1 the YCbCr passes
    std::int32_t inputColorType = 0;    // 1 sRGB, 2 YCbCr
    _IICS_PLANEINFO* source = nullptr;
    std::int32_t outputColorType = 0;   // 1 sRGB, 2 YCbCr, 8 correction YCbCr
    _IICS_PLANEINFO* destination = nullptr;
    std::int32_t* histogram = nullptr;  // 768, 1280 or 2476 entries
    std::int32_t* cube = nullptr;       // 9 x 9 x 9, cleared by the caller
    std::int16_t greyRate = 0;
    std::int16_t redRate = 0;
    std::int16_t greenRate = 0;
    std::int16_t blueRate = 0;
    double octantRate[8] = {};
    double sectorRate[8] = {};
    // When set, the rate passes also add their counts here: the sRGB pass
    // its pixels per class (grey, none, red, green, blue), the YCbCr pass
    // its pixels per octant | sector << 4 (128 entries).
    long long* shareCounts = nullptr;
    long long* pairCounts = nullptr;
    // When set, the YCbCr pass also adds the saturation and hue counts of its
    // pixels of Y 1..254 at their correction-side entries (1280..1963 of
    // kIICSHistogramZELT), so that histogram needs no pass of its own.
    std::uint32_t* chromaCounts = nullptr;
};

inline constexpr int kIICSHistogramRGB = 768;
inline constexpr int kIICSHistogramYCC = 1280;
inline constexpr int kIICSHistogramZELT = 2476;

// floor(atan(r)) in degrees for the sampled ratios r: 64 steps over 0..1,
// 32 over 1..2, 16 over 2..3, 8 over 3..4, then 4, 4, 2, 2, 2.
extern const std::int8_t (&IICS_cATAN)[134];

void IICS_ColorSpaceChange(_COLORSPASEINFO* info);
void IICS_sRGB_to_sRGB_HST(_COLORSPASEINFO* info, CPKBoolean cube, CPKBoolean rates);
void IICS_sYCbCr_to_sYCbCr_HST(_COLORSPASEINFO* info, CPKBoolean rates);
void IICS_sYCbCr_to_sYCbCrZELT_HST(_COLORSPASEINFO* info);
// The correction-side histogram of a picture from its YCbCr pass's histogram
// and the chroma counts that pass gathered: what the pass above counts.
void IICS_sYCbCrZELT_FromYcc(const std::int32_t* ycc, const std::uint32_t* chromaCounts, std::int32_t* zelt);
// Mode 0: sqrt(n) rounded (exact for n below 100,000,000); mode 1: in units
// of 1/1024; any other mode 0.
int IICS_ZELTSQRT(int n, int mode);
// Degrees 0..359 from +Cr toward +Cb, -100 at the origin.
int IICS_ZELTGet_Hue(int cb, int cr);
