// Tab labels that carry a picture before their text: the label's size, and
// where the picture and the text are drawn.

#include "MFPCustomTabViewItem.h"

#include "TempHome.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class CustomTabLabel : public TempHome { };

// The gap is 3 pixels, so a 16-pixel picture adds 19: a text 60 wide gives a label 79 wide. The
// height is at least that of the picture, even if the font is lower.
TEST_F(CustomTabLabel, APictureWidensTheLabelByItsWidthAndTheGap)
{
    QFont font;
    font.setPointSize(12);
    MFPCustomTabViewItem plain(QStringLiteral("Mono PDF"));
    MFPCustomTabViewItem withIcon(QStringLiteral("Mono PDF"));
    withIcon.setIconName(QStringLiteral("pdf_mono_16"));
    // Stops here if the picture did not load, because the sums below count on a width of 16.
    ASSERT_EQ(withIcon.iconSize(), QSize(16, 16));
    const QSizeF text = plain.sizeOfLabel(font);
    EXPECT_DOUBLE_EQ(text.width(), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Mono PDF")));
    EXPECT_DOUBLE_EQ(withIcon.sizeOfLabel(font).width(), text.width() + 16 + 3);
    EXPECT_GE(withIcon.sizeOfLabel(font).height(), 16.0);
    // An unknown picture shows none and takes no room.
    MFPCustomTabViewItem unknown(QStringLiteral("Mono PDF"));
    unknown.setIconName(QStringLiteral("no_such_picture"));
    EXPECT_DOUBLE_EQ(unknown.sizeOfLabel(font).width(), text.width());
}

// Draws the label on a white canvas and compares the picture's pixels one by one, then looks for
// text ink outside the picture.
TEST_F(CustomTabLabel, ThePictureSitsAtTheOriginAndTheTextAfterTheGap)
{
    QFont font;
    font.setPointSize(12);
    MFPCustomTabViewItem item(QStringLiteral("WWW"));
    item.setIconName(QStringLiteral("pdf_color_16"));
    const QSizeF size = item.sizeOfLabel(font);
    // The label is drawn at (10, 10), and the 20 extra pixels leave a margin on both sides, where
    // stray ink would be found.
    QImage canvas(int(size.width()) + 20, int(size.height()) + 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    const QPointF origin(10, 10);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&canvas);
        item.drawLabel(painter, QRectF(origin, size), font, Qt::black);
    }
    QImage expectedIcon(16, 16, QImage::Format_ARGB32);
    // The expected picture gets the same white ground, so that half-transparent edge pixels blend
    // to the same colours.
    expectedIcon.fill(Qt::white);
    {
        QPainter painter(&expectedIcon);
        painter.drawImage(0, 0, item.icon());
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(canvas.pixel(10 + x, 10 + y), expectedIcon.pixel(x, y)) << x << "," << y;
    }
    // Nothing between the picture and the text; the text is drawn after.
    int textPixels = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The picture covers 10 to 25 in both directions. Elsewhere a grey value up to 128
            // counts as ink, and the first column allowed for it is 10 + 16 + 3 = 29.
            const bool inIcon = x >= 10 && x < 26 && y >= 10 && y < 26;
            if (inIcon || qGray(canvas.pixel(x, y)) > 128)
                continue;
            EXPECT_GE(x, 10 + 16 + 3) << "ink at " << x << "," << y;
            ++textPixels;
        }
    }
    // Without this check a label that drew no text at all would pass the loop above.
    EXPECT_GT(textPixels, 0);
}

} // namespace
