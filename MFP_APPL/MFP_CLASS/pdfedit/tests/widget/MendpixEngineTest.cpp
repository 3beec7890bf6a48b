// The Correct task with the image-fix window the application ships
// (Tessaro.app/lib/libMendpix.so, loaded as the bridge loads it) and the
// engine the bridge registers: a portrait with red eyes is fixed, its red
// eyes removed by a click, an effect tried and undone, and saved. Writes
// image-fix-window.png and image-fix-before-after.png to test-output.

#include "BridgeFixture.h"
#include "ImageExt.h"
#include "MendpixCorrections.h"
#include "MendpixEngine.h"
#include "ShelfwrightImageFix.h"
#include "TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <exiv2/exiv2.hpp>

#include <dlfcn.h>

namespace {

const QString kPortrait = QStringLiteral(KVD_SKIMAGE_DATA "/astronaut.png");
// Her pupils in the 1024-pixel portrait.
const QPoint kPupils[2] = { QPoint(406, 200), QPoint(494, 200) };

// Returns done() evaluated afresh after the loop, so a condition that comes true just as the 240
// seconds run out still counts as met. False means the time ran out.
bool serveUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(240'000);
    QTimer tick;
    // WaitForMoreEvents blocks while nothing happens. The 100 ms tick wakes the loop, so that
    // done() and the deadline are looked at even when no other event comes.
    tick.start(100);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

class BridgeWithTheWindow : public BridgeFixture {
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // RTLD_NOW resolves the functions the library needs at once, so one that is missing fails
        // here and dlerror() names it. RTLD_LOCAL keeps its symbols out of the global scope, which
        // is why the entry points are fetched with dlsym on this handle.
        library = dlopen(QFile::encodeName(tessaroBundlePath("/lib/libMendpix.so")).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(library) << dlerror();
        ASSERT_TRUE(registerMendpixEngine(library));
        MendpixControler::setStartUpForTest(
            reinterpret_cast<ImageProcessStartUpProc>(dlsym(library, "ImageProcessStartUp")));
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but TearDown still runs, so the handle
        // can be null here. Registering nullptr takes the engine back out of the library before
        // the base fixture is torn down.
        if (library)
            reinterpret_cast<MendpixRegisterCorrectionsProc>(dlsym(library, "MendpixRegisterCorrections"))(nullptr);
        BridgeFixture::TearDown();
    }

    // The portrait, its pupils painted flash red, as a camera JPEG.
    QString writePortrait(const QString& relative)
    {
        // scaled() ignores the aspect ratio by default, so the result is exactly 1024 x 1024
        // whatever the source measures. The pupil coordinates and the click arithmetic in the test
        // rely on that side.
        QImage portrait = QImage(kPortrait).convertToFormat(QImage::Format_RGB888).scaled(1024, 1024);
        {
            // The inner block ends the painter before the picture is saved.
            QPainter painter(&portrait);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(210, 30, 35));
            for (const QPoint& pupil : kPupils)
                painter.drawEllipse(QPointF(pupil), 8.0, 8.0);
        }
        const QString file = path(relative);
        writeTestFile(file, QByteArray());
        EXPECT_TRUE(portrait.save(file, "JPEG", 95));
        auto image = Exiv2::ImageFactory::open(file.toStdString());
        image->readMetadata();
        // Starts from an empty set, so the photo carries just these two tags. The model is what
        // the test later looks for in the saved copy; the uint16_t makes the orientation an Exif
        // SHORT.
        Exiv2::ExifData data;
        data["Exif.Image.Model"] = std::string("Portrait Camera");
        data["Exif.Image.Orientation"] = std::uint16_t(1);
        image->setExifData(data);
        image->writeMetadata();
        return file;
    }

    // Finds the window by its shape, the first visible top-level widget that holds a tab widget,
    // and gives null when there is none. The test calls it after mendpixAction, once the window
    // should be up.
    static QWidget* imageFixWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->findChild<QTabWidget*>())
                return widget;
        }
        return nullptr;
    }
    // The window's "working" property tells whether it is busy. A property that is not set reads
    // as false and so counts as settled; the result is false if the window stays busy for the
    // whole wait.
    static bool settled(QWidget* window)
    {
        return serveUntil([window] { return !window->property("working").toBool(); });
    }
    template <class T>
    static T* child(QWidget* window, const char* name)
    {
        // Searches by object name through all levels below the window. A miss is recorded as a
        // failure that does not stop the test, and null is returned.
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QAbstractButton* button(QWidget* window, const QString& text)
    {
        for (QAbstractButton* candidate : window->findChildren<QAbstractButton*>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    void* library = nullptr;
};

TEST_F(BridgeWithTheWindow, APortraitFixedRedEyesRemovedAnEffectUndoneAndSavedBesideTheOriginal)
{
    const QString photo = writePortrait(QStringLiteral("p/portrait.jpg"));
    QFile original(photo);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Read before the window opens, to be compared byte for byte with the file after the save.
    const QByteArray originalBytes = original.readAll();
    makeList({ photo }, { true });
    ASSERT_TRUE(MendpixControler::sharedMendpixControler().mendpixAction(true));
    QWidget* window = imageFixWindow();
    ASSERT_TRUE(window) << "the window came up";
    window->resize(1180, 760);
    ASSERT_TRUE(settled(window));

    child<QCheckBox>(window, "IDS_MENDPIX_AUTO_FIX")->setChecked(true);
    ASSERT_TRUE(settled(window));
    // Red eyes by a click on each pupil, as the user does it.
    button(window, QStringLiteral("Mark Eyes"))->click();
    QWidget* preview = child<QWidget>(window, "Preview");
    // Maps picture coordinates to the preview, where the picture is fitted into the widget less 8
    // pixels each way and centred. In a preview of 808 x 608 the room is 800 x 600, the picture
    // 600 x 600 and its origin (104, 4), so the pupil at (406, 200) is clicked at (104 + 237, 4 +
    // 117) = (341, 121).
    const QSize room = preview->size() - QSize(8, 8);
    const QSize drawn = QSize(1024, 1024).scaled(room, Qt::KeepAspectRatio);
    const QPoint origin((preview->width() - drawn.width()) / 2, (preview->height() - drawn.height()) / 2);
    for (const QPoint& pupil : kPupils) {
        QTest::mouseClick(preview, Qt::LeftButton, {}, origin + QPoint(pupil.x() * drawn.width() / 1024,
                                                                pupil.y() * drawn.height() / 1024));
        // The second pupil is clicked after the work on the first has ended.
        ASSERT_TRUE(settled(window));
    }
    // An effect, then taken back.
    child<QSlider>(window, "IDS_MENDPIX_BACKGROUND_BLUR")->setValue(5);
    ASSERT_TRUE(settled(window));
    // The recipe built further down has no blur in it, so the comparison with the saved copy also
    // shows that this undo took the effect away.
    button(window, QStringLiteral("Undo"))->click();
    ASSERT_TRUE(settled(window));
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/image-fix-window.png")));

    child<QAbstractButton>(window, "save")->click();
    const QString copy = path(QStringLiteral("p/portrait_0001.jpg"));
    // The file can exist before the window has finished with it, so both conditions are awaited
    // before closing.
    ASSERT_TRUE(serveUntil([&] { return QFile::exists(copy) && !window->property("working").toBool(); }));
    window->close();
    ASSERT_TRUE(serveUntil([&] { return closeNotices() == 1; })) << "saved: the window closes and ends the run";

    EXPECT_EQ(core.listed(), (QStringList { copy })) << "the copy takes the original's place in the list";
    QFile after(photo);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == originalBytes) << "the original is untouched";
    auto saved = Exiv2::ImageFactory::open(copy.toStdString());
    saved->readMetadata();
    EXPECT_EQ(saved->exifData()["Exif.Image.Model"].toString(), "Portrait Camera");
    EXPECT_EQ(saved->exifData()["Exif.Image.Orientation"].toLong(), 1);

    // The copy is what the engine makes of the same steps at full size, up
    // to the JPEG coding; its pupils are no longer red.
    QImage source = QImage(photo).convertToFormat(QImage::Format_RGB888);
    MendpixRecipe recipe;
    recipe.autoFix = true;
    // Integer arithmetic gives 30 pixels, 3 percent of the picture's width. Around the pupil at
    // (406, 200) the square runs from (391, 185) to (421, 215).
    const int side = 1024 * 3 / 100;
    for (const QPoint& pupil : kPupils) {
        const int left = pupil.x() - side / 2, top = pupil.y() - side / 2;
        recipe.eyes.push_back({ { left, top, left + side, top + side }, 3 });
    }
    std::int32_t opened = -1;
    auto session = ShelfwrightImageFixCorrections()->open(
        MendpixPixels { source.bits(), source.width(), source.height(), std::int32_t(source.bytesPerLine()) }, 1280,
        &opened);
    ASSERT_TRUE(session);
    QImage expected(source.size(), QImage::Format_RGB888);
    // The result goes to a separate buffer, so source still holds the red pupils for the colour
    // check and the before-and-after picture.
    ASSERT_EQ(session->correct(recipe,
                  MendpixPixels { source.bits(), source.width(), source.height(), std::int32_t(source.bytesPerLine()) },
                  MendpixPixels { expected.bits(), expected.width(), expected.height(),
                      std::int32_t(expected.bytesPerLine()) }),
        kMendpixDone);
    // The engine's picture through the same writer.
    const QString reference = path(QStringLiteral("reference.jpg"));
    // Coding the expected picture with the same exporter gives both sides the same kind of JPEG
    // loss, which is what allows so small a tolerance below.
    ASSERT_TRUE(ImageExt::imageExportToPath(expected, reference, ImageExt::ExportFileType::JPEG, true, photo));
    const QImage written = QImage(copy).convertToFormat(QImage::Format_RGB888);
    const QImage coded = QImage(reference).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(written.size(), coded.size());
    double difference = 0;
    // Runs over width * 3 bytes of a line rather than bytesPerLine, which leaves out any padding.
    // The sum is then averaged over 1024 * 1024 * 3 channel values and may differ by less than
    // 0.05 of a level.
    for (int y = 0; y < written.height(); ++y)
        for (int i = 0; i < written.width() * 3; ++i)
            difference += std::abs(written.constScanLine(y)[i] - coded.constScanLine(y)[i]);
    EXPECT_LT(difference / (written.width() * written.height() * 3.0), 0.05);
    for (const QPoint& pupil : kPupils) {
        const QColor before = source.pixelColor(pupil), now = written.pixelColor(pupil);
        // Redness is red less the mean of green and blue, and has to fall below a third of what it
        // was. For the painted colour (210, 30, 35) that is 210 - 32 = 178 before, so the saved
        // pupil must stay under 59, give or take the JPEG coding.
        EXPECT_LT(now.red() - (now.green() + now.blue()) / 2, (before.red() - (before.green() + before.blue()) / 2) / 3);
    }

    // Both pictures side by side with a white gap of 8 pixels, 2056 x 1024 in all.
    QImage pair(source.width() * 2 + 8, source.height(), QImage::Format_RGB888);
    pair.fill(Qt::white);
    QPainter painter(&pair);
    painter.drawImage(0, 0, source);
    painter.drawImage(source.width() + 8, 0, written);
    painter.end();
    EXPECT_TRUE(pair.save(folder + QStringLiteral("/image-fix-before-after.png")));
}

} // namespace
