// Control blocks and noise jobs share no state: four of each on four
// threads give the bytes one thread gives.

#include "ZeltManagerWrapper.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The formula has no random part, so two calls with the same size give equal bytes. The shift
// leaves the top 4 of 32 bits, so the largest sum is 60 + 89 + 15 = 164, which fits a byte without
// wrapping.
std::vector<std::uint8_t> photo(int width, int height)
{
    std::vector<std::uint8_t> p(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = std::uint8_t(60 + (i * 7) % 90 + ((std::uint32_t(i * 2654435761u) >> 28)));
    return p;
}

struct Work {
    std::vector<std::uint8_t> lut;
    std::vector<std::uint8_t> converted;
    std::vector<std::uint8_t> normal;
    std::vector<std::uint8_t> highIso;
};

// A failed ASSERT returns from this function only, on a worker thread too; the test itself goes on
// to its comparisons.
void runAll(Work& work, const std::vector<std::uint8_t>& source, int width, int height)
{
    tagPTRHDL control {};
    IPLSPEC spec {};
    spec.inputBits = 8;
    spec.outputBits = 8;
    spec.nodes[0] = spec.nodes[1] = spec.nodes[2] = 17;
    ASSERT_EQ(IPLAlloc(&control, &spec), 0);
    work.converted.resize(source.size());
    ASSERT_EQ(IPLCorrectionTetra(&control, work.lut.data(), source.data(), work.converted.data(),
                  source.size() / 3, 3, 3),
        0);
    IPLFree(&control);
    CZeltDNR driver;
    // Noise reduction works in place, so each run gets its own copy; source is shared by the
    // threads and must stay unchanged.
    work.normal = source;
    ASSERT_EQ(driver.ExeNoiseReduction(work.normal.data(), 3, width, height, 0, 100, 100), 1);
    work.highIso = source;
    ASSERT_EQ(driver.ExeNoiseReduction(work.highIso.data(), 2, width, height, 1, 100, 600), 1);
}

TEST(ZeltThreads, FourJobsOnFourThreadsGiveOneThreadsBytes)
{
    const int width = 61, height = 47;
    const auto source = photo(width, height);
    std::vector<std::uint8_t> lut(17 * 17 * 17 * 3);
    for (std::size_t i = 0; i < lut.size(); ++i)
        lut[i] = std::uint8_t(i * 31 / 7);
    Work alone {lut, {}, {}, {}};
    runAll(alone, source, width, height);
    // The vector has its full size before a thread starts: each thread holds a reference to its
    // element, which a reallocation would leave dangling.
    std::vector<Work> works(4, Work {lut, {}, {}, {}});
    std::vector<std::thread> threads;
    for (auto& work : works)
        threads.emplace_back([&work, &source] { runAll(work, source, width, height); });
    // Until the join the threads may still be writing to works, so the comparison has to come
    // after it.
    for (auto& thread : threads)
        thread.join();
    for (const Work& work : works) {
        EXPECT_TRUE(work.converted == alone.converted);
        EXPECT_TRUE(work.normal == alone.normal);
        EXPECT_TRUE(work.highIso == alone.highIso);
    }
}

} // namespace
