/*
 * Answers requests for tone tables, colour-masking matrices and winding profiles, mostly from
 * blocks of the parameter data. An answer starts with a check of the request, whose first failing
 * test sets the result code; then the device's data is located, its entry list searched, and the
 * chosen record converted into the caller's buffer. DeviceData carries the bounds for these reads,
 * and its holds must approve a range before a reader touches it. Identity tables are computed
 * without the data. The document selected by the last copy-table call is kept in static state and
 * reported by later table calls.
 */
#include "PLUVGamma.h"

#include "FixedRecord.h"
#include "PluvGammaTables_p.h"
#include "PluvParameterData_p.h"
#include "PluvStatistics_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kBadCondition = 37;
constexpr std::uint8_t kBadDocument = 36;
constexpr std::uint8_t kBadType = 38;
constexpr std::uint8_t kBadMatrixSize = 39;
constexpr std::uint8_t kBadSaturationMode = 40;
constexpr std::uint8_t kBufferTooSmall = 41;
constexpr std::uint8_t kNoTable = 80;
constexpr std::uint8_t kNoMatrix = 83;
constexpr std::uint8_t kNoProfile = 84;
constexpr std::uint8_t kFallbackUsed = 130;
constexpr std::uint8_t kMatrixLetterMismatch = 208;

// What the previous copy-table call selected; through tables report it again.
std::uint32_t gLastSelectDocument = 0;

bool isCondition(std::uint16_t condition)
{
    return condition == 0 || condition == 8 || condition == 9;
}

// The device's data of a block, with reads checked against its size.
struct DeviceData {
    ParameterBytes bytes {nullptr, 0};
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool holds(std::uint64_t at, std::uint64_t length) const
    {
        // Comparing length with size - at, after at <= size is known, avoids a sum that could
        // wrap. The readers below do not check against size themselves, so a caller must have
        // asked holds for the range first.
        return at <= size && length <= size - at && bytes.holds(offset + at, length);
    }
    std::uint32_t u32(std::uint64_t at) const { return bytes.u32(offset + at); }
    std::int32_t i32(std::uint64_t at) const { return bytes.i32(offset + at); }
    std::uint16_t u16(std::uint64_t at) const { return bytes.u16(offset + at); }
    std::uint8_t u8(std::uint64_t at) const { return bytes.u8(offset + at); }
    // Table entries of 16 bytes from offset 16: at most `limit`, and only
    // those inside the data.
    std::uint32_t entries(std::uint32_t limit) const
    {
        // The entry count is stored at offset 12 and is not taken on trust: it is capped, then
        // lowered until the last entry fits. With 60 bytes of data and a stored count of 5, entry
        // 2 would end at 64, so the result is 2.
        if (!holds(12, 4))
            return 0;
        std::uint32_t count = std::min(u32(12), limit);
        while (count > 0 && !holds(16 + 16ull * (count - 1), 16))
            --count;
        return count;
    }
};

std::uint8_t findDeviceData(std::uint32_t block, std::uint16_t device, std::uint32_t size, const void* data,
    DeviceData* out)
{
    // These stay zero if the lookup does not set them. The record is filled in whatever the code,
    // so callers must test the code before they read through it.
    std::uint32_t entry = 0, dataSize = 0, dataOffset = 0;
    const std::uint8_t code
        = SeekImageProcessingSubParameterBlock(block, nullptr, device, size, data, &entry, &dataSize, &dataOffset);
    *out = DeviceData {ParameterBytes(data, size), dataOffset, dataSize};
    return code;
}

// Colour letters of the tables in delivery order.
const char* tableLetters(std::uint16_t colors, std::uint16_t colorOrder)
{
    // Indexed by ColorOrder - 1, which checkGammaRequest has limited to 0..5 for three tables. For
    // one table the order is ignored and the letter is M.
    static const char* const kOrders[] = {"RGB", "RBG", "GRB", "GBR", "BRG", "BGR"};
    return colors == 1 ? "M" : kOrders[colorOrder - 1];
}

struct TableShape {
    std::uint32_t unit;
    std::uint32_t size;
    std::uint32_t tables;
    std::uint32_t range;
};

// The tests run in a fixed order, so a request with several faults reports the first. The shape is
// complete only when the result is 0.
std::uint8_t checkGammaRequest(const tagL2BG_GAMMA_REQUEST& r, TableShape* shape)
{
    if (!isCondition(r.Condition))
        return kBadCondition;
    if (!PluvIsAcceptedDevice(r.TargetDevice))
        return kPluvBadDevice;
    if (r.TargetDocument > 3)
        return kBadDocument;
    if (r.Colors != 1 && r.Colors != 3)
        return kPluvBadColorOrder;   // 31 here, the other way round from the image checks
    if (r.Colors == 3 && (r.ColorOrder < 1 || r.ColorOrder > 6))
        return kPluvBadColors;
    if (!PluvIsGammaBits(r.InputBits))
        return kPluvBadGammaInput;
    if (!PluvIsGammaBits(r.OutputBits))
        return kPluvBadGammaOutput;
    shape->unit = r.OutputBits <= 8 ? 1 : 2;
    // The shift gives the entry count, for example 4096 for 12 input bits.
    shape->size = 1u << r.InputBits;
    shape->tables = r.Colors;
    shape->range = shape->unit == 1 ? 255 : 65535;
    // A negative size is refused before the cast, and the product is formed in 64 bits. Three
    // tables of 4096 two-byte entries need 3 * 4096 * 2 = 24576 bytes.
    if (r.BufferSize < 0 || std::uint64_t(r.BufferSize) < std::uint64_t(shape->unit) * shape->tables * shape->size)
        return kBufferTooSmall;
    return 0;
}

// The index counts entries, not bytes. The two-byte case goes through memcpy, so the caller's
// buffer needs no particular alignment, and the value is stored in the machine's byte order.
void putEntry(void* buffer, std::uint32_t unit, std::size_t index, std::uint32_t value)
{
    if (unit == 1) {
        static_cast<std::uint8_t*>(buffer)[index] = static_cast<std::uint8_t>(value);
    } else {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(static_cast<std::uint8_t*>(buffer) + 2 * index, &v, 2);
    }
}

std::uint32_t copyTables(const tagL2BG_GAMMA_REQUEST& r, const TableShape& shape, void* buffer,
    std::uint32_t parameterSize, const void* parameterData, std::uint32_t* outSize, std::uint32_t* selectDocument,
    std::uint8_t* code)
{
    DeviceData data;
    *code = findDeviceData(kBlockCopyGamma, r.TargetDevice, parameterSize, parameterData, &data);
    // After a failed lookup *outSize and *selectDocument are not written, so the caller's
    // remembered document survives.
    if (*code != 0)
        return 0;
    *selectDocument = r.TargetDocument;
    const char* letters = tableLetters(r.Colors, r.ColorOrder);
    const std::uint32_t entries = data.entries(30);
    const std::uint64_t tableBytes = std::uint64_t(shape.size) * shape.unit;
    std::uint32_t delivered = 0;
    for (std::uint32_t t = 0; t < shape.tables; ++t) {
        std::int64_t chosen = -1;
        std::int64_t fallback = -1;
        for (std::uint32_t e = 0; e < entries; ++e) {
            const std::uint64_t entry = 16 + 16ull * e;
            // An entry qualifies by letter, entry size and entry count, and its whole table must
            // lie inside the device data. That last test is what permits the unchecked reads in
            // the copy loop below.
            const bool matches = data.u8(entry) == static_cast<std::uint8_t>(letters[t])
                && data.u32(entry + 4) == shape.unit && data.u32(entry + 8) == shape.size
                && data.holds(data.u32(entry + 12), tableBytes);
            if (!matches)
                continue;
            const std::uint8_t document = data.u8(entry + 1);
            // The first entry for the wanted document ends the search. Until then each matching
            // document-0 entry replaces the one noted before, so the last of them is the fallback.
            if (document == r.TargetDocument) {
                chosen = e;
                break;
            }
            if (document == 0)
                fallback = e;
        }
        // Condition 0 refuses the fallback, 8 takes it and still reports the requested document,
        // and 9 also sets the result to 130 and the document to 0. That mark stays even if later
        // letters have their own table.
        if (chosen < 0 && fallback >= 0 && r.Condition != 0) {
            chosen = fallback;
            if (r.Condition == 9) {
                *code = kFallbackUsed;
                *selectDocument = 0;
            }
        }
        // A missing table replaces a 130 noted for an earlier letter and ends the loop. Tables
        // already copied stay in the buffer and are counted in *outSize: if the third of three
        // 8192-byte tables is missing, it is 16384.
        if (chosen < 0) {
            *selectDocument = 15;
            *code = kNoTable;
            break;
        }
        const std::uint64_t from = data.u32(16 + 16ull * chosen + 12);
        for (std::uint32_t i = 0; i < shape.size; ++i) {
            const std::uint64_t at = from + std::uint64_t(i) * shape.unit;
            const std::uint32_t value = shape.unit == 1 ? data.u8(at) : data.u16(at);
            // Tables lie back to back in the order of the letters, so table t starts at entry t *
            // size.
            putEntry(buffer, shape.unit, std::size_t(t) * shape.size + i, value);
        }
        delivered += static_cast<std::uint32_t>(tableBytes);
    }
    *outSize = delivered;
    return delivered;
}

} // namespace

std::uint8_t LoadGammaLUT(std::uint32_t block, const tagL2BG_GAMMA_REQUEST* request, tagL2BG_GAMMA_INFO* info,
    std::uint32_t* outSize, void* buffer, std::uint32_t parameterSize, const void* parameterData)
{
    TableShape shape {};
    if (const std::uint8_t check = checkGammaRequest(*request, &shape)) {
        // A refused request clears the three shape fields; the other fields of info, *outSize and
        // the buffer keep their contents.
        info->UnitSize = info->TableSize = info->NumberOfTables = 0;
        return check;
    }
    std::uint8_t code = 0;
    if (block != kBlockCopyGamma) {
        MakeThroughToneMap(shape.unit, shape.size, shape.tables, buffer);
        *outSize = shape.unit * shape.size * shape.tables;
    } else {
        // Seeding from the remembered value means a lookup failure reports and keeps the document
        // of the previous copy-table call.
        std::uint32_t select = gLastSelectDocument;
        copyTables(*request, shape, buffer, parameterSize, parameterData, outSize, &select, &code);
        gLastSelectDocument = select;
    }
    info->UnitSize = shape.unit;
    info->TableSize = shape.size;
    info->NumberOfTables = shape.tables;
    info->TargetDevice = request->TargetDevice;
    info->SelectDocument = gLastSelectDocument;
    return code;
}

void MakeThroughToneMap(std::uint32_t unit, std::uint32_t size, std::uint32_t tables, void* buffer)
{
    // Scales the index to the output range, rounding to nearest. With 4096 one-byte entries, index
    // 2048 gives 2048 * 255 / 4095 + 0.5 = 128.03, stored as 128, and the last index gives exactly
    // 255. The divisor needs a size of at least 2; the accepted input bits give 256 or more.
    const double range = unit == 1 ? 255.0 : 65535.0;
    for (std::uint32_t i = 0; i < size; ++i) {
        const double v = std::min(range, std::trunc(i * range / (size - 1) + 0.5));
        for (std::uint32_t t = 0; t < tables; ++t)
            putEntry(buffer, unit, std::size_t(t) * size + i, static_cast<std::uint32_t>(v));
    }
}

extern "C" {

PLUV_EXPORT uint8_t GetSecondBaseGammaLUT(const char* /*model*/, const tagL2BG_GAMMA_REQUEST* request,
    tagL2BG_GAMMA_INFO* info, uint32_t* outSize, void* buffer, uint32_t parameterSize, const void* parameterData)
{
    return guarded<std::uint8_t>(kBadCondition, [&] {
        // Works on a copy because the caller's request is only read. Setting the document to 0
        // lets the shared check pass whatever the caller put there.
        tagL2BG_GAMMA_REQUEST r = *request;
        r.TargetDocument = 0;
        return LoadGammaLUT(kBlockSecondBaseGamma, &r, info, outSize, buffer, parameterSize, parameterData);
    });
}

PLUV_EXPORT uint8_t GetCopyGammaLUT(const char* /*model*/, const tagL2BG_GAMMA_REQUEST* request,
    tagL2BG_GAMMA_INFO* info, uint32_t* outSize, void* buffer, uint32_t parameterSize, const void* parameterData)
{
    return guarded<std::uint8_t>(kBadCondition, [&] {
        tagL2BG_GAMMA_REQUEST r = *request;
        // The recognition codes are reduced to document numbers, 0x2000 becoming 2. Other values
        // above 3, such as 0x1001, stay as they are and are refused with 36.
        if (r.TargetDocument == 0x1000 || r.TargetDocument == 0x2000 || r.TargetDocument == 0x3000)
            r.TargetDocument = r.TargetDocument >> 12;
        return LoadGammaLUT(kBlockCopyGamma, &r, info, outSize, buffer, parameterSize, parameterData);
    });
}

} // extern "C"

namespace {

bool isSaturationMode(std::int16_t mode)
{
    switch (static_cast<std::uint16_t>(mode)) {
    case 0: case 0x100: case 0x210: case 0x220: case 0x310: case 0x320:
        return true;
    default:
        return false;
    }
}

// Fills the descriptive fields and sets the saturations to 1. Offset, Scale and the two matrices
// inside info are not touched, so they mean nothing after a failure.
void failedMatrixAnswer(tagLCMM_MATRIX_INFO* info, std::uint16_t size, std::uint16_t rows, std::uint16_t cols,
    std::uint16_t device, std::uint16_t document)
{
    info->SelectSize = size;
    info->Rows = rows;
    info->Cols = cols;
    info->TargetDevice = device;
    info->SelectDocument = document;
    info->TargetType = 0xFFFF;
    info->NonSaturationMode = 0x100;
    info->ReSaturateMode = 0xFFFF;
    for (double& s : info->Saturation)
        s = 1.0;
}

struct MatrixRecord {
    // Relative to the start of the device data, as are the offsets stored in the entries.
    std::uint64_t at = 0;
    bool padded = false;   // a 3-column record for a 9-column request
};

std::uint8_t findMatrix(const DeviceData& data, std::uint8_t type, char letter, std::uint16_t condition,
    MatrixRecord* found)
{
    // Covers the furthest read colorMaskingMatrix makes in a record, the four bytes at 0xBC, so
    // one holds test per entry is enough.
    constexpr std::uint64_t kRecordBytes = 0xC0;
    const std::uint32_t entries = data.entries(20);
    std::int64_t match = -1;
    std::int64_t threeColumn = -1;
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint64_t entry = 16 + 16ull * e;
        if (data.u8(entry) != type || data.u8(entry + 1) != 0 || !data.holds(data.u32(entry + 12), kRecordBytes))
            continue;
        const char entryLetter = static_cast<char>(data.u8(entry + 2));
        // The first entry with the wanted letter wins. A '3' entry is noted on the way in case a
        // 9-column request finds no '9' entry.
        if (entryLetter == letter) {
            match = e;
            break;
        }
        if (entryLetter == '3')
            threeColumn = e;
    }
    if (match < 0 && letter == '9' && threeColumn >= 0 && (condition == 8 || condition == 9)) {
        match = threeColumn;
        found->padded = true;
    }
    if (match < 0)
        return kNoMatrix;
    found->at = data.u32(16 + 16ull * match + 12);
    const char recordLetter = found->padded ? '3' : letter;
    const std::uint16_t sizeCode = data.u16(found->at + 0x10);
    if ((recordLetter == '3' && sizeCode != 0x303) || (recordLetter == '9' && sizeCode != 0x309))
        return kMatrixLetterMismatch;
    return 0;
}

// A request of 0 lets the record decide; a named mode holds only for a record of size 0x303,
// others getting 0x100. The last step drops the offset where three columns have no room for it.
// Request 0 with a 0x303 record of mode 0x320 gives 0x320 for four columns but 0x220 for three.
std::uint16_t normalisationMode(std::int16_t requested, std::uint16_t selectSize, std::uint16_t recordMode,
    std::uint32_t columns)
{
    std::uint16_t mode = static_cast<std::uint16_t>(requested);
    if (mode == 0) {
        if (selectSize == 0x303 && recordMode != 0x101)
            mode = (recordMode == 0x310 || recordMode == 0x320 || recordMode == 0x220) ? recordMode : 0x210;
        else
            mode = 0x100;
    } else if (mode != 0x100 && selectSize != 0x303) {
        mode = 0x100;
    }
    if (columns <= 3 && mode == 0x310)
        mode = 0x210;
    if (columns <= 3 && mode == 0x320)
        mode = 0x220;
    return mode;
}

std::uint8_t colorMaskingMatrix(const tagLCMM_MATRIX_REQUEST& r, tagLCMM_MATRIX_INFO* info, std::uint32_t* outSize,
    double* matrix, std::uint32_t parameterSize, const void* parameterData)
{
    // The low byte is the column count, so 0x304 gives 4. It is taken before the size is checked
    // and may be used as a count only once the checks have passed.
    const std::uint32_t columns = r.MatrixSize & 0xFF;
    std::uint8_t check = 0;
    if (!isCondition(r.Condition))
        check = kBadCondition;
    else if (!PluvIsAcceptedDevice(r.TargetDevice))
        check = kPluvBadDevice;
    else if (!(r.TargetType >= 1 && r.TargetType <= 5) && r.TargetType != 15)
        check = kBadType;
    else if (!isSaturationMode(r.NonSaturationMode))
        check = kBadSaturationMode;
    else if (r.MatrixSize != 0x303 && r.MatrixSize != 0x304 && r.MatrixSize != 0x309)
        check = kBadMatrixSize;
    else if (r.BufferSize < 0 || std::uint64_t(r.BufferSize) < 24ull * columns)
        check = kBufferTooSmall;
    // For a bad request neither *outSize nor the matrix is written, unlike the later failures,
    // which deliver an identity.
    if (check != 0) {
        failedMatrixAnswer(info, 0, 0, 0, 0xF000, 0x0F);
        return check;
    }

    const std::uint8_t type = r.TargetType >= 2 ? static_cast<std::uint8_t>(r.TargetType) : 1;
    // A 0x304 request also reads a '3' record; its fourth column is computed from the offsets, not
    // stored.
    const char letter = r.MatrixSize == 0x309 ? '9' : '3';
    *outSize = 24 * columns;

    DeviceData data;
    MatrixRecord record;
    std::uint8_t code = findDeviceData(kBlockColorMatrix, r.TargetDevice, parameterSize, parameterData, &data);
    if (code == 0)
        code = findMatrix(data, type, letter, r.Condition, &record);
    if (code != 0) {
        // The identity spans the requested columns, so with four or nine of them the columns from
        // the fourth on are zero.
        for (std::uint32_t row = 0; row < 3; ++row) {
            for (std::uint32_t col = 0; col < columns; ++col)
                matrix[row * columns + col] = row == col ? 1.0 : 0.0;
        }
        failedMatrixAnswer(info, 0x303, 3, static_cast<std::uint16_t>(columns), r.TargetDevice, 0);
        return code;
    }

    const std::uint64_t at = record.at;
    const std::uint16_t selectSize = data.u16(at + 0x12);
    std::uint16_t recordMode = data.u16(at + 0x14);
    std::uint16_t resaturate = data.u16(at + 0x16);
    const std::uint32_t rawScale = data.u32(at + 0x20);
    // Stored coefficients are integers over a common divisor, and a divisor of 0 counts as 1 to
    // keep the divisions defined.
    const double scale = rawScale == 0 ? 1.0 : rawScale;
    const std::uint32_t recordColumns = (record.padded || letter == '3') ? 3 : 9;

    double coefficients[3][9] {};
    for (std::uint32_t row = 0; row < 3; ++row) {
        // Rows are 40 bytes apart, although nine coefficients fill just 36, so row 1, column 2 is
        // at 0x28 + 40 + 8 = 0x58. Columns not read stay 0, which is how a three-column record is
        // padded to nine.
        for (std::uint32_t col = 0; col < recordColumns; ++col)
            coefficients[row][col] = data.i32(at + 0x28 + 40 * row + 4 * col) / scale;
    }
    static constexpr std::uint64_t kSaturationAt[6] = {0xA4, 0xA8, 0xAC, 0xB4, 0xB8, 0xBC};
    // The first word of the device data tells whether the records carry saturation values. Without
    // them 1024 stands in for each value, which gives 1.0 when the divisor is 1024.
    const bool withSaturation = data.u32(0) == 1;
    for (int s = 0; s < 6; ++s)
        info->Saturation[s] = (withSaturation ? double(data.u32(at + kSaturationAt[s])) : 1024.0) / scale;
    // This must happen before the mode is chosen: record mode 0x101 makes a request of 0 resolve
    // to 0x100, which leaves the coefficients unscaled.
    if (!withSaturation) {
        recordMode = 0x101;
        resaturate = 0;
    }

    const std::uint16_t mode = normalisationMode(r.NonSaturationMode, selectSize, recordMode, columns);
    double negative[3], positive[3];
    for (int row = 0; row < 3; ++row) {
        negative[row] = positive[row] = 0;
        // Sums the negative and the positive coefficients of a row apart. For inputs from 0 to 1
        // these are the lowest and highest values its first three columns can produce.
        for (int col = 0; col < 3; ++col)
            (coefficients[row][col] < 0 ? negative[row] : positive[row]) += coefficients[row][col];
    }
    const double x = (mode == 0x310 || mode == 0x320) ? 1.0 : 0.0;
    // In the common modes the three rows share one offset and one scale, taken from the extremes
    // over all rows, so the proportions between the rows are kept.
    const bool common = mode == 0x220 || mode == 0x320;
    const double smallestNegative = std::min({negative[0], negative[1], negative[2]});
    const double largestPositive = std::max({positive[0], positive[1], positive[2]});
    for (int row = 0; row < 3; ++row) {
        if (mode == 0x100) {
            info->Offset[row] = 0;
            info->Scale[row] = 1;
            continue;
        }
        const double neg = common ? smallestNegative : negative[row];
        const double pos = common ? largestPositive : positive[row];
        // With an offset, a row's output for inputs 0 to 1 is mapped onto 0 to 1. For 1.5, -0.3,
        // -0.2 in mode 0x310 the offset is 0.5 and the scale 1 / (0.5 + 1.5) = 0.5. In mode 0x210
        // the offset is 0 and the scale 1 / 1.5. The lower limit of 1e-7 prevents division by zero
        // in a row without positive coefficients.
        info->Offset[row] = neg < 0 ? -x * neg : 0.0;
        info->Scale[row] = 1.0 / std::max(1e-7, info->Offset[row] + pos);
    }

    for (std::uint32_t row = 0; row < 3; ++row) {
        const double rowScale = mode == 0x100 ? 1.0 : info->Scale[row];
        for (std::uint32_t col = 0; col < 3; ++col) {
            // Matrix3x3 keeps the unscaled coefficients, while Matrix3x4 and the caller's matrix
            // hold the scaled ones.
            info->Matrix3x3[row][col] = coefficients[row][col];
            info->Matrix3x4[row][col] = coefficients[row][col] * rowScale;
        }
        // The offset is scaled along with the row, as it is added after scaling: 0.5 * 0.5 = 0.25
        // in the example above.
        info->Matrix3x4[row][3] = mode == 0x100 ? 0.0 : info->Offset[row] * info->Scale[row];
        for (std::uint32_t col = 0; col < columns; ++col) {
            double value = 0;
            if (columns == 4 && col == 3)
                value = info->Matrix3x4[row][3];
            else if (col < 9)
                value = coefficients[row][col] * rowScale;
            matrix[row * columns + col] = value;
        }
    }

    // The offset modes report 0x304 whatever size the record names, since their result includes an
    // offset column.
    info->SelectSize = (mode == 0x310 || mode == 0x320) ? 0x304 : selectSize;
    info->Rows = 3;
    info->Cols = static_cast<std::uint16_t>(columns);
    info->TargetDevice = r.TargetDevice;
    info->SelectDocument = 0;
    info->TargetType = type;
    info->NonSaturationMode = mode;
    info->ReSaturateMode = resaturate;
    return 0;
}

std::uint8_t windingProfile(const tagWINDING_CURVE_REQUEST& r, tagWINDING_CURVE_ANSWER* answer,
    std::uint32_t* outSize, tagWINDING_CURVE_PROFILE* profile, std::uint32_t parameterSize,
    const void* parameterData)
{
    std::uint8_t code = 0;
    if (!isCondition(r.Condition))
        code = kBadCondition;
    else if (!PluvIsAcceptedDevice(r.TargetDevice))
        code = kPluvBadDevice;
    else if (r.BufferSize < 128)
        code = kBufferTooSmall;
    // A bad request marks the answer alone; the profile and *outSize keep their contents.
    if (code != 0) {
        answer->Device = 0xF000;
        answer->Document = 0x000F;
        return code;
    }
    *outSize = 128;

    DeviceData data;
    code = findDeviceData(kBlockWindingProfile, r.TargetDevice, parameterSize, parameterData, &data);
    std::uint64_t at = 0;
    if (code == 0) {
        code = kNoProfile;
        const std::uint32_t entries = data.entries(20);
        for (std::uint32_t e = 0; e < entries; ++e) {
            const std::uint64_t entry = 16 + 16ull * e;
            // The first document-0 entry with 128 readable bytes decides, even if its point count
            // is too high; later entries are not tried. Those 128 bytes are the two header words
            // and 15 points of 8 bytes.
            if (data.u8(entry + 1) == 0 && data.holds(data.u32(entry + 12), 128)) {
                at = data.u32(entry + 12);
                code = data.i32(at) > 15 ? kBufferTooSmall : 0;
                break;
            }
        }
    }
    if (code != 0) {
        *profile = tagWINDING_CURVE_PROFILE {};
        // Two points, both zero after the reset above, so the profile still holds a valid count
        // after a failure.
        profile->PointCount = 2;
        answer->Device = 0xF000;
        answer->Document = 0x000F;
        return code;
    }
    profile->PointCount = data.i32(at);
    profile->ProfileWord = data.u32(at + 4);
    // All 15 point slots are copied whatever PointCount says, so a reader must stop at PointCount.
    for (int k = 0; k < 15; ++k) {
        profile->Points[k][0] = data.i32(at + 8 + 8 * k);
        profile->Points[k][1] = data.i32(at + 12 + 8 * k);
    }
    answer->Device = r.TargetDevice;
    answer->Document = 0;
    return 0;
}

} // namespace

extern "C" {

PLUV_EXPORT uint8_t GetColorMaskingMatrix(const char* /*model*/, const tagLCMM_MATRIX_REQUEST* request,
    tagLCMM_MATRIX_INFO* matrixInfo, uint32_t* outSize, double* matrix, uint32_t parameterSize,
    const void* parameterData)
{
    return guarded<std::uint8_t>(kBadCondition, [&] {
        return colorMaskingMatrix(*request, matrixInfo, outSize, matrix, parameterSize, parameterData);
    });
}

PLUV_EXPORT uint8_t GetWindingCurveProfile(const char* /*model*/, const tagWINDING_CURVE_REQUEST* request,
    tagWINDING_CURVE_ANSWER* answer, uint32_t* outSize, tagWINDING_CURVE_PROFILE* profile, uint32_t parameterSize,
    const void* parameterData)
{
    return guarded<std::uint8_t>(kBadCondition, [&] {
        return windingProfile(*request, answer, outSize, profile, parameterSize, parameterData);
    });
}

} // extern "C"
