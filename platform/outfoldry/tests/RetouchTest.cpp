/*
 * Runs the retouching export, the in-place page correction and the merge of two parts on small
 * generated pictures, then reads the written files back. Geometry is judged by sizes and by where
 * a dark corner or a probe colour lands; lossless work is judged by exact pixels or bytes.
 * Correction and merging write over their input, so tests that need the earlier bytes read them
 * before the call. For merges of JPEG halves, paintedMerge builds the expected file on a canvas
 * first, and RowMergeLog then shows that the tested merge took the row-by-row road.
 */
#include "COutfoldry.h"
#include "ExportTestFiles.h"
#include "ImageFileReader.h"
#include "ImageFileWriter.h"
#include "JpegCodec.h"
#include "OcrEngine.h"
#include "Outfoldry.h"
#include "Outfoldry_p.h"
#include "PageCorrection.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

namespace {

// Returns the pixels as stored, with the Exif orientation ignored, so a picture that was merely
// tagged as turned does not pass for one that was turned. The common RGB888 format lets grey and
// colour files be compared. An unreadable file gives a null image, which the size checks catch.
QImage decoded(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

// The limit of 80 lies well above black and far below white, so JPEG rounding does not change the
// answer.
bool dark(QRgb pixel)
{
    return qGray(pixel) < 80;
}

// Where the black quarter of markedPicture ends up: the dark corner of the result.
QString darkCorner(const QImage& image)
{
    // Last column and row. The probes sit two pixels inside the edges: for 64 x 48 at columns 2
    // and 61, rows 2 and 45. Every corner is tested, so a wrong picture with two dark corners
    // gives a joined name that equals no expected one, and a picture with none gives an empty
    // string.
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    QStringList corners;
    if (dark(image.pixel(2, 2)))
        corners << QStringLiteral("topLeft");
    if (dark(image.pixel(w - 2, 2)))
        corners << QStringLiteral("topRight");
    if (dark(image.pixel(2, h - 2)))
        corners << QStringLiteral("bottomLeft");
    if (dark(image.pixel(w - 2, h - 2)))
        corners << QStringLiteral("bottomRight");
    return corners.join(QLatin1Char(','));
}

struct GeometryCase {
    const char* name;
    // Clockwise quarter turns, applied after the mirroring.
    int turns;
    bool flipHorizontal;
    bool flipVertical;
    QSize size;
    // The text darkCorner must return for the result.
    const char* corner;
};

class RetouchGeometry : public ExportTest, public ::testing::WithParamInterface<GeometryCase> {};

// Mirrored first, then turned clockwise, for both the lossless JPEG road
// (64 x 48 is whole 16-pixel blocks) and the decoding road (PNG).
TEST_P(RetouchGeometry, PictureIsMirroredThenTurned)
{
    const GeometryCase& row = GetParam();
    // The black part starts in the top left corner, and the expected corners below are worked out
    // from there.
    const QImage picture = markedPicture(64, 48, Qt::white, 100);
    for (const QString& extension : {QStringLiteral("jpg"), QStringLiteral("png")}) {
        const QString source = extension == QLatin1String("jpg") ? writeQtJpeg(file(QStringLiteral("in.jpg")), picture, 95)
                                                                 : writeQtPng(file(QStringLiteral("in.png")), picture);
        QUrl out = url(QStringLiteral("out.") + extension);
        ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(source), QRectF(0, 0, 1, 1), false, row.turns,
                                                        row.flipHorizontal, row.flipVertical, out),
                  kNoErr);
        const QImage result = decoded(out.toLocalFile());
        EXPECT_EQ(result.size(), row.size) << extension.toStdString();
        EXPECT_EQ(darkCorner(result), QLatin1String(row.corner)) << extension.toStdString();
    }
}

// The last case fixes the order of the steps: mirrored, the dark corner goes from top left to top
// right, and the clockwise turn takes it to bottom right. Turned first and then mirrored, it would
// end at top left again.
INSTANTIATE_TEST_SUITE_P(
    Outfoldry, RetouchGeometry,
    ::testing::Values(GeometryCase{"Unchanged", 0, false, false, QSize(64, 48), "topLeft"},
                      GeometryCase{"QuarterTurn", 1, false, false, QSize(48, 64), "topRight"},
                      GeometryCase{"HalfTurn", 2, false, false, QSize(64, 48), "bottomRight"},
                      GeometryCase{"ThreeQuarterTurns", 3, false, false, QSize(48, 64), "bottomLeft"},
                      GeometryCase{"MirroredAcross", 0, true, false, QSize(64, 48), "topRight"},
                      GeometryCase{"MirroredUpDown", 0, false, true, QSize(64, 48), "bottomLeft"},
                      GeometryCase{"MirroredThenTurned", 1, true, false, QSize(48, 64), "bottomRight"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, BlockAlignedTrimAndTurnsLoseNothing)
{
    // Four quarter turns of a block-aligned trim give back exactly the pixels
    // of the trimmed original: any re-encoding on the way would change them.
    // Grey, so no colour smoothing across block edges blurs the comparison.
    // The photo is shown a quarter turn clockwise: the trim is of that
    // picture, and the first export's turn back leaves the blocks as stored.
    QImage picture(128, 96, QImage::Format_Grayscale8);
    // Values step by 37 across and 53 down, wrapping at 256, so there are no flat areas in which a
    // shifted block could go unnoticed.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = static_cast<uchar>((x * 37 + y * 53) % 256);
    const QString source = writeJpegWithExif(file(QStringLiteral("photo.jpg")), picture,
                                             {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Tessaro")},
                                              {QStringLiteral("Exif.Image.Orientation"), QStringLiteral("6")}});
    // Kept in stored coordinates, 128 x 96, although the trim below is given as fractions of the
    // shown 96 x 128 picture.
    const QImage original = decoded(source);
    QUrl out = url(QStringLiteral("work/photo.jpg"));
    // The output has the source's file name, so it gets a directory of its own, which is made
    // before the export.
    QDir().mkpath(file(QStringLiteral("work")));
    // Blocks of a grey JPEG are 8 x 8: shown x 32, y 32, 48 x 64 is stored
    // x 32, y 16, 64 x 48.
    ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(source), QRectF(1.0 / 3, 0.25, 0.5, 0.5), false, 3,
                                                    false, false, out),
              kNoErr);
    EXPECT_EQ(decoded(out.toLocalFile()).size(), QSize(64, 48));
    // Source and target are the same file here, and a null rectangle stands for the whole picture.
    // Sizes alternate between 64 x 48 and 48 x 64, both whole 8-pixel blocks, so each turn can
    // stay lossless.
    for (int turn = 0; turn < 4; ++turn)
        ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(out, QRectF(), false, 1, false, false, out), kNoErr);
    // Shown columns 32 to 79 are stored rows 63 down to 16 (95 minus the column), and shown rows
    // 32 to 95 are stored columns 32 to 95. That gives the rectangle copied here.
    EXPECT_EQ(decoded(out.toLocalFile()), original.copy(32, 16, 64, 48));

    // The maker is carried over, but what describes the pixels must follow them: they are now
    // stored upright, and the width is 64 instead of the photo's 128.
    const QMap<QString, QString> exif = exifOf(out.toLocalFile());
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Tessaro"));
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    EXPECT_EQ(exif.value(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("64"));
}

TEST_F(ExportTest, UnalignedTrimIsDecodedAndStillKeepsTheExif)
{
    // Orientation 8 makes the stored 200 x 100 picture a shown 100 x 200 one. The trim below then
    // starts at column 10, which is not on a block edge, and keeps 50 x 100 pixels; taken from the
    // stored picture it would be 100 x 50.
    const QString source = writeJpegWithExif(file(QStringLiteral("photo.jpg")), markedPicture(200, 100, Qt::white, 100),
                                             {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Tessaro")},
                                              {QStringLiteral("Exif.Image.Orientation"), QStringLiteral("8")}});
    QUrl out = url(QStringLiteral("trimmed.jpg"));
    ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(source), QRectF(0.1, 0.1, 0.5, 0.5), false, 0,
                                                    false, false, out),
              kNoErr);
    EXPECT_EQ(readJpegHeader(out.toLocalFile()).size, QSize(50, 100)) << "a trim of the picture as shown";
    EXPECT_EQ(exifOf(out.toLocalFile()).value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    EXPECT_EQ(exifOf(out.toLocalFile()).value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Tessaro"));

    // The left half of the shown picture is 50 x 200; one quarter turn makes it 200 x 50.
    QUrl tiff = url(QStringLiteral("trimmed.tif"));
    ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(source), QRectF(0, 0, 0.5, 1), false, 1, false,
                                                    false, tiff),
              kNoErr);
    EXPECT_EQ(readTiffHeader(tiff.toLocalFile()).size, QSize(200, 50));
    QUrl thumbnail = url(QStringLiteral("thumb.jpg"));
    // As a thumbnail, 1200 x 600 shrinks by five on both sides, so its proportions stay.
    const QString big = writeQtJpeg(file(QStringLiteral("big.jpg")), markedPicture(1200, 600, Qt::white, 300));
    ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(big), QRectF(), true, 0, false, false, thumbnail),
              kNoErr);
    EXPECT_EQ(readJpegHeader(thumbnail.toLocalFile()).size, QSize(240, 120));
    // Starting at 0.5 and 0.7 wide, the trim would end at 1.2 of the width. It is refused and not
    // cut to fit.
    EXPECT_EQ(Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(source), QRectF(0.5, 0, 0.7, 1), false, 0, false,
                                                    false, out),
              kParamErr)
        << "a trim beyond the picture";
}

// A page of text lines at 200 dpi.
QImage textPage()
{
    QImage page(1400, 700, QImage::Format_RGB888);
    // A new QImage has undefined pixels, so the background must be filled before drawing.
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    // Baselines run from 90 to 590 in steps of 100, which keeps the six lines inside the 700 rows.
    for (int line = 0; line < 6; ++line)
        painter.drawText(50, 90 + 100 * line, QStringLiteral("Delivery note 0815 for the paper mill"));
    // The painter has to let go of the image before its resolution is changed and it is returned.
    painter.end();
    JpegCodec::setImageDpi(page, QSizeF(200, 200));
    return page;
}

TEST_F(ExportTest, ScannedPageIsCorrectedInPlace)
{
    const QString page = writeQtJpeg(file(QStringLiteral("IMG_0001.jpg")), textPage(), 92);
    QUrl pageUrl = QUrl::fromLocalFile(page);
    // Taken once and compared after both calls below: one asks for no correction, the other finds
    // no skew to correct. Writing the JPEG anew would change its bytes even if the page looked the
    // same.
    const QByteArray before = fileBytes(page);
    ASSERT_EQ(COutfoldry::CompensateImageSpinNA(pageUrl, 0, 0), kNoErr);
    ASSERT_EQ(COutfoldry::CompensateImageSpinNA(pageUrl, 0, PageCorrection::kCorrectSkew), kNoErr);
    EXPECT_EQ(fileBytes(page), before) << "a straight page is left alone";

    // Deskewing a straight page by 2.5 degrees tilts it by that much, which gives a page with a
    // known skew.
    const QString tilted = writeQtPng(file(QStringLiteral("IMG_0002.png")), PageCorrection::deskewed(textPage(), 2.5));
    QUrl tiltedUrl = QUrl::fromLocalFile(tilted);
    ASSERT_EQ(COutfoldry::CompensateImageSpinNA(tiltedUrl, 0, PageCorrection::kCorrectSkew), kNoErr);
    // The corrected page stays under its old name, so the URL must come back unchanged.
    EXPECT_EQ(tiltedUrl, QUrl::fromLocalFile(tilted));
    EXPECT_NEAR(PageCorrection::skewDegrees(QImage(tilted)), 0.0, 0.3);

    // Placed after the skew checks, so those still run where the orientation data is not
    // installed.
    if (!OcrEngine::hasLanguage(QStringLiteral("osd")))
        GTEST_SKIP() << "tesseract's orientation data (tesseract-ocr-osd) is not installed";
    // One quarter turn makes the page 700 x 1400. Corrected, it must be 1400 x 700 again and still
    // state 200 dpi.
    const QString sideways = writeQtJpeg(file(QStringLiteral("IMG_0003.jpg")), PageCorrection::turned(textPage(), 1), 92);
    QUrl sidewaysUrl = QUrl::fromLocalFile(sideways);
    ASSERT_EQ(COutfoldry::CompensateImageSpinNA(sidewaysUrl, 0, PageCorrection::kCorrectOrientation), kNoErr);
    EXPECT_EQ(readJpegHeader(sideways).size, QSize(1400, 700)) << "turned upright";
    EXPECT_EQ(readJpegHeader(sideways).density, QSize(200, 200));
}

struct MergeCase {
    const char* name;
    // Shift of the second part from its place at the right edge of the first, as shares of the
    // first part's width and height. A negative first value makes the parts overlap; a positive
    // second value moves the second part up.
    double offset[2];
    // Top, left, bottom and right edge of what is kept, as shares of the rectangle around both
    // parts.
    double trim[4];
    bool part1Front;
    QSize size;
    int probeX;   // a column where the front part must show
    QRgb probe;
};

class Merge : public ExportTest, public ::testing::WithParamInterface<MergeCase> {};

// The merge is read back from the first part's path, because it replaces that file. The parts are
// PNG, so the probed colour can be compared exactly.
TEST_P(Merge, PartsArePlacedByOffsetAndTrimmedIntoTheFirstFile)
{
    const MergeCase& row = GetParam();
    QImage red(100, 80, QImage::Format_RGB888);
    red.fill(Qt::red);
    QImage blue(100, 80, QImage::Format_RGB888);
    blue.fill(Qt::blue);
    QUrl first = QUrl::fromLocalFile(writeQtPng(file(QStringLiteral("part1.png")), red));
    QUrl second = QUrl::fromLocalFile(writeQtPng(file(QStringLiteral("part2.png")), blue));
    ExportOptions options;
    options.userData = {{QStringLiteral("Exif.Image.Model"), QStringLiteral("MFP-A3")}};
    ASSERT_EQ(COutfoldry::DoMergeFileNA(first, second, 0, 0, row.part1Front, row.offset, row.trim, options), kNoErr);
    const QImage merged = decoded(first.toLocalFile());
    EXPECT_EQ(merged.size(), row.size);
    EXPECT_EQ(merged.pixel(row.probeX, merged.height() / 2), row.probe);
}

// With an offset of -0.5 the second part starts at column 50, so the merge is 150 wide and column
// 75 lies in the overlap. An offset of 0.25 lifts the second part by 20 rows, giving 200 x 100.
// The last case keeps rows 80 to 99 and columns 100 to 199 of that, below the second part and
// right of the first, so the probe finds white background.
INSTANTIATE_TEST_SUITE_P(
    COutfoldry, Merge,
    ::testing::Values(MergeCase{"SideBySide", {0, 0}, {0, 0, 1, 1}, true, QSize(200, 80), 150, qRgb(0, 0, 255)},
                      MergeCase{"OverlapFirstInFront", {-0.5, 0}, {0, 0, 1, 1}, true, QSize(150, 80), 75, qRgb(255, 0, 0)},
                      MergeCase{"OverlapSecondInFront", {-0.5, 0}, {0, 0, 1, 1}, false, QSize(150, 80), 75, qRgb(0, 0, 255)},
                      MergeCase{"SecondHigher", {0, 0.25}, {0, 0, 1, 1}, true, QSize(200, 100), 150, qRgb(0, 0, 255)},
                      MergeCase{"TrimmedToTheRightHalf", {0, 0}, {0, 0.5, 1, 1}, true, QSize(100, 80), 10, qRgb(0, 0, 255)},
                      MergeCase{"TrimmedBelowTheHigherSecond", {0, 0.25}, {0.8, 0.5, 1, 1}, true, QSize(100, 20), 10,
                                qRgb(255, 255, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

// A scanned half: smooth shading with hard edges, so the codec has work at
// every block and a pixel out of place changes the file.
QByteArray scannedHalf(int width, int height, int seed, bool grey)
{
    QImage picture(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Fetched for each row, because QImage pads rows to four bytes and 97 grey pixels take
        // 100.
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // A ramp from left to right, shifted by the seed so that the two halves differ.
            const int a = (x * 255 / width + seed * 40) & 0xFF;
            // A ramp from top to bottom with bits flipped in patches of 7 x 5 pixels, whose edges
            // fall inside the 8-pixel blocks.
            const int b = (y * 255 / height) ^ ((x / 7 + y / 5 + seed) % 3 ? 0 : 0x5A);
            if (grey) {
                line[x] = static_cast<uchar>((a + b) / 2);
            } else {
                line[3 * x] = static_cast<uchar>(a);
                line[3 * x + 1] = static_cast<uchar>(b);
                line[3 * x + 2] = static_cast<uchar>((x * y + seed * 77) & 0xFF);
            }
        }
    }
    QByteArray jpeg;
    // The ASSERT macros need a void function, so a failed encoding is recorded here and the array
    // is returned all the same.
    EXPECT_EQ(JpegCodec::encode(picture, 85, QSizeF(300, 300), &jpeg), kNoErr);
    return jpeg;
}

// The merge as it was made on one painted canvas, written where `out` says.
StatusCode paintedMerge(const QString& firstPath, const QString& secondPath, bool firstTurned, bool secondTurned,
    bool firstFront, const double offset[2], const double trim[4], const ExportOptions& options, const QString& out)
{
    QImage first = ImageFileReader::read(firstPath);
    QImage second = ImageFileReader::read(secondPath);
    if (first.isNull() || second.isNull())
        return kIoErr;
    // A half turn keeps width and height, but it has to come before the drawing, since the
    // placement is that of the turned part.
    if (firstTurned)
        first = PageCorrection::turned(first, 2);
    if (secondTurned)
        second = PageCorrection::turned(second, 2);
    const QRectF firstRect(0, 0, first.width(), first.height());
    // Positions stay fractional: for a first part 97 wide, an offset of -0.37 puts the second at
    // column 61.11. The minus sign makes a positive vertical offset move it up, possibly to a
    // negative row.
    const QRectF secondRect(first.width() + offset[0] * first.width(), -offset[1] * first.height(), second.width(),
        second.height());
    const QRectF bounds = firstRect.united(secondRect);
    // Rounded outwards to whole pixels, then held inside the canvas. With offsets 0.013 and 0.3337
    // the bounds measure about 181.26 x 81.36, so an untrimmed merge is 182 x 82.
    const QRect kept = QRectF(trim[1] * bounds.width(), trim[0] * bounds.height(),
        (trim[3] - trim[1]) * bounds.width(), (trim[2] - trim[0]) * bounds.height())
                           .toAlignedRect()
                           .intersected(QRect(0, 0, int(std::ceil(bounds.width())), int(std::ceil(bounds.height()))));
    QImage merged(kept.size(), QImage::Format_RGB32);
    // Shows wherever neither part reaches, such as a gap between them or the corners beside a
    // raised part.
    merged.fill(Qt::white);
    QPainter painter(&merged);
    // The trim is measured from the corner of the bounds, which may lie above row 0, so both
    // offsets are taken off to bring the kept corner to 0,0.
    painter.translate(-bounds.topLeft() - QPointF(kept.topLeft()));
    // The part behind is drawn first, so that the front one covers it in the overlap.
    painter.drawImage(firstFront ? secondRect.topLeft() : firstRect.topLeft(), firstFront ? second : first);
    painter.drawImage(firstFront ? firstRect.topLeft() : secondRect.topLeft(), firstFront ? first : second);
    painter.end();
    // One coloured part is enough to keep the merge in colour.
    const bool grey = JpegCodec::isGreyPicture(first) && JpegCodec::isGreyPicture(second);
    if (grey)
        merged = merged.convertToFormat(QImage::Format_Grayscale8);
    JpegCodec::setImageDpi(merged, JpegCodec::imageDpi(first));
    return ImageFileWriter::write(merged, out, writeOptionsFrom(options));
}

// Counts the merges made a row at a time.
struct RowMergeLog {
    // Switches on the debug messages of the merge category and counts them, whatever their text.
    // Until the destructor runs, other messages are swallowed, since the handler does not pass
    // them on.
    RowMergeLog()
    {
        count() = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("tessaro.outfoldry.merge.debug=true"));
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString&) {
            // The category may be null, so it is tested before it is compared.
            if (type == QtDebugMsg && context.category && QByteArray(context.category) == "tessaro.outfoldry.merge")
                ++count();
        });
    }
    // Puts the earlier handler back, also when a failed ASSERT leaves the test early, so that
    // later tests do not run under this one.
    ~RowMergeLog()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // Static because a Qt message handler is a plain function pointer: the lambda can capture
    // nothing and must reach the counter without an object.
    static int& count()
    {
        static int merges = 0;
        return merges;
    }
    QtMessageHandler previous;
};

struct RowMergeCase {
    const char* name;
    double offset[2];
    double trim[4];
    bool firstFront;
    bool firstTurned;
    bool secondTurned;
    bool firstGrey;
    bool secondGrey;
    double secondKeptBytes; // the share of part 2's file left, for a file cut short
};

class MergeInRows : public ExportTest, public ::testing::WithParamInterface<RowMergeCase> {};

// Two JPEG halves are merged without a canvas, and the file is the one the
// painted canvas gave, byte for byte, whatever the placement.
TEST_P(MergeInRows, WritesTheBytesOfThePaintedMerge)
{
    const RowMergeCase& row = GetParam();
    QByteArray secondBytes = scannedHalf(83, 67, 2, row.secondGrey);
    // With a share of 0.6 the file ends in the middle of its picture data, and both roads must
    // then fill the lost part alike.
    secondBytes.truncate(qsizetype(secondBytes.size() * row.secondKeptBytes));
    // The halves differ in size, and none of 97, 61, 83 and 67 is a multiple of 8, so the parts
    // end inside a block.
    const QByteArray firstBytes = scannedHalf(97, 61, 1, row.firstGrey);
    const QString first = file(QStringLiteral("part1.jpg"));
    const QString second = file(QStringLiteral("part2.jpg"));
    const QString painted = file(QStringLiteral("painted.jpg"));
    for (const auto& [path, bytes] : {std::pair {first, firstBytes}, std::pair {second, secondBytes}}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    ExportOptions options;
    options.userData = {{QStringLiteral("Exif.Image.Model"), QStringLiteral("MFP-A3")}};
    // Must run before the tested merge, which overwrites the first part that is read here.
    ASSERT_EQ(paintedMerge(first, second, row.firstTurned, row.secondTurned, row.firstFront, row.offset, row.trim,
                  options, painted),
        kNoErr);

    // Created only now, so the count starts at zero for the one merge below.
    RowMergeLog log;
    QUrl firstUrl = QUrl::fromLocalFile(first);
    QUrl secondUrl = QUrl::fromLocalFile(second);
    ASSERT_EQ(COutfoldry::DoMergeFileNA(firstUrl, secondUrl, row.firstTurned, row.secondTurned, row.firstFront,
                  row.offset, row.trim, options),
        kNoErr);
    // A merge on a canvas could give the same bytes, so the comparison below would not tell which
    // road was taken.
    EXPECT_EQ(RowMergeLog::count(), 1) << "merged on a canvas";
    const QByteArray expected = fileBytes(painted);
    const QByteArray merged = fileBytes(first);
    EXPECT_EQ(merged.size(), expected.size());
    // Compared inside EXPECT_TRUE, so a difference does not print both files byte by byte.
    EXPECT_TRUE(merged == expected) << "the merged file differs from the painted one";
}

// The fractional offsets put the second part between whole pixels, where rounding must agree with
// the painter's. In TrimmedToTheSecondPart the canvas is 180 wide and the left edge falls at
// column 99, past the 97 columns of the first part, so nothing of that part remains.
// SecondLowerAndLeft starts the second part at about column 6.79 and row 25.56, over most of the
// first.
INSTANTIATE_TEST_SUITE_P(COutfoldry, MergeInRows,
    ::testing::Values(
        RowMergeCase {"SideBySide", {0, 0}, {0, 0, 1, 1}, false, false, false, false, false, 1},
        RowMergeCase {"OverlapSecondInFront", {-0.37, 0}, {0, 0, 1, 1}, false, false, false, false, false, 1},
        RowMergeCase {"OverlapFirstInFront", {-0.61, 0.05}, {0, 0, 1, 1}, true, false, false, false, false, 1},
        RowMergeCase {"SecondHigherByAFraction", {0.013, 0.3337}, {0, 0, 1, 1}, true, false, false, false, false, 1},
        RowMergeCase {"SecondLowerAndLeft", {-0.93, -0.419}, {0, 0, 1, 1}, false, false, false, false, false, 1},
        RowMergeCase {"TrimmedOnEverySide", {-0.2, 0.27}, {0.11, 0.23, 0.87, 0.71}, true, false, false, false, false, 1},
        RowMergeCase {"TrimmedToTheSecondPart", {0, 0}, {0.2, 0.55, 0.8, 0.97}, true, false, false, false, false, 1},
        RowMergeCase {"FirstTurned", {-0.1, 0.2}, {0, 0, 1, 1}, true, true, false, false, false, 1},
        RowMergeCase {"SecondTurned", {-0.1, -0.2}, {0, 0, 1, 1}, false, false, true, false, false, 1},
        RowMergeCase {"BothGrey", {-0.25, 0.125}, {0, 0, 1, 1}, true, false, false, true, true, 1},
        RowMergeCase {"GreyBesideColour", {-0.25, 0.125}, {0, 0, 1, 1}, true, false, false, true, false, 1},
        RowMergeCase {"SecondCutShort", {-0.3, 0}, {0, 0, 1, 1}, true, false, false, false, false, 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, MergeRefusesBadPlacementsAndLeavesTheParts)
{
    QUrl first = QUrl::fromLocalFile(writeQtPng(file(QStringLiteral("part1.png")), markedPicture(40, 40, Qt::red)));
    QUrl second = QUrl::fromLocalFile(writeQtPng(file(QStringLiteral("part2.png")), markedPicture(40, 40, Qt::blue)));
    const QByteArray before = fileBytes(first.toLocalFile());
    const double offset[2] = {0, 0};
    // The top edge, 1, lies below the bottom edge, 0.
    const double upsideDown[4] = {1, 0, 0, 1};
    // The bottom edge lies half a height below the canvas.
    const double outside[4] = {0, 0, 1.5, 1};
    EXPECT_EQ(COutfoldry::DoMergeFileNA(first, second, 0, 0, 1, offset, upsideDown, ExportOptions()), kParamErr);
    EXPECT_EQ(COutfoldry::DoMergeFileNA(first, second, 0, 0, 1, offset, outside, ExportOptions()), kParamErr);
    // Names a file that was not written, so the refusal is about the missing part and not about
    // the placement.
    QUrl gone = url(QStringLiteral("gone.png"));
    const double whole[4] = {0, 0, 1, 1};
    EXPECT_EQ(COutfoldry::DoMergeFileNA(first, gone, 0, 0, 1, offset, whole, ExportOptions()), kFnfErr);
    // Checked after all three refusals, because the first part is also where a merge would be
    // written.
    EXPECT_EQ(fileBytes(first.toLocalFile()), before);
}

} // namespace
