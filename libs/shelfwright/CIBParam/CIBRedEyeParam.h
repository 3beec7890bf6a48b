/*
 * Holds tuning numbers as plain public fields that nothing here checks for range or order. Choose
 * one of the two filling operations before use, then adjust single fields if needed, since a later
 * fill overwrites them.
 */
#pragma once

#include <cstdint>

// Every switch and threshold of red-eye detection, pairing and correction.
// Construction sets every field to zero (all checks off); the two filling
// operations give the normal and the automatic image-fix sets.
class CIBRedEyeParam {
public:
    CIBRedEyeParam();
    virtual ~CIBRedEyeParam() = default;
    // Copying goes field by field and allocates nothing, which lets SwapRestoredFields exchange
    // two objects with std::swap without risking a failure.
    CIBRedEyeParam(const CIBRedEyeParam&) = default;
    CIBRedEyeParam& operator=(const CIBRedEyeParam&) = default;

    void IBSubRedEyeGetDefaultParams();
    void IBSubRedEyeGetDefaultParamsforAMX();

    std::uint8_t checkOn[38];
    double hueShareMin;
    // The spare fields also get nonzero values from fillShared.
    double spare0;
    std::int32_t darkMeanYMax;
    std::int32_t meanYMax;
    std::int32_t meanYMin;
    std::int32_t redSatMeanMin;
    std::int32_t redSatMeanMax;
    std::int32_t redSatPeakMin;
    std::int32_t redSpreadMin;
    double yContrastMax;
    std::int32_t satRangeMin;
    double redSatFlatMax;
    std::int32_t redStepMin;
    std::int32_t satStepMin;
    std::int32_t spare1;
    std::int32_t spare2;
    std::int32_t spare3;
    double lowSatFactor;
    std::int32_t spare4;
    std::int32_t edgeMeanMin;
    std::int32_t edgeRangeMin;
    double surroundRedFactor;
    double spare5;
    std::int32_t blockYMax;
    std::int32_t outerYMin;
    std::int32_t blockYMin;
    std::int32_t boxYRangeMin;
    std::int32_t blockRedRangeMin;
    std::int32_t spare6;
    std::int32_t spare7;
    std::int32_t hueMarginAll;
    // Filled as the whole number 30, whereas hueShareMin is a fraction such as 0.4.
    std::int32_t nonRedSharePct;
    std::int32_t hueMarginSat;
    std::int32_t lowSatBlocksMax;
    double lowSatBlockFactor;
    std::int32_t outerSatMin;
    std::int32_t outerSatMax;
    std::int32_t blockSatMin;
    std::int32_t blockSatMax;
    double edgeCentroidFactor;
    double edgeRatioMin;
    double edgeInnerMin;
    std::int32_t blockYRangeMax;
    double aspectMin;
    double sizeRatioMin;
    double circularityMin;
    double directionShareMax;
    double fillMin;
    double correctEnlarge;
    double correctStrength[2];
    std::int32_t correctSettings[5];
    double pairAreaRatioMin;
    double pairDistMin;
    double pairDistMax;
    std::int32_t pairFeatureDistMax;

private:
    // Private because it leaves fifteen fields untouched; on its own it would give a half-filled
    // set.
    void fillShared();
};
