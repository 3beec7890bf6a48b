#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace EffectImages;

namespace {

// The binomial pass written as plainly as it is defined: a double sum of
// weight times clamped neighbour, truncated, over a copy of the picture.
template <typename Img>
void plainBinomial(Img& image, int radius, bool vertical)
{
    const double* kernels[] = {nullptr, CIBEffectTool::GaussianFillter3x3, CIBEffectTool::GaussianFillter5x5,
                               CIBEffectTool::GaussianFillter7x7};
    const double* k = kernels[radius];
    constexpr int C = Img::kChannels;
    Img copy;
    image.CopyTo(&copy);
    const int W = image.GetWidth(), H = image.GetHeight();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < C; ++c) {
                double s = 0;
                for (int t = 0; t < 2 * radius + 1; ++t) {
                    const int xx = vertical ? x : std::clamp(x - radius + t, 0, W - 1);
                    const int yy = vertical ? std::clamp(y - radius + t, 0, H - 1) : y;
                    s += k[t] * copy.PictureRow(yy)[xx * C + c];
                }
                image.PictureRow(y)[x * C + c] = static_cast<typename Img::Element>(s);
            }
}

struct ToolSize {
    int width;
    int height;
};

} // namespace

// The integer passes (a ring of rows for the vertical one) give the double
// sums bit for bit, on sizes down to one pixel.
TEST(EffectTool, BinomialPassesEqualTheirDoubleSums)
{
    const ToolSize sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {7, 5}, {31, 17}, {67, 40}};
    for (const ToolSize size : sizes)
        for (int radius = 1; radius <= 3; ++radius) {
            CIBImageRAW8_8 image, expected;
            fillRandom(image, size.width, size.height, 7 + radius);
            image.CopyTo(&expected);
            CIBEffectTool().GaussianFiller(&image, radius);
            plainBinomial(expected, radius, false);
            plainBinomial(expected, radius, true);
            EXPECT_TRUE(sameImage(image, expected)) << size.width << " x " << size.height << " radius " << radius;

            // The miniature's and the background blur's own filters run
            // the vertical pass first, on colour and on grey.
            CIBImageRAW8_8 columnsFirst, columnsFirstExpected;
            fillRandom(columnsFirst, size.width, size.height, 17 + radius);
            columnsFirst.CopyTo(&columnsFirstExpected);
            CIBMiniature().GaussianFiller(&columnsFirst, radius);
            plainBinomial(columnsFirstExpected, radius, true);
            plainBinomial(columnsFirstExpected, radius, false);
            EXPECT_TRUE(sameImage(columnsFirst, columnsFirstExpected))
                << "miniature " << size.width << " x " << size.height << " radius " << radius;
            CIBImageY8 grey, greyExpected;
            fillRandom(grey, size.width, size.height, 27 + radius);
            grey.CopyTo(&greyExpected);
            CIBBackgroundBlur().GaussianFiller(&grey, radius);
            plainBinomial(greyExpected, radius, true);
            plainBinomial(greyExpected, radius, false);
            EXPECT_TRUE(sameImage(grey, greyExpected))
                << "grey " << size.width << " x " << size.height << " radius " << radius;
        }
}

TEST(EffectTool, RadiiOutsideOneToThreeLeaveThePicture)
{
    for (int radius : {-1, 0, 4}) {
        CIBImageRAW8_8 image, before;
        fillRandom(image, 12, 9, 3);
        image.CopyTo(&before);
        CIBEffectTool().GaussianFiller(&image, radius);
        EXPECT_TRUE(sameImage(image, before)) << radius;
    }
}

TEST(EffectTool, ResizeFastToTheSameSizeCopiesButTheMaskedOneShiftsHalfAPixel)
{
    CIBImageRAW8_8 image, plain, masked;
    fillRandom(image, 6, 4, 11);
    CIBImageY8 subject;
    fill(subject, 6, 4, [](int, int) { return std::uint8_t{255}; });
    CIBEffectTool tool;
    tool.ResizeFast(&image, &plain, 6, 4);
    EXPECT_TRUE(sameImage(plain, image));
    tool.ResizeFast(&image, &masked, 6, 4, &subject);
    // One row after the horizontal pass: a + trunc((b - a) x 0.5) from each
    // predecessor, the first column extrapolated with -0.5 and clamped.
    std::vector<int> row(6);
    const std::uint16_t* in = image.PictureRow(0);
    for (int x = 0; x < 6; ++x) {
        const int a = in[(x == 0 ? 0 : x - 1) * 3];
        const int b = in[(x == 0 ? 1 : x) * 3];
        const double f = x == 0 ? -0.5 : 0.5;
        row[static_cast<std::size_t>(x)] = std::clamp(a + static_cast<int>((b - a) * f), 0, 65280);
    }
    // The vertical pass then does the same with the rows: row 0 extrapolates
    // from rows 0 and 1, so check the middle rows' horizontal shift on a
    // picture whose rows are all equal.
    CIBImageRAW8_8 flat, flatMasked;
    fill(flat, 6, 4, [&](int x, int, std::uint16_t* rgb) { rgb[0] = rgb[1] = rgb[2] = in[x * 3]; });
    tool.ResizeFast(&flat, &flatMasked, 6, 4, &subject);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(flatMasked.PictureRow(y)[x * 3], row[static_cast<std::size_t>(x)]) << x << "," << y;
    EXPECT_FALSE(sameImage(masked, image));
}

// With a mask all background or all subject no background rule applies: the
// masked passes are the plain ones (the linear ones only where the sizes
// differ), the three taps a plain radius-1 filter and the nearest neighbour
// never steps aside.
TEST(EffectTool, UniformMasksSwitchTheBackgroundRulesOff)
{
    CIBEffectTool tool;
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{200}}) {
        CIBImageY8 mask;
        fill(mask, 13, 7, [&](int, int) { return value; });
        const ToolSize targets[] = {{20, 11}, {9, 5}, {40, 3}, {5, 30}};
        for (const ToolSize target : targets) {
            CIBImageRAW8_8 image, plain, masked;
            fillRandom(image, 27, 19, 5);
            tool.ResizeFast(&image, &plain, target.width, target.height);
            tool.ResizeFast(&image, &masked, target.width, target.height, &mask);
            EXPECT_TRUE(sameImage(plain, masked)) << int(value) << " to " << target.width << " x " << target.height;
        }
        CIBImageRAW8_8 image, plain, masked;
        fillRandom(image, 27, 19, 6);
        tool.GaussianFiller(&image, &plain, 1);
        tool.GaussianFiller3x3(&image, &masked, &mask);
        EXPECT_TRUE(sameImage(plain, masked)) << int(value);

        CIBImageRAW8_8 nearest, maskedNearest;
        nearest.SetColorSpace(CIBImageBase::kSpaceSRGB);
        image.ResizeNN(&nearest, 50, 33);
        tool.ResizeNN(&image, &maskedNearest, 50, 33, &mask);
        EXPECT_TRUE(sameImage(nearest, maskedNearest)) << int(value);
    }
}

// A background pixel beside subject keeps its own colour in the three-tap
// filter; the subject is filtered normally.
TEST(EffectTool, TheThreeTapsKeepSubjectColourOutOfTheBackground)
{
    CIBImageRAW8_8 image;
    fill(image, 4, 1, [](int x, int, std::uint16_t* rgb) { rgb[0] = rgb[1] = rgb[2] = x < 2 ? 0 : 40000; });
    CIBImageY8 mask;
    fill(mask, 4, 1, [](int x, int) { return std::uint8_t(x < 2 ? 0 : 255); });
    CIBEffectTool().GaussianFillerHorizon3x3(&image, &mask);
    const std::uint16_t* row = image.PictureRow(0);
    EXPECT_EQ(row[3], 0);                       // background next to subject
    EXPECT_EQ(row[6], (0 + 2 * 40000 + 40000) / 4);   // subject next to background
}

TEST(EffectTool, ExpandShrinkBlurSizes)
{
    CIBEffectTool tool;
    CIBImageRAW8_8 image, out;
    fillRandom(image, 40, 30, 9);
    CIBImageY8 mask;
    fillRandom(mask, 20, 15, 4);
    const ToolSize refused[] = {{41, 30}, {40, 31}, {0, 10}, {10, -1}};
    for (const ToolSize size : refused) {
        try {
            tool.ExpandShrinkBlur(&image, &out, size.width, size.height, &mask);
            ADD_FAILURE() << size.width << " x " << size.height << " taken";
        } catch (const CIBException& exception) {
            EXPECT_EQ(exception.getKind(), CIBException::kIncomplete);
        }
    }
    // The source size runs only the masked three taps.
    CIBImageRAW8_8 expected;
    tool.GaussianFiller3x3(&image, &expected, &mask);
    tool.ExpandShrinkBlur(&image, &out, 40, 30, &mask);
    EXPECT_TRUE(sameImage(out, expected));
    tool.ExpandShrinkBlur(&image, &out, 9, 7, &mask);
    EXPECT_EQ(out.GetWidth(), 40);
    EXPECT_EQ(out.GetHeight(), 30);
}

TEST(EffectTool, LinearResizeDoubleAndBilinear)
{
    CIBEffectTool tool;
    CIBImageRAW8_8 one, doubled;
    fill(one, 1, 1, [](int, int, std::uint16_t* rgb) { rgb[0] = 100, rgb[1] = 200, rgb[2] = 65280; });
    tool.LinearResizeDouble(&one, &doubled);
    ASSERT_EQ(doubled.GetWidth(), 2);
    ASSERT_EQ(doubled.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(std::equal(one.PictureRow(0), one.PictureRow(0) + 3, doubled.PictureRow(y) + x * 3));

    // Odd columns and rows are the floor of their neighbours' mean.
    CIBImageRAW8_8 two;
    fill(two, 2, 2, [](int x, int y, std::uint16_t* rgb) { rgb[0] = rgb[1] = rgb[2] = std::uint16_t(1 + x * 10 + y * 100); });
    tool.LinearResizeDouble(&two);
    const int expected[4][4] = {{1, 6, 11, 11}, {51, 56, 61, 61}, {101, 106, 111, 111}, {101, 106, 111, 111}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(two.PictureRow(y)[x * 3], expected[y][x]) << x << "," << y;

    for (const ToolSize size : {ToolSize{0, 4}, ToolSize{4, 0}}) {
        try {
            tool.LinearResize(&one, &doubled, size.width, size.height);
            ADD_FAILURE();
        } catch (const CIBException& exception) {
            EXPECT_EQ(exception.getKind(), CIBException::kIncomplete);
        }
    }
}

// In-place forms read their source before the destination is made again,
// so they give the two-image forms' pixels on every size.
TEST(EffectTool, InPlaceFormsEqualTheTwoImageForms)
{
    CIBEffectTool tool;
    for (int seed = 1; seed <= 20; ++seed) {
        const int w = 1 + seed * 7 % 67, h = 1 + seed * 13 % 67;
        const int tw = 1 + seed * 5 % 67, th = 1 + seed * 11 % 67;
        CIBImageRAW8_8 image, expected;
        fillRandom(image, w, h, static_cast<std::uint32_t>(seed));
        CIBImageY8 mask;
        fillRandom(mask, 1 + seed % 9, 1 + seed % 5, static_cast<std::uint32_t>(seed));

        tool.ResizeFast(&image, &expected, tw, th);
        CIBImageRAW8_8 work;
        image.CopyTo(&work);
        tool.ResizeFast(&work, tw, th);
        EXPECT_TRUE(sameImage(work, expected)) << seed;

        tool.ResizeFast(&image, &expected, tw, th, &mask);
        image.CopyTo(&work);
        tool.ResizeFast(&work, tw, th, &mask);
        EXPECT_TRUE(sameImage(work, expected)) << seed;

        tool.ResizeNN(&image, &expected, tw, th, &mask);
        image.CopyTo(&work);
        tool.ResizeNN(&work, tw, th, &mask);
        EXPECT_TRUE(sameImage(work, expected)) << seed;

        tool.LinearResize(&image, &expected, tw, th);
        image.CopyTo(&work);
        tool.LinearResize(&work, tw, th);
        EXPECT_TRUE(sameImage(work, expected)) << seed;

        const int sw = std::max(1, w / 3), sh = std::max(1, h / 3);
        tool.ExpandShrinkBlur(&image, &expected, sw, sh, &mask);
        image.CopyTo(&work);
        tool.ExpandShrinkBlur(&work, sw, sh, &mask);
        EXPECT_TRUE(sameImage(work, expected)) << seed;
    }
}

// The proportional mask maps: a pixel whose cell holds subject is never
// mixed into an average of background pixels.
TEST(EffectTool, MaskedAverageTakesTheHeaviestBackgroundColour)
{
    CIBImageRAW8_8 image, out;
    fill(image, 4, 1, [](int x, int, std::uint16_t* rgb) {
        const std::uint16_t v[4] = {1000, 3000, 60000, 60000};
        rgb[0] = rgb[1] = rgb[2] = v[x];
    });
    CIBImageY8 mask;
    fill(mask, 4, 1, [](int x, int) { return std::uint8_t(x < 2 ? 0 : 9); });
    out.Create(1, 1);
    CIBEffectTool().ResizeAveHorizon(&image, &out, &mask);
    // Four pixels of weight 0.25: the subject pair takes the first (earlier)
    // background colour, 1000.
    EXPECT_EQ(out.PictureRow(0)[0], 250 + 750 + 250 + 250);
}

namespace {

// ResizeFast as its two passes one after the other over a whole temporary
// picture: area average where a side shrinks, linear otherwise.
void resizeThroughTemporary(CIBImageRAW8_8& src, CIBImageRAW8_8& dst, int width, int height)
{
    CIBEffectTool tool;
    CIBImageRAW8_8 temporary;
    temporary.Create(width, src.GetHeight());
    if (width < src.GetWidth())
        tool.ResizeAveHorizon(&src, &temporary);
    else
        tool.ResizeLinearHorizon(&src, &temporary);
    dst.Create(width, height);
    if (height < src.GetHeight())
        tool.ResizeAveVertical(&temporary, &dst);
    else
        tool.ResizeLinearVertical(&temporary, &dst);
}

} // namespace

// ResizeFast runs the passes row by row through a small ring; on random
// sizes, shrinking, growing and keeping each side in any mix, every form
// gives the bytes of the passes over a whole temporary.
TEST(EffectTool, ResizeFastEqualsItsPassesOverAWholeTemporary)
{
    std::mt19937 random(4054);
    std::uniform_int_distribution<int> side(1, 67);
    CIBEffectTool tool;
    CIBImageRAW8_8 reused;   // keeps its buffer from round to round
    for (int round = 0; round < 60; ++round) {
        const int w = side(random), h = side(random);
        // Every fourth round keeps a side; the rest draw from 1..90.
        const int tw = round % 4 == 1 ? w : 1 + static_cast<int>(random() % 90);
        const int th = round % 4 == 2 ? h : 1 + static_cast<int>(random() % 90);
        CIBImageRAW8_8 image, expected, fresh;
        fillRandom(image, w, h, static_cast<std::uint32_t>(round));
        resizeThroughTemporary(image, expected, tw, th);
        const std::string size = std::to_string(w) + " x " + std::to_string(h) + " to " + std::to_string(tw) + " x "
            + std::to_string(th);

        tool.ResizeFast(&image, &fresh, tw, th);
        EXPECT_TRUE(sameImage(fresh, expected)) << size;
        tool.ResizeFast(&image, &reused, tw, th);
        EXPECT_TRUE(sameImage(reused, expected)) << size << ", reused destination";
        CIBImageRAW8_8 work;
        image.CopyTo(&work);
        tool.ResizeFast(&work, tw, th);
        EXPECT_TRUE(sameImage(work, expected)) << size << ", in place";
        EXPECT_EQ(work.GetColorSpace(), image.GetColorSpace());
    }
}

// A buffer the image only borrows is written in place when the size stays,
// and refused (kind 3, pixels kept) when it would change.
TEST(EffectTool, ResizeFastInPlaceOnABorrowedBuffer)
{
    CIBImageRAW8_8 image, expected;
    fillRandom(image, 23, 17, 8);
    CIBEffectTool().ResizeFast(&image, &expected, 23, 17);
    std::vector<std::uint16_t> pixels(23 * 17 * 3);
    for (int y = 0; y < 17; ++y)
        std::memcpy(pixels.data() + y * 23 * 3, image.PictureRow(y), 23 * 3 * sizeof(std::uint16_t));
    CIBImageRAW8_8 view(CIBImageBase::kSpaceSRGB);
    view.SetBufferWithoutCopy(pixels.data(), 23, 17, 23 * 6);
    CIBEffectTool().ResizeFast(&view, 23, 17);
    EXPECT_TRUE(sameImage(view, expected));
    EXPECT_EQ(view.GetImagePtr(), pixels.data());
    try {
        CIBEffectTool().ResizeFast(&view, 11, 9);
        ADD_FAILURE() << "a borrowed buffer took another size";
    } catch (const CIBException& exception) {
        EXPECT_EQ(exception.getKind(), CIBException::kArgument);
    }
    EXPECT_EQ(view.GetWidth(), 23);
    EXPECT_TRUE(sameImage(view, expected));
}

// The two-image binomial filters read the source straight away: on random
// sizes (widths below the taps' span too) they equal the in-place filters
// on a copy, into a destination of another stride as well, and into one
// in another colour space, which takes the copy's conversion first; the
// grey one too.
TEST(EffectTool, TwoImageBinomialFiltersEqualFilteringACopy)
{
    std::mt19937 random(1404);
    std::uniform_int_distribution<int> side(1, 40);
    for (int round = 0; round < 30; ++round) {
        const int w = round < 8 ? round + 1 : side(random), h = side(random);
        const int radius = 1 + round % 3;
        CIBImageRAW8_8 image, before;
        fillRandom(image, w, h, static_cast<std::uint32_t>(100 + round));
        image.CopyTo(&before);
        const std::string size = std::to_string(w) + " x " + std::to_string(h) + " radius " + std::to_string(radius);

        const std::function<void(CIBImageRAW8_8*, CIBImageRAW8_8*)> twoImage[2] = {
            [radius](CIBImageRAW8_8* s, CIBImageRAW8_8* d) { CIBEffectTool().GaussianFiller(s, d, radius); },
            [radius](CIBImageRAW8_8* s, CIBImageRAW8_8* d) { CIBMiniature().GaussianFiller(s, d, radius); }};
        const std::function<void(CIBImageRAW8_8*)> inPlace[2] = {
            [radius](CIBImageRAW8_8* i) { CIBEffectTool().GaussianFiller(i, radius); },
            [radius](CIBImageRAW8_8* i) { CIBMiniature().GaussianFiller(i, radius); }};
        for (int filter = 0; filter < 2; ++filter) {
            CIBImageRAW8_8 expected, fresh;
            image.CopyTo(&expected);
            inPlace[filter](&expected);
            twoImage[filter](&image, &fresh);
            EXPECT_TRUE(sameImage(fresh, expected)) << size << " filter " << filter;
            EXPECT_TRUE(sameImage(image, before)) << size << " filter " << filter;

            std::vector<std::uint16_t> wide(static_cast<std::size_t>(w + 5) * 3 * h, 7);
            CIBImageRAW8_8 strided(CIBImageBase::kSpaceSRGB);
            strided.SetBufferWithoutCopy(wide.data(), w, h, (w + 5) * 6);
            twoImage[filter](&image, &strided);
            EXPECT_TRUE(sameImage(strided, expected)) << size << " filter " << filter << ", other stride";
            EXPECT_EQ(wide[static_cast<std::size_t>(w) * 3], 7) << "row padding written";

            CIBImageRAW8_8 adobe(CIBImageBase::kSpaceAdobeRGB), adobeExpected(CIBImageBase::kSpaceAdobeRGB);
            image.CopyTo(&adobeExpected);
            inPlace[filter](&adobeExpected);
            twoImage[filter](&image, &adobe);
            EXPECT_TRUE(sameImage(adobe, adobeExpected)) << size << " filter " << filter << ", Adobe RGB";
        }
        // The background blur's grey filter.
        CIBImageY8 grey, greyBefore, greyExpected, greyFiltered;
        fillRandom(grey, w, h, static_cast<std::uint32_t>(200 + round));
        grey.CopyTo(&greyBefore);
        grey.CopyTo(&greyExpected);
        CIBBackgroundBlur().GaussianFiller(&greyExpected, radius);
        CIBBackgroundBlur().GaussianFiller(&grey, &greyFiltered, radius);
        EXPECT_TRUE(sameImage(greyFiltered, greyExpected)) << size << " grey";
        EXPECT_TRUE(sameImage(grey, greyBefore)) << size << " grey";
    }
}

// Doubling row by row gives, on random sizes and in every form, the rule's
// pixels: even ones copied, odd ones the floor of their neighbours' mean,
// columns first.
TEST(EffectTool, LinearResizeDoubleOnRandomSizes)
{
    std::mt19937 random(2054);
    std::uniform_int_distribution<int> side(1, 41);
    for (int round = 0; round < 30; ++round) {
        const int w = side(random), h = round == 0 ? 1 : side(random);
        CIBImageRAW8_8 image, expected;
        fillRandom(image, w, h, static_cast<std::uint32_t>(300 + round));
        auto widened = [&](int y, int j, int k) {
            const std::uint16_t* in = image.PictureRow(y);
            const int c = j / 2;
            return j % 2 == 0 || c + 1 >= w ? in[c * 3 + k] : (in[c * 3 + k] + in[(c + 1) * 3 + k]) >> 1;
        };
        fill(expected, 2 * w, 2 * h, [&](int x, int y, std::uint16_t* rgb) {
            const int c = y / 2;
            for (int k = 0; k < 3; ++k)
                rgb[k] = static_cast<std::uint16_t>(y % 2 == 0 || c + 1 >= h
                                                        ? widened(c, x, k)
                                                        : (widened(c, x, k) + widened(c + 1, x, k)) >> 1);
        });
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        CIBEffectTool tool;
        CIBImageRAW8_8 doubled;
        tool.LinearResizeDouble(&image, &doubled);
        EXPECT_TRUE(sameImage(doubled, expected)) << size;
        CIBImageRAW8_8 work;
        image.CopyTo(&work);
        tool.LinearResizeDouble(&work);
        EXPECT_TRUE(sameImage(work, expected)) << size << ", in place";
        // A borrowed buffer cannot take the new size: kind 3, pixels kept.
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(w) * h * 3);
        CIBImageRAW8_8 view(CIBImageBase::kSpaceSRGB);
        view.SetBufferWithoutCopy(pixels.data(), w, h, w * 6);
        try {
            tool.LinearResizeDouble(&view);
            ADD_FAILURE() << size << ", borrowed buffer took another size";
        } catch (const CIBException& exception) {
            EXPECT_EQ(exception.getKind(), CIBException::kArgument) << size;
        }
    }
}
