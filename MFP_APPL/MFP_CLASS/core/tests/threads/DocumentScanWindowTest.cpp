// The document scan panel as the application hosts it: the browser window
// makes it, the core shows it in the platen view, and a click on the scan
// area's own Scan button scans tessaro:mfp-a4's platen. The page reaches the
// grid and the selected-image list; the window is written to
// build/test-output/document-scan.png for a look. Clear takes the page away.
// Pages ticked in the grid are the pages the list holds and the tasks
// take, in the grid's order, turned pages and re-ticked ones included.

#include "StartedCoreFixture.h"
#include "TestPaths.h"

#include "BrowserController.h"
#include "BrowserPicViewNeighbours.h"
#include "BrowserViewModes.h"
#include "ImageCustomButton.h"
#include "SelectedImageList.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "ScanViewMgr.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_BOOK.h"
#include "mfpSaveJob.h"
#include "mfpSavePCDlog.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFPreviewController.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DocumentScanWindow : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
        BrowserController::setSharedForTest(std::make_unique<BrowserController>());
        SelectedImageList::setCurrent(&BrowserController::sharedBrowserController().selectedImages());
    }
    void TearDown() override
    {
        // The shared save dialog holds widgets: it goes before the application.
        mfpSavePDFDlog::setSharedForTest(nullptr);
        mfpSavePCDlog::setSharedForTest(nullptr);
        // The pages' list goes while its grid, in the browser window, still exists.
        mfpPicViewControlScan::mReleaseRoster();
        SelectedImageList::setCurrent(nullptr);
        BrowserController::setSharedForTest(nullptr);
        manager.mSetPanel(1, nullptr, nullptr);
        PicViewNeighbours::setCurrent(nullptr);
        StartedCoreTest::TearDown();
    }

    // The started program's platen panel in the browser window, shown and
    // active; the scanner reports plenty of room and, after the first page,
    // scans `morePages` more before the user finishes. A small resolution
    // keeps the scan short.
    mfpPicViewControl_BOOK* showPlatenPanel(int morePages = 0)
    {
        startCore();
        if (HasFatalFailure())
            return nullptr;
        // The scanner layer deletes pages only inside the work folder.
        gMFPGlobal.scanTempDir.pathNSStr = PlatformPaths::tempDir() + QStringLiteral("/scantemp");
        gMFPGlobal.thumbnailSizeLevel = 1;

        BrowserController& browser = BrowserController::sharedBrowserController();
        browser.loadWindow();
        auto* panel = dynamic_cast<mfpPicViewControl_BOOK*>(manager.controllerForMode(1));
        if (!panel) {
            ADD_FAILURE() << "the browser window makes the document scan panel";
            return nullptr;
        }
        mfpPicViewControl_BOOK::Questions questions;
        questions.freeBytes = [](const QString&) { return qint64(10'000'000'000); };
        questions.continueScanning = [left = morePages]() mutable { return left-- > 0; };
        panel->setQuestions(questions);

        if (!browser.setViewMode(BrowserViewModes::kPlaten, true)) {
            ADD_FAILURE() << "the browser refuses the platen";
            return nullptr;
        }
        browser.window()->resize(1024, 720);
        browser.window()->show();
        if (!QTest::qWaitForWindowExposed(browser.window()))
            ADD_FAILURE() << "the browser window is not shown";
        // The window a user works in is the active one.
        browser.window()->activateWindow();
        if (!QTest::qWaitForWindowActive(browser.window()))
            ADD_FAILURE() << "the browser window is not active";
        ScanPref& pref = *panel->mGetScanPrefPtr();
        pref.typeInfo[pref.sheetType].resolution = 75;
        return panel;
    }

    static QStringList listedPaths()
    {
        QStringList paths;
        for (const ImageFile& item : BrowserController::sharedBrowserController().selectedImages().images())
            paths << item.path;
        return paths;
    }

    // Grid item `index` alone selected, as a click leaves it.
    static void selectOnly(mfpPicView* grid, qint64 index)
    {
        grid->mClearAllSelection();
        grid->mGetRoster()->getPicDataP()[index].selected = true;
    }
};

TEST_F(DocumentScanWindow, TheScanButtonScansThePlatenIntoTheGridAndTheList)
{
    mfpPicViewControl_BOOK* panel = showPlatenPanel();
    ASSERT_NE(panel, nullptr);
    BrowserController& browser = BrowserController::sharedBrowserController();

    ScanViewMgr* area = ScanViewMgr::sharedManager();
    ASSERT_NE(area, nullptr);
    // The printer's own record filled the pop-up and the texts.
    EXPECT_GT(area->menuPopup()->count(), 0);
    EXPECT_FALSE(area->sizeString()->text().isEmpty());
    EXPECT_FALSE(area->resoString()->text().isEmpty());
    EXPECT_FALSE(area->clearButton()->isEnabled()) << "nothing to clear yet";

    const QString folder = tessaroBinaryPath("/test-output");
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
    Rosterkeep* list = BrowserController::sharedBrowserController().selectedImages().rosterkeep();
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

TEST_F(DocumentScanWindow, TickedPagesAreWhatTheTasksTakeInTheGridsOrder)
{
    mfpPicViewControl_BOOK* panel = showPlatenPanel(2);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(ScanViewMgr::sharedManager()->scanButton(), Qt::LeftButton);
    // Each next page starts from the panel's timer.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(100);
        const mfpPicView* shown = panel->mGetCurrentContentView();
        return !panel->mGetNowScanning() && shown && shown->mGetNumOfItem() == 3;
    }));
    mfpPicView* grid = panel->mGetCurrentContentView();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->mGetNumOfItem(), 3);
    // Drawn once, as the user sees it: the records learn their paths.
    grid->grab();
    QStringList pages;
    for (qint64 i = 0; i < 3; ++i) {
        pages << grid->mGetRoster()->path(i, true);
        EXPECT_TRUE(grid->mGetRoster()->isItemCheckedAtIndex(i)) << "page " << i + 1 << " shows its tick";
        EXPECT_EQ(grid->labelText(grid->mGetRoster()->getPicDataP()[i]),
                  LocalizedString(QStringLiteral("IDS_SUB_MSG_42")).arg(i + 1));
    }
    Rosterkeep* list = BrowserController::sharedBrowserController().selectedImages().rosterkeep();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listedPaths(), pages);
    EXPECT_EQ(list->numOfCheckedItems(), 3) << "every listed page is one the tasks take";

    // The first page unticked and ticked again (the space bar ticks the
    // selected pages) goes back to its grid place.
    selectOnly(grid, 0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(listedPaths(), pages.mid(1));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(listedPaths(), pages);
    // The second page turned a quarter: the only landscape page.
    selectOnly(grid, 1);
    panel->mAct_Rotate_90Plus();
    EXPECT_EQ(list->numOfCheckedItems(), 3) << "turning a page leaves the others taken";

    const QString saved = home() + QStringLiteral("/Saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    QList<std::int32_t> previewOrder;
    dialogs->expectDialog(QStringLiteral("mfpSavePDFDlog"), [&](QDialog& shown) {
        auto& dialog = static_cast<mfpSavePDFDlog&>(shown);
        dialog.show();
        if (mfpSavePDFPreviewController* preview = dialog.previewController()) {
            for (const auto& item : preview->dataArray())
                previewOrder << item.itemID;
        }
        dialogs->expectFolderChooser(saved);
        dialog.mAct_SelectDestDir();
        if (dialog.todaysSubDirButton()->isChecked())
            dialog.todaysSubDirButton()->click();
        dialog.filenameTextField()->setText(QStringLiteral("Pages"));
        dialog.ok();
        return shown.result();
    });
    panel->mAct_TgtSelect_Save_PDF(nullptr);
    mfpSaveJob::sharedSaveJob().mSetOpenSaveCompleteDlg(false);
    EXPECT_EQ(previewOrder, (QList<std::int32_t>{0, 1, 2}));
    // While the job runs the user looks at another list (the browser's).
    std::int32_t made = 0;
    Rosterkeep elsewhere(0, &made, nullptr);
    Rosterkeep* const scanList = Rosterkeep::currentRosterkeep();
    Rosterkeep::setCurrentRosterkeep(&elsewhere);
    ASSERT_TRUE(waitUntil([&] {
        manager.mIdle();
        return !mfpSaveJob::sharedSaveJob().mHasJob();
    }));
    Rosterkeep::setCurrentRosterkeep(scanList);
    EXPECT_FALSE(panel->mHasUnsavedImages()) << "every page was saved: quitting must not ask";
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_FALSE(grid->mGetRoster()->isItemCheckedAtIndex(i)) << "page " << i + 1 << " keeps its tick";
    EXPECT_TRUE(listedPaths().isEmpty()) << "saved pages leave the selected-image list";

    const QStringList written = QDir(saved).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(QLatin1Char(' ')).toStdString();
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(saved + QLatin1Char('/') + written[0]);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3) << "every ticked page is saved";
    QList<bool> landscape;
    for (int i = 0; i < 3; ++i) {
        const QSizeF size = pdf->page(i)->pageSizeF();
        landscape << (size.width() > size.height());
    }
    EXPECT_EQ(landscape, (QList<bool>{false, true, false})) << "in the grid's order";
}

// A saved page, then Clear and a new scan in the feeder (from the platen or
// from the feeder itself, the page saved as PDF or with Save): every new
// page shows its Page label and tick as soon as the scan ends, without
// anything else redrawing the grid first.
struct RescanCase {
    const char* name;
    bool firstInFeeder;
    bool asPdf;
};

class DocumentRescan : public DocumentScanWindow, public testing::WithParamInterface<RescanCase> {
protected:
    // The feeder view, scanning both sides of the virtual stack's three
    // sheets in one pass.
    static void useFeeder(mfpPicViewControl_BOOK* panel)
    {
        ASSERT_TRUE(BrowserController::sharedBrowserController().setViewMode(BrowserViewModes::kFeeder, true));
        ScanPref& pref = *panel->mGetScanPrefPtr();
        pref.sheetType = kColourBothSides;
        pref.typeInfo[kColourBothSides].resolution = 75;
        pref.typeInfo[kColourBothSides].nowADFAuto = 1;
    }

    // Clicks the area's Scan button and waits for the scan to end with
    // `pages` pages in the grid.
    void scan(mfpPicViewControl_BOOK* panel, qint64 pages)
    {
        QTest::mouseClick(ScanViewMgr::sharedManager()->scanButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            clock.advance(100);
            const mfpPicView* shown = panel->mGetCurrentContentView();
            return !panel->mGetNowScanning() && shown && shown->mGetNumOfItem() == pages;
        }));
    }

    // Saves the checked pages into `folder`, as PDF or with Save.
    void save(mfpPicViewControl_BOOK* panel, bool asPdf, const QString& folder)
    {
        if (asPdf) {
            dialogs->expectDialog(QStringLiteral("mfpSavePDFDlog"), [&](QDialog& shown) {
                auto& dialog = static_cast<mfpSavePDFDlog&>(shown);
                dialog.show();
                dialogs->expectFolderChooser(folder);
                dialog.mAct_SelectDestDir();
                if (dialog.todaysSubDirButton()->isChecked())
                    dialog.todaysSubDirButton()->click();
                dialog.filenameTextField()->setText(QStringLiteral("Pages"));
                dialog.ok();
                return shown.result();
            });
            panel->mAct_TgtSelect_Save_PDF(nullptr);
        } else {
            dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog& shown) {
                auto& dialog = static_cast<mfpSavePCDlog&>(shown);
                dialogs->expectFolderChooser(folder);
                dialog.mAct_SelectDestDir();
                dialog.sigName()->setText(QStringLiteral("Pages"));
                dialog.ok();
                return shown.result();
            });
            panel->mAct_TgtSelect_Save_PC(nullptr);
        }
        mfpSaveJob::sharedSaveJob().mSetOpenSaveCompleteDlg(false);
        ASSERT_TRUE(waitUntil([&] {
            manager.mIdle();
            return !mfpSaveJob::sharedSaveJob().mHasJob();
        }));
    }

    // The grid as the screen shows it now, and as a paint would draw it.
    static std::pair<QImage, QImage> shownAndDrawn(mfpPicView* grid)
    {
        QWidget* window = grid->window();
        const QRect visible = grid->visibleRegion().boundingRect();
        const QPoint at = grid->mapTo(window, visible.topLeft());
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(window->winId(), at.x(), at.y(), visible.width(), visible.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = grid->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);
        return {shown, drawn};
    }

    static constexpr std::int64_t kColourBothSides = 6;
};

TEST_P(DocumentRescan, NewPagesAfterASaveAndClearShowTheirLabelsAndTicks)
{
    const RescanCase& c = GetParam();
    mfpPicViewControl_BOOK* panel = showPlatenPanel();
    ASSERT_NE(panel, nullptr);
    if (c.firstInFeeder)
        ASSERT_NO_FATAL_FAILURE(useFeeder(panel));
    const qint64 firstPages = c.firstInFeeder ? 6 : 1;
    ASSERT_NO_FATAL_FAILURE(scan(panel, firstPages));
    mfpPicView* grid = panel->mGetCurrentContentView();
    grid->grab();

    const QString folder = home() + QStringLiteral("/Saved");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(save(panel, c.asPdf, folder));
    for (qint64 i = 0; i < firstPages; ++i) {
        const PicData& page = grid->mGetRoster()->getPicDataP()[i];
        EXPECT_TRUE(page.hidePageLabel && !page.checked) << "saved page " << i + 1 << " keeps its label or tick";
    }
    EXPECT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty()) << "nothing was saved";

    if (!c.firstInFeeder)
        ASSERT_NO_FATAL_FAILURE(useFeeder(panel));
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    QTest::mouseClick(ScanViewMgr::sharedManager()->clearButton(), Qt::LeftButton);
    ASSERT_EQ(panel->mGetCurrentContentView()->mGetNumOfItem(), 0) << "Clear empties the grid";
    ASSERT_NO_FATAL_FAILURE(scan(panel, 6));
    grid = panel->mGetCurrentContentView();
    // What is pending runs, as the event loop would run it; nothing else
    // asks for a redraw.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const auto [shown, drawn] = shownAndDrawn(grid);
    ASSERT_FALSE(drawn.isNull());
    if (shown != drawn) {
        const QString output = tessaroBinaryPath("/test-output");
        QDir().mkpath(output);
        shown.save(output + QStringLiteral("/rescan-%1-shown.png").arg(QLatin1String(c.name)));
        drawn.save(output + QStringLiteral("/rescan-%1-drawn.png").arg(QLatin1String(c.name)));
        ADD_FAILURE() << "the grid on screen is older than its pages";
    }

    for (qint64 i = 0; i < 6; ++i) {
        const PicData& page = grid->mGetRoster()->getPicDataP()[i];
        EXPECT_EQ(page.hidePageLabel, 0) << "page " << i + 1;
        EXPECT_TRUE(page.checked) << "page " << i + 1 << " shows its tick";
        EXPECT_EQ(grid->labelText(page), LocalizedString(QStringLiteral("IDS_SUB_MSG_42")).arg(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Save, DocumentRescan,
                         testing::Values(RescanCase {"platenThenPdf", false, true},
                                         RescanCase {"platenThenSave", false, false},
                                         RescanCase {"feederThenPdf", true, true},
                                         RescanCase {"feederThenSave", true, false}),
                         [](const testing::TestParamInfo<RescanCase>& info) { return std::string(info.param.name); });

} // namespace
