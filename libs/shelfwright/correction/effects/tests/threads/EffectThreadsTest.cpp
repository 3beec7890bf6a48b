// Effects share no state: two threads applying them to two pictures give
// what one thread gives.
#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

void applyAll(CIBImageRAW8_8& picture, CIBImageY8& mask, CIBImageRAW8_8& out)
{
    CIBImageRAW8_8 copy, scratch;
    out.Create(picture.GetWidth(), picture.GetHeight());
    CIBSoftFocus().softFocus(&picture, &out, 4);
    out.CopyTo(&copy);
    CIBFishEye().fishEye(&copy, &out, 1, {picture.GetWidth() / 3, picture.GetHeight() / 2});
    out.CopyTo(&copy);
    CIBBackgroundBlur().backgroundBlur(&copy, &out, 2, &mask);
    out.CopyTo(&copy);
    CIBMiniature().miniature(&copy, &out, picture.GetHeight() / 2, 1, 0);
    out.CopyTo(&copy);
    CIBPinhole().pinholeFAST(&copy, &out, 3, &scratch);
    CIBEffectTool().ResizeFast(&out, 97, 61);
}

} // namespace

TEST(EffectThreads, TwoPicturesOnTwoThreadsGiveTheOneThreadResults)
{
    CIBImageRAW8_8 pictures[2], alone[2], together[2];
    CIBImageY8 masks[2];
    for (int i = 0; i < 2; ++i) {
        // Sizes no multiple of the vector width, so row remainders run too;
        // larger pictures only repeat the same accesses.
        EffectImages::fillRandom(pictures[i], 200 + 21 * i, 150 - 11 * i, static_cast<std::uint32_t>(i + 1));
        EffectImages::fillRandom(masks[i], 80, 60, static_cast<std::uint32_t>(i + 5), 70);
        applyAll(pictures[i], masks[i], alone[i]);
    }
    std::thread first([&] { applyAll(pictures[0], masks[0], together[0]); });
    std::thread second([&] { applyAll(pictures[1], masks[1], together[1]); });
    first.join();
    second.join();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(EffectImages::sameImage(alone[i], together[i])) << i;
}
