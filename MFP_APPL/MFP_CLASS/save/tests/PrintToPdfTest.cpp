// Printing through the print manager to a PDF-format printer, read back
// with poppler: where each picture lands on the page, blank pages for files
// that cannot be read, the no-printer alert and the kept print settings.

#include "MFPPrintManager.h"
#include "MFPPrintView.h"
#include "PdfPrinterFactory.h"
#include "PdfTestFiles.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QFile>
#include <QPageSize>
#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double kMargin = PdfPrinterFactory::kMargin;
constexpr double kAreaWidth = 595.0 - 2 * kMargin;    // 523: A4 less the margins
constexpr double kAreaHeight = 842.0 - 2 * kMargin;   // 770

// A printed page at 72 dpi: one pixel per point.
struct PrintedPage {
    QImage image;
    // The box of everything not white, in points from the page's top-left.
    QRectF ink() const
    {
        // The edges start inside out, so the first inked pixel sets all four; right stays -1 on a
        // page without ink. Greys of 235 and above count as paper, which keeps faint JPEG noise
        // from widening the box.
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 235) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Pixel indexes are inclusive, hence the + 1: ink from column 36 to 558 is 523 wide. A
        // blank page gives a null rectangle, for which isEmpty() is true.
        return right < 0 ? QRectF() : QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
    }
    // Black passes and pure red, with a qGray of 87, does not, so this finds the mark on a red
    // picture. Pure blue has 39 and would pass as well, so the test is no use on blue pictures.
    bool darkAt(double x, double y) const { return qGray(image.pixel(int(x), int(y))) < 60; }
};

std::vector<PrintedPage> printedPages(const QString& pdf)
{
    std::vector<PrintedPage> pages;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    // A PDF that is missing or cannot be loaded gives no pages, so the callers' check of the page
    // count fails before a page is indexed.
    if (!document)
        return pages;
    for (int index = 0; index < document->numPages(); ++index)
        pages.push_back({document->page(index)->renderToImage(72, 72)});
    return pages;
}

void expectBox(const QRectF& actual, const QRectF& expected)
{
    constexpr double kTolerance = 2;   // whole pixels at 72 dpi: a partly covered one at each edge
    EXPECT_NEAR(actual.left(), expected.left(), kTolerance) << "left";
    EXPECT_NEAR(actual.top(), expected.top(), kTolerance) << "top";
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance) << "width";
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance) << "height";
}

class PrintToPdf : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        pdf = path(QStringLiteral("printed.pdf"));
        // The path must be set before this, as the factory is made with it. A new manager for each
        // test keeps photo flag and print settings from carrying over.
        manager = std::make_unique<MFPPrintManager>(std::make_unique<PdfPrinterFactory>(pdf));
    }

    // A picture with a black top-left quarter mark, written as JPEG.
    QString picture(const QString& name, int width, int height, double dpi, QColor colour = Qt::red)
    {
        return writeQtJpeg(path(name), markedPicture(width, height, colour, dpi));
    }

    ScriptedAlerts* alerts = nullptr;
    QString pdf;
    std::unique_ptr<MFPPrintManager> manager;
};

TEST_F(PrintToPdf, PhotoInLandscapeIsTurnedClockwiseFittedAndCentredOnAPortraitPage)
{
    const QString photo = picture(QStringLiteral("landscape.jpg"), 600, 400, 72);
    // The flag is set before printing; the tests that leave it alone and pass a scale expect the
    // picture at the top left instead.
    manager->setPhotoFlag(1);
    manager->printFiles({photo}, false);

    const auto pages = printedPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Turned it is 400 x 600: as tall as the area, 513.3 wide, centred.
    const double width = 400 * kAreaHeight / 600;
    // The width is 400 * 770 / 600 = 513.3, which leaves 9.7 points of the 523, so the left edge
    // lies 4.8 points inside the margin, at 40.8.
    const QRectF drawn(kMargin + (kAreaWidth - width) / 2, kMargin, width, kAreaHeight);
    expectBox(pages[0].ink(), drawn);
    // The mark of the picture's top-left corner is now at the top right.
    const double unit = width / 400;
    // The mark covers 150 x 100 of the 600 x 400 picture. Turned clockwise it spans 300 to 400
    // across and 0 to 150 down, with its centre at (350, 75). A turn the other way would put it at
    // the bottom left.
    EXPECT_TRUE(pages[0].darkAt(drawn.left() + 350 * unit, drawn.top() + 75 * unit));
    EXPECT_FALSE(pages[0].darkAt(drawn.left() + 50 * unit, drawn.top() + 75 * unit));
}

TEST_F(PrintToPdf, ShortSideScaleGivesThePictureAShorterSideOf252PointsAtTheTopLeft)
{
    const QString photo = picture(QStringLiteral("big.jpg"), 3000, 2000, 300, Qt::blue);
    ASSERT_TRUE(manager->printFiles({photo}, false, MFPPrintView::kShortSide252));

    const auto pages = printedPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // At 300 dpi the picture is 720 x 480 points; bringing 480 down to 252 is a factor of 0.525,
    // and 720 becomes 378.
    expectBox(pages[0].ink(), QRectF(kMargin, kMargin, 378, 252));
}

TEST_F(PrintToPdf, DocumentFittedWithoutTurningSitsAtTheTopLeftOfThePrintableArea)
{
    const QString page = picture(QStringLiteral("landscape.jpg"), 800, 600, 72);
    ASSERT_TRUE(manager->printFiles({page}, false, MFPPrintView::kFitToPage));

    const auto pages = printedPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // The width limits: 523 / 800 is about 0.65, so the height is 392 points and the lower part of
    // the page stays empty.
    const QRectF drawn(kMargin, kMargin, kAreaWidth, 600 * kAreaWidth / 800);
    expectBox(pages[0].ink(), drawn);
    // The scaled mark is about 131 x 98 points, so this point lies well within it. Had the page
    // been turned clockwise, the mark would be at the right.
    EXPECT_TRUE(pages[0].darkAt(drawn.left() + 20, drawn.top() + 20));
}

TEST_F(PrintToPdf, PictureTallerThanTheAreaPrintsFromItsTopAndIsCutAtTheBottom)
{
    // 400 x 1000 points at scale 1: 230 points do not fit.
    const QString tall = picture(QStringLiteral("tall.jpg"), 400, 1000, 72);
    ASSERT_TRUE(manager->printFiles({tall}, false, 1.0f));

    const auto pages = printedPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    expectBox(pages[0].ink(), QRectF(kMargin, kMargin, 400, kAreaHeight));
    // The top-left mark (100 x 250 points) is there, whole.
    EXPECT_TRUE(pages[0].darkAt(kMargin + 90, kMargin + 240));
    // The two points lie either side of the mark's lower end at 250. Were the picture shrunk to
    // the 770 points of the area, the mark would end at 192 and the first check would fail.
    EXPECT_FALSE(pages[0].darkAt(kMargin + 90, kMargin + 260));
}

TEST_F(PrintToPdf, UnreadablePicturesPrintBlankPagesAndTheUserIsToldOnceAfterThePrint)
{
    const QString missing = path(QStringLiteral("gone.jpg"));
    const QString damaged = path(QStringLiteral("damaged.jpg"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes begin as a JPEG does, so this file exists and looks right at its start but
    // cannot be decoded, unlike the one that is missing.
    file.write("\xFF\xD8\xFF\xE0 not a picture");
    file.close();
    const QStringList files {picture(QStringLiteral("first.jpg"), 300, 200, 72), missing, damaged,
                             picture(QStringLiteral("last.jpg"), 300, 200, 72, Qt::green)};
    alerts->expect(QStringLiteral("IDS_PRINT_UNREADABLE_MSG_1"));

    manager->printFiles(files, false);

    const auto pages = printedPages(pdf);
    // Files that cannot be read keep their place in the order, so the last picture is still on
    // page four.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_FALSE(pages[0].ink().isEmpty());
    EXPECT_TRUE(pages[1].ink().isEmpty());
    EXPECT_TRUE(pages[2].ink().isEmpty());
    EXPECT_FALSE(pages[3].ink().isEmpty());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown[0].messageText.contains(missing));
    EXPECT_TRUE(alerts->shown[0].messageText.contains(damaged));
}

TEST_F(PrintToPdf, WithoutAPrinterNothingIsPrintedAndTheUserIsTold)
{
    // The factory is handed over at construction, so a case without a printer needs a manager of
    // its own.
    MFPPrintManager noPrinter(std::make_unique<PdfPrinterFactory>(pdf, false));
    alerts->expect(QStringLiteral("IDS_NO_PRINTER"));

    EXPECT_FALSE(noPrinter.printFiles({picture(QStringLiteral("a.jpg"), 300, 200, 72)}, true, 1.0f));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintToPdf, ChoicesInThePrintPanelStayForTheNextPrintUntilReset)
{
    auto& dialogs = ScriptedDialogs::install();
    const QString photo = picture(QStringLiteral("a.jpg"), 300, 200, 72);
    // The same change is made in the cancelled and the accepted panel, so only the user's answer
    // can decide whether A5 is kept.
    const auto a5 = [](QPrinter& printer) { printer.setPageSize(QPageSize(QPageSize::A5)); };

    // Cancelled: nothing printed, nothing kept.
    dialogs.expectPrintPanel(false, a5);
    EXPECT_FALSE(manager->printFiles({photo}, true, 1.0f));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(manager->printInfo().pageLayout().pageSize().id(), QPageSize::A4);

    // Printed with the panel: A5 stays.
    dialogs.expectPrintPanel(true, a5);
    EXPECT_TRUE(manager->printFiles({photo}, true, 1.0f));
    EXPECT_EQ(manager->printInfo().pageLayout().pageSize().id(), QPageSize::A5);
    // With the first PDF gone, the file measured below can only come from the second print, which
    // shows no panel and must take A5 from the kept settings.
    QFile::remove(pdf);
    EXPECT_TRUE(manager->printFiles({photo}, false, 1.0f));
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    ASSERT_TRUE(document);
    EXPECT_NEAR(document->page(0)->pageSizeF().width(), 420, 1);   // A5 is 420 x 595 points

    manager->resetPrintInfo();
    EXPECT_EQ(manager->printInfo().pageLayout().pageSize().id(), QPageSize::A4);
}

} // namespace
