#include "CIBEffectGeometry_p.h"
#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

using namespace EffectImages;
using namespace CIBEffectGeometry;

namespace {

CIBException::CIBEx_t kindOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CIBException& exception) {
        return exception.getKind();
    }
    return static_cast<CIBException::CIBEx_t>(0);
}

} // namespace

TEST(EffectSizes, SoftFocusBackgroundBlurAndBoxMean)
{
    struct Row {
        const char* what;
        Size got;
        Size expected;
    };
    const Row rows[] = {
        {"soft focus 3000 x 2000 level 3", softFocusBlurSize(3000, 2000, 3), {333, 250}},
        {"soft focus 2000 x 3000 level 3", softFocusBlurSize(2000, 3000, 3), {250, 333}},
        {"soft focus square level 3", softFocusBlurSize(900, 900, 3), {333, 250}},
        {"soft focus 4000 x 3000 level 1", softFocusBlurSize(4000, 3000, 1), {1000, 750}},
        {"soft focus 4000 x 3000 level 10", softFocusBlurSize(4000, 3000, 10), {100, 75}},
        {"background blur square", backgroundBlurWorkingSize(1200, 1200), {960, 960}},
        {"background blur four to one", backgroundBlurWorkingSize(4000, 1000), {3840, 960}},
        {"background blur capped", backgroundBlurWorkingSize(12000, 1000), {5000, 960}},
        {"background blur upright", backgroundBlurWorkingSize(1000, 2000), {960, 1920}},
        {"background blur 100 MP sides", backgroundBlurWorkingSize(12240, 8170), {1438, 960}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.got.width, row.expected.width) << row.what;
        EXPECT_EQ(row.got.height, row.expected.height) << row.what;
    }
    EXPECT_EQ(shadeOffRadius(3000, 1920, 30), 60);
    EXPECT_EQ(shadeOffRadius(5000, 4000, 30), 90);
    EXPECT_EQ(shadeOffRadius(480, 600, 30), 30);
}

TEST(EffectSizes, BokehDiscOfLevelOne)
{
    const BokehDisc disc(1);
    const int halfWidths[5] = {1, 2, 2, 2, 1};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(disc.start[static_cast<std::size_t>(row)], -halfWidths[row]) << row;
        EXPECT_EQ(disc.end[static_cast<std::size_t>(row)], halfWidths[row] + 1) << row;
    }
    EXPECT_DOUBLE_EQ(disc.weights[2 * 5 + 2], 0.05);
    EXPECT_DOUBLE_EQ(disc.weights[2 * 5 + 0], 0.1);
    // Every level's disc is symmetric and widest in the middle row.
    for (int level = 1; level <= 10; ++level) {
        const BokehDisc d(level);
        for (int row = 0; row < d.size; ++row) {
            EXPECT_EQ(d.start[static_cast<std::size_t>(row)], d.start[static_cast<std::size_t>(d.size - 1 - row)]);
            EXPECT_EQ(d.end[static_cast<std::size_t>(row)], -d.start[static_cast<std::size_t>(row)] + 1);
        }
        EXPECT_EQ(d.start[static_cast<std::size_t>(d.radius)], -d.radius) << level;
    }
}

TEST(EffectSizes, PinholeShapeAtLevelFive)
{
    const PinholeShape shape = pinholeShape(3000, 2000, 5);
    EXPECT_EQ(shape.keptRadius, 992);
    EXPECT_DOUBLE_EQ(shape.saturation, 0.75);
    const double q = std::sqrt(1500.0 * 1500 + 1000.0 * 1000);
    const double m = shape.curve * (q - 992) * (q - 992) + 1;
    EXPECT_NEAR((1 - m) * 65280, 35515, 1);
}

// Every effect refuses a level or centre out of range with kind 3 before it
// writes anything.
TEST(Effects, OutOfRangeArgumentsAreRefusedBeforeAnyWrite)
{
    CIBImageRAW8_8 src, dst, before;
    fillRandom(src, 40, 30, 1);
    fillRandom(dst, 40, 30, 2);
    dst.CopyTo(&before);
    CIBImageY8 mask;
    fillRandom(mask, 10, 10, 3);
    CIBImageY8 noMask;
    CIBImageRAW8_8 smaller;
    fillRandom(smaller, 39, 30, 4);
    struct Row {
        const char* what;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"soft focus 0", [&] { CIBSoftFocus().softFocus(&src, &dst, 0); }},
        {"soft focus 11", [&] { CIBSoftFocus().softFocus(&src, &dst, 11); }},
        {"fish-eye 0", [&] { CIBFishEye().fishEye(&src, &dst, 0, {20, 15}); }},
        {"fish-eye 4", [&] { CIBFishEye().fishEye(&src, &dst, 4, {20, 15}); }},
        {"fish-eye centre at x = W", [&] { CIBFishEye().fishEye(&src, &dst, 1, {40, 15}); }},
        {"fish-eye centre at y = -1", [&] { CIBFishEye().fishEye(&src, &dst, 1, {20, -1}); }},
        {"background blur 0", [&] { CIBBackgroundBlur().backgroundBlur(&src, &dst, 0, &mask); }},
        {"background blur 11", [&] { CIBBackgroundBlur().backgroundBlur(&src, &dst, 11, &mask); }},
        {"background blur without mask", [&] { CIBBackgroundBlur().backgroundBlur(&src, &dst, 3, &noMask); }},
        {"quick background blur 0", [&] { CIBBackgroundBlur().backgroundBlurQuick(&src, &dst, 0, &mask); }},
        {"quick background blur 11", [&] { CIBBackgroundBlur().backgroundBlurQuick(&src, &dst, 11, &mask); }},
        {"quick background blur without mask",
         [&] { CIBBackgroundBlur().backgroundBlurQuick(&src, &dst, 3, &noMask); }},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(kindOf(row.call), CIBException::kArgument) << row.what;
        EXPECT_TRUE(sameImage(dst, before)) << row.what;
    }
    // A fish-eye destination of another size would be written past its end.
    CIBImageRAW8_8 smallerBefore;
    smaller.CopyTo(&smallerBefore);
    EXPECT_EQ(kindOf([&] { CIBFishEye().fishEye(&src, &smaller, 1, {20, 15}); }), CIBException::kArgument);
    EXPECT_TRUE(sameImage(smaller, smallerBefore));
}

// The fish-eye read from a picture whose red and green code the column and
// row: each output pixel shows where it sampled the source.
TEST(Effects, FishEyeSamplesWhereTheLensPutsThem)
{
    CIBImageRAW8_8 coded, out;
    fill(coded, 4000, 3000, [](int x, int y, std::uint16_t* rgb) {
        rgb[0] = static_cast<std::uint16_t>(x * 16);
        rgb[1] = static_cast<std::uint16_t>(y * 16);
        rgb[2] = 0;
    });
    out.Create(4000, 3000);
    CIBFishEye().fishEye(&coded, &out, 1, {2000, 1500});
    auto sampled = [&](int x, int y, int c) { return out.PictureRow(y)[x * 3 + c] / 16.0; };
    EXPECT_NEAR(sampled(0, 0, 0), 73.115, 0.07);
    EXPECT_NEAR(sampled(0, 0, 1), 54.837, 0.07);
    EXPECT_NEAR(sampled(3000, 1500, 0), 2783.586, 0.07);
    EXPECT_NEAR(sampled(3000, 1500, 1), 1500, 0.07);
    EXPECT_EQ(sampled(2000, 1500, 0), 2000);
    EXPECT_EQ(sampled(2000, 1500, 1), 1500);
    // A straight row of the source bows: output row 750 samples nearer the
    // centre in the middle (magnified) than at the sides.
    EXPECT_GT(sampled(2000, 750, 1), sampled(0, 750, 1) + 100);

    // The centre on the last column and row is taken.
    CIBImageRAW8_8 small, smallOut;
    fillRandom(small, 30, 20, 8);
    smallOut.Create(30, 20);
    EXPECT_NO_THROW(CIBFishEye().fishEye(&small, &smallOut, 3, {29, 19}));
}

// The box mean's running column sums give the sums of every clipped window
// taken afresh.
TEST(Effects, ShadeOffEqualsFreshWindowSums)
{
    for (const Size size : {Size{1, 1}, Size{5, 3}, Size{37, 23}, Size{64, 130}})
        for (int radius : {0, 1, 4, 30}) {
            CIBImageY8 src, dst;
            fillRandom(src, size.width, size.height, static_cast<std::uint32_t>(radius + size.width), 10);
            dst.Create(size.width, size.height);
            CIBBackgroundBlur().ShadeOff(&src, &dst, radius);
            const int e = shadeOffRadius(size.width, size.height, radius);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    long sum = 0, count = 0;
                    for (int yy = std::max(0, y - e); yy <= std::min(size.height - 1, y + e); ++yy)
                        for (int xx = std::max(0, x - e); xx <= std::min(size.width - 1, x + e); ++xx) {
                            sum += src.PictureRow(yy)[xx];
                            ++count;
                        }
                    ASSERT_EQ(dst.PictureRow(y)[x], sum / count) << size.width << " x " << size.height << " r "
                                                                   << radius << " at " << x << "," << y;
                }
            // In place gives the same.
            CIBImageY8 same;
            src.CopyTo(&same);
            CIBBackgroundBlur().ShadeOff(&same, &same, radius);
            EXPECT_TRUE(sameImage(same, dst));
        }
    CIBImageY8 image;
    fillRandom(image, 4, 4, 1);
    EXPECT_EQ(kindOf([&] { CIBBackgroundBlur().ShadeOff(&image, &image, 31); }), CIBException::kArgument);
    EXPECT_EQ(kindOf([&] { CIBBackgroundBlur().ShadeOff(&image, nullptr, 3); }), CIBException::kArgument);
}

TEST(Effects, HighlightsAreIsolatedBrightBackgroundPixelsOffTheBorder)
{
    CIBImageRAW8_8 image;
    const CIBPoint lights[] = {{20, 20}, {0, 10}, {39, 25}, {30, 5}};
    fill(image, 40, 30, [&](int x, int y, std::uint16_t* rgb) {
        bool light = false;
        for (const CIBPoint& p : lights)
            light = light || (p.x == x && p.y == y);
        rgb[0] = rgb[1] = rgb[2] = light ? 65280 : 20000;
    });
    CIBImageY8 mask;
    fill(mask, 40, 30, [](int x, int) { return std::uint8_t(x >= 28 ? 255 : 0); });
    CIBClassArray<CIBPoint, 64> points;
    CIBBackgroundBlur().hightLightSensing(&image, &points, &mask);
    // (0, 10) sits on the first column, where a clamped test pixel is the
    // pixel itself; (39, 25) and (30, 5) lie on subject.
    ASSERT_EQ(points.GetCount(), 1);
    EXPECT_EQ(points.GetAt(0), (CIBPoint{20, 20}));
}

// Masks all subject or all background leave the subject as it was: the
// composite lays the source back wherever the edge mask is 255.
TEST(Effects, BackgroundBlurKeepsAnAllSubjectPicture)
{
    CIBImageRAW8_8 src;
    fillRandom(src, 300, 200, 12);
    CIBImageY8 subject;
    fill(subject, 60, 40, [](int, int) { return std::uint8_t{255}; });
    for (const bool quick : {false, true}) {
        CIBImageRAW8_8 dst;
        dst.Create(300, 200);
        if (quick)
            CIBBackgroundBlur().backgroundBlurQuick(&src, &dst, 4, &subject);
        else
            CIBBackgroundBlur().backgroundBlur(&src, &dst, 4, &subject);
        EXPECT_TRUE(sameImage(src, dst)) << (quick ? "quick" : "full");
    }
}

namespace {

// Grey noise around 24000 with a red disc in the middle, and a disc a little
// larger as the subject mask at a quarter of the size.
struct RedSubject {
    static constexpr int W = 320, H = 240, CX = 160, CY = 120, R = 60;
    CIBImageRAW8_8 picture;
    CIBImageY8 mask;

    RedSubject()
    {
        CIBImageRAW8_8 noise;
        fillRandom(noise, W, H, 21);
        fill(picture, W, H, [&](int x, int y, std::uint16_t* rgb) {
            if ((x - CX) * (x - CX) + (y - CY) * (y - CY) <= R * R) {
                rgb[0] = 60000;
                rgb[1] = rgb[2] = 4000;
                return;
            }
            const int grey = 20000 + noise.PictureRow(y)[x * 3] / 8;
            rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint16_t>(grey);
        });
        fill(mask, W / 4, H / 4, [](int x, int y) {
            const int dx = 4 * x + 2 - CX, dy = 4 * y + 2 - CY;
            return std::uint8_t(dx * dx + dy * dy <= (R + 4) * (R + 4) ? 255 : 0);
        });
    }
};

// The spread of the grey level over a square of the picture.
double greyDeviation(const CIBImageRAW8_8& image, int left, int top, int side)
{
    double sum = 0, squares = 0;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            const double v = image.PictureRow(y)[x * 3 + 1];
            sum += v;
            squares += v * v;
        }
    const double n = double(side) * side;
    return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

} // namespace

// The quick form smooths the background, lays the subject back as it was
// and blurs no subject colour into the background around it.
TEST(Effects, QuickBackgroundBlurKeepsTheSubjectOutOfTheBackground)
{
    RedSubject scene;
    CIBImageRAW8_8 src, dst;
    scene.picture.CopyTo(&src);
    dst.Create(RedSubject::W, RedSubject::H);
    CIBBackgroundBlur().backgroundBlurQuick(&src, &dst, 6, &scene.mask);
    EXPECT_TRUE(sameImage(src, scene.picture)) << "the source is only read";
    for (int y = RedSubject::CY - 30; y <= RedSubject::CY + 30; ++y)
        for (int x = RedSubject::CX - 30; x <= RedSubject::CX + 30; ++x)
            ASSERT_EQ(std::memcmp(dst.PictureRow(y) + x * 3, src.PictureRow(y) + x * 3, 6), 0) << x << "," << y;
    EXPECT_LT(greyDeviation(dst, 4, 4, 40), greyDeviation(src, 4, 4, 40) * 0.3);
    // A ring just outside the mask's soft rim stays grey.
    for (int a = 0; a < 360; a += 15) {
        const double t = a * 3.14159265358979 / 180;
        const int x = RedSubject::CX + int(std::lround((RedSubject::R + 16) * std::cos(t)));
        const int y = RedSubject::CY + int(std::lround((RedSubject::R + 16) * std::sin(t)));
        const std::uint16_t* p = dst.PictureRow(y) + x * 3;
        EXPECT_LT(std::abs(p[0] - p[1]), 600) << "red at " << x << "," << y;
    }

    // The same bytes in place, at odd sizes and at each end of the levels.
    CIBImageRAW8_8 same;
    src.CopyTo(&same);
    CIBBackgroundBlur().backgroundBlurQuick(&same, &same, 6, &scene.mask);
    EXPECT_TRUE(sameImage(same, dst));
    for (const auto& [width, height, level] : {std::tuple{301, 199, 1}, std::tuple{301, 199, 10}, std::tuple{5, 3, 10}}) {
        CIBImageRAW8_8 odd, out;
        fillRandom(odd, width, height, 22);
        out.Create(width, height);
        CIBBackgroundBlur().backgroundBlurQuick(&odd, &out, level, &scene.mask);
        EXPECT_EQ(out.GetWidth(), width);
        EXPECT_EQ(out.GetHeight(), height);
    }
}

// Each truncated average contribution may lose a unit, no more than a few
// over the resizes; grey stays grey.
TEST(Effects, SoftFocusKeepsAFlatGreyPicture)
{
    CIBImageRAW8_8 src, dst;
    fill(src, 120, 80, [](int, int, std::uint16_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 30000; });
    dst.Create(120, 80);
    CIBSoftFocus().softFocus(&src, &dst, 10);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint16_t* p = dst.PictureRow(y) + x * 3;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
            ASSERT_NEAR(p[0], 30000, 8) << x << "," << y;
        }
}

TEST(Effects, MiniatureChecksAndBandWidths)
{
    EXPECT_EQ(CIBMiniature::getMiniatureWidth(1), 44);
    EXPECT_EQ(CIBMiniature::getMiniatureWidth(2), 29);
    EXPECT_EQ(CIBMiniature::getMiniatureWidth(3), 14);
    EXPECT_EQ(CIBMiniature::getMiniatureWidth(0), 0);
    EXPECT_EQ(CIBMiniature::getMiniatureWidth(4), 0);

    CIBImageRAW8_8 src, dst, before;
    fillRandom(src, 60, 40, 5);
    fillRandom(dst, 60, 40, 6);
    dst.CopyTo(&before);
    for (const auto& [level, row] : {std::pair{0, 10}, std::pair{4, 10}, std::pair{2, 40}, std::pair{2, -1}}) {
        EXPECT_EQ(kindOf([&, row = row, level = level] { CIBMiniature().miniature(&src, &dst, row, level, 0); }), CIBException::kArgument)
            << level << " row " << row;
        EXPECT_TRUE(sameImage(dst, before));
    }
    // The band may touch either edge; a square picture works upright.
    for (const int row : {0, 39}) {
        CIBImageRAW8_8 copy;
        src.CopyTo(&copy);
        EXPECT_NO_THROW(CIBMiniature().miniature(&copy, &dst, row, 1, 0)) << row;
        EXPECT_EQ(dst.GetWidth(), 60);
        EXPECT_EQ(dst.GetHeight(), 40);
    }
    CIBImageRAW8_8 square;
    fillRandom(square, 50, 50, 7);
    EXPECT_NO_THROW(CIBMiniature().miniature(&square, &dst, 25, 3, 0));
}

// After a miniature the source holds the blended picture and the
// destination that picture with the contrast step.
TEST(Effects, MiniatureLeavesTheBlendInTheSourceAndTheContrastInTheDestination)
{
    CIBImageRAW8_8 src, dst, contrasted;
    fillRandom(src, 90, 70, 21);
    dst.Create(90, 70);
    CIBMiniature().miniature(&src, &dst, 30, 2, 0);
    contrasted.SetColorSpace(src.GetColorSpace());
    contrasted.Create(90, 70);
    CIBMiniature().contrast(&src, &contrasted, 2);
    EXPECT_TRUE(sameImage(dst, contrasted));
}

// The miniature and the soft focus grow their last picture into the
// destination's own buffer when it has one: a destination of the source's
// size, of another size, or (miniature) borrowed, ends with the same bytes,
// and the miniature's source with the same blend.
TEST(Effects, MiniatureAndSoftFocusBytesDoNotDependOnTheDestinationsBuffer)
{
    CIBImageRAW8_8 scene;
    fillRandom(scene, 97, 61, 33);
    auto miniature = [&](CIBImageRAW8_8& dst, CIBImageRAW8_8& blended) {
        scene.CopyTo(&blended);
        CIBMiniature().miniature(&blended, &dst, 20, 2, 0);
    };
    auto softFocus = [&](CIBImageRAW8_8& dst, CIBImageRAW8_8&) { CIBSoftFocus().softFocus(&scene, &dst, 6); };
    const std::function<void(CIBImageRAW8_8&, CIBImageRAW8_8&)> effects[2] = {miniature, softFocus};
    for (int effect = 0; effect < 2; ++effect) {
        CIBImageRAW8_8 sameSize, sameSizeSource, otherSize, otherSizeSource;
        fillRandom(sameSize, 97, 61, 34);
        fillRandom(otherSize, 13, 200, 35);
        effects[effect](sameSize, sameSizeSource);
        effects[effect](otherSize, otherSizeSource);
        EXPECT_TRUE(sameImage(sameSize, otherSize)) << effect;
        EXPECT_TRUE(sameImage(sameSizeSource, otherSizeSource)) << effect;
        EXPECT_FALSE(sameImage(sameSize, scene)) << effect;
    }
    std::vector<std::uint16_t> pixels(97 * 61 * 3, 5);
    CIBImageRAW8_8 borrowed(CIBImageBase::kSpaceSRGB), borrowedSource, owned, ownedSource;
    borrowed.SetBufferWithoutCopy(pixels.data(), 97, 61, 97 * 6);
    owned.Create(97, 61);
    miniature(borrowed, borrowedSource);
    miniature(owned, ownedSource);
    EXPECT_TRUE(sameImage(borrowed, owned));
    EXPECT_TRUE(sameImage(borrowedSource, ownedSource));
}

TEST(Effects, PinholeKeepsGreyGrey)
{
    CIBImageRAW8_8 src, dst, scratch;
    fill(src, 300, 200, [](int x, int y, std::uint16_t* rgb) { rgb[0] = rgb[1] = rgb[2] = std::uint16_t((x * 211 + y * 97) % 65281); });
    dst.Create(300, 200);
    CIBPinhole().pinholeFAST(&src, &dst, 7, &scratch);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const std::uint16_t* p = dst.PictureRow(y) + x * 3;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        }
    EXPECT_EQ(kindOf([&] { CIBPinhole().pinholeFAST(&src, &dst, 11, &scratch); }), CIBException::kArgument);
    EXPECT_EQ(kindOf([&] { CIBPinhole().pinholeFAST(&src, &dst, 0, &scratch); }), CIBException::kArgument);
}
