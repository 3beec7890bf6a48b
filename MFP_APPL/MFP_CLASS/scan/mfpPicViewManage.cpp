/*
 * Keeps one controller and one root view per source panel, and turns the global media mode into a
 * choice among them. The mode calls and the idle tick go to the controller of gMFPGlobal.mediaMode
 * as it is at that moment, while the tool bar uses the controller mChangeCurrentMode last showed;
 * the two differ between a mode switch and the next mChangeCurrentMode. Views are swapped by
 * taking them out of their Qt parent and remembering that parent for the way back. awakeFromNib
 * has to run first, since it makes the tool bar and observes the notifications. Saving, mailing
 * and the dialog flag are passed on to the shared save job.
 */
#include "mfpPicViewManage.h"

#include "AlertService.h"

#include "CIntakery.h"
#include "CPlatenry.h"
#include "ColorCorrectCheck.h"
#include "HistoryManager.h"
#include "IntakeryFileTypes.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MFPIndexToolBar.h"
#include "MendpixControler.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "mfpPicView.h"
#include "NotificationCenter.h"
#include "Timer.h"
#include "mfpAlert.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicViewControlScan.h"
#include "mfpSaveJob.h"
#include "SelectedImageList.h"


namespace {

constexpr std::int32_t kAutoScanViewMode = 3;
constexpr std::int32_t kScannerList = 0;
constexpr qint64 kMoveToPlatenDelayMs = 100;
constexpr qreal kToolBarHeight = 32;
// Counts the tool row and the category bar together, 32 each, so the category bar starts at 64 -
// 32 = 32.
constexpr qreal kToolBarBand = 64;

bool isPanelMode(std::int32_t mode)
{
    // Mode 0 means that no panel is shown, so it fails here just like an unknown mode; callers
    // that treat it differently test for 0 first.
    return mode >= 1 && mode <= 4;
}

std::int32_t presentMode()
{
    return static_cast<std::int32_t>(gMFPGlobal.mediaMode);
}

} // namespace

mfpPicViewManage::mfpPicViewManage() = default;

// The views are deleted in the body, while their controllers still exist; the controllers follow
// when mPanels is destroyed after it.
mfpPicViewManage::~mfpPicViewManage()
{
    NotificationCenter::defaultCenter().removeObserver(&mObserver);
    // Another manager may have registered since; its entry must stay.
    if (registered() == this)
        registered() = nullptr;
    // The global slot is a raw pointer. It is cleared when it still holds the delegate made here,
    // because that one is destroyed with this object; a delegate set by someone else is left in
    // place.
    if (mOwnCloseviewDelegate && gMFPGlobal.closeviewDelegate == mOwnCloseviewDelegate.get())
        gMFPGlobal.closeviewDelegate = nullptr;
    // The views and the tool bar go with the manager, shown or not: a view
    // left in the pane would outlive its controller. Deleting a shown one
    // takes it out of the pane; one the pane took along before is gone.
    for (Panel& panel : mPanels)
        delete panel.view.data();
    delete mView_IndexToolBar.data();
}

void mfpPicViewManage::awakeFromNib()
{
    mfpPicViewManage::registered() = this;
    mView_Current_Controller = nullptr;
    _isModeChange = false;
    mMailSendFileKind = SaveFileKind::Jpeg;
    if (!mView_IndexToolBar)
        mView_IndexToolBar = new MFPIndexToolBar;
    // A delegate that is already set is kept and not owned. This comes before
    // observeNotifications, which leaves out the detail window's notifications while the slot is
    // empty.
    if (!gMFPGlobal.closeviewDelegate) {
        mOwnCloseviewDelegate = std::make_unique<mfpCloseviewDelegate>();
        gMFPGlobal.closeviewDelegate = mOwnCloseviewDelegate.get();
    }
    observeNotifications();
}

void mfpPicViewManage::observeNotifications()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Drops what an earlier call registered, so that a second awakeFromNib does not make the
    // handlers run twice for one notification.
    center.removeObserver(&mObserver);
    using Handler = void (mfpPicViewManage::*)(const Notification&);
    const auto observe = [&](const char* name, Handler handler) {
        // The lambda holds a bare `this`; the destructor's removeObserver on mObserver is what
        // ends its use.
        center.addObserver(&mObserver, QString::fromLatin1(name), nullptr,
            [this, handler](const Notification& note) { (this->*handler)(note); });
    };
    if (gMFPGlobal.closeviewDelegate) {
        observe("MFPDetailRetouchUpdate", &mfpPicViewManage::closeviewRetouchUpdate);
        observe("MFPDetailPrev", &mfpPicViewManage::closeviewPrev);
        observe("MFPDetailNext", &mfpPicViewManage::closeviewNext);
        observe("MFPDetailSelect", &mfpPicViewManage::closeviewSelect);
        observe("MFPDetailClose", &mfpPicViewManage::closeviewClose);
        observe("MPFDetailInvalidImage", &mfpPicViewManage::closeviewInvalidImage);
        observe("MFPDetailColorCorrect", &mfpPicViewManage::closeviewColorCorrect);
        observe("MFPDetailPCInfo", &mfpPicViewManage::closeviewPCInfo);
    }
    observe("MFPMendpixClose", &mfpPicViewManage::closeviewClose);
}

// Each view's parent is remembered on the way out, so the first mChangeCurrentMode can put the
// chosen one back into the same pane.
void mfpPicViewManage::applicationDidFinishLaunching()
{
    for (Panel& panel : mPanels)
        mHidePanel(panel.view, &panel.savedSuperview);
}

void mfpPicViewManage::mSetPanel(std::int32_t mediaMode, std::unique_ptr<mfpPicViewControl> controller,
    QWidget* view)
{
    Panel* panel = panelForMode(mediaMode);
    if (!panel)
        return;
    // The assignment below destroys the old controller, so the raw pointer to it has to be dropped
    // first. It stays null until mChangeCurrentMode shows a panel again.
    if (mView_Current_Controller == panel->controller.get())
        mView_Current_Controller = nullptr;
    panel->controller = std::move(controller);
    panel->view = view;
    // A parent remembered for the previous view would make mHidePanel take the new one for already
    // detached and leave it in the pane.
    panel->savedSuperview = nullptr;
}

mfpPicViewManage::Panel* mfpPicViewManage::panelForMode(std::int32_t mediaMode)
{
    // Modes count from 1 and the array from 0: mode 3, the memory card, is mPanels[2].
    return isPanelMode(mediaMode) ? &mPanels[std::size_t(mediaMode - 1)] : nullptr;
}

const mfpPicViewManage::Panel* mfpPicViewManage::panelForMode(std::int32_t mediaMode) const
{
    return isPanelMode(mediaMode) ? &mPanels[std::size_t(mediaMode - 1)] : nullptr;
}

mfpPicViewControl* mfpPicViewManage::controllerForMode(std::int32_t mediaMode) const
{
    const Panel* panel = panelForMode(mediaMode);
    return panel ? panel->controller.get() : nullptr;
}

mfpPicViewControl* mfpPicViewManage::presentController() const
{
    // Looked up afresh at each call, so it follows the global mode even before the panel has been
    // shown.
    return controllerForMode(presentMode());
}

void mfpPicViewManage::pollCardSlots()
{
    // Slots with an entry count of 0 or less are skipped, so once a removed card has set -1 the
    // slot is not polled again until something else stores a positive count.
    for (CardSlot* slot : {&gMFPGlobal.cardSlot1, &gMFPGlobal.cardSlot2}) {
        // The poll's count stops at 32,767; the slot keeps the whole count
        // of its read and takes from the poll only whether the card is gone.
        if (slot->entry > 0 && slot->importer)
            slot->entry = slot->importer->pollCard() < 0 ? -1 : slot->importer->entryCount();
    }
}

void mfpPicViewManage::mIdle()
{
    // An open dialog can run its own event loop in which ticks still arrive; card polling, saving
    // and the panel's idle work wait until it has closed.
    if (mGetHasDialog())
        return;
    // Polled before the panel's idle step, so that the panel sees a removed card in the same tick.
    pollCardSlots();
    mSaveOrSendMailFiles();
    if (mfpPicViewControl* controller = presentController())
        controller->mIdle();
}

void mfpPicViewManage::mSaveOrSendMailFiles()
{
    mfpSaveJob::sharedSaveJob().mSaveOrSendMailFiles();
}

void mfpPicViewManage::mInitialySetUp()
{
    mSetHasDialog(false);
}

bool mfpPicViewManage::mModeStart(std::int32_t mediaMode, std::int32_t adfMode)
{
    if (!isPanelMode(mediaMode))
        return false;
    // Set even when no panel is installed for the mode; it stays set until showIndexToolBar uses
    // it.
    _isModeChange = true;
    mfpPicViewControl* controller = controllerForMode(mediaMode);
    if (!controller)
        return true;
    // The document panel has its own overload taking the scan type; the others start without it.
    return mediaMode == 1 ? controller->mModeStart(adfMode) : controller->mModeStart();
}

bool mfpPicViewManage::mModeEnd(std::int32_t adfMode)
{
    const std::int32_t mode = presentMode();
    if (mode == 0)
        return true;
    mfpPicViewControl* controller = presentController();
    // Without a controller, modes 1 to 4 agree to end, while a mode outside that range answers
    // false and so is kept.
    if (!controller)
        return isPanelMode(mode);
    return mode == 1 ? controller->mModeEnd(adfMode) : controller->mModeEnd();
}

void mfpPicViewManage::mShowInit(std::int32_t adfMode)
{
    mfpPicViewControl* controller = presentController();
    if (!controller)
        return;
    if (presentMode() == 1)
        controller->mShowInit(adfMode);
    else
        controller->mShowInit();
}

void mfpPicViewManage::mHideEnd()
{
    if (mfpPicViewControl* controller = presentController())
        controller->mHideEnd();
}

void mfpPicViewManage::mChangeCurrentMode()
{
    const std::int32_t mode = presentMode();
    // mView_Current_Controller is left alone here, so mGetCurrentViewController still answers with
    // the panel shown before.
    if (mode == 0) {
        for (Panel& panel : mPanels)
            mHidePanel(panel.view, &panel.savedSuperview);
        return;
    }
    // An unknown mode leaves the pane as it is instead of emptying it.
    if (!isPanelMode(mode))
        return;
    Panel* shown = panelForMode(mode);
    // The other views leave the pane before the new one enters, so two panels are not in it
    // together.
    for (Panel& panel : mPanels) {
        if (&panel != shown)
            mHidePanel(panel.view, &panel.savedSuperview);
    }
    mShowPanel(shown->view, &shown->savedSuperview);
    mView_Current_Controller = shown->controller.get();
}

void mfpPicViewManage::mHidePanel(QWidget* view, QPointer<QWidget>* superView)
{
    // A remembered parent means the view is already detached. Going on without a parent would
    // leave nothing to return it to, so both cases do nothing and repeated calls are harmless.
    if (!view || *superView || !view->parentWidget())
        return;
    QWidget* parent = view->parentWidget();
    parent->update();
    *superView = parent;
    view->hide();
    // A QWidget without a parent is a top-level window, so it has to stay hidden until mShowPanel
    // gives it a parent again.
    view->setParent(nullptr);
}

void mfpPicViewManage::mShowPanel(QWidget* view, QPointer<QWidget>* superView)
{
    if (!view)
        return;
    // Empty when the view is already shown, or when the remembered parent has been destroyed,
    // since QPointer then turns null. In the first case the view still has a parent and the method
    // returns without touching it.
    QWidget* parent = superView->data();
    // A panel installed before the window existed has never been in the pane.
    if (!parent && !view->parentWidget())
        parent = PicViewNeighbours::current().thumbnailAreaView();
    if (!parent)
        return;
    const QRectF pane = PicViewNeighbours::current().thumbnailAreaFrame();
    view->setParent(parent);
    // Only the size of the pane's frame is used; the position is relative to the new parent and
    // therefore 0, 0.
    view->setGeometry(QRect(QPoint(0, 0), pane.size().toSize()));
    // setParent hides a widget, so the view has to be shown again explicitly.
    view->show();
    view->update();
    *superView = nullptr;
}

mfpPicViewControl* mfpPicViewManage::mGetCurrentViewController() const
{
    return mView_Current_Controller;
}

QWidget* mfpPicViewManage::mGetView_BOOK() const
{
    return mPanels[0].view;
}

QWidget* mfpPicViewManage::mGetView_FILM() const
{
    return mPanels[1].view;
}

QWidget* mfpPicViewManage::mGetView_MEMCARD() const
{
    return mPanels[2].view;
}

QWidget* mfpPicViewManage::mGetView_DISK() const
{
    return mPanels[3].view;
}

void mfpPicViewManage::mSetItemEntryNum(std::int32_t numEntries, std::int32_t numSelected)
{
    if (mfpPicViewControl* controller = presentController())
        controller->mSetItemEntryNum(numEntries, numSelected);
}

bool mfpPicViewManage::mGetProgressSheetDisplaying() const
{
    return mfpSaveJob::sharedSaveJob().mDisplayedProgressSheet();
}

bool mfpPicViewManage::mGetHasDialog() const
{
    return mfpSaveJob::sharedSaveJob().mGetHasDialog();
}

void mfpPicViewManage::mSetHasDialog(bool flag)
{
    mfpSaveJob::sharedSaveJob().mSetHasDialog(flag);
}

void mfpPicViewManage::mSetOpenDirAfterSaveAction(const QString& folder)
{
    mfpSaveJob::sharedSaveJob().mSetOpenDirAfterSaveAction(folder);
}

QString mfpPicViewManage::mGetOpenDirAfterSaveAction() const
{
    return mfpSaveJob::sharedSaveJob().mOpenDirAfterSaveActionPath();
}

void mfpPicViewManage::mSetSaveFileKind(SaveFileKind kind)
{
    mfpSaveJob::sharedSaveJob().mSetSaveFileKind(kind);
}

SaveFileKind mfpPicViewManage::saveFileKind() const
{
    return mfpSaveJob::sharedSaveJob().mGetSaveFileKind();
}

bool mfpPicViewManage::mQuitEnd()
{
    SelectedImageList& selected = SelectedImageList::current();
    auto* book = dynamic_cast<mfpPicViewControlScan*>(controllerForMode(1));
    if (book && book->mHasUnsavedImages()) {
        // A false answer means the user cancelled or the session ended during the question; either
        // way the quit is refused and the scanned pages are kept.
        if (!mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR2_MSG_5"), QString(), nullptr)) {
            // The session ended while it asked (a logout): nobody let the
            // pages go, so they wait for the next start.
            if (AlertService::shared().sessionEnded()) {
                gMFPGlobal.pagesWaitForNextStart = true;
                return false;
            }
            Timer::singleShot(kMoveToPlatenDelayMs, &mObserver, [this] { mMoveToPlatenView(); });
            return false;
        }
        const std::int32_t savedMode = selected.mode();
        // The panels' quit steps run with the scanner's list current, and the list that was
        // current before is put back afterwards.
        selected.setMode(kScannerList);
        if (book->mGetHasImage())
            book->mQuitEnd();
        auto* film = dynamic_cast<mfpPicViewControlScan*>(controllerForMode(2));
        if (film && film->mGetHasImage())
            film->mQuitEnd();
        selected.setMode(savedMode);
    }
    // Reached without a question too when nothing was unsaved, so the temporary scans go on every
    // quit that is agreed to.
    if (gMFPGlobal.scanner)
        gMFPGlobal.scanner->ClearVXSTemproraryFolder();
    MFPIndexManager::sharedMFPIndexManager().removeAllScanImageforShelfwright();
    return true;
}

void mfpPicViewManage::mMoveToPlatenView()
{
    PicViewNeighbours& browser = PicViewNeighbours::current();
    browser.setViewMode(kAutoScanViewMode, true);
    if (!browser.browserWindow() || !browser.browserWindow()->isVisible())
        browser.showWindow();
}

void mfpPicViewManage::showIndexToolBar(QWidget* parentView)
{
    if (!mView_IndexToolBar)
        return;
    mfpPicViewControl* controller = mGetCurrentViewController();
    mView_IndexToolBar->showToolBar(parentView, controller ? controller->mGetCurrentContentView() : nullptr);
    // Laid out above the grid where the panel has a layout; otherwise in the
    // band under the panel's tool row, counted from the top.
    if (!mView_IndexToolBar->isLaidOut()) {
        const QRectF pane = PicViewNeighbours::current().thumbnailAreaFrame();
        mView_IndexToolBar->setGeometry(QRectF(0, kToolBarBand - kToolBarHeight, pane.width(), kToolBarHeight).toRect());
    }
    // One-shot: the categories are opened at the first showing after a mode start, and later calls
    // leave them as the user folded them.
    if (_isModeChange) {
        mView_IndexToolBar->forcedCategoryOpen();
        _isModeChange = false;
    }
}

void mfpPicViewManage::hideIndexToolBar()
{
    if (mView_IndexToolBar)
        mView_IndexToolBar->hideToolBar();
}

void mfpPicViewManage::setIndexToolBarScanMode(bool scanMode)
{
    if (mView_IndexToolBar)
        mView_IndexToolBar->setScanMode(scanMode);
}

void mfpPicViewManage::setIndexToolBarEnabled(bool enabled)
{
    if (mView_IndexToolBar)
        mView_IndexToolBar->setToolBarAddDeleteBtnEnabled(true, enabled, enabled);
}

bool mfpPicViewManage::isAllCategoryShow() const
{
    return mView_IndexToolBar && mView_IndexToolBar->isAllCategoryShow();
}

bool mfpPicViewManage::isAllCategoryOpen() const
{
    return mView_IndexToolBar && mView_IndexToolBar->isAllCategoryOpen();
}

void mfpPicViewManage::forcedCategoryOpen()
{
    if (mView_IndexToolBar)
        mView_IndexToolBar->forcedCategoryOpen();
}

void mfpPicViewManage::mShowAndAdjustView(QWidget* scrollView)
{
    if (!scrollView)
        return;
    scrollView->show();
    const QRectF pane = PicViewNeighbours::current().thumbnailAreaFrame();
    const bool barShown = mView_IndexToolBar && mView_IndexToolBar->isShow();
    // A pane 600 high leaves 536 with the category bar and 568 without it. A pane of 50 with the
    // bar would give -14, which is raised to 0 below.
    const qreal height = pane.height() - (barShown ? kToolBarBand : kToolBarHeight);
    scrollView->setGeometry(QRectF(0, 0, pane.width(), std::max<qreal>(height, 0)).toRect());
    if (mView_IndexToolBar)
        mView_IndexToolBar->update();
}

QStringList mfpPicViewManage::recentViewFiles()
{
    mfpPicViewControl* disk = controllerForMode(4);
    return disk ? disk->recentViewFiles() : QStringList();
}

QStringList mfpPicViewManage::currentViewFiles()
{
    // Asks the computer panel by its fixed mode, whatever panel is shown; without that panel the
    // list is empty.
    mfpPicViewControl* disk = controllerForMode(4);
    return disk ? disk->currentViewFiles() : QStringList();
}

void mfpPicViewManage::resetSearchResult()
{
    if (mfpPicViewControl* disk = controllerForMode(4))
        disk->resetSearchResult();
}

void mfpPicViewManage::updateSelectedImagesAfterCopyFile(const QString& path)
{
    SelectedImageList::current().removeImageFile(path);
}

void mfpPicViewManage::changeDirNameFrom(const QString& oldFolder, const QString& newFolder)
{
    SelectedImageList::current().updatePathsFrom(oldFolder, newFolder);
}

void mfpPicViewManage::addItemToHistory(const QString& path, bool forSendMail, bool forSendApp,
    std::int32_t mediaMode)
{
    QString type;
    QString source;
    // Mail wins over an application, and both win over the media mode. They leave the source
    // empty; only a picture read from the scanner or a card names one.
    if (forSendMail) {
        type = mailHistoryKey;
    } else if (forSendApp) {
        type = sendAppHistoryKey;
    } else if (mediaMode == 1 || mediaMode == 2) {
        type = readHistoryKey;
        source = scanHistoryKey;
    } else if (mediaMode == 3) {
        type = readHistoryKey;
        source = memcardHistoryKey;
    }
    HistoryManager::historyManager().addItem(path, type, source);
}

bool mfpPicViewManage::isColorCorrectAvailableByPicData(PicData* record)
{
    if (!record)
        return false;
    switch (colorCorrectRefusal(*record)) {
    case ColorCorrectRefusal::FileType:
        // The refusal flags add up over several pictures and stay set until
        // clearColorCorrectCheck, so a caller can check a whole selection and then see which
        // reasons occurred. A null record is refused without setting either.
        mIsWrongFileType = true;
        return false;
    case ColorCorrectRefusal::Depth:
        mIsWrongDepth = true;
        return false;
    case ColorCorrectRefusal::None:
        break;
    }
    return true;
}

mfpPicViewManage*& mfpPicViewManage::registered()
{
    // Returned by reference, so awakeFromNib and the destructor can assign to it; null until a
    // manager registers.
    static mfpPicViewManage* slot = nullptr;
    return slot;
}
