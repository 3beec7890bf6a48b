#pragma once

// The folder tree's manager: it owns the tree's model, answers the tree's
// menu commands and edits with the folder operations, tells the thumbnail
// area which folder the user chose, and selects the folder the disk panel
// shows without telling the panel again. Main thread only.

#include "FolderOperations.h"
#include "FolderTreeModel.h"

#include <QObject>

class MFPTreeView;
class QItemSelection;

class FileListViewMgr : public QObject {
    Q_OBJECT
public:
    FileListViewMgr(MFPTreeView* view, FolderTreeRules rules, QObject* parent = nullptr);
    ~FileListViewMgr() override;

    // The manager of the browser's tree; nullptr before the window made it.
    static FileListViewMgr* sharedViewMgr();

    MFPTreeView* view() const { return mView; }
    FolderTreeModel& model() { return *mModel; }
    FolderOperations& operations() { return mOperations; }

    void initContent();
    void addSearchResultRow();
    // The selected folder's path; empty when no folder row is selected.
    QString selectedPath() const;
    // Expands the tree down to `path` and selects it. A component that
    // matches no row ends the walk: the deepest folder matched is selected
    // instead, never another folder with the same name further down. Folders
    // not read yet are read first, off the main thread; `done` runs when the
    // walk ended.
    void selectPath(const QString& path, std::function<void()> done = {});
    void refreshRequired();
    // Rebuilds and selects `path` so that the thumbnail area follows.
    void refreshRequiredForDelay(const QString& path);
    bool selectByPicView() const { return mSelectByPicView; }

    void menuCommand(int tag);

private:
    struct Walk;
    void continueWalk(std::shared_ptr<Walk> walk);
    void finishWalk(const std::shared_ptr<Walk>& walk, FolderNode* target);
    void selectionChanged();

    MFPTreeView* mView;
    FolderTreeModel* mModel;
    FolderOperations mOperations;
    bool mSelectByPicView = false;
    bool mNeedsToUpdateThumbnailArea = false;
    bool mNeedsChangeDirectory = false;
    quint64 mWalkSerial = 0;
};
