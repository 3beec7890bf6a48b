/*
 * Runs the picture functions on small drawn pictures saved in a temporary home: limited and full
 * reads, sizes and resolutions, orientation tags, turning, painting and export. The basic picture
 * is white with one black quarter, so the brightness of single pixels tells which corner went
 * where. Exiv2 sets tags in the source files and reads the exported ones, so the metadata checks
 * do not depend on the functions under test.
 */
#include "ImageExt.h"
#include "JpegCodec.h"
#include "TempHome.h"

#include <QFile>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

namespace {

// A white picture with a black top-left quarter at 300 dpi.
QImage cornerPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so none is active on the picture
    // when it is returned.
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::black);
    JpegCodec::setImageDpi(image, QSizeF(300, 300));
    return image;
}

QString exifValue(const QString& path, const char* key)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    const auto found = image->exifData().findKey(Exiv2::ExifKey(key));
    // A missing tag gives a null string, which then shows up as a failed comparison in the calling
    // test.
    return found == image->exifData().end() ? QString() : QString::fromStdString(found->toString());
}

class ImageExtTest : public TempHome {};

TEST_F(ImageExtTest, LimitedReadsKeepTheFullSizeKnown)
{
    const QString file = path(QStringLiteral("page.jpg"));
    ASSERT_TRUE(cornerPicture(1200, 600).save(file, "jpeg"));
    QSize full;
    const QImage small = ImageExt::imageAtPath(file, 120, &full);
    EXPECT_EQ(small.size(), QSize(120, 60));
    EXPECT_EQ(full, QSize(1200, 600));
    EXPECT_EQ(ImageExt::imageAtPath(file, -1).size(), QSize(1200, 600));
    EXPECT_TRUE(ImageExt::imageAtPath(path(QStringLiteral("none.jpg")), 120).isNull());

    QSizeF resolution;
    EXPECT_EQ(ImageExt::pixelSize(file, &resolution), QSize(1200, 600));
    EXPECT_EQ(resolution, QSizeF(300, 300));
    EXPECT_EQ(ImageExt::pixelSize(path(QStringLiteral("none.jpg"))), QSize());
    QSizeF imageResolution;
    EXPECT_EQ(ImageExt::pixelSize(small, &imageResolution), QSize(120, 60));
    // 1200 pixels at 300 dpi are 4 inches; 120 pixels over the same 4 inches are 30 dpi.
    EXPECT_EQ(imageResolution, QSizeF(30, 30)) << "the physical size stays";
}

// Printing and the page editor read pictures here: a camera photo must come
// out as the viewer shows it, not as its pixels are stored.
TEST_F(ImageExtTest, TaggedPhotosAreHandedOutAsShown)
{
    struct Row {
        int orientation;
        QSize shown;
        QPoint blackCorner;   // of the shown picture, 10 pixels in
    };
    // The stored black corner point is (10, 10) of 1200 x 600. Orientation 3 is a half turn: (1199
    // - 10, 599 - 10) = (1189, 589). Orientation 6 is shown a quarter turn clockwise: (599 - 10,
    // 10) = (589, 10). Orientation 8 goes the other way: (10, 1199 - 10) = (10, 1189).
    const Row rows[] = {
        {1, {1200, 600}, {10, 10}},
        {3, {1200, 600}, {1189, 589}},
        {6, {600, 1200}, {589, 10}},
        {8, {600, 1200}, {10, 1189}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        const QString file = path(QStringLiteral("tagged-%1.jpg").arg(row.orientation));
        ASSERT_TRUE(cornerPicture(1200, 600).save(file, "jpeg"));
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        // Exiv2 takes the tag's type from the C++ type assigned, and orientation is an unsigned
        // 16-bit value in Exif.
        image->exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(row.orientation);
        image->writeMetadata();

        QSize full;
        const QImage shown = ImageExt::imageAtPath(file, -1, &full);
        ASSERT_EQ(shown.size(), row.shown);
        EXPECT_EQ(full, row.shown);
        // The limits 64 and 192 leave room for JPEG loss, which rarely gives back exact black and
        // white.
        EXPECT_LT(qGray(shown.pixel(row.blackCorner)), 64);
        // The point mirrored through the centre lies in a white quarter: for orientation 6, (589,
        // 10) becomes (10, 1189).
        const QPoint opposite(row.shown.width() - 1 - row.blackCorner.x(), row.shown.height() - 1 - row.blackCorner.y());
        EXPECT_GT(qGray(shown.pixel(opposite)), 192);
        // The limit applies to the longer side as shown: 120 x 60 for the upright rows, 60 x 120
        // for the turned ones.
        EXPECT_EQ(ImageExt::imageAtPath(file, 120).size(), row.shown.scaled(120, 120, Qt::KeepAspectRatio));

        QSizeF resolution;
        EXPECT_EQ(ImageExt::shownPixelSize(file, &resolution), row.shown);
        EXPECT_EQ(resolution, QSizeF(300, 300));
        EXPECT_EQ(ImageExt::pixelSize(file), QSize(1200, 600)) << "the stored size stays available";
    }
}

TEST_F(ImageExtTest, PositiveAnglesTurnCounterClockwise)
{
    const QImage picture = cornerPicture(40, 20);
    const QImage left = ImageExt::rotateImage(picture, 90);
    ASSERT_EQ(left.size(), QSize(20, 40));
    // A quarter turn to the left sends (x, y) to (y, 39 - x), so black covers x 0..9 and y 20..39
    // of the new 20 x 40 picture.
    EXPECT_EQ(qGray(left.pixel(2, 37)), 0) << "the top-left corner goes to the bottom-left";
    EXPECT_EQ(qGray(left.pixel(17, 2)), 255);
    const QImage right = ImageExt::rotateImage(picture, -90);
    // To the right, (x, y) goes to (19 - y, x), so black covers x 10..19 and y 0..19.
    EXPECT_EQ(qGray(right.pixel(17, 2)), 0) << "a quarter turn to the right puts it top-right";
    EXPECT_EQ(ImageExt::rotateImage(picture, 180).pixel(37, 17), qRgb(0, 0, 0));
    const QImage tilted = ImageExt::rotateImage(picture, 45);
    // At 45 degrees the bounds are (40 + 20) / 1.414 = 42.4 pixels wide, and no less than 42 may
    // remain.
    EXPECT_GE(tilted.width(), 42);
    EXPECT_EQ(qGray(tilted.pixel(0, 0)), 255) << "corners are white paper";
}

TEST_F(ImageExtTest, FocusScopeDrawsIntoThePicture)
{
    QImage picture = cornerPicture(20, 20);
    {
        ImageExt::FocusScope focus(picture);
        focus.painter().fillRect(10, 10, 10, 10, Qt::red);
        // Locks are not counted: this second one needs no unlock of its own, as the end of the
        // scope removes the only painter.
        EXPECT_EQ(ImageExt::lockFocusImage(picture), &focus.painter()) << "one painter per picture";
    }
    // Read after the inner block, when the painter has ended and its drawing is in the picture.
    EXPECT_EQ(picture.pixel(15, 15), qRgb(255, 0, 0));
    ImageExt::unlockFocusImage(picture);   // nothing left to end
}

TEST_F(ImageExtTest, ExportKeepsTheSourcesExifAndMarksCorrection)
{
    const QString source = path(QStringLiteral("in/photo.jpg"));
    ASSERT_TRUE(cornerPicture(64, 48).save(source, "jpeg"));
    {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(source).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Make"] = std::string("Tessaro");
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
    }
    const QString jpeg = path(QStringLiteral("out/photo.jpg"));
    ASSERT_TRUE(ImageExt::imageExportToPath(cornerPicture(64, 48), jpeg, ImageExt::ExportFileType::JPEG, true, source));
    EXPECT_EQ(exifValue(jpeg, "Exif.Image.Make"), QStringLiteral("Tessaro"));
    // The picture is written as it stands, so the source's orientation 6 must not be carried over,
    // or a viewer would turn the copy.
    EXPECT_EQ(exifValue(jpeg, "Exif.Image.Orientation"), QStringLiteral("1"));
    // Follows from the `true` passed for autoCorrect.
    EXPECT_EQ(exifValue(jpeg, "Exif.Photo.CustomRendered"), QStringLiteral("1"));

    const QString tiff = path(QStringLiteral("out/photo.tif"));
    ASSERT_TRUE(ImageExt::imageExportToPath(cornerPicture(64, 48), tiff, ImageExt::ExportFileType::TIFF, false, source));
    EXPECT_EQ(exifValue(tiff, "Exif.Image.Make"), QStringLiteral("Tessaro"));
    EXPECT_FALSE(ImageExt::imageExportToPath(cornerPicture(8, 8), path(QStringLiteral("out/x.tif")),
                                             ImageExt::ExportFileType::JPEG, false, QString()))
        << "the name must match the type";
    // The mismatch must be found before the writer creates anything.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out/x.tif"))));
}

} // namespace
