// The auto tone correction's tables and curves, the DRC tone curves and the
// three-scale mask builder.

#include "AutoImages.h"
#include "CIBCorrectionAuto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Checks the tone code from its byte tables up to finished curves and masks. Table tests read the
// scene tables by offset, then feed the table walk small hand-built tables, good and broken; curve
// tests pin selected levels, with curve values held as level times 256. Mask tests share a fixture
// that owns the buffers and compare the builder with a slow reference computed from the same
// request. Refusals show up in two ways: the curve code throws CIBException, which kindOf turns
// into its kind for comparison, while the mask builder returns 0.
CIBException::CIBEx_t kindOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const CIBException& error) {
        return error.getKind();
    }
    // Reached only when the body returns normally; an exception of another type is not caught here
    // and fails the test.
    return static_cast<CIBException::CIBEx_t>(0);
}

struct SceneTable {
    const char* name;
    // wd and cp point to two separately stored tables that must hold the same bytes, so the layout
    // checks need to read only cp.
    const std::uint8_t* wd;
    const std::uint8_t* cp;
    std::size_t size;
    int a, s, m;
    std::vector<int> rowsPerClass;
    std::vector<int> classBounds;
};

std::vector<SceneTable> sceneTables()
{
// Builds the first four fields from one scene name. The sizeof needs the WD table's array type to
// be visible here, since a pointer would give the wrong size.
#define SCENE(n) #n, ucIICC_ATCTBL_##n##WD, ucIICC_ATCTBL_##n##CP, sizeof ucIICC_ATCTBL_##n##WD
    return {
        {SCENE(Standard), 10, 40, 128, {1, 2, 3, 5}, {109, 184, 215, 255}},
        {SCENE(FlashStandard), 10, 40, 128, {1, 1, 2, 3, 5}, {109, 144, 199, 224, 255}},
        {SCENE(Landscape), 10, 40, 128, {1, 2, 3, 5}, {109, 184, 215, 255}},
        {SCENE(FlashLandscape), 10, 40, 128, {1, 2, 3, 5}, {109, 184, 215, 255}},
        {SCENE(Portrait), 10, 40, 128, {1, 2, 3, 5}, {109, 179, 229, 255}},
        {SCENE(FlashPortrait), 10, 40, 128, {1, 2, 3, 5}, {109, 179, 229, 255}},
        {SCENE(Nightscene), 10, 10, 60, {1, 2, 3}, {99, 199, 255}},
        {SCENE(FlashNightscene), 10, 30, 90, {1, 2, 4}, {109, 199, 255}},
    };
#undef SCENE
}

class AtcTable : public ::testing::TestWithParam<SceneTable> {};

// Header, check byte, closing bounds and entry types, read independently of
// the table walk.
TEST_P(AtcTable, layoutAsGiven)
{
    const SceneTable& t = GetParam();
    const std::uint8_t* b = t.cp;
    ASSERT_TRUE(std::equal(t.wd, t.wd + t.size, t.cp));
    // The first two bytes hold the whole table's length, low byte first, with the closing check
    // byte included.
    const std::size_t L = b[0] | b[1] << 8;
    ASSERT_EQ(L, t.size);
    // The last byte is the sum of all bytes before it, modulo 256, so any edit to a table must
    // also renew it.
    EXPECT_EQ(std::accumulate(b, b + L - 1, 0u) % 256, b[L - 1]);
    EXPECT_EQ(b[2], t.a);
    EXPECT_EQ(b[3], t.s);
    EXPECT_EQ(b[4], t.m);
    const int classes = b[5];
    // Fatal on mismatch, because the class count indexes both expectation vectors below.
    ASSERT_EQ(classes, int(t.rowsPerClass.size()));
    int rows = 0;
    for (int c = 0; c < classes; ++c) {
        EXPECT_EQ(b[6 + c], t.rowsPerClass[std::size_t(c)]);
        rows += b[6 + c];
    }
    for (int c = 0; c < classes; ++c)
        EXPECT_EQ(b[6 + classes + rows + c], t.classBounds[std::size_t(c)]);
    // Before the pairs come 6 header bytes, one row count per class, one entry count per row and
    // one bound per class. For Standard, with 4 classes and 11 rows, that is 6 + 8 + 11 = 25.
    const std::uint8_t* pairs = b + 6 + 2 * classes + rows;
    int row = 0;
    for (int c = 0; c < classes; ++c) {
        // Moves row past the end of the class, so row - 1 is its last row. With Standard's counts
        // 1, 2, 3, 5 the rows checked are 0, 2, 5 and 10, each of which must close with 101.
        row += b[6 + c];
        EXPECT_EQ(pairs[2 * (row - 1)], 101) << "class " << c;
    }
    // The pairs take two more bytes per row, so Standard's curve entries begin at 6 + 8 + 33 = 47.
    std::size_t at = 6 + 2 * std::size_t(classes) + 3 * std::size_t(rows);
    for (int r = 0; r < rows; ++r) {
        const int entries = b[6 + classes + r];
        ASSERT_GT(entries, 0);
        for (int e = 0; e < entries; ++e) {
            const int type = b[at + 1];
            ASSERT_TRUE(type >= 1 && type <= 3) << "row " << r;
            // The table walk rejects a type 1 entry in a row with exponent 100, as rejectedTables
            // shows, so no shipped row may combine them.
            if (type == 1)
                EXPECT_NE(pairs[2 * r + 1], 100) << "row " << r;
            if (e + 1 == entries)
                EXPECT_EQ(b[at], 101) << "row " << r;
            // An entry is a bound and a type byte, followed by nothing for type 1, one byte for
            // type 2 and 24 coefficient bytes for type 3. A wrong step here would misread every
            // later row.
            at += type == 1 ? 2 : type == 2 ? 3 : 26;
        }
    }
    // The entries must end exactly at the check byte, which proves that the counts and entry sizes
    // account for the whole table.
    EXPECT_EQ(at, L - 1);
}

INSTANTIATE_TEST_SUITE_P(Scenes, AtcTable, ::testing::ValuesIn(sceneTables()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtcTable, standardTableCarriesTheGivenRows)
{
    const std::uint8_t* b = ucIICC_ATCTBL_StandardCP;
    const int pairs[][2] = {{101, 100}, {74, 100}, {101, 100}, {40, 100}, {69, 100}, {101, 100}, {33, 85}, {47, 90},
        {60, 100}, {74, 100}, {101, 110}};
    // Skips the header, two bytes for each of the 4 classes and 11 entry counts. After the 11
    // pairs the pointer rests on the first curve entry, where at[1] is its type.
    const std::uint8_t* at = b + 6 + 8 + 11;
    for (const auto& pair : pairs) {
        EXPECT_EQ(at[0], pair[0]);
        EXPECT_EQ(at[1], pair[1]);
        at += 2;
    }
    // The first curve entry: the polynomial 0, 0.513523, 0.0262564, -2.40519e-4, 9.68661e-7, -1.20404e-9.
    EXPECT_EQ(at[1], 3);
    const std::uint8_t coefficients[24] = {0, 0, 0, 0, 7, 213, 243, 250, 4, 1, 164, 249, 252, 84, 121, 247, 14, 199,
        213, 244, 254, 41, 172, 242};
    EXPECT_TRUE(std::equal(coefficients, coefficients + 24, at + 2));
}

struct SelectRow {
    const char* name;
    int flash;
    int sceneClass;
    int exposure;
    const std::uint8_t* table;
};

TEST(AtcSelect, flashWithLongExposureIsNight)
{
    // Without flash a long exposure changes nothing, as the Portrait row with 5 seconds shows.
    // With flash, either one second or more, or scene class 3, leads to the night table. A class
    // outside the known ones, here 7, falls back to Standard.
    const SelectRow rows[] = {{"Standard", 0, 0, 0, ucIICC_ATCTBL_StandardCP},
        {"Portrait", 0, 2, 5, ucIICC_ATCTBL_PortraitCP}, {"FlashStandard", 1, 0, 0, ucIICC_ATCTBL_FlashStandardCP},
        {"FlashOneSecond", 1, 0, 1, ucIICC_ATCTBL_FlashNightsceneCP},
        {"FlashLandscapeLong", 1, 1, 3, ucIICC_ATCTBL_FlashNightsceneCP},
        {"FlashNight", 1, 3, 0, ucIICC_ATCTBL_FlashNightsceneCP}, {"Unknown", 0, 7, 0, ucIICC_ATCTBL_StandardCP}};
    for (const SelectRow& row : rows) {
        IICC_ATC atc;
        atc.set = 1;
        atc.flash = static_cast<std::uint16_t>(row.flash);
        atc.sceneClass = static_cast<std::uint16_t>(row.sceneClass);
        atc.exposureSeconds = static_cast<std::uint32_t>(row.exposure);
        ATC_TblSet(&atc);
        EXPECT_EQ(atc.table, row.table) << row.name;
    }
    // Leaves set at its initial value, which must pick the WD copy, where the rows above set 1 and
    // get CP.
    IICC_ATC wd;
    ATC_TblSet(&wd);
    EXPECT_EQ(wd.table, ucIICC_ATCTBL_StandardWD);
}

// A one-class, one-row table holding the given curve entries.
std::vector<std::uint8_t> smallTable(int exponent, std::vector<std::uint8_t> entries, int entryCount)
{
    // Follows the layout checked above: two length bytes filled in later, three header values, one
    // class, one row, its entry count, the class bound 255, then the pair 101 and exponent. That
    // makes 11 bytes before the entries.
    std::vector<std::uint8_t> t = {0, 0, 10, 40, 128, 1, 1, static_cast<std::uint8_t>(entryCount), 255, 101,
        static_cast<std::uint8_t>(exponent)};
    t.insert(t.end(), entries.begin(), entries.end());
    // Room for the check byte must exist before the length is taken, and the length must be
    // written before the sum, because both are covered. With the entries {101, 1} the table is 11
    // + 2 + 1 = 14 bytes long.
    t.push_back(0);
    t[0] = static_cast<std::uint8_t>(t.size() & 0xFF);
    t[1] = static_cast<std::uint8_t>(t.size() >> 8);
    t.back() = static_cast<std::uint8_t>(std::accumulate(t.begin(), t.end() - 1, 0u) % 256);
    return t;
}

// Keeps only a pointer into the vector, so the table must outlive the returned object; callers
// hold it in a named variable for that reason. The curve starts as the identity, level k stored as
// 256 * k.
IICC_ATC atcOver(const std::vector<std::uint8_t>& table)
{
    IICC_ATC atc;
    atc.table = table.data();
    atc.tableLength = static_cast<std::uint32_t>(table.size());
    for (int k = 0; k < 256; ++k)
        atc.curve[k] = 256 * k;
    return atc;
}

TEST(AtcWalk, rejectedTables)
{
    IICC_ATCPARA para;
    {
        std::vector<std::uint8_t> standard(ucIICC_ATCTBL_StandardCP, ucIICC_ATCTBL_StandardCP + 509);
        // Changes only the check byte, so the otherwise valid table can fail for no other reason.
        ++standard.back();
        IICC_ATC atc = atcOver(standard);
        EXPECT_EQ(kindOf([&] { IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table); }), CIBException::kIncomplete);
    }
    {
        const auto table = smallTable(100, {101, 1}, 1);
        IICC_ATC atc = atcOver(table);
        EXPECT_EQ(kindOf([&] { IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table); }), CIBException::kIncomplete)
            << "type 1 with exponent 100";
    }
    {
        const auto table = smallTable(0, {101, 2, 64}, 1);
        IICC_ATC atc = atcOver(table);
        EXPECT_EQ(kindOf([&] { IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table); }), CIBException::kIncomplete)
            << "exponent 0";
    }
    {
        // The row claims more entries than the table holds: the walk stops at its end.
        const auto table = smallTable(90, {20, 1, 30, 1}, 200);
        IICC_ATC atc = atcOver(table);
        // Stands for 90 %, above both bounds 20 and 30, so neither entry matches and the walk goes
        // on to the end of the data.
        para.shadowShare = 9000;
        EXPECT_EQ(kindOf([&] { IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table); }), CIBException::kIncomplete);
    }
    {
        const auto table = smallTable(90, {101, 7}, 1);
        IICC_ATC atc = atcOver(table);
        // para is shared by these blocks; this clears the 9000 left by the one before.
        para.shadowShare = 0;
        EXPECT_EQ(kindOf([&] { IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table); }), CIBException::kIncomplete)
            << "unknown entry type";
    }
}

TEST(AtcWalk, curveShapes)
{
    IICC_ATCPARA para;
    {
        const auto table = smallTable(110, {101, 1}, 1);  // power k = 89: (x/255)^0.89 lifts
        IICC_ATC atc = atcOver(table);
        EXPECT_EQ(IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table), 1);
        EXPECT_EQ(atc.curve[0], 0);
        // 255 * (128 / 255)^0.89 is about 138.1, so the upper byte must be 138. The last entry,
        // 65408, is 255.5 * 256, whose upper byte is still 255.
        EXPECT_EQ(atc.curve[128] >> 8, 138);
        EXPECT_EQ(atc.curve[255], 65408);
    }
    {
        const auto table = smallTable(90, {30, 1, 101, 2, 64}, 2);  // the knee: shadow share below 30 %
        IICC_ATC atc = atcOver(table);
        // 35 % passes the first entry's bound of 30, so the type 2 entry closing at 101 shapes the
        // curve: level 40 stays on the identity while level 200 is pulled below it.
        para.shadowShare = 3500;
        IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table);
        EXPECT_EQ(atc.curve[40], 40 * 256);
        EXPECT_TRUE(std::is_sorted(atc.curve, atc.curve + 256));
        EXPECT_LT(atc.curve[200], 200 * 256);
    }
}

TEST(AtcWalk, standardPolynomialInDecimalArithmetic)
{
    IICC_ATC atc;
    IICC_ATCPARA para;
    // Each pair is a mantissa and a power of ten, from the constant term up to the fifth power:
    // {513523, -6} is 0.513523.
    const IICC_EXP_DATA c[6] = {{0, 0}, {513523, -6}, {262564, -7}, {-240519, -9}, {968661, -12}, {-120404, -14}};
    std::copy(c, c + 6, para.c);
    IICC_Generate_Of_Curb3(&atc, &para);
    EXPECT_EQ(atc.curve[0], 0);
    // Four-digit mantissas keep the sums within about a level of the exact 92 and 210.
    EXPECT_NEAR(atc.curve[64] / 256.0, 92, 1.5);
    EXPECT_NEAR(atc.curve[128] / 256.0, 210, 1.5);
    // The polynomial gives about 393 at level 200 and 648 at 255, so both must be held at 255 *
    // 256 = 65280.
    EXPECT_EQ(atc.curve[200], 65280);
    EXPECT_EQ(atc.curve[255], 65280);
}

TEST(DecimalArithmetic, normalisedProductsAndSums)
{
    IICC_EXP_DATA a{123456, 0};
    IICC_EXP_DATA b{2, 0};
    IICC_fExp_Multi(&a, &b);
    EXPECT_EQ(a.mantissa, 2470);  // 12346 -> 1235 x 2 = 2470 at power 2
    EXPECT_EQ(a.power, 2);
    // The sum is brought to power -4, where 5e-5 rounds to 1 and 3e-2 becomes 300. The exact
    // 0.03005 thus turns into 0.0301, a loss the curve tolerances have to allow for.
    IICC_EXP_DATA sum{5, -5};
    IICC_EXP_DATA term{3, -2};
    IICC_fExp_Add(&sum, &term);
    EXPECT_EQ(sum.mantissa, 301);  // (5 + 5) / 10 = 1 plus 300
    EXPECT_EQ(sum.power, -4);
    // Adding zero must leave the sum alone, yet it resets the term's own power, so the second
    // argument is written to as well.
    IICC_EXP_DATA zero{0, 7};
    IICC_fExp_Add(&sum, &zero);
    EXPECT_EQ(sum.mantissa, 301);
    EXPECT_EQ(zero.power, 0);
    // A large power saturates instead of overflowing.
    IICC_EXP_DATA huge{9000, 20};
    IICC_EXP_DATA one{1, -4};
    IICC_fExp_Add(&one, &huge);
    EXPECT_EQ(one.mantissa, INT32_MAX);
}

// The caller's unique_ptr owns the result. Each call replaces the previous object, so a pointer
// from an earlier call is dead after the next one.
tagGLMPRVINFO* levelsFor(std::unique_ptr<tagGLMPRVINFO>& info, int si, int hi, int so, int ho)
{
    info = std::make_unique<tagGLMPRVINFO>();
    CIB_IniGlmPrvInfo(info.get());
    info->shadowIn = si;
    info->highlightIn = hi;
    info->shadowOut = so;
    info->highlightOut = ho;
    return info.get();
}

TEST(MakeAtc, fallsBackToTheIdentity)
{
    CIBPhotoFixFacts facts;
    std::fill(facts.histogram, facts.histogram + 256, 100u);
    std::unique_ptr<tagGLMPRVINFO> info;
    // Collapsed levels: the histogram mapping fails and the caller keeps the identity.
    EXPECT_EQ(kindOf([&] { MakeATC(facts, levelsFor(info, 50, 50, 10, 200)); }), CIBException::kIncomplete);
    // Highlight below 109: the Standard table's saturating polynomial, more than ten saturated entries.
    MakeATC(facts, levelsFor(info, 0, 100, 0, 100));
    // An unusable curve is replaced by the identity without an exception, unlike the collapsed
    // levels above, which throw.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(info->atc[k], 256 * k) << k;
}

TEST(MakeAtc, brightSceneGetsAMonotoneCurve)
{
    CIBPhotoFixFacts facts;
    facts.sceneType = 5;
    // Levels below 60 hold 24000 of the 33800 counts, about 71 %, so the histogram leans heavily
    // to one side.
    for (int k = 0; k < 256; ++k)
        facts.histogram[k] = static_cast<std::uint32_t>(k < 60 ? 400 : 50);
    std::unique_ptr<tagGLMPRVINFO> info;
    MakeATC(facts, levelsFor(info, 20, 230, 10, 250));
    EXPECT_TRUE(std::is_sorted(info->atc, info->atc + 256));
    EXPECT_GE(info->atc[255], 250 * 256);
    ExpandATC(info.get());
    // The expanded table is indexed by 16-bit values, so level 10 sits at 2560. Index 65535 lies
    // beyond the last level's own position, 65280, and must hold that level's value.
    EXPECT_EQ(info->lutA.tone[256 * 10], info->atc[10]);
    EXPECT_EQ(info->lutA.tone[65535], info->atc[255]);
}

TEST(Histogram, levelMappingFillsGaps)
{
    IICC_ATC atc;
    // Ten input levels spread over a hundred output levels, so only every tenth output is hit.
    // Each histogram count equals its own level, which makes an output value name the input level
    // it came from.
    atc.shadowIn = 10;
    atc.highlightIn = 20;
    atc.shadowOut = 0;
    atc.highlightOut = 100;
    for (int k = 0; k < 256; ++k)
        atc.histogram[k][0] = static_cast<std::uint32_t>(k);
    unsigned out[256];
    IICC_Extend_Histgram(&atc, out);
    EXPECT_EQ(out[0], 10u);
    EXPECT_EQ(out[10], 11u);  // level 11 lands on 10
    EXPECT_EQ(out[5], 10u);   // ramp between 10 and 11 in steps of 0
    EXPECT_EQ(out[100], 20u);
    EXPECT_EQ(out[200], 20u);  // after the last filled level
}

TEST(DrcCurves, interpolationAndStandardCurve)
{
    // Known points stand four apart. Between 0 and 10 the exact values 2.5, 5 and 7.5 become 3, 5
    // and 8, so halves round up; after the last known point its value 30 is repeated.
    std::vector<int> values(12, 0);
    values[0] = 0;
    values[4] = 10;
    values[8] = 30;
    Drc1DLUTInterpolation(values.data(), 12, 4);
    EXPECT_EQ(values, (std::vector<int>{0, 3, 5, 8, 10, 15, 20, 25, 30, 30, 30, 30}));

    auto info = std::make_unique<tagGLMMake3DInfo>();
    CIB_IniGlmMake3DInfo(info.get());
    // Four entries per level, hence the 4 * level indexing below.
    std::vector<int> standard(1024);
    // Yc 16 keeps the mid slope 1.59 (the steeper-slope test needs 17 or more).
    info->referenceAfterTone = 16;
    DrcGetStandardToneCurve(100, info.get(), standard.data());
    // The curve passes through the reference level and this target. On the mid line, level 38
    // gives 70 + 1.59 * (38 - 16) = 104.98, and times 256 that rounds to the 26875 expected below.
    EXPECT_EQ(info->drcTarget, 70);
    // Level 38 lies on the mid line, past the arc at 16 and before the one at the knee.
    EXPECT_EQ(standard[4 * 38], 26875);
    EXPECT_TRUE(std::is_sorted(standard.begin(), standard.end()));
    EXPECT_EQ(standard[1023], 65280);

    info->referenceAfterTone = 40;
    DrcGetStandardToneCurve(100, info.get(), standard.data());
    EXPECT_EQ(info->drcTarget, 100);
    EXPECT_NEAR(standard[4 * 40] / 256.0, 100, 1);
    EXPECT_TRUE(std::is_sorted(standard.begin(), standard.end()));
}

TEST(DrcCurves, lowCurveRefusals)
{
    auto info = std::make_unique<tagGLMMake3DInfo>();
    CIB_IniGlmMake3DInfo(info.get());
    std::vector<int> standard(1024, 256 * 100), low(1024);
    info->referenceAfterTone = 30;
    info->referenceLuminance = 255;
    info->drcTarget = 88;
    EXPECT_EQ(kindOf([&] { DrcGetToneCuvreLow(info.get(), standard.data(), low.data()); }), CIBException::kIncomplete);
    // Back to 30, so that the all-zero standard curve is what gets refused this time, not the
    // luminance of 255.
    info->referenceLuminance = 30;
    std::fill(standard.begin(), standard.end(), 0);
    EXPECT_EQ(kindOf([&] { DrcGetToneCuvreLow(info.get(), standard.data(), low.data()); }), CIBException::kIncomplete);
}

// Owns the buffers that info points into, so a copy would still refer to the original's memory,
// and resizing a vector means setting its pointer again. The defaults describe a request at full
// size with no shift.
struct MaskFixture {
    MaskFixture(int w, int h, int rowBytes) : source(std::size_t(rowBytes) * std::size_t(h)), out(std::size_t(w) * h)
    {
        const int M = (w + 7) / 8, O = (h + 7) / 8, N = (M + 7) / 8, P = (O + 7) / 8;
        // The least work size accepted: one source-sized plane plus two of each reduced grid,
        // whose sides are divided by 8 and rounded up. For 37 x 23 with 40-byte rows that is 920 +
        // 2 * (15 + 1) = 952.
        need = std::size_t(rowBytes) * std::size_t(h) + 2 * (std::size_t(M) * O + std::size_t(N) * P);
        work.resize(need);
        info.work = work.data();
        info.workSize = static_cast<std::uint32_t>(need);
        info.source = source.data();
        info.sourceWidth = info.targetWidth = info.regionWidth = static_cast<std::uint16_t>(w);
        info.sourceHeight = info.targetHeight = info.regionHeight = static_cast<std::uint16_t>(h);
        info.sourceRowBytes = static_cast<std::uint16_t>(rowBytes);
        info.destination = out.data();
        info.destinationSize = static_cast<std::uint32_t>(out.size());
        info.maxRowLength = 0x8FFFF;
    }
    std::vector<std::uint8_t> source, out, work;
    std::size_t need = 0;
    IICC_DRC_MASKINFO info;
};

TEST(Mask, uniformImageStaysUniform)
{
    MaskFixture f(37, 23, 40);
    std::fill(f.source.begin(), f.source.end(), 117);
    ASSERT_EQ(IICC_DRC_MakeMaskImage(&f.info), 1);
    EXPECT_TRUE(std::all_of(f.out.begin(), f.out.end(), [](std::uint8_t v) { return v == 117; }));
    EXPECT_EQ(f.info.factor, 1);
    EXPECT_EQ(f.info.produced[0], 37);
    EXPECT_EQ(f.info.produced[1], 23);
}

TEST(Mask, smoothsAStep)
{
    MaskFixture f(64, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            f.source[std::size_t(y) * 64 + std::size_t(x)] = x < 32 ? 0 : 240;
    ASSERT_EQ(IICC_DRC_MakeMaskImage(&f.info), 1);
    // The coarsest grid is a single cell here, with mean 123, and it counts for one third
    // everywhere. The dark side therefore settles at 41 instead of 0, and the bright side at 160 +
    // 41 = 201.
    EXPECT_LT(f.out[5], 60);
    EXPECT_GT(f.out[60], 150);
    EXPECT_GT(f.out[32], f.out[28]);
}

TEST(Mask, refusedRequests)
{
    {
        MaskFixture f(37, 23, 40);
        f.info.workSize = static_cast<std::uint32_t>(f.need - 1);
        EXPECT_EQ(IICC_DRC_MakeMaskImage(&f.info), 0) << "work one byte short";
        // The exact size must pass, which pins the limit to the byte and shows that nothing else
        // caused the refusal.
        f.info.workSize = static_cast<std::uint32_t>(f.need);
        EXPECT_EQ(IICC_DRC_MakeMaskImage(&f.info), 1);
    }
    {
        MaskFixture f(37, 23, 40);
        f.info.sourceRowBytes = 36;
        EXPECT_EQ(IICC_DRC_MakeMaskImage(&f.info), 0) << "rows shorter than the width";
        // Each wrong field is put right before the next is spoiled, so every refusal has a single
        // cause.
        f.info.sourceRowBytes = 40;
        f.info.sourceWidth = 0;
        EXPECT_EQ(IICC_DRC_MakeMaskImage(&f.info), 0) << "no width";
        f.info.sourceWidth = 37;
        f.info.targetHeight = 0;
        EXPECT_EQ(IICC_DRC_MakeMaskImage(&f.info), 0) << "no target";
    }
    {
        // 63697 x 65401: the sizes' sum passes 2^32 and would wrap below 3 MiB.
        std::vector<std::uint8_t> work(0x300000), tiny(16), out(16);
        // The true need is 4298094297 bytes, which in 32 bits would wrap to 3127001 and seem to
        // fit the 3145728 offered. Source and destination hold only 16 bytes, so the refusal has
        // to come before any pixel is touched.
        IICC_DRC_MASKINFO info;
        info.work = work.data();
        info.workSize = 0x300000;
        info.source = tiny.data();
        info.sourceWidth = info.targetWidth = info.regionWidth = 63697;
        info.sourceHeight = info.targetHeight = info.regionHeight = 65401;
        info.sourceRowBytes = 63697;
        info.destination = out.data();
        info.destinationSize = 16;
        info.maxRowLength = 0x8FFFF;
        EXPECT_EQ(IICC_DRC_MakeMaskImage(&info), 0);
    }
}

TEST(Mask, smallDestinationSubsamples)
{
    MaskFixture f(64, 48, 64);
    std::fill(f.source.begin(), f.source.end(), 50);
    // Room for 192 bytes: a factor of 4 brings 64 x 48 down to exactly 16 x 12.
    f.info.destinationSize = 16 * 12;
    ASSERT_EQ(IICC_DRC_MakeMaskImage(&f.info), 1);
    EXPECT_EQ(f.info.factor, 4);
    EXPECT_EQ(f.info.produced[0], 16);
    EXPECT_EQ(f.info.produced[1], 12);
    f.info.destinationSize = 1;
    EXPECT_EQ(IICC_DRC_MakeMaskImage(&f.info), 0);
}

// The mask term by term: the kernel's weighted mean over the positions
// inside, 9 x 9 block means 8 apart, bilinear grids in 64 bits.
std::vector<std::uint8_t> referenceMask(const IICC_DRC_MASKINFO& info, int factor, int outW, int outH)
{
    static constexpr int kernel[5][5] = {
        {0, 2, 5, 2, 0}, {2, 34, 94, 34, 2}, {5, 94, 254, 94, 5}, {2, 34, 94, 34, 2}, {0, 2, 5, 2, 0}};
    const int W = info.sourceWidth, H = info.sourceHeight, r = info.sourceRowBytes;
    const int M = (W + 7) / 8, O = (H + 7) / 8, N = (M + 7) / 8, P = (O + 7) / 8;
    const auto smoothed = [](const std::vector<std::uint8_t>& in, int stride, int w, int h) {
        std::vector<std::uint8_t> out(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::int64_t sum = 0, weight = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (y + dy >= 0 && y + dy < h && x + dx >= 0 && x + dx < w) {
                            sum += kernel[dy + 2][dx + 2] * in[std::size_t(y + dy) * stride + std::size_t(x + dx)];
                            // Only weights that fall inside the image count, so borders are not
                            // darkened. Away from the edges the divisor is 802, while in a corner
                            // of a large enough image it is 490.
                            weight += kernel[dy + 2][dx + 2];
                        }
                out[std::size_t(y) * w + std::size_t(x)] = std::uint8_t(weight ? sum / weight : 0);
            }
        return out;
    };
    const auto means = [](const std::vector<std::uint8_t>& in, int stride, int w, int h, int ow, int oh) {
        std::vector<std::uint8_t> out(std::size_t(ow) * oh);
        for (int v = 0; v < oh; ++v)
            for (int u = 0; u < ow; ++u) {
                std::int64_t sum = 0, count = 0;
                // The bounds are inclusive, so neighbouring blocks share a row or column, and
                // blocks at the far edge average only what exists.
                for (int y = 8 * v; y <= std::min(8 * v + 8, h - 1); ++y)
                    for (int x = 8 * u; x <= std::min(8 * u + 8, w - 1); ++x, ++count)
                        sum += in[std::size_t(y) * stride + std::size_t(x)];
                out[std::size_t(v) * ow + std::size_t(u)] = std::uint8_t(count ? sum / count : 0);
            }
        return out;
    };
    const auto bilinear = [](const std::vector<std::uint8_t>& g, int gw, int gh, int x, int y, std::int64_t cell) {
        const int cx = std::min(int(x / cell), gw - 1), cy = std::min(int(y / cell), gh - 1);
        // The last cell has no neighbour and uses itself, which keeps the grid's edge value
        // constant to the border.
        const int nx = std::min(cx + 1, gw - 1), ny = std::min(cy + 1, gh - 1);
        const std::int64_t fx = x % cell, fy = y % cell;
        const auto at = [&](int gx, int gy) { return std::int64_t(g[std::size_t(gy) * gw + std::size_t(gx)]); };
        // The weights add up to cell * cell, and the result is left undivided: 64 times the level
        // for cells of 8, 4096 times for cells of 64.
        return (cell - fy) * ((cell - fx) * at(cx, cy) + fx * at(nx, cy)) + fy * ((cell - fx) * at(cx, ny) + fx * at(nx, ny));
    };
    const std::vector<std::uint8_t> source(info.source, info.source + std::size_t(r) * H);
    const auto l1 = smoothed(source, r, W, H);
    const auto l8a = means(source, r, W, H, M, O);
    const auto l8 = smoothed(l8a, M, M, O);
    // The coarse grid is averaged from the unsmoothed 8-pixel means; starting from l8 would blur
    // twice and change the result.
    const auto l64 = smoothed(means(l8a, M, M, O, N, P), N, N, P);
    std::vector<std::uint8_t> out(std::size_t(outW) * outH);
    for (int j = 0; j < outH; ++j)
        for (int i = 0; i < outW; ++i) {
            const std::int64_t ty = std::clamp<std::int64_t>(info.regionY + std::int64_t(j) * factor, 0, info.targetHeight - 1);
            const std::int64_t tx = std::clamp<std::int64_t>(info.regionX + std::int64_t(i) * factor, 0, info.targetWidth - 1);
            // Maps target to source with a 10-bit ratio that is cut off before multiplying, so the
            // order of operations matters. For 130 source columns and 390 target columns the ratio
            // is 341, and column 389 maps to 341 * 389 >> 10 = 129.
            const int y = int(std::min<std::int64_t>(std::int64_t(H) * 1024 / info.targetHeight * ty >> 10, H - 1));
            const int x = int(std::min<std::int64_t>(std::int64_t(W) * 1024 / info.targetWidth * tx >> 10, W - 1));
            // Brings the three scales to a common factor of 4096, takes their mean and rounds to
            // the nearest level. All-white input gives exactly 255.
            const std::int64_t value = ((64 * bilinear(l8, M, O, x, y, 8) + 4096 * l1[std::size_t(y) * W + std::size_t(x)]
                                            + bilinear(l64, N, P, x, y, 64)) / 3 + 2048) >> 12;
            out[info.transposed ? std::size_t(i) * outH + std::size_t(j) : std::size_t(j) * outW + std::size_t(i)] =
                std::uint8_t(std::min<std::int64_t>(value, 255));
        }
    return out;
}

struct MaskShape {
    const char* name;
    int width, height, rowBytes;
    int targetWidth, targetHeight, regionX, regionY;
    std::uint32_t destinationSize;
    bool transposed;
};

TEST(Mask, everyPathMatchesTheTermByTermSums)
{
    // Sides from 1 to 5 leave the 5 x 5 kernel partly or wholly cut by the borders. A 75 * 45
    // destination forces 150 x 90 down by 2, and the negative regionX tests clamping to the
    // target.
    const MaskShape shapes[] = {{"full size", 203, 77, 208, 203, 77, 0, 0, 203 * 77, false},
        {"four wide", 4, 9, 4, 4, 9, 0, 0, 36, false}, {"five high", 70, 5, 70, 70, 5, 0, 0, 350, false},
        {"two high", 41, 2, 41, 41, 2, 0, 0, 82, false}, {"three high", 33, 3, 36, 33, 3, 0, 0, 99, false},
        {"one pixel", 1, 1, 3, 1, 1, 0, 0, 1, false}, {"halved by the destination", 150, 90, 150, 150, 90, 0, 0, 75 * 45, false},
        {"wider target, shifted region", 130, 66, 131, 390, 200, -7, 11, 390 * 200, false},
        {"transposed", 97, 41, 97, 97, 41, 3, 0, 97 * 41, true}};
    std::uint32_t state = 5;
    // Random levels, and white, where every sum and quotient is at its largest.
    for (const bool white : {false, true})
    for (const MaskShape& shape : shapes) {
        MaskFixture f(shape.width, shape.height, shape.rowBytes);
        for (std::uint8_t& v : f.source)
            v = white ? 255 : std::uint8_t(autoRandom(state) >> 5 & 0xFF);
        f.info.targetWidth = f.info.regionWidth = static_cast<std::uint16_t>(shape.targetWidth);
        f.info.targetHeight = f.info.regionHeight = static_cast<std::uint16_t>(shape.targetHeight);
        f.info.regionX = static_cast<std::int16_t>(shape.regionX);
        f.info.regionY = static_cast<std::int16_t>(shape.regionY);
        f.info.transposed = shape.transposed;
        // The buffer covers the whole target even where destinationSize is smaller. Since assign
        // may move the storage, the destination pointer is set again right after.
        f.out.assign(std::max<std::size_t>(shape.destinationSize, std::size_t(shape.targetWidth) * shape.targetHeight), 0);
        f.info.destination = f.out.data();
        f.info.destinationSize = shape.destinationSize;
        for (bool vector : {false, true}) {
            CIBAutoSetVectorKernels(vector);
            std::fill(f.out.begin(), f.out.end(), 0);
            ASSERT_EQ(IICC_DRC_MakeMaskImage(&f.info), 1) << shape.name;
            // A transposed result reports its sides swapped, while the reference expects them as
            // they were before transposing.
            const int outW = shape.transposed ? f.info.produced[1] : f.info.produced[0];
            const int outH = shape.transposed ? f.info.produced[0] : f.info.produced[1];
            // The reference takes factor and size from the call's own output, so this test proves
            // the pixels only; the factor itself is checked in the uniform and small-destination
            // tests.
            const auto expected = referenceMask(f.info, f.info.factor, outW, outH);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), f.out.begin()))
                << shape.name << (vector ? ", vector" : ", plain") << (white ? ", white" : "");
        }
    }
    // The switch outlives this test, so the vector kernels are turned on again for those that
    // follow.
    CIBAutoSetVectorKernels(true);
}

} // namespace
