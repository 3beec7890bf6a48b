// Main-menu buttons and the animated tab buttons: icons derived from their
// name, the hover strip, dimming, button-information lists, switching on
// and off, and the pixel hit test.

#include "AnimButton.h"
#include "KitTestSupport.h"
#include "MMButton.h"

#include <QCursor>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QSize kIcon(20, 20);

// Gives each icon variant its own colour, so a pixel identifies the icon in use, and makes the
// hover strip five frames long.
class MainMenuButton : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // "Dial" has every variant and a hover strip, "Plain" only its icon.
        standIn(QStringLiteral("Dial-Off"), solidImage(kIcon, Qt::red));
        standIn(QStringLiteral("Dial-On"), solidImage(kIcon, Qt::blue));
        standIn(QStringLiteral("Dial-Hilite"), solidImage(kIcon, Qt::yellow));
        standIn(QStringLiteral("Dial-Inactive"), solidImage(kIcon, Qt::gray));
        standIn(QStringLiteral("Dial-Anim"), frameStrip(5, kIcon));
        standIn(QStringLiteral("Plain-Off"), solidImage(kIcon, Qt::green));
        window.resize(300, 200);
        // Only the normal icon's name is passed; the button finds the others by exchanging the
        // part after the hyphen.
        button = new MMButton(QStringLiteral("Dial-Off"), &window);
        button->setGeometry(10, 10, 131, 130);
        button->setText(QStringLiteral("Dial"));
        activate(&window);
    }

    QColor iconColour()
    {
        // A null image becomes an invalid colour instead of a pixel read. The hover test relies on
        // this to see that no icon is drawn while the strip plays.
        const QImage icon = button->cell().currentImage();
        return icon.isNull() ? QColor() : icon.pixelColor(5, 5);
    }

    QWidget window;
    MMButton* button = nullptr;
};

TEST_F(MainMenuButton, IconsAreDerivedFromTheNormalIconsName)
{
    EXPECT_EQ(iconColour(), QColor(Qt::red));
    EXPECT_EQ(button->cell().alternateImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(button->cell().hilitedImage().pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(button->cell().inactiveImage().pixelColor(0, 0), QColor(Qt::gray));
    button->setDown(true);
    EXPECT_EQ(iconColour(), QColor(Qt::blue));
}

// The pressed and pointed-at icons are read when first needed: the images
// their names stand for then are the ones drawn.
TEST_F(MainMenuButton, ThePressedAndPointedAtIconsAreReadWhenFirstNeeded)
{
    // Built before its other two icons exist, and this order is the point: had the constructor
    // read them, the lookups below would find nothing.
    MMButton late(QStringLiteral("Late-Off"), &window);
    late.setGeometry(150, 10, 131, 130);
    standIn(QStringLiteral("Late-On"), solidImage(kIcon, Qt::cyan));
    standIn(QStringLiteral("Late-Hilite"), solidImage(kIcon, Qt::magenta));
    EXPECT_EQ(late.cell().alternateImage().pixelColor(0, 0), QColor(Qt::cyan));
    // Pressing goes through the cell's choice of image, so the late icon is checked in drawing as
    // well as in its getter.
    late.setDown(true);
    const QImage pressed = late.cell().currentImage();
    ASSERT_FALSE(pressed.isNull());
    EXPECT_EQ(pressed.pixelColor(5, 5), QColor(Qt::cyan));
    EXPECT_EQ(late.cell().hilitedImage().pixelColor(0, 0), QColor(Qt::magenta));
    standIn(QStringLiteral("Late-On"), QImage());
    standIn(QStringLiteral("Late-Hilite"), QImage());
}

TEST_F(MainMenuButton, TheHoverStripPlaysWhileThePointerIsOverTheButton)
{
    // Stops the test here if there is no animator, since the lines below use it without asking.
    ASSERT_NE(button->cell().animator(), nullptr);
    button->mouseEntered();
    EXPECT_TRUE(button->cell().mouseIsInside());
    EXPECT_TRUE(button->cell().animator()->isAnimating());
    EXPECT_FALSE(iconColour().isValid()) << "the strip is drawn instead of the icon";
    // The strip's frame is centred in the icon area.
    const QRectF area = button->cell().imageAreaInCellFrame(QRectF(button->rect()));
    // The spare space is halved and the fraction dropped, which keeps the frame on whole points: a
    // spare width of 11 gives an offset of 5, not 5.5. The frame's top is taken as the bottom of
    // the animator's area less the frame's height.
    const QRectF frame = button->cell().animator()->area();
    EXPECT_EQ(frame.x(), area.x() + std::trunc((area.width() - kIcon.width()) / 2));
    EXPECT_EQ(frame.bottom() - kIcon.height(), area.y() + std::trunc((area.height() - kIcon.height()) / 2));

    button->mouseExited();
    EXPECT_FALSE(button->cell().animator()->isAnimating());
    EXPECT_FALSE(button->cell().animator()->isVisible());
    EXPECT_EQ(iconColour(), QColor(Qt::red));

    // The hover is started again because the exit above ended it, and the press needs a running
    // strip to stop.
    button->mouseEntered();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->cell().animator()->isAnimating()) << "a press ends the animation";
    EXPECT_FALSE(button->cell().mouseIsInside());
    QTest::mouseRelease(button, Qt::LeftButton);
    // The click flag lasts only while the mouse button is held; the release clears it.
    EXPECT_FALSE(button->cell().mouseClicked());
}

TEST_F(MainMenuButton, AnIconWithoutAStripHasNoAnimationAndALaterOneDropsIt)
{
    MMButton plain(QStringLiteral("Plain-Off"), &window);
    // No strip is registered under this icon's name, so no animator is made and callers must
    // expect null.
    EXPECT_EQ(plain.cell().animator(), nullptr);
    button->cell().setImage(QStringLiteral("Plain-Off"));
    EXPECT_EQ(button->cell().animator(), nullptr);
    // Going back to an icon that does have a strip does not bring the animator back, so code that
    // changes icons loses the hover animation for good.
    button->cell().setImage(QStringLiteral("Dial-Off"));
    EXPECT_EQ(button->cell().animator(), nullptr) << "only the first icon's strip makes an animator";
}

TEST_F(MainMenuButton, ADisabledButtonDrawsGreyAndTakesNoHover)
{
    button->setEnabled(false);
    // The window is active, so it is the disabled state that refuses the hover.
    button->mouseEntered();
    EXPECT_FALSE(button->cell().mouseIsInside());
    const QImage icon = button->cell().currentImage();
    // Checks the whole image and not one pixel; the red icon drawn as it is would fail.
    EXPECT_TRUE(icon.isGrayscale());
}

TEST_F(MainMenuButton, AnInactiveWindowShowsTheInactiveIconAndTheNextDrawingEndsTheHover)
{
    button->mouseEntered();
    ASSERT_TRUE(button->cell().mouseIsInside());
    // While the strip plays there is no current icon to read, so it is stopped before the colour
    // is checked.
    button->cell().animator()->stop();
    deactivate();
    EXPECT_EQ(iconColour(), QColor(Qt::gray));
    QImage canvas = solidImage(button->size(), Qt::white);
    {
        QPainter painter(&canvas);
        // Drawn straight into a canvas, so the end of the hover does not depend on a paint event
        // arriving.
        button->cell().drawWithFrame(painter, QRectF(button->rect()));
    }
    EXPECT_FALSE(button->cell().mouseIsInside());
}

TEST_F(MainMenuButton, AnEmptyInformationNameTakesTheButtonOutOfUse)
{
    // Gives the tool tip some content, so that clearing it can be seen.
    button->setToolTip(QStringLiteral("was here"));
    for (const QString& name : {QString(), QStringLiteral("BInfo_NoSuchList")}) {
        // Each round first puts the button back into use with a known list; otherwise the second
        // name would pass on what the first one left behind.
        button->setInfoByName(QStringLiteral("BInfo_Save"));
        ASSERT_TRUE(button->isButtonVisible());
        button->setInfoByName(name);
        EXPECT_FALSE(button->isButtonVisible()) << name.toStdString();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().isEmpty());
    }
    // The loop ends with the button out of use, and that state is what is drawn here.
    EXPECT_EQ(renderedOnWhite(*button), solidImage(button->size(), Qt::white)) << "a button out of use draws nothing";
}

TEST_F(MainMenuButton, AnInformationListGivesTagTextsAndIcon)
{
    button->setInfoByName(QStringLiteral("BInfo_Save"));
    EXPECT_EQ(button->tag(), 31);
    EXPECT_EQ(button->text(), QStringLiteral("Save"));
    EXPECT_FALSE(button->toolTip().isEmpty());
    // The list's icon replaces the one given to the constructor, so the single name changes
    // number, title, tool tip and icon together.
    EXPECT_EQ(button->cell().imageName(), QStringLiteral("Save-Off"));
    EXPECT_FALSE(button->cell().image().isNull());
}

// Builds a tab button with a four-frame strip, numbered 0 to 3, and an overlay image that covers
// it while off, and counts how often it acts.
class TabSwitch : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        standIn(QStringLiteral("Switch"), frameStrip(4, QSize(40, 30)));
        standIn(QStringLiteral("Cover"), solidImage(QSize(40, 30), Qt::white));
        window.resize(100, 100);
        tab = new AnimButton(&window);
        tab->setGeometry(10, 10, 40, 30);
        auto animator = std::make_unique<Animator>();
        animator->setImage(QStringLiteral("Switch"), 4);
        // At 50 frames a second one step takes 20 ms, so the three steps from frame 0 to 3 need 60
        // ms and the 200 ms the tests advance are ample.
        animator->setFps(50);
        // Ownership passes to the tab here; the tests reach the animator through the tab from then
        // on.
        tab->setAnimator(std::move(animator));
        tab->setCustomButtonImageName(QStringLiteral("Cover"));
        QObject::connect(tab, &AnimButton::action, [this] { ++actions; });
    }

    QWidget window;
    AnimButton* tab = nullptr;
    int actions = 0;
};

TEST_F(TabSwitch, SwitchingOnInAHiddenWindowJumpsToTheLastFrameAndStillActs)
{
    // The window has not been shown, so there is nothing to animate: the strip stands at its last
    // frame at once and the action comes without waiting.
    tab->setState(true);
    EXPECT_EQ(tab->animator()->seq(), 3);
    EXPECT_FALSE(tab->animator()->isAnimating());
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(tab->customButtonImage()->isVisibleTo(tab)) << "the finished switch hides the overlay";
    tab->setState(true);
    EXPECT_EQ(actions, 1) << "the current state again does not act";
}

TEST_F(TabSwitch, AClickOnTheOverlayPlaysForwardAndSwitchingOffPlaysBack)
{
    // Needed for the strip to play; without it the switch would jump to its end as in the hidden
    // window.
    activate(&window);
    QTest::mouseClick(tab->customButtonImage(), Qt::LeftButton);
    EXPECT_TRUE(tab->state());
    // The action comes when the switch starts, while the animation is still running, not when it
    // finishes.
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(tab->animator()->isAnimating());
    // Time is moved by the test's clock, so nothing is waited for and the end is the same on a
    // slow machine.
    clock.advance(200);
    EXPECT_EQ(tab->animator()->seq(), 3);
    EXPECT_FALSE(tab->customButtonImage()->isVisibleTo(tab));

    tab->setState(false);
    // Switching off by code does not act; the count still stems from the click.
    EXPECT_EQ(actions, 1);
    clock.advance(200);
    EXPECT_EQ(tab->animator()->seq(), 0);
    EXPECT_TRUE(tab->customButtonImage()->isVisibleTo(tab)) << "the overlay returns at the end";
}

struct HitCase {
    const char* name;
    QPointF point;
    bool hit;
};

class TabSwitchHit : public TabSwitch, public ::testing::WithParamInterface<HitCase> { };

TEST_P(TabSwitchHit, OnlyVisiblePixelsOfTheFrameAreHits)
{
    QImage frame = frameStrip(4, QSize(40, 30));
    // A transparent hole in frame 0, where the button rests while off.
    for (int y = 0; y < 10; ++y) {
        // Clears columns 0 to 9 of rows 0 to 9 only, so the rest of the frame stays a hit.
        for (int x = 0; x < 10; ++x)
            frame.setPixelColor(x, y, Qt::transparent);
    }
    standIn(QStringLiteral("Holed"), frame);
    auto animator = std::make_unique<Animator>();
    animator->setImage(QStringLiteral("Holed"), 4);
    // Takes the place of the fixture's animator; the tab has not been switched, so the hit test
    // looks at frame 0.
    tab->setAnimator(std::move(animator));
    EXPECT_EQ(tab->testHit(GetParam().point), GetParam().hit);
}

// The frame covers columns 0 to 39 and rows 0 to 29. So (5, 5) lies in the hole, column 40 is the
// first beyond the width and row 31 is beyond the height; such points must be misses and not reads
// outside the frame.
INSTANTIATE_TEST_SUITE_P(TabSwitch, TabSwitchHit,
    ::testing::Values(HitCase {"opaquePixel", {20.5, 15.9}, true}, HitCase {"transparentPixel", {5, 5}, false},
        HitCase {"negative", {-1, 5}, false}, HitCase {"beyondTheWidth", {40, 5}, false},
        HitCase {"beyondTheHeight", {5, 31}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelRead, APixelOutsideTheImageReadsZero)
{
    const QImage image = solidImage(QSize(4, 4), Qt::white);
    // The last valid pixel of a 4 by 4 image; index 4 is already outside. Zero has no alpha, so a
    // pixel outside looks the same as a transparent one.
    EXPECT_NE(getPixel(image, 3, 3), 0u);
    EXPECT_EQ(getPixel(image, 4, 0), 0u);
    EXPECT_EQ(getPixel(image, 0, 4), 0u);
    EXPECT_EQ(getPixel(image, -1, 0), 0u);
}

} // namespace
