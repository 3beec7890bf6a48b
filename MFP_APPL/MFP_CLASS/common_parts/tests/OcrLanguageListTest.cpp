// The OCR language list: which position a stored region code preselects,
// and which code a position stands for, on an ordinary system and on one
// whose own region code is 14 (two languages only).

#include "OcrLanguageList.h"
#include "mfpUtil.h"

#include "RegionCode.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class OcrLanguages : public ::testing::Test {
protected:
    // The locale override lasts beyond a test, so it is removed, or later tests would see this
    // one's system.
    void TearDown() override { RegionCode::setLocaleForTest(std::nullopt); }
    static void systemOf(QLocale::Language language, QLocale::Territory territory)
    {
        RegionCode::setLocaleForTest(QLocale(language, territory));
    }
};

// The stored code can differ from regionCode, since several codes share a language: 73 goes to
// position 4, and position 4 gives 8.
struct RegionCase {
    const char* name;
    std::int32_t regionCode;
    std::int32_t position;   // preselected
    std::int32_t stored;     // the code OK gives back for that position
};

class OrdinarySystem : public OcrLanguages, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(OrdinarySystem, CodePreselectsItsLanguageAndComesBackAsTheListsCode)
{
    systemOf(QLocale::English, QLocale::UnitedStates);
    const RegionCase& c = GetParam();
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(c.regionCode), c.position);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(c.position), c.stored);
    // 99 is passed as the code held before; a listed position must not return it.
    EXPECT_EQ(OcrLanguageList::regionCodeAtPosition(c.position, 99), c.stored);
}

// Codes with no entry, such as 2 and here 14, go to position 0, so OK then stores 0 and not the
// old code.
INSTANTIATE_TEST_SUITE_P(OcrLanguages, OrdinarySystem,
    ::testing::Values(RegionCase{"canadianFrenchIsFrench", 11, 1, 1},
                      RegionCase{"catalanIsSpanish", 73, 4, 8},
                      RegionCase{"unlistedIsTheFirst", 2, 0, 0},
                      RegionCase{"swissGermanIsGerman", 19, 3, 3},
                      RegionCase{"brazilianIsPortuguese", 71, 5, 10},
                      RegionCase{"flemishIsDutch", 26, 6, 5},
                      RegionCase{"chineseIsLast", 52, 9, 52},
                      RegionCase{"japaneseHasNoPlaceHere", 14, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OcrLanguages, OrdinaryListHasTenLanguagesAndPositionsOutsideGiveZero)
{
    systemOf(QLocale::German, QLocale::Germany);
    EXPECT_EQ(OcrLanguageList::itemKeys().size(), 10);
    EXPECT_EQ(OcrLanguageList::itemKeys().last(), QStringLiteral("IDS_READ1_MSG_400"));
    // Valid positions are 0 to 9, so 10 is the first one past the end.
    for (const std::int32_t outside : {-1, 10, 200}) {
        EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(outside), 0);
        // The 8 passed as the earlier code is not kept: this list gives 0, whereas the two-item
        // list keeps the code.
        EXPECT_EQ(OcrLanguageList::regionCodeAtPosition(outside, 8), 0) << "the pop-ups too";
    }
}

TEST_F(OcrLanguages, SystemOfRegionFourteenListsItsOwnLanguageAndOneOther)
{
    systemOf(QLocale::Japanese, QLocale::Japan);
    EXPECT_EQ(OcrLanguageList::itemKeys(), (QStringList{QStringLiteral("IDS_PDF1_MSG_4"), QStringLiteral("IDS_PDF1_MSG_5")}));
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(14), 0);
    // The codes tried other than 14 land on the second item, which gives back 0, so a stored 8
    // comes back as 0.
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(0), 1);
    EXPECT_EQ(mfp_Util_GetRegCodeIndexFromRegionCode(8), 1);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(0), 14);
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(1), 0);
    // This form takes no earlier code to fall back on, so an outside position gives 0.
    EXPECT_EQ(mfp_Util_GetRegionCodeFromRegCodeIndex(5), 0);
    // A pop-up position outside the two keeps the code it had.
    EXPECT_EQ(OcrLanguageList::regionCodeAtPosition(5, 14), 14);
    EXPECT_EQ(OcrLanguageList::regionCodeAtPosition(-1, 0), 0);
}

} // namespace
