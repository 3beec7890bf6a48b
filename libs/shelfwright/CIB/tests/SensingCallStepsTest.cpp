// The steps that hand their work to the photo correction's routines: the
// automatic red-eye correction, the tone sensing's face tone step and
// dynamic-range weight, the parameter making, the mask and noise steps.

#include "CIBImageRAW8_8.h"
#include "CIBRedEyeCorrectAuto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Rebuilds the list from empty, so one call never adds to another's rectangles. Inserting at
// GetCount() appends, which keeps the order in which the test wrote them.
void putEyeRects(CIBRectList& list, const std::vector<CIBRect>& rects)
{
    list.RemoveAll();
    for (const CIBRect& r : rects)
        list.InsertAt(list.GetCount(), r);
}

// Colours come in as 0..255 and are stored as 8.8, so 220 becomes 220 * 256 = 56320 and even 255
// fits 16 bits as 65280. The right and bottom edges are exclusive. Nothing is clipped, so the
// caller must keep the rectangle inside the image.
void paintRgb(CIBImageRAW8_8& image, int left, int top, int right, int bottom, int r, int g, int b)
{
    for (int y = top; y < bottom; ++y) {
        std::uint16_t* row = image.PictureRow(y);
        for (int x = left; x < right; ++x) {
            row[3 * x] = std::uint16_t(r * 256);
            row[3 * x + 1] = std::uint16_t(g * 256);
            row[3 * x + 2] = std::uint16_t(b * 256);
        }
    }
}

// How much red stands above green at a pixel, in 8.8.
int redExcess(CIBImageRAW8_8& image, int x, int y)
{
    // Three interleaved values a pixel, red first, so pixel x starts at element 3 * x.
    const std::uint16_t* p = image.PictureRow(y) + 3 * x;
    // Both values are widened to int, so the result may go negative. A painted pupil gives (220 -
    // 30) * 256 = 48640, the surrounding colour (200 - 150) * 256 = 12800.
    return int(p[0]) - int(p[1]);
}

// --- automatic correction ---------------------------------------------------

class RedEyeAutoCorrectTest : public ::testing::Test {
protected:
    // The background is painted first because each later call overwrites what lies under it. The
    // parameters get their defaults here; the correction under test then sets the strengths in
    // them.
    void SetUp() override
    {
        source.Create(40, 30);
        target.Create(40, 30);
        paintRgb(source, 0, 0, 40, 30, 200, 150, 130);
        // Red pupils inside the two valid rectangles and under an invalid one.
        paintRgb(source, 6, 6, 9, 9, 220, 30, 40);
        paintRgb(source, 33, 23, 37, 27, 220, 30, 40);
        // This patch lies under the rectangle that starts at -1. If that rectangle were clipped to
        // the picture instead of skipped, the red here would change.
        paintRgb(source, 0, 0, 3, 3, 220, 30, 40);
        param.IBSubRedEyeGetDefaultParams();
    }
    CIBImageRAW8_8 source, target;
    CIBRedEyeParam param;
    CIBRectList eyes;
};

TEST_F(RedEyeAutoCorrectTest, LevelsSetTheStrengthAndInvalidRectanglesAreSkipped)
{
    // The first and last rectangles are valid. The second has no width (7 to 7), the third starts
    // left of the picture and the fourth ends at 41 in a picture 40 wide. The last one ends
    // exactly at 40 and 30, which is allowed since the edges are exclusive. The count passed below
    // is 5, the invalid ones included.
    putEyeRects(eyes,
        { CIBRect { 5, 5, 10, 10 }, CIBRect { 7, 5, 7, 10 }, CIBRect { -1, 0, 4, 4 }, CIBRect { 30, 20, 41, 25 },
            CIBRect { 30, 20, 40, 30 } });
    struct Level {
        int level;
        double weak, strong;
    } levels[] = { { 1, 0.3, 0.5 }, { 2, 0.5, 0.8 }, { 3, 1.0, 1.0 } };
    // The pupil's starting excess, 48640. It bounds the first level and is also what the patch
    // under the skipped rectangle must still show after every run.
    const int before = redExcess(source, 7, 7);
    int previous = before;
    for (const Level& l : levels) {
        // A fresh copy each time, so that a level is measured on the untouched picture and not on
        // top of the level before it.
        source.CopyTo(&target);
        CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 5, &param, l.level);
        EXPECT_DOUBLE_EQ(param.correctStrength[0], l.weak);
        EXPECT_DOUBLE_EQ(param.correctStrength[1], l.strong);
        // Both valid eyes lose red, more at each level; the invalid one keeps it.
        const int centre = redExcess(target, 7, 7);
        // Strictly less than the previous level's result: 1 must beat no correction, 2 must beat
        // 1, and 3 must beat 2.
        EXPECT_LT(centre, previous) << "level " << l.level;
        EXPECT_LT(redExcess(target, 35, 25), before) << "level " << l.level;
        EXPECT_EQ(redExcess(target, 1, 1), before) << "level " << l.level;
        previous = centre;
    }
}

// Levels 0 and 4 sit just outside the accepted 1..3 and must fail as argument errors. A count of
// 5001 must throw as well, while 0 is accepted and means nothing to do.
TEST_F(RedEyeAutoCorrectTest, BadLevelOrCountIsKind3BeforeAnything)
{
    putEyeRects(eyes, { CIBRect { 5, 5, 10, 10 } });
    source.CopyTo(&target);
    for (int level : { 0, 4 }) {
        try {
            CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, level);
            // Reached only when the call returns normally, so a missing exception fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << "level " << level;
        } catch (const CIBException& e) {
            EXPECT_EQ(e.getKind(), CIBException::kArgument);
        }
    }
    EXPECT_THROW(CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 5001, &param, 2), CIBException);
    // The list still holds one rectangle here, so it is the count and not the list's length that
    // decides how many eyes are corrected. The target was copied from the source above and must
    // still match it.
    CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 0, &param, 2);
    EXPECT_EQ(redExcess(target, 7, 7), redExcess(source, 7, 7));
}

TEST_F(RedEyeAutoCorrectTest, RecoverableFailureCopiesTheSourceOthersPassOn)
{
    // A black eye has nothing to correct: the correction gives up recoverably.
    paintRgb(source, 0, 0, 40, 30, 0, 0, 0);
    // A marker in the first pixel, outside the eye. The target starts out white, so finding the
    // marker there afterwards shows that the source was copied over it.
    static_cast<std::uint16_t*>(source.GetImagePtr())[0] = 0x1234;
    paintRgb(target, 0, 0, 40, 30, 255, 255, 255);
    putEyeRects(eyes, { CIBRect { 5, 5, 10, 10 } });
    CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, 2);
    EXPECT_EQ(static_cast<std::uint16_t*>(target.GetImagePtr())[0], 0x1234);
    // Element 60 is the red value of pixel 20, well away from the eye. It was 65280 before the
    // call, so 0 shows that the copy covered the whole picture and not just the eye.
    EXPECT_EQ(target.PictureRow(20)[60], 0);

    // The eye from 5 to 10 would fit in 20 x 20 as well, and the pupil is painted red again so
    // there is something to correct. What remains wrong is the target's size against the 40 x 30
    // source, and that error must reach the caller.
    CIBImageRAW8_8 small;
    small.Create(20, 20);
    paintRgb(source, 6, 6, 9, 9, 220, 30, 40);
    EXPECT_THROW(CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &small, &eyes, 1, &param, 2), CIBException);
}

} // namespace

// --- tone sensing, mask and noise steps ------------------------------------

#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBToneSensing.h"

#include <algorithm>

namespace {

// Holds a small picture in both colour forms and a parameter block in which automatic exposure, a
// plain scene and a weight of 55 let the steps run. Each test then changes the one or two fields
// it is about.
class ToneSensingSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        rgb.Create(36, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 36; ++x) {
                std::uint8_t* p = rgb.PictureRow(y) + 3 * x;
                // The ramps stay within a byte: red ends at 60 + 4 * 35 = 200 and green at 50 + 3
                // * 23 = 119.
                p[0] = std::uint8_t(60 + 4 * x);
                p[1] = std::uint8_t(50 + 3 * y);
                p[2] = 70;
            }
        // Converted only after the painting, so both images show the same picture.
        rgb.CopyTo(&ycc);
        prv.colorSpace = CIBImageBase::kSpaceSRGB;
        prv.analysisInfo.whole.highlightLevel = 200;
        // Deliberately not 10000, the value a failed run leaves behind. A test can then tell an
        // untouched value, a computed one and the failure value apart.
        prv.lseSensingValue = 5000;
        prv.exifSwitch = 1;
        prv.exif.version = 230;
        prv.sceneSensingResult.finalScene = 1;
        prv.sceneSensingResult.weight = 55;
    }
    CIBImagesRAW8_0 rgb;
    CIBImageYCC24 ycc;
    CIBParamPrv prv;
};

TEST_F(ToneSensingSteps, AutomaticExposureTakesTheFinalWeight)
{
    // The classification's weight through the final-weight rules: by scene
    // code, and cut by strongly coloured blocks.
    struct Case {
        const char* name;
        int scene, weight, blockChroma, expected;
    } cases[] = {
        { "otherKeeps", 1, 55, 0, 55 },
        { "landscapeNeedsMoreThan45", 5, 40, 0, 0 },
        { "landscapeAbove45", 5, 60, 0, 60 },
        { "nightNeedsMoreThan8", 4, 8, 0, 0 },
        { "monochromeNever", 10, 70, 0, 0 },
        { "colourfulBlocksCut", 1, 55, 100, 0 },
    };
    // The same block serves all the cases, so scene, weight and both chroma means are written
    // every round, the zeros too. Otherwise one case's values would leak into the next.
    for (const Case& c : cases) {
        prv.sceneSensingResult.finalScene = c.scene;
        prv.sceneSensingResult.weight = c.weight;
        prv.analysisInfo.blocks[4].channels[4].meanValue = std::int16_t(c.blockChroma);
        prv.analysisInfo.blocks[4].channels[5].meanValue = std::int16_t(c.blockChroma);
        IB_SensingMain_Sensing(&rgb, &ycc, &prv);
        EXPECT_EQ(prv.dynamicRangeWeight, c.expected) << c.name;
        // The final weight is also written back into the scene result, so 40 for scene 5 ends as 0
        // in both places.
        EXPECT_EQ(prv.sceneSensingResult.weight, c.expected) << c.name;
    }
    // The scene result keeps a pointer into the same block, so it is valid only as long as that
    // block lives and stays where it is.
    EXPECT_EQ(prv.sceneSensingResult.analysis, &prv.analysisInfo);
    EXPECT_NE(prv.lseSensingValue, 10000);
}

// Manual exposure is read from the EXIF data into the block's own field. Only the block's weight
// drops to 0; the classification's 55 stays as it was.
TEST_F(ToneSensingSteps, ManualExposureTurnsTheWeightOff)
{
    prv.exif.exposureMode = 1;
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.exposureMode, 1);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(prv.sceneSensingResult.weight, 55);
}

TEST_F(ToneSensingSteps, ManualWhiteBalanceSkipsTheFaceToneStep)
{
    prv.exif.whiteBalance = 1;
    // A marker the face tone step would overwrite. Together with the unchanged 5000 below it shows
    // that the step did not run, while the weight of 55 is still taken over.
    prv.lseBlockHighlights[0][0] = -1;
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.lseBlockHighlights[0][0], -1);
    EXPECT_EQ(prv.lseSensingValue, 5000);
    EXPECT_EQ(prv.dynamicRangeWeight, 55);
}

// A highlight of 0 gives no base for a tone curve. The caller sees no exception, only a weight of
// 0 and the sensing value 10000.
TEST_F(ToneSensingSteps, BlackPictureEndsRecoverably)
{
    prv.analysisInfo.whole.highlightLevel = 0;
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(prv.lseSensingValue, 10000);
}

TEST_F(ToneSensingSteps, FaceToneStepMapsFacesAndBlockHighlights)
{
    prv.analysisInfo.whole.highlightLevel = 250;
    // The faces are counted in the scene result only. The analysis keeps its own face count, which
    // stays 0 here, and that one chooses the tone curve's reference.
    prv.sceneSensingResult.faceCount = 2;
    prv.sceneSensingResult.faces[0] = { 120, -10, 12 };
    prv.sceneSensingResult.faces[1] = { 0, 5, 5 };
    prv.analysisInfo.blocks[7].highlightLevel = 240;
    prv.analysisInfo.blocks[7].highlightCb = 4;
    CIBImageYCC24 target;
    CIB_LSEToneCorrection(&ycc, &target, &prv);
    EXPECT_EQ(target.GetWidth(), 36);
    ASSERT_EQ(prv.lseFaceInfo.GetSize(), 2);
    // No face in the analysis: reference 130, highlight 250: the identity.
    EXPECT_EQ(prv.lseFaceInfo.GetData()[0].y, 120);
    // Half added, then truncated toward zero: -10 becomes -9.
    EXPECT_EQ(prv.lseFaceInfo.GetData()[0].cb, -9);
    // The same rounding on a positive value: 12 + 0.5 is cut back to 12, so only negative chroma
    // moves under an identity curve.
    EXPECT_EQ(prv.lseFaceInfo.GetData()[0].cr, 12);
    EXPECT_EQ(prv.lseFaceInfo.GetData()[1].cb, 0); // Y 0: neutral chroma
    EXPECT_EQ(prv.lseBlockHighlights[7][0], 240);
    EXPECT_EQ(prv.lseBlockHighlights[7][1], 4);
    EXPECT_EQ(target.PictureRow(3)[3 * 5], ycc.PictureRow(3)[3 * 5]);
    // Changed last, because from here on the step refuses the block: a grey colour space has no
    // tone correction and throws.
    prv.colorSpace = CIBImageBase::kSpaceGrey;
    EXPECT_THROW(CIB_LSEToneCorrection(&ycc, &target, &prv), CIBException);
}

TEST(MaskAndNoiseSteps, MaskIsTheSmoothedGreyAndFailureClearsTheWeight)
{
    CIBParamPrv prv;
    CIBImageY8 grey, mask;
    // An odd width, so that padded rows would show.
    grey.Create(37, 48);
    // Smoothing a constant picture must return the same constant, so any value other than 117
    // would come from outside the 37 valid pixels of a row.
    for (int y = 0; y < 48; ++y)
        std::fill_n(grey.PictureRow(y), 37, std::uint8_t(117));
    prv.dynamicRangeWeight = 40;
    IB_SensingMain_MakeMask(&grey, &mask, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 40);
    ASSERT_EQ(mask.GetWidth(), 37);
    ASSERT_EQ(mask.GetHeight(), 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(mask.PictureRow(y)[x], 117) << x << ", " << y;

    CIBImageY8 empty;
    // The mask still holds the first result, so the null pointer below shows that a failure
    // releases it. An empty image is a recoverable failure that clears the weight; a null image
    // pointer throws instead.
    IB_SensingMain_MakeMask(&empty, &mask, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(mask.GetImagePtr(), nullptr);
    EXPECT_THROW(IB_SensingMain_MakeMask(nullptr, &mask, &prv), CIBException);
}

// The limit is checked from both sides: 31 is too short whether it is the width or the height, and
// 32 is enough. Too small a picture raises no error, it simply leaves the output without pixels.
TEST(MaskAndNoiseSteps, ShortSideBelow32LeavesNoFlatImage)
{
    CIBParamPrv prv;
    struct Case {
        int width, height;
        bool flat;
    } cases[] = { { 31, 80, false }, { 80, 31, false }, { 32, 80, true } };
    for (const Case& c : cases) {
        CIBImageY8 grey, flat;
        grey.Create(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            std::fill_n(grey.PictureRow(y), c.width, std::uint8_t(90));
        IB_SensingMain_NR(&grey, &flat, &prv);
        EXPECT_EQ(flat.GetImagePtr() != nullptr, c.flat) << c.width << " x " << c.height;
        if (c.flat) {
            EXPECT_EQ(flat.GetWidth(), c.width);
            EXPECT_EQ(flat.GetHeight(), c.height);
        }
    }
}

} // namespace

// --- parameter making ------------------------------------------------------

namespace {

// A dim, slightly cast picture as the scene analysis would describe it: one
// face, levels 12..205, every block of the "other" class.
void describeDimPicture(CIBParamPrv& prv, int faceY)
{
    // Every field set here is overwritten on each call, so a test may call this again with another
    // face brightness after SetUp has done so.
    _ANALYSIS_INFO& a = prv.analysisInfo;
    _SCENE_SENSING_RESULT& r = prv.sceneSensingResult;
    a.whole.channels[3].maxValue = 205;
    a.whole.channels[3].minValue = 12;
    a.whole.shadowLevel = 16;
    a.whole.highlightLevel = 200;
    a.whole.channels[6].meanValue = 20;
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        // Blocks get steadily brighter. At b = 35 the maximum is 190 and the highlight 180, still
        // below the whole picture's 205 and 200.
        a.blocks[b].channels[3].maxValue = std::int16_t(120 + 2 * b);
        a.blocks[b].highlightLevel = 110 + 2 * b;
        a.blocks[b].channels[4].meanValue = -6;
        a.blocks[b].channels[5].meanValue = 10;
        r.blockScenes[b] = 1;
    }
    // The histogram leans to the dark side: levels 12..109 hold 100 each and 110..205 hold 40
    // each, 9800 against 3840.
    for (int level = 12; level <= 205; ++level)
        a.levels[level][0] = 40 + (level < 110 ? 60 : 0);
    a.faceCount = 1;
    a.faces[0].meanY = faceY;
    // The brightest face level lies 30 above the mean, so 60 gives 90. The cap matters only for
    // means above 225.
    a.faces[0].maxY = std::min(faceY + 30, 255);
    a.faces[0].meanCb = -12;
    a.faces[0].meanCr = 18;
    a.faceSizePercent = 20;
    r.faceCount = 1;
    r.chosenMaxY = 150;
    r.chosenMaxCb = -4;
    r.chosenMaxCr = 6;
}

class MakeParamSteps : public ::testing::Test {
protected:
    // One test calls this again between its cases, so it has to restore everything a case may have
    // spoiled, the analysis and both tables included.
    void SetUp() override
    {
        rgb.Create(32, 32);
        rgb.CopyTo(&ycc);
        prv.colorSpace = CIBImageBase::kSpaceSRGB;
        prv.sceneSensingResult.sceneAnalysisValid = 1;
        prv.sceneSensingResult.finalScene = 5;
        prv.sceneType = 5;
        prv.lseSensingValue = 10000;
        prv.dynamicRangeWeight = 40;
        describeDimPicture(prv, 60);
        // The table is allocated before it is filled. This copy is never handed to the code under
        // test and serves only as the reference for isStraight.
        straight.SetUpLUT();
        straight.SetStraightTable();
        prv.lutA.SetUpLUT();
        prv.lutB.SetUpLUT();
        // sRGB tables, as the stage sets them.
        prv.lutA.SetColorMode(0);
        prv.lutB.SetColorMode(0);
        // Something other than the straight tables, to see them reset.
        for (CIB3DRGB* table : { &prv.lutA, &prv.lutB }) {
            table->SetStraightTable();
            // One changed entry is enough to make isStraight fail, so a later match proves that
            // the step rewrote the table.
            table->GetTable()[3] = 1234;
        }
    }
    bool isStraight(const CIB3DRGB& table)
    {
        // Compares every entry and reads kValueCount of them from the given table, so that table
        // must have been allocated.
        return std::equal(straight.GetTable(), straight.GetTable() + CIB3DRGB::kValueCount, table.GetTable());
    }
    void expectSwitches(std::initializer_list<int> expected)
    {
        // Checks the switches from index 0 in the order listed. Switches beyond the end of the
        // list are not looked at.
        int k = 0;
        for (int value : expected) {
            EXPECT_EQ(prv.photoFixSwitches[k], value) << "switch " << k;
            ++k;
        }
    }
    CIBImagesRAW8_0 rgb;
    CIBImageYCC24 ycc;
    CIBParamPrv prv;
    CIB3DRGB straight;
};

// A face mean of 60 is dark enough for the dynamic-range lift, so the weight of 40 survives, the
// ratio is positive and LUT B carries a real curve beside LUT A.
TEST_F(MakeParamSteps, DarkFaceKeepsTheLiftAndBuildsBothTables)
{
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 40);
    EXPECT_TRUE(prv.lutA.IsFilled());
    EXPECT_FALSE(isStraight(prv.lutA));
    EXPECT_TRUE(prv.lutB.IsFilled());
    EXPECT_FALSE(isStraight(prv.lutB));
    EXPECT_GT(prv.dynamicRangeRatio, 0);
    expectSwitches({ 1, 1, 1, 1, 1 });
}

TEST_F(MakeParamSteps, BrightFaceDropsTheLiftButKeepsTheFix)
{
    describeDimPicture(prv, 200);
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(prv.dynamicRangeRatio, 0);
    // LUT B serves the lift, so it is left unfilled once the lift is dropped. LUT A still holds
    // the correction and must not be straight.
    EXPECT_FALSE(prv.lutB.IsFilled());
    EXPECT_TRUE(prv.lutA.IsFilled());
    EXPECT_FALSE(isStraight(prv.lutA));
}

TEST_F(MakeParamSteps, BlackReferenceGivesRatio0)
{
    // A black face: no lift can be measured from it, and nothing divides by it.
    describeDimPicture(prv, 0);
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeRatio, 0);
    EXPECT_TRUE(prv.lutA.IsFilled());
}

// Scene 10 is monochrome. Both tables lose their 1234 marker and become the identity, and every
// switch goes off, so no colour can be brought into the picture.
TEST_F(MakeParamSteps, MonochromeGetsStraightTablesAndNothingElse)
{
    prv.sceneSensingResult.finalScene = 10;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_TRUE(isStraight(prv.lutA));
    EXPECT_TRUE(isStraight(prv.lutB));
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    expectSwitches({ 0, 0, 0, 0, 0 });
}

TEST_F(MakeParamSteps, RecoverableFailuresInstallStraightTables)
{
    struct Case {
        const char* name;
        std::function<void(CIBParamPrv&)> spoil;
    } cases[] = {
        { "noSceneAnalysis", [](CIBParamPrv& p) { p.sceneSensingResult.sceneAnalysisValid = 0; } },
        // Nothing measured: no usable levels.
        { "emptyAnalysis", [](CIBParamPrv& p) { p.analysisInfo = _ANALYSIS_INFO {}; } },
    };
    for (const Case& c : cases) {
        // Runs the fixture's setup again so that each case starts from a good block, with the
        // tables marked again and a weight of 40 to be cleared.
        SetUp();
        c.spoil(prv);
        IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
        EXPECT_TRUE(isStraight(prv.lutA)) << c.name;
        EXPECT_EQ(prv.dynamicRangeWeight, 0) << c.name;
        EXPECT_EQ(prv.dynamicRangeRatio, 0) << c.name;
    }
    // A fresh block: tables never allocated, nothing measured. LUT B is
    // either unused or the identity.
    CIBParamPrv fresh;
    fresh.colorSpace = CIBImageBase::kSpaceSRGB;
    IB_SensingMain_MakeParam(&rgb, &ycc, &fresh);
    EXPECT_TRUE(isStraight(fresh.lutA));
    // IsFilled is asked first, so the comparison never reads a table that was not allocated.
    EXPECT_TRUE(!fresh.lutB.IsFilled() || isStraight(fresh.lutB));
    EXPECT_EQ(fresh.dynamicRangeWeight, 0);
}

// Only switch 0, the tone part, goes off. The lift goes with it: the weight falls from 40 to 0 and
// LUT B stays unfilled.
TEST_F(MakeParamSteps, ManualExposureTurnsTheTonePartOff)
{
    prv.exposureMode = 1;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    expectSwitches({ 0, 1, 1, 1, 1 });
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_FALSE(prv.lutB.IsFilled());
}

// Switches 2 and 3 go off and the other three stay on, so LUT A is still built.
TEST_F(MakeParamSteps, ManualWhiteBalanceTurnsTheFaceColourPartsOff)
{
    prv.whiteBalance = 1;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    expectSwitches({ 1, 1, 0, 0, 1 });
    EXPECT_TRUE(prv.lutA.IsFilled());
}

} // namespace

// --- the stages of a full run ----------------------------------------------

#include "CIB.h"
#include "CIBCorrectionStages.h"
#include "CIBParam.h"
#include "CIBParamPrvImage.h"

namespace {

// Runs the stages on an engine with a real 320 x 240 picture loaded. The job entries and the
// parameter block decide what a stage does, so each test fills those in before calling it.
class SensingStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pixels are a member because the source image is given a pointer to them. Rows are
        // packed at 320 * 3 = 960 bytes, and i / 3 is the same for a pixel's three values, which
        // makes a grey ramp from 40 to 199.
        pixels.resize(std::size_t(320) * 240 * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(40 + i / 3 % 160);
        source.SetImageData(320, 240, 320 * 3, pixels.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
        // The parameter block is reached through param.handle, so this has to succeed before
        // block() is used.
        ASSERT_TRUE(engine.SetImage(param, source));
        block().colorSpace = CIBImageBase::kSpaceSRGB;
    }
    CIBParamPrv& block() { return *param.handle; }
    // Appends a job to the block. The words go into the job's data from index 0 and must not
    // outnumber its entries; those not given keep what the job info starts with.
    void enter(int kind, int level, std::initializer_list<int> words = {})
    {
        CIBParamJobInfo info;
        info.kind = kind;
        info.level = level;
        int i = 0;
        for (int word : words)
            info.data[i++] = word;
        block().JobNewEntry(info);
    }
    std::vector<std::uint8_t> pixels;
    CIBImageBase source;
    CIBParam param;
    CIB engine;
};

TEST_F(SensingStages, MakeParamStageRunsParameterNoiseAndMaskSteps)
{
    enter(1, 0, { 0, 0, 0, -1 });
    enter(18, 1);
    block().sceneSensingResult.sceneAnalysisValid = 1;
    block().sceneSensingResult.finalScene = 5;
    block().lseSensingValue = 10000;
    block().dynamicRangeWeight = 40;
    describeDimPicture(block(), 60);
    CIB_MakeParamMain(engine.workingImage(), engine.imageSet(), &param, 0x601);
    EXPECT_TRUE(block().lutA.IsFilled());
    EXPECT_EQ(block().dynamicRangeWeight, 40);
    const CIBImageY8& grey = engine.imageSet()->greyImage;
    // The working images must have taken the size of the engine's grey image, which shows that the
    // steps after the parameter making ran too.
    EXPECT_EQ(block().greyWork[3].GetWidth(), grey.GetWidth());
    EXPECT_EQ(block().greyWork[2].GetHeight(), grey.GetHeight());
}

TEST_F(SensingStages, CorrectStageCorrectsTheRedEyeJobsEyesAtItsLevel)
{
    enter(2, 3);
    CIBImageRAW8_8& work = *engine.workingImage();
    CIBRect eye;
    // Eye positions are kept in the coordinates of the full picture, but the pupil has to be
    // painted in the working image, so the rectangle is converted for the painting only. The list
    // below gets the unconverted one.
    block().transducer.transToTempImageSize(CIBRect { 100, 80, 110, 90 }, eye);
    paintRgb(work, eye.left, eye.top, eye.right, eye.bottom, 220, 30, 40);
    const int cx = (eye.left + eye.right) / 2, cy = (eye.top + eye.bottom) / 2;
    const int before = redExcess(work, cx, cy);
    block().redEyes.InsertAt(0, CIBRect { 100, 80, 110, 90 });
    block().redEyeCount = 1;
    // The detection leaves its parameters for the correction.
    block().redEyeParam.IBSubRedEyeGetDefaultParams();
    CIBImageRAW8_8 scratch(CIBImageBase::kSpaceSRGB);
    CIB_CorrectionMainCorrect(&work, &param, 0x8, &scratch);
    // Strength 1.0 belongs to level 3, so the level was taken from the red-eye job entered above.
    EXPECT_DOUBLE_EQ(block().redEyeParam.correctStrength[0], 1.0);
    EXPECT_LT(redExcess(work, cx, cy), before);
}

} // namespace
