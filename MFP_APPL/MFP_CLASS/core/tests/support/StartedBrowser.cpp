/*
 * Drives the browser's computer panel in a started application. openChosenFolder starts the
 * program, sets the folder, shows the panel and settles it; the other helpers work on the running
 * program. Listings and tree reads finish outside the test's own calls, so settle and folderTreeAt
 * wait for them and then run the event loop to deliver the results.
 */
#include "StartedBrowser.h"

#include "BrowserController.h"
#include "BrowserViewModes.h"
#include "FileListViewMgr.h"
#include "FolderTreeModel.h"
#include "MFPGlobalRecord.h"
#include "SaveFolders.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

void StartedBrowser::writePictures(const QString& folder, int count, int first)
{
    QDir().mkpath(folder);
    for (int i = first; i < first + count; ++i) {
        QImage image(32, 24, QImage::Format_RGB32);
        // Hues lie 40 degrees apart: picture 0 gets 0, picture 1 gets 40 and picture 8 gets 320.
        image.fill(QColor::fromHsv(i * 40, 160, 220));
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i))));
    }
}

mfpPicViewControl_DISK* StartedBrowser::disk()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // Null without a registered manager, and also when the current view is another kind of
    // controller.
    return manager ? dynamic_cast<mfpPicViewControl_DISK*>(manager->mGetCurrentViewController()) : nullptr;
}

mfpPicViewControl_DISK* StartedBrowser::showPanelIn(std::int32_t viewMode)
{
    BrowserController& browser = BrowserController::sharedBrowserController();
    browser.showWindow();
    if (!browser.setViewMode(viewMode)) {
        ADD_FAILURE() << "the browser refused view mode " << viewMode;
        return nullptr;
    }
    // May still be null after an accepted mode, if that mode shows a different panel.
    return disk();
}

mfpPicViewControl_DISK* StartedBrowser::openChosenFolder(const QString& folder)
{
    startOn(kDevice);
    if (SaveFolders::setPicFolder(folder) != kNoErr)
        return nullptr;
    mfpPicViewControl_DISK* panel = showPanelIn(BrowserViewModes::kChosenFolder);
    if (panel)
        settle(panel);
    return panel;
}

void StartedBrowser::settle(mfpPicViewControl_DISK* panel)
{
    // The wait comes first: events delivered before the listing ends would miss its results.
    panel->waitForListing();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void StartedBrowser::idle(mfpPicViewControl_DISK* panel)
{
    for (int tick = 0; tick < 20; ++tick)
        panel->mIdle();
    QCoreApplication::processEvents();
}

FileListViewMgr* StartedBrowser::folderTreeAt(const QString& folder)
{
    FileListViewMgr* tree = FileListViewMgr::sharedViewMgr();
    // Each round lets finished reads reach the model, which can set off the next level's. After 20
    // rounds the tree is returned anyway, so callers check selectedPath() themselves.
    for (int round = 0; tree && round < 20 && tree->selectedPath() != folder; ++round) {
        tree->model().waitForReads();
        QCoreApplication::processEvents();
    }
    return tree;
}
