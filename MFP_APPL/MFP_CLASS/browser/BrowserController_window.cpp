// The browser window's widgets, built once: the title and status bars, the
// scan and file sides of the left pane, the picture pane with its source
// panels and the selected-image list under it.

#include "BrowserController.h"

#include "BrowserViewModes.h"
#include "BrowserWindow.h"
#include "CoreAccess.h"
#include "FBTabViewController.h"
#include "FramedTabView.h"
#include "ImageCustomButton.h"
#include "ImageListStrip.h"
#include "IntakeryImageExt.h"
#include "LocalizedString.h"
#include "MemCardViewMgr.h"
#include "mfpAlert.h"
#include "mfpBookGuidanceView.h"
#include "MFPBrowserSplitView.h"
#include "MFPExtendedPicView.h"
#include "MFPFileBrowserTabButton.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_BOOK.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewControl_FILM.h"
#include "mfpPicViewControl_MEMCARD.h"
#include "mfpPicViewControlScan.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "MFPSBTabButtonItem.h"
#include "MFPScanBrowserTabButton.h"
#include "mfpStaticTextButton.h"
#include "MFPTreeView.h"
#include "mfpUtil.h"
#include "PicData.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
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

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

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

} // namespace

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
    connect(mTitleArea, &TitleArea::guidanceRequested, this, &BrowserController::guidanceRequested);
    connect(mTitleArea, &TitleArea::preferencesRequested, this, &BrowserController::preferencesRequested);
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
    mSideStack->addWidget(buildScanSide());
    mSideStack->addWidget(buildFileSide());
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
    buildImageListStrip(rightView);
    right->addWidget(mImageListStrip);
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

// The scan side: the source strip over the scan settings and memory-card
// panes, the scan task area under them, all in a scroll area.
QWidget* BrowserController::buildScanSide()
{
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
    connectTabView(mMainTabView1);
    mMainTabView1->setGeometry(0, kFullSourceStripHeight, int(kLeftPaneMin), kScanPanelHeight);
    auto* scanSettings = new QWidget;
    scanSettings->setObjectName(QStringLiteral("ScanView"));
    // The scan settings panel lives as long as the window (owned by its view).
    // Its Return button is the window's way back to the main menu.
    auto* scanPanel = new ScanViewMgr(scanSettings);
    connect(scanPanel, &ScanViewMgr::driverScanRequested, this, &BrowserController::driverScanRequested);
    connect(scanPanel, &ScanViewMgr::mainMenuItemsEnableRequested, this,
        &BrowserController::mainMenuItemsEnableRequested);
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
    return scanScroll;
}

// The file side: the strip of the four navigation tabs over their panes.
QWidget* BrowserController::buildFileSide()
{
    auto* fileView = new QWidget;
    auto* fileLayout = new QVBoxLayout(fileView);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    // The strip's tab view only keeps which tab is chosen: the panes are the
    // navigation tabs' own, below.
    auto* fileTabs = new FramedTabView(fileView);
    connectTabView(fileTabs);
    mFileTabs = fileTabs;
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
    return fileView;
}

// The selected-image list under the picture pane: its tool row and the
// scrolling strip of the listed pictures.
void BrowserController::buildImageListStrip(QWidget* rightView)
{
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
    QObject::connect(mClearAllButton, &QPushButton::clicked, mWindow, [this] { clearAllSelectedImages(); });
    QObject::connect(mClearButton, &QPushButton::clicked, mWindow, [this] { clearSelectedImage(); });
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
