/*
 * Gives a red-eye settings object its numbers. Construction zeroes it, and one of the two filling
 * operations then makes it usable. Each of them runs fillShared first and then sets the fifteen
 * fields in which the sets differ. Together the two steps write every field, so a filled object
 * can be refilled with the other set and nothing of the first remains.
 */
#include "CIBRedEyeParam.h"

#include <cstring>

CIBRedEyeParam::CIBRedEyeParam()
{
    // Only the arrays are cleared with memset; the class has a virtual destructor, so clearing the
    // whole object by bytes would also overwrite its hidden type pointer.
    std::memset(checkOn, 0, sizeof checkOn);
    hueShareMin = spare0 = yContrastMax = redSatFlatMax = lowSatFactor = surroundRedFactor = spare5 = 0;
    lowSatBlockFactor = edgeCentroidFactor = edgeRatioMin = edgeInnerMin = 0;
    aspectMin = sizeRatioMin = circularityMin = directionShareMax = fillMin = correctEnlarge = 0;
    correctStrength[0] = correctStrength[1] = 0;
    pairAreaRatioMin = pairDistMin = pairDistMax = 0;
    darkMeanYMax = meanYMax = meanYMin = redSatMeanMin = redSatMeanMax = redSatPeakMin = redSpreadMin = 0;
    satRangeMin = redStepMin = satStepMin = spare1 = spare2 = spare3 = spare4 = 0;
    edgeMeanMin = edgeRangeMin = blockYMax = outerYMin = blockYMin = boxYRangeMin = blockRedRangeMin = 0;
    spare6 = spare7 = hueMarginAll = nonRedSharePct = hueMarginSat = lowSatBlocksMax = 0;
    outerSatMin = outerSatMax = blockSatMin = blockSatMax = blockYRangeMax = pairFeatureDistMax = 0;
    std::memset(correctSettings, 0, sizeof correctSettings);
}

// The values both sets share.
void CIBRedEyeParam::fillShared()
{
    // Turns on 33 of the 38 checks; 1, 14, 16, 20 and 26 stay off in both sets.
    for (int k = 0; k < 38; ++k)
        checkOn[k] = (k == 1 || k == 14 || k == 16 || k == 20 || k == 26) ? 0 : 1;
    spare0 = 0.5;
    darkMeanYMax = 137;
    meanYMax = 170;
    meanYMin = 35;
    redSatMeanMax = 90;
    redSatPeakMin = 48;
    satRangeMin = 24;
    redSatFlatMax = 0.6;
    satStepMin = 14;
    spare1 = 55;
    spare2 = 55;
    spare3 = 45;
    lowSatFactor = 0.68;
    spare4 = 1;
    edgeMeanMin = 9;
    edgeRangeMin = 62;
    spare5 = 1.0;
    blockYMax = 245;
    outerYMin = 56;
    blockYMin = 15;
    boxYRangeMin = 60;
    blockRedRangeMin = 30;
    spare6 = 50;
    spare7 = 15;
    hueMarginAll = 40;
    nonRedSharePct = 30;
    lowSatBlocksMax = 3;
    lowSatBlockFactor = 0.49;
    outerSatMin = 8;
    outerSatMax = 62;
    blockSatMin = 9;
    blockSatMax = 71;
    edgeRatioMin = 1.26;
    edgeInnerMin = 0.41;
    blockYRangeMax = 92;
    circularityMin = 0.59;
    directionShareMax = 0.7;
    correctEnlarge = 1.5;
    correctStrength[0] = 0.5;
    correctStrength[1] = 0.8;
    const std::int32_t settings[5] = {2, 1, 1, 3, 2};
    // The size comes from the local list, which must not outgrow the five elements of
    // correctSettings.
    std::memcpy(correctSettings, settings, sizeof settings);
}

void CIBRedEyeParam::IBSubRedEyeGetDefaultParams()
{
    fillShared();
    hueShareMin = 0.4;
    redSatMeanMin = 34;
    redSpreadMin = 18;
    yContrastMax = 0.57;
    redStepMin = 5;
    surroundRedFactor = 0.75;
    hueMarginSat = 32;
    edgeCentroidFactor = 1.2;
    aspectMin = 0.41;
    sizeRatioMin = 0.004;
    fillMin = 0.41;
    pairAreaRatioMin = 0.5;
    pairDistMin = 5.0;
    pairDistMax = 13.0;
    pairFeatureDistMax = 200;
}

// Compared with the normal set, each Min set here is lower and each Max higher; the pair distance
// range, for instance, widens from 5.0..13.0 to 3.5..13.2.
void CIBRedEyeParam::IBSubRedEyeGetDefaultParamsforAMX()
{
    fillShared();
    hueShareMin = 0.3;
    redSatMeanMin = 29;
    redSpreadMin = 15;
    yContrastMax = 0.61;
    // The zero is written out because the object may hold the normal set's 5.
    redStepMin = 0;
    surroundRedFactor = 0.76;
    hueMarginSat = 34;
    edgeCentroidFactor = 1.21;
    aspectMin = 0.36;
    sizeRatioMin = 0.0035;
    fillMin = 0.38;
    pairAreaRatioMin = 0.45;
    pairDistMin = 3.5;
    pairDistMax = 13.2;
    pairFeatureDistMax = 205;
}
