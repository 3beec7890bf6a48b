// Every effect and resizer on a 100-megapixel picture: sizes, offsets and
// working sizes must stay in 64-bit or double arithmetic (a 32-bit product
// of two sides passes 2^31 here). Run under the sanitizers by CI.
#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 12240;
constexpr int kHeight = 8170;

class HugePicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        picture = new CIBImageRAW8_8(CIBImageBase::kSpaceSRGB);
        picture->CreateToOverwrite(kWidth, kHeight);
        // Every level stays at most 65280 (the assert), so the fill takes no
        // remainder for each of its 300 million samples.
        static_assert((kWidth - 1) * 5 <= 65280 && (kHeight - 1) * 7 <= 65280 && 16383 * 3 <= 65280);
        for (int y = 0; y < kHeight; ++y) {
            std::uint16_t* row = picture->PictureRow(y);
            const auto green = static_cast<std::uint16_t>(y * 7);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<std::uint16_t>(x * 5);
                row[3 * x + 1] = green;
                row[3 * x + 2] = static_cast<std::uint16_t>((x ^ y) * 3);
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete picture;
        picture = nullptr;
    }
    static CIBImageRAW8_8* picture;
};

CIBImageRAW8_8* HugePicture::picture = nullptr;

void expectSize(const CIBImageRAW8_8& image, int width, int height)
{
    EXPECT_EQ(image.GetWidth(), width);
    EXPECT_EQ(image.GetHeight(), height);
}

} // namespace

// The resizers run inside every effect below, shrinking to the working
// sizes and growing back to the full picture.
TEST_F(HugePicture, EffectsRunOverIt)
{
    CIBImageRAW8_8 out, scratch;
    out.Create(kWidth, kHeight);
    CIBSoftFocus().softFocus(picture, &out, 10);
    expectSize(out, kWidth, kHeight);
    CIBFishEye().fishEye(picture, &out, 3, {kWidth - 1, kHeight - 1});
    expectSize(out, kWidth, kHeight);
    CIBPinhole().pinholeFAST(picture, &out, 10, &scratch);
    expectSize(out, kWidth, kHeight);
    CIBImageY8 mask;
    EffectImages::fill(mask, 600, 400, [](int x, int) { return std::uint8_t(x > 200 && x < 400 ? 255 : 0); });
    CIBBackgroundBlur().backgroundBlur(picture, &out, 10, &mask);
    expectSize(out, kWidth, kHeight);
    CIBImageRAW8_8 source;
    picture->CopyTo(&source);
    CIBMiniature().miniature(&source, &out, kHeight - 1, 3, 0);
    expectSize(out, kWidth, kHeight);
}
