/*
 * Carries out the folder tree's actions on disk, then tells the tree and the picture views what
 * changed. Paste and drop work out a target path, settle name conflicts through the shared copy
 * panel and hand the work to copyReplacing, which builds the copy in a staging folder beside the
 * target and moves it into place by rename. Rename and trash check the rules first and touch the
 * disk after that. The tree is reached only through the callbacks in mTree, and views are notified
 * only after the disk change has succeeded.
 */
#include "FolderOperations.h"

#include "AlertService.h"
#include "CopyProgressSheet.h"
#include "LocalizedString.h"
#include "MFPIndexManager.h"
#include "MFPCopyAlertPanelController.h"
#include "NavigationTargets.h"
#include "Pasteboard.h"
#include "ShelfwrightWrapper.h"
#include "Timer.h"
#include "Workspace.h"
#include "mfpAlert.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <filesystem>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Goes through encodeName so that std::filesystem sees the same bytes as the direct system calls
// below.
fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// The last part of a path, for messages and targets. "/" has no last part and comes back whole; so
// would "/a/", which is why callers clean their paths first.
QString nameOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Uses lstat, so a link counts as an item even when what it points to is gone. Any lstat error,
// not just a missing item, reads as absent.
bool itemExists(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool syncFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// One hook shared by all instances, empty until a test sets it.
FolderOperations::BeforeRenameHook& beforeRenameHook()
{
    static FolderOperations::BeforeRenameHook hook;
    return hook;
}

} // namespace

// The hook stays set until replaced; an empty one switches it off, since rename tests it before
// calling.
void FolderOperations::setBeforeRenameHookForTest(BeforeRenameHook hook)
{
    beforeRenameHook() = std::move(hook);
}

FolderOperations::FolderOperations(const FolderTreeRules& rules, Tree tree, QWidget* window)
    : mRules(rules), mTree(std::move(tree)), mWindow(window)
{
}

void FolderOperations::alert(const char* key, const QString& argument, bool withArgument)
{
    const QString messageKey = QString::fromLatin1(key);
    QString text = LocalizedString(messageKey);
    // Texts without a %1 are left alone, because QString::arg warns when it finds no marker to
    // fill.
    if (withArgument && text.contains(QLatin1String("%1")))
        text = text.arg(argument);
    mfp_Alert_StdOkAlert_Filled(0, messageKey, text, mWindow);
}

QString FolderOperations::conflictMessage(const QString& source, const QString& target) const
{
    const QDateTime sourceDate = QFileInfo(source).lastModified();
    const QDateTime targetDate = QFileInfo(target).lastModified();
    // An older source gives 111, a newer one 112, and dates that are neither earlier nor later
    // give 113.
    const char* key = sourceDate < targetDate ? "IDS_TESRX_MSG_111"
        : sourceDate > targetDate             ? "IDS_TESRX_MSG_112"
                                              : "IDS_TESRX_MSG_113";
    return LocalizedString(QString::fromLatin1(key)).arg(nameOf(target));
}

void FolderOperations::copyToPasteboard(const QString& folder)
{
    if (folder.isEmpty())
        return;
    auto* data = new QMimeData;
    Pasteboard::setFiles(*data, {folder});
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Counts up from 2 until a name is free. The number goes before the last suffix of a file, so
// "x.tar.gz" becomes "x.tar (2).gz", while a folder's dots belong to its name: "v1.2" becomes
// "v1.2 (2)". The name is free only at the moment of the test; nothing reserves it.
QString FolderOperations::duplicatePath(const QString& path)
{
    const QFileInfo info(path);
    const bool folder = info.isDir();
    const QString base = folder ? info.fileName() : info.completeBaseName();
    const QString suffix = folder || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = joined(info.path(), QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!itemExists(candidate))
            return candidate;
    }
}

bool FolderOperations::copyReplacing(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& why) {
        // Callers may pass no error string; the result is false either way.
        if (error)
            *error = why;
        return false;
    };
    const QString folder = QFileInfo(target).path();
    // The staging folder sits in the target's own folder because rename cannot cross file systems.
    // Its leading dot keeps it out of the tree, and its destructor removes it with whatever it
    // still holds on every return below.
    QTemporaryDir staging(joined(folder, QStringLiteral(".tessaro-copy-XXXXXX")));
    if (!staging.isValid())
        return fail(staging.errorString());
    const fs::path staged = toPath(joined(staging.path(), nameOf(target)));
    std::error_code code;
    const fs::path from = toPath(source);
    // The status of the link itself is asked, so a link to a folder is not walked as a folder.
    if (fs::is_directory(fs::symlink_status(from, code))) {
        fs::copy(from, staged, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    } else {
        fs::copy_file(from, staged, code);
        // The file's data is flushed before the rename gives it the target's name; otherwise a
        // crash could leave that name on incomplete contents.
        if (!code && !syncFile(staged))
            return fail(QStringLiteral("sync failed"));
    }
    if (code)
        return fail(QString::fromStdString(code.message()));
    const QByteArray to = QFile::encodeName(target);
    if (itemExists(target) && fs::is_directory(fs::symlink_status(toPath(target), code))) {
        // A folder cannot be renamed over a folder with contents: swap the
        // two in one step; the old one is then removed with the staging folder.
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
            return true;
        // These three codes mean that the kernel or file system cannot exchange, and lead to the
        // two-step way below. Anything else is a real failure and ends the copy.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return fail(QString::fromLocal8Bit(strerror(errno)));
        // Without the exchange: the old folder steps aside into the staging
        // folder, and comes back when the new one cannot take its place.
        const QByteArray aside = QFile::encodeName(joined(staging.path(), nameOf(target) + QStringLiteral(".aside")));
        if (::rename(to.constData(), aside.constData()) != 0)
            return fail(QString::fromLocal8Bit(strerror(errno)));
        if (::rename(staged.c_str(), to.constData()) != 0) {
            // Taken before the rename back, which may overwrite errno.
            const QString why = QString::fromLocal8Bit(strerror(errno));
            ::rename(aside.constData(), to.constData());
            return fail(why);
        }
        return true;
    }
    // Here the target is free or not a folder, and rename replaces an existing file in one step,
    // so readers see the old file or the new one.
    if (::rename(staged.c_str(), to.constData()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    return true;
}

bool FolderOperations::paste(const QString& target)
{
    if (target.isEmpty())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QStringList files = data ? Pasteboard::files(*data) : QStringList();
    // Only the first item on the clipboard counts, and it must be a folder.
    if (files.isEmpty() || !QFileInfo(files.first()).isDir()) {
        AlertService::shared().beep();
        return false;
    }
    return pasteFolder(files.first(), target);
}

bool FolderOperations::pasteFolder(const QString& sourcePath, const QString& targetFolder)
{
    const QString source = QDir::cleanPath(sourcePath);
    const QString folder = QDir::cleanPath(targetFolder);
    // The folder that holds the volumes takes no folders of its own.
    for (const QString& root : mRules.roots) {
        // With a root "/media/usb", a paste into "/media" is refused, unless "/media" is a root
        // itself. The root "/" is passed over.
        if (root != QLatin1String("/") && QFileInfo(root).path() == folder && !mRules.isRoot(folder)) {
            alert("IDS_TESRX_MSG_118", nameOf(source));
            return false;
        }
    }
    const QString name = nameOf(source);
    const QString target = joined(folder, name);
    if (QFile::encodeName(target).size() + QFile::encodeName(name).size() > kMaxCopyBytes) {
        alert("IDS_TESRX_MSG_118", name);
        return false;
    }
    // Pasting "/a/b" into "/a" gives the target "/a/b" again: the folder is then duplicated beside
    // itself instead of replaced.
    const bool duplicate = target == source;
    // Copying "/a" into "/a/b" would place the copy inside the tree being read, so it is refused,
    // as is copying "/".
    if (source == QLatin1String("/") || (!duplicate && isSameOrChildFolder(source, target))) {
        alert("IDS_TESRX_MSG_118", name);
        return false;
    }
    MFPCopyAlertPanelController& panel = MFPCopyAlertPanelController::sharedSharedCopyAlertPanelController();
    // The panel is shared, so state from an earlier copy has to be cleared first.
    panel.resetAll(false);
    CopyProgressSheet progress(mWindow);
    progress.copying(name, folder);
    bool copied = false;
    if (duplicate) {
        copied = copyReplacing(source, duplicatePath(source));
    } else {
        // Relies on the order of the panel's answers: those below kOverwrite leave the target
        // alone and end the paste without an alert.
        if (itemExists(target) && !panel.isAll()
            && panel.showAlertWithMessage(conflictMessage(source, target)) < MFPCopyAlertPanelController::kOverwrite)
            return false;
        copied = copyReplacing(source, target);
    }
    if (!copied) {
        alert("IDS_TESRX_MSG_118", name);
        return false;
    }
    // After a duplicate, target still names the source, which has not changed, so there is nothing
    // to update.
    if (!duplicate)
        NavigationTargets::current().updateSelectedImagesAfterCopyFile(target);
    // The callback may be unset, and calling an empty std::function throws.
    if (mTree.refresh)
        mTree.refresh();
    return true;
}

bool FolderOperations::trash(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(path);
    // Tested before the question, so nobody is asked to confirm something that will be refused.
    if (mRules.isUntouchable(folder)) {
        alert("IDS_FOLDERTREE_MSG_1", nameOf(folder));
        return false;
    }
    AlertRequest question;
    question.messageKey = QStringLiteral("IDS_FOLDERTREE_MSG_2");
    question.messageText = LocalizedString(question.messageKey).arg(nameOf(folder));
    question.informativeText = QStringLiteral(" ");
    question.alertType = 2;
    question.buttons = {LocalizedString(QStringLiteral("IDS_POP_MENU_MSG5")),
        LocalizedString(QStringLiteral("IDS_TESRX_MSG_18"))};
    question.parent = mWindow;
    // Only answer 0 goes on to the trash.
    if (AlertService::shared().runAlert(question) != 0)
        return false;
    if (!Workspace::recycle(folder)) {
        AlertService::shared().beep();
        return false;
    }
    if (mTree.refresh)
        mTree.refresh();
    // The trashed folder can no longer be selected, so its parent is.
    if (mTree.selectForThumbnailArea)
        mTree.selectForThumbnailArea(QFileInfo(folder).path());
    return true;
}

bool FolderOperations::rename(const QString& oldFullPath, const QString& newName, const QString& oldDisplayName)
{
    // Both names are brought to composed form, so that the same text typed or stored in different
    // forms compares equal.
    const QString old = QDir::cleanPath(oldFullPath.normalized(QString::NormalizationForm_C));
    const QString name = newName.normalized(QString::NormalizationForm_C);
    const QString target = joined(QFileInfo(old).path(), name);
    // Length is measured in decomposed form, where an accented letter takes more than one unit: 40
    // times "é" counts 80 and is over the limit of 64.
    if (name.normalized(QString::NormalizationForm_D).size() > kMaxNameUnits) {
        alert("IDS_ERROR9_MSG_8", QString::number(kMaxNameUnits));
        return false;
    }
    // A name with a leading dot would also vanish from the tree, whose listing skips such entries.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.'))) {
        alert("IDS_ERROR4_MSG_11", QString(), false);
        return false;
    }
    // Names compare exactly: a change of letter case is a new name here.
    if (name == oldDisplayName.normalized(QString::NormalizationForm_C))
        return false;
    if (mRules.isUntouchable(old)) {
        alert("IDS_TESRX_MSG_121", QString(), false);
        return false;
    }
    // An empty name is stopped here too: its target is the parent path with a slash at the end,
    // which exists.
    if (itemExists(target)) {
        alert("IDS_TESRX_MSG_110", nameOf(old));
        return false;
    }
    if (checkLocked(old)) {
        alert("IDS_TESRX_MSG_122", nameOf(old));
        return false;
    }
    if (!itemExists(old)) {
        alert("IDS_TESRX_MSG_121", QString(), false);
        return false;
    }
    // A rename needs write and search rights on the folder that holds the
    // item, for this user with all its groups.
    const QByteArray parent = QFile::encodeName(QFileInfo(old).path());
    // AT_EACCESS asks for the effective user, the one the rename itself is judged by; plain access
    // checks use the real one.
    if (::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        alert("IDS_TESRX_MSG_122", nameOf(old));
        return false;
    }
    // Runs between the checks and the rename, so a test can change the disk in that gap.
    if (beforeRenameHook())
        beforeRenameHook()(old, target);
    const QByteArray from = QFile::encodeName(old);
    const QByteArray to = QFile::encodeName(target);
    // Never over an item that appeared since the test above.
    const bool renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    // Saved at once, because the itemExists calls below may overwrite errno.
    const int reason = renamed ? 0 : errno;
    // After a reported failure nothing is removed: the two names are looked
    // at again, and only a rename that did happen counts as one.
    if (!renamed && !(!itemExists(old) && itemExists(target))) {
        alert(reason == EACCES || reason == EPERM ? "IDS_TESRX_MSG_122" : "IDS_TESRX_MSG_121", nameOf(old));
        return false;
    }
    NavigationTargets::current().changeDirNameFrom(old, target);
    MFPIndexManager::sharedMFPIndexManager().changeCategoryForDirNameChange(old, target);
    if (mTree.selectForThumbnailArea) {
        // The timer holds copies of the callback and the path, not this object, which may be gone
        // when it fires. The delay lets the caller finish before the tree is rebuilt.
        auto select = mTree.selectForThumbnailArea;
        Timer::singleShot(10, [select, target] { select(target); });
    }
    return true;
}

bool FolderOperations::dropCopy(const QStringList& paths, const QString& folderPath, const QString& selectedFolder)
{
    // Folder, selection and each dropped path get the same form, since they are compared as plain
    // strings below.
    const QString folder = QDir::cleanPath(folderPath.normalized(QString::NormalizationForm_C));
    const QString selected = QDir::cleanPath(selectedFolder.normalized(QString::NormalizationForm_C));
    CopyProgressSheet progress(mWindow, paths.size());
    MFPCopyAlertPanelController& panel = MFPCopyAlertPanelController::sharedSharedCopyAlertPanelController();
    panel.resetAll(paths.size() > 1);
    // Holds the latest answer, reused for later conflicts once the panel reports that it applies
    // to all.
    std::int64_t lastAnswer = MFPCopyAlertPanelController::kOverwrite;
    bool landedInSelected = false;
    for (const QString& rawPath : paths) {
        // Stopping here keeps the copies already made, and the flush after the loop still runs.
        if (!progress.sheet.mIdle())
            break;
        if (rawPath.isEmpty())
            continue;
        const QString path = QDir::cleanPath(rawPath.normalized(QString::NormalizationForm_C));
        const QString name = nameOf(path);
        // Folder and name are added in encoded bytes, without the slash between them: 800 and 23
        // pass, 800 and 24 are refused. Only this picture is skipped.
        if (QFile::encodeName(folder).size() + QFile::encodeName(name).size() > kMaxCopyBytes) {
            alert("IDS_TESRX_MSG_118", name);
            continue;
        }
        progress.copying(name, folder);
        QString target = joined(folder, name);
        const bool duplicate = path == target;
        if (duplicate) {
            target = duplicatePath(path);
        } else if (itemExists(target)) {
            const std::int64_t answer = panel.isAll() ? lastAnswer : panel.showAlertWithMessage(conflictMessage(path, target));
            lastAnswer = answer;
            if (answer == MFPCopyAlertPanelController::kNotOverwrite)
                continue;
            // Cancel ends the whole drop, while kNotOverwrite skips just one picture.
            if (answer == MFPCopyAlertPanelController::kCancel)
                break;
        }
        if (!copyReplacing(path, target)) {
            alert("IDS_TESRX_MSG_118", name);
            continue;
        }
        if (!duplicate) {
            ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
            // Starts as unclassified, so a lookup that leaves it untouched marks the copy as
            // unclassified. The copy otherwise takes over the source's code.
            IndexCode code = kUnclassifiedIndex;
            index.easySearchImage(path, &code);
            index.easyChangeImage(target, code);
            NavigationTargets::current().updateSelectedImagesAfterCopyFile(target);
        }
        if (QFileInfo(target).path() == selected)
            landedInSelected = true;
    }
    // Done once after the loop, however many copies landed in the folder shown.
    if (landedInSelected)
        NavigationTargets::current().flushCache();
    // True also after a cancel or when pictures were skipped, so it does not tell whether anything
    // was copied.
    return true;
}
