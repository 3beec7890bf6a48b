// The correction of the conversion table and the whole PZ road, held bit for
// bit to plain transcriptions over every 8-bit triple.

#include "ZeltConversion_p.h"
#include "ZeltTestRecords.h"
#include "ZeltManagerWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the library's colour arithmetic to slow reference versions written here: first the
// luminance and chroma correction under several settings, then a picture conversion from Adobe RGB
// to sRGB. The settings go as named test parameters into both the library call and
// plainCorrection. The picture test runs the PZ calls in sequence, builds its own 33-node table
// with plainChannel and compares the two output buffers. A last test converts a 100-megapixel
// picture in place and checks its bottom row against that row converted by itself.
struct Contents {
    const char* name;
    PZCONTENTS value;
};

// A neutral record: products are shifted right by 10, so 1024 stands for 1.0. Hues of -100 lie
// outside 0 to 359, which makes plainCorrection use the gain 1024 instead of reading a table.
PZCONTENTS identity()
{
    PZCONTENTS c {};
    for (int i = 0; i < 256; ++i)
        c.tone[i] = std::uint8_t(i);
    for (int i = 0; i < 9; ++i)
        c.matrix[i] = i % 4 == 0 ? 1024 : 0;
    c.saturation = 1024;
    c.hues[0] = c.hues[1] = c.hues[2] = -100;
    return c;
}

std::vector<Contents> contents()
{
    PZCONTENTS balance = identity();
    const std::int64_t m[9] {1130, -40, 25, 12, 1010, -30, -8, 22, 1000};
    std::memcpy(balance.matrix, m, sizeof m);
    balance.sourceLevel = 20, balance.sourceCb = 5, balance.sourceCr = -3;
    balance.targetLevel = 10;
    balance.hues[0] = 300, balance.hues[1] = 310, balance.hues[2] = 5;
    balance.saturation = 1126;
    PZCONTENTS tone = identity();
    // Exponent 0.8 lifts the middle of the curve and keeps its ends: 128 becomes 147, while 0 and
    // 255 stay.
    for (int i = 0; i < 256; ++i)
        tone.tone[i] = std::uint8_t(std::lround(255 * std::pow(i / 255.0, 0.8)));
    tone.saturation = 1075;
    tone.hues[1] = 200;
    return {{"Identity", identity()}, {"Balance", balance}, {"ToneAndSaturation", tone}};
}

// ExecuteImageCorrection written out for B, G, R sRGB bytes.
void plainCorrection(const PZCONTENTS& c, int b, int g, int r, std::int64_t out[3])
{
    // The weights sum to 16384, so Y reaches 255 for pure white alone. The right shifts round
    // negative values down where a division would round towards zero, so swapping one for the
    // other changes some chroma results by one.
    std::int64_t Y = (4899 * r + 9617 * g + 1868 * b) >> 14;
    std::int64_t Cb = (8192 * b - 5425 * g - 2763 * r) >> 14;
    std::int64_t Cr = (8192 * r - 6859 * g - 1331 * b) >> 14;
    if (Y >= 255) {
        out[0] = Y, out[1] = 0, out[2] = 0;
        return;
    }
    const auto gainOf = [](const std::uint8_t* t, int hue) -> std::int64_t {
        return hue >= 0 && hue < 360 ? t[hue] * 1024 / 255 : 1024;
    };
    const std::int64_t half = gainOf(GainHalfTone, c.hues[0]), high = gainOf(GainHL, c.hues[1]),
                       shadow = gainOf(GainSD, c.hues[2]);
    const std::int64_t y = Y - c.sourceLevel, cb = Cb - c.sourceCb, cr = Cr - c.sourceCr;
    const std::int64_t Yp = ((c.matrix[0] * y + c.matrix[1] * cb + c.matrix[2] * cr) >> 10) + c.targetLevel;
    // Clipped luminance skips gain, saturation and tone curve, and keeps the chroma less the
    // source offsets. Past this point Yp is 1 to 254, so the tone index stays in range.
    if (Yp >= 255 || Yp <= 0) {
        out[0] = Yp >= 255 ? 255 : 0, out[1] = cb, out[2] = cr;
        return;
    }
    // Two straight segments meet at half when Yp is 128. With shadow 1000 and half 1128, Yp 64
    // gives 1000 + 64 * 128 / 128 = 1064.
    const std::int64_t G = Yp <= 128 ? shadow + Yp * (half - shadow) / 128 : half + (Yp - 128) * (high - half) / 127;
    const std::int64_t nb = ((c.matrix[3] * y + c.matrix[4] * cb + c.matrix[5] * cr) >> 10) + c.targetCb - cb;
    const std::int64_t nr = ((c.matrix[6] * y + c.matrix[7] * cb + c.matrix[8] * cr) >> 10) + c.targetCr - cr;
    out[0] = c.tone[Yp];
    // nb is the change the matrix asks for, not the new chroma, so G 0 keeps the old value and
    // 1024 applies the full change. For cb 20, nb 10, G 512 and saturation 1126: 25600 >> 10 = 25,
    // then 28150 >> 10 = 27.
    out[1] = (((cb * 1024 + nb * G) >> 10) * c.saturation) >> 10;
    out[2] = (((cr * 1024 + nr * G) >> 10) * c.saturation) >> 10;
}

class ZeltExactCorrection : public ::testing::TestWithParam<Contents> {};

TEST_P(ZeltExactCorrection, EveryTriple)
{
    const PZCONTENTS& c = GetParam().value;
    constexpr std::size_t kRow = 65536;
    std::vector<std::uint8_t> row(3 * kRow);
    std::vector<std::int64_t> out(3 * kRow);
    const PZPXLFORM form {3, 8, 1, 1, 3};
    std::size_t wrong = 0;
    for (std::size_t first = 0; first < (std::size_t(1) << 24); first += kRow) {
        for (std::size_t i = 0; i < kRow; ++i) {
            const std::size_t v = first + i;
            row[3 * i] = std::uint8_t(v >> 16), row[3 * i + 1] = std::uint8_t(v >> 8), row[3 * i + 2] = std::uint8_t(v);
        }
        ASSERT_EQ(ExecuteImageCorrection(&c, &form, row.data(), out.data(), kRow), 0);
        for (std::size_t i = 0; i < kRow; ++i) {
            std::int64_t e[3];
            plainCorrection(c, row[3 * i], row[3 * i + 1], row[3 * i + 2], e);
            // Adds one per differing pixel, so a broken routine yields a single total instead of
            // millions of messages.
            wrong += out[3 * i] != e[0] || out[3 * i + 1] != e[1] || out[3 * i + 2] != e[2];
        }
    }
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Contents, ZeltExactCorrection, ::testing::ValuesIn(contents()),
                         [](const auto& info) { return std::string(info.param.name); });

// Adobe RGB to sRGB at one grid point, written out.
std::uint8_t plainChannel(int r, int g, int b, int channel)
{
    const double lin[3] {std::pow(r / 255.0, 2.2), std::pow(g / 255.0, 2.2), std::pow(b / 255.0, 2.2)};
    static const double m[3][3] {{1.3978, -0.3982, -0.0001}, {0.0004, 1, 0}, {0.0001, -0.0429, 1.0427}};
    double v = m[channel][0] * lin[0] + m[channel][1] * lin[1] + m[channel][2] * lin[2];
    // The negative branch mirrors the curve, because pow of a negative base with a fractional
    // exponent is NaN. Pure green gives red -0.3982, which is clamped to 0 below.
    v = v < -0.0031308 ? -(1.055 * std::pow(-v, 1 / 2.4) - 0.055)
        : v <= 0.0031308 ? 12.92 * v
                         : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    v *= 255;
    return std::uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5));
}

TEST(ZeltExactRoad, PictureOfEveryTripleThroughThePhotoCorrectionCalls)
{
    // 4096 x 4096 B, G, R pixels, every triple once, taken as Adobe RGB.
    const std::uint64_t side = 4096;
    std::vector<std::uint8_t> picture(side * side * 3);
    for (std::size_t v = 0; v < side * side; ++v) {
        picture[3 * v] = std::uint8_t(v >> 16), picture[3 * v + 1] = std::uint8_t(v >> 8);
        picture[3 * v + 2] = std::uint8_t(v);
    }
    PZCPINFO in {};
    in.form = {3, 8, 3, 1, 3};
    in.rowBytes = side * 3, in.width = side, in.rows = side;
    PZCPINFO out = in;
    out.form.colorSpace = 1;
    PZSPEC spec {};
    spec.source = &in;
    spec.destination = &out;
    std::vector<std::uint8_t> converted(picture.size());
    tagPTRHDL work {};
    // ASSERT stops at the first failing step, since the later calls work on the state the earlier
    // ones left in the handle.
    ASSERT_EQ(PZAlloc(&work), 0);
    ASSERT_EQ(PZInitImageConversion(&work, &spec, nullptr), 0);
    ASSERT_EQ(PZCorrection(&work, picture.data(), converted.data(), 0, nullptr), 0);
    ASSERT_EQ(PZTerminateImageConversion(&work), 0);
    ASSERT_EQ(PZFree(&work), 0);

    // The plain road: the table from the formulas, then the interpolation.
    std::uint64_t positions[33];
    for (int k = 0; k < 32; ++k)
        positions[k] = std::uint64_t(k) * 8;
    // 32 * 8 would be 256, past the largest byte, so the last node sits at 255 and the last cell
    // is 7 wide instead of 8.
    positions[32] = 255;
    std::vector<std::uint8_t> table(33 * 33 * 33 * 3);
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
            for (int k = 0; k < 33; ++k) {
                const int b = int(positions[i]), g = int(positions[j]), r = int(positions[k]);
                // Blue is the slowest axis and is stored first, matching the B, G, R order of the
                // pixels. For i 1, j 0, k 2 the node is 1091, at byte 3273.
                std::uint8_t* node = &table[((i * 33 + j) * 33 + k) * 3];
                node[0] = plainChannel(r, g, b, 2);
                node[1] = plainChannel(r, g, b, 1);
                node[2] = plainChannel(r, g, b, 0);
            }
    IPLSPEC ipl {};
    ipl.inputBits = 8, ipl.outputBits = 8;
    for (int a = 0; a < 3; ++a)
        ipl.nodes[a] = 33, ipl.positions[a] = positions;
    tagPTRHDL control {};
    ASSERT_EQ(IPLAlloc(&control, &ipl), 0);
    std::vector<std::uint8_t> expected(picture.size());
    ASSERT_EQ(IPLCorrectionTetra(&control, table.data(), picture.data(), expected.data(), side * side, 3, 3), 0);
    IPLFree(&control);
    EXPECT_TRUE(converted == expected);
}

} // namespace

namespace {

// Depends on the index alone, so a row can be regenerated after the in-place conversion has
// overwritten it. Index 1 gives 158 and index 2 gives 60.
std::uint8_t patternAt(std::size_t i)
{
    return std::uint8_t((i * 2654435761u) >> 24);
}

ZeltInfo adobeRecord()
{
    ZeltInfo info {};
    info.size = 248;
    info.exifVersion = 221;
    info.validBits = kZeltValidExifVersion;
    zeltTestMarkAdobe(info);
    return info;
}

TEST(ZeltLargePicture, HundredMegapixelsPassBothRoads)
{
    // 12,000 x 8,334 converted in place: sizes above 32 bits of bytes, rows
    // of 36,000 bytes. The last row must equal the same row converted alone.
    const std::uint32_t width = 12000, height = 8334;
    const std::size_t bytes = std::size_t(width) * height * 3;
    std::vector<std::uint8_t> picture(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        picture[i] = patternAt(i);
    const ZeltInfo info = adobeRecord();
    ASSERT_EQ(dmGetCMOnPrintImage(picture.data(), 2, width, height, 0, 0, 0, &info, 0, picture.data(), 100, 100), 0);
    const std::size_t last = std::size_t(height - 1) * width * 3;
    // The bottom row starts at byte 299,988,000. Its input is rebuilt from the pattern, as picture
    // now holds converted pixels.
    std::vector<std::uint8_t> row(std::size_t(width) * 3), alone(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = patternAt(last + i);
    ASSERT_EQ(dmGetCMOnPrintImage(row.data(), 2, width, 1, 0, 0, 0, &info, 0, alone.data(), 100, 100), 0);
    EXPECT_EQ(std::memcmp(alone.data(), picture.data() + last, row.size()), 0);

    // The photo-correction calls with auto correction, in place as well.
    PZCPINFO in {};
    in.form = {3, 8, 0, 1, 3};
    in.rowBytes = std::uint64_t(width) * 3, in.width = width, in.rows = height;
    PZCPINFO out = in;
    out.form.colorSpace = 1;
    PZSPEC spec {};
    spec.toneSet = 1;
    spec.source = &in;
    spec.destination = &out;
    spec.info = &info;
    tagPTRHDL work {};
    ASSERT_EQ(PZAlloc(&work), 0);
    // The input is the picture already converted above. The histogram has to be taken before
    // PZCorrection overwrites the pixels, and PZCalculate receives nothing but work, so it follows
    // PZHistogram. EXPECT instead of ASSERT lets the terminate and free calls run after a failure.
    EXPECT_EQ(PZHistogram(&work, &spec, picture.data()), 0);
    EXPECT_EQ(PZCalculate(&work), 0);
    EXPECT_EQ(PZInitImageConversion(&work, &spec, nullptr), 0);
    EXPECT_EQ(PZCorrection(&work, picture.data(), picture.data(), 0, nullptr), 0);
    EXPECT_EQ(PZTerminateImageConversion(&work), 0);
    EXPECT_EQ(PZFree(&work), 0);
}

} // namespace
