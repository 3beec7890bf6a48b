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

// Per-channel figures of a pass's pixels, all a histogram's statistics
// need: pixels, sums, sums of squares, largest and smallest
// values (both 0 without pixels).
struct _IICS_CHANNELSTATS {
    long long pixels = 0;
    long long sum[3] = {};
    long long squares[3] = {};
    std::int32_t maxValue[3] = {};
    std::int32_t minValue[3] = {};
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
    // When set, the sRGB pass fills these figures instead of counting its
    // channel histograms, which it leaves cleared; so does the YCbCr pass
    // with chromaPairs for its Cb and Cr histograms (its Y one is counted).
    _IICS_CHANNELSTATS* channelStats = nullptr;
    // When set (kIICSChromaPairs entries, cleared), the YCbCr pass counts
    // each pixel's (Cb, Cr) byte pair here instead of its octant, sector,
    // saturation and hue: at Cb << 8 | Cr for Y 1..254, 65536 higher for Y 0
    // and 255. IICS_sYCbCr_CountPairs works those counts out once for all.
    std::uint32_t* chromaPairs = nullptr;
};

inline constexpr int kIICSHistogramRGB = 768;
inline constexpr int kIICSHistogramYCC = 1280;
inline constexpr int kIICSHistogramZELT = 2476;
inline constexpr int kIICSChromaPairs = 2 * 65536;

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
// Adds what the YCbCr pass would have counted for the pixels in `pairs`:
// per octant | sector << 4 to pairCounts (128 entries), saturation and hue
// of the pixels of Y 1..254 to chromaCounts (entries 1280..1963). Clears
// `pairs` on the way.
void IICS_sYCbCr_CountPairs(std::uint32_t* pairs, long long* pairCounts, std::uint32_t* chromaCounts);
// Mode 0: sqrt(n) rounded (exact for n below 100,000,000); mode 1: in units
// of 1/1024; any other mode 0.
int IICS_ZELTSQRT(int n, int mode);
// Degrees 0..359 from +Cr toward +Cb, -100 at the origin.
int IICS_ZELTGet_Hue(int cb, int cr);
