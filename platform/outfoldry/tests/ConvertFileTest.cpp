/*
 * Runs conversions, resizes and a merge through COutfoldry on pictures made on the spot, then
 * reads the results back with separate readers for JPEG, TIFF, PICT, PDF and Exif. The
 * parameterized suites run one test body over a table: Conversions varies the target format,
 * ExifSequence the operation that writes. The remaining tests cover Exif values, JPEG quality,
 * refused input and the fitting of a picture into a box. Files live in the folder of the
 * ExportTest fixture, and several checks count its entries, so an extra file written by a test
 * changes the expected numbers.
 */
#include "COutfoldry.h"
#include "ExportTestFiles.h"
#include "MFPEXIFManager.h"
#include "PdfBuilder.h"
#include "PictTestDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tiffio.h>

namespace {

// Compares the three channels one by one and leaves alpha out; a difference equal to the tolerance
// still passes.
bool closeColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What each written file must read back as through a reader that is not ours.
struct ConversionCase {
    // Becomes the last part of the test's name through the generator at the instantiation, so it
    // must be unique in the table and hold letters, digits or underscores.
    const char* name;
    // Picks the format the converter writes and also the branch of checks below; an extension
    // without a branch of its own ends up in the PDF checks.
    const char* extension;
    // The pixel format of the source picture. Format_Mono makes the bilevel cases, which expect
    // other components, compression and bit depth than colour.
    QImage::Format format;
};

class Conversions : public ExportTest, public ::testing::WithParamInterface<ConversionCase> {};

// Converts one 300 by 200 picture at 150 dpi and checks the facts the target format can tell:
// size, resolution and, where it applies, how the pixels are coded.
TEST_P(Conversions, WrittenFileReadsBackWithItsSizeAndResolution)
{
    const ConversionCase& row = GetParam();
    const QImage picture = markedPicture(300, 200, QColor(40, 120, 220), 150, row.format);
    const QString source = writeQtPng(file(QStringLiteral("source.png")), picture);
    const QString target = file(QStringLiteral("out.") + QLatin1String(row.extension));
    ASSERT_EQ(COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), QUrl::fromLocalFile(target)), kNoErr);
    // The two files are the source and the output. Hidden entries are counted too, so a temporary
    // file with a leading dot would be noticed.
    EXPECT_EQ(QDir(file(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    const QString extension = QLatin1String(row.extension);
    const bool bilevel = row.format == QImage::Format_Mono;
    if (extension == QLatin1String("jpg")) {
        const JpegFacts facts = readJpegHeader(target);
        EXPECT_EQ(facts.size, QSize(300, 200));
        EXPECT_EQ(facts.densityUnit, 1);
        EXPECT_EQ(facts.density, QSize(150, 150));
        // JPEG has no one-bit samples, so a bilevel source is expected as a single grey component
        // instead of three colour ones.
        EXPECT_EQ(facts.components, bilevel ? 1 : 3);
    } else if (extension == QLatin1String("tif")) {
        const TiffFacts facts = readTiffHeader(target);
        EXPECT_EQ(facts.size, QSize(300, 200));
        // Group 4 codes bilevel pixels and nothing else, so the colour case needs LZW, which is
        // lossless as well.
        EXPECT_EQ(facts.compression, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        EXPECT_EQ(facts.bitsPerSample, bilevel ? 1 : 8);
        EXPECT_FLOAT_EQ(facts.xResolution, 150);
        EXPECT_EQ(facts.resolutionUnit, RESUNIT_INCH);
    } else if (extension == QLatin1String("pct")) {
        QString error;
        const QImage decoded = decodePict(fileBytes(target), &error);
        ASSERT_FALSE(decoded.isNull()) << error.toStdString();
        EXPECT_EQ(decoded.size(), QSize(300, 200));
        // QImage keeps whole dots per metre: 150 dpi is 5905.5, which rounds to 5906 and reads
        // back as about 150.01. The tolerance covers that.
        EXPECT_NEAR(decoded.dotsPerMeterX() * 0.0254, 150, 0.05);
        EXPECT_EQ(decoded, picture.convertToFormat(QImage::Format_RGB888).copy()) << "PICT is lossless";
    } else {
        const std::vector<ShownPage> pages = shownPages(target);
        ASSERT_EQ(pages.size(), 1u);
        // Points are 1/72 inch, so 300 pixels at 150 dpi are 300 / 150 * 72 = 144 points, and 200
        // pixels are 96.
        EXPECT_NEAR(pages[0].points.width(), 144, 0.05);
        EXPECT_NEAR(pages[0].points.height(), 96, 0.05);
    }
    const QImage back(target);
    // The image is null for a format Qt has no reader for, and the pixel check is then skipped;
    // the format's own branch above has already looked at the file.
    if (!back.isNull()) {
        // The tolerance of 40 leaves room for JPEG loss. The background's green of 120 and blue of
        // 220 lie far outside it, so a mirrored or turned picture is told apart.
        EXPECT_TRUE(closeColour(back.pixel(10, 10), qRgb(0, 0, 0), 40)) << "top-left stays top-left";
    }
}

INSTANTIATE_TEST_SUITE_P(COutfoldry, Conversions,
                         ::testing::Values(ConversionCase{"ColourJpeg", "jpg", QImage::Format_RGB888},
                                           ConversionCase{"BilevelJpegIsGrey", "jpg", QImage::Format_Mono},
                                           ConversionCase{"ColourTiffLzw", "tif", QImage::Format_RGB888},
                                           ConversionCase{"BilevelTiffGroup4", "tif", QImage::Format_Mono},
                                           ConversionCase{"ColourPict", "pct", QImage::Format_RGB888},
                                           ConversionCase{"ColourPdf", "pdf", QImage::Format_RGB888}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks which Exif items come from the caller and which from the picture itself, in both file
// kinds that carry them.
TEST_F(ExportTest, UserDataGoesIntoJpegAndTiffFilesWithTheTruePageSize)
{
    const QString source = writeQtPng(file(QStringLiteral("page.png")), markedPicture(320, 240, Qt::white, 200));
    ExportOptions options;
    // The width of 9999 is wrong on purpose: the file must say 320, the real width. The last item
    // has a tag name that must not make the write fail.
    options.userData = {{QStringLiteral("Exif.Image.Model"), QStringLiteral("MFP-A4")},
                        {QStringLiteral("Exif.Photo.PixelXDimension"), 9999},
                        {QStringLiteral("Exif.Photo.FileSource"), 2},
                        {QStringLiteral("Exif.Photo.NoSuchTag"), 1}};
    for (const QString& name : {QStringLiteral("page.jpg"), QStringLiteral("page.tif")}) {
        ASSERT_EQ(COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), url(name), options), kNoErr)
            << name.toStdString();
        const QMap<QString, QString> exif = exifOf(file(name));
        EXPECT_EQ(exif.value(QStringLiteral("Exif.Image.Model")), QStringLiteral("MFP-A4")) << name.toStdString();
        EXPECT_EQ(exif.value(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("320"));
        EXPECT_EQ(exif.value(QStringLiteral("Exif.Photo.PixelYDimension")), QStringLiteral("240"));
        // Not among the items given above, so the value has to come from the 200 dpi of the source
        // picture.
        EXPECT_EQ(exif.value(QStringLiteral("Exif.Image.XResolution")), QStringLiteral("200/1"));
        EXPECT_EQ(exif.value(QStringLiteral("Exif.Photo.FileSource")), QStringLiteral("2"));
    }
    EXPECT_EQ(readTiffHeader(file(QStringLiteral("page.tif"))).size, QSize(320, 240)) << "Exif leaves the picture alone";

    // Without user data the same source must give a JPEG with no Exif, which shows that the items
    // above came from the options.
    ASSERT_EQ(COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), url(QStringLiteral("plain.jpg")), ExportOptions()),
              kNoErr);
    EXPECT_TRUE(exifOf(file(QStringLiteral("plain.jpg"))).isEmpty());
}

// Files written one after another, each with its own Exif or none: a file
// never carries the items an earlier write was given.
struct ExifSequenceCase {
    const char* name;
    // A plain function pointer, so that three operations with different signatures share one test
    // body. An operation that needs no second picture leaves that argument unnamed.
    StatusCode (*write)(const QUrl& source, const QUrl& second, const QUrl& destination, const ExportOptions& options);
};

StatusCode writeByConvert(const QUrl& source, const QUrl&, const QUrl& destination, const ExportOptions& options)
{
    return COutfoldry::ConvertFileNA(source, destination, options);
}

// The box is smaller than the 64 by 48 source, so the picture is really scaled, by 0.625 to 40 by
// 30, and not just passed through.
StatusCode writeByResize(const QUrl& source, const QUrl&, const QUrl& destination, const ExportOptions& options)
{
    OutfoldryRect bounds;
    bounds.right = 40;
    bounds.bottom = 30;
    return COutfoldry::ResizeFileNA(source, destination, bounds, options);
}

// The merge writes into its first part: a plain JPEG of the source at the destination.
StatusCode writeByMerge(const QUrl& source, const QUrl& second, const QUrl& destination, const ExportOptions& options)
{
    // Default options are used here, so Exif found in the merged file has to come from the options
    // given to the merge. A failed conversion is returned at once, as the merge would have no
    // first part.
    if (const StatusCode status = COutfoldry::ConvertFileNA(source, destination, ExportOptions()); status != kNoErr)
        return status;
    QUrl first = destination;
    QUrl other = second;
    const double offset[2] = {0, 0};
    const double whole[4] = {0, 0, 1, 1};
    return COutfoldry::DoMergeFileNA(first, other, 0, 0, 1, offset, whole, options);
}

class ExifSequence : public ExportTest, public ::testing::WithParamInterface<ExifSequenceCase> {};

// The order of the three writes matters: a full set of items, then a smaller set, then none. Items
// left over from an earlier write would show up in the second or the third file.
TEST_P(ExifSequence, EachFileCarriesOnlyItsOwnExif)
{
    const QUrl source = QUrl::fromLocalFile(writeQtPng(file(QStringLiteral("page.png")), markedPicture(64, 48, Qt::white)));
    const QUrl second = QUrl::fromLocalFile(writeQtPng(file(QStringLiteral("part2.png")), markedPicture(64, 48, Qt::red)));
    ExportOptions first;
    first.userData = {{QStringLiteral("Exif.Image.Model"), QStringLiteral("MFP-A4")},
                      {QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("first")}};
    ExportOptions other;
    other.userData = {{QStringLiteral("Exif.Image.Model"), QStringLiteral("MFP-B5")}};
    ASSERT_EQ(GetParam().write(source, second, url(QStringLiteral("one.jpg")), first), kNoErr);
    ASSERT_EQ(GetParam().write(source, second, url(QStringLiteral("two.jpg")), other), kNoErr);
    ASSERT_EQ(GetParam().write(source, second, url(QStringLiteral("three.jpg")), ExportOptions()), kNoErr);

    EXPECT_EQ(exifOf(file(QStringLiteral("one.jpg"))).value(QStringLiteral("Exif.Image.Model")), QStringLiteral("MFP-A4"));
    const QMap<QString, QString> two = exifOf(file(QStringLiteral("two.jpg")));
    EXPECT_EQ(two.value(QStringLiteral("Exif.Image.Model")), QStringLiteral("MFP-B5"));
    // The first file was given a comment and the second was not, so finding one here would mean it
    // was carried over.
    EXPECT_FALSE(two.contains(QStringLiteral("Exif.Photo.UserComment")));
    EXPECT_TRUE(exifOf(file(QStringLiteral("three.jpg"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(COutfoldry, ExifSequence,
                         ::testing::Values(ExifSequenceCase{"Convert", writeByConvert},
                                           ExifSequenceCase{"Resize", writeByResize},
                                           ExifSequenceCase{"Merge", writeByMerge}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows a page record from MFPEXIFManager through a conversion and back: its user data goes into
// the options, and a second manager reads the finished JPEG.
TEST_F(ExportTest, SavedJpegCarriesThePageSizeOfItsExifRecord)
{
    // The pixel size is an A4 page at 75 dpi: 620 / 75 * 25.4 is about 210 mm and 877 / 75 * 25.4
    // about 297 mm.
    const QString source = writeQtPng(file(QStringLiteral("MFP-A4/IMG_0001.png")), markedPicture(620, 877, Qt::white, 75));
    MFPEXIFManager record;
    // Takes the name of the folder holding the source, here MFP-A4, as the model name.
    record.setModelName(QFileInfo(QFileInfo(source).absolutePath()).fileName());
    record.setImageSize(QSizeF(620, 877));
    record.setResolution(75, 75);
    ExportOptions options;
    options.userData = record.createUserData();
    ASSERT_EQ(COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), url(QStringLiteral("Scan.jpg")), options), kNoErr);

    const QMap<QString, QString> exif = exifOf(file(QStringLiteral("Scan.jpg")));
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Image.Model")), QStringLiteral("MFP-A4"));
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("620"));
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Photo.PixelYDimension")), QStringLiteral("877"));
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Image.XResolution")), QStringLiteral("75/1"));
    MFPEXIFManager reader;
    ASSERT_TRUE(reader.getExifInfoForPath(file(QStringLiteral("Scan.jpg"))));
    // The test never sets this value on the record, so it has to come out of createUserData by
    // itself.
    EXPECT_EQ(reader.fileSource(), 2);
    EXPECT_EQ(reader.imageSize(), QSizeF(620, 877));
}

TEST_F(ExportTest, JpegCompressionModeSetsTheFileSize)
{
    // The pixel pattern changes strongly from one pixel to the next, so the file size depends on
    // the quality. A flat picture would compress to nearly the same size in each mode.
    QImage noisy(400, 300, QImage::Format_RGB888);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * x + y) % 256, (x ^ y) % 256));
    const QString source = writeQtPng(file(QStringLiteral("noisy.png")), noisy);
    qint64 sizes[3] = {};
    for (int mode = 0; mode < 3; ++mode) {
        ExportOptions options;
        options.jpegMode = mode;
        const QString name = QStringLiteral("q%1.jpg").arg(mode);
        ASSERT_EQ(COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), url(name), options), kNoErr);
        sizes[mode] = QFileInfo(file(name)).size();
    }
    // Both comparisons are strict: modes 0, 1 and 2 must give growing files, so two modes sharing
    // one quality would fail.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

// Each row has one thing wrong with it and names the status expected for it. A missing source and
// a missing target folder both give kFnfErr, the other rows kParamErr.
TEST_F(ExportTest, ConversionRefusesWhatItCannotReadOrWrite)
{
    const QString source = writeQtPng(file(QStringLiteral("a.png")), markedPicture(20, 20, Qt::white));
    writeTestFile(file(QStringLiteral("words.txt")), "not a picture");
    // One pixel more than the 4095 a PICT row can hold; the height of 4 keeps the file small.
    const QString wide = writeQtPng(file(QStringLiteral("wide.png")), markedPicture(4096, 4, Qt::white));
    const struct {
        const char* name;
        QUrl from;
        QUrl to;
        StatusCode expected;
    } rows[] = {
        {"MissingSource", url(QStringLiteral("gone.png")), url(QStringLiteral("x.jpg")), kFnfErr},
        {"UnknownExtension", QUrl::fromLocalFile(source), url(QStringLiteral("x.webp")), kParamErr},
        {"NotAPicture", url(QStringLiteral("words.txt")), url(QStringLiteral("x.jpg")), kParamErr},
        {"PictTooWide", QUrl::fromLocalFile(wide), url(QStringLiteral("x.pct")), kParamErr},
        {"NotAFileUrl", QUrl(QStringLiteral("https://example.org/a.png")), url(QStringLiteral("x.jpg")), kParamErr},
        {"NoSuchFolder", QUrl::fromLocalFile(source), QUrl::fromLocalFile(root() + QStringLiteral("/nowhere/x.jpg")), kFnfErr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(COutfoldry::ConvertFileNA(row.from, row.to), row.expected) << row.name;
    // The three files are the two pictures and the text file made above. A target left behind by a
    // refused conversion would raise the count.
    EXPECT_EQ(QDir(file(QString())).entryList(QDir::Files | QDir::Hidden).size(), 3) << "nothing written";
}

// The box is turned to suit the picture: 2000 by 1500 and 1500 by 2000 are both scaled by 0.4, to
// 800 by 600 and 600 by 800. A picture that already fits keeps its size.
TEST_F(ExportTest, ResizedCopiesFitTheBoxInThePicturesOwnOrientation)
{
    const struct {
        const char* name;
        QSize picture;
        QSize expected;
    } rows[] = {{"Landscape", QSize(2000, 1500), QSize(800, 600)},
                {"Portrait", QSize(1500, 2000), QSize(600, 800)},
                {"AlreadySmall", QSize(400, 300), QSize(400, 300)}};
    for (const auto& row : rows) {
        const QString source = writeQtJpeg(file(QStringLiteral("%1.jpg").arg(QLatin1String(row.name))),
                                           markedPicture(row.picture.width(), row.picture.height(), Qt::gray, 300));
        // The rows share one target name, so the later ones also show that a resize replaces an
        // existing file. The expected sizes differ, so a stale file would not pass.
        const QString target = file(QStringLiteral("MAIL_WK.jpg"));
        ASSERT_EQ(COutfoldry::ResizeFileNA(QUrl::fromLocalFile(source), QUrl::fromLocalFile(target), {0, 0, 600, 800}),
                  kNoErr)
            << row.name;
        EXPECT_EQ(readJpegHeader(target).size, row.expected) << row.name;
    }
    // Builds on the JPEG files the loop has left in the folder, so their names must match the row
    // names.
    PdfBuilder builder({});
    ASSERT_EQ(builder.addFile(file(QStringLiteral("Portrait.jpg"))), kNoErr);
    ASSERT_EQ(builder.addFile(file(QStringLiteral("Landscape.jpg"))), kNoErr);
    ASSERT_EQ(builder.write(file(QStringLiteral("two.pdf")), OutputFile::Commit::Replace), kNoErr);
    ASSERT_EQ(COutfoldry::ResizeFileNA(url(QStringLiteral("two.pdf")), url(QStringLiteral("MAIL_WK.pdf")), {0, 0, 480, 640}),
              kNoErr);
    EXPECT_EQ(shownPages(file(QStringLiteral("MAIL_WK.pdf"))).size(), 2u) << "a PDF is passed on whole";
    // A box without any extent is refused rather than giving an empty picture.
    EXPECT_EQ(COutfoldry::ResizeFileNA(url(QStringLiteral("Portrait.jpg")), url(QStringLiteral("z.jpg")), {0, 0, 0, 0}),
              kParamErr);
}

} // namespace
