// Classic controls: leaving and re-entering their view, the text button's
// pointer events (press, drag out and in, release inside and outside,
// toggle), enabling, key-window looks and the shared title styles.

#include "KitTestSupport.h"
#include "mfpHideShowControl.h"
#include "mfpImageViewButton.h"
#include "mfpModeParentView.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the children a view loses and gains.
class ChildCounter : public QObject {
public:
    // Qt sends ChildAdded and ChildRemoved to the parent, so the filter sits on the view and not
    // on the control. Children added before this point are not counted.
    explicit ChildCounter(QWidget* view) { view->installEventFilter(this); }
    int removed = 0;
    int added = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildRemoved)
            ++removed;
        else if (event->type() == QEvent::ChildAdded)
            ++added;
        // Returning false passes the event on, so counting does not change how the view handles
        // its children.
        return false;
    }
};

// Puts one 40 by 20 button in a 200 by 100 window that is active when each test starts. What the
// button reports ends up in two places: actions counts runs of its action, and callbacks lists its
// tracking calls in the order they came.
class ClassicControls : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The button is handed just the stem "Scan", yet the tests expect names such as
        // "Scan_Pushed" and "Scan_Dimmed" from it, so these suffixes must stay as they are.
        standIn(QStringLiteral("Scan"), solidImage({ 40, 20 }, Qt::red));
        standIn(QStringLiteral("Scan_Pushed"), solidImage({ 40, 20 }, Qt::blue));
        standIn(QStringLiteral("Scan_Hilited"), solidImage({ 40, 20 }, Qt::yellow));
        standIn(QStringLiteral("Scan_Dimmed"), solidImage({ 40, 20 }, Qt::gray));
        window.resize(200, 100);
        button = new mfpStaticTextButton(&window);
        button->setGeometry(10, 10, 40, 20);
        button->mSetImageSig(QStringLiteral("Scan"));
        button->mSetAction([this](mfpStaticTextButton*) { ++actions; });
        // Each callback records its own argument position, so a test can compare the whole
        // sequence at once: { 0, 3 } means the first callback ran, then the fourth.
        button->mSetMouseTrackingAction([this](mfpStaticTextButton*) { callbacks.push_back(0); },
            [this](mfpStaticTextButton*) { callbacks.push_back(1); },
            [this](mfpStaticTextButton*) { callbacks.push_back(2); },
            [this](mfpStaticTextButton*) { callbacks.push_back(3); });
        // The button is already in the window when it becomes key. Buttons that miss this moment
        // are covered by ButtonShownLaterTakesItsWindowsKeyState.
        activate(&window);
    }

public:
    // Delivers the event straight to the button, so a point outside it, such as (90, 5), still
    // arrives, as it would while a press holds the mouse. It is public because the case table
    // calls these helpers through a ClassicControls reference, and a derived test class cannot
    // reach protected members that way.
    void send(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // In Qt a move names no button of its own and shows the held ones in the other argument; a
        // press or release names the button that changed.
        const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, button->mapToGlobal(at), which, held, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
    void press(QPoint at = { 5, 5 }) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void drag(QPoint to) { send(QEvent::MouseMove, to, Qt::LeftButton); }
    // By the time of a release the button no longer counts as held, hence NoButton here.
    void release(QPoint at = { 5, 5 }) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    void click() { press(), release(); }

protected:

    QWidget window;
    // A child of window, which deletes it; tests must not delete it themselves.
    mfpStaticTextButton* button = nullptr;
    int actions = 0;
    std::vector<int> callbacks;
};

TEST_F(ClassicControls, TextButtonLeavesAndReentersItsViewOnlyOnAChange)
{
    // Made after the button joined the window, so the counts cover just the hiding and showing
    // below.
    ChildCounter children(&window);
    // The second call finds the button already out of its view and must not cause another removal,
    // which the count of one checks.
    button->mHide();
    button->mHide();
    EXPECT_EQ(children.removed, 1);
    EXPECT_EQ(button->parentWidget(), nullptr);
    EXPECT_FALSE(button->mIsVisible());
    // A widget without a parent is a window in Qt. If it stayed visible after being taken out, it
    // would appear on the desktop by itself, so this is checked apart from mIsVisible().
    EXPECT_FALSE(button->isVisible()) << "no window of its own while out of its view";

    button->mShow();
    button->mShow();
    EXPECT_EQ(children.added, 1);
    EXPECT_EQ(button->parentWidget(), &window);
    // Qt moves a widget to (0, 0) when it gets a new parent, so showing has to put the old
    // geometry back.
    EXPECT_EQ(button->geometry(), QRect(10, 10, 40, 20)) << "back where it was";
    EXPECT_TRUE(button->isVisible());
}

TEST_F(ClassicControls, DetachedControlKeepsItsStateAndGoesWithItsView)
{
    button->mSetToggleMode(true, QString());
    // The click must come before the disabling, because a disabled button takes no press and the
    // toggle would stay unpushed.
    click();
    button->mSetEnabledLL(false);
    button->mHide();
    button->mShow();
    EXPECT_TRUE(button->mGetButtonTogglePushed());
    EXPECT_FALSE(button->isEnabled());

    // Deleted with the view it was taken out of: nothing leaks, nothing dangles.
    auto* view = new QWidget(&window);
    // QPointer turns null when its object is deleted, which makes the deletion visible without
    // touching freed memory.
    QPointer<mfpStaticTextButton> inner = new mfpStaticTextButton(view);
    inner->mHide();
    // The hidden button is no longer among the view's children, so Qt's own deletion of children
    // does not reach it. The button has to go by its link to the view it was taken from.
    delete view;
    EXPECT_TRUE(inner.isNull());
}

TEST_F(ClassicControls, PlatformControlsRememberTheirViewAtTheFirstHide)
{
    auto* pushButton = new mfpButton(&window);
    // Made after the push button, so it starts above it. The check on the last child below
    // therefore proves that the push button moved.
    auto* sibling = new QWidget(&window);
    // Nothing has been remembered yet at this point, so showing must leave the parent alone
    // instead of setting an empty one.
    pushButton->mShow();
    EXPECT_EQ(pushButton->parentWidget(), &window) << "never hidden: left where it is";
    EXPECT_TRUE(pushButton->mIsVisible());

    pushButton->mHide();
    EXPECT_EQ(pushButton->parentWidget(), nullptr);
    pushButton->mShow();
    // Qt keeps children in stacking order, so the last one is on top.
    EXPECT_EQ(window.children().last(), pushButton) << "back on top of its siblings";
    EXPECT_NE(window.children().last(), sibling);

    // The parent view remembers its own view when it is made.
    mfpModeParentView parentView(&window);
    EXPECT_FALSE(parentView.mIsVisible());
    parentView.mHide();
    parentView.mShow();
    EXPECT_EQ(parentView.parentWidget(), &window);

    // Lives on the stack and is destroyed before the fixture's window, so it leaves the window's
    // child list in time and is not deleted twice.
    mfpPopUpButton popUp(&window);
    popUp.addItemWithTitle(QStringLiteral("Newest first"), 1);
    // The tags 1 and 4 differ from the positions 0 and 1, so a lookup that confused tag with index
    // would fail the next check.
    popUp.addItemWithTitle(QStringLiteral("By category"), 4);
    EXPECT_TRUE(popUp.selectItemWithTag(4));
    EXPECT_EQ(popUp.tagOfSelectedItem(), 4);
    EXPECT_FALSE(popUp.selectItemWithTag(9));
    EXPECT_EQ(popUp.tagOfSelectedItem(), 4) << "an unknown tag leaves the selection";
}

// A sort pop-up in a tool row is filled, and refilled, after its row is
// shown; every item's text must fit the field it is shown in.
TEST_F(ClassicControls, PopUpFieldFitsItsLongestItemWhenFilledLater)
{
    // Used as the first fill of the second case. A field width fixed at that time would be too
    // narrow for the longest text in longItems.
    const QStringList shortItems { QStringLiteral("By category"), QStringLiteral("Oldest first") };
    const QStringList longItems { QStringLiteral("Oldest first"), QStringLiteral("Name (A to Z)"),
        QStringLiteral("A much longer sort item text") };
    const struct {
        const char* name;
        std::vector<QStringList> fills;
    } cases[] = {
        { "filled once", { longItems } },
        { "refilled with longer items", { shortItems, longItems } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, so that a width reached in one case cannot help the next.
        QWidget row;
        auto* items = new QHBoxLayout(&row);
        // The stretch takes the spare width and leaves the pop-up at the size it asks for. Without
        // it the pop-up could grow across the 600 pixel row and any text would fit.
        items->addStretch(1);
        auto* popUp = new mfpPopUpButton(&row);
        items->addWidget(popUp);
        row.resize(600, 40);
        row.show();
        // Lets the first layout happen while the pop-up is still empty, so the later fills have to
        // bring about a new one.
        QApplication::processEvents();
        for (const QStringList& fill : c.fills) {
            popUp->clear();
            for (int i = 0; i < fill.size(); ++i)
                popUp->addItemWithTitle(fill[i], i);
            // Redoes the layout now instead of waiting for the event loop, so the width measured
            // next belongs to the new items.
            items->activate();
            QStyleOptionComboBox option;
            // Fills in the general part of the option, such as rectangle and font metrics; the
            // part specific to combo boxes is set by hand.
            option.initFrom(popUp);
            option.editable = false;
            // Asks the style for the text area alone. Frame and arrow take part of the pop-up's
            // width, so comparing the whole widget with the text would prove too little.
            const QRect field
                = popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp);
            for (const QString& text : fill)
                EXPECT_GE(field.width(), popUp->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
    }
}

// Unlike a plain button, which returns to "Scan" on release, a toggle keeps the pushed look until
// the next click. The action runs on both clicks, the one that pushes and the one that releases
// the toggle.
TEST_F(ClassicControls, ToggleClickedTwiceEndsUnpushedAfterTwoActions)
{
    button->mSetToggleMode(true, QStringLiteral("Scan_Pushed"));
    click();
    EXPECT_TRUE(button->mGetButtonTogglePushed());
    EXPECT_EQ(button->currentImageName(), QStringLiteral("Scan_Pushed")) << "pushed look stays after the click";
    click();
    EXPECT_FALSE(button->mGetButtonTogglePushed());
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(button->currentImageName(), QStringLiteral("Scan"));
}

TEST_F(ClassicControls, PointerEventsRunTheirCallbacks)
{
    struct Case {
        const char* name;
        std::function<void(ClassicControls&)> events;
        int actions;
        std::vector<int> callbacks;
        // The look expected right after the events, before the clean-up at the end of the loop.
        const char* image;
    };
    // The button is 40 wide, so (90, 5) is outside and (6, 6) inside. For the drag out and back:
    // the press gives 0, leaving gives 3, coming back gives 0, and the release inside gives 3 and
    // runs the action once, hence { 0, 3, 0, 3 } and 1.
    const std::vector<Case> cases = {
        { "press and release inside", [](ClassicControls& t) { t.click(); }, 1, { 0, 3 }, "Scan" },
        { "press, drag out, release outside", [](ClassicControls& t) { t.press(), t.drag({ 90, 5 }), t.release({ 90, 5 }); },
            0, { 0, 3 }, "Scan" },
        { "press, drag out and back, release inside",
            [](ClassicControls& t) { t.press(), t.drag({ 90, 5 }), t.drag({ 6, 6 }), t.release(); }, 1, { 0, 3, 0, 3 },
            "Scan" },
        { "press and hold", [](ClassicControls& t) { t.press(); }, 0, { 0 }, "Scan_Pushed" },
        { "release without a press", [](ClassicControls& t) { t.release(); }, 0, {}, "Scan" },
        { "press outside the button", [](ClassicControls& t) { t.press({ 90, 5 }), t.release({ 90, 5 }); }, 0, {}, "Scan" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one button, and the clean-up after a case can itself add a callback: a
        // press still held gives a 3 when dragged out. Both records must therefore be cleared
        // before the next events.
        actions = 0;
        callbacks.clear();
        c.events(*this);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(button->currentImageName(), QString::fromLatin1(c.image));
        EXPECT_FALSE(button->mGetButtonTogglePushed());
        // Ends any press still held, as the pointer leaving would.
        drag({ 90, 5 });
        // The pointer has left by now, so this release ends the press without running the action.
        release({ 90, 5 });
    }
}

// Unlike the text button, the image button reports a release as "up" and
// runs its action on any release inside, even after leaving and coming back.
TEST_F(ClassicControls, ImageButtonReportsUpOnRelease)
{
    auto* image = new mfpImageViewButton(&window);
    // Placed to the right of the text button, which ends at x = 50, so the two do not overlap.
    image->setGeometry(60, 10, 40, 20);
    image->mSetImage(QStringLiteral("Scan"), QStringLiteral("Scan_Pushed"), QString(), QStringLiteral("Scan_Dimmed"));
    image->mSetAction([this](mfpImageViewButton*) { ++actions; });
    image->mSetMouseTrackingAction([this](mfpImageViewButton*) { callbacks.push_back(0); },
        [this](mfpImageViewButton*) { callbacks.push_back(1); }, nullptr, nullptr);
    QTest::mousePress(image, Qt::LeftButton, {}, { 5, 5 });
    EXPECT_EQ(image->currentImageName(), QStringLiteral("Scan_Pushed"));
    QTest::mouseRelease(image, Qt::LeftButton, {}, { 5, 5 });
    EXPECT_EQ(image->currentImageName(), QStringLiteral("Scan"));
    // The same press and release gives { 0, 3 } on the text button.
    EXPECT_EQ(callbacks, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(actions, 1);
    QTest::mousePress(image, Qt::LeftButton, {}, { 5, 5 });
    // The point (50, 5) is beyond the width of 40 and no move comes before it, so the release has
    // to test its own position. The count stays at the 1 from the first click.
    QTest::mouseRelease(image, Qt::LeftButton, {}, { 50, 5 });
    EXPECT_EQ(actions, 1) << "released outside";
}

TEST_F(ClassicControls, ReleaseOutsideLeavesTheToggleAlone)
{
    button->mSetToggleMode(true, QString());
    press();
    drag({ 90, 5 });
    release({ 90, 5 });
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(button->mGetButtonTogglePushed());
    // The press must be over even though it ran no action and changed no toggle.
    EXPECT_FALSE(button->isPressing());
}

TEST_F(ClassicControls, ReenablingBringsTheButtonToTheFront)
{
    auto* over = new QWidget(&window);
    // Covers the whole button, which spans (10, 10) to (50, 30), and comes later in the child
    // list, so it lies above it.
    over->setGeometry(0, 0, 100, 50);
    button->mSetEnabledLL(false);
    EXPECT_EQ(button->currentImageName(), QStringLiteral("Scan_Dimmed"));
    press();
    // Adding both records checks in one go that neither the action nor a tracking callback ran.
    EXPECT_EQ(actions + int(callbacks.size()), 0) << "a disabled button takes no press";
    button->mSetEnabledLL(true);
    // Enabling alone would leave the button below the newer sibling; the last child is the topmost
    // one.
    EXPECT_EQ(window.children().last(), button);
    EXPECT_EQ(window.childAt(15, 15), button);
    EXPECT_EQ(button->currentImageName(), QStringLiteral("Scan"));
}

TEST_F(ClassicControls, KeyWindowStateDecidesTheLook)
{
    deactivate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->isKeyWindow());
    // The button is still enabled here; losing the key window is enough to dim it.
    EXPECT_EQ(button->currentImageName(), QStringLiteral("Scan_Dimmed"));
    drag({ 5, 5 });
    EXPECT_TRUE(callbacks.empty()) << "no pointer tracking while the window is not key";
    activate(&window);
    EXPECT_TRUE(button->isKeyWindow());
    EXPECT_EQ(button->currentImageName(), QStringLiteral("Scan"));
}

// A panel keeps its tools out of its view while it shows guidance, so the
// window's activation passes them by; they must still look active once shown.
TEST_F(ClassicControls, ButtonShownLaterTakesItsWindowsKeyState)
{
    struct Case {
        const char* name;
        bool windowKeyWhenShown;
        const char* look;
    };
    const Case cases[] = {
        { "shownInTheKeyWindow", true, "Scan" },
        { "shownAfterTheWindowLostKey", false, "Scan_Dimmed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the window inactive, so each case starts again from a
        // key window.
        activate(&window);
        // Taken out before the window changes state, so the button gets neither the deactivation
        // nor the activation that follow.
        button->mHide();
        deactivate();
        activate(&window);
        if (!c.windowKeyWhenShown)
            deactivate();
        // Dimmed and enabled again while out of sight, as a panel's upkeep does.
        button->mSetEnabledLL(false);
        button->mSetEnabledLL(true);
        // The button missed the changes above, so it must look up the window's state as it comes
        // back, and not rely on what it last heard.
        button->mShow();
        EXPECT_EQ(button->isKeyWindow(), c.windowKeyWhenShown);
        EXPECT_EQ(button->currentImageName(), QString::fromLatin1(c.look));
        button->mShow();
    }

    // A button made after the window became key.
    activate(&window);
    // No activation follows its creation, so the state has to come from the window it is put in.
    // It is shown with plain show(), which must work as well as mShow().
    mfpStaticTextButton late(&window);
    late.setGeometry(60, 10, 40, 20);
    late.mSetImageSig(QStringLiteral("Scan"));
    late.mSetEnabledLL(false);
    late.mSetEnabledLL(true);
    late.show();
    EXPECT_TRUE(late.isKeyWindow());
    EXPECT_EQ(late.currentImageName(), QStringLiteral("Scan"));
}

TEST_F(ClassicControls, TitleStyleFollowsTheState)
{
    const TextAttribsRef normal = mfpStaticTextButton::mGetFontAttrib(13, false);
    const TextAttribsRef pushed = mfpStaticTextButton::mMakeFontAttrib(13, true, Qt::white);
    const TextAttribsRef dimmed = mfpStaticTextButton::mGetFontAttrib(13, true);

    mfpStaticTextButton bare(&window);
    bare.mSetTitle(QStringLiteral("Scan"), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.currentTitleAttribs(), nullptr) << "a title without styles is not drawn";

    // One style is left null; the states tested here pick the other three.
    button->mSetTitle(QStringLiteral("Scan"), normal, pushed, nullptr, dimmed);
    EXPECT_EQ(button->currentTitleAttribs(), normal);
    // Taken before the press, as the reference for the one pixel shift.
    const QRectF resting = button->titleRect();
    press();
    EXPECT_EQ(button->currentTitleAttribs(), pushed);
    EXPECT_EQ(button->titleRect().topLeft(), resting.topLeft() + QPointF(1, 1)) << "moved right and down by the stroke";
    drag({ 90, 5 });
    // The press is still held here, but with the pointer outside the title already looks normal.
    EXPECT_EQ(button->currentTitleAttribs(), normal);
    release({ 90, 5 });
    button->mSetEnabledLL(false);
    EXPECT_EQ(button->currentTitleAttribs(), dimmed);
    EXPECT_EQ(dimmed->color, QColor(0x80, 0x80, 0x80));
}

TEST_F(ClassicControls, SharedTitleStyles)
{
    struct Case {
        std::int32_t first;
        std::int32_t then;
        bool dimmed;
        // Whether both requests must return the same shared style.
        bool same;
        bool bold;
        qreal points;
    };
    // Styles are shared by size and dimming, not by boldness. In the first row 12 makes a plain
    // style, so 1012 gets that one and is not bold; in the second 1011 makes a bold 11, which 11
    // then gets. Nothing is reset between rows, so their order matters: a row starting with 1012
    // at the top would turn the later 12 point rows bold.
    const Case cases[] = {
        { 12, 1012, false, true, false, 12 }, // the first request decides the boldness
        { 1011, 11, false, true, true, 11 },
        { 16, 12, false, true, false, 12 }, // unlisted sizes are 12 points
        { 2001, 12, false, true, false, 12 }, // beyond the bold codes: plain, and 12
        { 10, 10, true, false, false, 10 }, // dimmed and plain are two styles
        { 9, 9, false, true, false, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const TextAttribsRef first = mfpStaticTextButton::mGetFontAttrib(c.first, false);
        const TextAttribsRef then = mfpStaticTextButton::mGetFontAttrib(c.then, c.dimmed);
        EXPECT_EQ(first == then, c.same);
        // Checks the second style, since that is the one that shows what an earlier request left
        // behind.
        EXPECT_EQ(then->font.bold(), c.bold);
        EXPECT_EQ(then->font.pointSizeF(), c.points);
        EXPECT_EQ(then->color, c.dimmed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    }
}

} // namespace
