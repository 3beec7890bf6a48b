#pragma once

// The started program with its browser's computer panel, for tests that
// drive the panel, its grids and the trees beside it.

#include "StartedApplication.h"

#include <QString>

#include <cstdint>

class FileListViewMgr;
class mfpPicViewControl_DISK;

class StartedBrowser : public StartedApplication {
protected:
    static inline const QString kDevice = QStringLiteral("test:0");

    // `count` small JPEGs IMG_<first>.jpg … in `folder`, each of its own hue.
    static void writePictures(const QString& folder, int count, int first = 0);

    // The computer panel when it is the browser's current view.
    static mfpPicViewControl_DISK* disk();
    // The browser window shown in `viewMode`, and its computer panel; null,
    // with a failure, when the browser refuses the mode.
    static mfpPicViewControl_DISK* showPanelIn(std::int32_t viewMode);
    // The computer panel started on `folder` as the chosen folder, listed;
    // null when it could not be reached.
    mfpPicViewControl_DISK* openChosenFolder(const QString& folder);
    // Waits for the panel's listing and delivers what it posted.
    static void settle(mfpPicViewControl_DISK* panel);
    // Runs the panel's idle ticks: the grid's own work and the buttons'
    // upkeep.
    static void idle(mfpPicViewControl_DISK* panel);
    // The folder tree once its workers have read down to `folder`, or
    // given up on it.
    static FileListViewMgr* folderTreeAt(const QString& folder);
};
