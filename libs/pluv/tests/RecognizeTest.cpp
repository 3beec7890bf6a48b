// DocumentTypeRecognize's result codes, the codes it turns into "not
// judged", its short cuts and its working storage.

#include "PluvFixtures.h"
#include "PluvState_p.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A value that no expected result uses, so finding it after a call proves that documentType was
// not written.
constexpr std::uint16_t kUntouched = 0xBEEF;

// One change to the description of a text page, the mode of the call, and the expected result code
// and type.
struct CodeCase {
    const char* name;
    std::function<void(tagPLUV_IMAGE_INFO&)> change;
    std::uint8_t mode;
    std::uint8_t code;
    std::uint16_t type;   // kUntouched: documentType keeps its value
};

class ResultCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ResultCodes, EachFaultOfTheDescriptionHasItsCode)
{
    const CodeCase& c = GetParam();
    TestImage image = textPage();
    // The change touches the description only; the pixels are still those of the text page.
    c.change(image.info);
    // Room for any described shape, so only the checks decide.
    image.pixels.resize(20000 * 8, 0);
    // 0x4000 has parameter data here, so its refusal with 34 comes from the check of the device
    // itself and not from a failed lookup, which would give 214.
    const PluvParam::Bytes data = testData(testRecord(), {0x1080, 0x4000});
    std::uint16_t type = kUntouched;
    EXPECT_EQ(recognize(image, data, &type, c.mode), c.code);
    EXPECT_EQ(type, c.type);
}

// Two outcomes must be kept apart. A faulty description returns its own code and leaves the type
// alone, while an image or area of unsuitable size returns 0 with type 0, meaning not judged. Rows
// may be up to three bytes longer than packed, and four is refused with 19. An area must fit as a
// whole: left edge 1 at full width gives 33, and so does top 10 with a height of Height - 9, one
// row too far. Modes 1 to 4 and 8 to 12 fix the type whatever the page shows.
INSTANTIATE_TEST_SUITE_P(Pluv, ResultCodes,
    ::testing::Values(
        CodeCase{"textPageIsJudged", [](auto&) {}, 0, 0, 0x1000},
        CodeCase{"coloursNotOneOrThree", [](auto& i) { i.Colors = 2; }, 0, 16, kUntouched},
        CodeCase{"bitsNotEightOrSixteen", [](auto& i) { i.BitsPerColor = 12; }, 0, 17, kUntouched},
        CodeCase{"narrowImageIsNotJudged", [](auto& i) { i.Width = i.AreaWidth = 40; i.RowBytes = 40; }, 0, 0, 0},
        CodeCase{"rowBytesFourAbovePacked", [](auto& i) { i.RowBytes += 4; }, 0, 19, kUntouched},
        CodeCase{"rowBytesThreeAbovePacked", [](auto& i) { i.RowBytes += 3; }, 0, 0, 0x1000},
        CodeCase{"lowImageIsNotJudged", [](auto& i) { i.Height = i.AreaHeight = 49; }, 0, 0, 0},
        CodeCase{"horizontalResolutionTooHigh", [](auto& i) { i.ResolutionX = 19201; }, 0, 21, kUntouched},
        CodeCase{"verticalResolutionTooLow", [](auto& i) { i.ResolutionY = 24; }, 0, 22, kUntouched},
        CodeCase{"areaLeftAtWidth", [](auto& i) { i.AreaLeft = i.Width; }, 0, 24, kUntouched},
        CodeCase{"areaTopAtHeight", [](auto& i) { i.AreaTop = i.Height; }, 0, 25, kUntouched},
        CodeCase{"areaFortyNineWideIsNotJudged", [](auto& i) { i.AreaWidth = 49; }, 0, 0, 0},
        CodeCase{"areaTallerThanAnyImageIsNotJudged",
            [](auto& i) { i.Height = 16801; i.AreaHeight = 16801; i.Width = i.AreaWidth = 50; i.RowBytes = 50; }, 0, 0, 0},
        CodeCase{"areaAboveImageHeightIsNotJudged", [](auto& i) { i.AreaHeight = i.Height + 1; }, 0, 0, 0},
        CodeCase{"areaOnePixelBeyondTheRightEdge", [](auto& i) { i.AreaLeft = 1; }, 0, 33, kUntouched},
        CodeCase{"areaBeyondTheBottom", [](auto& i) { i.AreaTop = 10; i.AreaHeight = i.Height - 9; }, 0, 33, kUntouched},
        CodeCase{"gammaInputBitsTen", [](auto& i) { i.GammaInputBits = 10; }, 0, 28, kUntouched},
        CodeCase{"gammaOutputBitsZero", [](auto& i) { i.GammaOutputBits = 0; }, 0, 29, kUntouched},
        CodeCase{"modeFiveAfterLoading", [](auto&) {}, 5, 30, kUntouched},
        CodeCase{"colourOrderSeven", [](auto& i) { i.ColorOrder = 7; }, 0, 31, kUntouched},
        CodeCase{"deviceWithDataButNotAccepted", [](auto& i) { i.Device = 0x4000; }, 0, 34, kUntouched},
        CodeCase{"byteOrderZeroAtEightBits", [](auto& i) { i.ByteOrder = 0; }, 0, 35, kUntouched},
        CodeCase{"modeOneSetsDocument", [](auto&) {}, 1, 0, 0x1000},
        CodeCase{"modeTwo", [](auto&) {}, 2, 0, 0x2000},
        CodeCase{"modeThreeSetsPhotograph", [](auto&) {}, 3, 0, 0x3000},
        CodeCase{"modeFour", [](auto&) {}, 4, 0, 0x3000},
        CodeCase{"modeEight", [](auto&) {}, 8, 0, 0x0080},
        CodeCase{"modeTen", [](auto&) {}, 10, 0, 0x00A0},
        CodeCase{"modeTwelve", [](auto&) {}, 12, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Check order: the first failing check names the call.
TEST(PluvChecks, ColoursAreCheckedBeforeBitsAndBitsBeforeTheRest)
{
    // Several faults are set at once and then removed from the front, so each code shows which
    // check ran first.
    TestImage image = textPage();
    image.info.Colors = 2;
    image.info.BitsPerColor = 7;
    image.info.Width = 5;
    std::uint16_t type = kUntouched;
    EXPECT_EQ(recognize(image, testData(), &type), 16);
    image.info.Colors = 1;
    EXPECT_EQ(recognize(image, testData(), &type), 17);
    EXPECT_EQ(type, kUntouched);
}

// Parameter data with one fault, and the code that recognition must return for it.
struct DataCase {
    const char* name;
    std::function<PluvParam::Bytes()> data;
    std::uint8_t code;
};

class ParameterDataCodes : public ::testing::TestWithParam<DataCase> {};

// The image is valid, so the code can only come from the block lookup or the loading of the
// record. Recognition passes it on as it is and leaves the type unwritten.
TEST_P(ParameterDataCodes, ReachTheCallerUnchanged)
{
    const TestImage image = textPage();
    std::uint16_t type = kUntouched;
    EXPECT_EQ(recognize(image, GetParam().data(), &type), GetParam().code);
    EXPECT_EQ(type, kUntouched);
}

// Returns a changed copy of the standard record, so that a case can be written as a single
// expression.
PluvParam::Record withRecord(const std::function<void(PluvParam::Record&)>& change)
{
    PluvParam::Record record = testRecord();
    change(record);
    return record;
}

// The text page's device is 0x1080, so data for 0x1000 alone gives 214. The size of 2048 reaches
// beyond the 1024 bytes present. 0x84 asks for index 4, which the decoder refuses with 240.
INSTANTIATE_TEST_SUITE_P(Pluv, ParameterDataCodes,
    ::testing::Values(
        DataCase{"totalSizeDiffers", [] { auto d = testData(); d.push_back(0); return d; }, 210},
        DataCase{"noRecognitionBlock",
            [] { auto d = testDescription(testRecord()); d.blocks[0].id = 0x10E00; return PluvParam::build(d); }, 211},
        DataCase{"blockDisabled",
            [] { auto d = testDescription(testRecord()); d.blocks[0].disabled = 1; return PluvParam::build(d); }, 213},
        DataCase{"noEntryForTheDevice", [] { return testData(testRecord(), {0x1000}); }, 214},
        DataCase{"deviceDataBeyondTheEnd",
            [] { auto d = testDescription(testRecord()); d.blocks[0].devices[0].sizeOverride = 2048; return PluvParam::build(d); },
            215},
        DataCase{"recordFormatTwo", [] { return testData(withRecord([](auto& r) { r.format = 2; })); }, 216},
        DataCase{"invalidConfigurationCode",
            [] { return testData(withRecord([](auto& r) { r.configCodes[2] = 0x84; })); }, 240}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PluvRanges, ShortRecordAt100DpiHasNoThresholdSet)
{
    PluvParam::Record record = testRecord();
    // A record of 768 bytes is the short form, which covers 25 to 75 dpi only. At 100 dpi the 82
    // of the threshold selection comes back to the caller; 75 is the last resolution accepted.
    record.size = 768;
    TestImage image = textPage();
    image.info.ResolutionX = 100;
    std::uint16_t type = kUntouched;
    EXPECT_EQ(recognize(image, testData(record), &type), 82);
    EXPECT_EQ(type, kUntouched);
    image.info.ResolutionX = 75;
    EXPECT_EQ(recognize(image, testData(record), &type), 0);
}

TEST(PluvShortCuts, PhotographDeviceNeedsNeitherPixelsNorData)
{
    tagPLUV_IMAGE_INFO info {};
    // Only the device is set. Colours, size and resolution stay 0 and would fail the ordinary
    // checks, so the answer must come before them, and before the null pixels and data are used.
    info.Device = 0x3100;
    std::uint16_t type = 0;
    EXPECT_EQ(DocumentTypeRecognize(0, nullptr, &info, nullptr, &type, 0, nullptr), 0);
    EXPECT_EQ(type, 0x3000);
}

TEST(PluvShortCuts, ModeFourteenReadsNothing)
{
    tagPLUV_IMAGE_INFO info {};
    info.Device = 0x1080;
    // 99 colours would give 16 in mode 0, and a size of 12345 goes with a null data pointer.
    // Result 0 shows that neither is looked at, though the type is still set to 0.
    info.Colors = 99;
    std::uint16_t type = kUntouched;
    EXPECT_EQ(DocumentTypeRecognize(14, nullptr, &info, nullptr, &type, 12345, nullptr), 0);
    EXPECT_EQ(type, 0);
}

TEST(PluvShortCuts, MissingRecordsAreRefused)
{
    const TestImage image = textPage();
    const PluvParam::Bytes data = testData();
    std::uint16_t type = kUntouched;
    // A missing description or type pointer gives 34 and missing pixels give 33. The other
    // arguments are valid in each call, so the code belongs to the one that is null.
    EXPECT_EQ(DocumentTypeRecognize(0, nullptr, nullptr, image.pixels.data(), &type, std::uint32_t(data.size()), data.data()), 34);
    EXPECT_EQ(DocumentTypeRecognize(0, nullptr, &image.info, image.pixels.data(), nullptr, std::uint32_t(data.size()), data.data()), 34);
    EXPECT_EQ(DocumentTypeRecognize(0, nullptr, &image.info, nullptr, &type, std::uint32_t(data.size()), data.data()), 33);
    EXPECT_EQ(type, kUntouched);
}

TEST(PluvRepeatability, TypeOnEntryAndEarlierCallsDoNotMatter)
{
    const TestImage text = textPage(3);
    const TestImage picture = smoothPicture(3);
    const PluvParam::Bytes data = testData();
    // The text page is judged with two different types on entry, then again after a picture. Equal
    // results show that neither the caller's old value nor state kept from the earlier call has an
    // influence.
    std::uint16_t first = 0x2000, again = 0, between = 0, last = 0x2000;
    ASSERT_EQ(recognize(text, data, &first), 0);
    ASSERT_EQ(recognize(text, data, &again), 0);
    ASSERT_EQ(recognize(picture, data, &between), 0);
    ASSERT_EQ(recognize(text, data, &last), 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, last);
    // Only the top digit is compared, since it carries the class: 1 for a document, 3 for a
    // photograph.
    EXPECT_EQ(first & 0xF000, 0x1000);
    EXPECT_EQ(between & 0xF000, 0x3000);
}

// Working storage that fails at a chosen allocation and counts what stays.
struct FailingStorage {
    // Calls are numbered from 0, so -1 matches none and lets each allocation succeed. The counters
    // are static because the allocator is handed over as two plain functions, which carry no
    // object.
    static inline int failAt = -1;
    static inline int calls = 0;
    static inline int live = 0;
    static void* allocate(std::size_t bytes)
    {
        // The failing call is counted as a call but not as a live block, as there is nothing to
        // release for it.
        if (calls++ == failAt)
            return nullptr;
        ++live;
        return std::calloc(1, bytes);
    }
    static void release(void* block)
    {
        // Counts down for a null block as well, so releasing the slot that failed would leave live
        // at -1 and show up in the test.
        --live;
        std::free(block);
    }
};

TEST(PluvWorkStorage, AFailedAllocationGives224AndLeavesNothingAllocated)
{
    const TestImage image = textPage();
    const PluvParam::Bytes data = testData();
    const PluvAllocator counting {FailingStorage::allocate, FailingStorage::release};
    PluvSetAllocatorForTest(&counting);
    FailingStorage::failAt = -1;
    FailingStorage::calls = 0;
    std::uint16_t type = 0;
    // A run without failure first, to learn how many allocations one recognition makes. That
    // number bounds the loop below.
    ASSERT_EQ(recognize(image, data, &type), 0);
    const int slots = FailingStorage::calls;
    // Pins the number of working blocks; adding or merging one in the library changes this count.
    EXPECT_EQ(slots, 20);
    EXPECT_EQ(FailingStorage::live, 0);
    // Fails each allocation in turn. With failAt 7, seven blocks are already held when the eighth
    // is refused, and all seven must be released before 224 is returned.
    for (int failAt = 0; failAt < slots; ++failAt) {
        FailingStorage::failAt = failAt;
        // Must be set back for each round, or the numbering would run on and failAt would never be
        // met again.
        FailingStorage::calls = 0;
        type = kUntouched;
        EXPECT_EQ(recognize(image, data, &type), 224) << "allocation " << failAt;
        EXPECT_EQ(type, kUntouched);
        EXPECT_EQ(FailingStorage::live, 0) << "allocation " << failAt;
    }
    // Ends the use of the counting storage, which later tests in the same process would otherwise
    // still go through.
    PluvSetAllocatorForTest(nullptr);
}

} // namespace
