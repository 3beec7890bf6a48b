// The red-eye detection on the red-eye set against the OpenCV peer, and the
// scene codes of a landscape, its night and its under-exposed version. Both
// write a picture under build/test-output for a person to look at.

#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBRedEyeCorrectAuto.h"
#include "CIBSceneAnalysis.h"
#include "RedEyePeer.h"
#include "RedEyeSet.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Runs the red-eye detector and the scene classifier on whole pictures and holds their results to
// recorded numbers. Pictures travel as tightly packed RGB bytes, and small helpers copy them row
// by row between that form, QImage and the engine's image. The red-eye test passes each sample
// through the engine twice, once per value of its auto-fix flag, and through the peer, then scores
// the three rectangle lists with the same judge. The scene test derives two darker pictures from
// one landscape and runs analysis, then classification, on each. Both tests also draw a contact
// sheet, saved before the final checks.
redeyeset::Picture decodePhoto(const QString& path)
{
    // A file that can't be read gives a null image here, which ends as an empty 0 by 0 picture and
    // not as an error.
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGB888);
    redeyeset::Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgb.resize(std::size_t(image.width()) * image.height() * 3);
    // QImage pads each scan line to a multiple of four bytes while the picture has no padding, so
    // one copy of the whole block would shift the rows.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.rgb.data() + std::size_t(y) * image.width() * 3, image.constScanLine(y),
            std::size_t(image.width()) * 3);
    return picture;
}

// The returned image owns its pixels, so it stays valid after the picture is gone.
QImage qimageOf(const redeyeset::Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(
            image.scanLine(y), picture.rgb.data() + std::size_t(y) * picture.width * 3, std::size_t(picture.width) * 3);
    return image;
}

// Create has to come first, since it gives the image the size whose rows are then filled. The
// bytes keep their R, G, B order.
void toEngine(const redeyeset::Picture& picture, CIBImagesRAW8_0& image)
{
    image.Create(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.PictureRow(y), picture.rgb.data() + std::size_t(y) * picture.width * 3,
            std::size_t(picture.width) * 3);
}

// Runs one detection with default parameters and an empty face list. The flag selects which of the
// two result sets, normal or image-fix, comes back.
std::vector<redeyeset::Rect> detectWithEngine(const redeyeset::Picture& picture, bool forAutoFix)
{
    CIBImagesRAW8_0 image;
    toEngine(picture, image);
    CIBRectList found;
    CIBFaceArray faces;
    CIBRedEyeParam param;
    int count = 0;
    CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&image, &found, count, &faces, &param, forAutoFix);
    std::vector<redeyeset::Rect> rects;
    // Only the first count entries are read, so the count from the detector decides how many
    // rectangles the judge sees.
    for (int i = 0; i < count; ++i)
        rects.push_back({ found[i].left, found[i].top, found[i].right, found[i].bottom });
    return rects;
}

QString outputFolder()
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    return folder;
}

// One recorded row per picture, in the set's order. fixPaired is held against the number of
// image-fix rectangles, not against pupils, so it also counts rectangles that hit nothing.
struct Expected {
    int eyes;
    int normalFound, normalFalse;
    int fixFound, fixPaired, fixFalse;
    int peerFound, peerFalse;
};

TEST(RedEyeSet, DetectionTableAgainstThePeer)
{
    kvd::heldout::LfwSubset lfw;
    ASSERT_TRUE(kvd::heldout::readLfwSubset(KVD_SKIMAGE_DATA "/lfw_subset.npy", lfw));
    std::vector<redeyeset::Picture> backgrounds;
    for (const std::string& file : kvd::heldout::backgroundFiles())
        backgrounds.push_back(decodePhoto(QStringLiteral(KVD_SKIMAGE_DATA "/") + QString::fromStdString(file)));
    const std::vector<redeyeset::Sample> set = redeyeset::makeSet(lfw, backgrounds);
    // The loop below indexes the eight expected rows by picture, so any other size must stop the
    // test here.
    ASSERT_EQ(set.size(), 8u);
    redeyeset::Peer peer;
    ASSERT_TRUE(peer.load(redeyeset::defaultEyeCascade()));

    // eyes | normal set: found, false | image-fix set: found, paired, false | peer: found, false
    const Expected expected[8] = {
        { 2, 2, 0, 2, 2, 0, 0, 2 },
        { 4, 4, 0, 4, 4, 0, 4, 7 },
        { 6, 5, 1, 4, 4, 0, 6, 9 },
        { 0, 0, 0, 0, 0, 0, 0, 0 },
        { 0, 0, 0, 0, 0, 0, 0, 1 },
        { 0, 0, 0, 0, 0, 0, 0, 5 },
        { 0, 0, 1, 0, 0, 0, 0, 9 },
        { 0, 0, 0, 0, 0, 0, 0, 3 },
    };
    QImage sheet(4 * 400, 2 * 300, QImage::Format_RGB888);
    QPainter painter(&sheet);
    // Sums in the order of row below: eyes, then found and false for the normal set, the image-fix
    // set and the peer. The paired count is left out.
    int totals[7] = {};
    for (std::size_t i = 0; i < set.size(); ++i) {
        const redeyeset::Sample& sample = set[i];
        const auto normal = detectWithEngine(sample.picture, false);
        const auto fix = detectWithEngine(sample.picture, true);
        const auto theirs = peer.find(sample.picture);
        const redeyeset::Row n = redeyeset::judge(sample, normal), f = redeyeset::judge(sample, fix),
                             p = redeyeset::judge(sample, theirs);
        std::printf("picture %zu %-7s eyes %d | normal found %d false %d | fix found %d (paired %zu) false %d | "
                    "peer found %d false %d\n",
            i, sample.kind, n.eyes, n.found, n.falseRects, f.found, fix.size(), f.falseRects, p.found, p.falseRects);
        const int row[7] = { n.eyes, n.found, n.falseRects, f.found, f.falseRects, p.found, p.falseRects };
        for (int k = 0; k < 7; ++k)
            totals[k] += row[k];
        const Expected& e = expected[i];
        EXPECT_EQ(n.eyes, e.eyes) << "picture " << i;
        EXPECT_EQ(n.found, e.normalFound) << "picture " << i;
        EXPECT_EQ(n.falseRects, e.normalFalse) << "picture " << i;
        EXPECT_EQ(f.found, e.fixFound) << "picture " << i;
        EXPECT_EQ(int(fix.size()), e.fixPaired) << "picture " << i;
        EXPECT_EQ(f.falseRects, e.fixFalse) << "picture " << i;
        EXPECT_EQ(p.found, e.peerFound) << "picture " << i;
        EXPECT_EQ(p.falseRects, e.peerFalse) << "picture " << i;

        // A quarter-size tile: red pupils yellow, the normal set green, the
        // image-fix set cyan, the peer magenta.
        const QRect tile(int(i % 4) * 400, int(i / 4) * 300, 400, 300);
        painter.drawImage(tile, qimageOf(sample.picture));
        // Draws rectangles at quarter scale, pushed outward by grow pixels on each side so that
        // equal finds of the three detectors stay visible as nested frames. A width of 20 becomes
        // 5, or 9 with a grow of 2; the lower limit of 1 keeps tiny finds from vanishing.
        auto mark = [&](const std::vector<redeyeset::Rect>& rects, QColor colour, int grow) {
            painter.setPen(QPen(colour, 1));
            for (const redeyeset::Rect& r : rects)
                painter.drawRect(tile.x() + r.left / 4 - grow, tile.y() + r.top / 4 - grow,
                    std::max(1, (r.right - r.left) / 4) + 2 * grow, std::max(1, (r.bottom - r.top) / 4) + 2 * grow);
        };
        painter.setPen(QPen(Qt::yellow, 1));
        for (const redeyeset::Pupil& pupil : sample.redPupils)
            painter.drawEllipse(QPoint(tile.x() + pupil.x / 4, tile.y() + pupil.y / 4), 4, 4);
        mark(normal, Qt::green, 2);
        mark(fix, Qt::cyan, 4);
        mark(theirs, Qt::magenta, 6);
        painter.setPen(Qt::white);
        painter.drawText(tile.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("%1  eyes %2  ours %3/%4  fix %5/%6  peer %7/%8")
                .arg(sample.kind)
                .arg(n.eyes)
                .arg(n.found)
                .arg(n.falseRects)
                .arg(f.found)
                .arg(f.falseRects)
                .arg(p.found)
                .arg(p.falseRects));
    }
    painter.end();
    ASSERT_TRUE(sheet.save(outputFolder() + QStringLiteral("/red-eye.png")));
    std::printf("totals: eyes %d | normal %d / %d | fix %d / %d | peer %d / %d\n", totals[0], totals[1], totals[2],
        totals[3], totals[4], totals[5], totals[6]);
    // At least the peer's share of red pupils at no more false rectangles.
    EXPECT_GE(totals[1], totals[5]);
    EXPECT_LE(totals[2], totals[6]);
    // By the recorded rows the normal set finds 11 of 12 pupils with 2 false rectangles, the
    // image-fix set 10 with none, and the peer 10 with 36. The image-fix set thus only ties with
    // the peer here, and losing one more pupil would fail this check.
    EXPECT_GE(totals[3], totals[5]);
    EXPECT_LE(totals[4], totals[6]);
}

// --- scene codes -----------------------------------------------------------

redeyeset::Picture nightOf(const redeyeset::Picture& in)
{
    // Dims all channels to 22 percent, then lifts blue by a quarter plus 6 for a bluish cast.
    // White turns into 56, 56, 76 and black into 0, 0, 6.
    redeyeset::Picture out = in;
    for (std::size_t i = 0; i < out.rgb.size(); i += 3) {
        out.rgb[i] = std::uint8_t(in.rgb[i] * 0.22);
        out.rgb[i + 1] = std::uint8_t(in.rgb[i + 1] * 0.22);
        out.rgb[i + 2] = std::uint8_t(std::min(255.0, in.rgb[i + 2] * 0.22 * 1.25 + 6));
    }
    return out;
}

// Darkens with a power curve followed by a scale, so middle tones lose more than highlights: 255
// becomes 140, while 128 falls to 37. All channels go through the same curve.
redeyeset::Picture underOf(const redeyeset::Picture& in)
{
    redeyeset::Picture out = in;
    for (std::size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] = std::uint8_t(255.0 * std::pow(in.rgb[i] / 255.0, 1.9) * 0.55);
    return out;
}

TEST(SceneCodes, LandscapeNightAndUnderExposure)
{
    // The fixed size keeps the analysed picture the same size whatever the file's own dimensions.
    // At 853 pixels a row holds 2559 bytes but its scan line takes 2560, hence the row-wise copy
    // below.
    const QImage photo = QImage(QStringLiteral(SENSING_BACKGROUNDS "/GreenMeadow.jpg"))
                             .scaled(853, 640, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(photo.isNull());
    redeyeset::Picture landscape;
    landscape.width = photo.width();
    landscape.height = photo.height();
    landscape.rgb.resize(std::size_t(photo.width()) * photo.height() * 3);
    for (int y = 0; y < photo.height(); ++y)
        std::memcpy(landscape.rgb.data() + std::size_t(y) * photo.width() * 3, photo.constScanLine(y),
            std::size_t(photo.width()) * 3);
    const redeyeset::Picture pictures[3] = { landscape, nightOf(landscape), underOf(landscape) };
    const char* names[3] = { "landscape", "night", "under-exposed" };
    // Three tiles of 427 by 320 side by side, with a strip of 24 pixels below for the captions.
    QImage sheet(3 * 427, 320 + 24, QImage::Format_RGB888);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    int finals[3] = {};
    int counts[3][11] = {};
    for (int k = 0; k < 3; ++k) {
        CIBImagesRAW8_0 rgb;
        toEngine(pictures[k], rgb);
        CIBImageYCC24 ycc;
        rgb.CopyTo(&ycc);
        // A fresh parameter block for each picture, so no result of the previous one can reach the
        // next classification.
        CIBParamPrv prv;
        prv.faceDetectWidth = rgb.GetWidth();
        prv.faceDetectHeight = rgb.GetHeight();
        prv.sceneSensingResult.sceneAnalysisValid = 1;
        CIBFaceArray faces;
        IB_SensingMain_SceneAnalysis(&rgb, &ycc, &prv, faces);
        // The flag went in as 1 and must still be 1, otherwise the scene codes read below would
        // not be worth comparing.
        ASSERT_EQ(prv.sceneSensingResult.sceneAnalysisValid, 1) << names[k];
        // Has to follow the analysis, because the parameter block is all it receives and the
        // analysis is what fills it from the pixels.
        IB_SensingMain_SceneClassification(&prv);
        finals[k] = prv.sceneSensingResult.finalScene;
        const QRect tile(k * 427, 0, 427, 320);
        painter.drawImage(tile, qimageOf(pictures[k]));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        for (int b = 0; b < kAnalysisBlocks; ++b) {
            const int code = prv.sceneSensingResult.blockScenes[b];
            // Codes outside 0 to 10 are counted in the end bins, which keeps the index inside the
            // table.
            ++counts[k][std::clamp(code, 0, 10)];
            // Blocks run row by row, six to a row: block 8 is column 2 of row 1, at x 142 and y
            // 53. Multiplying before dividing limits the rounding loss, so row 5 starts at 266 and
            // not at 265.
            const QRect cell(tile.x() + (b % 6) * 427 / 6, (b / 6) * 320 / 6, 427 / 6, 320 / 6);
            painter.setPen(QColor(255, 255, 255, 90));
            painter.drawRect(cell);
            painter.fillRect(QRect(cell.center().x() - 11, cell.center().y() - 11, 22, 22), QColor(0, 0, 0, 170));
            // The three coloured codes are the ones expected as final scenes: 5 for the landscape,
            // 4 for the night and 6 for the under-exposed picture.
            painter.setPen(code == 5 ? Qt::green : code == 4 ? Qt::cyan : code == 6 ? Qt::yellow : Qt::white);
            painter.drawText(cell, Qt::AlignCenter, QString::number(code));
        }
        painter.setPen(Qt::white);
        painter.drawText(QRect(tile.x(), 322, 427, 22), Qt::AlignCenter,
            QStringLiteral("%1: scene %2, confidence %3")
                .arg(names[k])
                .arg(finals[k])
                .arg(prv.sceneSensingResult.confidence));
        std::printf("%s: final %d confidence %d weight %d; blocks 1:%d 4:%d 5:%d 6:%d\n", names[k], finals[k],
            prv.sceneSensingResult.confidence, prv.sceneSensingResult.weight, counts[k][1], counts[k][4], counts[k][5],
            counts[k][6]);
    }
    // Painting on the sheet is finished before it is saved.
    painter.end();
    ASSERT_TRUE(sheet.save(outputFolder() + QStringLiteral("/scene-classes.png")));
    EXPECT_EQ(finals[0], 5);
    EXPECT_EQ(finals[1], 4);
    EXPECT_EQ(finals[2], 6);
}

} // namespace
