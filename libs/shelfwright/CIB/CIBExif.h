#pragma once

#include <cstdint>

// An Exif rational: numerator, denominator.
struct stCibRational {
    std::int32_t numerator = -1;
    std::int32_t denominator = -1;
};

// The Exif values of the picture being processed, as the parameter
// interface hands them in; -1 means not given.
class CIBExif {
public:
    CIBExif() { init(); }
    void init();
    // Version 221..299, colour space 65535 and the Adobe RGB white point,
    // primaries and gamma, each compared as stored.
    bool IsAdobeRGB() const;

    std::int32_t version;
    std::int32_t dateTaken;
    std::int32_t timeTaken;
    stCibRational exposureTime;
    std::int32_t flash;
    std::int32_t orientation;
    std::int32_t exposureMode;
    std::int32_t whiteBalance;
    std::int32_t sceneCaptureType;
    std::int32_t customRendered;
    std::int32_t isoSpeed;
    std::int32_t fileSource;
    std::int32_t colorSpace;
    stCibRational whitePoint[2];
    stCibRational primaryChromaticities[6];
    stCibRational gamma;
    stCibRational yCbCrCoefficients[3];
};
