// PZHistogram's bins against a plain transcription of its rules (sampling of
// rows and pixels, both transforms in every channel order, runs, colour sums,
// hues) on seeded random pictures, on both the plain and the AVX2 path.

#include "ZeltConversion_p.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// One entry per luminance level 0 to 255 and one per whole degree of hue. Sizing the vectors
// value-initialises their elements, so the counts start at zero and histPlainRow can simply add to
// them.
struct HistBins {
    std::vector<PZHSTCOLORDIFF> colour = std::vector<PZHSTCOLORDIFF>(256);
    std::vector<PZHSTHUECHROMA> hue = std::vector<PZHSTHUECHROMA>(360);
};

std::int64_t histRound(double v)
{
    // std::round takes halves away from zero, unlike the shifts further down, which round negative
    // values downwards.
    return std::int64_t(std::round(v));
}

// One pixel's (Y, U, V) as the transforms' formulas are written.
void histPlainTriple(const std::uint8_t* p, std::uint8_t space, std::uint8_t order, std::int64_t t[3])
{
    std::int64_t r, g, b;
    // These bytes already hold a luminance and two differences centred on 128, so they are only
    // scaled: p[1] = 228 gives 1.402 * 100 = 140.2, stored as 140.
    if (space == 1 && order == 3) {
        t[0] = p[0];
        t[1] = histRound(1.402 * (p[1] - 128));
        t[2] = histRound(1.772 * (p[2] - 128));
        return;
    }
    // Orders 1 and 2 differ only in which end of the pixel red sits at. Order 3 reaches this point
    // only when space is not 1, and is first turned into RGB. Any remaining order is read as
    // complemented channels.
    if (order == 1) {
        r = p[2], g = p[1], b = p[0];
    } else if (order == 2) {
        r = p[0], g = p[1], b = p[2];
    } else if (order == 3) {
        std::uint8_t rgb[3];
        ZeltYcc::toRgb(p[0], p[1], p[2], rgb);
        r = rgb[0], g = rgb[1], b = rgb[2];
    } else {
        r = 255 - p[0], g = 255 - p[1], b = 255 - p[2];
    }
    if (space == 1) {
        // The three weights add up to 16384, which is 1 << 14, so a grey pixel keeps its own value
        // and both differences become 0.
        const std::int64_t y = (4899 * r + 9617 * g + 1868 * b) >> 14;
        t[0] = y;
        // Order 4 keeps the raw differences and the other orders scale them. The shift rounds
        // downwards, so b - y = -1 gives -12963 >> 14 = -1 and not 0; a division would differ from
        // this on negative values.
        t[1] = order == 4 ? b - y : ((b - y) * 12963) >> 14;
        t[2] = order == 4 ? r - y : ((r - y) * 20708) >> 14;
        return;
    }
    r = Gamma22TBL[r], g = Gamma22TBL[g], b = Gamma22TBL[b];
    // Adding 102 moves the table index up, because the subtracted terms can make the shifted sum
    // negative; a sum of -102 still lands on entry 0.
    const std::int64_t R = GammaInv_sRGB8[((22903 * r - 6523 * g - b) >> 21) + 102];
    const std::int64_t G = GammaInv_sRGB8[((16383 * g + 6 * r + b) >> 21) + 102];
    const std::int64_t B = GammaInv_sRGB8[((17083 * b - 703 * g) >> 21) + 102];
    const std::int64_t y = (4899 * R + 9617 * G + 1868 * B) >> 21;
    // Only the luminance is clamped, since it becomes an index into the 256 colour bins. The two
    // differences stay signed.
    t[0] = std::min<std::int64_t>(255, std::max<std::int64_t>(0, y));
    t[1] = (-4897 * R - 9615 * G + 14516 * B) >> 21;
    t[2] = (11485 * R - 9617 * G - 1866 * B) >> 21;
}

// One row's triples into the bins, hue step 8, level limit 255.
void histPlainRow(const std::vector<std::int64_t>& t, bool withHues, HistBins& bins)
{
    // Level 0 never gets past the range check below, so starting previous at 0 makes the first
    // counted pixel look like a change of level, and it adds the initial run of 1 to its own bin.
    std::uint64_t run = 1;
    std::int64_t previous = 0;
    bool any = false;
    for (std::size_t i = 0; i < t.size() / 3; ++i) {
        const std::int64_t y = t[3 * i], u = t[3 * i + 1], v = t[3 * i + 2];
        // Skipped pixels neither end nor lengthen a run: the levels 10, 0, 10 form a run of two.
        // They still use up a position i, which matters for the hue step.
        if (y <= 0 || y >= 255)
            continue;
        // The root is truncated, so u = 20, v = 6 (20.88) counts as chroma 20 and passes a limit
        // of 20.
        const std::uint64_t chroma = std::uint64_t(std::sqrt(double(u * u + v * v)));
        // The length of the run that ends is added to the level that begins. Levels 10, 10, 10, 20
        // add 1 to bin 10 at the first pixel and 3 to bin 20 at the last. Runs over 48 are dropped
        // whole.
        if (y != previous) {
            if (run <= 48)
                bins.colour[y].shortRuns += run;
            run = 1;
        } else {
            ++run;
        }
        previous = y;
        any = true;
        // Up to level 160 every pixel counts; brighter ones count only when nearly grey. The run
        // bookkeeping above has already happened, so a bright, colourful pixel still affects
        // shortRuns.
        if (y <= 160 || chroma <= 20) {
            ++bins.colour[y].pixels;
            bins.colour[y].sumV += v;
            bins.colour[y].sumU += u;
        }
        if (withHues && i % 8 == 0) {
            // GetHue takes the V difference first. A negative answer means there is no hue to
            // index with.
            const std::int16_t hue = GetHue(v, u);
            if (hue >= 0) {
                bins.hue[hue].chromaSum += chroma;
                ++bins.hue[hue].samples;
                if (chroma > 20)
                    ++bins.hue[hue].chromatic;
            }
        }
    }
    // The last run has no following change of level to record it, so it goes to its own level
    // here. A final run of 1 is left out.
    if (any && run >= 2 && run <= 48)
        bins.colour[previous].shortRuns += run;
}

// The whole call: sizes, kept rows and kept pixels by the counting rule.
void histPlainPicture(const std::vector<std::uint8_t>& pixels, const PZCPINFO& info, HistBins& bins)
{
    // The longer side is brought down to 640 and the other shrinks in proportion, rounded down:
    // 1201 x 701 keeps 640 pixels per row and 701 * 640 / 1201 = 373 rows.
    const std::uint64_t w = info.width, h = info.rows;
    bool sub = false;
    std::uint64_t perRow = w, rows = h;
    if (w > h && w > 640 && h * 640 / w < h)
        sub = true, perRow = 640, rows = h * 640 / w;
    else if (w <= h && h > 640 && w * 640 / h < w)
        sub = true, perRow = w * 640 / h, rows = 640;
    std::uint64_t keptRows = 0;
    for (std::uint64_t r = 0; r < h; ++r) {
        if (sub) {
            // A row is kept when the running target rises above the number kept so far. For 641 x
            // 3 with 2 rows wanted, the targets are 0, 1 and 2, so row 0 is skipped and rows 1 and
            // 2 are kept.
            if (rows * (r + 1) / h <= keptRows)
                continue;
            ++keptRows;
        }
        std::vector<std::int64_t> t;
        std::uint64_t keptPixels = 0;
        for (std::uint64_t c = 0; c < w; ++c) {
            if (sub) {
                // The same rule applies along the row: 2 x 700 wants one pixel per row, the
                // targets are 0 and 1, and so the second pixel is the one taken.
                if (perRow * (c + 1) / w <= keptPixels)
                    continue;
                ++keptPixels;
            }
            std::int64_t triple[3];
            histPlainTriple(&pixels[r * info.rowBytes + c * info.form.step], info.form.colorSpace, info.form.order,
                            triple);
            t.insert(t.end(), triple, triple + 3);
        }
        // keptRows only advances when sampling, so an unsampled picture keeps it at 0 and every
        // row contributes hues. A sampled one contributes them on its 8th, 16th and later kept
        // rows; 641 x 3 has none.
        histPlainRow(t, keptRows % 8 == 0, bins);
    }
}

// Seeded pictures that reach every rule: noise (luminance seldom repeats),
// flat stretches of 1 to 120 pixels (runs across 48, black and white ones
// that count nowhere), and bright near-greys around chroma 20.
enum class HistContent { Noise, Stretches, BrightGreys };

std::vector<std::uint8_t> histPicture(const PZCPINFO& info, HistContent content, std::uint32_t seed)
{
    // The sequence of std::mt19937 is fixed by the standard, so a failing seed gives the same
    // picture everywhere.
    std::mt19937 random(seed);
    const auto byte = [&random] { return std::uint8_t(random() & 0xFF); };
    // Exactly as long as the last pixel: a read past it is a fault.
    std::vector<std::uint8_t> pixels((info.rows - 1) * info.rowBytes + (info.width - 1) * info.form.step + 3);
    // Bytes between pixels and after rows get noise too, so code that wrongly reads them produces
    // different bins.
    for (auto& b : pixels)
        b = byte();
    if (content == HistContent::Noise)
        return pixels;
    const std::uint8_t palette[][3] {{0, 0, 0},       {255, 255, 255}, {128, 128, 128}, {40, 90, 200},
                                     {200, 60, 30},   {230, 220, 215}, {1, 1, 1},       {254, 254, 254},
                                     {180, 180, 170}, {90, 200, 90}};
    for (std::uint64_t r = 0; r < info.rows; ++r) {
        std::uint8_t colour[3] {};
        std::uint64_t left = 0;
        for (std::uint64_t c = 0; c < info.width; ++c) {
            if (left == 0) {
                left = 1 + random() % 120;
                if (content == HistContent::Stretches) {
                    std::memcpy(colour, palette[random() % 10], 3);
                } else {
                    // The channels stray by up to 15 either way from a common grey, which puts the
                    // chroma on both sides of the limit.
                    const int grey = 150 + int(random() % 100);
                    for (int i = 0; i < 3; ++i)
                        colour[i] = std::uint8_t(grey + int(random() % 31) - 15);
                }
            }
            --left;
            std::memcpy(&pixels[r * info.rowBytes + c * info.form.step], colour, 3);
        }
    }
    return pixels;
}

struct HistShape {
    const char* name;
    std::uint64_t width, height;
    std::int16_t step;
    std::uint64_t rowPadding;
};

// GoogleTest finds this overload through the type's namespace and prints the shape's name instead
// of its raw bytes.
void PrintTo(const HistShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// The histogram's exchange: the picture described by `info` in and out, and
// an Exif block of the version that carries a colour space.
struct HistCall {
    ZeltInfo exif {};
    PZSPEC spec {};

    explicit HistCall(PZCPINFO* info)
    {
        exif.size = 248;
        exif.exifVersion = 221;
        exif.validBits = kZeltValidExifVersion;
        spec.toneSet = 1;
        // The spec borrows both the picture description and the exif member, so the description
        // must outlive this object.
        spec.source = info;
        spec.destination = info;
        spec.info = &exif;
    }
    // A copy's spec.info would still point at the exif block of the object it was copied from.
    HistCall(const HistCall&) = delete;
    HistCall& operator=(const HistCall&) = delete;
};

class ZeltHistogramRowsMatch : public ::testing::TestWithParam<HistShape> {
protected:
    // The switch is global, and a failed ASSERT leaves the test body early, so the vector path is
    // restored here rather than at the end of the test.
    void TearDown() override { ZeltTest::useVectorHistogram(true); }
};

TEST_P(ZeltHistogramRowsMatch, ThePlainRules)
{
    const HistShape& shape = GetParam();
    std::uint32_t seed = 1;
    for (const std::uint8_t space : {1, 3})
        for (std::uint8_t order = 1; order <= 4; ++order)
            for (const HistContent content : {HistContent::Noise, HistContent::Stretches, HistContent::BrightGreys}) {
                PZCPINFO info {};
                info.form = {3, 8, space, order, shape.step};
                info.width = shape.width;
                info.rows = shape.height;
                info.rowBytes = shape.width * std::uint64_t(shape.step) + shape.rowPadding;
                // One picture and one reference serve both paths.
                const std::vector<std::uint8_t> pixels = histPicture(info, content, seed++);
                HistBins expected;
                histPlainPicture(pixels, info, expected);
                for (const bool vector : {false, true}) {
                    SCOPED_TRACE("space " + std::to_string(space) + " order " + std::to_string(order) + " content "
                                 + std::to_string(int(content)) + (vector ? " vector" : " plain"));
                    ZeltTest::useVectorHistogram(vector);
                    HistCall call(&info);
                    tagPTRHDL work {};
                    ASSERT_EQ(PZAlloc(&work), 0);
                    ASSERT_EQ(PZHistogram(&work, &call.spec, pixels.data()), 0);
                    // The work handle leads to a block that holds further handles; each of the two
                    // bin arrays has to be locked in turn before it can be read.
                    auto* block = static_cast<PZWORK*>(MyLockPH(&work));
                    const auto* colour = static_cast<const PZHSTCOLORDIFF*>(MyLockPH(&block->colourBins));
                    const auto* hue = static_cast<const PZHSTHUECHROMA*>(MyLockPH(&block->hueBins));
                    for (int y = 0; y < 256; ++y) {
                        ASSERT_EQ(colour[y].shortRuns, expected.colour[y].shortRuns) << "level " << y;
                        ASSERT_EQ(colour[y].pixels, expected.colour[y].pixels) << "level " << y;
                        ASSERT_EQ(colour[y].sumU, expected.colour[y].sumU) << "level " << y;
                        ASSERT_EQ(colour[y].sumV, expected.colour[y].sumV) << "level " << y;
                    }
                    for (int h = 0; h < 360; ++h) {
                        ASSERT_EQ(hue[h].samples, expected.hue[h].samples) << "hue " << h;
                        ASSERT_EQ(hue[h].chromaSum, expected.hue[h].chromaSum) << "hue " << h;
                        ASSERT_EQ(hue[h].chromatic, expected.hue[h].chromatic) << "hue " << h;
                    }
                    PZFree(&work);
                }
            }
}

// The sizes sit around the 640 limit: sampled in either direction, exactly 640 and so read whole,
// and one pixel above it. The steps and paddings make the row stride differ from width * 3.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ZeltHistogramRowsMatch,
    ::testing::Values(HistShape {"WideSampled", 1201, 701, 3, 0}, HistShape {"TallSampled", 503, 901, 4, 5},
                      HistShape {"Square640Whole", 640, 640, 3, 0}, HistShape {"Wide641TwoRows", 641, 3, 3, 0},
                      HistShape {"Small", 37, 23, 3, 2}, HistShape {"OnePixel", 1, 1, 3, 0},
                      HistShape {"OnePixelPerRow", 2, 700, 3, 0}, HistShape {"PaddedPixels", 700, 650, 7, 1}),
    [](const ::testing::TestParamInfo<HistShape>& info) { return std::string(info.param.name); });

// The hue of every pair of differences an 8-bit pixel can give, and beyond.
TEST(ZeltHistogramHue, EqualsGetHueOnEveryDifferencePair)
{
    // This covers 1281 * 1281 pairs, including both axes and the origin, where an angle formula
    // has its special cases.
    for (std::int32_t y = -640; y <= 640; ++y)
        for (std::int32_t x = -640; x <= 640; ++x)
            ASSERT_EQ(Zelt::histogramHue(y, x), GetHue(y, x)) << y << ", " << x;
}

// An order the transforms do not know leaves nothing to count: the call
// fails instead of counting whatever the row buffer held.
TEST(ZeltHistogramRowsRefuse, UnknownChannelOrder)
{
    for (const std::uint8_t space : {1, 3})
        for (const std::uint8_t order : {0, 5, 10}) {
            PZCPINFO info {};
            info.form = {3, 8, space, order, 3};
            info.width = 16;
            info.rows = 16;
            info.rowBytes = 48;
            const std::vector<std::uint8_t> pixels(16 * 48, 100);
            HistCall call(&info);
            tagPTRHDL work {};
            ASSERT_EQ(PZAlloc(&work), 0);
            // EXPECT rather than ASSERT lets the loop go on to free the work handle.
            EXPECT_EQ(PZHistogram(&work, &call.spec, pixels.data()), -1)
                << "space " << int(space) << " order " << int(order);
            PZFree(&work);
        }
}

} // namespace
