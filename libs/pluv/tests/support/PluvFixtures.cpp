/*
 * Builds parameter data and small pictures in memory and passes them to the recognition. A record
 * is wrapped into a description with one block, which is then turned into the bytes the
 * recognition reads. Every picture starts as a uniformly filled image with a matching description,
 * and the text page and the smooth picture paint over its pixels. The painted pages depend on
 * nothing but the pixel position and the number of colours.
 */
#include "PluvFixtures.h"

#include "PluvSamples.h"

#include <cmath>

PluvParam::Record testRecord()
{
    PluvParam::Record record;
    // Ratios of 1 / 1 leave the values they scale unchanged, so the expected results follow from
    // the thresholds alone.
    for (auto& ratio : record.ratios)
        ratio = {1, 1};
    record.gammaRatio = {1, 1};
    record.divisor = 1000;
    record.logFloor = kTestLogFloor;
    record.ranges = {{1, 100000, {-100, -800, -1000, -1200, -6000}}};
    return record;
}

PluvParam::Description testDescription(const PluvParam::Record& record, std::vector<std::uint16_t> devices)
{
    PluvParam::Block block;
    block.id = 0x10500;
    // Every device gets its own entry with the same record bytes; an empty device list gives a
    // block without entries.
    for (std::uint16_t device : devices) {
        PluvParam::DeviceEntry entry;
        entry.device = device;
        entry.data = PluvParam::recordBytes(record);
        block.devices.push_back(entry);
    }
    PluvParam::Description description;
    description.blocks.push_back(block);
    return description;
}

PluvParam::Bytes testData(const PluvParam::Record& record, std::vector<std::uint16_t> devices)
{
    return PluvParam::build(testDescription(record, std::move(devices)));
}

TestImage testImage(std::uint32_t width, std::uint32_t height, std::uint16_t colors, std::uint16_t bits,
    std::uint8_t fill)
{
    TestImage image;
    tagPLUV_IMAGE_INFO& info = image.info;
    // The same device as the default of testData, so default images find an entry in default data.
    info.Device = 0x1080;
    info.Colors = colors;
    info.BitsPerColor = bits;
    info.ByteOrder = 1;
    info.ColorOrder = 1;
    info.Width = width;
    // Rows carry no padding: 50 pixels of 3 samples at 16 bits take 300 bytes.
    info.RowBytes = width * colors * bits / 8;
    info.Height = height;
    info.ResolutionX = info.ResolutionY = 75;
    info.AreaWidth = width;
    info.AreaHeight = height;
    info.GammaInputBits = info.GammaOutputBits = 16;
    image.pixels.assign(static_cast<std::size_t>(info.RowBytes) * height, fill);
    return image;
}

namespace {

// Writes one byte per sample, so it suits 8-bit images only. Grey images get the truncated mean of
// the three values.
void setPixel(TestImage& image, std::uint32_t x, std::uint32_t y, int r, int g, int b)
{
    std::uint8_t* p = image.pixels.data() + static_cast<std::size_t>(y) * image.info.RowBytes + x * image.info.Colors;
    if (image.info.Colors == 1) {
        p[0] = static_cast<std::uint8_t>((r + g + b) / 3);
        return;
    }
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
}

} // namespace

TestImage textPage(std::uint16_t colors)
{
    TestImage image = testImage(300, 400, colors);
    for (std::uint32_t y = 0; y < 400; ++y) {
        for (std::uint32_t x = 0; x < 300; ++x) {
            const std::uint32_t line = y / 12;
            const bool inLine = y % 12 >= 3 && y % 12 < 9 && x >= 20 && x < 280 && line >= 2 && line < 31;
            // Cells nine pixels wide are left blank about one time in five, like gaps between
            // words, and every third column stays light, which leaves strokes two pixels wide.
            const bool inWord = PluvSamples::mix(line * 977 + x / 9) % 5 != 0 && x % 3 != 0;
            const int noise = static_cast<int>(PluvSamples::mix(y * 300 + x) % 5) - 2;
            const int v = inLine && inWord ? 30 + noise : 245 + noise;
            setPixel(image, x, y, v, v, v - 4);
        }
    }
    return image;
}

TestImage smoothPicture(std::uint16_t colors)
{
    TestImage image = testImage(300, 400, colors);
    for (std::uint32_t y = 0; y < 400; ++y) {
        for (std::uint32_t x = 0; x < 300; ++x) {
            const double u = x / 300.0, v = y / 400.0;
            // The waves span many pixels, so neighbouring pixels differ little apart from the
            // noise.
            const double wave = 60 * std::sin(u * 5.0 + v * 3.0) + 40 * std::cos(v * 7.0);
            const int noise = static_cast<int>(PluvSamples::mix(y * 300 + x) % 7) - 3;
            setPixel(image, x, y, int(120 + wave + 50 * u) + noise, int(110 + wave * 0.8) + noise,
                int(100 + 60 * v) + noise);
        }
    }
    return image;
}

std::uint8_t recognize(const TestImage& image, const PluvParam::Bytes& data, std::uint16_t* type, std::uint8_t mode)
{
    return DocumentTypeRecognize(mode, "QZ-73190K       ", &image.info, image.pixels.data(), type,
        static_cast<std::uint32_t>(data.size()), data.data());
}
