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
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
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
bool isAscii(const char* name, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return false;
    }
    return true;
}

QString nameFromNative(const char* name, std::size_t length)
{
    return isAscii(name, length) ? QString::fromLatin1(name, qsizetype(length))
                                 : FileOps::pathFromNative(QByteArray(name, qsizetype(length)));
}

QString nameFromNative(const char* name)
{
    return nameFromNative(name, std::strlen(name));
}

// Calls `take(name, length)` with the bytes of each displayable sub-folder's
// name in `path` until it returns false, reading the listing `bufferBytes`
// at a time. The listing's own entry types answer most questions: a wide
// folder is read quickly only without a look at each entry, and without a
// string made for each name; its entries are read straight from the
// system's blocks, without a copy of each.
template <typename Take, typename Opened = void (*)(int)>
void forEachSubFolder(const QString& path, const FolderTreeRules& rules, std::size_t bufferBytes, Take take,
    Opened opened = [](int) {})
{
    // Names keep their bytes: a folder named in another encoding shows and
    // opens like any other.
    const int folder = ::open(FileOps::nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    opened(folder);
    // Only the system root's entries can be excluded: a wide folder elsewhere
    // is not asked about each of its names.
    const bool systemRoot = rules.isSystemRoot(path);
    const std::unique_ptr<char[]> block(new char[bufferBytes]);
    for (bool more = true; more;) {
        const ssize_t got = ::getdents64(folder, block.get(), bufferBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got && more;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block.get() + at);
            at += entry->d_reclen;
            // Dot-folders never show (nor "." and "..").
            if (entry->d_name[0] == '.' || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
                continue;
            const std::size_t length = std::strlen(entry->d_name);
            bool displayable = true;
            if (entry->d_type == DT_UNKNOWN)
                displayable = rules.isDisplayableDirectory(childPath(path, nameFromNative(entry->d_name, length)));
            else if (systemRoot)
                displayable = !FolderTreeRules::isExcludedName(nameFromNative(entry->d_name, length));
            if (displayable && !take(entry->d_name, length))
                more = false;
        }
    }
    ::close(folder);
}

// The displayable sub-folders of a folder in listing order, ordered by name
// ignoring case through an index. The names' bytes lie back to back: a wide
// folder's listing makes no string per name, only for the rows handed on.
// Names that are all plain ASCII, as most are, compare as bytes, which
// orders them as their strings would; otherwise every name and its
// case-folded form are made once and compared.
class SubFolderListing {
public:
    SubFolderListing(const QString& path, const FolderTreeRules& rules)
    {
        forEachSubFolder(
            path, rules, 64 * 1024,
            [this](const char* name, std::size_t length) {
                mSpans.emplace_back(std::uint32_t(mBytes.size()), std::uint32_t(length));
                mBytes.append(name, length);
                mAscii = mAscii && isAscii(name, length);
                return true;
            },
            [this](int folder) { reserveFor(folder); });
        if (mAscii)
            return;
        mNames.reserve(mSpans.size());
        mFolded.reserve(mSpans.size());
        for (std::size_t i = 0; i < mSpans.size(); ++i) {
            mNames.push_back(nameFromNative(mBytes.data() + mSpans[i].first, mSpans[i].second));
            mFolded.push_back(mNames.back().toCaseFolded());
        }
    }

    QString name(std::uint32_t at) const
    {
        return mAscii ? QString::fromLatin1(mBytes.data() + mSpans[at].first, qsizetype(mSpans[at].second))
                      : mNames[at];
    }

    // Whether name `a` comes before name `b`: by case-folded name, then by name.
    bool less(std::uint32_t a, std::uint32_t b) const
    {
        if (!mAscii)
            return std::tie(mFolded[a], mNames[a]) < std::tie(mFolded[b], mNames[b]);
        const auto* x = reinterpret_cast<const unsigned char*>(mBytes.data() + mSpans[a].first);
        const auto* y = reinterpret_cast<const unsigned char*>(mBytes.data() + mSpans[b].first);
        const std::uint32_t xLength = mSpans[a].second;
        const std::uint32_t yLength = mSpans[b].second;
        const std::uint32_t common = std::min(xLength, yLength);
        for (std::uint32_t i = 0; i < common; ++i) {
            const unsigned char xFolded = x[i] >= 'A' && x[i] <= 'Z' ? x[i] + ('a' - 'A') : x[i];
            const unsigned char yFolded = y[i] >= 'A' && y[i] <= 'Z' ? y[i] + ('a' - 'A') : y[i];
            if (xFolded != yFolded)
                return xFolded < yFolded;
        }
        if (xLength != yLength)
            return xLength < yLength;
        return std::memcmp(x, y, common) < 0;
    }

    // Indexes of the names in listing order, to be ordered with less().
    std::vector<std::uint32_t> indexes() const
    {
        std::vector<std::uint32_t> order(mSpans.size());
        std::iota(order.begin(), order.end(), 0u);
        return order;
    }

private:
    // Room for the names at once, guessed from the folder's own size, which
    // on most file systems grows with its entries: growing the buffers name
    // by name cost a wide folder more than reading it (fresh memory on each
    // doubling). Room reserved but not filled costs nothing.
    void reserveFor(int folder)
    {
        struct stat info {};
        if (::fstat(folder, &info) != 0 || info.st_size <= 0)
            return;
        const auto bytes = std::size_t(std::min<off_t>(info.st_size, 16 << 20));
        mBytes.reserve(bytes);
        mSpans.reserve(bytes / 16);
    }

    std::string mBytes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mSpans;   // start and length in mBytes
    bool mAscii = true;
    std::vector<QString> mNames;
    std::vector<QString> mFolded;
};

// Whether `path` holds at least one displayable folder; stops at the first.
bool hasDisplayableSubFolder(const QString& path, const FolderTreeRules& rules)
{
    bool found = false;
    forEachSubFolder(path, rules, 4096, [&](const char*, std::size_t) { return !(found = true); });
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

// The displayable sub-folders of `path`, sorted by name ignoring case.
QStringList sortedSubFolders(const QString& path, const FolderTreeRules& rules)
{
    const SubFolderListing listing(path, rules);
    std::vector<std::uint32_t> order = listing.indexes();
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return listing.less(a, b); });
    QStringList names;
    names.reserve(qsizetype(order.size()));
    for (const std::uint32_t at : order)
        names << listing.name(at);
    return names;
}

} // namespace

FolderTreeModel::FolderTreeModel(FolderTreeRules rules, QObject* parent)
    : QAbstractItemModel(parent), mRules(std::move(rules))
{
    mFolderIcon = treeIcon("TreeIconFolder", QStyle::SP_DirIcon);
    mSearchIcon = treeIcon("TreeIconSearch", QStyle::SP_FileDialogContentsView);
    mReaders.setMaxThreadCount(2);
    // A reader is started now and kept: an expansion then begins its read at
    // once rather than after a thread starts, which takes as long as listing
    // a thousand names.
    mReaders.setExpiryTimeout(-1);
    mReaders.start([] {});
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
    // says otherwise; a sub-folder's parent read tells, and until it has the
    // row shows none.
    return node->parent ? node->hasSubFolders == 1 : node->hasSubFolders != 0;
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
        auto post = [&](std::vector<QString> names, std::vector<bool> marks, bool last) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, node, last, names = std::move(names), marks = std::move(marks)]() mutable {
                    addBatch(generation, node, std::move(names), std::move(marks), last);
                },
                Qt::QueuedConnection);
        };
        const SubFolderListing listing(path, rules);
        const auto less = [&listing](std::uint32_t a, std::uint32_t b) { return listing.less(a, b); };
        std::vector<std::uint32_t> names = listing.indexes();
        // The first rows are the smallest names: they are picked out and
        // handed over before the rest is sorted, which keeps the order.
        const size_t firstCount = std::min(names.size(), kFirstBatch);
        const auto head = names.begin() + std::ptrdiff_t(firstCount);
        std::partial_sort(names.begin(), head, names.end(), less);
        // Looking into the first rows for sub-folders of their own costs
        // more than listing the whole folder: the rows show at once and
        // their marks follow.
        std::vector<QString> batch;
        batch.reserve(firstCount);
        for (auto it = names.begin(); it != head; ++it)
            batch.push_back(listing.name(*it));
        if (!batch.empty())
            post(std::exchange(batch, {}), {}, false);
        const int folder = ::open(FileOps::nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto hasSubFolders = [&](const QString& name) {
            return folder >= 0 ? hasDisplayableSubFolderIn(folder, path, name, rules)
                               : hasDisplayableSubFolder(childPath(path, name), rules);
        };
        std::vector<bool> marks;
        for (auto it = names.begin(); it != head && generation == mGeneration; ++it)
            marks.push_back(hasSubFolders(listing.name(*it)));
        if (head != names.end() && generation == mGeneration) {
            post({}, std::exchange(marks, {}), false);
            std::sort(head, names.end(), less);
        }
        size_t limit = kFirstBatch * 4;
        for (auto it = head; it != names.end() && generation == mGeneration; ++it) {
            batch.push_back(listing.name(*it));
            marks.push_back(hasSubFolders(batch.back()));
            if (batch.size() == limit && std::next(it) != names.end()) {
                post(std::exchange(batch, {}), std::exchange(marks, {}), false);
                limit = std::min(limit * 4, kLargestBatch);
            }
        }
        if (folder >= 0)
            ::close(folder);
        post(std::move(batch), std::move(marks), true);
    });
}

void FolderTreeModel::addBatch(
    quint64 generation, FolderNode* node, std::vector<QString> names, std::vector<bool> marks, bool last)
{
    if (last)
        --mReadsInFlight;
    // The node belongs to a tree rebuilt since: it is gone.
    if (generation != mGeneration)
        return;
    const QModelIndex parent = indexOf(node);
    // Marks beyond the new rows belong to the last rows that came without.
    const size_t marked = marks.size() - std::min(marks.size(), names.size());
    if (marked > 0) {
        const size_t first = node->children.size() - marked;
        for (size_t i = 0; i < marked; ++i)
            node->children[first + i]->hasSubFolders = marks[i] ? 1 : 0;
        emit dataChanged(index(int(first), 0, parent), index(int(first + marked) - 1, 0, parent));
    }
    if (!names.empty()) {
        const int first = int(node->children.size());
        beginInsertRows(parent, first, first + int(names.size()) - 1);
        node->children.reserve(node->children.size() + names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            auto child = std::make_unique<FolderNode>();
            child->name = std::move(names[i]);
            child->parent = node;
            child->row = int(node->children.size());
            if (marked + i < marks.size())
                child->hasSubFolders = marks[marked + i] ? 1 : 0;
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
        if (node->isSearchResult())
            return LocalizedString(QStringLiteral("IDS_SUB_MSG_30"));
        // A sub-folder's name is its own; a root's is the last part of its path.
        if (node->parent)
            return node->name;
        return QFileInfo(node->name).fileName().isEmpty() ? node->name : QFileInfo(node->name).fileName();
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
    // Held here: a loop over the dereferenced call would read the list after
    // the call's result is gone.
    const std::optional<QList<Pasteboard::ImageFileItem>> items = Pasteboard::imageFiles(*data);
    QStringList paths;
    for (const Pasteboard::ImageFileItem& item : *items)
        paths << item.path;
    emit fileCopyRequired(paths, nodeAt(parent)->fullPath());
    return true;
}
