// The automatic corrections on the packaged test photos. Each case writes a
// strip to build/test-output/ for a person to look at:
//   photofix-coffee.png   squeezed to 40..200 | photo fix
//   drc-astronaut.png     face darkened to a third | LUT A only | with DRC
//   backlight-astronaut.png  darkened face | backlight correction
//   noise-coffee.png      noisy | ours | bilateral | non-local means
//   mono-chelsea.png, sepia-chelsea.png  photo | converted
//   gamut-color.png       chart | photo fix with saturation

#include "AutoImages.h"
#include "CIBCorrectionAuto.h"
#include "CIBJobManager.h"
#include "CIBParamPrv.h"
#include "PhotoSupport.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// The result has the size of the given image and starts black, ready to be a correction's output.
std::unique_ptr<CIBImageRAW8_8> blankLike(CIBImageRAW8_8& image)
{
    return autoImage(image.GetWidth(), image.GetHeight(), [](int, int, int) { return std::uint16_t(0); });
}

// The face of the astronaut photo.
constexpr int kFaceLeft = 172, kFaceTop = 78, kFaceRight = 258, kFaceBottom = 178;

// The right and bottom bounds are exclusive, so 86 x 100 pixels are darkened in place. The tests
// call this before they measure the photo, so that the statistics and masks see the dark face.
void darkenFace(CIBImageRAW8_8& image)
{
    for (int y = kFaceTop; y < kFaceBottom; ++y)
        for (int x = kFaceLeft; x < kFaceRight; ++x)
            for (int c = 0; c < 3; ++c)
                autoPixel(image, x, y)[c] = static_cast<std::uint16_t>(autoPixel(image, x, y)[c] / 3);
}

TEST(PhotoFix, squeezedCoffeeSpreadsItsLevels)
{
    auto photo = photoLoad(QStringLiteral("coffee.png"));
    ASSERT_TRUE(photo);
    // Level 0 becomes 40 * 256 = 10240 and 65280 becomes 10240 + 40960 = 51200, which is level
    // 200. The multiplication comes before the division to keep precision.
    auto squeezed = autoImage(photo->GetWidth(), photo->GetHeight(),
        [&](int x, int y, int c) { return std::uint16_t(40 * 256 + autoPixel(*photo, x, y)[c] * 160 / 255); });
    auto prv = std::make_unique<CIBParamPrv>();
    prv->lutA.SetColorMode(0);
    prv->lutB.SetColorMode(0);
    auto info = std::make_unique<tagGLMPRVINFO>();
    // The parameters have to be made before the correction runs, since this call prepares the
    // tables in prv that the correction applies. It also fills info with the levels printed below.
    CIBPhotoFixMakeParam(prv.get(), photoFixRun(*squeezed, 5), info.get());
    auto fixed = blankLike(*squeezed);
    CIB_Glowmend_Correction(squeezed.get(), fixed.get(), prv.get());
    // Percentiles 1 and 99 stand in for the extremes, so a few stray pixels cannot decide the
    // spread.
    const double before = photoLumaPercentile(*squeezed, 99) - photoLumaPercentile(*squeezed, 1);
    const double after = photoLumaPercentile(*fixed, 99) - photoLumaPercentile(*fixed, 1);
    std::printf("levels %d/%d -> %d/%d, spread %.1f -> %.1f\n", info->shadowIn, info->highlightIn, info->shadowOut,
        info->highlightOut, before, after);
    // The spread must grow by at least 30 percent; a spread of 100 levels has to reach 130.
    EXPECT_GE(after, 1.3 * before);
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("photofix-coffee.png"), {photoToQImage(*squeezed), photoToQImage(*fixed)}));
}

TEST(PhotoFix, drcLiftsADarkFaceAndKeepsTheHighlights)
{
    auto photo = photoLoad(QStringLiteral("astronaut.png"));
    ASSERT_TRUE(photo);
    darkenFace(*photo);
    auto prv = std::make_unique<CIBParamPrv>();
    prv->lutA.SetColorMode(0);
    prv->lutB.SetColorMode(0);
    prv->dynamicRangeWeight = 100;
    CIBImageY8 grey;
    photoSensingGrey(*photo, grey);
    // The mask goes into greyWork[2], where the correction looks for it. It is built from the
    // darkened photo so that it matches the pixels being corrected.
    photoDrcMask(grey, prv->greyWork[2]);
    CIBPhotoFixRun run = photoFixRun(*photo, 1);
    // The face must join the run before the parameters are made. Its rectangle is the one that was
    // darkened.
    photoAddFace(run, *photo, kFaceLeft, kFaceTop, kFaceRight, kFaceBottom);
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIBPhotoFixMakeParam(prv.get(), run, info.get());
    // A zero weight or an unfilled table B would leave nothing of the DRC blend to test, so the
    // test stops here in that case.
    ASSERT_NE(prv->dynamicRangeWeight, 0);
    ASSERT_TRUE(prv->lutB.IsFilled());
    // Table A alone gives the baseline that shows what the DRC step adds in the highlights.
    auto onlyA = blankLike(*photo);
    photo->Apply3DLUT(onlyA.get(), &prv->lutA);
    auto fixed = blankLike(*photo);
    CIB_Glowmend_Correction(photo.get(), fixed.get(), prv.get());

    const double before = photoMeanLuma(*photo, kFaceLeft, kFaceTop, kFaceRight, kFaceBottom);
    const double after = photoMeanLuma(*fixed, kFaceLeft, kFaceTop, kFaceRight, kFaceBottom);
    const double target = info->lutB.drcTarget;
    std::printf("face %.1f -> %.1f, target %.1f, NR gain %.1f\n", before, after, target, prv->dynamicRangeRatio);
    // The lift must cover two thirds of the gap: from 40 with a target of 100, the face has to
    // reach at least 80.
    EXPECT_GE(after - before, 2.0 / 3.0 * (target - before));
    // The brightest tenth of the LUT A result keeps its levels.
    const double top = photoLumaPercentile(*onlyA, 90);
    double worst = 0, sum = 0;
    std::vector<double> changes;
    // Pixels are chosen by their level in the table A result, not in the final one, so the DRC
    // step cannot influence which pixels are judged.
    for (int y = 0; y < onlyA->GetHeight(); ++y)
        for (int x = 0; x < onlyA->GetWidth(); ++x)
            if (photoLuma(autoPixel(*onlyA, x, y)) >= top) {
                const double d = std::fabs(photoLuma(autoPixel(*fixed, x, y)) - photoLuma(autoPixel(*onlyA, x, y)));
                worst = std::max(worst, d);
                sum += d;
                changes.push_back(d);
            }
    // The p95 index below needs sorted values; with 1000 changes it reads entry 950. The mean is
    // the figure with a limit, while p95 and the largest change are just printed.
    std::sort(changes.begin(), changes.end());
    const double meanChange = sum / double(changes.size());
    std::printf("top tenth from %.1f: mean change %.2f, p95 %.2f, largest %.2f\n", top, meanChange,
        changes[changes.size() * 95 / 100], worst);
    // LUT B takes level 200 to white; the mask leaves the bright areas
    // (255 - mask) / 255 of that lift, about 7.6 levels on this photo.
    EXPECT_LE(meanChange, 8.0);
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("drc-astronaut.png"),
        {photoToQImage(*photo), photoToQImage(*onlyA), photoToQImage(*fixed)}));
}

// The corners go row by row: top left, top right, bottom left, bottom right. They do not run
// around the outline.
CIBFacePosition astronautFace()
{
    CIBFacePosition face;
    face.corners[0] = {kFaceLeft, kFaceTop};
    face.corners[1] = {kFaceRight, kFaceTop};
    face.corners[2] = {kFaceLeft, kFaceBottom};
    face.corners[3] = {kFaceRight, kFaceBottom};
    return face;
}

TEST(Backlight, darkFaceReachesItsTarget)
{
    auto photo = photoLoad(QStringLiteral("astronaut.png"));
    ASSERT_TRUE(photo);
    darkenFace(*photo);
    CIBFaceArray faces;
    faces.InsertAt(0, astronautFace());
    int imageMean = 0, faceMean = 0;
    // The two means come back through the reference arguments. The face mean later serves as an
    // index into the curve, so both use the curve's luminance scale.
    CIBBackLight::CIBGetAverageLuminance(photo.get(), &faces, imageMean, faceMean);
    ASSERT_GT(faceMean, 0);
    CIBArray<unsigned short, 256> curve;
    CIBBackLight::CIBMakeBLCGammaCurve(imageMean, faceMean, &curve, 8);
    // The target is the curve's value at the mean face luminance.
    const int target = curve.GetData()[faceMean];
    auto fixed = blankLike(*photo);
    CIBBackLight::CIBCorrectBackLight(photo.get(), fixed.get(), &curve);
    int imageAfter = 0, faceAfter = 0;
    CIBBackLight::CIBGetAverageLuminance(fixed.get(), &faces, imageAfter, faceAfter);
    std::printf("image %d, face %d -> %d, target %d\n", imageMean, faceMean, faceAfter, target);
    // This check rules out a curve that leaves the face as it was, which could otherwise pass the
    // closeness check.
    EXPECT_GT(target, faceMean);
    // The mean of curved pixels is not exactly the curve of their mean, so 4 percent is allowed; a
    // target of 20000 leaves 800 either way.
    EXPECT_NEAR(faceAfter, target, 0.04 * target);
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("backlight-astronaut.png"), {photoToQImage(*photo), photoToQImage(*fixed)}));
}

// Samples are rounded to the nearest 8-bit level. 65535 would round to 256 and wrap to 0 in a
// byte, hence the cap at 255. The channels stay in RGB order, which the grey conversion and the
// QImage format below rely on.
cv::Mat toMat(CIBImageRAW8_8& image)
{
    cv::Mat mat(image.GetHeight(), image.GetWidth(), CV_8UC3);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                mat.at<cv::Vec3b>(y, x)[c] = static_cast<uchar>(std::min(255, (autoPixel(image, x, y)[c] + 128) / 256));
    return mat;
}

QImage matImage(const cv::Mat& mat)
{
    // This QImage constructor borrows the matrix's memory. The deep copy lets the result outlive
    // the matrix, and passing step as the line length allows for padded rows.
    return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_RGB888).copy();
}

// PSNR over the pixels the mask selects (all when empty).
double psnr(const cv::Mat& clean, const cv::Mat& test, const cv::Mat& mask)
{
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < clean.rows; ++y) {
        for (int x = 0; x < clean.cols; ++x) {
            // An empty mask has no element to read, so emptiness is tested first.
            if (!mask.empty() && !mask.at<uchar>(y, x))
                continue;
            for (int c = 0; c < 3; ++c) {
                const double d = double(clean.at<cv::Vec3b>(y, x)[c]) - test.at<cv::Vec3b>(y, x)[c];
                sum += d * d;
            }
            // The count is in channel samples, three per pixel, to match the three squared
            // differences added above.
            count += 3;
        }
    }
    // A mean squared error of 64, as from unclipped noise with sigma 8, gives 10 * log10(65025 /
    // 64), about 30.1 dB. Equal images give infinity. The mask must select at least one pixel for
    // the mean to exist.
    return 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

TEST(NoiseReduction, coffeeWithSigma8Noise)
{
    auto clean = photoLoad(QStringLiteral("coffee.png"));
    ASSERT_TRUE(clean);
    // The fixed seed repeats the same noise on each run with a given standard library. The normal
    // distribution's exact output may differ between libraries.
    std::mt19937 random(8);
    std::normal_distribution<double> noise(0, 8);
    auto noisy = autoImage(clean->GetWidth(), clean->GetHeight(), [&](int x, int y, int c) {
        // The integer division drops to whole 8-bit levels before the noise is added, and each
        // channel gets its own draw. After clamping, the largest sample is 255 * 256 = 65280,
        // which fits 16 bits.
        const double v = autoPixel(*clean, x, y)[c] / 256 + noise(random);
        return std::uint16_t(std::clamp(std::lround(v), 0L, 255L) * 256);
    });
    auto prv = std::make_unique<CIBParamPrv>();
    prv->JobNewEntry(kJobNoiseReduction, 10, CIBQuadrangle());
    CIBImageY8 grey;
    // The grey image and both masks come from the noisy photo, as they would in real use, and must
    // be ready in greyWork[2] and greyWork[3] before the filter runs.
    photoSensingGrey(*noisy, grey);
    photoDrcMask(grey, prv->greyWork[2]);
    IICN_Sensing(&grey, &prv->greyWork[3], prv.get());
    auto ours = blankLike(*noisy);
    // The output starts as the noisy photo, so a pixel the filter does not write keeps its input
    // value instead of black.
    noisy->CopyTo(ours.get());
    IB_CorrectionMain_NR(noisy.get(), ours.get(), prv.get());

    const cv::Mat cleanMat = toMat(*clean), noisyMat = toMat(*noisy), oursMat = toMat(*ours);
    cv::Mat bilateral, nlMeans;
    // Diameter 9, colour sigma twice the noise's.
    cv::bilateralFilter(noisyMat, bilateral, 9, 16, 9);
    // Both filter strengths equal the noise sigma of 8, with 7-pixel patches compared over a
    // 21-pixel search window.
    cv::fastNlMeansDenoisingColored(noisyMat, nlMeans, 8, 8, 7, 21);

    // Flat dark areas of the clean photo: dark and with little local spread.
    cv::Mat greyClean, mean, meanSq;
    cv::cvtColor(cleanMat, greyClean, cv::COLOR_RGB2GRAY);
    // The squares below need float, since 8-bit products would saturate at 255.
    greyClean.convertTo(greyClean, CV_32F);
    cv::blur(greyClean, mean, cv::Size(7, 7));
    cv::blur(greyClean.mul(greyClean), meanSq, cv::Size(7, 7));
    cv::Mat flatDark(cleanMat.rows, cleanMat.cols, CV_8U);
    for (int y = 0; y < flatDark.rows; ++y)
        for (int x = 0; x < flatDark.cols; ++x) {
            const float m = mean.at<float>(y, x);
            // Variance is the mean of the squares minus the square of the mean. A mean of 50 and a
            // mean square of 2505 give 5, which is below 9, so the pixel counts as flat. The limit
            // means a standard deviation under 3 levels over 7 x 7 pixels.
            flatDark.at<uchar>(y, x) = m < 100 && meanSq.at<float>(y, x) - m * m < 9 ? 255 : 0;
        }
    // The matrix is left empty, which psnr takes as the whole picture.
    const cv::Mat all;
    const double pNoisy = psnr(cleanMat, noisyMat, all), pOurs = psnr(cleanMat, oursMat, all);
    const double fNoisy = psnr(cleanMat, noisyMat, flatDark), fOurs = psnr(cleanMat, oursMat, flatDark);
    const double fBilateral = psnr(cleanMat, bilateral, flatDark), fNl = psnr(cleanMat, nlMeans, flatDark);
    std::printf("PSNR whole: noisy %.2f ours %.2f bilateral %.2f nl-means %.2f\n", pNoisy, pOurs,
        psnr(cleanMat, bilateral, all), psnr(cleanMat, nlMeans, all));
    std::printf("PSNR flat dark (%d px): noisy %.2f ours %.2f bilateral %.2f nl-means %.2f\n",
        cv::countNonZero(flatDark), fNoisy, fOurs, fBilateral, fNl);
    EXPECT_GT(cv::countNonZero(flatDark), 2000);
    EXPECT_GT(pOurs, pNoisy);
    EXPECT_GT(fOurs, fNoisy);
    // In flat dark areas the result must at least equal the bilateral filter. Non-local means is
    // printed for comparison and has no check.
    EXPECT_GE(fOurs, fBilateral);
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("noise-coffee.png"),
        {matImage(noisyMat), matImage(oursMat), matImage(bilateral), matImage(nlMeans)}));
}

TEST(Monotone, chelseaGreyAndSepia)
{
    auto photo = photoLoad(QStringLiteral("chelsea.png"));
    ASSERT_TRUE(photo);
    auto mono = blankLike(*photo);
    // An angle of -1 asks for plain grey, while 147 below is a hue in degrees.
    IB_Monotone_Conversion(photo.get(), mono.get(), -1);
    auto sepia = blankLike(*photo);
    IB_Monotone_Conversion(photo.get(), sepia.get(), 147);
    int checked = 0;
    for (int y = 0; y < photo->GetHeight(); ++y) {
        for (int x = 0; x < photo->GetWidth(); ++x) {
            const std::uint16_t* m = autoPixel(*mono, x, y);
            ASSERT_TRUE(m[0] == m[1] && m[1] == m[2]) << x << "," << y;
            const std::uint16_t* in = autoPixel(*photo, x, y);
            const std::uint16_t* s = autoPixel(*sepia, x, y);
            // A channel at 0 or 65280 may have been clamped, which shifts both luma and hue, so
            // such pixels are left out.
            if (std::max({s[0], s[1], s[2]}) >= 65280 || std::min({s[0], s[1], s[2]}) == 0)
                continue;
            const double yIn = 0.3125 * in[0] / 256 + 0.5625 * in[1] / 256 + 0.125 * in[2] / 256;
            const double yOut = 0.3125 * s[0] / 256 + 0.5625 * s[1] / 256 + 0.125 * s[2] / 256;
            // The sepia offsets cancel under these luma weights, so the brightness should survive
            // the tint to within one level.
            ASSERT_NEAR(yOut, yIn, 1.0) << x << "," << y;
            // The red offset is the sine part of the tint and the blue offset the cosine part, so
            // their arctangent returns the requested angle. At 147 degrees red rises and blue
            // falls.
            const double hue = std::atan2(s[0] / 256.0 - yIn, s[2] / 256.0 - yIn) * 180 / M_PI;
            ASSERT_NEAR(hue, 147, 1.0) << x << "," << y;
            ++checked;
        }
    }
    // More than half the pixels must have been compared, or the skipping above could hide a bad
    // conversion.
    EXPECT_GT(checked, photo->GetWidth() * photo->GetHeight() / 2);
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("mono-chelsea.png"), {photoToQImage(*photo), photoToQImage(*mono)}));
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("sepia-chelsea.png"), {photoToQImage(*photo), photoToQImage(*sepia)}));
}

// The hue is the angle in the Cb/Cr plane, from -180 to 180 degrees. The chroma is returned too
// because the angle means little near grey, and callers use it to skip such colours. Pure red at
// 255 gives Cb -43.0 and Cr 127.5, so chroma 134.6 and hue about 108.7.
double hueOf(const std::uint16_t* p, double& chroma)
{
    const double R = p[0] / 256.0, G = p[1] / 256.0, B = p[2] / 256.0;
    const double cb = -0.1687 * R - 0.3312 * G + 0.5 * B, cr = 0.5 * R - 0.4187 * G - 0.0813 * B;
    chroma = std::hypot(cb, cr);
    return std::atan2(cr, cb) * 180 / M_PI;
}

TEST(PhotoFix, colourChartKeepsItsHues)
{
    auto photo = photoLoad(QStringLiteral("color.png"));
    ASSERT_TRUE(photo);
    auto prv = std::make_unique<CIBParamPrv>();
    prv->lutA.SetColorMode(0);
    prv->lutB.SetColorMode(0);
    // The run's facts are measured first and then partly overwritten, before the parameters are
    // made from them.
    CIBPhotoFixRun run = photoFixRun(*photo, 3);
    // A pale reading of the scene: the saturation gain rises to about 1.27.
    run.facts.imageChroma = 5;
    std::fill(std::begin(run.facts.blockCb), std::end(run.facts.blockCb), std::int16_t(20));
    std::fill(std::begin(run.facts.blockCr), std::end(run.facts.blockCr), std::int16_t(20));
    auto info = std::make_unique<tagGLMPRVINFO>();
    CIBPhotoFixMakeParam(prv.get(), run, info.get());
    auto fixed = blankLike(*photo);
    CIB_Glowmend_Correction(photo.get(), fixed.get(), prv.get());
    std::printf("saturation gain %.3f, levels %d/%d -> %d/%d\n", info->lutA.saturation, info->shadowIn,
        info->highlightIn, info->shadowOut, info->highlightOut);
    int checked = 0;
    double worst = 0;
    std::vector<double> changes;
    for (int y = 0; y < photo->GetHeight(); ++y) {
        for (int x = 0; x < photo->GetWidth(); ++x) {
            const std::uint16_t* out = autoPixel(*fixed, x, y);
            if (std::max({out[0], out[1], out[2]}) >= 65280 || std::min({out[0], out[1], out[2]}) == 0)
                continue;
            double c0 = 0, c1 = 0;
            const double h0 = hueOf(autoPixel(*photo, x, y), c0);
            const double h1 = hueOf(out, c1);
            // The input's chroma decides, so a colour that the correction washes out is still
            // checked.
            if (c0 < 20)
                continue;
            double d = std::fabs(h1 - h0);
            // Angles wrap around: 179 and -179 differ by 358 on paper but by 2 on the circle.
            d = std::min(d, 360 - d);
            worst = std::max(worst, d);
            changes.push_back(d);
            ++checked;
        }
    }
    const long over = std::count_if(changes.begin(), changes.end(), [](double d) { return d > 3; });
    std::printf("%d unclipped colours, largest hue change %.2f degrees, %ld over 3\n", checked, worst, over);
    EXPECT_GT(checked, 1000);
    // Pixels next to clipped table nodes lean toward the clipped hue; the
    // table's own unclipped nodes keep theirs.
    EXPECT_LE(over, checked / 10);
    int nodes = 0;
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b) {
                // Nodes lie 16 levels apart. The last would be 256, so it is capped at 255, which
                // gives the sample 65280.
                const std::uint16_t node[3] = {std::uint16_t(std::min(16 * r, 255) * 256),
                    std::uint16_t(std::min(16 * g, 255) * 256), std::uint16_t(std::min(16 * b, 255) * 256)};
                // Blue varies fastest, then green in steps of 17 and red in steps of 289, with
                // three values per node. Node r = 1, g = 2, b = 3 is number 326 and starts at
                // entry 978.
                const unsigned short* v = prv->lutA.GetTable() + 3 * (b + 17 * g + 289 * r);
                const std::uint16_t out[3] = {v[0], v[1], v[2]};
                if (std::max({out[0], out[1], out[2]}) >= 65280 || std::min({out[0], out[1], out[2]}) == 0)
                    continue;
                double c0 = 0, c1 = 0;
                const double h0 = hueOf(node, c0), h1 = hueOf(out, c1);
                if (c0 < 20)
                    continue;
                const double d = std::fabs(h1 - h0);
                EXPECT_LE(std::min(d, 360 - d), 3.0) << r << "," << g << "," << b;
                ++nodes;
            }
        }
    }
    // More than 500 of the 4913 nodes must pass the clipping and chroma filters, so the hue check
    // cannot succeed by skipping nearly everything.
    EXPECT_GT(nodes, 500);
    EXPECT_TRUE(photoWriteStrip(QStringLiteral("gamut-color.png"), {photoToQImage(*photo), photoToQImage(*fixed)}));
}

} // namespace
