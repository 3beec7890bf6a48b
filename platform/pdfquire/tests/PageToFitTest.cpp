// Pages fitted to a size: a page that is one JPEG picture comes straight
// from its JPEG data, any other page from the renderer, and both look the
// same as the page shown.

#include "PDFSheafUtility.h"
#include "PdfTestFiles.h"
#include "TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
