#include "FolderTreeModel.h"

#include "FileOps.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "Pasteboard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <iterator>
#include <utility>

QString FolderNode::fullPath() const
{
    if (!parent)
        return name;
    const QString base = parent->fullPath();
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

namespace {

QIcon treeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    const QImage image = optionalImageNamed(QString::fromLatin1(name));
    if (!image.isNull())
        return QIcon(QPixmap::fromImage(image));
    return qApp ? QApplication::style()->standardIcon(fallback) : QIcon();
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A listed name as the tree shows it. Plain ASCII, which most names are,
// needs no check of its byte sequences: a wide folder is read name by name.
QString nameFromNative(const char* name)
{
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return FileOps::pathFromNative(QByteArray(name, qsizetype(length)));
    }
    return QString::fromLatin1(name, qsizetype(length));
}

// Calls `take` with the name of each displayable sub-folder of `path` until
// it returns false. The listing's own entry types answer most questions:
// a wide folder is read quickly only without a look at each entry.
template <typename Take>
void forEachSubFolder(const QString& path, const FolderTreeRules& rules, Take take)
{
    // Names keep their bytes: a folder named in another encoding shows and
    // opens like any other.
    DIR* folder = ::opendir(FileOps::nativePath(path).constData());
    if (!folder)
        return;
    // Only the system root's entries can be excluded: a wide folder elsewhere
    // is not asked about each of its names.
    const bool systemRoot = rules.isSystemRoot(path);
    while (const dirent* entry = ::readdir(folder)) {
        // Dot-folders never show (nor "." and "..").
        if (entry->d_name[0] == '.')
            continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = nameFromNative(entry->d_name);
        const bool displayable = entry->d_type == DT_DIR
            ? !(systemRoot && FolderTreeRules::isExcludedName(name))
            : rules.isDisplayableDirectory(childPath(path, name));
        if (displayable && !take(name))
            break;
    }
    ::closedir(folder);
}

// Whether `path` holds at least one displayable folder; stops at the first.
bool hasDisplayableSubFolder(const QString& path, const FolderTreeRules& rules)
{
    bool found = false;
    forEachSubFolder(path, rules, [&](const QString&) { return !(found = true); });
    return found;
}

// hasDisplayableSubFolder for the sub-folder `name` of `path`, which is open
// as `parent`: the same answer, read relative to the open folder into a
// small buffer. A wide folder's rows each ask this of their own folder, and
// the path, the listing's buffer and the system-root check cost more than
// the look itself; entries that are plainly not folders cost nothing more.
bool hasDisplayableSubFolderIn(int parent, const QString& path, const QString& name, const FolderTreeRules& rules)
{
    const int folder = ::openat(parent, FileOps::nativePath(name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const QString child = childPath(path, name);
    // Only the system root's entries can be excluded; asked once, when needed.
    int systemRoot = -1;
    bool found = false;
    alignas(dirent64) char block[4096];
    while (!found) {
        const ssize_t got = ::getdents64(folder, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got && !found;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.' || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
                continue;
            if (entry->d_type == DT_UNKNOWN) {
                found = rules.isDisplayableDirectory(childPath(child, nameFromNative(entry->d_name)));
                continue;
            }
            if (systemRoot < 0)
                systemRoot = rules.isSystemRoot(child) ? 1 : 0;
            found = !(systemRoot && FolderTreeRules::isExcludedName(nameFromNative(entry->d_name)));
        }
    }
    ::close(folder);
    return found;
}

// The displayable sub-folders of `path` in listing order, each with its
// case-folded form (folded once rather than at every comparison) first.
std::vector<std::pair<QString, QString>> keyedSubFolders(const QString& path, const FolderTreeRules& rules)
{
    std::vector<std::pair<QString, QString>> keyed;
    forEachSubFolder(path, rules, [&](const QString& name) {
        keyed.emplace_back(name.toCaseFolded(), name);
        return true;
    });
    return keyed;
}

// The displayable sub-folders of `path`, sorted by name ignoring case.
QStringList sortedSubFolders(const QString& path, const FolderTreeRules& rules)
{
    std::vector<std::pair<QString, QString>> keyed = keyedSubFolders(path, rules);
    std::sort(keyed.begin(), keyed.end());
    QStringList names;
    names.reserve(qsizetype(keyed.size()));
    for (auto& entry : keyed)
        names << std::move(entry.second);
    return names;
}

} // namespace

FolderTreeModel::FolderTreeModel(FolderTreeRules rules, QObject* parent)
    : QAbstractItemModel(parent), mRules(std::move(rules))
{
    mFolderIcon = treeIcon("TreeIconFolder", QStyle::SP_DirIcon);
    mSearchIcon = treeIcon("TreeIconSearch", QStyle::SP_FileDialogContentsView);
    mReaders.setMaxThreadCount(2);
}

FolderTreeModel::~FolderTreeModel()
{
    ++mGeneration;
    mReaders.clear();
    mReaders.waitForDone();
}

std::vector<FolderTreeModel::Entry> FolderTreeModel::readFolder(const QString& path, const FolderTreeRules& rules)
{
    std::vector<Entry> entries;
    for (const QString& name : sortedSubFolders(path, rules))
        entries.push_back({name, hasDisplayableSubFolder(childPath(path, name), rules)});
    return entries;
}

void FolderTreeModel::initDataSource()
{
    beginResetModel();
    ++mGeneration;
    mWaiting.clear();
    mRoots.clear();
    QStringList paths = mRules.roots;
    if (mNeedsToAddSearchResultPath)
        paths << QString::fromLatin1(kSearchResultPath);
    for (const QString& path : paths) {
        if (path == QLatin1String("/net") || path.startsWith(QLatin1String("/automount/")))
            continue;
        auto node = std::make_unique<FolderNode>();
        node->name = path;
        node->row = int(mRoots.size());
        if (node->isSearchResult()) {
            node->state = FolderNode::State::Read;
            node->hasSubFolders = 0;
        }
        mRoots.push_back(std::move(node));
    }
    endResetModel();
}

void FolderTreeModel::addSearchResultPath()
{
    mNeedsToAddSearchResultPath = true;
    initDataSource();
}

FolderNode* FolderTreeModel::nodeAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<FolderNode*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::indexOf(const FolderNode* node) const
{
    return node ? createIndex(node->row, 0, const_cast<FolderNode*>(node)) : QModelIndex();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto& list = parent.isValid() ? nodeAt(parent)->children : mRoots;
    if (row >= int(list.size()))
        return {};
    return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    const FolderNode* node = nodeAt(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(mRoots.size());
    return int(nodeAt(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !mRoots.empty();
    const FolderNode* node = nodeAt(parent);
    if (node->state == FolderNode::State::Read)
        return !node->children.empty();
    // Not read yet: a root is assumed to have sub-folders until its read
    // says otherwise; a sub-folder's parent read told.
    return node->hasSubFolders != 0;
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const FolderNode* node = nodeAt(parent);
    return node && node->state == FolderNode::State::Unread && node->hasSubFolders != 0;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (FolderNode* node = nodeAt(parent); node && node->state == FolderNode::State::Unread)
        startRead(node);
}

void FolderTreeModel::startRead(FolderNode* node)
{
    node->state = FolderNode::State::Reading;
    ++mReadsInFlight;
    const quint64 generation = mGeneration;
    const QString path = node->fullPath();
    const FolderTreeRules rules = mRules;
    mReaders.start([this, generation, node, path, rules] {
        auto post = [&](std::vector<Entry> entries, bool last) {
            QMetaObject::invokeMethod(
                this, [this, generation, node, last, entries = std::move(entries)]() mutable {
                    addBatch(generation, node, std::move(entries), last);
                },
                Qt::QueuedConnection);
        };
        std::vector<std::pair<QString, QString>> names = keyedSubFolders(path, rules);
        // The first rows are the smallest names: they are picked out and
        // handed over before the rest is sorted, which keeps the order.
        const auto head = names.begin() + std::ptrdiff_t(std::min(names.size(), kFirstBatch));
        std::partial_sort(names.begin(), head, names.end());
        std::vector<Entry> batch;
        size_t limit = kFirstBatch;
        const int folder = ::open(FileOps::nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (generation != mGeneration)
                break;
            if (it == head)
                std::sort(head, names.end());
            const bool hasSubFolders = folder >= 0 ? hasDisplayableSubFolderIn(folder, path, it->second, rules)
                                                   : hasDisplayableSubFolder(childPath(path, it->second), rules);
            batch.push_back({it->second, hasSubFolders});
            if (batch.size() == limit && std::next(it) != names.end()) {
                post(std::exchange(batch, {}), false);
                limit = std::min(limit * 4, kLargestBatch);
            }
        }
        if (folder >= 0)
            ::close(folder);
        post(std::move(batch), true);
    });
}

void FolderTreeModel::addBatch(quint64 generation, FolderNode* node, std::vector<Entry> entries, bool last)
{
    if (last)
        --mReadsInFlight;
    // The node belongs to a tree rebuilt since: it is gone.
    if (generation != mGeneration)
        return;
    const QModelIndex parent = indexOf(node);
    if (!entries.empty()) {
        const int first = int(node->children.size());
        beginInsertRows(parent, first, first + int(entries.size()) - 1);
        node->children.reserve(node->children.size() + entries.size());
        for (Entry& entry : entries) {
            auto child = std::make_unique<FolderNode>();
            child->name = std::move(entry.name);
            child->parent = node;
            child->row = int(node->children.size());
            child->hasSubFolders = entry.hasSubFolders ? 1 : 0;
            node->children.push_back(std::move(child));
        }
        node->hasSubFolders = 1;
        endInsertRows();
    }
    if (!last)
        return;
    node->state = FolderNode::State::Read;
    if (node->children.empty()) {
        node->hasSubFolders = 0;
        // The disclosure triangle goes away.
        emit dataChanged(parent, parent);
    }
    std::vector<std::function<void()>> ready;
    for (auto it = mWaiting.begin(); it != mWaiting.end();) {
        if (it->first == node) {
            ready.push_back(std::move(it->second));
            it = mWaiting.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& then : ready)
        then();
}

void FolderTreeModel::whenRead(FolderNode* node, std::function<void()> then)
{
    if (!node)
        return;
    if (node->state == FolderNode::State::Read) {
        then();
        return;
    }
    mWaiting.emplace_back(node, std::move(then));
    if (node->state == FolderNode::State::Unread)
        startRead(node);
}

void FolderTreeModel::waitForReads()
{
    // A finished read can start the next one (a path walk), so go on until
    // nothing is left.
    while (mReadsInFlight > 0) {
        mReaders.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    const FolderNode* node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->isSearchResult() ? LocalizedString(QStringLiteral("IDS_SUB_MSG_30")) : QFileInfo(node->name).fileName().isEmpty() ? node->name : QFileInfo(node->name).fileName();
    case Qt::DecorationRole:
        return node->isSearchResult() ? mSearchIcon : mFolderIcon;
    case Qt::ToolTipRole:
    case FullPathRole:
        return node->fullPath();
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    const FolderNode* node = nodeAt(index);
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->isSearchResult())
        return flags;
    flags |= Qt::ItemIsDropEnabled;
    if (!mRules.isRestrictFolder(node->fullPath()) && !mRules.isRoot(node->fullPath()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const FolderNode* node = nodeAt(index);
    if (!node || role != Qt::EditRole)
        return false;
    const QString name = value.toString();
    if (name.isEmpty())
        return false;
    emit folderNameChangeEndRequired(node->fullPath(), name, data(index, Qt::DisplayRole).toString());
    return false;
}

QStringList FolderTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kMFPImageFilePasteboardType)};
}

Qt::DropActions FolderTreeModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool FolderTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
    const QModelIndex& parent) const
{
    const FolderNode* node = nodeAt(parent);
    return node && !node->isSearchResult() && action == Qt::CopyAction && data
        && Pasteboard::imageFiles(*data).has_value();
}

bool FolderTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
    const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QStringList paths;
    for (const Pasteboard::ImageFileItem& item : *Pasteboard::imageFiles(*data))
        paths << item.path;
    emit fileCopyRequired(paths, nodeAt(parent)->fullPath());
    return true;
}
