// Face sensing on real photos, as scene detection runs it: the faces a
// sensing-only run keeps, in source coordinates, on the astronaut photo, a
// face-free photo and the held-out scenes. Writes the astronaut with its kept
// faces for a person to look at.

#include "CIB.h"
#include "CIBFaceDetectFaceAttribute.h"
#include "CIBFunctionSwitches.h"
#include "CIBImagesDIB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamInterface.h"
#include "CIBParamPrv.h"
#include "CIBSequentialControl.h"
#include "KvdHeldOut.h"
#include "SanitizedBuild.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

namespace heldout = kvd::heldout;

// The photos and lfw_subset.npy are both looked up here. The macro has to expand to a string
// literal, because QStringLiteral builds the string at compile time.
const QString kImageFolder = QStringLiteral(KVD_SKIMAGE_DATA);

// Turns a photo into packed RGB, three bytes a pixel with no padding between rows. A file that
// can't be read gives a null QImage, so the picture comes back with width and height 0 and no
// bytes; nothing is reported here, and a test that needs a real photo has to check the width
// itself.
heldout::Picture decode(const QString& file)
{
    const QImage image = QImage(kImageFolder + QLatin1Char('/') + file).convertToFormat(QImage::Format_RGB888);
    heldout::Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgb.resize(std::size_t(image.width()) * image.height() * 3);
    // QImage pads each scan line to a multiple of four bytes, so the rows are copied one by one.
    // At a width of 301, a row holds 903 bytes of pixels but takes 904 in the image; one copy of
    // the whole block would shift every later row.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.rgb.data() + std::size_t(y) * image.width() * 3, image.constScanLine(y),
            std::size_t(image.width()) * 3);
    return picture;
}

// The faces a fresh handle keeps after face detection, as scene detection
// asks for them.
std::vector<CIBFacePosition> keptFaces(heldout::Picture& picture)
{
    CIBImageBase source;
    source.SetImageData(picture.width, picture.height, picture.width * 3, picture.rgb.data(),
        CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
    CIBParam param;
    CIB engine;
    EXPECT_TRUE(engine.SetImage(param, source));
    // The face job is switched on after the picture is set and before Exec runs it. No output
    // picture is passed, so the results are read back from param afterwards.
    CIB_FaceDetectOn(&param);
    EXPECT_TRUE(engine.Exec(param));
    // A negative count would turn into a huge size once cast, so it is held at 0. With no faces
    // the vector's data pointer may be null, and the read-back is skipped.
    const int count = CIB_GetFacePosNum(&param);
    std::vector<CIBFacePosition> faces(std::size_t(std::max(count, 0)));
    if (count > 0)
        CIB_GetFacePos(&param, faces.data(), count);
    // Checked last, so an error left by reading the faces back counts as well as one from the run.
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and can't
    // be used in a function that returns one.
    EXPECT_EQ(param.errorCode, 0);
    return faces;
}

// As the hit rule sees a face: a square of its top edge's length about the
// centre of its corners.
heldout::Box boxOf(const CIBFacePosition& face)
{
    const CIBPoint centre = face.GetCenter();
    // hypot gives the true edge length for a tilted face too: corners 0 and 1 at (100,100) and
    // (130,140) give 50, where the x difference alone would give 30. With the centre at (200,150)
    // the box then starts at (175,125) and is 50 by 50.
    const double side = std::hypot(double(face.corners[1].x) - face.corners[0].x,
        double(face.corners[1].y) - face.corners[0].y);
    const int s = int(std::lround(side));
    return {centre.x - s / 2, centre.y - s / 2, s, s};
}

std::vector<heldout::Box> boxesOf(const std::vector<CIBFacePosition>& faces)
{
    std::vector<heldout::Box> boxes;
    for (const CIBFacePosition& face : faces)
        boxes.push_back(boxOf(face));
    return boxes;
}

// Corners 2 and 3 are swapped on purpose: the array doesn't run round the outline, and taking it
// in index order would draw two crossing sides.
QPolygon polygonOf(const CIBQuadrangle& q)
{
    return QPolygon({QPoint(q.corners[0].x, q.corners[0].y), QPoint(q.corners[1].x, q.corners[1].y),
        QPoint(q.corners[3].x, q.corners[3].y), QPoint(q.corners[2].x, q.corners[2].y)});
}

TEST(FaceSensingPhotos, AstronautFacesAreKeptInSourceCoordinates)
{
    heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    // Stops on an unreadable file, whose width is 0, and ties the photo to the 512 used as the
    // corner limit below.
    ASSERT_EQ(picture.width, 512);
    const std::vector<CIBFacePosition> faces = keptFaces(picture);

    // This QImage only wraps the picture's bytes, so painting on it would draw into the picture
    // itself. The copy gives the painter memory of its own.
    QImage out(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
    out = out.copy();
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const CIBFacePosition& face : faces) {
        painter.setPen(QPen(Qt::yellow, 2));
        painter.drawPolygon(polygonOf(face));
        painter.setPen(QPen(Qt::cyan, 2));
        painter.drawEllipse(QPoint(face.imageLeftEye.x, face.imageLeftEye.y), 4, 4);
        painter.drawEllipse(QPoint(face.imageRightEye.x, face.imageRightEye.y), 4, 4);
        painter.setPen(QPen(Qt::magenta, 2));
        painter.drawEllipse(QPoint(face.mouth.x, face.mouth.y), 6, 3);
        painter.setPen(Qt::yellow);
        painter.drawText(face.corners[0].x, face.corners[0].y - 4, QStringLiteral("score %1").arg(face.score));
    }
    // Painting is finished before the image is saved.
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Saved ahead of the checks on the faces, so the picture is there to look at even when those
    // fail.
    ASSERT_TRUE(out.save(folder + QStringLiteral("/engine-faces.png")));

    heldout::Tally tally;
    // Relies on the astronaut being the first entry of labelledPhotos(); reordering that list
    // would judge these faces against another photo's labels.
    heldout::judge(heldout::labelledPhotos()[0].faces, boxesOf(faces), tally);
    EXPECT_GE(tally.hits, ENGINE_MIN_ASTRONAUT_HITS) << "the astronaut's face";
    for (const CIBFacePosition& face : faces) {
        EXPECT_GE(face.score, FID_FaceDetectScoreTh);
        for (const CIBPoint& corner : face.corners) {
            EXPECT_GE(corner.x, 0);
            // 512 itself is allowed: it is the far edge of the last pixel, whose index is 511.
            EXPECT_LE(corner.x, 512);
            EXPECT_GE(corner.y, 0);
            EXPECT_LE(corner.y, 512);
        }
    }
}

TEST(FaceSensingPhotos, FaceFreePhotoKeepsNoMoreThanPinned)
{
    heldout::Picture picture = decode(QStringLiteral("coffee.png"));
    // An unreadable file would give an empty picture, and finding no faces in it would pass the
    // upper limit below for the wrong reason.
    ASSERT_GT(picture.width, 0);
    EXPECT_LE(keptFaces(picture).size(), std::size_t(ENGINE_MAX_FACE_FREE_PHOTO_FACES));
}

TEST(FaceSensingPhotos, ProfileFacesGoToTheirOwnListsWhichGrowRunAfterRun)
{
    heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    CIBImageBase source;
    source.SetImageData(picture.width, picture.height, picture.width * 3, picture.rgb.data(),
        CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
    CIBParam param;
    CIB engine;
    ASSERT_TRUE(engine.SetImage(param, source));
    // Sensing is called directly, without a job or Exec. The word 0x1 is the one a lone face
    // detection job sets in the job manager's flags.
    CIB_SensingMain(engine.imageSet(), &param, 0x1);
    // A reference into the handle, so the lists read after the second run show what that run
    // added.
    const CIBParamPrv& block = *param.handle;
    const int profiles = block.profileFaces.GetCount();
    ASSERT_GE(profiles, 1) << "the committed channels find a profile face in the astronaut";
    // The two lists run in parallel: entry i of profileChannels belongs to face i of profileFaces.
    ASSERT_EQ(block.profileChannels.GetSize(), profiles);
    for (int i = 0; i < profiles; ++i) {
        EXPECT_TRUE(block.profileChannels[i] == 8 || block.profileChannels[i] == 16);
        EXPECT_LE(block.profileFaces[i].corners[0].x, picture.width);   // source coordinates
    }
    // Taken by value, so the comparison after the second run is against the face as it was.
    const CIBFacePosition first = block.profileFaces[0];

    CIB_SensingMain(engine.imageSet(), &param, 0x1);
    // The second run appends without clearing. With one profile face the count goes from 1 to 2,
    // and index 1 repeats index 0, as the picture is the same.
    EXPECT_EQ(block.profileFaces.GetCount(), 2 * profiles);
    EXPECT_EQ(block.profileFaces[0].corners[0], first.corners[0]);   // earlier entries stay as they were
    EXPECT_EQ(block.profileFaces[profiles].corners[0], first.corners[0]);
}

TEST(FaceSensingPhotos, TopDownAndBottomUpPicturesGiveTheSameFaces)
{
    heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    CIBImageBase source;
    source.SetImageData(picture.width, picture.height, picture.width * 3, picture.rgb.data(),
        CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
    CIBImagesRAW8_0 rgb;
    // The target size is the source's own, so the picture keeps its dimensions on the way to the
    // DIB copy.
    rgb.ResizeNNFrom(&source, picture.width, picture.height);
    CIBImagesDIB8_0 bottomUp;
    rgb.CopyTo(&bottomUp);

    // The same rows, top row first, described with a negative height.
    std::vector<std::uint8_t> topDownRows(std::size_t(bottomUp.GetImageBufSize()));
    const int stride = bottomUp.GetStride();
    const auto* rows = static_cast<const std::uint8_t*>(bottomUp.GetImagePtr());
    // Row y of the top-down copy is row height - 1 - y of the bottom-up one: at a height of 512,
    // row 0 comes from row 511. Whole strides are copied, so any padding moves along with its row.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(topDownRows.data() + std::size_t(y) * stride,
            rows + std::size_t(picture.height - 1 - y) * stride, std::size_t(stride));
    CIBImagesDIB8_0 topDown;
    // The image works on topDownRows directly, so that vector has to outlive it; being declared
    // first, it is destroyed last. The negative height set next is what marks the rows as
    // top-down.
    topDown.SetBufferWithoutCopy(topDownRows.data(), picture.width, picture.height, stride);
    topDown.SetHeight(-picture.height);

    CIBFaceDetectFaceAttribute adapter;
    // Set once, so both detections run with the same options and only the row order differs.
    ASSERT_TRUE(adapter.setKVDOption(&bottomUp, "normalMode"));
    CIBFaceAttributeArray fromBottomUp;
    CIBFaceAttributeArray fromTopDown;
    adapter.KVD_detectFace(&bottomUp, &fromBottomUp);
    adapter.KVD_detectFace(&topDown, &fromTopDown);
    topDown.SetHeight(picture.height);
    // Two empty lists would match without showing anything.
    ASSERT_GE(fromBottomUp.GetCount(), 1);
    ASSERT_EQ(fromTopDown.GetCount(), fromBottomUp.GetCount());
    for (int i = 0; i < fromBottomUp.GetCount(); ++i) {
        EXPECT_EQ(fromTopDown[i].score, fromBottomUp[i].score);
        EXPECT_EQ(fromTopDown[i].corners[0], fromBottomUp[i].corners[0]);
    }
}

TEST(FaceSensingPhotos, HeldOutScenesQualityOfKeptFaces)
{
    heldout::LfwSubset lfw;
    ASSERT_TRUE(heldout::readLfwSubset((kImageFolder + QStringLiteral("/lfw_subset.npy")).toStdString(), lfw));
    std::vector<heldout::Picture> backgrounds;
    for (const std::string& file : heldout::backgroundFiles())
        backgrounds.push_back(decode(QString::fromStdString(file)));
    // The figures are pinned by the plain build; under the sanitizers the
    // sensing runs on the first ten scenes and the photos, for their checks.
    heldout::Tally scenes;
    // keptFaces builds a new handle for each scene, so lists that grow from run to run start empty
    // and no face is counted against a later scene. The tally gathers over all the scenes.
    for (heldout::Scene& scene : heldout::makeScenes(lfw, backgrounds, kSanitizedBuild ? 10 : 50))
        heldout::judge(scene.faces, boxesOf(keptFaces(scene.picture)), scenes);
    heldout::Tally photos;
    for (const heldout::LabelledPhoto& photo : heldout::labelledPhotos()) {
        heldout::Picture picture = decode(QString::fromLatin1(photo.file));
        heldout::judge(photo.faces, boxesOf(keptFaces(picture)), photos);
    }
    std::printf("kept faces: held-out scenes %d of %d faces (recall %.3f), %.2f false faces an image; "
                "photos %d of %d faces, %d false\n",
        scenes.hits, scenes.faces, scenes.recall(), scenes.falsePositivesPerImage(), photos.hits, photos.faces,
        photos.falsePositives);
    RecordProperty("keptRecall", std::to_string(scenes.recall()));
    RecordProperty("keptFalseFacesPerImage", std::to_string(scenes.falsePositivesPerImage()));
    if (kSanitizedBuild)
        return;
    // These are limits and not exact figures: recall and hits may rise and false faces may fall
    // without breaking the test.
    EXPECT_GE(scenes.recall(), ENGINE_MIN_KEPT_RECALL);
    EXPECT_LE(scenes.falsePositivesPerImage(), ENGINE_MAX_KEPT_FALSE_FACES);
    EXPECT_GE(photos.hits, ENGINE_MIN_ASTRONAUT_HITS);
}

} // namespace
