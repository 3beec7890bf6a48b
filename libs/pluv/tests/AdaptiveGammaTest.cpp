// Adaptive gamma generation: which tables each recognised kind gets, their
// shape, the monitor gamma, and that the caller's buffer of the size the
// header states is never overrun (run under AddressSanitizer).

#include "PLUVGamma.h"
#include "PluvFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Only otherAlgorithm differs between the callers: 0 goes with the case that expects result
// 0x2180, 1 with the others. The remaining settings stay fixed so that a changed result can be
// traced to that byte, the mode or the requested type.
PluvParam::Record gammaRecord(std::uint8_t otherAlgorithm)
{
    PluvParam::Record record = testRecord();
    record.ratios[6] = {1, 65536};
    record.ratios[7] = {1, 65536};
    record.gammaRatio = {1, 65536};
    record.algorithm = {0, 0, otherAlgorithm, 1};
    record.gammaWords = {{0x068, 50}, {0x06C, 100}, {0x070, 328}, {0x074, 328},
        {0x078, 50}, {0x07C, 50}, {0x080, 328}, {0x084, 328}};
    // Fills 23 consecutive 4-byte words, from 0x110 with value 300 up to 0x168 with value 1400.
    for (std::uint32_t k = 0; k < 23; ++k)
        record.gammaWords[0x110 + 4 * k] = 300 + 50 * k;
    return record;
}

// The code starts at 0xFF, which no test here expects, so an assignment that is lost cannot pass
// for success.
struct Generated {
    std::uint8_t code = 0xFF;
    tagPLUV_GAMMA_INFO info {};
    std::vector<std::uint8_t> tables;
    std::uint8_t modeAfter = 0;
};

// Runs one generation and keeps everything it may have changed. The buffer holds full 16-bit
// tables, 65536 entries of 2 bytes for each colour, and is filled with 0xA5. Smaller tables leave
// the rest of that fill untouched: three 1-byte tables take 768 of 393216 bytes, so byte 768 must
// still be 0xA5.
Generated generate(const TestImage& image, std::uint8_t mode, const PluvParam::Bytes& data,
    std::uint16_t requestedType = 0, const tagPLUV_MONITOR_REQUEST* monitor = nullptr)
{
    Generated g;
    // Exactly the size the header names: any write beyond it is caught.
    g.tables.assign(PLUV_GAMMA_TABLES_BYTES(image.info.Colors == 3 ? 3 : 1), 0xA5);
    tagPLUV_TYPE_REQUEST request {0, 0, requestedType};
    // A value none of the cases expects. Without it, the kinds that end with result zero would
    // pass even if the result were never written.
    g.info.Result = 0xBEEF;
    g.code = AdaptiveGammaGenerate(&mode, "QZ-73190K       ", &image.info, image.pixels.data(), &request, monitor,
        &g.info, g.tables.data(), std::uint32_t(data.size()), data.data());
    // `mode` is this function's own copy and its address is handed over, so a write through the
    // pointer shows up here.
    g.modeAfter = mode;
    return g;
}

// Tables lie one after another without gaps, and the answer's own shape gives the position. Entry
// 128 of table 2 with 256 entries of 2 bytes is at (2 * 256 + 128) * 2 = 1280. The shape must
// therefore be valid before this is called.
std::uint32_t entry(const Generated& g, int table, std::uint32_t k)
{
    const std::size_t at = (std::size_t(table) * std::size_t(g.info.TableSize) + k) * std::size_t(g.info.UnitSize);
    if (g.info.UnitSize == 1)
        return g.tables[at];
    std::uint16_t v;
    // Copied bytewise because the byte buffer promises no alignment for a 16-bit read; the value
    // is in the host's byte order.
    std::memcpy(&v, &g.tables[at], 2);
    return v;
}

// The shape is asserted first because entry() computes its offsets from it. A failed ASSERT leaves
// only this helper, and the calling test goes on with its remaining checks.
void expectIdentityTables(const Generated& g, int colors)
{
    ASSERT_EQ(g.info.UnitSize, 2);
    ASSERT_EQ(g.info.TableSize, 65536);
    ASSERT_EQ(g.info.NumberOfTables, std::uint32_t(colors));
    for (int t = 0; t < colors; ++t) {
        // 255 * 257 = 65535, so the stride visits 256 entries spread over the whole table, the
        // first and last included.
        for (std::uint32_t k = 0; k < 65536; k += 257)
            ASSERT_EQ(entry(g, t, k), k) << "table " << t;
        EXPECT_EQ(entry(g, t, 65535), 65535u);
    }
}

TEST(PluvAdaptiveGamma, PhotographDeviceAlwaysGetsTheIdentityTables)
{
    TestImage image = textPage(3);
    image.info.Device = 0x3100;
    image.info.Colors = 3;
    image.info.Width = 7;   // not even a valid image, and no parameter data
    std::uint8_t mode = 0;
    tagPLUV_GAMMA_INFO info {};
    std::vector<std::uint8_t> tables(PLUV_GAMMA_TABLES_BYTES(3));
    // Null pixels and no parameter data still have to give code 0: for this device the tables
    // depend on neither.
    EXPECT_EQ(AdaptiveGammaGenerate(&mode, nullptr, &image.info, nullptr, nullptr, nullptr, &info, tables.data(), 0, nullptr), 0);
    Generated g;
    g.info = info;
    g.tables = tables;
    expectIdentityTables(g, 3);
    EXPECT_EQ(info.Result, 0x3000);
}

TEST(PluvAdaptiveGamma, RecognisedPhotographGetsTheIdentityTablesNotACurve)
{
    const Generated g = generate(smoothPicture(3), 0, testData(gammaRecord(1)));
    EXPECT_EQ(g.code, 0);
    // Only the top four bits name the kind; the lower ones may carry details such as the 1 in
    // 0x3001.
    EXPECT_EQ(g.info.Result & 0xF000, 0x3000);
    expectIdentityTables(g, 3);
    EXPECT_EQ(g.modeAfter, 0) << "the mode byte is only read";
}

struct KindCase {
    const char* name;
    std::uint8_t mode;
    std::uint16_t requestedType;
    std::uint8_t otherAlgorithm;
    // Selects how strictly the result is compared: 0xF000 looks at the kind alone, 0xFFF7 ignores
    // bit 3, and 0xFFFF compares the whole word.
    std::uint16_t resultMask;
    std::uint16_t result;
};

class GeneratedKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(GeneratedKinds, ReportTheirKindInTheResult)
{
    TestImage image = textPage(3);
    // Eight bits in and out give the 256 entries of 1 byte that are expected below.
    image.info.GammaInputBits = 8;
    image.info.GammaOutputBits = 8;
    const Generated g = generate(image, GetParam().mode, testData(gammaRecord(GetParam().otherAlgorithm)),
        GetParam().requestedType);
    EXPECT_EQ(g.code, 0);
    EXPECT_EQ(g.info.Result & GetParam().resultMask, GetParam().result) << std::hex << g.info.Result;
    EXPECT_EQ(g.info.UnitSize, 1);
    EXPECT_EQ(g.info.TableSize, 256);
    // The tables rise from black to white.
    for (int t = 0; t < 3; ++t) {
        EXPECT_LE(entry(g, t, 0), entry(g, t, 255)) << "table " << t;
        EXPECT_EQ(entry(g, t, 255), 255u) << "table " << t;
    }
    // Only the 3 x 256 bytes of the tables were written.
    EXPECT_EQ(g.tables[3 * 256], 0xA5);
}

// With mode 0 and requested type 0 the page's own recognition decides, and a text page yields
// 0x1000. A type may be given in short or long form, as 2 and 0x2000 both lead to the 0x2000 kind.
// Type 7 matches no kind and ends as 0xF000, still with usable tables.
INSTANTIATE_TEST_SUITE_P(Pluv, GeneratedKinds,
    ::testing::Values(
        KindCase{"documentCurve", 0, 0, 1, 0xF000, 0x1000},
        KindCase{"requestedDocument", 0, 0x1000, 1, 0xFFF7, 0x1000},
        KindCase{"unclearDocumentByTheFirstAnalysis", 0, 2, 1, 0xF000, 0x2000},
        KindCase{"unclearDocumentByTheSecondAnalysis", 0, 0x2000, 0, 0xFFF7, 0x2180},
        KindCase{"throughKind", 8, 0, 1, 0xFFFF, 0x00E0},
        KindCase{"baseOnlyKind", 10, 0, 1, 0xFFFF, 0x00A0},
        KindCase{"colourManagementEndsWithResultZero", 12, 0, 1, 0xFFFF, 0},
        KindCase{"linearEndsWithResultZero", 14, 0, 1, 0xFFFF, 0},
        KindCase{"unknownRequestIsUndecidedAndLinear", 0, 7, 1, 0xFFFF, 0xF000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvAdaptiveGamma, LinearTablesOfEightInputAndSixteenOutputBits)
{
    TestImage image = textPage(1);
    image.info.GammaInputBits = 8;
    image.info.GammaOutputBits = 16;
    const Generated g = generate(image, 14, testData());
    ASSERT_EQ(g.code, 0);
    EXPECT_EQ(g.info.UnitSize, 2);
    EXPECT_EQ(g.info.TableSize, 256);
    EXPECT_EQ(g.info.NumberOfTables, 1u);
    EXPECT_EQ(entry(g, 0, 0), 0u);
    // 16-bit white divided by the last 8-bit level is 65535 / 255 = 257, so entry k holds k * 257
    // and entry 255 reaches 65535 exactly.
    EXPECT_EQ(entry(g, 0, 1), 257u);
    EXPECT_EQ(entry(g, 0, 255), 65535u);
}

TEST(PluvAdaptiveGamma, SixteenBitTablesFillExactlyTheStatedBuffer)
{
    TestImage image = textPage(3);
    image.info.GammaInputBits = 16;
    image.info.GammaOutputBits = 16;
    const Generated g = generate(image, 14, testData());
    ASSERT_EQ(g.code, 0);
    // 65536 entries * 2 bytes * 3 tables = 393216 bytes, so the last entry of the last table ends
    // exactly at the end of the buffer.
    EXPECT_EQ(std::size_t(g.info.TableSize) * g.info.UnitSize * g.info.NumberOfTables, g.tables.size());
    EXPECT_EQ(entry(g, 2, 65535), 65535u);
    // The values rise in steps of the high byte: 65280 >> 8 = 255 and 255 * 257 = 65535, so the
    // last 256 entries are all white. Likewise entry 256 has high byte 1 and holds 257.
    EXPECT_EQ(entry(g, 2, 65280), 65535u);
    EXPECT_EQ(entry(g, 2, 256), 257u);
}

struct MonitorCase {
    const char* name;
    double gamma;
    std::uint32_t at128;   // 8-bit input, 16-bit output: entry 128 holds 32896 before the monitor
};

class MonitorGamma : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorGamma, LooksUpTwoByteEntriesByTheirValue)
{
    TestImage image = textPage(1);
    image.info.GammaInputBits = 8;
    image.info.GammaOutputBits = 16;
    // 0x200 is the kind of request for which the monitor gamma is applied; other kinds leave the
    // table alone.
    const tagPLUV_MONITOR_REQUEST monitor {0x200, {}, GetParam().gamma};
    const Generated g = generate(image, 14, testData(), 0, &monitor);
    ASSERT_EQ(g.code, 0);
    // Entry 128 is 128 * 257 = 32896 before the monitor. Gamma 2.2 turns it into (32896 / 65535) ^
    // (1 / 2.2), about 0.731, times 65535 and truncated. The expected value is cut the same way,
    // so rounding instead would break the match. The ends stay put because 0 and 1 are unchanged
    // by the power.
    EXPECT_EQ(entry(g, 0, 128), GetParam().at128);
    EXPECT_EQ(entry(g, 0, 255), 65535u);
    EXPECT_EQ(entry(g, 0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pluv, MonitorGamma,
    ::testing::Values(
        MonitorCase{"gammaOneIsTheIdentity", 1.0, 32896},
        MonitorCase{"gamma2point2Brightens", 2.2, std::uint32_t(std::pow(32896 / 65535.0, 1 / 2.2) * 65535)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvAdaptiveGamma, FailuresComeBackAsCodes)
{
    const PluvParam::Bytes data = testData();
    TestImage bad = textPage(1);
    // Colour counts are 1 or 3, so 2 is refused with code 16.
    bad.info.Colors = 2;
    EXPECT_EQ(generate(bad, 0, data).code, 16);

    // A photograph needs the answer and the buffer for its tables.
    const TestImage picture = smoothPicture(1);
    std::uint8_t mode = 4;
    tagPLUV_GAMMA_INFO info {};
    // The answer structure is supplied but the table buffer is null, which must come back as 240
    // and not as a write through the pointer.
    EXPECT_EQ(AdaptiveGammaGenerate(&mode, nullptr, &picture.info, picture.pixels.data(), nullptr, nullptr, &info,
                  nullptr, std::uint32_t(data.size()), data.data()),
        240);
    EXPECT_EQ(generate(picture, 0, testData(testRecord(), {0x1000})).code, 214);
}

} // namespace
