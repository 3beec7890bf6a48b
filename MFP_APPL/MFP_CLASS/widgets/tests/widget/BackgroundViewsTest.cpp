// Background views drawn into images: the three-part background and when
// it applies, the ordinary layers, coloured rectangles in upward geometry,
// and colour boxes with and without rounded corners.

#include "BGView.h"
#include "ColorBox.h"
#include "KitTestSupport.h"
#include "MFPSubView.h"
#include "SeparatorBox.h"

#include <gtest/gtest.h>

namespace {

QImage rendered(QWidget& view)
{
    return renderedOnWhite(view);
}

class Backgrounds : public KitTest { };

// The end parts take 8 points each of the 50, leaving x = 8 to 41 for copies of the 6 point wide
// centre, so x = 3, 25 and 45 each probe a different part. The parts are only 4 high in a view of
// 10: the right colours in rows 9, 5 and 0 need stretching.
TEST_F(Backgrounds, ThreePartsFillTheWidthWithRepeatedCentrePieces)
{
    BGView view;
    view.resize(50, 10);
    view.setImageLeft(solidImage({8, 4}, Qt::red), solidImage({6, 4}, Qt::green), solidImage({8, 4}, Qt::blue));
    view.setFill(true);
    view.setBackgroundColor(Qt::black);
    const QImage canvas = rendered(view);
    EXPECT_EQ(canvas.pixelColor(3, 9), QColor(Qt::red)) << "stretched over the full height";
    EXPECT_EQ(canvas.pixelColor(25, 5), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(45, 0), QColor(Qt::blue));
}

// The two ends need 16 points and the view has 12. The right part starts at 12 - 8 = 4 and covers
// the left one from there, so x = 2 is red and x = 5 is already blue.
TEST_F(Backgrounds, ANarrowViewDrawsNoCentreAndTheRightPartOverlapsTheLeft)
{
    BGView view;
    view.resize(12, 10);
    view.setImageLeft(solidImage({8, 4}, Qt::red), solidImage({6, 4}, Qt::green), solidImage({8, 4}, Qt::blue));
    const QImage canvas = rendered(view);
    EXPECT_EQ(canvas.pixelColor(2, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::blue));
    for (int x = 0; x < 12; ++x)
        EXPECT_NE(canvas.pixelColor(x, 5), QColor(Qt::green)) << x;
}

// A picture given by name is read when the view is first painted: the
// image the name stands for then is drawn, and a later picture replaces it.
TEST_F(Backgrounds, ANamedPictureIsReadAtTheFirstPaint)
{
    BGView view;
    view.resize(20, 20);
    standIn(QStringLiteral("Page"), solidImage({20, 20}, Qt::red));
    // The extension does not count: "Page.tif" finds the image standing in for "Page".
    view.setImageNamed(QStringLiteral("Page.tif"));
    standIn(QStringLiteral("Page"), solidImage({20, 20}, Qt::green));
    EXPECT_EQ(rendered(view).pixelColor(5, 5), QColor(Qt::green));
    standIn(QStringLiteral("Page"), solidImage({20, 20}, Qt::blue));
    EXPECT_EQ(rendered(view).pixelColor(5, 5), QColor(Qt::green)) << "read once";
    view.setImage(solidImage({20, 20}, Qt::yellow));
    EXPECT_EQ(rendered(view).pixelColor(5, 5), QColor(Qt::yellow));
    // Naming the picture again drops what was read before, so the next paint picks up the blue
    // image registered in the meantime.
    view.setImageNamed(QStringLiteral("Page"));
    EXPECT_EQ(rendered(view).pixelColor(5, 5), QColor(Qt::blue));
    standIn(QStringLiteral("Page"), QImage());
}

// A null centre image is enough to rule out the three-part drawing. The red left part would
// otherwise cover the probed point (2, 2), where the plain fill shows instead.
TEST_F(Backgrounds, TwoOfThreePartsDrawTheOrdinaryLayers)
{
    BGView view;
    view.resize(20, 20);
    view.setImageLeft(solidImage({8, 4}, Qt::red), QImage(), solidImage({8, 4}, Qt::blue));
    view.setFill(true);
    view.setBackgroundColor(Qt::yellow);
    EXPECT_EQ(rendered(view).pixelColor(2, 2), QColor(Qt::yellow));
}

TEST_F(Backgrounds, ThePictureAndTheRectanglesKeepUpwardGeometry)
{
    BGView view;
    view.resize(20, 20);
    view.setImage(solidImage({5, 5}, Qt::red));
    // The second rectangle has no colour of its own: it takes the first's.
    view.setFillObject(QList<FillObject> {{QColor(Qt::blue), QRectF(10, 0, 5, 5)}, {std::nullopt, QRectF(10, 15, 5, 5)}});
    // With y counted from the bottom of a view 20 high, the rectangle at y = 0 covers image rows
    // 15 to 19 and the one at y = 15 covers rows 0 to 4. The probes in rows 17 and 2 fall inside
    // them.
    const QImage canvas = rendered(view);
    EXPECT_EQ(canvas.pixelColor(2, 17), QColor(Qt::red)) << "the picture sits in the bottom-left corner";
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(12, 17), QColor(Qt::blue)) << "y = 0 is the bottom edge";
    EXPECT_EQ(canvas.pixelColor(12, 2), QColor(Qt::blue));
}

TEST_F(Backgrounds, RectanglesBeforeAnyColourTakeTheColourOfTheFill)
{
    BGView view;
    view.resize(20, 20);
    view.setFill(true);
    view.setBackgroundColor(Qt::yellow);
    // The white picture hides the yellow fill completely, so yellow at the probed point can only
    // come from the rectangle.
    view.setImage(solidImage({20, 20}, Qt::white));
    view.setFillObject(QList<FillObject> {{std::nullopt, QRectF(0, 0, 5, 5)}});
    EXPECT_EQ(rendered(view).pixelColor(2, 17), QColor(Qt::yellow));
}

TEST_F(Backgrounds, TilesClimbFromTheBottomAndAMissingTileKeepsTheLastOne)
{
    BGView view;
    view.resize(10, 25);
    QImage tile = solidImage({10, 10}, Qt::green);
    // The red pixel marks the bottom row of the tile. In a view 25 high the tiles cover rows 15 to
    // 24 and 5 to 14, which puts the mark in rows 24 and 14; the topmost tile has only rows 0 to 4
    // left, and (5, 2) lies in it.
    tile.setPixelColor(0, 9, Qt::red);
    view.setTileImage(tile);
    view.setTileImage(QImage());
    view.setFillObject(std::nullopt);
    const QImage canvas = rendered(view);
    EXPECT_EQ(canvas.pixelColor(0, 24), QColor(Qt::red)) << "the first tile stands on the bottom edge";
    EXPECT_EQ(canvas.pixelColor(0, 14), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(5, 2), QColor(Qt::green));
}

// `atTheCorner` is the colour expected at pixel (0, 0): the box's own blue when its corners are
// square, the white canvas when rounding leaves that pixel unpainted.
struct CornerCase {
    const char* name;
    float corner;
    QColor atTheCorner;
};

class ColorBoxCorners : public Backgrounds, public ::testing::WithParamInterface<CornerCase> { };

TEST_P(ColorBoxCorners, FillsSquareOrRounded)
{
    ColorBox box;
    box.resize(30, 30);
    box.setFillColor(Qt::blue);
    box.setCorner(GetParam().corner);
    const QImage canvas = rendered(box);
    EXPECT_EQ(canvas.pixelColor(0, 0), GetParam().atTheCorner);
    EXPECT_EQ(canvas.pixelColor(15, 15), QColor(Qt::blue));
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, ColorBoxCorners,
    ::testing::Values(CornerCase {"squareCorners", 0, Qt::blue}, CornerCase {"roundedCorners", 5, Qt::white}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Backgrounds, ASeparatorIsOneBarAndASubViewFramesItselfOnlyWithABorder)
{
    SeparatorBox line;
    line.resize(20, 2);
    line.setFillColor(Qt::darkGray);
    EXPECT_EQ(rendered(line).pixelColor(10, 1), QColor(Qt::darkGray));

    MFPSubView sub;
    sub.resize(20, 20);
    sub.setBackgroundColor(Qt::yellow);
    EXPECT_EQ(rendered(sub).pixelColor(0, 0), QColor(Qt::yellow));
    // The same view is drawn before and after, so the black corner comes from the border alone,
    // and the yellow centre shows that the border is a frame and not a fill.
    sub.setHasBorder(true);
    EXPECT_EQ(rendered(sub).pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(rendered(sub).pixelColor(10, 10), QColor(Qt::yellow));
}

} // namespace
