/*
 * Runs sharpening, a tone table and dust removal on a picture of 100 million pixels and compares
 * chosen pixels with direct calculations. One source and one destination are made for the whole
 * group and shared by its tests. The source is only read after it is filled, while the destination
 * holds whatever the last test wrote, so a test that depends on its earlier content has to set it
 * first. The references add up in 64 bits.
 */
#include "CIBAdjustImage.h"
#include "CIBCorrectionImage.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace retouchtest;

namespace {

// A 100-megapixel picture (12,240 x 8,170), filled with a cheap hash so
// every window sum is different.
class HundredMegapixels : public ::testing::Test {
protected:
    static constexpr int kWidth = 12240;
    static constexpr int kHeight = 8170;

    // Fills the pictures once for the group, because each needs about 600 MB (12240 * 8170 pixels
    // of six bytes).
    static void SetUpTestSuite()
    {
        source = new CIBImageRAW8_8(CIBImageBase::kSpaceSRGB);
        source->Create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            std::uint16_t* row = source->PictureRow(y);
            for (int x = 0; x < kWidth; ++x) {
                // The products wrap in 32 bits, which is well defined for unsigned numbers. The
                // remainders below keep each channel within 0 to 65280.
                const std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
                row[x * 3] = static_cast<std::uint16_t>(h % 65281);
                row[x * 3 + 1] = static_cast<std::uint16_t>((h >> 7) % 65281);
                row[x * 3 + 2] = static_cast<std::uint16_t>((h >> 13) % 65281);
            }
        }
        destination = new CIBImageRAW8_8(CIBImageBase::kSpaceSRGB);
        destination->Create(kWidth, kHeight);
    }
    static void TearDownTestSuite()
    {
        delete source;
        delete destination;
        source = destination = nullptr;
    }

    static CIBImageRAW8_8* source;
    static CIBImageRAW8_8* destination;
};

CIBImageRAW8_8* HundredMegapixels::source = nullptr;
CIBImageRAW8_8* HundredMegapixels::destination = nullptr;

// Besides the corners, the points lie on both sides of where a window of radius 68 starts to be
// cut. Column 68 is the first with a full window on the left, and 12171 = 12239 - 68 is the last
// on the right.
const CIBPoint kSamples[] = {{0, 0}, {12239, 8169}, {67, 68}, {68, 69}, {69, 70}, {12239, 0}, {0, 8169},
    {6120, 4085}, {12171, 8101}, {12172, 8102}, {1, 4000}, {7000, 8168}, {9999, 137}};

TEST_F(HundredMegapixels, SharpnessLevel10MatchesA64BitReference)
{
    ASSERT_EQ(CIBAdjustImage::BoxRadius(kWidth, kHeight, 10), 68);
    CIBAdjustImage::Sharpness(source, destination, 10, nullptr, nullptr);
    const int r = 68;
    for (const CIBPoint& p : kSamples) {
        for (int c = 0; c < 3; ++c) {
            std::int64_t sum = 0;
            std::int64_t count = 0;
            for (int y = std::max(0, p.y - r); y <= std::min(kHeight - 1, p.y + r); ++y)
                for (int x = std::max(0, p.x - r); x <= std::min(kWidth - 1, p.x + r); ++x) {
                    sum += pixelAt(*source, x, y)[c];
                    ++count;
                }
            // Twice the pixel less the mean is the pixel plus its distance from the mean, clamped
            // to the valid range.
            const std::int64_t value = 2 * static_cast<std::int64_t>(pixelAt(*source, p.x, p.y)[c]) - sum / count;
            EXPECT_EQ(pixelAt(*destination, p.x, p.y)[c], std::clamp<std::int64_t>(value, 0, 65280))
                << p.x << "," << p.y;
        }
    }
}

TEST_F(HundredMegapixels, ToneTableReachesEveryPixel)
{
    CIBArray<unsigned short, 256> table;
    // The finished table is indexed with the whole 16-bit pixel value, not just its high byte.
    CIBAdjustImage::MakeLookUpTable(40, 25, table);
    CIBAdjustImage::AdjustImage(source, destination, table);
    for (const CIBPoint& p : kSamples)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pixelAt(*destination, p.x, p.y)[c], table[pixelAt(*source, p.x, p.y)[c]]);
}

TEST_F(HundredMegapixels, DustRadius510MatchesA64BitReference)
{
    // The destination is shared, so it is reset here; the checks outside the circle need it to
    // equal the source.
    source->CopyTo(destination);
    const int cx = 6000;
    const int cy = 4000;
    const int r = 510;
    CIBCircle circle{{cx, cy}, r};
    CIBCorrectionImage::DustEraser(source, destination, &circle);
    const CIBPoint offsets[] = {{0, 0}, {510, 0}, {0, -510}, {300, 300}, {-1, 2}, {-360, 360}, {100, -490}};
    for (const CIBPoint& d : offsets) {
        const double t = std::sqrt(static_cast<double>(d.x * d.x + d.y * d.y));
        // The half side shrinks towards the rim but still reaches past it: 512 at the centre and 2
        // at distance 510. At the centre about 233,000 pixels are added up, more than a 32-bit sum
        // can hold for this picture.
        const int half = r - static_cast<int>(t + 0.5) + 2;
        std::int64_t sums[3] = {0, 0, 0};
        std::int64_t count = 0;
        for (int k = -half; k <= half; ++k)
            for (int i = -half; i <= half; ++i) {
                const std::int64_t ox = d.x + i;
                const std::int64_t oy = d.y + k;
                // Pixels strictly inside the circle are left out of the mean, while those exactly
                // on it count.
                if (ox * ox + oy * oy < static_cast<std::int64_t>(r) * r)
                    continue;
                for (int c = 0; c < 3; ++c)
                    sums[c] += pixelAt(*source, cx + d.x + i, cy + d.y + k)[c];
                ++count;
            }
        // The weight grows from 0 at the centre, where the result is the mean alone, to 1 on the
        // rim, where the pixel keeps its own value.
        const double w = t * t / (static_cast<double>(r) * r);
        for (int c = 0; c < 3; ++c) {
            const double mean = static_cast<double>(sums[c] / count);
            const double value = mean + (pixelAt(*source, cx + d.x, cy + d.y)[c] - mean) * w;
            EXPECT_EQ(pixelAt(*destination, cx + d.x, cy + d.y)[c], static_cast<int>(std::min(65280.0, value)))
                << d.x << "," << d.y;
        }
    }
    // Outside the circle nothing moved.
    EXPECT_EQ(pixelAt(*destination, cx + 511, cy)[0], pixelAt(*source, cx + 511, cy)[0]);
    // The diagonal point is just outside: 2 * 361 * 361 = 260642, against 510 * 510 = 260100.
    EXPECT_EQ(pixelAt(*destination, cx + 361, cy + 361)[2], pixelAt(*source, cx + 361, cy + 361)[2]);
}

} // namespace
