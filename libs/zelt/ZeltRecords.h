#pragma once

// The records that cross the image correction library's interface. This
// header needs nothing of the library: an area that only fills a ZeltInfo
// includes it and links nothing.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

static_assert(std::endian::native == std::endian::little);

struct Zelt_Rational {
    std::uint64_t numerator;
    std::uint64_t denominator;
};

// The Exif-derived photo record. A field counts only when its bit of
// validBits is set.
struct ZeltInfo {
    std::uint64_t size; // must be 248
    Zelt_Rational exposureTime;
    std::uint16_t exifVersion; // 220 for 2.20
    std::uint16_t flash;
    std::uint16_t exposureMode;
    std::uint16_t whiteBalance;
    std::uint16_t sceneType;
    std::uint16_t customRendered;
    std::uint16_t colorSpace;
    std::uint8_t _pad0[2];
    Zelt_Rational whitePoint[2];
    Zelt_Rational primaries[6];
    Zelt_Rational gamma;
    Zelt_Rational ycbcrCoefficients[3];
    std::uint16_t fileSource;
    std::uint8_t _pad1[6];
    std::uint64_t validBits;
};
static_assert(sizeof(ZeltInfo) == 248);
static_assert(std::is_trivially_copyable_v<ZeltInfo>);
static_assert(offsetof(ZeltInfo, exposureTime) == 8);
static_assert(offsetof(ZeltInfo, exifVersion) == 24);
static_assert(offsetof(ZeltInfo, flash) == 26);
static_assert(offsetof(ZeltInfo, exposureMode) == 28);
static_assert(offsetof(ZeltInfo, whiteBalance) == 30);
static_assert(offsetof(ZeltInfo, sceneType) == 32);
static_assert(offsetof(ZeltInfo, customRendered) == 34);
static_assert(offsetof(ZeltInfo, colorSpace) == 36);
static_assert(offsetof(ZeltInfo, whitePoint) == 40);
static_assert(offsetof(ZeltInfo, primaries) == 72);
static_assert(offsetof(ZeltInfo, gamma) == 168);
static_assert(offsetof(ZeltInfo, ycbcrCoefficients) == 184);
static_assert(offsetof(ZeltInfo, fileSource) == 232);
static_assert(offsetof(ZeltInfo, validBits) == 240);

// Valid bits of ZeltInfo, numbered from the least significant.
enum ZeltInfoValid : std::uint64_t {
    kZeltValidExposureTime = 1ull << 31,
    kZeltValidExifVersion = 1ull << 30,
    kZeltValidFlash = 1ull << 29,
    kZeltValidExposureMode = 1ull << 28,
    kZeltValidWhiteBalance = 1ull << 27,
    kZeltValidSceneType = 1ull << 26,
    kZeltValidCustomRendered = 1ull << 25,
    kZeltValidColorSpace = 1ull << 24,
    kZeltValidWhitePoint = 1ull << 23,
    kZeltValidPrimaries = 1ull << 22,
    kZeltValidGamma = 1ull << 21,
};

// Channels (3), bits per element, colour space, channel order, pixel step in elements.
struct PZPXLFORM {
    std::uint8_t channels;
    std::uint8_t bits;
    std::uint8_t colorSpace; // 0 from the Exif record, 1 sRGB, 3 Adobe RGB, 5 device, 6 connection values
    std::uint8_t order;      // 1 B,G,R; 2 R,G,B; 3 Y,Cb,Cr; 4 C,M,Y; 10 Lab; 11 XYZ
    std::int16_t step;
};
static_assert(sizeof(PZPXLFORM) == 6);

struct PZCPINFO {
    PZPXLFORM form;
    std::uint8_t _pad0[2];
    std::uint64_t rowBytes; // bytes from one row to the next
    std::uint64_t width;
    std::uint64_t rows;
};
static_assert(sizeof(PZCPINFO) == 32);
static_assert(offsetof(PZCPINFO, rowBytes) == 8);
static_assert(offsetof(PZCPINFO, width) == 16);
static_assert(offsetof(PZCPINFO, rows) == 24);

struct PZGRID {
    std::uint16_t counts[3];
    std::uint8_t _pad0[10];
    const std::uint64_t* positions[3]; // null: uniform
};
static_assert(sizeof(PZGRID) == 40);
static_assert(offsetof(PZGRID, positions) == 16);

struct PZSPEC {
    std::uint64_t noConversion;
    std::uint64_t vividMode;
    std::uint64_t toneSet; // 1 the WD set, else the CP set
    PZCPINFO* source;
    PZCPINFO* destination;
    const ZeltInfo* info;
    const PZGRID* grid; // null: 33 uniform points a channel
};
static_assert(sizeof(PZSPEC) == 56);
static_assert(offsetof(PZSPEC, source) == 24);
static_assert(offsetof(PZSPEC, info) == 40);
static_assert(offsetof(PZSPEC, grid) == 48);

struct PZDSTPROFILE {
    std::uint8_t kind; // 1 Lab or XYZ input, 10 R,G,B input, 20 extended-sRGB input
    std::uint8_t inputBits;
    std::uint8_t outputBits;
    std::uint8_t inputCode; // 1 Lab, 2 XYZ, 10 R,G,B
    std::uint8_t builder;
    std::uint8_t inputChannels;
    std::uint8_t outputChannels;
    std::uint8_t _pad0;
    std::uint16_t lower[3];
    std::uint16_t upper[3];
    std::uint8_t _pad1[4];
    std::int64_t gridPoints[3];
    const std::uint64_t* positions[3];
    const void* table;
};
static_assert(sizeof(PZDSTPROFILE) == 80);
static_assert(offsetof(PZDSTPROFILE, lower) == 8);
static_assert(offsetof(PZDSTPROFILE, upper) == 14);
static_assert(offsetof(PZDSTPROFILE, gridPoints) == 24);
static_assert(offsetof(PZDSTPROFILE, positions) == 48);
static_assert(offsetof(PZDSTPROFILE, table) == 72);

// Scaling of extended-sRGB output: offsets, maxima, scales.
struct PZEXTINFO {
    std::uint16_t offset[3];
    std::uint16_t maximum[3];
    std::uint16_t scale[3];
};
static_assert(sizeof(PZEXTINFO) == 18);
