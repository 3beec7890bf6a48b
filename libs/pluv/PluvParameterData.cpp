/*
 * Finds one device's recognition record inside a binary parameter container and turns it into the
 * host structure that later steps read. The lookup goes from the header through the block
 * directory and the block header to the device entry, and the loader reads the record at the
 * offset it yields. Loading fills the caller's structure and also sets the global gamma algorithm
 * bytes, while range selection works on the global IPPforPLUV, so that object must hold a loaded
 * record before a range is chosen. Failures travel up as result codes.
 */
#include "PluvParameterData_p.h"

#include "FixedRecord.h"
#include "PluvState_p.h"

#include <cstring>

namespace {

constexpr std::uint64_t kHeaderBytes = 32;
constexpr std::uint64_t kDirectoryEntryBytes = 16;
constexpr std::uint64_t kBlockHeaderBytes = 48;
constexpr std::uint64_t kDeviceEntryBytes = 32;
// Exactly eight characters with no terminating zero, so it can only be compared by length, not
// used as a C string.
constexpr char kModuleString[8] = {'I', 'P', 'P', 'B', ' ', ' ', ' ', ' '};

// The long form carries its own resolution ranges from 0x2B0 on; the short form gets one fixed
// range when it is loaded.
constexpr std::uint32_t kRecordShort = 768;
constexpr std::uint32_t kRecordLong = 1024;

// A record value of the device's data, through the byte-order conversion.
struct Record {
    // Borrowed, and without a length: whoever builds a Record must already know that the offsets
    // read from it lie inside the data.
    const std::uint8_t* bytes;
    std::uint32_t u32(std::uint32_t offset) const
    {
        // Copied bytewise because nothing guarantees that a record starts on a 4-byte boundary.
        std::uint32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return ConvertIntelDWORDtoDWORD(value);
    }
    std::int32_t i32(std::uint32_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::uint16_t u16(std::uint32_t offset) const
    {
        std::uint16_t value;
        std::memcpy(&value, bytes + offset, 2);
        return ConvertIntelWORDtoWORD(value);
    }
};

// `from` is a byte offset, `count` a number of 32-bit words: 15 words from 0x04C end with byte
// 0x087.
void copyWords(const Record& record, std::uint32_t from, std::uint32_t* to, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] = record.u32(from + 4 * static_cast<std::uint32_t>(i));
}

// Number of entries of a table that may be looked at: a negative count means
// none, and entries that do not fit before `end` are absent.
std::uint64_t entriesWithin(std::int32_t count, std::uint64_t first, std::uint64_t entryBytes, std::uint64_t end)
{
    // Testing first > end here keeps the unsigned subtraction below from wrapping.
    if (count <= 0 || first > end)
        return 0;
    // With 16-byte entries, first 32 and end 112, five entries fit, so a stated count of 100 is
    // cut to 5.
    const std::uint64_t fit = (end - first) / entryBytes;
    return fit < static_cast<std::uint64_t>(count) ? fit : static_cast<std::uint64_t>(count);
}

// Writes the three outputs only after an enabled device entry is found. They are also written when
// the result is 215, so the values alone do not prove that the data is inside.
std::uint8_t seekBlock(std::uint32_t blockId, std::uint16_t deviceId, std::uint32_t totalSize, const void* data,
    std::uint32_t* deviceEntryOffset, std::uint32_t* dataSize, std::uint32_t* dataOffset)
{
    const ParameterBytes bytes(data, totalSize);
    // Null data counts as size 0 and fails the bounds test, which runs first so that the size
    // field is read only when a whole header is present.
    if (!bytes.holds(0, kHeaderBytes) || bytes.u32(12) != totalSize)
        return kPluvSizeMismatch;

    const std::uint64_t entries = entriesWithin(bytes.i32(16), kHeaderBytes, kDirectoryEntryBytes, totalSize);
    std::uint64_t entry = 0;
    bool found = false;
    for (std::uint64_t k = 0; k < entries && !found; ++k) {
        // The loop stops as soon as an entry matches, so `entry` still points at the match
        // afterwards.
        entry = kHeaderBytes + k * kDirectoryEntryBytes;
        found = bytes.u32(entry) == blockId;
    }
    if (!found)
        return kPluvNoBlock;
    // The first entry with the id is final, even when it is disabled.
    if (bytes.u16(entry + 4) != 0)
        return kPluvBadBlock;
    const std::uint32_t kind = bytes.u32(entry + 8);
    const std::uint64_t block = bytes.u32(entry + 12);
    // The bounds test must stay first, since the other three read the block header. That header
    // has to repeat both the id and the kind of its directory entry.
    if (!bytes.holds(block, kBlockHeaderBytes) || std::memcmp(bytes.at(block), kModuleString, 8) != 0
        || bytes.u32(block + 8) != blockId || bytes.u32(block + 12) != kind)
        return kPluvBadBlock;

    // A block header that ends exactly at the end of the data leaves room for no device entry, and
    // the search ends with 214.
    const std::uint64_t firstDevice = block + kBlockHeaderBytes;
    const std::uint64_t devices = entriesWithin(bytes.i32(block + 16), firstDevice, kDeviceEntryBytes, totalSize);
    std::uint64_t device = 0;
    found = false;
    for (std::uint64_t k = 0; k < devices && !found; ++k) {
        device = firstDevice + k * kDeviceEntryBytes;
        found = bytes.u16(device + 6) == deviceId;
    }
    if (!found)
        return kPluvNoDevice;
    // As with directory entries, a nonzero word marks the entry as unusable, but the code differs:
    // 216 instead of 213.
    if (bytes.u16(device + 4) != 0)
        return kPluvBadRecord;

    // The stored offset counts from the start of the block, not of the data: block 0x200 with
    // stored offset 0x80 gives 0x280.
    const std::uint64_t size = bytes.u32(device + 8);
    const std::uint64_t offset = block + bytes.u32(device + 12);
    *deviceEntryOffset = static_cast<std::uint32_t>(device);
    *dataSize = static_cast<std::uint32_t>(size);
    *dataOffset = static_cast<std::uint32_t>(offset);
    // 64-bit sums: a wrapping 32-bit sum must not let data outside pass.
    return bytes.holds(offset, size) ? 0 : kPluvDataOutside;
}

} // namespace

std::uint32_t ParameterBytes::u32(std::uint64_t offset) const
{
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

std::uint16_t ParameterBytes::u16(std::uint64_t offset) const
{
    std::uint16_t value;
    std::memcpy(&value, bytes + offset, 2);
    return value;
}

extern "C" {

// The identity is enough where the host stores words in the same byte order as the data.
PLUV_EXPORT uint32_t ConvertIntelDWORDtoDWORD(uint32_t value)
{
    return value;
}

PLUV_EXPORT uint16_t ConvertIntelWORDtoWORD(uint16_t value)
{
    return value;
}

PLUV_EXPORT uint8_t SeekImageProcessingSubParameterBlock(uint32_t blockId, const char* /*model*/, uint16_t deviceId,
    uint32_t totalSize, const void* data, uint32_t* deviceEntryOffset, uint32_t* dataSize, uint32_t* dataOffset)
{
    return guarded<std::uint8_t>(kPluvSizeMismatch, [&]() -> std::uint8_t {
        // Starting from zero gives the caller zeros when the search ends before a device entry is
        // accepted. Each output pointer may be null.
        std::uint32_t entry = 0, size = 0, offset = 0;
        const std::uint8_t code = seekBlock(blockId, deviceId, totalSize, data, &entry, &size, &offset);
        if (deviceEntryOffset)
            *deviceEntryOffset = entry;
        if (dataSize)
            *dataSize = size;
        if (dataOffset)
            *dataOffset = offset;
        return code;
    });
}

} // extern "C"

// Offset 0x0A8 falls in the run from 0x0A0 and yields GammaWordsA0[2]; 0x0A9 is not a word
// boundary and yields 0. A stored word may itself be 0, so the result does not tell the two cases
// apart.
std::uint32_t RecordGammaWord(const tagPLUV_PARAMS& params, std::uint32_t recordOffset)
{
    struct Run {
        std::uint32_t first;
        const std::uint32_t* words;
        std::uint32_t count;
    };
    const Run runs[] = {
        {0x04C, params.GammaWords4C, 15}, {0x0A0, params.GammaWordsA0, 56}, {0x1B0, params.GammaWords1B0, 6},
        {0x1C8, params.GammaWords1C8, 16}, {0x210, params.GammaWords210, 22},
    };
    for (const Run& run : runs) {
        if (recordOffset >= run.first && recordOffset < run.first + 4 * run.count && (recordOffset - run.first) % 4 == 0)
            return run.words[(recordOffset - run.first) / 4];
    }
    return 0;
}

// Codes 0x11, 0x22 and 0x33 are their own class with index 0. Otherwise the high four bits choose
// the class and the low four the index: 0x92 gives class 0x11, index 2. All outputs are written
// even on failure, so 0x95 returns 240 with class 0x11 and index 0.
std::uint8_t ConfigParameterForSecondBaseGamma(std::uint8_t code, std::uint8_t* outCode, std::uint8_t* outClass,
    std::uint8_t* outIndex)
{
    *outCode = code;
    *outIndex = 0;
    if (code == 0x11 || code == 0x22 || code == 0x33) {
        *outClass = code;
        return 0;
    }
    static constexpr std::uint8_t kClassByHighBits[] = {0x33, 0x11, 0x22};   // 0x8x, 0x9x, 0xAx
    const int high = code >> 4;
    if (high >= 0x8 && high <= 0xA) {
        *outClass = kClassByHighBits[high - 0x8];
        if ((code & 0x0F) <= 3) {
            *outIndex = code & 0x0F;
            return 0;
        }
        return kPluvBadConfigCode;
    }
    *outClass = 0x33;
    return kPluvBadConfigCode;
}

std::uint8_t LoadParameterOfPLUV(const char* model, const tagPLUV_IMAGE_INFO* imageInfo, tagPLUV_PARAMS* params,
    std::uint32_t* entryWord, std::uint32_t totalSize, const void* data)
{
    // Stays 14 when the lookup fails, which tells that case from a record of the wrong format.
    params->RecordForm = 14;
    std::uint32_t entryOffset = 0, size = 0, offset = 0;
    const std::uint8_t found = SeekImageProcessingSubParameterBlock(kBlockRecognition, model, imageInfo->Device,
        totalSize, data, &entryOffset, &size, &offset);
    if (found != 0)
        return found;
    const ParameterBytes bytes(data, totalSize);
    // The lookup returned 0, so offset and size have been checked against the data.
    const Record record {bytes.at(offset)};
    // The size test comes first so that the format word is read only from a record of a known
    // length.
    if ((size != kRecordShort && size != kRecordLong) || record.u32(0x000) != 3) {
        params->RecordForm = 15;
        return kPluvBadRecord;
    }
    params->RecordForm = size == kRecordShort ? 0x300 : 0x301;

    // Eight signed numerator and denominator pairs fill 0x008 to 0x047; 150 over 100 becomes 1.5.
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::int32_t denominator = record.i32(0x00C + 8 * k);
        if (denominator == 0)
            return kPluvBadRecord;
        params->Ratio[k] = static_cast<float>(record.i32(0x008 + 8 * k)) / static_cast<float>(denominator);
    }

    for (int k = 0; k < 4; ++k) {
        const std::uint8_t code = record.bytes[0x048 + k];
        if (ConfigParameterForSecondBaseGamma(code, &params->SecondBaseCode[k], &params->SecondBaseClass[k],
                &params->SecondBaseIndex[k])
            != 0)
            return kPluvBadConfigCode;
    }
    // The record holds only four codes. The fifth slot gets what code 0x33 would decode to.
    params->SecondBaseCode[4] = 0x33;
    params->SecondBaseClass[4] = 0x33;
    params->SecondBaseIndex[4] = 0;

    copyWords(record, 0x04C, params->GammaWords4C, 15);
    for (int k = 0; k < 4; ++k)
        params->Algorithm[k] = record.bytes[0x08C + k];
    params->Algorithm[4] = record.bytes[0x08F];
    // These globals are set whichever structure `params` points to, and before the remaining
    // checks of the record.
    GammaAlgorithmPhoto = record.bytes[0x08C];
    GammaAlgorithmOther = record.bytes[0x08E];
    GammaAlgorithmThru = record.bytes[0x08F];
    GammaAlgorithmCMM = record.bytes[0x08F];

    const std::int32_t gammaDenominator = record.i32(0x094);
    if (gammaDenominator == 0)
        return kPluvBadRecord;
    params->GammaRatio = static_cast<double>(record.i32(0x090)) / static_cast<double>(gammaDenominator);

    copyWords(record, 0x0A0, params->GammaWordsA0, 56);
    copyWords(record, 0x1B0, params->GammaWords1B0, 6);
    copyWords(record, 0x1C8, params->GammaWords1C8, 16);
    copyWords(record, 0x210, params->GammaWords210, 22);

    if (size == kRecordLong) {
        const std::uint16_t count = record.u16(0x2B2);
        // At most six ranges fit the Range array, and the last value of a sixth one ends at 0x38C,
        // inside the 1024 bytes.
        if (record.u16(0x2B0) != 1 || count < 1 || count > 6)
            return kPluvBadRecord;
        params->RangeCount = count;
        params->RangeDivisor = record.u32(0x2C0);
        if (params->RangeDivisor == 0)
            return kPluvBadRecord;
        const float divisor = static_cast<float>(params->RangeDivisor);
        // The signed numerator becomes a double before the division; dividing by the unsigned
        // divisor directly would turn a negative floor into a huge positive number. For example,
        // -300 over 100 gives -3.
        params->LogFloor = static_cast<float>(static_cast<double>(record.i32(0x2C4)) / params->RangeDivisor);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t range = 0x2D0 + 32 * k;
            params->Range[k].LowDpi = record.i32(range);
            params->Range[k].HighDpi = record.i32(range + 4);
            for (std::uint32_t j = 0; j < 5; ++j)
                params->Range[k].Threshold[j] = static_cast<float>(record.i32(range + 8 + 4 * j)) / divisor;
        }
    } else {
        // The short form is brought into the shape of the long one, with its ratios as floor and
        // thresholds, so that selection needs no case for it.
        params->RangeCount = 1;
        params->RangeDivisor = static_cast<std::uint32_t>(record.i32(0x00C));
        params->LogFloor = params->Ratio[0];
        params->Range[0].LowDpi = 25;
        params->Range[0].HighDpi = 75;
        for (int j = 0; j < 5; ++j)
            params->Range[0].Threshold[j] = params->Ratio[1 + j];
    }
    *entryWord = bytes.u32(entryOffset);
    return 0;
}

// Overwrites Ratio[0..5] of the global record with the floor and the thresholds of the first range
// that holds the horizontal resolution. Both bounds are inclusive, so with ranges 25..75 and
// 75..150 a value of 75 takes the first. Without a match the floor is set, but the thresholds keep
// their former values.
std::uint8_t SelectParameterOfPLUV(const tagPLUV_IMAGE_INFO* imageInfo, std::int32_t* rangeCount,
    std::int32_t* rangeIndex)
{
    tagPLUV_PARAMS& p = IPPforPLUV;
    p.Ratio[0] = p.LogFloor;
    *rangeCount = p.RangeCount;
    const auto dpi = static_cast<std::int32_t>(imageInfo->ResolutionX);
    for (int k = 0; k < p.RangeCount && k < 6; ++k) {
        if (p.Range[k].LowDpi <= dpi && dpi <= p.Range[k].HighDpi) {
            for (int j = 0; j < 5; ++j)
                p.Ratio[1 + j] = p.Range[k].Threshold[j];
            *rangeIndex = k;
            return 0;
        }
    }
    *rangeIndex = -1;
    return kPluvNoRange;
}
