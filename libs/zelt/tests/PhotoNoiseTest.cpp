// Both noise filters on two photos with seeded Gaussian noise: the PSNR to
// the clean photo is pinned as a floor per filter, level and noise amount,
// and both levels of the high-ISO filter must gain on the noisy photo. Writes
// build/test-output/zelt-noise.png (clean | noisy | normal | high-ISO, 4x
// crops of the astronaut at sigma 10) for a person to look at.

#include "NoiseReference.h"
#include "TestPaths.h"
#include "ZeltManagerWrapper.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Photo {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

Photo load(const QString& path)
{
    QImage image(path);
    Photo photo;
    if (image.isNull())
        return photo;
    image = image.convertToFormat(QImage::Format_RGB888);
    photo.width = image.width();
    photo.height = image.height();
    photo.rgb.resize(std::size_t(photo.width) * photo.height * 3);
    for (int y = 0; y < photo.height; ++y)
        std::memcpy(&photo.rgb[std::size_t(y) * photo.width * 3], image.constScanLine(y), std::size_t(photo.width) * 3);
    return photo;
}

// Box-Muller on a seeded generator, so the noise is the same on every run.
Photo noisy(const Photo& clean, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    const auto uniform = [&] { return (random() + 0.5) / 4294967296.0; };
    Photo out = clean;
    for (std::size_t i = 0; i < out.rgb.size(); i += 2) {
        const double radius = std::sqrt(-2.0 * std::log(uniform())), angle = 2.0 * M_PI * uniform();
        const double pair[2] = {radius * std::cos(angle), radius * std::sin(angle)};
        for (std::size_t k = 0; k < 2 && i + k < out.rgb.size(); ++k)
            out.rgb[i + k] = std::uint8_t(std::clamp(std::lround(clean.rgb[i + k] + sigma * pair[k]), 0L, 255L));
    }
    return out;
}

double psnr(const Photo& a, const Photo& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        sum += d * d;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(a.rgb.size())));
}

// Noise parameters above 550 choose the high-ISO filter's level 2.
Photo filtered(const Photo& in, int noiseMode, std::uint16_t parameter = 100)
{
    Photo out = in;
    CZeltDNR driver;
    EXPECT_EQ(driver.ExeNoiseReduction(out.rgb.data(), 3, out.width, out.height, noiseMode, parameter, parameter), 1);
    return out;
}

QImage crop(const Photo& photo, int x, int y, int size)
{
    QImage image(photo.rgb.data(), photo.width, photo.height, photo.width * 3, QImage::Format_RGB888);
    return image.copy(x, y, size, size).scaled(size * 4, size * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

struct PhotoCase {
    const char* name;
    const char* path;
    double sigma;
    double normalFloor, highIsoFloor, levelTwoFloor;
    bool highIsoGains; // both levels
};

class ZeltPhotoNoise : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(ZeltPhotoNoise, PsnrStaysAboveItsFloor)
{
    const PhotoCase& c = GetParam();
    const Photo clean = load(QString::fromLatin1(c.path));
    ASSERT_GT(clean.width, 0) << c.path;
    const Photo rough = noisy(clean, c.sigma, 2024);
    const double before = psnr(clean, rough);
    const double normal = psnr(clean, filtered(rough, 0));
    const double highIso = psnr(clean, filtered(rough, 1));
    const double levelTwo = psnr(clean, filtered(rough, 1, 600));
    std::printf("%s sigma %.0f: noisy %.3f dB, normal %.3f dB, high-ISO %.3f dB, level 2 %.3f dB\n", c.name, c.sigma,
        before, normal, highIso, levelTwo);
    EXPECT_GE(normal, c.normalFloor);
    EXPECT_GE(highIso, c.highIsoFloor);
    EXPECT_GE(levelTwo, c.levelTwoFloor);
    if (c.highIsoGains) {
        EXPECT_GT(highIso, before) << "the high-ISO filter gains";
        EXPECT_GT(levelTwo, before) << "level 2 of the high-ISO filter gains";
    }
}

INSTANTIATE_TEST_SUITE_P(Photos, ZeltPhotoNoise,
    // Floors 0.05 dB under the measured values. On the finely textured
    // astronaut at sigma 5 the high-ISO filter's own smoothing costs more
    // than the noise it removes at either level, so it gains only from
    // sigma 10 there. The normal filter takes a neighbour's chroma instead of
    // averaging, so it cannot gain on noise that is independent from pixel
    // to pixel; its floors keep it where it is.
    ::testing::Values(
        PhotoCase {"Astronaut5", "/usr/lib/python3/dist-packages/skimage/data/astronaut.png", 5, 33.50, 29.11, 34.02, false},
        PhotoCase {"Astronaut10", "/usr/lib/python3/dist-packages/skimage/data/astronaut.png", 10, 28.43, 28.67, 31.66, true},
        PhotoCase {"Astronaut20", "/usr/lib/python3/dist-packages/skimage/data/astronaut.png", 20, 22.69, 27.23, 25.52, true},
        PhotoCase {"Garden5", "/usr/share/backgrounds/mate/nature/Garden.jpg", 5, 33.50, 36.81, 37.36, true},
        PhotoCase {"Garden10", "/usr/share/backgrounds/mate/nature/Garden.jpg", 10, 28.46, 34.97, 33.37, true},
        PhotoCase {"Garden20", "/usr/share/backgrounds/mate/nature/Garden.jpg", 20, 22.71, 30.83, 25.80, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The streamed job against the whole-picture transcriptions on a photo.
TEST(ZeltPhotoNoiseJob, StreamedJobEqualsTheWholePicture)
{
    const Photo clean = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    ASSERT_GT(clean.width, 0);
    const Photo rough = noisy(clean, 10, 7);
    std::vector<std::uint8_t> ycc(rough.rgb.size());
    for (std::size_t i = 0; i < ycc.size(); i += 3)
        RGBtoYCrCb(rough.rgb[i], rough.rgb[i + 1], rough.rgb[i + 2], &ycc[i], &ycc[i + 1], &ycc[i + 2]);
    const auto planes = NoiseReference::planar(ycc.data(), rough.width, rough.height);
    // Normal mode, then the high-ISO filter's levels 1 and 2.
    const struct {
        int noiseMode;
        std::uint16_t parameter;
        int level;
    } runs[] = {{0, 100, 0}, {1, 100, 1}, {1, 600, 2}};
    for (const auto& run : runs) {
        const int noiseMode = run.noiseMode;
        auto expected = noiseMode == 0 ? NoiseReference::normalFilter(planes)
                                       : NoiseReference::highIsoFilter(planes, run.level);
        for (std::size_t i = 0; i < expected.size(); i += 3)
            std::swap(expected[i + 1], expected[i + 2]);
        auto streamed = ycc;
        for (std::size_t i = 0; i < streamed.size(); i += 3)
            std::swap(streamed[i + 1], streamed[i + 2]); // the driver's Y, Cb, Cr order
        CZeltDNR driver;
        ASSERT_EQ(driver.ExeNoiseReduction(streamed.data(), 1, rough.width, rough.height, noiseMode, run.parameter,
                      run.parameter),
            1);
        EXPECT_TRUE(streamed == expected) << "noise mode " << noiseMode << ", level " << run.level;
    }
}

TEST(ZeltPhotoPicture, WritesTheComparisonStrip)
{
    const Photo clean = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    ASSERT_GT(clean.width, 0);
    const Photo rough = noisy(clean, 10, 2024);
    const Photo panels[4] = {clean, rough, filtered(rough, 0), filtered(rough, 1)};
    const int size = 96, x = 180, y = 90; // the face and the helmet's edge
    QImage strip(size * 4 * 4 + 3 * 8, size * 4, QImage::Format_RGB888);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (int i = 0; i < 4; ++i)
        painter.drawImage(i * (size * 4 + 8), 0, crop(panels[i], x, y, size));
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(strip.save(folder + QStringLiteral("/zelt-noise.png")));
}

} // namespace
