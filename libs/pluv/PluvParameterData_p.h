#pragma once

// The detection parameter data as recognition reads it: the container
// lookup, the recognition record in host form and the threshold selection.

#include "PLUV.h"

#include <cstdint>

// Block ids.
inline constexpr std::uint32_t kBlockRecognition = 0x10500;
inline constexpr std::uint32_t kBlockSecondBaseGamma = 0x10700;
inline constexpr std::uint32_t kBlockCopyGamma = 0x10E00;
inline constexpr std::uint32_t kBlockColorMatrix = 0x10B00;
inline constexpr std::uint32_t kBlockWindingProfile = 0x10C00;

// Result codes of the parameter data.
inline constexpr std::uint8_t kPluvSizeMismatch = 210;
inline constexpr std::uint8_t kPluvNoBlock = 211;
inline constexpr std::uint8_t kPluvBadBlock = 213;
inline constexpr std::uint8_t kPluvNoDevice = 214;
inline constexpr std::uint8_t kPluvDataOutside = 215;
inline constexpr std::uint8_t kPluvBadRecord = 216;
inline constexpr std::uint8_t kPluvBadConfigCode = 240;
inline constexpr std::uint8_t kPluvNoRange = 82;

struct tagPLUV_RANGE {
    std::int32_t LowDpi;
    std::int32_t HighDpi;
    float Threshold[5];
};

// The recognition record in host form.
struct tagPLUV_PARAMS {
    std::uint32_t RecordForm;   // 14 loading, 15 wrong format or size, 0x300 768 bytes, 0x301 1024 bytes
    float Ratio[8];             // after selection: [0] log floor, [1..5] T1..T5
    std::uint8_t SecondBaseCode[5];
    std::uint8_t SecondBaseClass[5];
    std::uint8_t SecondBaseIndex[5];
    std::uint32_t GammaWords4C[15];    // record 0x04C..0x087
    std::uint8_t Algorithm[5];
    double GammaRatio;                 // record 0x090 / 0x094
    std::uint32_t GammaWordsA0[56];    // record 0x0A0..0x17F
    std::uint32_t GammaWords1B0[6];    // record 0x1B0..0x1C7
    std::uint32_t GammaWords1C8[16];   // record 0x1C8..0x207
    std::uint32_t GammaWords210[22];   // record 0x210..0x267
    std::uint16_t RangeCount;
    std::uint32_t RangeDivisor;
    float LogFloor;
    tagPLUV_RANGE Range[6];
};

// The gamma word stored from a record offset (0x04C..0x264); 0 for an
// offset that holds no gamma word.
std::uint32_t RecordGammaWord(const tagPLUV_PARAMS& params, std::uint32_t recordOffset);

// Loads the recognition record of imageInfo->Device. Returns 0, a lookup
// code, 216 or 240. entryWord receives the device entry's word.
std::uint8_t LoadParameterOfPLUV(const char* model, const tagPLUV_IMAGE_INFO* imageInfo, tagPLUV_PARAMS* params,
    std::uint32_t* entryWord, std::uint32_t totalSize, const void* data);

// Decodes one second-base gamma configuration code: 0 or 240.
std::uint8_t ConfigParameterForSecondBaseGamma(std::uint8_t code, std::uint8_t* outCode, std::uint8_t* outClass,
    std::uint8_t* outIndex);

// Chooses the range of IPPforPLUV for imageInfo->ResolutionX: 0 or 82.
std::uint8_t SelectParameterOfPLUV(const tagPLUV_IMAGE_INFO* imageInfo, std::int32_t* rangeCount,
    std::int32_t* rangeIndex);

// The parameter data seen through its bounds: reads are checked against the
// size before they happen.
class ParameterBytes {
public:
    ParameterBytes(const void* data, std::uint64_t size)
        : bytes(static_cast<const std::uint8_t*>(data)), size(data ? size : 0)
    {
    }
    bool holds(std::uint64_t offset, std::uint64_t length) const { return offset <= size && length <= size - offset; }
    // Callers check holds() first.
    std::uint32_t u32(std::uint64_t offset) const;
    std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::uint16_t u16(std::uint64_t offset) const;
    std::uint8_t u8(std::uint64_t offset) const { return bytes[offset]; }
    const std::uint8_t* at(std::uint64_t offset) const { return bytes + offset; }
    std::uint64_t length() const { return size; }

private:
    const std::uint8_t* bytes;
    std::uint64_t size;
};
