// The make-param, correct and adjust stages and the full runs, with spies in
// place of the photo-correction routines: which routine each stage word calls
// in which order, the checks on manual positions, and the stage cache.

#include "CIB.h"
#include "CIBCorrectionStages.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamPrv.h"
#include "CIBParamPrvImage.h"
#include "EngineStageTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace enginestage;

namespace {

using Calls = std::vector<CIBRoutine>;

// Notes each call and touches no pixels. The four lists grow together, one entry a call, so the
// same index in each describes the same call. A test that clears only calls must not compare the
// other lists afterwards.
class RecordingRoutines : public CIBCorrectionRoutines {
public:
    void run(const CIBStageCall& call, CIBImageRAW8_8*, CIBImageRAW8_8*) override
    {
        calls.push_back(call.routine);
        levels.push_back(call.level);
        firstFaces.push_back(call.faces && call.faces->GetCount() ? call.faces->ElementAt(0).corners[0]
                                                                   : CIBPoint{-1, -1});
        tables.push_back(call.table);
    }
    Calls calls;
    std::vector<int> levels;
    std::vector<CIBPoint> firstFaces;
    std::vector<const UsmTable*> tables;
};

// Each test starts with an evenly filled 320 x 240 picture and the spy in place; positions in the
// tests are source pixels of that size. Tests that look at samples install AddingRoutines instead.
class Stages : public EngineStageTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(loadPicture(kWidth, kHeight, [](std::size_t) { return std::uint8_t(90); }));
        useRoutines(&spy);
    }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    RecordingRoutines spy;
};

enum class Stage { MakeParam, Correct, AdjustLate, AdjustFast };

// The word goes straight to the stage instead of being derived from the jobs, so a bit can be set
// with no job behind it and a job can wait without its bit.
struct StageCase {
    const char* name;
    std::vector<CIBParamJobInfo> jobs;
    Stage stage;
    int word;
    Calls expected;
};

class StageOrder : public Stages, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageOrder, CallsTheRoutinesOfItsBitsInBitOrder)
{
    const StageCase& c = GetParam();
    for (const CIBParamJobInfo& info : c.jobs)
        enter(info);
    switch (c.stage) {
    case Stage::MakeParam: CIB_MakeParamMain(work(), engine.imageSet(), &param, c.word); break;
    case Stage::Correct: CIB_CorrectionMainCorrect(work(), &param, c.word, &scratch); break;
    case Stage::AdjustLate: CIB_CorrectionMainAdjustLate(work(), &param, c.word, nullptr, nullptr, &scratch); break;
    case Stage::AdjustFast: CIB_CorrectionMainAdjustFast(work(), &param, c.word); break;
    }
    EXPECT_EQ(spy.calls, c.expected);
}

using R = CIBRoutine;
// In correctOrder the word 0x7FF sets eleven bits and the jobs go in as 18, 4, 2, 14, yet the
// calls come as backlight, smart skin, noise reduction: the bits fix the order, and a bit without
// its job calls nothing. Job 2 adds no routine call. The lambda makes each name part of the test's
// name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sequence, StageOrder,
    ::testing::Values(
        StageCase{"wordZeroDoesNothing", {stageJob(6, 3), stageJob(20)}, Stage::AdjustLate, 0, {}},
        StageCase{"bitWithoutItsJob", {}, Stage::Correct, 0x2 | 0x8 | 0x20 | 0x80 | 0x400, {}},
        // The sensing steps are called directly; nothing of them goes through the routines a second time.
        StageCase{"imageFixMakeParamSensesDirectly", {stageJob(1, 0, {0, 0, 0, -1}), stageJob(18)}, Stage::MakeParam,
            0x601, {}},
        StageCase{"toneTableFromContrastOrBrightness", {stageJob(7, 2)}, Stage::MakeParam, 0x80, {R::MakeLookUpTable}},
        StageCase{"backlightCurves", {stageJob(15, 4), stageJob(14, 2)}, Stage::MakeParam, 0x60,
            {R::MakeBackLightCurve, R::MakeBackLightCurve}},
        StageCase{"imageFixCorrectWithNoiseReduction", {stageJob(1, 0, {0, 0, 0, -1})}, Stage::Correct, 0x1,
            {R::Glowmend, R::NoiseReduction}},
        StageCase{"imageFixRedEyesCorrectedDirectly", {stageJob(1, 0, {1, 0, 0, -1})}, Stage::Correct, 0x1,
            {R::Glowmend, R::NoiseReduction}},
        StageCase{"imageFixRedEyesLeftToTheRedEyeJob", {stageJob(1, 0, {1, 0, 0, -1})}, Stage::Correct, 0x9,
            {R::Glowmend, R::NoiseReduction}},
        StageCase{"imageFixLeavesNoiseToItsOwnBit", {stageJob(1), stageJob(18)}, Stage::Correct, 0x401,
            {R::Glowmend, R::NoiseReduction}},
        StageCase{"correctOrder", {stageJob(18), stageJob(4, 1), stageJob(2, 3), stageJob(14)}, Stage::Correct,
            0x7FF, {R::CorrectBackLight, R::SmartSkin, R::NoiseReduction}},
        StageCase{"manualSmartSkinAndDust",
            {stageJobAt(5, 2, {10, 10}, {50, 10}, {10, 40}, {50, 40}), stageJobAt(11, 5, {100, 100}, {}, {}, {})},
            Stage::Correct, 0x240, {R::SmartSkin, R::DustEraser}},
        StageCase{"manualFaceSharpnessBuildsItsMask", {stageJobAt(13, 2, {10, 10}, {50, 10}, {10, 40}, {50, 40})},
            Stage::Correct, 0x100, {R::MakeUnSharpMask, R::FaceSharpnessCorrect}},
        StageCase{"adjustLateOrder",
            {stageJob(22, 1, {5, 5}), stageJob(20), stageJob(9, 2), stageJob(23, 1, {10, 2}), stageJob(8, 1)},
            Stage::AdjustLate, 0x7FFF, {R::ShadeOff, R::Sharpness, R::Monotone, R::Miniature, R::FishEye}},
        StageCase{"sepiaAndEffects", {stageJob(21), stageJob(26, 1), stageJob(25, 1), stageJob(24, 1)},
            Stage::AdjustLate, 0x7100, {R::Monotone, R::SoftFocus, R::BackgroundBlur, R::Pinhole}},
        StageCase{"adjustFastOrder", {stageJob(10, 1), stageJob(17), stageJob(19), stageJob(6, 1)},
            Stage::AdjustFast, 0x278, {R::AdjustImage, R::RGBFineTune, R::ManualCMYD, R::RemoveGroundwork}}),
    [](const auto& info) { return std::string(info.param.name); });

// Corners 0 and 3 span the rectangle: x is 30 in both, so it is 0 wide and 40 high. The (-1, -1)
// corners are not the reason for the refusal, as the next test uses them too.
TEST_F(Stages, ManualRedEyeOfZeroWidthInTheSourceIsKindThree)
{
    enter(stageJobAt(3, 1, {30, 20}, {-1, -1}, {-1, -1}, {30, 60}));
    try {
        CIB_CorrectionMainCorrect(work(), &param, 0x10, &scratch);
        FAIL() << "a zero-width rectangle was accepted";
    } catch (const CIBException& exception) {
        EXPECT_EQ(exception.getKind(), CIBException::kArgument);
    }
    EXPECT_TRUE(spy.calls.empty());
}

TEST_F(Stages, ManualRedEyeCornersInAnyOrderAndShrinkingToNothingIsSkipped)
{
    enter(stageJobAt(3, 1, {60, 80}, {-1, -1}, {-1, -1}, {20, 40}));
    CIB_CorrectionMainCorrect(work(), &param, 0x10, &scratch);
    EXPECT_EQ(spy.calls, (Calls{R::ManualRedEye}));

    // A working image of a tenth of the source: one pixel becomes nothing.
    spy.calls.clear();
    // At 32 x 24 the x values 40 and 41 both become 4, so no width is left. The rectangle was one
    // pixel wide in the source, so it is skipped quietly and not refused as in the test above.
    block().transducer.setTempImageSize(kWidth / 10, kHeight / 10);
    block().jobManager.clearNewJobInfo();
    enter(stageJobAt(3, 1, {40, 40}, {-1, -1}, {-1, -1}, {41, 41}));
    CIB_CorrectionMainCorrect(work(), &param, 0x10, &scratch);
    EXPECT_TRUE(spy.calls.empty());
}

// Each entry breaks one rule for a 320 x 240 source: an x of 500 lies outside; the top corners are
// swapped, 50 before 10, while the bottom ones are not, so the sides cross; a dust spot at x 5
// with level 10 reaches past the left edge.
TEST_F(Stages, InvalidManualPositionsAreKindThree)
{
    struct Bad {
        const char* name;
        CIBParamJobInfo info;
        int word;
    };
    const Bad cases[] = {
        {"smartSkinOutside", stageJobAt(5, 1, {10, 10}, {500, 10}, {10, 40}, {500, 40}), 0x40},
        {"faceSharpnessTwisted", stageJobAt(13, 1, {50, 10}, {10, 10}, {10, 40}, {50, 40}), 0x100},
        {"dustCrossingTheEdge", stageJobAt(11, 10, {5, 100}, {}, {}, {}), 0x200},
    };
    for (const Bad& bad : cases) {
        block().jobManager.clearNewJobInfo();
        enter(bad.info);
        int kind = 0;
        try {
            CIB_CorrectionMainCorrect(work(), &param, bad.word, &scratch);
        } catch (const CIBException& exception) {
            kind = exception.getKind();
        }
        EXPECT_EQ(kind, 3) << bad.name;
    }
}

// The parameter stage has to run first, as it builds the mask that the correction stage applies.
// Job 12's level 5 goes into building it; the call that applies it gets level 0, no faces and just
// the table. Smart skin gets level 3 and the faces but no table. At half size the corner (40, 20)
// becomes (20, 10).
TEST_F(Stages, AutomaticFaceJobsCarryTheBlocksFacesAtWorkingSizeAndItsTable)
{
    CIBFacePosition face;
    face.corners[0] = {40, 20};
    face.corners[1] = {120, 20};
    face.corners[2] = {40, 100};
    face.corners[3] = {120, 100};
    block().faces.InsertAt(0, face);
    block().transducer.setTempImageSize(kWidth / 2, kHeight / 2);
    enter(stageJob(4, 3));
    enter(stageJob(12, 5));
    CIB_MakeParamMain(work(), engine.imageSet(), &param, 0x8);
    CIB_CorrectionMainCorrect(work(), &param, 0x20 | 0x80, &scratch);
    ASSERT_EQ(spy.calls, (Calls{R::MakeUnSharpMask, R::SmartSkin, R::FaceSharpnessCorrect}));
    EXPECT_EQ(spy.levels, (std::vector<int>{5, 3, 0}));
    const CIBPoint halved{20, 10};
    EXPECT_EQ(spy.firstFaces, (std::vector<CIBPoint>{halved, halved, {-1, -1}}));
    const UsmTable* table = &block().faceUsm;
    EXPECT_EQ(spy.tables, (std::vector<const UsmTable*>{table, nullptr, table}));
}

TEST_F(Stages, ImageFixSkipsCameraProcessedPicturesWhenAsked)
{
    enter(stageJob(1, 0, {0, 0, 1, -1}));
    // Without a scene analysis the parameter step installs the straight tables.
    CIB_MakeParamMain(work(), engine.imageSet(), &param, 0x1);
    EXPECT_TRUE(block().lutA.IsFilled());
    // Emptied so that the check after the second run can't be met or spoilt by the first run's
    // tables: were the step not skipped, lutA would be filled again.
    block().lutA.MarkEmpty();
    block().exif.customRendered = 1;
    CIB_MakeParamMain(work(), engine.imageSet(), &param, 0x1);
    CIB_CorrectionMainCorrect(work(), &param, 0x1, &scratch);
    EXPECT_FALSE(block().lutA.IsFilled());
    EXPECT_TRUE(spy.calls.empty());
}

TEST_F(Stages, ImageFixParametersNeedSrgbOrAdobeRgb)
{
    enter(stageJob(1));
    block().colorSpace = CIBImageBase::kSpaceGrey;
    int kind = 0;
    try {
        CIB_MakeParamMain(work(), engine.imageSet(), &param, 0x1);
    } catch (const CIBException& exception) {
        kind = exception.getKind();
    }
    EXPECT_EQ(kind, 11);
    // Only the colour space changes between the two calls, so the second also shows that the
    // refused call left the job in place: the same job now fills the table, in colour mode 1.
    block().colorSpace = CIBImageBase::kSpaceAdobeRGB;
    CIB_MakeParamMain(work(), engine.imageSet(), &param, 0x1);
    EXPECT_EQ(block().lutA.GetColorMode(), 1);
}

TEST_F(Stages, FullRunRecordsItsJobsAndReusesTheCacheForLaterBits)
{
    CIB_AdjustImageSharpnessOn(&param, 2);
    CIBImageRAW8_8* result = nullptr;
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(result, engine.imageSet()->stageCache().contentOf(CIBTempImage::kAdjustFast));
    EXPECT_EQ(spy.calls, (Calls{R::Sharpness}));
    EXPECT_TRUE(block().JobIsEnable(kJobSharpness));

    // Nothing new: every stage image is reused as it is.
    spy.calls.clear();
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_TRUE(spy.calls.empty());

    // Sepia comes after sharpness in the adjust-late order: laid over the
    // cached image; the adjust-fast stage starts again from it.
    CIB_SepiaTransOn(&param, 1);
    CIB_ExecNoEntry(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(spy.calls, (Calls{R::Monotone}));
    EXPECT_FALSE(block().JobIsEnable(kJobSepia));
}

// Routines that write their source plus their own step (glow mend 1000,
// sharpness 100, colour tuning and noise reduction 7) into their target: a stage that hands
// on stale pixels, or the scratch image the correction stage left in the
// last slot's buffer, shows in the result's samples.
class AddingRoutines : public CIBCorrectionRoutines {
public:
    void run(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target) override
    {
        // The steps can be told apart in a sum: 1007 is glow mend and noise reduction, 107 is
        // sharpness and one of the steps of 7. A missing or doubled step gives another total.
        const int step = call.routine == R::Glowmend ? 1000
            : call.routine == R::Sharpness                            ? 100
            : call.routine == R::ManualCMYD || call.routine == R::NoiseReduction ? 7
                                                                                 : 0;
        if (step == 0 || !source || !target)
            return;
        for (int y = 0; y < target->GetHeight(); ++y) {
            // The stride counts bytes and may be larger than a row's samples, so the row start is
            // found on a byte pointer and only then read as 16-bit samples. At width 320 that is
            // 960 samples a row.
            const auto* in = reinterpret_cast<const std::uint16_t*>(
                static_cast<std::uint8_t*>(source->GetImagePtr()) + std::size_t(y) * std::size_t(source->GetStride()));
            auto* out = reinterpret_cast<std::uint16_t*>(
                static_cast<std::uint8_t*>(target->GetImagePtr()) + std::size_t(y) * std::size_t(target->GetStride()));
            for (int x = 0; x < 3 * target->GetWidth(); ++x)
                out[x] = std::uint16_t(in[x] + step);
        }
    }
};

// Every sample of an image, row by row.
std::vector<std::uint16_t> samplesOf(CIBImageRAW8_8& image)
{
    std::vector<std::uint16_t> out;
    for (int y = 0; y < image.GetHeight(); ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(
            static_cast<std::uint8_t*>(image.GetImagePtr()) + std::size_t(y) * std::size_t(image.GetStride()));
        // Takes only the 3 * width samples, so padding at the end of a row can't upset a
        // comparison.
        out.insert(out.end(), row, row + 3 * image.GetWidth());
    }
    return out;
}

std::vector<std::uint16_t> shifted(std::vector<std::uint16_t> samples, int step)
{
    for (std::uint16_t& sample : samples)
        sample = std::uint16_t(sample + step);
    return samples;
}

// Follows one picture over three runs. A sum of 100 shows that the idle last stage hands on the
// sharpened image. Then 107 shows that tuning was laid over it: 7 would mean it began from the
// working image, 207 that sharpness ran twice. The third run must add nothing.
TEST_F(Stages, StagesWithNothingToDoHandOnTheirInputAndLaterJobsStartFromIt)
{
    AddingRoutines adding;
    useRoutines(&adding);
    const std::vector<std::uint16_t> original = samplesOf(*work());
    CIBImageRAW8_8* result = nullptr;

    // Sharpness alone: the adjust-fast stage has nothing to do.
    CIB_AdjustImageSharpnessOn(&param, 2);
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(samplesOf(*result), shifted(original, 100));

    // Colour tuning comes to the adjust-fast stage, laid over the reused
    // sharpened image.
    CIB_AdjustImageCMYDOn(&param, 10, 0, 0, 0, 0);
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(samplesOf(*result), shifted(original, 107));

    // Nothing new: the same pixels again, the working image untouched.
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(samplesOf(*result), shifted(original, 107));
    EXPECT_EQ(samplesOf(*work()), original);
}

// The sum grows from 7 to 107 to 114 as noise reduction, sharpness and colour tuning are added. A
// sum of 100 after the second run would mean that sharpness began from the uncorrected picture
// instead of the cached one.
TEST_F(Stages, AJobAddedToAStageThatHandedOnItsInputStartsFromThatInput)
{
    AddingRoutines adding;
    useRoutines(&adding);
    const std::vector<std::uint16_t> original = samplesOf(*work());
    CIBImageRAW8_8* result = nullptr;

    // Noise reduction only: both adjust stages hand on the corrected image,
    // and the correction used the last slot's buffer as its scratch.
    enter(stageJob(18, 5));
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(samplesOf(*result), shifted(original, 7));

    // Each adjust stage now gets work on the cached corrected image.
    CIB_AdjustImageSharpnessOn(&param, 2);
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(samplesOf(*result), shifted(original, 107));
    CIB_AdjustImageCMYDOn(&param, 10, 0, 0, 0, 0);
    CIB_Exec(&param, work(), engine.imageSet(), &result, nullptr, nullptr);
    EXPECT_EQ(samplesOf(*result), shifted(original, 114));
}

TEST_F(Stages, ImageFixNoiseReductionWorksOnTheGlowMendedPictureWhateverTheScratchImage)
{
    AddingRoutines adding;
    useRoutines(&adding);
    const std::vector<std::uint16_t> original = samplesOf(*work());
    enter(stageJob(1, 0, {0, 0, 0, -1}));
    // A scratch image shaped like the picture takes the glow mend's output
    // directly; an empty one is filled by copying the mended picture.
    for (const bool shaped : {true, false}) {
        SCOPED_TRACE(shaped ? "shaped scratch" : "empty scratch");
        // Both are made anew in each round. The correction changes picture in place, so a second
        // round on the same one would begin at 1007 and not at the original, and spare has to be
        // empty when it isn't shaped.
        CIBImageRAW8_8 picture(CIBImageBase::kSpaceSRGB), spare(CIBImageBase::kSpaceSRGB);
        work()->CopyTo(&picture);
        if (shaped)
            work()->CopyTo(&spare);
        CIB_CorrectionMainCorrect(&picture, &param, 0x1, &spare);
        EXPECT_EQ(samplesOf(picture), shifted(original, 1007));
    }
}

struct SetFlagCase {
    const char* name;
    int added, done, cached;
    int out;
    bool reuse;
};

class StageCacheFlags : public ::testing::TestWithParam<SetFlagCase> {};

// The cached image is kept when it was made from exactly the done bits and the new bits come after
// them; then only the new bits run. Otherwise the run starts over with both words joined: new 0x2
// before done 0x4 gives 0x6, and new 0x100 with a cache made from 0x2 gives 0x104.
TEST_P(StageCacheFlags, ReuseOnlyForNewBitsAfterEveryDoneBit)
{
    const SetFlagCase& c = GetParam();
    // Both outputs start at values the call must change, -1 and the opposite of the expected flag,
    // so one left unset fails.
    int out = -1;
    bool reuse = !c.reuse;
    CIBSetFlag(c.added, c.done, c.cached, out, reuse);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(reuse, c.reuse);
}

// In sameBitAgain a new 0x4 over a done 0x4 is not after it, so the run starts over. In
// doneHasTopBit the done word is negative as an int, and the new 0x1 is expected to count as
// coming after it, with the cache reused.
INSTANTIATE_TEST_SUITE_P(Sequence, StageCacheFlags,
    ::testing::Values(
        SetFlagCase{"nothingNew", 0, 0x4, 0x4, 0, true},
        SetFlagCase{"newBitAfterDone", 0x100, 0x4, 0x4, 0x100, true},
        SetFlagCase{"newBitBeforeDone", 0x2, 0x4, 0x4, 0x6, false},
        SetFlagCase{"sameBitAgain", 0x4, 0x4, 0x4, 0x4, false},
        SetFlagCase{"cacheFromOtherBits", 0x100, 0x4, 0x2, 0x104, false},
        SetFlagCase{"nothingDone", 0x8, 0, 0, 0x8, true},
        SetFlagCase{"doneHasTopBit", 0x1, int(0x80000000u), int(0x80000000u), 0x1, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
