// What the pages of a scan through the driver's window may be saved as, and
// the check the save dialog runs before it accepts a kind.

#include "CoreFixture.h"
#include "mfpSaveFileParam.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The two properties of a page that the expected offers turn on: its size in pixels and whether it
// has one bit per pixel.
struct Page {
    QSize pixels;
    bool bilevel;
};

struct OfferCase {
    const char* name;
    std::vector<Page> pages;
    QList<SaveFileKind> kinds;
    bool highCompression;
};

// Writes the pages of a row as real image files, so that the offer is worked out from what the
// files hold.
class DriverScanOffer_ : public CoreFixture, public ::testing::WithParamInterface<OfferCase> {
protected:
    // Files are numbered from IMG_0.png, so a second call in the same test writes over the files
    // of the first.
    QList<QUrl> writePages(const std::vector<Page>& pages)
    {
        QList<QUrl> files;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QImage picture(pages[i].pixels, pages[i].bilevel ? QImage::Format_Mono : QImage::Format_RGB32);
            // For a one-bit image fill() takes a colour index, for RGB32 a pixel value; both give
            // white.
            picture.fill(pages[i].bilevel ? 1 : 0xFFFFFFFF);
            picture.setDotsPerMeterX(11'811);   // 300 dpi
            picture.setDotsPerMeterY(11'811);
            const QString file = path(QStringLiteral("IMG_%1.png").arg(i));
            EXPECT_TRUE(picture.save(file));
            files << QUrl::fromLocalFile(file);
        }
        return files;
    }
};

namespace K {
constexpr SaveFileKind Jpeg = SaveFileKind::Jpeg;
constexpr SaveFileKind Tiff = SaveFileKind::Tiff;
constexpr SaveFileKind Pict = SaveFileKind::Pict;
constexpr SaveFileKind Pdf = SaveFileKind::Pdf;
constexpr SaveFileKind MultiPdf = SaveFileKind::MultiPdf;
}

// The kinds are compared as a list, so their order is part of the expectation.
TEST_P(DriverScanOffer_, KindsFollowThePages)
{
    const OfferCase& row = GetParam();
    start();
    ASSERT_TRUE(core->mSetScanedFilesBuffer(writePages(row.pages)));
    const DriverScanOffer offer = core->mDriverScanOffer();
    EXPECT_EQ(offer.kinds, row.kinds);
    EXPECT_EQ(offer.pdfHighCompression, row.highCompression);
}

// MultiPdf needs more than one page. A single page that is too wide takes PDF away from the whole
// set: 5104 pixels still pass at 300 dpi, 6000 do not. A bilevel page loses JPEG and high
// compression but keeps PDF.
INSTANTIATE_TEST_SUITE_P(DriverScan, DriverScanOffer_,
    ::testing::Values(
        OfferCase {"oneColourPage", {{{850, 1100}, false}}, {K::Jpeg, K::Tiff, K::Pict, K::Pdf}, true},
        OfferCase {"twoColourPages", {{{850, 1100}, false}, {{850, 1100}, false}},
                   {K::Jpeg, K::Tiff, K::Pict, K::Pdf, K::MultiPdf}, true},
        OfferCase {"twoColourPagesOneTooWideForPdf", {{{850, 1100}, false}, {{6'000, 40}, false}},
                   {K::Jpeg, K::Tiff, K::Pict}, false},
        OfferCase {"widestPageForPdf", {{{5'104, 40}, false}}, {K::Jpeg, K::Tiff, K::Pict, K::Pdf}, true},
        OfferCase {"oneBilevelPage", {{{850, 1100}, true}}, {K::Tiff, K::Pict, K::Pdf}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    int width;
    SaveFileKind kind;
    const char* alert;   // nullptr: accepted
};

// Reuses writePages under a suite name of its own. Its test is a plain TEST_F with its own rows,
// so GetParam() must not be called in it.
class DriverScanCheck : public DriverScanOffer_ { };

// Tries each limit on both sides: PICT passes at 4095 and fails at 4096, PDF passes at 10500 and
// fails at 10501. This PDF limit is wider than that of the offer, which already leaves PDF out at
// 6000.
TEST_F(DriverScanCheck, SaveDialogRefusesKindsAPageIsTooWideFor)
{
    const CheckCase rows[] = {
        {"pictJustNarrowEnough", 4'095, K::Pict, nullptr},
        {"pictTooWide", 4'096, K::Pict, "IDS_ERROR13_MSG_2"},
        {"pdfWidest", 10'500, K::Pdf, nullptr},
        {"pdfTooWide", 10'501, K::Pdf, "IDS_TESRX_MSG_105"},
        {"multiPdfTooWide", 10'501, K::MultiPdf, "IDS_TESRX_MSG_105"},
        {"tiffAnyWidth", 10'501, K::Tiff, nullptr},
    };
    start();
    EXPECT_TRUE(core->mLaunchVexlorCheckImage(K::Pdf, nullptr)) << "no pages: nothing to refuse";
    for (const CheckCase& row : rows) {
        SCOPED_TRACE(row.name);
        // The narrow page comes first, so a check that looked only at the first page would miss
        // the wide one.
        ASSERT_TRUE(core->mSetScanedFilesBuffer(writePages({{{100, 20}, false}, {{row.width, 2}, true}})));
        // Announced only for rows that must be refused.
        if (row.alert)
            alerts->expect(QLatin1String(row.alert));
        EXPECT_EQ(core->mLaunchVexlorCheckImage(row.kind, nullptr), row.alert == nullptr);
    }
}

} // namespace
