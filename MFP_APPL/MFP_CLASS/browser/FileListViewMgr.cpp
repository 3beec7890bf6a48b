/*
 * Ties the folder tree's view to its model and to the folder operations, and turns a path into a
 * selected row. That selection is a walk which may pause: selectPath picks the root, continueWalk
 * matches one component per level and waits wherever a folder is not read yet, and finishWalk
 * selects the row. A serial number shared by all walks makes a rebuild or a newer walk cancel the
 * older ones. Flags tell selectionChanged whether a selection should reach the thumbnail area or
 * came from there.
 */
#include "FileListViewMgr.h"

#include "MFPImageAndTextCell.h"
#include "MFPTreeView.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"

#include <QDir>
#include <QItemSelectionModel>

namespace {

FileListViewMgr* gSharedFileListViewMgr = nullptr;

QStringList componentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

// Shared ownership keeps the walk alive inside a pending read callback. `current` points into the
// model's nodes, so it may be used only while `serial` equals mWalkSerial.
struct FileListViewMgr::Walk {
    quint64 serial = 0;
    QStringList components; // still to match
    FolderNode* current = nullptr;
    bool currentWasExpanded = false;
    std::function<void()> done;
};

FileListViewMgr::FileListViewMgr(MFPTreeView* view, FolderTreeRules rules, QObject* parent)
    : QObject(parent), mView(view), mModel(new FolderTreeModel(rules, this)),
      mOperations(rules, {[this] { refreshRequired(); }, [this](const QString& path) { refreshRequiredForDelay(path); }},
          view ? view->window() : nullptr)
{
    if (!gSharedFileListViewMgr)
        gSharedFileListViewMgr = this;
    // The model has to be set before the selectionChanged connection below: setModel gives the
    // view a new selection model, and a connection to an earlier one would hear nothing.
    mView->setModel(mModel);
    mView->setItemDelegate(new MFPImageAndTextCell(mView));
    // The tree takes drops but its rows cannot be dragged; dropped files come back through
    // fileCopyRequired.
    mView->setDragDropMode(QAbstractItemView::DropOnly);
    mView->setAcceptDrops(true);
    mView->setTreeMenu(MFPTreeView::makeFolderMenu(mView));
    mView->setRestrictFolder([this](const QString& path) { return mModel->rules().isUntouchable(path); });
    mView->setKeySelectionNeedsPointer(true);
    connect(mView, &MFPTreeView::menuCommand, this, &FileListViewMgr::menuCommand);
    connect(mView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(mModel, &FolderTreeModel::folderNameChangeEndRequired, this,
        [this](const QString& old, const QString& name, const QString& display) { mOperations.rename(old, name, display); });
    connect(mModel, &FolderTreeModel::fileCopyRequired, this,
        [this](const QStringList& paths, const QString& folder) { mOperations.dropCopy(paths, folder, selectedPath()); });
    initContent();
}

FileListViewMgr::~FileListViewMgr()
{
    if (gSharedFileListViewMgr == this)
        gSharedFileListViewMgr = nullptr;
}

FileListViewMgr* FileListViewMgr::sharedViewMgr()
{
    return gSharedFileListViewMgr;
}

void FileListViewMgr::initContent()
{
    // Raised before the rebuild, so that a walk still waiting for a read stops instead of
    // following nodes of the former tree.
    ++mWalkSerial;
    mModel->initDataSource();
}

void FileListViewMgr::addSearchResultRow()
{
    mModel->addSearchResultPath();
}

QString FileListViewMgr::selectedPath() const
{
    // The current index can outlive its selection, so a row counts only when it is both current
    // and selected.
    const FolderNode* node = mModel->nodeAt(mView->selectionModel()->currentIndex());
    if (!node || !mView->selectionModel()->isSelected(mView->selectionModel()->currentIndex()))
        return {};
    return node->fullPath();
}

void FileListViewMgr::selectPath(const QString& rawPath, std::function<void()> done)
{
    // Brings the path into the form the walk compares: "/a/x/../b/" becomes "/a/b", and accented
    // letters are composed. The search-result marker is no real path and stays untouched.
    const QString path = rawPath == QLatin1String(kSearchResultPath)
        ? rawPath
        : QDir::cleanPath(rawPath.normalized(QString::NormalizationForm_C));
    // Makes selectionChanged swallow the coming change. It is not set during
    // refreshRequiredForDelay, whose selection has to reach the thumbnail area.
    if (path != QLatin1String(kSearchResultPath) && !mNeedsToUpdateThumbnailArea)
        mSelectByPicView = true;
    auto walk = std::make_shared<Walk>();
    walk->serial = ++mWalkSerial;
    walk->done = std::move(done);
    // The root that holds the path deepest comes first: a volume under a
    // media folder matches its own root, not "/".
    int bestLength = -1;
    // For "/media/usb/pics" the root "/" has 0 parts and "/media/usb" has 2, so the latter wins in
    // either order. Starting at -1 lets "/" win when it is the only match.
    for (const auto& root : mModel->rootNodes()) {
        const QString rootPath = root->fullPath();
        const QStringList rootParts = componentsOf(rootPath);
        // The added slash keeps the root "/media/usb" from claiming "/media/usb2".
        const bool holds = root->isSearchResult() ? path == rootPath
            : rootPath == QLatin1String("/") || path == rootPath || path.startsWith(rootPath + QLatin1Char('/'));
        if (holds && int(rootParts.size()) > bestLength) {
            bestLength = int(rootParts.size());
            walk->current = root.get();
        }
    }
    if (!walk->current) {
        finishWalk(walk, nullptr);
        return;
    }
    // Drops the parts the root already covers: with a bestLength of 2, "/media/usb/pics" leaves
    // just "pics".
    walk->components = walk->current->isSearchResult() ? QStringList() : componentsOf(path).mid(bestLength);
    continueWalk(walk);
}

void FileListViewMgr::continueWalk(std::shared_ptr<Walk> walk)
{
    // A newer walk or a rebuild has taken over; this one ends without running its `done`.
    if (walk->serial != mWalkSerial)
        return;
    while (!walk->components.isEmpty()) {
        FolderNode* node = walk->current;
        if (node->state != FolderNode::State::Read) {
            // Nothing has been removed from `components` for this node yet, so the callback
            // resumes at the same level.
            mModel->whenRead(node, [this, walk] { continueWalk(walk); });
            return;
        }
        const QString component = walk->components.first();
        FolderNode* match = nullptr;
        for (const auto& child : node->children) {
            // Names on disk may hold decomposed accents, so they are composed like the path before
            // comparing.
            if (child->name.normalized(QString::NormalizationForm_C) == component) {
                match = child.get();
                break;
            }
        }
        if (!match)
            break;
        // Only a parent with a matching child is expanded; a failed match leaves the deepest
        // folder as it was.
        mView->expand(mModel->indexOf(node));
        walk->current = match;
        // Remembered so that finishWalk does not close a matched folder that was already open.
        walk->currentWasExpanded = mView->isExpanded(mModel->indexOf(match));
        walk->components.removeFirst();
    }
    finishWalk(walk, walk->current);
}

void FileListViewMgr::finishWalk(const std::shared_ptr<Walk>& walk, FolderNode* target)
{
    if (target) {
        const QModelIndex index = mModel->indexOf(target);
        if (!walk->currentWasExpanded)
            mView->collapse(index);
        if (NavigationRows::selectRow(mView, index))
            mSelectByPicView = false;
    } else {
        // No row gets selected, so no selectionChanged would use up the flag; left set, it would
        // swallow the user's next choice.
        mSelectByPicView = false;
    }
    if (walk->done)
        walk->done();
}

void FileListViewMgr::selectionChanged()
{
    // Cleared even when the change is swallowed below: it tells refreshRequiredForDelay that a
    // selection change has arrived.
    mNeedsChangeDirectory = false;
    if (mSelectByPicView) {
        mSelectByPicView = false;
        return;
    }
    const FolderNode* node = mModel->nodeAt(mView->selectionModel()->currentIndex());
    if (!node)
        return;
    if (node->isSearchResult())
        NavigationTargets::current().changeBrowserTab(3);
    else
        NavigationTargets::current().changeDirectory(node->fullPath());
}

void FileListViewMgr::refreshRequired()
{
    // Read before the rebuild, which can take the selected row away.
    const QString selected = selectedPath();
    initContent();
    if (!selected.isEmpty())
        selectPath(selected);
}

void FileListViewMgr::refreshRequiredForDelay(const QString& path)
{
    initContent();
    // Set after initContent, because a selection change during the rebuild would clear it again.
    mNeedsChangeDirectory = true;
    mNeedsToUpdateThumbnailArea = true;
    selectPath(path, [this] {
        mNeedsToUpdateThumbnailArea = false;
        // Still set means the walk ended without a selection change, so the folder is reported
        // here; otherwise it would be reported twice.
        if (mNeedsChangeDirectory)
            selectionChanged();
    });
}

void FileListViewMgr::menuCommand(int tag)
{
    switch (tag) {
    case MFPTreeView::kCopyTag:
        FolderOperations::copyToPasteboard(selectedPath());
        break;
    case MFPTreeView::kPasteTag:
        mOperations.paste(selectedPath());
        break;
    case MFPTreeView::kTrashTag:
        mOperations.trash(selectedPath());
        break;
    case MFPTreeView::kRenameTag: {
        const QModelIndex index = mView->selectionModel()->currentIndex();
        // Only rows the model marks editable open an editor. The typed name returns through
        // folderNameChangeEndRequired, which starts the actual rename.
        if (index.isValid() && (mModel->flags(index) & Qt::ItemIsEditable))
            mView->edit(index);
        break;
    }
    case MFPTreeView::kRefreshTag:
        refreshRequired();
        break;
    default:
        break;
    }
}
