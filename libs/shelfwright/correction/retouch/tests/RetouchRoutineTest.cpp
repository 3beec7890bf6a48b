/*
 * Checks that running a CIBStageCall through CIBRunRetouchRoutine gives the same pixels as calling
 * the correction directly with matching arguments. The comparisons start from copies of a noise
 * picture and also require a change, so two idle calls cannot pass as equal. Face sharpening needs
 * two stage calls in order, one to build a table and one to apply it. A result of false means the
 * call was not carried out.
 */
#include "CIBCorrectionRetouch.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <string>

using namespace retouchtest;

namespace {

TEST(RetouchRoutine, StageCallsGiveTheDirectCallsPixels)
{
    auto source = noisePicture(60, 50, 12);
    struct Case {
        const char* name;
        CIBStageCall call;
        std::function<void(CIBImageRAW8_8*, CIBImageRAW8_8*)> direct;
    };
    CIBStageCall shade{CIBRoutine::ShadeOff, 3};
    CIBStageCall sharp{CIBRoutine::Sharpness, 2};
    CIBStageCall ground{CIBRoutine::RemoveGroundwork, 7};
    // The six values reach ManualCMYDAdjust in this order, the last as a flag: 1 becomes true.
    CIBStageCall cmyd{CIBRoutine::ManualCMYD, 0, {100, -50, 20, 10, 0, 1}};
    CIBStageCall dust{CIBRoutine::DustEraser, 5};
    // For the eraser the level is the circle's radius and corner 0 its centre.
    dust.position.corners[0] = {20, 20};
    CIBStageCall eye{CIBRoutine::ManualRedEye, 3};
    // Corners 0 and 3 are opposite ones and become the rectangle {30, 20, 38, 27}.
    eye.position.corners[0] = {30, 20};
    eye.position.corners[3] = {38, 27};
    const Case cases[] = {
        {"ShadeOff", shade, [](auto* s, auto* d) { CIBAdjustImage::ShadeOff(s, d, 3, nullptr, nullptr); }},
        {"Sharpness", sharp, [](auto* s, auto* d) { CIBAdjustImage::Sharpness(s, d, 2, nullptr, nullptr); }},
        {"Groundwork", ground, [](auto* s, auto* d) { CIBAdjustImage::RemoveGroundwork(s, d, 7); }},
        {"ManualCmyd", cmyd, [](auto* s, auto* d) {
             CIBManualCorrection correction;
             correction.ManualCMYDAdjust(s, d, 100, -50, 20, 10, 0, true);
         }},
        {"Dust", dust, [](auto* s, auto* d) {
             CIBCircle circle{{20, 20}, 5};
             CIBCorrectionImage::DustEraser(s, d, &circle);
         }},
        {"ManualRedEye", eye, [](auto* s, auto* d) {
             CIBRect rect{30, 20, 38, 27};
             CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(s, d, &rect, 3);
         }},
    };
    for (const Case& c : cases) {
        auto viaStage = copyOf(*source);
        auto direct = copyOf(*source);
        // Separate sources keep anything one path may write to its source from reaching the other.
        auto stageSource = copyOf(*source);
        auto directSource = copyOf(*source);
        EXPECT_TRUE(CIBRunRetouchRoutine(c.call, stageSource.get(), viaStage.get())) << c.name;
        c.direct(directSource.get(), direct.get());
        EXPECT_TRUE(samePixels(*viaStage, *direct)) << c.name;
        EXPECT_GT(differingPixels(*viaStage, *source), 0) << c.name;
    }
}

TEST(RetouchRoutine, ManualFaceSharpnessBuildsThenApplies)
{
    auto source = noisePicture(80, 80, 3);
    const CIBFacePosition face = uprightFace(20, 15, 40, 50);
    CIBStageCall make{CIBRoutine::MakeUnSharpMask, 6, {0}};
    make.position = face;
    CIBStageCall apply{CIBRoutine::FaceSharpnessCorrect, 0, {1}};
    auto viaStage = copyOf(*source);
    // No destination is needed to build the table. The next call carries no face, so it relies on
    // the table being kept from this one.
    EXPECT_TRUE(CIBRunRetouchRoutine(make, source.get(), nullptr));
    EXPECT_TRUE(CIBRunRetouchRoutine(apply, source.get(), viaStage.get()));
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(source.get(), &face, kUsmTargetGentle, 6, table);
    auto direct = copyOf(*source);
    CIBFaceSharpness::CIBFaceSharpnessCorrect(source.get(), direct.get(), &table);
    EXPECT_TRUE(samePixels(*viaStage, *direct));
    EXPECT_GT(differingPixels(*direct, *source), 0);
}

TEST(RetouchRoutine, CallsWithoutTheirDataAreLeftToOthers)
{
    auto source = noisePicture(10, 10, 3);
    auto target = copyOf(*source);
    const CIBRoutine routines[] = {CIBRoutine::SmartSkin, CIBRoutine::MakeUnSharpMask, CIBRoutine::Glowmend,
        CIBRoutine::Pinhole};
    for (CIBRoutine routine : routines) {
        CIBStageCall call{routine, 5, {0}, {}, 2};
        EXPECT_FALSE(CIBRunRetouchRoutine(call, source.get(), target.get()));
    }
    // The manual test above passes 1 here and succeeds; with 0 the call is declined.
    CIBStageCall automatic{CIBRoutine::FaceSharpnessCorrect, 0, {0}};
    EXPECT_FALSE(CIBRunRetouchRoutine(automatic, source.get(), target.get()));
}

} // namespace
