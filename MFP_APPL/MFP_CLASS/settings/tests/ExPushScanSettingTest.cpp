/*
 * Checks how a 31-byte block from the device is decoded into the application's own codes. The
 * table-driven cases set one byte, leave the others zero and read one getter through a member
 * pointer. The remaining tests cover an all-zero block, the limits of the range that is read, a
 * block that is too short, and the film type set after decoding. Decoding also publishes a shared
 * object, which the fixture clears after each test.
 */
#include "ExPushScanSetting.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Block = std::array<std::uint8_t, 31>;
using Getter = int (ExPushScanSetting::*)() const;

class PushScanSettingTest : public ::testing::Test {
protected:
    // Without this reset, a test that expects no shared object could find the one left by an
    // earlier test in the same process.
    void TearDown() override { ExPushScanSetting::setSharedForTest(nullptr); }
};

// One decoding case. The name becomes part of the test's name, so it must be unique and hold only
// characters GoogleTest accepts there; index must be below 31.
struct ByteCase {
    const char* name;
    std::size_t index;
    std::uint8_t value;
    Getter getter;
    int expected;
};

// Deriving from the fixture as well makes its TearDown run after every row.
class PushScanSettingByte : public PushScanSettingTest, public ::testing::WithParamInterface<ByteCase> { };

TEST_P(PushScanSettingByte, DecodesIntoTheApplicationsCode)
{
    Block block {};
    block[GetParam().index] = GetParam().value;
    const ExPushScanSetting* setting = ExPushScanSetting::initPushScanSetting(block);
    // A refused block gives null, so the test must stop here before the getter is called through
    // the pointer.
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ((setting->*GetParam().getter)(), GetParam().expected);
}

// For the plain switches, raw 1 gives 0 and raw 2 gives 1, but byte 18 is reversed: 1 gives 1 and
// 2 gives 0. Byte 11 feeds two getters, so raw 4 gives save type 2 and compression 1. Unknown
// values give -1, except that resolution falls back to 300 and compression to 0. Size code 0 is a
// real result, from raw 12, so it cannot stand for unknown.
INSTANTIATE_TEST_SUITE_P(Decoding, PushScanSettingByte,
    ::testing::Values(ByteCase { "scanEventSaveIsRecordZero", 5, 1, &ExPushScanSetting::getScanEvent, 0 },
        ByteCase { "scanEventMailIsRecordTwo", 5, 2, &ExPushScanSetting::getScanEvent, 2 },
        ByteCase { "scanEventThreeIsUnknown", 5, 3, &ExPushScanSetting::getScanEvent, -1 },
        ByteCase { "sheetTypeOne", 6, 1, &ExPushScanSetting::getSheetType, 0 },
        ByteCase { "sheetTypeThreeIsSeven", 6, 3, &ExPushScanSetting::getSheetType, 7 },
        ByteCase { "sheetTypeFourIsFilm", 6, 4, &ExPushScanSetting::getSheetType, 2 },
        ByteCase { "sheetTypeFiveIsUnknown", 6, 5, &ExPushScanSetting::getSheetType, -1 },
        ByteCase { "colorOn", 7, 2, &ExPushScanSetting::getColor, 1 },
        ByteCase { "documentSourceOff", 8, 1, &ExPushScanSetting::getScanType, 0 },
        ByteCase { "autoDuplexOn", 9, 2, &ExPushScanSetting::getAutoDuplex, 1 },
        ByteCase { "sizeFirst", 10, 1, &ExPushScanSetting::getScanSize, 9 },
        ByteCase { "sizeSevenAndEightShareACode7", 10, 7, &ExPushScanSetting::getScanSize, 14 },
        ByteCase { "sizeSevenAndEightShareACode8", 10, 8, &ExPushScanSetting::getScanSize, 14 },
        ByteCase { "sizeTwelveIsCodeZero", 10, 12, &ExPushScanSetting::getScanSize, 0 },
        ByteCase { "sizeThirteenIsUnknown", 10, 13, &ExPushScanSetting::getScanSize, -1 },
        ByteCase { "saveTypeJPEG", 11, 1, &ExPushScanSetting::getSaveType, 0 },
        ByteCase { "saveTypeThreeIsPDF", 11, 3, &ExPushScanSetting::getSaveType, 2 },
        ByteCase { "saveTypeThreeIsUncompressed", 11, 3, &ExPushScanSetting::getPDFCompress, 0 },
        ByteCase { "saveTypeFourIsPDF", 11, 4, &ExPushScanSetting::getSaveType, 2 },
        ByteCase { "saveTypeFourIsCompressed", 11, 4, &ExPushScanSetting::getPDFCompress, 1 },
        ByteCase { "saveTypeFiveIsUnknown", 11, 5, &ExPushScanSetting::getSaveType, -1 },
        ByteCase { "saveTypeFiveIsUncompressed", 11, 5, &ExPushScanSetting::getPDFCompress, 0 },
        ByteCase { "resolutionFirst", 12, 1, &ExPushScanSetting::getScanResolution, 75 },
        ByteCase { "resolutionEightIs400", 12, 8, &ExPushScanSetting::getScanResolution, 400 },
        ByteCase { "resolutionNineFallsBackTo300", 12, 9, &ExPushScanSetting::getScanResolution, 300 },
        ByteCase { "preventOn", 13, 2, &ExPushScanSetting::getScanPrevent, 1 },
        ByteCase { "moireOff", 14, 1, &ExPushScanSetting::getScanMoire, 0 },
        ByteCase { "sharpnessOn", 15, 2, &ExPushScanSetting::getScanSharpness, 1 },
        ByteCase { "feederOn", 16, 2, &ExPushScanSetting::getADFFeeder, 1 },
        ByteCase { "bindOff", 17, 1, &ExPushScanSetting::getADFBind, 0 },
        ByteCase { "rejectOneMeansOn", 18, 1, &ExPushScanSetting::getADFReject, 1 },
        ByteCase { "rejectTwoMeansOff", 18, 2, &ExPushScanSetting::getADFReject, 0 },
        ByteCase { "rejectThreeIsUnknown", 18, 3, &ExPushScanSetting::getADFReject, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// Raw zero is not a valid choice for these fields, so it reads as unknown and not as the code 0.
TEST_F(PushScanSettingTest, AllZeroBlockMeansTheDeviceGaveNothing)
{
    const ExPushScanSetting* setting = ExPushScanSetting::initPushScanSetting(Block {});
    ASSERT_NE(setting, nullptr);
    for (Getter getter : { &ExPushScanSetting::getScanEvent, &ExPushScanSetting::getSheetType,
             &ExPushScanSetting::getColor, &ExPushScanSetting::getScanType, &ExPushScanSetting::getAutoDuplex,
             &ExPushScanSetting::getScanSize, &ExPushScanSetting::getSaveType, &ExPushScanSetting::getScanPrevent,
             &ExPushScanSetting::getScanMoire, &ExPushScanSetting::getScanSharpness, &ExPushScanSetting::getADFFeeder,
             &ExPushScanSetting::getADFBind, &ExPushScanSetting::getADFReject })
        EXPECT_EQ((setting->*getter)(), -1);
    // These two getters have no unknown result; they give the same fallbacks as for an
    // unrecognised byte.
    EXPECT_EQ(setting->getScanResolution(), 300);
    EXPECT_EQ(setting->getPDFCompress(), 0);
}

TEST_F(PushScanSettingTest, BytesOutsideFiveToEighteenAreNotRead)
{
    Block block {};
    block.fill(0xFF);
    block[5] = 1;
    block[18] = 2;
    // The first and last bytes that count are set, with zeros between them and 0xFF outside. A
    // read shifted by one place would meet 0 or 0xFF instead of the expected 1 or 2.
    for (std::size_t i = 6; i < 18; ++i)
        block[i] = 0;
    const ExPushScanSetting* setting = ExPushScanSetting::initPushScanSetting(block);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->getScanEvent(), 0);
    EXPECT_EQ(setting->getADFReject(), 0);
}

TEST_F(PushScanSettingTest, SharedObjectExistsOnlyAfterAnEventWasDecoded)
{
    EXPECT_EQ(ExPushScanSetting::getSharedObject(), nullptr);
    const ExPushScanSetting* setting = ExPushScanSetting::initPushScanSetting(Block {});
    // The pointer returned by decoding and the shared one are the same object, not two copies.
    EXPECT_EQ(ExPushScanSetting::getSharedObject(), setting);
}

TEST_F(PushScanSettingTest, ShortBlockIsRefusedAndLeavesNoSharedObject)
{
    // Eighteen bytes end at index 17, one short of the last byte that is decoded, so this is the
    // longest block that must be refused.
    const std::array<std::uint8_t, 18> shortBlock {};
    EXPECT_EQ(ExPushScanSetting::initPushScanSetting(shortBlock), nullptr);
    EXPECT_EQ(ExPushScanSetting::getSharedObject(), nullptr);
}

TEST_F(PushScanSettingTest, FilmTypeRefinesOnlyWithOneOrTwo)
{
    struct Row {
        int filmType;
        int sheetType;
    };
    for (const Row row : { Row { 0, 2 }, Row { 1, 3 }, Row { 2, 4 }, Row { 3, 2 } }) {
        Block block {};
        block[6] = 4; // film
        // Each row decodes a new block, so the result is measured from film's sheet type 2. Film
        // type 1 turns it into 3 and 2 into 4, while 0 and 3 leave it at 2.
        ExPushScanSetting* setting = ExPushScanSetting::initPushScanSetting(block);
        ASSERT_NE(setting, nullptr);
        setting->setFilmType(row.filmType);
        EXPECT_EQ(setting->getSheetType(), row.sheetType) << "film type " << row.filmType;
    }
}

} // namespace
