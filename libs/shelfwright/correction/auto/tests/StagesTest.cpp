// The engine's stages with the automatic corrections' jobs listed run this
// family's routines by default: the working image comes out as the direct
// calls make it.

#include "AutoImages.h"
#include "CIB.h"
#include "CIBCorrectionAuto.h"
#include "CIBCorrectionStages.h"
#include "CIBParam.h"
#include "CIBParamPrv.h"
#include "CIBParamPrvImage.h"
#include "EngineStageTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs one parameterised test per correction job and compares two routes to the same picture. Each
// row gives a setUp that lists the job and its inputs in the private parameters, a stage call that
// works in place on the engine's working image, and a direct call that writes the expected picture
// from an untouched copy. The fixture loads the picture; the test then runs setUp, copies the
// working image, makes the direct call, runs the stage and compares. Both routes read the same
// private parameters, so setUp has to fill in whatever either of them uses.
struct StageRow {
    // Becomes part of the generated test name, so it must be unique among the rows and made of
    // letters and digits.
    const char* name;
    std::function<void(CIBParamPrv&)> setUp;
    std::function<void(CIBImageRAW8_8*, CIBParam*, CIBParamPrvImage*, CIBImageRAW8_8*)> stage;
    std::function<void(CIBImageRAW8_8*, CIBImageRAW8_8*, CIBParamPrv&)> direct;
};

class AutoStages : public enginestage::EngineStageTest, public ::testing::WithParamInterface<StageRow> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(loadPicture(kWidth, kHeight,
            [](std::size_t i) { return static_cast<std::uint8_t>((i * 7 + i / 300) % 256); }));
        useRoutines(nullptr);
    }

    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;
};

TEST_P(AutoStages, giveTheDirectCallsBytes)
{
    const StageRow& row = GetParam();
    CIBParamPrv& prv = *param.handle;
    row.setUp(prv);
    CIBImageRAW8_8* work = engine.workingImage();
    ASSERT_TRUE(work && work->GetImagePtr());
    CIBImageRAW8_8 before(CIBImageBase::kSpaceSRGB);
    work->CopyTo(&before);
    CIBImageRAW8_8 expected(CIBImageBase::kSpaceSRGB);
    work->CopyTo(&expected);
    // The direct call goes first and reads its own copy, so nothing the stage writes to the image
    // or to prv can reach the expected result.
    row.direct(&before, &expected, prv);
    row.stage(work, &param, engine.imageSet(), &scratch);
    // Without this check, a job that both routes skipped would compare equal and pass.
    EXPECT_FALSE(autoSamePixels(*work, before)) << "the stage changed nothing";
    EXPECT_TRUE(autoSamePixels(*work, expected));
}

// Both grids are 48 x 32, half the 96 x 64 picture each way. One splits left and right (0 and
// 250), the other top and bottom (0 and 40), so the four quarters cover each pairing of their
// values.
void masks(CIBParamPrv& prv)
{
    autoFillGrey(prv.greyWork[2], 48, 32, [](int x, int) { return std::uint8_t(x < 24 ? 0 : 250); });
    autoFillGrey(prv.greyWork[3], 48, 32, [](int, int y) { return std::uint8_t(y < 16 ? 0 : 40); });
}

INSTANTIATE_TEST_SUITE_P(Jobs, AutoStages,
    ::testing::Values(
        StageRow{"Mono", [](CIBParamPrv& prv) { prv.JobNewEntry(kJobMonochrome, 0, CIBQuadrangle()); },
            [](CIBImageRAW8_8* w, CIBParam* p, CIBParamPrvImage*, CIBImageRAW8_8* s) {
                CIB_CorrectionMainAdjustLate(w, p, 0x80, nullptr, nullptr, s);
            },
            [](CIBImageRAW8_8* in, CIBImageRAW8_8* out, CIBParamPrv&) { IB_Monotone_Conversion(in, out, -1); }},
        StageRow{"Sepia", [](CIBParamPrv& prv) { prv.JobNewEntry(kJobSepia, 0, CIBQuadrangle()); },
            [](CIBImageRAW8_8* w, CIBParam* p, CIBParamPrvImage*, CIBImageRAW8_8* s) {
                CIB_CorrectionMainAdjustLate(w, p, 0x100, nullptr, nullptr, s);
            },
            [](CIBImageRAW8_8* in, CIBImageRAW8_8* out, CIBParamPrv&) { IB_Monotone_Conversion(in, out, 147); }},
        StageRow{"AutoBacklight",
            [](CIBParamPrv& prv) {
                // The 7 here and the two luminance values must equal the arguments the direct call
                // gives CIBMakeBLCGammaCurve, in the order 30000, 12000.
                prv.JobNewEntry(kJobAutoBackLight, 7, CIBQuadrangle());
                prv.faceLuminance = 30000;   // image mean
                prv.imageLuminance = 12000;  // face mean
            },
            [](CIBImageRAW8_8* w, CIBParam* p, CIBParamPrvImage* images, CIBImageRAW8_8* s) {
                // The parameter stage has to precede the correction, as the direct route builds
                // its curve before applying it.
                CIB_MakeParamMain(w, images, p, 0x20);
                CIB_CorrectionMainCorrect(w, p, 0x2, s);
            },
            [](CIBImageRAW8_8* in, CIBImageRAW8_8* out, CIBParamPrv&) {
                CIBArray<unsigned short, 256> curve;
                CIBBackLight::CIBMakeBLCGammaCurve(30000, 12000, &curve, 7);
                CIBBackLight::CIBCorrectBackLight(in, out, &curve);
            }},
        StageRow{"NoiseReduction",
            [](CIBParamPrv& prv) {
                prv.JobNewEntry(kJobNoiseReduction, 10, CIBQuadrangle());
                masks(prv);
            },
            [](CIBImageRAW8_8* w, CIBParam* p, CIBParamPrvImage*, CIBImageRAW8_8* s) {
                CIB_CorrectionMainCorrect(w, p, 0x400, s);
            },
            [](CIBImageRAW8_8* in, CIBImageRAW8_8* out, CIBParamPrv& prv) { IB_CorrectionMain_NR(in, out, &prv); }},
        StageRow{"PhotoFixBlend",
            [](CIBParamPrv& prv) {
                prv.JobNewEntry(kJobAutoMendpix, 0, CIBQuadrangle());
                prv.lutA.SetStraightTable();
                prv.lutB.SetStraightTable();
                // Scaling lutB to three quarters makes it differ from the straight lutA, so mixing
                // up the two tables or their weight shows in the pixels. The 17 x 17 x 17 grid
                // with three values per point has 14739 entries.
                for (int i = 0; i < 3 * 17 * 17 * 17; ++i)
                    prv.lutB.GetTable()[i] = static_cast<unsigned short>(prv.lutB.GetTable()[i] * 3 / 4);
                prv.dynamicRangeWeight = 40;
                masks(prv);
            },
            [](CIBImageRAW8_8* w, CIBParam* p, CIBParamPrvImage*, CIBImageRAW8_8* s) {
                CIB_CorrectionMainCorrect(w, p, 0x1 | 0x400, s);
            },
            [](CIBImageRAW8_8* in, CIBImageRAW8_8* out, CIBParamPrv& prv) { CIB_Glowmend_Correction(in, out, &prv); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
