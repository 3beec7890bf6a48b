// The window scan on hand-built channels: grid starts, the edge test, score
// normalisation, which channel wins a position, and scaling to layer 0.

#include "FeatureImages.h"
#include "libKVD.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A channel whose ten LBP features never reject and whose single rectangle
// feature adds `sum` whatever the window holds.
struct TestChannel {
    FD_LbpFeature lbp[10] = {};
    FD_RectFeature rect[1] = {};
    std::int16_t alarm[11] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

    TestChannel(int sum, bool pass = true)
    {
        for (FD_LbpFeature& f : lbp)
            f.threshold = -32768;
        rect[0] = {{1, 1, 1, 1}, {}, {}, {}, std::int16_t(pass ? -32768 : 32767)};
        // All weights are equal, so the window's content cannot change the result. They are 8-bit,
        // which limits sum to -128 to 127.
        for (std::int8_t& w : rect[0].weights)
            w = std::int8_t(sum);
    }

    FD_Channel channel(int code, int angle, int group)
    {
        // The counts 10, 1 and 11 must match the lengths of the arrays they accompany.
        return {0, code, angle, 10, lbp, 1, rect, alarm, 11, 0, group};
    }
};

std::vector<std::uint8_t> noise(int width, int height)
{
    // The fixed seed makes runs repeatable, and noise has edges enough for windows to pass the
    // edge test. Taking the remainder avoids the standard distributions, whose output differs
    // between libraries.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    for (std::uint8_t& p : pixels)
        p = std::uint8_t(rng() % 256);
    return pixels;
}

struct ScanResult {
    int code = 0;
    std::vector<FDFaceCandidate> candidates;
};

// Builds a classifier from the channels, binds one layer's feature images and returns copies of
// the candidates, so the library's objects can be released before the result is read. The search
// code is handed back for the caller to assert.
ScanResult scan(std::vector<FD_Channel> channels, int width, int height, const std::vector<std::uint8_t>& pixels,
    int wsLevel, int edgeLevel)
{
    FD_Classifier cf{};
    cf.wsLevel = wsLevel;
    cf.edgeLevel = edgeLevel;
    cf.patternWidth = cf.patternHeight = 20;
    cf.channelCount = int(channels.size());
    std::copy(channels.begin(), channels.end(), cf.channels);
    FD_HidClassifier* hid = nullptr;
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // result.
    EXPECT_EQ(fdHidClassifierCreate(&hid, &cf), 0);
    // The classifier keeps pointers to these images, so the layer has to live until the search is
    // over.
    FeatureImages layer(width, height, pixels);
    EXPECT_EQ(fdHidClassifierSetImages(hid, nullptr, layer.edge, layer.lbp1, layer.lbp2, layer.integral), 0);
    FDArray* faces = nullptr;
    EXPECT_EQ(FDArray_Create(&faces, 500, sizeof(FDFaceCandidate)), 0);
    ScanResult result;
    result.code = ifdCoarseToFineSearch(hid, width, height, faces);
    for (int i = 0; i < FDArray_GetCount(faces); ++i)
        result.candidates.push_back(*static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, i)));
    FDArray_Release(&faces);
    fdHidClassifierRelease(&hid);
    return result;
}

TEST(WindowSearch, GridStartsWhereTheRemainderSaysAndCoversTheLimits)
{
    struct Row {
        const char* name;
        int width;
        int height;
        int wsLevel;
        int edgeLevel;
        FDPoint first;
        FDPoint last;
        int count;
    };
    // Fine windows of half width h around coarse positions K = 2h + 1 apart
    // tile the scanned range exactly.
    const Row rows[] = {
        {"start1x1", 40, 40, 1, 0, {0, 0}, {20, 20}, 21 * 21},
        {"start22x12", 200, 100, 2, 10, {20, 10}, {159, 69}, 140 * 60},
        {"narrowerThanMargins", 23, 60, 1, 10, {0, 0}, {0, 0}, 0},
    };
    for (const Row& row : rows) {
        TestChannel always(5);
        const ScanResult r = scan({always.channel(1, 0, 0)}, row.width, row.height, noise(row.width, row.height),
            row.wsLevel, row.edgeLevel);
        ASSERT_EQ(r.code, 0) << row.name;
        ASSERT_EQ(int(r.candidates.size()), row.count) << row.name;
        // An empty list has no front or back to compare.
        if (row.count == 0)
            continue;
        EXPECT_EQ(r.candidates.front().x, row.first.x) << row.name;
        EXPECT_EQ(r.candidates.front().y, row.first.y) << row.name;
        EXPECT_EQ(r.candidates.back().x, row.last.x) << row.name;
        EXPECT_EQ(r.candidates.back().y, row.last.y) << row.name;
    }
}

// Isolated dots on black: each makes its four direct neighbours edge pixels;
// a dot on the square's first column loses one of them.
std::vector<std::uint8_t> dots(int edgePixels)
{
    // In 22 pixels a 20-pixel window starts at 0, 1 or 2, which is a single coarse position, so
    // one edge count decides the whole scan.
    std::vector<std::uint8_t> pixels(22 * 22, 0);
    int placed = 0;
    // Dots three apart share no neighbours, so each adds exactly four. For 60 that is 15 dots.
    for (int y = 3; y <= 18 && placed + 4 <= edgePixels; y += 3)
        for (int x = 4; x <= 17 && placed + 4 <= edgePixels; x += 3) {
            pixels[std::size_t(y * 22 + x)] = 100;
            placed += 4;
        }
    // For 59 the loop stops at 14 dots, 56 edge pixels. The extra dot in column 2 has its left
    // neighbour in column 1, outside the square, and adds the missing 3.
    if (edgePixels - placed == 3)
        pixels[10 * 22 + 2] = 100;
    return pixels;
}

TEST(WindowSearch, EdgeTestNeedsSixtyEdgePixels)
{
    for (const auto& [edgePixels, scored] : {std::pair{59, false}, std::pair{60, true}}) {
        // The channel accepts any window, so whether candidates appear depends on the edge test
        // alone.
        TestChannel always(5);
        const ScanResult r = scan({always.channel(1, 0, 0)}, 22, 22, dots(edgePixels), 1, 0);
        EXPECT_EQ(!r.candidates.empty(), scored) << edgePixels << " edge pixels";
    }
}

// LBP tests follow features 4, 6 and 9, then every feature. All weights are
// 0, so one threshold of 1 rejects every window where it is tested and none
// where it is not, whether the channel is long or short, and on both paths
// of the coarse search (the vector one takes channels of 16 features or more).
TEST(WindowSearch, LbpThresholdsCountAfterFeaturesFourSixAndFromNineOn)
{
    for (const bool vector : {true, false}) {
        // The switch affects later scans too and is set back to true after the loops. With it on,
        // 20 features take the vector path, while 14 and 8 are too few for it.
        EXCLUSIVE_USE_KVDAPP::fdUseVectorSearchForTest(vector);
        for (int count : {20, 14, 8}) {
            for (int k = 0; k < count; ++k) {
                TestChannel part(5);
                FD_LbpFeature lbp[20] = {};
                for (FD_LbpFeature& f : lbp)
                    f.threshold = -32768;
                lbp[k].threshold = 1;
                FD_Channel channel = part.channel(1, 0, 0);
                channel.lbpCount = count;
                // Count and pointer are replaced together, because the channel's own array holds
                // just ten features.
                channel.lbpFeatures = lbp;
                const ScanResult r = scan({channel}, 40, 40, noise(40, 40), 1, 0);
                ASSERT_EQ(r.code, 0);
                // With 8 features only 4 and 6 are tested, so a threshold after feature 7 has no
                // effect even though it is the last one.
                const bool tested = k == 4 || k == 6 || k >= 9;
                EXPECT_EQ(r.candidates.empty(), tested)
                    << count << " features, threshold after feature " << k << (vector ? ", vector path" : "");
            }
        }
    }
    EXCLUSIVE_USE_KVDAPP::fdUseVectorSearchForTest(true);
}

// Channels of group 0 come first and the best of them wins; once one passes, group 2 is out, so a
// sum of 5 beats 90. A tie at 40 keeps the earlier channel.
TEST(WindowSearch, FrontalPassBlocksLaterViewsAndTheBestFrontalWins)
{
    struct Row {
        const char* name;
        int sums[3];
        int codes[3];
        int groups[3];
        int winnerCode;
        int winnerAngle;
    };
    const Row rows[] = {
        {"frontalBeatsHigherProfile", {5, 90, 90}, {1, 8, 8}, {0, 2, 2}, 1, 0},
        {"higherFrontalWins", {5, 40, 90}, {1, 1, 8}, {0, 0, 2}, 1, 1},
        {"tieKeepsEarlierChannel", {40, 40, 90}, {1, 1, 8}, {0, 0, 2}, 1, 0},
        {"profileWhenNoFrontalPasses", {-1, -1, 30}, {1, 1, 8}, {0, 0, 2}, 8, 2},
    };
    for (const Row& row : rows) {
        std::vector<TestChannel> parts;
        for (int i = 0; i < 3; ++i)
            parts.emplace_back(row.sums[i], row.sums[i] >= 0);
        // Records are made in a second loop, after the vector has stopped growing, since growth
        // would move the arrays they point into. The channel's index serves as its angle and so
        // identifies the winner.
        std::vector<FD_Channel> channels;
        for (int i = 0; i < 3; ++i)
            channels.push_back(parts[std::size_t(i)].channel(row.codes[i], i, row.groups[i]));
        const ScanResult r = scan(channels, 40, 40, noise(40, 40), 1, 0);
        ASSERT_FALSE(r.candidates.empty()) << row.name;
        for (const FDFaceCandidate& c : r.candidates) {
            ASSERT_EQ(c.code, row.winnerCode) << row.name;
            ASSERT_EQ(c.angle, row.winnerAngle) << row.name;
        }
    }
}

TEST(WindowSearch, ScoresMapAlarmThresholdsOntoZeroTo128)
{
    TestChannel part(0);
    FD_Classifier cf{};
    cf.patternWidth = cf.patternHeight = 20;
    cf.channelCount = 1;
    cf.channels[0] = part.channel(1, 0, 0);
    FD_HidClassifier* hid = nullptr;
    ASSERT_EQ(fdHidClassifierCreate(&hid, &cf), 0);
    const FD_HidChannel* c = &hid->channels[0];
    // Up to the last alarm threshold, 100, the rows fit sum x 128 / 100 rounded down: 5 gives 6,
    // 10 gives 12. Beyond it they fit 128 + (sum - 100) x 127 / 100: 150 gives 128 + 63 = 191.
    // Results are held within 0 and 255.
    const std::pair<int, int> rows[] = {{-5, 0}, {0, 0}, {5, 6}, {10, 12}, {100, 128}, {150, 191}, {199, 253},
        {200, 255}, {1000, 255}};
    for (const auto& [sum, score] : rows)
        EXPECT_EQ(ifdNormalizeScore(c, sum), score) << sum;
    fdHidClassifierRelease(&hid);
}

TEST(WindowSearch, CandidatesOfSmallerLayersScaleToLayerZero)
{
    FDImage* work = nullptr;
    ASSERT_EQ(fdImageCreate(&work, 80, 80, FD_IMAGE_TYPE_UCHAR), 0);
    const std::vector<std::uint8_t> texture = noise(80, 80);
    std::copy(texture.begin(), texture.end(), work->data);
    FDImagePyramid* pyramid = nullptr;
    // 5160 / 4096 is about 1.26, whose cube is almost exactly 2, so three layers down the size is
    // halved.
    ASSERT_EQ(fdImagePyramidCreate(&pyramid, work, 5160, fdSize(20, 20)), 0);
    ASSERT_EQ(pyramid->layers[3]->width, 40) << "layer 3 is the exact half";
    TestChannel always(5);
    FD_Classifier cf{};
    cf.wsLevel = 1;
    cf.patternWidth = cf.patternHeight = 20;
    cf.channelCount = 1;
    cf.channels[0] = always.channel(1, 0, 0);
    FD_HidClassifier* hid = nullptr;
    ASSERT_EQ(fdHidClassifierCreate(&hid, &cf), 0);
    FDArray* faces = nullptr;
    ASSERT_EQ(FDArray_Create(&faces, 10, sizeof(FDFaceCandidate)), 0);
    ASSERT_EQ(EXCLUSIVE_USE_KVDAPP::fdDetectOneScale(pyramid, 3, nullptr, hid, faces), 0);
    ASSERT_GT(FDArray_GetCount(faces), 0);
    // Candidates arrive in scan order, so the last one is the window at the far corner: start 40 -
    // 20 = 20 on the layer, doubled to 40, with its 20-pixel width doubled too.
    const auto* last = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, FDArray_GetCount(faces) - 1));
    EXPECT_EQ(last->width, 40);
    EXPECT_EQ(last->x, 40) << "position 20 on the half layer";
    EXPECT_EQ(hid->integralImg, nullptr) << "no pointer into the released layer images stays bound";
    FDArray_Release(&faces);
    fdHidClassifierRelease(&hid);
    fdImagePyramidRelease(&pyramid);
    fdImageRelease(&work);
}

TEST(WindowSearch, WorkingCoordinatesMapBackToTheCallersImage)
{
    FDImage work{};
    // 300 rows by 400 columns, so the caller's 800 by 600 image is twice as large in both
    // directions.
    fdImageInitHeader(&work, 300, 400, FD_IMAGE_TYPE_UCHAR, nullptr, 0);
    FD_IMAGEINFO image{};
    image.width = 800;
    image.height = 600;
    FDArray* faces = nullptr;
    ASSERT_EQ(FDArray_Create(&faces, 2, sizeof(FDFaceCandidate)), 0);
    const FDFaceCandidate inside{10, 20, 40, 40, 1, 0, 9};
    const FDFaceCandidate overEdge{390, 290, 20, 20, 2, 5, 9};
    FDArray_Append(faces, &inside);
    FDArray_Append(faces, &overEdge);
    fdNormalizeFaceArray(faces, &work, &image);
    // The right edge is mapped through the last pixel, not by scaling the width: (10 + 40 - 1) x 2
    // = 98, and 20 to 98 is 79 wide instead of 80. For the second face the last column 409 maps to
    // 818 and is cut to 799, so x + width is 800.
    const auto* a = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, 0));
    const auto* b = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, 1));
    EXPECT_EQ(a->x, 20);
    EXPECT_EQ(a->y, 40);
    EXPECT_EQ(a->width, 79) << "(10 + 40 - 1) x 2 - 20 + 1";
    EXPECT_EQ(b->x + b->width, 800) << "clamped to the image";
    EXPECT_EQ(b->y + b->height, 600);
    EXPECT_EQ(b->angle, 5);
    FDArray_Release(&faces);
}

} // namespace
