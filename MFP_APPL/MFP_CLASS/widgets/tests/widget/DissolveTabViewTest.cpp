// The dissolving tab view on a manual clock: ten ticks of 0.05 s, the
// switch after them, the old page kept out of sight meanwhile, a selection
// during a dissolve, and the switch at once in a hidden window.

#include "DissolveTabView.h"
#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The order gives the page indexes: red is 0, green 1 and blue 2. The blending test relies on the
// first two.
const QColor kPageColours[] = {Qt::red, Qt::green, Qt::blue};

// Holds three plain coloured pages in a tab view that fills the window. The window is not yet
// shown, so a test that wants a dissolve activates it first, selects a page and then moves the
// clock on; no real time passes.
class Dissolve : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        window.resize(120, 80);
        tabs = new DissolveTabView(&window);
        tabs->setGeometry(0, 0, 120, 80);
        for (const QColor& colour : kPageColours) {
            auto* page = new QWidget;
            // A child widget does not paint its own background in Qt unless this is set, and the
            // colour would be missing from the page's picture.
            page->setAutoFillBackground(true);
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, colour);
            page->setPalette(palette);
            tabs->addTabViewItem(page);
        }
        tabs->cacheImage();
    }

    // Ticks of the dissolve until it ends; -1 when it runs past two seconds.
    int ticksToTheEnd()
    {
        for (int tick = 1; tick <= 40; ++tick) {
            clock.advance(DissolveTabView::kDissolveTickMs);
            // Looked at after each advance, so the result includes the tick that makes the switch:
            // a full dissolve gives 10.
            if (!tabs->isDissolving())
                return tick;
        }
        return -1;
    }

    QWidget window;
    DissolveTabView* tabs = nullptr;
};

TEST_F(Dissolve, TenTicksBlendTheNewPageInThenItIsSelected)
{
    activate(&window);
    QWidget* old = tabs->tabViewItemAtIndex(0);
    // Read before the selection, because the dissolve moves the old page down by its own height.
    const QPoint home = old->pos();
    tabs->selectTabViewItemAtIndex(1);
    ASSERT_TRUE(tabs->isDissolving());
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0) << "the switch waits for the dissolve";
    EXPECT_EQ(old->pos(), home + QPoint(0, old->height())) << "the old page moves out of sight";
    // Before the first tick the picture is still the old page alone.
    EXPECT_EQ(tabs->dissolveImage().pixelColor(10, 10), QColor(Qt::red));

    // Nine composites at opacities 0.1 .. 0.9, each over the last.
    for (int tick = 1; tick <= 9; ++tick) {
        clock.advance(DissolveTabView::kDissolveTickMs);
        ASSERT_TRUE(tabs->isDissolving()) << tick;
    }
    // Each composite leaves one minus its opacity of what was there, so the red left is 0.9 x 0.8
    // x ... x 0.1, about 0.0004 of 255. Drawing once at 0.9 would leave about 25 and fail the
    // limit of 5, which allows for rounding.
    const QColor blended = tabs->dissolveImage().pixelColor(10, 10);
    EXPECT_LT(blended.red(), 5);
    EXPECT_GT(blended.green(), 250);

    // The tenth tick makes the switch, puts the old page back in its place and leaves no timer
    // waiting.
    clock.advance(DissolveTabView::kDissolveTickMs);
    EXPECT_FALSE(tabs->isDissolving());
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(old->pos(), home);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(Dissolve, TheSelectedPageStillDissolvesIntoItself)
{
    activate(&window);
    // Page 0 is already selected, and the choice is still not cut short.
    tabs->selectTabViewItemAtIndex(0);
    EXPECT_TRUE(tabs->isDissolving());
    EXPECT_EQ(ticksToTheEnd(), 10);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 0);
    // The page is both the old and the new one here, so the clean-up for the old page must not
    // leave it hidden.
    EXPECT_TRUE(tabs->tabViewItemAtIndex(0)->isVisibleTo(tabs));
}

TEST_F(Dissolve, ASecondSelectionCompletesTheFirstAndAdvancesOnBothTimers)
{
    activate(&window);
    tabs->selectTabViewItemAtIndex(1);
    // Three of ten ticks, so the first dissolve is still under way when the next selection comes.
    clock.advance(3 * DissolveTabView::kDissolveTickMs);
    tabs->selectTabViewItemAtIndex(2);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 1) << "the first switch is done at once";
    EXPECT_TRUE(tabs->isDissolving());
    // Two timers take 0.1 each per 0.05 s: the second dissolve ends in five.
    EXPECT_EQ(ticksToTheEnd(), 5);
    EXPECT_EQ(tabs->indexOfSelectedTabViewItem(), 2);
    // One more tick lets a timer that is still waiting notice that nothing is dissolving and stop.
    clock.advance(DissolveTabView::kDissolveTickMs);
    EXPECT_EQ(clock.pendingTimers(), 0) << "both timers end once no dissolve runs";
}

TEST_F(Dissolve, WithoutSnapshotsTheyAreTakenFirst)
{
    DissolveTabView fresh(&window);
    fresh.resize(120, 80);
    fresh.addTabViewItem(new QWidget);
    fresh.addTabViewItem(new QWidget);
    activate(&window);
    // Neither adding pages nor showing the window takes snapshots.
    ASSERT_FALSE(fresh.hasCaches());
    fresh.selectTabViewItemAtIndex(1);
    EXPECT_TRUE(fresh.hasCaches());
    EXPECT_TRUE(fresh.isDissolving());
}

// A page that counts how often it is painted.
class CountingPage : public QWidget {
public:
    int paints = 0;

protected:
    // Draws nothing and just counts, so paints on screen and paints into a snapshot both show up.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(Dissolve, SnapshotsAreRenderedByTheFirstDissolveNotWhenAskedFor)
{
    DissolveTabView fresh(&window);
    fresh.resize(120, 80);
    auto* first = new CountingPage;
    auto* second = new CountingPage;
    fresh.addTabViewItem(first);
    fresh.addTabViewItem(second);
    fresh.cacheImage();
    // Asking twice must not cost a rendering either.
    fresh.cacheImage();
    EXPECT_TRUE(fresh.hasCaches());
    EXPECT_EQ(second->paints, 0) << "a hidden page is not rendered while the window is built";
    activate(&window);
    // Showing the window may already have painted the first page some number of times, so its
    // count is compared with this one. The second page is hidden and can be checked against a
    // plain 1.
    const int shown = first->paints;
    fresh.selectTabViewItemAtIndex(1);
    EXPECT_TRUE(fresh.isDissolving());
    EXPECT_EQ(second->paints, 1) << "the dissolve renders each page once";
    EXPECT_EQ(first->paints, shown + 1);
    // Ten ticks counted out by hand, because ticksToTheEnd() watches the fixture's view and not
    // this one.
    for (int tick = 0; tick < 10; ++tick)
        clock.advance(DissolveTabView::kDissolveTickMs);
    ASSERT_FALSE(fresh.isDissolving());
    // A second switch without new content reuses the snapshots.
    const int before = first->paints + second->paints;
    fresh.selectTabViewItemAtIndex(0);
    // Checked before the clock moves again, so it covers the start of the dissolve, where the
    // snapshots would be rendered.
    EXPECT_EQ(first->paints + second->paints, before);
}

struct AtOnceCase {
    const char* name;
    bool windowShown;
    bool useAnimation;
};

// Each case has one reason for switching at once: a hidden window with animation on, or a shown
// window with animation off. Either must be enough by itself.
class DissolveAtOnce : public Dissolve, public ::testing::WithParamInterface<AtOnceCase> { };

TEST_P(DissolveAtOnce, SwitchesWithoutSnapshotsOrTimer)
{
    DissolveTabView fresh(&window);
    fresh.resize(120, 80);
    fresh.addTabViewItem(new QWidget);
    fresh.addTabViewItem(new QWidget);
    fresh.setUseAnimation(GetParam().useAnimation);
    if (GetParam().windowShown)
        activate(&window);
    fresh.selectTabViewItemAtIndex(1);
    EXPECT_FALSE(fresh.isDissolving());
    EXPECT_EQ(fresh.indexOfSelectedTabViewItem(), 1);
    // No snapshots means that the pages were not rendered for a dissolve that does not run.
    EXPECT_FALSE(fresh.hasCaches());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// The case names become part of the test names, so they must be made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Dissolve, DissolveAtOnce,
    ::testing::Values(AtOnceCase {"hiddenWindow", false, true}, AtOnceCase {"animationOff", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
