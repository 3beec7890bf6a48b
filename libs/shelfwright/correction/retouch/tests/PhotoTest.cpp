/*
 * Runs the retouch routines on installed photos and measures whether each effect is large enough
 * and stays where it belongs. A photo is decoded into the 16-bit picture type, copied, corrected
 * and compared with the untouched picture through luma measures and exact pixel checks. Masks,
 * ellipses or circles say which pixels may change. Most tests also write a before-and-after image
 * for viewing, and a test whose photos are missing is skipped.
 */
#include "CIBCorrectionRetouch.h"
#include "KvdHeldOut.h"
#include "RetouchPictures.h"
#include "TestPaths.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <algorithm>
#include <vector>

using namespace retouchtest;

namespace {

const QString kSkimage = QStringLiteral(KVD_SKIMAGE_DATA);
const QString kNature = QStringLiteral("/usr/share/backgrounds/mate/nature");

std::unique_ptr<CIBImageRAW8_8> fromQImage(const QImage& decoded)
{
    // Converting first guarantees three bytes per pixel in the order red, green, blue, which the
    // pointer arithmetic below needs.
    const QImage image = decoded.convertToFormat(QImage::Format_RGB888);
    return makePicture(image.width(), image.height(), [&](int x, int y) {
        const uchar* p = image.constScanLine(y) + x * 3;
        // Each byte moves to the high half of its 16-bit channel, so 255 becomes 65280.
        return Rgb{p[0] << 8, p[1] << 8, p[2] << 8};
    });
}

// Returns null when the file is absent or cannot be decoded; the callers turn that into a skipped
// test.
std::unique_ptr<CIBImageRAW8_8> loadPhoto(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return nullptr;
    return fromQImage(image);
}

QImage toQImage(CIBImageRAW8_8& picture, int left = 0, int top = 0, int width = -1, int height = -1)
{
    // A negative size stands for the picture's full width or height, not for what remains after
    // left and top, so a cut-out needs its size given.
    if (width < 0)
        width = picture.GetWidth();
    if (height < 0)
        height = picture.GetHeight();
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint16_t* p = pixelAt(picture, left + x, top + y);
            uchar* q = image.scanLine(y) + x * 3;
            // Only the high byte is kept and the fraction is dropped without rounding.
            q[0] = uchar(p[0] >> 8);
            q[1] = uchar(p[1] >> 8);
            q[2] = uchar(p[2] >> 8);
        }
    return image;
}

// before | after, side by side, under build/test-output.
void saveBeforeAfter(const char* name, const QImage& before, const QImage& after, int zoom = 1)
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    // The pair is two zoomed pictures with a white gap of four zoomed pixels. A cut-out 150 wide
    // at zoom 3 gives 2 * 450 + 12 = 912 pixels.
    QImage pair(before.width() * 2 * zoom + 4 * zoom, before.height() * zoom, QImage::Format_RGB888);
    pair.fill(Qt::white);
    QPainter painter(&pair);
    painter.drawImage(QRect(0, 0, before.width() * zoom, before.height() * zoom), before);
    painter.drawImage(QRect(before.width() * zoom + 4 * zoom, 0, after.width() * zoom, after.height() * zoom), after);
    // Painting has to end before the image is read for saving.
    painter.end();
    ASSERT_TRUE(pair.save(folder + QLatin1Char('/') + QLatin1String(name)));
}

double lumaAt(CIBImageRAW8_8& picture, int x, int y)
{
    const std::uint16_t* p = pixelAt(picture, x, y);
    // Dividing by 256 brings luma back to the scale of 0 to 255, so the limits in the tests read
    // as 8-bit levels.
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 256;
}

// Sum of |Y - mean of the (2k + 1)^2 square| over the pixels chosen.
double residual(CIBImageRAW8_8& picture, int k, const std::function<bool(int, int)>& chosen)
{
    // Measures fine texture: a flat area gives 0, and smoothing lowers the total.
    double total = 0;
    // A border of k pixels is left out so that each square fits inside the picture.
    for (int y = k; y < picture.GetHeight() - k; ++y)
        for (int x = k; x < picture.GetWidth() - k; ++x) {
            if (!chosen(x, y))
                continue;
            double sum = 0;
            for (int j = -k; j <= k; ++j)
                for (int i = -k; i <= k; ++i)
                    sum += lumaAt(picture, x + i, y + j);
            total += std::fabs(lumaAt(picture, x, y) - sum / ((2 * k + 1) * (2 * k + 1)));
        }
    return total;
}

// Compares all three channels exactly, with no tolerance. The size is taken from the first
// picture, so the second must be at least as large.
bool identicalWhere(CIBImageRAW8_8& a, CIBImageRAW8_8& b, const std::function<bool(int, int)>& chosen)
{
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (!chosen(x, y))
                continue;
            const std::uint16_t* p = pixelAt(a, x, y);
            const std::uint16_t* q = pixelAt(b, x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                return false;
        }
    return true;
}

// The face the detector's held-out list marks on the astronaut.
CIBFacePosition astronautFace()
{
    return uprightFace(180, 80, 88, 88);
}

// Loads the photo anew for each test. Skipping in SetUp also keeps the test body from running, so
// the tests can use the pointer without checking it.
class RetouchPhotos : public ::testing::Test {
protected:
    void SetUp() override
    {
        astronaut = loadPhoto(kSkimage + QStringLiteral("/astronaut.png"));
        if (!astronaut)
            GTEST_SKIP() << "python3-skimage's photos are not installed";
    }
    std::unique_ptr<CIBImageRAW8_8> astronaut;
};

// The mask smart skin grows for one face.
std::unique_ptr<CIBImageY8> skinMask(CIBImageRAW8_8& picture, CIBFacePosition face)
{
    auto mask = std::make_unique<CIBImageY8>();
    mask->Create(picture.GetWidth(), picture.GetHeight());
    // The mask has to start at 0, because the tests read 0 as a pixel that must not change.
    mask->Clear();
    // The colour model is taken from the picture and the face first, since growing the mask needs
    // it.
    const CFaceColorAverage model(&picture, &face);
    SetFaceMask(&picture, &face, &model, *mask, false);
    return mask;
}

// Uses the mask in two ways: where it is 255 the texture must shrink, and where it is 0 the pixels
// must stay exactly the same. The values between make up the soft edge and are not checked.
TEST_F(RetouchPhotos, SmartSkinSmoothsTheAstronautsSkinOnly)
{
    const CIBFacePosition face = astronautFace();
    // The mask is grown from the untouched photo and serves both levels, so the two results are
    // measured over the same pixels.
    auto mask = skinMask(*astronaut, face);
    auto full = [&](int x, int y) { return mask->PictureRow(y)[x] == 255; };
    auto none = [&](int x, int y) { return mask->PictureRow(y)[x] == 0; };
    const double before = residual(*astronaut, 2, full);
    ASSERT_GT(before, 0);
    std::unique_ptr<CIBImageRAW8_8> results[2];
    const int levels[2] = {1, 10};
    // Level 1 must remove at least 15 per cent of the texture and level 10 at least 40 per cent,
    // so at level 10 the rest may be no more than 0.6 of the original.
    const double shrink[2] = {0.15, 0.40};
    for (int i = 0; i < 2; ++i) {
        // The routine gets its own copy as the source, which leaves the loaded photo untouched for
        // the comparisons.
        auto work = copyOf(*astronaut);
        results[i] = copyOf(*astronaut);
        CIBSmartSkin::SmartSkin(work.get(), results[i].get(), &face, levels[i]);
        const double after = residual(*results[i], 2, full);
        EXPECT_LE(after, before * (1 - shrink[i])) << "level " << levels[i];
        EXPECT_TRUE(identicalWhere(*astronaut, *results[i], none));
    }
    saveBeforeAfter("skin-astronaut.png", toQImage(*astronaut, 150, 50, 150, 150),
        toQImage(*results[1], 150, 50, 150, 150), 3);
}

TEST_F(RetouchPhotos, SmartSkinSmoothsThreePastedFaces)
{
    auto garden = loadPhoto(kNature + QStringLiteral("/Garden.jpg"));
    kvd::heldout::LfwSubset lfw;
    // The background and the face crops come from different packages, and the test needs both.
    if (!garden || !kvd::heldout::readLfwSubset((kSkimage + QStringLiteral("/lfw_subset.npy")).toStdString(), lfw))
        GTEST_SKIP() << "the garden photo or the LFW subset is not installed";
    // Three held-out faces, tinted to skin and pasted at 80, 100 and 120
    // pixels into a 1280 x 800 reduction of the garden.
    QImage background = toQImage(*garden).scaled(1280, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int sides[3] = {80, 100, 120};
    const QPoint places[3] = {{200, 250}, {600, 200}, {950, 420}};
    CIBFaceArray faces;
    for (int f = 0; f < 3; ++f) {
        const float* crop = lfw.crop(4 + 5 * f);
        QImage face(kvd::heldout::kLfwSide, kvd::heldout::kLfwSide, QImage::Format_RGB888);
        for (int y = 0; y < kvd::heldout::kLfwSide; ++y)
            for (int x = 0; x < kvd::heldout::kLfwSide; ++x) {
                // A crop value of 0 gives 0.35 and a value of 1 gives the full tint (235, 180,
                // 150). Scaling all three channels by the same factor keeps the skin hue and stops
                // dark parts from turning black.
                const double g = 0.35 + 0.65 * crop[y * kvd::heldout::kLfwSide + x];
                face.setPixel(x, y, qRgb(int(235 * g), int(180 * g), int(150 * g)));
            }
        // Enlarged crops are smoother than skin: a seeded grain gives them
        // the fine texture the smoothing is for.
        QImage enlarged = face.scaled(sides[f], sides[f], Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Each face has its own seed, so the grain differs between faces but not between runs.
        std::mt19937 random(7u + f);
        std::uniform_int_distribution<int> grain(-6, 6);
        for (int y = 0; y < enlarged.height(); ++y)
            for (int x = 0; x < enlarged.width(); ++x) {
                const QRgb c = enlarged.pixel(x, y);
                // One number is added to all three channels, so the grain changes the brightness
                // and not the colour, except where a channel is clamped.
                const int n = grain(random);
                enlarged.setPixel(x, y, qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                                            std::clamp(qBlue(c) + n, 0, 255)));
            }
        // The painter lives for one turn of the loop, so it has finished with the background
        // before the picture is made from it.
        QPainter painter(&background);
        painter.drawImage(QRect(places[f], QSize(sides[f], sides[f])), enlarged);
        // The crop holds more than the face, so the box of the face is worked out from where the
        // crop was placed and how large it is.
        const kvd::heldout::Box box = kvd::heldout::faceBoxOfCrop(places[f].x(), places[f].y(), sides[f]);
        faces.InsertAt(f, uprightFace(box.x, box.y, box.width, box.height));
    }
    auto picture = fromQImage(background);
    std::vector<std::unique_ptr<CIBImageY8>> masks;
    // One mask per face is grown on the finished picture, after all the faces are pasted.
    for (int f = 0; f < 3; ++f)
        masks.push_back(skinMask(*picture, faces[f]));
    auto inAny = [&](int x, int y, int value) {
        for (auto& m : masks)
            if (m->PictureRow(y)[x] == value)
                return true;
        return false;
    };
    // A pixel counts as skin if at least one mask holds 255 there, and as untouched only if all
    // the masks hold 0. A face near another therefore cannot turn an allowed change into a
    // failure.
    auto full = [&](int x, int y) { return inAny(x, y, 255); };
    auto none = [&](int x, int y) {
        for (auto& m : masks)
            if (m->PictureRow(y)[x] != 0)
                return false;
        return true;
    };
    const double before = residual(*picture, 2, full);
    ASSERT_GT(before, 0);
    const int levels[2] = {1, 10};
    const double shrink[2] = {0.15, 0.40};
    std::unique_ptr<CIBImageRAW8_8> result;
    for (int i = 0; i < 2; ++i) {
        auto work = copyOf(*picture);
        // Each level starts from the unsmoothed picture. After the loop result holds level 10,
        // which is the one saved.
        result = copyOf(*picture);
        CIBSmartSkin::SmartSkin(work.get(), result.get(), &faces, levels[i]);
        EXPECT_LE(residual(*result, 2, full), before * (1 - shrink[i])) << "level " << levels[i];
        EXPECT_TRUE(identicalWhere(*picture, *result, none));
    }
    saveBeforeAfter("skin-faces.png", toQImage(*picture, 180, 180, 920, 380), toQImage(*result, 180, 180, 920, 380));
}

TEST_F(RetouchPhotos, RedEyeClearsPaintedPupils)
{
    // Red pupils with a catch light painted over the astronaut's eyes.
    const CIBPoint pupils[2] = {{202, 101}, {247, 103}};
    // Works on a copy, because the photo itself has no red pupils.
    auto painted = copyOf(*astronaut);
    for (const CIBPoint& p : pupils)
        for (int y = -4; y <= 4; ++y)
            for (int x = -4; x <= 4; ++x) {
                // Cuts the 9 x 9 square down to a disc of radius 4.
                if (x * x + y * y > 16)
                    continue;
                std::uint16_t* q = pixelAt(*painted, p.x + x, p.y + y);
                // A single white pixel, up and to the left of the centre, is the catch light.
                const bool light = x == -1 && y == -1;
                q[0] = light ? 65280 : 210 << 8;
                q[1] = light ? 65280 : 30 << 8;
                q[2] = light ? 65280 : 40 << 8;
            }
    auto corrected = copyOf(*painted);
    CIBRect boxes[2];
    for (int e = 0; e < 2; ++e) {
        // Right and bottom are exclusive, so each box is 11 x 11 with one pixel to spare round the
        // disc.
        boxes[e] = {pupils[e].x - 5, pupils[e].y - 5, pupils[e].x + 6, pupils[e].y + 6};
        // Source and destination are the same picture here, and the second eye is corrected on the
        // result of the first.
        CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(corrected.get(), corrected.get(), &boxes[e], 3);
    }
    for (const CIBRect& box : boxes)
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::uint16_t* q = pixelAt(*corrected, x, y);
                const int r = q[0] >> 8;
                const int g = q[1] >> 8;
                // A pixel counts as still red when its red is over 100 and more than twice its
                // green. The painted 210 against 30 meets both conditions, so an uncorrected pupil
                // would fail.
                EXPECT_FALSE(r > 2 * g && r > 100) << x << "," << y << " keeps " << r << "," << g;
            }
    // Outside the 1.5x ellipses nothing moved.
    auto outside = [&](int x, int y) {
        for (const CIBRect& box : boxes) {
            const double cx = (box.left + box.right) / 2;
            const double cy = (box.top + box.bottom) / 2;
            // The halves are whole-number divisions: a side of 11 grows to 17 and gives a half
            // axis of 8. The first box runs from 197 to 208, so its centre is 202, the painted
            // pupil's column. Using real division would shift the ellipse off these pixels.
            const double hx = int((box.right - box.left) * 1.5 + 0.5) / 2;
            const double hy = int((box.bottom - box.top) * 1.5 + 0.5) / 2;
            const double dx = (x - cx) / hx;
            const double dy = (y - cy) / hy;
            if (dx * dx + dy * dy <= 1)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(identicalWhere(*painted, *corrected, outside));
    saveBeforeAfter("redeye-astronaut.png", toQImage(*painted, 190, 90, 70, 25), toQImage(*corrected, 190, 90, 70, 25),
        4);

    // This correction starts from the painted picture, not from the corrected one, and is only
    // saved for viewing.
    auto golden = copyOf(*painted);
    for (CIBRect box : boxes)
        CIBRedEyeCorrect::RedEyePrv_ManualCorrectGoldenEyeFunc(golden.get(), golden.get(), &box);
    saveBeforeAfter("goldeneye-astronaut.png", toQImage(*painted, 190, 90, 70, 25), toQImage(*golden, 190, 90, 70, 25),
        4);
}

// Sum of squared differences to the 3 x 3 mean of luma over the chosen pixels.
double highPassEnergy(CIBImageRAW8_8& picture, const std::function<bool(int, int)>& chosen)
{
    // Squaring makes strong edges count for more than faint noise, so the total rises with
    // sharpening and falls with blurring.
    double total = 0;
    for (int y = 1; y < picture.GetHeight() - 1; ++y)
        for (int x = 1; x < picture.GetWidth() - 1; ++x) {
            if (!chosen(x, y))
                continue;
            double sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    sum += lumaAt(picture, x + i, y + j);
            const double d = lumaAt(picture, x, y) - sum / 9;
            total += d * d;
        }
    return total;
}

// Takes the table's own map as the rule for where change is allowed: full weight must gain detail,
// and weight 0 must stay as it was.
TEST_F(RetouchPhotos, FaceSharpnessSharpensInsideTheEllipseOnly)
{
    const CIBFacePosition face = astronautFace();
    UsmTable table;
    CIBFaceSharpness::CIBMakeUnSharpMask(astronaut.get(), &face, kUsmTargetGentle, 10, table);
    ASSERT_TRUE(table.valid);
    auto weight = [&](int x, int y) {
        // The map covers only a box round the face, so picture coordinates are shifted by the
        // offsets, and points outside the box count as weight 0.
        const int mx = x - table.xOffset;
        const int my = y - table.yOffset;
        if (mx < 0 || my < 0 || mx >= table.width || my >= table.height)
            return 0;
        return int(table.map[my * table.width + mx]);
    };
    // The destination begins as a copy, because the correction does not write to weight-0 pixels
    // and the last check compares them with the photo.
    auto sharpened = copyOf(*astronaut);
    CIBFaceSharpness::CIBFaceSharpnessCorrect(astronaut.get(), sharpened.get(), &table);
    auto inside = [&](int x, int y) { return weight(x, y) == 255; };
    // Asks for at least 10 per cent more energy, measured only where the weight is full.
    EXPECT_GE(highPassEnergy(*sharpened, inside), 1.10 * highPassEnergy(*astronaut, inside));
    EXPECT_TRUE(identicalWhere(*astronaut, *sharpened, [&](int x, int y) { return weight(x, y) == 0; }));
    saveBeforeAfter("facesharp-astronaut.png", toQImage(*astronaut, 150, 50, 150, 150),
        toQImage(*sharpened, 150, 50, 150, 150), 3);
}

// Loads the coffee photo for each test and skips the test if it is not installed.
class CoffeePhoto : public ::testing::Test {
protected:
    void SetUp() override
    {
        coffee = loadPhoto(kSkimage + QStringLiteral("/coffee.png"));
        if (!coffee)
            GTEST_SKIP() << "python3-skimage's photos are not installed";
    }
    double meanLuma(CIBImageRAW8_8& picture)
    {
        double sum = 0;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                sum += lumaAt(picture, x, y);
        return sum / (picture.GetWidth() * picture.GetHeight());
    }
    std::unique_ptr<CIBImageRAW8_8> coffee;
};

// Applies each adjustment to the untouched photo, so no result depends on the one before. The
// checks are on the mean luma or on the direction in which the detail changes.
TEST_F(CoffeePhoto, ToneSharpnessShadeOffColourAndFineTune)
{
    auto all = [](int, int) { return true; };
    auto toned = copyOf(*coffee);
    CIBArray<unsigned short, 256> table;
    CIBAdjustImage::MakeLookUpTable(0, 50, table);
    CIBAdjustImage::AdjustImage(coffee.get(), toned.get(), table);
    // A table made with 50 has to lift the mean luma by 40 to 50 levels.
    const double lift = meanLuma(*toned) - meanLuma(*coffee);
    EXPECT_GE(lift, 40);
    EXPECT_LE(lift, 50);
    saveBeforeAfter("tone-coffee.png", toQImage(*coffee), toQImage(*toned));

    auto sharp = copyOf(*coffee);
    // Sharpening must raise the high-pass energy and ShadeOff must lower it; how far is left open.
    CIBAdjustImage::Sharpness(coffee.get(), sharp.get(), 3, nullptr, nullptr);
    EXPECT_GT(highPassEnergy(*sharp, all), highPassEnergy(*coffee, all));
    saveBeforeAfter("sharp-coffee.png", toQImage(*coffee), toQImage(*sharp));

    auto soft = copyOf(*coffee);
    CIBAdjustImage::ShadeOff(coffee.get(), soft.get(), 3, nullptr, nullptr);
    EXPECT_LT(highPassEnergy(*soft, all), highPassEnergy(*coffee, all));
    saveBeforeAfter("shadeoff-coffee.png", toQImage(*coffee), toQImage(*soft));

    auto cmyd = copyOf(*coffee);
    CIBManualCorrection correction;
    // This result is saved for viewing and not measured.
    correction.ManualCMYDAdjust(coffee.get(), cmyd.get(), 120, 0, -80, 0, 0, false);
    saveBeforeAfter("cmyd-coffee.png", toQImage(*coffee), toQImage(*cmyd));

    // The braces set all fields to 0, so only the points and the two values given below differ
    // from that.
    RGBTuneParam tune{};
    for (int i = 0; i < 4; ++i) {
        tune.black[i] = 0;
        tune.mid[i] = 128;
        tune.white[i] = 255;
    }
    tune.contrast[3] = 40;
    tune.balance[2] = 30;
    std::vector<double> curves[3];
    // The curves are passed as bare pointers, so each must have its full number of entries before
    // the table maker writes to it.
    for (auto& curve : curves)
        curve.resize(CIBRGBFineTune::kEntries);
    CIBRGBFineTune::makeRGBToneTBL(curves[0].data(), curves[1].data(), curves[2].data(), &tune);
    auto tuned = copyOf(*coffee);
    CIBRGBFineTune::adjustRGBFineTune(coffee.get(), tuned.get(), curves[0].data(), curves[1].data(),
        curves[2].data());
    EXPECT_GT(highPassEnergy(*tuned, all), highPassEnergy(*coffee, all));
    saveBeforeAfter("finetune-coffee.png", toQImage(*coffee), toQImage(*tuned));
}

TEST(PagePhoto, GroundworkWhitensThePaperAndKeepsTheInk)
{
    auto page = loadPhoto(kSkimage + QStringLiteral("/page.png"));
    if (!page)
        GTEST_SKIP() << "python3-skimage's photos are not installed";
    // The paper's most common grey.
    std::vector<int> histogram(256, 0);
    // Counts the high byte of the first channel only, which is enough for a grey page.
    for (int y = 0; y < page->GetHeight(); ++y)
        for (int x = 0; x < page->GetWidth(); ++x)
            ++histogram[pixelAt(*page, x, y)[0] >> 8];
    int peak = 0;
    // The strict comparison keeps the darker grey if two are equally common.
    for (int v = 1; v < 256; ++v)
        if (histogram[v] > histogram[peak])
            peak = v;
    // Pins the photo itself: with another page the checks below would be about a different grey.
    EXPECT_EQ(peak, 231);
    auto cleaned = copyOf(*page);
    CIBAdjustImage::RemoveGroundwork(page.get(), cleaned.get(), 10);
    int paperWhite = 0;
    int paper = 0;
    for (int y = 0; y < page->GetHeight(); ++y)
        for (int x = 0; x < page->GetWidth(); ++x) {
            const int before = pixelAt(*page, x, y)[0] >> 8;
            const int after = pixelAt(*cleaned, x, y)[0] >> 8;
            // Each pixel of the most common grey has to reach pure white, so the two counts must
            // agree exactly.
            if (before == peak) {
                ++paper;
                paperWhite += after == 255;
            }
            // Ink is taken to be anything below 80. It may become at most 3 levels lighter, while
            // getting darker is not limited.
            if (before < 80)
                EXPECT_LE(after - before, 3) << x << "," << y;
        }
    EXPECT_EQ(paperWhite, paper) << "paper peak " << peak;
    saveBeforeAfter("groundwork-page.png", toQImage(*page), toQImage(*cleaned));
}

TEST(StormPhoto, DustSpecksInTheSkyAreErased)
{
    auto storm = loadPhoto(kNature + QStringLiteral("/Storm.jpg"));
    if (!storm)
        GTEST_SKIP() << "the nature backgrounds are not installed";
    // Twelve dark specks in the sky, each a third of its circle's radius
    // (the circle is drawn round the speck with room to spare).
    std::vector<CIBCircle> specks;
    // The centres run from column 150 to 1690 in steps of 140 and the radii from 9 to 19, so no
    // two circles overlap and each patch can be judged alone.
    for (int i = 0; i < 12; ++i)
        specks.push_back({{150 + i * 140, 120 + (i % 3) * 70}, 9 + 2 * (i % 6)});
    auto dusty = copyOf(*storm);
    for (const CIBCircle& c : specks) {
        // Whole-number division gives specks of radius 3 to 6, for example 11 / 3 = 3.
        const int speck = c.radius / 3;
        for (int y = -speck; y <= speck; ++y)
            for (int x = -speck; x <= speck; ++x)
                if (x * x + y * y <= speck * speck) {
                    std::uint16_t* q = pixelAt(*dusty, c.center.x + x, c.center.y + y);
                    // A fifth of the brightness in all channels makes the speck dark without
                    // changing its hue much.
                    for (int ch = 0; ch < 3; ++ch)
                        q[ch] = static_cast<std::uint16_t>(q[ch] / 5);
                }
    }
    auto erased = copyOf(*dusty);
    for (CIBCircle c : specks) {
        // Each circle reads from a fresh copy of the result so far, so earlier patches are kept
        // and the routine never reads pixels it is writing.
        auto source = copyOf(*erased);
        CIBCorrectionImage::DustEraser(source.get(), erased.get(), &c);
    }
    auto inCircle = [&](int x, int y) {
        for (const CIBCircle& c : specks) {
            const int dx = x - c.center.x;
            const int dy = y - c.center.y;
            // The rim belongs to the circle, for measuring as well as for the check that nothing
            // outside changed.
            if (dx * dx + dy * dy <= c.radius * c.radius)
                return true;
        }
        return false;
    };
    // Both sums run over the circles against the photo without specks: one for the repaired
    // picture and one for the dusty picture, as a measure of the damage.
    double difference = 0;
    double dustDifference = 0;
    int count = 0;
    for (int y = 0; y < storm->GetHeight(); ++y)
        for (int x = 0; x < storm->GetWidth(); ++x)
            if (inCircle(x, y)) {
                difference += std::fabs(lumaAt(*erased, x, y) - lumaAt(*storm, x, y));
                dustDifference += std::fabs(lumaAt(*dusty, x, y) - lumaAt(*storm, x, y));
                ++count;
            }
    ASSERT_GT(count, 0);
    // The peer: OpenCV's fast-marching inpainting of the same circles.
    const QImage dustyImage = toQImage(*dusty);
    // The matrix uses the QImage's memory without copying it, so the image must outlive it. The
    // row length is passed because QImage pads its rows to a multiple of four bytes. The cast only
    // satisfies the constructor, as the inpainting writes to another matrix.
    cv::Mat dustyMat(dustyImage.height(), dustyImage.width(), CV_8UC3, const_cast<uchar*>(dustyImage.constBits()),
        static_cast<std::size_t>(dustyImage.bytesPerLine()));
    cv::Mat mask(dustyImage.height(), dustyImage.width(), CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (inCircle(x, y))
                mask.at<uchar>(y, x) = 255;
    cv::Mat inpainted;
    cv::inpaint(dustyMat, mask, inpainted, 3, cv::INPAINT_TELEA);
    double peerDifference = 0;
    // The peer's result has 8 bits per channel, so it is compared with an 8-bit version of the
    // clean photo.
    auto storm8 = toQImage(*storm);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (mask.at<uchar>(y, x)) {
                const cv::Vec3b p = inpainted.at<cv::Vec3b>(y, x);
                const QRgb c = storm8.pixel(x, y);
                // The channels are still in the order red, green, blue, as they came from the
                // QImage, and not in OpenCV's usual reverse order.
                const double peerLuma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                const double cleanLuma = 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
                peerDifference += std::fabs(peerLuma - cleanLuma);
            }
    // The patch is about as close to the clean sky as the peer's, and far
    // closer than the specks were.
    EXPECT_LE(difference / count, peerDifference / count + 1.0) << "peer " << peerDifference / count;
    // At least four fifths of the damage done by the specks has to be gone.
    EXPECT_LE(difference, dustDifference / 5);
    // The repaired picture must equal the clean photo exactly outside the circles, which also
    // holds because the specks were painted well inside them.
    EXPECT_TRUE(identicalWhere(*storm, *erased, [&](int x, int y) { return !inCircle(x, y); }));
    saveBeforeAfter("dust-storm.png", toQImage(*dusty, 100, 60, 1700, 300), toQImage(*erased, 100, 60, 1700, 300));
}

} // namespace
