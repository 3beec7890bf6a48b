// Roll-over and image buttons: the state image each state draws, key-window
// dimming, stale pointer events, the three-part stretch against resizing,
// the invisible button and the title's place and size.

#include "ImageCustomButton.h"
#include "KitTestSupport.h"
#include "RoundRectButton.h"

#include <QCursor>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QSize kImage(30, 20);

// Sets up one button whose four state images are each a single solid colour, so one pixel tells
// which image the cell chose.
class ImageButton : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Registered before the button is built, so the images are in place whenever the button
        // looks them up by name and suffix.
        standIn(QStringLiteral("Knob"), solidImage(kImage, Qt::red));
        standIn(QStringLiteral("Knob_Hilited"), solidImage(kImage, Qt::yellow));
        standIn(QStringLiteral("Knob_Pushed"), solidImage(kImage, Qt::blue));
        standIn(QStringLiteral("Knob_Dimmed"), solidImage(kImage, Qt::gray));
        window.resize(200, 100);
        // The window is the parent and deletes the button, so the fixture keeps a plain pointer
        // and has no TearDown.
        button = new ImageCustomButton(QStringLiteral("Knob"), &window);
        button->setGeometry(10, 10, kImage.width(), kImage.height());
        activate(&window);
    }

    QColor stateColour() { return button->cell().currentStateImage().pixelColor(0, 0); }

    // The pointer over the button, as the entering event reports it.
    void pointerOver()
    {
        // Moves the real cursor as well as passing the position, because the button compares the
        // two: a position the cursor has already left does not start the hover.
        const QPoint centre = button->mapToGlobal(button->rect().center());
        QCursor::setPos(centre);
        button->mouseEntered(QPointF(centre));
    }

    QWidget window;
    ImageCustomButton* button = nullptr;
};

TEST_F(ImageButton, EachStateDrawsItsImage)
{
    EXPECT_EQ(stateColour(), QColor(Qt::red));
    pointerOver();
    EXPECT_EQ(stateColour(), QColor(Qt::yellow));
    // Pressed while still hovered, so this shows that the pushed image wins over the highlighted
    // one.
    button->setDown(true);
    EXPECT_EQ(stateColour(), QColor(Qt::blue));
    EXPECT_FALSE(button->cell().mouseIsInside()) << "a press ends the hover";
    button->setDown(false);
    // The button is up again here, so the blue comes from the toggle alone.
    button->setToggled(true);
    EXPECT_EQ(stateColour(), QColor(Qt::blue));
    // The toggle is cleared first, so that being disabled is the one thing left to choose the
    // image.
    button->setToggled(false);
    button->setEnabled(false);
    EXPECT_EQ(stateColour(), QColor(Qt::gray));
}

TEST_F(ImageButton, AnInactiveWindowDimsTheButtonAndItIgnoresThePointer)
{
    deactivate();
    ASSERT_FALSE(button->isActive());
    // The cursor really is over the button, so the inactive window is what refuses the hover. The
    // button is still enabled and yet draws its dimmed image.
    pointerOver();
    EXPECT_FALSE(button->cell().mouseIsInside());
    EXPECT_EQ(stateColour(), QColor(Qt::gray));
    activate(&window);
    pointerOver();
    EXPECT_TRUE(button->cell().mouseIsInside());
    // The hover is begun while active and then the window goes inactive, so the exit below meets a
    // hover that it would otherwise end.
    deactivate();
    button->mouseExited();
    EXPECT_TRUE(button->cell().mouseIsInside()) << "leaving is ignored while inactive";
}

TEST_F(ImageButton, AStaleEnteringEventLeavesTheHoverAlone)
{
    const QPoint centre = button->mapToGlobal(button->rect().center());
    // The button is 30 wide with its centre at column 14, so 40 to the right is column 54, well
    // outside, while the event still claims the centre.
    QCursor::setPos(centre + QPoint(40, 0));
    button->mouseEntered(QPointF(centre));
    EXPECT_FALSE(button->cell().mouseIsInside());
    // The cursor is still outside; without a position there is nothing to compare, so the hover
    // begins.
    button->mouseEntered();
    EXPECT_TRUE(button->cell().mouseIsInside()) << "a call without an event counts";
}

TEST_F(ImageButton, WithoutADimmedImageTheBaseImageStandsForIt)
{
    // No image is registered under the dimmed name, which forces the cell to fall back.
    standIn(QStringLiteral("Plain"), solidImage(kImage, Qt::red));
    ImageCustomButton plain(QStringLiteral("Plain"), &window);
    plain.setEnabled(false);
    EXPECT_EQ(plain.cell().currentStateImage().pixelColor(0, 0), QColor(Qt::red));
}

// A button of text alone, as the scan side's save buttons: its title is
// what shows that it cannot be pressed.
TEST_F(ImageButton, ADisabledTitleIsDrawnLighter)
{
    ImageCustomButton text(QString(), &window);
    text.setText(QStringLiteral("Save as PDF"));
    text.setGeometry(10, 40, 160, 28);
    // The darkest pixel of the drawn button stands for the title's colour; edge pixels of the
    // letters are blends and would only be lighter. The search starts from 255, which is white.
    const auto darkest = [&text] {
        const QImage drawn = text.grab().toImage();
        int lightness = 255;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                lightness = std::min(lightness, drawn.pixelColor(x, y).lightness());
        return lightness;
    };
    EXPECT_LT(darkest(), 60) << "enabled";
    text.setEnabled(false);
    // The gap between 60 and 100 keeps small differences in font rendering from deciding the
    // result.
    EXPECT_GT(darkest(), 100) << "disabled";
}

// An image of `width` points: 10 red, the middle green, 10 blue.
QImage threeBands(int width)
{
    // For a width of 30 the columns 0 to 9 are red, 10 to 19 green and 20 to 29 blue.
    QImage image = solidImage(QSize(width, kImage.height()), Qt::green);
    QPainter painter(&image);
    painter.fillRect(0, 0, 10, kImage.height(), Qt::red);
    painter.fillRect(width - 10, 0, 10, kImage.height(), Qt::blue);
    return image;
}

struct StretchCase {
    const char* name;
    int imageWidth;
    int frameWidth;
    int x;              // a column where stretching and resizing differ
    QColor expected;
};

class ImageButtonStretch : public ImageButton, public ::testing::WithParamInterface<StretchCase> { };

TEST_P(ImageButtonStretch, OnlyWideFramesStretchInThreeParts)
{
    standIn(QStringLiteral("Bands"), threeBands(GetParam().imageWidth));
    ImageCustomButton bands(QStringLiteral("Bands"), &window);
    bands.setFillBGEnable(false);
    QImage canvas = solidImage(QSize(GetParam().frameWidth, kImage.height()), Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        bands.cell().drawWithFrame(painter, QRectF(0, 0, GetParam().frameWidth, kImage.height()));
    }
    EXPECT_EQ(canvas.pixelColor(GetParam().x, 10), GetParam().expected);
}

// A 30-wide image in a frame of 60 gives green from 10 to 49 when stretched in three parts, but 20
// to 39 when resized, so columns 15 and 45 tell them apart. Resized to 40, red reaches 13.3 and
// column 12 is red, where three parts would give green. From 60 to 50, red ends at 8.3 and column
// 9 is green, where three parts would give red.
INSTANTIATE_TEST_SUITE_P(ImageButton, ImageButtonStretch,
    ::testing::Values(
        // Wider than 40 and than the image: ends of 10, the middle stretched.
        StretchCase {"wideFrameKeepsItsLeftEnd", 30, 60, 15, Qt::green},
        StretchCase {"wideFrameKeepsItsRightEnd", 30, 60, 45, Qt::green},
        // 40 points or narrower: the whole image resized.
        StretchCase {"frameOf40IsResized", 30, 40, 12, Qt::red},
        // Wider than 40 but not than the image: resized too.
        StretchCase {"frameNarrowerThanTheImageIsResized", 60, 50, 9, Qt::green}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageButton, AnInvisibleButtonNeitherDrawsNorTakesClicksAndRedrawsItsWindow)
{
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    // Proves that clicks arrive at all; otherwise the unchanged count further down would mean
    // nothing.
    ASSERT_EQ(clicks, 1);

    struct PaintCounter : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { ++paints; }
        int paints = 0;
    };
    auto* sibling = new PaintCounter(&window);
    // Starts at column 100, clear of the button's columns 10 to 39, so a repaint of the button's
    // own area would not reach it.
    sibling->setGeometry(100, 10, 20, 20);
    sibling->show();
    const int before = sibling->paints;
    // No event loop runs between the two readings of the counter, so a repaint merely scheduled
    // for later would not be counted.
    button->setButtonVisible(false);
    EXPECT_GT(sibling->paints, before) << "the whole window is redrawn at once";

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // This point lies inside the red image, so white means that nothing was drawn.
    EXPECT_EQ(renderedOnWhite(*button).pixelColor(5, 5), QColor(Qt::white));
    EXPECT_TRUE(button->isVisible()) << "it stays in its window";
}

TEST_F(ImageButton, TheTitleMovesWithAPressButNotWithTheToggle)
{
    button->setText(QStringLiteral("Go"));
    const QRectF frame(0, 0, 120, 30);
    const QRectF normal = button->cell().titleRect(frame);
    button->setToggled(true);
    // A toggled button draws the pushed image too, but its title stays put; only a real press
    // shifts it, by one to the right and one down.
    EXPECT_EQ(button->cell().titleRect(frame), normal);
    button->setToggled(false);
    button->setDown(true);
    EXPECT_EQ(button->cell().titleRect(frame), normal.translated(1, 1));
}

TEST_F(ImageButton, ATitleThatFitsKeepsItsFontALongOneShrinks)
{
    QFont font = button->font();
    // A fixed size makes the comparison independent of the desktop's default font.
    font.setPointSizeF(12);
    button->setFont(font);
    button->setText(QStringLiteral("Go"));
    EXPECT_EQ(button->cell().titleFont(QRectF(0, 0, 120, 30)), font);
    button->setText(QStringLiteral("A title far too long for this button"));
    EXPECT_LT(button->cell().titleFont(QRectF(0, 0, 120, 30)).pointSizeF(), font.pointSizeF());
}

TEST_F(ImageButton, ARoundRectangleButtonTakesNoEnteringWithoutAnEvent)
{
    RoundRectButton round(&window);
    round.setGeometry(60, 10, 40, 20);
    round.show();
    // The same call starts the hover on an image button; here the cursor and the event's position
    // must agree first.
    round.mouseEntered();
    EXPECT_FALSE(round.cell().mouseIsInside());
    const QPoint centre = round.mapToGlobal(round.rect().center());
    QCursor::setPos(centre);
    round.mouseEntered(QPointF(centre));
    EXPECT_TRUE(round.cell().mouseIsInside());
}

} // namespace
