/*
 * Shows the pictures on up to two memory cards, one grid per card, with a single set of tools
 * acting on whichever grid mViewSubCard selects. mShowInit or a refresh starts a read on a worker
 * thread; a timer polls its future, installs the result and lets mExecute fill the grids and the
 * browser's date tree. While mReading is valid the importers are the worker's, so new reads, the
 * listing and the emptying of importers hold back. mModeStart has to run before mShowInit, since
 * it loads the sort kinds and wires the buttons. mIdle notices a card that has gone.
 */
#include "mfpPicViewControl_MEMCARD.h"

#include "NetworkPasswordPrompt.h"
#include "CIntakery.h"
#include "DateTimeRec.h"
#include "DiskPanelRules.h"
#include "Handle.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "ModelDescription.h"
#include "PicData.h"
#include "PicViewNeighbours.h"
#include "PreferenceManager.h"
#include "mfpAlert.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"
#include "mfpStr.h"
#include "mfpUtil.h"
#include "mfpUtilCard.h"
#include "SelectedImageList.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace {

// Usage counting stays off around what the program does to sort and slider.
class PausedCounting {
public:
    // The flag is set and cleared outright, not counted, so these scopes must not nest: an inner
    // one would switch counting back on while the outer one still runs.
    PausedCounting() { MFPPCInfoManager::setCountStop_class(true); }
    ~PausedCounting() { MFPPCInfoManager::setCountStop_class(false); }
};

// A null button is skipped here, so callers can pass members of v unchecked.
void enable(mfpStaticTextButton* button, bool enabled)
{
    if (button)
        button->mSetEnabled(enabled);
}

void enableLL(mfpStaticTextButton* button, bool enabled)
{
    if (button)
        button->mSetEnabledLL(enabled);
}

// A picture scroll view goes through its own mShow and mHide, other widgets through setVisible.
// The cast picks the route at run time because the panel holds its scroll views as plain QWidget
// pointers.
void setShown(QWidget* view, bool shown)
{
    if (!view)
        return;
    if (auto* scroll = qobject_cast<mfpPicScrollView*>(view))
        shown ? scroll->mShow() : scroll->mHide();
    else
        view->setVisible(shown);
}

// Without a model description this is false, so the messages for an empty or lost card fall back
// to the wording for a card that is not on the network.
bool isNetworkCardDrive()
{
    const ModelDescription* model = gMFPGlobal.modelDescription;
    return model && model->isNetworkDriveAvailable();
}

// The tree jumps share the computer panel's date rules, whose sort kinds are the grid's.
static_assert(int(DiskPanelRules::kDateOldest) == int(mfpPicView::kSortDateAscending)
    && int(DiskPanelRules::kDateNewest) == int(mfpPicView::kSortDateDescending));

} // namespace

mfpPicViewControl_MEMCARD::mfpPicViewControl_MEMCARD(const Views& views)
    : v(views)
{
    mContentViewCurrent = v.gridMain;
    setReadingMessage(QStringLiteral("IDS_ERROR3_MSG_1"));
    if (v.sortPopUp)
        v.sortPopUp->clear();
    if (v.sizeSlider) {
        v.sizeSlider->setRange(kSliderMin, kSliderMax);
        v.sizeSlider->setValue(1);
    }
}

// The order matters. The timer stops first so that no check starts on a dying panel, then a
// pending password question is released, and only then does the wait begin; waiting before the
// release would hang on a worker that itself waits for an answer.
mfpPicViewControl_MEMCARD::~mfpPicViewControl_MEMCARD()
{
    mReadCheck.cancel();
    // A password question the worker still waits on is answered with Cancel:
    // the main thread cannot show it while it waits here.
    NetworkPasswordPrompt::cancelWaiting();
    if (mReading.valid())
        mReading.wait();
}

// Builds the widgets and reports them through views, the set the constructor takes. Both grids and
// the reading view have stretch 1 in the same column, so whichever one is visible fills the space
// under the tools; the second grid starts hidden.
QWidget* mfpPicViewControl_MEMCARD::makeView(QWidget* parent, Views* views)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("MemCardPanelView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(6, 2, 6, 2);
    const auto tool = [&](const char* name, int width) {
        auto* button = new mfpStaticTextButton(view);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(width, 24);
        tools->addWidget(button);
        return button;
    };
    views->allSelect = tool("AllSelect", 28);
    views->allUnselect = tool("AllUnselect", 28);
    views->zoom = tool("Zoom", 80);
    views->colorCorrect = tool("ColorCorrect", 28);
    views->sortPopUp = new mfpPopUpButton(view);
    tools->addWidget(views->sortPopUp);
    tools->addStretch(1);
    views->zoomOut = tool("SliderZoomOut", 20);
    views->sizeSlider = new QSlider(Qt::Horizontal, view);
    views->sizeSlider->setFixedWidth(90);
    tools->addWidget(views->sizeSlider);
    views->zoomIn = tool("SliderZoomIn", 20);
    views->flushCache = tool("Refresh", 28);
    layout->addLayout(tools);
    const auto grid = [&](mfpPicView** gridOut, QWidget** scrollOut) {
        auto* scroll = new mfpPicScrollView(view);
        *gridOut = new mfpPicView;
        scroll->setGrid(*gridOut);
        layout->addWidget(scroll, 1);
        *scrollOut = scroll;
    };
    grid(&views->gridMain, &views->scrollMain);
    grid(&views->gridSub, &views->scrollSub);
    views->readingView = new QWidget(view);
    auto* readingLayout = new QVBoxLayout(views->readingView);
    views->readingMessage = new QLabel(views->readingView);
    views->readingMessage->setAlignment(Qt::AlignCenter);
    views->readingMessage->setWordWrap(true);
    readingLayout->addWidget(views->readingMessage);
    layout->addWidget(views->readingView, 1);
    views->scrollSub->hide();
    return view;
}

// Counts the leading dates that lie before the target in the list's own order, and that count is
// the index of the group to jump to. Oldest first with 2020/01/05, 2020/02/10, 2020/03/01 and
// target 2020/02/10 gives 1: the first date counts, the second stops the loop. If the whole list
// lies before the target, the result equals its length; a sort kind other than the two date kinds
// gives 0. The list must already be sorted by sortKind.
qint64 mfpPicViewControl_MEMCARD::dateJumpGroup(
    const QStringList& dateTexts, std::int32_t sortKind, std::int32_t year, std::int32_t month, std::int32_t day)
{
    const QDate target = DiskPanelRules::dateJumpTarget(sortKind, year, month, day);
    qint64 group = 0;
    for (const QString& text : dateTexts) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
        const bool counts = (sortKind == mfpPicView::kSortDateAscending && date < target)
            || (sortKind == mfpPicView::kSortDateDescending && date > target);
        if (!counts)
            break;
        ++group;
    }
    return group;
}

bool mfpPicViewControl_MEMCARD::hasTwoReaders() const
{
    return gMFPGlobal.numMemCards >= 2;
}

// This and the two methods below follow mViewSubCard, so code that switches cards has to set that
// flag before it calls them or anything built on them.
mfpPicView* mfpPicViewControl_MEMCARD::shownGrid() const
{
    return mViewSubCard ? v.gridSub : v.gridMain;
}

QWidget* mfpPicViewControl_MEMCARD::shownScrollView() const
{
    return mViewSubCard ? v.scrollSub : v.scrollMain;
}

std::int32_t mfpPicViewControl_MEMCARD::shownSortKind() const
{
    return mViewSubCard ? mSortKindSub : mSortKindMain;
}

qint64 mfpPicViewControl_MEMCARD::mGetNumOfItem() const
{
    const mfpPicView* grid = shownGrid();
    return grid ? grid->mGetNumOfItem() : 0;
}

void mfpPicViewControl_MEMCARD::setReadingMessage(const QString& key)
{
    mReadingMessageKey = key;
    if (v.readingMessage)
        v.readingMessage->setText(LocalizedString(key));
}

// The reading view and the shown grid's scroll view are exclusive. The other card's scroll view is
// not touched; mFlushCache and mModeStart hide that one.
void mfpPicViewControl_MEMCARD::showReadingView(bool show)
{
    setShown(v.readingView, show);
    setShown(shownScrollView(), !show);
}

// Enabling still respects the slider's position: at kSliderMin zooming out stays off, at
// kSliderMax zooming in does. Without a slider the value is taken as kSliderMin.
void mfpPicViewControl_MEMCARD::setSliderStuffEnabled(bool enabled)
{
    if (v.sizeSlider)
        v.sizeSlider->setEnabled(enabled);
    const int value = v.sizeSlider ? v.sizeSlider->value() : kSliderMin;
    enableLL(v.zoomOut, enabled && value > kSliderMin);
    enableLL(v.zoomIn, enabled && value < kSliderMax);
}

// Starts on the first card: its sort kind and the separate mode come from the preferences, while
// the second card's sort kind begins at 0 each time. The button actions capture this and ask for
// shownGrid() when clicked, so they follow a later card switch without being wired again.
bool mfpPicViewControl_MEMCARD::mModeStart()
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("UIImportFromMemory"), 1);
    mViewSubCard = false;
    PreferenceManager& prefs = PreferenceManager::sharedManager();
    mSortKindMain = prefs.sortKind_MemCard();
    mSeparateModeMemCard = prefs.separateMode_MemCard();
    mSortKindSub = 0;
    setReadingMessage(QStringLiteral("IDS_ERROR3_MSG_1"));
    if (v.sortPopUp) {
        v.sortPopUp->clear();
        v.sortPopUp->addItemWithTag(LocalizedString(QStringLiteral("IDS_CARD1_MSG_6")), 0);
        v.sortPopUp->addItemWithTag(LocalizedString(QStringLiteral("IDS_CARD1_MSG_9")), 1);
        v.sortPopUp->selectItemWithTag(mSortKindMain);
    }
    if (v.allSelect)
        v.allSelect->mSetAction([this](mfpStaticTextButton*) {
            if (mfpPicViewManage* manager = mfpPicViewManage::registered())
                manager->checkAll(shownGrid(), true);
            mMaintainButtons();
        });
    if (v.allUnselect)
        v.allUnselect->mSetAction([this](mfpStaticTextButton*) {
            if (mfpPicViewManage* manager = mfpPicViewManage::registered())
                manager->checkAll(shownGrid(), false);
            mMaintainButtons();
        });
    if (v.flushCache)
        v.flushCache->mSetAction([this](mfpStaticTextButton*) {
            MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolRefresh"), 1);
            mAct_FlushCache(true);
        });
    if (v.zoomIn)
        v.zoomIn->mSetAction([this](mfpStaticTextButton*) { mAct_ZoomIn(); });
    if (v.zoomOut)
        v.zoomOut->mSetAction([this](mfpStaticTextButton*) { mAct_ZoomOut(); });
    enable(v.colorCorrect, false);
    enable(v.zoom, false);
    const struct {
        mfpStaticTextButton* button;
        const char* tip;
    } tips[] = {{v.allSelect, "IDS_SUBSCAN_MSG_5"}, {v.allUnselect, "IDS_SUBSCAN_MSG_6"},
        {v.zoom, "IDS_SCAN2_MSG_15"}, {v.colorCorrect, "IDS_SUBSCAN_MSG_7"}, {v.flushCache, "IDS_SCAN2_MSG_21"},
        {v.zoomIn, "IDS_SCAN2_MSG_20"}, {v.zoomOut, "IDS_SCAN2_MSG_18"}};
    for (const auto& item : tips) {
        if (item.button)
            item.button->setToolTip(LocalizedString(QLatin1String(item.tip)));
    }
    if (v.sortPopUp)
        v.sortPopUp->setToolTip(LocalizedString(QStringLiteral("IDS_CARD2_MSG_1")));
    if (v.sizeSlider)
        v.sizeSlider->setToolTip(LocalizedString(QStringLiteral("IDS_SCAN2_MSG_19")));
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->hideIndexToolBar();
    mContentViewCurrent = v.gridMain;
    setShown(v.scrollSub, false);
    setShown(v.scrollMain, true);
    mSetupDateJumpPop(mSortKindMain);
    return true;
}

// mShown has to be set before the read can end, because cardReadFinished drops a result that
// arrives while it is false. If a read from an earlier visit is still running, startCardRead
// leaves it alone and its result fills the panel now.
void mfpPicViewControl_MEMCARD::mShowInit()
{
    mShown = true;
    mSelectFirstItem = true;
    mPrepareContents();
    mSetupDateJumpPop(shownSortKind());
    startCardRead();
}

// Puts the panel into its waiting state: message up, grid hidden, tools off, tree emptied. Refresh
// is off too, until mExecute or mFlushCache turns it back on.
void mfpPicViewControl_MEMCARD::mPrepareContents()
{
    if (mfpPicView* grid = shownGrid()) {
        grid->mSetNetworkFlag(true);
        grid->mSetEnabledLabel(true);
    }
    mCurrentFocusedItem = -1;
    disableTools(false);
    setReadingMessage(QStringLiteral("IDS_ERROR3_MSG_1"));
    showReadingView(true);
    PicViewNeighbours::current().memCardTreeInitContent();
}

// One read at a time: a valid mReading means the worker still has the importers. The tree's
// retrieving mark set at the end stays up until cardReadChecked takes it down, through a retry as
// well.
void mfpPicViewControl_MEMCARD::startCardRead()
{
    if (mReading.valid())
        return;
    // The grids let go of the importers before the worker fills them again.
    for (mfpPicView* grid : {v.gridMain, v.gridSub}) {
        if (grid)
            grid->mClearContent();
    }
    const MemCardReadPlan plan = mfp_Util_MemCardPlan();
    mReadPlan = plan;
    startRead(plan);
    PicViewNeighbours::current().memCardTreeShowRetrieving(true);
}

// Serves both the first attempt and the retry. The worker gets its own copy of the plan and shares
// ownership of the result, so it never touches the panel; the panel looks at the result only after
// the future is ready.
void mfpPicViewControl_MEMCARD::startRead(const MemCardReadPlan& plan)
{
    auto result = std::make_shared<MemCardReadResult>();
    mReadResult = result;
    // The network drive is mounted on the worker as well.
    mReading = std::async(std::launch::async, [plan, result] { *result = mfp_Util_MemCardRead(plan); });
    mReadCheck = Timer::scheduled(kReadCheckMs, true, [this] { cardReadChecked(); });
}

// Polls with a zero timeout, so the main thread does not block on the card. get() must come before
// cardReadFinished: it leaves mReading invalid, and mExecute returns at once while mReading is
// valid.
void mfpPicViewControl_MEMCARD::cardReadChecked()
{
    if (!mReading.valid() || mReading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    mReadCheck.cancel();
    mReading.get();
    const std::shared_ptr<MemCardReadResult> result = std::move(mReadResult);
    // A drive that did not mount is tried once more with the model's next URL.
    if (result->mountFailed && !result->mountCancelled && mReadPlan) {
        // Clearing mReadPlan before the second start limits this to one retry. startRead does not
        // set it again, so a second failure skips this block and is finished like any other
        // result.
        const std::optional<MemCardReadPlan> retry = mfp_Util_MemCardRetryPlan(*mReadPlan);
        mReadPlan.reset();
        if (retry) {
            startRead(*retry);
            return;
        }
    }
    mReadPlan.reset();
    cardReadFinished(*result);
    // Down once the cards are in the grids, or when nothing was installed.
    PicViewNeighbours::current().memCardTreeShowRetrieving(false);
}

void mfpPicViewControl_MEMCARD::waitForCardReadForTest()
{
    if (mReading.valid())
        mReading.wait();
}

void mfpPicViewControl_MEMCARD::cardReadFinished(const MemCardReadResult& result)
{
    // A read that ends after the view was left opens no card.
    if (!mShown)
        return;
    // The install comes first because mExecute reads the card slots. mFlushCache then brings the
    // visible grid, the sort menu and the buttons in line with the card that was on show.
    mfp_Util_MemCardInstall(result);
    mExecute();
    mFlushCache(mViewSubCard);
    SelectedImageList::current().setHilitedIndex(-1);
}

// Lists what the last read installed. The second grid is filled only with two readers. Filling,
// sorting and the slider step run with usage counting paused, so that the program's own actions
// are not counted as the user's.
void mfpPicViewControl_MEMCARD::mExecute()
{
    if (mReading.valid())
        return; // the listing follows the read
    MFPGlobalRecord& g = gMFPGlobal;
    setShown(shownScrollView(), true);
    if (v.gridMain) {
        // A slot without a card has entry -1, which goes to the grid as 0.
        v.gridMain->mInitPicData(mfpPicView::kModeMemCard, g.cardSlot1.importer, std::max<qint64>(g.cardSlot1.entry, 0));
        if (mfpPicView* grid = shownGrid())
            grid->mChangeSeparateMode(mSeparateModeMemCard);
    }
    {
        PausedCounting paused;
        if (v.gridMain)
            v.gridMain->mSort(mSortKindMain, false);
        if (hasTwoReaders() && v.gridSub) {
            v.gridSub->mInitPicData(
                mfpPicView::kModeMemCard, g.cardSlot2.importer, std::max<qint64>(g.cardSlot2.entry, 0));
            v.gridSub->mSort(mSortKindMain, false);
        }
        setShown(v.readingView, false);
        // This fills mDateArray, which mExecuteBrowserView hands to the tree on the next line, so
        // the two calls cannot be swapped.
        mSetupDateJumpPop(shownSortKind());
        mExecuteBrowserView();
        mfpPicView* grid = shownGrid();
        // The request is set by mShowInit and by a refresh and used up here once, so a later
        // listing does not move the selection back to the first picture.
        if (mSelectFirstItem && grid) {
            qint64 index = -1;
            if (grid->mSelectFirstItem(&index) && index >= 0)
                grid->mSendSelectedItemInfoToTreeView(index);
        }
        mSelectFirstItem = false;
        mAct_SizeSlider();
    }
    if (mfpPicView* grid = shownGrid())
        grid->redraw();
    if (mGetNumOfItem() == 0) {
        showEmptyCard();
        return;
    }
    if (v.sortPopUp)
        v.sortPopUp->setEnabled(true);
    setSliderStuffEnabled(true);
    mSetAllSelectUnselectButtonsEnabled(true);
    enable(v.zoom, true);
    enable(v.flushCache, true);
}

// Refresh is the one tool left on, so that the user can insert a card and read again.
void mfpPicViewControl_MEMCARD::showEmptyCard()
{
    setReadingMessage(isNetworkCardDrive() ? QStringLiteral("IDS_ERROR9_MSG_52") : QStringLiteral("IDS_ERROR9_MSG_51"));
    showReadingView(true);
    disableTools(true);
}

void mfpPicViewControl_MEMCARD::disableTools(bool refreshEnabled)
{
    if (v.sortPopUp)
        v.sortPopUp->setEnabled(false);
    setSliderStuffEnabled(false);
    mSetAllSelectUnselectButtonsEnabled(false);
    enable(v.zoom, false);
    enable(v.colorCorrect, false);
    enable(v.flushCache, refreshEnabled);
}

void mfpPicViewControl_MEMCARD::mExecuteBrowserView()
{
    PicViewNeighbours& browser = PicViewNeighbours::current();
    browser.memCardTreeInitContent();
    browser.memCardTreeSetContent(mDateArray);
}

void mfpPicViewControl_MEMCARD::mActChangeViewCard(bool sub)
{
    if (sub != mViewSubCard)
        mFlushCache(sub);
}

// Reads nothing from the cards; it switches the panel to the first or second grid and sets the
// tools for it. A request for the second card is ignored, leaving the view as it was, unless there
// are two readers and the second slot has an importer.
void mfpPicViewControl_MEMCARD::mFlushCache(bool sub)
{
    if (sub && (!hasTwoReaders() || !gMFPGlobal.cardSlot2.importer))
        return;
    mViewSubCard = sub;
    mContentViewCurrent = shownGrid();
    setShown(sub ? v.scrollMain : v.scrollSub, false);
    setShown(shownScrollView(), true);
    mSetupDateJumpPop(shownSortKind());
    if (v.sortPopUp) {
        v.sortPopUp->selectItemWithTag(shownSortKind());
        v.sortPopUp->setEnabled(mGetNumOfItem() > 0);
    }
    if (mGetNumOfItem() == 0) {
        showEmptyCard();
    } else {
        setShown(v.readingView, false);
        mSetAllSelectUnselectButtonsEnabled(true);
        enable(v.zoom, true);
        // Provisional: mMaintainButtons at the end sets this button again from the number of
        // selected pictures.
        enable(v.colorCorrect, true);
        setSliderStuffEnabled(true);
    }
    enable(v.flushCache, true);
    mMaintainButtons();
}

// The real refresh: forgets both slots and reads the cards anew. It does nothing while a read is
// running, and it asks for the first picture to be selected again once the listing is back.
void mfpPicViewControl_MEMCARD::mAct_FlushCache(bool)
{
    if (mReading.valid())
        return;
    mCurrentFocusedItem = -1;
    mDeleteCardObjects();
    mSelectFirstItem = true;
    SelectedImageList::current().validateAllImages();
    mPrepareContents();
    startCardRead();
}

void mfpPicViewControl_MEMCARD::mAct_Sort(std::int32_t index)
{
    PicViewNeighbours& browser = PicViewNeighbours::current();
    // The tree's selected row is taken before the sort because mExecuteBrowserView empties and
    // refills the tree; it is selected again at the end. The first card's sort kind goes to the
    // preferences, the second card's lasts until the next mModeStart.
    const QVariantMap row = browser.memCardTreeSelectedItemInfo();
    if (mViewSubCard) {
        mSortKindSub = index;
    } else {
        mSortKindMain = index;
        PreferenceManager::sharedManager().setSortKind_MemCard(std::int16_t(index));
    }
    mCurrentFocusedItem = -1;
    if (mfpPicView* grid = shownGrid())
        grid->mSort(index, true);
    mSetupDateJumpPop(index);
    mExecuteBrowserView();
    if (!row.isEmpty())
        browser.memCardTreeSelectThumbnailItem(row);
}

// Rebuilds the dates for the shown grid: mDateArray for the browser's tree, mDateJumpArray as
// texts for dateJumpGroup. Call it after the sort, since dateJumpGroup relies on the order. For a
// sort kind beyond the date kinds, mDateJumpArray stays empty and mDateArray keeps its contents.
void mfpPicViewControl_MEMCARD::mSetupDateJumpPop(std::int32_t sortKind)
{
    mDateJumpArray.clear();
    if (sortKind > mfpPicView::kSortDateDescending)
        return;
    mfpPicView* grid = shownGrid();
    if (!grid)
        return;
    mDateArray = grid->mGetDateArrayForTreeView();
    qint64 count = 0;
    const std::unique_ptr<Handle<DateTimeRec>> dates = grid->mGetDateList(&count);
    if (!dates)
        return;
    HandleLock<DateTimeRec> lock(*dates);
    // Bounded by both the reported count and the handle's size, so a disagreement between the two
    // cannot run past the block.
    for (qint64 i = 0; i < count && std::size_t(i) < lock.size(); ++i) {
        Str255 text;
        mfp_Str_DateTimeRecToShortStr(lock[std::size_t(i)], &text);
        mDateJumpArray.append(text.toString());
    }
}

void mfpPicViewControl_MEMCARD::mAct_JumpToDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    mfpPicView* grid = shownGrid();
    if (!grid)
        return;
    // No year means no particular date: jump to the top and leave the separate mode alone.
    if (year <= 0) {
        grid->mDateJump(0);
        return;
    }
    // The finest part given sets the mode: 2021 alone gives 1, 2021 with month 5 gives 2, and
    // 2021/5/17 gives 3. The choice is saved and used again at the next mModeStart.
    mSeparateModeMemCard = month <= 0 ? 1 : (day <= 0 ? 2 : 3);
    PreferenceManager::sharedManager().setSeparateMode_MemCard(std::int16_t(mSeparateModeMemCard));
    grid->mChangeSeparateMode(mSeparateModeMemCard);
    grid->mSizeSliderAct(std::nullopt, true, true);
    // The date list is taken again after the mode change, because the group number counted from it
    // must fit the grid as it is now divided.
    mSetupDateJumpPop(mSortKindMain);
    const qint64 group = dateJumpGroup(mDateJumpArray, mSortKindMain, year, month, day);
    grid->mDateJump(group);
}

// Applies the slider's value to the shown grid and sets the zoom buttons. With an empty grid both
// buttons are off whatever the value.
void mfpPicViewControl_MEMCARD::mAct_SizeSlider()
{
    mfpPicView* grid = shownGrid();
    const bool hasItems = mGetNumOfItem() > 0;
    const int value = v.sizeSlider ? v.sizeSlider->value() : 1;
    enableLL(v.zoomOut, value > kSliderMin && hasItems);
    enableLL(v.zoomIn, value < kSliderMax && hasItems);
    if (grid)
        grid->mSizeSliderAct(value, shownSortKind() <= mfpPicView::kSortDateDescending);
}

// Moves one step and applies it. From kSliderMax - 1 the slider reaches kSliderMax,
// mAct_SizeSlider turns this button off, and a further call returns at the check.
void mfpPicViewControl_MEMCARD::mAct_ZoomIn()
{
    if (!v.sizeSlider || v.sizeSlider->value() >= kSliderMax)
        return;
    v.sizeSlider->setValue(v.sizeSlider->value() + 1);
    mAct_SizeSlider();
}

void mfpPicViewControl_MEMCARD::mAct_ZoomOut()
{
    if (!v.sizeSlider || v.sizeSlider->value() <= kSliderMin)
        return;
    v.sizeSlider->setValue(v.sizeSlider->value() - 1);
    mAct_SizeSlider();
}

void mfpPicViewControl_MEMCARD::mIdle()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    // A slot read without a card has no folder; only an opened card can go.
    const CardSlot& shown = mViewSubCard ? g.cardSlot2 : g.cardSlot1;
    // An opened card leaves a URL in its slot; if entry then drops below 0, the card has gone. A
    // slot that never held a card, or was cleared by mDeleteCardObjects, has an empty URL and
    // raises no alert.
    const bool gone = (!mViewSubCard || hasTwoReaders()) && shown.entry < 0 && !shown.url.isEmpty();
    // Not judged during a read, when the slots have yet to receive its result, nor while the panel
    // is hidden. The detail window is closed before the alert, since it may show a picture from
    // the lost card.
    if (gone && mShown && !mReading.valid()) {
        if (mfpCloseviewDelegate* detail = g.closeviewDelegate) {
            if (QWidget* window = detail->window(); window && window->isVisible())
                window->close();
        }
        mfp_Alert_StdOkAlert_ResStr(2,
            isNetworkCardDrive() ? QStringLiteral("IDS_ERROR16_MSG_1") : QStringLiteral("IDS_ERROR9_MSG_3"), {},
            nullptr, nullptr);
        // Forgotten at once, so that a browser that cannot leave the view
        // now (a progress sheet is up) does not repeat the alert every tick.
        mDeleteCardObjects();
        PicViewNeighbours::current().setViewMode(3, true);
    }
    if (mfpPicView* grid = shownGrid())
        grid->mIdle();
    mMaintainButtons();
}

bool mfpPicViewControl_MEMCARD::mModeEnd()
{
    mDeleteCardObjects();
    return true;
}

// Resets both slots to the no-card state, entry -1 with an empty URL. During a read the importers
// are skipped because the worker is filling them, but entry and URL are still reset.
void mfpPicViewControl_MEMCARD::mDeleteCardObjects()
{
    // The importers belong to the core; a slot without a card keeps its
    // importer empty rather than deleting what the core owns.
    for (CardSlot* slot : {&gMFPGlobal.cardSlot1, &gMFPGlobal.cardSlot2}) {
        if (slot->importer && !mReading.valid())
            slot->importer->initFromPaths({});
        slot->entry = -1;
        slot->url = QUrl();
    }
}

// A running read is not stopped: its timer carries on, collects the future and takes down the
// retrieving mark, while the cleared mShown makes cardReadFinished discard the pictures.
void mfpPicViewControl_MEMCARD::mHideEnd()
{
    mShown = false;
    if (v.gridMain)
        v.gridMain->mClearContent();
    if (hasTwoReaders() && v.gridSub)
        v.gridSub->mClearContent();
}

bool mfpPicViewControl_MEMCARD::mQuitEnd()
{
    return true;
}

// Counts afresh from the grid's records; with enabled false, or without a grid or roster, the
// counts stay 0 and both buttons go off.
void mfpPicViewControl_MEMCARD::mSetAllSelectUnselectButtonsEnabled(bool enabled)
{
    mfpPicView* grid = shownGrid();
    Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
    qint64 items = 0, checked = 0, valid = 0;
    if (enabled && list) {
        items = grid->mGetNumOfItem();
        if (Handle<PicData>* block = grid->mGetPicDataH(nullptr)) {
            HandleLock<PicData> lock(*block);
            for (const PicData& record : lock.records()) {
                if (record.isValid())
                    ++valid;
                if (record.checked)
                    ++checked;
            }
        }
    }
    // With 8 valid records and 3 checked, both buttons are on. With 8 checked, selecting has
    // nothing left to do and goes off; with 0 checked, unselecting does.
    enableLL(v.allSelect, enabled && items > 0 && valid > 0 && checked < valid);
    enableLL(v.allUnselect, enabled && items > 0 && checked > 0);
}

// Derives the buttons from the grid's selected records, which are separate from the checked ones
// counted above. One selected picture allows zoom and leaves colour correction to
// mUpdateColorCorrectButton; several turn both off. mIdle calls this regularly, so the walk over
// the records should stay cheap.
void mfpPicViewControl_MEMCARD::mMaintainButtons()
{
    mfpPicView* grid = shownGrid();
    qint64 selected = 0;
    if (grid) {
        if (Handle<PicData>* block = grid->mGetPicDataH(nullptr)) {
            HandleLock<PicData> lock(*block);
            for (const PicData& record : lock.records())
                selected += record.selected ? 1 : 0;
        }
    }
    if (selected == 0) {
        if (v.colorCorrect) {
            v.colorCorrect->mSetButtonTogglePushed(false);
            v.colorCorrect->mSetEnabled(false);
        }
        // With nothing selected in the grid, zoom stays available as long as SelectedImageList
        // still has a picture path.
        enable(v.zoom, !SelectedImageList::current().selectedImagePath().isNull());
    } else if (selected == 1) {
        enable(v.zoom, true);
        if (v.colorCorrect)
            mUpdateColorCorrectButton(v.colorCorrect, grid);
    } else {
        enable(v.zoom, false);
        enable(v.colorCorrect, false);
    }
    mSetAllSelectUnselectButtonsEnabled(mGetNumOfItem() > 0);
}

void mfpPicViewControl_MEMCARD::mAct_OpenSprFolder()
{
    const QUrl folder = gMFPGlobal.cardSlot1.url;
    // An empty URL, as in a slot without a card, is not a local file, so nothing opens then.
    if (folder.isLocalFile())
        mfp_Util_ShowFolder(folder.toLocalFile());
}
