// A platen scan of the document scan panel on the virtual multifunction
// scanner: the page reaches the grid and the selected-image list, and Clear
// takes its file away again. The grid with the page is written to
// build/test-output/document-scan-panel.png for a look. After a Clear, a
// feeder scan's pages are on screen with their Page labels once it ends.

#include "BookPanelScene.h"
#include "TestPaths.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "PlatformPaths.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "VirtualScanner.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPopUpButton.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

class BookRealScan : public VirtualScannerTest {
protected:
    void TearDown() override
    {
        // The failure panel is a dialog: it must go before the application does.
        mfpMessageDlgDelegate::releaseMessageDlg();
        VirtualScannerTest::TearDown();
    }
};

TEST_F(BookRealScan, PlatenPageReachesTheGridAndClearTakesItAway)
{
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    BookPanelScene scene;
    mfpPicViewControl_BOOK& panel = *scene.panel;
    mfpPicView* grid = scene.grid;
    ListNeighbours& neighbours = scene.neighbours;
    mfpPicScrollView& scroll = scene.scroll;
    scene.type().numSizes = -1;
    panel.mAct_ScanStart();
    ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); }));

    ASSERT_EQ(grid->mGetNumOfItem(), 1);
    ASSERT_EQ(neighbours.list.numOfItems(), 1);
    const QString pagePath = mfpPicViewControlScan::sharedRoster()->path(0, true);
    EXPECT_TRUE(QFileInfo::exists(pagePath)) << pagePath.toStdString();
    EXPECT_TRUE(pagePath.startsWith(gMFPGlobal.scanTempDir.pathNSStr + QStringLiteral("/SCN_MFP")));

    grid->repaint();
    const QImage shot = scroll.grab().toImage();
    const QImage listThumb = neighbours.list.getPicDataP()->thumbnail;
    QImage picture(shot.width() + 260, std::max(shot.height(), 260), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, shot);
    painter.drawImage(shot.width() + 10, 10, listThumb);
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/document-scan-panel.png")));
    EXPECT_FALSE(listThumb.isNull());
    EXPECT_LE(std::max(listThumb.width(), listThumb.height()), 240);

    alerts.expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    panel.mAct_ClearContent();
    EXPECT_FALSE(QFileInfo::exists(pagePath)) << "Clear deletes the page file";
    EXPECT_EQ(neighbours.list.numOfItems(), 0);
    EXPECT_EQ(grid->mGetNumOfItem(), 0);
}

TEST_F(BookRealScan, FeederPagesAfterAClearAreShownWithTheirLabels)
{
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    mfpPopUpButton sortPopUp;
    BookPanelScene scene;
    mfpPicViewControl_BOOK& panel = *scene.panel;
    mfpPicViewControl_BOOK::Views views;
    views.sortPopUp = &sortPopUp;
    panel.setViews(views);
    scene.type().numSizes = -1;
    panel.mAct_ScanStart();
    ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); }));
    ASSERT_EQ(scene.grid->mGetNumOfItem(), 1);
    alerts.expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    panel.mAct_ClearContent();
    ASSERT_EQ(scene.grid->mGetNumOfItem(), 0);

    // Both sides of the virtual stack's three sheets in one pass.
    constexpr std::int64_t kColourBothSides = 6;
    panel.mModeStart(1);
    panel.mGetScanPrefPtr()->sheetType = kColourBothSides;
    ScanTypeInfo& type = scene.type(kColourBothSides);
    type.nowADFAuto = 1;
    type.numResolusions = 2;
    type.resolution = 75;
    type.numSizes = -1;
    type.numSizes_ADFAuto = -1;
    panel.mAct_ScanStart();
    ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); }));
    mfpPicView* grid = scene.grid;
    ASSERT_EQ(grid->mGetNumOfItem(), 6);

    // What is pending runs, as the event loop would run it; then the screen
    // shows what a paint of the grid draws now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect visible = grid->visibleRegion().boundingRect();
    ASSERT_FALSE(visible.isEmpty());
    QWidget* window = grid->window();
    const QPoint at = grid->mapTo(window, visible.topLeft());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(window->winId(), at.x(), at.y(), visible.width(), visible.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage drawn = grid->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == drawn) << "the grid on screen still shows the pages without their labels";
    for (qint64 i = 0; i < 6; ++i) {
        const PicData& page = grid->mGetRoster()->getPicDataP()[i];
        EXPECT_TRUE(page.checked) << "page " << i + 1;
        EXPECT_EQ(grid->labelText(page), LocalizedString(QStringLiteral("IDS_SUB_MSG_42")).arg(i + 1));
    }
}

} // namespace
