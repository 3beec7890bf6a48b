// The committed stock channels: the layout the detector is built for, sound
// thresholds, and the rows the data is known by. Read before any classifier
// is built, since building one rewrites each channel's final threshold.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The final rectangle threshold is kept as its own value, so a later rewrite of the channel data
// cannot change what the tests compare.
struct Shipped {
    std::vector<FD_Channel> channels;
    std::vector<std::int16_t> lastThresholds;
};

Shipped snapshot()
{
    Shipped s;
    int count = 0;
    const FD_Channel* stock = fdGetStockChannels(&count);
    for (int i = 0; i < count; ++i) {
        s.channels.push_back(stock[i]);
        // A channel without rectangle features stores 0, which keeps both vectors the same length.
        s.lastThresholds.push_back(stock[i].rectCount ? stock[i].rectFeatures[stock[i].rectCount - 1].threshold : 0);
    }
    return s;
}

// Filled during static initialisation, before any test body runs, so the order of the tests does
// not matter.
const Shipped kShipped = snapshot();

TEST(StockData, LayoutOfTheFifteenChannels)
{
    struct Row {
        int code;
        int angle;
        int lbp;
        int rect;
        int group;
    };
    // Five angles for each code, in steps of 18: the index is group * 5 + (angle + 36) / 18, so
    // code 2 at angle 0 is row 7.
    const Row rows[15] = {{1, -36, 45, 357, 0}, {1, -18, 45, 357, 0}, {1, 0, 45, 357, 0}, {1, 18, 45, 357, 0},
        {1, 36, 45, 357, 0}, {2, -36, 45, 378, 1}, {2, -18, 45, 378, 1}, {2, 0, 45, 362, 1}, {2, 18, 45, 404, 1},
        {2, 36, 45, 356, 1}, {8, -36, 75, 537, 2}, {8, -18, 75, 527, 2}, {8, 0, 75, 492, 2}, {8, 18, 75, 500, 2},
        {8, 36, 75, 498, 2}};
    // Must stop the test on failure, because the loop below indexes 15 channels.
    ASSERT_EQ(kShipped.channels.size(), 15u);
    EXPECT_EQ(fdGetPatternWidth(), 20);
    EXPECT_EQ(fdGetPatternHeight(), 20);
    EXPECT_EQ(fdGetLastThrNum(), 11);
    for (int i = 0; i < 15; ++i) {
        const FD_Channel& c = kShipped.channels[std::size_t(i)];
        EXPECT_EQ(c.rotation, 0) << i;
        EXPECT_EQ(c.code, rows[i].code) << i;
        EXPECT_EQ(c.angle, rows[i].angle) << i;
        EXPECT_EQ(c.lbpCount, rows[i].lbp) << i;
        EXPECT_EQ(c.rectCount, rows[i].rect) << i;
        EXPECT_EQ(c.group, rows[i].group) << i;
        EXPECT_EQ(c.alarmThresholdCount, 11) << i;
        EXPECT_EQ(c.owned, 0) << i;
    }
}

TEST(StockData, FeaturesLieInsideTheWindow)
{
    for (std::size_t i = 0; i < kShipped.channels.size(); ++i) {
        const FD_Channel& c = kShipped.channels[i];
        for (int k = 0; k < c.lbpCount; ++k) {
            const FD_LbpFeature& f = c.lbpFeatures[k];
            // An LBP feature covers 3 or 5 pixels a side, so x and y may reach 17 or 15 at most.
            // The assertion on radiusIndex rules out higher indices.
            const int side = f.radiusIndex == 0 ? 3 : 5;
            ASSERT_LE(f.radiusIndex, 1) << i << "/" << k;
            ASSERT_LE(f.x + side, 20) << i << "/" << k;
            ASSERT_LE(f.y + side, 20) << i << "/" << k;
        }
        for (int k = 0; k < c.rectCount; ++k) {
            const FD_RectFeature& f = c.rectFeatures[k];
            for (int r = 0; r < 6; ++r) {
                // The six rectangles come in two sets of three, each set sharing one width and
                // height. In the first stock feature, 3 by 5 rectangles start at x 12, 9 and 13
                // and end at 15, 12 and 16, inside the 20-wide window.
                const int w = f.size[r < 3 ? 0 : 2];
                const int h = f.size[r < 3 ? 1 : 3];
                ASSERT_GT(w * h, 0) << i << "/" << k;
                ASSERT_LE(f.x[r] + w, 20) << i << "/" << k << "/" << r;
                ASSERT_LE(f.y[r] + h, 20) << i << "/" << k << "/" << r;
            }
        }
    }
}

// Kept as designed: as shipped, each channel's final threshold is its first
// false-alarm threshold, and the thresholds increase.
TEST(StockData, FalseAlarmThresholdsIncreaseAndTheFirstIsShipped)
{
    for (std::size_t i = 0; i < kShipped.channels.size(); ++i) {
        const FD_Channel& c = kShipped.channels[i];
        // Starts at 1 to compare neighbours; equal ones fail too.
        for (int k = 1; k < 11; ++k)
            EXPECT_LT(c.alarmThresholds[k - 1], c.alarmThresholds[k]) << i << "/" << k;
        EXPECT_EQ(kShipped.lastThresholds[i], c.alarmThresholds[0]) << i;
    }
}

TEST(StockData, TellingRows)
{
    // Channel 2 is code 1 at angle 0. Its first value, -155, is by the test above also its shipped
    // final threshold.
    const std::int16_t alarm[11] = {-155, -114, -73, -37, -5, 23, 54, 73, 91, 114, 125};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(kShipped.channels[2].alarmThresholds[k], alarm[k]) << k;
    const FD_LbpFeature& lbp = kShipped.channels[0].lbpFeatures[0];
    EXPECT_EQ(lbp.x, 2);
    EXPECT_EQ(lbp.y, 6);
    EXPECT_EQ(lbp.radiusIndex, 1);
    EXPECT_EQ(lbp.threshold, -107);
    const FD_RectFeature& rect = kShipped.channels[0].rectFeatures[0];
    const int sizes[4] = {3, 5, 1, 2};
    const int xs[6] = {12, 9, 13, 7, 10, 5};
    const int ys[6] = {5, 0, 10, 6, 4, 8};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rect.size[k], sizes[k]) << k;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(rect.x[k], xs[k]) << k;
        EXPECT_EQ(rect.y[k], ys[k]) << k;
    }
    EXPECT_EQ(rect.threshold, -143);
}

} // namespace
