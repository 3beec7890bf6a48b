/*
 * Saves small PDFs from pictures drawn on the spot and reads them back to check page counts, page
 * pictures, the order and turns of saved pages, the creator mark and the error codes. The tests
 * share a fixture that keeps their files in one sheaf folder and can write a three-page PDF, whose
 * differing widths tell the pages apart after copying. A page to save is a path, a page number or
 * -1 for a picture, and an angle.
 */
#include "PDFSheafUtility.h"
#include "PdfCreatorMarker.h"
#include "PdfTestFiles.h"
#include "TempHome.h"

#include <QFile>

namespace {

class PDFSheafUtilityTest : public TempHome {
protected:
    QString file(const QString& name) const { return path(QStringLiteral("sheaf/") + name); }

    // Three pages of widths 100, 200 and 300 points.
    QString threePagePdf()
    {
        QList<PDFSheafPage> pages;
        // At 72 dpi one pixel is one point, so the second page is 200 x 150 points. The pictures
        // p1.png to p3.png stay in the folder beside the PDF.
        for (int index = 1; index <= 3; ++index)
            pages.append({writeQtPng(file(QStringLiteral("p%1.png").arg(index)), markedPicture(100 * index, 150, Qt::white, 72)), -1, 0});
        const QString pdf = file(QStringLiteral("three.pdf"));
        // ASSERT_EQ returns without a value and so cannot be used in a function with a result: a
        // failed save is recorded here and the caller still gets the path.
        EXPECT_EQ(PDFSheafUtility::SavePDF(pdf, pages, 0, 0, false, 0), 0);
        return pdf;
    }
};

TEST_F(PDFSheafUtilityTest, PageCountIsMinusOneForAnythingButAPdf)
{
    const QString pdf = threePagePdf();
    writeTestFile(file(QStringLiteral("fake.pdf")), "%PDF-1.4 not really");
    EXPECT_EQ(PDFSheafUtility::numOfPagesFromPDFFile(pdf), 3);
    EXPECT_EQ(PDFSheafUtility::numOfPagesFromPDFFile(file(QStringLiteral("fake.pdf"))), -1);
    EXPECT_EQ(PDFSheafUtility::numOfPagesFromPDFFile(file(QStringLiteral("missing.pdf"))), -1);
    // threePagePdf has left p1.png behind, so this is an existing picture and not one more missing
    // file.
    EXPECT_EQ(PDFSheafUtility::numOfPagesFromPDFFile(file(QStringLiteral("p1.png"))), -1);
}

TEST_F(PDFSheafUtilityTest, PagePicturesAreNumberedFromOneAndThumbnailsStaySmall)
{
    const QString pdf = threePagePdf();
    const QImage thumbnail = PDFSheafUtility::loadImage(pdf, 3, true);
    // Page 3 is 300 x 150 points; the thumbnail keeps its 2:1 shape.
    EXPECT_EQ(thumbnail.size(), QSize(240, 120));
    const QImage full = PDFSheafUtility::loadImage(pdf, 1, false);
    // Page 1 is 100 x 150 points: 100 * 150 / 72 = 208.3 and 150 * 150 / 72 = 312.5 pixels, the
    // latter rounded up.
    EXPECT_EQ(full.size(), QSize(208, 313)) << "150 dpi";
    EXPECT_TRUE(PDFSheafUtility::loadImage(pdf, 0, true).isNull());
    EXPECT_TRUE(PDFSheafUtility::loadImage(pdf, 4, false).isNull());
    EXPECT_TRUE(PDFSheafUtility::loadImage(file(QStringLiteral("missing.pdf")), 1, true).isNull());
}

TEST_F(PDFSheafUtilityTest, EditorPagesKeepOrderAndTurnCounterClockwiseForPositiveAngles)
{
    const QString pdf = threePagePdf();
    const QString photo = writeQtJpeg(file(QStringLiteral("photo.jpg")), markedPicture(300, 200, Qt::red, 100));
    // The angles count counterclockwise but a PDF's /Rotate counts clockwise, so 90 is stored as
    // 270 and -90 as 90.
    const QList<PDFSheafPage> pages = {{pdf, 3, 0}, {photo, -1, 90}, {pdf, 1, -90}, {photo, -1, 180}};
    const QString out = file(QStringLiteral("edited.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(out, pages, 0, 0, false, 0), 0);
    const std::vector<ShownPage> shown = shownPages(out);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NEAR(shown[0].points.width(), 300, 0.1);
    EXPECT_EQ(shown[1].rotation, 270) << "+90 is a quarter turn to the left";
    EXPECT_EQ(shown[2].rotation, 90);
    EXPECT_NEAR(shown[2].points.width(), 150, 0.1);
    EXPECT_EQ(shown[3].rotation, 180);
    EXPECT_FALSE(firstContentStream(out).startsWith(kMORIX_PFINF_TYPE)) << "pages of other PDFs: not marked";
    EXPECT_TRUE(qpdfCheckPasses(out));
}

TEST_F(PDFSheafUtilityTest, PagesOfOnePdfAddedOneByOneKeepTheirOwnOrderAndTurns)
{
    // The editor's list: every page its own entry, one of them twice with
    // two different turns.
    const QString pdf = threePagePdf();
    const QList<PDFSheafPage> pages = {{pdf, 3, 0}, {pdf, 2, -90}, {pdf, 1, 0}, {pdf, 2, 180}, {pdf, 3, 90}};
    const QString out = file(QStringLiteral("reversed.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(out, pages, 0, 0, false, 0), 0);
    const std::vector<ShownPage> shown = shownPages(out);
    ASSERT_EQ(shown.size(), 5u);
    const double unturnedWidths[] = {300, 200, 100, 200, 300};
    const int rotations[] = {0, 90, 0, 180, 270};
    for (size_t index = 0; index < shown.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(shown[index].rotation, rotations[index]);
        // The shown size has the turn applied: page 2 turned by 90 shows as 150 x 200 points, so
        // its own width of 200 is found in the height.
        const bool sideways = rotations[index] % 180 != 0;
        EXPECT_NEAR(sideways ? shown[index].points.height() : shown[index].points.width(), unturnedWidths[index], 0.1);
    }
    EXPECT_TRUE(qpdfCheckPasses(out));
}

TEST_F(PDFSheafUtilityTest, PicturesOnlyDocumentsAreMarkedAsOurs)
{
    const QString photo = writeQtJpeg(file(QStringLiteral("photo.jpg")), markedPicture(300, 200, Qt::red, 100));
    const QString out = file(QStringLiteral("ours.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(out, {{photo, -1, 0}}, 0, 0, false, 0), 0);
    EXPECT_TRUE(firstContentStream(out).startsWith(kMORIX_PFINF_TYPE));
}

TEST_F(PDFSheafUtilityTest, AnExistingFileIsNeverReplaced)
{
    const QString photo = writeQtJpeg(file(QStringLiteral("photo.jpg")), markedPicture(30, 20, Qt::red, 100));
    const QString out = file(QStringLiteral("taken.pdf"));
    writeTestFile(out, "a file the user has");
    EXPECT_EQ(PDFSheafUtility::SavePDF(out, {{photo, -1, 0}}, 0, 0, false, 0), kDupFNErr);
    // The error code alone would not prove that the old bytes were left alone.
    EXPECT_EQ(fileBytes(out), QByteArray("a file the user has"));
    EXPECT_EQ(PDFSheafUtility::SavePDF(file(QStringLiteral("new.pdf")), {{file(QStringLiteral("gone.jpg")), -1, 0}}, 0, 0,
                                       false, 0),
              kFnfErr);
    // A missing source must not leave an unfinished document under the new name.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("new.pdf"))));
}

TEST_F(PDFSheafUtilityTest, ConversionWithoutTextCopiesEveryPage)
{
    const QString pdf = threePagePdf();
    const QString out = file(QStringLiteral("copy.pdf"));
    // The output path comes first and the source second.
    ASSERT_EQ(PDFSheafUtility::SavePDFtoSearchablePDF(out, pdf, 0, 0, false, 0), 0);
    EXPECT_EQ(PDFSheafUtility::numOfPagesFromPDFFile(out), 3);
    EXPECT_EQ(PDFSheafUtility::SavePDFtoSearchablePDF(file(QStringLiteral("x.pdf")), file(QStringLiteral("none.pdf")), 0,
                                                      0, false, 0),
              kFnfErr);
}

} // namespace
