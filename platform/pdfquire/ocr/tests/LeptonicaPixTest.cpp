#include "LeptonicaPix_p.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QColorSpace>

namespace {

// Widths around the four pixels of a leptonica word, and a picture whose
// pixels all differ from their neighbours, so a byte in the wrong place shows.
TEST(GreyPix, EveryPixelLandsInItsPlaceAndThePaddingIsZero)
{
    for (const int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 64, 67}) {
        SCOPED_TRACE(width);
        QImage grey(width, 3, QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y) {
            for (int x = 0; x < width; ++x)
                grey.scanLine(y)[x] = uchar(1 + (x * 37 + y * 101) % 255);
        }
        const PixPtr pix = greyPix(grey, QSizeF(300, 200));
        ASSERT_TRUE(pix);
        ASSERT_EQ(pixGetWidth(pix.get()), width);
        ASSERT_EQ(pixGetHeight(pix.get()), grey.height());
        ASSERT_EQ(pixGetDepth(pix.get()), 8);
        EXPECT_EQ(pixGetXRes(pix.get()), 300);
        EXPECT_EQ(pixGetYRes(pix.get()), 200);
        const l_int32 wordsPerLine = pixGetWpl(pix.get());
        for (int y = 0; y < grey.height(); ++y) {
            const l_uint32* line = pixGetData(pix.get()) + y * wordsPerLine;
            for (int x = 0; x < width; ++x) {
                l_uint32 value = 0;
                pixGetPixel(pix.get(), x, y, &value);
                ASSERT_EQ(value, grey.constScanLine(y)[x]) << "x " << x << " y " << y;
            }
            for (int x = width; x < wordsPerLine * 4; ++x)
                ASSERT_EQ(GET_DATA_BYTE(line, x), 0) << "padding at x " << x << " y " << y;
        }
    }
}

void expectQtsGrey(const QImage& picture)
{
    const QImage expected = picture.convertToFormat(QImage::Format_Grayscale8);
    const PixPtr pix = greyPix(picture, QSizeF(72, 72));
    ASSERT_TRUE(pix);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            l_uint32 value = 0;
            pixGetPixel(pix.get(), x, y, &value);
            ASSERT_EQ(value, expected.constScanLine(y)[x]) << "x " << x << " y " << y;
        }
    }
}

// A picture in RGB is read as the grey Qt makes of it: a colour one, and an
// all-grey one (every level, which takes a shorter way), in Qt's colour
// space and in another whose greys Qt changes, in both RGB formats; and a
// grey picture whose very last pixel has colour.
TEST(GreyPix, RgbIsReadAsQtsGrey)
{
    enum class Kind { Colour, AllGrey, ColouredLastPixel };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (const QColorSpace& space : {QColorSpace(), QColorSpace(QColorSpace::ProPhotoRgb)}) {
            for (const Kind kind : {Kind::Colour, Kind::AllGrey, Kind::ColouredLastPixel}) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << " space " << space.isValid() << " kind "
                                                << int(kind));
                QImage picture(67, 4, format);
                for (int y = 0; y < picture.height(); ++y) {
                    for (int x = 0; x < picture.width(); ++x) {
                        const int grey = (y * picture.width() + x) % 256;
                        picture.setPixelColor(x, y,
                            kind == Kind::Colour ? QColor(grey, 255 - grey, (grey * 7) % 256) : QColor(grey, grey, grey));
                    }
                }
                if (kind == Kind::ColouredLastPixel)
                    picture.setPixelColor(picture.width() - 1, picture.height() - 1, QColor(10, 200, 30));
                if (space.isValid())
                    picture.setColorSpace(space);
                expectQtsGrey(picture);
            }
        }
    }
}

} // namespace
