/*
 * Checks what CPDFImport says of a PDF's origin and of the pixel sizes of its page pictures, using
 * small files built in memory and written under a temporary home. One table compares the separate
 * origin queries with the combined one on the same bytes; two more read the sizes, first whatever
 * the origin, then through the combined query. Output arguments checked in these tables start with
 * wrong values, so a call that leaves them untouched fails.
 */
#include "CPDFImport.h"
#include "IntakeryFixtures.h"
#include "PdfCreatorMarker.h"
#include "TempHome.h"

namespace {

using Origin = CPDFImport::PdfOrigin;

// `origin`: why it is ours or not, as the user is told: someone else's, or
// damaged (nothing tells whose it was).
struct MarkerCase {
    // Serves as file name and as gtest parameter name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    QByteArray (*bytes)();
    Origin origin;
};

class PdfOrigin : public TempHome, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(PdfOrigin, OursWhenTheFirstPageContentBeginsWithTheMarker)
{
    const MarkerCase& c = GetParam();
    const bool ours = c.origin == Origin::Ours;
    const QString file = path(QStringLiteral("pdf/") + QLatin1String(c.name) + QStringLiteral(".pdf"));
    writeBytes(file, c.bytes());
    EXPECT_EQ(CPDFImport::PDFOriginAtPath(file), c.origin);
    EXPECT_EQ(CPDFImport::PDFQueryOriginalAtPath(file), ours);
    EXPECT_EQ(CPDFImport::PDFQueryOriginalFromURL(QUrl::fromLocalFile(file)), ours);
    // Starts as the opposite of the expected answer, so the query has to write it for foreign and
    // unreadable files too. The status is not compared here: these rows give their pages no
    // picture size, and the origin must come out right regardless.
    bool original = !ours;
    QList<QSize> sizes;
    CPDFImport::PDFOriginalPagePictureSizes(file, &original, &sizes);
    EXPECT_EQ(original, ours) << "the one-parse query agrees";
}

// The newline ends the marker's line, so the drawing after it is not taken as part of it. An empty
// rest gives a stream with the marker alone.
QByteArray marked(const QByteArray& rest = fillContent(Qt::red))
{
    return QByteArray(kMORIX_PFINF_TYPE) + "\n" + rest;
}

// A page tree two levels deep whose inner node has `innerKids`; object 4 is
// a page drawn by `content`. Without a cross-reference table: read with
// qpdf's recovery.
QByteArray pageTree(const QByteArray& innerKids, const QByteArray& content)
{
    // Object 2 is the root of the tree, 3 the inner node, 4 the page and 5 its content. With [4 0
    // R] the walk goes 2, 3, 4 and finds the marker; with [2 0 R] it goes 2, 3, 2 and never comes
    // to the page, so the marker in object 5 must not make the file ours.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Pages /Parent 2 0 R /Kids " + innerKids + " /Count 1 >> endobj\n"
           "4 0 obj << /Type /Page /Parent 3 0 R /MediaBox [0 0 200 100] /Contents 5 0 R >> endobj\n"
           "5 0 obj << /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
        + "\nendstream\nendobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

// The marker counts only at the start of page one's content: white space may precede it, drawing
// or an earlier stream may not. Foreign needs content that could be read; where the page or its
// data cannot be reached the answer is Unreadable, even with the marker's text in the file, as in
// notAPdf.
INSTANTIATE_TEST_SUITE_P(Intakery, PdfOrigin,
    ::testing::Values(
        MarkerCase{"marked", [] { return pdfBytes({{marked()}}); }, Origin::Ours},
        MarkerCase{"markedAndCompressed", [] { return pdfBytes({{marked(), true}}); }, Origin::Ours},
        MarkerCase{"markerAfterWhiteSpace", [] { return pdfBytes({{"\r\n  " + marked()}}); }, Origin::Ours},
        MarkerCase{"markerAsTwoTokens",
                   [] { return pdfBytes({{"% MORIX_PFINF_TYPE 1\n" + fillContent(Qt::red)}}); }, Origin::Ours},
        MarkerCase{"markerInTheFirstStreamOfAnArray",
                   [] { return pdfBytesWithContentArray({marked(""), fillContent(Qt::red)}); }, Origin::Ours},
        MarkerCase{"unmarked", [] { return pdfBytes({{fillContent(Qt::red)}}); }, Origin::Foreign},
        MarkerCase{"unmarkedLongCompressedContent",
                   [] { return pdfBytes({{fillContent(Qt::red).repeated(40), true}}); }, Origin::Foreign},
        MarkerCase{"otherComment", [] { return pdfBytes({{"%MORIX\n" + fillContent(Qt::red)}}); },
                   Origin::Foreign},
        MarkerCase{"markerAfterDrawing", [] { return pdfBytes({{fillContent(Qt::red) + marked("")}}); },
                   Origin::Foreign},
        MarkerCase{"markerOnlyOnPageTwo", [] { return pdfBytes({{fillContent(Qt::red)}, {marked()}}); },
                   Origin::Foreign},
        MarkerCase{"markerInALaterStreamOfTheArray",
                   [] { return pdfBytesWithContentArray({fillContent(Qt::red), marked("")}); }, Origin::Foreign},
        MarkerCase{"markedFirstPageOfANestedTree", [] { return pageTree("[4 0 R]", marked()); }, Origin::Ours},
        MarkerCase{"pageTreeLoopingBack", [] { return pageTree("[2 0 R]", marked()); }, Origin::Unreadable},
        MarkerCase{"notAPdf", [] { return QByteArray("%MORIX_PFINF_TYPE\nplain text"); }, Origin::Unreadable},
        MarkerCase{"brokenCrossReferenceRecovered",
                   [] {
                       QByteArray b = pdfBytes({{marked()}});
                       // The searched text is 10 bytes long, so this is the first digit of the
                       // offset. Only the digits up to the line end are replaced, and nothing
                       // before them moves.
                       const qsizetype at = b.lastIndexOf("startxref\n") + 10;
                       b.replace(at, b.indexOf('\n', at) - at, "17");   // points into the header
                       return b;
                   },
                   Origin::Ours},
        MarkerCase{"oursCutBeforeItsPages",
                   [] {
                       const QByteArray whole = pdfBytes({{marked()}});
                       // The searched text also begins /Type /Pages, so the cut falls before the
                       // first page or tree node, whichever comes first.
                       return whole.left(whole.indexOf("/Type /Page"));
                   },
                   Origin::Unreadable},
        MarkerCase{"firstContentThatDoesNotInflate",
                   [] {
                       QByteArray b = pdfBytes({{marked(), true}});
                       // The searched text is 7 bytes long, so this is the first compressed byte.
                       // Two x make the zlib header 0x7878, or 30840, which leaves 26 when divided
                       // by 31 where a valid header leaves 0. The file keeps its length, so its
                       // offsets still hold and only inflating fails.
                       const qsizetype data = b.indexOf("stream\n") + 7;
                       for (qsizetype at = data; at < data + 8; ++at)
                           b[at] = 'x';
                       return b;
                   },
                   Origin::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntakeryPdfOrigin, MissingFilesAreNotOurs)
{
    EXPECT_EQ(CPDFImport::PDFOriginAtPath(QStringLiteral("/nonexistent/a.pdf")), Origin::Unreadable);
    EXPECT_FALSE(CPDFImport::PDFQueryOriginalAtPath(QStringLiteral("/nonexistent/a.pdf")));
    EXPECT_FALSE(CPDFImport::PDFQueryOriginalAtPath(QString()));
    EXPECT_FALSE(CPDFImport::PDFQueryOriginalFromURL(QUrl(QStringLiteral("https://example.org/a.pdf"))));
}

} // namespace

namespace {

struct PictureSizeCase {
    const char* name;
    QByteArray (*bytes)();
    StatusCode status;
    QList<QSize> sizes;
};

class PdfPictures : public TempHome, public ::testing::WithParamInterface<PictureSizeCase> {};

TEST_P(PdfPictures, EachPageGivesThePixelSizeOfItsPicture)
{
    const PictureSizeCase& c = GetParam();
    const QString file = path(QStringLiteral("pdf/") + QLatin1String(c.name) + QStringLiteral(".pdf"));
    writeBytes(file, c.bytes());
    // A leftover entry that the call must replace on success and clear on failure. In
    // aPageWithoutPicture the first page does have a size, 100 x 50, yet the list must come back
    // empty, not partly filled.
    QList<QSize> sizes {QSize(1, 1)};
    EXPECT_EQ(CPDFImport::PDFPagePictureSizes(file, &sizes), c.status);
    EXPECT_EQ(sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Intakery, PdfPictures,
    ::testing::Values(
        PictureSizeCase{"twoPages",
                        [] { return pdfBytes({{fillContent(Qt::red), false, QSize(100, 50)},
                                              {fillContent(Qt::red), false, QSize(10'501, 20)}}); },
                        kNoErr, {QSize(100, 50), QSize(10'501, 20)}},
        PictureSizeCase{"aPageWithoutPicture",
                        [] { return pdfBytes({{fillContent(Qt::red), false, QSize(100, 50)}, {fillContent(Qt::red)}}); },
                        kParamErr, {}},
        PictureSizeCase{"notAPdf", [] { return QByteArray("plain text"); }, kIoErr, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sizes are read only for a PDF of ours, from the same parse.
struct OriginalSizeCase {
    const char* name;
    QByteArray (*bytes)();
    StatusCode status;
    // Holds beside an error status too: oursWithAPageWithoutPicture gives kParamErr and still
    // true. A foreign file gives kNoErr without sizes, so an empty list alone does not mean
    // failure.
    bool original;
    QList<QSize> sizes;
};

class PdfOriginalPictures : public TempHome, public ::testing::WithParamInterface<OriginalSizeCase> {};

TEST_P(PdfOriginalPictures, SizesComeOnlyWithAPdfOfOurs)
{
    const OriginalSizeCase& c = GetParam();
    const QString file = path(QStringLiteral("pdf/") + QLatin1String(c.name) + QStringLiteral(".pdf"));
    writeBytes(file, c.bytes());
    bool original = !c.original;
    QList<QSize> sizes {QSize(1, 1)};
    EXPECT_EQ(CPDFImport::PDFOriginalPagePictureSizes(file, &original, &sizes), c.status);
    EXPECT_EQ(original, c.original);
    EXPECT_EQ(sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Intakery, PdfOriginalPictures,
    ::testing::Values(
        OriginalSizeCase{"oursWithTwoPages",
                         [] { return pdfBytes({{marked(), false, QSize(100, 50)},
                                               {fillContent(Qt::red), false, QSize(30, 20)}}); },
                         kNoErr, true, {QSize(100, 50), QSize(30, 20)}},
        OriginalSizeCase{"oursWithAPageWithoutPicture",
                         [] { return pdfBytes({{marked(), false, QSize(100, 50)},
                                               {fillContent(Qt::red)}}); },
                         kParamErr, true, {}},
        OriginalSizeCase{"foreignWithPictures",
                         [] { return pdfBytes({{fillContent(Qt::red), false, QSize(100, 50)}}); }, kNoErr, false, {}},
        OriginalSizeCase{"notAPdf", [] { return QByteArray("plain text"); }, kIoErr, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntakeryPdfPictures, AMissingFileHasNoPages)
{
    QList<QSize> sizes;
    EXPECT_EQ(CPDFImport::PDFPagePictureSizes(QStringLiteral("/nonexistent/a.pdf"), &sizes), kFnfErr);
    EXPECT_EQ(CPDFImport::PDFPagePictureSizes(QString(), &sizes), kFnfErr);
    // Set to true so that the check below shows the failed call resetting it. A missing file gives
    // kFnfErr, while one that exists but is no PDF gives kIoErr in the tables above.
    bool original = true;
    EXPECT_EQ(CPDFImport::PDFOriginalPagePictureSizes(QStringLiteral("/nonexistent/a.pdf"), &original, &sizes), kFnfErr);
    EXPECT_FALSE(original);
    EXPECT_TRUE(sizes.isEmpty());
}

} // namespace
