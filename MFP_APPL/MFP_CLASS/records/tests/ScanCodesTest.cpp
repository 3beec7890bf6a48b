// Option bytes and the code tables the scan records share.

#include "ScanCodes.h"

#include <gtest/gtest.h>

namespace {

struct OptionByteCase {
    const char* name;
    std::uint8_t value;
    bool on;
};

class OptionByte : public ::testing::TestWithParam<OptionByteCase> {};

// Bits 0 and 1 decide together: the value masked with 3 must be 1. 0x05 and 0xFD both end in
// binary 01 and are on; 0x03 ends in 11 and is off.
TEST_P(OptionByte, OnlyLowBitsEqualToOneMeanOn)
{
    EXPECT_EQ(isOptionOn(GetParam().value), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(ScanCodes, OptionByte,
    ::testing::Values(
        OptionByteCase{"zero", 0x00, false},
        OptionByteCase{"chosen", 0x01, true},
        OptionByteCase{"forcedOffOnly", 0x02, false},
        OptionByteCase{"chosenButForcedOff", 0x03, false},
        OptionByteCase{"chosenNotOfferedFlagIgnored", 0x05, true},
        OptionByteCase{"forcedOffNotOffered", 0x06, false},
        OptionByteCase{"highBitsIgnored", 0xFD, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanCodes, CheckBoxKeepsTheForcedOffBit)
{
    // A check box writes bit 0 only; the option stays off while forced off.
    const std::uint8_t forced = optionWithChoice(kOptionForcedOffBit, true);
    EXPECT_EQ(forced, 0x03);
    EXPECT_FALSE(isOptionOn(forced));
    // Lifting the force clears bit 1 alone, 0x03 to 0x01, so the user's earlier choice takes
    // effect again.
    EXPECT_TRUE(isOptionOn(optionForcedOff(forced, false)));
    // Removing the choice from 0x07 clears bit 0 and leaves the other two flags standing.
    EXPECT_EQ(optionWithChoice(0x07, false), 0x06);
}

struct SaveKindCase {
    const char* name;
    SaveFileKind kind;
    // Exactly four characters; shorter names are padded with a space, as in "PDF ".
    const char* code;
};

class SaveKindCodes : public ::testing::TestWithParam<SaveKindCase> {};

TEST_P(SaveKindCodes, KindAndFourCharacterCodeMatchBothWays)
{
    const auto code = saveFileKindCode(GetParam().kind);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(fourccText(*code), QLatin1String(GetParam().code));
    // The lookup returns an optional, and an empty one is unequal to any kind, so an unknown code
    // fails here as well.
    EXPECT_EQ(saveFileKindFromCode(fourcc(GetParam().code)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(ScanCodes, SaveKindCodes,
    ::testing::Values(
        SaveKindCase{"jpeg", SaveFileKind::Jpeg, "JPEG"},
        SaveKindCase{"tiff", SaveFileKind::Tiff, "TIFF"},
        SaveKindCase{"pdfPerPicture", SaveFileKind::Pdf, "PDF "},
        SaveKindCase{"multiPagePdf", SaveFileKind::MultiPdf, "PDFM"},
        SaveKindCase{"addToPdf", SaveFileKind::AddPdf, "PDFA"},
        SaveKindCase{"automatic", SaveFileKind::Auto, "AUTO"},
        SaveKindCase{"pict", SaveFileKind::Pict, "PICT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both directions report a missing match with an empty optional, so callers have to test the
// result before using it.
TEST(ScanCodes, NoneAndKeepSourceHaveNoFourCharacterCode)
{
    EXPECT_FALSE(saveFileKindCode(SaveFileKind::None));
    EXPECT_FALSE(saveFileKindCode(SaveFileKind::KeepSource));
    EXPECT_FALSE(saveFileKindFromCode(fourcc("GIF ")));
    EXPECT_FALSE(saveFileKindFromCode(0));
}

} // namespace
