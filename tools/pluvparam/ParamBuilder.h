#pragma once

// Writes detection parameter data ("VXIPPDEF") from a description: the
// header, the directory, the blocks with their device entries, and the
// payloads the recognition and tone-table readers understand. Lays out
// everything itself; the override fields exist to write malformed data on
// purpose (tests of the readers), and validate() is what the shipped file
// must pass.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PluvParam {

using Bytes = std::vector<std::uint8_t>;

struct DeviceEntry {
    std::uint16_t device = 0x1080;
    std::uint16_t disabled = 0;
    std::uint32_t word = 0;
    Bytes data;
    std::optional<std::uint32_t> sizeOverride;     // recorded data size
    std::optional<std::uint32_t> offsetOverride;   // recorded offset from the block
};

struct Block {
    std::uint32_t id = 0x10500;
    std::uint32_t kind = 1;
    std::uint16_t disabled = 0;   // the directory entry's flag
    std::vector<DeviceEntry> devices;
    std::string module = "IPPB    ";
    std::optional<std::uint32_t> headerId;            // id written in the block header
    std::optional<std::uint32_t> headerKind;          // kind written in the block header
    std::optional<std::int32_t> deviceCountOverride;
    std::optional<std::uint32_t> offsetOverride;      // the directory entry's block offset
};

struct Description {
    std::vector<Block> blocks;
    std::optional<std::uint32_t> totalSizeOverride;
    std::optional<std::int32_t> directoryCountOverride;
};

Bytes build(const Description& description);

// The recognition record (block 0x10500).
struct Ratio {
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;
};

struct RangeRow {
    std::int32_t lowDpi = 25;
    std::int32_t highDpi = 19200;
    std::array<std::int32_t, 5> thresholds {};   // numerators of T1..T5 over the divisor
};

struct Record {
    std::uint32_t size = 1024;   // 768 or 1024; anything else for malformed records
    std::uint32_t format = 3;
    std::array<Ratio, 8> ratios {};   // [0] log floor, [1..5] T1..T5 of the short form, [6], [7] gamma
    std::array<std::uint8_t, 4> configCodes {0x33, 0x33, 0x33, 0x33};
    std::array<std::uint8_t, 4> algorithm {};
    Ratio gammaRatio {};
    std::map<std::uint32_t, std::uint32_t> gammaWords;   // by record offset
    std::uint16_t marker = 1;
    std::optional<std::uint16_t> rangeCountOverride;
    std::uint32_t divisor = 1000;
    std::int32_t logFloor = 0;   // numerator over the divisor
    std::vector<RangeRow> ranges;
};

Bytes recordBytes(const Record& record);

// Copy gamma data (block 0x10E00).
struct CopyTable {
    char letter = 'M';
    std::uint8_t document = 0;
    std::uint32_t unitSize = 1;
    std::vector<std::uint32_t> values;
    std::optional<std::uint32_t> offsetOverride;
    std::optional<std::uint32_t> countOverride;
};
Bytes copyGammaBytes(const std::vector<CopyTable>& tables, std::optional<std::uint32_t> countOverride = {});

// Colour-masking matrices (block 0x10B00).
struct Matrix {
    std::uint8_t type = 1;
    std::uint8_t document = 0;
    char letter = '3';
    std::uint16_t sizeCode = 0x303;
    std::uint16_t selectSize = 0x303;
    std::uint16_t mode = 0x210;
    std::uint16_t resaturateMode = 0;
    std::uint32_t scale = 1000;
    std::array<std::array<std::int32_t, 10>, 3> slots {};
    std::array<std::uint32_t, 6> saturation {};
    std::optional<std::uint32_t> offsetOverride;
};
Bytes matrixBytes(bool withSaturation, const std::vector<Matrix>& matrices);

// Winding profiles (block 0x10C00).
struct Profile {
    std::uint8_t document = 0;
    std::int32_t pointCount = 2;
    std::uint32_t word = 0;
    std::array<std::array<std::int32_t, 2>, 15> points {};
};
Bytes profileBytes(const std::vector<Profile>& profiles);

// What the shipped recognition record must satisfy: non-zero denominators,
// divisor and log floor, valid configuration codes, a 1024-byte record with
// ranges T1 > T2 > T3 >= T4 > T5. Empty when it does; else why not.
std::string validate(const Record& record);

} // namespace PluvParam
