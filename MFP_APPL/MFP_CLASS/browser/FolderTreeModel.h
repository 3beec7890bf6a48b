#pragma once

// The folder tree's data: one node per folder, the roots first (home, "/",
// the volumes, then the search-result row once a search had results).
// Sub-folders are read on a worker thread when a row is expanded, so a slow
// or network folder never blocks the window; a read also tells for each
// sub-folder whether it has displayable sub-folders of its own, which is
// what shows the disclosure triangle. That look into every sub-folder is
// the slow part of a wide folder, so the rows arrive in sorted batches, a
// screenful first, and that first batch shows before the look: its rows
// get their triangles a moment later. Rebuilding drops every node read so
// far, and reads still under way for old nodes are discarded. Main thread
// only, except the folder reads.

#include "FolderTreeRules.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class FolderNode {
public:
    enum class State { Unread, Reading, Read };

    QString name;               // the name in the parent; the whole path for a root
    FolderNode* parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> children;
    State state = State::Unread;
    // -1 not known yet, 0 no displayable sub-folder, 1 some. A sub-folder
    // not known yet shows no disclosure triangle; a root shows one.
    int hasSubFolders = -1;
    int row = 0;

    QString fullPath() const;
    bool isSearchResult() const { return !parent && name == QLatin1String(kSearchResultPath); }
};

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int FullPathRole = Qt::UserRole + 1;

    explicit FolderTreeModel(FolderTreeRules rules, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    const FolderTreeRules& rules() const { return mRules; }
    void setRules(FolderTreeRules rules) { mRules = std::move(rules); }

    // Rebuilds the root list.
    void initDataSource();
    // The search-result row stays last from now on.
    void addSearchResultPath();

    // One sub-folder read: the displayable sub-folders of `path`, sorted by
    // name ignoring case, each with whether it has displayable sub-folders.
    struct Entry {
        QString name;
        bool hasSubFolders = false;
    };
    static std::vector<Entry> readFolder(const QString& path, const FolderTreeRules& rules);
    // Rows in the first batch of a read (shown before their triangles are
    // known), and at most in any later one.
    static constexpr size_t kFirstBatch = 64;
    static constexpr size_t kLargestBatch = 4096;

    FolderNode* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const FolderNode* node) const;
    const std::vector<std::unique_ptr<FolderNode>>& rootNodes() const { return mRoots; }
    // Runs `then` once the node's sub-folders are known (at once when they
    // are); dropped when the tree is rebuilt first.
    void whenRead(FolderNode* node, std::function<void()> then);
    // For tests and the benchmark: waits for the reads under way and hands
    // their results to the model.
    void waitForReads();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

signals:
    // The end of an in-place edit with a new name.
    void folderNameChangeEndRequired(const QString& oldFullPath, const QString& newName, const QString& oldDisplayName);
    // Pictures of a grid were dropped on `folder`.
    void fileCopyRequired(const QStringList& paths, const QString& folder);

private:
    void startRead(FolderNode* node);
    // One batch of a read: `names` appended to the node's rows, `marks`
    // telling whether each has sub-folders; marks beyond the names are for
    // the rows that came last without theirs. The last batch ends the read.
    void addBatch(quint64 generation, FolderNode* node, std::vector<QString> names, std::vector<bool> marks, bool last);

    FolderTreeRules mRules;
    std::vector<std::unique_ptr<FolderNode>> mRoots;
    bool mNeedsToAddSearchResultPath = false;
    // Read on the folder readers too: a read for a rebuilt tree stops early.
    std::atomic<quint64> mGeneration = 0;
    int mReadsInFlight = 0;
    std::vector<std::pair<FolderNode*, std::function<void()>>> mWaiting;
    QIcon mFolderIcon;
    QIcon mSearchIcon;
    QThreadPool mReaders;
};
