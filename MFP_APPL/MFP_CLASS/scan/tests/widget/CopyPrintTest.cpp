// One-click copies: the light path and scale each copy size gives, checked
// on what the printer gets (a PDF read back with poppler).

#include "MFPPrintManager.h"
#include "PdfPrinterFactory.h"
#include "mfpScanActionController.h"

#include "ScriptedAlerts.h"
#include "TempHome.h"

#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes a one-click copy through its two halves: copySettings turns a ScanTypeInfo and a few
// arguments into a light path and a scale, and printFiles turns a scale into a PDF on disk. The
// fixture saves one black page of known size before each test, and printedSize reads the PDF back
// and measures the dark area, so the size checks rest on real output and not on the number
// requested. Each print manager in a test writes to the same PDF path, so a measurement must
// directly follow the print it belongs to.
class CopyPrint : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        // One inch by two inches at 100 dpi: 72 by 144 points at scale 1.
        QImage page(100, 200, QImage::Format_RGB32);
        // The fill must be dark: printedSize finds the picture by its dark pixels, and a light
        // page would measure as empty.
        page.fill(Qt::black);
        // Dots per metre: 3937 * 0.0254 is 99.9998 dots per inch. The expected sizes rest on this
        // resolution being saved with the picture.
        page.setDotsPerMeterX(3937);
        page.setDotsPerMeterY(3937);
        pagePath = path(QStringLiteral("pages/IMG.png"));
        ASSERT_TRUE(page.save(pagePath));
        pdfPath = path(QStringLiteral("out/printed.pdf"));
    }
    std::unique_ptr<MFPPrintManager> printerManager(bool any = true) const
    {
        return std::make_unique<MFPPrintManager>(std::make_unique<PdfPrinterFactory>(pdfPath, any));
    }
    void TearDown() override
    {
        MFPPrintManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // The printed picture's size in points on page `page` of the PDF, and the
    // number of pages.
    QSizeF printedSize(int page = 0, int* pages = nullptr) const
    {
        // With no readable PDF the result is an empty size, which fails the size checks instead of
        // crashing the test.
        const auto document = Poppler::Document::load(pdfPath);
        if (!document)
            return {};
        if (pages)
            *pages = document->numPages();
        const auto pdfPage = document->page(page);
        if (!pdfPage)
            return {};
        // At 72 dots per inch one pixel is one point, so the pixel counts below need no
        // conversion.
        const QImage image = pdfPage->renderToImage(72, 72);
        // The bounds start inside out, so the first dark pixel sets all four, and right stays -1
        // only if no dark pixel is found.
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
        // Both edges are inclusive, hence the + 1: dark columns 10 to 81 are 72 points wide.
        return right < 0 ? QSizeF() : QSizeF(right - left + 1, bottom - top + 1);
    }

    ScriptedAlerts* alerts = nullptr;
    QString pagePath;
    QString pdfPath;
};

TEST_F(CopyPrint, EachCopySizePrintsThePageAtItsScale)
{
    // The custom percentage counts only with zoom code 10, where 150 gives 1.5. Codes 11 and -2
    // must fall back to actual size.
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

        const auto printer = printerManager();
        printer->setRotateFlag(1);
        ASSERT_TRUE(printer->printFiles({pagePath}, false, static_cast<float>(copy.scale)));
        const QSizeF size = printedSize();
        // The margin of 1.5 points absorbs blurred edges. The quarter size expects 18 by 36
        // points, so it still cannot pass for another scale in the table.
        EXPECT_NEAR(size.width(), 72 * c.scale, 1.5);
        EXPECT_NEAR(size.height(), 144 * c.scale, 1.5);
    }
}

TEST_F(CopyPrint, DriverFilmAndFitCasesTakeTheirLightPathAndScale)
{
    // Scales 0.0 and -1.0 are not magnifications but the values expected for filling and fitting
    // the page. The driver window row keeps light path 0 and scale 1.0 despite zoom code 9, and
    // the two sheet 8 rows differ only in the scanning argument, which alone changes both results.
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

TEST_F(CopyPrint, WithoutAPrinterOnlyTheNoPrinterMessageShows)
{
    const auto printer = printerManager(false);
    // The expected alert is queued first, because it comes up inside printFiles.
    alerts->expect(QStringLiteral("IDS_NO_PRINTER"));
    EXPECT_FALSE(printer->printFiles({pagePath}, false, 1.0f));
    EXPECT_FALSE(QFileInfo::exists(pdfPath));
}

} // namespace
