// Quality of the shipped channels on faces and photos training never saw,
// at the settings the scene detection uses, beside OpenCV's LBP frontal
// cascade on the same pictures; writes the astronaut photo with
// its detected face, eyes and mouth for a person to look at.

#include "FeatureImages.h"
#include "KvdHeldOut.h"
#include "SanitizedBuild.h"
#include "TestPaths.h"
#include "libKVD.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace heldout = kvd::heldout;

const QString kImageFolder = QStringLiteral(KVD_SKIMAGE_DATA);

heldout::Picture decode(const QString& file)
{
    const QImage image = QImage(kImageFolder + QLatin1Char('/') + file).convertToFormat(QImage::Format_RGB888);
    heldout::Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgb.resize(std::size_t(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width() * 3, picture.rgb.begin() + std::ptrdiff_t(y) * image.width() * 3);
    return picture;
}

struct ResultDeleter {
    void operator()(FD_DETECTRESULT* result) const { FdFreeDetectResult(&result); }
};
using Result = std::unique_ptr<FD_DETECTRESULT, ResultDeleter>;

// As the scene detection calls the detector: a bottom-up 24-bit blue-green-red
// picture, the short side limited to 416, all views in four orientations.
Result detectLikeSceneDetection(const heldout::Picture& picture, int* count)
{
    std::vector<std::uint8_t> bgr(std::size_t(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c)
                bgr[(std::size_t(picture.height - 1 - y) * picture.width + x) * 3 + c]
                    = picture.rgb[(std::size_t(y) * picture.width + x) * 3 + 2 - c];
    FD_IMAGEINFO image{};
    image.pixels = bgr.data();
    image.width = std::uint16_t(picture.width);
    image.height = std::uint16_t(picture.height);
    image.rowBytes = std::uint32_t(picture.width * 3);
    image.bottomUp = 1;
    image.bytesPerPixel = 3;
    image.rIndex = 2;
    image.gIndex = 1;
    image.bIndex = 0;
    const FD_OPTION option = heldout::sceneDetectionOption(picture.width, picture.height);
    FD_DETECTRESULT* raw = nullptr;
    *count = FdFaceDetection(&image, &option, &raw);
    return Result(raw);
}

std::vector<heldout::Box> boxesOf(const FD_DETECTRESULT* result)
{
    std::vector<heldout::Box> boxes;
    for (int i = 0; result && i < result->count; ++i)
        boxes.push_back(heldout::boxOfFace(result->faces[i]));
    return boxes;
}

QPolygon polygonOf(const FD_POS* points)
{
    QPolygon polygon;
    for (int k = 0; k < 4; ++k)
        polygon << QPoint(points[k].x, points[k].y);
    return polygon;
}

// OpenCV's LBP frontal cascade on the same picture, as the benchmark runs it.
std::vector<heldout::Box> cascadeFaces(cv::CascadeClassifier& cascade, const heldout::Picture& picture)
{
    const cv::Mat rgb(picture.height, picture.width, CV_8UC3, const_cast<std::uint8_t*>(picture.rgb.data()));
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    std::vector<cv::Rect> found;
    cascade.detectMultiScale(grey, found, 1.26, 3, 0, {20, 20});
    std::vector<heldout::Box> boxes;
    for (const cv::Rect& r : found)
        boxes.push_back({r.x, r.y, r.width, r.height});
    return boxes;
}

// Every detection, the faces the scene detection keeps, and the LBP cascade,
// judged alike on the same pictures.
struct Rows {
    heldout::Tally every;
    heldout::Tally kept;
    heldout::Tally cascade;
};

void print(const char* set, const Rows& rows)
{
    auto line = [set](const char* what, const heldout::Tally& t) {
        std::printf("%-7s %-28s %3d of %3d faces (%5.1f %%), %6.2f false faces an image\n", set, what, t.hits, t.faces,
            100.0 * t.recall(), t.falsePositivesPerImage());
    };
    line("every detection", rows.every);
    line("kept (score >= 155)", rows.kept);
    line("OpenCV LBP frontal improved", rows.cascade);
}

TEST(HeldOutFaces, KeptFacesAgainstTheLbpCascade)
{
    heldout::LfwSubset lfw;
    ASSERT_TRUE(heldout::readLfwSubset((kImageFolder + QStringLiteral("/lfw_subset.npy")).toStdString(), lfw))
        << "python3-skimage provides the LFW subset";
    cv::CascadeClassifier cascade(KVD_LBP_FRONTAL_CASCADE);
    ASSERT_FALSE(cascade.empty()) << "opencv-data provides " << KVD_LBP_FRONTAL_CASCADE;
    std::vector<heldout::Picture> backgrounds;
    for (const std::string& file : heldout::backgroundFiles()) {
        backgrounds.push_back(decode(QString::fromStdString(file)));
        ASSERT_GT(backgrounds.back().width, 0) << file;
    }
    auto measure = [&](const std::string& name, const heldout::Picture& picture, const std::vector<heldout::Box>& truth,
                       Rows& rows) {
        int count = 0;
        const Result result = detectLikeSceneDetection(picture, &count);
        ASSERT_GE(count, 0) << name;
        heldout::judge(truth, boxesOf(result.get()), rows.every);
        heldout::judge(truth, heldout::keptFaces(result.get()), rows.kept);
        if (!kSanitizedBuild)
            heldout::judge(truth, cascadeFaces(cascade, picture), rows.cascade);
    };
    // The figures below are pinned by the plain build. Under the sanitizers
    // the detector runs on the first ten scenes and the photos, for their
    // memory and undefined-behaviour checks; the peer and the figures, which
    // those checks do not reach, are left to the plain build.
    Rows scenes;
    for (const heldout::Scene& scene : heldout::makeScenes(lfw, backgrounds, kSanitizedBuild ? 10 : 50))
        measure(scene.name, scene.picture, scene.faces, scenes);
    Rows photos;
    for (const heldout::LabelledPhoto& photo : heldout::labelledPhotos())
        measure(photo.file, decode(QString::fromLatin1(photo.file)), photo.faces, photos);
    print("scenes", scenes);
    print("photos", photos);
    RecordProperty("keptRecall", std::to_string(scenes.kept.recall()));
    RecordProperty("keptFalseFacesPerImage", std::to_string(scenes.kept.falsePositivesPerImage()));
    RecordProperty("cascadeRecall", std::to_string(scenes.cascade.recall()));
    RecordProperty("cascadeFalseFacesPerImage", std::to_string(scenes.cascade.falsePositivesPerImage()));
    if (kSanitizedBuild)
        return;

    // The figures of the committed channels and of the cascade they are
    // measured against; a change to either shows here.
    EXPECT_GE(scenes.kept.recall(), KVD_MIN_KEPT_RECALL);
    EXPECT_LE(scenes.kept.falsePositivesPerImage(), KVD_MAX_KEPT_FALSE_FACES);
    EXPECT_GE(photos.kept.hits, KVD_MIN_KEPT_PHOTO_HITS);
    EXPECT_NEAR(scenes.cascade.recall(), KVD_LBP_RECALL, 0.005);
    EXPECT_NEAR(scenes.cascade.falsePositivesPerImage(), KVD_LBP_FALSE_FACES, 0.005);
    // What the channels are trained for: fewer than one false face an image
    // among the kept faces, finding at least as many as the cascade.
    EXPECT_LT(scenes.kept.falsePositivesPerImage(), 1.0);
    EXPECT_GE(scenes.kept.hits, scenes.cascade.hits);
}

TEST(HeldOutFaces, AstronautPictureShowsFaceEyesAndMouth)
{
    const heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    ASSERT_GT(picture.width, 0);
    int count = 0;
    const Result result = detectLikeSceneDetection(picture, &count);
    ASSERT_GE(count, 0);

    QImage out(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
    out = out.copy();
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    // Faces the scene detection sets aside are thin grey boxes; the kept ones
    // are drawn with eyes, mouth and score on top of them.
    auto isKept = [](const FD_FACEINFO& face) {
        return face.channel != 8 && face.channel != 16 && face.score >= heldout::kKeptScore;
    };
    for (int i = 0; i < count; ++i)
        if (!isKept(result->faces[i])) {
            painter.setPen(QPen(Qt::darkGray, 1));
            painter.drawPolygon(polygonOf(result->faces[i].face));
        }
    for (int i = 0; i < count; ++i) {
        const FD_FACEINFO& face = result->faces[i];
        if (!isKept(face))
            continue;
        painter.setPen(QPen(Qt::yellow, 2));
        painter.drawPolygon(polygonOf(face.face));
        painter.setPen(QPen(Qt::cyan, 2));
        painter.drawPolygon(polygonOf(face.eyeLeft));
        painter.drawPolygon(polygonOf(face.eyeRight));
        painter.setPen(QPen(Qt::magenta, 2));
        painter.drawPolygon(polygonOf(face.mouth));
        painter.setPen(Qt::yellow);
        painter.drawText(face.face[0].x, face.face[0].y - 4,
            QStringLiteral("channel %1, %2 deg, score %3").arg(face.channel).arg(face.angle).arg(face.score));
    }
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(out.save(folder + QStringLiteral("/faces-astronaut.png")));

    heldout::Tally every;
    heldout::judge(heldout::labelledPhotos()[0].faces, boxesOf(result.get()), every);
    EXPECT_EQ(every.hits, 1) << "the astronaut's face";
    heldout::Tally kept;
    heldout::judge(heldout::labelledPhotos()[0].faces, heldout::keptFaces(result.get()), kept);
    EXPECT_EQ(kept.hits, 1) << "the scene detection keeps the astronaut's face";
    EXPECT_EQ(kept.falsePositives, 0);
}

// A part of a photo in grey, as the mean of its three channels.
std::vector<std::uint8_t> greyCrop(const heldout::Picture& picture, int x0, int y0, int w, int h)
{
    std::vector<std::uint8_t> grey(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &picture.rgb[(std::size_t(y0 + y) * picture.width + x0 + x) * 3];
            grey[std::size_t(y) * w + x] = std::uint8_t((px[0] + px[1] + px[2]) / 3);
        }
    return grey;
}

// One layer of the search: a part of a photo and its feature images.
struct FeatureLayer : FeatureImages {
    FeatureLayer(const heldout::Picture& picture, int x0, int y0, int w, int h)
        : FeatureImages(w, h, greyCrop(picture, x0, y0, w, h))
    {
    }

    std::vector<FDFaceCandidate> search(FD_HidClassifier* hid) const
    {
        std::vector<FDFaceCandidate> found;
        FDArray* faces = nullptr;
        if (fdHidClassifierSetImages(hid, nullptr, edge, lbp1, lbp2, integral) != 0
            || FDArray_Create(&faces, 100, sizeof(FDFaceCandidate)) != 0)
            return found;
        EXPECT_EQ(ifdCoarseToFineSearch(hid, width, height, faces), 0);
        for (int i = 0; i < FDArray_GetCount(faces); ++i)
            found.push_back(*static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, i)));
        FDArray_Release(&faces);
        return found;
    }
};

void expectSameWindows(const std::vector<FDFaceCandidate>& expected, const std::vector<FDFaceCandidate>& found,
    const std::string& name)
{
    ASSERT_EQ(found.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const FDFaceCandidate& e = expected[i];
        EXPECT_EQ(std::memcmp(&e, &found[i], sizeof e), 0)
            << name << ", window " << i << " at " << e.x << ", " << e.y << ": score " << found[i].score << " for "
            << e.score;
    }
}

// The coarse search's vector path against the plain one on parts of the
// astronaut photo, one layer each: every window found, with its channel and
// score, in the same order. Widths and grid steps vary where the last block
// of 32 coarse positions ends and which column phase each feature reads.
TEST(HeldOutFaces, VectorAndPlainSearchesFindTheSameWindows)
{
    const heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    ASSERT_GT(picture.width, 0);
    struct Row {
        int x, y, width, height;
        int wsLevel;
        int edgeLevel;
        bool faceInside;
    };
    // The last part is narrower than one block of lanes.
    const Row rows[] = {
        {0, 0, 512, 512, 1, 0, true},
        {131, 17, 301, 262, 1, 0, true},
        {150, 40, 181, 190, 2, 10, true},
        {160, 60, 127, 140, 0, 0, true},
        {0, 300, 61, 45, 1, 0, false},
    };
    for (const Row& row : rows) {
        const FeatureLayer layer(picture, row.x, row.y, row.width, row.height);
        FD_Classifier* cf = nullptr;
        ASSERT_EQ(fdClassifierCreate(&cf, 31, 0, 1, row.wsLevel, row.edgeLevel), 0);
        FD_HidClassifier* hid = nullptr;
        ASSERT_EQ(fdHidClassifierCreate(&hid, cf), 0);
        EXCLUSIVE_USE_KVDAPP::fdUseVectorSearchForTest(false);
        const std::vector<FDFaceCandidate> plain = layer.search(hid);
        EXCLUSIVE_USE_KVDAPP::fdUseVectorSearchForTest(true);
        const std::string name = std::to_string(row.width) + " x " + std::to_string(row.height) + ", level "
            + std::to_string(row.wsLevel);
        if (row.faceInside) {
            EXPECT_FALSE(plain.empty()) << name;
        }
        expectSameWindows(plain, layer.search(hid), name);
        fdHidClassifierRelease(&hid);
        fdClassifierRelease(&cf);
    }
}

// The search against the window-by-window stages, one stock channel at a
// time (so that no channel wins over another): every fine window around a
// coarse window past the edge test and the LBP stage that passes both
// stages, in order, with the score of its sum. Windows of a channel go
// through the rectangle stages side by side; each must still get its own
// answer and sum.
TEST(HeldOutFaces, SearchScoresWindowsAsTheStagesDoOneByOne)
{
    const heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    ASSERT_GT(picture.width, 0);
    const FeatureLayer layer(picture, 131, 17, 301, 262);
    FD_Classifier* all = nullptr;
    ASSERT_EQ(fdClassifierCreate(&all, 31, 0, 1, 1, 0), 0);
    const int step = layer.lbp1->step;
    const int last = layer.width - 20;  // the last window origin, both ways, on a square layer part
    const int lastY = layer.height - 20;
    const auto* e = reinterpret_cast<const std::uint32_t*>(layer.edge->data);
    int windows = 0;
    for (int c = 0; c < all->channelCount; c += kSanitizedBuild ? 9 : 1) {
        FD_Classifier one{};
        one.omniDirection = 1;
        one.wsLevel = 1;
        one.patternWidth = one.patternHeight = 20;
        one.channelCount = 1;
        one.channels[0] = all->channels[c];
        FD_HidClassifier* hid = nullptr;
        ASSERT_EQ(fdHidClassifierCreate(&hid, &one), 0);
        const std::vector<FDFaceCandidate> found = layer.search(hid);
        const FD_HidChannel* channel = &hid->channels[0];
        std::vector<FDFaceCandidate> expected;
        // Coarse windows three apart, placed so that their fine windows
        // reach both ends.
        const int xStart = last % 3 == 0 || last % 3 > 1 ? 1 : 0;
        const int yStart = lastY % 3 == 0 || lastY % 3 > 1 ? 1 : 0;
        for (int y = yStart; y <= lastY; y += 3)
            for (int x = xStart; x <= last; x += 3) {
                const int p = y * step + x;
                const int a = p + step + 1;
                const int b = p + 19 * step + 1;
                int sum = 0;
                if (int(e[a] - e[a + 18] - e[b] + e[b + 18]) < 60 || ifdLbpStage(channel, p, &sum) != 1)
                    continue;
                for (int fy = std::max(0, y - 1); fy <= std::min(y + 1, lastY); ++fy)
                    for (int fx = std::max(0, x - 1); fx <= std::min(x + 1, last); ++fx) {
                        const int q = fy * step + fx;
                        if (ifdLbpStage(channel, q, &sum) == 1 && ifdEvalRectStages(channel, q, &sum) == 1)
                            expected.push_back({fx, fy, channel->windowWidth, channel->windowHeight, channel->code,
                                channel->angle, ifdNormalizeScore(channel, sum)});
                    }
            }
        windows += int(expected.size());
        expectSameWindows(expected, found, "channel " + std::to_string(c));
        fdHidClassifierRelease(&hid);
    }
    EXPECT_GT(windows, 0) << "windows pass the rectangle stages on this photo";
    fdClassifierRelease(&all);
}

TEST(HeldOutFaces, NullOptionFindsWhatTheDefaultsFind)
{
    const heldout::Picture picture = decode(QStringLiteral("astronaut.png"));
    FD_IMAGEINFO image{picture.rgb.data(), std::uint16_t(picture.width), std::uint16_t(picture.height),
        std::uint32_t(picture.width * 3), 0, 0, 3, 0, 1, 2, {}};
    FD_OPTION defaults{};
    FdInitOption(&defaults);
    FD_DETECTRESULT* withNull = nullptr;
    FD_DETECTRESULT* withDefaults = nullptr;
    const int a = FdFaceDetection(&image, nullptr, &withNull);
    const int b = FdFaceDetection(&image, &defaults, &withDefaults);
    ASSERT_GE(a, 0);
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::memcmp(withNull, withDefaults, offsetof(FD_DETECTRESULT, faces) + sizeof(FD_FACEINFO) * std::size_t(a + 1)), 0);
    FdFreeDetectResult(&withNull);
    FdFreeDetectResult(&withDefaults);
}

} // namespace
