// Exif switches, the Adobe RGB test, histograms, the analysis and judgement,
// and the library's auto tone correction.

#include "ZeltConversion_p.h"
#include "ZeltTestRecords.h"
#include "ZeltManagerWrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Base record for the Exif cases: the accepted size of 248 and only the version marked valid.
// Other fields count for nothing until their valid bit is set too.
ZeltInfo exif(std::uint16_t version = 221)
{
    ZeltInfo info {};
    info.size = 248;
    info.exifVersion = version;
    info.validBits = kZeltValidExifVersion;
    return info;
}

// Sets a field together with its valid bit. A bit of 0 changes the field alone, as the WrongSize
// case needs.
ZeltInfo with(ZeltInfo info, std::uint64_t bit, void (*set)(ZeltInfo&))
{
    info.validBits |= bit;
    set(info);
    return info;
}

// The switches and index are compared only when the expected result is 0; in a refused case they
// are placeholders.
struct SwitchCase {
    const char* name;
    ZeltInfo info;
    std::uint64_t toneSet;
    long result;
    std::uint16_t switches;
    std::int16_t index;
};

// Marks all four fields valid even at their default values, so a case differs from Standard only
// by the values it passes. The long exposure is 2 seconds, the short one 1/60.
ZeltInfo scene(std::uint16_t type, std::uint16_t flash = 0, bool longExposure = false, bool manual = false)
{
    ZeltInfo info = exif();
    info.validBits |= kZeltValidSceneType | kZeltValidFlash | kZeltValidExposureTime | kZeltValidExposureMode;
    info.sceneType = type;
    info.flash = flash;
    info.exposureTime = longExposure ? Zelt_Rational {2, 1} : Zelt_Rational {1, 60};
    info.exposureMode = manual ? 1 : 0;
    return info;
}

class ZeltExifSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ZeltExifSwitches, DecideCorrectionsAndToneTable)
{
    const SwitchCase& c = GetParam();
    PZWORK work {};
    EXPECT_EQ(SetExifPrintFlag(&work, &c.info, c.toneSet), c.result);
    if (c.result != 0)
        return;
    EXPECT_EQ(work.switches, c.switches);
    EXPECT_EQ(work.toneIndex, c.index);
}

// The expected values show the rules by pairs. Tone set 2 takes the index after that of set 1, as
// landscape 5 and 6 show. Flash values 1 and 9 count as fired, 16 and 24 do not, so the low bit
// decides. Manual white balance takes 0x4000 out of 0xE000, leaving 0xA000. Custom rendering
// clears every switch and returns to index 1 even for a landscape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZeltExifSwitches,
    ::testing::Values(
        SwitchCase {"OldExifKeepsDefaults", with(exif(210), kZeltValidSceneType, [](ZeltInfo& i) { i.sceneType = 3; }),
                    1, 0, 0xE000, 1},
        SwitchCase {"Standard", scene(0), 1, 0, 0xE000, 1},
        SwitchCase {"LandscapeWd", scene(1), 1, 0, 0xF000, 5},
        SwitchCase {"LandscapeCp", scene(1), 2, 0, 0xF000, 6},
        SwitchCase {"Portrait", scene(2), 1, 0, 0x6000, 9},
        SwitchCase {"Night", scene(3), 1, 0, 0x7000, 13},
        SwitchCase {"FlashLandscape", scene(1, 1), 1, 0, 0x7000, 7},
        SwitchCase {"FlashLongExposure", scene(0, 9, true), 1, 0, 0x6000, 15},
        SwitchCase {"NightManualExposure", scene(3, 0, false, true), 1, 0, 0x5000, 1},
        SwitchCase {"Flash16NotFired", scene(0, 16), 1, 0, 0xE000, 1},
        SwitchCase {"Flash24NotFired", scene(0, 24), 1, 0, 0xE000, 1},
        SwitchCase {"ManualWhiteBalance", with(scene(0), kZeltValidWhiteBalance, [](ZeltInfo& i) { i.whiteBalance = 1; }),
                    1, 0, 0xA000, 1},
        SwitchCase {"CustomRendered", with(scene(1), kZeltValidCustomRendered, [](ZeltInfo& i) { i.customRendered = 1; }),
                    1, 0, 0, 1},
        SwitchCase {"WrongSize", with(exif(), 0, [](ZeltInfo& i) { i.size = 247; }), 1, -1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

ZeltInfo adobe()
{
    ZeltInfo info = exif(221);
    zeltTestMarkAdobe(info);
    return info;
}

TEST(ZeltAdobeTest, NeedsEveryFieldExactly)
{
    EXPECT_EQ(CheckExifColorSpaceAsAdobeRGB(nullptr), -1);
    const ZeltInfo good = adobe();
    EXPECT_EQ(CheckExifColorSpaceAsAdobeRGB(&good), 0);
    struct Row {
        const char* name;
        void (*spoil)(ZeltInfo&);
    };
    // Each row spoils one field of a fresh copy, so a refusal can be traced to that field.
    // GammaNotValid leaves the value alone and clears only its bit, which shows that a correct but
    // unmarked value is not enough.
    const Row rows[] {
        {"Version220", [](ZeltInfo& i) { i.exifVersion = 220; }},
        {"WhitePointOtherIntegers", [](ZeltInfo& i) { i.whitePoint[0] = {3130, 10000}; }},
        {"GammaNotValid", [](ZeltInfo& i) { i.validBits &= ~std::uint64_t(kZeltValidGamma); }},
        {"Srgb", [](ZeltInfo& i) { i.colorSpace = 1; }},
        {"Size", [](ZeltInfo& i) { i.size = 0; }},
    };
    for (const Row& row : rows) {
        ZeltInfo info = good;
        row.spoil(info);
        EXPECT_EQ(CheckExifColorSpaceAsAdobeRGB(&info), -1) << row.name;
    }
}

// Pixels are triples of luminance, U and V, and the second argument counts pixels, not values. The
// bins are indexed by luminance, the hue records by whole degree.
TEST(ZeltHistogramBins, RunsAndColourSums)
{
    std::vector<PZHSTCOLORDIFF> bins(256);
    std::vector<PZHSTHUECHROMA> hues(360);
    // Luminance never repeats: every used pixel's bin gets one short run;
    // black and white count nowhere.
    std::vector<std::int64_t> t {0, 0, 0, 10, 0, 0, 11, 0, 0, 12, 3, 4, 255, 0, 0};
    ASSERT_EQ(GetPZHistogram(t.data(), 5, 0, 255, bins.data(), hues.data()), 0);
    EXPECT_EQ(bins[0].shortRuns + bins[0].pixels + bins[255].pixels, 0u);
    for (int y : {10, 11, 12})
        EXPECT_EQ(bins[y].shortRuns, 1u) << y;
    // Only the (3, 4) pixel lands in bin 12, so the sums are its own U and V.
    EXPECT_EQ(bins[12].sumU, 3);
    EXPECT_EQ(bins[12].sumV, 4);
    // A grey pixel has no hue; the (3, 4) pixel has chroma 5 at hue 53.
    EXPECT_EQ(hues[53].samples, 1u);
    EXPECT_EQ(hues[53].chromaSum, 5u);
    // Chroma 5 adds to the samples and the chroma sum but is too weak to count as chromatic.
    EXPECT_EQ(hues[53].chromatic, 0u);

    // A run of 100 equal pixels then another: 1 for the first, nothing for the run.
    std::vector<PZHSTCOLORDIFF> more(256);
    std::vector<std::int64_t> run;
    for (int i = 0; i < 100; ++i)
        run.insert(run.end(), {50, 0, 0});
    run.insert(run.end(), {60, 0, 0});
    // The hue records are optional, so null is accepted here; null bins are refused at the end of
    // this test.
    ASSERT_EQ(GetPZHistogram(run.data(), 101, 8, 255, more.data(), nullptr), 0);
    EXPECT_EQ(more[50].shortRuns, 1u);
    EXPECT_EQ(more[60].shortRuns, 0u);
    EXPECT_EQ(more[50].pixels, 100u);
    // A bright pixel of chroma 21 or more stays out of the colour sums.
    std::vector<PZHSTCOLORDIFF> bright(256);
    std::vector<std::int64_t> hot {200, 21, 0};
    GetPZHistogram(hot.data(), 1, 0, 255, bright.data(), nullptr);
    EXPECT_EQ(bright[200].pixels, 0u);
    // Around chroma 21: (20, 0), (14, 15) (root 20.5) count; (15, 15) (root 21.2) and (0, -21) do not.
    const struct {
        std::int64_t u, v;
        std::uint64_t counted;
    } edges[] {{20, 0, 1}, {14, 15, 1}, {15, 15, 0}, {0, -21, 0}};
    // Fresh bins for each pair keep one pixel's count from hiding another's. The limit applies to
    // the root of both squares, not to each part: (15, 15) fails although both parts are below 21.
    for (const auto& edge : edges) {
        std::vector<PZHSTCOLORDIFF> edgeBins(256);
        const std::int64_t pixel[3] {200, edge.u, edge.v};
        ASSERT_EQ(GetPZHistogram(pixel, 1, 0, 255, edgeBins.data(), nullptr), 0);
        EXPECT_EQ(edgeBins[200].pixels, edge.counted) << edge.u << ", " << edge.v;
    }
    EXPECT_EQ(GetPZHistogram(hot.data(), 1, 0, 255, nullptr, nullptr), -1);
}

TEST(ZeltHistogramBins, Hue)
{
    // -100 means no hue, since 0 is a real angle. The judgement cases below use the same mark.
    EXPECT_EQ(GetHue(0, 0), -100);
    // The first argument is the sine side of the angle, so (5, 0) points to 90 degrees. The (3, 4)
    // pixel above has hue 53, so V goes first and U second.
    EXPECT_EQ(GetHue(5, 0), 90);
    EXPECT_EQ(GetHue(-5, 0), 270);
    EXPECT_EQ(GetHue(0, -5), 180);
    // Truncated toward zero before the turn is added.
    EXPECT_EQ(GetHue(-1, 1000000), 0);
    // The angle is about -89.94, cut to -89, and adding 360 gives 271. Rounding down first would
    // give 270.
    EXPECT_EQ(GetHue(-1000, 1), 271);
}

TEST(ZeltAnalysis, TargetHighlight)
{
    // The expected values lie on a line from 224 at 92 to 244 at 244. The midpoint 168 therefore
    // gives 234, and 250, beyond the line, comes back unchanged.
    EXPECT_EQ(Get_dstHL(92), 224);
    EXPECT_EQ(Get_dstHL(244), 244);
    EXPECT_EQ(Get_dstHL(250), 250);
    EXPECT_EQ(Get_dstHL(168), 234);
}

// Casts are written in whole units and scaled by the test. The hues are given separately and not
// worked out from the casts, so a row can pair any cast with any hue.
struct JudgementCase {
    const char* name;
    std::int64_t hV, hU, sV, sU; // casts x 1024
    std::uint64_t meanChroma, binVariance, chromaticVariance;
    std::int16_t highlightHue, shadowHue;
    std::uint16_t after;
};

class ZeltJudgementRules : public ::testing::TestWithParam<JudgementCase> {};

// Each case starts with all four switches set, 0xF000, so the expected value shows what the rules
// took away. The references stay at 240 and 20, and the first hue is -100 throughout, so these
// play no part in the differences between rows.
TEST_P(ZeltJudgementRules, EditTheSwitches)
{
    const JudgementCase& c = GetParam();
    PZPARAMETERS p {};
    p.highlightV = c.hV * 1024;
    p.highlightU = c.hU * 1024;
    p.shadowV = c.sV * 1024;
    p.shadowU = c.sU * 1024;
    p.highlightReference = 240;
    p.shadowReference = 20;
    p.meanChroma = c.meanChroma;
    p.binHueVariance = c.binVariance;
    p.chromaticHueVariance = c.chromaticVariance;
    p.switches = 0xF000;
    const PZHUEPARAMS hues {-100, c.highlightHue, c.shadowHue};
    ASSERT_EQ(ZeltJudgement(&p, &hues), 0);
    EXPECT_EQ(p.switches, c.after);
}

// The rows differ only in the top two bits: 0x3000 has lost both, 0xB000 only 0x4000, and 0xF000
// neither. The two sunset rows share their hues and variances, so the size of the highlight cast
// alone decides between 0x3000 and 0xB000. When a rule or its order changes, check which rows
// still reach the rule they are named for.
INSTANTIATE_TEST_SUITE_P(
    Rules, ZeltJudgementRules,
    ::testing::Values(
        JudgementCase {"ColourfulWithLargeDifference", 60, 60, 0, 0, 56, 500, 500, 45, -100, 0x3000},
        JudgementCase {"StrongShadowCast", 0, 0, 40, 40, 10, 500, 500, -100, 45, 0x3000},
        JudgementCase {"SunsetHighlightLarge", 80, 10, 0, 0, 10, 500, 500, 100, -100, 0x3000},
        JudgementCase {"SunsetHighlightSmall", 25, 3, 0, 0, 10, 500, 500, 100, -100, 0xB000},
        JudgementCase {"BothNeutral", 0, 0, 0, 0, 10, 500, 500, -100, -100, 0x3000},
        JudgementCase {"NarrowHueSpread", 5, 5, 5, 5, 10, 500, 20, 45, 45, 0x3000},
        JudgementCase {"BlueCastKept", -12, 12, -2, 2, 15, 400, 2000, 225, 225, 0xF000},
        // One row for each later rule, built so that the rules after it would
        // decide otherwise.
        JudgementCase {"GreenShadowCastLarge", 0, 0, 25, 25, 10, 500, 500, -100, 120, 0x3000},
        JudgementCase {"GreenHighlightStrongAndPlain", 50, 0, 0, 0, 10, 500, 500, 150, -100, 0x3000},
        JudgementCase {"MagentaShadowInADullPhoto", 0, 0, 15, 15, 10, 500, 500, -100, 330, 0x3000},
        JudgementCase {"MagentaHighlightWithoutShadowHue", 30, 5, 0, 0, 10, 500, 500, 320, -100, 0xB000},
        JudgementCase {"ShadowFarLargerThanHighlight", 1, 0, -9, 0, 10, 500, 500, 200, 200, 0xB000},
        JudgementCase {"WideDifferenceOfWarmHue", 70, 0, 0, 0, 10, 500, 500, 200, -100, 0x3000},
        JudgementCase {"WideHueSpreadsNoShadowCast", 40, 0, 0, 0, 10, 500, 6000, 200, -100, 0x3000},
        JudgementCase {"ColourfulPhotoWithHighlightCast", 25, 0, 0, 0, 58, 500, 500, 200, -100, 0x3000},
        JudgementCase {"PurpleHighlightNeutralFarBelowBlack", 26, 0, 10, 0, 20, 500, 80, 320, 250, 0xF000},
        JudgementCase {"HighlightCastOnly", 18, 0, 0, 0, 10, 500, 500, 200, -100, 0xB000},
        JudgementCase {"NeutralFarAboveWhite", 10, 0, 15, 0, 10, 500, 300, 200, 200, 0x3000},
        JudgementCase {"PurpleHighlightNarrowSpread", 25, 0, 5, 0, 30, 500, 80, 350, 200, 0x3000},
        JudgementCase {"StillOpenNeutralFarBelowBlack", 20, 0, 10, 0, 10, 200, 500, 170, -100, 0xB000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZeltAnalysis, ConversionMatrixStretchesTheGreyAxis)
{
    // Matrix entries are scaled by 1024, so 1024 means unchanged. Only the first diagonal entry is
    // stretched, from a source span of 180 to a target span of 230.
    PZCOLORCTRL c {};
    c.sourceHighlight = 200, c.sourceShadow = 20, c.targetHighlight = 240, c.targetShadow = 10;
    std::int64_t m[9];
    ASSERT_EQ(GetConversionMatrix(&c, m, 1), 0);
    EXPECT_EQ(m[0], 1308); // 230 / 180 x 1024, truncated
    EXPECT_EQ(m[4], 1024);
    EXPECT_EQ(m[8], 1024);
    EXPECT_EQ(m[1], 0);
    // Equal target points leave no span to stretch to, and the call refuses.
    c.targetHighlight = c.targetShadow;
    EXPECT_EQ(GetConversionMatrix(&c, m, 1), -1);
}

// Levels not listed stay at 0, and a level listed twice keeps its last count. Levels index the
// vector unchecked, so they must lie within 0 to 255.
std::vector<std::uint64_t> histogram(std::initializer_list<std::pair<int, std::uint64_t>> levels)
{
    std::vector<std::uint64_t> h(256);
    for (auto [level, count] : levels)
        h[level] = count;
    return h;
}

TEST(ZeltToneCorrection, RefusesBadIndexAndEmptyHistograms)
{
    std::vector<std::uint64_t> h = histogram({{100, 1000}});
    std::uint8_t table[256];
    // The filler shows that a refused call leaves the table alone: entry 0 must still be 7 after
    // both bad indexes.
    std::memset(table, 7, sizeof table);
    // 0 and 17 sit just outside the valid range of 1 to 16, which the next test walks in full.
    for (std::int16_t index : {0, 17}) {
        ATCSTR atc {h.data(), index, 0, 0, 0, table};
        EXPECT_EQ(ATC_Process(&atc), -1) << index;
    }
    EXPECT_EQ(table[0], 7);
    std::vector<std::uint64_t> empty(256);
    for (std::int16_t index : {1, 9}) {
        ATCSTR atc {empty.data(), index, 0, 0, 0, table};
        EXPECT_EQ(ATC_Process(&atc), -1) << index;
    }
    // The histogram is usable here, so the refusal comes from the two equal values of 100 passed
    // with the flag before them set.
    ATCSTR flat {h.data(), 1, 1, 100, 100, table};
    EXPECT_EQ(ATC_Process(&flat), -1);
}

TEST(ZeltToneCorrection, EveryTableWalksToACurve)
{
    // A mid-grey picture with a spread, the same for every table.
    std::vector<std::uint64_t> h(256);
    // Fills levels 20 to 235 with counts of 100 to 106, leaving both ends empty.
    for (int i = 20; i < 236; ++i)
        h[i] = 100 + (i % 7);
    for (std::int16_t index = 1; index <= 16; ++index) {
        std::uint8_t table[256];
        ATCSTR atc {h.data(), index, 0, 0, 0, table};
        // Success is a positive value here, unlike the helpers below, which return 0.
        EXPECT_GT(ATC_Process(&atc), 0) << index;
        EXPECT_EQ(table[0], 0) << index;
        EXPECT_EQ(table[255], 255) << index;
        // The curve may dip by up to 2 from one level to the next, so the test asks for nearly
        // rising, not strictly rising. The end points are fixed at 0 and 255.
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(table[i] + 2, table[i - 1]) << index << " at " << i;
    }
}

TEST(ZeltToneCorrection, PeakCut)
{
    // Seven full levels above 230 under 30 % of the pixels: cut to the mean of the rest.
    std::vector<unsigned long> h(256, 0);
    for (int i = 0; i < 230; ++i)
        h[i] = 100;
    // Levels from 230 up hold 7 x 500 + 19 x 10 = 3690 of 26690 pixels, about 14 %. The 19 levels
    // outside the peak average 10, which becomes the new value of the seven.
    for (int i = 230; i < 256; ++i)
        h[i] = i < 237 ? 500 : 10;
    ATCSTR atc {};
    ASSERT_EQ(Peak_Cut2(&atc, h.data()), 0);
    EXPECT_EQ(h[230], 10u);
    EXPECT_EQ(h[240], 10u);
    // Holding 30 % or more, nothing changes.
    std::vector<unsigned long> full(256, 0);
    // With nothing below 230, the bright levels hold all the pixels, so the peak is the picture
    // itself and stays.
    for (int i = 230; i < 256; ++i)
        full[i] = i < 237 ? 500 : 10;
    ASSERT_EQ(Peak_Cut2(&atc, full.data()), 0);
    EXPECT_EQ(full[230], 500u);
    // An empty histogram has no total to take a share of, and is refused.
    std::vector<unsigned long> none(256, 0);
    EXPECT_EQ(Peak_Cut2(&atc, none.data()), -1);
}

TEST(ZeltToneCorrection, TablesAndDecimals)
{
    EXPECT_EQ(Power_Table[0], 0);
    EXPECT_EQ(Power_Table[255], 10570);
    // A black picture: highlight point 0, the first class.
    std::vector<unsigned long> black(256, 0);
    // All pixels sit in level 0, so both shares come to 10000, which is 100 % in hundredths of a
    // percent.
    black[0] = 1000;
    ATCSTR atc {nullptr, 9, 0, 0, 0, nullptr};
    ATCPARA para {};
    Highlight_Shadow_Culc(&atc, black.data(), &para);
    EXPECT_EQ(para.highlight, 0);
    EXPECT_EQ(para.shadowShare, 10000);
    EXPECT_EQ(para.weightedShare, 10000);
    EXP_DATA a {123456, 0}, b {2, -1};
    fExp_Multi(&a, &b);
    // 123456 normalises to 1235 x 10^2, times 2 x 10^-1.
    EXPECT_EQ(a.mantissa, 2470);
    EXPECT_EQ(a.power, 1);
    // 1 + 0.00005 is 1.00005, rounded at the fourth decimal to 10001 x 10^-4. The sum replaces the
    // first operand, as the product did above.
    EXP_DATA sum {1, 0}, term {5, -5};
    fExp_Add(&sum, &term);
    EXPECT_EQ(sum.power, -4);
    EXPECT_EQ(sum.mantissa, 10001);
    std::uint8_t table[256];
    // A reversing table makes a mapped byte easy to tell from a copied one: 10 must become 245.
    for (int i = 0; i < 256; ++i)
        table[i] = std::uint8_t(255 - i);
    ATCSTR map {nullptr, 1, 0, 0, 0, table};
    char in[2] {0, 10}, out[2] {1, 1};
    // A count of 0 succeeds and writes nothing, so the output keeps its 1.
    EXPECT_EQ(ATC_Correction(&map, in, out, 0, 1), 0);
    EXPECT_EQ(out[0], 1);
    ATC_Correction(&map, in, out, 2, 1);
    // Plain char may be signed, and 245 would then read as -11, hence the cast.
    EXPECT_EQ(std::uint8_t(out[1]), 245);
}

TEST(ZeltPrinterTable, LooksModelsUp)
{
    char name[64];
    EXPECT_EQ(s_IsPrinterSupport(0, name), 0);
    // A known model still gives 0 without a name buffer, so 0 does not by itself mean an unknown
    // model.
    EXPECT_EQ(s_IsPrinterSupport(0x5A100001, nullptr), 0);
    ASSERT_EQ(s_IsPrinterSupport(0x5A100001, name), 1);
    EXPECT_STREQ(name, "VIVUV001.DAT");
    // The text shows that a failed lookup leaves the caller's buffer as it was.
    char path[64] = "untouched";
    EXPECT_EQ(s_GetExtTablePath(0x12345678, path), 0);
    EXPECT_STREQ(path, "untouched");
    // The file number does not follow from the model code, as 0x3E goes with 012, so new models
    // need their own table entry.
    ASSERT_EQ(s_GetExtTablePath(0x5A10003E, path), 1);
    EXPECT_STREQ(path, "VIVUV012.DAT");
    EXPECT_EQ(s_GetInstallPath(path), 1);
    EXPECT_STREQ(path, "");
}

} // namespace
