// The widget kit's drawing extensions: colours from texts, rectangle
// arithmetic, fitting text, tiles, three-part stretch and packed rows.

#include "BezierPathExt.h"
#include "ColorExt.h"
#include "ImageDrawExt.h"
#include "PackedImage.h"
#include "RectFunctions.h"
#include "StringExt.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

// The name becomes the suffix of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct ColorCase {
    const char* name;
    const char* text;
    int red, green, blue;
};

class DrawingColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(DrawingColors, SixHexDigitsAfterAnOptionalHash)
{
    const QColor color = ColorExt::colorWithHtml(QString::fromLatin1(GetParam().text));
    // The expected 0 to 255 values are scaled to QColor's 0 to 1 range, so 64 is compared as 64 /
    // 255, about 0.251.
    EXPECT_FLOAT_EQ(color.redF(), GetParam().red / 255.0f);
    EXPECT_FLOAT_EQ(color.greenF(), GetParam().green / 255.0f);
    EXPECT_FLOAT_EQ(color.blueF(), GetParam().blue / 255.0f);
    EXPECT_FLOAT_EQ(color.alphaF(), 1.0f);
}

// Digits are read in pairs by position. In "#40B" the lone B counts as the high digit, 11 * 16 =
// 176, and the absent blue pair gives 0. Bad red digits leave green and blue intact, and an empty
// text gives opaque black.
INSTANTIATE_TEST_SUITE_P(Drawing, DrawingColors,
    ::testing::Values(ColorCase { "withoutHash", "40B7DF", 64, 183, 223 },
        ColorCase { "withHash", "#40B7DF", 64, 183, 223 }, ColorCase { "lowerCase", "#40b7df", 64, 183, 223 },
        ColorCase { "nonHexRedDigitsReadZero", "zzB7DF", 0, 183, 223 },
        ColorCase { "missingDigitsReadZero", "#40B", 64, 176, 0 }, ColorCase { "empty", "", 0, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawingColors, PdfInsertionMark)
{
    // QColor's comparison includes the colour model, so the value is brought to RGB first.
    EXPECT_EQ(ColorExt::pdfInsertColor().toRgb(), QColor(125, 90, 255));
}

// Holds a result already computed in the table, which lets functions with different parameters
// share one test.
struct RectCase {
    const char* name;
    QRectF result;
    QRectF expected;
};

class DrawingRects : public ::testing::TestWithParam<RectCase> {};

TEST_P(DrawingRects, Arithmetic)
{
    EXPECT_EQ(GetParam().result, GetParam().expected);
}

// Fitting uses the smaller scale and centres the result: 20 by 20 in 100 by 50 grows by 2.5 to 50
// by 50, at x = (100 - 50) / 2 = 25. Setting a width from the left keeps the right edge, 110 - 30
// = 80; setting a height from the top keeps the bottom edge, 20 - 5 = 15.
INSTANTIATE_TEST_SUITE_P(Drawing, DrawingRects,
    ::testing::Values(RectCase { "fitSmallSquareIsEnlarged", fitRect(100, 50, 20, 20), { 25, 0, 50, 50 } },
        RectCase { "fitWideIsReduced", fitRect(100, 50, 400, 100), { 0, 12.5, 100, 25 } },
        RectCase { "leftEdgeToWidth", moveRectLeftToWidth({ 10, 0, 100, 20 }, 30), { 80, 0, 30, 20 } },
        RectCase { "truncatedTowardZero", intRect({ -1.7, 2.9, 10.5, 0.2 }), { -1, 2, 10, 0 } },
        RectCase { "moveLeftEdge", moveRectLeft({ 10, 0, 100, 20 }, 5), { 15, 0, 95, 20 } },
        RectCase { "moveBottomEdge", moveRectTop({ 10, 0, 100, 20 }, 5), { 10, 5, 100, 15 } },
        RectCase { "growUp", moveRectBottom({ 10, 0, 100, 20 }, 5), { 10, 0, 100, 25 } },
        RectCase { "growRight", moveRectRight({ 10, 0, 100, 20 }, 5), { 10, 0, 105, 20 } },
        RectCase { "topEdgeToHeight", moveRectTopToHeight({ 10, 0, 100, 20 }, 5), { 10, 15, 100, 5 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawingRects, LeftBottomCorner)
{
    // y grows downwards, so the bottom is 5 + 20 = 25.
    EXPECT_EQ(leftBottomOfRect({ 10, 5, 100, 20 }), QPointF(10, 25));
}

TEST(DrawingText, FittingKeepsAFittingTextAndCutsTheRest)
{
    AttributedString name { QStringLiteral("IMG_0001.jpg"), QApplication::font() };
    const QFontMetricsF metrics(name.font);
    // Rounded up because the limit is a whole number; rounding down could make it narrower than
    // the text itself.
    const int whole = int(std::ceil(metrics.horizontalAdvance(name.text)));
    EXPECT_EQ(StringExt::stringWithinWidth(name, whole).text, name.text);
    // Given just the room for "IMG_0001.j...", the function must drop two characters and no more.
    // With a width of 1 nothing fits, yet the dots are still returned.
    const QString dropTwo = name.text.left(name.text.size() - 2) + QStringLiteral("...");
    EXPECT_EQ(StringExt::stringWithinWidth(name, int(std::ceil(metrics.horizontalAdvance(dropTwo)))).text, dropTwo);
    EXPECT_EQ(StringExt::stringWithinWidth(name, 1).text, QStringLiteral("..."));
}

TEST(DrawingText, FontSizeUnchangedWhenTheTextFitsAtOnce)
{
    EXPECT_FLOAT_EQ(StringExt::appropriateFontSize(QStringLiteral("Scan"), 500, 13, false), 13);
    const float smaller = StringExt::appropriateFontSize(QStringLiteral("A rather long button title"), 60, 13, true);
    EXPECT_LT(smaller, 13);
    // Measured with the application font in bold, matching the bold flag passed above; the text
    // must come out strictly narrower than 60.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(smaller);
    EXPECT_LT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("A rather long button title")), 60);
}

namespace {

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill is needed before anything is read or drawn
    // over it.
    image.fill(color);
    return image;
}

} // namespace

TEST(DrawingImages, ALowRectangleStillGetsOneTile)
{
    QImage target = solid(QSize(10, 40), Qt::white);
    QPainter painter(&target);
    ImageExt::drawTileInRect(painter, solid(QSize(10, 8), Qt::red), QRectF(0, 0, 10, 3));
    painter.end();
    // The tile is 8 high and the rectangle only 3, yet row 7 is red: the tile is drawn whole, past
    // the rectangle. Row 9 is still white, so no second tile follows.
    EXPECT_EQ(target.pixelColor(5, 7), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(5, 9), QColor(Qt::white));
}

TEST(DrawingImages, ThreePartStretchWithoutRoomLeavesNoMiddle)
{
    QImage source = solid(QSize(30, 4), Qt::blue);
    for (int y = 0; y < 4; ++y) {
        for (int x = 10; x < 20; ++x)
            source.setPixelColor(x, y, Qt::green);
    }
    QImage target = solid(QSize(40, 4), Qt::white);
    QPainter painter(&target);
    // The source is blue, green, blue in thirds of 10. Two ends of 10 fill a width of 20
    // completely, so no green may appear; x = 25 checks the second call, which starts at 20.
    ImageExt::drawWithTripartionInRect(painter, source, QRectF(0, 0, 20, 4), 10, QPainter::CompositionMode_Source);
    ImageExt::drawWithTripartionInRect(painter, source, QRectF(20, 0, 20, 4), 10, QPainter::CompositionMode_Source);
    painter.end();
    for (int x : { 0, 9, 10, 19, 25 })
        EXPECT_EQ(target.pixelColor(x, 2), QColor(Qt::blue)) << x;
}

TEST(DrawingImages, GreyCopyKeepsTheSize)
{
    const QImage grey = ImageExt::grayscale(solid(QSize(7, 5), Qt::red), 16);
    EXPECT_EQ(grey.size(), QSize(7, 5));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale16);
}

TEST(DrawingPackedImage, RowOneIsTheTopBand)
{
    PackedImage packed;
    packed.setNumOfRow(4);
    // Rows count from 1 and share the height equally: 80 / 4 = 20, so row 4 starts at 3 * 20 = 60.
    EXPECT_EQ(packed.rowRect(1, QRectF(0, 0, 20, 80)), QRectF(0, 0, 20, 20));
    EXPECT_EQ(packed.rowRect(4, QRectF(0, 0, 20, 80)), QRectF(0, 60, 20, 20));
}

TEST(DrawingPaths, RoundedRectangleCornersSpanTwiceTheCornerValue)
{
    const QPainterPath path = BezierPathExt::roundRect(QRectF(0, 0, 100, 50), 5);
    // A corner value of 5 takes up 10 along the edge, so the path starts at y = 10 on the left
    // side.
    EXPECT_EQ(path.elementAt(0), QPointF(0, 10));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 50));
    const QPainterPath tab = BezierPathExt::topTabFramePath(QRectF(0, 0, 100, 50), 5);
    // The tab outline begins at the top left and ends at the top right, so its top edge is not
    // closed by a line.
    EXPECT_EQ(tab.elementAt(0), QPointF(0, 0));
    EXPECT_EQ(tab.currentPosition(), QPointF(100, 0));
}
