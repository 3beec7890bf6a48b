/*
 * Splits and joins numeric category codes, files pictures in the shared index and builds the
 * category menu from it. A code packs a leading number and three pairs of digits, one per level,
 * and the menu uses that arithmetic to find each category's parents. Pictures filed as temporary
 * are also remembered under a mutex, so that removeAllScanImageforShelfwright can later unfile
 * them. A folder walk lists picture files the index does not hold, and a folder rename moves
 * filings to the new paths.
 */
#include "MFPIndexManager.h"

#include "CPDFImport.h"
#include "LocalizedString.h"
#include "MFPEXIFManager.h"
#include "SharedSlot.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

// Takes one level's number out of a code. For 5120304 depth 0 gives 5, depth 1 gives 512 - 500 =
// 12, depth 2 gives 51203 - 51200 = 3 and depth 3 gives 4. The code -1 has no levels: it stays -1
// at depth 0 and is 0 below.
std::int32_t MFPIndexManager::nodeIDAtDepth(std::int32_t code, std::int32_t depth)
{
    if (depth < 0 || depth > 3)
        return -1;
    if (code == -1)
        return depth == 0 ? -1 : 0;
    switch (depth) {
    case 0:
        return code / 1000000;
    case 1:
        return code / 10000 - 100 * (code / 1000000);
    case 2:
        return code / 100 - 100 * (code / 10000);
    default:
        return code % 100;
    }
}

// The reverse of nodeIDAtDepth: 5, 12, 3 and 4 give 5000000 + 120000 + 300 + 4 = 5120304. The last
// three must be below 100, or they carry into the level above.
std::int32_t MFPIndexManager::categoryIDFromNodes(std::int32_t first, std::int32_t second, std::int32_t third,
    std::int32_t fourth)
{
    if (first == -1 || second == -1 || third == -1 || fourth == -1)
        return -1;
    return first * 1000000 + second * 10000 + third * 100 + fourth;
}

// Gives the ancestor of a code at a depth by clearing the levels below it: 5120304 at depth 1
// becomes 5120000. If the code has no level there, as 5120000 at depth 2, the result is 0 and not
// the code itself.
std::int32_t MFPIndexManager::categoryIDAtDepth(std::int32_t code, std::int32_t depth)
{
    if (code == -1)
        return depth == 0 ? -1 : 0;
    if (depth < 0 || depth > 3 || nodeIDAtDepth(code, depth) == 0)
        return 0;
    std::int32_t levels[4] = {0, 0, 0, 0};
    for (std::int32_t level = 0; level <= depth; ++level)
        levels[level] = nodeIDAtDepth(code, level);
    return categoryIDFromNodes(levels[0], levels[1], levels[2], levels[3]);
}

// The first zero level ends the code: 5000000 has depth 0, 5120000 has depth 1 and 5120300 has
// depth 2. Levels after a zero are not looked at.
std::int32_t MFPIndexManager::depthOfCategoryID(std::int32_t code)
{
    if (code == -1 || nodeIDAtDepth(code, 1) == 0)
        return 0;
    if (nodeIDAtDepth(code, 2) == 0)
        return 1;
    return nodeIDAtDepth(code, 3) == 0 ? 2 : 3;
}

QVariantList MFPIndexManager::userCategories()
{
    QVariantList all;
    ShelfwrightWrapper::sharedShelfwrightWrapper().getAllIndex(&all, kIndexItemName | kIndexItemIndex | kIndexItemAttribute);
    QVariantList user;
    for (const QVariant& entry : std::as_const(all)) {
        const QVariantMap category = entry.toMap();
        const std::int32_t code = category.value(QLatin1String(kIndexOfIndexItem)).toInt();
        // The last condition leaves out bare top levels such as 9000000, so that only categories
        // beneath one are returned.
        if (code >= kUserCategoryRoot && code <= 9999999 && nodeIDAtDepth(code, 1) != 0)
            user.append(QVariantMap {{QLatin1String(kFileNameOfIndexItem), category.value(QLatin1String(kFileNameOfIndexItem))},
                {QLatin1String(kIndexOfIndexItem), code}});
    }
    return user;
}

namespace {

// Initialized at compile time, so it is ready for use even while other static objects are being
// constructed.
constinit SharedSlot<MFPIndexManager> sharedMFPIndexManagerSlot;

} // namespace

MFPIndexManager& MFPIndexManager::sharedMFPIndexManager()
{
    return sharedMFPIndexManagerSlot.get();
}

void MFPIndexManager::setSharedForTest(std::unique_ptr<MFPIndexManager> manager)
{
    sharedMFPIndexManagerSlot.set(std::move(manager));
}

// Judges by the last suffix alone, in any case; the file need not exist and is not opened.
bool MFPIndexManager::isPDF(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

void MFPIndexManager::rememberTemporary(const QString& path)
{
    // Test and append share one lock, so two threads cannot both add the same path.
    const std::scoped_lock lock(mTemporaryMutex);
    if (!mTemporaryScanImages.contains(path))
        mTemporaryScanImages.append(path);
}

QStringList MFPIndexManager::temporaryScanImages() const
{
    // The list is returned by value, so the caller can go through it without the lock.
    const std::scoped_lock lock(mTemporaryMutex);
    return mTemporaryScanImages;
}

std::int32_t MFPIndexManager::setRetouchedImagePathToShelfwright(const QString& path, IndexCode indexID)
{
    // Temporary like the scan it came from: never announced or written.
    const std::int32_t result
        = ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(path, indexID, Registration::Temporary);
    // A refused filing is not remembered, as there would be nothing to take back later.
    if (result == kIndexNoErr)
        rememberTemporary(path);
    return result;
}

// Classifies a fresh scan from what the caller knows about it, without reading Exif data. Fields
// not set here stay zero.
std::int32_t MFPIndexManager::setScanImagePathToShelfwright(const QString& path, std::int32_t imageType,
    std::int32_t fileSource)
{
    IDXDSDATA data {};
    data.isPDF = isPDF(path) ? 1 : 0;
    data.imageType = imageType;
    data.exifFileSource = std::uint16_t(fileSource);
    const std::int32_t result = ShelfwrightWrapper::sharedShelfwrightWrapper().setImageAutoClassificationToShelfwright(
        path, data, Registration::Temporary);
    if (result == kIndexNoErr)
        rememberTemporary(path);
    return result;
}

// Unlike the scan methods this files permanently, and the path is not put on the temporary list.
// If the Exif data cannot be read, both values stay zero and the picture is classified all the
// same.
std::int32_t MFPIndexManager::autoClassificationForPath(const QString& path)
{
    ZeltInfo info {};
    getExifInfo(path, &info);
    IDXDSDATA data {};
    data.isPDF = isPDF(path) ? 1 : 0;
    data.exifFileSource = info.fileSource;
    data.exifSceneType = info.sceneType;
    return ShelfwrightWrapper::sharedShelfwrightWrapper().setImageAutoClassificationToShelfwright(
        path, data, Registration::Permanent);
}

// On failure the caller's structure is left as it was, so it must be initialized beforehand.
void MFPIndexManager::getExifInfo(const QString& path, ZeltInfo* info)
{
    MFPEXIFManager exif;
    if (!info || !exif.getExifInfoForPath(path))
        return;
    info->fileSource = std::uint16_t(exif.fileSource());
    info->sceneType = std::uint16_t(exif.sceneType());
}

// True means the folder may be entered, false that it is excluded. The name is compared in upper
// case, so ".Trashes" matches too.
bool MFPIndexManager::CheckExclusionFolders(const QString& name)
{
    static const QStringList excluded {QStringLiteral("TRASH"), QStringLiteral("RESOURCE.FRK"),
        QStringLiteral("___MOVE&RENAME"), QStringLiteral("THEVOLUMESETTINGSFOLDER"), QStringLiteral("___MOV~"),
        QStringLiteral("THEVOL~"), QStringLiteral(".TRASHES")};
    return !excluded.contains(name.toUpper());
}

bool MFPIndexManager::CheckJpgOrTif(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    // Only suffixes of three letters pass: "jpeg" and "tiff" are turned away here.
    if (suffix.size() != 3)
        return false;
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("TIF") || suffix == QLatin1String("PCT")
        || suffix == QLatin1String("PIC"))
        return true;
    // Only regular files are parsed: a FIFO named like a PDF would block.
    return suffix == QLatin1String("PDF") && QFileInfo(path).isFile() && CPDFImport::PDFQueryOriginalAtPath(path);
}

namespace {

// A folder on another file system than its parent is a volume of its own.
bool isVolume(const QString& folder)
{
    struct stat own {};
    struct stat parent {};
    const QByteArray name = QFile::encodeName(folder);
    const QByteArray up = QFile::encodeName(QFileInfo(folder).absolutePath());
    // A folder that cannot be examined counts as a volume, which makes the walk pass it by.
    if (::stat(name.constData(), &own) != 0 || ::stat(up.constData(), &parent) != 0)
        return true;
    return own.st_dev != parent.st_dev;
}

} // namespace

namespace {

// One walk for unindexed pictures and what it listed. Below its root a
// path is canonical as the walk makes it, so the index is asked for that
// path alone; only a walk from "/" takes the index's pictures as a set,
// since the index leaves those on other volumes out of that one answer.
struct UnknownWalk {
    // Ends in a slash, so that a root "/a/b" does not also claim "/a/bc".
    QString rootPrefix;
    bool fromSystemRoot = false;
    QSet<QString> indexed;
    // Starts with what the caller's list already holds and grows with it, so that finding
    // duplicates needs no search through the list.
    QSet<QString> listed;
};

// Has three ways to answer: the prepared set for a walk from "/", a direct question for a path
// below another root, and a full search for a path a link led to outside the root.
bool isIndexed(const UnknownWalk& walk, const QString& path)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    if (path.startsWith(walk.rootPrefix))
        return walk.fromSystemRoot ? walk.indexed.contains(path) : index.holdsImageAt(path);
    // Reached through a link to outside the root.
    IndexCode code = kUnclassifiedIndex;
    return index.easySearchImage(path, &code) == kIndexNoErr;
}

// CheckJpgOrTif for a file named `name` at `path`: a plain ASCII suffix is
// judged by name here; anything else, PDFs and suffixes whose case mapping
// is not plain ASCII, goes to CheckJpgOrTif itself.
bool isListedKind(const QString& name, const QString& path)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView suffix = QStringView(name).mid(dot + 1);
    // Holds the first three letters only and is read only after the length is known to be three.
    // The loop still goes through a longer suffix, since a non-ASCII character anywhere in it
    // hands the decision to CheckJpgOrTif.
    char upper[3];
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        const char16_t c = suffix[i].unicode();
        if (c >= 0x80)
            return MFPIndexManager::CheckJpgOrTif(path);
        if (i < 3)
            upper[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
    }
    if (suffix.size() != 3)
        return false;
    const std::string_view kind(upper, 3);
    if (kind == "JPG" || kind == "TIF" || kind == "PCT" || kind == "PIC")
        return true;
    // The name alone does not settle a PDF: CheckJpgOrTif also wants a regular file that
    // CPDFImport accepts.
    return kind == "PDF" && MFPIndexManager::CheckJpgOrTif(path);
}

// `folder` is canonical, so an entry that is no link is canonical as it is
// named: only links are resolved.
// A folder entry: its name and kind as the folder gives them.
struct WalkEntry {
    QString name;
    unsigned char type;   // DT_UNKNOWN when the file system tells none
};

// What QDir::entryInfoList gives with every entry filter and QDir::Name
// order: all but "." and "..", sorted by name as QString compares; nothing
// when the folder cannot be read. Read directly: a QFileInfo for every file
// cost the walk more than everything else.
std::vector<WalkEntry> walkEntries(const QString& folder)
{
    std::vector<WalkEntry> entries;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // These two lead back to the folder itself and its parent, and would send the walk round
        // in circles.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // The name is copied at once, as the next readdir may overwrite the entry.
        entries.push_back({QFile::decodeName(name), entry->d_type});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
    return entries;
}

// Goes depth first and appends files in name order. With currentDepth 0 and maxDepth 1 only the
// files directly in the root are seen. The limit also ends a walk caught in links that lead back
// to a parent folder.
void walkUnknown(UnknownWalk& walk, const QString& folder, int currentDepth, int maxDepth, QStringList* list)
{
    if (currentDepth >= maxDepth)
        return;
    const std::vector<WalkEntry> entries = walkEntries(folder);
    for (const WalkEntry& entry : entries) {
        const QString& name = entry.name;
        // The root "/" already ends in a slash; a second one would give "//name", which matches no
        // canonical path in the index.
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
        unsigned char type = entry.type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            // lstat reports the link itself where stat would report its target, and links need
            // resolving below. Anything that is neither link nor folder is handled as a file.
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
                type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        const bool isLink = type == DT_LNK;
        QString resolved;
        bool isDir = false;
        if (isLink) {
            resolved = QFileInfo(path).canonicalFilePath();
            if (resolved.isEmpty())
                continue;   // a link to nothing
            isDir = QFileInfo(resolved).isDir();
        } else {
            resolved = path;
            isDir = type == DT_DIR;
        }
        if (isDir) {
            // The exclusion looks at the entry's own name, the volume test at the resolved folder.
            // Folders are dealt with before the dot-name test below, so a folder with a leading
            // dot is entered.
            if (MFPIndexManager::CheckExclusionFolders(name) && !isVolume(resolved))
                walkUnknown(walk, resolved, currentDepth + 1, maxDepth, list);
            continue;
        }
        if (name.startsWith(QLatin1Char('.')))
            continue;   // dot-names are the invisible files here
        // A link's kind is its target's.
        if (!(isLink ? MFPIndexManager::CheckJpgOrTif(resolved) : isListedKind(name, resolved)))
            continue;
        // The same file can turn up directly and through a link. Both give one resolved path, so
        // it is listed once.
        if (!isIndexed(walk, resolved) && !walk.listed.contains(resolved)) {
            walk.listed.insert(resolved);
            list->append(resolved);
        }
    }
}

} // namespace

// Appends to the caller's list and keeps what is in it. A folder that does not exist leaves the
// list unchanged.
void MFPIndexManager::getUnknownClassificationFileList(const QString& folder, int currentDepth, int maxDepth,
    QStringList* list)
{
    if (!list || currentDepth >= maxDepth)
        return;
    // The walk builds every path upon this one, so it must be canonical for the paths to match
    // those in the index.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return;
    UnknownWalk walk;
    walk.rootPrefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    walk.fromSystemRoot = root == QLatin1String("/");
    if (walk.fromSystemRoot) {
        QVariantList pictures;
        ShelfwrightWrapper::sharedShelfwrightWrapper().easyGetImages(root, std::nullopt, &pictures);
        walk.indexed.reserve(pictures.size());
        for (const QVariant& picture : std::as_const(pictures))
            walk.indexed.insert(picture.toMap().value(QLatin1String(kFileNameOfIndexItem)).toString());
    }
    walk.listed = QSet<QString>(list->cbegin(), list->cend());
    walkUnknown(walk, root, currentDepth, maxDepth, list);
}

// Builds a tree of menus from the flat index list, one level per pair of digits. Parents must come
// before their children: 5000000 becomes a top entry, 5120000 then opens a submenu on it, and
// 5120300 opens one on 5120000. Returns null if the index cannot be read; otherwise the menu
// belongs to parent.
QMenu* MFPIndexManager::makeContextMenu(const CategoryChosen& chosen, bool, QWidget* parent)
{
    QVariantList all;
    if (ShelfwrightWrapper::sharedShelfwrightWrapper().getAllIndex(&all, kIndexItemName | kIndexItemIndex | kIndexItemAttribute)
        != kIndexNoErr)
        return nullptr;
    auto* root = new QMenu(parent);
    const auto entryWithTag = [](QMenu* menu, IndexCode tag) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == tag && !action->isSeparator())
                return action;
        }
        return nullptr;
    };
    // The inner function copies chosen, because the menu outlives this call and the caller's
    // reference may not. Having the action as context ends the connection with it.
    const auto connectChoice = [&chosen](QAction* action) {
        QObject::connect(action, &QAction::triggered, action, [chosen, action] {
            if (chosen)
                chosen(action->data().toInt());
        });
    };
    for (const QVariant& value : std::as_const(all)) {
        const QVariantMap category = value.toMap();
        const IndexCode code = category.value(QLatin1String(kIndexOfIndexItem)).toInt();
        const QString name = category.value(QLatin1String(kFileNameOfIndexItem)).toString();
        // The unclassified entry is not taken from the index list but added at the end.
        if (code <= 0)
            continue;
        QMenu* menu = root;
        for (int depth = 0; depth <= 3; ++depth) {
            if (depth > 0 && nodeIDAtDepth(code, depth) == 0)
                continue;   // no level left here: look at the next
            // Looks for this code's ancestor at the current depth. If it is absent, the entry
            // itself goes in at this point and its search ends.
            QAction* found = entryWithTag(menu, categoryIDAtDepth(code, depth));
            if (!found) {
                QAction* action = menu->addAction(name);
                action->setData(code);
                // A top level is a heading for its submenu and files nothing when chosen.
                if (depth > 0)
                    connectChoice(action);
                break;
            }
            // An entry gets its submenu only when its first child arrives. If the entry found is
            // the code itself, the index has named it twice.
            if (!found->menu()) {
                if (found->data().toInt() == code)
                    break;   // listed already
                auto* sub = new QMenu(found->text(), menu);
                found->setMenu(sub);
                QAction* action = sub->addAction(name);
                action->setData(code);
                connectChoice(action);
                break;
            }
            menu = found->menu();
            if (depth == 3)
                break;   // every level walked: already in the menu
        }
    }
    // A top level that got no children could not be used for filing, so it goes. The unclassified
    // entry has no submenu either and therefore must be added after this loop.
    for (QAction* action : root->actions()) {
        if (!action->menu()) {
            root->removeAction(action);
            delete action;
        }
    }
    QAction* unclassified = root->addAction(LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4")));
    unclassified->setData(kUnclassifiedIndex);
    connectChoice(unclassified);
    return root;
}

// Refiles each picture of a renamed folder under its new path with the same category. Renaming
// "/pics/old" to "/pics/new" turns "/pics/old/a.jpg" into "/pics/new/a.jpg". One refused picture
// makes the result false, but the rest are still moved.
bool MFPIndexManager::changeCategoryForDirNameChange(const QString& oldFolder, const QString& newFolder)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    QVariantList pictures;
    index.easyGetImages(oldFolder, std::nullopt, &pictures);
    bool refiled = true;
    for (const QVariant& entry : std::as_const(pictures)) {
        const QVariantMap picture = entry.toMap();
        const QString path = picture.value(QLatin1String(kFileNameOfIndexItem)).toString();
        // The index may spell the folder in another case than the caller does. Only this first
        // occurrence is replaced, so a later folder or file of the same name keeps its name.
        const qsizetype at = path.indexOf(oldFolder, 0, Qt::CaseInsensitive);
        if (path.isEmpty() || at < 0)
            continue;
        const IndexCode code = picture.value(QLatin1String(kIndexOfIndexItem)).toInt();
        const QString moved = QString(path).replace(at, oldFolder.size(), newFolder);
        // With equal paths the second call below would undo the filing just made by the first.
        if (moved == path)
            continue;
        // The new path first: a path the index cannot hold (a line feed in
        // the new name) leaves the picture filed under its old path instead
        // of under none.
        if (index.easyChangeImage(moved, code) != kIndexNoErr) {
            refiled = false;
            continue;
        }
        index.easyChangeImage(path, -1);
    }
    return refiled;
}

// Takes the remembered paths over in one step and unfiles them after the lock is released, so
// other threads do not wait for the index. A path remembered meanwhile goes into the emptied list
// and stays for the next call.
void MFPIndexManager::removeAllScanImageforShelfwright()
{
    QStringList paths;
    {
        const std::scoped_lock lock(mTemporaryMutex);
        paths.swap(mTemporaryScanImages);
    }
    // Temporary as the filings were: a push-scan instance announces nothing.
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    for (const QString& path : std::as_const(paths))
        index.easyChangeImage(path, kUnclassifiedIndex, Registration::Temporary);
}
