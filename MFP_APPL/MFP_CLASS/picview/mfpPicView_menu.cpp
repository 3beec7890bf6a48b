// The grid's context menu and its actions: check and uncheck, check or
// uncheck all, copy and paste through the system clipboard, the trash, the
// large view, refresh and rename.
//
// Files go to the clipboard as text/uri-list (with the form file managers
// paste from) and, for one picture, as image data; they come in the same
// way from other applications. Pasting never replaces a file unless the
// user says so, and then only once the copy is complete.

#include "mfpPicView.h"

#include "AlertService.h"
#include "CopyProgressSheet.h"
#include "COutfoldry.h"
#include "ImageFileWriter.h"
#include "LocalizedString.h"
#include "MFPCopyAlertPanelController.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "NSImageImporter.h"
#include "Pasteboard.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ShelfwrightWrapper.h"
#include "Workspace.h"
#include "mfpAlert.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpUtil.h"
#include "SelectedImageList.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace {

// The tag is the link between table, menu and actions: it is stored as the action's data, looked
// up again for the title, and switched on when the item is chosen. Separators pair tag 0 with a
// null key, so a real item must not use 0.
struct MenuItem {
    int tag;
    const char* titleKey;
};

// In the order the menu shows them; 0 is a separator.
constexpr MenuItem kMenuItems[] = {
    { mfpPicView::kMenuZoom, "IDS_POP_MENU_MSG1" },
    { 0, nullptr },
    { mfpPicView::kMenuCheck, "IDS_POP_MENU_MSG8" },
    { mfpPicView::kMenuUncheck, "IDS_POP_MENU_MSG9" },
    { mfpPicView::kMenuCheckAll, "IDS_POP_MENU_MSG10" },
    { mfpPicView::kMenuUncheckAll, "IDS_POP_MENU_MSG11" },
    { 0, nullptr },
    { mfpPicView::kMenuCopy, "IDS_POP_MENU_MSG4" },
    { mfpPicView::kMenuPaste, "IDS_POP_MENU_MSG3" },
    { 0, nullptr },
    { mfpPicView::kMenuTrash, "IDS_POP_MENU_MSG5" },
    { 0, nullptr },
    { mfpPicView::kMenuRefresh, "IDS_POP_MENU_MSG7" },
    { mfpPicView::kMenuRename, "IDS_SUB_MSG_44" },
    { mfpPicView::kMenuCategory, "IDS_CATEGORY_MSG_48" },
};

// A path and a name of this many bytes together make a path too long for
// the folders the application writes to.
constexpr qsizetype kPathLimitBytes = 824;

// Looks the tag up in the table from the top. Tag 0 finds a separator row and an unknown tag finds
// none; both give null, which updateMenuItem takes as the sign to leave the action alone.
const char* titleKeyOf(int tag)
{
    for (const MenuItem& item : kMenuItems) {
        if (item.tag == tag)
            return item.titleKey;
    }
    return nullptr;
}

// The error alert of `key` with `argument` filled in (it beeps).
void failureAlert(const char* key, const QString& argument, QWidget* window)
{
    const QString messageKey = QString::fromLatin1(key);
    mfp_Alert_StdOkAlert_Filled(0, messageKey, LocalizedString(messageKey).arg(argument), window);
}

// The panel question for a file of the same name: by which one is newer.
const char* overwriteQuestion(const QString& source, const QString& existing)
{
    // A source older than the existing file gives message 111, a newer one 112, and equal times
    // 113.
    const QDateTime from = QFileInfo(source).lastModified();
    const QDateTime there = QFileInfo(existing).lastModified();
    if (from < there)
        return "IDS_TESRX_MSG_111";
    if (from > there)
        return "IDS_TESRX_MSG_112";
    return "IDS_TESRX_MSG_113";
}

// Copies `source` beside itself under the first free name for its own name.
StatusCode duplicate(const QString& source, QString* copy)
{
    const QFileInfo info(source);
    // The dot belongs to the extension, so a name without a suffix gets no trailing dot. For
    // "a.tar.gz" the base is "a.tar" and the extension ".gz".
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Starting with the duplicate-name code lets the loop run its first turn. Afterwards only that
    // same code leads to another try; success or another error ends the loop at once.
    StatusCode status = kDupFNErr;
    // Another writer may take the free name first; the copy never replaces it.
    for (int attempt = 0; attempt < 8 && status == kDupFNErr; ++attempt) {
        // The name is asked for again on each turn, because the one found before has just turned
        // out to be taken. After eight taken names the caller gets kDupFNErr.
        const QString name = mfp_Util_NSGetDocumentFileNameForPCSave(
            QUrl::fromLocalFile(info.path()), info.completeBaseName(), extension);
        if (name.isNull())
            return kIoErr;
        *copy = info.path() + QLatin1Char('/') + name;
        // The path is stored in *copy before the copying, so it is only meaningful to the caller
        // when the status is kNoErr.
        status = CopyFileAtURLforResult(QUrl::fromLocalFile(source), QUrl::fromLocalFile(*copy), true);
    }
    return status;
}

} // namespace

void mfpPicView::mMakeMenu()
{
    // The grid is the parent, so Qt deletes the menu together with it.
    mMenu = new QMenu(this);
    mMenu->setObjectName(QStringLiteral("gridMenu"));
    for (const MenuItem& item : kMenuItems) {
        if (item.tag == 0) {
            mMenu->addSeparator();
            continue;
        }
        QAction* action = mMenu->addAction(LocalizedString(QString::fromLatin1(item.titleKey)));
        // updateMenuItem and menuButtonAction recognise an item by this number alone, not by its
        // text or position.
        action->setData(item.tag);
    }
    connect(mMenu, &QMenu::triggered, this, [this](QAction* item) { menuButtonAction(item); });
}

// Replaces the menu without deleting the former one. The new menu's actions must carry the kMenu
// tags as data: an action without a known tag is neither updated nor acted on. With null,
// menuForEvent returns null and no context menu opens.
void mfpPicView::setMenu(QMenu* menu)
{
    // A null slot drops each connection from this signal to the grid, the lambda included. Without
    // it the former menu would go on triggering actions here, and setting the same menu twice
    // would run each action twice.
    if (mMenu)
        disconnect(mMenu, &QMenu::triggered, this, nullptr);
    mMenu = menu;
    if (mMenu)
        connect(mMenu, &QMenu::triggered, this, [this](QAction* item) { menuButtonAction(item); });
}

// Turns the request into a right-button press so that menuForEvent can use the same hit test as
// the mouse code. popup() returns at once, so whatever the chosen action needs later has to be
// kept in members.
void mfpPicView::contextMenuEvent(QContextMenuEvent* event)
{
    QMouseEvent press(QEvent::MouseButtonPress, event->pos(), event->globalPos(), Qt::RightButton,
        Qt::RightButton, event->modifiers());
    if (QMenu* menu = menuForEvent(&press))
        menu->popup(event->globalPos());
}

// Settles the selection, then records the target paths, then enables the items for them. The order
// matters: the paths are read from the selection, and the item states from the paths.
QMenu* mfpPicView::menuForEvent(QMouseEvent* event)
{
    if (!mMenu)
        return nullptr;
    // The raw pointer refers to the event owned by mMenuEvent, so the two are cleared together and
    // later set together.
    mMenuEvent.reset();
    _menuActRightMouseClickEvent = nullptr;
    qint64 checkedTargets = 0;
    if (Handle<PicData>* block = mGetPicDataH(nullptr)) {
        std::int32_t kind = kClickNone;
        QRectF item;
        const qint64 index = mGetClickInfo(event, &kind, &item);
        HandleLock<PicData> lock(*block);
        const bool hitsPicture = index >= 0 && index < qint64(lock.size()) && kind != kClickNone
            && lock[std::size_t(index)].loadState == PicData::kLoaded && lock[std::size_t(index)].isValid();
        // A right click on a selected picture keeps the whole selection; elsewhere it replaces it.
        // With 2, 3 and 5 selected, a click on 3 leaves all three as targets, a click on 4 leaves
        // only 4, and a click beside the pictures leaves none.
        if (!(hitsPicture && lock[std::size_t(index)].selected)) {
            for (PicData& record : lock.records())
                record.selected = false;
            if (hitsPicture)
                lock[std::size_t(index)].selected = true;
        }
    }
    // The action works on this list and not on the selection as it is when the item is chosen, so
    // the targets stay those the menu was enabled for.
    _menuActTargetPaths = mGetSelectedPaths();
    for (const QString& path : std::as_const(_menuActTargetPaths)) {
        if (mIsImageCheckedAtPath(path))
            ++checkedTargets;
    }
    update();
    const bool hasItems = mGetNumOfItem() > 0;
    for (QAction* action : mMenu->actions())
        updateMenuItem(action, hasItems, _menuActTargetPaths.size(), checkedTargets);
    // Cloned because the press made in contextMenuEvent lives on that function's stack and is gone
    // before the user picks an item.
    mMenuEvent.reset(event->clone());
    // mouseDown and mouseUp compare the address of their event with this pointer to tell a menu
    // event from an ordinary click, so the clone itself must be passed to them.
    _menuActRightMouseClickEvent = mMenuEvent.get();
    return mMenu;
}

void mfpPicView::updateMenuItem(QAction* item, bool hasItems, qint64 numTargets, qint64 numSelectedItems)
{
    if (!item || item->isSeparator())
        return;
    const int tag = item->data().toInt();
    const char* key = titleKeyOf(tag);
    if (!key)
        return;
    item->setText(LocalizedString(QString::fromLatin1(key)));
    // An item stays disabled unless its case below finds a reason to enable it.
    bool enabled = false;
    switch (tag) {
    case kMenuZoom:
    case kMenuCopy:
    case kMenuTrash:
    case kMenuCategory:
        enabled = numTargets >= 1;
        break;
    // Enabled while at least one target is still unchecked. With three targets of which two are
    // checked, both Check and Uncheck are enabled; with all three checked, only Uncheck is.
    case kMenuCheck:
        enabled = numTargets >= 1 && numSelectedItems < numTargets;
        break;
    case kMenuUncheck:
        enabled = numTargets >= 1 && numSelectedItems >= 1;
        break;
    // Compares counts only: the item is disabled once as many pictures are checked as there are
    // files, and in an empty grid.
    case kMenuCheckAll:
        enabled = hasItems && mGetAllFiles(false).size() != mGetNumOfCheckedItem();
        break;
    case kMenuUncheckAll:
        enabled = mGetNumOfCheckedItem() >= 1;
        break;
    // The same two sources performPasteAction reads, files or else image data. The clipboard may
    // have no data object at all, hence the null test.
    case kMenuPaste: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        enabled = !filesInClipboard().isEmpty() || (data && data->hasImage());
        break;
    }
    case kMenuRefresh:
        enabled = true;
        break;
    // Exactly one target, since performNameChangeAction uses only the first path.
    case kMenuRename:
        enabled = numTargets == 1;
        break;
    default:
        break;
    }
    item->setEnabled(enabled);
}

void mfpPicView::menuButtonAction(QAction* item)
{
    if (!item)
        return;
    PicViewNeighbours& neighbours = PicViewNeighbours::current();
    // A local copy keeps the targets fixed while the action runs, even if the menu is opened again
    // and the member is rebuilt meanwhile.
    const QStringList targets = _menuActTargetPaths;
    switch (item->data().toInt()) {
    case kMenuZoom:
        neighbours.mAct_Zoom(this);
        break;
    case kMenuCheck:
        performSelectAction(targets);
        break;
    case kMenuUncheck:
        performUnselectAction(targets);
        break;
    // Check all, uncheck all and refresh are only announced by a signal; the work is done by
    // whatever is connected to it.
    case kMenuCheckAll:
        emit checkAllRequested();
        break;
    case kMenuUncheckAll:
        emit uncheckAllRequested();
        break;
    case kMenuCopy:
        performCopyAction(targets);
        break;
    case kMenuPaste:
        performPasteAction();
        break;
    case kMenuTrash:
        performTrashAction(targets);
        break;
    case kMenuRefresh:
        emit refreshRequested();
        break;
    case kMenuRename:
        performNameChangeAction(targets);
        break;
    case kMenuCategory:
        // The category view's submenu that files the pictures does not exist
        // yet; an item that does nothing would leave the user guessing.
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_CHANGE_CATEGORY_NOT_READY"), QString(), window(), nullptr);
        break;
    default:
        break;
    }
}

// Gives the clipboard's files, or an empty list when the clipboard has no data object, so callers
// need only test for empty.
QStringList mfpPicView::filesInClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? Pasteboard::files(*data) : QStringList();
}

void mfpPicView::performCopyAction(const QStringList& paths)
{
    if (paths.isEmpty()) {
        AlertService::shared().beep();
        return;
    }
    auto data = std::make_unique<QMimeData>();
    Pasteboard::setFiles(*data, paths);
    // One picture also goes as a picture, for applications that take no files.
    QImage picture;
    // If the picture cannot be read, the file list still goes to the clipboard without image data.
    if (paths.size() == 1 && NSImageImporter::getNSImagePhotoFromURL(QUrl::fromLocalFile(paths[0]), &picture) == kNoErr)
        data->setImageData(picture);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the data, so the unique_ptr has to let go of it here.
    clipboard->setMimeData(data.release());
    // Reads the clipboard back to learn whether the copy arrived. The lists must agree in order
    // and spelling, otherwise the user hears a beep.
    if (filesInClipboard() != paths)
        AlertService::shared().beep();
}

void mfpPicView::performPasteAction()
{
    // Into the folder the panel shows: My Box shows the save folder, the
    // folder view the chosen picture folder.
    constexpr std::int32_t kPasteIntoMyBoxViewMode = 5;
    const QString folder = diskViewMode() == kPasteIntoMyBoxViewMode ? gMFPGlobal.autoSaveDir.pathNSStr
                                                                     : gMFPGlobal.picturesDir.pathNSStr;
    const QStringList paths = filesInClipboard();
    bool changed = false;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // An empty folder path joined with a name is a file in the root folder.
        AlertService::shared().beep();
    } else if (!paths.isEmpty()) {
        // Files come before image data. A single picture copied by performCopyAction offers both,
        // and is therefore pasted as its file and not re-encoded as a PNG.
        changed = mCopyFilesToFolder(paths, folder, CopyFailureReport::EachFile);
    } else if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasImage()) {
        // A picture from an application that offers no file becomes a new file.
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        const QString name = mfp_Util_NSGetDocumentFileNameForPCSave(
            QUrl::fromLocalFile(folder), LocalizedString(QStringLiteral("IMG")), QStringLiteral(".png"));
        if (!picture.isNull() && !name.isNull()
            && ImageFileWriter::write(picture, folder + QLatin1Char('/') + name, {}, OutputFile::Commit::KeepExisting)
                == kNoErr) {
            changed = true;
        } else {
            failureAlert("IDS_TESRX_MSG_118", name, window());
        }
    }
    // The flag is up only while the signal is being emitted, so a receiver runs under it only if
    // it is connected directly and does its work before returning.
    const auto refresh = [this] {
        MFPPCInfoManager::setCountStop_class(true);
        emit refreshRequested();
        MFPPCInfoManager::setCountStop_class(false);
    };
    if (changed)
        refresh();
    refresh();
}

// Copies the files one by one and returns true if at least one was copied, even when others failed
// or the user stopped the batch. Folders and missing files are passed over with a beep and are not
// listed as failures.
bool mfpPicView::mCopyFilesToFolder(const QStringList& paths, const QString& folder, CopyFailureReport report)
{
    AlertService& alerts = AlertService::shared();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        alerts.beep();
        return false;
    }
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    MFPCopyAlertPanelController& panel = MFPCopyAlertPanelController::sharedSharedCopyAlertPanelController();
    panel.resetAll(paths.size() > 1);
    // The answer the apply-to-all box repeats: a file the user chose to keep
    // is never replaced by a later "all".
    std::int64_t rememberedAnswer = MFPCopyAlertPanelController::kOverwrite;
    QStringList failed;
    // For a summary the names are gathered and shown in one alert after the loop; otherwise each
    // failure is reported at once, and the batch goes on either way.
    const auto fail = [&](const QString& name) {
        if (report == CopyFailureReport::Summary) {
            failed.append(name);
            return;
        }
        failureAlert("IDS_TESRX_MSG_118", name, window());
    };
    bool changed = false;
    CopyProgressSheet copying(window());
    // File names may spell the same letter composed or decomposed, such as é as one character or
    // as e with a combining accent. Both sides are brought to form C so that the test for the same
    // folder is not misled.
    const QString destination = folder.normalized(QString::NormalizationForm_C);
    for (const QString& path : paths) {
        const QFileInfo source(path);
        if (!source.isFile()) {
            alerts.beep();
            continue;
        }
        // A false result ends the batch. Files copied so far stay, and the return value still
        // reports them.
        if (!copying.sheet.mIdle())
            break;
        const QString name = source.fileName();
        // Counts encoded bytes, not characters: in UTF-8 an é counts as two. The separator is not
        // counted, so a folder of 800 bytes takes a name of 23 bytes (823) but not one of 24
        // (824).
        if (QFile::encodeName(folder).size() + QFile::encodeName(name).size() >= kPathLimitBytes) {
            fail(name);
            continue;
        }
        copying.copying(name, folder);
        const QString target = folder + QLatin1Char('/') + name;
        QString written = target;
        StatusCode status;
        bool isCopy = true;
        if (path.normalized(QString::NormalizationForm_C) == destination + QLatin1Char('/') + name.normalized(QString::NormalizationForm_C)) {
            // Pasting a file into its own folder makes a second file under a free name, which
            // duplicate() returns in written. No question is asked, since nothing is replaced.
            isCopy = false;
            status = duplicate(path, &written);
        } else if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // Until the panel reports "all", each conflict is asked about anew. If the user
            // answers kNotOverwrite for all at the first conflict, the later ones are skipped
            // without a question.
            std::int64_t answer = rememberedAnswer;
            if (!panel.isAll()) {
                answer = panel.showAlertWithMessage(
                    LocalizedString(QString::fromLatin1(overwriteQuestion(path, target))).arg(name));
                rememberedAnswer = answer;
            }
            // Cancel ends the whole batch, while kNotOverwrite skips just this file. Neither
            // counts as a failure.
            if (answer == MFPCopyAlertPanelController::kCancel)
                break;
            if (answer == MFPCopyAlertPanelController::kNotOverwrite)
                continue;
            status = CopyFileAtURLReplacing(QUrl::fromLocalFile(path), QUrl::fromLocalFile(target), true);
        } else {
            // The same call duplicate() relies on not to replace a file, so one that appears after
            // the test above ends as a failure and is kept.
            status = CopyFileAtURLforResult(QUrl::fromLocalFile(path), QUrl::fromLocalFile(target), true);
        }
        if (status != kNoErr) {
            fail(name);
            continue;
        }
        // The new file is filed under its source's category. The lookup uses path, the entry uses
        // written, which differs from target for a duplicate.
        IndexCode category = kUnclassifiedIndex;
        index.easySearchImage(path, &category);
        index.easyChangeImage(written, category);
        if (isCopy)
            // A copy written over a listed picture leaves the selected-image list.
            SelectedImageList::current().removeImageFile(written);
        changed = true;
    }
    // Filled only in Summary mode; the alert shows one name per line.
    if (!failed.isEmpty()) {
        failureAlert("IDS_DROP_MSG_1", failed.join(QLatin1Char('\n')), window());
    }
    return changed;
}

// Stops at the first file that cannot be moved, leaving the rest untouched, and refreshes in every
// case.
void mfpPicView::performTrashAction(const QStringList& paths)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    for (const QString& path : paths) {
        if (!Workspace::recycle(path)) {
            AlertService::shared().beep();
            break;
        }
        // Done only after the move has succeeded, so a file that stays in the folder keeps its
        // category.
        index.easyChangeImage(path, kUnclassifiedIndex);
    }
    // Files moved before a failure are gone from the folder: the grid must not show them.
    MFPPCInfoManager::setCountStop_class(true);
    emit refreshRequested();
    MFPPCInfoManager::setCountStop_class(false);
}

void mfpPicView::performSelectAction(const QStringList& paths)
{
    SelectedImageList& selected = SelectedImageList::current();
    // Brackets the changes as one batch; the flag has to be lowered again after the loop.
    selected.setSelectingMultiImage(true);
    for (const QString& path : paths) {
        // A path the grid no longer holds gives null and is skipped. The mark is set, not toggled,
        // so a picture already checked stays checked.
        if (PicData* record = mGetPicDataPtrAtPath(path)) {
            record->checked = true;
            selected.addImage(*record);
        }
    }
    selected.setSelectingMultiImage(false);
    update();
}

void mfpPicView::performUnselectAction(const QStringList& paths)
{
    SelectedImageList& selected = SelectedImageList::current();
    selected.setSelectingMultiImage(true);
    for (const QString& path : paths) {
        if (PicData* record = mGetPicDataPtrAtPath(path))
            record->checked = false;
        // Outside the test on purpose of the list: a path without a record in the grid still
        // leaves the selected-image list.
        selected.removeImageFile(path);
    }
    selected.setSelectingMultiImage(false);
    update();
}

void mfpPicView::performNameChangeAction(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    if (PicData* record = mGetPicDataPtrAtPath(paths.first())) {
        // Only marks the record. The next press in the visible grid clears the mark on every
        // record in mouseDown.
        record->renamePending = 1;
        update();
    }
}
