/*
 * Drives two filter streams with small pictures and compares what reaches the stream behind them.
 * For resizing, reduce() spreads a grey grid into three equal channels, writes it row by row and
 * hands back the rows that GreySink collected, so a table entry needs just two grids. For pixel
 * formats, a table entry is converted once while writing into memory and once while reading from
 * memory, and both ways must give the same bytes. A filter has to be created with its target
 * before rows go in.
 */
#include "ReductionStream.h"
#include "TransPixelStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Grey = std::vector<std::vector<int>>;

// Keeps each written row as grey values; a row whose channels differ is a fault.
class GreySink : public CIOStream {
public:
    bool Open(std::uint16_t) override { return opened = true; }
    bool Close() override { return true; }
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override
    {
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        std::vector<int> row;
        // An incomplete triple at the end is passed over: 6 bytes give the pixels at 0 and 3, and
        // 8 bytes would give the same two.
        for (std::uint32_t i = 0; i + 2 < length; i += 3) {
            EXPECT_TRUE(p[i] == p[i + 1] && p[i] == p[i + 2]) << "channels mixed";
            row.push_back(p[i]);
        }
        rows.push_back(row);
        if (count)
            *count = length;
        // The row is stored and counted even when the write is reported as failed.
        return !failWrites;
    }
    Grey rows;
    bool opened = false;
    bool failWrites = false;
};

// The source needs at least one row, and its rows must be as wide as the first, because W * 3
// bytes are read from each. The checks are EXPECT, since the fatal ASSERT forms cannot be used in
// a function that returns a value.
Grey reduce(const Grey& source, std::uint32_t w, std::uint32_t h, std::uint16_t method)
{
    GreySink sink;
    CReductionStream stream;
    const auto H = std::uint32_t(source.size());
    const auto W = std::uint32_t(source[0].size());
    EXPECT_TRUE(stream.CreateReductionStream(W, H, &sink, w, h, method));
    for (const auto& row : source) {
        std::vector<std::uint8_t> bytes;
        for (int v : row)
            bytes.insert(bytes.end(), 3, std::uint8_t(v));
        EXPECT_TRUE(stream.Write(bytes.data(), W * 3, nullptr));
    }
    return sink.rows;
}

struct ReductionCase {
    const char* name;
    Grey source;
    std::uint32_t w, h;
    std::uint16_t method;
    Grey expected;
};

class Reduction : public testing::TestWithParam<ReductionCase> {};

TEST_P(Reduction, WritesTheTargetRows)
{
    const auto& c = GetParam();
    EXPECT_EQ(reduce(c.source, c.w, c.h, c.method), c.expected);
}

// The tens give the row and the units the column, so an expected value names the source pixel it
// came from.
const Grey kSquare = { { 0, 1, 2, 3 }, { 10, 11, 12, 13 }, { 20, 21, 22, 23 }, { 30, 31, 32, 33 } };

// Halving with kNearest takes the second of each pair: 11 is row 1, column 1. Area averaging from
// three to two covers 1.5 source rows per target row, so the first is (0 + 30 / 2) / 1.5 = 10 and
// the second (30 / 2 + 60) / 1.5 = 50. When enlarging two to three, kNearest repeats the first row
// but the second pixel, and bilinear keeps both edges and puts 45 halfway between 0 and 90.
INSTANTIATE_TEST_SUITE_P(Sizes, Reduction,
    testing::Values(
        ReductionCase { "NearestHalves", kSquare, 2, 2, CReductionStream::kNearest, { { 11, 13 }, { 31, 33 } } },
        ReductionCase { "BilinearRowMeans", { { 0 }, { 100 }, { 200 }, { 250 } }, 1, 2, CReductionStream::kBilinear,
            { { 50 }, { 225 } } },
        ReductionCase { "BilinearPixelMeans", { { 0, 10, 20, 30 } }, 2, 1, CReductionStream::kBilinear, { { 5, 25 } } },
        ReductionCase { "AreaSplitsTheStraddlingRow", { { 0 }, { 30 }, { 60 } }, 1, 2, CReductionStream::kAreaAverage,
            { { 10 }, { 50 } } },
        ReductionCase { "AreaSplitsTheStraddlingPixel", { { 0, 30, 60 } }, 2, 1, CReductionStream::kAreaAverage,
            { { 10, 50 } } },
        ReductionCase { "EnlargingRepeatsRows", { { 5 }, { 9 } }, 1, 3, CReductionStream::kNearest,
            { { 5 }, { 5 }, { 9 } } },
        ReductionCase { "NearestWidens", { { 0, 90 } }, 3, 1, CReductionStream::kNearest, { { 0, 90, 90 } } },
        ReductionCase { "AreaWidensByCopies", { { 0, 90 } }, 3, 1, CReductionStream::kAreaAverage, { { 0, 0, 90 } } },
        ReductionCase { "BilinearWidensBetweenEdges", { { 0, 90 } }, 3, 1, CReductionStream::kBilinear,
            { { 0, 45, 90 } } },
        ReductionCase { "SameSizePassesThrough", { { 7, 8 }, { 9, 10 } }, 2, 2, CReductionStream::kBilinear,
            { { 7, 8 }, { 9, 10 } } }),
    [](const testing::TestParamInfo<ReductionCase>& info) { return std::string(info.param.name); });

TEST(Reduction, EveryMethodWritesExactlyTheTargetHeight)
{
    // The heights pair up to cover strong reduction (101 to 1), uneven steps (100 to 99) and
    // enlargement (3 to 150). Rounding that loses or adds a row at the end shows in the row count,
    // which is asserted first because back() needs a non-empty result.
    for (std::uint16_t method = 1; method <= 3; ++method) {
        for (std::uint32_t H : { 3u, 7u, 100u, 101u }) {
            for (std::uint32_t h : { 1u, 2u, 5u, 99u, 150u }) {
                const Grey source(H, std::vector<int>(4, 200));
                const Grey out = reduce(source, 3, h, method);
                ASSERT_EQ(out.size(), h) << "method " << method << " " << H << "->" << h;
                EXPECT_EQ(out.back(), std::vector<int>(3, 200)) << "a flat picture stays flat";
            }
        }
    }
}

TEST(Reduction, RefusesWhatItCannotResize)
{
    GreySink sink;
    CReductionStream stream;
    // Refused in turn: no target, a method below and above the range 1 to 3, a source without
    // width and a target without height.
    EXPECT_FALSE(stream.CreateReductionStream(4, 4, nullptr, 2, 2, 1));
    EXPECT_FALSE(stream.CreateReductionStream(4, 4, &sink, 2, 2, 0));
    EXPECT_FALSE(stream.CreateReductionStream(4, 4, &sink, 2, 2, 4));
    EXPECT_FALSE(stream.CreateReductionStream(0, 4, &sink, 2, 2, 1));
    EXPECT_FALSE(stream.CreateReductionStream(4, 4, &sink, 2, 0, 1));

    ASSERT_TRUE(stream.CreateReductionStream(2, 1, &sink, 1, 1, 1));
    EXPECT_TRUE(stream.Open(CIOStream::kWrite));
    EXPECT_TRUE(sink.opened);
    const std::uint8_t row[6] = {};
    // A row is 2 * 3 = 6 bytes. The refused half row must not use up the single source row, or the
    // full write after it would fail.
    EXPECT_FALSE(stream.Write(row, 3, nullptr)) << "half a row";
    EXPECT_TRUE(stream.Write(row, 6, nullptr));
    EXPECT_FALSE(stream.Write(row, 6, nullptr)) << "past the source height";
    std::uint32_t count = 9;
    EXPECT_FALSE(stream.Read(nullptr, 0, &count));
    EXPECT_EQ(stream.GetSize(), 0);

    sink.failWrites = true;
    // Created anew because the one source row is already used up; without this the write would be
    // refused for its height and not for the sink's failure.
    ASSERT_TRUE(stream.CreateReductionStream(2, 1, &sink, 1, 1, 1));
    EXPECT_FALSE(stream.Write(row, 6, nullptr)) << "a failed target write is passed on";
}

// ---- pixel formats

std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> values)
{
    // The values are copied in the machine's own byte order, so the 16-bit tables hold on either
    // kind of machine.
    std::vector<std::uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// In the codes the low digit gives the layout (0 grey, 1 RGB, 2 BGR) and a high digit of 1 means
// 16 bits per channel.
struct PixelCase {
    const char* name;
    std::uint8_t from, to;
    std::vector<std::uint8_t> in, out;
};

class PixelFormat : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelFormat, WriteAndReadConvertAlike)
{
    const auto& c = GetParam();
    CMemStream memory;
    ASSERT_TRUE(memory.CreateMemStream(64));
    CTransPixelStream writer;
    // Rows are two pixels wide while several cases carry three or one, so conversion must also
    // work for data that ends within a row.
    ASSERT_TRUE(writer.CreateTransPixelStream(&memory, 2, c.from, c.to));
    ASSERT_TRUE(writer.Open(CIOStream::kWrite));
    std::uint32_t count = 0;
    ASSERT_TRUE(writer.Write(c.in.data(), std::uint32_t(c.in.size()), &count));
    // The count is in source bytes and GetSize in converted ones: three grey pixels as RGB give 3
    // and 9.
    EXPECT_EQ(count, c.in.size());
    EXPECT_EQ(writer.GetSize(), std::int64_t(c.out.size()));
    const auto* data = static_cast<const std::uint8_t*>(memory.GetMemory());
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + c.out.size()), c.out);

    CMemStream source;
    ASSERT_TRUE(source.CreateMemStream(64));
    source.Open(CIOStream::kWrite);
    source.Write(c.in.data(), std::uint32_t(c.in.size()), nullptr);
    CTransPixelStream reader;
    ASSERT_TRUE(reader.CreateTransPixelStream(&source, 2, c.from, c.to));
    // The source still stands at the end of what was just written, so opening for reading has to
    // bring it back to the start.
    ASSERT_TRUE(reader.Open(CIOStream::kRead));
    std::vector<std::uint8_t> read(c.out.size());
    ASSERT_TRUE(reader.Read(read.data(), std::uint32_t(read.size()), &count));
    EXPECT_EQ(read, c.out);
}

// Grey is the truncated mean: (1 + 2 + 4) / 3 gives 2 and (255 + 255 + 254) / 3 gives 254.
// Widening multiplies by 256, narrowing drops the low byte. The order matters when both change: 1,
// 2, 4 widen to 256, 512, 1024 with mean 597, where averaging first would give 2 * 256 = 512.
// Likewise (255 + 255 + 515) / 3 = 341 narrows to 1, where narrowing first would give 0.
INSTANTIATE_TEST_SUITE_P(Formats, PixelFormat,
    testing::Values(
        PixelCase { "GreyToRGB", 0x00, 0x01, { 7, 9, 11 }, { 7, 7, 7, 9, 9, 9, 11, 11, 11 } },
        PixelCase { "RGBToGreyTruncates", 0x01, 0x00, { 1, 2, 4, 255, 255, 254 }, { 2, 254 } },
        PixelCase { "RGBToBGR", 0x01, 0x02, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 3, 2, 1, 6, 5, 4, 9, 8, 7 } },
        PixelCase { "Widen", 0x00, 0x10, { 0x12, 0xFF }, words({ 0x1200, 0xFF00 }) },
        PixelCase { "NarrowKeepsTheHighByte", 0x11, 0x01, words({ 0xABCD, 0x00FF, 0x0100 }), { 0xAB, 0x00, 0x01 } },
        PixelCase { "BGRToRGB16", 0x12, 0x11, words({ 1, 2, 3 }), words({ 3, 2, 1 }) },
        PixelCase { "Grey16ToBGR16", 0x10, 0x12, words({ 0x1234 }), words({ 0x1234, 0x1234, 0x1234 }) },
        // Depth and layout both change: the mean is taken at 16 bits.
        PixelCase { "RGB8ToGrey16", 0x01, 0x10, { 1, 2, 4 }, words({ 597 }) },
        PixelCase { "RGB16ToGrey8", 0x11, 0x00, words({ 0x00FF, 0x00FF, 0x0203 }), { 0x01 } },
        PixelCase { "Grey8ToBGR16", 0x00, 0x12, { 0x80 }, words({ 0x8000, 0x8000, 0x8000 }) },
        PixelCase { "EqualPassesThrough", 0x01, 0x01, { 1, 2, 3, 4, 5 }, { 1, 2, 3, 4, 5 } }),
    [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

TEST(PixelFormat, RefusesWhatItCannotConvert)
{
    CMemStream memory;
    CTransPixelStream stream;
    EXPECT_FALSE(stream.CreateTransPixelStream(nullptr, 4, 0x00, 0x01));
    EXPECT_FALSE(stream.CreateTransPixelStream(&memory, 0, 0x00, 0x01));
    EXPECT_FALSE(stream.CreateTransPixelStream(&memory, 4, 0x03, 0x01));
    EXPECT_FALSE(stream.CreateTransPixelStream(&memory, 4, 0x00, 0x21));
    EXPECT_TRUE(stream.Flash());
}

// Counts releases so ownership shows.
class ReleaseProbe : public CMemStream {
public:
    void Release() override
    {
        ++released;
        CMemStream::Release();
    }
    int released = 0;
};

TEST(PixelFormat, ReleasesItsTargetOnceAndForwardsPositions)
{
    // The first format changes the layout alone, the second the depth as well; the target must be
    // released once in both.
    for (std::uint8_t to : { std::uint8_t(0x01), std::uint8_t(0x11) }) {
        ReleaseProbe probe;
        ASSERT_TRUE(probe.CreateMemStream(64));
        probe.released = 0;   // making the block releases the old one
        {
            // The inner scope ends the stream while the probe lives on, so the count can be read
            // after the destructor has run.
            CTransPixelStream stream;
            ASSERT_TRUE(stream.CreateTransPixelStream(&probe, 1, 0x00, to));
            ASSERT_TRUE(stream.Open(CIOStream::kWrite));
            const std::uint8_t grey[] = { 1, 2, 3, 4, 5 };
            ASSERT_TRUE(stream.Write(grey, 5, nullptr)) << "five pixels through one-pixel rows";
            EXPECT_EQ(stream.Tell(), to == 0x01 ? 15 : 30);
            // Positions are passed on unchanged, as bytes of the target and not of the grey
            // source.
            ASSERT_TRUE(stream.Seek(3, CIOStream::kFromStart));
            EXPECT_EQ(probe.Tell(), 3);
        }
        EXPECT_EQ(probe.released, 1) << int(to);
    }
}

} // namespace
