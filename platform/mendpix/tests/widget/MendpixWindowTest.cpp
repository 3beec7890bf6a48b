// The image-fix window against a recording application side, without a
// correction engine: what it lists, shows, turns and hands back, and how it
// ends.

#include "MendpixCorrections.h"
#include "MendpixPreview.h"
#include "MendpixState.h"
#include "MendpixTools.h"
#include "MendpixWindow.h"
#include "ScriptedAlerts.h"
#include "TestPaths.h"
#include "WindowRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <QDir>
#include <QPushButton>

#include <array>
#include <cmath>

namespace {

// Drives a MendpixWindow through its public calls and checks the outcome from two sides: what the
// window reports about itself, and what the recording table noted in the shared state, such as
// saves and ends. The fixture fills that state with two pictures whose shapes and colours give a
// turn away, and each fixture case adjusts it before the step that reads it. A case that expects
// an alert must script the answer before the call that raises it. The later cases leave the
// fixture aside: they check the turning of positions against real pixels, and a bare
// MendpixPreview by its grabbed pixels and its count of frames.
class MendpixWindowRun : public WindowRun {
protected:
    void SetUp() override
    {
        WindowRun::SetUp();
        // An alert no case expects fails it.
        ScriptedAlerts::install();
        // The picture is twice as wide as high, so a quarter turn shows in the size alone: 60 x 30
        // becomes 30 x 60.
        QImage wide(60, 30, QImage::Format_RGB888);
        wide.fill(Qt::red);
        // The ten blue columns on the left tell the direction of a turn, which the size cannot: a
        // right turn brings them to the top, a left turn to the bottom.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 30; ++y)
                wide.setPixelColor(x, y, Qt::blue);
        QImage square(40, 40, QImage::Format_RGB888);
        square.fill(Qt::green);
        state.pictures = { wide, square };
        // Paths pair with pictures by position, and the two suffixes differ so that a save can be
        // seen to take its file type from the source.
        state.paths = { QStringLiteral("/pictures/photo.jpg"), QStringLiteral("/pictures/scan.tif") };
    }
};

TEST_F(MendpixWindowRun, ListsShowsTurnsAndSavesBesideTheSourceUnderItsBaseName)
{
    auto* window = new MendpixWindow(recordingTable(state), QRect(40, 50, 700, 400));
    window->show();
    EXPECT_EQ(window->names(), (QStringList { "photo.jpg", "scan.tif" }));
    EXPECT_EQ(window->shownImage().size(), QSize(60, 30)) << "the first picture is shown";
    EXPECT_EQ(state.handedOut, state.released) << "each picture is released after it is copied";
    window->turn(1);
    EXPECT_EQ(window->shownImage().size(), QSize(30, 60));
    // A right turn of the 60 x 30 picture moves (x, y) to (29 - y, x), so (10, 0) comes from (0,
    // 19), inside the blue columns. After a left turn the same spot would come from column 59,
    // which is red.
    EXPECT_EQ(window->shownImage().pixelColor(10, 0), QColor(Qt::blue)) << "the blue left edge is on top";
    window->save();
    ASSERT_EQ(window->lastSaveResult(), kMXResultOK) << "a turn alone needs no engine and saves at once";
    // The lines below index saved[0], so the case has to stop here if nothing was recorded.
    ASSERT_EQ(state.saved.size(), 1);
    // The application side numbers pictures from 1, while the window's choose() counts from 0: the
    // first picture is saved with index 1, and choose(1) below picks the second.
    EXPECT_EQ(state.saved[0].index, 1);
    EXPECT_EQ(state.saved[0].name, QStringLiteral("photo"));
    EXPECT_EQ(state.saved[0].folder, QStringLiteral("/pictures"));
    EXPECT_EQ(state.saved[0].type, kMXFileTypeJPEG);
    EXPECT_EQ(state.saved[0].image.size(), QSize(30, 60));
    EXPECT_FALSE(state.saved[0].autoCorrected);

    window->choose(1);
    // The second picture has not been turned, and saving it still hands a copy to the application.
    window->save();
    ASSERT_EQ(window->lastSaveResult(), kMXResultOK);
    EXPECT_EQ(state.saved[1].type, kMXFileTypeTIFF);

    // Two saves have not ended the run; closing does, and exactly once.
    EXPECT_EQ(state.ends, 0);
    window->close();
    EXPECT_EQ(state.ends, 1);
    // The frame is laid out as x, y, width, height, so element 2 is the width the window was
    // opened with.
    EXPECT_EQ(state.frame[2], 700);
}

TEST_F(MendpixWindowRun, TurnsAreStepsThatUndoRedoAndResetTakeBack)
{
    auto* window = new MendpixWindow(recordingTable(state), QRect());
    // This QImage keeps its own value while the window goes on turning, so the later comparisons
    // are against the untouched picture.
    const QImage original = window->shownImage();
    window->turn(1);
    window->turn(1);
    // Two right turns add up to 180 degrees, yet they remain two steps: the single undo below goes
    // back to 90 degrees, not to the original.
    EXPECT_EQ(window->shownImage(), original.transformed(QTransform().rotate(180)));
    window->undo();
    EXPECT_EQ(window->shownImage(), original.transformed(QTransform().rotate(90)));
    window->redo();
    EXPECT_EQ(window->state().quarterTurns, 2);
    window->reset();
    EXPECT_EQ(window->shownImage(), original);
    // Undoing the reset returns to the state just before it, two quarter turns. Had the reset
    // thrown the history away, there would be nothing to go back to.
    window->undo();
    EXPECT_EQ(window->state().quarterTurns, 2) << "a reset is a step of its own";
    // The undone reset leaves two unsaved turns, so closing asks. The number is the answer given:
    // across these cases 0 saves, 1 discards and 2 cancels.
    ScriptedAlerts::install().expect(QStringLiteral("IDS_MENDPIX_MSG_2"), 1);
    window->close();
    EXPECT_EQ(state.ends, 1) << "Don't Save lets the window close";
}

TEST_F(MendpixWindowRun, ThePreviewFitsThePictureToTheWindowAsItIsResized)
{
    auto* window = new MendpixWindow(recordingTable(state), QRect(40, 50, 700, 400));
    window->show();
    const auto* preview = window->findChild<MendpixPreview*>(QStringLiteral("Preview"));
    ASSERT_TRUE(preview);
    // The sizes grow and then shrink below the first, so a preview that only ever grows would fail
    // on the last one.
    for (const QSize size : { QSize(700, 400), QSize(1000, 700), QSize(600, 380) }) {
        window->resize(size);
        // The resize reaches the preview through the event loop, so its size is read only after
        // the events have run.
        QCoreApplication::processEvents();
        // The picture keeps a margin of 4 pixels on each side, 8 in all per direction.
        const QSize room = preview->size() - QSize(8, 8);
        // The picture is enlarged as well as reduced: in a room of 500 x 300, 60 x 30 becomes 500
        // x 250, since the width runs out first.
        EXPECT_EQ(preview->pictureArea().size(), QSize(60, 30).scaled(room, Qt::KeepAspectRatio))
            << "window " << size.width() << " x " << size.height();
    }
    window->close();
}

TEST_F(MendpixWindowRun, AFailedSaveShowsTheApplicationsMessageAndKeepsTheChanges)
{
    auto* window = new MendpixWindow(recordingTable(state), QRect());
    window->turn(-1);
    // The failure and its text are set before save(), as the application side reports them during
    // that call.
    state.saveResult = kMXResultFailed;
    state.message = "You do not have permission to write to this location.";
    window->save();
    EXPECT_EQ(window->lastSaveResult(), kMXResultFailed);
    EXPECT_EQ(window->statusText(), QString::fromUtf8(state.message));
    EXPECT_TRUE(window->unsaved()) << "the turn is not lost";
    ScriptedAlerts::install().expect(QStringLiteral("IDS_MENDPIX_MSG_2"), 2);
    window->close();
    EXPECT_EQ(state.ends, 0) << "Cancel keeps the window open";
    // The turn survived both the failed save and the cancelled close, so the second close asks
    // again and needs a new answer.
    ScriptedAlerts::install().expect(QStringLiteral("IDS_MENDPIX_MSG_2"), 1);
    window->close();
    EXPECT_EQ(state.ends, 1);
}

TEST_F(MendpixWindowRun, ClosingWithUnsavedChangesSavesWhenAskedTo)
{
    auto* window = new MendpixWindow(recordingTable(state), QRect());
    // No alert is scripted here, so a question about an unchanged picture would fail the case by
    // itself.
    window->close();
    EXPECT_EQ(state.ends, 1) << "nothing changed: no question";

    // The second window reports to the same state, so its end brings the count from 1 to 2.
    auto* second = new MendpixWindow(recordingTable(state), QRect());
    second->turn(1);
    ScriptedAlerts::install().expect(QStringLiteral("IDS_MENDPIX_MSG_2"), 0);
    second->close();
    // The save is recorded by the time close() returns, but the end may come later, which is why
    // only the end is waited for below.
    ASSERT_EQ(state.saved.size(), 1);
    EXPECT_EQ(state.saved[0].image.size(), QSize(30, 60));
    EXPECT_TRUE(serveUntil([&] { return state.ends == 2; })) << "the window closes once the save is done";
}

TEST_F(MendpixWindowRun, WithoutAnEngineTheWindowOffersTurningOnly)
{
    // The engine is taken away before the window is built, so the window is without one from its
    // start.
    MendpixRegisterCorrections(nullptr);
    auto* window = new MendpixWindow(recordingTable(state), QRect());
    window->show();
    EXPECT_FALSE(window->hasCorrections());
    EXPECT_FALSE(window->tools()->isVisible());
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // Only visible buttons count: the window may own a compare button as long as it does not
        // show it.
        if (button->isVisible())
            EXPECT_NE(button->text(), QStringLiteral("Hold for Original")) << "nothing to compare without an engine";
    }
    MendpixRecipe recipe;
    recipe.brightness = 40;
    // Without corrections the recipe must be dropped whole. The state stays equal to a default
    // one, so the close below has nothing to ask about.
    window->applyRecipe(recipe, true);
    EXPECT_EQ(window->state(), MendpixState {});
    window->close();
}

TEST_F(MendpixWindowRun, StartingWithoutPicturesOrApplicationTableRefuses)
{
    state.pictures.clear();
    const MXAPI_FUNCLIST table = recordingTable(state);
    // This table is valid and only the pictures are missing, while the next call leaves out the
    // table itself, so each refusal has its own cause.
    EXPECT_EQ(ImageProcessStartUp(nullptr, nullptr, &table, 0), kMXResultFailed);
    EXPECT_EQ(ImageProcessStartUp(nullptr, nullptr, nullptr, 0), kMXResultFailed);
}

// The window a run opens, found among the top-level widgets.
MendpixWindow* openedWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden windows are passed over, and the first visible one wins. A caller that opens
        // several in turn must remove each before looking for the next.
        if (auto* window = dynamic_cast<MendpixWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Never placed before, the window opens centred over the window the user
// works in, not in the screen's first free corner; a remembered frame is kept.
TEST_F(MendpixWindowRun, OpensCentredOverTheActiveWindowUnlessAFrameWasRemembered)
{
    const MXAPI_FUNCLIST table = recordingTable(state);
    // Off the screen's centre, where the window still fits around its centre.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget browser;
    QRect place(0, 0, 600, 300);
    // The offset puts the browser's centre about 10 + 50 = 60 pixels from the screen's, far beyond
    // the tolerance of 2 below, so centring on the screen instead would be noticed.
    place.moveCenter(area.center() + QPoint(10, 50));
    browser.setGeometry(place);
    browser.show();
    browser.activateWindow();
    // The expected place depends on which window is active, so nothing is opened until the browser
    // really is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    struct Row {
        const char* name;
        std::array<std::int32_t, 4> frame;
        QPoint centre;
    } rows[] = {
        {"never placed", {0, 0, 0, 0}, browser.frameGeometry().center()},
        {"remembered", {40, 60, 700, 400}, QRect(40, 60, 700, 400).center()},
    };
    for (const Row& row : rows) {
        // A frame of four zeros stands for a window that was never placed; the other row must come
        // back where it was remembered.
        ASSERT_EQ(ImageProcessStartUp(nullptr, row.frame.data(), &table, 0), kMXResultOK) << row.name;
        MendpixWindow* window = openedWindow();
        ASSERT_NE(window, nullptr) << row.name;
        // Two pixels leave room for one pixel of rounding in each direction.
        EXPECT_LE((window->geometry().center() - row.centre).manhattanLength(), 2) << row.name;
        // The window goes before the next row, or openedWindow() could find this one again, and
        // the browser is made active again for the same reason as at the start.
        delete window;
        browser.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    }
}

// Positions follow the picture as the window turns it (QImage's rotate(90)
// is a quarter turn to the right).
TEST(MendpixTurning, PositionsFollowThePictureThroughQuarterTurns)
{
    const QSize size(400, 300);
    MendpixState start;
    // The rectangle is given as left, top, right, bottom. A right turn in a picture 300 high makes
    // the new left 300 - 50 = 250 and the new right 300 - 20 = 280, while the old left and right,
    // 10 and 30, become top and bottom.
    start.recipe.eyes = { { { 10, 20, 30, 50 }, 3 } };
    start.recipe.dust = { { 5, 6, 2 } };
    start.recipe.subject = { 100, 50, 300, 250 };
    // This is the last column of the first row, a corner where an error of one pixel would fall
    // outside the turned picture.
    start.recipe.fishEyeX = 399;
    start.recipe.fishEyeY = 0;
    start.recipe.miniatureRow = 150;

    const MendpixState right = turned(start, 1, size);
    EXPECT_EQ(right.quarterTurns, 1);
    EXPECT_EQ(right.recipe.eyes[0].area, (MendpixRect { 250, 10, 280, 30 }));
    EXPECT_EQ(right.recipe.subject, (MendpixRect { 50, 100, 250, 300 }));
    // Row 150 of 300 is half the height, and so is row 200 once the turned picture is 400 high.
    EXPECT_EQ(right.recipe.miniatureRow, 200) << "the band keeps its share of the height";
    // The pixels themselves, turned as the window turns the picture.
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(Qt::black);
    // Single positions are pixels, not edges, so they turn with 299 - y: (5, 6) goes to (293, 5)
    // and (399, 0) to (299, 399). QImage's own turn supplies the expected place.
    picture.setPixelColor(5, 6, Qt::red);
    picture.setPixelColor(399, 0, Qt::green);
    const QImage turnedPicture = picture.transformed(QTransform().rotate(90));
    EXPECT_EQ(turnedPicture.pixelColor(right.recipe.dust[0].x, right.recipe.dust[0].y), QColor(Qt::red));
    EXPECT_EQ(turnedPicture.pixelColor(right.recipe.fishEyeX, right.recipe.fishEyeY), QColor(Qt::green));

    for (const int turns : { 1, 2, 3, -1, -2, -3, 4, 5 }) {
        const MendpixState there = turned(start, turns, size);
        // The size passed in is that of the picture before the turn. After an odd number of turns
        // the way back therefore starts from 300 x 400; -1 % 2 is -1, which also counts as odd.
        const QSize turnedSize = turns % 2 ? size.transposed() : size;
        EXPECT_EQ(turned(there, -turns, turnedSize), start) << turns << " quarter turns and back";
    }
}

// The preview draws a picture that fits at its own size pixel for pixel,
// scales one that does not, and fills only the rest with the background.
TEST(MendpixPreviewPaint, ThePictureIsDrawnWholeWithTheBackgroundAroundIt)
{
    struct Case {
        const char* name;
        QSize image;     // the shown image
        QSize picture;   // the whole picture it stands for
    };
    const Case cases[] = {
        { "a reduced preview at its own size", QSize(120, 60), QSize(480, 240) },
        { "a picture larger than the widget, scaled", QSize(900, 450), QSize(900, 450) },
    };
    const QColor background(0x30, 0x30, 0x30);
    for (const Case& c : cases) {
        // The blue part changes with every step to the side or down, so a one-to-one drawing
        // shifted by a single pixel does not pass.
        QImage image(c.image, QImage::Format_RGB888);
        // Four coloured quarters, a scaled drawing keeps them apart.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 2 < image.width() ? 200 : 20, y * 2 < image.height() ? 180 : 40, (x + y) % 256));
        MendpixPreview preview;
        preview.resize(400, 300);
        preview.setPicture(image, c.picture, 1);
        const QRect area = preview.pictureArea();
        // Grabbing renders the widget without showing it, and the conversion gives the frame the
        // same format as the source image before colours are compared.
        const QImage frame = preview.grab().toImage().convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(frame.size(), QSize(400, 300)) << c.name;
        // Mismatches are counted over all 120000 pixels, so a bad drawing gives one failure per
        // case and not one per pixel.
        int wrong = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QColor seen = frame.pixelColor(x, y);
                if (!area.contains(x, y)) {
                    wrong += seen != background;
                } else if (area.size() == image.size()) {
                    wrong += seen != image.pixelColor(x - area.left(), y - area.top());
                } else {
                    // Away from the quarters' edges the scaled colours are the quarters' own.
                    const double fx = double(x - area.left()) / area.width(), fy = double(y - area.top()) / area.height();
                    // Scaling mixes colours where the quarters meet, so a strip of 5 percent on
                    // each side of the middle lines is left out, and red and green may be off by
                    // 2. Blue is not compared, as its fine pattern does not survive scaling.
                    if (std::abs(fx - 0.5) > 0.05 && std::abs(fy - 0.5) > 0.05)
                        wrong += std::abs(seen.red() - (fx < 0.5 ? 200 : 20)) > 2 || std::abs(seen.green() - (fy < 0.5 ? 180 : 40)) > 2;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
        // The widget's 400 x 300 less the margins leaves 392 x 292. An image of 120 x 60 fits and
        // keeps its size; 900 x 450 is reduced to 392 x 196.
        EXPECT_EQ(area.size(), c.image.width() <= 392 ? c.image : c.image.scaled(QSize(392, 292), Qt::KeepAspectRatio))
            << c.name;
    }
}

// A frame is drawn for a change of the marks, and none for the same marks
// again (the window sets them on every move of a control).
TEST(MendpixPreviewPaint, TheSameMarksAgainDrawNoNewFrame)
{
    MendpixPreview preview;
    preview.resize(400, 300);
    int frames = 0;
    preview.painted = [&frames](std::uint64_t) { ++frames; };
    QImage image(200, 100, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    preview.setPicture(image, QSize(800, 400), 1);
    preview.show();
    // The first paint after showing has to be over before counting starts, or it would be added to
    // the first change of marks.
    ASSERT_TRUE(serveUntil([&] { return frames > 0; }));
    const auto framesAfter = [&](const MendpixPreview::Marks& marks) {
        const int before = frames;
        preview.setMarks(marks);
        // Every pending event, the requested repaint among them.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        return frames - before;
    };
    MendpixPreview::Marks subject;
    subject.subject = QRect(100, 50, 400, 300);
    EXPECT_EQ(framesAfter(subject), 1);
    EXPECT_EQ(framesAfter(subject), 0) << "the same marks";
    // The copy keeps the subject and differs in the band alone, so a comparison of marks that
    // overlooked the band would draw no frame here.
    MendpixPreview::Marks band = subject;
    band.bandRow = 120;
    band.bandHalfHeight = 20;
    EXPECT_EQ(framesAfter(band), 1);
}

} // namespace
