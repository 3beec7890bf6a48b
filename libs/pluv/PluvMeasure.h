#pragma once

// The recognition's measures and rules as C++ functions inside the project:
// the calibration tool measures labelled images with them and chooses the
// thresholds. Not exported from libPLUV.so.

#include "PLUV.h"

#include <cstdint>

// The measures of one image: kx and ky per colour sample (one for grey).
struct PluvMeasures {
    int colors = 1;
    double kx[3] {};
    double ky[3] {};
    bool described = true;   // false when a heap could not be described
};

struct PluvThresholds {
    float t[5];   // T1..T5
};

// The rules, on given measures: 0x1001, 0x1000, 0x2000, 0x3000, 0x3001, or
// 0xF000 when a heap could not be described.
std::uint16_t PluvDecide(const PluvMeasures& measures, const PluvThresholds& thresholds);

// Checks and counts an image as recognition does and measures it with the
// given log floor. Returns the check code (0 when measured) or 224.
std::uint8_t PluvMeasureImage(const tagPLUV_IMAGE_INFO& info, const void* pixels, double logFloor,
    PluvMeasures* measures);
