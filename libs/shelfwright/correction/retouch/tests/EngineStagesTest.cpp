// The engine's stages with the retouch jobs listed give the bytes of the
// direct calls on the working image.

#include "CIB.h"
#include "CIBCorrection.h"
#include "CIBCorrectionStages.h"
#include "CIBParam.h"
#include "CIBParamPrv.h"
#include "EngineStageTest.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace enginestage;
using namespace retouchtest;

namespace {

// Loads one seeded picture into the engine for each test and points it at the library of real
// correction routines, so a stage and a direct call run the same code on the same pixels.
class RetouchStages : public EngineStageTest {
protected:
    void SetUp() override
    {
        // A fixed seed gives the same bytes on each run.
        std::mt19937 random(6);
        std::uniform_int_distribution<int> value(0, 255);
        // Each third byte lies between 150 and 239 (150 plus a remainder below 90) and the others
        // range over 0 to 255, so that channel is bright throughout while the other two vary
        // freely.
        ASSERT_NO_FATAL_FAILURE(loadPicture(kWidth, kHeight, [&](std::size_t i) {
            return static_cast<std::uint8_t>(i % 3 == 0 ? 150 + value(random) % 90 : value(random));
        }));
        useRoutines(&library);
    }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    CIBCorrectionLibrary library;
};

// Pairs one job entry with the direct call that must give the same pixels. word is the stage word
// handed to the engine, late picks the late adjustment stage instead of the correction stage, and
// a makeParamWord other than 0 runs the parameter stage first.
struct StageRow {
    const char* name;
    CIBParamJobInfo job;
    bool late;
    int word;
    std::function<void(CIBImageRAW8_8*, CIBImageRAW8_8*)> direct;
    int makeParamWord = 0;
};

// The faces a sensing run would have left in the block, in source
// coordinates (here also the working image's).
void detectedFaces(CIBFaceArray& faces)
{
    // These two faces have to match the ones the automatic rows use, because both sides call this
    // function and the rows compare exact pixels.
    faces.InsertAt(0, uprightFace(60, 40, 100, 120));
    faces.InsertAt(1, uprightFace(200, 60, 70, 90));
}

TEST_F(RetouchStages, JobsGiveTheDirectCallsBytes)
{
    // The rows give the same coordinates to the job and to the direct call, which only works while
    // the working image has the size of the loaded picture.
    ASSERT_EQ(work()->GetWidth(), kWidth);
    ASSERT_EQ(work()->GetHeight(), kHeight);
    // In each row the job's second number is the level that the direct call receives, or the
    // circle's radius for the dust job. The job's points become a rectangle, a face quadrangle or
    // a centre: the red-eye points (100, 80) and (110, 88) are the corners of the rectangle.
    const StageRow rows[] = {
        {"ManualRedEye", stageJobAt(3, 3, {100, 80}, {-1, -1}, {-1, -1}, {110, 88}), false, 0x10,
            [](auto* s, auto* d) {
                CIBRect rect{100, 80, 110, 88};
                CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(s, d, &rect, 3);
            }},
        {"ManualSmartSkin", stageJobAt(5, 6, {60, 40}, {160, 40}, {60, 160}, {160, 160}), false, 0x40,
            [](auto* s, auto* d) {
                const CIBFacePosition face = uprightFace(60, 40, 100, 120);
                CIBSmartSkin::SmartSkin(s, d, &face, 6);
            }},
        {"ManualFaceSharpness", stageJobAt(13, 7, {60, 40}, {160, 40}, {60, 160}, {160, 160}), false, 0x100,
            [](auto* s, auto* d) {
                const CIBFacePosition face = uprightFace(60, 40, 100, 120);
                UsmTable table;
                CIBFaceSharpness::CIBMakeUnSharpMask(s, &face, kUsmTargetGentle, 7, table);
                CIBFaceSharpness::CIBFaceSharpnessCorrect(s, d, &table);
            }},
        {"Dust", stageJobAt(11, 9, {200, 120}), false, 0x200,
            [](auto* s, auto* d) {
                CIBCircle circle{{200, 120}, 9};
                CIBCorrectionImage::DustEraser(s, d, &circle);
            }},
        {"AutoSmartSkin", stageJob(4, 6), false, 0x20,
            [](auto* s, auto* d) {
                CIBFaceArray faces;
                detectedFaces(faces);
                CIBSmartSkin::SmartSkin(s, d, &faces, 6);
            }},
        {"AutoFaceSharpness", stageJob(12, 7), false, 0x80,
            [](auto* s, auto* d) {
                CIBFaceArray faces;
                detectedFaces(faces);
                // The direct call builds its mask here. On the engine's side the parameter stage
                // does that, which is why this row carries the extra word 0x8.
                UsmTable table;
                CIBFaceSharpness::CIBMakeUnSharpMask(s, &faces, 7, table);
                CIBFaceSharpness::CIBFaceSharpnessCorrect(s, d, &table);
            },
            0x8},
        {"ShadeOff", stageJob(9, 4), true, 0x2,
            [](auto* s, auto* d) { CIBAdjustImage::ShadeOff(s, d, 4, nullptr, nullptr); }},
        {"Sharpness", stageJob(8, 2), true, 0x4,
            [](auto* s, auto* d) { CIBAdjustImage::Sharpness(s, d, 2, nullptr, nullptr); }},
    };
    detectedFaces(param.handle->faces);
    auto original = copyOf(*work());
    for (const StageRow& row : rows) {
        // The previous row has changed the working image and listed its own job, so both are reset
        // before the next job goes in.
        original->CopyTo(work());
        param.handle->jobManager.Init();
        param.handle->JobNewEntry(row.job);
        if (row.makeParamWord)
            CIB_MakeParamMain(work(), engine.imageSet(), &param, row.makeParamWord);
        if (row.late)
            CIB_CorrectionMainAdjustLate(work(), &param, row.word, nullptr, nullptr, &scratch);
        else
            CIB_CorrectionMainCorrect(work(), &param, row.word, &scratch);
        auto directSource = copyOf(*original);
        // The destination starts as the original too, so pixels a routine does not write still
        // compare equal.
        auto direct = copyOf(*original);
        row.direct(directSource.get(), direct.get());
        EXPECT_TRUE(samePixels(*work(), *direct)) << row.name;
        // Without this check a row would also pass if the stage and the direct call both did
        // nothing.
        EXPECT_GT(differingPixels(*work(), *original), 0) << row.name;
    }
}

// Without detected faces the automatic jobs leave the picture as it was:
// smart skin has no face to smooth, and the face-sharpness mask, built from
// no face, is not valid, so its correction passes the picture through.
TEST_F(RetouchStages, AutomaticFaceJobsWithoutFacesLeaveThePicture)
{
    auto original = copyOf(*work());
    // Both jobs are listed together, and the correction word below joins the two stage words that
    // the rows above use singly, 0x20 and 0x80.
    param.handle->JobNewEntry(stageJob(4, 10));
    param.handle->JobNewEntry(stageJob(12, 10));
    // The mask must be built before the correction stage, which reads it from the parameter block.
    CIB_MakeParamMain(work(), engine.imageSet(), &param, 0x8);
    EXPECT_FALSE(param.handle->faceUsm.valid);
    CIB_CorrectionMainCorrect(work(), &param, 0x20 | 0x80, &scratch);
    EXPECT_TRUE(samePixels(*work(), *original));
}

} // namespace
