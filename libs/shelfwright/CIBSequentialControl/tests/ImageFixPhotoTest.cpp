// The automatic image fix end to end: a flat photo goes through a full run
// (sensing, parameter making, correction) and comes out spread over the
// levels. Writes photofix-run-coffee.png (input | output) to test-output.

#include "CIB.h"
#include "CIBParamPrv.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The 1st and 99th percentile of the 8-bit luminance of packed RGB.
struct LumaSpread {
    int low = 0, high = 0;
};

// Walks up the histogram, adding counts until 1% and then 99% of the pixels are reached. Empty
// input gives 0 for both, since a count of 0 already meets both limits at level 0.
LumaSpread lumaSpreadOf(const std::vector<std::uint8_t>& rgb)
{
    std::vector<int> counts(256, 0);
    const std::size_t pixels = rgb.size() / 3;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &rgb[3 * i];
        // The weights sum to 1 and the 0.5 rounds to nearest: (200,100,50) gives 124.2 and lands
        // in bin 124. The clamp keeps the index inside the table.
        ++counts[std::clamp(int(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 0.5), 0, 255)];
    }
    LumaSpread spread;
    std::size_t seen = 0;
    bool lowFound = false;
    for (int level = 0; level < 256; ++level) {
        seen += std::size_t(counts[level]);
        // Multiplying the count avoids a division that would round. With 1000 pixels, low is the
        // first level where 10 have been seen and high the first where 990 have; on a flat picture
        // both are the same level.
        if (!lowFound && seen * 100 >= pixels) {
            spread.low = level;
            lowFound = true;
        }
        if (seen * 100 >= pixels * 99) {
            spread.high = level;
            break;
        }
    }
    return spread;
}

// Copies row by row because QImage may pad its lines while the vector has no padding. The image
// owns its bytes, so the vector may go first.
QImage asQImage(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgb.data() + std::size_t(y) * width * 3, std::size_t(width) * 3);
    return image;
}

TEST(ImageFixPhoto, SqueezedCoffeeComesOutSpread)
{
    const QImage photo
        = QImage(QStringLiteral(KVD_SKIMAGE_DATA "/coffee.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(photo.isNull());
    const int width = photo.width(), height = photo.height();
    // Squeezed into 40..200, as a flat, hazy shot would be.
    std::vector<std::uint8_t> input(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = photo.constScanLine(y);
        // Runs over the width * 3 channel bytes and leaves out any padding. The integer sum maps 0
        // to 40, 128 to 120 and 255 to 200.
        for (int i = 0; i < width * 3; ++i)
            input[std::size_t(y) * width * 3 + std::size_t(i)] = std::uint8_t(40 + row[i] * 160 / 255);
    }
    CIBImageBase source;
    source.SetImageData(width, height, width * 3, input.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
    CIBParam param;
    CIB engine;
    ASSERT_TRUE(engine.SetImage(param, source));
    CIBParamJobInfo fix;
    fix.kind = 1;
    fix.data[0] = 0;
    fix.data[1] = 0;
    fix.data[2] = 0;
    fix.data[3] = -1;
    // The job is queued on the handle itself and has to be there before Exec, which runs it.
    param.handle->JobNewEntry(fix);

    std::vector<std::uint8_t> output(input.size(), 0);
    CIBImageBase out;
    // The output has the same size and packed layout as the input, so both can go through
    // lumaSpreadOf and be compared byte for byte.
    out.SetImageData(width, height, width * 3, output.data(), CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
    ASSERT_TRUE(engine.Exec(param, out)) << param.errorCode;

    const CIBParamPrv& prv = *param.handle;
    // These look at the stages before the pixels: that scene analysis gave a valid result and that
    // the table was filled. A failure here points to an earlier step than a failure of the spread.
    EXPECT_EQ(prv.sceneSensingResult.sceneAnalysisValid, 1);
    EXPECT_TRUE(prv.lutA.IsFilled());
    const LumaSpread before = lumaSpreadOf(input);
    const LumaSpread after = lumaSpreadOf(output);
    // The spread has to widen by more than 20 levels: an input of 45..190 spans 145, so the output
    // must span at least 166.
    EXPECT_GT(after.high - after.low, before.high - before.low + 20)
        << "before " << before.low << ".." << before.high << ", after " << after.low << ".." << after.high;
    EXPECT_FALSE(input == output) << "the picture came out unchanged";

    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    // Two pictures with a white gap of 4 pixels between them; the right one starts at pixel width
    // + 4, which is byte (width + 4) * 3 of the row.
    QImage strip(width * 2 + 4, height, QImage::Format_RGB888);
    strip.fill(Qt::white);
    const QImage left = asQImage(input, width, height), right = asQImage(output, width, height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(strip.scanLine(y), left.constScanLine(y), std::size_t(width) * 3);
        std::memcpy(strip.scanLine(y) + std::size_t(width + 4) * 3, right.constScanLine(y), std::size_t(width) * 3);
    }
    EXPECT_TRUE(strip.save(folder + QStringLiteral("/photofix-run-coffee.png")));
}

} // namespace
