// Pages fitted to a size: a page that is one JPEG picture comes straight
// from its JPEG data, any other page from the renderer, and both look the
// same as the page shown.

#include "JpegCodec.h"
#include "PDFSheafUtility.h"
#include "PdfTestFiles.h"
#include "TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTransform>

#include <algorithm>

namespace {

struct FitCase {
    const char* name;
    bool jpeg;        // pages from JPEG pictures (else PNG, drawn by the renderer)
    bool turned;      // the page turned a quarter right by its /Rotate
};

class PageToFit : public TempHome, public ::testing::WithParamInterface<FitCase> {};

TEST_P(PageToFit, ThePictureIsFittedTurnedAndMarkedAsThePageIsShown)
{
    // 600 x 800 pixels at 300 dpi, orange with the black mark top-left.
    const QImage page = markedPicture(600, 800, QColor(230, 120, 40), 300);
    const QString picture = GetParam().jpeg ? writeQtJpeg(path(QStringLiteral("p.jpg")), page, 95)
                                            : writeQtPng(path(QStringLiteral("p.png")), page);
    QString pdf = path(QStringLiteral("page.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(pdf, { { picture, -1, 0 } }, 0, 0, false, 0), 0);
    if (GetParam().turned) {
        const QString turned = path(QStringLiteral("turned.pdf"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"), { QStringLiteral("--rotate=+90"), pdf, turned }), 0);
        pdf = turned;
    }
    const QImage fitted = PDFSheafUtility::loadImageToFit(pdf, 1, 120);
    ASSERT_FALSE(fitted.isNull());
    EXPECT_EQ(fitted.size(), GetParam().turned ? QSize(120, 90) : QSize(90, 120));
    const QColor centre = fitted.pixelColor(fitted.width() / 2, fitted.height() / 2);
    EXPECT_NEAR(centre.red(), 230, 12);
    EXPECT_NEAR(centre.green(), 120, 12);
    // Turned right, the mark is in the top-right quarter.
    const QPoint mark = GetParam().turned ? QPoint(fitted.width() * 7 / 8, fitted.height() / 8)
                                          : QPoint(fitted.width() / 8, fitted.height() / 8);
    EXPECT_LT(fitted.pixelColor(mark).lightness(), 40);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageToFit,
    ::testing::Values(FitCase { "JpegUpright", true, false }, FitCase { "JpegTurned", true, true },
        FitCase { "PngUpright", false, false }, FitCase { "PngTurned", false, true }),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
    const char* name;
    bool jpeg;       // pages from JPEG pictures (else PNG, left to the renderer)
    bool turned;     // the page turned a quarter right by its /Rotate
    QSize box;
    QSize expected;  // invalid: no picture
};

class PictureOnlyPageInBox : public TempHome, public ::testing::WithParamInterface<BoxCase> {};

// A page that is one JPEG picture comes at the largest size that fits the
// box, turned and marked as the page is shown; any other page is refused,
// for the renderer to draw.
TEST_P(PictureOnlyPageInBox, FitsTheBoxAsThePageIsShown)
{
    const BoxCase& c = GetParam();
    // 600 x 800 pixels at 300 dpi (144 x 192 points), orange with the black
    // mark top-left.
    const QImage page = markedPicture(600, 800, QColor(230, 120, 40), 300);
    const QString picture = c.jpeg ? writeQtJpeg(path(QStringLiteral("p.jpg")), page, 95)
                                   : writeQtPng(path(QStringLiteral("p.png")), page);
    QString pdf = path(QStringLiteral("page.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(pdf, { { picture, -1, 0 } }, 0, 0, false, 0), 0);
    if (c.turned) {
        const QString turned = path(QStringLiteral("turned.pdf"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"), { QStringLiteral("--rotate=+90"), pdf, turned }), 0);
        pdf = turned;
    }
    const QImage fitted = PDFSheafUtility::loadPictureOnlyPageInBox(pdf, 1, c.box);
    if (!c.expected.isValid()) {
        EXPECT_TRUE(fitted.isNull());
        return;
    }
    ASSERT_FALSE(fitted.isNull());
    EXPECT_EQ(fitted.size(), c.expected);
    const QColor centre = fitted.pixelColor(fitted.width() / 2, fitted.height() / 2);
    EXPECT_NEAR(centre.red(), 230, 12);
    EXPECT_NEAR(centre.green(), 120, 12);
    const QPoint mark = c.turned ? QPoint(fitted.width() * 7 / 8, fitted.height() / 8)
                                 : QPoint(fitted.width() / 8, fitted.height() / 8);
    EXPECT_LT(fitted.pixelColor(mark).lightness(), 40);
}

INSTANTIATE_TEST_SUITE_P(Pages, PictureOnlyPageInBox,
    ::testing::Values(BoxCase { "TallCardBox", true, false, QSize(72, 88), QSize(66, 88) },
        BoxCase { "WideBox", true, false, QSize(200, 100), QSize(75, 100) },
        BoxCase { "TurnedInTallBox", true, true, QSize(72, 88), QSize(72, 54) },
        BoxCase { "LargerThanTheDecodedScale", true, false, QSize(500, 500), QSize(375, 500) },
        BoxCase { "PngPageIsLeftToTheRenderer", false, false, QSize(72, 88), QSize() },
        BoxCase { "EmptyBox", true, false, QSize(0, 88), QSize() }),
    [](const auto& info) { return std::string(info.param.name); });

struct SamePixelsCase {
    const char* name;
    QSize pixels;         // the JPEG picture, at 300 dpi
    bool grey;
    int rotate;           // the page's /Rotate, clockwise
    QSize box;            // empty: fitted to 120 on the longer side
    int scale;            // the DCT scale the picture is decoded at
};

class PageToFitSamePixels : public TempHome, public ::testing::WithParamInterface<SamePixelsCase> {};

// A page written by our own PDF writer from a JPEG: its thumbnail has
// exactly the pixels of the picture decoded as RGB888 (or grey), turned as
// the page is shown and smoothly scaled to the thumbnail's size, however
// Qt's scaling goes about it (averaging or filtered drawing), so decoding
// in another layout changes no thumbnail.
TEST_P(PageToFitSamePixels, AsDecodedInThePicturesOwnLayoutTurnedAndScaled)
{
    const SamePixelsCase& c = GetParam();
    QImage page(c.pixels, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (y * 3 - x) & 0xff));
    {
        QPainter painter(&page);
        painter.fillRect(QRect(0, 0, page.width() / 4, page.height() / 4), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(page.rect(), Qt::AlignCenter, QStringLiteral("the quick brown fox"));
    }
    page = page.convertToFormat(c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    const QString picture = writeQtJpeg(path(QStringLiteral("p.jpg")), page, 85);
    QString pdf = path(QStringLiteral("page.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(pdf, { { picture, -1, 0 } }, 0, 0, false, 0), 0);
    if (c.rotate != 0) {
        const QString turned = path(QStringLiteral("turned.pdf"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"),
                      { QStringLiteral("--rotate=+%1").arg(c.rotate), pdf, turned }), 0);
        pdf = turned;
    }
    const QImage fitted = c.box.isEmpty() ? PDFSheafUtility::loadImageToFit(pdf, 1, 120)
                                          : PDFSheafUtility::loadPictureOnlyPageInBox(pdf, 1, c.box);
    ASSERT_FALSE(fitted.isNull());
    const std::vector<PageImage> images = pageImages(pdf, 0);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].filter, QByteArray("/DCTDecode"));
    QImage expected = JpegCodec::decode(images[0].rawStream, c.scale);
    ASSERT_FALSE(expected.isNull());
    if (c.rotate != 0)
        expected = expected.transformed(QTransform().rotate(c.rotate));
    expected = expected.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage ours = fitted.convertToFormat(QImage::Format_RGB32);
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            differing += ours.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "of " << ours.width() * ours.height() << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Pages, PageToFitSamePixels,
    ::testing::Values(SamePixelsCase { "ColourA4", QSize(1240, 1754), false, 0, QSize(), 8 },
        SamePixelsCase { "GreyA4", QSize(1240, 1754), true, 0, QSize(), 8 },
        SamePixelsCase { "ColourTurnedRight", QSize(1240, 1754), false, 90, QSize(), 8 },
        SamePixelsCase { "ColourUpsideDown", QSize(1240, 1754), false, 180, QSize(), 8 },
        SamePixelsCase { "GreyTurnedLeft", QSize(1240, 1754), true, 270, QSize(), 8 },
        // Reduced to exactly half, just under half, and by less than half
        // from a picture of over a megapixel.
        SamePixelsCase { "ExactlyHalf", QSize(1360, 1920), false, 0, QSize(), 8 },
        SamePixelsCase { "JustUnderHalf", QSize(1368, 1936), false, 0, QSize(), 8 },
        SamePixelsCase { "MegapixelPicture", QSize(1400, 1900), false, 0, QSize(1000, 1000), 1 },
        SamePixelsCase { "WidePageInCard", QSize(900, 500), false, 0, QSize(72, 88), 8 },
        SamePixelsCase { "QuarterScale", QSize(600, 800), false, 0, QSize(), 4 },
        SamePixelsCase { "FullScaleInLargeBox", QSize(600, 800), false, 0, QSize(500, 500), 1 },
        // A picture smaller than the box is scaled up.
        SamePixelsCase { "ScaledUp", QSize(150, 200), false, 0, QSize(400, 400), 1 },
        SamePixelsCase { "GreyScaledUpTurned", QSize(150, 200), true, 90, QSize(400, 400), 1 }),
    [](const auto& info) { return std::string(info.param.name); });

class PageToFitAgain : public TempHome {};

TEST_F(PageToFitAgain, AFileRewrittenInPlaceAtTheSameSizeAndTimeIsReadAgain)
{
    const QString orange = path(QStringLiteral("orange.pdf"));
    const QString blue = path(QStringLiteral("blue.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(orange, { { writeQtJpeg(path(QStringLiteral("o.jpg")),
        markedPicture(600, 800, QColor(230, 120, 40)), 95), -1, 0 } }, 0, 0, false, 0), 0);
    ASSERT_EQ(PDFSheafUtility::SavePDF(blue, { { writeQtJpeg(path(QStringLiteral("b.jpg")),
        markedPicture(600, 800, QColor(40, 90, 230)), 95), -1, 0 } }, 0, 0, false, 0), 0);
    QByteArray orangeBytes = fileBytes(orange);
    QByteArray blueBytes = fileBytes(blue);
    // Readers look for the trailer near the end, so line ends after it
    // make both files the same size.
    const qsizetype size = std::max(orangeBytes.size(), blueBytes.size());
    orangeBytes.append(size - orangeBytes.size(), '\n');
    blueBytes.append(size - blueBytes.size(), '\n');

    const QString shown = path(QStringLiteral("shown.pdf"));
    writeTestFile(shown, orangeBytes);
    QFileInfo before(shown);
    const QDateTime time = before.lastModified();
    EXPECT_NEAR(PDFSheafUtility::loadImageToFit(shown, 1, 120).pixelColor(45, 60).red(), 230, 12);

    // The same file, same size, same time: only its bytes changed.
    QFile file(shown);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(blueBytes), size);
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    const QImage again = PDFSheafUtility::loadImageToFit(shown, 1, 120);
    ASSERT_FALSE(again.isNull());
    EXPECT_NEAR(again.pixelColor(45, 60).blue(), 230, 12);

    // Another document in between, then the first again.
    EXPECT_NEAR(PDFSheafUtility::loadImageToFit(orange, 1, 120).pixelColor(45, 60).red(), 230, 12);
    EXPECT_NEAR(PDFSheafUtility::loadImageToFit(shown, 1, 120).pixelColor(45, 60).blue(), 230, 12);
    QFile::remove(shown);
    EXPECT_TRUE(PDFSheafUtility::loadImageToFit(shown, 1, 120).isNull());
}

TEST(PageToFitRefusals, NoPageAndNoSizeGiveNothing)
{
    EXPECT_TRUE(PDFSheafUtility::loadImageToFit(QStringLiteral("/nonexistent.pdf"), 1, 120).isNull());
    EXPECT_TRUE(PDFSheafUtility::loadImageToFit(QStringLiteral("/nonexistent.pdf"), 0, 120).isNull());
    EXPECT_TRUE(PDFSheafUtility::loadPictureOnlyPageInBox(QStringLiteral("/nonexistent.pdf"), 1, QSize(72, 88)).isNull());
}

} // namespace
