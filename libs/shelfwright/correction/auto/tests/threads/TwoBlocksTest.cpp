// Two threads, each with its own parameter block and images, run the
// automatic corrections at once and get what one thread alone gets.

#include "AutoImages.h"
#include "CIBCorrectionAuto.h"
#include "CIBJobManager.h"
#include "CIBParamPrv.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// One complete set of parameter block, images and curve for a single run. The seed fixes the
// noise, so two objects with the same seed start out identical.
struct BlockRun {
    explicit BlockRun(std::uint32_t seed)
    {
        // The seed is captured by reference and advances with each sample, so the noise depends on
        // the fill order.
        image = autoImage(160, 120, [&seed](int x, int y, int c) {
            return std::uint16_t((x * 300 + y * 200 + c * 5000 + autoRandom(seed) % 2000) % 65281);
        });
        result = autoImage(160, 120, [](int, int, int) { return std::uint16_t(0); });
        prv->JobNewEntry(kJobNoiseReduction, 6, CIBQuadrangle());
        autoFillGrey(prv->greyWork[2], 80, 60, [](int x, int) { return std::uint8_t(x * 3); });
        autoFillGrey(prv->greyWork[3], 80, 60, [](int, int y) { return std::uint8_t(y < 30 ? 0 : 90); });
        prv->lutA.SetColorMode(0);
        prv->lutB.SetColorMode(0);
    }

    void operator()()
    {
        auto info = std::make_unique<tagGLMMake3DInfo>();
        CIB_IniGlmMake3DInfo(info.get());
        info->saturation = 1.2;
        CIB_Make3DLUTA(prv.get(), info.get());
        info->referenceAfterTone = 40;
        info->referenceLuminance = 40;
        prv->dynamicRangeWeight = 80;
        CIB_Make1DLUTforB(prv.get(), info.get());
        CIB_Make3DLUTB(prv.get(), info.get());
        CIB_Glowmend_Correction(image.get(), result.get(), prv.get());
        // Noise reduction reads from image, so the first result is copied back. This overwrites
        // the input, and an object is therefore good for one run only.
        result->CopyTo(image.get());
        IB_CorrectionMain_NR(image.get(), result.get(), prv.get());
        CIBBackLight::CIBMakeBLCGammaCurve(30000, 15000, &prv->autoBacklightCurve, 6);
        CIBBackLight::CIBCorrectBackLight(result.get(), result.get(), &prv->autoBacklightCurve);
        IB_Monotone_Conversion(result.get(), result.get(), 147);
    }

    // Created by its initialiser before the constructor body runs, which already fills its work
    // images.
    std::unique_ptr<CIBParamPrv> prv = std::make_unique<CIBParamPrv>();
    std::unique_ptr<CIBImageRAW8_8> image;
    std::unique_ptr<CIBImageRAW8_8> result;
};

TEST(TwoBlocks, concurrentRunsMatchSingleRuns)
{
    // The single runs come first and serve as the reference; fresh objects with the same seeds
    // then run side by side.
    BlockRun aloneA(1), aloneB(2);
    aloneA();
    aloneB();
    BlockRun a(1), b(2);
    std::thread first([&] { a(); });
    std::thread second([&] { b(); });
    first.join();
    second.join();
    EXPECT_TRUE(autoSamePixels(*a.result, *aloneA.result));
    EXPECT_TRUE(autoSamePixels(*b.result, *aloneB.result));
    // Different seeds must give different results, otherwise the two matches above could hold for
    // a constant output.
    EXPECT_FALSE(autoSamePixels(*a.result, *b.result));
}

} // namespace
