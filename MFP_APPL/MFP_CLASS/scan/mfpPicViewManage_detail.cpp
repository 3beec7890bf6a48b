// The manager's handlers of the detail window's notifications and of the
// category change. Each works on the current picture list and the grid that
// shows it, and ignores a notification whose "ItemID" is not a number.

#include "mfpPicViewManage.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MendpixControler.h"
#include "NSImageImporter.h"
#include "ModelDescription.h"
#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "RosterDetailPictures.h"
#include "Rosterkeep.h"
#include "SearchViewMgr.h"
#include "mfpAlert.h"
#include "JobWindowClicks.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpStaticTextButton.h"
#include "SelectedImageList.h"

#include <QFileInfo>
#include <QWidget>

#include <optional>

namespace {

// Written as the status of a record whose picture could not be shown. A record with a status other
// than 0 is passed over by mAct_AllSelect here and by the save and mail tasks, even if it is
// checked.
constexpr std::int32_t kFileNotFound = -43;

// Looks at the stored type before converting. A text such as "12" would convert to 12 but is
// refused, and a missing key gives an invalid value that is refused the same way. A negative
// number passes here; withRecord turns it away later.
std::optional<qint64> itemID(const Notification& note)
{
    const QVariant value = note.userInfo.value(QStringLiteral("ItemID"));
    const int type = value.typeId();
    const bool number = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
        || type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Long
        || type == QMetaType::ULong || type == QMetaType::Short || type == QMetaType::UShort;
    if (!number)
        return std::nullopt;
    return value.toLongLong();
}

// A note without the "IsSltView" key reads as false, so its index is taken to count in the current
// picture list and not in the selected-image list.
bool fromSelectedList(const Notification& note)
{
    return note.userInfo.value(QStringLiteral("IsSltView")).toBool();
}

// Null when there is no list, or when the list's parent view is some other kind of view. Callers
// therefore test the grid before each use.
mfpPicView* gridOf(Rosterkeep* list)
{
    return list ? dynamic_cast<mfpPicView*>(list->parentView()) : nullptr;
}

// The list the detail window shows, kept for as long as it may be open.
RosterDetailPictures& detailPictures()
{
    // Built on the first call and alive until the program ends. mAct_Detail hands its address to
    // the detail window, which goes on using it after mAct_Detail has returned, so a local object
    // would not do.
    static RosterDetailPictures pictures;
    return pictures;
}

void redraw(mfpPicView* grid)
{
    if (grid)
        grid->update();
}

// The record at `index` of the current list, under the list's lock.
template <typename Action>
void withRecord(Rosterkeep* list, qint64 index, Action action)
{
    // The action runs while the block is locked and gets both the whole span and the one record.
    // With no list, no block, a negative index or one past the end it is not run at all, and the
    // callers notice this by a result variable that stays empty.
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block || index < 0)
        return;
    const HandleLock<PicData> lock(*block);
    // An index equal to the size is already outside: with 5 records, 4 is the last one accepted.
    if (index < qint64(lock.size()))
        action(lock.records(), lock[std::size_t(index)]);
}

void acceptLeftClicks(bool accept)
{
    acceptLeftClicksInJobWindows(accept);
}

} // namespace

// Makes the picture the detail window shows the single selected one. An index from the
// selected-image list just moves the highlight there and leaves the picture list alone; any other
// index counts in the current list, whose selection flags are rewritten before the grid is
// redrawn.
void mfpPicViewManage::selectFromDetail(const Notification& note)
{
    const std::optional<qint64> index = itemID(note);
    if (!index)
        return;
    if (fromSelectedList(note)) {
        SelectedImageList::current().setHilitedIndex(*index);
        return;
    }
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    withRecord(list, *index, [](std::span<PicData> records, PicData& record) {
        // The flags are cleared first and the wanted one is set last, because the record is itself
        // one of the records in the span. The other order would leave nothing selected.
        for (PicData& other : records)
            other.selected = false;
        record.selected = true;
    });
    redraw(gridOf(list));
}

// The note already carries the index of the picture now shown, so stepping back and stepping
// forward need the same work and the direction plays no part.
void mfpPicViewManage::closeviewPrev(const Notification& note)
{
    selectFromDetail(note);
}

void mfpPicViewManage::closeviewNext(const Notification& note)
{
    selectFromDetail(note);
}

// Brings the selected-image list into line with a check mark that is already stored in the record;
// the mark itself is not changed here. The record is copied out under the lock, then added if it
// is checked or removed by its path if not. With an index out of range both variables stay empty
// and neither call is made.
void mfpPicViewManage::closeviewSelect(const Notification& note)
{
    const std::optional<qint64> index = itemID(note);
    if (!index || fromSelectedList(note))
        return;
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    std::optional<PicData> checked;
    QString unchecked;
    withRecord(list, *index, [&](std::span<PicData>, PicData& record) {
        if (record.checked)
            checked = record;
        else
            unchecked = record.path;
    });
    // The browser is told after the list is unlocked: it may read the list.
    if (checked)
        SelectedImageList::current().addImage(*checked);
    else if (!unchecked.isEmpty())
        SelectedImageList::current().removeImageFile(unchecked);
    redraw(gridOf(list));
}

// Makes the grid forget what it holds of a picture whose file was rewritten. Under the lock the
// record loses its thumbnail and tool tip and its load state goes back to not requested; after the
// lock the panel's buttons, the selected-image list and the grid follow from the copy in
// `updated`.
void mfpPicViewManage::closeviewRetouchUpdate(const Notification& note)
{
    const std::optional<qint64> index = itemID(note);
    if (!index || fromSelectedList(note))
        return;
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    mfpPicView* grid = gridOf(list);
    std::optional<PicData> updated;
    withRecord(list, *index, [&](std::span<PicData>, PicData& record) {
        const QUrl url = QUrl::fromLocalFile(record.path);
        // When the path is empty or its file is gone, the record stays as it was and `updated`
        // stays empty, which ends the handler right after the lock is released.
        if (record.path.isEmpty() || !QFileInfo::exists(record.path) || !url.isValid())
            return;
        record.path = url.toLocalFile();
        record.url = url;
        record.loadState = PicData::kNotRequested;
        record.thumbnail = QImage();
        // The tag has to reach removeToolTip before it is zeroed below, since it is the grid's
        // handle for the old tip. Tag 0 means that no tip is registered.
        if (grid && record.toolTipTag != 0)
            grid->removeToolTip(record.toolTipTag);
        record.toolTipTag = 0;
        // The text becomes null and not just empty: mAct_AllSelect and
        // mRefreshAfterColorCorrection test isNull() to decide whether a tip must be made again.
        record.toolTip = QString();
        updated = record;
    });
    if (!updated)
        return;
    const std::int32_t mode = static_cast<std::int32_t>(gMFPGlobal.mediaMode);
    if (mode == 1 || mode == 2) {
        // The crop button appears pushed just when a real crop is set. A null rectangle means no
        // crop, and one equal to wholeRect() cuts nothing away, so both release the button.
        setTrimmingButtonPushed(!updated->trimRect.isNull() && updated->trimRect != PicData::wholeRect());
    }
    setColorCorrectButtonPushed(false);
    SelectedImageList::current().updatePicData(updated->path, *updated);
    if (grid) {
        grid->mFlushLineImage();
        grid->update();
    }
}

// Marks a picture that could not be shown as not found and takes away its check. The two sources
// of the index need different routes: an index in the selected-image list must first be turned
// into a path, while one in the current list leads straight to the record.
void mfpPicViewManage::closeviewInvalidImage(const Notification& note)
{
    const std::optional<qint64> index = itemID(note);
    if (!index)
        return;
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    mfpPicView* grid = nullptr;
    if (fromSelectedList(note)) {
        SelectedImageList& selected = SelectedImageList::current();
        selected.setHilitedIndex(*index);
        // The path is fetched before the removal because the loop below needs it to find the same
        // picture in the current list, where its index may be different.
        const QString path = selected.selectedImagePath();
        selected.removeSelectedImages();
        // An empty path gives no block, so the loop cannot match records that have no path
        // themselves.
        Handle<PicData>* block = list && !path.isEmpty() ? list->getPicDataH() : nullptr;
        if (block) {
            const HandleLock<PicData> lock(*block);
            // The loop does not stop at the first match, so if the same file is listed twice, both
            // records are marked.
            for (PicData& record : lock.records()) {
                if (record.path == path) {
                    record.status = kFileNotFound;
                    record.selected = false;
                    record.checked = false;
                }
            }
        }
        // Here the view to redraw is the one the selected-image list belongs to; in the other
        // branch it is the grid of the current list.
        grid = dynamic_cast<mfpPicView*>(selected.picView());
    } else {
        withRecord(list, *index, [](std::span<PicData>, PicData& record) {
            record.status = kFileNotFound;
            record.checked = false;
        });
        grid = gridOf(list);
    }
    if (grid) {
        grid->mFlushLineImage();
        grid->update();
    }
}

// Does nothing while a correction is still being processed. Otherwise it checks the selected-image
// view, gives the alert if that view's cache is invalid, and passes on to mAct_Mendpix with false,
// which leaves out the tests on the checked pictures.
void mfpPicViewManage::closeviewColorCorrect(const Notification&)
{
    if (MendpixControler::sharedMendpixControler().isColorCorrectProcessed())
        return;
    if (PicView* selected = SelectedImageList::current().picView()) {
        qint64 invalid = 0;
        if (selected->mIsCacheDBInvalid(&invalid, nullptr)) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
            return;
        }
    }
    mfpPicViewControl* controller = mGetCurrentViewController();
    mAct_Mendpix(controller ? controller->mGetCurrentContentView() : nullptr, false);
}

// Clicks in the job windows are refused before anything is tested, so each early return has to
// accept them again. The main menu is switched off only after the tests have passed, which is why
// those returns leave it alone.
bool mfpPicViewManage::mAct_ColorCorrect(PicView* view, qint64)
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("TaskMendpix"), 1);
    acceptLeftClicks(false);
    if (!Rosterkeep::currentRosterkeep()) {
        acceptLeftClicks(true);
        return false;
    }
    if (PicView* selected = SelectedImageList::current().picView()) {
        qint64 invalid = 0;
        if (selected->mIsCacheDBInvalid(&invalid, nullptr)) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
            acceptLeftClicks(true);
            return false;
        }
    }
    emit mainMenuEnableRequested(false);
    MendpixControler::sharedMendpixControler().mendpixAction(false);
    // Clicks come back when the image fix ends; one that never started must
    // not leave the windows deaf.
    if (!MendpixControler::sharedMendpixControler().isColorCorrectProcessed())
        acceptLeftClicks(true);
    if (view)
        view->update();
    return false;
}

// Opens the detail window on the current list. On success, clicks stay refused and the main menu
// stays disabled after the return, until closeviewClose gives both back. Each refusal returns
// false and accepts the clicks again before the menu has been touched.
bool mfpPicViewManage::mAct_Detail(PicView* view, qint64 item, bool trimmingMode)
{
    MFPPCInfoManager::cuntUPPCInfo(trimmingMode ? QStringLiteral("ToolCrop") : QStringLiteral("ToolZoomin"), 1);
    acceptLeftClicks(false);
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate;
    // Without a window nothing would ever post the close that gives the
    // clicks back.
    if (!list || !list->getPicDataH() || !detail) {
        acceptLeftClicks(true);
        return false;
    }
    mfpPicViewControl* controller = mGetCurrentViewController();
    if (PicView* grid = controller ? controller->mGetCurrentContentView() : nullptr) {
        qint64 validChecked = 0;
        if (grid->mIsCacheDBInvalid(&validChecked, nullptr)) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
            acceptLeftClicks(true);
            return false;
        }
    }
    const std::int32_t mode = static_cast<std::int32_t>(gMFPGlobal.mediaMode);
    // In modes 1 and 2 an empty list opens no window. In the other modes the window is asked to
    // open whatever the count.
    if ((mode == 1 || mode == 2) && list->numOfItems() <= 0) {
        acceptLeftClicks(true);
        return false;
    }
    emit mainMenuEnableRequested(false);
    detail->setImageListArea(SelectedImageList::current().picView());
    const ModelDescription* model = gMFPGlobal.modelDescription;
    // The thumbnail is shown first only in mode 3, and only if a model is known and its network
    // drive is available.
    const bool thumbnailFirst = mode == 3 && model && model->isNetworkDriveAvailable();
    // The list must be put into the shared object before mAct_Show receives its address, or the
    // window would start on the list of the previous call.
    detailPictures().setList(list);
    detail->mAct_Show(&detailPictures(), item, trimmingMode, mode, controller, QImage(), thumbnailFirst);
    if (view)
        view->update();
    return true;
}

// mAct_Detail takes its pictures from the current list, so the selected-image list is made current
// just for that call. `picNum` therefore counts in the selected-image list.
bool mfpPicViewManage::mAct_DetailFromImageListView(qint64 picNum)
{
    Rosterkeep* remembered = Rosterkeep::currentRosterkeep();
    Rosterkeep::setCurrentRosterkeep(SelectedImageList::current().rosterkeep());
    if (gMFPGlobal.closeviewDelegate)
        gMFPGlobal.closeviewDelegate->setViewMode(1);
    const bool opened = mAct_Detail(nullptr, picNum, false);
    // Put back whether the window opened or not, since the grids and the handlers here all work on
    // the current list. The detail window keeps its pictures through the shared object filled by
    // mAct_Detail.
    Rosterkeep::setCurrentRosterkeep(remembered);
    return opened;
}

// The detail window names the usage counter to raise by one. A missing or empty name counts
// nothing.
void mfpPicViewManage::closeviewPCInfo(const Notification& note)
{
    const QString name = note.userInfo.value(QStringLiteral("PCInfoKey")).toString();
    if (!name.isEmpty())
        MFPPCInfoManager::cuntUPPCInfo(name, 1);
}

// The counterpart of a successful mAct_Detail: it accepts clicks again and enables the main menu.
// Both happen even when no browser window is there to be raised.
void mfpPicViewManage::closeviewClose(const Notification&)
{
    acceptLeftClicks(true);
    QWidget* window = PicViewNeighbours::current().browserWindow();
    // A hidden window is left hidden; only a visible one is brought to the front and made active.
    if (gMFPGlobal.closeviewDelegate && window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
    emit mainMenuEnableRequested(true);
    emit helpCheckRequested();
}

// Starts the image correction. With `taskBtn` true it works for the checked pictures, which are
// first tested for number and kind; with false, as from the detail window, these tests are skipped
// and another usage counter is raised. The tests come before clicks are refused, so their returns
// have nothing to give back.
void mfpPicViewManage::mAct_Mendpix(PicView* view, bool taskBtn)
{
    if (taskBtn) {
        MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("TaskMendpix"), 1);
        Rosterkeep* list = Rosterkeep::currentRosterkeep();
        Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
        if (!block) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR1_MSG_4"), QString(), nullptr, nullptr);
            return;
        }
        const qint64 checked = list->numOfItems() > 0 ? list->numOfCheckedItems() : 0;
        // From 1 to 999 checked pictures are allowed. 0 gives the alert for nothing checked, and
        // 1000 gives the one for too many.
        if (checked == 0 || checked > 999) {
            mfp_Alert_StdOkAlert_ResStr(2, checked == 0 ? QStringLiteral("IDS_ERROR9_MSG_1") : QStringLiteral("IDS_ERROR9_MSG_11"),
                QString(), nullptr, nullptr);
            return;
        }
        clearColorCorrectCheck();
        bool available = true;
        {
            const HandleLock<PicData> lock(*block);
            // The loop goes on after a failure, so each checked picture is passed to
            // isColorCorrectAvailableByPicData before mIsWrongFileType is read to choose the
            // message.
            for (std::size_t i = 0; i < lock.size(); ++i) {
                if (lock[i].checked && !isColorCorrectAvailableByPicData(&lock[i]))
                    available = false;
            }
        }
        if (!available) {
            const QString key = mIsWrongFileType ? QStringLiteral("IDS_ERROR9_MSG_41") : QStringLiteral("IDS_ERROR9_MSG_2");
            mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(LocalizedString(QStringLiteral("IDS_CORRECT_MSG_1"))),
                nullptr);
            return;
        }
    } else {
        MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolMendpix"), 1);
    }
    acceptLeftClicks(false);
    mfpPicViewControl* controller = mGetCurrentViewController();
    if (PicView* grid = controller ? controller->mGetCurrentContentView() : nullptr) {
        qint64 validSelected = 0;
        if (grid->mIsCacheDBInvalid(&validSelected, nullptr)) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
            acceptLeftClicks(true);
            return;
        }
    }
    emit mainMenuEnableRequested(false);
    // A run that could not start has ended already and given clicks and the menu back.
    MendpixControler::sharedMendpixControler().mendpixAction(taskBtn);
    if (view)
        view->update();
}

// The index popup is brought up to date in every mode; the rest is for the Computer mode alone.
// Pictures named in `updateFiles` that are also in the selected-image list get fresh tool tips
// there, then the panel of mode 4 reads its cache and category tree again, even when no file was
// named.
void mfpPicViewManage::chengeCategory(const QVariantList& updateFiles)
{
    SearchViewMgr::sharedSeachViewMgr().updateIndexPopup();
    if (gMFPGlobal.mediaMode != MediaMode::Computer)
        return;
    Rosterkeep* selected = SelectedImageList::current().rosterkeep();
    if (!updateFiles.isEmpty() && selected && selected->numOfItems() > 0) {
        QStringList updatedPaths;
        for (const QVariant& item : updateFiles) {
            // Names are compared in decomposed form on both sides. An é stored as one character
            // and an é stored as e plus an accent would otherwise count as different files.
            updatedPaths << item.toMap()
                                .value(QStringLiteral("kFileNameOfIndexItem"))
                                .toString()
                                .normalized(QString::NormalizationForm_D);
        }
        mfpPicView* grid = gridOf(Rosterkeep::currentRosterkeep());
        std::vector<std::pair<QString, PicData>> refreshed;
        if (Handle<PicData>* block = selected->getPicDataH()) {
            const HandleLock<PicData> lock(*block);
            for (std::size_t index = 0; index < lock.size(); ++index) {
                PicData& record = lock[index];
                if (!updatedPaths.contains(record.path.normalized(QString::NormalizationForm_D)))
                    continue;
                record.toolTip = QString();
                if (grid)
                    grid->mSetToolTipToData(record, qint64(index));
                // Copies are gathered under the lock and passed on in the loop after it, so the
                // block is no longer locked here when updateSelectedImageInfo runs.
                refreshed.emplace_back(record.path, record);
            }
        }
        for (const auto& [path, record] : refreshed)
            PicViewNeighbours::current().updateSelectedImageInfo(path, path, record);
    }
    if (mfpPicViewControl* disk = controllerForMode(4)) {
        disk->mAct_FlushCache(false);
        disk->selectCategoryTree();
    }
}

// Checks each picture of the grid that is valid and not yet checked, and adds it to the
// selected-image list. Pictures already checked are skipped, so they are not added a second time.
void mfpPicViewManage::mAct_AllSelect(PicView* grid)
{
    SelectedImageList& selected = SelectedImageList::current();
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolSelectAll"), 1);
    Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block || block->size() == 0)
        return;
    auto* ownGrid = dynamic_cast<mfpPicView*>(grid);
    bool changed = false;
    {
        const HandleLock<PicData> lock(*block);
        // The additions are bracketed as one multiple selection. The flag must be taken back after
        // the loop; an empty list has returned before it was set.
        selected.setSelectingMultiImage(true);
        for (std::size_t index = 0; index < lock.size(); ++index) {
            PicData& record = lock[index];
            if (record.checked || record.status != 0)
                continue;
            record.checked = true;
            list->path(qint64(index));
            if (ownGrid && record.toolTip.isNull())
                ownGrid->mSetToolTipToData(record, qint64(index));
            selected.addImage(record);
            changed = true;
        }
        selected.setSelectingMultiImage(false);
    }
    if (changed)
        grid->update();
}

// Unlike mAct_AllSelect this goes through all records, whatever their status or check mark, so a
// picture marked as not found also leaves the selected-image list.
void mfpPicViewManage::mAct_AllUnselect(PicView* grid)
{
    SelectedImageList& selected = SelectedImageList::current();
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolClearAll"), 1);
    Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block || block->size() == 0)
        return;
    {
        const HandleLock<PicData> lock(*block);
        selected.setSelectingMultiImage(true);
        for (std::size_t index = 0; index < lock.size(); ++index) {
            PicData& record = lock[index];
            record.checked = false;
            const QString path = list->path(qint64(index));
            // The list's own path for the index comes first; the record's path stands in when that
            // one is empty.
            selected.removeImageFile(path.isEmpty() ? record.path : path);
        }
        selected.setSelectingMultiImage(false);
    }
    grid->update();
}

void mfpPicViewManage::checkAll(PicView* grid, bool checked)
{
    if (!grid)
        return;
    if (checked)
        mAct_AllSelect(grid);
    else
        mAct_AllUnselect(grid);
    // The numbers are read after the check marks have changed, so the entry shows the new count.
    mSetItemEntryNum(std::int32_t(grid->mGetNumOfItem()), std::int32_t(grid->mGetNumOfCheckedItem()));
}

void mfpPicViewManage::refreshCurrentPanel()
{
    if (mfpPicViewControl* panel = mGetCurrentViewController())
        panel->mAct_FlushCache(true);
}

void mfpPicViewManage::setTrimmingButtonPushed(bool pushed)
{
    mfpPicViewControl* panel = mGetCurrentViewController();
    if (mfpStaticTextButton* button = panel ? panel->mGetViewCntrl_Trimming() : nullptr)
        button->mSetButtonTogglePushed(pushed);
}

void mfpPicViewManage::setColorCorrectButtonPushed(bool pushed)
{
    mfpPicViewControl* panel = mGetCurrentViewController();
    if (mfpStaticTextButton* button = panel ? panel->mGetColorCorrectButton() : nullptr)
        button->mSetButtonTogglePushed(pushed);
}

void mfpPicViewManage::redrawCurrentView()
{
    mfpPicViewControl* panel = mGetCurrentViewController();
    if (QWidget* grid = panel ? panel->mGetCurrentContentView() : nullptr)
        grid->update();
}

namespace {

// 0 for a file that is no PDF by its name, 1 for a PDF of one page, 2 for any other page count. A
// 12-page file gives 2, and so does a count that is not 1 because the pages could not be counted.
std::int32_t pdfKindOf(const QString& path)
{
    if (!path.endsWith(QStringLiteral("pdf"), Qt::CaseInsensitive))
        return 0;
    return NSImageImporter::getPDFNumOfPagesNA(path) == 1 ? 1 : 2;
}

} // namespace

// Shows a newly written corrected file as checked. If the current list holds it, its record is
// checked and the grid jumps to it; if not, the file goes into the selected-image list directly
// with its own thumbnail. The panel refresh and the highlight follow at the very end, when `flush`
// is destroyed.
void mfpPicViewManage::mRefreshAfterColorCorrection(const QString& writtenPath)
{
    // canonicalFilePath() is empty for a file that does not exist, and then the path is used as it
    // was given.
    const QString canonical = QFileInfo(writtenPath).canonicalFilePath();
    const QString path = (canonical.isEmpty() ? writtenPath : canonical).normalized(QString::NormalizationForm_C);
    // The card and computer panels read their pictures again on workers, so
    // the list is marked before; the new listing ticks what the selected-image
    // list holds.
    const std::int32_t mode = static_cast<std::int32_t>(gMFPGlobal.mediaMode);
    mfpPicViewControl* controller = mGetCurrentViewController();
    // The refresh clears the highlight, so the file is highlighted after it.
    struct FlushAtEnd {
        mfpPicViewControl* panel;
        QString hilite;
        // Runs on each way out, so the early return for an empty list still refreshes the panel.
        // The locks below live in inner blocks and are released by then.
        ~FlushAtEnd()
        {
            if (panel)
                panel->mAct_FlushCache(false);
            // Still null after an early return, which leaves the highlight alone.
            if (!hilite.isNull()) {
                SelectedImageList& selected = SelectedImageList::current();
                selected.setHilitedIndex(selected.indexAtPath(hilite));
            }
        }
    } flush {controller && (mode == 3 || mode == 4) ? controller : nullptr, QString()};
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block || block->size() == 0)
        return;
    mfpPicView* grid = gridOf(list);
    bool found = false;
    {
        const HandleLock<PicData> lock(*block);
        PicData* match = nullptr;
        qint64 matchIndex = -1;
        for (std::size_t index = 0; index < lock.size(); ++index) {
            PicData& record = lock[index];
            if (record.path.isEmpty())
                continue;
            // All selection flags are cleared on the way, as the jump needs one selected picture.
            // Should two records have the same path, the later one is taken.
            record.selected = false;
            if (record.path.normalized(QString::NormalizationForm_C) == path) {
                match = &record;
                matchIndex = qint64(index);
            }
        }
        if (match) {
            found = true;
            match->selected = true;
            match->checked = true;
            if (pdfKindOf(path) != 0)
                match->pdfKind = pdfKindOf(path);
            if (grid && match->toolTip.isNull())
                grid->mSetToolTipToData(*match, matchIndex);
            SelectedImageList::current().addImage(*match);
        }
    }
    if (found) {
        if (grid)
            grid->mJumpToSelectedItem();
    } else if (QFileInfo(path).isFile()) {
        const std::int32_t pdfKind = pdfKindOf(path);
        const QUrl url = QUrl::fromLocalFile(path);
        QImage thumbnail;
        const StatusCode loaded = pdfKind != 0 ? NSImageImporter::getNSImageFromPDFFromURL(url, &thumbnail, 1, 160)
                                               : NSImageImporter::getNSImageThumbnailFromURL(url, &thumbnail);
        // A file whose thumbnail cannot be made is not added.
        if (loaded == kNoErr)
            SelectedImageList::current().addFile(path, thumbnail, pdfKind, SelectedImageList::FileTips::Grid,
                controller ? controller->mGetCurrentContentView() : nullptr);
    }
    {
        const HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            if (record.path == path)
                record.selected = false;
        }
    }
    // Set as the last step, so that the destructor highlights the file only after a complete run.
    flush.hilite = path;
}
