// A platen scan of the document scan panel on the virtual multifunction
// scanner: the page reaches the grid and the selected-image list, and Clear
// takes its file away again. The grid with the page is written to
// build/test-output/document-scan-panel.png for a look.

#include "BookPanelScene.h"
#include "TestPaths.h"

#include "CPlatenry.h"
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

#include <QDir>
#include <QFileInfo>
#include <QPainter>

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

} // namespace
