// Tab strips bound to a framed tab view, and radio groups: widths of open
// and closed tabs, icon rows by state, presses released inside and outside,
// hover, and selection in a group.

#include "FramedTabView.h"
#include "KitTestSupport.h"
#include "RadioGroup.h"
#include "TabButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Also the width of a closed tab, because closed tabs are square.
constexpr int kStripHeight = 24;
// The icon rows of the stand-in tab icons: normal, pointer over, pressed, inactive.
const QColor kRowColours[] = {Qt::red, Qt::yellow, Qt::blue, Qt::gray};

// Builds a strip above a tab view in one window and sends it mouse events. Both are children of
// the window member and go with it, so the fixture does not delete them.
class TabStrip : public KitTest {
protected:
    void setUpStrip(int width, int tabs)
    {
        window.resize(width + 20, 120);
        tabView = new FramedTabView(&window);
        tabView->setGeometry(10, 40, width, 70);
        // The tabs are added before the strip is bound to the view, and layoutItems() comes last,
        // since the tests read the frames it sets.
        for (int i = 0; i < tabs; ++i)
            tabView->addTabViewItem(new QWidget, QStringLiteral("Tab %1").arg(i + 1));
        strip = new TabButton(QRect(10, 10, width, kStripHeight), &window);
        strip->setTabView(tabView);
        strip->layoutItems();
    }

    void send(QEvent::Type type, const QPointF& at)
    {
        // As in real events, a release no longer counts its own button as held, and a move names
        // no button of its own. Moves are sent with the left button held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, strip->mapToGlobal(at), button, held, Qt::NoModifier);
        // sendEvent() delivers at once, so a test can check the strip right after the call.
        QApplication::sendEvent(strip, &event);
    }

    // The centre of the tab's current frame in the strip's own coordinates, so it needs a strip
    // that has been laid out.
    QPointF inside(int tab) const { return strip->tabButtonItemAt(tab)->frame().center(); }

    QWidget window;
    FramedTabView* tabView = nullptr;
    TabButton* strip = nullptr;
};

struct WidthCase {
    const char* name;
    int stripWidth;
    int tabs;
    float openWidth;
};

class TabStripWidths : public TabStrip, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(TabStripWidths, TheOpenTabTakesTheRestUpTo160AndClosedTabsAreSquare)
{
    setUpStrip(GetParam().stripWidth, GetParam().tabs);
    for (int i = 0; i < GetParam().tabs; ++i) {
        const TabButtonItem* item = strip->tabButtonItemAt(i);
        // The first tab is the open one at the start, so it gets the row's width and the others
        // are 24 wide.
        EXPECT_FLOAT_EQ(float(item->frame().width()), i == 0 ? GetParam().openWidth : float(kStripHeight)) << i;
        EXPECT_LE(item->frame().width(), TabButton::kMaxOpenWidth);
    }
}

// In the 500 wide strip the rest would be 498 - 2 * (24 + 8) = 434, so the limit of 160 applies. A
// single tab in 400 is held to it in the same way.
INSTANTIATE_TEST_SUITE_P(TabStrip, TabStripWidths,
    ::testing::Values(WidthCase {"wideStripCapsTheOpenTab", 500, 3, 160},
        // 198 inner points less two closed tabs and their gaps of 8.
        WidthCase {"narrowStripGivesTheOpenTabTheRest", 200, 3, 134},
        WidthCase {"oneTabAlone", 400, 1, 160}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabStrip, IconRowsFollowTheStateAndAnInactiveWindowDrawsRowFour)
{
    // Four rows of 22, two less than the strip's height, make an image 24 wide and 88 high.
    QImage rows(kStripHeight, 4 * (kStripHeight - 2), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&rows);
        for (int row = 0; row < 4; ++row)
            painter.fillRect(0, row * (kStripHeight - 2), kStripHeight, kStripHeight - 2, kRowColours[row]);
    }
    // The image is registered as Pane-S but asked for as Pane below. It has to be in place before
    // the tabs look for it.
    standIn(QStringLiteral("Pane-S"), rows);
    setUpStrip(300, 3);
    for (int i = 0; i < 3; ++i)
        strip->tabButtonItemAt(i)->setImageByName(QStringLiteral("Pane"));

    const auto colourOfTab = [this](int tab) {
        const QImage canvas = renderedOnWhite(*strip);
        const QRectF frame = strip->tabButtonItemAt(tab)->frame();
        // A point 5 right and 8 down from the tab's corner falls on the icon, so its colour tells
        // which row was drawn.
        return canvas.pixelColor(int(frame.x()) + 5, int(frame.y()) + 8);
    };
    // The window must be active first, as an inactive one draws the fourth row whatever the state
    // of the tab.
    activate(&window);
    EXPECT_EQ(colourOfTab(0), QColor(Qt::blue)) << "the selected tab is pressed";
    EXPECT_EQ(colourOfTab(1), QColor(Qt::red));
    deactivate();
    // The selected tab is included: in an inactive window it turns grey like the others.
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ(colourOfTab(tab), QColor(Qt::gray)) << tab;
}

TEST_F(TabStrip, AReleaseOutsideThePressedTabSelectsNothing)
{
    setUpStrip(300, 3);
    send(QEvent::MouseButtonPress, inside(1));
    // The status numbers match the icon rows: 0 is normal, 1 has the pointer over it and 2 is
    // pressed.
    EXPECT_EQ(strip->tabButtonItemAt(1)->status(), 2);
    // The point lies outside the pressed tab, which falls back to normal while the button is still
    // held. The release there must not select it.
    send(QEvent::MouseMove, QPointF(290, 12));
    EXPECT_EQ(strip->tabButtonItemAt(1)->status(), 0);
    send(QEvent::MouseButtonRelease, QPointF(290, 12));
    EXPECT_EQ(tabView->indexOfSelectedTabViewItem(), 0);
    EXPECT_EQ(strip->tabButtonItemAt(1)->status(), 0);
    EXPECT_FALSE(strip->tabButtonItemAt(1)->isOpen());

    send(QEvent::MouseButtonPress, inside(1));
    send(QEvent::MouseButtonRelease, inside(1));
    EXPECT_EQ(tabView->indexOfSelectedTabViewItem(), 1);
    EXPECT_TRUE(strip->tabButtonItemAt(1)->isOpen());
    // Selecting another tab also takes the pressed look from the one that was open before.
    EXPECT_EQ(strip->tabButtonItemAt(0)->status(), 0);
}

TEST_F(TabStrip, ClicksOnTheOpenTabOrBetweenTabsChangeNothing)
{
    setUpStrip(300, 3);
    send(QEvent::MouseButtonPress, inside(0));
    send(QEvent::MouseButtonRelease, inside(0));
    EXPECT_EQ(tabView->indexOfSelectedTabViewItem(), 0);
    EXPECT_TRUE(strip->tabButtonItemAt(0)->isOpen());
    // The open tab keeps the pressed look after the click and does not fall back to normal.
    EXPECT_EQ(strip->tabButtonItemAt(0)->status(), 2);

    const QRectF first = strip->tabButtonItemAt(0)->frame();
    // Gaps are 8 wide, so 4 past the first tab is the middle of one. The ASSERT makes sure that
    // the point hits no tab before the clicks rely on it.
    const QPointF gap(first.right() + 4, first.center().y());
    ASSERT_EQ(strip->findButtonAt(gap), -1);
    send(QEvent::MouseButtonPress, gap);
    // A release over a tab selects nothing when the press did not start on that tab.
    send(QEvent::MouseButtonRelease, inside(2));
    EXPECT_EQ(tabView->indexOfSelectedTabViewItem(), 0);
}

TEST_F(TabStrip, ThePointerOverATabShowsItUntilItLeaves)
{
    setUpStrip(300, 3);
    send(QEvent::MouseMove, inside(2));
    EXPECT_EQ(strip->tabButtonItemAt(2)->status(), 1);
    // The open tab takes the pointer look as well, going from 2 to 1, and the tab left behind
    // returns to 0.
    send(QEvent::MouseMove, inside(0));
    EXPECT_EQ(strip->tabButtonItemAt(2)->status(), 0);
    EXPECT_EQ(strip->tabButtonItemAt(0)->status(), 1);
    // No real pointer is moved here, so the leave event has to be sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    // The selected tab, left by the pointer, shows the normal row but stays open.
    EXPECT_EQ(strip->tabButtonItemAt(0)->status(), 0);
    EXPECT_TRUE(strip->tabButtonItemAt(0)->isOpen());
}

// A button counting the state changes a group asks of it.
class CountingButton : public RollOverButton {
public:
    void setState(bool on) override
    {
        ++calls;
        // The call is passed on so that state() really changes; the counter alone would leave the
        // checks on state() without meaning.
        RollOverButton::setState(on);
    }
    int calls = 0;

protected:
    // Draws nothing, as the group test is about state and not looks.
    void paintEvent(QPaintEvent*) override { }
};

TEST(RadioGroup, SelectingKeepsOneButtonOnAndCallsOnlyTheChangedOnes)
{
    CountingButton a;
    CountingButton b;
    CountingButton c;
    RadioGroup group;
    for (CountingButton* button : {&a, &b, &c})
        group.addButton(button);
    group.select(&a);
    EXPECT_TRUE(a.state());
    EXPECT_EQ(a.calls + b.calls + c.calls, 1) << "buttons already off get no call";
    // Two buttons change here, a to off and b to on. The untouched c must still be at no calls.
    group.select(&b);
    EXPECT_FALSE(a.state());
    EXPECT_TRUE(b.state());
    EXPECT_EQ(c.calls, 0);

    CountingButton outsider;
    // The group switches b off and remembers the outsider as selected, but does not switch it on.
    // Callers can therefore get a selected button whose state is off.
    group.select(&outsider);
    EXPECT_FALSE(a.state() || b.state() || c.state());
    EXPECT_EQ(group.selectedButton(), &outsider);
    EXPECT_FALSE(outsider.state()) << "a button outside the group is only recorded";
}

} // namespace
