// The browser's split view, the zoom button that changes its image set with
// the width of its box, and the search panel's disclosure arrow.

#include "KitTestSupport.h"
#include "MFPArrowButton.h"
#include "MFPBrowserSplitView.h"
#include "MFPMultiImageTextButton.h"
#include "MFPSubRightBox.h"
#include "NotificationCenter.h"
#include "WidgetNotifications.h"

#include <gtest/gtest.h>

namespace {

class SplitView : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        standIn(QStringLiteral("ZoomButton2"), solidImage({ 24, 22 }, Qt::red));
        standIn(QStringLiteral("ZoomButton"), solidImage({ 90, 22 }, Qt::blue));
    }
};

TEST_F(SplitView, DraggingTheDividerKeepsEachPaneFilled)
{
    QWidget window;
    window.resize(1000, 600);
    auto* split = new MFPBrowserSplitView(&window);
    split->setGeometry(window.rect());
    auto* left = new QWidget;
    auto* right = new QWidget;
    auto* leftContent = new QWidget(left);
    auto* rightContent = new QWidget(right);
    // The contents start at a width of 50, unlike their panes, so a matching width later can only
    // come from the split view.
    leftContent->setGeometry(0, 10, 50, 200);
    rightContent->setGeometry(0, 0, 50, 300);
    split->addWidget(left);
    split->addWidget(right);
    // The panes are named to the split view after they have been added to it as widgets.
    split->setPanes(left, right);
    window.show();
    EXPECT_EQ(split->dividerThickness(), 3.0f);
    EXPECT_EQ(split->handleWidth(), 3);
    for (int position : { 300, 420, 256 }) {
        SCOPED_TRACE(position);
        // The two sizes and the 3 wide divider add up to the full 1000, as in 300 + 697 + 3, so
        // the splitter has no need to scale them.
        split->setSizes({ position, 1000 - position - 3 });
        // Called by hand after the new sizes are set. The checks compare with the width the pane
        // really has, not with the size asked for.
        split->adjustSubviews();
        EXPECT_EQ(leftContent->width(), left->width());
        EXPECT_EQ(rightContent->width(), right->width());
        EXPECT_EQ(leftContent->geometry().topLeft(), QPoint(0, 10)) << "origin and height stay";
        EXPECT_EQ(leftContent->height(), 200);
    }
}

TEST_F(SplitView, ZoomButtonSwitchesItsSetAcrossTheBorderWidth)
{
    QWidget window;
    auto* box = new MFPSubRightBox(&window);
    auto* zoom = new MFPMultiImageTextButton(box);
    // The image and title set here are the ones large mode shows again later, so they are set
    // before the small image is added.
    zoom->mSetImageSig(QStringLiteral("ZoomButton"));
    zoom->mSetTitle(QStringLiteral("Zoom"), mfpStaticTextButton::mGetFontAttrib(11, false), nullptr, nullptr, nullptr);
    box->resize(800, 40);
    window.show();
    // The box is 800 wide, above the border of 698, so the button starts large.
    zoom->setMultiImage(QStringLiteral("ZoomButton2"), 698);
    EXPECT_TRUE(zoom->isLargeMode());
    EXPECT_EQ(zoom->currentImageName(), QStringLiteral("ZoomButton"));

    struct Case {
        int width;
        bool large;
    };
    // From large: narrower goes small; exactly the border keeps small; only
    // wider goes back to large; exactly the border keeps large.
    const Case cases[] = { { 697, false }, { 698, false }, { 699, true }, { 698, true }, { 300, false } };
    // The rows run in order on one button and each starts from the mode the last one left. That is
    // why 698 appears twice with opposite results, and why the rows must not be reordered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Resizing the box is all that happens here; the button has to follow it without being
        // called.
        box->resize(c.width, 40);
        EXPECT_EQ(zoom->isLargeMode(), c.large);
        EXPECT_EQ(zoom->currentImageName(), c.large ? QStringLiteral("ZoomButton") : QStringLiteral("ZoomButton2"));
        EXPECT_EQ(zoom->title(), c.large ? QStringLiteral("Zoom") : QString());
        EXPECT_EQ(zoom->size(), c.large ? QSize(90, 22) : QSize(24, 22));
    }

    // A second call is ignored as a whole: neither the new image nor the border of 100 is taken
    // over.
    zoom->setMultiImage(QStringLiteral("Other"), 100);
    EXPECT_EQ(zoom->borderWidth(), 698.0f) << "the sets are made once";
    // The last row left the button small at 300, so going to 699 crosses the old border of 698 and
    // brings back the first image.
    box->resize(699, 40);
    EXPECT_EQ(zoom->currentImageName(), QStringLiteral("ZoomButton"));
}

TEST_F(SplitView, ArrowFollowsOnlyItsOwnDisclosureBox)
{
    QWidget window;
    auto* ownBox = new QWidget(&window);
    auto* otherBox = new QWidget(&window);
    // The parent given here is the box the arrow listens for.
    auto* arrow = new MFPArrowButton(ownBox);
    // Posts in place of a real box: the sender says which box changed, and the number whether it
    // is open (1) or closed (0).
    const auto post = [](const QWidget* box, int open) {
        NotificationCenter::defaultCenter().post(QLatin1String(kMFPDisclosureViewOpenCloseNotification), box,
            { { QLatin1String(kDisclosureOpenKey), open } });
    };
    post(otherBox, 1);
    EXPECT_FALSE(arrow->isOpenLook()) << "another box opened";
    post(ownBox, 1);
    EXPECT_TRUE(arrow->isOpenLook());
    post(ownBox, 0);
    EXPECT_FALSE(arrow->isOpenLook());

    // With no parent left, a null sender would match an arrow that still compared senders with its
    // parent. It must have stopped listening instead.
    arrow->setParent(nullptr);
    post(nullptr, 1);
    EXPECT_FALSE(arrow->isOpenLook()) << "out of any window: not listening";
    // Nothing owns the arrow once it has no parent, so the test deletes it.
    delete arrow;
    post(ownBox, 1); // a deleted arrow is no longer called

    EXPECT_FALSE(MFPAutoPhotoCorrect::autoPhotoCorectAtPath(QStringLiteral("/tmp/a.jpg"), true));
}

} // namespace
