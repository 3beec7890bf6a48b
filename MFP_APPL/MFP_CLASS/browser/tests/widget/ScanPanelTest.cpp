// The scan settings panel: the driver-window box and its preference, auto
// scan taking the box away and giving it back, enabling, the film layout,
// the size text and the routing of the actions. Writes
// test-output/scan-settings-panel.png.

#include "TestPaths.h"
#include "ImageCustomButton.h"
#include "LocalizedString.h"
#include "PreferenceManager.h"
#include "ScanViewMgr.h"
#include "TempHome.h"
#include "mfpPopUpButton.h"

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// What the panel asks of the windows above it.
struct DriverRequests {
    // Counts the requests for the driver's window, so a doubled signal would show as 2 and not
    // pass for one.
    int driverScans = 0;
    // Starts as true, so a later false can only have come from the panel's signal.
    bool menuEnabled = true;
};

// The panel is built by make() and not in SetUp, so a test can store the driver preference first
// and see the panel start from it. The panel's static functions act on the panel made here.
class ScanPanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
    }
    void TearDown() override
    {
        // The panel goes first, while its window and the shared preference manager still exist.
        panel.reset();
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Builds the panel in the window and listens to it in two ways: signals are recorded in core,
    // registered actions append a word to actions. A test can then tell whether a click went to
    // the driver's window or to the application's own scan. The action left null is the pop-up's.
    void make()
    {
        window.resize(220, 350);
        panel = std::make_unique<ScanViewMgr>(&window);
        QObject::connect(panel.get(), &ScanViewMgr::driverScanRequested, &controller, [this] { ++core.driverScans; });
        QObject::connect(panel.get(), &ScanViewMgr::mainMenuItemsEnableRequested, &controller,
            [this](bool enabled) { core.menuEnabled = enabled; });
        ScanViewMgr::setActions(&controller, [this](QObject*) { actions.append(QStringLiteral("scan")); },
            [this](QObject*) { actions.append(QStringLiteral("clear")); }, nullptr,
            [this](QObject*) { actions.append(QStringLiteral("setup")); });
    }
    // Reads the preference itself and not the check box, so a test sees what was really stored.
    QVariant stored() const { return PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(kUseScanDirver)); }

    DriverRequests core;
    QWidget window;
    QObject controller;
    std::unique_ptr<ScanViewMgr> panel;
    QStringList actions;
};

TEST_F(ScanPanel, StoredDriverChoiceSendsScanToTheDriversWindow)
{
    // Has to come before make(), because the panel takes up the stored choice when it is built.
    PreferenceManager::sharedManager().setPrefObject(true, QLatin1String(kUseScanDirver));
    make();
    EXPECT_TRUE(ScanViewMgr::isOpenDriver());
    EXPECT_EQ(panel->scanButton()->text(), LocalizedString(QStringLiteral("IDS_SUB_MSG_6")));
    EXPECT_FALSE(panel->setupButton()->isEnabled());
    EXPECT_FALSE(panel->menuPopup()->isEnabled());
    // With the box on, the click leaves as a signal and bypasses the registered action, hence one
    // driver scan and an empty action list.
    panel->scanButton()->click();
    EXPECT_EQ(core.driverScans, 1);
    EXPECT_TRUE(actions.isEmpty()) << "the registered scan action is not called";

    // Disabling the buttons also asks the window above to disable its menu items, which the
    // recorded flag shows.
    ScanViewMgr::setEnableAllButtons(false);
    EXPECT_FALSE(core.menuEnabled);
    EXPECT_FALSE(panel->scanButton()->isEnabled());
    // Enabling all is not unconditional: Scan comes back, but Setup and the pop-up still obey the
    // box.
    ScanViewMgr::setEnableAllButtons(true);
    EXPECT_TRUE(panel->scanButton()->isEnabled());
    EXPECT_FALSE(panel->setupButton()->isEnabled()) << "settings stay off while the box is on";
    EXPECT_FALSE(panel->menuPopup()->isEnabled());

    // Unticking the box stores false at once, enables Setup, and sends the next Scan click to the
    // registered action.
    panel->openDriverCB()->click();
    EXPECT_FALSE(stored().toBool());
    EXPECT_TRUE(panel->setupButton()->isEnabled());
    panel->scanButton()->click();
    EXPECT_EQ(actions, QStringList { QStringLiteral("scan") });
}

TEST_F(ScanPanel, AutoScanTakesTheBoxAwayAndGivesItBack)
{
    PreferenceManager::sharedManager().setPrefObject(true, QLatin1String(kUseScanDirver));
    make();
    // Hiding the box also turns it off, in the panel and in the stored preference. The earlier
    // choice therefore has to be remembered apart from the preference for the next call to restore
    // it.
    ScanViewMgr::setOpenDriverCBHidden(true);
    EXPECT_FALSE(ScanViewMgr::isOpenDriver());
    EXPECT_FALSE(stored().toBool());
    EXPECT_TRUE(panel->openDriverCB()->isHidden());
    ScanViewMgr::setOpenDriverCBHidden(false);
    EXPECT_TRUE(ScanViewMgr::isOpenDriver());
    EXPECT_TRUE(stored().toBool());
    ScanViewMgr::setOpenDriverCBHidden(false);
    EXPECT_TRUE(ScanViewMgr::isOpenDriver()) << "leaving twice changes nothing";

    // Off before auto scan: stays off after it.
    panel->openDriverCB()->click();
    // The remembered choice must be taken anew at each hiding; the true kept from the first round
    // would otherwise turn the box on again here.
    ScanViewMgr::setOpenDriverCBHidden(true);
    ScanViewMgr::setOpenDriverCBHidden(false);
    EXPECT_FALSE(ScanViewMgr::isOpenDriver());
}

TEST_F(ScanPanel, FilmLayoutMovesTheItemsOnce)
{
    make();
    // The pop-up sits on its box: where it shows in the panel is what counts.
    const auto menuPos = [this] { return panel->menuPopup()->mapTo(panel->view(), QPoint(0, 0)); };
    // The starting positions are kept so that the moves can be checked as differences and the
    // return as exact equality.
    const QPoint scanAt = panel->scanButton()->pos();
    const QPoint menuAt = menuPos();
    const QPoint setupAt = panel->setupButton()->pos();
    ScanViewMgr::changeScanViewMode(1);
    // Repeated on purpose: if the shift were added again, the items would sit 108 points higher
    // and not 54.
    ScanViewMgr::changeScanViewMode(1);
    EXPECT_EQ(panel->scanButton()->pos(), scanAt - QPoint(0, 54));
    EXPECT_EQ(menuPos(), menuAt - QPoint(0, 54));
    EXPECT_EQ(panel->setupButton()->pos(), setupAt) << "Setup stays";
    EXPECT_EQ(panel->scanViewMode(), 1);
    ScanViewMgr::changeScanViewMode(0);
    EXPECT_EQ(panel->scanButton()->pos(), scanAt);
    EXPECT_EQ(menuPos(), menuAt);
}

TEST_F(ScanPanel, SizeTextStartsFromTheLoadedFontAndActionsNeedTheirController)
{
    make();
    // The loaded size is the reference: the long text must shrink the font, and the short one must
    // bring back exactly this size, which fails if fitting starts from the last shrunken font.
    const qreal loaded = panel->sizeString()->font().pointSizeF();
    ScanViewMgr::setSizeString(QStringLiteral("A4 (210 x 297 mm) with a very long description of the paper"));
    EXPECT_LT(panel->sizeString()->font().pointSizeF(), loaded);
    ScanViewMgr::setSizeString(QStringLiteral("A4"));
    EXPECT_EQ(panel->sizeString()->font().pointSizeF(), loaded);

    // No pop-up action registered (the film panel's case): choosing sends nothing.
    ScanViewMgr::addItemToPopup(QStringLiteral("IDS_SCAN1_MSG_6"));
    panel->openColorPopup(panel->menuPopup());
    EXPECT_TRUE(actions.isEmpty());

    // The action captures only the fixture, so it could still run after its controller is deleted.
    // An empty list therefore shows that the panel checks whether the controller still exists.
    auto gone = std::make_unique<QObject>();
    ScanViewMgr::setActions(gone.get(), [this](QObject*) { actions.append(QStringLiteral("late")); }, nullptr, nullptr,
        nullptr);
    gone.reset();
    panel->scanButton()->click();
    EXPECT_TRUE(actions.isEmpty()) << "a controller that is gone takes no action";
}

TEST_F(ScanPanel, WritesAPictureOfThePanel)
{
    make();
    ScanViewMgr::addItemToPopup(QStringLiteral("IDS_SCAN1_MSG_6"));
    ScanViewMgr::setSizeString(QStringLiteral("A4 (210 x 297 mm)"));
    ScanViewMgr::setResoString(QStringLiteral("300 dpi"));
    window.resize(panel->view()->size());
    // An inactive window draws its buttons dimmed.
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    // Room for two panels side by side with a gap of 10 pixels; the second is drawn at x = width +
    // 10.
    QImage sheet(panel->view()->width() * 2 + 10, panel->view()->height(), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    panel->view()->render(&painter);
    // The second picture differs from the first in two ways: the driver box is switched over and
    // the film layout is on.
    panel->openDriverCB()->click();
    ScanViewMgr::changeScanViewMode(1);
    panel->view()->render(&painter, QPoint(panel->view()->width() + 10, 0));
    // Painting has to end before the image is written to the file.
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/scan-settings-panel.png")));
}

} // namespace
