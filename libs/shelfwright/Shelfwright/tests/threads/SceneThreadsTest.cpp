// Scene detection from two threads while a third files and enumerates: the
// detector's region serialises the recogniser and the engine, the index's
// own lock the filing; neither waits for the other.

#include "IndexCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using SceneThreads = IndexFixture;

TEST_F(SceneThreads, TwoDetectionsWhileAThirdFilesAndWalks)
{
    // A ramp photo the engine looks at for faces, and an undecided picture
    // that stops at the missing parameter file.
    const int width = 160;
    const int height = 120;
    const int rowBytes = width * 3;
    std::vector<std::uint8_t> pixels(std::size_t(rowBytes) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7 / 3);

    std::atomic<bool> wrong {false};
    // The filings end during the first detection; a second round still
    // overlaps the other thread's detection. More rounds only cost time (a
    // face search takes seconds under ThreadSanitizer).
    const auto detect = [&](std::int32_t imageType, std::int32_t expected, IDXRESULT result) {
        for (int round = 0; round < 2; ++round) {
            IDXDSDATA data {};
            data.pixels = pixels.data();
            data.width = width;
            data.height = height;
            data.rowBytes = rowBytes;
            data.bitsPerPixel = 24;
            data.imageType = imageType;
            if (IDXDetectScene(&data) != result || data.result != expected)
                wrong = true;
        }
    };
    std::thread photo(detect, 2, 1090000, kIDXNoErr);
    std::thread undecided(detect, 0, -1, kIDXNoParameters);
    for (int i = 0; i < 40; ++i) {
        const std::string file = "/pictures/p" + std::to_string(i) + ".jpg";
        EXPECT_EQ(addImage(file, 1090000), kIDXNoErr);
        EXPECT_EQ(changeImage(file, 2030000), kIDXNoErr);
        EXPECT_EQ(int(images().size()), i + 1);
    }
    photo.join();
    undecided.join();
    EXPECT_FALSE(wrong);
}

} // namespace
