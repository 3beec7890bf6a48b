// A camera photo whose Exif orientation is not 1 goes through the image-fix
// window and back: the window gets it upright, as a viewer honouring the tag
// shows it, and the saved copy shows the same in such a viewer.

#include "BridgeFixture.h"

#include <QFile>
#include <QImageReader>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <functional>
#include <tuple>

namespace {

// The upright picture: four quadrants of their own colour, so every turn
// and mirror moves some corner.
constexpr QSize kUprightSize(64, 32);

// The right half starts at x = 32 and the bottom half at y = 16. Red is top left, green top right,
// blue bottom left and yellow bottom right.
QColor uprightQuadrant(int x, int y)
{
    const bool right = x >= kUprightSize.width() / 2;
    const bool bottom = y >= kUprightSize.height() / 2;
    if (!bottom)
        return right ? QColor(0, 200, 0) : QColor(220, 0, 0);
    return right ? QColor(240, 240, 0) : QColor(0, 0, 220);
}

// One orientation value with its mapping from stored to shown pixels. The w and h given to shownAt
// are those of the stored picture, which for the sideways values is 32 x 64 and not the upright 64
// x 32.
struct OrientationCase {
    const char* name;
    int orientation;
    // Where a stored pixel shows in the upright picture (stored size w × h).
    std::function<QPoint(int x, int y, int w, int h)> shownAt;
};

// The stored pixels that show as the upright picture under the case's tag.
QImage storedPixels(const OrientationCase& row)
{
    // Values 5 to 8 exchange the axes, so their stored picture is as wide as the upright one is
    // high.
    const bool sideways = row.orientation >= 5;
    const QSize size = sideways ? kUprightSize.transposed() : kUprightSize;
    QImage stored(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Works backwards: each stored pixel takes the colour of the place where it will show.
            // Under orientation 6 the stored pixel (0, 0) of a 32 x 64 picture shows at (63, 0),
            // the top right corner, and so is green.
            const QPoint shown = row.shownAt(x, y, size.width(), size.height());
            stored.setPixelColor(x, y, uprightQuadrant(shown.x(), shown.y()));
        }
    }
    return stored;
}

// Samples the middle of each quadrant of a picture expected to be upright.
void expectUpright(const QImage& image, const char* what)
{
    SCOPED_TRACE(what);
    // A wrong size leaves this helper at once, since the sample points would mean nothing; the
    // calling test goes on.
    ASSERT_EQ(image.size(), kUprightSize);
    const int w = kUprightSize.width();
    const int h = kUprightSize.height();
    // The points are (16, 8), (48, 8), (16, 24) and (48, 24), away from the colour borders, where
    // JPEG coding and scaling blend neighbours. The tolerance of 40 levels covers the loss inside
    // a quadrant.
    for (const QPoint at : { QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
             QPoint(3 * w / 4, 3 * h / 4) }) {
        const QColor got = image.pixelColor(at);
        const QColor want = uprightQuadrant(at.x(), at.y());
        EXPECT_NEAR(got.red(), want.red(), 40) << "at " << at.x() << "," << at.y();
        EXPECT_NEAR(got.green(), want.green(), 40) << "at " << at.x() << "," << at.y();
        EXPECT_NEAR(got.blue(), want.blue(), 40) << "at " << at.x() << "," << at.y();
    }
}

// Returns a copy of the metadata, because the image that owns it ends with this function.
Exiv2::ExifData exifOfFile(const QString& file)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    image->readMetadata();
    return image->exifData();
}

// A file without the tag counts as 1, since its pixels are shown as they are stored.
long orientationOf(const Exiv2::ExifData& exif)
{
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    return found == exif.end() ? 1 : found->toLong();
}

QImage readAsAViewerShowsIt(const QString& file)
{
    QImageReader reader(file);
    // QImageReader leaves the orientation unapplied by default; without this line the stored
    // pixels would come back unturned.
    reader.setAutoTransform(true);
    return reader.read();
}

enum class TaggedKind { CameraJpeg, Tiff };

class TaggedPhotoRoundTrip : public BridgeFixture,
                             public ::testing::WithParamInterface<std::tuple<OrientationCase, TaggedKind>> {
protected:
    const OrientationCase& row() const { return std::get<0>(GetParam()); }
    bool isTiff() const { return std::get<1>(GetParam()) == TaggedKind::Tiff; }

    // The stored pixels with the orientation: a camera's JPEG carries it
    // in its Exif block, a TIFF as a tag of its directory.
    QString writeTaggedPhoto()
    {
        const QString file = path(isTiff() ? QStringLiteral("p/photo.tif") : QStringLiteral("p/photo.jpg"));
        writeTestFile(file, QByteArray());
        // The TIFF writer sets the orientation and model itself, so this branch returns before the
        // Exiv2 step that tags the JPEG.
        if (isTiff()) {
            writeOrientedTiff(file);
            return file;
        }
        EXPECT_TRUE(storedPixels(row()).save(file, "JPEG", 95));
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        // A copy of the file's metadata is changed, then handed back to the image; writeMetadata
        // is what puts it into the file.
        Exiv2::ExifData exif = image->exifData();
        exif["Exif.Image.Model"] = std::string("Cam");
        exif["Exif.Image.Orientation"] = std::uint16_t(row().orientation);
        image->setExifData(exif);
        image->writeMetadata();
        return file;
    }

    // A method of its own returning void, because the fatal ASSERT_NE cannot be used in a function
    // that returns a value, as writeTaggedPhoto does.
    void writeOrientedTiff(const QString& file)
    {
        // Three bytes a pixel, interleaved, match the 8 bits, 3 samples and contiguous layout
        // declared below. These tags have to be set before the first scanline is written.
        const QImage stored = storedPixels(row()).convertToFormat(QImage::Format_RGB888);
        TIFF* tiff = TIFFOpen(QFile::encodeName(file).constData(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, stored.width());
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, stored.height());
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, stored.height());
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, row().orientation);
        TIFFSetField(tiff, TIFFTAG_MODEL, "Cam");
        for (int y = 0; y < stored.height(); ++y)
            TIFFWriteScanline(tiff, const_cast<uchar*>(stored.constScanLine(y)), std::uint32_t(y), 0);
        // Closing writes out the directory with the orientation tag; until then the file is
        // incomplete.
        TIFFClose(tiff);
    }
};

TEST_P(TaggedPhotoRoundTrip, TheWindowGetsItUprightAndTheCopyShowsTheSame)
{
    const QString photo = writeTaggedPhoto();
    if (!isTiff())
        expectUpright(readAsAViewerShowsIt(photo), "the fixture as a viewer shows it");
    makeList({ photo }, { true });
    // Carries SaveImage's answer out of the callback. The callback returns a value, so it can use
    // EXPECT but not ASSERT; the fatal check comes after run.
    std::int32_t result = -1;
    run(true, [&](const MXAPI_FUNCLIST& f) {
        std::int32_t w = 0, h = 0, xr = 0, yr = 0;
        EXPECT_EQ(f.GetImageSize(1, &w, &h, &xr, &yr), kMXResultOK);
        // For orientations 5 to 8 the stored picture is 32 x 64, yet 64 x 32 must be reported.
        EXPECT_EQ(QSize(w, h), kUprightSize) << "the size of the upright picture";

        void* bytes = nullptr;
        std::int32_t length = 0;
        if (!isTiff()) {
            EXPECT_EQ(f.GetExifHeader(1, &bytes, &length), kMXResultOK);
            Exiv2::ExifData handedExif;
            // The APP1 block: marker, length and "Exif\0\0" before the TIFF data.
            Exiv2::ExifParser::decode(handedExif, static_cast<const Exiv2::byte*>(bytes) + 10, length - 10);
            EXPECT_EQ(orientationOf(handedExif), 1) << "the block describes the pixels handed out";
            f.ReleaseExifHeader(1);
        }

        // A smaller picture first: the asked box is the upright one.
        MXAPI_IMAGEINFO info {};
        // A box of 32 x 16. Were it applied to the stored 32 x 64 pixels of a sideways photo, the
        // picture would shrink to 8 x 16 and come out as 16 x 8 once turned, which the size check
        // below catches.
        info.requiredWidth = std::uint32_t(kUprightSize.width() / 2);
        info.requiredHeight = std::uint32_t(kUprightSize.height() / 2);
        MXAPI_BMPINFOHEADER* header = nullptr;
        void* pixels = nullptr;
        EXPECT_EQ(f.GetImage(1, &info, &header, &pixels), kMXResultOK);
        EXPECT_EQ(QSize(int(header->width), int(header->height)), kUprightSize / 2);
        // Enlarged back to 64 x 32 because expectUpright insists on that size. The pixels are used
        // before ReleaseImage gives them back.
        expectUpright(FakeMendpix::imageOf(*header, pixels).scaled(kUprightSize), "a fitted picture");
        f.ReleaseImage(1);

        // Cleared so that the box of the first request does not carry over; with no size asked
        // for, the full picture is expected.
        info = MXAPI_IMAGEINFO {};
        EXPECT_EQ(f.GetImage(1, &info, &header, &pixels), kMXResultOK);
        // The deep copy is needed because the picture is released on the next line but is still
        // checked and saved afterwards.
        const QImage received = FakeMendpix::imageOf(*header, pixels).copy();
        f.ReleaseImage(1);
        expectUpright(received, "what the window receives");

        // Saved as received: the window changed nothing.
        FakeMendpix::Bitmap bitmap = FakeMendpix::bitmapOf(received);
        result = f.SaveImage(1, "photo", QFile::encodeName(path(QStringLiteral("p"))).constData(), kMXFileTypeJPEG,
            &bitmap.info, &bitmap.header, bitmap.pixels.data());
        return f.ImageProcess_End();
    });
    ASSERT_EQ(result, kMXResultOK);
    // Beside a JPEG source its name is taken: the copy gets the first counter.
    const QString saved = path(isTiff() ? QStringLiteral("p/photo.jpg") : QStringLiteral("p/photo_0001.jpg"));
    const Exiv2::ExifData savedExif = exifOfFile(saved);
    // The saved pixels are already upright, so a tag such as 6 carried over from the source would
    // make a viewer turn them a second time. A copy without the tag passes as well.
    EXPECT_EQ(orientationOf(savedExif), 1);
    EXPECT_NE(savedExif.findKey(Exiv2::ExifKey("Exif.Image.Model")), savedExif.end()) << "the rest of the Exif kept";
    expectUpright(readAsAViewerShowsIt(saved), "the copy as a viewer shows it");
    EXPECT_EQ(orientationOf(exifOfFile(photo)), row().orientation) << "the source is only read";
}

// The eight orientation values with where stored pixel (x, y) shows. From 5 on the shown column
// comes from y and the shown row from x, so h mirrors columns and w mirrors rows. Under 8, stored
// (0, 0) of a 32 x 64 picture shows at (0, 31), the bottom left corner.
const OrientationCase kOrientationCases[] = {
    OrientationCase { "topLeft", 1, [](int x, int y, int, int) { return QPoint(x, y); } },
    OrientationCase { "mirrored", 2, [](int x, int y, int w, int) { return QPoint(w - 1 - x, y); } },
    OrientationCase { "halfTurn", 3, [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); } },
    OrientationCase { "flipped", 4, [](int x, int y, int, int h) { return QPoint(x, h - 1 - y); } },
    OrientationCase { "transposed", 5, [](int x, int y, int, int) { return QPoint(y, x); } },
    OrientationCase { "quarterTurnClockwise", 6, [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); } },
    OrientationCase { "transversed", 7,
        [](int x, int y, int w, int h) { return QPoint(h - 1 - y, w - 1 - x); } },
    OrientationCase { "quarterTurnAnticlockwise", 8,
        [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); } }
};

// Eight orientations times two kinds of file make 16 tests.
INSTANTIATE_TEST_SUITE_P(Bridge, TaggedPhotoRoundTrip,
    ::testing::Combine(
        ::testing::ValuesIn(kOrientationCases), ::testing::Values(TaggedKind::CameraJpeg, TaggedKind::Tiff)),
    [](const auto& info) {
        // Test names have to be unique within the suite, so the kind is appended to the
        // orientation's name, as in "halfTurnTiff".
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == TaggedKind::Tiff ? "Tiff" : "CameraJpeg");
    });

} // namespace
