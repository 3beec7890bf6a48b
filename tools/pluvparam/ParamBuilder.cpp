/*
 * Lays out parameter data as little-endian bytes: build() makes the container of header,
 * directory, blocks and device entries, and the other writers make payloads that go into a device
 * entry's data. The writers share one pattern, in which tables of entries come first and a cursor,
 * kept at multiples of 16, says where the next piece of data goes. Overrides change only the
 * recorded number, while the real layout follows the actual sizes. validate() checks a record
 * before it is turned into bytes and is not called by the writers.
 */
#include "ParamBuilder.h"

#include <algorithm>
#include <cstring>

namespace PluvParam {

namespace {

// With one block holding one device of 1024 bytes, the block starts at 32 + 16 = 48 and its data
// 48 + 32 = 80 bytes further on, at 128. The whole comes to 1152 bytes.
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kDirectoryEntryBytes = 16;
constexpr std::size_t kBlockHeaderBytes = 48;
constexpr std::size_t kDeviceEntryBytes = 32;

// Little-endian writes into a buffer that grows as needed.
struct Writer {
    // Refers to the caller's buffer, which must outlive the writer and receives every write
    // directly.
    Bytes& bytes;
    // Only grows the buffer and fills with zeros, so fields and padding that no one writes read as
    // 0.
    void ensure(std::size_t end)
    {
        if (bytes.size() < end)
            bytes.resize(end, 0);
    }
    void u8(std::size_t at, std::uint8_t v)
    {
        ensure(at + 1);
        bytes[at] = v;
    }
    void u16(std::size_t at, std::uint16_t v)
    {
        ensure(at + 2);
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::size_t at, std::uint32_t v)
    {
        ensure(at + 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // Negative numbers keep their two's complement bits: -1 is written as four bytes of 0xFF.
    void i32(std::size_t at, std::int32_t v) { u32(at, static_cast<std::uint32_t>(v)); }
    // Fills exactly length bytes: longer text is cut, shorter text is padded with zeros and no
    // terminator is added.
    void text(std::size_t at, const std::string& s, std::size_t length)
    {
        ensure(at + length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[at + i] = i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
    }
    void raw(std::size_t at, const Bytes& data)
    {
        ensure(at + data.size());
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

// Multiples of 16 stay as they are: 16 gives 16, 17 gives 32 and 0 gives 0.
std::size_t roundUp16(std::size_t n)
{
    return (n + 15) / 16 * 16;
}

} // namespace

Bytes build(const Description& description)
{
    Bytes bytes;
    Writer w {bytes};
    const std::size_t blocks = description.blocks.size();
    w.text(0, "VXIPPDEF", 8);
    w.u32(8, 1);
    w.i32(16, description.directoryCountOverride.value_or(static_cast<std::int32_t>(blocks)));
    // Makes room for the directory at once, so that even a description without blocks yields the
    // full 32-byte header.
    w.ensure(kHeaderBytes + kDirectoryEntryBytes * blocks);

    std::size_t cursor = kHeaderBytes + kDirectoryEntryBytes * blocks;
    for (std::size_t b = 0; b < blocks; ++b) {
        const Block& block = description.blocks[b];
        const std::size_t entry = kHeaderBytes + kDirectoryEntryBytes * b;
        const std::size_t at = cursor;
        w.u32(entry, block.id);
        w.u16(entry + 4, block.disabled);
        w.u32(entry + 8, block.kind);
        // Counted from the start of the data, whereas the device offsets further down are counted
        // from the start of their block.
        w.u32(entry + 12, block.offsetOverride.value_or(static_cast<std::uint32_t>(at)));

        w.text(at, block.module, 8);
        // Id and kind stand both in the directory and in the block header. The optional values let
        // the two disagree; without them they are the same.
        w.u32(at + 8, block.headerId.value_or(block.id));
        w.u32(at + 12, block.headerKind.value_or(block.kind));
        w.i32(at + 16, block.deviceCountOverride.value_or(static_cast<std::int32_t>(block.devices.size())));
        // Relative to the block: the first payload follows the block header and all device
        // entries.
        std::size_t dataCursor = kBlockHeaderBytes + kDeviceEntryBytes * block.devices.size();
        w.ensure(at + dataCursor);
        for (std::size_t d = 0; d < block.devices.size(); ++d) {
            const DeviceEntry& device = block.devices[d];
            const std::size_t deviceEntry = at + kBlockHeaderBytes + kDeviceEntryBytes * d;
            w.u32(deviceEntry, device.word);
            w.u16(deviceEntry + 4, device.disabled);
            w.u16(deviceEntry + 6, device.device);
            // Records the payload's own length, without the padding that roundUp16() adds before
            // the next one.
            w.u32(deviceEntry + 8, device.sizeOverride.value_or(static_cast<std::uint32_t>(device.data.size())));
            w.u32(deviceEntry + 12, device.offsetOverride.value_or(static_cast<std::uint32_t>(dataCursor)));
            w.raw(at + dataCursor, device.data);
            dataCursor = roundUp16(dataCursor + device.data.size());
        }
        cursor = at + dataCursor;
        // Pads the last payload too, so the total size is a multiple of 16.
        w.ensure(cursor);
    }
    // Written last because the size is known only now; the field lies inside the header, so
    // writing it does not change that size.
    w.u32(12, description.totalSizeOverride.value_or(static_cast<std::uint32_t>(bytes.size())));
    return bytes;
}

// Fills a record of exactly record.size bytes. Every write passes a bounds check, and a field that
// does not fit completely is dropped, so that short forms come out cut and not enlarged. At 768
// bytes, the second range row starts at 0x2F0 and keeps its dpi limits, T1 and T2, while T3 to T5
// fall past the end.
Bytes recordBytes(const Record& record)
{
    Bytes bytes(record.size, 0);
    Writer w {bytes};
    // The check is needed because Writer would otherwise grow the buffer beyond the record's size.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        if (at + 4 <= record.size)
            w.u32(at, v);
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        if (at + 2 <= record.size)
            w.u16(at, v);
    };
    auto put8 = [&](std::size_t at, std::uint8_t v) {
        if (at < record.size)
            w.u8(at, v);
    };
    put32(0x000, record.format);
    // Eight pairs of 8 bytes run from 0x008 to 0x047, directly up to the configuration codes at
    // 0x048.
    for (std::size_t k = 0; k < 8; ++k) {
        put32(0x008 + 8 * k, static_cast<std::uint32_t>(record.ratios[k].numerator));
        put32(0x00C + 8 * k, static_cast<std::uint32_t>(record.ratios[k].denominator));
    }
    for (std::size_t k = 0; k < 4; ++k) {
        put8(0x048 + k, record.configCodes[k]);
        put8(0x08C + k, record.algorithm[k]);
    }
    put32(0x090, static_cast<std::uint32_t>(record.gammaRatio.numerator));
    put32(0x094, static_cast<std::uint32_t>(record.gammaRatio.denominator));
    // The offsets come from the caller. One that meets a field written above replaces it, and one
    // that meets a field written below is itself replaced.
    for (const auto& [offset, value] : record.gammaWords)
        put32(offset, value);
    put16(0x2B0, record.marker);
    put16(0x2B2, record.rangeCountOverride.value_or(static_cast<std::uint16_t>(record.ranges.size())));
    put32(0x2C0, record.divisor);
    put32(0x2C4, static_cast<std::uint32_t>(record.logFloor));
    // At most six rows are written, while the count above records the full number of ranges;
    // validate() refuses more than six.
    for (std::size_t k = 0; k < record.ranges.size() && k < 6; ++k) {
        const std::size_t at = 0x2D0 + 32 * k;
        put32(at, static_cast<std::uint32_t>(record.ranges[k].lowDpi));
        put32(at + 4, static_cast<std::uint32_t>(record.ranges[k].highDpi));
        for (std::size_t j = 0; j < 5; ++j)
            put32(at + 8 + 4 * j, static_cast<std::uint32_t>(record.ranges[k].thresholds[j]));
    }
    return bytes;
}

// Entries of 16 bytes start at 16 and the values follow. Two tables of 256 one-byte values put the
// first at 48 and the second at 304, both counted from the start of these bytes.
Bytes copyGammaBytes(const std::vector<CopyTable>& tables, std::optional<std::uint32_t> countOverride)
{
    Bytes bytes;
    Writer w {bytes};
    w.u32(12, countOverride.value_or(static_cast<std::uint32_t>(tables.size())));
    std::size_t cursor = roundUp16(16 + 16 * tables.size());
    w.ensure(cursor);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CopyTable& t = tables[i];
        const std::size_t entry = 16 + 16 * i;
        w.u8(entry, static_cast<std::uint8_t>(t.letter));
        w.u8(entry + 1, t.document);
        w.u32(entry + 4, t.unitSize);
        w.u32(entry + 8, t.countOverride.value_or(static_cast<std::uint32_t>(t.values.size())));
        w.u32(entry + 12, t.offsetOverride.value_or(static_cast<std::uint32_t>(cursor)));
        for (std::size_t v = 0; v < t.values.size(); ++v) {
            // Values are spaced by the unit size. Sizes 1 and 2 keep the low bits of each value,
            // and any other size writes all 32 bits.
            const std::size_t at = cursor + v * t.unitSize;
            if (t.unitSize == 1)
                w.u8(at, static_cast<std::uint8_t>(t.values[v]));
            else if (t.unitSize == 2)
                w.u16(at, static_cast<std::uint16_t>(t.values[v]));
            else
                w.u32(at, t.values[v]);
        }
        cursor = roundUp16(cursor + t.values.size() * t.unitSize);
        w.ensure(cursor);
    }
    return bytes;
}

// Each matrix takes a fixed record of 0xC0 bytes, a multiple of 16, so the cursor needs no
// rounding between them. The flag changes only the first word; the saturation values are written
// either way.
Bytes matrixBytes(bool withSaturation, const std::vector<Matrix>& matrices)
{
    constexpr std::size_t kMatrixRecordBytes = 0xC0;
    Bytes bytes;
    Writer w {bytes};
    w.u32(0, withSaturation ? 1 : 0);
    w.u32(12, static_cast<std::uint32_t>(matrices.size()));
    std::size_t cursor = roundUp16(16 + 16 * matrices.size());
    w.ensure(cursor);
    for (std::size_t i = 0; i < matrices.size(); ++i) {
        const Matrix& m = matrices[i];
        const std::size_t entry = 16 + 16 * i;
        w.u8(entry, m.type);
        w.u8(entry + 1, m.document);
        w.u8(entry + 2, static_cast<std::uint8_t>(m.letter));
        w.u32(entry + 12, m.offsetOverride.value_or(static_cast<std::uint32_t>(cursor)));
        w.u16(cursor + 0x10, m.sizeCode);
        w.u16(cursor + 0x12, m.selectSize);
        w.u16(cursor + 0x14, m.mode);
        w.u16(cursor + 0x16, m.resaturateMode);
        w.u32(cursor + 0x20, m.scale);
        for (std::size_t r = 0; r < 3; ++r) {
            // Rows are 40 bytes apart, so the last slot, row 2 and column 9, lies at 0x9C and ends
            // before the first saturation value at 0xA4.
            for (std::size_t s = 0; s < 10; ++s)
                w.i32(cursor + 0x28 + 40 * r + 4 * s, m.slots[r][s]);
        }
        // Listed one by one because the positions are not evenly spaced: 0xB0 is passed over and
        // stays 0.
        constexpr std::size_t kSaturation[6] = {0xA4, 0xA8, 0xAC, 0xB4, 0xB8, 0xBC};
        for (std::size_t s = 0; s < 6; ++s)
            w.u32(cursor + kSaturation[s], m.saturation[s]);
        cursor += kMatrixRecordBytes;
        w.ensure(cursor);
    }
    return bytes;
}

Bytes profileBytes(const std::vector<Profile>& profiles)
{
    constexpr std::size_t kProfileBytes = 128;
    Bytes bytes;
    Writer w {bytes};
    w.u32(12, static_cast<std::uint32_t>(profiles.size()));
    std::size_t cursor = roundUp16(16 + 16 * profiles.size());
    w.ensure(cursor);
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const Profile& p = profiles[i];
        const std::size_t entry = 16 + 16 * i;
        w.u8(entry + 1, p.document);
        w.u32(entry + 12, static_cast<std::uint32_t>(cursor));
        // Recorded as given. All 15 points are written whatever this count says, which gives 8 +
        // 15 * 8 = 128 bytes per profile.
        w.i32(cursor, p.pointCount);
        w.u32(cursor + 4, p.word);
        for (std::size_t k = 0; k < 15; ++k) {
            w.i32(cursor + 8 + 8 * k, p.points[k][0]);
            w.i32(cursor + 12 + 8 * k, p.points[k][1]);
        }
        cursor += kProfileBytes;
        w.ensure(cursor);
    }
    return bytes;
}

// Stops at the first rule that is broken, so the text names one problem even when there are
// several.
std::string validate(const Record& record)
{
    if (record.size != 1024)
        return "the record must have the 1024-byte form";
    if (record.format != 3)
        return "the record format must be 3";
    for (std::size_t k = 0; k < record.ratios.size(); ++k) {
        if (record.ratios[k].denominator == 0)
            return "ratio " + std::to_string(k) + " has a zero denominator";
    }
    if (record.gammaRatio.denominator == 0)
        return "the gamma ratio has a zero denominator";
    for (std::uint8_t code : record.configCodes) {
        const int high = code >> 4;
        // Besides the three listed codes, a high digit of 8 to A with a low digit of 0 to 3
        // passes: 0x83 is valid, 0x84 and 0xB0 are not.
        const bool valid = code == 0x11 || code == 0x22 || code == 0x33 || (high >= 0x8 && high <= 0xA && (code & 0x0F) <= 3);
        if (!valid)
            return "configuration code " + std::to_string(code) + " is not valid";
    }
    if (record.marker != 1)
        return "the range table marker must be 1";
    if (record.divisor == 0)
        return "the divisor must not be 0";
    if (record.logFloor <= 0)
        return "the log floor must be above 0";
    // Any count override is refused, even one equal to the real number of ranges.
    if (record.ranges.empty() || record.ranges.size() > 6 || record.rangeCountOverride)
        return "the record needs 1 to 6 ranges";
    for (const RangeRow& range : record.ranges) {
        const auto& t = range.thresholds;
        if (range.lowDpi > range.highDpi)
            return "a range ends below its start";
        // Only T3 and T4 may be equal, which the calibration relies on when it writes the same
        // numerator for both.
        if (!(t[0] > t[1] && t[1] > t[2] && t[2] >= t[3] && t[3] > t[4]))
            return "thresholds must be ordered T1 > T2 > T3 >= T4 > T5";
    }
    return {};
}

} // namespace PluvParam
