// The stored main-window position and keeping windows on the screen.

#include "WindowGeometry.h"

#include <gtest/gtest.h>

namespace {

// Converts each frame to the stored form and back for every screen, so the round trip has to hold
// for screens left and right of the origin, frames outside the given screen, negative coordinates
// and odd sizes.
TEST(WindowGeometry, StoredFrameConvertsBackToTheSameFrame)
{
    const QRect screens[] = {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}, {-1280, 200, 1280, 1024}};
    const QRect frames[] = {{0, 0, 640, 480}, {100, 37, 801, 603}, {1500, 900, 300, 200}, {-1000, 250, 500, 500}};
    for (const QRect& screen : screens) {
        for (const QRect& frame : frames) {
            const WinPos stored = WindowGeometry::storedFromFrame(frame, screen);
            // The stored right and bottom lie one past the last pixel, so plain subtraction gives
            // the size; QRect's own right() is one less.
            EXPECT_EQ(stored.right - stored.left, frame.width());
            EXPECT_EQ(stored.bottom - stored.top, frame.height());
            EXPECT_EQ(WindowGeometry::frameFromStored(stored, screen), frame);
        }
    }
}

TEST(WindowGeometry, StoredFormCountsFromTheMainScreensTopLeftCorner)
{
    const WinPos stored = WindowGeometry::storedFromFrame({1540, 30, 200, 100}, {1440, 0, 1920, 1080});
    // The order is top, left, bottom, right: 30 - 0, 1540 - 1440 = 100, 30 + 100 = 130 and 100 +
    // 200 = 300.
    EXPECT_EQ(stored, (WinPos {30, 100, 130, 300}));
}

struct AdjustCase {
    const char* name;
    QRect frame;
    // When true, a frame larger than the visible area is also shrunk to it; when false, only its
    // position changes.
    bool sizeCheck;
    QRect adjusted;
    bool inScreenBefore;
};

class AdjustFrame : public ::testing::TestWithParam<AdjustCase> { };

// The visible part of a 1,440 x 900 screen under a 25-point menu bar.
const QRect kVisible {0, 25, 1440, 875};

TEST_P(AdjustFrame, FrameEndsOnTheVisibleScreen)
{
    const AdjustCase& row = GetParam();
    EXPECT_EQ(WindowGeometry::frameInScreen(row.frame, kVisible), row.inScreenBefore);
    const QRect adjusted = WindowGeometry::adjustFrameInScreen(row.frame, kVisible, row.sizeCheck);
    EXPECT_EQ(adjusted, row.adjusted);
    // Without the size check a frame 2000 wide keeps its width and can't fit into 1440, so only
    // sized rows promise this.
    if (row.sizeCheck)
        EXPECT_TRUE(WindowGeometry::frameInScreen(adjusted, kVisible));
}

// The right edge gives 1440 - 400 = 1040 and the bottom 900 - 300 = 600. For an oversized frame
// that sum falls before the visible area (1440 - 2000 = -560), and the left or top edge wins.
INSTANTIATE_TEST_SUITE_P(Screen, AdjustFrame,
    ::testing::Values(
        AdjustCase {"alreadyInside", {100, 100, 400, 300}, false, {100, 100, 400, 300}, true},
        AdjustCase {"fillsTheScreenExactly", {0, 25, 1440, 875}, false, {0, 25, 1440, 875}, true},
        AdjustCase {"offTheRightEdge", {1300, 100, 400, 300}, false, {1040, 100, 400, 300}, false},
        AdjustCase {"offTheLeftEdge", {-50, 100, 400, 300}, false, {0, 100, 400, 300}, false},
        AdjustCase {"underTheMenuBar", {100, 0, 400, 300}, false, {100, 25, 400, 300}, false},
        AdjustCase {"belowTheBottom", {100, 800, 400, 300}, false, {100, 600, 400, 300}, false},
        AdjustCase {"onAScreenThatIsGone", {3000, -900, 640, 480}, false, {800, 25, 640, 480}, false},
        AdjustCase {"widerThanTheScreen", {200, 100, 2000, 300}, false, {0, 100, 2000, 300}, false},
        AdjustCase {"widerThanTheScreenSized", {200, 100, 2000, 300}, true, {0, 100, 1440, 300}, false},
        AdjustCase {"tallerThanTheScreenSized", {100, 100, 400, 1000}, true, {100, 25, 400, 875}, false},
        AdjustCase {"tallerKeepsItsTopUnsized", {100, 100, 400, 1000}, false, {100, 25, 400, 1000}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
