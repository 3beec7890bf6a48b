// The noise-reduction job and its driver: the streamed job against the
// whole-picture transcriptions at every small size and on wide pictures, the
// plain and AVX2 paths against each other, the statuses of a run, what the
// driver refuses, and memory failures at every allocation.

#include "NoiseReference.h"
#include "SanitizedBuild.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {


// Smooth colours with seeded noise, so that neighbours are both accepted and
// refused; a dark band and a skin-coloured band give every block class.
std::vector<std::uint8_t> picture(int width, int height, unsigned seed)
{
    // The generator's sequence is fixed by its seed, so the same arguments give the same picture
    // again; tests rely on this to rebuild an input that was overwritten.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> p(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p[(std::size_t(y) * width + x) * 3];
            // The product is taken before the remainder, so the first channel is a ramp from 40 to
            // 216 that restarts every 45 pixels: x = 50 gives 200 % 180 = 20, hence 60.
            int base[3] = {40 + 4 * x % 180, 128 + (y % 13) - 6, 128 - (x % 9) + 4};
            // Rows 8 to 15 of every 24 are dark, so pictures of up to 8 rows have no dark band.
            if ((y / 8) % 3 == 1)
                base[0] = 12, base[1] = 130, base[2] = 122;
            // Columns 16 to 23 of every 32; set after the dark band, so these colours win where
            // the two cross.
            if ((x / 8) % 4 == 2)
                base[0] = 120, base[1] = 150, base[2] = 102;
            for (int c = 0; c < 3; ++c)
                px[c] = std::uint8_t(std::clamp(base[c] + int(random() % 13) - 6, 0, 255));
        }
    return p;
}

// The last count covers rows given out while the input pointer still stood before the last row; it
// shows whether the job streams or holds everything back.
struct JobRun {
    std::uint16_t initResult = 0;
    int given = 0;
    int givenBeforeLastInput = 0;
};

// Steps a part the way the driver does, in place.
JobRun stepJob(std::uint8_t* pixels, int width, int height, std::uint16_t mode, std::uint16_t kind,
               std::uint16_t p1 = 100, std::uint16_t p2 = 100)
{
    JobRun run;
    tagPTRHDL job {};
    EXPECT_EQ(InitVashreJob(&job), 0);
    run.initResult = InitVashrePart(&job, std::uint16_t(width), std::uint16_t(height), p1, p2, 3, kind, mode);
    // Result 4 is the pass-through part, which is stepped like a filtering one. With other results
    // nothing is stepped and the row count stays 0.
    if (run.initResult == 0 || run.initResult == 4) {
        const std::size_t row = std::size_t(width) * 3;
        // Both pointers walk the same buffer, so a row given out overwrites a source row. That
        // works only if the job has already taken that row.
        std::uint8_t* input = pixels;
        std::uint8_t* output = pixels;
        std::uint16_t previous = 0, status;
        int taken = 0;
        do {
            // Bit 0x1000 says that the row was taken. The pointer moves on at the start of the
            // next step, so a row that was not taken is offered again.
            if (previous & 0x1000)
                input += row;
            status = ExecVashre(&job, input, output);
            if (status & 0x1000 || (status != 0x8000 && (previous & 0x1000)))
                ++taken;
            // Bit 0x2000 says that a row was written to the output. One step may both take and
            // give a row, so the two bits are tested separately.
            if (status & 0x2000) {
                output += row;
                ++run.given;
                if (input < pixels + row * (height - 1))
                    ++run.givenBeforeLastInput;
            }
            // The loop ends on 0x8000; the count in its condition also ends it for a part that
            // keeps giving rows without finishing.
            previous = status;
        } while (status != 0x8000 && run.given <= height + 1);
        EXPECT_EQ(ExecVashre(&job, input, output), 0x8000) << "a finished part stays finished";
    }
    // Both closes run whatever the init answered, the part before the job that holds it.
    CloseVashrePart(&job);
    CloseVashreJob(&job);
    return run;
}

// Computes the expected picture from whole planes at once. The level matters for the high-ISO
// filter alone; mode 1 ignores it.
std::vector<std::uint8_t> reference(const std::vector<std::uint8_t>& ycc, int width, int height, int mode, int level)
{
    const auto planes = NoiseReference::planar(ycc.data(), width, height);
    return mode == 1 ? NoiseReference::normalFilter(planes) : NoiseReference::highIsoFilter(planes, level);
}

class ZeltNoiseJob : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both hooks keep their setting between tests, so they go back to no failures and the
        // vector path before the next one.
        ZeltTest::failAllocation(-1);
        ZeltTest::useVectorNoise(true);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
    }
    long start = ZeltTest::liveBlocks();
};

TEST_F(ZeltNoiseJob, StreamedJobEqualsTheWholePictureAtEverySmallSize)
{
    int changed = 0;
    for (int mode : {1, 2})
        for (int height = 2; height <= 40; ++height)
            for (int width = 2; width <= 40; ++width) {
                auto pixels = picture(width, height, unsigned(width * 100 + height));
                // Must be computed before the job runs, because stepJob overwrites the pixels in
                // place.
                const auto expected = reference(pixels, width, height, mode, 1);
                const JobRun run = stepJob(pixels.data(), width, height, std::uint16_t(mode), 4);
                ASSERT_EQ(run.initResult, 0);
                ASSERT_EQ(run.given, height) << width << "x" << height << " mode " << mode;
                ASSERT_TRUE(pixels == expected) << width << "x" << height << " mode " << mode;
                changed += pixels != picture(width, height, unsigned(width * 100 + height));
            }
    // There are 2 * 39 * 39 = 3042 pictures, so more than 2737 must have changed. Otherwise a job
    // and a reference that both do nothing would agree everywhere.
    EXPECT_GT(changed, 2 * 39 * 39 * 9 / 10) << "the filters change almost every picture";
}

TEST_F(ZeltNoiseJob, HighIsoLevelTwoStreamsLikeTheWholePicture)
{
    for (auto [width, height] : {std::pair {2, 2}, {17, 17}, {30, 9}, {40, 33}}) {
        auto pixels = picture(width, height, 5);
        const auto expected = reference(pixels, width, height, 2, 2);
        // The 551 selects level two, as the reference above is asked for; with the default of 100
        // the other tests match level one.
        stepJob(pixels.data(), width, height, 2, 4, 100, 551);
        EXPECT_TRUE(pixels == expected) << width << "x" << height;
    }
}

// Pictures wider than the normal filter's stretch of 512 pixels, on both
// paths (the plain one where the processor lacks AVX2 runs twice).
TEST_F(ZeltNoiseJob, WidePicturesStreamLikeTheWholePicture)
{
    // 513 is one pixel past a stretch, 600 is 88 past it, and 1037 is two stretches and 13 pixels,
    // so both a tiny and a longer remainder occur.
    for (int mode : {1, 2})
        for (auto [width, height] : {std::pair {513, 19}, {600, 12}, {1037, 26}})
            for (bool vector : {false, true}) {
                ZeltTest::useVectorNoise(vector);
                auto pixels = picture(width, height, unsigned(width + height));
                const auto expected = reference(pixels, width, height, mode, 1);
                stepJob(pixels.data(), width, height, std::uint16_t(mode), 4);
                ASSERT_TRUE(pixels == expected)
                    << width << "x" << height << " mode " << mode << (vector ? " vector" : " plain");
            }
}

// The AVX2 paths against the plain ones through the driver: random sizes,
// every data type (so the YCrCb conversions too), both noise modes and both
// high-ISO levels.
TEST_F(ZeltNoiseJob, PlainAndVectorPathsGiveTheSameBytes)
{
    std::mt19937 random(11);
    for (int round = 0; round < 80; ++round) {
        // The first 16 rounds go up to 1301 pixels wide, past several stretches of the normal
        // filter; the other 64 stay at 101 or less to keep the test quick.
        const int width = 2 + int(random() % (round < 16 ? 1300 : 100)), height = 2 + int(random() % 40);
        const int dataType = 1 + int(random() % 3), noiseMode = int(random() % 2);
        // Both values lie within the normal filter's range of 25 to 1200, so the driver runs with
        // either in both noise modes.
        const std::uint16_t parameter = random() % 2 ? 100 : 600;
        const auto input = picture(width, height, random());
        std::vector<std::uint8_t> out[2];
        for (int vector : {0, 1}) {
            ZeltTest::useVectorNoise(vector == 1);
            // The driver works in place, so each path gets its own copy of the input.
            out[vector] = input;
            CZeltDNR driver;
            ASSERT_EQ(driver.ExeNoiseReduction(out[vector].data(), dataType, std::uint32_t(width),
                          std::uint32_t(height), noiseMode, parameter, parameter),
                1);
        }
        ASSERT_TRUE(out[0] == out[1]) << width << "x" << height << " data type " << dataType << " noise mode "
                                      << noiseMode << " parameter " << parameter;
    }
}

// Short pictures come out only after their last line, each line once.
TEST_F(ZeltNoiseJob, ShortPicturesAreGivenOutAfterTheirLastLine)
{
    // The tallest pictures that must be held back whole are 15 rows for the normal filter and 8
    // for the high-ISO one.
    for (int mode : {1, 2})
        for (int height = 2; height <= (mode == 1 ? 15 : 8); ++height) {
            auto pixels = picture(12, height, 3);
            const JobRun run = stepJob(pixels.data(), 12, height, std::uint16_t(mode), 4);
            EXPECT_EQ(run.given, height) << "mode " << mode << " height " << height;
            EXPECT_EQ(run.givenBeforeLastInput, 0) << "mode " << mode << " height " << height;
        }
}

TEST_F(ZeltNoiseJob, PassThroughPartGivesBackEveryLine)
{
    auto pixels = picture(9, 7, 8);
    const auto before = pixels;
    // A first parameter of 24 is just below the normal filter's lower limit of 25. The part then
    // answers 4, but still takes and gives every line, unchanged.
    const JobRun run = stepJob(pixels.data(), 9, 7, 1, 4, 24, 100);
    EXPECT_EQ(run.initResult, 4);
    EXPECT_EQ(run.given, 7);
    EXPECT_TRUE(pixels == before);
}

// An answer of 0 means the filter runs, 4 that the lines pass through unfiltered, and 3 that there
// is nothing to run.
struct StatusCase {
    const char* name;
    std::uint16_t width, height, p1, p2, kind, mode, expected;
};

class ZeltExecStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ZeltExecStatus, Answers)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(GetVashreExecStatus(c.width, c.height, c.p1, c.p2, c.kind, c.mode), c.expected);
}

// The limits are tested from both sides: 24 and 1201 fall outside, 25 and 1200 inside. The values
// 401 and 32 would fit that wider range, so their answer of 4 comes from the narrower limits under
// kind 0x8000. High ISO takes even 60000 as its first parameter.
INSTANTIATE_TEST_SUITE_P(Limits, ZeltExecStatus,
    ::testing::Values(StatusCase {"NormalRuns", 100, 100, 100, 100, 0, 1, 0},
        StatusCase {"NormalBelow25", 100, 100, 24, 100, 0, 1, 4},
        StatusCase {"NormalAbove1200", 100, 100, 100, 1201, 0, 1, 4},
        StatusCase {"NormalAt1200", 100, 100, 1200, 25, 0, 1, 0},
        StatusCase {"NarrowUpper400", 100, 100, 401, 100, 0x8000, 1, 4},
        StatusCase {"NarrowLower33", 100, 100, 32, 100, 0x8000, 1, 4},
        StatusCase {"HighIsoLargeParameter", 100, 100, 60000, 100, 0, 2, 0},
        StatusCase {"WidthOne", 1, 100, 100, 100, 0, 1, 4},
        StatusCase {"HeightOne", 100, 1, 100, 100, 0, 2, 4},
        StatusCase {"NoFilter", 100, 100, 100, 100, 0, 0x1000, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Height 20 and both parameters at 100 are fixed in the test, so a refusal can come only from the
// fields listed here.
struct PartCase {
    const char* name;
    std::uint16_t width, channels, kind, mode, expected;
};

class ZeltPartChecks : public ::testing::TestWithParam<PartCase> {};

TEST_P(ZeltPartChecks, RefusesWhatItCannotRun)
{
    // This suite does not use the fixture that counts blocks, so it takes its own count. It is
    // compared after the closes, so a refused part must not keep memory either.
    const long live = ZeltTest::liveBlocks();
    const PartCase& c = GetParam();
    tagPTRHDL job {};
    ASSERT_EQ(InitVashreJob(&job), 0);
    EXPECT_EQ(InitVashrePart(&job, c.width, 20, 100, 100, c.channels, c.kind, c.mode), c.expected);
    CloseVashrePart(&job);
    CloseVashreJob(&job);
    EXPECT_EQ(ZeltTest::liveBlocks(), live);
}

// A line's byte count must fit 16 bits: 21845 * 3 = 65535 just does, 21846 * 3 = 65538 does not.
// Mode 0x1001 asks for a filter with conversion, but kind 4 gives no colour order to convert from.
INSTANTIATE_TEST_SUITE_P(Parts, ZeltPartChecks,
    ::testing::Values(PartCase {"Runs", 20, 3, 4, 1, 0},
        PartCase {"ChannelsTwo", 20, 2, 4, 1, 3},
        PartCase {"NoPixelKind", 20, 3, 0x8000, 1, 3},
        PartCase {"NoFilterMode", 20, 3, 4, 0x1000, 3},
        PartCase {"ConvertWithoutOrder", 20, 3, 4, 0x1001, 3},
        PartCase {"LineTooLong", 21846, 3, 4, 1, 3},
        PartCase {"LongestLine", 21845, 3, 4, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZeltNoiseJob, EveryAllocationFailureOfAPartIsOutOfMemory)
{
    for (std::uint16_t mode : {std::uint16_t(1), std::uint16_t(2)}) {
        int successes = 0;
        // Each round lets one more allocation succeed than the round before, until the part is
        // made. The counter then equals the number of allocations that a job and its part need.
        for (;; ++successes) {
            tagPTRHDL job {};
            ZeltTest::failAllocation(successes);
            const std::uint16_t made = InitVashreJob(&job);
            // When the job itself could not be made, its status stands in for the part's, so a
            // failure in either must be 2.
            std::uint16_t part = made == 0 ? InitVashrePart(&job, 30, 30, 100, 100, 3, 4, mode) : made;
            // Switched off before the closes, which must free whatever a half-built part had
            // already obtained, and cope with a job that was never made.
            ZeltTest::failAllocation(-1);
            CloseVashrePart(&job);
            CloseVashreJob(&job);
            EXPECT_EQ(ZeltTest::liveBlocks(), start);
            if (part == 0)
                break;
            EXPECT_EQ(part, 2) << "mode " << mode << " failing allocation " << successes;
            // Ends the otherwise open loop if the part never succeeds.
            ASSERT_LT(successes, 60);
        }
        EXPECT_GT(successes, 20) << "every raster is its own allocation";
    }
}

TEST_F(ZeltNoiseJob, DriverAnswersNothingDoneWhenAnAllocationFails)
{
    auto pixels = picture(20, 20, 4);
    const auto before = pixels;
    CZeltDNR driver;
    // The buffer is not refilled between rounds: a failed run must leave it as it was, so each
    // round starts from the same picture.
    for (int successes = 0; successes < 40; ++successes) {
        ZeltTest::failAllocation(successes);
        const int ran = driver.ExeNoiseReduction(pixels.data(), 1, 20, 20, 0, 100, 100);
        ZeltTest::failAllocation(-1);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
        // The first complete run ends the test; the fixture's check still follows. Running out of
        // rounds reaches the failure at the end.
        if (ran == 1)
            return;
        EXPECT_TRUE(pixels == before) << "failing allocation " << successes;
    }
    FAIL() << "the driver never ran";
}

// The driver with each data type against the transcription; Y, Cb, Cr
// pictures end in their own order.
TEST_F(ZeltNoiseJob, DriverFiltersEachDataType)
{
    const int width = 37, height = 29;
    // The driver's noise modes 0 and 1 correspond to the job's modes 1 and 2, hence the
    // translation in the calls to reference.
    for (int noiseMode : {0, 1}) {
        const auto ycc = picture(width, height, 17);
        const auto expected = reference(ycc, width, height, noiseMode == 0 ? 1 : 2, 1);
        CZeltDNR driver;

        auto ycbcr = ycc;
        // Data type 1 has the second and third channels the other way round from the reference.
        // They are swapped before the run and swapped back after it, so one expected picture
        // serves.
        for (std::size_t i = 0; i < ycbcr.size(); i += 3)
            std::swap(ycbcr[i + 1], ycbcr[i + 2]);
        ASSERT_EQ(driver.ExeNoiseReduction(ycbcr.data(), 1, width, height, noiseMode, 100, 100), 1);
        for (std::size_t i = 0; i < ycbcr.size(); i += 3)
            std::swap(ycbcr[i + 1], ycbcr[i + 2]);
        EXPECT_TRUE(ycbcr == expected) << "Y, Cb, Cr, mode " << noiseMode;

        // R, G, B and B, G, R: converted in, filtered, converted out.
        std::vector<std::uint8_t> rgb(ycc.size()), fromYcc(ycc.size());
        for (std::size_t i = 0; i < ycc.size(); i += 3)
            YCrCbtoRGB(ycc[i], ycc[i + 1], ycc[i + 2], &rgb[i], &rgb[i + 1], &rgb[i + 2]);
        // Converting to R, G, B and back rounds and clamps, so the result can differ from the
        // picture it began with. The reference must start from these converted values, as the
        // driver does, and not from the original ones.
        std::vector<std::uint8_t> converted(ycc.size());
        for (std::size_t i = 0; i < ycc.size(); i += 3)
            RGBtoYCrCb(rgb[i], rgb[i + 1], rgb[i + 2], &converted[i], &converted[i + 1], &converted[i + 2]);
        const auto filtered = reference(converted, width, height, noiseMode == 0 ? 1 : 2, 1);
        std::vector<std::uint8_t> expectedRgb(ycc.size());
        for (std::size_t i = 0; i < ycc.size(); i += 3)
            YCrCbtoRGB(filtered[i], filtered[i + 1], filtered[i + 2], &expectedRgb[i], &expectedRgb[i + 1],
                &expectedRgb[i + 2]);
        auto red = rgb;
        ASSERT_EQ(driver.ExeNoiseReduction(red.data(), 3, width, height, noiseMode, 100, 100), 1);
        EXPECT_TRUE(red == expectedRgb) << "R, G, B, mode " << noiseMode;
        auto blue = rgb;
        // The same colours with the first and third channels exchanged; after swapping back, data
        // type 2 must give exactly the bytes of data type 3.
        for (std::size_t i = 0; i < blue.size(); i += 3)
            std::swap(blue[i], blue[i + 2]);
        ASSERT_EQ(driver.ExeNoiseReduction(blue.data(), 2, width, height, noiseMode, 100, 100), 1);
        for (std::size_t i = 0; i < blue.size(); i += 3)
            std::swap(blue[i], blue[i + 2]);
        EXPECT_TRUE(blue == expectedRgb) << "B, G, R, mode " << noiseMode;
    }
}

struct RefusalCase {
    const char* name;
    int dataType;
    std::uint32_t width, height;
    int noiseMode;
    std::uint16_t p1, p2;
};

class ZeltDriverRefusals : public ::testing::TestWithParam<RefusalCase> {};

// The refusals come before any pixel is read, so a small buffer stands in
// for the large pictures (a read past it would fail under the sanitizers).
TEST_P(ZeltDriverRefusals, LeavePixelsUnchanged)
{
    const RefusalCase& c = GetParam();
    // Small cases get their full size, for example 30 * 30 * 3 = 2700 bytes. The large ones are
    // cut to 4096, which makes a single row of 1365 pixels.
    const std::size_t bytes = std::min<std::size_t>(std::size_t(c.width) * c.height * 3, 4096);
    auto pixels = picture(int(bytes / 3), 1, 2);
    const auto before = pixels;
    CZeltDNR driver;
    EXPECT_EQ(driver.ExeNoiseReduction(pixels.data(), c.dataType, c.width, c.height, c.noiseMode, c.p1, c.p2), 0);
    EXPECT_TRUE(pixels == before);
}

// A parameter of 24 makes the job pass lines through, but the driver refuses it with 0. The sizes
// 100000 and 70000 do not fit the job's 16-bit fields: cut down they would be 34464 and 4464,
// which look like ordinary sizes, so the driver must judge the full values.
INSTANTIATE_TEST_SUITE_P(Refusals, ZeltDriverRefusals,
    ::testing::Values(RefusalCase {"WidthOne", 1, 1, 40, 0, 100, 100},
        RefusalCase {"HeightOne", 1, 40, 1, 1, 100, 100},
        RefusalCase {"ParameterBelowRange", 1, 30, 30, 0, 24, 100},
        RefusalCase {"ParameterAboveRange", 3, 30, 30, 0, 100, 1201},
        RefusalCase {"UnknownDataType", 4, 30, 30, 0, 100, 100},
        RefusalCase {"UnknownNoiseMode", 1, 30, 30, 2, 100, 100},
        RefusalCase {"TallerThanTheJobCounts", 3, 1000, 100000, 0, 100, 100},
        RefusalCase {"WiderThanALine", 3, 70000, 1429, 1, 100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// A 100-megapixel picture runs whole (not under the sanitizers, where it
// would take minutes).
TEST_F(ZeltNoiseJob, HundredMegapixelsAreFilteredWhole)
{
    if (kSanitizedBuild)
        GTEST_SKIP() << "size run skipped under the sanitizers";
    // 12000 * 8334 is 100,008,000 pixels, about 300 million bytes, while both sides still fit 16
    // bits.
    const std::uint32_t width = 12000, height = 8334;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    // The top three bits of a multiplicative hash give 0 to 7, so each byte is 100 to 107: small
    // differences for the filter to smooth, without a random generator call per byte.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(100 + (std::uint32_t(i * 2654435761u) >> 29));
    // Copied before the run, since the picture is filtered in place. A change in this row shows
    // that the run got to the end of the picture.
    const std::vector<std::uint8_t> lastRow(pixels.end() - width * 3, pixels.end());
    CZeltDNR driver;
    ASSERT_EQ(driver.ExeNoiseReduction(pixels.data(), 3, width, height, 0, 100, 100), 1);
    EXPECT_FALSE(std::equal(lastRow.begin(), lastRow.end(), pixels.end() - width * 3)) << "the last row was filtered";
}

} // namespace
