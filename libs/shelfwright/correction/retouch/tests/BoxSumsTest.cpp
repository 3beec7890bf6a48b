/*
 * Compares the row means of CIBRetouch::BoxSums with windows summed pixel by pixel in 64 bits, and
 * the means of a column range with those of the whole row. The first test runs with vector kernels
 * off and on, and sets the shared switch back to true at its end.
 */
#include "CIBBoxMean_p.h"
#include "CIBRetouchKernels_p.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace retouchtest;

namespace {

// Radius 90 over bright noise: window sums near 2^31, where the quotient
// estimates are least exact.
TEST(BoxSumsAtRadius90, MeansEqualIntegerDivisionOfFreshSums)
{
    std::mt19937 random(90);
    std::uniform_int_distribution<int> bright(64900, 65280);
    // A full window holds 181 * 181 = 32761 pixels; in the constant second channel it sums to
    // 2138638080, just under 2^31 = 2147483648.
    auto picture = makePicture(200, 190, [&](int, int) { return Rgb{bright(random), 65280, bright(random)}; });
    const int r = 90;
    for (bool vector : {false, true}) {
        CIBRetouch::useVectorKernelsForTest(vector);
        CIBRetouch::BoxSums box(*picture, r, 0, 200);
        std::vector<std::uint16_t> means(200 * 3);
        // Rows 0 and 189 have windows cut to 91 rows, row 95 has the full 181.
        for (int y : {0, 95, 189}) {
            box.meansOfRow(y, means.data());
            for (int x = 0; x < 200; ++x)
                for (int c = 0; c < 3; ++c) {
                    long long sum = 0;
                    long long count = 0;
                    for (int j = std::max(0, y - r); j <= std::min(189, y + r); ++j)
                        for (int i = std::max(0, x - r); i <= std::min(199, x + r); ++i) {
                            sum += pixelAt(*picture, i, j)[c];
                            ++count;
                        }
                    ASSERT_EQ(means[x * 3 + c], sum / count) << x << "," << y << " vector " << vector;
                }
        }
    }
    CIBRetouch::useVectorKernelsForTest(true);
}

TEST(BoxSumsAtRadius90, PartOfARowMatchesTheWholeRow)
{
    auto picture = noisePicture(300, 20, 4);
    CIBRetouch::BoxSums whole(*picture, 7, 0, 300);
    // Covers columns 120 to 130, written from index 0 of the output. Their windows reach 7 columns
    // past both ends, so pixels outside the range must still be summed.
    CIBRetouch::BoxSums part(*picture, 7, 120, 131);
    std::vector<std::uint16_t> all(300 * 3);
    std::vector<std::uint16_t> some(11 * 3);
    for (int y = 0; y < 20; y += 3) {
        whole.meansOfRow(y, all.data());
        part.meansOfRow(y, some.data());
        for (int i = 0; i < 11 * 3; ++i)
            ASSERT_EQ(some[i], all[120 * 3 + i]) << y;
    }
}

} // namespace
