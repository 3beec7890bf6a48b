// Framed tab views and the browser's mode bar: the easy-search announcement
// by index, the mode bar's buttons, titles and enabling.

#include "FramedTabView.h"
#include "ImageCustomButton.h"
#include "KitTestSupport.h"
#include "MFPModeTabButton.h"
#include "MFPModeTabView.h"


#include <gtest/gtest.h>

namespace {

// Records what a tab view announces: announced gets 1 or 0 for each change of easy search, in
// order, and setUps counts the requests to prepare the panel. A test calls listen() before it
// fills and selects.
class FramedTabs : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
    }

    // Notes what `tabs` announces.
    void listen(FramedTabView& tabs)
    {
        // With observer as the context object, Qt drops the connection when either the tab view or
        // the observer goes.
        QObject::connect(&tabs, &FramedTabView::easySearchEnabledChanged, &observer,
            [this](bool enabled) { announced.push_back(enabled ? 1 : 0); });
        QObject::connect(&tabs, &FramedTabView::searchPaneWillShow, &observer, [this] { ++setUps; });
    }

    // Takes the base class, so it serves framed and mode tab views alike. The labels carry the
    // index, "Pane 0" and so on, which lets a test tell them apart.
    static void fill(TabView& tabs, int count)
    {
        tabs.resize(200, 100);
        for (int i = 0; i < count; ++i)
            tabs.addTabViewItem(new QWidget, QStringLiteral("Pane %1").arg(i));
    }

    QObject observer;
    std::vector<int> announced;
    int setUps = 0;   // search panel preparations asked for
};

TEST_F(FramedTabs, OnlyTheSearchPaneTurnsEasySearchOffAndPreparesThePanel)
{
    FramedTabView tabs;
    // Listening starts before the pages are added, so an announcement made while filling would
    // show up as an extra entry below.
    listen(tabs);
    fill(tabs, 5);
    for (int index : {0, 1, 2, 3, 4})
        tabs.selectTabViewItemAtIndex(index);
    // One entry per selection: index 3 turns easy search off, and index 4 turns it on again.
    EXPECT_EQ(announced, (std::vector<int> {1, 1, 1, 0, 1}));
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 4);

    // Goes to the same pane 3 that was announced above, but by its widget, so the list must stay
    // at five entries.
    tabs.selectTabViewItem(tabs.tabViewItemAtIndex(3));
    EXPECT_EQ(announced.size(), 5u) << "a selection by view is not announced";
}

TEST_F(FramedTabs, AModeTabViewAnnouncesNothing)
{
    MFPModeTabView tabs;
    listen(tabs);
    fill(tabs, 4);
    // The index that turns easy search off in a plain framed tab view.
    tabs.selectTabViewItemAtIndex(3);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(setUps, 0);
}

class ModeBar : public FramedTabs {
protected:
    void SetUp() override
    {
        FramedTabs::SetUp();
        fill(tabs, 2);
        // The position expected for button two is worked out from this size.
        bar.resize(300, 40);
        bar.setTabView(&tabs);
        bar.initTabBtn();
    }

    // Declared before the bar, so it is destroyed after it and the bar's tab view outlives the
    // bar.
    MFPModeTabView tabs;
    MFPModeTabButton bar;
};

TEST_F(ModeBar, OnlyTheButtonToTheOtherModeShowsAndButtonTwoSitsInTheFarCorner)
{
    // Page 1 comes first so that going back to page 0 is a real change. Each page shows the button
    // that leads to the other one.
    bar.selectTabButton(1);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 1);
    EXPECT_TRUE(bar.button1()->isButtonVisible());
    EXPECT_FALSE(bar.button2()->isButtonVisible());
    EXPECT_EQ(bar.backgroundNames().front(), QStringLiteral("SubLauncherPicBT_Left"));

    bar.selectTabButton(0);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 0);
    EXPECT_FALSE(bar.button1()->isButtonVisible());
    EXPECT_TRUE(bar.button2()->isButtonVisible());
    EXPECT_TRUE(bar.button2()->isEnabled());
    const QSize size = bar.button2()->size();
    // Leaves one pixel free at the right and bottom edges: a button of 30 by 20, say, would sit at
    // (269, 19) in the 300 by 40 bar.
    EXPECT_EQ(bar.button2()->pos(), QPoint(300 - (size.width() + 1), 40 - (size.height() + 1)));
    EXPECT_EQ(bar.tabTitle()->text(), tabs.labelOfTabViewItem(0));
    EXPECT_EQ(bar.backgroundNames().front(), QStringLiteral("SubLauncherScanBT_Left"));
}

TEST_F(ModeBar, EnablingWithUndoRestoresEachButtonsOwnState)
{
    // Starts from a known state with both buttons enabled and nothing to restore.
    bar.setEnable(true, false);
    // Disabled by itself, so the two buttons differ when the bar is switched off; otherwise a
    // plain enabling of both would pass too.
    bar.button2()->setEnabled(false);
    bar.setEnable(false, true);
    EXPECT_FALSE(bar.button1()->isEnabled());
    EXPECT_FALSE(bar.button2()->isEnabled());
    // With undo, each button returns to what it was before the bar was disabled: button one on,
    // button two off.
    bar.setEnable(true, true);
    EXPECT_TRUE(bar.button1()->isEnabled());
    EXPECT_FALSE(bar.button2()->isEnabled());

    bar.setEnable(true, true);
    EXPECT_FALSE(bar.button2()->isEnabled()) << "an unchanged state changes nothing";
    // Without undo the remembered states are ignored and both buttons are enabled, even though the
    // bar already counts as enabled.
    bar.setEnable(true, false);
    EXPECT_TRUE(bar.button2()->isEnabled());
}

struct TitleCase {
    const char* name;
    int index;
    bool changes;
};

class ModeBarTitles : public ModeBar, public ::testing::WithParamInterface<TitleCase> { };

TEST_P(ModeBarTitles, OnlyTheTwoModesTakeATitleAndATip)
{
    // Both labels are read first, so the cases that must change nothing have something to compare
    // with.
    const QString before0 = tabs.labelOfTabViewItem(0);
    const QString before1 = tabs.labelOfTabViewItem(1);
    bar.setBtnTitleAndTipAtIndex(QStringLiteral("New"), QStringLiteral("Tip"), GetParam().index);
    const int index = GetParam().index;
    if (GetParam().changes) {
        EXPECT_EQ(tabs.labelOfTabViewItem(index), QStringLiteral("New"));
        // Index 0 belongs to button one and index 1 to button two.
        EXPECT_EQ((index == 0 ? bar.button1() : bar.button2())->toolTip(), QStringLiteral("Tip"));
    } else {
        EXPECT_EQ(tabs.labelOfTabViewItem(0), before0);
        EXPECT_EQ(tabs.labelOfTabViewItem(1), before1);
    }
}

INSTANTIATE_TEST_SUITE_P(ModeBar, ModeBarTitles,
    ::testing::Values(TitleCase {"first", 0, true}, TitleCase {"second", 1, true}, TitleCase {"third", 2, false},
        TitleCase {"negative", -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModeBar, AnIndexBeyondTheItemsChangesNothing)
{
    MFPModeTabView one;
    fill(one, 1);
    MFPModeTabButton small;
    small.setTabView(&one);
    // Index 1 is one of the two modes, but this tab view has a single page, so the bar must also
    // check the number of items and leave the tip empty.
    small.setBtnTitleAndTipAtIndex(QStringLiteral("New"), QStringLiteral("Tip"), 1);
    EXPECT_TRUE(small.button2()->toolTip().isEmpty());
}

} // namespace
