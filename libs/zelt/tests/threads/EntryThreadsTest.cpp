// The C entry serialises its one correction object, and work blocks share
// nothing: four threads on the entry and four on their own work blocks at
// once give the bytes one thread gives.

#include "ZeltManagerWrapper.h"
#include "ZeltTestRecords.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 96, kHeight = 64;

std::vector<std::uint8_t> photo(unsigned seed)
{
    std::vector<std::uint8_t> p(std::size_t(kWidth) * kHeight * 3);
    // The sum is at most 40 + 149 + 15 = 204, so it fits a byte without wrapping. The seed shifts
    // the pattern, giving the four photos different bytes.
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = std::uint8_t(40 + (i * 7 + seed * 13) % 150 + ((std::uint32_t(i * 2654435761u) >> 28)));
    return p;
}

ZeltInfo adobe()
{
    ZeltInfo info {};
    info.size = 248;
    info.exifVersion = 221;
    info.validBits = kZeltValidExifVersion;
    zeltTestMarkAdobe(info);
    return info;
}

std::vector<std::uint8_t> entry(const std::vector<std::uint8_t>& source)
{
    const ZeltInfo info = adobe();
    std::vector<std::uint8_t> out(source.size());
    EXPECT_EQ(dmGetCMOnPrintImage(source.data(), 2, kWidth, kHeight, 0, 0, 0, &info, 1, out.data(), 100, 100), 0);
    return out;
}

// Takes one work block through its whole life: histogram, calculation, conversion set-up,
// correction, then release. The block and its records are local, so concurrent calls have no state
// in common on this side.
std::vector<std::uint8_t> workBlock(const std::vector<std::uint8_t>& source)
{
    const ZeltInfo info = adobe();
    PZCPINFO in {};
    in.form = {3, 8, 0, 1, 3};
    in.rowBytes = kWidth * 3;
    in.width = kWidth;
    in.rows = kHeight;
    PZCPINFO out = in;
    out.form.colorSpace = 1;
    PZSPEC spec {};
    spec.toneSet = 1;
    // The spec holds plain pointers, so both picture records and the Exif record must live until
    // the last call that uses it.
    spec.source = &in;
    spec.destination = &out;
    spec.info = &info;
    std::vector<std::uint8_t> result(source.size());
    tagPTRHDL work {};
    EXPECT_EQ(PZAlloc(&work), 0);
    EXPECT_EQ(PZHistogram(&work, &spec, source.data()), 0);
    EXPECT_EQ(PZCalculate(&work), 0);
    EXPECT_EQ(PZInitImageConversion(&work, &spec, nullptr), 0);
    EXPECT_EQ(PZCorrection(&work, source.data(), result.data(), 0, nullptr), 0);
    EXPECT_EQ(PZTerminateImageConversion(&work), 0);
    EXPECT_EQ(PZFree(&work), 0);
    return result;
}

TEST(ZeltEntryThreads, SameBytesOnEightThreads)
{
    // The expected bytes are made before any thread starts, and the sources do not change
    // afterwards, so the threads can read them without a lock.
    std::vector<std::vector<std::uint8_t>> sources, expectedEntry, expectedWork;
    for (unsigned i = 0; i < 4; ++i) {
        sources.push_back(photo(i));
        expectedEntry.push_back(entry(sources.back()));
        expectedWork.push_back(workBlock(sources.back()));
    }
    // Sized in advance, so each thread assigns its own element and no vector reallocates under
    // another thread.
    std::vector<std::vector<std::uint8_t>> gotEntry(4), gotWork(4);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 4; ++i) {
        // The index is captured by value because the loop variable moves on while the thread runs.
        threads.emplace_back([&, i] {
            // Repeating lengthens the overlap between threads; the last round's bytes are the ones
            // compared.
            for (int round = 0; round < 3; ++round)
                gotEntry[i] = entry(sources[i]);
        });
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                gotWork[i] = workBlock(sources[i]);
        });
    }
    for (auto& t : threads)
        t.join();
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(gotEntry[i], expectedEntry[i]) << i;
        EXPECT_EQ(gotWork[i], expectedWork[i]) << i;
    }
}

} // namespace
