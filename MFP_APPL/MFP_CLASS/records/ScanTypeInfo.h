#pragma once

// The scan settings of one sheet type inside a ScanPref. A stored format:
// every offset below is fixed, integers are little-endian and each gap is a
// member of its own, so a value-initialised record compares byte for byte.
//
// Most settings are a pair of a count and a value. The count is what the model
// database answered for the current model: -1 the list was never asked for
// (the setting does not apply), 0 or less no choice, 1 one fixed choice, 2 or
// more a real choice. A value is pushed to the scanner only when its count is
// at least 0. paperRejection is the one pair whose count follows the value.

#include "MacTypes.h"
#include "PlatenryTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct ScanTypeInfo {
    std::uint8_t enable;                    // 1 when the model lists this type
    std::uint8_t _pad1[7];
    std::int64_t numSizes;
    std::int64_t sheetSize;                 // size code; 24 means sheetSizeCustom
    Rect sheetSizeCustom;                   // custom area in tenths of a millimetre
    std::int32_t customScanSize_filler;     // unit shown: 0 millimetres, 1 inches
    float customScanSize_MiniWidth;         // limits from CPlatenry::GetCustomMaxMinimum
    float customScanSize_MiniHeight;
    float customScanSize_MaxWidth;
    float customScanSize_MaxHeight;
    std::uint8_t _pad52[4];
    std::int64_t numResolusions;
    std::int64_t resolution;                // dpi; -1 the automatic resolution
    std::int64_t numMoires;
    std::uint8_t moire;                     // option byte
    std::uint8_t _pad81[7];
    std::int64_t numSharpness;
    std::uint8_t sharpness;                 // option byte
    std::uint8_t _pad97[7];
    std::int64_t numPreviews;
    std::uint8_t preview;                   // 0/1
    std::uint8_t nowADFAuto;                // 0/1: automatic duplex in use
    std::uint8_t _pad114[6];
    std::int64_t numSizes_ADFAuto;
    std::int64_t sheetSize_ADFAuto;
    std::int64_t paperRejection;            // row 0 or 1 of the paper-rejection sheet
    std::int64_t numRejections;
    std::uint8_t duprexAutoScan;            // 0/1
    std::uint8_t nowMerge;                  // 0/1: sheetSize is a two-part merge size
    std::uint8_t _pad154[6];
    std::int64_t numSizes_Merge;
    std::int64_t sheetSize_Merge;           // part size of a merge: 9, 12, 13 or 19
    std::int64_t numDirectionDetections;
    std::uint8_t directionDetection;        // option byte
    std::uint8_t _pad185[7];
    std::int64_t numTiltCorrections;
    std::uint8_t tiltCorrection;            // option byte
    std::uint8_t _pad201[7];
    std::int64_t regCode;                   // language of text-direction detection (region code)
    std::int64_t feederDirection;
    std::int64_t bindDirection;
    std::int64_t numColors;
    std::int64_t color;                     // colour mode code: 0 colour, 1 grey, 2 black and white
    std::int64_t numPrevents;
    std::uint8_t prevent;                   // option byte
    std::uint8_t _pad257[7];
    std::int64_t numShadows;
    std::uint8_t shadow;                    // option byte
    std::uint8_t _pad273[7];
    std::int64_t brightness;
    std::int64_t threshold;
    std::int64_t copyZoom;
    std::uint8_t uiscan;                    // 0/1: scan through the driver's window
    std::uint8_t _pad305[7];
    std::int64_t numAutoColorCorrect;
    std::uint8_t autoColorCorrect;          // option byte
    std::uint8_t useForADF;                 // 0/1
    std::uint8_t useForPlaten;              // 0/1
    std::uint8_t _pad323[5];
};

static_assert(sizeof(ScanTypeInfo) == 328);
static_assert(std::is_trivially_copyable_v<ScanTypeInfo>);
static_assert(offsetof(ScanTypeInfo, enable) == 0);
static_assert(offsetof(ScanTypeInfo, numSizes) == 8);
static_assert(offsetof(ScanTypeInfo, sheetSize) == 16);
static_assert(offsetof(ScanTypeInfo, sheetSizeCustom) == 24);
static_assert(offsetof(ScanTypeInfo, customScanSize_filler) == 32);
static_assert(offsetof(ScanTypeInfo, customScanSize_MiniWidth) == 36);
static_assert(offsetof(ScanTypeInfo, customScanSize_MiniHeight) == 40);
static_assert(offsetof(ScanTypeInfo, customScanSize_MaxWidth) == 44);
static_assert(offsetof(ScanTypeInfo, customScanSize_MaxHeight) == 48);
static_assert(offsetof(ScanTypeInfo, numResolusions) == 56);
static_assert(offsetof(ScanTypeInfo, resolution) == 64);
static_assert(offsetof(ScanTypeInfo, numMoires) == 72);
static_assert(offsetof(ScanTypeInfo, moire) == 80);
static_assert(offsetof(ScanTypeInfo, numSharpness) == 88);
static_assert(offsetof(ScanTypeInfo, sharpness) == 96);
static_assert(offsetof(ScanTypeInfo, numPreviews) == 104);
static_assert(offsetof(ScanTypeInfo, preview) == 112);
static_assert(offsetof(ScanTypeInfo, nowADFAuto) == 113);
static_assert(offsetof(ScanTypeInfo, numSizes_ADFAuto) == 120);
static_assert(offsetof(ScanTypeInfo, sheetSize_ADFAuto) == 128);
static_assert(offsetof(ScanTypeInfo, paperRejection) == 136);
static_assert(offsetof(ScanTypeInfo, numRejections) == 144);
static_assert(offsetof(ScanTypeInfo, duprexAutoScan) == 152);
static_assert(offsetof(ScanTypeInfo, nowMerge) == 153);
static_assert(offsetof(ScanTypeInfo, numSizes_Merge) == 160);
static_assert(offsetof(ScanTypeInfo, sheetSize_Merge) == 168);
static_assert(offsetof(ScanTypeInfo, numDirectionDetections) == 176);
static_assert(offsetof(ScanTypeInfo, directionDetection) == 184);
static_assert(offsetof(ScanTypeInfo, numTiltCorrections) == 192);
static_assert(offsetof(ScanTypeInfo, tiltCorrection) == 200);
static_assert(offsetof(ScanTypeInfo, regCode) == 208);
static_assert(offsetof(ScanTypeInfo, feederDirection) == 216);
static_assert(offsetof(ScanTypeInfo, bindDirection) == 224);
static_assert(offsetof(ScanTypeInfo, numColors) == 232);
static_assert(offsetof(ScanTypeInfo, color) == 240);
static_assert(offsetof(ScanTypeInfo, numPrevents) == 248);
static_assert(offsetof(ScanTypeInfo, prevent) == 256);
static_assert(offsetof(ScanTypeInfo, numShadows) == 264);
static_assert(offsetof(ScanTypeInfo, shadow) == 272);
static_assert(offsetof(ScanTypeInfo, brightness) == 280);
static_assert(offsetof(ScanTypeInfo, threshold) == 288);
static_assert(offsetof(ScanTypeInfo, copyZoom) == 296);
static_assert(offsetof(ScanTypeInfo, uiscan) == 304);
static_assert(offsetof(ScanTypeInfo, numAutoColorCorrect) == 312);
static_assert(offsetof(ScanTypeInfo, autoColorCorrect) == 320);
static_assert(offsetof(ScanTypeInfo, useForADF) == 321);
static_assert(offsetof(ScanTypeInfo, useForPlaten) == 322);
