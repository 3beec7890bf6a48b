/*
 * Turns clicks on the source, side and file tabs into view-mode switches and keeps the rest of the
 * window in step with the outcome. A tab handler picks a mode and asks setViewMode for it; a
 * refusal puts the buttons back to match mViewMode, the mode still shown, while mScanViewMode and
 * mDiskViewMode remember where a return to either side should land. The widgets are held in
 * QPointers, which turn null when a widget is destroyed, so the methods test a part before using
 * it and can run with no window. showWindow makes the window and restores the frame that
 * windowWillClose had stored through saveSubWinPosition.
 */
#include "BrowserController.h"

#include "BrowserViewModes.h"
#include "BrowserWindow.h"
#include "CoreAccess.h"
#include "FBTabViewController.h"
#include "FramedTabView.h"
#include "ImageCustomButton.h"
#include "ImageListStrip.h"
#include "LocalizedString.h"
#include "MFPBrowserSplitView.h"
#include "MFPFileBrowserTabButton.h"
#include "MFPSBTabButtonItem.h"
#include "MFPScanBrowserTabButton.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPTreeView.h"
#include "MemCardViewMgr.h"
#include "PicData.h"
#include "PreferenceManager.h"
#include "ScanTaskBtnArea.h"
#include "ScanViewMgr.h"
#include "SearchViewMgr.h"
#include "SeparatorBox.h"
#include "SharedSlot.h"
#include "StatusArea.h"
#include "TaskButtonArea.h"
#include "ThumbnailArea.h"
#include "TitleArea.h"
#include "Wiring.h"
#include "mfpAlert.h"
#include "mfpUtil.h"
#include "IntakeryImageExt.h"
#include "Rosterkeep.h"
#include "mfpPicView.h"
#include "mfpPicViewControlScan.h"
#include "mfpBookGuidanceView.h"
#include "mfpPopUpButton.h"
#include "mfpPicViewControl_BOOK.h"
#include "mfpPicViewControl_FILM.h"
#include "mfpPicViewControl_MEMCARD.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewManage.h"
#include "mfpPicScrollView.h"
#include "mfpStaticTextButton.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QImageReader>
#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// constinit guarantees that the slot needs no run-time initialisation, so it can be used while
// other static objects are still being constructed.
constinit SharedSlot<BrowserController> sharedBrowserControllerSlot;
Wiring<BrowserController> browserControllerWiring;

// showWindow reads and saveSubWinPosition writes under this key, with the entries x, y, Width and
// Height; the two must keep the same names.
const QString kWindowFrameKey = QStringLiteral("SubindowPos");

// The scan-source buttons' tags and the modes they select.
struct ScanSource {
    int tag;
    std::int32_t viewMode;
};
// The tags are distinct, so one tag selects at most one row and the order of the rows carries no
// meaning.
constexpr ScanSource kScanSources[] = {
    {16, BrowserViewModes::kAutoScan},
    {11, BrowserViewModes::kPlaten},
    {15, BrowserViewModes::kFeeder},
    {12, BrowserViewModes::kFilm},
    {13, BrowserViewModes::kMemoryCard},
};

// A frame fits when both its top-left and bottom-right corners lie on the
// main screen's free area; else it is moved into it and shrunk to it.
QRect fittedFrame(QRect frame, const QRect& screen)
{
    // On a screen at 0,0 of 1920 by 1080, a 400 by 300 frame at 1800,100 ends at x 2199 and fails
    // the test. Its size already fits, so only the left edge moves, to 1919 - 400 + 1 = 1520.
    if (screen.contains(frame.topLeft()) && screen.contains(frame.bottomRight()))
        return frame;
    // The size is cut before the position is worked out: std::clamp needs an upper bound no
    // smaller than the lower one, which a frame wider or taller than the screen would break.
    frame.setWidth(std::min(frame.width(), screen.width()));
    frame.setHeight(std::min(frame.height(), screen.height()));
    // QRect::right() is left + width - 1, hence the + 1 here and the same for bottom() below.
    frame.moveLeft(std::clamp(frame.left(), screen.left(), screen.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), screen.top(), screen.bottom() - frame.height() + 1));
    return frame;
}

} // namespace

BrowserController& BrowserController::sharedBrowserController()
{
    return sharedBrowserControllerSlot.get();
}

void BrowserController::setSharedForTest(std::unique_ptr<BrowserController> controller)
{
    sharedBrowserControllerSlot.set(std::move(controller));
}

void BrowserController::setWiring(std::function<void(BrowserController&)> wiring)
{
    browserControllerWiring.set(std::move(wiring), sharedBrowserControllerSlot.peek());
}

BrowserController::BrowserController()
{
    // The model's own signals: every route that changes the list updates
    // the count and the buttons. The model dies with the controller.
    QObject::connect(&mSelectedImages, &SelectedImageList::changed, [this] { updateSelectNum(); });
    QObject::connect(&mSelectedImages, &SelectedImageList::pictureAdded,
        [this](const QString& path) { followAddedPicture(path); });
    // Runs after the controller's own connections. Qt calls direct slots in the order they were
    // connected, so what the wiring attaches to the list runs after the count and buttons have
    // been updated.
    browserControllerWiring.wire(*this);
}

BrowserController::~BrowserController()
{
    // The shared controller can outlive the application object, and with it
    // every widget.
    mListThumbnailTimer.cancel();
    // The QPointer is null when the window was destroyed earlier, and deleting null does nothing.
    // Without an application object the window is left alone, since widgets must not be touched
    // then.
    if (QCoreApplication::instance())
        delete mWindow.data();
}

void BrowserController::publishViewModes()
{
    if (mWindow)
        mViewModes.setModes(mViewMode, mDiskViewMode);
    else
        mViewModes.setModes(-1, -1);
}

void BrowserController::setNameChangeMode(bool on)
{
    if (mWindow)
        mWindow->setNameChangeMode(on);
}

bool BrowserController::isNameChangeMode() const
{
    return mWindow && mWindow->isNameChangeMode();
}

QWidget* BrowserController::window()
{
    return mWindow;
}

QRectF BrowserController::thumbnailAreaFrame()
{
    // geometry() is relative to the pane's parent widget, not to the screen.
    return mThumbnailArea ? QRectF(mThumbnailArea->geometry()) : QRectF();
}

void BrowserController::updateBrowser()
{
    using namespace BrowserViewModes;
    // The file side stays as it is when the device changes. Only the remembered scan mode is
    // corrected, so that going back to the scan side does not ask for a memory card the new device
    // may lack.
    if (mViewMode >= kMyBox) {
        if (mScanViewMode == kMemoryCard)
            mScanViewMode = kAutoScan;
        if (mScanTab)
            mScanTab->updateTabButton();
        return;
    }
    const bool browserMode = mBrowserMode;
    // The flag is down while the mode is re-validated and gets its old value back below. On the
    // branch that hides the window it stays false, because the browser is no longer in use.
    mBrowserMode = false;
    CoreAccess& core = CoreAccess::current();
    if (core.returnMain()) {
        if (mScanTab)
            mScanTab->updateTabButton();
        if (mWindow && mWindow->isVisible()) {
            // A refused switch to auto scan does not leave the browser by itself: the core is
            // asked again, and the main menu comes to front only if it still agrees.
            if (!setViewMode(kAutoScan) && core.returnMain())
                returnToMainAction();
        }
        if (mThumbnailArea)
            mThumbnailArea->executeView();
        mBrowserMode = browserMode;
    } else {
        if (mWindow)
            mWindow->hide();
        emit mainMenuToFrontRequested();
    }
}

void BrowserController::addWindowAction(QAction* action)
{
    if (!action)
        return;
    // Kept even when the window exists already. The list holds QPointers, so an action deleted
    // elsewhere leaves a null entry and not a dangling one.
    mWindowActions.append(action);
    if (mWindow)
        mWindow->addAction(action);
}

void BrowserController::showWindow()
{
    // In this launch mode the window is not even made, so callers cannot count on window() being
    // set afterwards.
    if (gMFPGlobal.launchMode == LaunchMode::PushScan)
        return;
    loadWindow();
    if (!mWindow)
        return;
    mBrowserMode = true;
    // The frame is restored only for a hidden window; one already on screen stays where the user
    // put it and is just raised.
    if (!mWindow->isVisible()) {
        const QVariantMap stored = PreferenceManager::sharedManager().prefObjectForKey(kWindowFrameKey).toMap();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect free = screen ? screen->availableGeometry() : QRect();
        // Both sizes must be stored for the frame to count. A missing x or y reads as 0 from the
        // empty QVariant and is then fitted like any other value.
        if (stored.contains(QStringLiteral("Width")) && stored.contains(QStringLiteral("Height"))) {
            QRect frame(qRound(stored.value(QStringLiteral("x")).toFloat()),
                qRound(stored.value(QStringLiteral("y")).toFloat()),
                qRound(stored.value(QStringLiteral("Width")).toFloat()),
                qRound(stored.value(QStringLiteral("Height")).toFloat()));
            // Without a primary screen the free area is empty and there is nothing to fit to, so
            // the stored frame is used as it is.
            if (!free.isEmpty())
                frame = fittedFrame(frame, free);
            mWindow->setGeometry(frame);
        } else if (!free.isEmpty()) {
            // Centring uses the frame with its decoration because move() places the outer top-left
            // corner; the size is left alone.
            QRect frame = mWindow->frameGeometry();
            frame.moveCenter(free.center());
            mWindow->move(frame.topLeft());
        }
    }
    if (mTitleArea)
        mTitleArea->setupButtons();
    mWindow->show();
    mWindow->raise();
    mWindow->activateWindow();
    if (mThumbnailArea)
        mThumbnailArea->executeView();
}

void BrowserController::setSearchedViewMode()
{
    // The old results go before the tab changes, so that the search side does not come up with the
    // previous hits.
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->resetSearchResult();
    if (mFileStrip)
        mFileStrip->setEnabledSearchResult();
    if (ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        area->changeBrowserTab(3);
}

void BrowserController::setAcceptsLeftMouseEvent(bool accepts)
{
    if (mWindow)
        mWindow->setAcceptsLeftMouseEvent(accepts);
    // Long work blocks the main-menu window with the browser.
    emit mainMenuAcceptsClicksRequested(accepts);
}

void BrowserController::setBrowserMode(std::int32_t mode)
{
    if (!mMainTabView1)
        return;
    // The modes are not tab indexes: 2 selects tab 1, and a value other than 0 or 2 leaves the tab
    // as it is.
    if (mode == 0)
        mMainTabView1->selectTabViewItemAtIndex(0);
    else if (mode == 2)
        mMainTabView1->selectTabViewItemAtIndex(1);
}

// The second flag works differently on the two areas. With enable off, it also closes the task
// area before disabling it; with enable on, it decides whether the visible scan buttons can be
// clicked. So (true, false) enables the task area but shows the scan buttons greyed, and (false,
// true) closes and disables the task area and hides the scan buttons.
void BrowserController::setEnableTaskArea(bool enable, bool automation)
{
    mTaskAreaEnabled = enable;
    if (mTaskArea) {
        if (enable) {
            mTaskArea->enable();
        } else {
            if (automation)
                mTaskArea->close();
            mTaskArea->disable();
        }
    }
    if (mScanTaskArea) {
        mScanTaskArea->setTaskVisible(enable);
        if (enable)
            mScanTaskArea->setEnabled(automation);
    }
}

void BrowserController::setTaskButtons()
{
    if (!mTaskArea)
        return;
    // What is offered depends on the pane's type and the media mode.
    mTaskArea->releaseTaskButtons();
    for (const char* list : {"Task-Save", "Task-Picturepress", "Task-Send", "Task-Edit"})
        mTaskArea->addTaskButton(TaskButton::taskButtonFromPlist(QString::fromLatin1(list)));
    mTaskArea->adjustMaxHeight();
}

void BrowserController::taskAction(const QString& actionKey)
{
    if (mThumbnailArea)
        mThumbnailArea->taskAction(actionKey);
}

void BrowserController::scanTabButtonAction(int tag)
{
    // Tag 11, for example, asks for kPlaten. A refusal resets the strip and returns before
    // anything is refreshed or saved. A tag without a row switches nothing, yet still runs the
    // refresh below with the current mode.
    for (const ScanSource& source : kScanSources) {
        if (source.tag == tag && !setViewMode(source.viewMode)) {
            checkScanTabSelect();
            return;
        }
    }
    if (mThumbnailArea)
        mThumbnailArea->executeView();
    if (mTitleArea)
        mTitleArea->setupButtons();
    if (mWindow)
        mWindow->update();
    saveViewMode(mViewMode);
}

void BrowserController::modeTabSelected(int tab)
{
    using namespace BrowserViewModes;
    // Tab changes are ignored while the window is hidden, so setting up the tabs beforehand cannot
    // trigger a switch.
    if (!mWindow || !mWindow->isVisible())
        return;
    bool switched = false;
    if (tab == 1) {
        // A remembered mode outside the file side's range would switch to the wrong side, so it
        // falls back to My Box.
        if (mDiskViewMode < kMyBox || mDiskViewMode > kSearch)
            mDiskViewMode = kMyBox;
        // The file-side mode may just have been corrected; publishing it first lets whatever reads
        // the model during the switch see the right value.
        publishViewModes();
        switched = setViewMode(mDiskViewMode);
    } else if (tab == 0) {
        if (mScanViewMode > kMemoryCard)
            mScanViewMode = kAutoScan;
        switched = setViewMode(mScanViewMode);
    }
    // Reached after a refusal and also for a tab other than 0 or 1. mViewMode tells which side is
    // really shown, so the button and the side panel go back to it.
    if (!switched) {
        selectModeTab(mViewMode >= kMyBox ? 1 : 0);
        return;
    }
    if (mThumbnailArea)
        mThumbnailArea->executeView();
    if (mTitleArea)
        mTitleArea->setupButtons();
    mWindow->update();
}

void BrowserController::fileTabSelected(int tab)
{
    if (tab < 0 || tab > 3)
        return;
    using namespace BrowserViewModes;
    // This shortcut holds only when the file side is already shown. From the scan side the search
    // tab takes the full switch below, to kMyBox + 3.
    if (tab == 3 && mViewMode >= kMyBox && mViewMode <= kSearch) {
        // The search tab only records the mode and prepares its panel: the
        // computer panel stays in the picture pane, where the results show.
        saveViewMode(kSearch);
        SearchViewMgr::sharedSeachViewMgr().setupSearchView();
        return;
    }
    // The tab number is the offset from kMyBox, so the file-side modes must stay consecutive and
    // in tab order. After a refusal the old tab is selected again with its signals blocked, which
    // keeps this method from being entered a second time.
    if (!setViewMode(BrowserViewModes::kMyBox + tab) && mViewMode >= BrowserViewModes::kMyBox)
        selectFileTab(mViewMode - BrowserViewModes::kMyBox);
}

void BrowserController::returnToMainAction()
{
    emit mainMenuToFrontRequested();
}

void BrowserController::updateScanTabView(std::int32_t viewMode)
{
    if (mScanTab)
        mScanTab->adjustViewHeight(viewMode);
}

float BrowserController::windowMinWidth() const
{
    // The left pane counts with its present width if that exceeds its minimum. At 256 the result
    // is 256 + 622 = 878, unless the window's own size hint is larger; with no window it is 622.
    const float leftWidth = mLeftView ? float(std::max(mLeftView->width(), mLeftView->minimumWidth())) : 0.0f;
    const float minimum = mWindow ? float(mWindow->minimumSizeHint().width()) : 0.0f;
    return std::max(minimum, leftWidth + kRightSideOfWindowMin);
}

void BrowserController::saveSubWinPosition()
{
    PreferenceManager* preferences = PreferenceManager::sharedManagerWithoutInit();
    if (!preferences)
        return;
    // geometry() leaves out the window decoration, and showWindow hands the values back through
    // setGeometry(), which does too, so the window does not creep between runs.
    const QRect frame = mWindow ? mWindow->geometry() : QRect();
    QVariantMap stored;
    stored.insert(QStringLiteral("x"), float(frame.x()));
    stored.insert(QStringLiteral("y"), float(frame.y()));
    stored.insert(QStringLiteral("Width"), float(frame.width()));
    stored.insert(QStringLiteral("Height"), float(frame.height()));
    preferences->setPrefObject(stored, kWindowFrameKey);
}

void BrowserController::windowWillClose()
{
    saveSubWinPosition();
    // The result is not looked at: the window is closing whatever the core answers.
    CoreAccess::current().returnMain();
    mBrowserMode = false;
}

BrowserWindow* BrowserController::browserWindow() const
{
    return mWindow;
}

ThumbnailArea* BrowserController::thumbnailArea() const
{
    return mThumbnailArea;
}

TitleArea* BrowserController::titleArea() const
{
    return mTitleArea;
}

StatusArea* BrowserController::statusArea() const
{
    return mStatusArea;
}

QSplitter* BrowserController::splitView() const
{
    return mSplitter;
}

QWidget* BrowserController::imageListStrip() const
{
    return mImageListStrip;
}

ImageListStrip* BrowserController::imageListView() const
{
    return mImageListView;
}

TaskButtonArea* BrowserController::taskArea() const
{
    return mTaskArea;
}

MFPSBTabButtonItem* BrowserController::scanSourceButton(int tag) const
{
    if (!mScanTab)
        return nullptr;
    // The five sources share four buttons, so a button's position does not tell its source; the
    // "tag" property does. A button whose source is hidden is passed over even if its tag matches.
    for (int i = 0; i < 4; ++i) {
        MFPSBTabButtonItem* item = mScanTab->button(i);
        if (item->isVisibleSource() && item->property("tag").toInt() == tag)
            return item;
    }
    return nullptr;
}

MFPScanBrowserTabButton* BrowserController::scanSourceStrip() const
{
    return mScanTab;
}

ScanTaskBtnArea* BrowserController::scanTaskArea() const
{
    return mScanTaskArea;
}

QAbstractButton* BrowserController::fileTabButton(int tab) const
{
    return mFileStrip && tab >= 0 && tab < 4 ? mFileStrip->button(tab) : nullptr;
}

MFPFileBrowserTabButton* BrowserController::fileStrip() const
{
    return mFileStrip;
}

QAbstractButton* BrowserController::modeTabButton(int tab) const
{
    return mModeTab ? mModeTab->button(tab) : nullptr;
}

void BrowserController::selectModeTab(int tab)
{
    // The tab number serves both as the button's id and as the page index of the side stack, so
    // page 0 must be the scan side and page 1 the file side.
    if (QAbstractButton* button = modeTabButton(tab))
        button->setChecked(true);
    if (mSideStack)
        mSideStack->setCurrentIndex(tab);
}

void BrowserController::selectFileTab(int tab)
{
    if (mFileStrip && tab >= 0 && tab < 4) {
        // The mode is set already: choosing the tab here asks for nothing.
        const QSignalBlocker quiet(mFileTabs);
        mFileStrip->selectTabButton(tab);
        mFileStrip->checkTabSelect();
    }
    if (FBTabViewController* tabs = FBTabViewController::sharedFBTabViewController())
        tabs->selectBrowserTabViewItemAtIndex(tab);
}

void BrowserController::checkScanTabSelect()
{
    if (mScanTab) {
        mScanTab->checkTabSelect();
        mScanTab->update();
    }
}

void BrowserController::connectTabView(FramedTabView* tabs)
{
    // Passing this as the context ends the connection when the controller is destroyed, even
    // though the lambda captures nothing.
    connect(tabs, &FramedTabView::searchPaneWillShow, this,
        [] { SearchViewMgr::sharedSeachViewMgr().setupSearchView(); });
    connect(tabs, &FramedTabView::easySearchEnabledChanged, this, &BrowserController::setEasySearchEnabled);
}

void BrowserController::setEasySearchEnabled(bool enabled)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // dynamic_cast gives null for a null pointer as well as for another type, so a missing
    // manager, a missing panel and a panel of a different class all end in doing nothing.
    // addSearchedFile relies on the same.
    if (auto* disk = dynamic_cast<mfpPicViewControl_DISK*>(manager ? manager->controllerForMode(4) : nullptr))
        disk->setEasySearchEnabled(enabled);
}

void BrowserController::addSearchedFile(const QString& path)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (auto* disk = dynamic_cast<mfpPicViewControl_DISK*>(manager ? manager->controllerForMode(4) : nullptr))
        disk->addFileToSearchedView(path);
}
