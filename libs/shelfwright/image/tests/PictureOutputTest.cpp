// A generated 4000 x 3000 picture turned by 30 degrees, box-averaged to
// 853 x 640, made grey and copied to Adobe RGB, each written as a PNG under
// build/test-output/ for a person to look at. The picture is a Qt image that
// the image classes borrow in place.

#include "CIBImageRAW8_0.h"
#include "TestPaths.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImagesRAW8_0.h"
#include "ImagePixels.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

using namespace ImagePixels;

namespace {

const QString kOutput = tessaroBinaryPath("/test-output");

// Hues from left to right, darker towards the bottom, a grid every 250
// pixels, a "TOP" label with an arrow in the top-left corner, a disc in the
// middle and pure red, green, blue, white and grey patches along the bottom.
QImage generatedPicture()
{
    QImage picture(4000, 3000, QImage::Format_RGB888);
    QPainter painter(&picture);
    QLinearGradient hues(0, 0, 4000, 0);
    for (int step = 0; step <= 6; ++step)
        hues.setColorAt(step / 6.0, QColor::fromHsv((step * 60) % 360, 160, 250));
    painter.fillRect(picture.rect(), hues);
    QLinearGradient shade(0, 0, 0, 3000);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(picture.rect(), shade);
    painter.setPen(QPen(Qt::black, 6));
    for (int x = 250; x < 4000; x += 250)
        painter.drawLine(x, 0, x, 3000);
    for (int y = 250; y < 3000; y += 250)
        painter.drawLine(0, y, 4000, y);
    painter.setBrush(QColor(30, 30, 160));
    painter.drawEllipse(QPoint(2000, 1500), 500, 500);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(300, 120), QPoint(150, 420), QPoint(450, 420)}));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(260);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(520, 100, 1200, 360), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TOP"));
    const QColor patches[] = {Qt::red, Qt::green, Qt::blue, Qt::white, QColor(128, 128, 128)};
    for (int i = 0; i < 5; ++i)
        painter.fillRect(QRect(250 + i * 750, 2400, 500, 500), patches[i]);
    return picture;
}

// A Qt image of an 8-bit RGB picture, sharing its pixels.
template <class Image>
QImage viewOf(Image& image)
{
    return QImage(static_cast<const uchar*>(image.GetImagePtr()), image.GetWidth(), image.GetHeight(),
                  image.GetStride(), QImage::Format_RGB888);
}

void save(const QImage& image, const QString& name)
{
    QDir().mkpath(kOutput);
    EXPECT_TRUE(image.save(kOutput + QLatin1Char('/') + name)) << name.toStdString();
}

struct PictureFixture : ::testing::Test {
    QImage picture = generatedPicture();
    CIBImageRAW8_0 source{CIBImageBase::kSpaceSRGB};
    PictureFixture()
    {
        source.SetBufferWithoutCopy(picture.bits(), picture.width(), picture.height(),
                                    static_cast<int>(picture.bytesPerLine()));
    }
};

TEST_F(PictureFixture, TurnedThirtyDegrees)
{
    CIBImageRAW8_0 turned(CIBImageBase::kSpaceSRGB);
    source.Rotation(&turned, 30);
    // 3000 sin 30 + 4000 cos 30 and 3000 cos 30 + 4000 sin 30, cut down.
    ASSERT_EQ(turned.GetWidth(), 4964);
    ASSERT_EQ(turned.GetHeight(), 4598);
    EXPECT_EQ(pixel(turned, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(turned, 4963, 4597), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(turned, 2482, 2299), (Rgb{30, 30, 160}));
    save(viewOf(turned), QStringLiteral("picture-turned-30.png"));
}

TEST_F(PictureFixture, BoxAveragedThenGreyAndAdobe)
{
    CIBImagesRAW8_0 sensing;
    source.CopyTo(&sensing);
    CIBImagesRAW8_0 reduced;
    sensing.ResizeAveShortFix(&reduced, 640);
    ASSERT_EQ(reduced.GetWidth(), 853);
    ASSERT_EQ(reduced.GetHeight(), 640);
    // The middle of the red patch: (250 + 250) / 4.689 and 2650 / 4.6875.
    EXPECT_EQ(pixel(reduced, 106, 565), (Rgb{255, 0, 0}));
    save(viewOf(reduced), QStringLiteral("picture-box-853x640.png"));

    CIBImageY8 grey;
    reduced.CopyTo(&grey);
    EXPECT_EQ(grey.PictureRow(565)[106], 76);
    save(QImage(static_cast<const uchar*>(grey.GetImagePtr()), 853, 640, grey.GetStride(),
                QImage::Format_Grayscale8),
         QStringLiteral("picture-grey-853x640.png"));
}

TEST_F(PictureFixture, CopiedToAdobeRgb)
{
    CIBImageRAW8_8 working(CIBImageBase::kSpaceAdobeRGB);
    source.CopyTo(&working);
    CIBImageRAW8_0 adobe(CIBImageBase::kSpaceAdobeRGB);
    working.CopyTo(&adobe);
    EXPECT_EQ(pixel(adobe, 500, 2650), (Rgb{219, 0, 0}));
    EXPECT_EQ(pixel(adobe, 2000, 2650), (Rgb{0, 0, 250}));
    save(viewOf(adobe), QStringLiteral("picture-adobe-rgb.png"));
}

} // namespace
