// The image-fix window on the image library's engine, the object the
// application registers, with real photos: every tool changes the picture
// the way its name says, undo and redo give back the very bytes, and a save
// hands over exactly what the engine makes of the same recipe at full size.

#include "MendpixCorrections.h"
#include "MendpixPreview.h"
#include "MendpixTools.h"
#include "MendpixWindow.h"
#include "ScriptedAlerts.h"
#include "ShelfwrightImageFix.h"
#include "TestPaths.h"
#include "WindowRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>

namespace {

const QString kSkimage = QStringLiteral(KVD_SKIMAGE_DATA);

// A file that cannot be read gives a null image, which stays null through the conversion. RGB888
// gives the helpers below three bytes a pixel to walk.
QImage photo(const QString& name)
{
    return QImage(kSkimage + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB888);
}

// The weights add up to 1, so the result keeps the 0 to 255 scale of the channels: a grey of 100
// gives 100, pure green about 150.
double luma(QRgb pixel)
{
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

// QRect's bottom and right are the last row and column inside the area, so the loops include them.
// The area must not be empty and must lie within the image.
double meanLuma(const QImage& image, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += luma(image.pixel(x, y));
    return sum / (double(area.width()) * area.height());
}

// The standard deviation of luma over the area: 0 for a flat patch, and about 10 for one that
// swings evenly 10 levels above and below its mean.
double lumaDeviation(const QImage& image, const QRect& area)
{
    const double mean = meanLuma(image, area);
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += std::pow(luma(image.pixel(x, y)) - mean, 2);
    return std::sqrt(sum / (double(area.width()) * area.height()));
}

// Mean difference of luma between horizontal and vertical neighbours: the
// fine detail of an area.
double texture(const QImage& image, const QRect& area)
{
    double sum = 0;
    // Stops one short of the last row and column, so the right and lower neighbours stay inside
    // the area, and the divisor shrinks to match. Each pixel adds both differences, so a
    // checkerboard of levels 0 and 10 gives 20, not 10.
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const double here = luma(image.pixel(x, y));
            sum += std::abs(here - luma(image.pixel(x + 1, y))) + std::abs(here - luma(image.pixel(x, y + 1)));
        }
    return sum / (double(area.width() - 1) * (area.height() - 1));
}

// How far red stands above the mean of green and blue. Any grey gives 0, and the painted pupil
// colour (210, 30, 35) gives 210 - 32.5 = 177.5.
double redness(const QImage& image, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) - (qGreen(p) + qBlue(p)) / 2.0;
        }
    return sum / (double(area.width()) * area.height());
}

// The mean luma of the darkest tenth of the pixels.
double darkestTenth(const QImage& image)
{
    std::vector<double> levels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            levels.push_back(luma(image.pixel(x, y)));
    std::sort(levels.begin(), levels.end());
    // Rounds down, so 1005 pixels average their 100 darkest. The picture needs at least 10 pixels,
    // or there is nothing to divide by.
    const std::size_t tenth = levels.size() / 10;
    return std::accumulate(levels.begin(), levels.begin() + std::ptrdiff_t(tenth), 0.0) / double(tenth);
}

bool sameArea(const QImage& a, const QImage& b, const QRect& area)
{
    return a.copy(area) == b.copy(area);
}

// The same R, G, B bytes, whatever else the images carry (a colour space
// read from a file).
bool samePixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size())
        return false;
    // Compares only the pixel bytes of each row; the padding after them may hold anything and must
    // not count as a difference.
    for (int row = 0; row < x.height(); ++row)
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), std::size_t(x.width()) * 3) != 0)
            return false;
    return true;
}

// Applies level to each channel byte on its own, so the image must be RGB888. The parameter is a
// copy and scanLine detaches it, which leaves the caller's image unchanged; clamping lets level
// run past either end.
QImage mapped(QImage image, const std::function<int(int)>& level)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int i = 0; i < image.width() * 3; ++i)
            row[i] = uchar(std::clamp(level(row[i]), 0, 255));
    }
    return image;
}

QImage painted(QImage image, const std::function<void(QPainter&)>& paint)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

// The astronaut's pupils, and areas of her portrait.
const QPoint kLeftPupil(203, 100);
// Sits just below the pupil, covering x 186 to 213 and y 118 to 135. The face checks measure here.
const QRect kCheek(186, 118, 28, 18);
// Far from the face, so tools meant for the subject should leave it as it is. The dust spot at
// (350, 40) also falls inside it.
const QRect kWall(330, 20, 40, 40);
// A red area at the left edge: the red-eye check needs red that is not an eye, and the background
// blur check needs detail outside the subject.
const QRect kFlagStripe(0, 236, 40, 14);
// Black in the photo: lifted, it is the flat dark patch noise shows in.
const QRect kDarkPatch(440, 300, 40, 30);

QImage astronaut()
{
    return photo(QStringLiteral("astronaut.png"));
}

// The astronaut with a red flash pupil in her left eye.
QImage redEyedAstronaut()
{
    return painted(astronaut(), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 30, 35));
        p.drawEllipse(QPointF(kLeftPupil), 4.0, 4.0);
    });
}

// A dim shot at a high sensitivity: lifted blacks and grain.
QImage noisyAstronaut()
{
    // A fixed seed gives the same grain on each run, so the thresholds are not at the mercy of
    // chance.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 10.0);
    // Before the noise, 0 becomes 30 and 255 becomes 234, which leaves room for grain on both
    // sides instead of clipping it at black. Each channel draws its own noise, so the grain is
    // coloured.
    return mapped(astronaut(), [&](int v) { return int(std::lround(30 + v * 0.8 + noise(random))); });
}

// Against the light: the wall behind her blown to near white, the rest a
// little darker (the face detector still finds her face).
QImage backlitAstronaut()
{
    QImage image = astronaut();
    // The wall grown by 20 pixels on each side, x 310 to 389 and y 0 to 79, so the measured wall
    // lies well away from the edge of the bright area.
    const QRect sky = kWall.adjusted(-20, -20, 20, 20);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                uchar& level = row[3 * x + c];
                // Inside the bright area 0 to 255 is squeezed into 235 to 255; elsewhere a level
                // loses a tenth, so 200 becomes 180.
                level = uchar(sky.contains(x, y) ? 235 + level * 20 / 255 : level * 9 / 10);
            }
    }
    return image;
}

QImage dustyAstronaut()
{
    return painted(astronaut(), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        // Dark against the bright wall, so the spot stands out clearly in the mean luma of its
        // place.
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(QPointF(350, 40), 3.0, 3.0);
    });
}

// Moves a tool's slider as the keyboard does: each move is a step.
void slide(MendpixWindow& window, std::int32_t MendpixRecipe::*field, int value)
{
    // Found by the recipe field it drives. If there is none, the assertion leaves only this
    // helper, so the calling test runs on with the failure noted.
    QSlider* slider = window.tools()->sliderFor(field);
    ASSERT_TRUE(slider);
    slider->setValue(value);
    // Waits for the preview of this step, so the caller reads the finished picture and not the one
    // before it.
    settle(window);
}

// Registers the real engine for each test and takes it out again afterwards, so nothing registered
// leaks into tests that expect none. Each test opens its window through open(), which fills the
// recorded application first.
class MendpixCorrectionsRun : public WindowRun {
protected:
    void SetUp() override
    {
        WindowRun::SetUp();
        ScriptedAlerts::install();
        // Has to come before a window is opened, since the tests expect the window to find its
        // corrections from the start.
        MendpixRegisterCorrections(ShelfwrightImageFixCorrections());
    }
    void TearDown() override
    {
        MendpixRegisterCorrections(nullptr);
        WindowRun::TearDown();
    }

    // Hands out exactly one picture. The table refers to the fixture's state, so the window must
    // be done with it before the test ends; the tests close it themselves.
    MendpixWindow* open(const QImage& picture, const QString& path = QStringLiteral("/pictures/photo.jpg"))
    {
        state.pictures = { picture };
        state.paths = { path };
        auto* window = new MendpixWindow(recordingTable(state), QRect(30, 30, 1180, 720));
        window->show();
        settle(*window);
        return window;
    }

    // The engine's own picture of `recipe` at full size.
    static QImage engineResult(const QImage& picture, const MendpixRecipe& recipe)
    {
        std::int32_t result = -1;
        QImage in = picture.convertToFormat(QImage::Format_RGB888);
        auto session = ShelfwrightImageFixCorrections()->open(
            MendpixPixels { in.bits(), in.width(), in.height(), std::int32_t(in.bytesPerLine()) }, 1280, &result);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
        // Without a session the null image returned below makes the caller's comparison fail as
        // well.
        EXPECT_EQ(result, kMendpixDone);
        if (!session)
            return {};
        QImage out(in.size(), QImage::Format_RGB888);
        // Runs in a session of its own, apart from the window's, so agreement with a save shows
        // that the recipe alone decides the result.
        EXPECT_EQ(session->correct(recipe, MendpixPixels { in.bits(), in.width(), in.height(), std::int32_t(in.bytesPerLine()) },
                      MendpixPixels { out.bits(), out.width(), out.height(), std::int32_t(out.bytesPerLine()) }),
            kMendpixDone);
        return out;
    }
};

// One tool's test as data: how to make the picture, how to use the tool, and what must differ. The
// picture is a function so that photos are loaded when a case runs, not while the static table is
// being built.
struct ToolCase {
    const char* name;
    std::function<QImage()> picture;
    // Through the window's own controls and placing calls.
    std::function<void(MendpixWindow&)> apply;
    // Both images come from the window: before already has the first brightness step in it, so a
    // check compares two engine results and not a result with the raw photo.
    std::function<void(const QImage& before, const QImage& after)> check;
};

// Picks an entry by its place in the list; the cases below rely on 1 being the equal-channel tone
// and 2 the warm one.
void tone(MendpixWindow& window, int index)
{
    window.tools()->findChild<QComboBox*>(QStringLiteral("IDS_MENDPIX_TONE"))->setCurrentIndex(index);
}

// The names become test names, so each must be unique and made of letters, digits or underscores.
// Thresholds are mostly relative to the picture before, which keeps them about the direction of a
// change and not its exact size.
const ToolCase kToolCases[] = {
    { "AutomaticFixLiftsTheDarkestTenthOfAnUnderExposedPhoto",
        [] { return mapped(photo(QStringLiteral("chelsea.png")), [](int v) { return v / 2; }); },
        [](MendpixWindow& w) { w.tools()->findChild<QCheckBox*>(QStringLiteral("IDS_MENDPIX_AUTO_FIX"))->setChecked(true); },
        [](const QImage& before, const QImage& after) {
            EXPECT_GT(darkestTenth(after), darkestTenth(before) + 3);
            EXPECT_GT(meanLuma(after, after.rect()), meanLuma(before, before.rect()) + 10);
        } },
    { "BacklightLiftsTheShadowedFaceAndKeepsTheBrightWall", backlitAstronaut,
        [](MendpixWindow& w) { slide(w, &MendpixRecipe::backlight, 8); },
        [](const QImage& before, const QImage& after) {
            // The wall's allowance follows the lift on the face: if the cheek gains 20 levels, the
            // wall may move by less than 5.
            const double lifted = meanLuma(after, kCheek) - meanLuma(before, kCheek);
            EXPECT_GT(lifted, 10);
            EXPECT_LT(std::abs(meanLuma(after, kWall) - meanLuma(before, kWall)), lifted / 4);
        } },
    { "NoiseReductionQuietsAFlatDarkPatch", noisyAstronaut,
        [](MendpixWindow& w) { slide(w, &MendpixRecipe::noiseReduction, 10); },
        [](const QImage& before, const QImage& after) {
            EXPECT_LT(lumaDeviation(after, kDarkPatch), lumaDeviation(before, kDarkPatch) * 0.6);
        } },
    { "RedEyeByAClickClearsThePaintedPupilAndLeavesTheRedFlag", redEyedAstronaut,
        [](MendpixWindow& w) {
            w.tools()->setPlacing(MendpixTools::Placing::Eyes);
            MendpixPreview* preview = w.preview();
            const QRect area = preview->pictureArea();
            // Scales picture coordinates to where the preview draws them. With a picture 512 wide
            // drawn 256 wide, x 203 lands 101 pixels from the left edge of the drawn area.
            const QPoint at(area.left() + kLeftPupil.x() * area.width() / w.pictureSize().width(),
                area.top() + kLeftPupil.y() * area.height() / w.pictureSize().height());
            QTest::mouseClick(preview, Qt::LeftButton, {}, at);
        },
        [](const QImage& before, const QImage& after) {
            // Covers 201 to 205 across and 98 to 102 down, wholly inside the painted circle of
            // radius 4, so no natural eye colour dilutes the measure.
            const QRect pupil(kLeftPupil - QPoint(2, 2), QSize(5, 5));
            EXPECT_LT(redness(after, pupil), redness(before, pupil) / 2);
            EXPECT_TRUE(sameArea(before, after, kFlagStripe));
        } },
    { "SkinSmoothingSoftensTheFaceAndNotTheWall", astronaut,
        [](MendpixWindow& w) { slide(w, &MendpixRecipe::skin, 10); },
        [](const QImage& before, const QImage& after) {
            EXPECT_LT(texture(after, kCheek), texture(before, kCheek) * 0.9);
            EXPECT_TRUE(sameArea(before, after, kWall));
        } },
    { "DustBrushFillsTheSpotFromItsSurroundings", dustyAstronaut,
        [](MendpixWindow& w) { w.brushDust({ QPoint(350, 40) }, 6); },
        [](const QImage& before, const QImage& after) {
            const QRect spot(348, 38, 5, 5);
            // A strip at y 30 to 33, clear of the spot that starts at y 37, so it gives the level
            // the filled place should come close to.
            const double around = meanLuma(before, QRect(340, 30, 20, 4));
            EXPECT_LT(std::abs(meanLuma(after, spot) - around), std::abs(meanLuma(before, spot) - around) / 4);
            EXPECT_TRUE(sameArea(before, after, kCheek));
        } },
    { "MonoGivesEqualChannels", astronaut, [](MendpixWindow& w) { tone(w, 1); },
        [](const QImage&, const QImage& after) {
            // Looks at each third pixel both ways, a ninth of the picture. The assertion ends the
            // check at the first unequal pixel, so a failure is not reported thousands of times.
            for (int y = 0; y < after.height(); y += 3)
                for (int x = 0; x < after.width(); x += 3) {
                    const QRgb p = after.pixel(x, y);
                    ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << ", " << y;
                }
        } },
    { "SepiaWarmsTheGreys", astronaut, [](MendpixWindow& w) { tone(w, 2); },
        [](const QImage&, const QImage& after) {
            // Sepia must order the channels red, green, blue on a place that was nearly grey, so
            // the order comes from the tone and not from the subject.
            const QRgb wall = after.pixel(kWall.center());
            EXPECT_GT(qRed(wall), qGreen(wall));
            EXPECT_GT(qGreen(wall), qBlue(wall));
        } },
    { "MiniatureBlursAwayFromItsBandOnly", astronaut,
        [](MendpixWindow& w) {
            // Two steps, the level and then the place, which is why the undo loop in the test
            // counts its steps.
            slide(w, &MendpixRecipe::miniature, 2);
            w.placeBand(100);
        },
        [](const QImage& before, const QImage& after) {
            // The first area spans y 92 to 107, around the band placed at 100; the second starts
            // at 440, far below it. The sharp part may lose up to a fifth of its detail, the far
            // part must lose over two fifths.
            const QRect band(150, 92, 120, 16), far(150, 440, 120, 40);
            EXPECT_GT(texture(after, band), texture(before, band) * 0.8);
            EXPECT_LT(texture(after, far), texture(before, far) * 0.6);
        } },
    { "BackgroundBlurBlursTheBackgroundAndKeepsTheSubject", astronaut,
        [](MendpixWindow& w) {
            slide(w, &MendpixRecipe::backgroundBlur, 6);
            w.drawSubject(QRect(140, 20, 180, 220));
        },
        [](const QImage& before, const QImage& after) {
            // Lies well within the drawn subject (x 140 to 319, y 20 to 239), away from its edge,
            // where a blend could change pixels.
            EXPECT_TRUE(sameArea(before, after, QRect(200, 90, 60, 60)));
            // The stripe is stretched to y 206 to 279, so it takes in edges between stripes; a
            // single plain stripe has too little detail to show a blur.
            EXPECT_LT(texture(after, kFlagStripe.adjusted(0, -30, 0, 30)),
                texture(before, kFlagStripe.adjusted(0, -30, 0, 30)) * 0.6);
        } },
    { "SoftFocusSoftensTheWholePicture", astronaut,
        [](MendpixWindow& w) { slide(w, &MendpixRecipe::softFocus, 5); },
        [](const QImage& before, const QImage& after) {
            EXPECT_LT(texture(after, after.rect()), texture(before, before.rect()) * 0.8);
        } },
    { "PinholeDarkensTheCornersMoreThanTheMiddle", astronaut,
        [](MendpixWindow& w) { slide(w, &MendpixRecipe::pinhole, 5); },
        [](const QImage& before, const QImage& after) {
            const QRect corner(0, 0, 40, 40), middle(236, 236, 40, 40);
            const double cornerDrop = meanLuma(before, corner) - meanLuma(after, corner);
            const double middleDrop = meanLuma(before, middle) - meanLuma(after, middle);
            // Compares the two losses and not the corner alone, so a tool that darkened the whole
            // picture evenly would fail.
            EXPECT_GT(cornerDrop, middleDrop + 20);
        } },
    { "FishEyeKeepsItsCentreAndMovesTheRest", astronaut,
        [](MendpixWindow& w) {
            slide(w, &MendpixRecipe::fishEye, 2);
            w.setCentre(QPoint(256, 256));
        },
        [](const QImage& before, const QImage& after) {
            // The centre is the one point the distortion maps onto itself, so its pixel must match
            // exactly, while an area away from it must not.
            EXPECT_EQ(after.pixel(256, 256), before.pixel(256, 256));
            EXPECT_FALSE(sameArea(before, after, QRect(100, 100, 30, 30)));
        } },
};

class ToolDirections : public MendpixCorrectionsRun, public ::testing::WithParamInterface<ToolCase> {};

// Takes each tool through one full round: a first step, the tool, undo, redo, save and close.
// Images are compared byte for byte, so the engine must give the same result for the same recipe
// each time.
TEST_P(ToolDirections, ChangeThePictureAsNamedUndoExactlyAndSaveTheEnginesFullResult)
{
    const ToolCase& tool = GetParam();
    const QImage picture = tool.picture();
    ASSERT_FALSE(picture.isNull());
    MendpixWindow* window = open(picture);
    ASSERT_TRUE(window->hasCorrections());
    // A first step, so undo comes back to a picture the engine made.
    slide(*window, &MendpixRecipe::brightness, 4);
    const QImage before = window->shownImage();
    const MendpixState stateBefore = window->state();
    ASSERT_FALSE(before == picture) << "the first step changed nothing";

    tool.apply(*window);
    ASSERT_TRUE(settle(*window));
    const QImage after = window->shownImage();
    EXPECT_EQ(window->statusText(), QString()) << window->statusText().toStdString();
    tool.check(before, after);

    // The tool's steps (a level, then a place on the picture) undone.
    int steps = 0;
    // Undoes until the state from before the tool is back, since a tool may take one step or two.
    // The limit of 4 ends the loop if undo never gets there, and the count lets redo go forward by
    // the same number.
    for (; !(window->state() == stateBefore) && steps < 4; ++steps)
        window->undo();
    settle(*window);
    EXPECT_TRUE(window->shownImage() == before) << "undo gives back the very bytes";
    for (int i = 0; i < steps; ++i)
        window->redo();
    settle(*window);
    EXPECT_TRUE(window->shownImage() == after) << "redo too";

    // Read after the redo, so it is the recipe the save will use, tool and first step together.
    const MendpixRecipe recipe = window->state().recipe;
    window->save();
    settle(*window);
    ASSERT_EQ(window->lastSaveResult(), kMXResultOK);
    ASSERT_EQ(state.saved.size(), 1);
    // Checks the saved pixels against a separate run from the original picture, which shows that
    // the save is not an enlarged or reused preview.
    EXPECT_TRUE(state.saved[0].image == engineResult(picture, recipe)) << "the engine's own full-size result";
    window->close();
    EXPECT_EQ(state.ends, 1) << "saved: no question";
}

// Names each instance after its case, so a failing run shows the tool and not just an index.
INSTANTIATE_TEST_SUITE_P(Tools, ToolDirections, ::testing::ValuesIn(kToolCases),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(MendpixCorrectionsRun, APlaceOnThePictureStaysThroughTheNextMoveAndOneSlidersMovesAreOneStep)
{
    MendpixWindow* window = open(redEyedAstronaut());
    // The size is a default QSize, so only the point is given; it still has to mark one eye.
    window->markEye(QRect(kLeftPupil, QSize()));
    ASSERT_EQ(window->state().recipe.eyes.size(), 1u);
    slide(*window, &MendpixRecipe::brightness, 10);
    slide(*window, &MendpixRecipe::brightness, 20);
    EXPECT_EQ(window->state().recipe.eyes.size(), 1u) << "the marked eye is kept";
    EXPECT_EQ(window->state().recipe.brightness, 20);
    // The history holds the eye and then one brightness step, 10 and 20 joined. The first undo
    // therefore goes from 20 to 0 and skips 10, and the second takes the eye away.
    window->undo();
    EXPECT_EQ(window->state().recipe.brightness, 0) << "both moves of the slider are one step";
    EXPECT_EQ(window->state().recipe.eyes.size(), 1u);
    window->undo();
    EXPECT_TRUE(window->state().recipe.eyes.empty());
    settle(*window);
    window->close();
    EXPECT_EQ(state.ends, 1) << "back at the picture as it was: nothing to ask";
}

// A picture no larger than the preview is previewed at its own size: the
// blur's preview is its quick form and differs from the saved full form,
// while both lay the same subject back.
TEST_F(MendpixCorrectionsRun, TheBlursPreviewIsItsQuickFormAndTheSaveItsFullForm)
{
    const QImage picture = astronaut().convertToFormat(QImage::Format_RGB888);
    MendpixWindow* window = open(picture);
    slide(*window, &MendpixRecipe::backgroundBlur, 6);
    window->drawSubject(QRect(140, 20, 180, 220));
    ASSERT_TRUE(settle(*window));
    const QImage preview = window->shownImage().convertToFormat(QImage::Format_RGB888);
    // Equal sizes rule out scaling as the cause of the difference found below, which leaves the
    // form of the blur.
    ASSERT_EQ(preview.size(), picture.size());
    const MendpixRecipe recipe = window->state().recipe;
    window->save();
    settle(*window);
    ASSERT_EQ(state.saved.size(), 1);
    const QImage saved = state.saved[0].image.convertToFormat(QImage::Format_RGB888);
    EXPECT_TRUE(saved == engineResult(picture, recipe));
    EXPECT_FALSE(samePixels(preview, saved)) << "the preview took the full form, or the save the quick one";
    // Inside the drawn subject both forms put back the same pixels, so the two images may differ
    // only outside it.
    EXPECT_TRUE(sameArea(preview, saved, QRect(200, 90, 60, 60))) << "the subject differs";
    window->close();
}

TEST_F(MendpixCorrectionsRun, ACorrectionTheEngineRefusesLeavesThePictureAndSaysSoOnce)
{
    // Below the engine's 32 pixels a side.
    const QImage tiny = astronaut().scaled(24, 24);
    MendpixWindow* window = open(tiny);
    slide(*window, &MendpixRecipe::brightness, 30);
    EXPECT_EQ(window->statusText(), QStringLiteral(
        "This picture is too small to correct: it needs at least 32 pixels on each side. The picture is as it was."));
    EXPECT_TRUE(samePixels(window->shownImage(), tiny));
    // The whole state is compared with a default one, so no trace of the refused step may remain,
    // and the slider has to return to 0 with it.
    EXPECT_EQ(window->state(), MendpixState {}) << "the refused step is gone";
    EXPECT_EQ(window->tools()->sliderFor(&MendpixRecipe::brightness)->value(), 0);
    EXPECT_FALSE(window->working()) << "nothing asked again";
    window->close();
    EXPECT_EQ(state.ends, 1) << "nothing to save";
}

} // namespace
