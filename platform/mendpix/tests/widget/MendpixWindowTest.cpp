// The image-fix window against a recording application side: what it lists,
// shows, turns and hands back, and how it ends.

#include "FakeMendpix.h"
#include "MendpixCorrections.h"
#include "MendpixWindow.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The application side, recorded.
struct Application {
    QList<QImage> pictures;
    QStringList paths;
    int handedOut = 0;
    int released = 0;
    int ends = 0;
    std::array<std::int32_t, 4> frame {};
    struct Saved {
        std::int32_t index;
        QString name;
        QString folder;
        std::int32_t type;
        QImage image;
        bool autoCorrected;
    };
    QList<Saved> saved;
    std::int32_t saveResult = kMXResultOK;
    QByteArray message;
};
Application* app = nullptr;

MXAPI_FUNCLIST recordingTable()
{
    MXAPI_FUNCLIST table {};
    table.GetImageCount = [](std::int32_t* count) {
        *count = std::int32_t(app->pictures.size());
        return kMXResultOK;
    };
    table.GetImageFileName = [](std::uint32_t index, char** name, char** path) {
        *name = strdup(QFileInfo(app->paths[int(index - 1)]).fileName().toUtf8().constData());
        *path = strdup(app->paths[int(index - 1)].toUtf8().constData());
        return kMXResultOK;
    };
    table.ReleaseImageFileName = [](std::uint32_t, char* name, char* path) {
        std::free(name);
        std::free(path);
        return kMXResultOK;
    };
    table.GetImage = [](std::uint32_t index, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER** header, void** pixels) {
        static FakeMendpix::Bitmap bitmap;
        bitmap = FakeMendpix::bitmapOf(app->pictures[int(index - 1)]);
        *header = &bitmap.header;
        *pixels = bitmap.pixels.data();
        info->bitsPerSample = 8;
        info->index = std::int32_t(index);
        ++app->handedOut;
        return kMXResultOK;
    };
    table.ReleaseImage = [](std::uint32_t) {
        ++app->released;
        return kMXResultOK;
    };
    table.SaveImage = [](std::int32_t index, const char* name, const char* folder, std::int32_t type,
                          MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER* header, void* pixels) {
        app->saved.append({ index, QString::fromUtf8(name), QString::fromUtf8(folder), type,
            FakeMendpix::imageOf(*header, pixels).copy(), info->autoCorrected != 0 });
        return app->saveResult;
    };
    table.GetErrorStatus = [](void*, std::int32_t* type, const char** message) {
        *type = 2;
        *message = app->message.isEmpty() ? nullptr : app->message.constData();
        return app->message.isEmpty() ? kMXResultFailed : kMXResultOK;
    };
    table.SaveWindowPos = [](const std::int32_t rectangle[4]) {
        std::memcpy(app->frame.data(), rectangle, sizeof app->frame);
        return kMXResultOK;
    };
    table.ImageProcess_End = [] {
        ++app->ends;
        return kMXResultOK;
    };
    return table;
}

class MendpixWindowRun : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        app = &state;
        QImage wide(60, 30, QImage::Format_RGB888);
        wide.fill(Qt::red);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 30; ++y)
                wide.setPixelColor(x, y, Qt::blue);
        QImage square(40, 40, QImage::Format_RGB888);
        square.fill(Qt::green);
        state.pictures = { wide, square };
        state.paths = { QStringLiteral("/pictures/photo.jpg"), QStringLiteral("/pictures/scan.tif") };
    }
    void TearDown() override
    {
        app = nullptr;
        TempHome::TearDown();
    }
    Application state;
};

TEST_F(MendpixWindowRun, ListsShowsTurnsAndSavesBesideTheSourceUnderItsBaseName)
{
    auto* window = new MendpixWindow(recordingTable(), QRect(40, 50, 700, 400));
    window->show();
    EXPECT_EQ(window->names(), (QStringList { "photo.jpg", "scan.tif" }));
    EXPECT_EQ(window->shownImage().size(), QSize(60, 30)) << "the first picture is shown";
    EXPECT_EQ(state.handedOut, state.released) << "each picture is released after it is copied";
    window->turn(1);
    EXPECT_EQ(window->shownImage().size(), QSize(30, 60));
    EXPECT_EQ(window->shownImage().pixelColor(10, 0), QColor(Qt::blue)) << "the blue left edge is on top";
    ASSERT_EQ(window->save(), kMXResultOK);
    ASSERT_EQ(state.saved.size(), 1);
    EXPECT_EQ(state.saved[0].index, 1);
    EXPECT_EQ(state.saved[0].name, QStringLiteral("photo"));
    EXPECT_EQ(state.saved[0].folder, QStringLiteral("/pictures"));
    EXPECT_EQ(state.saved[0].type, kMXFileTypeJPEG);
    EXPECT_EQ(state.saved[0].image.size(), QSize(30, 60));

    window->choose(1);
    ASSERT_EQ(window->save(), kMXResultOK);
    EXPECT_EQ(state.saved[1].type, kMXFileTypeTIFF);

    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    window->choose(0);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/image-fix-window.png")));

    EXPECT_EQ(state.ends, 0);
    window->close();
    EXPECT_EQ(state.ends, 1);
    EXPECT_EQ(state.frame[2], 700);
}

TEST_F(MendpixWindowRun, ThePreviewFitsThePictureToTheWindowAsItIsResized)
{
    auto* window = new MendpixWindow(recordingTable(), QRect(40, 50, 700, 400));
    window->show();
    const auto* preview = window->findChild<QLabel*>(QStringLiteral("Preview"));
    ASSERT_TRUE(preview);
    for (const QSize size : {QSize(700, 400), QSize(1000, 700), QSize(600, 380)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        const QSize room = preview->size() - QSize(8, 8);
        EXPECT_EQ(preview->pixmap().size(), QSize(60, 30).scaled(room, Qt::KeepAspectRatio))
            << "window " << size.width() << " x " << size.height();
    }
    window->close();
}

TEST_F(MendpixWindowRun, AFailedSaveShowsTheApplicationsMessage)
{
    auto* window = new MendpixWindow(recordingTable(), QRect());
    state.saveResult = kMXResultFailed;
    state.message = "You do not have permission to write to this location.";
    EXPECT_EQ(window->save(), kMXResultFailed);
    EXPECT_EQ(window->statusText(), QString::fromUtf8(state.message));
    window->close();
    EXPECT_EQ(state.ends, 1);
}

TEST_F(MendpixWindowRun, CorrectionsStayDisabledUntilAnEngineRegisters)
{
    ASSERT_EQ(MendpixCorrections::registered(), nullptr);
    auto* window = new MendpixWindow(recordingTable(), QRect());
    const auto buttons = window->findChildren<QPushButton*>();
    const auto autoButton = std::find_if(buttons.begin(), buttons.end(),
        [](QPushButton* button) { return button->text() == QStringLiteral("Auto Correct"); });
    ASSERT_NE(autoButton, buttons.end());
    EXPECT_FALSE((*autoButton)->isEnabled());
    for (QSlider* slider : window->findChildren<QSlider*>())
        EXPECT_FALSE(slider->isEnabled());
    window->close();
}

TEST_F(MendpixWindowRun, StartingWithoutPicturesOrApplicationTableRefuses)
{
    state.pictures.clear();
    const MXAPI_FUNCLIST table = recordingTable();
    EXPECT_EQ(ImageProcessStartUp(nullptr, nullptr, &table, 0), kMXResultFailed);
    EXPECT_EQ(ImageProcessStartUp(nullptr, nullptr, nullptr, 0), kMXResultFailed);
}

// The window a run opens, found among the top-level widgets.
MendpixWindow* openedWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<MendpixWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Never placed before, the window opens centred over the window the user
// works in, not in the screen's first free corner; a remembered frame is kept.
TEST_F(MendpixWindowRun, OpensCentredOverTheActiveWindowUnlessAFrameWasRemembered)
{
    const MXAPI_FUNCLIST table = recordingTable();
    // Off the screen's centre, where the window still fits around its centre.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget browser;
    QRect place(0, 0, 600, 300);
    place.moveCenter(area.center() + QPoint(10, 50));
    browser.setGeometry(place);
    browser.show();
    browser.activateWindow();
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
        ASSERT_EQ(ImageProcessStartUp(nullptr, row.frame.data(), &table, 0), kMXResultOK) << row.name;
        MendpixWindow* window = openedWindow();
        ASSERT_NE(window, nullptr) << row.name;
        EXPECT_LE((window->geometry().center() - row.centre).manhattanLength(), 2) << row.name;
        delete window;
        browser.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    }
}

double meanLuminance(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

// Runs once the image library's engine registers its corrections.
TEST_F(MendpixWindowRun, RegisteredCorrectionsBrightenADarkPhotoAndMarkItCorrected)
{
    if (!MendpixCorrections::registered())
        GTEST_SKIP() << "no correction engine is registered yet";
    QImage dark(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < dark.height(); ++y)
        for (int x = 0; x < dark.width(); ++x)
            dark.setPixelColor(x, y, QColor(20 + x / 2, 18 + y / 2, 25));
    state.pictures = { dark, dark };
    auto* window = new MendpixWindow(recordingTable(), QRect());
    ASSERT_TRUE(window->autoCorrect());
    ASSERT_EQ(window->save(), kMXResultOK);
    EXPECT_GT(meanLuminance(state.saved[0].image), meanLuminance(dark));
    EXPECT_TRUE(state.saved[0].autoCorrected);
    window->choose(1);
    ASSERT_TRUE(window->adjust(30, 0));
    ASSERT_EQ(window->save(), kMXResultOK);
    EXPECT_GT(meanLuminance(state.saved[1].image), meanLuminance(dark));
    EXPECT_FALSE(state.saved[1].autoCorrected);
    window->close();
}

} // namespace
