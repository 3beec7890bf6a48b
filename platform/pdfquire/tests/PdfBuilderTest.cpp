#include "PdfBuilder.h"
#include "PdfCreatorMarker.h"
#include "PdfStatus.h"
#include "PdfTestFiles.h"
#include "TempHome.h"
#include "TiffCodec.h"

#include <QDir>
#include <QFile>

namespace {

bool near(double a, double b, double tolerance = 0.05)
{
    return std::abs(a - b) <= tolerance;
}

bool nearColour(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QStringList visibleFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class PdfBuilderTest : public TempHome {
protected:
    QString folder() const { return path(QStringLiteral("out")); }
    QString file(const QString& name) const { return path(QStringLiteral("out/") + name); }
};

enum class Writer { QtJpeg, QtPng, OurTiff };

struct PictureKindCase {
    const char* name;
    QImage::Format format;
    QRgb fill;
    Writer writer;
    const char* filter;
    const char* colourSpace;
    int bitsPerComponent;
    bool sameBytes;
};

class PictureKinds : public PdfBuilderTest, public ::testing::WithParamInterface<PictureKindCase> {};

TEST_P(PictureKinds, StoreEachPictureAsItsKindAndSizeThePageFromItsResolution)
{
    const PictureKindCase& row = GetParam();
    QImage picture = markedPicture(240, 120, QColor::fromRgba(row.fill), 120, row.format);
    QString source;
    switch (row.writer) {
    case Writer::QtJpeg: source = writeQtJpeg(file(QStringLiteral("in.jpg")), picture); break;
    case Writer::QtPng: source = writeQtPng(file(QStringLiteral("in.png")), picture); break;
    case Writer::OurTiff:
        source = file(QStringLiteral("in.tif"));
        QDir().mkpath(folder());
        ASSERT_EQ(TiffCodec::write(picture, source), kNoErr);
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
    if (row.sameBytes) {
        EXPECT_EQ(images[0].rawStream, fileBytes(source)) << "JPEG data must go in unchanged";
    }

    const std::vector<ShownPage> pages = shownPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(near(pages[0].points.width(), 144)) << pages[0].points.width();
    EXPECT_TRUE(near(pages[0].points.height(), 72)) << pages[0].points.height();
    const QRgb expectedFill = qAlpha(row.fill) == 0 ? qRgb(255, 255, 255) : row.fill;
    EXPECT_TRUE(nearColour(pages[0].centre, expectedFill)) << std::hex << pages[0].centre;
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
                        Writer::OurTiff, "/CCITTFaxDecode", "/DeviceGray", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfBuilderTest, PagesComeInTheOrderAddedAndPdfSourcesGiveAllOrOnePage)
{
    PdfBuilder first({});
    for (int index = 1; index <= 3; ++index) {
        const QString source = writeQtPng(file(QStringLiteral("p%1.png").arg(index)),
                                          markedPicture(100 * index, 100, Qt::white, 72));
        ASSERT_EQ(first.addFile(source), kNoErr);
    }
    const QString three = file(QStringLiteral("three.pdf"));
    ASSERT_EQ(first.write(three, OutputFile::Commit::Replace), kNoErr);

    PdfBuilder second({});
    ASSERT_EQ(second.addFile(three), kNoErr);
    ASSERT_EQ(second.addFile(three, 0, 2), kNoErr);
    ASSERT_EQ(second.addFile(writeQtPng(file(QStringLiteral("last.png")), markedPicture(500, 100, Qt::white, 72))),
              kNoErr);
    EXPECT_EQ(second.pageCount(), 5);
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
    ASSERT_EQ(first.addFile(png, 1), kNoErr);
    const QString turned = file(QStringLiteral("turned.pdf"));
    ASSERT_EQ(first.write(turned, OutputFile::Commit::Replace), kNoErr);

    PdfBuilder second({});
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
    EXPECT_EQ(firstContentStream(out).startsWith(kMORIX_PFINF_TYPE), row.creator);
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
    for (bool thumbnails : {true, false}) {
        PdfBuilder builder({.thumbnails = thumbnails});
        ASSERT_EQ(builder.addFile(jpeg), kNoErr);
        ASSERT_EQ(builder.addFile(png), kNoErr);
        const QString out = file(QStringLiteral("thumbs.pdf"));
        ASSERT_EQ(builder.write(out, OutputFile::Commit::Replace), kNoErr);
        EXPECT_EQ(thumbnailSize(out, 0), thumbnails ? QSizeF(106, 53) : QSizeF());
        EXPECT_EQ(thumbnailSize(out, 1), thumbnails ? QSizeF(53, 106) : QSizeF());
        EXPECT_EQ(pageImages(out, 0).at(0).rawStream, fileBytes(jpeg)) << "a thumbnail never changes the page";
    }
}

TEST_F(PdfBuilderTest, ReducedPagesKeepTheirSizeAtLowerResolution)
{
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
    EXPECT_EQ(builder.addFile(source, 0, row.pdfPage), row.expected);
    EXPECT_EQ(builder.pageCount(), 0);
    EXPECT_EQ(builder.write(file(QStringLiteral("out.pdf")), OutputFile::Commit::Replace), kParamErr)
        << "an empty document is not written";
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("out.pdf"))));
}

INSTANTIATE_TEST_SUITE_P(
    PdfBuilder, RefusedSources,
    ::testing::Values(RefusedSourceCase{"MissingFile", {}, 0, kFnfErr},
                      RefusedSourceCase{"NotAPicture", "plain text, not a picture", 0, kParamErr},
                      RefusedSourceCase{"DamagedPdf", "%PDF-1.4\n1 0 obj << /Type /Cat", 0, kPdfCantWriteErr},
                      RefusedSourceCase{"TruncatedJpegHeader", QByteArray("\xFF\xD8\xFF\xE0\x00", 5), 0, kIoErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfBuilderTest, PageBeyondTheSourceIsRefused)
{
    PdfBuilder one({});
    ASSERT_EQ(one.addFile(writeQtPng(file(QStringLiteral("a.png")), markedPicture(40, 40, Qt::white))), kNoErr);
    const QString pdf = file(QStringLiteral("one.pdf"));
    ASSERT_EQ(one.write(pdf, OutputFile::Commit::Replace), kNoErr);
    PdfBuilder builder({});
    EXPECT_EQ(builder.addFile(pdf, 0, 2), kParamErr);
    EXPECT_EQ(builder.pageCount(), 0);
}

class FailingCommits : public PdfBuilderTest {
protected:
    void TearDown() override
    {
        OutputFile::setBeforeCommitHookForTest({});
        PdfBuilderTest::TearDown();
    }
};

TEST_F(FailingCommits, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const QString png = writeQtPng(file(QStringLiteral("a.png")), markedPicture(40, 40, Qt::white));
    const QString target = file(QStringLiteral("target.pdf"));
    writeTestFile(target, "the old document");
    const QStringList before = visibleFiles(folder());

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
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString& destination) {
        writeTestFile(destination, "someone else's file");
        return kNoErr;
    });
    PdfBuilder builder({});
    ASSERT_EQ(builder.addFile(png), kNoErr);
    EXPECT_EQ(builder.write(target, OutputFile::Commit::KeepExisting), kDupFNErr);
    EXPECT_EQ(fileBytes(target), QByteArray("someone else's file"));
    EXPECT_EQ(visibleFiles(folder()), QStringList({QStringLiteral("Scan.pdf"), QStringLiteral("a.png")}));
}

TEST_F(PdfBuilderTest, AMixedDocumentPassesTheStructureCheck)
{
    QImage mono = markedPicture(200, 200, Qt::white, 200, QImage::Format_Mono);
    const QString tiff = file(QStringLiteral("mono.tif"));
    QDir().mkpath(folder());
    ASSERT_EQ(TiffCodec::write(mono, tiff), kNoErr);
    const QString jpeg = writeQtJpeg(file(QStringLiteral("c.jpg")), markedPicture(300, 200, Qt::yellow, 100));
    PdfBuilder first({.creatorMarker = true, .thumbnails = true});
    ASSERT_EQ(first.addFile(jpeg, 1), kNoErr);
    ASSERT_EQ(first.addFile(tiff), kNoErr);
    const QString inner = file(QStringLiteral("inner.pdf"));
    ASSERT_EQ(first.write(inner, OutputFile::Commit::Replace), kNoErr);
    PdfBuilder second({.creatorMarker = true, .thumbnails = true});
    ASSERT_EQ(second.addFile(inner, 3), kNoErr);
    ASSERT_EQ(second.addFile(jpeg), kNoErr);
    const QString out = file(QStringLiteral("mixed.pdf"));
    ASSERT_EQ(second.write(out, OutputFile::Commit::Replace), kNoErr);
    QString report;
    EXPECT_TRUE(qpdfCheckPasses(inner, &report)) << report.toStdString();
    EXPECT_TRUE(qpdfCheckPasses(out, &report)) << report.toStdString();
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
    ASSERT_TRUE(QFile::remove(second));
    EXPECT_EQ(builder.write(file(QStringLiteral("out.pdf")), OutputFile::Commit::Replace), kPdfCantWriteErr);
    EXPECT_EQ(visibleFiles(folder()), QStringList({QStringLiteral("a.jpg")}));
}
