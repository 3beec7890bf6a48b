#pragma once

// Test support for the picture views: a recording stand-in for the browser
// and the picture-view manager, a recorded selected-image list, picture folders
// made on the fly, and a fixture with a grid in a shown scroll view whose
// visible area has a chosen size.

#include "PicViewNeighbours.h"
#include "SelectedImageList.h"
#include "TempHome.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"

#include <QSize>
#include <QStringList>

#include <memory>

#include "CIntakery.h"

// What the grids ask above them: through the neighbours, and by their
// signals for every grid it watches.
class RecordingNeighbours : public PicViewNeighbours {
public:
    void watch(mfpPicView& grid);
    bool mAct_Detail(mfpPicView* grid, qint64 item, bool trimmingMode) override;
    bool mGetNowScanning() override { return scanning; }
    bool isNameChangeMode() override { return nameChangeMode; }
    void setNameChangeMode(bool on) override { nameChangeMode = on; }
    void updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData&) override
    {
        renamedInList.append({ path, dstPath });
    }
    void renameHistoryName(const QString& oldPath, const QString& newPath) override
    {
        renamedInHistory.append({ oldPath, newPath });
    }
    PanelKind currentPanelKind() override { return panel; }
    bool isSearchResultViewController() override { return searchResults; }
    void mAct_Zoom(mfpPicView*) override { actions.append(QStringLiteral("zoom")); }
    void selectThumbnailItem(PanelKind kind, const QVariantMap& info) override { treeRows.append({ kind, info }); }

    qint64 reportedItems = -1;
    qint64 reportedChecked = -1;
    qint64 detailItem = -1;
    int trimmingPushed = -1;
    bool scanning = false;
    bool nameChangeMode = false;
    QList<std::pair<QString, QString>> renamedInList;
    QList<std::pair<QString, QString>> renamedInHistory;
    PanelKind panel = PanelKind::Disk;
    bool searchResults = false;
    QStringList actions; // the panel actions asked for, in order
    QList<std::pair<PanelKind, QVariantMap>> treeRows;
};

// The selected-image list the grids change, wired while it exists, with
// what left it in order and, when a picture list is watched, whether that
// list was locked at each change.
class RecordingList {
public:
    RecordingList();
    ~RecordingList();

    // The listed paths, in order.
    QStringList listed() const;
    // Lists `paths` as pictures ticked elsewhere.
    void list(const QStringList& paths);

    SelectedImageList model;
    QStringList removed;
    Handle<PicData>* watchedList = nullptr;
    QList<bool> listLockedDuringChanges;

private:
    QStringList mSeen;
};

// Small pictures of the given kinds ("jpg", "png", "tif", "pdf") named
// IMG_0001.<kind> ... in `folder`, in order; gives their paths.
QStringList writePictures(const QString& folder, const QStringList& kinds, QSize size = QSize(40, 30));
QStringList writePictures(const QString& folder, const QStringList& kinds, const QList<QSize>& sizes);

// `count` pictures cycling through JPEG, PNG, TIFF and PDF; every
// `portraitEvery`-th one (from `portraitFirst`) upright, the others landscape.
QStringList writeMixedPictures(const QString& folder, int count, QSize landscape, int portraitEvery, int portraitFirst);

// Every open, read, write, creation and removal of a file in the watched
// folders from construction on, as "name: read" or "name: written".
class FileActivity {
public:
    explicit FileActivity(const QStringList& folders);
    ~FileActivity();
    FileActivity(const FileActivity&) = delete;
    FileActivity& operator=(const FileActivity&) = delete;
    QStringList seen();

private:
    int fd = -1;
};

class GridFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shown scroll view whose visible area is `visible`, holding a grid of that size.
    void makeGrid(QSize visible, qint64 thumbnailSize);
    // Fills the grid from a storage cache over `folder` in `mode` (3 card, 4 disk).
    void fillFromFolder(const QString& folder, std::int32_t mode);
    Handle<PicData>& records() { return *grid->mGetPicDataH(nullptr); }
    PicData& record(qint64 index);
    // Marks every record as loaded with its real pixel size from the cache.
    void markLoaded();

    RecordingNeighbours neighbours;
    RecordingList imageList;
    // The browser's view modes the grids read: the folder view on both sides
    // unless a test says otherwise.
    ViewModeModel viewModes;
    std::unique_ptr<mfpPicScrollView> scroll;
    mfpPicView* grid = nullptr;
    std::unique_ptr<CIntakery> cache;
};
