#pragma once

// The routines adaptive gamma generation combines into tone tables: the
// density heap rebuild for the base gamma class, the two histogram analyses,
// the line fit, the curve builders and the monitor gamma. No routine reports
// an error: a failed fit gives exponent 1 and the full range, a degenerate
// span divides by 1, and every entry is limited to the table's range.

#include "PLUVGamma.h"

#include <array>
#include <cstdint>

// One table of the current shape. Entry k stands for level k of a 1-byte
// table, and for the 16-bit level k * (65536 / size) of a 2-byte one.
struct ToneTable {
    std::uint8_t* bytes;
    std::uint32_t unit;    // 1 or 2
    std::uint32_t size;    // entries
    std::uint32_t range;   // 255 or 65535

    std::uint32_t get(std::uint32_t k) const;
    void set(std::uint32_t k, double value) const;   // truncated, limited to 0..range
    double level(std::uint32_t k) const { return unit == 1 ? double(k) : double(k) * (65536.0 / size); }
    // A 16-bit level in the table's level space.
    double fromLevel16(double level16) const { return unit == 1 ? double(static_cast<std::int64_t>(level16) >> 8) : level16; }
};

// A value converted to an integer without undefined behaviour: not a number
// gives `low`, values beyond the limits the limits.
std::int64_t PluvTruncate(double value, std::int64_t low, std::int64_t high);

void UpdateHeapDensity_With2ndBase_MONO(std::uint8_t baseClass, const std::uint16_t* baseTable);
void UpdateHeapDensity_With2ndBase_RGB(std::uint8_t baseClass, const std::uint16_t* const baseTables[3]);

struct Ver10Result {
    double exponent = 1;
    int highlight = 255;
    int shadow = 0;
    std::uint16_t code = 0x3000;
};
Ver10Result AnalyzeGammaPhoto_ver10(const std::uint32_t* heap, std::uint32_t count, std::uint32_t exponentLowPerCent,
    std::uint32_t exponentHighPerCent, int selector, std::uint32_t highlightWord, std::uint32_t shadowWord, double scale);

// Levels of the ver11 analysis, 16-bit.
struct Ver11Result {
    double exponent = 1;
    std::int64_t end = 65535, top = 65535, first = 65535, high = 65535;
    std::int64_t low = 0, knee = 0, bottom = 0, toe = 0;
    std::uint16_t code = 0x3080;
};
Ver11Result AnalyzeGammaPhoto_ver11(const std::uint32_t* heap, std::uint32_t count, double scale,
    const std::array<std::uint32_t, 21>& settings);

// Least-squares line: false when n <= 0 or the points do not define one.
bool LinearMatching(const double* x, const double* y, int n, double* slope, double* intercept);

void AdaptiveGammaPhotoCalulateType1(double highlight, double shadow, const ToneTable& table, double exponent);
void AdaptiveGammaPhotoCalulateType2(double top, double bottom, const std::uint16_t* base, const ToneTable& table,
    double exponent);
void AdaptiveGammaThruCalulateType1(const ToneTable& table);
void AdaptiveGammaThruCalulateType2(double top, double bottom, const std::uint16_t* base, const ToneTable& table);

// The six levels handed to the toe-and-shoulder builders, 16-bit.
struct CurveLevels {
    double end, first, high, low, knee, toe;
};
void CalculateLineFuncTable(const ToneTable& table, double high, double low);
void CalculateHyperboraFuncTable(const ToneTable& table, const CurveLevels& levels, double exponent, double scale,
    double shoulderStrength, double toeStrength);
void AdaptiveGammaPhotoCalulateType3(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const ToneTable& table);
void AdaptiveGammaPhotoCalulateType4(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const std::uint16_t* base, const ToneTable& table);
void AdaptiveGammaThruCalulateType3(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const ToneTable& table);
void AdaptiveGammaCMM_CalulateType3(const CurveLevels& levels, double exponent, double scale, double shoulderStrength,
    double toeStrength, const ToneTable& table);

// Applies the monitor gamma of a request of kind 0x200; other requests
// leave the table alone.
void EffectMonitorGamma(const tagPLUV_MONITOR_REQUEST* request, const ToneTable& table);
