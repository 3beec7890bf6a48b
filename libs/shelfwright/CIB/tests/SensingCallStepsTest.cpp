// The steps that call the photo correction's routines, against recording
// stand-ins of them: the automatic red-eye correction, the tone sensing's
// face tone step, the mask and noise steps.

#include "CIBImageRAW8_8.h"
#include "CIBRedEyeCorrectAuto.h"
#include "StandInsSensing.h"

#include <gtest/gtest.h>

namespace {

void putRects(CIBRectList& list, const std::vector<CIBRect>& rects)
{
    list.RemoveAll();
    for (const CIBRect& r : rects)
        list.InsertAt(list.GetCount(), r);
}

bool equalRects(const CIBRect& a, const CIBRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// --- automatic correction ---------------------------------------------------

class RedEyeAutoCorrectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SensingStandIns::reset();
        source.Create(40, 30);
        target.Create(40, 30);
        param.IBSubRedEyeGetDefaultParams();
    }
    CIBImageRAW8_8 source, target;
    CIBRedEyeParam param;
    CIBRectList eyes;
};

TEST_F(RedEyeAutoCorrectTest, LevelsSetTheStrengthAndInvalidRectanglesAreSkipped)
{
    putRects(eyes,
        { CIBRect { 5, 5, 10, 10 }, CIBRect { 7, 5, 7, 10 }, CIBRect { -1, 0, 4, 4 }, CIBRect { 30, 20, 41, 25 },
            CIBRect { 30, 20, 40, 30 } });
    struct Level {
        int level;
        double weak, strong;
    } levels[] = { { 1, 0.3, 0.5 }, { 2, 0.5, 0.8 }, { 3, 1.0, 1.0 } };
    for (const Level& l : levels) {
        SensingStandIns::reset();
        CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 5, &param, l.level);
        EXPECT_DOUBLE_EQ(param.correctStrength[0], l.weak);
        EXPECT_DOUBLE_EQ(param.correctStrength[1], l.strong);
        ASSERT_EQ(SensingStandIns::correctedEyes().size(), 2u) << "level " << l.level;
        EXPECT_TRUE(equalRects(SensingStandIns::correctedEyes()[0], CIBRect { 5, 5, 10, 10 }));
        EXPECT_TRUE(equalRects(SensingStandIns::correctedEyes()[1], CIBRect { 30, 20, 40, 30 }));
    }
}

TEST_F(RedEyeAutoCorrectTest, BadLevelOrCountIsKind3BeforeAnything)
{
    putRects(eyes, { CIBRect { 5, 5, 10, 10 } });
    for (int level : { 0, 4 }) {
        try {
            CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, level);
            ADD_FAILURE() << "level " << level;
        } catch (const CIBException& e) {
            EXPECT_EQ(e.getKind(), CIBException::kArgument);
        }
    }
    EXPECT_THROW(CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 5001, &param, 2), CIBException);
    EXPECT_TRUE(SensingStandIns::correctedEyes().empty());
    CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 0, &param, 2);
    EXPECT_TRUE(SensingStandIns::correctedEyes().empty());
}

TEST_F(RedEyeAutoCorrectTest, RecoverableFailureCopiesTheSource)
{
    static_cast<std::uint16_t*>(source.GetImagePtr())[0] = 0x1234;
    SensingStandIns::failNextEyeWith(CIBException::kIncomplete);
    putRects(eyes, { CIBRect { 5, 5, 10, 10 } });
    CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, 2);
    EXPECT_EQ(static_cast<std::uint16_t*>(target.GetImagePtr())[0], 0x1234);
    SensingStandIns::failNextEyeWith(CIBException::kNoMemory);
    EXPECT_THROW(CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(&source, &target, &eyes, 1, &param, 2), CIBException);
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

int callsOf(const std::string& name)
{
    const auto& calls = SensingStandIns::calls();
    return int(std::count(calls.begin(), calls.end(), name));
}

class ToneSensingSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        SensingStandIns::reset();
        rgb.Create(36, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 36; ++x) {
                std::uint8_t* p = rgb.PictureRow(y) + 3 * x;
                p[0] = std::uint8_t(60 + 4 * x);
                p[1] = std::uint8_t(50 + 3 * y);
                p[2] = 70;
            }
        rgb.CopyTo(&ycc);
        prv.colorSpace = CIBImageBase::kSpaceSRGB;
        prv.analysisInfo.whole.highlightLevel = 200;
        prv.lseSensingValue = 5000;
        prv.exifSwitch = 1;
        prv.exif.version = 230;
    }
    CIBImagesRAW8_0 rgb;
    CIBImageYCC24 ycc;
    CIBParamPrv prv;
};

TEST_F(ToneSensingSteps, AutomaticExposureTakesTheWeightAndTonesTheCopy)
{
    SensingStandIns::setFinalWeight(55);
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 55);
    EXPECT_EQ(prv.sceneSensingResult.analysis, &prv.analysisInfo);
    EXPECT_EQ(callsOf("IICC_drc_CalcFinalDRWeight"), 1);
    // Every pixel, then the 36 block highlights.
    EXPECT_EQ(callsOf("ToneSaturationControl"), 36 * 24 + 36);
    EXPECT_NE(prv.lseSensingValue, 10000);
}

TEST_F(ToneSensingSteps, ManualExposureTurnsTheWeightOff)
{
    prv.exif.exposureMode = 1;
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.exposureMode, 1);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(callsOf("IICC_drc_CalcFinalDRWeight"), 0);
}

TEST_F(ToneSensingSteps, ManualWhiteBalanceSkipsTheFaceToneStep)
{
    prv.exif.whiteBalance = 1;
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(callsOf("ToneSaturationControl"), 0);
    EXPECT_EQ(prv.lseSensingValue, 5000);
}

TEST_F(ToneSensingSteps, BlackPictureEndsRecoverably)
{
    prv.analysisInfo.whole.highlightLevel = 0;
    prv.dynamicRangeWeight = 30;
    IB_SensingMain_Sensing(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(prv.lseSensingValue, 10000);
}

TEST_F(ToneSensingSteps, FaceToneStepMapsFacesAndBlockHighlights)
{
    prv.analysisInfo.whole.highlightLevel = 250;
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
    EXPECT_EQ(prv.lseFaceInfo.GetData()[0].cr, 12);
    EXPECT_EQ(prv.lseFaceInfo.GetData()[1].cb, 0); // Y 0: neutral chroma
    EXPECT_EQ(prv.lseBlockHighlights[7][0], 240);
    EXPECT_EQ(prv.lseBlockHighlights[7][1], 4);
    EXPECT_EQ(target.PictureRow(3)[3 * 5], ycc.PictureRow(3)[3 * 5]);
    prv.colorSpace = CIBImageBase::kSpaceGrey;
    EXPECT_THROW(CIB_LSEToneCorrection(&ycc, &target, &prv), CIBException);
}

TEST(MaskAndNoiseSteps, MaskFailureClearsTheWeight)
{
    SensingStandIns::reset();
    CIBParamPrv prv;
    CIBImageY8 grey, mask;
    grey.Create(64, 48);
    for (int result : { 1, 0 }) {
        prv.dynamicRangeWeight = 40;
        SensingStandIns::setMaskResult(result);
        IB_SensingMain_MakeMask(&grey, &mask, &prv);
        EXPECT_EQ(prv.dynamicRangeWeight, result == 1 ? 40 : 0);
        EXPECT_EQ(mask.GetWidth(), 64);
    }
    EXPECT_THROW(IB_SensingMain_MakeMask(nullptr, &mask, &prv), CIBException);
}

TEST(MaskAndNoiseSteps, ShortSideBelow32LeavesNoFlatImage)
{
    SensingStandIns::reset();
    CIBParamPrv prv;
    struct Case {
        int width, height;
        bool flat;
    } cases[] = { { 31, 80, false }, { 80, 31, false }, { 32, 80, true } };
    for (const Case& c : cases) {
        CIBImageY8 grey, flat;
        grey.Create(c.width, c.height);
        IB_SensingMain_NR(&grey, &flat, &prv);
        EXPECT_EQ(flat.GetImagePtr() != nullptr, c.flat) << c.width << " x " << c.height;
    }
    EXPECT_EQ(callsOf("IICN_Sensing"), 1);
}

} // namespace

// --- parameter making ------------------------------------------------------

namespace {

class MakeParamSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        SensingStandIns::reset();
        rgb.Create(32, 32);
        rgb.CopyTo(&ycc);
        prv.colorSpace = CIBImageBase::kSpaceSRGB;
        prv.sceneSensingResult.sceneAnalysisValid = 1;
        prv.sceneSensingResult.finalScene = 5;
        prv.lseSensingValue = 10000;
        prv.dynamicRangeWeight = 40;
        prv.analysisInfo.faceCount = 1;
        prv.analysisInfo.faces[0].meanY = 60;
        straight.SetUpLUT();
        straight.SetStraightTable();
        // Something other than the straight table, to see it reset.
        prv.lutB.SetStraightTable();
        prv.lutB.GetTable()[3] = 1234;
    }
    bool lutBIsStraight()
    {
        return std::equal(straight.GetTable(), straight.GetTable() + CIB3DRGB::kValueCount, prv.lutB.GetTable());
    }
    CIBImagesRAW8_0 rgb;
    CIBImageYCC24 ycc;
    CIBParamPrv prv;
    CIB3DRGB straight;
};

TEST_F(MakeParamSteps, DarkFaceKeepsTheLiftAndBuildsLutB)
{
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    // Face 60, weight 40: target 80 lies above it, so the lift stays.
    EXPECT_EQ(prv.dynamicRangeWeight, 40);
    EXPECT_EQ(callsOf("CIB_Make1DLUTforB"), 1);
    EXPECT_EQ(callsOf("CIB_Make3DLUTB"), 1);
    EXPECT_DOUBLE_EQ(prv.dynamicRangeRatio, 20.0 * 255 / 100);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(prv.photoFixSwitches[k], 1) << k;
}

TEST_F(MakeParamSteps, BrightFaceDropsTheLift)
{
    prv.analysisInfo.faces[0].meanY = 200;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_EQ(callsOf("CIB_Make1DLUTforB"), 0);
    EXPECT_EQ(prv.dynamicRangeRatio, 0);
}

TEST_F(MakeParamSteps, ZeroFirstReferenceGivesRatio0)
{
    SensingStandIns::setLutBReferences(0, 90);
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.dynamicRangeRatio, 0);
    EXPECT_EQ(prv.dynamicRangeWeight, 40);
}

TEST_F(MakeParamSteps, MonochromeGetsTheStraightLutBAndNothingElse)
{
    prv.sceneSensingResult.finalScene = 10;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_TRUE(lutBIsStraight());
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(prv.photoFixSwitches[k], 0) << k;
    EXPECT_EQ(SensingStandIns::calls(), (std::vector<std::string> { "CIB_IniGlmPrvInfo" }));
}

TEST_F(MakeParamSteps, InvalidAnalysisEndsRecoverably)
{
    prv.sceneSensingResult.sceneAnalysisValid = 0;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_TRUE(lutBIsStraight());
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
    EXPECT_TRUE(SensingStandIns::calls().empty());
}

TEST_F(MakeParamSteps, ManualExposureTurnsTheTonePartOff)
{
    prv.exposureMode = 1;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.photoFixSwitches[0], 0);
    EXPECT_EQ(callsOf("MakeATC"), 0);
    EXPECT_EQ(prv.dynamicRangeWeight, 0);
}

TEST_F(MakeParamSteps, ManualWhiteBalanceTurnsTheFaceColourPartsOff)
{
    prv.whiteBalance = 1;
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(prv.photoFixSwitches[2], 0);
    EXPECT_EQ(prv.photoFixSwitches[3], 0);
    EXPECT_EQ(prv.photoFixSwitches[0], 1);
    EXPECT_EQ(callsOf("CIB_CalcFaceColorOptAmount"), 0);
}

TEST_F(MakeParamSteps, FailedToneCurveBecomesTheIdentity)
{
    SensingStandIns::failToneCurveWith(CIBException::kMathDomain);
    IB_SensingMain_MakeParam(&rgb, &ycc, &prv);
    EXPECT_EQ(SensingStandIns::toneCurveEntry10(), 10 * 256);
    EXPECT_EQ(callsOf("CIB_Make3DLUTA"), 1);
}

} // namespace

// --- the stages of a full run ----------------------------------------------

#include "CIB.h"
#include "CIBCorrectionStages.h"
#include "CIBParam.h"
#include "CIBParamPrvImage.h"

namespace {

class SensingStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SensingStandIns::reset();
        pixels.resize(std::size_t(320) * 240 * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(40 + i / 3 % 160);
        source.SetImageData(320, 240, 320 * 3, pixels.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
        ASSERT_TRUE(engine.SetImage(param, source));
        block().colorSpace = CIBImageBase::kSpaceSRGB;
    }
    CIBParamPrv& block() { return *param.handle; }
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
    block().sceneSensingResult.finalScene = 5;
    block().lseSensingValue = 10000;
    CIB_MakeParamMain(engine.workingImage(), engine.imageSet(), &param, 0x601);
    EXPECT_EQ(callsOf("CIB_IniGlmPrvInfo"), 1);
    EXPECT_EQ(callsOf("IICN_Sensing"), 1);
    EXPECT_EQ(callsOf("IICC_DRC_MakeMaskImage"), 1);
    const CIBImageY8& grey = engine.imageSet()->greyImage;
    EXPECT_EQ(block().greyWork[3].GetWidth(), grey.GetWidth());
    EXPECT_EQ(block().greyWork[2].GetHeight(), grey.GetHeight());
}

TEST_F(SensingStages, CorrectStageCorrectsTheRedEyeJobsEyesAtItsLevel)
{
    enter(2, 3);
    block().redEyes.InsertAt(0, CIBRect { 100, 80, 110, 90 });
    block().redEyeCount = 1;
    CIBImageRAW8_8 scratch(CIBImageBase::kSpaceSRGB);
    CIB_CorrectionMainCorrect(engine.workingImage(), &param, 0x8, &scratch);
    ASSERT_EQ(SensingStandIns::correctedEyes().size(), 1u);
    EXPECT_DOUBLE_EQ(block().redEyeParam.correctStrength[0], 1.0);
    const CIBRect& eye = SensingStandIns::correctedEyes()[0];
    EXPECT_LT(eye.left, eye.right);
    EXPECT_LE(eye.right, engine.workingImage()->GetWidth());
}

} // namespace
