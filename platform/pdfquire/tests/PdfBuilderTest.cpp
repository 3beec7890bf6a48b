/*
 * Builds PDFs from JPEG, PNG and TIFF pictures and from other PDFs, then reads the files back to
 * check what was stored and how each page is shown. A test adds its sources to a PdfBuilder in
 * page order and calls write, which makes the document at a path; helpers then give the raw image
 * streams, shown sizes, rotations and colours. Later tests make the write fail, through a test
 * hook or a limit on the room in OutputFile, and check that the destination and its folder stay as
 * they were. Those two settings are shared by the whole process, so a fixture resets them after
 * each test.
 */
#include "PdfAppend.h"
#include "PdfBuilder.h"
#include "PdfCreatorMarker.h"
#include "PdfStatus.h"
#include "PdfTestFiles.h"
#include "PlatformPaths.h"
#include "PopplerPages_p.h"
#include "ProcessServices.h"
#include "TempHome.h"
#include "TiffCodec.h"

#include <QDir>
#include <QFile>
#include <QTransform>

#include <tiffio.h>

namespace {

// QImage keeps its resolution in whole dots per metre, so sizes in points are seldom exact: 120
// dpi is 4724.4 per metre, and 240 pixels at 4724 come to 144.01 points, within the default
// tolerance.
bool near(double a, double b, double tolerance = 0.05)
{
    return std::abs(a - b) <= tolerance;
}

// Channels are compared one by one because JPEG coding and page rendering shift colours a little.
// Alpha is not compared.
bool nearColour(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QStringList visibleFiles(const QString& folder)
{
    // Hidden files are listed too, so a temporary whose name begins with a dot is not missed. The
    // order by name lets two listings be compared directly. Folders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class PdfBuilderTest : public TempHome {
protected:
    QString folder() const { return path(QStringLiteral("out")); }
    QString file(const QString& name) const { return path(QStringLiteral("out/") + name); }
};

enum class Writer { QtJpeg, QtPng, OurTiff };

// One kind of source picture and the form it must take in the PDF. Rows that give no orientation
// get 1, which means stored upright; only the TIFF writer uses it.
struct PictureKindCase {
    const char* name;
    QImage::Format format;
    QRgb fill;
    Writer writer;
    const char* filter;
    const char* colourSpace;
    int bitsPerComponent;
    bool sameBytes;        // the stream is the JPEG file, or the TIFF's Group 4 strip
    int orientation = 1;   // the TIFF's Orientation tag
};

// The one strip of a TIFF as stored; empty when it cannot be read.
QByteArray rawStrip(const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return {};
    QByteArray strip;
    // A file of several strips gives size 0 and so an empty result, because its first strip would
    // not be the whole picture. The raw calls return the strip still compressed, which is what the
    // PDF's stream is compared with.
    const tmsize_t size = TIFFNumberOfStrips(tiff) == 1 ? TIFFRawStripSize(tiff, 0) : 0;
    if (size > 0) {
        strip.resize(qsizetype(size));
        // A short read gives nothing rather than part of a strip.
        if (TIFFReadRawStrip(tiff, 0, strip.data(), size) != size)
            strip.clear();
    }
    TIFFClose(tiff);
    return strip;
}

// The stored pixels a viewer shows as `shown` under TIFF orientation
// `orientation`: its mirror and clockwise quarter turns undone.
QImage storedUnder(const QImage& shown, int orientation)
{
    // Entry n - 1 tells how orientation n is shown: mirrored first, then turned clockwise.
    // Orientation 6 needs one turn and no mirror, orientation 4 only the vertical mirror. The tag
    // must be from 1 to 8, as it is used as an index unchecked.
    static constexpr struct {
        bool mirrorH, mirrorV;
        int turns;
    } kShowing[] = {{false, false, 0}, {true, false, 0}, {true, true, 0}, {false, true, 0},
                    {false, true, 1},  {false, false, 1}, {true, false, 1}, {false, false, 3}};
    const auto& step = kShowing[orientation - 1];
    // The steps are undone in reverse, first the turn and then the mirror, which is its own
    // inverse. Under orientation 6 a shown picture of 240 x 120 is stored as 120 x 240. Turning
    // can change the pixel format, and the conversion at the end brings it back, so that a bilevel
    // picture is still written as one.
    QImage stored = shown.transformed(QTransform().rotate(-90.0 * step.turns))
                        .mirrored(step.mirrorH, step.mirrorV)
                        .convertToFormat(shown.format());
    // The page size is derived from the resolution, so it is set again explicitly on the new
    // image.
    stored.setDotsPerMeterX(shown.dotsPerMeterX());
    stored.setDotsPerMeterY(shown.dotsPerMeterY());
    return stored;
}

bool tagTiffOrientation(const QString& path, int orientation)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r+");
    if (!tiff)
        return false;
    // Only the directory with the tags is written again; the strip keeps its pixels. The new tag
    // therefore changes how the picture is to be shown and not what is stored.
    const bool tagged = TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(orientation)) == 1
        && TIFFRewriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    return tagged;
}

class PictureKinds : public PdfBuilderTest, public ::testing::WithParamInterface<PictureKindCase> {};

TEST_P(PictureKinds, StoreEachPictureAsItsKindAndSizeThePageFromItsResolution)
{
    const PictureKindCase& row = GetParam();
    // 240 x 120 pixels at 120 dpi are 2 x 1 inches, hence the 144 x 72 points expected below,
    // whatever the format.
    QImage picture = markedPicture(240, 120, QColor::fromRgba(row.fill), 120, row.format);
    QString source;
    switch (row.writer) {
    case Writer::QtJpeg: source = writeQtJpeg(file(QStringLiteral("in.jpg")), picture); break;
    case Writer::QtPng: source = writeQtPng(file(QStringLiteral("in.png")), picture); break;
    case Writer::OurTiff:
        source = file(QStringLiteral("in.tif"));
        QDir().mkpath(folder());
        // The pixels go in as the row's orientation stores them and the tag follows. Together they
        // describe the same upright picture in each TIFF row, so the checks below need no special
        // cases.
        ASSERT_EQ(TiffCodec::write(storedUnder(picture, row.orientation), source), kNoErr);
        if (row.orientation != 1) {
            ASSERT_TRUE(tagTiffOrientation(source, row.orientation));
        }
        break;
    }
    ASSERT_FALSE(source.isEmpty());

    PdfBuilder builder({});
    ASSERT_EQ(builder.addFile(source), kNoErr);
    const QString pdf = file(QStringLiteral("out.pdf"));
    ASSERT_EQ(builder.write(pdf, OutputFile::Commit::Replace), kNoErr);

    const std::vector<PageImage> images = pageImages(pdf, 0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].filter, QByteArray(row.filter));
    EXPECT_EQ(images[0].colourSpace, QByteArray(row.colourSpace));
    EXPECT_EQ(images[0].bitsPerComponent, row.bitsPerComponent);
    EXPECT_EQ(images[0].width, 240);
    EXPECT_EQ(images[0].height, 120);
    // The byte comparison is left out for rows whose pixels have to be coded anew, such as a TIFF
    // stored turned: its strip holds the picture on its side, while the page must hold it upright.
    // For those rows the filter, colour space and size still have to match.
    if (row.sameBytes && row.writer == Writer::OurTiff) {
        const QByteArray strip = rawStrip(source);
        EXPECT_FALSE(strip.isEmpty());
        EXPECT_EQ(images[0].rawStream, strip) << "the page's Group 4 data goes in as the scanner wrote it";
    } else if (row.sameBytes) {
        EXPECT_EQ(images[0].rawStream, fileBytes(source)) << "JPEG data must go in unchanged";
    }

    const std::vector<ShownPage> pages = shownPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(near(pages[0].points.width(), 144)) << pages[0].points.width();
    EXPECT_TRUE(near(pages[0].points.height(), 72)) << pages[0].points.height();
    // The transparent row's fill is black with alpha 0. Dropping the alpha alone would leave a
    // black page, so white is expected in its place.
    const QRgb expectedFill = qAlpha(row.fill) == 0 ? qRgb(255, 255, 255) : row.fill;
    EXPECT_TRUE(nearColour(pages[0].centre, expectedFill)) << std::hex << pages[0].centre;
    // The black mark belongs in this corner. A TIFF orientation that was not undone would move it:
    // orientation 4, for example, would put it at the bottom left.
    EXPECT_TRUE(nearColour(pages[0].topLeft, qRgb(0, 0, 0))) << std::hex << pages[0].topLeft;
}

INSTANTIATE_TEST_SUITE_P(
    PdfBuilder, PictureKinds,
    ::testing::Values(
        PictureKindCase{"ColourJpegEmbeddedUnchanged", QImage::Format_RGB888, qRgb(200, 60, 40), Writer::QtJpeg,
                        "/DCTDecode", "/DeviceRGB", 8, true},
        PictureKindCase{"GreyJpegEmbeddedUnchanged", QImage::Format_Grayscale8, qRgb(170, 170, 170), Writer::QtJpeg,
                        "/DCTDecode", "/DeviceGray", 8, true},
        PictureKindCase{"ColourPngLossless", QImage::Format_RGB888, qRgb(30, 90, 200), Writer::QtPng, "/FlateDecode",
                        "/DeviceRGB", 8, false},
        PictureKindCase{"GreyPngLossless", QImage::Format_Grayscale8, qRgb(120, 120, 120), Writer::QtPng,
                        "/FlateDecode", "/DeviceGray", 8, false},
        PictureKindCase{"TransparencyBecomesWhitePaper", QImage::Format_ARGB32, qRgba(0, 0, 0, 0), Writer::QtPng,
                        "/FlateDecode", "/DeviceRGB", 8, false},
        PictureKindCase{"BilevelTiffAsGroup4KeepsBlackOnWhite", QImage::Format_Mono, qRgb(255, 255, 255),
                        Writer::OurTiff, "/CCITTFaxDecode", "/DeviceGray", 1, true},
        // A PDF reader ignores a TIFF's orientation: the page is stored upright.
        PictureKindCase{"BilevelTiffStoredTurnedGoesInUprightAsGroup4", QImage::Format_Mono, qRgb(255, 255, 255),
                        Writer::OurTiff, "/CCITTFaxDecode", "/DeviceGray", 1, false, 6},
        PictureKindCase{"GreyTiffStoredUpsideDownGoesInUpright", QImage::Format_Grayscale8, qRgb(150, 150, 150),
                        Writer::OurTiff, "/FlateDecode", "/DeviceGray", 8, false, 4},
        PictureKindCase{"ColourTiffStoredTransposedGoesInUpright", QImage::Format_RGB888, qRgb(40, 160, 90),
                        Writer::OurTiff, "/FlateDecode", "/DeviceRGB", 8, false, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfBuilderTest, PagesComeInTheOrderAddedAndPdfSourcesGiveAllOrOnePage)
{
    PdfBuilder first({});
    for (int index = 1; index <= 3; ++index) {
        // The widths of 100, 200 and 300 points serve as page names in the finished document.
        const QString source = writeQtPng(file(QStringLiteral("p%1.png").arg(index)),
                                          markedPicture(100 * index, 100, Qt::white, 72));
        ASSERT_EQ(first.addFile(source), kNoErr);
    }
    const QString three = file(QStringLiteral("three.pdf"));
    ASSERT_EQ(first.write(three, OutputFile::Commit::Replace), kNoErr);

    PdfBuilder second({});
    ASSERT_EQ(second.addFile(three), kNoErr);
    // The second argument is the turn and the third a page number counted from 1. Without a page
    // number, as in the line before, the whole PDF is added: 3 + 1 pages here, and the picture
    // makes 5.
    ASSERT_EQ(second.addFile(three, 0, 2), kNoErr);
    ASSERT_EQ(second.addFile(writeQtPng(file(QStringLiteral("last.png")), markedPicture(500, 100, Qt::white, 72))),
              kNoErr);
    EXPECT_EQ(second.pageCount(), 5);
    // Pages copied from a PDF count as something other than pictures, even when that PDF was
    // itself made from pictures.
    EXPECT_FALSE(second.onlyPictures());
    const QString five = file(QStringLiteral("five.pdf"));
    ASSERT_EQ(second.write(five, OutputFile::Commit::Replace), kNoErr);

    const std::vector<ShownPage> pages = shownPages(five);
    ASSERT_EQ(pages.size(), 5u);
    const double widths[] = {100, 200, 300, 200, 500};
    for (int index = 0; index < 5; ++index)
        EXPECT_TRUE(near(pages[index].points.width(), widths[index])) << "page " << index + 1;
    EXPECT_TRUE(qpdfCheckPasses(five));
}

TEST_F(PdfBuilderTest, TurnsAddToThePageRotationAlsoForCopiedPdfPages)
{
    const QString png = writeQtPng(file(QStringLiteral("wide.png")), markedPicture(200, 100, Qt::white, 72));
    PdfBuilder first({});
    // Turns are given in clockwise quarters, so 1 is stored as a rotation of 90 and the 200 x 100
    // picture is shown 100 points wide.
    ASSERT_EQ(first.addFile(png, 1), kNoErr);
    const QString turned = file(QStringLiteral("turned.pdf"));
    ASSERT_EQ(first.write(turned, OutputFile::Commit::Replace), kNoErr);

    PdfBuilder second({});
    // The copied page already has a rotation of 90, and the new quarter is added to it, giving
    // 180. For the fresh picture below, -1 becomes 270, since negative turns are brought into the
    // range from 0 up to 360.
    ASSERT_EQ(second.addFile(turned, 1), kNoErr);
    ASSERT_EQ(second.addFile(png, -1), kNoErr);
    const QString out = file(QStringLiteral("out.pdf"));
    ASSERT_EQ(second.write(out, OutputFile::Commit::Replace), kNoErr);

    const std::vector<ShownPage> before = shownPages(turned);
    const std::vector<ShownPage> after = shownPages(out);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(before[0].rotation, 90);
    EXPECT_TRUE(near(before[0].points.width(), 100)) << "a quarter turn shows the page upright";
    EXPECT_EQ(after[0].rotation, 180);
    EXPECT_EQ(after[1].rotation, 270);
}

struct MarkerCase {
    const char* name;
    bool creator;
    bool firstFromPdf;
};

class CreatorMarker : public PdfBuilderTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(CreatorMarker, FirstContentStreamBeginsWithTheMarkOnlyWhenAsked)
{
    const MarkerCase& row = GetParam();
    const QString png = writeQtPng(file(QStringLiteral("a.png")), markedPicture(50, 50, Qt::white, 72));
    QString first = png;
    if (row.firstFromPdf) {
        // This source is written without the creator mark, so a mark found in the final document
        // can only come from the second builder.
        PdfBuilder plain({});
        ASSERT_EQ(plain.addFile(png), kNoErr);
        first = file(QStringLiteral("plain.pdf"));
        ASSERT_EQ(plain.write(first, OutputFile::Commit::Replace), kNoErr);
    }
    PdfBuilder builder({.creatorMarker = row.creator});
    ASSERT_EQ(builder.addFile(first), kNoErr);
    ASSERT_EQ(builder.addFile(png), kNoErr);
    const QString out = file(QStringLiteral("out.pdf"));
    ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
    // Equality with the flag checks both directions in one line: the mark is there when asked for
    // and absent when not. For a copied page it has to come before the content the page already
    // had.
    EXPECT_EQ(firstContentStream(out).startsWith(kMORIX_PFINF_TYPE), row.creator);
    // Searching the file's raw bytes finds the mark only if the stream holding it is not
    // compressed.
    EXPECT_EQ(fileBytes(out).contains(kMORIX_PFINF_TYPE), row.creator) << "the mark is stored readable";
    EXPECT_EQ(shownPages(out).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(PdfBuilder, CreatorMarker,
                         ::testing::Values(MarkerCase{"MarkedPicturePage", true, false},
                                           MarkerCase{"UnmarkedPicturePage", false, false},
                                           MarkerCase{"MarkedCopiedPdfPage", true, true},
                                           MarkerCase{"UnmarkedCopiedPdfPage", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfBuilderTest, ThumbnailsAreSmallPicturesOfEveryPageWhenAsked)
{
    const QString jpeg = writeQtJpeg(file(QStringLiteral("a.jpg")), markedPicture(600, 300, Qt::red, 150));
    const QString png = writeQtPng(file(QStringLiteral("b.png")), markedPicture(300, 600, Qt::blue, 150));
    // Both rounds write to the same path, so the second also shows that Replace leaves no
    // thumbnail from the first document.
    for (bool thumbnails : {true, false}) {
        PdfBuilder builder({.thumbnails = thumbnails});
        ASSERT_EQ(builder.addFile(jpeg), kNoErr);
        ASSERT_EQ(builder.addFile(png), kNoErr);
        const QString out = file(QStringLiteral("thumbs.pdf"));
        ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
        // The longer side comes to 106 and the 2:1 shape is kept: 600 x 300 gives 106 x 53, and
        // the upright picture gives 53 x 106. An unset QSizeF stands for a page without a
        // thumbnail.
        EXPECT_EQ(thumbnailSize(out, 0), thumbnails ? QSizeF(106, 53) : QSizeF());
        EXPECT_EQ(thumbnailSize(out, 1), thumbnails ? QSizeF(53, 106) : QSizeF());
        EXPECT_EQ(pageImages(out, 0).at(0).rawStream, fileBytes(jpeg)) << "a thumbnail never changes the page";
    }
}

TEST_F(PdfBuilderTest, ReducedPagesKeepTheirSizeAtLowerResolution)
{
    // 600 x 300 pixels at 300 dpi are 2 x 1 inches. Reducing to 400 x 200 pixels brings that to
    // 200 dpi, while the page must stay 144 points wide. The lossless PNG is also stored as JPEG
    // in this mode.
    const QString png = writeQtPng(file(QStringLiteral("scan.png")), markedPicture(600, 300, Qt::green, 300));
    PdfBuilder builder({.images = PdfImageHandling::Reduce});
    ASSERT_EQ(builder.addFile(png), kNoErr);
    const QString out = file(QStringLiteral("small.pdf"));
    ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
    const PageImage image = pageImages(out, 0).at(0);
    EXPECT_EQ(image.filter, QByteArray("/DCTDecode"));
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 200);
    EXPECT_TRUE(near(shownPages(out).at(0).points.width(), 144));
}

TEST_F(PdfBuilderTest, SnapshotKeepsAPageFileAsItWasWhenAdded)
{
    const QString page = writeQtJpeg(file(QStringLiteral("page.jpg")), markedPicture(80, 80, Qt::red, 72));
    const QByteArray original = fileBytes(page);
    // JPEG pages are otherwise read from their path when the PDF is written. Without the snapshot
    // the write would find the blue picture that takes this path below, and the page would change
    // after it was added.
    PdfBuilder builder({.snapshotSources = true});
    ASSERT_EQ(builder.addFile(page), kNoErr);
    // The next page's working copy replaces the file by renaming, as writers do.
    const QString next = writeQtJpeg(file(QStringLiteral("next.jpg")), markedPicture(80, 80, Qt::blue, 72));
    ASSERT_TRUE(QFile::remove(page));
    ASSERT_TRUE(QFile::rename(next, page));
    const QString out = file(QStringLiteral("out.pdf"));
    ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
    EXPECT_EQ(pageImages(out, 0).at(0).rawStream, original);
}

// A source that addFile must turn down and the code it must give. Content left empty means that
// the test writes no file, which is how the missing file is set up.
struct RefusedSourceCase {
    const char* name;
    QByteArray content;   // empty: no file at all
    int pdfPage;
    StatusCode expected;
};

class RefusedSources : public PdfBuilderTest, public ::testing::WithParamInterface<RefusedSourceCase> {};

TEST_P(RefusedSources, AddFileReportsWhyAndAddsNothing)
{
    const RefusedSourceCase& row = GetParam();
    const QString source = file(QStringLiteral("source"));
    if (!row.content.isEmpty())
        writeTestFile(source, row.content);
    PdfBuilder builder({});
    // The code tells the cases apart: a missing file, a file of no known kind, and one that starts
    // like a PDF or JPEG but cannot be read. Only the last kind is also named by unreadableSource.
    EXPECT_EQ(builder.addFile(source, 0, row.pdfPage), row.expected);
    // A damaged source is named, so the user hears of it and not of the folder written into.
    EXPECT_EQ(builder.unreadableSource(), row.expected == kPdfCantReadErr ? source : QString());
    EXPECT_EQ(builder.pageCount(), 0);
    // The refused source must leave the builder empty, and a builder without pages refuses to
    // write before any file appears.
    EXPECT_EQ(builder.write(file(QStringLiteral("out.pdf")), OutputFile::Commit::Replace), kParamErr)
        << "an empty document is not written";
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("out.pdf"))));
}

// The truncated JPEG header ends in a zero byte. Its length of 5 is passed along because
// QByteArray would otherwise stop at that zero and drop it.
INSTANTIATE_TEST_SUITE_P(
    PdfBuilder, RefusedSources,
    ::testing::Values(RefusedSourceCase{"MissingFile", {}, 0, kFnfErr},
                      RefusedSourceCase{"NotAPicture", "plain text, not a picture", 0, kParamErr},
                      RefusedSourceCase{"DamagedPdf", "%PDF-1.4\n1 0 obj << /Type /Cat", 0, kPdfCantReadErr},
                      RefusedSourceCase{"TruncatedJpegHeader", QByteArray("\xFF\xD8\xFF\xE0\x00", 5), 0, kPdfCantReadErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfBuilderTest, PageBeyondTheSourceIsRefused)
{
    PdfBuilder one({});
    ASSERT_EQ(one.addFile(writeQtPng(file(QStringLiteral("a.png")), markedPicture(40, 40, Qt::white))), kNoErr);
    const QString pdf = file(QStringLiteral("one.pdf"));
    ASSERT_EQ(one.write(pdf, OutputFile::Commit::Replace), kNoErr);
    PdfBuilder builder({});
    // The PDF itself is sound and has one page, so asking for page 2 is an error in the request
    // and not an unreadable source.
    EXPECT_EQ(builder.addFile(pdf, 0, 2), kParamErr);
    EXPECT_EQ(builder.pageCount(), 0);
}

class FailingCommits : public PdfBuilderTest {
protected:
    // The hook and the room limit are static in OutputFile and would otherwise reach into the
    // tests that follow. An empty hook and a room of -1 take both away, also after a failed
    // assertion, since TearDown still runs then.
    void TearDown() override
    {
        OutputFile::setBeforeCommitHookForTest({});
        OutputFile::setWriteRoomForTest(-1);
        PdfBuilderTest::TearDown();
    }
};

// A disk that fills up while a PDF is written, on each road a PDF takes: the
// write says so as a full disk, wherever it stops, and the destination keeps
// what it held with no temporary left beside it; with room again the same
// pages make a sound file.
enum class Road { PicturesDirect, PagesThroughQpdf, Append };

struct FullDiskCase {
    const char* name;
    Road road;
};

class FullDisk : public FailingCommits, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    // Writes the road's document to `target`.
    StatusCode write(const QString& target)
    {
        // The first two roads make the same call; what separates them is the pages the test has
        // put into the builder. A copied PDF page sends the document through qpdf. Appending needs
        // no builder but an existing target.
        switch (GetParam().road) {
        case Road::PicturesDirect:
        case Road::PagesThroughQpdf:
            return builder->write(target, OutputFile::Commit::Replace);
        case Road::Append:
            return PdfAppend::appendPages(target, pagesPdf);
        }
        return kParamErr;
    }

    // Kept in the fixture because one builder is written many times: once for the reference, then
    // once for each amount of room. A failed write must leave its pages usable for the next.
    std::unique_ptr<PdfBuilder> builder;
    // Set by the test before write is called. It is the source of the copied pages on the qpdf
    // road and of the added pages on the append road.
    QString pagesPdf;
};

TEST_P(FullDisk, IsToldAndLeavesTheDestinationAsItWas)
{
    const QString jpeg = writeQtJpeg(file(QStringLiteral("a.jpg")), markedPicture(300, 200, Qt::yellow, 100));
    const QString png = writeQtPng(file(QStringLiteral("b.png")), markedPicture(120, 80, Qt::cyan, 100));
    PdfBuilder pictures({.thumbnails = true});
    ASSERT_EQ(pictures.addFile(jpeg), kNoErr);
    ASSERT_EQ(pictures.addFile(png), kNoErr);
    pagesPdf = file(QStringLiteral("pages.pdf"));
    ASSERT_EQ(pictures.write(pagesPdf, OutputFile::Commit::Replace), kNoErr);

    const QString target = file(QStringLiteral("Scan.pdf"));
    QByteArray before = "the old document";
    // Thumbnails are on, so the limit also falls on documents that carry them.
    builder = std::make_unique<PdfBuilder>(PdfBuilder::Options{.thumbnails = true});
    ASSERT_EQ(builder->addFile(jpeg), kNoErr);
    if (GetParam().road == Road::PagesThroughQpdf) {
        ASSERT_EQ(builder->addFile(pagesPdf, 1), kNoErr);
    }
    if (GetParam().road == Road::Append) {
        // Appending needs a real PDF to add to, so the old content is a one-page document here;
        // the other roads only replace the target and make do with plain text.
        ASSERT_EQ(builder->write(target, OutputFile::Commit::Replace), kNoErr);
        before = fileBytes(target);
    } else {
        writeTestFile(target, before);
    }
    // Taken once all the sources and the target exist, so a later difference can only be a file
    // that a write left behind.
    const QStringList files = visibleFiles(folder());

    const QString reference = path(QStringLiteral("reference/Scan.pdf"));
    QDir().mkpath(QFileInfo(reference).absolutePath());
    // The reference lies in a folder of its own, which keeps it out of the listing of the output
    // folder. It starts as a copy of the target because the append road adds pages to what is
    // there; the other roads replace it.
    QFile::copy(target, reference);
    ASSERT_EQ(GetParam().road == Road::Append ? PdfAppend::appendPages(reference, pagesPdf)
                                              : builder->write(reference, OutputFile::Commit::Replace),
              kNoErr);
    // The size of a complete result sets the limits below. This relies on the same pages giving
    // the same number of bytes at each write.
    const qint64 size = QFileInfo(reference).size();

    // The write is stopped at the very start, after a few bytes, halfway and one byte before the
    // end. The last catches an error that shows only when the final bytes are flushed. For the
    // append road, too, the room is measured against the whole finished file and not just the
    // added pages.
    for (const qint64 room : {qint64(0), qint64(9), size / 2, size - 1}) {
        SCOPED_TRACE(room);
        OutputFile::setWriteRoomForTest(room);
        EXPECT_EQ(write(target), kDskFulErr);
        EXPECT_EQ(fileBytes(target), before);
        EXPECT_EQ(visibleFiles(folder()), files);
    }
    // Room for exactly the finished size has to be enough, which together with the failure at size
    // - 1 fixes the limit to the byte.
    OutputFile::setWriteRoomForTest(size);
    ASSERT_EQ(write(target), kNoErr);
    EXPECT_EQ(QFileInfo(target).size(), size);
    QString report;
    // Matching sizes do not prove a sound document, so qpdf checks its structure as well.
    EXPECT_TRUE(qpdfCheckPasses(target, &report)) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(PdfBuilder, FullDisk,
                         ::testing::Values(FullDiskCase{"PicturesWrittenDirectly", Road::PicturesDirect},
                                           FullDiskCase{"PdfPagesWrittenThroughQpdf", Road::PagesThroughQpdf},
                                           FullDiskCase{"PagesAppended", Road::Append}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailingCommits, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const QString png = writeQtPng(file(QStringLiteral("a.png")), markedPicture(40, 40, Qt::white));
    const QString target = file(QStringLiteral("target.pdf"));
    writeTestFile(target, "the old document");
    const QStringList before = visibleFiles(folder());

    // The hook runs once the new document is written but before it takes the destination's name.
    // Its error must come back from write unchanged, with the finished temporary removed.
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString&) { return kDskFulErr; });
    PdfBuilder builder({});
    ASSERT_EQ(builder.addFile(png), kNoErr);
    EXPECT_EQ(builder.write(target, OutputFile::Commit::Replace), kDskFulErr);
    EXPECT_EQ(fileBytes(target), QByteArray("the old document"));
    EXPECT_EQ(visibleFiles(folder()), before);
}

TEST_F(FailingCommits, ANameTakenWhileWritingIsNeverOverwritten)
{
    const QString png = writeQtPng(file(QStringLiteral("a.png")), markedPicture(40, 40, Qt::white));
    const QString target = file(QStringLiteral("Scan.pdf"));
    // The other file appears after the write has begun, so a check for the name made only at the
    // start would miss it. Returning kNoErr lets the commit go on and meet the taken name itself.
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString& destination) {
        writeTestFile(destination, "someone else's file");
        return kNoErr;
    });
    PdfBuilder builder({});
    ASSERT_EQ(builder.addFile(png), kNoErr);
    EXPECT_EQ(builder.write(target, OutputFile::Commit::KeepExisting), kDupFNErr);
    EXPECT_EQ(fileBytes(target), QByteArray("someone else's file"));
    // The names sort by character code, where the capital S comes before the small a. A temporary
    // left behind would show up as a third entry.
    EXPECT_EQ(visibleFiles(folder()), QStringList({QStringLiteral("Scan.pdf"), QStringLiteral("a.png")}));
}

TEST_F(PdfBuilderTest, AMixedDocumentPassesTheStructureCheck)
{
    QImage mono = markedPicture(200, 200, Qt::white, 200, QImage::Format_Mono);
    const QString tiff = file(QStringLiteral("mono.tif"));
    QDir().mkpath(folder());
    ASSERT_EQ(TiffCodec::write(mono, tiff), kNoErr);
    const QString jpeg = writeQtJpeg(file(QStringLiteral("c.jpg")), markedPicture(300, 200, Qt::yellow, 100));
    // A turned JPEG and a bilevel TIFF, with mark and thumbnails, form the inner document, so the
    // outer one has to copy pages that already carry all of these.
    PdfBuilder first({.creatorMarker = true, .thumbnails = true});
    ASSERT_EQ(first.addFile(jpeg, 1), kNoErr);
    ASSERT_EQ(first.addFile(tiff), kNoErr);
    const QString inner = file(QStringLiteral("inner.pdf"));
    ASSERT_EQ(first.write(inner, OutputFile::Commit::Replace), kNoErr);
    PdfBuilder second({.creatorMarker = true, .thumbnails = true});
    // Three more quarters are added to both inner pages. The first already had one quarter, so its
    // turns add up to a full circle.
    ASSERT_EQ(second.addFile(inner, 3), kNoErr);
    ASSERT_EQ(second.addFile(jpeg), kNoErr);
    const QString out = file(QStringLiteral("mixed.pdf"));
    ASSERT_EQ(second.write(out, OutputFile::Commit::Replace), kNoErr);
    QString report;
    EXPECT_TRUE(qpdfCheckPasses(inner, &report)) << report.toStdString();
    EXPECT_TRUE(qpdfCheckPasses(out, &report)) << report.toStdString();
    // Two pages copied from the inner document and one new JPEG page.
    EXPECT_EQ(shownPages(out).size(), 3u);
}

} // namespace

// JPEG pages are read from their files only while the PDF is written: one
// gone by then fails the write instead of leaving a page without picture.
TEST_F(PdfBuilderTest, AJpegPageGoneBeforeTheWriteFailsItAndWritesNothing)
{
    const QString first = writeQtJpeg(file(QStringLiteral("a.jpg")), markedPicture(60, 40, Qt::red, 72));
    const QString second = writeQtJpeg(file(QStringLiteral("b.jpg")), markedPicture(60, 40, Qt::blue, 72));
    PdfBuilder builder({});
    ASSERT_EQ(builder.addFile(first), kNoErr);
    ASSERT_EQ(builder.addFile(second), kNoErr);
    // The file goes after addFile has accepted it and no snapshot was asked for, so only the write
    // can notice the loss.
    ASSERT_TRUE(QFile::remove(second));
    EXPECT_EQ(builder.write(file(QStringLiteral("out.pdf")), OutputFile::Commit::Replace), kPdfCantWriteErr);
    // Neither the document nor a temporary may remain, although the first page's picture was still
    // there to be read.
    EXPECT_EQ(visibleFiles(folder()), QStringList({QStringLiteral("a.jpg")}));
}

namespace {

// A save that was killed leaves its spill folder in Temp; the next PDF that
// needs one removes those whose writer no longer runs, and nothing else.
TEST_F(PdfBuilderTest, StaleSpillFoldersAreRemovedByTheNextPdf)
{
    // A pid beyond the kernel's limit: no process runs it.
    constexpr qint64 kNoProcess = 0x7FFFFFF0;
    const qint64 self = ProcessServices::currentPid();
    const QString temp = PlatformPaths::tempDir();
    // The name carries the writer's process id, then its start time, then a random part. The start
    // time matters because a process id can be given out again: the kept folder below matches this
    // process in both.
    const QString stale = QStringLiteral("pdf-%1-4242-AbC123").arg(kNoProcess);
    const QStringList kept {
        QStringLiteral("pdf-%1-%2-XyZ789").arg(self).arg(ProcessServices::startTime(self)),   // a save running now
        QStringLiteral("pdf-notes"),                                                        // not a name of ours
        QStringLiteral("OCR_WK"),
    };
    // A named list: a range over `QStringList(kept) << stale` would outlive
    // the temporary that operator<< returns a reference to.
    const QStringList spilled = kept + QStringList{stale};
    for (const QString& name : spilled)
        writeTestFile(temp + QLatin1Char('/') + name + QStringLiteral("/1.bin"), "spilled page");

    PdfBuilder builder({});
    // An added image is what makes the builder need a spill folder, and with it comes the removal
    // of stale ones. The check follows at once, before any PDF is written.
    ASSERT_EQ(builder.addImage(markedPicture(40, 40, Qt::white)), kNoErr);
    EXPECT_FALSE(QFileInfo::exists(temp + QLatin1Char('/') + stale));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(temp + QLatin1Char('/') + name + QStringLiteral("/1.bin"))) << name.toStdString();
}

// A PDF source is opened once for all the pages rendered from it.
TEST_F(PdfBuilderTest, APdfSourceIsOpenedOnceForItsThumbnails)
{
    PdfBuilder pages({});
    for (const QColor colour : {Qt::red, Qt::green, Qt::blue})
        ASSERT_EQ(pages.addImage(markedPicture(60, 40, colour, 72)), kNoErr);
    const QString source = file(QStringLiteral("three.pdf"));
    ASSERT_EQ(pages.write(source, OutputFile::Commit::Replace), kNoErr);

    // The counter runs for the whole process and earlier tests may have raised it, so only the
    // difference is checked.
    const int before = PopplerPages::Document::openedForTest();
    PdfBuilder builder({.thumbnails = true});
    ASSERT_EQ(builder.addFile(source), kNoErr);
    EXPECT_EQ(builder.pageCount(), 3);
    // Three thumbnails were rendered from this source, yet the document may be opened only once;
    // opening it for each page would give 3.
    EXPECT_EQ(PopplerPages::Document::openedForTest() - before, 1);
}

} // namespace

namespace {

// A searchable document needs every page's picture for its text layer: a
// PDF page that cannot be rendered fails the file as a text-layer failure
// instead of going out without text, and none of the file's pages stay.
TEST_F(PdfBuilderTest, ASearchablePageThatCannotBeRenderedIsATextLayerFailure)
{
    const QByteArray page = "q 0 0 1 rg 0 0 100 100 re f Q";
    // The document has no cross-reference table, so a reader has to find the objects by scanning.
    // Page 1 has proper contents, which means that the failure comes only after one page has been
    // handled.
    const QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                           "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
                           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >> endobj\n"
                           "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 42 >> endobj\n"
                           "5 0 obj << /Length " + QByteArray::number(page.size()) + " >>\nstream\n" + page
        + "\nendstream\nendobj\ntrailer << /Root 1 0 R /Size 6 >>\n%%EOF\n";
    // Page 2's contents are a number: the renderer refuses the page.
    const QString source = file(QStringLiteral("bad-page.pdf"));
    writeTestFile(source, pdf);

    PdfBuilder plain({});
    // Without a text layer the pages are copied as they are, so the bad contents of page 2 go
    // unnoticed and both pages are taken.
    EXPECT_EQ(plain.addFile(source), kNoErr) << "copied pages need no rendering";
    EXPECT_EQ(plain.pageCount(), 2);

    PdfBuilder searchable({.searchable = true});
    EXPECT_EQ(searchable.addFile(source), kPdfOcrErr);
    // Page 1 could be rendered, but it must go as well: a file is added whole or not at all.
    EXPECT_EQ(searchable.pageCount(), 0);
    // The note that PDF pages were added is taken back together with the pages, so the builder is
    // as it was before the call.
    EXPECT_TRUE(searchable.onlyPictures());
}

} // namespace
