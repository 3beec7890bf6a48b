// The simplified launcher built by the application delegate: the strip
// layouts by button count, the strip of a printer with scanner buttons, the
// mode switch with the full main-menu window, the saved position, and a
// picture of each strip under build/test-output for a person to look at.

#include "AppDelegate.h"
#include "TestPaths.h"
#include "AppDelegateBridge.h"
#include "BrowserController.h"
#include "MFPSFSLinkButton.h"
#include "MFPSimplifiedMainWindow.h"
#include "StartedApplication.h"

#include "ImageCustomButton.h"
#include "MMButton.h"

#include "PreferenceManager.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Starts the application for one of two printers and measures the simplified launcher window that
// the start built. A test calls startOn with a device name first and then reaches the window
// through launcher(). The printer without scanner buttons brings the plain slots, whose number
// sets the window's width; the printer with them brings the eight-slot strip. The mode and
// position tests drive the same window through the delegate and the stored preferences, and the
// last test saves one picture per strip.
const QString kLauncherWithoutButtons = QStringLiteral("test:0");
const QString kLauncherWithButtons = QStringLiteral("tessaro:mfp-a4");

class Launcher : public StartedApplication {
protected:
    // Hides the base's startOn to add the check that the start left a simplified window, which
    // launcher() relies on when it dereferences the shared pointer.
    void startOn(const QString& device)
    {
        StartedApplication::startOn(device);
        ASSERT_NE(MFPMainWindow::simplifiedWindow(), nullptr);
    }

    MFPSimplifiedMainWindow& launcher() { return *MFPSimplifiedMainWindow::sharedSimplifiedWindow(); }
};

// x holds the expected left edge of each used slot, so it has as many entries as count.
// widthChange is measured against the window's maximum frame width, not against the previous
// width.
struct StripCase {
    std::int32_t count;
    std::vector<int> x;
    int widthChange;
};

class LauncherStrip : public Launcher, public ::testing::WithParamInterface<StripCase> { };

TEST_P(LauncherStrip, SlotsAndWindowWidthFollowTheButtonCount)
{
    const StripCase& row = GetParam();
    startOn(kLauncherWithoutButtons);
    MFPSimplifiedMainWindow& window = launcher();
    const QPoint origin(40, 60);
    window.move(origin);
    // Comes after the move, so the check of the origin further down shows that resizing did not
    // shift the window.
    window.setNumOfMFPButton(row.count);
    for (std::size_t i = 0; i < row.x.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect frame = window.mfpSlot(i)->geometry();
        EXPECT_EQ(frame.x(), row.x[i]);
        EXPECT_EQ(frame.size(), QSize(83, 100));
        EXPECT_EQ(frame.y(), window.mfpSlot(0)->geometry().y()) << "one row";
    }
    EXPECT_EQ(window.width(), window.maxFrameSize().width() + row.widthChange);
    EXPECT_EQ(window.height(), window.maxFrameSize().height()) << "the designed height stays";
    EXPECT_EQ(window.pos(), origin) << "the origin stays";
    // The last used slot may not reach past the mode button. With four buttons its right edge is
    // 273 + 83 - 1 = 355.
    EXPECT_LE(window.mfpSlot(row.x.size() - 1)->geometry().right(), window.modeButton()->geometry().right());
}

// Slots are 85 apart, 83 wide with a gap of 2, and each further button widens the window by the
// same 85: -220, -135, -50, 35. The count goes into the test name, which keeps the names unique.
INSTANTIATE_TEST_SUITE_P(Counts, LauncherStrip,
    ::testing::Values(StripCase {4, {18, 103, 188, 273}, -220},
                      StripCase {5, {18, 103, 188, 273, 358}, -135},
                      StripCase {6, {18, 103, 188, 273, 358, 443}, -50},
                      StripCase {7, {18, 103, 188, 273, 358, 443, 528}, 35}),
    [](const auto& info) { return "buttons" + std::to_string(info.param.count); });

TEST_F(Launcher, PrinterWithoutScannerButtonsNamesItsOneClickButtonsInOrder)
{
    startOn(kLauncherWithoutButtons);
    MFPSimplifiedMainWindow& window = launcher();
    EXPECT_FALSE(window.showsScannerButtonStrip());
    const QVariantList ids = AppDelegateBridge::sharedAppDelegateBridge()
                                 .availableMainWindowButtons()
                                 .value(QLatin1String(kOneClickTabButtonsKey))
                                 .toList();
    ASSERT_FALSE(ids.isEmpty());
    for (std::size_t i = 0; i < MFPSimplifiedMainWindow::kMFPSlots; ++i) {
        SCOPED_TRACE(i);
        // A slot past the end of the list gets id 0, which lies outside both accepted groups
        // below, so that slot must be hidden.
        const std::int32_t id = qsizetype(i) < ids.size() ? ids.at(qsizetype(i)).toInt() : 0;
        const bool named = (id >= 31 && id <= 36) || id == 45;
        EXPECT_EQ(window.mfpSlot(i)->isButtonVisible(), named);
        if (named) {
            EXPECT_EQ(window.mfpSlot(i)->tag(), id);
        }
    }
}

TEST_F(Launcher, PrinterWithScannerButtonsGetsTheEightSlotStrip)
{
    startOn(kLauncherWithButtons);
    MFPSimplifiedMainWindow& window = launcher();
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    ASSERT_TRUE(bridge.isSFSPrinter());
    EXPECT_TRUE(window.showsScannerButtonStrip());
    // The slots are 70 apart and 68 wide, so the eighth starts at 18 + 7 * 70 = 508.
    const int x[] = {18, 88, 158, 228, 298, 368, 438, 508};
    for (std::size_t i = 0; i < MFPSimplifiedMainWindow::kSFSSlots; ++i)
        EXPECT_EQ(window.sfsSlot(i)->geometry(), QRect(x[i], window.sfsSlot(0)->geometry().y(), 68, 100));
    EXPECT_EQ(window.sfsSlot(0)->geometry().y() - window.mfpSlot(0)->geometry().y(), 18) << "18 points lower";
    EXPECT_EQ(window.width(), window.maxFrameSize().width());
    // isVisibleTo answers whether the link would show along with the window, so the launcher need
    // not be on screen here.
    EXPECT_EQ(window.pdfLinkButton()->isVisibleTo(&window), bridge.printerButtonNum() < 5);
}

TEST_F(Launcher, ModeButtonsSwapTheLauncherAndTheFullMainMenu)
{
    startOn(kLauncherWithoutButtons);
    MFPMainWindow* full = delegate->mainMenuWindow();
    // The full window has to be on screen before the switch, or its being hidden afterwards would
    // prove nothing.
    full->show();
    ASSERT_FALSE(gMFPGlobal.simpleMode);

    delegate->changeModeAction();
    EXPECT_TRUE(gMFPGlobal.simpleMode);
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(MFPMainWindow::currentMainWindow(), &launcher());

    // The way back goes through the launcher's own mode button tag, while the way there went
    // through the delegate's action.
    launcher().buttonAction(MFPSimplifiedMainWindow::kModeTag);
    EXPECT_FALSE(gMFPGlobal.simpleMode);
    EXPECT_FALSE(launcher().isVisible());
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(MFPMainWindow::currentMainWindow(), full);
}

// restoredAsSaved may be true only for a row that has a saved point, because the test dereferences
// it in that case.
struct PositionCase {
    const char* name;
    std::optional<QPoint> saved;
    bool restoredAsSaved;
};

class LauncherPosition : public Launcher, public ::testing::WithParamInterface<PositionCase> { };

TEST_P(LauncherPosition, OriginIsRestoredOntoAVisibleScreen)
{
    const PositionCase& row = GetParam();
    startOn(kLauncherWithoutButtons);
    MFPSimplifiedMainWindow& window = launcher();
    PreferenceManager& preferences = AppDelegateBridge::sharedAppDelegateBridge().preferenceManager();
    if (row.saved) {
        window.move(*row.saved);
        window.saveWindowPosition();
        const QVariantMap stored = preferences.prefObjectForKey(QStringLiteral("SimpleWindowPos")).toMap();
        EXPECT_EQ(stored.value(QStringLiteral("x")).toFloat(), float(row.saved->x()));
        EXPECT_EQ(stored.value(QStringLiteral("y")).toFloat(), float(row.saved->y()));
    } else {
        // An empty value replaces whatever the key holds, so this row runs without a stored
        // position.
        preferences.setPrefObject(QVariant(), QStringLiteral("SimpleWindowPos"));
    }
    // Moves the window away first; otherwise a load that did nothing would still find it at the
    // saved point. For the row (30, 40) the window goes to (1, 1) and must come back to (30, 40).
    window.move(1, 1);
    window.loadWindowPosition();

    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame(window.pos(), window.size());
    EXPECT_TRUE(visible.contains(frame)) << frame.x() << "," << frame.y();
    // For a point that is off the screen or half off it, the test asks just that the whole window
    // ends up visible, not where.
    if (row.restoredAsSaved) {
        EXPECT_EQ(window.pos(), *row.saved);
    }
    if (!row.saved) {
        EXPECT_EQ(frame.center(), visible.center()) << "centred";
    }
}

INSTANTIATE_TEST_SUITE_P(Saved, LauncherPosition,
    ::testing::Values(PositionCase {"none", std::nullopt, false},
                      PositionCase {"onTheScreen", QPoint(30, 40), true},
                      PositionCase {"onAScreenThatIsGone", QPoint(4000, -2500), false},
                      PositionCase {"halfOffTheRightEdge", QPoint(700, 100), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Launcher, EachStripIsDrawnForAPersonToLookAt)
{
    const QString folder = tessaroBinaryPath("/test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Picture {
        // A reference is enough here, as both device names are constants that outlive the loop.
        const QString& device;
        const char* file;
    };
    for (const Picture& picture : {Picture {kLauncherWithoutButtons, "launcher.png"},
                                   Picture {kLauncherWithButtons, "launcher-scanner-buttons.png"}}) {
        startOn(picture.device);
        launcher().show();
        QApplication::setActiveWindow(&launcher());
        // Lets the pending show and activation events run before the window is grabbed.
        QCoreApplication::processEvents();
        const QImage image = launcher().grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString file = folder + QLatin1Char('/') + QLatin1String(picture.file);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // Drops this printer's delegate before the next pass starts the application again for the
        // other one.
        delegate.reset();
    }
}

} // namespace
