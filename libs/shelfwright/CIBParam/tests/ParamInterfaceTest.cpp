// The parameter handle and the functions around it: the private block's
// empty state, face getters with thresholds, Exif setters, the failure
// guard, and the job switches as a caller sees them.

#include "CIBFunctionSwitches.h"
#include "CIBParamInterface.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets the score and the first corner, with x in both coordinates, so a test can recognise a
// copied face by corners[0]: faceScoring(30, 2) has corner (2, 2).
CIBFacePosition faceScoring(int score, int x)
{
    CIBFacePosition face;
    face.corners[0] = {x, x};
    face.score = score;
    return face;
}

// The constructor of CIBParam builds the private block, so each test starts from a fresh one.
// block() dereferences the handle unchecked, which is why tests that free the block or make its
// allocation fail use the plain HandleWithoutBlock suite.
class Handle : public ::testing::Test {
protected:
    CIBParamPrv& block() { return *param.handle; }
    CIBParam param;
};

TEST_F(Handle, FreshBlockIsEmpty)
{
    // An ASSERT, because every block() call below would dereference a null handle.
    ASSERT_NE(param.handle, nullptr);
    EXPECT_EQ(param.errorCode, 0);
    EXPECT_EQ(block().colorSpace, 100);
    EXPECT_EQ(block().faces.GetCount(), 0);
    EXPECT_EQ(block().exifSwitch, -1);
    EXPECT_EQ(block().sceneOverride, -1);
    EXPECT_EQ(block().sceneSensingResult.sceneAnalysisValid, 1);
    EXPECT_EQ(block().exif.version, -1);
    EXPECT_EQ(block().JobGetLevel(kJobContrast), -1);
    EXPECT_EQ(block().JobGetData(kJobContrast), nullptr);
    EXPECT_EQ(block().JobGetPosition(kJobContrast), nullptr);
    EXPECT_EQ(CIB_GetFacePosNum(&param), 0);

    for (CIB3DRGB* lut : {&block().lutA, &block().lutB}) {
        ASSERT_TRUE(lut->IsSetUp());
        EXPECT_EQ(lut->GetCellTable()[0], 0);
        EXPECT_EQ(lut->GetFractionTable()[0], 0);
        // 61440 is 15 × 4096 and opens cell 15 with fraction 0. 65280 still belongs to cell 15 but
        // has fraction 1024, so the top of the range is expressed as a full fraction of the last
        // cell and not as a cell 16.
        EXPECT_EQ(lut->GetCellTable()[61440], 15);
        EXPECT_EQ(lut->GetFractionTable()[61440], 0);
        EXPECT_EQ(lut->GetCellTable()[65280], 15);
        EXPECT_EQ(lut->GetFractionTable()[65280], 1024);
    }
}

TEST_F(Handle, ClearingForgetsTheFaceSharpnessTables)
{
    // Both tables get non-zero values first, with a map of 12 entries for 3 × 4, so that the zeros
    // after ParamClear can come only from the clearing.
    for (UsmTable* table : {&block().faceUsm, &block().workUsm}) {
        table->map.Create(12);
        table->width = 3;
        table->height = 4;
        table->radius = 9;
        table->amount = 1;
        table->valid = true;
    }
    block().ParamClear();
    for (UsmTable* table : {&block().faceUsm, &block().workUsm}) {
        EXPECT_EQ(table->map.GetSize(), 0);
        EXPECT_EQ(table->width, 0);
        EXPECT_EQ(table->radius, 0);
        EXPECT_FALSE(table->valid);
    }
}

TEST_F(Handle, FaceGettersCountAndCopyByThreshold)
{
    // The scores straddle the default threshold: without an argument 45 and 30 count but 29 does
    // not, so a score equal to the threshold passes. Threshold 0 takes all three and 46 takes
    // none.
    block().faces.InsertAt(0, faceScoring(45, 1));
    block().faces.InsertAt(1, faceScoring(30, 2));
    block().faces.InsertAt(2, faceScoring(29, 3));
    EXPECT_EQ(CIB_GetFacePosNum(&param), 2);
    EXPECT_EQ(CIB_GetFacePosNum(&param, 0), 3);
    EXPECT_EQ(CIB_GetFacePosNum(&param, 46), 0);

    CIBFacePosition out[3];
    // Two faces qualify, but the maximum of 1 stops the copy after the first.
    CIB_GetFacePos(&param, out, 1);
    EXPECT_EQ(out[0].score, 45);
    EXPECT_EQ(out[1].score, 0);   // untouched
    // Room for three, yet two faces reach 30. The third element keeps its score of 0, so a caller
    // must take the number of valid elements from CIB_GetFacePosNum with the same threshold.
    CIB_GetFacePos(&param, out, 3, 30);
    EXPECT_EQ(out[1].score, 30);
    EXPECT_EQ(out[1].corners[0], (CIBPoint{2, 2}));
    EXPECT_EQ(out[2].score, 0);
    EXPECT_EQ(param.errorCode, 0);

    CIB_GetFacePos(&param, out, 0);
    EXPECT_EQ(param.errorCode, 3);
    // A stored error stays until the caller clears it. Without this reset the check for the null
    // array would pass on the 3 left by the zero maximum.
    param.errorCode = 0;
    CIB_GetFacePos(&param, nullptr, 2);
    EXPECT_EQ(param.errorCode, 3);
}

TEST_F(Handle, ExifArraySettersStoreOnlyWithTheirCount)
{
    // The white point takes two rationals. Offering three stores nothing and reports nothing, so
    // the numerator stays at its empty value of -1; a null array with the right count is what
    // raises error 3.
    stCibRational point[3] = {{313, 1000}, {329, 1000}, {1, 1}};
    CIB_SetExifWhitePoint(&param, point, 3);
    EXPECT_EQ(block().exif.whitePoint[0].numerator, -1);
    EXPECT_EQ(param.errorCode, 0);
    CIB_SetExifWhitePoint(&param, nullptr, 2);
    EXPECT_EQ(param.errorCode, 3);
    CIB_SetExifWhitePoint(&param, point, 2);
    EXPECT_EQ(block().exif.whitePoint[1].numerator, 329);
    EXPECT_EQ(param.errorCode, 3);   // success leaves the stored failure
}

TEST_F(Handle, AdobeRgbNeedsEveryValueAsStored)
{
    // One set of Exif values with the expected verdict; the values not listed here are the same
    // for all rows.
    struct Row {
        const char* name;
        int version, colourSpace;
        stCibRational whiteX;
        bool adobe;
    };
    // The version must lie from 221 to 299, with 220 and 300 just outside. 626/2000 is the same
    // number as 313/1000 but is refused, because numerators and denominators are compared as
    // stored and no quotient is formed.
    const Row rows[] = {
        {"version220", 220, 65535, {313, 1000}, false},
        {"version221", 221, 65535, {313, 1000}, true},
        {"version299", 299, 65535, {313, 1000}, true},
        {"version300", 300, 65535, {313, 1000}, false},
        {"whiteWithOtherIntegers", 221, 65535, {626, 2000}, false},
        {"srgbColourSpace", 221, 1, {313, 1000}, false},
    };
    // Three x, y pairs in the order red, green, blue: (0.64, 0.33), (0.21, 0.71) and (0.15, 0.06),
    // the Adobe RGB primaries.
    stCibRational primaries[6] = {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
    for (const Row& row : rows) {
        stCibRational white[2] = {row.whiteX, {329, 1000}};
        // Drops the values of the previous row, so no row can pass on inherited ones. The check
        // that follows shows that the reset state itself does not count as Adobe RGB.
        CIB_SetExifReset(&param);
        EXPECT_FALSE(CIB_IsAdobeRGB(&param)) << row.name;
        CIB_SetExifVersion(&param, row.version);
        CIB_SetExifColorSpace(&param, row.colourSpace);
        CIB_SetExifWhitePoint(&param, white, 2);
        CIB_SetExifPrimaryChroma(&param, primaries, 6);
        CIB_SetExifGamma(&param, {22, 10});
        EXPECT_EQ(CIB_IsAdobeRGB(&param), row.adobe) << row.name;
    }
}

TEST_F(Handle, AdobeRgbFromTheStoredExifValues)
{
    stCibRational white[2] = {{313, 1000}, {329, 1000}};
    stCibRational primaries[6] = {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
    CIB_SetExifVersion(&param, 221);
    CIB_SetExifColorSpace(&param, 65535);
    CIB_SetExifWhitePoint(&param, white, 2);
    CIB_SetExifPrimaryChroma(&param, primaries, 6);
    CIB_SetExifGamma(&param, {22, 10});
    EXPECT_TRUE(CIB_IsAdobeRGB(&param));
    CIB_SetExifVersion(&param, 300);
    EXPECT_FALSE(CIB_IsAdobeRGB(&param));
    // 299 is an accepted version again, so the refusal that follows can be due only to the gamma:
    // 44/20 equals 2.2 but is not stored as 22/10.
    CIB_SetExifVersion(&param, 299);
    CIB_SetExifGamma(&param, {44, 20});
    EXPECT_FALSE(CIB_IsAdobeRGB(&param));
    // Makes the whole set match once more, so that the last refusal comes from the reset and not
    // from the gamma.
    CIB_SetExifGamma(&param, {22, 10});
    CIB_SetExifReset(&param);
    EXPECT_FALSE(CIB_IsAdobeRGB(&param));
}

TEST_F(Handle, DeviceTypeAcceptsOnlyOneZero)
{
    // A refused pair is reported twice, as the return value and as error 3 in the handle; the
    // accepted pair leaves the error code at 0.
    EXPECT_TRUE(CIB_CheckDeviceType(&param, 1, 0));
    EXPECT_EQ(param.errorCode, 0);
    EXPECT_FALSE(CIB_CheckDeviceType(&param, 1, 1));
    EXPECT_EQ(param.errorCode, 3);
}

TEST_F(Handle, NewPictureAfterFaceSharpnessAsksForItsMaskAgain)
{
    block().faceUsm.map.Create(16);
    block().faceUsm.width = block().faceUsm.height = 4;
    // Marks the correction flag 0x80 as already set for the current jobs. ChangeSizeClear answers
    // it by putting 0x8 into the kMakeParam flags of the new jobs, so the mask is requested for
    // the new picture.
    block().jobManager.setJobFlag(CIBProcessFlag::kCorrect, 0x80);
    block().ChangeSizeClear();
    EXPECT_EQ(block().jobManager.getNewJobFlg()->getFlg(CIBProcessFlag::kMakeParam), 0x8);
    // The old picture's map is gone; the table is ready to be built again.
    EXPECT_EQ(block().faceUsm.map.GetSize(), 0);
    EXPECT_EQ(block().faceUsm.width, 0);
    // Here valid stays true beside an empty map, whereas ParamClear leaves it false. Code that
    // reads the table must therefore not take valid as proof that the map holds data.
    EXPECT_TRUE(block().faceUsm.valid);

    // The counterpart: a block with neither the correction flag nor a face table gets no request.
    CIBParam other;
    other.handle->ChangeSizeClear();
    EXPECT_EQ(other.handle->jobManager.getNewJobFlg()->getFlg(CIBProcessFlag::kMakeParam), 0);
}

TEST(HandleWithoutBlock, EveryCallStoresThreeAndAnswersNeutral)
{
    CIBParam param;
    // The block is released before the pointer is set to null. In the other order it would leak,
    // and without the null the handle would point at freed memory.
    CIB_ParamExit(param.handle);
    param.handle = nullptr;
    // 7 is a marker: the size getter must leave its output arguments alone when it fails.
    int width = 7;
    int height = 7;
    CIB_GetFaceDetectImageSize(&param, width, height);
    EXPECT_EQ(param.errorCode, 3);
    EXPECT_EQ(width, 7);
    param.errorCode = 0;
    EXPECT_EQ(CIB_GetFacePosNum(&param), 0);
    EXPECT_EQ(param.errorCode, 3);
    param.errorCode = 0;
    EXPECT_FALSE(CIB_FaceDetectStatus(&param));
    EXPECT_EQ(param.errorCode, 3);
}

TEST(HandleWithoutBlock, NullHandlePointerWritesNothing)
{
    // Without a CIBParam there is no error code to store into, so these calls can only return
    // their neutral answer or do nothing.
    int width = 7;
    int height = 7;
    CIB_GetFaceDetectImageSize(nullptr, width, height);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(CIB_GetFacePosNum(nullptr), 0);
    EXPECT_FALSE(CIB_IsAdobeRGB(nullptr));
    CIB_FaceDetectOn(nullptr);
    CIB_SetExifReset(nullptr);
    CIB_ParamExit(nullptr);
}

TEST(HandleWithoutBlock, FailedBlockAllocationIsResultTwo)
{
    // Armed just around the constructor and set back to -1 before the checks, so that later
    // allocations are not affected. The constructor does not throw: it leaves a null handle and
    // error 2.
    IBFailAllocationForTest(0);
    CIBParam param;
    IBFailAllocationForTest(-1);
    EXPECT_EQ(param.handle, nullptr);
    EXPECT_EQ(param.errorCode, 2);
}

TEST_F(Handle, FaceDetectOnQueuesWhileOffAndTheSensingRunDropsIt)
{
    // Queued jobs are not merged: two calls while the function is off give two entries. The status
    // does not look at the queue, so it stays false both before and after the queue is dropped.
    CIB_FaceDetectOn(&param);
    CIB_FaceDetectOn(&param);
    EXPECT_EQ(block().jobManager.getNewJobCount(), 2);
    EXPECT_FALSE(CIB_FaceDetectStatus(&param));
    block().jobManager.clearNewJobInfo();
    EXPECT_FALSE(CIB_FaceDetectStatus(&param));
}

TEST_F(Handle, LevelSwitchStatusReadsTheCurrentStepOnly)
{
    // 99 is a level no call here sets, so reading -1 proves that Status wrote its answer although
    // the job is still only queued.
    int level = 99;
    stFuncCurrentInfo info;
    CIB_AutoRedeyeRemovalOn(&param, 5);
    CIB_AutoRedeyeRemovalStatus(&param, level, info);
    EXPECT_EQ(level, -1);
    EXPECT_FALSE(info.isEnable || info.canBack || info.canForward);

    // Moves the queued job into the history; from here on Status can see it.
    block().jobManager.reflectNewJobInfo();
    CIB_AutoRedeyeRemovalStatus(&param, level, info);
    EXPECT_EQ(level, 5);
    EXPECT_TRUE(info.isEnable && info.canBack && !info.canForward);
    // Steps back past the only entry. The function remains enabled with level -1 and can go
    // forward, so a level of -1 alone does not mean that it is off.
    CIB_AutoRedeyeRemovalJobBack(&param);
    CIB_AutoRedeyeRemovalStatus(&param, level, info);
    EXPECT_EQ(level, -1);
    EXPECT_TRUE(info.isEnable && !info.canBack && info.canForward);
    CIB_AutoRedeyeRemovalJobForward(&param);
    CIB_AutoRedeyeRemovalStatus(&param, level, info);
    EXPECT_EQ(level, 5);

    // Contrast was never switched on, and its Status reports 0, not the -1 of red-eye removal.
    // JobGetLevel on the block still gives -1 for the same situation, so the two must not be mixed
    // up.
    CIB_AdjustImageContrastStatus(&param, level, info);
    EXPECT_EQ(level, 0);
}

TEST_F(Handle, AutoFixStatusAndContrastOffWhileBrightnessStays)
{
    // Each starting value is the opposite of, or differs from, the expected one, so an output that
    // Status forgot to write would show.
    bool redEye = true, exif = true, custom = false;
    int scene = 5;
    stFuncCurrentInfo info;
    CIB_AutoMendpixStatus(&param, redEye, exif, custom, scene, info);
    EXPECT_FALSE(redEye || exif);
    EXPECT_TRUE(custom);
    EXPECT_EQ(scene, -1);

    CIB_AutoMendpixOn(&param, true, false);
    CIB_AdjustImageContrastOn(&param, 4);
    CIB_AdjustImageBrightnessOn(&param, 6);
    block().jobManager.reflectNewJobInfo();
    CIB_AutoMendpixStatus(&param, redEye, exif, custom, scene, info);
    EXPECT_TRUE(redEye && !exif && custom);
    EXPECT_EQ(scene, -1);

    // Off takes effect without another reflectNewJobInfo: contrast loses its level at once. It
    // also puts 0x100 into the kMakeParam flags of the new jobs, while brightness keeps its level
    // of 6.
    CIB_AdjustImageContrastOff(&param);
    EXPECT_EQ(block().jobManager.getNewJobFlg()->getFlg(CIBProcessFlag::kMakeParam), 0x100);
    EXPECT_EQ(block().JobGetLevel(kJobBrightness), 6);
    EXPECT_EQ(block().JobGetLevel(kJobContrast), -1);
}

TEST_F(Handle, RemoveAllJobKeepsSensingResultsMarked)
{
    CIB_FaceDetectOn(&param);
    // Takes the face detection job out of the queue, so that the sepia job is the one left for
    // CIB_RemoveAllJob to drop. The sensing flag has to survive that removal.
    block().jobManager.clearNewJobInfo();
    CIB_SepiaTransOn(&param, 3);
    CIB_RemoveAllJob(&param);
    EXPECT_EQ(block().jobManager.getJobFlg()->getFlg(CIBProcessFlag::kSensing), 1);
    EXPECT_EQ(block().jobManager.getNewJobCount(), 0);
}

// Holds the values in which the two default sets differ; those they share are written out in the
// test itself.
struct RedEyeSet {
    const char* name;
    bool forAutoFix;
    double hueShareMin;
    int redSatMeanMin;
    int redStepMin;
    double fillMin;
    int pairFeatureDistMax;
};

class RedEyeDefaults : public ::testing::TestWithParam<RedEyeSet> {};

TEST_P(RedEyeDefaults, FillTheirSetOverAZeroBlock)
{
    const RedEyeSet& s = GetParam();
    CIBRedEyeParam param;
    // The constructor leaves zeros, so a caller has to run one of the two default functions before
    // using the block. Checking it first shows that the later values come from that call.
    EXPECT_EQ(param.checkOn[0], 0);
    EXPECT_EQ(param.meanYMax, 0);
    if (s.forAutoFix)
        param.IBSubRedEyeGetDefaultParamsforAMX();
    else
        param.IBSubRedEyeGetDefaultParams();
    EXPECT_DOUBLE_EQ(param.hueShareMin, s.hueShareMin);
    EXPECT_EQ(param.redSatMeanMin, s.redSatMeanMin);
    EXPECT_EQ(param.redStepMin, s.redStepMin);
    EXPECT_DOUBLE_EQ(param.fillMin, s.fillMin);
    EXPECT_EQ(param.pairFeatureDistMax, s.pairFeatureDistMax);
    // 33 of the 38 checks are on; 1, 14, 16, 20 and 26 are off in both sets. The comparison is on
    // non-zero, so the exact value of an enabled entry does not matter.
    for (int k = 0; k < 38; ++k)
        EXPECT_EQ(param.checkOn[k] != 0, k != 1 && k != 14 && k != 16 && k != 20 && k != 26) << k;
    EXPECT_EQ(param.meanYMax, 170);
    EXPECT_EQ(param.correctSettings[3], 3);
    EXPECT_DOUBLE_EQ(param.correctStrength[1], 0.8);
}

// The autoFix set is the looser one: all four minimums are lower, such as 29 against 34, and the
// maximum distance is higher, 205 against 200. The lambda turns the name into part of the test
// name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Param, RedEyeDefaults,
    ::testing::Values(RedEyeSet{"normal", false, 0.4, 34, 5, 0.41, 200},
        RedEyeSet{"autoFix", true, 0.3, 29, 0, 0.38, 205}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
