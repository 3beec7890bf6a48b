// The document scan panel as the application hosts it: the browser window
// makes it, the core shows it in the platen view, and a click on the scan
// area's own Scan button scans tessaro:mfp-a4's platen. The page reaches the
// grid and the selected-image list; the window is written to
// build/test-output/document-scan.png for a look. Clear takes the page away.

#include "StartedCoreFixture.h"
#include "TestPaths.h"

#include "BrowserController.h"
#include "BrowserPanelNeighbours.h"
#include "BrowserViewModes.h"
#include "CoreBrowserNeighbours.h"
#include "ImageCustomButton.h"
#include "ImageListView.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "PanelNeighbours.h"
#include "Rosterkeep.h"
#include "ScanViewMgr.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_BOOK.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocumentScanWindow : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        PanelNeighbours::setCurrent(&BrowserPanelNeighbours::sharedNeighbours());
        BrowserNeighbours::setCurrent(&CoreBrowserNeighbours::sharedNeighbours());
        BrowserController::setSharedForTest(std::make_unique<BrowserController>());
    }
    void TearDown() override
    {
        BrowserController::setSharedForTest(nullptr);
        mfpPicViewControlScan::mReleaseRoster();
        manager.mSetPanel(1, nullptr, nullptr);
        PanelNeighbours::setCurrent(nullptr);
        BrowserNeighbours::setCurrent(nullptr);
        StartedCoreTest::TearDown();
    }
};

TEST_F(DocumentScanWindow, TheScanButtonScansThePlatenIntoTheGridAndTheList)
{
    startCore();
    if (HasFatalFailure())
        return;
    // The scanner layer deletes pages only inside the work folder.
    gMFPGlobal.scanTempDir.pathNSStr = PlatformPaths::tempDir() + QStringLiteral("/scantemp");
    gMFPGlobal.thumbnailSizeLevel = 1;

    BrowserController& browser = BrowserController::sharedBrowserController();
    browser.loadWindow();
    auto* panel = dynamic_cast<mfpPicViewControl_BOOK*>(manager.controllerForMode(1));
    ASSERT_NE(panel, nullptr) << "the browser window makes the document scan panel";
    mfpPicViewControl_BOOK::Questions questions;
    questions.freeBytes = [](const QString&) { return qint64(10'000'000'000); };
    questions.continueScanning = [] { return false; };
    panel->setQuestions(questions);

    ASSERT_TRUE(browser.setViewMode(BrowserViewModes::kPlaten, true));
    browser.window()->resize(1024, 720);
    browser.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.window()));
    // The window a user works in is the active one.
    browser.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.window()));

    ScanViewMgr* area = ScanViewMgr::sharedManager();
    ASSERT_NE(area, nullptr);
    // The printer's own record filled the pop-up and the texts.
    EXPECT_GT(area->menuPopup()->count(), 0);
    EXPECT_FALSE(area->sizeString()->text().isEmpty());
    EXPECT_FALSE(area->resoString()->text().isEmpty());
    EXPECT_FALSE(area->clearButton()->isEnabled()) << "nothing to clear yet";

    // A small page keeps the scan short.
    ScanPref& pref = *panel->mGetScanPrefPtr();
    pref.typeInfo[pref.sheetType].resolution = 75;

    const QString folder = QStringLiteral(TESSARO_BINARY_DIR "/test-output");
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    auto* guidance = browser.window()->findChild<QWidget*>(QStringLiteral("PlatenGuidance"));
    ASSERT_NE(guidance, nullptr);
    EXPECT_TRUE(guidance->isVisible()) << "an empty platen panel shows its guidance";
    EXPECT_TRUE(browser.window()->findChild<QWidget*>(QStringLiteral("ToolBarMask"))->isVisible())
        << "an empty panel's tools are masked";
    EXPECT_TRUE(browser.window()->grab().save(folder + QStringLiteral("/document-scan-empty.png")));

    QTest::mouseClick(area->scanButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !panel->mGetNowScanning(); }));

    mfpPicView* grid = panel->mGetCurrentContentView();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->mGetNumOfItem(), 1);
    Rosterkeep* list = ImageListView::sharedImageListView().rosterkeep();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numOfItems(), 1);
    const QString pagePath = mfpPicViewControlScan::sharedRoster()->path(0, true);
    EXPECT_TRUE(QFileInfo::exists(pagePath)) << pagePath.toStdString();
    EXPECT_EQ(MFPIndexManager::sharedMFPIndexManager().temporaryScanImages(), QStringList {pagePath})
        << "the page is filed as a temporary index entry";
    EXPECT_TRUE(area->clearButton()->isEnabled());
    EXPECT_TRUE(area->scanButton()->isEnabled());
    ASSERT_NE(browser.imageListStrip(), nullptr);
    EXPECT_TRUE(browser.imageListStrip()->isVisible()) << "the selected-image area shows the page";
    // The scan's progress window took the activation; without a window
    // manager nothing gives it back to the browser.
    browser.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.window()));
    const auto& tools = panel->toolStates();
    auto* rotate = browser.window()->findChild<mfpStaticTextButton*>(QStringLiteral("Rotate90Plus"));
    ASSERT_NE(rotate, nullptr);
    EXPECT_TRUE(rotate->isKeyWindow()) << "shown in the active window";
    EXPECT_EQ(rotate->currentImageName(), QStringLiteral("PicButton_90Plus")) << "the active look, not the dimmed one";
    EXPECT_FALSE(rotate->toolTip().isEmpty());
    auto* mask = browser.window()->findChild<QWidget*>(QStringLiteral("ToolBarMask"));
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->isVisible()) << "the pages' tools are not masked";
    EXPECT_TRUE(tools.zoom && tools.trimming && tools.rotate && tools.uncheckAll && !tools.checkAll)
        << "one page, selected and checked";

    // Pending layout requests first, as the event loop would run them.
    QCoreApplication::processEvents();
    browser.window()->repaint();
    EXPECT_TRUE(browser.window()->grab().save(folder + QStringLiteral("/document-scan.png")));

    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    QTest::mouseClick(area->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(pagePath)) << "Clear deletes the page file";
    EXPECT_TRUE(QDir(QFileInfo(pagePath).path()).entryList(QDir::Files).isEmpty()) << "the page folder is empty";
    EXPECT_TRUE(MFPIndexManager::sharedMFPIndexManager().temporaryScanImages().isEmpty());
    EXPECT_EQ(list->numOfItems(), 0);
    EXPECT_EQ(grid->mGetNumOfItem(), 0);
}

} // namespace
