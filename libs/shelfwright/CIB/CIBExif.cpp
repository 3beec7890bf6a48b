/*
 * Resets a picture's Exif values to the "not given" marker and recognises Adobe RGB by exact
 * comparison with that standard's values.
 */
#include "CIBExif.h"

namespace {

bool is(const stCibRational& value, int numerator, int denominator)
{
    return value.numerator == numerator && value.denominator == denominator;
}

} // namespace

void CIBExif::init()
{
    // Assigning {} to a rational brings back its own defaults, -1 over -1, not zero.
    version = dateTaken = timeTaken = -1;
    exposureTime = {};
    flash = orientation = exposureMode = whiteBalance = -1;
    sceneCaptureType = customRendered = isoSpeed = fileSource = colorSpace = -1;
    for (auto& value : whitePoint)
        value = {};
    for (auto& value : primaryChromaticities)
        value = {};
    gamma = {};
    for (auto& value : yCbCrCoefficients)
        value = {};
}

bool CIBExif::IsAdobeRGB() const
{
    const stCibRational* p = primaryChromaticities;
    // Rationals are not reduced, so 3130/10000 fails against 313/1000.
    return version >= 221 && version <= 299 && colorSpace == 65535 && is(whitePoint[0], 313, 1000)
        && is(whitePoint[1], 329, 1000) && is(p[0], 64, 100) && is(p[1], 33, 100) && is(p[2], 21, 100)
        && is(p[3], 71, 100) && is(p[4], 15, 100) && is(p[5], 6, 100) && is(gamma, 22, 10);
}
