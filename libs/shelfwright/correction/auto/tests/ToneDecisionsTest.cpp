// The photo fix's decisions: DRC target and weight, level correction,
// saturation, face-colour shift, shadow control, hue and the tone tables.

#include "CIBCorrectionAuto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// One row of the DRC target table. The name becomes the test's suffix, so it must be unique within
// the suite and hold only letters, digits or underscores.
struct TargetRow {
    const char* name;
    unsigned level;
    int strength;
    int target;
};

class DrcTarget : public ::testing::TestWithParam<TargetRow> {};

TEST_P(DrcTarget, liftsDarkLevelsOnly)
{
    EXPECT_EQ(IICC_drc_CalcTargetY(GetParam().level, GetParam().strength), GetParam().target);
}

// Strength 100 lifts 30 to 88 and 100 to 130, while strength 0 returns the level as it came. The
// two edge rows pin the limit at 160: 159 still rises by one to 160, and 160 stays put, so the
// curve meets the untouched range without a step.
INSTANTIATE_TEST_SUITE_P(Rule, DrcTarget,
    ::testing::Values(TargetRow{"Dark30", 30, 100, 88}, TargetRow{"Mid100", 100, 100, 130},
        TargetRow{"Bright200", 200, 100, 200}, TargetRow{"NoStrength", 30, 0, 30},
        TargetRow{"Edge159", 159, 100, 160}, TargetRow{"Edge160", 160, 100, 160}),
    [](const auto& info) { return std::string(info.param.name); });

// One case for the final weight: the weight going in, the conditions that may change it, and the
// weight expected back in the same record.
struct WeightRow {
    const char* name;
    int weight;
    int scene;
    int faceY;  // -1: no face
    int mode;
    int expected;
};

class FinalWeight : public ::testing::TestWithParam<WeightRow> {};

TEST_P(FinalWeight, followsSceneAndFaces)
{
    const WeightRow& row = GetParam();
    // The function rewrites the weight in place, so the record carries both input and result. With
    // faceY at -1 the face fields keep their defaults, and 0 would already count as a face.
    CIBDrcWeightInput record;
    record.weight = row.weight;
    record.sceneCode = row.scene;
    if (row.faceY >= 0) {
        record.faceCount = 1;
        record.faceMeanY[0] = row.faceY;
    }
    // The facts stay at their defaults, so these rows see only the scene, face, range and mode
    // rules. The cut for colourful blocks has its own test below.
    const CIBPhotoFixFacts facts;
    IICC_drc_CalcFinalDRWeight(&record, facts, row.mode);
    EXPECT_EQ(record.weight, row.expected);
}

// The rows sit on both sides of each limit. Scene code 4 drops a weight of 8 but keeps 9, and code
// 5 drops 45 but keeps 46. A face at 159 raises even a weight of 3 to 100, whereas a face at 160
// clears a weight of 60. Weights outside 0..100 become 0 instead of being clamped to the nearer
// end, and mode 1 clears the weight outright.
INSTANTIATE_TEST_SUITE_P(Cases, FinalWeight,
    ::testing::Values(WeightRow{"Night8", 8, 4, -1, 0, 0}, WeightRow{"Night9", 9, 4, -1, 0, 9},
        WeightRow{"Landscape45", 45, 5, -1, 0, 0}, WeightRow{"Landscape46", 46, 5, -1, 0, 46},
        WeightRow{"OtherScene", 50, 2, -1, 0, 0}, WeightRow{"DarkFace159", 3, 1, 159, 0, 100},
        WeightRow{"BrightFace160", 60, 1, 160, 0, 0}, WeightRow{"AboveRange", 101, 1, -1, 0, 0},
        WeightRow{"Negative", -1, 6, -1, 0, 0}, WeightRow{"ModeOff", 50, 6, -1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinalWeight, colourfulBlocksCutTheWeight)
{
    CIBPhotoFixFacts facts;
    facts.blockCb[7] = 84;  // chroma 84 -> ratio 100 - (8400 - 5000) / 70 = 52
    CIBDrcWeightInput record;
    record.weight = 50;
    record.sceneCode = 6;
    IICC_drc_CalcFinalDRWeight(&record, facts, 0);
    EXPECT_EQ(IICC_drc_CalcCorRatio(84), 52);
    // The division truncates: 3400 / 70 gives 48, the ratio is 52, and 50 * 52 / 100 leaves a
    // weight of 26.
    EXPECT_EQ(record.weight, 50 * 52 / 100);
    // The ratio is held to 0..100. Chroma 49 gives 4900, still under 5000, so nothing is taken
    // off; chroma 121 gives 100 - 7100 / 70 = -1, which is raised to 0.
    EXPECT_EQ(IICC_drc_CalcCorRatio(49), 100);
    EXPECT_EQ(IICC_drc_CalcCorRatio(121), 0);
}

// Bright level 200, dark level 40 and dark reference 40, no blocks.
CIBPhotoFixFacts levelFacts(int scene, bool flash, int faceSize = -1)
{
    CIBPhotoFixFacts facts;
    facts.sceneType = scene;
    facts.flashFired = flash ? 1 : 0;
    facts.imageBright = 200;
    facts.imageDark = 40;
    facts.imageDarkReference = 40;
    // A negative size means no face, so the face fields keep their defaults.
    if (faceSize >= 0) {
        facts.facesPresent = 1;
        facts.largestFaceSize = faceSize;
    }
    return facts;
}

// One case for the level stretch. Only the output levels vary, because levelFacts fixes the input
// levels at 40 and 200 for the whole table.
struct LevelRow {
    const char* name;
    int scene;
    bool flash;
    int faceSize;
    int shadowOut;
    int highlightOut;
};

class LevelCorrection : public ::testing::TestWithParam<LevelRow> {};

TEST_P(LevelCorrection, stretchBySceneFacesAndFlash)
{
    const LevelRow& row = GetParam();
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIB_IniGlmPrvInfo(info.get());
    CIB_IntelligentLevelCorrection(levelFacts(row.scene, row.flash, row.faceSize), info.get());
    EXPECT_EQ(info->shadowIn, 40);
    EXPECT_EQ(info->highlightIn, 200);
    EXPECT_EQ(info->shadowOut, row.shadowOut);
    EXPECT_EQ(info->highlightOut, row.highlightOut);
}

// There are three outcomes: the full stretch to 14..250, the milder 34..225 of scene 0, and
// 40..200, which leaves the levels alone. Flash or a face of size 60 cancels the stretch of scene
// 5, and a face of size 3 brings it to scene 1. Scene 6 stretches even with both flash and a large
// face.
INSTANTIATE_TEST_SUITE_P(Scenes, LevelCorrection,
    ::testing::Values(LevelRow{"Landscape", 5, false, -1, 14, 250}, LevelRow{"LandscapeFlash", 5, true, -1, 40, 200},
        LevelRow{"Portrait", 1, false, -1, 40, 200}, LevelRow{"PortraitTinyFace", 1, false, 3, 14, 250},
        LevelRow{"PortraitHugeFace", 5, false, 60, 40, 200}, LevelRow{"UnderExposedFlashFace", 6, true, 60, 14, 250},
        LevelRow{"Standard", 0, false, -1, 34, 225}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelCorrection, unusableLevelsAreRecoverable)
{
    CIBPhotoFixFacts facts = levelFacts(1, false);
    facts.imageBright = 30;  // highlight below the shadow
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIB_IniGlmPrvInfo(info.get());
    // FAIL returns from the test, so the handler is reached only by an exception from the
    // correction itself. Checking the kind matters, since other errors may share the exception
    // type.
    try {
        CIB_IntelligentLevelCorrection(facts, info.get());
        FAIL() << "expected kind 16";
    } catch (const CIBException& error) {
        EXPECT_EQ(error.getKind(), CIBException::kIncomplete);
    }
}

TEST(LevelCorrection, identityToneThroughLevelsAndShadow)
{
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIB_IniGlmPrvInfo(info.get());
    CIB_IntelligentLevelCorrection(levelFacts(5, false), info.get());
    // The shadow step takes its target from shadowLevel, so the level found by the correction has
    // to be handed over before the tables are built.
    info->lutA.shadowLevel = info->shadowOut;
    ExpandATC(info.get());
    CIB_AtcIlcIntegrate(info.get());
    ShadowControlLutA(&info->lutA, info->shadowIn);
    const tagGLMMake3DInfo& a = info->lutA;
    // The tables chain: the tone output is the index into the shadow table. Values are 8.8 fixed
    // point, so input 40 * 256 lands on 14 * 256 = 3584, the shadowOut of this scene. Input 200
    // ends slightly under 250 * 256 = 64000, and full white, 255 * 256 = 65280, maps to itself.
    EXPECT_EQ(a.shadow[a.tone[40 * 256]], 3584);
    EXPECT_EQ(a.shadow[a.tone[200 * 256]], 63775);
    EXPECT_EQ(a.shadow[65280], 65280);
}

TEST(ShadowControl, whiteReferenceLeavesTheIdentity)
{
    auto info = std::make_unique<tagGLMMake3DInfo>();
    CIB_IniGlmMake3DInfo(info.get());
    // A tone table that is already white at the shadow input would divide by zero.
    for (int i = 0; i < 65536; ++i)
        info->tone[i] = 65280;
    info->shadowLevel = 10;
    ShadowControlLutA(info.get(), 40);
    ShadowControlLutB(info.get());
    // The expected table is the identity capped at 65280, so 65535 comes back as 65280.
    for (int i : {0, 1000, 40000, 65280, 65535})
        EXPECT_EQ(info->shadow[i], std::min(i, 65280)) << i;
}

// One case for the saturation gain; maxBlockCb is the chroma of the single block that the test
// colours.
struct SaturationRow {
    const char* name;
    int scene;
    bool flash;
    int exposure;
    int chroma;
    bool faces;
    int maxBlockCb;
    double gain;
};

class Saturation : public ::testing::TestWithParam<SaturationRow> {};

TEST_P(Saturation, gainByScene)
{
    const SaturationRow& row = GetParam();
    CIBPhotoFixFacts facts;
    facts.sceneType = row.scene;
    facts.flashFired = row.flash;
    facts.exposureSeconds = row.exposure;
    facts.imageChroma = static_cast<std::int16_t>(row.chroma);
    facts.facesPresent = row.faces;
    facts.blockCb[0] = static_cast<std::int16_t>(row.maxBlockCb);
    auto info = std::make_unique<tagGLMMake3DInfo>();
    CIB_IniGlmMake3DInfo(info.get());
    CIB_CalcSaturationAmount(facts, info.get());
    EXPECT_NEAR(info->saturation, row.gain, 1e-12);
}

// Scene 5 with chroma 50 keeps a third of its boost: 0.3 / 3 + 1 = 1.1. In the capped row a block
// chroma of 70 limits the gain to 80 / 70, about 1.14, so the boosted block stops at 80. The other
// rows use 10, which even a gain of 1.3 takes only to 13, far from that limit.
INSTANTIATE_TEST_SUITE_P(Scenes, Saturation,
    ::testing::Values(SaturationRow{"StandardGrey", 0, false, 0, 5, false, 10, 1.1},
        SaturationRow{"StandardMid", 0, false, 0, 15, false, 10, 1.05},
        SaturationRow{"PortraitVivid", 1, false, 0, 40, false, 10, 1.0},
        SaturationRow{"NightScaled", 2, false, 0, 0, false, 10, 1.3},
        SaturationRow{"NightFlash", 2, true, 0, 0, false, 10, 1.1},
        SaturationRow{"LandscapeColourful", 5, false, 0, 50, false, 10, (1.3 - 1) / 3 + 1},
        SaturationRow{"LandscapeFaces", 5, false, 0, 0, true, 10, 1.1},
        SaturationRow{"Capped", 3, false, 0, 0, false, 70, 80.0 / 70},
        SaturationRow{"UnderExposure", 6, false, 0, 0, false, 10, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// One face colour, with chroma centred on 0, and the shift expected for it.
struct FaceRow {
    const char* name;
    double cb, cr;
    double shiftCb, shiftCr;
};

class FaceColour : public ::testing::TestWithParam<FaceRow> {};

TEST_P(FaceColour, shiftTowardTheSkinTarget)
{
    const FaceRow& row = GetParam();
    auto info = std::make_unique<tagGLMMake3DInfo>();
    CIB_IniGlmMake3DInfo(info.get());
    info->faceCount = 1;
    info->faceY[0] = 128;
    info->faceCb[0] = row.cb;
    info->faceCr[0] = row.cr;
    CIBPhotoFixFacts facts;
    facts.facesPresent = 1;
    facts.faceColourStrength = 100;
    CIB_CalcFaceColorOptAmount(facts, info.get());
    EXPECT_NEAR(info->faceShiftCb, row.shiftCb, 0.005);
    EXPECT_NEAR(info->faceShiftCr, row.shiftCr, 0.005);
    // The weights are checked only where a shift is expected. They peak at the face's own
    // luminance, 128, and fall to 0 at black and white, so the shift leaves both ends of the scale
    // neutral.
    if (row.shiftCb != 0 || row.shiftCr != 0) {
        EXPECT_NEAR(info->faceWeights[128], 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(info->faceWeights[0], 0.0);
        EXPECT_DOUBLE_EQ(info->faceWeights[255], 0.0);
    }
}

// The shifted rows fit a target of (-17, 22) and a longest shift of 20. From (-5, 25) the whole
// way is (-12, -3). From grey the way is about 27.8 long, so it is scaled by 20 / 27.8 to (-12.23,
// 15.83). A colour already close to the target, or as far off as (20, 30), is left alone.
INSTANTIATE_TEST_SUITE_P(Faces, FaceColour,
    ::testing::Values(FaceRow{"InsideSkin", -15, 20, 0, 0}, FaceRow{"Grey", 0, 0, -12.23, 15.83},
        FaceRow{"TooColourful", 20, 30, 0, 0}, FaceRow{"BelowTarget", -5, 25, -12, -3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaceColour, noStrengthOrNoFaceClears)
{
    auto info = std::make_unique<tagGLMMake3DInfo>();
    CIB_IniGlmMake3DInfo(info.get());
    info->faceCount = 1;  // a grey block standing in for a face
    CIBPhotoFixFacts facts;
    facts.faceColourStrength = 100;
    // A leftover shift is planted before each call, so the zero afterwards shows that the function
    // clears it and does not merely return early.
    info->faceShiftCb = 3;
    CIB_CalcFaceColorOptAmount(facts, info.get());
    EXPECT_EQ(info->faceShiftCb, 0);
    facts.facesPresent = 1;
    facts.faceColourStrength = 0;
    info->faceShiftCb = 3;
    CIB_CalcFaceColorOptAmount(facts, info.get());
    EXPECT_EQ(info->faceShiftCb, 0);
}

struct HueRow {
    int a, b, hue;
};

TEST(Hue, quadrantsAndSteepRatios)
{
    // The axes, the diagonals and the origin, which is defined as hue 0, come first. The last two
    // rows are near an axis: (64, 1) is really about 0.9 degrees and comes out as 0.
    const HueRow rows[] = {{0, 0, 0}, {10, 0, 0}, {-10, 0, 180}, {0, 5, 90}, {0, -5, 270}, {10, 10, 45},
        {-10, 10, 135}, {-10, -10, 225}, {10, -10, 315}, {1, 200, 90}, {64, 1, 0}};
    for (const HueRow& row : rows)
        EXPECT_EQ(GetHue(row.a, row.b), row.hue) << row.a << ", " << row.b;
    // Against the arctangent over the whole circle, within the table's steps.
    for (int angle = 0; angle < 360; angle += 7) {
        const double t = angle * M_PI / 180;
        // A radius of 400 keeps the error from rounding to integers near 0.1 degree, so the
        // tolerance is left for the table.
        const int a = static_cast<int>(std::lround(400 * std::cos(t)));
        const int b = static_cast<int>(std::lround(400 * std::sin(t)));
        const int diff = std::abs(GetHue(a, b) - angle);
        // The difference is taken the short way round the circle: 359 against 0 counts as 1.
        EXPECT_LE(std::min(diff, 360 - diff), 2) << angle;
    }
}

TEST(GamutTables, tellingRowsWithinOneLevel)
{
    struct Row {
        int hue;
        double ys, ss, ya, sa;
    };
    const Row rows[] = {{0, 41.2, 120.9, 42.5, 122.5}, {60, 100.4, 127.6, 116.6, 147.1},
        {90, 85.9, 120.9, 99.7, 139.5}, {180, 213.8, 120.9, 204.0, 148.1}, {240, 154.5, 127.6, 107.2, 186.9},
        {270, 169.1, 120.9, 111.8, 200.4}, {359, 39.9, 121.6, 41.2, 123.2}};
    for (const Row& row : rows) {
        EXPECT_NEAR(GmtEdgeLineY_sRGB[row.hue], row.ys, 1.0) << row.hue;
        EXPECT_NEAR(GmtEdgeLineS_sRGB[row.hue], row.ss, 1.0) << row.hue;
        EXPECT_NEAR(GmtEdgeLineY_aRGB[row.hue], row.ya, 1.0) << row.hue;
        EXPECT_NEAR(GmtEdgeLineS_aRGB[row.hue], row.sa, 1.0) << row.hue;
    }
    // Entry 360 repeats entry 0, so a hue of 360 reads the same edge as 0; entry 361 is zero. The
    // maxima below therefore search only the first 360 entries.
    EXPECT_EQ(GmtEdgeLineY_sRGB[360], GmtEdgeLineY_sRGB[0]);
    EXPECT_EQ(GmtEdgeLineS_aRGB[361], 0.0);
    EXPECT_NEAR(*std::max_element(GmtEdgeLineY_sRGB, GmtEdgeLineY_sRGB + 360), 225.8, 1.0);
    EXPECT_NEAR(*std::max_element(GmtEdgeLineS_aRGB, GmtEdgeLineS_aRGB + 360), 222.5, 1.0);
}

TEST(FixedTables, givenValues)
{
    const int first[] = {37, 7718, 21237, 2436, 8854, 11796, 8364, 32284};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(IICN_Rand[i], first[i]);
    EXPECT_TRUE(std::all_of(IICN_Rand, IICN_Rand + 20000, [](int v) { return v >= 0 && v <= 32767; }));
    // Index 64 stands for a ratio of 1, hence 45 degrees.
    EXPECT_EQ(iAtan[64], 45);
    EXPECT_EQ(iAtan[133], 83);  // atan(8.5)
    EXPECT_EQ(usIICC_Power_Table[0], 0.0);
    EXPECT_DOUBLE_EQ(usIICC_Power_Table[255], std::pow(255.0, 0.01));
}

// Identity tone table, 8.8.
std::vector<int> identityTone()
{
    std::vector<int> tone(65536);
    for (int i = 0; i < 65536; ++i)
        tone[i] = std::min(i, 65280);
    // Capping at 65280 keeps the output at or below level 255 even for the inputs above it.
    return tone;
}

TEST(ToneSaturation, neutralBrightensWithoutChroma)
{
    std::vector<int> tone(65536);
    // Lifts each level by 20, up to white. Grey has to stay exactly grey, so the chroma is
    // compared with plain equality.
    for (int i = 0; i < 65536; ++i)
        tone[i] = std::min(i + 20 * 256, 65280);
    double y = 100, cb = 0, cr = 0;
    ToneSaturationControl(GmtEdgeLineS_sRGB, GmtEdgeLineY_sRGB, tone.data(), y, cb, cr);
    EXPECT_GT(y, 100);
    EXPECT_EQ(cb, 0);
    EXPECT_EQ(cr, 0);
}

TEST(ToneSaturation, darkeningKeepsChroma)
{
    std::vector<int> tone = identityTone();
    // Halves each level: 100 * 256 = 25600 becomes 12800, which is exactly 50. Chroma passes
    // through unchanged when the tone darkens.
    for (int i = 0; i < 65536; ++i)
        tone[i] = i / 2;
    double y = 100, cb = 12.5, cr = -7.25;
    ToneSaturationControl(GmtEdgeLineS_sRGB, GmtEdgeLineY_sRGB, tone.data(), y, cb, cr);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(cb, 12.5);
    EXPECT_EQ(cr, -7.25);
}

TEST(ToneSaturation, colourPastTheCuspStaysInsideTheTable)
{
    std::vector<int> tone(65536);
    for (int i = 0; i < 65536; ++i)
        tone[i] = std::min(2 * i, 65280);
    // Chroma far past the cusp drives the boundaries outside 0..255.
    for (double chroma : {150.0, 300.0, 1000.0}) {
        double y = 30, cb = chroma, cr = chroma / 3;
        ToneSaturationControl(GmtEdgeLineS_sRGB, GmtEdgeLineY_sRGB, tone.data(), y, cb, cr);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 255);
    }
    // NaN fails every ordered comparison and has no valid integer value, so it must be refused
    // before it can serve as a table index.
    double y = std::nan(""), cb = 0, cr = 0;
    EXPECT_THROW(ToneSaturationControl(GmtEdgeLineS_sRGB, GmtEdgeLineY_sRGB, tone.data(), y, cb, cr), CIBException);
}

} // namespace
