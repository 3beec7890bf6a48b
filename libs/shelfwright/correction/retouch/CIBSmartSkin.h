#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBPoint.h"
#include "CIBQuadrangle.h"

#include <array>
#include <cstdint>

// The skin-colour bounds: lowest and highest accepted turned hue per
// saturation 0..255.
extern const std::array<std::int32_t, 256> g_SkinHSTable_Min;
extern const std::array<std::int32_t, 256> g_SkinHSTable_Max;

// The skin colour terms of one pixel from its 8-bit values.
struct CIBSkinTerms {
    int value;          // V: the largest channel
    int saturation;     // S: 0..255
    int turnedHue;      // T: hue turned by 180 degrees, so reds meet in the middle
    bool skin;          // inside the skin bounds and V >= 56
};
CIBSkinTerms CIBSkinTermsOf(int red, int green, int blue);

// The skin colour model of one face: per quantity (turned hue, saturation,
// value, red, green, blue) a base and a slope left to right and top to
// bottom, fitted on the skin pixels around the face's centre.
class CFaceColorAverage {
public:
    enum Quantity { kHue, kSaturation, kValue, kRed, kGreen, kBlue, kQuantities };
    struct Model {
        std::int32_t baseLR, baseTB, slopeLR, slopeTB;
    };

    CFaceColorAverage(CIBImageRAW8_8* image, CIBFacePosition* face);

    void CalcAverage(CIBImageRAW8_8* image);
    // Whether the pixel fits the model: skin-coloured and near the predicted
    // hue, saturation and value.
    bool IsNearPixel(CIBImageRAW8_8* image, const CIBPoint& point) const;
    // The doubled value the model predicts at a pixel.
    std::int64_t Predict(Quantity quantity, int x, int y) const;
    // The predicted 8-bit level: 0 below 2, else half, at most 255.
    int PredictLevel(Quantity quantity, int x, int y) const;

    Model models[kQuantities];
    std::int32_t size;      // d: the larger face side, at least 1
    std::int32_t half;      // max(1, d / 2)
    std::int32_t centerX;
    std::int32_t centerY;
};
static_assert(sizeof(CFaceColorAverage) == 28 * sizeof(std::int32_t));

// Grows the soft skin mask of one face from seed points and writes it,
// smoothed, into the full-size output mask. fillOnly: fill only bytes that
// are still 0, with a wider smoothing box.
void SetFaceMask(CIBImageRAW8_8* image, const CIBFacePosition* face, const CFaceColorAverage* model,
    CIBImageY8& mask, bool fillOnly);

// Smart skin smoothing: masked skin pixels pulled towards a blend of their
// local mean and the face's model colour. Source and destination of one size,
// the destination holding the source's picture on entry; only masked pixels
// are written. No state.
class CIBSmartSkin {
public:
    // Every face, level 1..10. An empty face array, like any recoverable
    // failure, leaves the destination equal to the source.
    static void SmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFaceArray* faces, int level);
    // One face, level 1..10; kind 3 for a face that is not valid.
    static void SmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFacePosition* face,
        int level);
    // The workers behind the entries: they throw and do not recover.
    static void AutoSmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFaceArray* faces,
        int level);
    static void ManualSmartSkin(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const CIBFacePosition* face,
        int level);
};
