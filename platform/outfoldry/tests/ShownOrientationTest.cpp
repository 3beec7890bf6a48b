// A camera photo is stored turned and says so in its Exif orientation, a
// TIFF in its Orientation tag; the user trims, mirrors and turns the picture
// as it is shown. Every road of the export writes that picture, and it shows
// the same in any viewer.

#include "COutfoldry.h"
#include "ExportTestFiles.h"
#include "OcrEngine.h"
#include "Outfoldry.h"
#include "PageCorrection.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <exiv2/exiv2.hpp>
#include <poppler-qt6.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Four by two cells of 16 pixels: whole JPEG blocks in either frame.
constexpr int kCellSide = 16;
constexpr QSize kShownSize(4 * kCellSide, 2 * kCellSide);

// Each cell its own colour, so every mirror and turn moves some of them.
QImage shownPicture()
{
    static const QColor colours[] = {
        QColor(220, 0, 0), QColor(0, 200, 0),   QColor(0, 0, 220),     QColor(240, 240, 0),
        QColor(0, 0, 0),   QColor(240, 0, 240), QColor(0, 220, 220), QColor(255, 255, 255),
    };
    QImage picture(kShownSize, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int cell = 0; cell < 8; ++cell)
        painter.fillRect((cell % 4) * kCellSide, (cell / 4) * kCellSide, kCellSide, kCellSide, colours[cell]);
    return picture;
}

// Exif 2.3, 4.6.4 A: what a viewer does to the stored pixels, as a mirror
// and then clockwise quarter turns.
struct ExifMeaning {
    bool mirrorHorizontally;
    bool mirrorVertically;
    int quarterTurns;
};

constexpr ExifMeaning kExifMeanings[] = {
    {false, false, 0}, {true, false, 0}, {true, true, 0}, {false, true, 0},
    {false, true, 1},  {false, false, 1}, {true, false, 1}, {false, false, 3},
};

// The stored pixels a viewer shows as shownPicture() under `orientation`.
QImage storedPicture(int orientation)
{
    const ExifMeaning& meaning = kExifMeanings[orientation - 1];
    return shownPicture()
        .transformed(QTransform().rotate(-90.0 * meaning.quarterTurns))
        .mirrored(meaning.mirrorHorizontally, meaning.mirrorVertically);
}

// A TIFF's rows as stored, turned as its Orientation tag says; null when
// libtiff cannot read it.
QImage tiffAsShown(const QString& path)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return {};
    std::uint32_t width = 0, height = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    // Asked for the file's own orientation, libtiff neither mirrors nor turns.
    const bool read = orientation >= 1 && orientation <= 8
        && TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), orientation, 0);
    TIFFClose(tiff);
    if (!read)
        return {};
    QImage stored(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            const std::uint32_t p = raster[std::size_t(y) * width + std::size_t(x)];
            stored.setPixel(x, y, qRgb(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p))));
        }
    }
    const ExifMeaning& meaning = kExifMeanings[orientation - 1];
    return stored.mirrored(meaning.mirrorHorizontally, meaning.mirrorVertically)
        .transformed(QTransform().rotate(90.0 * meaning.quarterTurns));
}

QImage asAViewerShowsIt(const QString& path)
{
    if (path.endsWith(QLatin1String(".tif")))
        return tiffAsShown(path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The two kinds of file that say how their stored pixels are shown.
enum class TaggedKind { CameraJpeg, Tiff };

std::string kindName(TaggedKind kind)
{
    return kind == TaggedKind::Tiff ? "tiff" : "jpeg";
}

// An RGB TIFF of `stored` whose Orientation tag says `orientation`.
QString writeTaggedTiff(const QString& path, const QImage& stored, int orientation)
{
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(rgb.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(orientation));
    TIFFSetField(tiff, TIFFTAG_MAKE, "Cam");
    bool written = true;
    for (int y = 0; y < rgb.height() && written; ++y)
        written = TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), std::uint32_t(y), 0) == 1;
    TIFFClose(tiff);
    return written ? path : QString();
}

// `name` with ".jpg" or ".tif": the picture stored under `orientation`,
// which the file states; the maker is named too.
QString writeTaggedPicture(TaggedKind kind, const QString& name, int orientation)
{
    if (kind == TaggedKind::Tiff)
        return writeTaggedTiff(name + QStringLiteral(".tif"), storedPicture(orientation), orientation);
    return writeJpegWithExif(name + QStringLiteral(".jpg"), storedPicture(orientation),
                             {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Cam")},
                              {QStringLiteral("Exif.Image.Orientation"), QString::number(orientation)}});
}

// The camera's thumbnail, stored as the picture is.
void addCameraThumbnail(const QString& path, const QImage& stored)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.scaled(stored.size() / 2).save(&buffer, "JPEG", 95));
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifThumb(image->exifData()).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                                         long(jpeg.size()));
    image->writeMetadata();
}

bool hasCameraThumbnail(const QString& path)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    return Exiv2::ExifThumbC(image->exifData()).copy().size_ > 0;
}

// The colour in the middle of every cell.
void expectSameCells(const QImage& got, const QImage& want, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.size(), want.size());
    for (int y = kCellSide / 2; y < want.height(); y += kCellSide) {
        for (int x = kCellSide / 2; x < want.width(); x += kCellSide) {
            const QColor a = got.pixelColor(x, y);
            const QColor b = want.pixelColor(x, y);
            EXPECT_TRUE(std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
                        && std::abs(a.blue() - b.blue()) < 40)
                << "at " << x << "," << y << ": " << qPrintable(a.name()) << " for " << qPrintable(b.name());
        }
    }
}

// The values of a JPEG's quantisation tables, in rising order: an edit in
// the blocks keeps the source's (transposed for a quarter turn), a decoded
// and encoded copy has the writer's.
QByteArray quantisationValues(const QByteArray& jpeg)
{
    QByteArray tables;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xDB)
            tables += jpeg.mid(at + 4, length - 2);
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

struct AskedEdit {
    const char* name;
    QRectF trim;
    int quarterTurns;
    bool mirrorHorizontally;
    bool mirrorVertically;
};

const AskedEdit kAskedEdits[] = {
    {"asShown", QRectF(0, 0, 1, 1), 0, false, false},
    {"quarterTurn", QRectF(0, 0, 1, 1), 1, false, false},
    {"mirroredThenTurned", QRectF(0, 0, 1, 1), 1, true, false},
    {"rightHalfFlippedThenTurnedBack", QRectF(0.5, 0, 0.5, 1), 3, false, true},
    {"twoCellsMirroredThenHalfTurned", QRectF(0.25, 0.5, 0.5, 0.5), 2, true, false},
};

// What the user asked for, made of the shown picture by Qt alone.
QImage expectedPicture(const AskedEdit& edit)
{
    const QRect crop(qRound(edit.trim.x() * kShownSize.width()), qRound(edit.trim.y() * kShownSize.height()),
                     qRound(edit.trim.width() * kShownSize.width()), qRound(edit.trim.height() * kShownSize.height()));
    return shownPicture()
        .copy(crop)
        .mirrored(edit.mirrorHorizontally, edit.mirrorVertically)
        .transformed(QTransform().rotate(90.0 * edit.quarterTurns));
}

class TaggedPhotoExport : public ExportTest,
                          public ::testing::WithParamInterface<std::tuple<TaggedKind, int, int>> {};

TEST_P(TaggedPhotoExport, EveryRoadWritesThePictureAsShownThenEdited)
{
    const TaggedKind kind = std::get<0>(GetParam());
    const int orientation = std::get<1>(GetParam());
    const AskedEdit& edit = kAskedEdits[std::get<2>(GetParam())];
    const bool jpeg = kind == TaggedKind::CameraJpeg;
    const QString photo = writeTaggedPicture(kind, file(QStringLiteral("photo")), orientation);
    ASSERT_FALSE(photo.isEmpty());
    if (jpeg) {
        addCameraThumbnail(photo, storedPicture(orientation));
        ASSERT_TRUE(hasCameraThumbnail(photo));
    }
    expectSameCells(asAViewerShowsIt(photo), shownPicture(), "the fixture as a viewer shows it");
    // Its thumbnail is turned like the stored pixels: written upright, the
    // picture goes without it.
    const bool thumbnailGoes = jpeg && orientation != 1;
    const QImage want = expectedPicture(edit);
    const QUrl source = QUrl::fromLocalFile(photo);

    // Every edge lies on a block edge: JPEG to JPEG goes in the blocks; a
    // TIFF is decoded.
    QUrl lossless = url(QStringLiteral("lossless.jpg"));
    ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(source, edit.trim, false, edit.quarterTurns,
                                                    edit.mirrorHorizontally, edit.mirrorVertically, lossless),
              kNoErr);
    if (jpeg) {
        EXPECT_EQ(quantisationValues(fileBytes(lossless.toLocalFile())), quantisationValues(fileBytes(photo)))
            << "edited in its blocks";
    }
    EXPECT_EQ(exifOf(lossless.toLocalFile()).value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    expectSameCells(asAViewerShowsIt(lossless.toLocalFile()), want, "the lossless road");
    if (thumbnailGoes) {
        EXPECT_FALSE(hasCameraThumbnail(lossless.toLocalFile())) << "the lossless road";
    }

    // A thumbnail, and any other format, is decoded and written anew.
    QUrl thumbnail = url(QStringLiteral("thumbnail.jpg"));
    ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(source, edit.trim, true, edit.quarterTurns,
                                                    edit.mirrorHorizontally, edit.mirrorVertically, thumbnail),
              kNoErr);
    EXPECT_EQ(exifOf(thumbnail.toLocalFile()).value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    EXPECT_EQ(exifOf(thumbnail.toLocalFile()).value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Cam"));
    expectSameCells(asAViewerShowsIt(thumbnail.toLocalFile()), want, "the decoding road to JPEG");
    if (thumbnailGoes) {
        EXPECT_FALSE(hasCameraThumbnail(thumbnail.toLocalFile())) << "the decoding road";
    }
    for (const char* suffix : {"png", "tif"}) {
        SCOPED_TRACE(suffix);
        QUrl decoded = url(QStringLiteral("decoded.") + QLatin1String(suffix));
        ASSERT_EQ(Outfoldry::exportRetouchedFileFromURL(source, edit.trim, false, edit.quarterTurns,
                                                        edit.mirrorHorizontally, edit.mirrorVertically, decoded),
                  kNoErr);
        expectSameCells(asAViewerShowsIt(decoded.toLocalFile()), want, "the decoding road");
    }
}

INSTANTIATE_TEST_SUITE_P(Outfoldry, TaggedPhotoExport,
                         ::testing::Combine(::testing::Values(TaggedKind::CameraJpeg, TaggedKind::Tiff),
                                            ::testing::Range(1, 9),
                                            ::testing::Range(0, int(std::size(kAskedEdits)))),
                         [](const auto& info) {
                             return kindName(std::get<0>(info.param)) + "_orientation"
                                 + std::to_string(std::get<1>(info.param)) + "_"
                                 + kAskedEdits[std::get<2>(info.param)].name;
                         });

// Page 1 of a PDF as a reader shows it, at the resolution that gives its
// longer side as many pixels as the picture's; null when it cannot be read.
QImage shownPdfPage(const QString& path)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->numPages() < 1)
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    const QSizeF points = page->pageSizeF();
    const double dpi = 72.0 * std::max(kShownSize.width(), kShownSize.height())
        / std::max(points.width(), points.height());
    return page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
}

// A picture that may be a pixel off the fixture's size, or smaller by a
// whole factor, brought to it so its cells can be compared; a picture of the
// other proportions is left as it is, for the size check to refuse.
QImage atShownSize(const QImage& picture)
{
    if ((picture.width() > picture.height()) != (kShownSize.width() > kShownSize.height()))
        return picture;
    return picture.scaled(kShownSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The copies that state orientation 1 or none: each must hold the picture as
// shown, whatever the source's orientation said.
class TaggedPhotoCopy : public ExportTest, public ::testing::WithParamInterface<std::tuple<TaggedKind, int>> {};

TEST_P(TaggedPhotoCopy, EveryRoadWritesThePictureAsShown)
{
    const TaggedKind kind = std::get<0>(GetParam());
    const int orientation = std::get<1>(GetParam());
    const QString photo = writeTaggedPicture(kind, file(QStringLiteral("photo")), orientation);
    ASSERT_FALSE(photo.isEmpty());
    const QUrl source = QUrl::fromLocalFile(photo);
    const QImage want = shownPicture();
    const auto statedOrientation = [](const QString& path) {
        return exifOf(path).value(QStringLiteral("Exif.Image.Orientation"), QStringLiteral("1"));
    };

    for (const char* suffix : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(suffix);
        const QUrl converted = url(QStringLiteral("converted.") + QLatin1String(suffix));
        ASSERT_EQ(COutfoldry::ConvertFileNA(source, converted), kNoErr);
        expectSameCells(asAViewerShowsIt(converted.toLocalFile()), want, "converted");

        // A portrait box turns with the picture: half the shown size.
        const QUrl resized = url(QStringLiteral("resized.") + QLatin1String(suffix));
        OutfoldryRect box;
        box.right = std::int16_t(kShownSize.height() / 2);
        box.bottom = std::int16_t(kShownSize.width() / 2);
        ASSERT_EQ(COutfoldry::ResizeFileNA(source, resized, box), kNoErr);
        const QImage small = asAViewerShowsIt(resized.toLocalFile());
        EXPECT_EQ(small.size(), kShownSize / 2);
        expectSameCells(atShownSize(small), want, "resized");
        if (QLatin1String(suffix) != QLatin1String("png")) {
            EXPECT_EQ(statedOrientation(converted.toLocalFile()), QStringLiteral("1"));
            EXPECT_EQ(statedOrientation(resized.toLocalFile()), QStringLiteral("1"));
        }
    }

    // A PDF reader knows no Exif nor TIFF orientation: the page itself must
    // be upright. An untagged photo's data still goes in as it is.
    const QUrl pdf = url(QStringLiteral("photo.pdf"));
    ASSERT_EQ(COutfoldry::ConvertFileNA(source, pdf), kNoErr);
    const QString pdfPath = pdf.toLocalFile();
    QString report;
    EXPECT_TRUE(qpdfCheckPasses(pdfPath, &report)) << qPrintable(report);
    const QImage page = shownPdfPage(pdfPath);
    ASSERT_FALSE(page.isNull());
    expectSameCells(atShownSize(page), want, "the PDF page");
    const std::vector<PageImage> images = pageImages(pdfPath, 0);
    ASSERT_EQ(images.size(), 1u);
    if (kind == TaggedKind::Tiff) {
        EXPECT_EQ(images[0].filter, QByteArray("/FlateDecode"));
    } else {
        EXPECT_EQ(images[0].filter, QByteArray("/DCTDecode"));
        if (orientation == 1) {
            EXPECT_EQ(images[0].rawStream, fileBytes(photo)) << "embedded as it is";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outfoldry, TaggedPhotoCopy,
                         ::testing::Combine(::testing::Values(TaggedKind::CameraJpeg, TaggedKind::Tiff),
                                            ::testing::Range(1, 9)),
                         [](const auto& info) {
                             return kindName(std::get<0>(info.param)) + "_orientation"
                                 + std::to_string(std::get<1>(info.param));
                         });

// A page of text lines.
QImage linesOfText()
{
    QImage page(1400, 700, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    for (int line = 0; line < 6; ++line)
        painter.drawText(50, 90 + 100 * line, QStringLiteral("Delivery note 0815 for the paper mill"));
    return page;
}

// The page is corrected as it is shown: one shown upright stays as it is,
// one shown sideways is turned in its blocks and written upright.
TEST_F(ExportTest, TaggedPageIsCorrectedAsItIsShown)
{
    if (!OcrEngine::hasLanguage(QStringLiteral("osd")))
        GTEST_SKIP() << "tesseract's orientation data (tesseract-ocr-osd) is not installed";
    const QMap<QString, QString> turnedClockwise = {{QStringLiteral("Exif.Image.Orientation"), QStringLiteral("6")}};
    const QString upright =
        writeJpegWithExif(file(QStringLiteral("upright.jpg")), PageCorrection::turned(linesOfText(), 3), turnedClockwise);
    const QByteArray before = fileBytes(upright);
    QUrl uprightUrl = QUrl::fromLocalFile(upright);
    ASSERT_EQ(COutfoldry::CompensateImageSpinNA(uprightUrl, 0, PageCorrection::kCorrectOrientation), kNoErr);
    EXPECT_EQ(fileBytes(upright), before) << "shown upright already";

    const QString sideways = writeJpegWithExif(file(QStringLiteral("sideways.jpg")), linesOfText(), turnedClockwise);
    QUrl sidewaysUrl = QUrl::fromLocalFile(sideways);
    ASSERT_EQ(COutfoldry::CompensateImageSpinNA(sidewaysUrl, 0, PageCorrection::kCorrectOrientation), kNoErr);
    EXPECT_EQ(asAViewerShowsIt(sideways).size(), QSize(1400, 700)) << "shown upright";
    EXPECT_EQ(exifOf(sideways).value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
}

} // namespace
