/*
 * Checks the pictures NSImageImporter and CIntakery hand out: quick and decoded thumbnails,
 * retouched versions, whole photos and PDF pages. Each test writes a file with known colours,
 * loads it by URL or as an entry of a listed cache, and compares the size and a few sample pixels.
 * The quadrant picture, red and green above blue and yellow, makes a wrong turn, mirror or trim
 * visible in its corners. Thumbnails are measured against a box of 240 x 240 pixels that pictures
 * are shrunk into but not enlarged to fill.
 */
#include "CIntakery.h"
#include "IntakeryFixtures.h"
#include "NSImageImporter.h"
#include "TempHome.h"

#include <QFileInfo>
#include <QTransform>

#include <string>
#include <tuple>

namespace {

QUrl thumbnailUrlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Takes a position as fractions of the picture, so the same check works at any size. For width
// 240, 0.5 gives column 120, while 1.0 would give 240 and is held at the last column, 239. The
// image must not be empty.
QColor pixelAt(const QImage& image, double fx, double fy)
{
    return image.pixelColor(std::min(image.width() - 1, int(fx * image.width())),
                            std::min(image.height() - 1, int(fy * image.height())));
}

// ------------------------------------------------------- thumbnails per kind

struct ThumbnailCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and may hold
    // only letters, digits and underscores.
    const char* name;
    const char* fileName;
    // A plain function pointer, so the lambdas given for it must not capture anything.
    void (*make)(const QString& path, const QImage& picture);
    QSize pictureSize;
    // The colour expected in the middle of the thumbnail. The source is red throughout; the
    // bilevel TIFF cannot store red and is expected to come out black.
    QColor color = Qt::red;
};

class Thumbnails : public TempHome, public ::testing::WithParamInterface<ThumbnailCase> {};

TEST_P(Thumbnails, ShowThePictureFittedIntoTheThumbnailBox)
{
    const ThumbnailCase& c = GetParam();
    const QString file = path(QStringLiteral("th/") + QLatin1String(c.fileName));
    c.make(file, solidImage(c.pictureSize, Qt::red));

    QImage fromUrl;
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailFromURL(thumbnailUrlOf(file), &fromUrl), kNoErr);
    // The second step keeps small pictures at their own size: 960 x 480 becomes 240 x 120, but 64
    // x 48 is first scaled up to 240 x 180 and then bounded back to 64 x 48.
    const QSize expected = c.pictureSize.scaled(QSize(240, 240), Qt::KeepAspectRatio).boundedTo(c.pictureSize);
    // One pixel of tolerance leaves room for rounding in the decoders that scale while they read.
    EXPECT_NEAR(fromUrl.width(), expected.width(), 1);
    EXPECT_NEAR(fromUrl.height(), expected.height(), 1);
    EXPECT_TRUE(nearColor(pixelAt(fromUrl, 0.5, 0.5), c.color)) << qPrintable(pixelAt(fromUrl, 0.5, 0.5).name());

    CIntakery cache;
    // The case's file is alone in its folder, so it is entry 1.
    ASSERT_EQ(cache.CardInit(thumbnailUrlOf(QFileInfo(file).path()), 0, -1, 0, CIntakery::kScopeFolder), 1);
    QImage quick;
    QImage sharp;
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailAt(&cache, 1, &quick), kNoErr);
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailRequiredQualityAt(&cache, 1, &sharp), kNoErr);
    // The way through the cache and the way by URL must give thumbnails of the same size.
    EXPECT_EQ(quick.size(), fromUrl.size());
    EXPECT_TRUE(nearColor(pixelAt(sharp, 0.5, 0.5), c.color));
}

// Wide and tall pictures, one smaller than the box, and several formats, so that both the width
// and the height limit the result at some point: 300 x 600 ends as 120 x 240, for example.
INSTANTIATE_TEST_SUITE_P(Intakery, Thumbnails,
    ::testing::Values(
        ThumbnailCase{"jpegScaledDown", "a.jpg", [](const QString& p, const QImage& i) { writeJpeg(p, i, 72); },
                      QSize(960, 480)},
        ThumbnailCase{"jpegSmallerThanTheBox", "b.jpg",
                      [](const QString& p, const QImage& i) { writeJpeg(p, i, 72); }, QSize(64, 48)},
        ThumbnailCase{"png", "c.png", [](const QString& p, const QImage& i) { writePng(p, i, 72); },
                      QSize(300, 600)},
        ThumbnailCase{"tiffSampledWhileDecoding", "d.tif",
                      [](const QString& p, const QImage& i) { writeTiff(p, i, TiffKind::Rgb8, 72, 16); },
                      QSize(1000, 500)},
        ThumbnailCase{"tiffBilevelG4",
                      "g.tif", [](const QString& p, const QImage& i) { writeTiff(p, i, TiffKind::BilevelG4, 300, 64); },
                      QSize(800, 400), Qt::black},
        ThumbnailCase{"pict", "e.pct", [](const QString& p, const QImage& i) { writeBytes(p, pictBytes(i)); },
                      QSize(480, 320)},
        ThumbnailCase{"pdfFirstPage", "f.pdf",
                      [](const QString& p, const QImage&) {
                          // The second page is blue, so a red centre shows that the first page was
                          // drawn. The picture passed in is not used; page size and colour are set
                          // here and must agree with the case's size.
                          writeBytes(p, pdfBytes({{fillContent(Qt::red, QSize(400, 200))},
                                                  {fillContent(Qt::blue, QSize(400, 200))}},
                                                 QSize(400, 200)));
                      },
                      QSize(400, 200)}),
    [](const auto& info) { return std::string(info.param.name); });

class ThumbnailPaths : public TempHome {};

TEST_F(ThumbnailPaths, QuickThumbnailUsesTheExifThumbnailAndQualityDecodesThePicture)
{
    const QString file = path(QStringLiteral("exif/photo.jpg"));
    ExifSpec exif;
    // The embedded thumbnail is white and the photo red, so the colour tells which of them was
    // used. Both are 4:3, so the thumbnail's shape fits the photo.
    exif.thumbnail = solidImage(QSize(160, 120), Qt::white);
    writeJpeg(file, solidImage(QSize(640, 480), Qt::red), 72, &exif);
    CIntakery cache;
    ASSERT_EQ(cache.CardInit(thumbnailUrlOf(QFileInfo(file).path()), 0, -1, 0, CIntakery::kScopeFolder), 1);

    QImage quick;
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailAt(&cache, 1, &quick), kNoErr);
    // The embedded thumbnail is passed on at its own size and not enlarged to the box.
    EXPECT_EQ(quick.size(), QSize(160, 120));
    EXPECT_TRUE(nearColor(pixelAt(quick, 0.5, 0.5), Qt::white)) << "the embedded thumbnail";

    QImage sharp;
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailRequiredQualityAt(&cache, 1, &sharp), kNoErr);
    // Decoded from the photo itself: 640 x 480 fits the box as 240 x 180.
    EXPECT_EQ(sharp.size(), QSize(240, 180));
    EXPECT_TRUE(nearColor(pixelAt(sharp, 0.5, 0.5), Qt::red)) << "the picture itself";
}

TEST_F(ThumbnailPaths, LetterboxedExifThumbnailIsPassedOver)
{
    const QString file = path(QStringLiteral("exif/wide.jpg"));
    ExifSpec exif;
    // A 4:3 thumbnail for a 3:2 photo. With shapes that differ like this, the quick path must
    // decode the photo instead, which gives 600 x 400 shrunk to 240 x 160 in red.
    exif.thumbnail = solidImage(QSize(160, 120), Qt::white);
    writeJpeg(file, solidImage(QSize(600, 400), Qt::red), 72, &exif);
    QImage quick;
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailFromURL(thumbnailUrlOf(file), &quick), kNoErr);
    EXPECT_EQ(quick.size(), QSize(240, 160));
    EXPECT_TRUE(nearColor(pixelAt(quick, 0.5, 0.5), Qt::red));
}

TEST_F(ThumbnailPaths, FailuresGiveCodesAndNoImage)
{
    CIntakery cache;
    QImage image;
    EXPECT_EQ(NSImageImporter::getNSImageThumbnailAt(nullptr, 1, &image), kParamErr);
    // A cache that was never filled has no entries, so even number 1 is outside its range.
    EXPECT_EQ(NSImageImporter::getNSImageThumbnailAt(&cache, 1, &image), kParamErr) << "no entry 1";
    EXPECT_EQ(NSImageImporter::getNSImageThumbnailFromURL(thumbnailUrlOf(path(QStringLiteral("none.jpg"))), &image),
              kFnfErr);
    const QString text = path(QStringLiteral("notes.txt"));
    writeBytes(text, "plain text\n");
    // A file that exists but holds no picture gives kParamErr, unlike the missing one above with
    // kFnfErr. The image is shared by all four calls, so the last check shows that none of them
    // filled it.
    EXPECT_EQ(NSImageImporter::getNSImagePhotoFromURL(thumbnailUrlOf(text), &image), kParamErr);
    EXPECT_TRUE(image.isNull());
}

// ------------------------------------------------------------- retouching

struct RetouchCase {
    const char* name;
    // Left, top, width and height as fractions of the picture; a rectangle of zeros stands for the
    // whole picture.
    QRectF trim;
    // Quarter turns clockwise, applied after the trim and the mirroring.
    int turns;
    bool mirrorH;
    bool mirrorV;
    QSize size;                 // of the 40 x 20 quadrant picture after the edits
    // Three corners are enough to tell the turns and mirrorings apart, since no two of the eight
    // possible positions share the same three colours.
    QColor topLeft, topRight, bottomLeft;
};

class Retouched : public TempHome, public ::testing::WithParamInterface<RetouchCase> {};

TEST_P(Retouched, TrimsThenMirrorsThenTurnsClockwise)
{
    const RetouchCase& c = GetParam();
    const QString file = path(QStringLiteral("r/quadrants.png"));
    writePng(file, quadrantImage(QSize(40, 20)), 72);
    QImage image;
    // The flag after the trim chooses between the full picture, false here, and a thumbnail, true
    // in the second call.
    ASSERT_EQ(NSImageImporter::getRetouchedNSImage(thumbnailUrlOf(file), c.trim, false, c.turns, c.mirrorH, c.mirrorV, &image),
              kNoErr);
    EXPECT_EQ(image.size(), c.size);
    // Exact colours can be compared because PNG loses nothing and these small pictures are not
    // scaled.
    EXPECT_EQ(image.pixelColor(0, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), c.topRight);
    EXPECT_EQ(image.pixelColor(0, image.height() - 1), c.bottomLeft);

    QImage thumbnail;
    ASSERT_EQ(NSImageImporter::getRetouchedNSImage(thumbnailUrlOf(file), c.trim, true, c.turns, c.mirrorH, c.mirrorV,
                                                   &thumbnail),
              kNoErr);
    EXPECT_EQ(thumbnail.size(), c.size) << "small pictures are not enlarged";
}

const QRectF kWhole(0, 0, 1, 1);
const QRectF kRightHalf(0.5, 0, 0.5, 1);
const QColor kRedFill(Qt::red), kGreen(Qt::green), kBlue(Qt::blue), kYellow(Qt::yellow);

// "mirrorBeforeTurn" fixes the order of steps. Red green over blue yellow, mirrored left to right,
// is green red over yellow blue; turned clockwise, it has yellow top left, green top right and
// blue bottom left. Turning first and then mirroring would put red top left.
INSTANTIATE_TEST_SUITE_P(Intakery, Retouched,
    ::testing::Values(
        RetouchCase{"unchanged", kWhole, 0, false, false, QSize(40, 20), kRedFill, kGreen, kBlue},
        RetouchCase{"zeroRectIsWhole", QRectF(), 0, false, false, QSize(40, 20), kRedFill, kGreen, kBlue},
        RetouchCase{"quarterTurn", kWhole, 1, false, false, QSize(20, 40), kBlue, kRedFill, kYellow},
        RetouchCase{"halfTurn", kWhole, 2, false, false, QSize(40, 20), kYellow, kBlue, kGreen},
        RetouchCase{"threeQuarterTurns", kWhole, 3, false, false, QSize(20, 40), kGreen, kYellow, kRedFill},
        RetouchCase{"mirrorLeftRight", kWhole, 0, true, false, QSize(40, 20), kGreen, kRedFill, kYellow},
        RetouchCase{"mirrorTopBottom", kWhole, 0, false, true, QSize(40, 20), kBlue, kYellow, kRedFill},
        RetouchCase{"mirrorBeforeTurn", kWhole, 1, true, false, QSize(20, 40), kYellow, kGreen, kBlue},
        RetouchCase{"trimRightHalf", kRightHalf, 0, false, false, QSize(20, 20), kGreen, kGreen, kYellow},
        RetouchCase{"trimBeforeTurn", kRightHalf, 1, false, false, QSize(20, 20), kYellow, kGreen, kYellow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbnailPaths, RetouchedThumbnailOfALargePageFitsTheBoxAndKeepsTheTrimmedPart)
{
    const QString file = path(QStringLiteral("r/page.png"));
    writePng(file, quadrantImage(QSize(2000, 1000)), 72);
    QImage thumbnail;
    // The trim keeps the bottom right quarter, 1000 x 500 and all yellow. One quarter turn makes
    // it 500 x 1000, which fits the box as 120 x 240. Yellow in the middle shows that the trim
    // came from the right place.
    ASSERT_EQ(NSImageImporter::getRetouchedNSImage(thumbnailUrlOf(file), QRectF(0.5, 0.5, 0.5, 0.5), true, 1, false, false,
                                                   &thumbnail),
              kNoErr);
    EXPECT_EQ(thumbnail.size(), QSize(240, 240).boundedTo(QSize(500, 1000).scaled(240, 240, Qt::KeepAspectRatio)));
    EXPECT_TRUE(nearColor(pixelAt(thumbnail, 0.5, 0.5), kYellow));
    // A trim without width is refused when its other values are not zero; only a rectangle of
    // zeros counts as the whole picture.
    QImage refused;
    EXPECT_EQ(NSImageImporter::getRetouchedNSImage(thumbnailUrlOf(file), QRectF(0.5, 0, 0, 1), true, 0, false, false,
                                                   &refused),
              kParamErr)
        << "nothing left to show";
}

TEST_F(ThumbnailPaths, TrimRectangleBecomesClippedPixelBounds)
{
    const QString file = path(QStringLiteral("t/t.png"));
    writePng(file, quadrantImage(QSize(20, 10)), 72);
    // On 20 x 10 pixels, (0.25, 0.5, 0.5, 0.5) gives x 5, y 5, width 10 and height 5. (0.9, 0,
    // 0.5, 1) would reach to 1.4 and is clipped at the right edge, which leaves columns 18 and 19.
    const struct {
        QRectF trim;
        StatusCode status;
        QRect bounds;
    } cases[] = {
        {QRectF(0, 0, 1, 1), kNoErr, QRect(0, 0, 20, 10)},
        {QRectF(), kNoErr, QRect(0, 0, 20, 10)},
        {QRectF(0.25, 0.5, 0.5, 0.5), kNoErr, QRect(5, 5, 10, 5)},
        {QRectF(0.9, 0, 0.5, 1), kNoErr, QRect(18, 0, 2, 10)},
        {QRectF(0.5, 0.2, 0, 0.5), kParamErr, QRect()},
    };
    for (const auto& c : cases) {
        QRect bounds;
        EXPECT_EQ(CIntakery::GetTrimmingRect(thumbnailUrlOf(file), c.trim, &bounds), c.status);
        // The bounds are compared only on success; nothing is required of them after an error.
        if (c.status == kNoErr) {
            EXPECT_EQ(bounds, c.bounds);
        }
    }
}

// ------------------------------------------------------ photos stored turned

// Exif 2.3, 4.6.4 A: what a viewer does to the stored pixels, as a mirror
// and then clockwise quarter turns.
struct ViewerStep {
    // The mirrorings come first and the turns second; swapping them would change the meaning of
    // the entries that have both.
    bool mirrorH;
    bool mirrorV;
    int turns;
};

// Indexed by orientation - 1, for the values 1 to 8. Orientation 6 is the sixth entry, a single
// clockwise turn, and orientation 8 the last, three turns.
constexpr ViewerStep kViewerSteps[] = {
    {false, false, 0}, {true, false, 0}, {true, true, 0}, {false, true, 0},
    {false, true, 1},  {false, false, 1}, {true, false, 1}, {false, false, 3},
};

// The stored pixels a viewer shows as quadrantImage(shown) under `orientation`.
QImage storedQuadrants(const QSize& shown, int orientation)
{
    // The inverse of the viewer's steps in reverse order: first the turn is undone by rotating the
    // other way, then the mirroring, which is its own inverse. For orientation 6 and a shown size
    // of 640 x 320 the stored picture is 320 x 640. The orientation must be from 1 to 8, since it
    // is not checked here.
    const ViewerStep& step = kViewerSteps[orientation - 1];
    return quadrantImage(shown).transformed(QTransform().rotate(-90.0 * step.turns)).mirrored(step.mirrorH, step.mirrorV);
}

void expectUprightQuadrants(const QImage& image, const QSize& size, const char* what)
{
    // Adds the name of the calling check to failure messages, as the tests call this function
    // several times in a row.
    SCOPED_TRACE(what);
    EXPECT_EQ(image.size(), size);
    // The samples lie in the middle of each quadrant, away from the borders, where scaling and
    // JPEG compression mix the colours.
    EXPECT_TRUE(nearColor(pixelAt(image, 0.25, 0.25), kRedFill)) << qPrintable(pixelAt(image, 0.25, 0.25).name());
    EXPECT_TRUE(nearColor(pixelAt(image, 0.75, 0.25), kGreen)) << qPrintable(pixelAt(image, 0.75, 0.25).name());
    EXPECT_TRUE(nearColor(pixelAt(image, 0.25, 0.75), kBlue)) << qPrintable(pixelAt(image, 0.25, 0.75).name());
    EXPECT_TRUE(nearColor(pixelAt(image, 0.75, 0.75), kYellow)) << qPrintable(pixelAt(image, 0.75, 0.75).name());
}

enum class TaggedKind { CameraJpeg, Tiff };

class TaggedPhotoThumbnails : public TempHome, public ::testing::WithParamInterface<std::tuple<TaggedKind, int>> {};

// The grid shows a camera photo, or a TIFF stating its orientation, as the
// viewer does, whichever way it was stored: from the camera's own
// thumbnail, decoded, and retouched.
TEST_P(TaggedPhotoThumbnails, ShowThePhotoUpright)
{
    const bool jpeg = std::get<0>(GetParam()) == TaggedKind::CameraJpeg;
    const int orientation = std::get<1>(GetParam());
    // Twice as wide as high, so a missing or extra quarter turn shows in the size as well as in
    // the colours.
    const QSize shown(640, 320);
    const QImage stored = storedQuadrants(shown, orientation);
    const QString file = path(jpeg ? QStringLiteral("tagged/photo.jpg") : QStringLiteral("tagged/photo.tif"));
    if (jpeg) {
        ExifSpec exif;
        exif.orientation = orientation;
        // The camera's thumbnail is stored as the picture is.
        exif.thumbnail = stored.scaled(stored.size() / 4);
        writeJpeg(file, stored, 72, &exif);
    } else {
        writeTiff(file, stored, TiffKind::Rgb8, 72, 0, false, orientation);
    }
    CIntakery cache;
    ASSERT_EQ(cache.CardInit(thumbnailUrlOf(QFileInfo(file).path()), 0, -1, 0, CIntakery::kScopeFolder), 1);

    // A TIFF has no thumbnail of its own: the quick one is decoded too.
    const QSize quick = jpeg ? QSize(160, 80) : QSize(240, 120);
    QImage image;
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailAt(&cache, 1, &image), kNoErr);
    expectUprightQuadrants(image, quick, "the quick thumbnail");
    // The same image object is reused, so each ASSERT has to stop the test before an earlier
    // result could be taken for the new one.
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailFromURL(thumbnailUrlOf(file), &image), kNoErr);
    expectUprightQuadrants(image, quick, "the quick thumbnail by name");
    ASSERT_EQ(NSImageImporter::getNSImageThumbnailRequiredQualityAt(&cache, 1, &image), kNoErr);
    expectUprightQuadrants(image, QSize(240, 120), "the decoded thumbnail");

    // The trim and turn are of the picture as shown: its right half, turned
    // clockwise, is yellow on the left and green on the right.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "retouched thumbnail" : "retouched picture");
        ASSERT_EQ(NSImageImporter::getRetouchedNSImage(thumbnailUrlOf(file), QRectF(0.5, 0, 0.5, 1), small, 1, false,
                                                       false, &image),
                  kNoErr);
        // The right half of 640 x 320 is 320 x 320 and stays square when turned; as a thumbnail it
        // shrinks to 240 x 240.
        EXPECT_EQ(image.size(), small ? QSize(240, 240) : QSize(320, 320));
        EXPECT_TRUE(nearColor(pixelAt(image, 0.25, 0.5), kYellow)) << qPrintable(pixelAt(image, 0.25, 0.5).name());
        EXPECT_TRUE(nearColor(pixelAt(image, 0.75, 0.5), kGreen)) << qPrintable(pixelAt(image, 0.75, 0.5).name());
    }
}

// Two kinds times eight orientations make 16 tests. Range leaves out its upper end, so it yields 1
// to 8.
INSTANTIATE_TEST_SUITE_P(Intakery, TaggedPhotoThumbnails,
    ::testing::Combine(::testing::Values(TaggedKind::CameraJpeg, TaggedKind::Tiff), ::testing::Range(1, 9)),
    [](const auto& info) {
        // Gives names such as "jpeg_orientation6". Both parts are needed, since names within a
        // suite must not repeat.
        return std::string(std::get<0>(info.param) == TaggedKind::Tiff ? "tiff" : "jpeg") + "_orientation"
            + std::to_string(std::get<1>(info.param));
    });

// ------------------------------------------------------------- one photo

TEST_F(ThumbnailPaths, LoadPhotoBoundsThePictureOrReadsItWhole)
{
    const QString file = path(QStringLiteral("p/photo.jpg"));
    writeJpeg(file, solidImage(QSize(64, 32), Qt::red), 72);
    CIntakery importer;
    // -1 for width and height reads the photo at its full size. The next load is bounded to 16 x
    // 16, which gives 16 x 8 for a photo twice as wide as high.
    ASSERT_EQ(importer.LoadPhotoURL(thumbnailUrlOf(file), -1, -1, 0, 1, 1, 1, 1, 1), kNoErr);
    EXPECT_EQ(importer.image().size(), QSize(64, 32));
    ASSERT_EQ(importer.LoadPhotoURL(thumbnailUrlOf(file), 16, 16, 0, 1, 1, 1, 1, 0), kNoErr);
    EXPECT_EQ(importer.image().size(), QSize(16, 8));
    // Run on the importer that has just loaded a picture, so the empty image afterwards shows that
    // the old one was cleared.
    EXPECT_EQ(importer.LoadPhotoURL(thumbnailUrlOf(path(QStringLiteral("p/gone.jpg"))), -1, -1), kFnfErr);
    EXPECT_TRUE(importer.image().isNull()) << "a failed load leaves no picture";

    // The number limits the longer side: 480 x 120 with 240 gives 240 x 60. The results below stay
    // the same because 0 sets no limit and 1000 is larger than the picture.
    const QImage scaled = NSImageImporter::scaleDownImageWithQuality(solidImage(QSize(480, 120), Qt::red), 240);
    EXPECT_EQ(scaled.size(), QSize(240, 60));
    EXPECT_EQ(NSImageImporter::scaleDownImageWithQuality(scaled, 0).size(), QSize(240, 60)) << "no limit";
    EXPECT_EQ(NSImageImporter::scaleDownImageWithQuality(scaled, 1000).size(), QSize(240, 60)) << "never enlarged";
}

// ------------------------------------------------------------ damaged files

struct DamagedCase {
    const char* name;
    const char* fileName;
    // Returns the complete content of the damaged file; it gets the intact picture and does the
    // damage itself.
    QByteArray (*bytes)(const QImage& picture);
    bool salvaged;              // the top rows still show
};

class DamagedFiles : public TempHome, public ::testing::WithParamInterface<DamagedCase> {};

// Red with a little noise, so that no format can pack the rows away and a
// cut lands in the picture data.
QImage noisyRed()
{
    QImage picture(QSize(64, 64), QImage::Format_RGB32);
    // A fixed start value gives the same picture, and so the same cut position, on each run. The
    // unsigned type matters because the multiplication is meant to wrap around.
    std::uint32_t state = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            state = state * 1103515245 + 12345;
            // Taken from the upper bits, as the low bits of such a generator repeat quickly. The
            // noise is 0 to 11, so red stays at 244 or more and the pixels still pass for red.
            const int noise = int((state >> 16) % 12);
            picture.setPixel(x, y, qRgb(255 - noise, noise, noise));
        }
    }
    return picture;
}

TEST_P(DamagedFiles, KeepTheRowsReadBeforeTheDamageOrAreRefused)
{
    const DamagedCase& c = GetParam();
    const QString file = path(QStringLiteral("cut/") + QLatin1String(c.fileName));
    writeBytes(file, c.bytes(noisyRed()));
    QImage image;
    const StatusCode status = NSImageImporter::getNSImagePhotoFromURL(thumbnailUrlOf(file), &image);
    // Which error code comes back is left open here; what counts is that there is an error and no
    // image.
    if (!c.salvaged) {
        EXPECT_NE(status, kNoErr);
        EXPECT_TRUE(image.isNull());
        return;
    }
    ASSERT_EQ(status, kNoErr);
    // A salvaged picture keeps its full size, with the rows that could not be read filled in, so a
    // caller need not expect a shorter one.
    ASSERT_EQ(image.size(), QSize(64, 64));
    // Row 2 lies near the top and row 62 near the bottom of 64, so both stay clear of the place
    // where the damage begins.
    EXPECT_TRUE(nearColor(image.pixelColor(32, 2), Qt::red)) << "rows before the damage";
    EXPECT_FALSE(nearColor(image.pixelColor(32, 62), Qt::red)) << "rows after the damage are filled";
}

QByteArray cut(const QByteArray& data, double keep)
{
    // `keep` is the share of bytes to leave, from 0 to 1, rounded down: 0.5 of 1001 bytes leaves
    // 500.
    return data.left(qsizetype(data.size() * keep));
}

QByteArray jpegOf(const QImage& picture)
{
    // The folder is deleted when this object goes out of scope. The bytes are read while it still
    // exists, since the return value is made before the locals are destroyed.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/x.jpg");
    writeJpeg(file, picture, 72, nullptr, 100);
    return readBytes(file);
}

// An 8-row-per-strip TIFF whose directory sends the strips of the lower
// half past the end of the file.
QByteArray tiffWithStripOffsetPastEnd(const QImage& picture)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/x.tif");
    writeTiff(file, picture, TiffKind::Rgb8, 72, 8);
    QByteArray data = readBytes(file);
    // Reads little-endian numbers. The casts to an unsigned byte are needed because a plain char
    // above 0x7F may be negative and would spoil the higher bits.
    auto u16 = [&](qsizetype at) { return std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16); };
    // "II" marks a little-endian file, the byte order which the readers above and the patch below
    // take for granted.
    EXPECT_TRUE(data.startsWith("II"));
    const qsizetype directory = u32(4);
    // The directory is a 2-byte count followed by entries of 12 bytes each: tag, type, count and
    // value at offsets 0, 2, 4 and 8.
    for (int i = 0; i < u16(directory); ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        // 273 is StripOffsets, the list of places where the strips begin.
        if (u16(entry) != 273)
            continue;
        const int count = int(u32(entry + 4));
        // Eight offsets of four bytes do not fit the entry's 4-byte value field, so it holds the
        // position of the list instead. With 64 rows and 8 rows a strip the count has to be 8.
        const qsizetype offsets = u32(entry + 8);
        EXPECT_EQ(count, 8);
        // Strips 4 to 7 hold rows 32 to 63. Each offset becomes the bytes F0 F0 F0 7F, or
        // 0x7FF0F0F0, almost 2 GB and far behind the end of this small file, yet still positive as
        // a signed 32-bit number.
        for (int strip = count / 2; strip < count; ++strip) {
            for (int b = 0; b < 4; ++b)
                data[offsets + 4 * strip + b] = char(b == 3 ? 0x7F : 0xF0);
        }
    }
    return data;
}

// The intact counterpart with the same strips. Cut in half it loses its directory, without which
// no strip can be found, so that case has to be refused.
QByteArray tiffOf(const QImage& picture)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/x.tif");
    writeTiff(file, picture, TiffKind::Rgb8, 72, 8);
    return readBytes(file);
}

// Each format appears once with damage behind some readable rows, which are kept, and once with
// damage so early that no picture can be made. The cuts are shares of the file's size, so a change
// to noisyRed or the writers can move them to another part of the file.
INSTANTIATE_TEST_SUITE_P(Intakery, DamagedFiles,
    ::testing::Values(
        DamagedCase{"jpegCutInPictureData", "a.jpg", [](const QImage& i) { return cut(jpegOf(i), 0.5); }, true},
        DamagedCase{"jpegCutInHeader", "b.jpg", [](const QImage& i) { return cut(jpegOf(i), 0.02); }, false},
        DamagedCase{"tiffStripOffsetPastEnd", "c.tif", tiffWithStripOffsetPastEnd, true},
        DamagedCase{"tiffCutBeforeDirectory", "d.tif", [](const QImage& i) { return cut(tiffOf(i), 0.5); },
                    false},
        DamagedCase{"pictCutInRows", "e.pct", [](const QImage& i) { return cut(pictBytes(i), 0.6); }, true},
        DamagedCase{"pictCutInHeader", "f.pct", [](const QImage& i) { return pictBytes(i).left(530); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------------- PDF pages

class PdfPageTest : public TempHome {};

TEST_F(PdfPageTest, CountsPagesAndRendersTheAskedOne)
{
    const QString file = path(QStringLiteral("pdf/three.pdf"));
    // Three pages in three colours, so the colour shows which page was drawn. The `true` marks the
    // second page's content as compressed.
    writeBytes(file, pdfBytes({{fillContent(Qt::red)}, {fillContent(Qt::blue), true}, {fillContent(Qt::green)}}));
    EXPECT_EQ(NSImageImporter::getPDFNumOfPagesNA(file), 3);

    QImage page;
    // Pages count from 1, and the last argument limits the longer side, so the 2:1 page becomes
    // 160 x 80. Page 4 of three is refused below with kParamErr.
    ASSERT_EQ(NSImageImporter::getNSImageFromPDFFromURL(thumbnailUrlOf(file), &page, 2, 160), kNoErr);
    EXPECT_EQ(page.size(), QSize(160, 80));
    EXPECT_TRUE(nearColor(pixelAt(page, 0.5, 0.5), Qt::blue)) << "page 2, compressed content";
    ASSERT_EQ(NSImageImporter::getNSImageFromPDFFromURL(thumbnailUrlOf(file), &page, 1, -1), kNoErr);
    // The page is 200 points wide, and a point is 1/72 inch: 200 * 150 / 72 is 416 in whole
    // numbers. The exact value is about 416.7, so one pixel either way is accepted.
    EXPECT_NEAR(page.width(), 200 * 150 / 72, 1) << "no limit: 150 dpi";
    EXPECT_EQ(NSImageImporter::getNSImageFromPDFFromURL(thumbnailUrlOf(file), &page, 4, 160), kParamErr);
}

TEST_F(PdfPageTest, BrokenOrMissingPdfCountsMinusOne)
{
    const QString broken = path(QStringLiteral("pdf/broken.pdf"));
    // Starts like a PDF but has no document behind the first line, so a check of the opening bytes
    // alone would not be enough. The count must be -1, not 0.
    writeBytes(broken, "%PDF-1.4\nthis is not a document\n");
    EXPECT_EQ(NSImageImporter::getPDFNumOfPagesNA(broken), -1);
    EXPECT_EQ(NSImageImporter::getPDFNumOfPagesNA(path(QStringLiteral("pdf/none.pdf"))), -1);
    // A PNG under a PDF's name: the content decides, not the file name extension.
    const QString picture = path(QStringLiteral("pdf/picture.pdf"));
    writePng(picture, solidImage(QSize(4, 4), Qt::red), 72);
    EXPECT_EQ(NSImageImporter::getPDFNumOfPagesNA(picture), -1);
}

} // namespace
