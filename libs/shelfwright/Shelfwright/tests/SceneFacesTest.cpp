// The copy the face stage hands the engine: its size, its row order, and
// that it averages rather than picks pixels.

#include "SceneFaces_p.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Source {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    int rowBytes = 0;

    Source(int w, int h) : width(w), height(h), rowBytes((w * 3 + 3) / 4 * 4)
    {
        bytes.assign(std::size_t(rowBytes) * h, 0);
    }
    std::uint8_t* at(int x, int row) { return bytes.data() + std::size_t(row) * rowBytes + std::size_t(x) * 3; }
};

const std::uint8_t* pixel(const FacePicture& p, int x, int row)
{
    return p.pixels.data() + std::size_t(row) * p.rowBytes + std::size_t(x) * 3;
}

TEST(FaceCopy, TakesTheFaceImagesShortSide)
{
    struct Case {
        int width, height, wantWidth, wantHeight;
    };
    const Case cases[] = {
        {4096, 3072, 853, 640},   // a camera picture, reduced
        {1200, 1800, 640, 960},   // an upright print scan
        {200, 200, 640, 640},     // an account picture, enlarged
        {512, 600, 640, 750},
    };
    for (const Case& c : cases) {
        Source source(c.width, c.height);
        FacePicture copy;
        ASSERT_TRUE(MakeFaceCopy(source.bytes.data(), c.width, c.height, source.rowBytes, copy)) << c.width;
        EXPECT_EQ(copy.width, c.wantWidth) << c.width << " x " << c.height;
        EXPECT_EQ(copy.height, c.wantHeight) << c.width << " x " << c.height;
        EXPECT_EQ(copy.rowBytes, (c.wantWidth * 3 + 3) / 4 * 4);
        EXPECT_EQ(copy.pixels.size(), std::size_t(copy.rowBytes) * copy.height);
    }
}

TEST(FaceCopy, LeavesAPictureOfThatSizeALongStripAndBadRows)
{
    Source right(960, 640);
    Source narrowRows(900, 700);
    Source strip(4000, 200);   // 12800 pixels long at the face image's size
    FacePicture copy;
    EXPECT_FALSE(MakeFaceCopy(right.bytes.data(), 960, 640, right.rowBytes, copy));
    EXPECT_FALSE(MakeFaceCopy(strip.bytes.data(), 4000, 200, strip.rowBytes, copy));
    EXPECT_FALSE(MakeFaceCopy(narrowRows.bytes.data(), 900, 700, 900 * 3 - 1, copy));
    EXPECT_FALSE(MakeFaceCopy(narrowRows.bytes.data(), 0, 700, narrowRows.rowBytes, copy));
    EXPECT_TRUE(copy.pixels.empty());
}

// One-pixel stripes of black and white: picking pixels gives black or white
// columns, averaging gives grey everywhere.
TEST(FaceCopy, ReducesStripesToTheirMean)
{
    Source source(1920, 1280);
    for (int row = 0; row < source.height; ++row)
        for (int x = 0; x < source.width; x += 2)
            for (int c = 0; c < 3; ++c)
                source.at(x, row)[c] = 255;
    FacePicture copy;
    ASSERT_TRUE(MakeFaceCopy(source.bytes.data(), source.width, source.height, source.rowBytes, copy));
    ASSERT_EQ(copy.width, 960);
    for (int row = 0; row < copy.height; row += 37)
        for (int x = 0; x < copy.width; x += 13)
            EXPECT_NEAR(pixel(copy, x, row)[0], 128, 1) << x << ", " << row;
}

// Rows keep their order (the first row in memory is still the picture's
// bottom), colours keep their bytes, and an enlargement steps smoothly
// instead of repeating pixels.
TEST(FaceCopy, KeepsRowOrderAndColoursAndEnlargesSmoothly)
{
    Source source(200, 200);
    for (int row = 0; row < source.height; ++row)
        for (int x = 0; x < source.width; ++x) {
            source.at(x, row)[0] = std::uint8_t(row);       // blue rises from the first row
            source.at(x, row)[1] = 40;
            source.at(x, row)[2] = std::uint8_t(x);         // red rises from the left
        }
    FacePicture copy;
    ASSERT_TRUE(MakeFaceCopy(source.bytes.data(), 200, 200, source.rowBytes, copy));
    EXPECT_LE(pixel(copy, 320, 0)[0], 1);
    EXPECT_GE(pixel(copy, 320, 639)[0], 198);
    EXPECT_LE(pixel(copy, 0, 320)[2], 1);
    EXPECT_GE(pixel(copy, 639, 320)[2], 198);
    EXPECT_EQ(pixel(copy, 100, 100)[1], 40);
    int largestStep = 0;
    for (int row = 1; row < copy.height; ++row)
        largestStep = std::max(largestStep, std::abs(int(pixel(copy, 50, row)[0]) - int(pixel(copy, 50, row - 1)[0])));
    EXPECT_LE(largestStep, 1);
}

// The wrapper's bottom-up BGR rows of a picture.
Source bottomUpRows(const QImage& picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    Source source(bgr.width(), bgr.height());
    for (int y = 0; y < bgr.height(); ++y)
        std::copy_n(bgr.constScanLine(y), bgr.width() * 3, source.at(0, bgr.height() - 1 - y));
    return source;
}

std::vector<FaceSpot> keptFaces(const QImage& picture)
{
    Source source = bottomUpRows(picture);
    std::int32_t count = -1;
    std::vector<FaceSpot> spots;
    EXPECT_EQ(CountFacesWithEngine(source.bytes.data(), source.width, source.height, source.rowBytes, &count, &spots), 0);
    EXPECT_EQ(count, int(spots.size()));
    return spots;
}

// The astronaut's photo (a face the trainer never saw) as the wrapper hands
// it over, upright and in each turn: the face stage keeps her face where the
// turn takes it, turned with it. Rows read in the wrong order would find it
// mirrored or upside down, or not at all.
TEST(FaceStage, KeepsAFaceWhereItIsAndTheWayItIsTurned)
{
    const QImage photo(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    ASSERT_FALSE(photo.isNull()) << "python3-skimage provides the astronaut";
    struct Row {
        int turn;       // degrees clockwise
        double x, y;    // her face's centre in the turned picture, as shares of its width and height
        double angle;   // her face's angle there
    };
    const Row rows[] = {
        {0, 0.44, 0.24, 0},
        {90, 0.76, 0.44, 90},
        {180, 0.56, 0.76, 180},
        {270, 0.24, 0.56, 270},
    };
    for (const Row& row : rows) {
        const QImage picture = photo.transformed(QTransform().rotate(row.turn));
        const std::vector<FaceSpot> faces = keptFaces(picture);
        // Face image coordinates: the short side at kFaceShortSide.
        const double scale = double(kFaceShortSide) / std::min(picture.width(), picture.height());
        const auto hers = std::find_if(faces.begin(), faces.end(), [&](const FaceSpot& face) {
            const double off = std::fmod(face.angle - row.angle + 540.0, 360.0) - 180.0;
            return std::abs(face.centreX / (picture.width() * scale) - row.x) <= 0.04
                && std::abs(face.centreY / (picture.height() * scale) - row.y) <= 0.04 && std::abs(off) <= 20.0;
        });
        EXPECT_NE(hers, faces.end()) << "turned " << row.turn << " degrees, " << faces.size() << " faces kept";
    }
}

} // namespace
