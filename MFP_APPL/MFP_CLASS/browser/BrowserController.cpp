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

constinit SharedSlot<BrowserController> sharedBrowserControllerSlot;

const QString kViewModeKey = QStringLiteral("BrowserViewMode");
const QString kWindowFrameKey = QStringLiteral("SubindowPos");

constexpr int kTitleHeight = 28;
constexpr int kStatusHeight = 22;
constexpr int kImageListHeight = 134; // the tool bar and a row of cells
constexpr int kTaskAreaHeight = 251;
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 720;
// The scan settings panel's height as laid out, and the source strip's
// height before it is filled (four sources).
constexpr int kScanPanelHeight = 350;
constexpr int kFullSourceStripHeight = 128;

// The scan-source buttons' tags and the modes they select.
struct ScanSource {
    int tag;
    std::int32_t viewMode;
};
constexpr ScanSource kScanSources[] = {
    {16, BrowserViewModes::kAutoScan},
    {11, BrowserViewModes::kPlaten},
    {15, BrowserViewModes::kFeeder},
    {12, BrowserViewModes::kFilm},
    {13, BrowserViewModes::kMemoryCard},
};

// The scan side's page: at its top a container holding the source strip
// above the scan and memory-card panes, at its bottom the scan task area.
// The strip sizes the panes and moves the container as the strip changes;
// the page gives them its width and keeps the container at its top. It lives
// in a scroll area and asks for the height the panes and the task area need
// one under the other, so a short side (the task drawer open) scrolls
// instead of laying the task area over the settings or cutting them off.
class ScanSidePage : public QWidget {
public:
    // Room kept between the panes and the task area, as the strip keeps it.
    static constexpr int kGapAboveTaskArea = 8;
    // The memory-card pane fills what is left; below this its tree scrolls.
    static constexpr int kMemCardPaneMin = 120;

    void setParts(QWidget* container, QWidget* display, MFPScanBrowserTabButton* strip, FramedTabView* panes,
        ScanTaskBtnArea* taskArea, std::function<void()> relaidOut)
    {
        mContainer = container;
        mDisplay = display;
        mStrip = strip;
        mPanes = panes;
        mTaskArea = taskArea;
        mRelaidOut = std::move(relaidOut);
        container->installEventFilter(this);
        for (QWidget* part : {display, static_cast<QWidget*>(strip), static_cast<QWidget*>(taskArea)})
            part->installEventFilter(this);
        updateNeededHeight();
    }

    // The height that shows the panes and the task area without overlap.
    int neededHeight() const
    {
        if (!mDisplay || !mTaskArea)
            return 0;
        const bool memCard = mPanes && mPanes->indexOfSelectedTabViewItem() == 1;
        const int panes = memCard ? (mStrip ? mStrip->height() : 0) + kMemCardPaneMin
                                  : mDisplay->y() + mDisplay->height();
        return panes + kGapAboveTaskArea + mTaskArea->height();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        layOut();
        if (mRelaidOut)
            mRelaidOut();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mContainer && event->type() == QEvent::Move && mContainer->y() != 0)
            mContainer->move(mContainer->x(), 0);
        if (event->type() == QEvent::Resize && watched != mContainer)
            updateNeededHeight();
        return false;
    }

private:
    void layOut()
    {
        const int w = width();
        if (mTaskArea)
            mTaskArea->setGeometry(0, height() - mTaskArea->height(), w, mTaskArea->height());
        // The container ends where the panes end: it never reaches under the
        // task area.
        if (mContainer)
            mContainer->setGeometry(0, 0, w, mDisplay ? mDisplay->y() + mDisplay->height() : height());
        for (QWidget* part : {mDisplay.data(), static_cast<QWidget*>(mStrip.data()), static_cast<QWidget*>(mPanes.data())}) {
            if (part)
                part->resize(w, part->height());
        }
    }
    void updateNeededHeight()
    {
        const int needed = neededHeight();
        if (needed != minimumHeight()) {
            setMinimumHeight(needed);
            // The scroll area sizes the page on its own resizes only.
            const int shown = parentWidget() ? parentWidget()->height() : height();
            resize(width(), std::max(needed, shown));
        }
        if (mContainer && mDisplay && mContainer->height() != mDisplay->y() + mDisplay->height())
            mContainer->resize(mContainer->width(), mDisplay->y() + mDisplay->height());
    }

    QPointer<QWidget> mContainer;
    QPointer<QWidget> mDisplay;
    QPointer<MFPScanBrowserTabButton> mStrip;
    QPointer<FramedTabView> mPanes;
    QPointer<ScanTaskBtnArea> mTaskArea;
    std::function<void()> mRelaidOut;
};

// The file side's strip of four buttons.
constexpr int kFileStripHeight = 29;

const char* const kFileTabKeys[] = {"MyBox", "InFolder", "InHistory", "Search"};

// The "GUI" table holds the texts themselves, or a key of the main table.
QString lg(const QString& key)
{
    const QString text = LocalizedString(key, QStringLiteral("GUI"));
    return HasLocalizedString(text) ? LocalizedString(text) : text;
}

QPushButton* tabButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The grid of the current source panel; nullptr without one.
mfpPicView* currentContentView()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    mfpPicViewControl* controller = manager ? manager->mGetCurrentViewController() : nullptr;
    return controller ? controller->mGetCurrentContentView() : nullptr;
}

// Where a picture ticked in the scan grid goes in the list so that the
// list, and the tasks after it, keep the grid's order: before the first
// listed picture that comes later in the grid; -1 appends.
qint64 gridOrderPlace(const SelectedImageList& list, const QString& path)
{
    const mfpPicView* grid = currentContentView();
    const qint64 ticked = grid ? grid->mGetIndexAtPath(path) : -1;
    if (ticked < 0)
        return -1;
    const QList<ImageFile>& items = list.images();
    for (qint64 i = 0; i < items.size(); ++i) {
        if (grid->mGetIndexAtPath(items[i].path) > ticked)
            return i;
    }
    return -1;
}

// Unchecks the grid's pictures: every one without `path`, else the first
// whose path is `path` (both compared precomposed).
void uncheckInCurrentGrid(const QString& path = {})
{
    mfpPicView* grid = currentContentView();
    Handle<PicData>* block = grid ? grid->mGetPicDataH(nullptr) : nullptr;
    if (!block)
        return;
    const QString wanted = path.normalized(QString::NormalizationForm_C);
    {
        const HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            if (path.isEmpty()) {
                record.checked = false;
            } else if (record.path.normalized(QString::NormalizationForm_C) == wanted) {
                record.checked = false;
                break;
            }
        }
    }
    grid->update();
}

void storeViewMode(std::int32_t viewMode)
{
    PreferenceManager::sharedManager().setPrefObject(QVariant(int(viewMode)), kViewModeKey);
}

// A frame fits when both its top-left and bottom-right corners lie on the
// main screen's free area; else it is moved into it and shrunk to it.
QRect fittedFrame(QRect frame, const QRect& screen)
{
    if (screen.contains(frame.topLeft()) && screen.contains(frame.bottomRight()))
        return frame;
    frame.setWidth(std::min(frame.width(), screen.width()));
    frame.setHeight(std::min(frame.height(), screen.height()));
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

BrowserController::BrowserController()
{
    // The model's own signals: every route that changes the list updates
    // the count and the buttons. The model dies with the controller.
    QObject::connect(&mSelectedImages, &SelectedImageList::changed, [this] { updateSelectNum(); });
    QObject::connect(&mSelectedImages, &SelectedImageList::pictureAdded,
        [this](const QString& path) { followAddedPicture(path); });
}

BrowserController::~BrowserController()
{
    // The shared controller can outlive the application object, and with it
    // every widget.
    mListThumbnailTimer.cancel();
    if (QCoreApplication::instance())
        delete mWindow.data();
}

void BrowserController::loadWindow()
{
    if (mWindow || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    mWindow = new BrowserWindow;
    mWindow->setWindowTitle(LocalizedString(QStringLiteral("IDS_TITLE_MSG")));
    mWindow->resize(kDefaultWidth, kDefaultHeight);
    mWindow->setWillClose([this] { windowWillClose(); });
    for (const QPointer<QAction>& action : std::as_const(mWindowActions)) {
        if (action)
            mWindow->addAction(action);
    }

    auto* outer = new QVBoxLayout(mWindow);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    mTitleArea = new TitleArea(mWindow);
    mTitleArea->setFixedHeight(kTitleHeight);
    outer->addWidget(mTitleArea);
    auto* underline = new SeparatorBox(mWindow);
    underline->setFillColor(QColor(0xFF, 0xFF, 0xFF));
    underline->setFixedHeight(1);
    outer->addWidget(underline);

    mSplitter = new MFPBrowserSplitView(mWindow);
    mSplitter->setObjectName(QStringLiteral("SplitView"));
    mSplitter->setChildrenCollapsible(false);
    outer->addWidget(mSplitter, 1);
    mStatusArea = new StatusArea(mWindow);
    mStatusArea->setFixedHeight(kStatusHeight);
    outer->addWidget(mStatusArea);

    // Left pane: the mode tab, the side's tabs and views, the task area.
    mLeftView = new QWidget;
    mLeftView->setObjectName(QStringLiteral("LeftView"));
    mLeftView->setMinimumWidth(int(kLeftPaneMin));
    // The split view gives every view directly in the pane the pane's
    // width: the layout keeps no side margins, and the mode buttons sit in
    // a bar of their own.
    auto* left = new QVBoxLayout(mLeftView);
    left->setContentsMargins(0, 4, 0, 4);
    auto* modeBarView = new QWidget(mLeftView);
    auto* modeBar = new QHBoxLayout(modeBarView);
    modeBar->setContentsMargins(4, 0, 4, 0);
    mModeTab = new QButtonGroup(mLeftView);
    QPushButton* scanSide = tabButton(QStringLiteral("Scan"), modeBarView);
    QPushButton* fileSide = tabButton(QStringLiteral("Browse"), modeBarView);
    mModeTab->addButton(scanSide, 0);
    mModeTab->addButton(fileSide, 1);
    modeBar->addWidget(scanSide);
    modeBar->addWidget(fileSide);
    left->addWidget(modeBarView);

    mSideStack = new QStackedWidget(mLeftView);
    auto* scanView = new ScanSidePage;
    scanView->resize(int(kLeftPaneMin), kFullSourceStripHeight + kScanPanelHeight);
    auto* scanContainer = new QWidget(scanView);
    scanContainer->setGeometry(0, 0, int(kLeftPaneMin), kFullSourceStripHeight + kScanPanelHeight);
    auto* scanDisplay = new QWidget(scanContainer);
    scanDisplay->setObjectName(QStringLiteral("ScanDisplayView"));
    scanDisplay->setGeometry(scanContainer->rect());
    mScanTab = new MFPScanBrowserTabButton(scanDisplay);
    mScanTab->setViewModes(&mViewModes);
    mScanTab->setGeometry(0, 0, int(kLeftPaneMin), kFullSourceStripHeight);
    mMainTabView1 = new FramedTabView(scanDisplay);
    mMainTabView1->setGeometry(0, kFullSourceStripHeight, int(kLeftPaneMin), kScanPanelHeight);
    auto* scanSettings = new QWidget;
    scanSettings->setObjectName(QStringLiteral("ScanView"));
    // The scan settings panel lives as long as the window (owned by its view).
    // Its Return button is the window's way back to the main menu.
    auto* scanPanel = new ScanViewMgr(scanSettings);
    scanPanel->returnBtn()->setText(LocalizedString(QStringLiteral("IDS_SUB_MSG_2")));
    scanPanel->returnBtn()->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_98")));
    QObject::connect(scanPanel->returnBtn(), &QAbstractButton::clicked, mWindow, [this] { returnToMainAction(); });
    auto* memCardView = new QLabel;
    memCardView->setObjectName(QStringLiteral("MemCardView"));
    auto* memCardTree = new MFPTreeView(memCardView);
    memCardTree->setObjectName(QStringLiteral("MemCardOutlineView"));
    (new QVBoxLayout(memCardView))->addWidget(memCardTree);
    new MemCardViewMgr(memCardTree, memCardView);
    mMainTabView1->addTabViewItem(scanSettings);
    mMainTabView1->addTabViewItem(memCardView);
    mMainTabView1->selectTabViewItemAtIndex(0);
    mScanTaskArea = new ScanTaskBtnArea(scanView);
    mScanTaskArea->setObjectName(QStringLiteral("ScanTaskBtnArea"));
    mScanTaskArea->setTarget([this](ScanTaskBtnArea* area) { taskAction(area->actionKey()); });
    mScanTab->setTabView(mMainTabView1);
    mScanTab->setViews(scanDisplay, scanContainer, scanSettings, mScanTaskArea);
    mScanTab->setAction([this](MFPSBTabButtonItem* item) { scanTabButtonAction(item->property("tag").toInt()); });
    mScanTab->initTabBtn();
    scanView->setParts(scanContainer, scanDisplay, mScanTab, mMainTabView1, mScanTaskArea,
        [this] { updateScanTabView(mScanViewMode); });
    auto* scanScroll = new QScrollArea;
    scanScroll->setObjectName(QStringLiteral("ScanSideScroll"));
    scanScroll->setFrameShape(QFrame::NoFrame);
    scanScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scanScroll->setWidgetResizable(true);
    scanScroll->setWidget(scanView);
    mSideStack->addWidget(scanScroll);

    auto* fileView = new QWidget;
    auto* fileLayout = new QVBoxLayout(fileView);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    // The strip's tab view only keeps which tab is chosen: the panes are the
    // navigation tabs' own, below.
    mFileTabs = new FramedTabView(fileView);
    for (int tab = 0; tab < 4; ++tab)
        mFileTabs->addTabViewItem(new QWidget, lg(QString::fromLatin1(kFileTabKeys[tab])));
    mFileTabs->selectTabViewItemAtIndex(0);
    mFileTabs->hide();
    mFileStrip = new MFPFileBrowserTabButton(fileView);
    mFileStrip->setObjectName(QStringLiteral("FileBrowserTabButton"));
    mFileStrip->setFixedHeight(kFileStripHeight);
    mFileStrip->setTabView(mFileTabs);
    mFileStrip->initTabBtn();
    for (int tab = 0; tab < 4; ++tab)
        mFileStrip->setBtnTitleAndTipAtIndex(std::nullopt,
            lg(QString::fromLatin1(kFileTabKeys[tab]) + QStringLiteral("Tips")), tab);
    mFileStrip->setSearchResultHook([] {
        if (FBTabViewController* tabs = FBTabViewController::sharedFBTabViewController())
            tabs->setNeedsDisplaySearchResult(SearchViewMgr::sharedSeachViewMgr().isEasySeach());
    });
    fileLayout->addWidget(mFileStrip);
    auto* fileTabView = new QWidget(fileView);
    fileTabView->setObjectName(QStringLiteral("FileBrowserTabView"));
    fileTabView->setAutoFillBackground(true);
    QPalette white = fileTabView->palette();
    white.setColor(QPalette::Window, Qt::white);
    fileTabView->setPalette(white);
    fileLayout->addWidget(fileTabView, 1);
    // The navigation tabs live as long as their view.
    new FBTabViewController(fileTabView);
    mSideStack->addWidget(fileView);
    left->addWidget(mSideStack, 1);

    mTaskArea = new TaskButtonArea(mLeftView);
    mTaskArea->adjustMaxHeight();
    mTaskArea->setAction([this](const QString& key) { taskAction(key); });
    left->addWidget(mTaskArea);
    mSplitter->addWidget(mLeftView);

    // Right pane: the picture pane above the selected-image list.
    auto* rightView = new QWidget;
    rightView->setObjectName(QStringLiteral("RightView"));
    rightView->setMinimumWidth(int(kRightPaneMin));
    auto* right = new QVBoxLayout(rightView);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    mThumbnailArea = new ThumbnailArea(rightView);
    right->addWidget(mThumbnailArea, 1);
    // Before the document panel, whose installation detaches every panel view.
    installMemCardPanel();
    installDocumentScanPanel();
    auto* listSeparator = new SeparatorBox(rightView);
    listSeparator->setFillColor(QColor(0x9F, 0x9E, 0xA8));
    listSeparator->setFixedHeight(1);
    right->addWidget(listSeparator);
    mImageListStrip = new QWidget(rightView);
    mImageListStrip->setObjectName(QStringLiteral("ImageListArea"));
    mImageListStrip->setFixedHeight(kImageListHeight);
    mImageListStrip->setAutoFillBackground(true);
    QPalette listColour = mImageListStrip->palette();
    listColour.setColor(QPalette::Window, QColor(0xE7, 0xEA, 0xEF));
    mImageListStrip->setPalette(listColour);
    auto* listLayout = new QVBoxLayout(mImageListStrip);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* tool = new QHBoxLayout;
    tool->setContentsMargins(6, 2, 6, 2);
    auto* listTitle = new QLabel(LocalizedString(QStringLiteral("IDS_SUBCOMMON_MSG_1")), mImageListStrip);
    tool->addWidget(listTitle);
    tool->addSpacing(40);
    mClearAllButton = new QPushButton(LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_10")), mImageListStrip);
    mClearAllButton->setObjectName(QStringLiteral("ClearAllButton"));
    mClearAllButton->setToolTip(LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_8")));
    mClearAllButton->setFocusPolicy(Qt::NoFocus);
    mClearButton = new QPushButton(LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_11")), mImageListStrip);
    mClearButton->setObjectName(QStringLiteral("ClearButton"));
    mClearButton->setToolTip(LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_9")));
    mClearButton->setFocusPolicy(Qt::NoFocus);
    tool->addWidget(mClearAllButton);
    tool->addWidget(mClearButton);
    tool->addStretch(1);
    listLayout->addLayout(tool);
    auto* listScroll = new QScrollArea(mImageListStrip);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mImageListView = new ImageListStrip;
    mImageListView->setList(&mSelectedImages);
    mListThumbnailTimer = Timer::scheduled(
        TimerInterval::kListThumbnailTick, true, mWindow, [this] { updateListThumbnailIdle(); });
    listScroll->setWidget(mImageListView);
    listLayout->addWidget(listScroll, 1);
    mImageListStrip->hide();
    right->addWidget(mImageListStrip);
    QObject::connect(mClearAllButton, &QPushButton::clicked, mWindow, [this] { clearAllSelectedImages(); });
    QObject::connect(mClearButton, &QPushButton::clicked, mWindow, [this] { clearSelectedImage(); });
    updateSelectNum();
    mSplitter->addWidget(rightView);
    mSplitter->setStretchFactor(0, 0);
    mSplitter->setStretchFactor(1, 1);
    mSplitter->setSizes({int(kLeftPaneMin), kDefaultWidth - int(kLeftPaneMin)});
    mSplitter->setPanes(mLeftView, rightView);

    QObject::connect(mModeTab, &QButtonGroup::idClicked, mWindow, [this](int tab) { modeTabSelected(tab); });
    QObject::connect(mFileTabs, &TabView::selectionChanged, mWindow, [this](int tab) { fileTabSelected(tab); });
    QObject::connect(mSplitter, &QSplitter::splitterMoved, mWindow,
        [this] { mWindow->setMinimumWidth(int(windowMinWidth())); });
    mWindow->setMinimumWidth(int(windowMinWidth()));

    selectModeTab(0);
    mTitleArea->setupButtons();
    // A widget signals its end while our pointer to it still reads as set.
    QObject::connect(mWindow, &QObject::destroyed, &mViewModes, [this] { mViewModes.setModes(-1, -1); });
    publishViewModes();
}

void BrowserController::publishViewModes()
{
    if (mWindow)
        mViewModes.setModes(mViewMode, mDiskViewMode);
    else
        mViewModes.setModes(-1, -1);
}

void BrowserController::installMemCardPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager || manager->controllerForMode(3))
        return;
    mfpPicViewControl_MEMCARD::Views views;
    QWidget* view = mfpPicViewControl_MEMCARD::makeView(mThumbnailArea, &views);
    manager->mSetPanel(3, std::make_unique<mfpPicViewControl_MEMCARD>(views), view);
}

namespace {

// The view of a scan panel: the tool row over the guidance, the scanning
// view and the grid. Made in the pane, then detached until its mode is shown.
struct ScanPanelView {
    QWidget* view = nullptr;
    mfpPicView* grid = nullptr;
    mfpPicViewControl_BOOK::ToolButtons buttons;
    mfpPicViewControl_BOOK::Views views;
};

ScanPanelView makeScanPanelView(QWidget* pane, const QString& name, bool feederGuidance)
{
    ScanPanelView made;
    auto* view = new QWidget(pane);
    made.view = view;
    view->setObjectName(name);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(6, 2, 6, 2);
    // Each button sits in a holder of its size: re-enabling a button takes it
    // out of its view and puts it back, which would drop it from the layout.
    const auto tool = [&](const char* buttonName, int width = 28, int height = 24) {
        auto* holder = new QWidget(view);
        holder->setFixedSize(width, height);
        auto* button = new mfpStaticTextButton(holder);
        button->setObjectName(QLatin1String(buttonName));
        button->setGeometry(0, 0, width, height);
        tools->addWidget(holder);
        return button;
    };
    mfpPicViewControl_BOOK::ToolButtons& buttons = made.buttons;
    buttons.allSelect = tool("AllSelect");
    buttons.allUnselect = tool("AllUnselect");
    buttons.zoom = tool("Zoom", 80);
    buttons.colorCorrect = tool("ColorCorrect");
    buttons.trimming = tool("Trimming");
    buttons.rotatePlus = tool("Rotate90Plus");
    buttons.rotateMinus = tool("Rotate90Minus");
    buttons.invert = tool("Invert");
    tools->addStretch(1);
    mfpPicViewControl_BOOK::Views& views = made.views;
    views.sortPopUp = new mfpPopUpButton(view);
    views.sortPopUp->setObjectName(QStringLiteral("SortPopUp"));
    tools->addWidget(views.sortPopUp);
    views.zoomOut = tool("SliderZoomOut", 16, 16);
    views.slider = new QSlider(Qt::Horizontal, view);
    views.slider->setObjectName(QStringLiteral("SizeSlider"));
    views.slider->setRange(0, 4);
    views.slider->setPageStep(1);
    views.slider->setFixedWidth(90);
    tools->addWidget(views.slider);
    views.zoomIn = tool("SliderZoomIn", 16, 16);
    layout->addLayout(tools);
    views.platenGuidance = new mfpBookGuidanceView(view);
    views.platenGuidance->setObjectName(QStringLiteral("PlatenGuidance"));
    layout->addWidget(views.platenGuidance, 1);
    if (feederGuidance) {
        views.feederGuidance = new mfpBookGuidanceView(view);
        views.feederGuidance->setObjectName(QStringLiteral("FeederGuidance"));
        layout->addWidget(views.feederGuidance, 1);
    }
    views.scanningView = new QLabel(view);
    views.scanningView->setObjectName(QStringLiteral("ScanningView"));
    views.scanningView->setAlignment(Qt::AlignCenter);
    layout->addWidget(views.scanningView, 1);
    views.toolBarMask = new QWidget(view);
    views.toolBarMask->setObjectName(QStringLiteral("ToolBarMask"));
    auto* scroll = new mfpPicScrollView(view);
    made.grid = new MFPExtendedPicView;
    scroll->setGrid(made.grid);
    layout->addWidget(scroll, 1);
    views.gridView = scroll;
    return made;
}

} // namespace

namespace {

// A scan panel of `Panel` on a new view for media mode `mode`.
template <typename Panel>
void installScanPanel(mfpPicViewManage& manager, std::int32_t mode, QWidget* pane, const QString& name,
                      bool feederGuidance)
{
    ScanPanelView made = makeScanPanelView(pane, name, feederGuidance);
    auto panel = std::make_unique<Panel>(made.grid);
    panel->setToolButtons(made.buttons);
    panel->setViews(made.views);
    manager.mSetPanel(mode, std::move(panel), made.view);
}

} // namespace

void BrowserController::installDocumentScanPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager || manager->controllerForMode(1))
        return;
    installScanPanel<mfpPicViewControl_BOOK>(*manager, 1, mThumbnailArea, QStringLiteral("DocumentScanView"), true);
    if (!manager->controllerForMode(2))
        installScanPanel<mfpPicViewControl_FILM>(*manager, 2, mThumbnailArea, QStringLiteral("FilmScanView"), false);
    if (!manager->controllerForMode(4)) {
        auto* diskView = new QWidget(mThumbnailArea);
        diskView->setObjectName(QStringLiteral("DiskView"));
        manager->mSetPanel(4, std::make_unique<mfpPicViewControl_DISK>(diskView), diskView);
    }
    manager->applicationDidFinishLaunching();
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
    return mThumbnailArea ? QRectF(mThumbnailArea->geometry()) : QRectF();
}

bool BrowserController::setViewMode(std::int32_t viewMode)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (manager && manager->mGetProgressSheetDisplaying()) {
        mfp_Alert_StdOkAlert_NSStr(0, LocalizedString(QStringLiteral("IDS_TESRX_MSG_15")), QStringLiteral("\t"),
            nullptr, nullptr);
        return false;
    }
    return setViewMode(viewMode, false);
}

bool BrowserController::setViewMode(std::int32_t viewMode, bool forcibly)
{
    using namespace BrowserViewModes;
    loadWindow();
    CoreAccess& core = CoreAccess::current();
    if (mBrowserMode) {
        if (!forcibly && viewMode == mViewMode)
            return true;
        if (!core.returnMain()) {
            undoViewMode();
            return false;
        }
    }
    mNeedPCInfo = true;
    std::int32_t m = availableViewMode(viewMode, currentSources());
    const auto row = mode(m);
    if (!row)
        return false;

    if (m <= kAutoScan) {
        if (!mThumbnailArea || !mThumbnailArea->setType(m)) {
            undoViewMode();
            return false;
        }
    } else if (m == kMemoryCard) {
        if (!mThumbnailArea || !mThumbnailArea->enableMemcard() || !mThumbnailArea->setType(row->thumbnailType)) {
            undoViewMode();
            return false;
        }
    } else if (m <= kHistory) {
        selectFileTab(row->fileTab);
        if (mThumbnailArea) {
            const bool wasShown = gMFPGlobal.mediaMode == MediaMode::Computer;
            mThumbnailArea->setSubType(row->fileTab);
            mThumbnailArea->setType(row->thumbnailType);
            // Entering the computer view lists the sub-view; a tab change
            // inside it prepares and lists the new one.
            auto* disk = mfpPicViewManage::registered()
                ? dynamic_cast<mfpPicViewControl_DISK*>(mfpPicViewManage::registered()->mGetCurrentViewController())
                : nullptr;
            if (disk && gMFPGlobal.mediaMode == MediaMode::Computer) {
                if (wasShown) {
                    disk->mSetSelectFirstItemFlag(true);
                    mfpPicViewManage::registered()->mSetModeChange(true);
                    disk->mInitialySetUp();
                } else {
                    disk->mExecute();
                }
            }
        }
        mDiskViewMode = m;
        publishViewModes();
        selectModeTab(1);
    } else if (m == kSearch) {
        // The search pane holds the search panel, prepared for the disk view
        // the user comes from.
        selectFileTab(3);
        SearchViewMgr::sharedSeachViewMgr().setupSearchView();
        selectModeTab(1);
    }
    if (m <= kMemoryCard) {
        mScanViewMode = m;
        updateScanTabView(m);
        selectModeTab(0);
    }

    if (m <= kAutoScan) {
        setBrowserMode(0);
        auto* panel = mfpPicViewManage::registered()
            ? dynamic_cast<mfpPicViewControlScan*>(mfpPicViewManage::registered()->mGetCurrentViewController())
            : nullptr;
        if (panel && panel->mGetHasImage())
            showImageListArea(m);
        else
            hideImageListArea(m);
        if (mScanTaskArea)
            mScanTaskArea->setTaskMode(0);
        checkScanTabSelect();
        setTaskButtons();
        if (mStatusArea) {
            // A scan panel shows no picture's path: the one a file side
            // showed last names nothing here.
            mStatusArea->clearFilePathText();
            if (currentListHasItems())
                updateSelectNum();
            else
                mStatusArea->clearFiledOfNumSelected();
        }
    } else if (m == kMemoryCard) {
        setBrowserMode(2);
        showImageListArea(m);
        if (mScanTaskArea) {
            mScanTaskArea->setTaskMode(1);
            mScanTaskArea->setTaskVisible(true);
        }
        setTaskButtons();
        setEnableTaskArea(true, true);
        if (mStatusArea)
            mStatusArea->setNumSelectedText(0);
    } else if (m <= kHistory) {
        setBrowserMode(1);
        showImageListArea(m);
        setTaskButtons();
        setEnableTaskArea(true, false);
        if (mStatusArea)
            mStatusArea->setNumSelectedText(0);
    } else {
        setTaskButtons();
    }
    if (currentListHasItems())
        updateSelectNum();

    mViewMode = m;
    publishViewModes();
    if (m <= kMemoryCard) {
        checkScanTabSelect();
        updateScanTabView(m);
    }
    if (mNeedPCInfo) {
        if (m >= kMyBox && m <= kHistory)
            MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(row->usageKey), 1);
        mNeedPCInfo = false;
    }
    if (mViewMode != kSearch)
        storeViewMode(mViewMode);
    return true;
}

void BrowserController::saveViewMode(std::int32_t viewMode)
{
    using namespace BrowserViewModes;
    if (viewMode < kMyBox)
        mScanViewMode = viewMode;
    else if (viewMode <= kHistory)
        mDiskViewMode = viewMode;
    publishViewModes();
    if (viewMode >= kMyBox && viewMode <= kSearch)
        selectFileTab(mode(viewMode)->fileTab >= 0 ? mode(viewMode)->fileTab : 3);
    if (const auto row = mode(viewMode); row && row->usageKey)
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(row->usageKey), 1);
    mNeedPCInfo = false;
    mViewMode = viewMode;
    publishViewModes();
    if (viewMode != kSearch)
        storeViewMode(viewMode);
}

bool BrowserController::undoViewMode()
{
    if (mBrowserMode) {
        mBrowserMode = false;
        setViewMode(mViewMode);
        if (mThumbnailArea)
            mThumbnailArea->executeView();
        if (mTitleArea)
            mTitleArea->setupButtons();
        mBrowserMode = true;
    }
    return true;
}

void BrowserController::updateBrowser()
{
    using namespace BrowserViewModes;
    if (mViewMode >= kMyBox) {
        if (mScanViewMode == kMemoryCard)
            mScanViewMode = kAutoScan;
        if (mScanTab)
            mScanTab->updateTabButton();
        return;
    }
    const bool browserMode = mBrowserMode;
    mBrowserMode = false;
    CoreAccess& core = CoreAccess::current();
    if (core.returnMain()) {
        if (mScanTab)
            mScanTab->updateTabButton();
        if (mWindow && mWindow->isVisible()) {
            if (!setViewMode(kAutoScan) && core.returnMain())
                returnToMainAction();
        }
        if (mThumbnailArea)
            mThumbnailArea->executeView();
        mBrowserMode = browserMode;
    } else {
        if (mWindow)
            mWindow->hide();
        core.bringMainMenuToFront();
    }
}

void BrowserController::addWindowAction(QAction* action)
{
    if (!action)
        return;
    mWindowActions.append(action);
    if (mWindow)
        mWindow->addAction(action);
}

void BrowserController::showWindow()
{
    if (gMFPGlobal.launchMode == LaunchMode::PushScan)
        return;
    loadWindow();
    if (!mWindow)
        return;
    mBrowserMode = true;
    if (!mWindow->isVisible()) {
        const QVariantMap stored = PreferenceManager::sharedManager().prefObjectForKey(kWindowFrameKey).toMap();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect free = screen ? screen->availableGeometry() : QRect();
        if (stored.contains(QStringLiteral("Width")) && stored.contains(QStringLiteral("Height"))) {
            QRect frame(qRound(stored.value(QStringLiteral("x")).toFloat()),
                qRound(stored.value(QStringLiteral("y")).toFloat()),
                qRound(stored.value(QStringLiteral("Width")).toFloat()),
                qRound(stored.value(QStringLiteral("Height")).toFloat()));
            if (!free.isEmpty())
                frame = fittedFrame(frame, free);
            mWindow->setGeometry(frame);
        } else if (!free.isEmpty()) {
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

void BrowserController::setSearchedViewMode(std::int32_t)
{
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
    CoreAccess::current().setMainMenuAcceptsLeftMouseEvent(accepts);
}

void BrowserController::setBrowserMode(std::int32_t mode)
{
    if (!mMainTabView1)
        return;
    if (mode == 0)
        mMainTabView1->selectTabViewItemAtIndex(0);
    else if (mode == 2)
        mMainTabView1->selectTabViewItemAtIndex(1);
}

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

void BrowserController::showImageListArea(std::int32_t viewMode)
{
    const std::int32_t list = BrowserViewModes::imageListIndex(viewMode);
    if (list >= 0)
        mSelectedImages.setMode(list);
    if (mImageListView)
        mImageListView->setAreaShown(true);
    if (mImageListStrip)
        mImageListStrip->show();
    updateSelectNum();
}

void BrowserController::hideImageListArea(std::int32_t viewMode)
{
    const std::int32_t list = BrowserViewModes::imageListIndex(viewMode);
    if (list >= 0)
        mSelectedImages.setMode(list);
    if (mImageListView)
        mImageListView->setAreaShown(false);
    if (mImageListStrip)
        mImageListStrip->hide();
    updateSelectNum();
}

void BrowserController::scanTabButtonAction(int tag)
{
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
    if (!mWindow || !mWindow->isVisible())
        return;
    bool switched = false;
    if (tab == 1) {
        if (mDiskViewMode < kMyBox || mDiskViewMode > kSearch)
            mDiskViewMode = kMyBox;
        publishViewModes();
        switched = setViewMode(mDiskViewMode);
    } else if (tab == 0) {
        if (mScanViewMode > kMemoryCard)
            mScanViewMode = kAutoScan;
        switched = setViewMode(mScanViewMode);
    }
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
    if (tab == 3 && mViewMode >= kMyBox && mViewMode <= kSearch) {
        // The search tab only records the mode and prepares its panel: the
        // computer panel stays in the picture pane, where the results show.
        saveViewMode(kSearch);
        SearchViewMgr::sharedSeachViewMgr().setupSearchView();
        return;
    }
    if (!setViewMode(BrowserViewModes::kMyBox + tab) && mViewMode >= BrowserViewModes::kMyBox)
        selectFileTab(mViewMode - BrowserViewModes::kMyBox);
}

void BrowserController::returnToMainAction()
{
    CoreAccess::current().bringMainMenuToFront();
}

void BrowserController::updateScanTabView(std::int32_t viewMode)
{
    if (mScanTab)
        mScanTab->adjustViewHeight(viewMode);
}

float BrowserController::windowMinWidth() const
{
    const float leftWidth = mLeftView ? float(std::max(mLeftView->width(), mLeftView->minimumWidth())) : 0.0f;
    const float minimum = mWindow ? float(mWindow->minimumSizeHint().width()) : 0.0f;
    return std::max(minimum, leftWidth + kRightSideOfWindowMin);
}

void BrowserController::saveSubWinPosition()
{
    PreferenceManager* preferences = PreferenceManager::sharedManagerWithoutInit();
    if (!preferences)
        return;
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

void BrowserController::updateSelectNum()
{
    const SelectedImageList& list = mSelectedImages;
    if (mStatusArea)
        mStatusArea->setNumSelectedText(int(list.imageCount()));
    if (mClearAllButton)
        mClearAllButton->setEnabled(list.imageCount() > 0);
    if (mClearButton)
        mClearButton->setEnabled(list.hilitedIndex() >= 0);
}

bool BrowserController::currentListHasItems() const
{
    return mSelectedImages.imageCount() > 0;
}

void BrowserController::followAddedPicture(const QString& path)
{
    SelectedImageList& list = mSelectedImages;
    if (list.dropDest() < 0 && mViewMode <= BrowserViewModes::kAutoScan) {
        const qint64 place = gridOrderPlace(list, path);
        if (place >= 0)
            list.moveImage(list.indexAtPath(path), place);
    }
    // The first picture collected on the file side opens the task area, once a run.
    if (mIsFirstSelect && mViewMode >= BrowserViewModes::kMyBox && mViewMode <= BrowserViewModes::kHistory) {
        mIsFirstSelect = false;
        if (mTaskArea)
            mTaskArea->open();
    }
}

void BrowserController::clearAllSelectedImages()
{
    uncheckInCurrentGrid();
    mSelectedImages.removeAllImages();
}

void BrowserController::clearSelectedImage()
{
    const QString path = mSelectedImages.selectedImagePath();
    if (!path.isEmpty())
        uncheckInCurrentGrid(path);
    mSelectedImages.removeSelectedImages();
}

void BrowserController::clearSelectedImage(QVariantMap& request)
{
    const QString path = request.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return;
    uncheckInCurrentGrid(path);
    SelectedImageList& list = mSelectedImages;
    // The editor's path and the list's may differ in composition only.
    const QString precomposed = path.normalized(QString::NormalizationForm_C);
    qint64 index = -1;
    for (qint64 i = 0; i < qint64(list.images().size()); ++i) {
        if (list.images()[i].path.normalized(QString::NormalizationForm_C) == precomposed) {
            index = i;
            break;
        }
    }
    request.insert(QStringLiteral("prepareInsertion"), index);
    if (index >= 0)
        list.removeImageFile(list.images()[index].path);
}

void BrowserController::selectListItem(qint64 index)
{
    SelectedImageList& list = mSelectedImages;
    if (index < 0 || index >= list.imageCount())
        return;
    list.setHilitedIndex(index);
    if (mImageListView)
        mImageListView->update();
    bool changed = false;
    if (Rosterkeep* gridList = Rosterkeep::currentRosterkeep()) {
        if (Handle<PicData>* block = gridList->getPicDataH()) {
            const HandleLock<PicData> lock(*block);
            for (PicData& record : lock.records()) {
                changed = changed || record.selected;
                record.selected = false;
            }
        }
    }
    if (changed) {
        if (mfpPicView* grid = currentContentView())
            grid->repaint();
    }
    const MediaMode media = gMFPGlobal.mediaMode;
    if (mStatusArea && (media == MediaMode::MemoryCard || media == MediaMode::Computer))
        mStatusArea->setFilePathText(list.images()[index].path);
}

void BrowserController::updateSelectedImageInfo(const QString& path, const QString& dstPath, const PicData& record)
{
    if (mStatusArea)
        mStatusArea->setFilePathText(dstPath);
    mSelectedImages.renameImage(path, dstPath, record);
}

bool BrowserController::updateListThumbnailIdle()
{
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    SelectedImageList& list = mSelectedImages;
    if (!area || (area->type() != 4 && area->type() != 5) || list.images().isEmpty())
        return false;
    for (qint64 i = 0; i < list.imageCount(); ++i) {
        ImageFile item = list.images()[i];
        if (!item.thumb.isNull() || area->hasImageInCurrentView(item.path))
            continue;
        if (ThumbnailArea::setThumbnailToImageFile(item.path, &item) != 0) {
            list.removeImageFile(item.path);
            list.setHilitedIndex(-1);
        } else {
            list.setImageItem(i, item);
        }
        return true;
    }
    return false;
}
