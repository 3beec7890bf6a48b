// The effects as the engine's late adjustment runs them: with the
// correction library in place of the pass-through routines, each listed
// job gives the bytes of the direct call.
#include "CIB.h"
#include "CIBCorrection.h"
#include "CIBEffects.h"
#include "CIBParam.h"
#include "CIBParamPrv.h"
#include "EffectImages.h"
#include "EngineStageTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Loads a generated picture into an engine and installs the correction library, so that a test can
// list jobs, run the late adjustment and compare the working image with direct calls.
class EffectStages : public enginestage::EngineStageTest {
protected:
    void SetUp() override
    {
        // The i / 977 term shifts the pattern after each 977 entries; without it the values would
        // repeat every 251. The ASSERT form ends SetUp if the picture cannot be loaded.
        ASSERT_NO_FATAL_FAILURE(loadPicture(kWidth, kHeight,
            [](std::size_t i) { return static_cast<std::uint8_t>((i * 37 + i / 977) % 251); }));
        useRoutines(&library);
    }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    // The engine side is given its address in SetUp, so it is a member and lasts through the test
    // body.
    CIBCorrectionLibrary library;
};

TEST_F(EffectStages, SoftFocusThenFishEyeGiveTheDirectCallsBytes)
{
    CIBImageRAW8_8& work = *engine.workingImage();
    CIBImageRAW8_8 expected, copy;
    work.CopyTo(&expected);
    expected.CopyTo(&copy);
    CIBSoftFocus().softFocus(&copy, &expected, 4);
    // The second effect has to start from the first one's result, so the source copy is refreshed
    // between the calls.
    expected.CopyTo(&copy);
    CIBFishEye().fishEye(&copy, &expected, 2, {work.GetWidth() / 2, work.GetHeight() / 3});

    // The jobs are entered in the order of the direct calls and with the same levels and centre:
    // (160, 80) on this picture.
    enter(enginestage::stageJob(25, 4, {1}));
    enter(enginestage::stageJob(22, 2, {kWidth / 2, kHeight / 3}));
    CIB_CorrectionMainAdjustLate(&work, &param, 0x7FFF, nullptr, nullptr, &scratch);
    EXPECT_TRUE(EffectImages::sameImage(work, expected));
}

TEST_F(EffectStages, MiniatureThenPinholeGiveTheDirectCallsBytes)
{
    CIBImageRAW8_8& work = *engine.workingImage();
    CIBImageRAW8_8 expected, copy, scratchOfOurs;
    work.CopyTo(&expected);
    expected.CopyTo(&copy);
    CIBMiniature().miniature(&copy, &expected, kHeight / 2, 2, 7);
    CIBImageRAW8_8 view;
    // The pinhole's source borrows the buffer of its own destination, the case its scratch copy is
    // there for. The view should not be read after the call, as the buffer under it may have been
    // replaced.
    view.SetBufferWithoutCopy(static_cast<std::uint16_t*>(expected.GetImagePtr()), expected.GetWidth(),
                              expected.GetHeight(), expected.GetStride());
    view.SetColorSpace(expected.GetColorSpace());
    CIBPinhole().pinholeFAST(&view, &expected, 5, &scratchOfOurs);

    enter(enginestage::stageJob(23, 2, {kHeight / 2, 7}));
    enter(enginestage::stageJob(26, 5, {1}));
    CIB_CorrectionMainAdjustLate(&work, &param, 0x7FFF, nullptr, nullptr, &scratch);
    EXPECT_TRUE(EffectImages::sameImage(work, expected));
}

TEST_F(EffectStages, BackgroundBlurWithoutASubjectMaskIsKindThree)
{
    enter(enginestage::stageJob(24, 3, {1}));
    try {
        CIB_CorrectionMainAdjustLate(engine.workingImage(), &param, 0x2000, nullptr, nullptr, &scratch);
        // Reached only if the call returns normally, so a missing exception fails the test too.
        ADD_FAILURE() << "ran without a mask";
    } catch (const CIBException& exception) {
        EXPECT_EQ(exception.getKind(), CIBException::kArgument);
    }
}

TEST_F(EffectStages, BackgroundBlurTakesTheHandlesSubjectMask)
{
    CIBImageRAW8_8& work = *engine.workingImage();
    block().blurGrey.Create(kWidth / 4, kHeight / 4);
    auto* mask = static_cast<std::uint8_t*>(block().blurGrey.GetImagePtr());
    // The mask is 80 x 60 with subject in columns 20 to 39, which stands for columns 80 to 159 of
    // the full picture. Rows are found by the stride, since it may exceed the width.
    for (int y = 0; y < kHeight / 4; ++y)
        for (int x = 0; x < kWidth / 4; ++x)
            mask[y * block().blurGrey.GetStride() + x] = x >= kWidth / 16 && x < kWidth / 8 ? 255 : 0;
    CIBImageRAW8_8 original, full;
    // Each run overwrites the working image, so the untouched picture is kept here and put back at
    // the start of each round.
    work.CopyTo(&original);
    enter(enginestage::stageJob(24, 3, {1}));
    // The full form, and the quick one on a handle marked for previews.
    for (const bool quick : {false, true}) {
        CIBImageRAW8_8 expected, copy;
        original.CopyTo(&work);
        original.CopyTo(&expected);
        original.CopyTo(&copy);
        if (quick)
            CIBBackgroundBlur().backgroundBlurQuick(&copy, &expected, 3, &block().blurGrey);
        else
            CIBBackgroundBlur().backgroundBlur(&copy, &expected, 3, &block().blurGrey);
        // The flag must be set before the run, as it decides which form the engine takes. The job
        // itself was entered once and serves both rounds.
        block().quickPreview = quick;
        CIB_CorrectionMainAdjustLate(&work, &param, 0x2000, nullptr, nullptr, &scratch);
        EXPECT_TRUE(EffectImages::sameImage(work, expected)) << (quick ? "quick" : "full");
        // The full round comes first and leaves its result for this check. If both forms gave the
        // same bytes, the comparison above could not tell whether the flag had been followed.
        if (quick)
            EXPECT_FALSE(EffectImages::sameImage(work, full)) << "the two forms differ";
        else
            work.CopyTo(&full);
    }
}

} // namespace
