// The photo-correction calls, the C entry and the class method: their order
// and results, the faults they must not have, and two photos made Adobe RGB
// by plain formulas that must come back as they were. Writes
// build/test-output/zelt-adobe-to-srgb.png (Adobe RGB bytes shown as they are |
// converted, the Garden photo) and zelt-auto-correction.png (blue cast |
// auto-corrected, the Aqua photo).

#include "TestPaths.h"
#include "ZeltTestRecords.h"
#include "ZeltConversion_p.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pixels are B, G, R with no padding between rows, so pixel (x, y) starts at byte 3 * (y * width +
// x). A width of 0 means the photo could not be loaded.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgr;
};

// Gives an empty Picture when the file cannot be read, which the tests catch by asserting a width
// above 0. A maxSide of 0 keeps the full size; otherwise only larger images are scaled, keeping
// their proportions.
Picture load(const QString& path, int maxSide = 0)
{
    QImage image(path);
    Picture p;
    if (image.isNull())
        return p;
    if (maxSide && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB888);
    p.width = std::uint32_t(image.width());
    p.height = std::uint32_t(image.height());
    p.bgr.resize(std::size_t(p.width) * p.height * 3);
    for (std::uint32_t y = 0; y < p.height; ++y) {
        // QImage pads its rows to four bytes, so a row of 3 pixels takes 12 bytes and not 9. Each
        // row has to be fetched through its own scan line.
        const uchar* in = image.constScanLine(int(y));
        std::uint8_t* out = &p.bgr[std::size_t(y) * p.width * 3];
        for (std::uint32_t x = 0; x < p.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return p;
}

QImage toImage(const Picture& p)
{
    QImage image(int(p.width), int(p.height), QImage::Format_RGB888);
    for (std::uint32_t y = 0; y < p.height; ++y) {
        uchar* out = image.scanLine(int(y));
        const std::uint8_t* in = &p.bgr[std::size_t(y) * p.width * 3];
        for (std::uint32_t x = 0; x < p.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return image;
}

// The canvas is twice the left picture's width and has its height, so both pictures must have the
// same size.
void writeSideBySide(const char* name, const Picture& left, const Picture& right)
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    QImage both(int(left.width * 2), int(left.height), QImage::Format_RGB888);
    QPainter painter(&both);
    painter.drawImage(0, 0, toImage(left));
    painter.drawImage(int(left.width), 0, toImage(right));
    // The painter has to let go of the image before it is saved.
    painter.end();
    both.save(folder + QLatin1Char('/') + QLatin1String(name));
}

// The size field has to be 248. With 247 the entry only copies the photo, as
// WrongSizeRecordWithAutoCorrectionCopiesThePhoto shows.
ZeltInfo standardExif()
{
    ZeltInfo info {};
    info.size = 248;
    info.exifVersion = 221;
    info.validBits = kZeltValidExifVersion | kZeltValidSceneType;
    return info;
}

ZeltInfo adobeExif()
{
    ZeltInfo info = standardExif();
    zeltTestMarkAdobe(info);
    return info;
}

// sRGB bytes made Adobe RGB by plain formulas: decode, the inverse of the
// library's Adobe-to-sRGB matrix, gamma 1/2.2, rounding.
Picture toAdobe(const Picture& srgb)
{
    const double m[3][3] {{1.3978, -0.3982, -0.0001}, {0.0004, 1, 0}, {0.0001, -0.0429, 1.0427}};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two indices in a cycle gives each cofactor its sign without a
            // separate factor, and using j for the rows and i for the columns does the
            // transposing. For i = 0, j = 1 this is (m[2][1] * m[0][2] - m[2][2] * m[0][1]) / det.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            inv[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    Picture out = srgb;
    for (std::size_t i = 0; i < srgb.bgr.size(); i += 3) {
        double lin[3];
        for (int c = 0; c < 3; ++c) {
            // The bytes are B, G, R while the matrix works on R, G, B, hence i + 2 - c here and in
            // the write below.
            const double x = srgb.bgr[i + 2 - c] / 255.0;
            lin[c] = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        }
        for (int c = 0; c < 3; ++c) {
            double v = inv[c][0] * lin[0] + inv[c][1] * lin[1] + inv[c][2] * lin[2];
            // Clipped before the power is taken, since pow of a negative base with this exponent
            // is NaN.
            v = v <= 0 ? 0 : v >= 1 ? 1 : std::pow(v, 1 / 2.2);
            out.bgr[i + 2 - c] = std::uint8_t(std::lround(v * 255));
        }
    }
    return out;
}

// Checks after each test that the library holds as many blocks as before it, so a test that
// forgets to free its work block fails even if its own checks pass.
class ZeltEntry : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Failure injection is switched off here too, because an ASSERT that ends a test early
        // would otherwise carry it into the next one.
        ZeltTest::failAllocation(-1);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
    }
    // Read while the fixture is being constructed, before the test body can allocate anything.
    long start = ZeltTest::liveBlocks();
};

TEST_F(ZeltEntry, CallOrder)
{
    tagPTRHDL work {};
    EXPECT_EQ(PZCorrection(&work, nullptr, nullptr, 0, nullptr), -1);
    ASSERT_EQ(PZAlloc(&work), 0);
    // A handle that already holds a work block is refused, so the first block is not lost.
    EXPECT_EQ(PZAlloc(&work), -1);
    std::uint8_t pixels[12] {};
    // The block exists but PZInitImageConversion has not run, which is answered -3 and not the -1
    // of a missing block.
    EXPECT_EQ(PZCorrection(&work, pixels, pixels, 0, nullptr), -3);
    // Switches but no histograms yet.
    auto* block = static_cast<PZWORK*>(MyLockPH(&work));
    // Set by hand to ask for corrections whose histograms were never gathered. With the switches
    // back at 0 there is nothing to calculate, and the same call answers 0.
    block->switches = 0xE000;
    EXPECT_EQ(PZCalculate(&work), -3);
    block->switches = 0;
    EXPECT_EQ(PZCalculate(&work), 0);
    EXPECT_EQ(PZFree(&work), 0);
    EXPECT_TRUE(MyNullPHCheck(&work));
}

// Describes tightly packed rows of three samples; a width of 3 gives 9 row bytes at 8 bits and 18
// at 16 bits. Orders 1, 2 and 3 are B, G, R, then R, G, B, then Y, Cb, Cr. Space 1 is sRGB and
// space 3 is Adobe RGB.
PZCPINFO info(std::uint64_t width, std::uint64_t rows, std::uint8_t bits = 8, std::uint8_t space = 1,
              std::uint8_t order = 1)
{
    PZCPINFO i {};
    i.form = {3, bits, space, order, 3};
    i.width = width;
    i.rows = rows;
    i.rowBytes = width * 3 * (bits > 8 ? 2 : 1);
    return i;
}

TEST_F(ZeltEntry, RefusesUnsoundColourInformation)
{
    struct Row {
        const char* name;
        void (*spoil)(PZCPINFO&);
    };
    // Each row spoils one field of a sound 4 x 4 description. The last one aims at overflow: with
    // 12 row bytes, rows * rowBytes is 2^64 + 8, which wraps round to a harmless-looking 8.
    const Row rows[] {
        {"TwoChannels", [](PZCPINFO& i) { i.form.channels = 2; }},
        {"StepTwo", [](PZCPINFO& i) { i.form.step = 2; }},
        {"ShortRows", [](PZCPINFO& i) { i.rowBytes = i.width * 3 - 1; }},
        {"RowsPastAddressSpace", [](PZCPINFO& i) { i.rows = ~std::uint64_t(0) / i.rowBytes + 1; }},
    };
    std::vector<std::uint8_t> pixels(4 * 4 * 3, 77);
    for (const Row& row : rows) {
        PZCPINFO source = info(4, 4), destination = info(4, 4);
        row.spoil(source);
        PZSPEC spec {};
        spec.source = &source;
        spec.destination = &destination;
        tagPTRHDL work {};
        ASSERT_EQ(PZAlloc(&work), 0);
        // Both calls that take a specification have to refuse it by themselves, so the histogram
        // is tried even though the conversion was already turned down.
        EXPECT_EQ(PZInitImageConversion(&work, &spec, nullptr), -1) << row.name;
        EXPECT_EQ(PZHistogram(&work, &spec, pixels.data()), -1) << row.name;
        PZFree(&work);
    }
}

TEST_F(ZeltEntry, FailuresAreNotSuccess)
{
    // A two-byte destination has no converter.
    PZCPINFO source = info(2, 2, 8, 3), destination = info(2, 2, 16, 1);
    PZSPEC spec {};
    spec.source = &source;
    spec.destination = &destination;
    std::vector<std::uint8_t> in(12, 100);
    std::vector<std::uint16_t> out(12, 7);
    tagPTRHDL work {};
    ASSERT_EQ(PZAlloc(&work), 0);
    // Preparing the conversion succeeds; it is the correction call that finds no converter for the
    // 16-bit destination and has to say so.
    ASSERT_EQ(PZInitImageConversion(&work, &spec, nullptr), 0);
    EXPECT_EQ(PZCorrection(&work, in.data(), out.data(), 0, nullptr), -1);
    PZTerminateImageConversion(&work);
    PZFree(&work);

    // 16-bit Y, Cb, Cr copies are refused rather than left unwritten.
    PZCPINFO ycc = info(2, 2, 16, 1, 3), rgb = info(2, 2, 16, 1, 2);
    EXPECT_EQ(LFPZPixelOperation(out.data(), out.data(), &ycc, &rgb), -1);
    // The class method gives null, not an empty image.
    EXPECT_EQ(ZeltManagerWrapper::convertAdobeToSRGBImage(nullptr, standardExif()), nullptr);
    // Describes 4 rows of 8 bytes while the buffer holds only 12, so the refusal for two samples
    // must come before any pixel is read.
    ZeltBitmap twoSamples {4, 4, 8, 2, 0, in.data()};
    EXPECT_EQ(ZeltManagerWrapper::convertAdobeToSRGBImage(&twoSamples, standardExif()), nullptr);
}

TEST_F(ZeltEntry, EightToSixteenBitCopyKeepsRowsInBytes)
{
    // Rows of the destination are exactly its row bytes apart; the copy must
    // not run past the last of them.
    const std::uint64_t width = 3, rows = 4;
    PZCPINFO in = info(width, rows, 8, 1, 1), out = info(width, rows, 16, 1, 2);
    std::vector<std::uint8_t> source(width * rows * 3);
    // The largest value is 35 * 7 = 245, so all 36 bytes differ and a misplaced sample shows up.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint8_t(i * 7);
    std::vector<std::uint16_t> destination(width * rows * 3, 0xDEAD);
    // The destination has 18 row bytes, which are 9 samples. Stepping by 18 samples instead would
    // start the last row at sample 54 of a buffer of 36.
    ASSERT_EQ(LFPZPixelOperation(source.data(), destination.data(), &in, &out), 0);
    // Widening multiplies by 257, which repeats the byte: 0x07 becomes 0x0707 and 255 becomes
    // 65535. Index 2 - c accounts for the change from B, G, R to R, G, B.
    for (std::uint64_t y = 0; y < rows; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(destination[(y * width + x) * 3 + c], source[(y * width + x) * 3 + 2 - c] * 257u)
                    << y << "," << x << "," << c;
}

TEST_F(ZeltEntry, LargePhotosAreSampledToAtMost640)
{
    struct Row {
        std::uint64_t width, height, sampled;
    };
    // The longer side is brought down to 640 and the shorter one shrinks in proportion with the
    // fraction cut off: 640 * 640 / 641 gives 639, and 3 * 640 / 641 = 2.995 gives 2. An image of
    // 640 x 640 is taken whole.
    const Row rows[] {{640, 641, 639 * 640}, {1000, 500, 640 * 320}, {640, 640, 640 * 640}, {641, 3, 640 * 2}};
    const ZeltInfo exif = standardExif();
    for (const Row& row : rows) {
        std::vector<std::uint8_t> grey(row.width * row.height * 3, 128);
        PZCPINFO source = info(row.width, row.height);
        PZSPEC spec {};
        spec.toneSet = 1;
        spec.source = &source;
        spec.destination = &source;
        spec.info = &exif;
        tagPTRHDL work {};
        ASSERT_EQ(PZAlloc(&work), 0);
        ASSERT_EQ(PZHistogram(&work, &spec, grey.data()), 0);
        auto* block = static_cast<PZWORK*>(MyLockPH(&work));
        const auto* bins = static_cast<const PZHSTCOLORDIFF*>(MyLockPH(&block->colourBins));
        // The photo is one flat grey of 128, so each sampled pixel falls into bin 128 and its
        // count is the size of the sample.
        EXPECT_EQ(bins[128].pixels, row.sampled) << row.width << " x " << row.height;
        PZFree(&work);
    }
}

TEST_F(ZeltEntry, SrgbPhotoWithoutCorrectionIsCopied)
{
    Picture photo = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), 200);
    ASSERT_GT(photo.width, 0u);
    std::vector<std::uint8_t> out(photo.bgr.size());
    const ZeltInfo exif = standardExif();
    // The 2 stands for B, G, R here and 3 for R, G, B, unlike the order field of PZPXLFORM, where
    // B, G, R is 1 and R, G, B is 2. The sixth argument turns on noise reduction and the ninth
    // auto correction; both are off, and the record is sRGB, so the bytes must come through
    // unchanged.
    ASSERT_EQ(dmGetCMOnPrintImage(photo.bgr.data(), 2, photo.width, photo.height, 0, 0, 0, &exif, 0, out.data(), 100,
                                  100),
              0);
    EXPECT_EQ(out, photo.bgr);
    // R, G, B sources come out as B, G, R.
    std::vector<std::uint8_t> rgb(photo.bgr.size()), back(photo.bgr.size());
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = photo.bgr[i + 2], rgb[i + 1] = photo.bgr[i + 1], rgb[i + 2] = photo.bgr[i];
    ASSERT_EQ(dmGetCMOnPrintImage(rgb.data(), 3, photo.width, photo.height, 0, 0, 0, &exif, 0, back.data(), 100, 100),
              0);
    EXPECT_EQ(back, photo.bgr);
}

TEST_F(ZeltEntry, WrongSizeRecordWithAutoCorrectionCopiesThePhoto)
{
    Picture photo = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), 160);
    ASSERT_GT(photo.width, 0u);
    const Picture adobe = toAdobe(photo);
    // The record is marked Adobe RGB and auto correction is requested, so either step would alter
    // the bytes. Equal output shows that the wrong size stops both, while the call still answers
    // 0.
    ZeltInfo exif = adobeExif();
    exif.size = 247;
    std::vector<std::uint8_t> out(adobe.bgr.size());
    ASSERT_EQ(dmGetCMOnPrintImage(adobe.bgr.data(), 2, adobe.width, adobe.height, 0, 0, 0, &exif, 1, out.data(), 100,
                                  100),
              0);
    EXPECT_EQ(out, adobe.bgr);
}

TEST_F(ZeltEntry, NoiseReductionNeverWritesTheSource)
{
    Picture photo = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), 256);
    ASSERT_GT(photo.width, 0u);
    // A separate copy, because the entry is handed the photo's own buffer and could otherwise
    // change both sides of the comparison.
    const std::vector<std::uint8_t> before = photo.bgr;
    const ZeltInfo exif = standardExif();
    std::vector<std::uint8_t> out(photo.bgr.size());
    ASSERT_EQ(dmGetCMOnPrintImage(photo.bgr.data(), 2, photo.width, photo.height, 0, 1, 0, &exif, 0, out.data(), 30,
                                  30),
              0);
    EXPECT_EQ(photo.bgr, before);
    // Shows that the filter really ran; without it, an untouched source would prove nothing.
    EXPECT_NE(out, before);
    // The same call again gives the same bytes: the retry path filters once.
    std::vector<std::uint8_t> again(photo.bgr.size());
    ASSERT_EQ(dmGetCMOnPrintImage(photo.bgr.data(), 2, photo.width, photo.height, 0, 1, 0, &exif, 0, again.data(),
                                  30, 30),
              0);
    EXPECT_EQ(again, out);
}

struct PhotoCase {
    const char* name;
    const char* path;
    int maxSide;
    double withinTwo; // share of samples at most two levels off
    // Largest difference allowed for a single sample, in levels of 255.
    int worst;
};

// Built on ZeltEntry so that the count of live blocks is checked after each photo as well.
class ZeltAdobePhoto : public ZeltEntry, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(ZeltAdobePhoto, ComesBackWithinTwoLevels)
{
    const PhotoCase& c = GetParam();
    Picture photo = load(QString::fromUtf8(c.path), c.maxSide);
    ASSERT_GT(photo.width, 0u) << c.path;
    const Picture adobe = toAdobe(photo);
    const ZeltInfo exif = adobeExif();
    Picture out = adobe;
    ASSERT_EQ(dmGetCMOnPrintImage(adobe.bgr.data(), 2, adobe.width, adobe.height, 0, 0, 0, &exif, 0, out.bgr.data(),
                                  100, 100),
              0);
    // Most samples come back within two levels; the worst are saturated
    // colours whose clipped channel is interpolated across a cell of the
    // 33-point table.
    int worst = 0;
    std::size_t close = 0;
    double sum = 0;
    for (std::size_t i = 0; i < out.bgr.size(); ++i) {
        // Widened to int first, so that the difference can be negative before abs.
        const int d = std::abs(int(out.bgr[i]) - int(photo.bgr[i]));
        worst = std::max(worst, d);
        close += d <= 2;
        sum += d;
    }
    EXPECT_GE(double(close) / double(out.bgr.size()), c.withinTwo);
    EXPECT_LE(sum / double(out.bgr.size()), 0.6);
    EXPECT_LE(worst, c.worst);
    if (std::string(c.name) == "Garden")
        writeSideBySide("zelt-adobe-to-srgb.png", adobe, out);

    // The class method gives the same pixels, as R, G, B with the alpha dropped.
    std::vector<std::uint8_t> argb(std::size_t(adobe.width) * adobe.height * 4);
    for (std::size_t p = 0; p < std::size_t(adobe.width) * adobe.height; ++p) {
        // Alpha comes first in each group of four, followed by R, G, B. It is opaque throughout
        // and must not turn up in the three-sample result.
        argb[4 * p] = 255;
        argb[4 * p + 1] = adobe.bgr[3 * p + 2];
        argb[4 * p + 2] = adobe.bgr[3 * p + 1];
        argb[4 * p + 3] = adobe.bgr[3 * p];
    }
    const ZeltBitmap bitmap {adobe.width, adobe.height, std::uint64_t(adobe.width) * 4, 4, 1, argb.data()};
    ZeltBitmap* converted = ZeltManagerWrapper::convertAdobeToSRGBImage(&bitmap, exif);
    ASSERT_NE(converted, nullptr);
    ASSERT_EQ(converted->samples, 3u);
    std::size_t wrong = 0;
    for (std::size_t p = 0; p < std::size_t(adobe.width) * adobe.height; ++p)
        for (int k = 0; k < 3; ++k)
            wrong += converted->pixels[3 * p + k] != out.bgr[3 * p + 2 - k];
    EXPECT_EQ(wrong, 0u);
    // The image was allocated by the library and goes back through the library's own release call.
    ZeltManagerWrapper::releaseImage(converted);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ZeltAdobePhoto,
    ::testing::Values(PhotoCase {"Garden", "/usr/share/backgrounds/mate/nature/Garden.jpg", 1024, 0.98, 7},
                      PhotoCase {"Astronaut", "/usr/lib/python3/dist-packages/skimage/data/astronaut.png", 0, 0.999, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Mean Cb, Cr of the pixels that are near grey in the clean photo.
double neutralCast(const Picture& clean, const Picture& p)
{
    double cb = 0, cr = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < clean.bgr.size(); i += 3) {
        const int b0 = clean.bgr[i], g0 = clean.bgr[i + 1], r0 = clean.bgr[i + 2];
        // The choice looks only at the clean photo, so the same pixels are averaged before and
        // after the correction. Nearly black and nearly white pixels are left out, since clipping
        // there would hide part of the cast.
        if (std::max({r0, g0, b0}) - std::min({r0, g0, b0}) > 12 || g0 < 40 || g0 > 220)
            continue;
        const double b = p.bgr[i], g = p.bgr[i + 1], r = p.bgr[i + 2];
        // Both rows of weights add up to 0, so a true grey counts as 0 and only the tint remains.
        // Adding 10 to blue moves Cb by 5 and Cr by -0.813, a cast of about 5.07.
        cb += -0.1687 * r - 0.3313 * g + 0.5 * b;
        cr += 0.5 * r - 0.4187 * g - 0.0813 * b;
        ++n;
    }
    // Averages over no pixels would divide by zero, so a photo without near greys has a cast of 0.
    return n ? std::hypot(cb / n, cr / n) : 0;
}

TEST_F(ZeltEntry, AutoCorrectionHalvesABlueCast)
{
    // A photo whose judgement keeps the colour balance under this cast.
    Picture photo = load(QStringLiteral("/usr/share/backgrounds/mate/nature/Aqua.jpg"), 640);
    ASSERT_GT(photo.width, 0u);
    Picture cast = photo;
    // Added in int and capped at 255, because a blue of 250 would otherwise wrap round to 4.
    for (std::size_t i = 0; i < cast.bgr.size(); i += 3)
        cast.bgr[i] = std::uint8_t(std::min(255, cast.bgr[i] + 10));
    const ZeltInfo exif = standardExif();
    PZCPINFO source = info(cast.width, cast.height);
    PZCPINFO destination = source;
    PZSPEC spec {};
    spec.toneSet = 1;
    spec.source = &source;
    spec.destination = &destination;
    spec.info = &exif;
    tagPTRHDL work {};
    ASSERT_EQ(PZAlloc(&work), 0);
    // The order matters: the histogram feeds the calculation, whose result the conversion is then
    // prepared from. Only after that can pixels be corrected.
    ASSERT_EQ(PZHistogram(&work, &spec, cast.bgr.data()), 0);
    ASSERT_EQ(PZCalculate(&work), 0);
    const auto* block = static_cast<const PZWORK*>(MyLockPH(&work));
    // Bit 0x4000 is the colour balance. It has to survive the judgement in PZCalculate, or the
    // measurement below would not be about the balance at all.
    EXPECT_TRUE(block->switches & 0x4000) << std::hex << block->switches;
    Picture out = cast;
    ASSERT_EQ(PZInitImageConversion(&work, &spec, nullptr), 0);
    ASSERT_EQ(PZCorrection(&work, cast.bgr.data(), out.bgr.data(), 0, nullptr), 0);
    PZTerminateImageConversion(&work);
    PZFree(&work);
    // Both casts are measured on the pixels that were neutral before blue was raised.
    const double before = neutralCast(photo, cast), after = neutralCast(photo, out);
    EXPECT_LE(after, before / 2) << before << " -> " << after;
    writeSideBySide("zelt-auto-correction.png", cast, out);

    // The C entry gives the same bytes.
    std::vector<std::uint8_t> entry(cast.bgr.size());
    ASSERT_EQ(dmGetCMOnPrintImage(cast.bgr.data(), 2, cast.width, cast.height, 0, 0, 0, &exif, 1, entry.data(), 100,
                                  100),
              0);
    EXPECT_EQ(entry, out.bgr);
}

TEST_F(ZeltEntry, EveryFailedAllocationIsReportedAsMemory)
{
    Picture photo = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), 96);
    ASSERT_GT(photo.width, 0u);
    const Picture adobe = toAdobe(photo);
    const ZeltInfo exif = adobeExif();
    std::vector<std::uint8_t> reference(adobe.bgr.size()), out(adobe.bgr.size());
    ASSERT_EQ(dmGetCMOnPrintImage(adobe.bgr.data(), 2, adobe.width, adobe.height, 0, 0, 0, &exif, 1,
                                  reference.data(), 100, 100),
              0);
    // A failure before the conversion leaves the destination alone; one in
    // it leaves the copy of the photo there.
    int failures = 0, copies = 0;
    // Each round lets one more allocation succeed before one is refused, so the failure moves
    // through the whole call. The first round that answers 0 has passed the last allocation and
    // ends the loop; 200 is only an upper bound.
    for (int successes = 0; successes < 200; ++successes) {
        // Refilled each round, so that an untouched destination can be told from one that holds
        // the copied photo.
        std::fill(out.begin(), out.end(), std::uint8_t(0xA5));
        ZeltTest::failAllocation(successes);
        const int r = dmGetCMOnPrintImage(adobe.bgr.data(), 2, adobe.width, adobe.height, 0, 0, 0, &exif, 1,
                                          out.data(), 100, 100);
        ZeltTest::failAllocation(-1);
        // Checked on each round and not only in TearDown, so a leak is tied to the allocation
        // whose refusal caused it.
        ASSERT_EQ(ZeltTest::liveBlocks(), start) << successes;
        if (r == 0) {
            EXPECT_EQ(out, reference);
            break;
        }
        // The C entry reports a lack of memory as 2, whereas the separate photo calls in the next
        // test answer -2.
        EXPECT_EQ(r, 2) << successes;
        const bool untouched = std::all_of(out.begin(), out.end(), [](std::uint8_t v) { return v == 0xA5; });
        EXPECT_TRUE(untouched || out == adobe.bgr) << successes;
        copies += out == adobe.bgr;
        ++failures;
    }
    // Guards the test itself: if the injection had no effect, the first round would succeed and
    // the loop would have checked nothing.
    EXPECT_GT(failures, 5);
    EXPECT_GT(copies, 0);
}

// The photo-correction calls one by one: a refused allocation anywhere is
// answered -2 by the call that met it, and freeing the work block then
// leaves nothing behind.
TEST_F(ZeltEntry, EveryFailedAllocationOnThePhotoCallsAnswersMinusTwo)
{
    Picture photo = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), 96);
    ASSERT_GT(photo.width, 0u);
    const Picture adobe = toAdobe(photo);
    const ZeltInfo exif = adobeExif();
    PZCPINFO source = info(adobe.width, adobe.height, 8, 3), destination = info(adobe.width, adobe.height);
    PZSPEC spec {};
    spec.toneSet = 1;
    spec.source = &source;
    spec.destination = &destination;
    spec.info = &exif;
    std::vector<std::uint8_t> out(adobe.bgr.size());
    // The calls in order; the first that does not answer 0 ends the road.
    const auto road = [&](tagPTRHDL& work) {
        long r = PZAlloc(&work);
        if (r == 0)
            r = PZHistogram(&work, &spec, adobe.bgr.data());
        if (r == 0)
            r = PZCalculate(&work);
        if (r == 0)
            r = PZInitImageConversion(&work, &spec, nullptr);
        if (r == 0)
            r = PZCorrection(&work, adobe.bgr.data(), out.data(), 0, nullptr);
        // These run however far the calls got, even after a refused PZAlloc, so both must cope
        // with a handle that is empty or only partly set up.
        PZTerminateImageConversion(&work);
        PZFree(&work);
        return r;
    };
    tagPTRHDL work {};
    ASSERT_EQ(road(work), 0);
    const std::vector<std::uint8_t> reference = out;
    // The conversion must change the bytes, or comparing with this reference in the successful
    // round would not show that it ran.
    ASSERT_NE(reference, adobe.bgr);
    int failures = 0;
    for (int successes = 0; successes < 200; ++successes) {
        ZeltTest::failAllocation(successes);
        // A new empty handle for each round, so nothing left from the previous failure can
        // influence this one.
        tagPTRHDL failing {};
        const long r = road(failing);
        ZeltTest::failAllocation(-1);
        ASSERT_EQ(ZeltTest::liveBlocks(), start) << successes;
        if (r == 0) {
            EXPECT_EQ(out, reference);
            break;
        }
        EXPECT_EQ(r, -2) << successes;
        ++failures;
    }
    EXPECT_GT(failures, 5);
}

// A caller's grid over the source cube: 2 to 2^bits nodes per axis, given
// positions rising from 0 to the largest level.
TEST_F(ZeltEntry, SourceGridIsCheckedBeforeItIsBuilt)
{
    struct Row {
        const char* name;
        std::uint16_t nodes;
        std::vector<std::uint64_t> positions; // empty: evenly spaced
        long result;
    };
    // With 8 bits there are 256 levels, so 256 nodes are the most an axis can have. Given
    // positions must start at exactly 0, end at exactly 255 and rise at each step; two equal ones
    // would make a cell of zero width.
    const Row rows[] {
        {"OneNode", 1, {}, -1},
        {"TwoNodes", 2, {}, 0},
        {"ANodeForEveryLevel", 256, {}, 0},
        {"MoreNodesThanLevels", 257, {}, -1},
        {"UnevenRising", 4, {0, 40, 41, 255}, 0},
        {"FirstAboveZero", 3, {1, 128, 255}, -1},
        {"LastBelowTheMaximum", 3, {0, 128, 254}, -1},
        {"TwoEqualPositions", 4, {0, 128, 128, 255}, -1},
        {"Falling", 4, {0, 200, 100, 255}, -1},
    };
    for (const Row& row : rows) {
        PZCPINFO source = info(4, 4, 8, 3), destination = info(4, 4);
        PZGRID grid {};
        // Only the first axis varies. The other two keep 3 nodes with null positions, which means
        // evenly spaced, so the result depends on the row alone.
        grid.counts[0] = row.nodes;
        grid.counts[1] = grid.counts[2] = 3;
        grid.positions[0] = row.positions.empty() ? nullptr : row.positions.data();
        PZSPEC spec {};
        spec.source = &source;
        spec.destination = &destination;
        spec.grid = &grid;
        tagPTRHDL work {};
        ASSERT_EQ(PZAlloc(&work), 0);
        EXPECT_EQ(PZInitImageConversion(&work, &spec, nullptr), row.result) << row.name;
        PZTerminateImageConversion(&work);
        PZFree(&work);
    }
}

TEST(ZeltOutsideCaller, BindsTheEntryBySymbol)
{
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // library's symbols out of the lookups of libraries loaded afterwards.
    void* library = dlopen(tessaroBundlePath("/lib/libZeltManagerWrapper.so").toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = int (*)(const std::uint8_t*, int, std::uint32_t, std::uint32_t, std::uint64_t, int, std::uint32_t,
                          const ZeltInfo*, int, std::uint8_t*, std::uint16_t, std::uint16_t);
    // The pointer type is written out by hand, so the compiler cannot notice if the real signature
    // changes. The two must be kept in step.
    auto entry = reinterpret_cast<Entry>(dlsym(library, "dmGetCMOnPrintImage"));
    ASSERT_NE(entry, nullptr);
    using Method = ZeltBitmap* (*)(const ZeltBitmap*, ZeltInfo);
    // The mangled name spells out the class, the method and the parameter types, so changing any
    // of them makes this lookup fail. The return type is not part of it.
    auto method = reinterpret_cast<Method>(
        dlsym(library, "_ZN18ZeltManagerWrapper23convertAdobeToSRGBImageEPK10ZeltBitmap8ZeltInfo"));
    ASSERT_NE(method, nullptr);
    // An internal name must not be exported, so here a failed lookup is the expected result.
    EXPECT_EQ(dlsym(library, "ZeltYcc"), nullptr);
    Picture photo = load(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"), 128);
    const Picture adobe = toAdobe(photo);
    const ZeltInfo exif = adobeExif();
    std::vector<std::uint8_t> ours(adobe.bgr.size()), theirs(adobe.bgr.size());
    ASSERT_EQ(entry(adobe.bgr.data(), 2, adobe.width, adobe.height, 0, 0, 0, &exif, 0, theirs.data(), 100, 100), 0);
    // The same conversion called through the header, as the reference for the call made through
    // the looked-up pointer.
    ASSERT_EQ(dmGetCMOnPrintImage(adobe.bgr.data(), 2, adobe.width, adobe.height, 0, 0, 0, &exif, 0, ours.data(), 100,
                                  100),
              0);
    EXPECT_EQ(theirs, ours);
    EXPECT_NE(theirs, adobe.bgr);
    // Closed last, since entry and method may not be used after it.
    dlclose(library);
}

} // namespace
