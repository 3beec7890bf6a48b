// Packed 8-bit RGB copied into the 16-bit working image: every sample moves
// up by 8 bits, also from a caller's buffer with padded rows, and a
// colour-space change still goes through the colour step.

#include "CIBImageRAW8_8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(WorkingCopy, PackedRgbSamplesMoveUpByEightBits)
{
    constexpr int kWidth = 37;
    constexpr int kHeight = 5;
    constexpr int kRowBytes = kWidth * 3 + 7;
    std::vector<std::uint8_t> pixels(std::size_t(kRowBytes) * kHeight, 0xEE);
    for (int y = 0; y < kHeight; ++y)
        for (int i = 0; i < kWidth * 3; ++i)
            pixels[std::size_t(y) * kRowBytes + i] = std::uint8_t((y * 53 + i * 7) % 256);
    CIBImageBase source;
    source.SetImageData(kWidth, kHeight, kRowBytes, pixels.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);

    CIBImageRAW8_8 working(CIBImageBase::kSpaceSRGB);
    working.Create(3, 3);   // an old picture of another size
    working.CopyFrom(&source);
    ASSERT_EQ(working.GetWidth(), kWidth);
    ASSERT_EQ(working.GetHeight(), kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int i = 0; i < kWidth * 3; ++i)
            ASSERT_EQ(working.PictureRow(y)[i], pixels[std::size_t(y) * kRowBytes + i] << 8) << y << "," << i;

    CIBImageRAW8_8 adobe(CIBImageBase::kSpaceAdobeRGB);
    adobe.CopyFrom(&source);
    EXPECT_EQ(adobe.GetWidth(), kWidth);
    EXPECT_NE(adobe.PictureRow(0)[3], working.PictureRow(0)[3]);   // converted, not shifted
}

} // namespace
