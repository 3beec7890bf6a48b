// The effects on packaged photos, held against OpenCV's filters where one
// does the same thing, with before | after pictures under
// build/test-output.
#include "CIBEffectGeometry_p.h"
#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <QString>

#include <cmath>

using namespace EffectImages;

namespace {

QString skimagePhoto(const char* name)
{
    return QStringLiteral(EFFECTS_SKIMAGE_DATA "/") + QLatin1String(name);
}

QString backgroundPhoto(const char* name)
{
    return QStringLiteral(EFFECTS_BACKGROUNDS "/") + QLatin1String(name);
}

cv::Mat asMat(CIBImageRAW8_8& image)
{
    return cv::Mat(image.GetHeight(), image.GetWidth(), CV_16UC3, image.GetImagePtr(),
                   static_cast<std::size_t>(image.GetStride()));
}

// The largest difference in 8-bit levels between our picture and OpenCV's.
double levelsApart(CIBImageRAW8_8& ours, const cv::Mat& theirs)
{
    cv::Mat difference;
    cv::absdiff(asMat(ours), theirs, difference);
    double most = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &most);
    return most / 256;
}

} // namespace

TEST(EffectPeers, ResizeFastShrinksLikeAreaAveraging)
{
    for (const char* name : {"chelsea.png", "coffee.png"}) {
        CIBImageRAW8_8 photo;
        ASSERT_TRUE(loadPhoto(skimagePhoto(name), photo)) << name;
        for (const double factor : {0.5, 1 / 3.0, 0.37}) {
            const int w = static_cast<int>(photo.GetWidth() * factor);
            const int h = static_cast<int>(photo.GetHeight() * factor);
            CIBImageRAW8_8 ours;
            CIBEffectTool().ResizeFast(&photo, &ours, w, h);
            cv::Mat theirs;
            cv::resize(asMat(photo), theirs, cv::Size(w, h), 0, 0, cv::INTER_AREA);
            EXPECT_LE(levelsApart(ours, theirs), 1.0) << name << " at " << factor;
        }
    }
}

TEST(EffectPeers, BinomialFiltersBlurLikeGaussianBlur)
{
    CIBImageRAW8_8 photo;
    ASSERT_TRUE(loadPhoto(skimagePhoto("coffee.png"), photo));
    for (const int radius : {1, 2, 3}) {
        CIBImageRAW8_8 ours;
        CIBEffectTool().GaussianFiller(&photo, &ours, radius);
        cv::Mat theirs;
        if (radius < 3) {
            cv::GaussianBlur(asMat(photo), theirs, cv::Size(2 * radius + 1, 2 * radius + 1), 0, 0,
                             cv::BORDER_REPLICATE);
        } else {
            // OpenCV's own 7-tap kernel is not the binomial one: give it ours.
            const cv::Mat kernel(1, 7, CV_64F, const_cast<double*>(CIBEffectTool::GaussianFillter7x7));
            cv::sepFilter2D(asMat(photo), theirs, -1, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        }
        EXPECT_LE(levelsApart(ours, theirs), 1.0) << "radius " << radius;
    }
}

TEST(EffectPhotos, SoftFocusOnChelsea)
{
    CIBImageRAW8_8 photo, out;
    ASSERT_TRUE(loadPhoto(skimagePhoto("chelsea.png"), photo));
    out.Create(photo.GetWidth(), photo.GetHeight());
    CIBSoftFocus().softFocus(&photo, &out, 10);
    const double kept = highPassEnergy(out) / highPassEnergy(photo);
    EXPECT_GE(kept, 0.10);
    EXPECT_LE(kept, 0.30);
    EXPECT_NEAR(meanLuma(out), meanLuma(photo), 1.0);
    EXPECT_TRUE(saveBeforeAfter(photo, out, QStringLiteral("softfocus-chelsea.png")));
}

TEST(EffectPhotos, FishEyeOnStorm)
{
    CIBImageRAW8_8 photo, out;
    ASSERT_TRUE(loadPhoto(backgroundPhoto("Storm.jpg"), photo));
    out.Create(photo.GetWidth(), photo.GetHeight());
    const CIBPoint centre{photo.GetWidth() / 2, photo.GetHeight() / 2};
    CIBFishEye().fishEye(&photo, &out, 2, centre);
    const std::uint16_t* before = photo.PictureRow(centre.y) + centre.x * 3;
    const std::uint16_t* after = out.PictureRow(centre.y) + centre.x * 3;
    EXPECT_TRUE(std::equal(before, before + 3, after));
    EXPECT_TRUE(saveBeforeAfter(photo, out, QStringLiteral("fisheye-storm.png")));
}

// The rocket stands in a drawn subject box; the sky and the lights around
// it are blurred and the lights spread into discs.
TEST(EffectPhotos, BackgroundBlurOnTheRocket)
{
    CIBImageRAW8_8 photo, out;
    ASSERT_TRUE(loadPhoto(skimagePhoto("rocket.jpg"), photo));
    const int W = photo.GetWidth(), H = photo.GetHeight();
    CIBImageY8 subject;
    fill(subject, W, H, [](int x, int y) { return std::uint8_t(x >= 290 && x < 352 && y >= 115 ? 255 : 0); });
    out.Create(W, H);
    CIBBackgroundBlur().backgroundBlur(&photo, &out, 5, &subject);

    // Where the softened edge is still 255 the subject is the source's.
    for (int y = 140; y < H; ++y)
        for (int x = 300; x < 342; ++x)
            ASSERT_TRUE(std::equal(photo.PictureRow(y) + x * 3, photo.PictureRow(y) + x * 3 + 3,
                                   out.PictureRow(y) + x * 3))
                << x << "," << y;
    // The background's fine detail is mostly gone: the left third, with its
    // tower, holds no subject.
    CIBImageRAW8_8 leftBefore, leftAfter;
    fill(leftBefore, 200, H, [&](int x, int y, std::uint16_t* rgb) { std::copy_n(photo.PictureRow(y) + x * 3, 3, rgb); });
    fill(leftAfter, 200, H, [&](int x, int y, std::uint16_t* rgb) { std::copy_n(out.PictureRow(y) + x * 3, 3, rgb); });
    EXPECT_LE(highPassEnergy(leftAfter), 0.3 * highPassEnergy(leftBefore));

    // The sensing image of the working size holds at least one light.
    CIBEffectTool tool;
    const auto [w, h] = CIBEffectGeometry::backgroundBlurWorkingSize(W, H);
    CIBImageRAW8_8 working, sensing;
    tool.ResizeFast(&photo, &working, w, h);
    tool.LinearResize(&working, &sensing, w / 2, h / 2);
    CIBClassArray<CIBPoint, 64> lights;
    CIBBackgroundBlur().hightLightSensing(&sensing, &lights, &subject);
    EXPECT_GE(lights.GetCount(), 1);
    EXPECT_TRUE(saveBeforeAfter(photo, out, QStringLiteral("bgblur-rocket.png")));
}

// Dune at level 1 with the band on the horizon: the band's rows are the
// source's with the contrast step, rows far from it lose most detail.
TEST(EffectPhotos, MiniatureOnTheDune)
{
    CIBImageRAW8_8 photo, source, out, contrasted;
    ASSERT_TRUE(loadPhoto(backgroundPhoto("Dune.jpg"), photo));
    const int H = photo.GetHeight();
    const int row = H * 11 / 20;
    photo.CopyTo(&source);
    out.Create(photo.GetWidth(), H);
    CIBMiniature().miniature(&source, &out, row, 1, 0);
    contrasted.SetColorSpace(photo.GetColorSpace());
    contrasted.Create(photo.GetWidth(), H);
    CIBMiniature().contrast(&photo, &contrasted, 1);
    const int half = static_cast<int>(H * 0.064 * 0.5);
    for (int y = row - half; y <= row + half; ++y)
        ASSERT_TRUE(std::equal(contrasted.PictureRow(y), contrasted.PictureRow(y) + 3 * photo.GetWidth(),
                               out.PictureRow(y)))
            << "row " << y;
    EXPECT_LE(highPassEnergy(out, 0, H / 8), 0.3 * highPassEnergy(contrasted, 0, H / 8));
    EXPECT_TRUE(saveBeforeAfter(photo, out, QStringLiteral("miniature-dune.png")));
}

TEST(EffectPhotos, PinholeOnCoffeeAndCamera)
{
    for (const char* name : {"coffee.png", "camera.png"}) {
        CIBImageRAW8_8 photo, out, scratch;
        ASSERT_TRUE(loadPhoto(skimagePhoto(name), photo)) << name;
        out.Create(photo.GetWidth(), photo.GetHeight());
        CIBPinhole().pinholeFAST(&photo, &out, 6, &scratch);
        // The corners darken more than the middle.
        const auto lumaAt = [&](const CIBImageRAW8_8& image, int x, int y) {
            const std::uint16_t* p = image.PictureRow(y) + x * 3;
            return (p[0] + p[1] + p[2]) / 3.0;
        };
        EXPECT_LT(lumaAt(out, 2, 2), lumaAt(photo, 2, 2)) << name;
        const QString file = QStringLiteral("pinhole-") + QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)
            + QStringLiteral(".png");
        EXPECT_TRUE(saveBeforeAfter(photo, out, file));
    }
    // camera.png is grey: it stays grey.
    CIBImageRAW8_8 camera, out, scratch;
    ASSERT_TRUE(loadPhoto(skimagePhoto("camera.png"), camera));
    out.Create(camera.GetWidth(), camera.GetHeight());
    CIBPinhole().pinholeFAST(&camera, &out, 10, &scratch);
    for (int y = 0; y < out.GetHeight(); ++y)
        for (int x = 0; x < out.GetWidth(); ++x) {
            const std::uint16_t* p = out.PictureRow(y) + x * 3;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        }
}
