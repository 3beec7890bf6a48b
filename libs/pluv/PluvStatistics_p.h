#pragma once

// The middle stage of recognition and gamma generation: checks the image
// description, counts the density and edge heaps over the analysed area in
// one pass, and turns the mode into a type. Needs the working storage
// (PluvObtainWorkStorage) and the loaded, selected parameters.

#include "PLUV.h"

#include <cstdint>

// Check codes of the image description.
inline constexpr std::uint8_t kPluvBadColors = 16;
inline constexpr std::uint8_t kPluvBadBits = 17;
inline constexpr std::uint8_t kPluvBadWidth = 18;
inline constexpr std::uint8_t kPluvBadRowBytes = 19;
inline constexpr std::uint8_t kPluvBadHeight = 20;
inline constexpr std::uint8_t kPluvBadResolutionX = 21;
inline constexpr std::uint8_t kPluvBadResolutionY = 22;
inline constexpr std::uint8_t kPluvBadAreaLeft = 24;
inline constexpr std::uint8_t kPluvBadAreaTop = 25;
inline constexpr std::uint8_t kPluvBadAreaWidth = 26;
inline constexpr std::uint8_t kPluvBadAreaHeight = 27;
inline constexpr std::uint8_t kPluvBadGammaInput = 28;
inline constexpr std::uint8_t kPluvBadGammaOutput = 29;
inline constexpr std::uint8_t kPluvBadMode = 30;
inline constexpr std::uint8_t kPluvBadColorOrder = 31;
inline constexpr std::uint8_t kPluvAreaOutside = 33;
inline constexpr std::uint8_t kPluvBadDevice = 34;
inline constexpr std::uint8_t kPluvBadByteOrder = 35;

bool PluvIsAcceptedDevice(std::uint16_t device);
bool PluvIsPhotographDevice(std::uint16_t device);
bool PluvIsGammaBits(std::uint16_t bits);

// The image checks in their fixed order: 0 or the first failing code.
std::uint8_t PluvCheckImage(std::uint8_t mode, const tagPLUV_IMAGE_INFO& info);

// Checks, counts, and turns the mode into a type (deciding for mode 0). On
// reaching its end stores the type in *type. *colors receives Colors once it
// passed its check, else 15.
std::uint8_t AdaptiveImageOptimize_DocType(const std::uint8_t* mode, const tagPLUV_IMAGE_INFO* imageInfo,
    const void* pixels, std::uint16_t* type, std::uint16_t* colors);

// Runs the stage on pixels that may be missing (then the description is
// still checked, and a valid one gives 33: there is no area to analyse).
std::uint8_t PluvRecognitionStage(std::uint8_t* mode, const tagPLUV_IMAGE_INFO& info, const void* pixels,
    std::uint16_t* type);
// Sizes outside the accepted limits are not judged: the page gets type 0 and
// the call succeeds.
bool PluvIsNotJudged(std::uint8_t code);

// Counts the heaps of a checked image (the routine chosen by colours, depth
// and byte order) and fills the sample counts and the expanded heaps.
void PluvCountHeaps(const tagPLUV_IMAGE_INFO& info, const void* pixels);

void AdaptiveGammaCountHeap_MONO_8bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels);
void AdaptiveGammaCountHeap_MONO_Upper16bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels);
void AdaptiveGammaCountHeap_MONO_Lower16bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels);
void AdaptiveGammaCountHeap_RGB_24bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels);
void AdaptiveGammaCountHeap_RGB_Upper48bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels);
void AdaptiveGammaCountHeap_RGB_Lower48bit(const tagPLUV_IMAGE_INFO& info, const std::uint8_t* pixels);

// Spreads a 256-bin heap over 65536 bins, the remainder from the middle of
// each run outwards.
void ExpandHeap256_to_65536(const std::uint32_t* heap256, std::uint32_t* heap65536);

// The second-base gamma index that belongs to a type.
std::uint8_t PluvSecondBaseIndexForType(std::uint16_t type);
