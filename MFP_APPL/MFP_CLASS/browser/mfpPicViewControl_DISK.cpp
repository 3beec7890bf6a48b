/*
 * Runs the panel that shows pictures from disk in four grids, one per sub-view, with a message
 * view in their place while they are hidden. Each sub-view has a slot in the global record
 * (folder, importer, entry count); the importers are owned here and the globals only point to
 * them. Changing a folder drops its slot and clears its grid, then mInitialySetUp() prepares the
 * controls and runs mExecute(). A grid reads through its importer, so it must be cleared before
 * that importer is destroyed.
 */
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewControl_DISK_p.h"

#include "BrowserController.h"
#include "BrowserPicViewNeighbours.h"
#include "BrowserViewModes.h"
#include "CIntakery.h"
#include "FileOps.h"
#include "DirInfo.h"
#include "FBTabViewController.h"
#include "FileListViewMgr.h"
#include "HistoryViewMgr.h"
#include "LocalizedString.h"
#include "MainThread.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MyBoxViewMgr.h"
#include "NotificationCenter.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "SaveFolders.h"
#include "SearchViewMgr.h"
#include "StatusArea.h"
#include "ThumbnailArea.h"
#include "mfpAlert.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"
#include "mfpUtil.h"

#include "AlertService.h"
#include "DialogService.h"

#include <utility>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

using namespace DiskPanelRules;

using namespace DiskPanelPrivate;

mfpPicViewControl_DISK::mfpPicViewControl_DISK(QWidget* view) : mView(view)
{
    PushScanReceiver::shared().setTarget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(6, 2, 6, 2);
    // Each button sits in a holder of its size: re-enabling a button takes it
    // out of its view and puts it back, which would drop it from the layout.
    const auto button = [&](const char* name, const char* image, const char* tip, auto action, int width = 28) {
        auto* holder = new QWidget(view);
        holder->setFixedSize(width, 24);
        auto* b = new mfpStaticTextButton(holder);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(0, 0, width, 24);
        b->mSetImageSig(QLatin1String(image));
        if (*tip)
            b->setToolTip(LocalizedString(QLatin1String(tip)));
        // The action can be called long after this constructor. The weak pointer fails once the
        // panel is gone, and the bool is already false while the destructor runs, so a click
        // arriving in either state is dropped.
        std::weak_ptr<bool> alive = mAlive;
        b->mSetAction([this, alive, action](mfpStaticTextButton*) {
            if (const auto live = alive.lock(); live && *live)
                action(this);
        });
        tools->addWidget(holder);
        return b;
    };
    mControls.allSelect = button("AllSelect", "AllSelect", "IDS_SUBSCAN_MSG_5", [](auto* p) { p->mAct_AllSelect(); });
    mControls.allUnselect
        = button("AllUnselect", "AllUnselect", "IDS_SUBSCAN_MSG_6", [](auto* p) { p->mAct_AllUnselect(); });
    mControls.zoom = button("Zoom", "ZoomButton", "IDS_SCAN2_MSG_15", [](auto* p) { p->mAct_Zoom(true); }, 80);
    mControls.zoom->mSetTitleResStr(QStringLiteral("IDS_ADF2_MSG_5"),
        mfpStaticTextButton::mMakeFontAttrib(11, false, QColor(6, 29, 95)),
        mfpStaticTextButton::mMakeFontAttrib(11, false, Qt::black),
        mfpStaticTextButton::mMakeFontAttrib(11, false, Qt::black),
        mfpStaticTextButton::mMakeFontAttrib(11, false, QColor(172, 178, 195)));
    // The title stands beside the magnifier.
    mControls.zoom->mSetLeftAlignOffset(30);
    mControls.zoom->mSetTopAlignOffset(0);
    mControls.zoom->mSetStroke(1);
    mControls.colorCorrect
        = button("ColorCorrect", "ColorCorrect", "IDS_SUBSCAN_MSG_7", [](auto* p) { p->mAct_ColorCorrect(); });
    mControls.refresh = button("Refresh", "Refresh", "IDS_SCAN2_MSG_21", [](auto* p) { p->mAct_FlushCache(true); });
    mControls.selectFolder = button("SelectFolder", "SelectFolder", "", [](auto* p) { p->mActSelectFolder(); });
    // Hiding the holder rather than the button takes the whole cell out of the row; a hidden
    // button in a visible holder would leave a gap 28 pixels wide.
    mControls.selectFolder->parentWidget()->hide();
    tools->addStretch(1);
    mControls.easySearchField = new MFPSearchTextField(view);
    mControls.easySearchField->setObjectName(QStringLiteral("EasySearchField"));
    mControls.easySearchField->setCustomKeywordLimit(kEasySearchLimit);
    mControls.easySearchField->setFixedWidth(120);
    tools->addWidget(mControls.easySearchField);
    mControls.easySearch
        = button("EasySearch", "EasySearch", "IDS_TESRX_MSG_51", [](auto* p) { p->mAct_EasySearch(); });
    mControls.sortPopUp = new mfpPopUpButton(view);
    mControls.sortPopUp->setObjectName(QStringLiteral("SortPopUp"));
    mControls.sortPopUp->setToolTip(LocalizedString(QStringLiteral("IDS_CARD2_MSG_1")));
    tools->addWidget(mControls.sortPopUp);
    mControls.zoomOut = button("ZoomOut", "SliderZoomOut", "IDS_SCAN2_MSG_18", [](auto* p) { p->mAct_ZoomOut(); });
    mControls.slider = new QSlider(Qt::Horizontal, view);
    mControls.slider->setObjectName(QStringLiteral("SizeSlider"));
    mControls.slider->setRange(kSliderMin, kSliderMax);
    mControls.slider->setValue(1);
    mControls.slider->setFixedWidth(90);
    mControls.slider->setToolTip(LocalizedString(QStringLiteral("IDS_SCAN2_MSG_19")));
    tools->addWidget(mControls.slider);
    mControls.zoomIn = button("ZoomIn", "SliderZoomIn", "IDS_SCAN2_MSG_20", [](auto* p) { p->mAct_ZoomIn(); });
    layout->addLayout(tools);

    std::weak_ptr<bool> alive = mAlive;
    // QComboBox sends activated() for a user's choice, not when code changes the current entry.
    QObject::connect(mControls.sortPopUp, QOverload<int>::of(&QComboBox::activated), view, [this, alive](int) {
        if (const auto live = alive.lock(); live && *live)
            mAct_Sort(mControls.sortPopUp->tagOfSelectedItem());
    });
    // Connected after the range and first value are set, so building the panel does not run
    // mAct_SizeSlider(). Later changes made by code need a signal blocker, as in
    // mPrepareContents().
    QObject::connect(mControls.slider, &QSlider::valueChanged, view, [this, alive](int) {
        if (const auto live = alive.lock(); live && *live)
            mAct_SizeSlider();
    });

    // The names stand in sub-view order, because mGrids and mScrollViews are indexed by the
    // sub-view number.
    static const char* const names[kSubViews] = { "MyBoxGrid", "FolderGrid", "RecentGrid", "SearchGrid" };
    for (int i = 0; i < kSubViews; ++i) {
        mScrollViews[i] = new mfpPicScrollView(view);
        mGrids[i] = new MFPExtendedPicView;
        mGrids[i]->setObjectName(QLatin1String(names[i]));
        mScrollViews[i]->setGrid(mGrids[i]);
        mScrollViews[i]->hide();
        // The grids and the message view all get stretch 1; hidden widgets take no room in the
        // layout, so the one shown fills the space below the tools.
        layout->addWidget(mScrollViews[i], 1);
    }
    mReadingView = new QLabel(view);
    mReadingView->setObjectName(QStringLiteral("ReadingView"));
    mReadingView->setAlignment(Qt::AlignCenter);
    mReadingView->setWordWrap(true);
    mReadingView->hide();
    layout->addWidget(mReadingView, 1);

    mContentViewCurrent = mGrids[0];
    setControlsEnabled(false);
}

mfpPicViewControl_DISK::~mfpPicViewControl_DISK()
{
    // Another panel may have made itself the target since, and its registration must stay.
    if (PushScanReceiver::shared().target() == this)
        PushScanReceiver::shared().setTarget(nullptr);
    *mAlive = false;
    if (mView)
        NotificationCenter::defaultCenter().removeObserver(mView);
    // Cancelling only asks the background jobs to stop; waiting makes sure that their workers have
    // ended before the grids and importers below are taken apart.
    mListing.cancel();
    mListing.waitForWorkers();
    mHitTelling.cancel();
    mHitTelling.waitForWorkers();
    // The grids read from the slots' importers: they let go first.
    for (int i = 0; i < kSubViews; ++i) {
        if (mGrids[i])
            mGrids[i]->mClearContent();
    }
    for (int i = 0; i < kSubViews; ++i)
        dropSlot(i);
    mContentViewCurrent = nullptr;
}

void mfpPicViewControl_DISK::setSources(Sources sources)
{
    mSources = std::move(sources);
}

// Reading a directory takes both rights: R_OK to list its names and X_OK to reach the files in it.
// An empty path is refused without asking the system.
bool mfpPicViewControl_DISK::mayReadFolder(const QString& path)
{
    return !path.isEmpty() && ::access(FileOps::nativePath(path).constData(), R_OK | X_OK) == 0;
}

std::int32_t mfpPicViewControl_DISK::sortKind(std::int32_t subView) const
{
    return subView >= 0 && subView < kSubViews ? mSortKinds[std::size_t(subView)] : 0;
}

mfpPicView* mfpPicViewControl_DISK::grid(std::int32_t subView) const
{
    return subView >= 0 && subView < kSubViews ? mGrids[std::size_t(subView)] : nullptr;
}

// Returns the resource key, not the translated text, and a null string while the message is
// hidden. isHidden() looks at the widget's own state, so the answer also holds when the window
// around it is not on screen.
QString mfpPicViewControl_DISK::readingMessage() const
{
    return mReadingView->isHidden() ? QString() : mReadingView->property("messageKey").toString();
}

bool mfpPicViewControl_DISK::readingViewShown() const
{
    return !mReadingView->isHidden();
}

// The result points into the global record, so writing through it changes the globals. An unknown
// sub-view gives an empty slot: dropSlot() tests for that, while adopt() writes straight away and
// therefore needs a valid sub-view.
mfpPicViewControl_DISK::Slot mfpPicViewControl_DISK::slot(std::int32_t subView) const
{
    MFPGlobalRecord& g = gMFPGlobal;
    switch (subView) {
    case kMyBox:
        return { &g.autoSaveDir, &g.autoSaveImporter, &g.autoSaveEntry };
    case kFolder:
        return { &g.picturesDir, &g.picturesImporter, &g.picturesEntry };
    case kRecent:
        return { &g.recentDir, &g.recentImporter, &g.recentEntry };
    case kSearch:
        return { &g.searchDir, &g.searchImporter, &g.searchEntry };
    default:
        return {};
    }
}

void mfpPicViewControl_DISK::dropSlot(std::int32_t subView)
{
    if (mListedParts && mListedParts->sub == subView)
        mListedParts.reset();
    const Slot s = slot(subView);
    if (!s.importer)
        return;
    // The grid reads through the importer: it lets go before the importer goes.
    if (mfpPicView* g = grid(subView); g && *s.importer && g->mGetStorageCache() == *s.importer)
        g->mClearContent();
    std::unique_ptr<CIntakery>& own = mImporters[std::size_t(subView)];
    // Cleared before the reset below, so the global does not point to a destroyed importer. A
    // pointer to an importer this panel does not own is left as it is.
    if (*s.importer == own.get())
        *s.importer = nullptr;
    own.reset();
    *s.entry = 0;
}

CIntakery* mfpPicViewControl_DISK::adopt(std::int32_t subView, std::unique_ptr<CIntakery> importer, qint64 entry)
{
    const Slot s = slot(subView);
    // The assignment destroys the sub-view's previous importer at once, so a grid still reading
    // from it must have been cleared before, as dropSlot() does.
    mImporters[std::size_t(subView)] = std::move(importer);
    *s.importer = mImporters[std::size_t(subView)].get();
    *s.entry = entry;
    return *s.importer;
}

// Asks the supplied source first, then the picture pane, and falls back on the sub-view already
// shown. The value is not range-checked here; callers clamp it before using it as an index.
std::int32_t mfpPicViewControl_DISK::prepareSubType() const
{
    if (mSources.subType)
        return mSources.subType();
    if (const ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea())
        return area->subType();
    return mViewSplDir;
}

// A supplied source takes precedence over the history tree, and with neither the list is empty.
// The order follows mExecuteBrowserTabView(): 1 goes with newest first, -1 with oldest first.
QVariantList mfpPicViewControl_DISK::historyList(std::int64_t dateOrder)
{
    if (mSources.history)
        return mSources.history(dateOrder);
    if (HistoryViewMgr* manager = HistoryViewMgr::sharedViewMgr())
        return manager->sortedHistoryContainer(dateOrder, true);
    return {};
}

bool mfpPicViewControl_DISK::mModeStart()
{
    MFPGlobalRecord& g = gMFPGlobal;
    // The outcome is kept just for the return value; the panel is set up in either case.
    const bool resolved = SaveFolders::resolveTessaroDir(false);
    mViewSplDir = kMyBox;
    if (g.launchMode == LaunchMode::HandOver && !g.handOverFolder.isEmpty()) {
        // A folder that cannot be resolved leaves picturesDir as it was, but the folder sub-view
        // is chosen all the same.
        const DirInfo folder = DirInfo::forFolder(g.handOverFolder);
        if (folder.ok)
            g.picturesDir = folder;
        g.diskSubView = kFolder;
    }
    const PreferenceManager& prefs = PreferenceManager::sharedManager();
    // Sort kinds are loaded for three sub-views; the search one keeps the value it has.
    mSortKinds[kMyBox] = prefs.sortKind_MyBox();
    mSortKinds[kFolder] = prefs.sortKind_Folder();
    mSortKinds[kRecent] = prefs.sortKind_History();
    mSeparateModeMyBox = prefs.separateMode_MyBox();
    mSeparateModeHistory = prefs.separateMode_History();
    // The number is used as an array index later. With four sub-views, 7 becomes 3 and -1 becomes
    // 0.
    mViewSplDir = std::clamp(g.diskSubView, 0, kSubViews - 1);
    setControlsEnabled(false);
    showGrid();
    passCounts();
    return resolved;
}

void mfpPicViewControl_DISK::mShowInit()
{
    mSelectFirstItem = true;
    mPrepareContents();
    // Must follow mPrepareContents(), which can change mViewSplDir; called earlier, it would get
    // the sort kind of the sub-view being left.
    mSetupDateJumpPop(sortKind(mViewSplDir));
}

// Puts the panel into its waiting state: controls off, a message in place of the grids, then the
// sub-view chosen and its sort menu filled. The files are not listed here; mInitialySetUp() goes
// on to mExecute() for that.
void mfpPicViewControl_DISK::mPrepareContents()
{
    MFPGlobalRecord& g = gMFPGlobal;
    mGrids[kMyBox]->mSetEnabledLabel(true);
    mGrids[kFolder]->mSetEnabledLabel(false);
    mGrids[kRecent]->mSetEnabledLabel(true);
    browserSide().setTitleGuide(LocalizedString(QStringLiteral("IDS_CARD1_MSG_10")));
    if (StatusArea* status = StatusArea::sharedStatusArea())
        status->clearFilePathText();
    mCurrentFocusedItem = -1;
    setControlsEnabled(false);
    mSetSliderStuffEnabled(false);
    showReadingView(QStringLiteral("IDS_ERROR9_MSG_6"));
    if (mfpPicViewManage::registered())
        mfpPicViewManage::registered()->hideIndexToolBar();
    passCounts();
    {
        // Blocked so that restoring the stored level does not count as the user moving the slider.
        // The level is clamped as a 64-bit value before the cast, so a huge one ends at kSliderMax
        // instead of wrapping.
        const QSignalBlocker quiet(mControls.slider);
        mControls.slider->setValue(int(std::clamp<qint64>(g.thumbnailSizeLevel, kSliderMin, kSliderMax)));
    }

    mPrepareBrowserTabView();
    // Comes after the sub-view is settled, since the entries and the selected one both depend on
    // mViewSplDir.
    fillSortPopUp();
}

void mfpPicViewControl_DISK::mPrepareBrowserTabView()
{
    MFPGlobalRecord& g = gMFPGlobal;
    // The sub-view follows the picture pane; a fresh preparation reloads its folder.
    const std::int32_t subType = std::clamp(prepareSubType(), 0, kSubViews - 1);
    // The flag is off when the request comes from the navigation tree, as in
    // mAct_ChangeDirectory(). The folder has been set by then, so just the sub-view number is
    // taken over and no slot is dropped.
    if (mInitFolderTree) {
        // Remembers the sub-view left behind, for currentViewFiles(). Going from the folder
        // sub-view to the search, this becomes kFolder; preparing the search again leaves it at
        // kFolder.
        if (mViewSplDir != kSearch)
            mLastViewType = mViewSplDir;
        mViewSplDir = subType;
        switch (subType) {
        case kMyBox:
            if (FBTabViewController* tabs = FBTabViewController::sharedFBTabViewController())
                tabs->showRetrievingView();
            // Passing the folder its own path keeps the folder but drops its importer and clears
            // the grid, so nothing of the old listing remains.
            mChangePicDirData(g.autoSaveDir.pathNSStr);
            break;
        case kFolder:
            mChangeSplDirData(g.picturesDir.pathNSStr);
            break;
        case kRecent:
            mChangeRecentFilesData();
            break;
        default:
            mChangeSearchedFiles();
            break;
        }
        g.diskSubView = subType;
    } else {
        mViewSplDir = subType;
    }
    mContentViewCurrent = mGrids[std::size_t(mViewSplDir)];
}

// Fills the navigation tree that belongs to the sub-view. Trees are rebuilt with initContent()
// only while mInitFolderTree is set; a choice made in a tree runs with the flag off, so its rows
// are not rebuilt under the user's selection.
void mfpPicViewControl_DISK::mExecuteBrowserTabView()
{
    switch (std::clamp(prepareSubType(), 0, kSubViews - 1)) {
    case kMyBox:
        if (MyBoxViewMgr* tree = MyBoxViewMgr::sharedViewMgr()) {
            if (mInitFolderTree) {
                tree->initContent();
                mSelectFirstItem = true;
            }
            tree->setContent(mDateArray);
        }
        // Ends the retrieving view that mPrepareBrowserTabView() opened. It stands outside the
        // tree test so that the view also goes away when there is no tree.
        if (FBTabViewController* tabs = FBTabViewController::sharedFBTabViewController())
            tabs->hideRetrievingView();
        break;
    case kFolder:
        if (FileListViewMgr* tree = FileListViewMgr::sharedViewMgr(); tree && mInitFolderTree) {
            tree->initContent();
            mSelectFirstItem = true;
            tree->selectPath(gMFPGlobal.picturesDir.pathNSStr);
        }
        break;
    case kRecent:
        if (HistoryViewMgr* tree = HistoryViewMgr::sharedViewMgr()) {
            if (mInitFolderTree) {
                tree->initContent();
                mSelectFirstItem = true;
                tree->reselectLastRow();
            }
            const std::int32_t kind = mSortKinds[kRecent];
            // The history tree gets rows for the two date orders alone: kDateNewest asks for order
            // 1 and kDateOldest for -1. With another sort kind the tree is emptied.
            if (kind == kDateOldest || kind == kDateNewest)
                tree->setContent(checkHistoryContainer(
                    tree->sortedHistoryContainer(kind == kDateNewest ? 1 : -1, false), gMFPGlobal.numMemCards));
            else
                tree->setContent({});
        }
        break;
    default:
        break;
    }
}

void mfpPicViewControl_DISK::selectCategoryTree()
{
    if (MyBoxViewMgr* tree = MyBoxViewMgr::sharedViewMgr())
        tree->selectCategoryItem();
}

void mfpPicViewControl_DISK::fillSortPopUp()
{
    const QSignalBlocker quiet(mControls.sortPopUp);
    mControls.sortPopUp->clear();
    for (std::int32_t tag : sortTags(mViewSplDir))
        mControls.sortPopUp->addItemWithTitle(LocalizedString(sortItemKey(tag)), tag);
    // Selected by tag rather than by position, since the list of entries differs with the
    // sub-view.
    mControls.sortPopUp->selectItemWithTag(sortKind(mViewSplDir));
}

void mfpPicViewControl_DISK::mInitialySetUp()
{
    // Files deleted outside the program leave the selected-image list.
    diskSelectedImages().validateAllImages();
    mPrepareContents();
    mExecute();
}

void mfpPicViewControl_DISK::mFlushCache(std::int32_t subView)
{
    mSelectFirstItem = true;
    mViewSplDir = subView;
    gMFPGlobal.diskSubView = subView;
    // The search results come from no folder that could be read again, so the sub-view is noted
    // and its hits stay.
    if (subView == kSearch)
        return;
    // Refresh forgets the other folder's listing and the sub-view's own.
    if (subView == kMyBox)
        dropSlot(kFolder);
    else if (subView == kFolder)
        dropSlot(kMyBox);
    else
        dropSlot(kRecent);
    mContentViewCurrent = mGrids[std::size_t(subView)];
    // With mInitFolderTree set, the preparation in here also drops the slot of the sub-view that
    // prepareSubType() names.
    mInitialySetUp();
}

void mfpPicViewControl_DISK::mAct_FlushCache(bool fromButton)
{
    // Presses of the button are counted; the delayed refresh started by mIdle() passes false and
    // is not.
    if (fromButton)
        MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolRefresh"), 1);
    // No item has number -1, so showFocusedPath() writes the path again even if the same item
    // number is selected after the refresh.
    mCurrentFocusedItem = -1;
    mFlushCache(mViewSplDir);
    diskSelectedImages().setHilitedIndex(-1);
}

void mfpPicViewControl_DISK::mChangePicDirData(const QString& path)
{
    // `path` can be a reference to the string inside gMFPGlobal.autoSaveDir. The new record is
    // therefore built first, and `path` must not be read after the assignment below. An unusable
    // folder changes nothing.
    const DirInfo folder = DirInfo::forFolder(path);
    if (!folder.ok)
        return;
    gMFPGlobal.autoSaveDir = folder;
    dropSlot(kMyBox);
    // dropSlot() clears the grid only if it reads from the slot's importer; this covers the
    // remaining cases.
    mGrids[kMyBox]->mClearContent();
}

void mfpPicViewControl_DISK::mChangeSplDirData(const QString& path)
{
    SaveFolders::setPicFolder(path);
    dropSlot(kFolder);
    mGrids[kFolder]->mClearContent();
}

void mfpPicViewControl_DISK::mChangeRecentFilesData()
{
    dropSlot(kRecent);
    mGrids[kRecent]->mClearContent();
}

void mfpPicViewControl_DISK::mChangeSearchedFiles()
{
    dropPendingHits();
    dropSlot(kSearch);
    mGrids[kSearch]->mClearContent();
}

std::int32_t mfpPicViewControl_DISK::handOverSubView() const
{
    return gMFPGlobal.diskSubView;
}

void mfpPicViewControl_DISK::setHandOverSubView(std::int32_t subView)
{
    gMFPGlobal.diskSubView = std::clamp(subView, 0, kSubViews - 1);
}

// A folder that cannot be resolved leaves the current one in place, yet the browser still switches
// mode and comes to the front.
void mfpPicViewControl_DISK::showHandedOverFolder(const QString& folder)
{
    // The chosen-folder view mode lists the folder in this panel's grid: the
    // browser enters the panel, or prepares it again when it is in front.
    if (gMFPGlobal.diskSubView == kFolder && DirInfo::forFolder(folder).ok)
        mChangeSplDirData(folder);
    mSelectFirstItem = true;
    browserSide().setViewMode(BrowserViewModes::kChosenFolder, true);
    browserSide().showWindow();
}

void mfpPicViewControl_DISK::mActSelectFolder()
{
    if (mViewSplDir != kFolder) {
        AlertService::shared().beep();
        return;
    }
    MFPGlobalRecord& g = gMFPGlobal;
    FileChooserRequest request;
    // The chooser opens at the current folder, or at the My Box folder when there is no usable
    // one.
    request.startFolder = g.picturesDir.ok && !g.picturesDir.pathNSStr.isEmpty() ? g.picturesDir.pathNSStr
                                                                                 : g.autoSaveDir.pathNSStr;
    request.parent = browserSide().browserWindow();
    // The mark surrounds the dialog because mIdle() holds back a pending refresh while it is set.
    // It must be taken off before the early returns below, or that refresh would go on waiting.
    if (mfpPicViewManage::registered())
        mfpPicViewManage::registered()->mSetHasDialog(true);
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (mfpPicViewManage::registered())
        mfpPicViewManage::registered()->mSetHasDialog(false);
    if (chosen.isEmpty())
        return;
    // Checked before anything is changed, so a refused folder leaves the listing, the sort kind
    // and the menu as they were.
    if (!mayReadFolder(chosen)) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_3"), QString(), nullptr, nullptr);
        return;
    }
    mChangeSplDirData(chosen);
    // Set before mInitialySetUp(), whose fillSortPopUp() picks the menu entry from this value.
    mSortKinds[kFolder] = kDateOldest;
    mInitialySetUp();
    mSetupDateJumpPop(kDateOldest);
    mControls.sortPopUp->selectItemWithTag(kDateOldest);
}

void mfpPicViewControl_DISK::mAct_ChangeDirectory(const QString& path)
{
    // With the flag off, the preparation does not load the folder a second time and the tree keeps
    // its rows and selection. Afterwards the flag is set to true whatever it was before;
    // setInitFolderTree() instead returns the old value for its caller to restore.
    mInitFolderTree = false;
    mChangeSplDirData(path);
    mInitialySetUp();
    mInitFolderTree = true;
}

bool mfpPicViewControl_DISK::setInitFolderTree(bool flag)
{
    const bool previous = mInitFolderTree;
    mInitFolderTree = flag;
    return previous;
}

void mfpPicViewControl_DISK::mIdle()
{
    if (mContentViewCurrent)
        mContentViewCurrent->mIdle();
    mMaintainButtons();
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // While a dialog is open the request stays pending and is looked at again on the next idle
    // call. The flag falls before the timer starts, so the idle calls during the 500 ms do not
    // queue more refreshes for the same request.
    if (mNeedFlushingCache && !(manager && manager->mGetHasDialog())) {
        mNeedFlushingCache = false;
        std::weak_ptr<bool> alive = mAlive;
        // With mView as its context the timer call is dropped when the widget dies; the alive test
        // covers the panel going first.
        QTimer::singleShot(500, mView, [this, alive] {
            if (const auto live = alive.lock(); live && *live)
                mAct_FlushCache(false);
        });
    }
}

void mfpPicViewControl_DISK::mMaintainButtons()
{
    mfpPicView* target = mContentViewCurrent;
    // During a listing the buttons keep the disabled state given by mPrepareContents().
    if (!target || mListing.busy())
        return;
    const qint64 selected = target->mGetNumOfSelectedItem();
    const bool listSelection = !diskSelectedImages().selectedImagePath().isNull();
    // Zoom needs one clear picture: one selected in the grid, or none there while the
    // selected-image list names one. Two selected turn it off, even if the list has a path. Colour
    // correction below takes exactly one selected in the grid.
    setEnabled(mControls.zoom, selected == 1 || (selected == 0 && listSelection));
    if (selected == 1)
        mUpdateColorCorrectButton(mControls.colorCorrect, target);
    else
        setEnabled(mControls.colorCorrect, false);
    if (target->mGetNumOfItem() > 0)
        mSetAllSelectUnselectButtonsEnabled(true);
    showFocusedPath();
}

void mfpPicViewControl_DISK::showFocusedPath()
{
    StatusArea* status = StatusArea::sharedStatusArea();
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    if (list && list->numOfSelectedItems() == 1) {
        const std::int32_t item = list->firstSelectedItem();
        // This runs from the idle call, so the path is fetched and written just when the item
        // number has changed.
        if (item != mCurrentFocusedItem) {
            mCurrentFocusedItem = item;
            if (status)
                status->setFilePathText(list->path(item, true));
        }
        return;
    }
    mCurrentFocusedItem = -1;
    // With no single selection in the grid, the text stays as long as the selected-image list
    // still names a picture.
    if (status && diskSelectedImages().selectedImagePath().isNull())
        status->clearFilePathText();
}

// Gives up the My Box and folder listings when the panel is hidden, after cancelling a running
// one. The history and search slots are not touched, so their importers and grids stay.
void mfpPicViewControl_DISK::mHideEnd()
{
    mListing.cancel();
    dropSlot(kMyBox);
    dropSlot(kFolder);
    mGrids[kMyBox]->mClearContent();
    mGrids[kFolder]->mClearContent();
}

QStringList mfpPicViewControl_DISK::pathsOf(CIntakery* importer, qint64 entry) const
{
    QStringList paths;
    if (!importer)
        return paths;
    // Entries are numbered from 1, and one without a usable URL is skipped: of 3 entries with the
    // second failing, two paths come back. A zero or negative count gives an empty list.
    for (qint64 i = 1; i <= entry; ++i) {
        QUrl url;
        if (importer->GetFileURLAt(&url, std::int32_t(i), nullptr, 1) == kNoErr && !url.isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList mfpPicViewControl_DISK::diskViewFiles(bool myBox)
{
    const DirInfo& folder = myBox ? gMFPGlobal.autoSaveDir : gMFPGlobal.picturesDir;
    // A temporary importer does the listing, so the slots and grids stay as they are. My Box is
    // read with its subfolders, the chosen folder without them.
    CIntakery importer;
    const std::int32_t count = importer.CardInit(
        folder.url, 0, -1, 0, myBox ? CIntakery::kScopeFolderTree : CIntakery::kScopeFolder, nullptr, nullptr, 0);
    return pathsOf(&importer, count);
}

QStringList mfpPicViewControl_DISK::recentViewFiles()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    // A history already loaded is reused in its present order; otherwise the list is built from
    // the history, oldest first, without filling the slot.
    if (g.recentImporter)
        return pathsOf(g.recentImporter, g.recentEntry);
    CIntakery importer;
    const QVariantList list = checkHistoryContainer(historyList(-1), g.numMemCards);
    const std::int32_t count = importer.initFromPaths(historyPaths(list));
    return pathsOf(&importer, count);
}

QStringList mfpPicViewControl_DISK::currentViewFiles()
{
    // While search results show, the files are those of the sub-view that was open before the
    // search, as kept in mLastViewType.
    switch (mViewSplDir == kSearch ? mLastViewType : mViewSplDir) {
    case kMyBox:
        return diskViewFiles(true);
    case kFolder:
        return diskViewFiles(false);
    case kRecent:
        return recentViewFiles();
    default:
        return {};
    }
}

void mfpPicViewControl_DISK::setControlsEnabled(bool enabled)
{
    // The search field with its button and the size slider with its two buttons are not in this
    // list and keep their state.
    for (QWidget* widget : std::initializer_list<QWidget*> { mControls.sortPopUp, mControls.allSelect,
             mControls.allUnselect, mControls.zoom, mControls.colorCorrect, mControls.refresh })
        setEnabled(widget, enabled);
}

void mfpPicViewControl_DISK::showReadingView(const QString& key)
{
    // The key is stored beside the translated text because readingMessage() returns the key.
    mReadingView->setProperty("messageKey", key);
    mReadingView->setText(LocalizedString(key));
    for (mfpPicScrollView* scroll : mScrollViews)
        scroll->hide();
    mReadingView->show();
}

void mfpPicViewControl_DISK::showGrid()
{
    mReadingView->hide();
    // Visibility goes by mViewSplDir, not by mContentViewCurrent, so the sub-view must be set
    // before this is called.
    for (int i = 0; i < kSubViews; ++i)
        mScrollViews[std::size_t(i)]->setVisible(i == mViewSplDir);
}

void mfpPicViewControl_DISK::passCounts()
{
    // The counts are those of mContentViewCurrent at the time of the call; without a registered
    // manager nothing is passed on.
    mfpPicView* target = mContentViewCurrent;
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (target && manager)
        manager->mSetItemEntryNum(std::int32_t(target->mGetNumOfItem()), std::int32_t(target->mGetNumOfSelectedItem()));
}
