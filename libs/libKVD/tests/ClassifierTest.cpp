// Channel selection, mirrors, final thresholds, rotated copies and their
// order; the bin tables; binding the evaluation form to a layer.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests build classifiers from the stock channels or from small hand-made features, then
// compare channel fields, bin tables and bound pointers with values worked out independently.
// Classifiers from build() free themselves through this deleter, while evaluation forms and images
// are released by hand at the end of each test. Every build may rewrite final thresholds in the
// shared stock data, so a test that looks at them must first make the builds it depends on.
struct ClassifierDeleter {
    void operator()(FD_Classifier* cf) const { fdClassifierRelease(&cf); }
};
using Classifier = std::unique_ptr<FD_Classifier, ClassifierDeleter>;

// Uses EXPECT because the ASSERT macros need a function returning void; after a failed build the
// caller still receives whatever pointer was left in raw.
Classifier build(int faceType, int falseAlarmLevel = 0, int omniDirection = 0)
{
    FD_Classifier* raw = nullptr;
    EXPECT_EQ(fdClassifierCreate(&raw, faceType, falseAlarmLevel, omniDirection, 1, 0), 0);
    return Classifier(raw);
}

TEST(Classifier, FaceTypesAndOrientationsSelectChannels)
{
    struct Row {
        const char* name;
        int faceType;
        int omniDirection;
        int channels;
    };
    // Each face type bit contributes five tilts, so 24 (8 + 16) gives 10 channels and 31 gives 25.
    // Orientation 1 multiplies that by four turns and 2 by three; 5 * 5 * 4 = 100 fills
    // FD_MAX_CHANNELS exactly.
    const Row rows[] = {{"frontal", 1, 0, 5}, {"allViews", 31, 0, 25}, {"mirroredHalfProfileOnly", 4, 0, 5},
        {"profileBoth", 24, 0, 10}, {"allViewsFourTurns", 31, 1, 100}, {"allViewsThreeTurns", 31, 2, 75}};
    for (const Row& row : rows) {
        Classifier cf = build(row.faceType, 0, row.omniDirection);
        EXPECT_EQ(cf->channelCount, row.channels) << row.name;
    }
}

TEST(Classifier, ChannelsAreOrderedByGroupThenTilt)
{
    Classifier mirrored = build(4);
    const int angles[] = {0, 18, -18, 36, -36};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mirrored->channels[i].code, 4);
        EXPECT_EQ(mirrored->channels[i].angle, angles[i]) << i;
        // Code 4 channels are mirrored copies of code 2 channels, so their feature arrays belong
        // to the classifier and not to the stock data.
        EXPECT_EQ(mirrored->channels[i].owned, 1);
    }
    Classifier all = build(31, 0, 1);
    int lastKey = -1;
    for (int i = 0; i < all->channelCount; ++i) {
        const FD_Channel& c = all->channels[i];
        // The factor 360 lets the group outrank the tilt: a half profile at -36 has key 396, an
        // upright profile 720. Tilts of 18 and -18 share a key, hence the check for not decreasing
        // instead of strictly rising.
        const int key = c.group * 360 + std::abs(c.angle);
        EXPECT_GE(key, lastKey) << i;
        lastKey = key;
    }
    // Upright frontal first, then its rotated copies (keys 90 and beyond).
    EXPECT_EQ(all->channels[0].rotation, 0);
    EXPECT_EQ(all->channels[0].code, 1);
    EXPECT_EQ(all->channels[0].angle, 0);
    EXPECT_EQ(all->channels[99].group, 2);
}

TEST(Classifier, FinalThresholdStaysInTheStockDataUntilTheNextBuild)
{
    // Both classifiers are temporaries destroyed at the end of their statements, so what the loop
    // below reads can only have survived in the stock data. The second build must replace the
    // level 0 thresholds with those of level 10.
    build(31, 0);
    build(31, 10);
    int count = 0;
    const FD_Channel* stock = fdGetStockChannels(&count);
    ASSERT_EQ(count, 15);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(stock[i].rectFeatures[stock[i].rectCount - 1].threshold, stock[i].alarmThresholds[10]) << i;
    // A frontal-only build resets the frontal entry 2 to level 0 but leaves entry 7, which it does
    // not select, at level 10.
    build(1, 0);
    EXPECT_EQ(stock[2].rectFeatures[stock[2].rectCount - 1].threshold, stock[2].alarmThresholds[0]);
    EXPECT_EQ(stock[7].rectFeatures[stock[7].rectCount - 1].threshold, stock[7].alarmThresholds[10])
        << "channels not selected keep their setting";
}

TEST(Classifier, MirrorsFlipFeaturesAndPermuteBins)
{
    FD_LbpFeature lbp[1] = {{2, 6, 1, {}, -5}};
    // Each weight holds its own bin number, so after mirroring a weight tells which bin it came
    // from.
    for (int k = 0; k < 59; ++k)
        lbp[0].weights[k] = std::int8_t(k);
    FD_RectFeature rect[1] = {{{3, 5, 1, 2}, {12, 9, 13, 7, 10, 5}, {5, 0, 10, 6, 4, 8}, {}, -9}};
    std::int16_t alarm[11] = {};
    const FD_Channel half{0, 2, 18, 1, lbp, 1, rect, alarm, 11, 0, 1};
    FD_Channel mirror{};
    ASSERT_EQ(ifdChannelClone(&mirror, &half), 0);
    EXPECT_EQ(mirror.code, 4);
    EXPECT_EQ(mirror.angle, -18);
    EXPECT_EQ(mirror.owned, 1);
    // In the 20-pixel pattern a mirrored left edge is 20 - width - x; radius index 1 means a
    // 5-pixel block, so 20 - 5 - 2 = 13.
    EXPECT_EQ(mirror.lbpFeatures[0].x, 13);
    EXPECT_EQ(mirror.lbpFeatures[0].y, 6);
    // The same rule with width 3 for the first three rectangles and 1 for the others: 20 - 3 - 12
    // = 5 and 20 - 1 - 7 = 12.
    const int rectX[6] = {5, 8, 4, 12, 9, 14};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(mirror.rectFeatures[0].x[k], rectX[k]) << k;
    EXPECT_EQ(mirror.rectFeatures[0].threshold, -9);
    // Code 1 (bit 0) mirrors to code 4 (bit 2): bins 2 and 5 swap.
    EXPECT_EQ(g_uniformLbpTable0[1], 2);
    EXPECT_EQ(g_uniformLbpTable0[4], 5);
    EXPECT_EQ(mirror.lbpFeatures[0].weights[5], 2);
    EXPECT_EQ(mirror.lbpFeatures[0].weights[2], 5);
    // Both feature arrays lie in one allocation that starts at lbpFeatures, so a single free
    // covers them. No classifier holds this mirror, so the test has to release it.
    void* block = mirror.lbpFeatures;
    fdFree(&block);
}

TEST(Classifier, BinTables)
{
    // Codes with at most two changes between neighbouring bits around the circle get bins 1 to 58
    // in rising order. Code 5 (binary 101) has four changes and falls into the shared bin 0.
    const int firstBins[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {6, 6}, {255, 58}};
    for (const auto& [code, bin] : firstBins)
        EXPECT_EQ(g_uniformLbpTable0[code], bin) << code;
    int uniform = 0;
    for (int c = 0; c < 256; ++c) {
        uniform += g_uniformLbpTable0[c] != 0;
        // A quarter turn shifts the eight neighbours by two places, so the turned table must equal
        // the upright one read at the code rotated right by two bits: code 1 is looked up as 64.
        const int r2 = ((c >> 2) | (c << 6)) & 0xff;
        const int r4 = ((c >> 4) | (c << 4)) & 0xff;
        const int r6 = ((c >> 6) | (c << 2)) & 0xff;
        ASSERT_EQ(g_uniformLbpTable90[c], g_uniformLbpTable0[r2]) << c;
        ASSERT_EQ(g_uniformLbpTable180[c], g_uniformLbpTable0[r4]) << c;
        ASSERT_EQ(g_uniformLbpTable270[c], g_uniformLbpTable0[r6]) << c;
    }
    EXPECT_EQ(uniform, 58);
    // A mirrored code keeps its number of bit changes, so the shared bin maps to itself.
    EXPECT_EQ(g_uniformLbpMirror[0], 0);
}

TEST(Classifier, EvaluationFormBindsImagesOfOneStep)
{
    Classifier cf = build(1);
    FD_HidClassifier* hid = nullptr;
    ASSERT_EQ(fdHidClassifierCreate(&hid, cf.get()), 0);
    FDImage *lbp1 = nullptr, *lbp2 = nullptr, *integral = nullptr, *edge = nullptr, *narrow = nullptr;
    ASSERT_EQ(fdImageCreate(&lbp1, 41, 41, FD_IMAGE_TYPE_UCHAR), 0);
    ASSERT_EQ(fdImageCreate(&lbp2, 41, 41, FD_IMAGE_TYPE_UCHAR), 0);
    ASSERT_EQ(fdImageCreate(&integral, 41, 41, FD_IMAGE_TYPE_INT), 0);
    ASSERT_EQ(fdImageCreate(&edge, 41, 41, FD_IMAGE_TYPE_INT), 0);
    // One column narrower than the others, so its rows are 40 elements apart instead of 41. A
    // window is addressed by one offset, which would then point to different places in different
    // images.
    ASSERT_EQ(fdImageCreate(&narrow, 41, 40, FD_IMAGE_TYPE_INT), 0);
    EXPECT_EQ(fdHidClassifierSetImages(hid, nullptr, edge, lbp1, lbp2, narrow), -8);
    EXPECT_EQ(hid->integralImg, nullptr) << "nothing is bound after a refusal";
    ASSERT_EQ(fdHidClassifierSetImages(hid, nullptr, edge, lbp1, lbp2, integral), 0);
    const FD_HidChannel& upright = hid->channels[0];
    const FD_LbpFeature& first = cf->channels[0].lbpFeatures[0];
    EXPECT_EQ(upright.lbpFeatures[0].pixel, (first.radiusIndex ? lbp2 : lbp1)->data + first.y * 41 + first.x);
    EXPECT_EQ(upright.lbpBinTable, g_uniformLbpTable0);

    FD_HidClassifier* copy = nullptr;
    ASSERT_EQ(fdHidClassifierClone(hid, &copy), 0);
    EXPECT_NE(copy->channels[0].lbpFeatures, hid->channels[0].lbpFeatures);
    // The clone has feature records of its own, yet they point into the same bound images.
    EXPECT_EQ(copy->channels[0].lbpFeatures[0].pixel, hid->channels[0].lbpFeatures[0].pixel);
    fdHidClassifierRelease(&copy);
    fdHidClassifierRelease(&hid);
    EXPECT_EQ(hid, nullptr);
    for (FDImage** image : {&lbp1, &lbp2, &integral, &edge, &narrow})
        fdImageRelease(image);
}

// The search reads every channel's codes by upright bin: a turned channel's
// weights must be permuted so that each code still weighs what its turned
// bin weighs, a channel's weights must lie a fixed stride apart, and a copy
// must carry weights of its own.
TEST(Classifier, WeightsByUprightBinFoldInEachTurn)
{
    Classifier cf = build(31, 0, 1);
    FD_HidClassifier* hid = nullptr;
    ASSERT_EQ(fdHidClassifierCreate(&hid, cf.get()), 0);
    FD_HidClassifier* copy = nullptr;
    ASSERT_EQ(fdHidClassifierClone(hid, &copy), 0);
    int turns[4] = {};
    for (int c = 0; c < hid->channelCount; ++c) {
        const FD_HidChannel& channel = hid->channels[c];
        ++turns[channel.rotation / 90];
        int wrong = 0;
        for (int k = 0; k < channel.lbpCount; ++k) {
            const FD_HidLbpFeature& f = channel.lbpFeatures[k];
            // Looking a code up by its upright bin must give the same weight as looking it up by
            // the channel's turned bin. Mismatches are counted so that a bad channel is reported
            // once, not for each of 256 codes per feature.
            for (int code = 0; code < 256; ++code)
                wrong += f.uprightWeights[g_uniformLbpTable0[code]] != f.weights[channel.lbpBinTable[code]];
            if (k > 0)
                EXPECT_EQ(f.uprightWeights - channel.lbpFeatures[k - 1].uprightWeights, FD_UPRIGHT_WEIGHT_STRIDE) << c;
            const FD_HidLbpFeature& copied = copy->channels[c].lbpFeatures[k];
            EXPECT_NE(copied.uprightWeights, f.uprightWeights) << c << " " << k;
            // Only the 59 weights are compared; the remaining bytes of the 64-byte stride carry
            // none.
            EXPECT_EQ(std::memcmp(copied.uprightWeights, f.uprightWeights, 59), 0) << c << " " << k;
        }
        EXPECT_EQ(wrong, 0) << "channel " << c << ", turned " << channel.rotation;
    }
    // The 100 channels split evenly over the four turns.
    for (int t : turns)
        EXPECT_EQ(t, 25);
    fdHidClassifierRelease(&copy);
    fdHidClassifierRelease(&hid);
}

TEST(Classifier, RotatedCopiesMoveFeaturesAndSwapExtents)
{
    // The feature arrays live on the stack and the channels are marked as not owned, so this
    // classifier is never passed to fdClassifierRelease.
    FD_LbpFeature lbp[1] = {{2, 6, 0, {}, 0}};
    FD_RectFeature rect[1] = {{{3, 5, 1, 2}, {12, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, {}, 0}};
    std::int16_t alarm[11] = {};
    FD_Classifier cf{};
    cf.patternWidth = cf.patternHeight = 20;
    cf.channelCount = 4;
    for (int r = 0; r < 4; ++r)
        cf.channels[r] = {r * 90, 1, r * 90, 1, lbp, 1, rect, alarm, 11, 0, 0};
    FD_HidClassifier* hid = nullptr;
    ASSERT_EQ(fdHidClassifierCreate(&hid, &cf), 0);
    FDImage *lbp1 = nullptr, *lbp2 = nullptr, *integral = nullptr, *edge = nullptr;
    ASSERT_EQ(fdImageCreate(&lbp1, 30, 100, FD_IMAGE_TYPE_UCHAR), 0);
    ASSERT_EQ(fdImageCreate(&lbp2, 30, 100, FD_IMAGE_TYPE_UCHAR), 0);
    ASSERT_EQ(fdImageCreate(&integral, 30, 100, FD_IMAGE_TYPE_INT), 0);
    ASSERT_EQ(fdImageCreate(&edge, 30, 100, FD_IMAGE_TYPE_INT), 0);
    ASSERT_EQ(fdHidClassifierSetImages(hid, nullptr, edge, lbp1, lbp2, integral), 0);
    // Block origins (x, y) of the 3 x 3 block at (2, 6) in each turn.
    const int block[4][2] = {{2, 6}, {20 - 3 - 6, 2}, {20 - 3 - 2, 20 - 3 - 6}, {6, 20 - 3 - 2}};
    // A quarter turn takes a rectangle at (x, y) with height h to (20 - h - y, x) and swaps its
    // extents. The 3 x 5 rectangle at (12, 4) moves to (11, 12), then (5, 11), then (4, 5).
    const int corner[4][2] = {{12, 4}, {20 - 5 - 4, 12}, {20 - 3 - 12, 20 - 5 - 4}, {4, 20 - 3 - 12}};
    const auto* base = reinterpret_cast<const std::uint32_t*>(integral->data);
    for (int r = 0; r < 4; ++r) {
        const FD_HidChannel& c = hid->channels[r];
        EXPECT_EQ(c.lbpFeatures[0].pixel, lbp1->data + block[r][1] * 100 + block[r][0]) << r;
        EXPECT_EQ(c.rectFeatures[0].corner[0], base + corner[r][1] * 100 + corner[r][0]) << r;
        const bool upright = r % 2 == 0;
        EXPECT_EQ(c.rectFeatures[0].width1, upright ? 3 : 5) << r;
        // The height is stored as a distance in elements, rows times the 100-element step: 500
        // upright and 300 after a quarter turn.
        EXPECT_EQ(c.rectFeatures[0].heightStep1, (upright ? 5 : 3) * 100) << r;
    }
    EXPECT_EQ(hid->channels[1].lbpBinTable, g_uniformLbpTable90);
    EXPECT_EQ(hid->channels[3].lbpBinTable, g_uniformLbpTable270);
    fdHidClassifierRelease(&hid);
    for (FDImage** image : {&lbp1, &lbp2, &integral, &edge})
        fdImageRelease(image);
}

} // namespace
