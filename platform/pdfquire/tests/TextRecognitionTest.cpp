/*
 * Draws pages of known text, has them recognised on their way into a PDF, and reads that PDF back
 * to check its text, turn and pictures. Pages go in either as pictures through PdfBuilder or as a
 * finished PDF through SavePDFtoSearchablePDF. Orientation and tilt are also measured directly on
 * the images. The fixture skips its tests when the English data is absent, while the table of
 * region codes needs no data and runs without the fixture.
 */
#include "JpegCodec.h"
#include "OcrEngine.h"
#include "PDFSheafUtility.h"
#include "PageCorrection.h"
#include "PdfBuilder.h"
#include "PdfStatus.h"
#include "PdfTestFiles.h"
#include "TempHome.h"

#include <QDir>
#include <QFont>
#include <QPainter>

// Text recognition runs with OMP_THREAD_LIMIT=1 (set by the test main) on
// small pages: a page of a few lines takes well under a second.

namespace {

// A small page of printed text at 200 dpi.
QImage textPage(int lines)
{
    // Six lines give 1400 by 660 pixels, still wider than tall, which the test of the turned page
    // relies on.
    QImage page(1400, 120 + 90 * lines, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the letters equally large whatever resolution the image or screen
    // reports.
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < lines; ++line)
        painter.drawText(60, 100 + 90 * line, QStringLiteral("Quarterly Invoice 4711 for paper goods"));
    // Painting has to end before the image is changed and returned.
    painter.end();
    JpegCodec::setImageDpi(page, QSizeF(200, 200));
    return page;
}

class TextRecognitionTest : public TempHome {
protected:
    // A skip here keeps the test body from running at all. The base SetUp must be called by hand,
    // since this one overrides it.
    void SetUp() override
    {
        TempHome::SetUp();
        if (!OcrEngine::hasLanguage(QStringLiteral("eng")))
            GTEST_SKIP() << "tesseract's English data (tesseract-ocr-eng) is not installed in "
                         << OcrEngine::dataDirectory().toStdString();
    }
    QString file(const QString& name) const { return path(QStringLiteral("ocr/") + name); }
};

TEST_F(TextRecognitionTest, SearchablePageCarriesItsTextUnderThePicture)
{
    const QString source = writeQtPng(file(QStringLiteral("page.png")), textPage(2));
    PdfBuilder builder({.searchable = true, .ocrRegionCode = 0});
    ASSERT_EQ(builder.addFile(source), kNoErr);
    const QString out = file(QStringLiteral("page.pdf"));
    ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
    const std::vector<ShownPage> pages = shownPages(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("Invoice 4711"))) << pages[0].text.toStdString();
    EXPECT_TRUE(qpdfCheckPasses(out));
    EXPECT_EQ(pageImages(out, 0).size(), 1u) << "the text layer adds no picture";
}

TEST_F(TextRecognitionTest, TurnedPageIsShownUprightAndItsTextStillReads)
{
    if (!OcrEngine::hasLanguage(QStringLiteral("osd")))
        GTEST_SKIP() << "tesseract's orientation data (tesseract-ocr-osd) is not installed";
    // One quarter turn makes the page 660 by 1400; three more complete the circle, hence 3 here
    // and a rotation of 3 * 90 = 270 below.
    const QImage sideways = PageCorrection::turned(textPage(6), 1);
    EXPECT_EQ(OcrEngine::uprightTurns(sideways), 3);
    const QString source = writeQtPng(file(QStringLiteral("sideways.png")), sideways);
    PdfBuilder builder({.correction = PageCorrection::kCorrectOrientation, .searchable = true});
    ASSERT_EQ(builder.addFile(source), kNoErr);
    const QString out = file(QStringLiteral("upright.pdf"));
    ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
    const std::vector<ShownPage> pages = shownPages(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rotation, 270);
    EXPECT_GT(pages[0].points.width(), pages[0].points.height()) << "shown as the text runs";
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("Invoice 4711"))) << pages[0].text.toStdString();
}

TEST_F(TextRecognitionTest, ConvertedPdfBecomesSearchableAndKeepsItsPages)
{
    PdfBuilder plain({});
    // Stored sideways and shown upright through the page's /Rotate.
    const QImage stored = PageCorrection::turned(textPage(2), 3);
    // The image is stored three quarter turns round and added with one more, which brings it
    // upright and gives the page a rotation of 90.
    ASSERT_EQ(plain.addFile(writeQtPng(file(QStringLiteral("page.png")), stored), 1), kNoErr);
    const QString card = file(QStringLiteral("card.pdf"));
    ASSERT_EQ(plain.write(card, OutputFile::Commit::Replace), kNoErr);
    // The page must start without text, so that text found later can only come from the
    // conversion.
    ASSERT_TRUE(shownPages(card).at(0).text.isEmpty());

    const QString out = file(QStringLiteral("searchable.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDFtoSearchablePDF(out, card, 0, 0, true, 0), 0);
    const std::vector<ShownPage> pages = shownPages(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rotation, 90) << "the page keeps its turn";
    EXPECT_TRUE(pages[0].text.contains(QStringLiteral("Invoice 4711"))) << pages[0].text.toStdString();
    // Equal raw streams show that the picture was carried over byte for byte, not encoded again.
    EXPECT_EQ(pageImages(out, 0).at(0).rawStream, pageImages(card, 0).at(0).rawStream);
}

TEST_F(TextRecognitionTest, MissingLanguageFailsWithoutWritingAnything)
{
    const QString empty = path(QStringLiteral("no-tessdata"));
    QDir().mkpath(empty);
    // Set only now, after SetUp has found the real data; set earlier, the test would be skipped.
    setEnv("TESSDATA_PREFIX", empty);
    const QString source = writeQtPng(file(QStringLiteral("page.png")), textPage(1));
    PdfBuilder builder({.searchable = true});
    // Recognition runs while the file is added, so a missing language shows here and not at write,
    // and the page is not kept.
    EXPECT_EQ(builder.addFile(source), kPdfOcrErr);
    EXPECT_EQ(builder.pageCount(), 0);
    EXPECT_EQ(OcrEngine::uprightTurns(PageCorrection::turned(textPage(6), 1)), 0)
        << "without orientation data pages stay as they are";
}

TEST_F(TextRecognitionTest, TiltIsMeasuredAndStraightened)
{
    const QImage straight = textPage(8);
    // deskewed turns a page back by the skew it is given, so 2.0 on a straight page leaves a tilt
    // of -2.0. Passing the measured value in again must bring it back to about 0.
    const QImage tilted = PageCorrection::deskewed(straight, 2.0);
    const double measured = PageCorrection::skewDegrees(tilted);
    EXPECT_NEAR(measured, -2.0, 0.3);
    EXPECT_NEAR(PageCorrection::skewDegrees(PageCorrection::deskewed(tilted, measured)), 0.0, 0.3);
    // Compared exactly: a straight page must measure 0, not merely close to it.
    EXPECT_EQ(PageCorrection::skewDegrees(straight), 0.0);
}

struct RegionCase {
    int regionCode;
    const char* language;
};

TEST(OcrLanguage, RegionCodesAndTheirAliasesChooseTheLanguage)
{
    // Several codes may share a language, such as 3 and 19 for German. A negative code gives
    // English instead of failing.
    const RegionCase rows[] = {{0, "eng"},  {1, "fra"},  {98, "fra"}, {3, "deu"},      {19, "deu"},
                               {8, "spa"},  {86, "spa"}, {71, "por"}, {52, "chi_sim"}, {14, "jpn"},
                               {88, "kor"}, {49, "rus"}, {2, "eng"},  {-1, "eng"}};
    for (const RegionCase& row : rows)
        EXPECT_EQ(OcrEngine::languageForRegion(row.regionCode), QString::fromLatin1(row.language))
            << "region " << row.regionCode;
}

} // namespace
