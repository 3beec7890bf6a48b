// The parameter data: block lookup, the recognition record's loading, the
// configuration codes and the choice of a threshold set.

#include "PluvFixtures.h"
#include "PluvParameterData_p.h"
#include "PluvState_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using PluvParam::Bytes;
using PluvParam::Description;

// Two blocks: a copy gamma block, then the recognition block with the
// devices 0x1000 and 0x1080.
Description twoBlocks()
{
    // At this point the recognition block is blocks[0]. The copy gamma block also lists device
    // 0x1080, so a lookup that went by the device alone could stop in the wrong block.
    Description d = testDescription(testRecord(), {0x1000, 0x1080});
    PluvParam::Block other;
    other.id = 0x10E00;
    other.devices.push_back(PluvParam::DeviceEntry {0x1080, 0, 7, Bytes(64, 1)});
    // Inserting at the front moves the recognition block to blocks[1], the index that the lookup
    // cases change. Cases that start from testDescription directly still use blocks[0].
    d.blocks.insert(d.blocks.begin(), other);
    return d;
}

// One lookup with its expected result code. The data is a function, so the bytes are built when
// the test runs and not while the table is set up.
struct LookupCase {
    const char* name;
    std::function<Bytes()> data;
    std::uint16_t device;
    std::uint8_t code;
};

class BlockLookup : public ::testing::TestWithParam<LookupCase> {};

// The block id asked for is the same in each case; what varies is the data, the device and the
// expected code. The three outputs are left unchecked here, and a separate test below covers them.
TEST_P(BlockLookup, FindsOrNamesWhatIsWrong)
{
    const Bytes data = GetParam().data();
    std::uint32_t entry = 0, size = 0, offset = 0;
    EXPECT_EQ(SeekImageProcessingSubParameterBlock(0x10500, nullptr, GetParam().device, std::uint32_t(data.size()),
                  data.data(), &entry, &size, &offset),
        GetParam().code);
}

// Applies a change to the two-block description before it is turned into bytes. The override
// fields let a case misstate a single count, size or offset while the rest stays as built.
Bytes changed(const std::function<void(Description&)>& change)
{
    Description d = twoBlocks();
    change(d);
    return PluvParam::build(d);
}

// The recognition block's device data ends exactly at the end of the data.
Bytes endingAtTotal(std::uint32_t extra)
{
    Description d = testDescription(testRecord());
    Bytes data = PluvParam::build(d);
    // The device data is 1024 bytes long and comes last, so extra = 0 ends exactly at the total
    // size, which is accepted, and extra = 1 claims one byte too many, which gives 215.
    d.blocks[0].devices[0].sizeOverride = 1024 + extra;
    data = PluvParam::build(d);
    return data;
}

// The codes follow the stages of the lookup: 210 for the total size, 211 when the directory yields
// no entry with the id, 213 when the block found is disabled or its header does not fit, 214 when
// the block has no entry for the device, 216 when that entry is disabled, and 215 when its data
// leaves the parameter data. A huge directory count is no fault in itself, as long as the wanted
// entry is met inside the data.
INSTANTIATE_TEST_SUITE_P(Pluv, BlockLookup,
    ::testing::Values(
        LookupCase{"found", [] { return PluvParam::build(twoBlocks()); }, 0x1080, 0},
        LookupCase{"totalSizeDiffers", [] { return changed([](auto& d) { d.totalSizeOverride = 4; }); }, 0x1080, 210},
        LookupCase{"shorterThanItsHeader", [] { Bytes b = PluvParam::build(twoBlocks()); b.resize(20); b[12] = 20; b[13] = 0; return b; }, 0x1080, 210},
        LookupCase{"noBlockWithTheId", [] { return changed([](auto& d) { d.blocks.pop_back(); }); }, 0x1080, 211},
        LookupCase{"negativeDirectoryCount", [] { return changed([](auto& d) { d.directoryCountOverride = -1; }); }, 0x1080, 211},
        LookupCase{"directoryEntryBeyondTheData",
            [] { Bytes b(32, 0);
                 // A bare 32-byte header. Byte 12 holds the matching total size and byte 16 claims
                 // one directory entry, which would begin at byte 32, just past the end. It must
                 // be refused without being read.
                 std::copy_n("VXIPPDEF", 8, b.begin());
                 b[12] = 32;
                 b[16] = 1;
                 return b; }, 0x1080, 211},
        LookupCase{"hugeCountStillFindsEntriesInside", [] { return changed([](auto& d) { d.directoryCountOverride = 0x7FFFFFFF; }); }, 0x1080, 0},
        LookupCase{"disabledFirstMatchIsFinal",
            [] { return changed([](auto& d) {
                // The copy is taken before the block is disabled, so a usable block with the same
                // id stands later in the directory. The expected 213 shows that the search does
                // not go on to it.
                auto copy = d.blocks[1];
                d.blocks[1].disabled = 1;
                d.blocks.push_back(copy);
            }); }, 0x1080, 213},
        LookupCase{"moduleStringWrong", [] { return changed([](auto& d) { d.blocks[1].module = "IPPB   X"; }); }, 0x1080, 213},
        LookupCase{"headerIdWrong", [] { return changed([](auto& d) { d.blocks[1].headerId = 0x10501; }); }, 0x1080, 213},
        LookupCase{"kindsDiffer", [] { return changed([](auto& d) { d.blocks[1].headerKind = 2; }); }, 0x1080, 213},
        LookupCase{"blockOutsideTheData", [] { return changed([](auto& d) { d.blocks[1].offsetOverride = 0xFFFFFFF0u; }); }, 0x1080, 213},
        LookupCase{"blockHeaderCutByTheEnd",
            [] { Bytes b = PluvParam::build(twoBlocks());
                 // Only 20 bytes remain from this offset, fewer than the 48 of a block header.
                 const auto offset = static_cast<std::uint32_t>(b.size() - 20);
                 // Byte 60 is the offset field of the second directory entry: 32 bytes of header,
                 // 16 for the first entry, then 12 into the second. The second entry is the
                 // recognition block's.
                 std::memcpy(b.data() + 32 + 16 + 12, &offset, 4);
                 return b; }, 0x1080, 213},
        LookupCase{"noEntryForTheDevice", [] { return PluvParam::build(twoBlocks()); }, 0x2000, 214},
        LookupCase{"negativeDeviceCount", [] { return changed([](auto& d) { d.blocks[1].deviceCountOverride = -2; }); }, 0x1080, 214},
        LookupCase{"deviceEntriesBeyondTheData",
            [] { return changed([](auto& d) { d.blocks[1].deviceCountOverride = 1000; d.blocks[1].devices.resize(1); }); }, 0x2000, 214},
        LookupCase{"deviceDisabled", [] { return changed([](auto& d) { d.blocks[1].devices[1].disabled = 1; }); }, 0x1080, 216},
        LookupCase{"dataEndingAtTheTotalSize", [] { return endingAtTotal(0); }, 0x1080, 0},
        LookupCase{"dataOneByteBeyond", [] { return endingAtTotal(1); }, 0x1080, 215},
        LookupCase{"offsetAndSizeWrapIn32Bits",
            [] { return changed([](auto& d) {
                // 0x100 + 0xFFFFFF00 is 0x100000000, which becomes 0 in 32 bits. A bounds check on
                // the wrapped sum would accept this entry, so the comparison must not overflow.
                d.blocks[1].devices[1].offsetOverride = 0x100;
                d.blocks[1].devices[1].sizeOverride = 0xFFFFFF00u;
            }); }, 0x1080, 215}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvBlockLookup, OutputsNameTheFirstOfTwoEntriesForADevice)
{
    Description d = testDescription(testRecord(), {0x1080, 0x1080});
    // The two entries share a device number, and their words tell them apart in the bytes.
    d.blocks[0].devices[0].word = 11;
    d.blocks[0].devices[1].word = 22;
    const Bytes data = PluvParam::build(d);
    std::uint32_t entry = 0, size = 0, offset = 0;
    ASSERT_EQ(SeekImageProcessingSubParameterBlock(0x10500, nullptr, 0x1080, std::uint32_t(data.size()), data.data(),
                  &entry, &size, &offset),
        0);
    // Header 32, one directory entry, block header 48: the first device entry at 96.
    EXPECT_EQ(entry, 96u);
    // The outputs are the position of the device entry, then the size and the position of its
    // data, with positions counted from the start of the parameter data.
    EXPECT_EQ(size, 1024u);
    // 48 for the header and one directory entry, 48 for the block header and 64 for two device
    // entries of 32 bytes: the data starts at 160.
    EXPECT_EQ(offset, 48u + 48u + 64u);
    EXPECT_EQ(data[entry], 11);
}

// One change to a valid record, with the expected result code and the record form that the load
// leaves behind.
struct LoadCase {
    const char* name;
    std::function<void(PluvParam::Record&)> change;
    std::uint8_t code;
    std::uint32_t recordForm;
};

class RecordLoading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(RecordLoading, RefusesMalformedRecords)
{
    PluvParam::Record record = testRecord();
    GetParam().change(record);
    const Bytes data = testData(record);
    const TestImage image = testImage(100, 100);
    tagPLUV_PARAMS params {};
    std::uint32_t word = 99;
    EXPECT_EQ(LoadParameterOfPLUV(nullptr, &image.info, &params, &word, std::uint32_t(data.size()), data.data()),
        GetParam().code);
    // The form is checked after refusals too. It reads 15 when the record's size or format is not
    // recognised; a record refused later, for a bad value, keeps the 0x301 of the long form.
    EXPECT_EQ(params.RecordForm, GetParam().recordForm);
}

// A size of 768 selects the short form 0x300, and the unchanged record loads as the long form
// 0x301. Zero denominators and a zero divisor are refused because the load divides by them. A bad
// configuration code gives 240, the code of its decoder, and not the 216 of the other refusals.
INSTANTIATE_TEST_SUITE_P(Pluv, RecordLoading,
    ::testing::Values(
        LoadCase{"longForm", [](auto&) {}, 0, 0x301},
        LoadCase{"shortForm", [](auto& r) { r.size = 768; }, 0, 0x300},
        LoadCase{"record900Bytes", [](auto& r) { r.size = 900; }, 216, 15},
        LoadCase{"formatTwo", [](auto& r) { r.format = 2; }, 216, 15},
        LoadCase{"zeroDenominatorOfTheLogFloorRatio", [](auto& r) { r.ratios[0].denominator = 0; }, 216, 0x301},
        LoadCase{"zeroDenominatorOfAGammaRatio", [](auto& r) { r.ratios[7].denominator = 0; }, 216, 0x301},
        LoadCase{"zeroDoubleRatioDenominator", [](auto& r) { r.gammaRatio.denominator = 0; }, 216, 0x301},
        LoadCase{"firstInvalidConfigurationCode", [](auto& r) { r.configCodes[1] = 0xFF; }, 240, 0x301},
        LoadCase{"rangeMarkerNotOne", [](auto& r) { r.marker = 2; }, 216, 0x301},
        LoadCase{"noRanges", [](auto& r) { r.rangeCountOverride = 0; }, 216, 0x301},
        LoadCase{"sevenRanges", [](auto& r) { r.rangeCountOverride = 7; }, 216, 0x301},
        LoadCase{"zeroDivisor", [](auto& r) { r.divisor = 0; }, 216, 0x301}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvRecordLoading, LongFormValuesArriveInHostForm)
{
    PluvParam::Record record = testRecord();
    // Ratios are stored as numerator and denominator and arrive divided: 3/4 as 0.75, and 1/8
    // below as 0.125.
    record.ratios[6] = {3, 4};
    record.gammaRatio = {1, 8};
    // 0x92 in slot 1 must arrive as class 0x11 with index 2, and 0xA1 in slot 2 as class 0x22 with
    // index 1.
    record.configCodes = {0x33, 0x92, 0xA1, 0x11};
    record.algorithm = {1, 2, 3, 4};
    record.gammaWords[0x068] = 45;
    record.gammaWords[0x264] = 77;
    record.logFloor = 2250;
    record.ranges = {{25, 300, {4, 3, 2, 2, 1}}, {100, 600, {40, 30, 20, 20, 10}}};
    record.divisor = 8;
    const Bytes data = testData(record);
    const TestImage image = testImage(100, 100);
    tagPLUV_PARAMS p {};
    std::uint32_t word = 0;
    ASSERT_EQ(LoadParameterOfPLUV(nullptr, &image.info, &p, &word, std::uint32_t(data.size()), data.data()), 0);
    EXPECT_FLOAT_EQ(p.Ratio[6], 0.75f);
    EXPECT_DOUBLE_EQ(p.GammaRatio, 0.125);
    EXPECT_EQ(p.SecondBaseClass[1], 0x11);
    EXPECT_EQ(p.SecondBaseIndex[1], 2);
    EXPECT_EQ(p.SecondBaseClass[2], 0x22);
    EXPECT_EQ(p.SecondBaseIndex[2], 1);
    EXPECT_EQ(p.SecondBaseCode[4], 0x33);
    EXPECT_EQ(p.Algorithm[4], 4);
    // These two values are read without going through p: a load also sets state outside the
    // structure it is given.
    EXPECT_EQ(GammaAlgorithmOther, 3);
    EXPECT_EQ(GammaAlgorithmCMM, 4);
    EXPECT_EQ(RecordGammaWord(p, 0x068), 45u);
    EXPECT_EQ(RecordGammaWord(p, 0x264), 77u);
    EXPECT_EQ(p.RangeCount, 2);
    // The divisor applies to the log floor and to the thresholds of each range: 2250 / 8 is
    // 281.25, and 40 / 8 is 5.
    EXPECT_FLOAT_EQ(p.LogFloor, 2250.0f / 8);
    EXPECT_FLOAT_EQ(p.Range[1].Threshold[0], 5.0f);

    // Overlapping ranges: the first that covers the resolution wins.
    IPPforPLUV = p;
    tagPLUV_IMAGE_INFO info = image.info;
    info.ResolutionX = 150;
    std::int32_t count = 0, index = 9;
    // The selection takes no parameter structure and works on IPPforPLUV, which is why p was
    // copied there. At 150 dpi both 25 to 300 and 100 to 600 fit, and index 0 wins. Ratio[1] then
    // holds that range's first threshold, 4 / 8 = 0.5.
    EXPECT_EQ(SelectParameterOfPLUV(&info, &count, &index), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(index, 0);
    EXPECT_FLOAT_EQ(IPPforPLUV.Ratio[1], 0.5f);
    // One above the upper end of the last range: the result is 82 and the index is -1. Ratio[0]
    // still holds the log floor, which belongs to no range.
    info.ResolutionX = 601;
    EXPECT_EQ(SelectParameterOfPLUV(&info, &count, &index), 82);
    EXPECT_EQ(index, -1);
    EXPECT_FLOAT_EQ(IPPforPLUV.Ratio[0], 2250.0f / 8);
}

TEST(PluvRecordLoading, ShortFormCoversOnly25To75Dpi)
{
    PluvParam::Record record = testRecord();
    record.size = 768;
    const Bytes data = testData(record);
    TestImage image = testImage(100, 100);
    std::uint32_t word = 0;
    // Loads straight into IPPforPLUV, because SelectParameterOfPLUV reads its ranges from there.
    ASSERT_EQ(LoadParameterOfPLUV(nullptr, &image.info, &IPPforPLUV, &word, std::uint32_t(data.size()), data.data()), 0);
    std::int32_t count = 0, index = 0;
    image.info.ResolutionX = 76;
    EXPECT_EQ(SelectParameterOfPLUV(&image.info, &count, &index), 82);
    image.info.ResolutionX = 25;
    EXPECT_EQ(SelectParameterOfPLUV(&image.info, &count, &index), 0);
    EXPECT_EQ(count, 1);
}

// A configuration code with the decoder's expected result, class and index.
struct ConfigCase {
    const char* name;
    std::uint8_t code;
    std::uint8_t result;
    std::uint8_t klass;
    std::uint8_t index;
};

class ConfigCodes : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigCodes, DecodeToClassAndIndex)
{
    // The index starts at 9, which no case expects, so an expected 0 proves that the decoder wrote
    // it.
    std::uint8_t code = 0, klass = 0, index = 9;
    EXPECT_EQ(ConfigParameterForSecondBaseGamma(GetParam().code, &code, &klass, &index), GetParam().result);
    EXPECT_EQ(code, GetParam().code);
    EXPECT_EQ(klass, GetParam().klass);
    EXPECT_EQ(index, GetParam().index);
}

// 0x11 and 0x33 stand for themselves with index 0. Otherwise the high digit chooses the class (8
// for 0x33, 9 for 0x11, A for 0x22) and the low digit is the index: 0x83 is class 0x33, index 3.
// Index 4 and above is refused with 240, yet the class is still written and the index becomes 0,
// as 0x9F shows.
INSTANTIATE_TEST_SUITE_P(Pluv, ConfigCodes,
    ::testing::Values(
        ConfigCase{"plain11", 0x11, 0, 0x11, 0},
        ConfigCase{"plain33", 0x33, 0, 0x33, 0},
        ConfigCase{"class33Index3", 0x83, 0, 0x33, 3},
        ConfigCase{"class11Index2", 0x92, 0, 0x11, 2},
        ConfigCase{"class22Index0", 0xA0, 0, 0x22, 0},
        ConfigCase{"index4Refused", 0x84, 240, 0x33, 0},
        ConfigCase{"index15OfClass11Refused", 0x9F, 240, 0x11, 0},
        ConfigCase{"zeroRefused", 0x00, 240, 0x33, 0},
        ConfigCase{"allBitsRefused", 0xFF, 240, 0x33, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
