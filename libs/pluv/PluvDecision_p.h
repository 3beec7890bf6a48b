#pragma once

// The document and photograph decision: each colour sample's edge heaps are
// described on a log scale, a line fitted through their segment slopes and
// scaled by the span of density levels in use gives the measures kx and ky,
// and the rules compare the measures with T1..T5. Measuring and deciding are
// separate so that the rules can be given measures directly.

#include "PLUV.h"
#include "PluvMeasure.h"

#include <cstdint>

inline constexpr std::uint8_t kHeapSingleBin = 1;
inline constexpr std::uint8_t kHeapUnplaced = 129;

struct tagHEAP_LOG_INFO {
    std::int32_t First;       // first and last non-empty bin
    std::int32_t Last;
    double LogSamples;        // log10 of the sample count
    double Floor;
    double Sum;               // sum of the floored log histogram
    double MeanLog;           // mean log10(count) over the non-empty bins
    double Position[7];       // fractions 0.1, 0.2, 0.4, 0.5, 0.6, 0.8, 0.9; scaled by 255/256
    double Slope2040;
    double Slope4060;
    double Slope6080;
    // Set by SeekRangeOverHeap on a density heap.
    double RangeLevel;
    std::uint32_t RangeThreshold;
    std::int32_t RangeFirst;
    std::int32_t RangeLast;
    float RangeWidth;
};

// Log description of a 256-bin heap with the log floor logFloor: 0, 1 when
// the heap has fewer than two non-empty bins, 129 when a fraction cannot be
// placed.
std::uint8_t CharacterizeHeapOnLog(const std::uint32_t* heap, std::uint32_t sampleCount, tagHEAP_LOG_INFO* info,
    double logFloor);
double SeekRangeOverHeap(const std::uint32_t* heap, double level, tagHEAP_LOG_INFO* info);
double EstimeteLine_K(const tagHEAP_LOG_INFO* info);

// The measures of the heaps just counted, with the given log floor.
PluvMeasures PluvMeasureHeaps(int colors, double logFloor);

// Decide from the counted heaps with IPPforPLUV's log floor and thresholds;
// result 0, the type in *type. imageInfo is not read.
std::uint8_t AdaptiveGammaDocumentRecognize_MONO(const tagPLUV_IMAGE_INFO* imageInfo, std::uint16_t* type);
std::uint8_t AdaptiveGammaDocumentRecognize_RGB(const tagPLUV_IMAGE_INFO* imageInfo, std::uint16_t* type);
