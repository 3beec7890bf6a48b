// One-click copies and prints: the scale each copy size gives, checked on
// what the printer gets (a PDF read back with poppler), and the print dialog
// that ends its job when it closes.

#include "MFPPrintManager.h"
#include "mfpScanActionController.h"

#include "ScriptedAlerts.h"
#include "TempHome.h"

#include <QImage>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CopyPrint : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        // One inch by two inches at 100 dpi: 72 by 144 points at scale 1.
        QImage page(100, 200, QImage::Format_RGB32);
        page.fill(Qt::black);
        page.setDotsPerMeterX(3937);
        page.setDotsPerMeterY(3937);
        pagePath = path(QStringLiteral("pages/IMG.png"));
        ASSERT_TRUE(page.save(pagePath));
        pdfPath = path(QStringLiteral("out/printed.pdf"));
        MFPPrintManager::setPrinterForTest(pdfPath);
    }
    void TearDown() override
    {
        MFPPrintManager::setPrinterForTest(std::nullopt);
        MFPPrintManager::releaseSharedManager();
        TempHome::TearDown();
    }

    // The printed picture's size in points on page `page` of the PDF, and the
    // number of pages.
    QSizeF printedSize(int page = 0, int* pages = nullptr) const
    {
        const auto document = Poppler::Document::load(pdfPath);
        if (!document)
            return {};
        if (pages)
            *pages = document->numPages();
        const auto pdfPage = document->page(page);
        if (!pdfPage)
            return {};
        const QImage image = pdfPage->renderToImage(72, 72);
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return right < 0 ? QSizeF() : QSizeF(right - left + 1, bottom - top + 1);
    }

    ScriptedAlerts* alerts = nullptr;
    QString pagePath;
    QString pdfPath;
};

TEST_F(CopyPrint, EachCopySizePrintsThePageAtItsScale)
{
    const struct {
        const char* name;
        std::int64_t copyZoom;
        std::int64_t custom;
        double scale;
    } cases[] = {
        {"quarter", 0, 0, 0.25},     {"actualSize", 4, 0, 1.0},   {"double", 7, 0, 2.0},
        {"largest", 8, 0, 4.0},      {"custom150", 10, 150, 1.5}, {"custom50", 10, 50, 0.5},
        {"beyondTheTable", 11, 0, 1.0}, {"negative", -2, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanTypeInfo type {};
        type.copyZoom = c.copyZoom;
        const auto copy = mfpScanActionController::copySettings(type, 0, c.custom, 0);
        EXPECT_DOUBLE_EQ(copy.scale, c.scale);

        MFPPrintManager printer;
        printer.setRotateFlag(true);
        ASSERT_TRUE(printer.printFiles({pagePath}, false, copy.scale));
        const QSizeF size = printedSize();
        EXPECT_NEAR(size.width(), 72 * c.scale, 1.5);
        EXPECT_NEAR(size.height(), 144 * c.scale, 1.5);
    }
}

TEST_F(CopyPrint, DriverFilmAndFitCasesTakeTheirLightPathAndScale)
{
    const struct {
        const char* name;
        bool uiscan;
        std::int64_t sheetType;
        std::int64_t copyZoom;
        std::int32_t scanning;
        std::int32_t lightPath;
        double scale;
    } cases[] = {
        {"driverWindowPrintsAsScanned", true, 3, 9, 1, 0, 1.0},
        {"filmFillsThePage", false, 2, 1, 1, 1, 0.0},
        {"filmOtherwiseFits", false, 4, 4, 1, 1, -1.0},
        {"sheet8FromThePlaten", false, 8, 4, 0, 0, 1.0},
        {"sheet8FromFilm", false, 8, 4, 1, 1, -1.0},
        {"fitToPage", false, 0, 9, 0, 0, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanTypeInfo type {};
        type.uiscan = c.uiscan ? 1 : 0;
        type.copyZoom = c.copyZoom;
        const auto copy = mfpScanActionController::copySettings(type, c.sheetType, 150, c.scanning);
        EXPECT_EQ(copy.lightPath, c.lightPath);
        EXPECT_DOUBLE_EQ(copy.scale, c.scale);
    }
}

TEST_F(CopyPrint, FitFillsTheSheetAndLandscapePagesTurnOnlyWhenAsked)
{
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::black);
    wide.setDotsPerMeterX(3937);
    wide.setDotsPerMeterY(3937);
    const QString widePath = path(QStringLiteral("pages/wide.png"));
    ASSERT_TRUE(wide.save(widePath));

    MFPPrintManager printer;
    ASSERT_TRUE(printer.printFiles({pagePath}, false, -1.0));
    EXPECT_NEAR(printedSize().height(), 842, 2) << "fitted to the A4 height";

    printer.setRotateFlag(true);
    ASSERT_TRUE(printer.printFiles({widePath}, false, 1.0));
    EXPECT_NEAR(printedSize().width(), 72, 1.5) << "turned upright";
    EXPECT_NEAR(printedSize().height(), 216, 1.5);

    ASSERT_TRUE(printer.printFiles({widePath}, false, 1.0));
    EXPECT_NEAR(printedSize().width(), 216, 1.5) << "the turn was for one print only";
}

TEST_F(CopyPrint, UnreadablePagesAreSkippedAndNothingPrintableSaysSo)
{
    MFPPrintManager printer;
    const QString missing = path(QStringLiteral("pages/gone.png"));
    int pages = 0;
    ASSERT_TRUE(printer.printFiles({missing, pagePath, pagePath}, false, 1.0));
    printedSize(0, &pages);
    EXPECT_EQ(pages, 2);

    alerts->expect(QStringLiteral("IDS_ERROR1_MSG_4"));
    EXPECT_FALSE(printer.printFiles({missing}, false, 1.0));
}

TEST_F(CopyPrint, WithoutAPrinterOnlyTheNoPrinterMessageShows)
{
    MFPPrintManager::setPrinterForTest(QString());
    MFPPrintManager printer;
    alerts->expect(QStringLiteral("IDS_ERROR6_MSG_1"));
    EXPECT_FALSE(printer.printFiles({pagePath}, false, 1.0));
    EXPECT_FALSE(QFileInfo::exists(pdfPath));
}

TEST_F(CopyPrint, PrintDialogTellsItsJobOnceWhenItClosesPrintedOrNot)
{
    MFPPrintManager printer;
    int closed = 0;
    printer.openPanelWithFiles({pagePath}, false, nullptr, [&] { ++closed; });
    ASSERT_TRUE(printer.isPanelOpen());
    printer.endDialog();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(QFileInfo::exists(pdfPath)) << "cancelled: nothing printed";

    printer.openPanelWithFiles({pagePath}, false, nullptr, [&] { ++closed; });
    ASSERT_TRUE(printer.isPanelOpen());
    printer.panel()->accept();
    EXPECT_EQ(closed, 2);
    EXPECT_NEAR(printedSize().width(), 72, 1.5) << "a document prints at its size";
}

} // namespace
