// The document scan panel's views around the grid: the guidance of an empty
// panel, the scanning view, the thumbnail-size slider with its zoom buttons
// and the sort pop-up.

#include "mfpPicViewControl_BOOK.h"

#include "BookScanRules.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"
#include "mfpBookGuidanceView.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include "LocalizedString.h"
#include "ModelDescription.h"
#include "PreferenceManager.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Tag of the pop-up's category entry. It must differ from the tags 0 and 1 of the other entries,
// since the grouping and the category tool bar are both decided by comparing with it.
constexpr std::int32_t kSortByCategory = 4;

// Lays out at once the view that holds `view` and then `view` itself: a
// panel switched during a scan is drawn before the event loop would run
// their pending layout requests, which would leave the shown view squeezed
// into the room of the hidden ones and its texts where they were when empty.
void settleLayout(QWidget* view)
{
    if (!view)
        return;
    // The holder goes first: it gives the view its size, which the view's own layout then shares
    // out among its contents.
    if (QWidget* holder = view->parentWidget(); holder && holder->layout())
        holder->layout()->activate();
    if (view->layout())
        view->layout()->activate();
}

// Calls back when a watched view moves or changes size.
class GeometryFollower final : public QObject {
public:
    explicit GeometryFollower(std::function<void()> changed) : mChanged(std::move(changed)) { }

protected:
    // Qt sends both events once the new geometry is in place, so the callback can read it from the
    // view. Returning false lets the view handle the event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            mChanged();
        return false;
    }

private:
    std::function<void()> mChanged;
};

} // namespace

// Keeps the view pointers, wires the controls and ends with applyLayout, so that what is visible
// matches the panel's state at once. A missing view is passed over.
void mfpPicViewControl_BOOK::setViews(const Views& views)
{
    mViews = views;
    // The category tool bar stands in the panel's view, above its grid.
    if (mViews.gridView && mViews.gridView->parentWidget())
        mModeParentView = mViews.gridView->parentWidget();
    // Guards the callbacks below in the same way as those of the tool buttons: once the flag is
    // gone or false, they leave the panel alone.
    std::weak_ptr<bool> alive = mAlive;
    // Turns a member function without arguments into a guarded button action. The result holds its
    // own copies, so it stays valid after this method returns.
    const auto guarded = [this, alive](void (mfpPicViewControl_BOOK::*action)()) {
        return [this, alive, action](mfpStaticTextButton*) {
            if (const auto live = alive.lock(); live && *live)
                (this->*action)();
        };
    };
    if (mViews.zoomIn) {
        mViews.zoomIn->mSetImageSig(QStringLiteral("SliderZoomIn"));
        mViews.zoomIn->mSetAction(guarded(&mfpPicViewControl_BOOK::mAct_ZoomIn));
    }
    if (mViews.zoomOut) {
        mViews.zoomOut->mSetImageSig(QStringLiteral("SliderZoomOut"));
        mViews.zoomOut->mSetAction(guarded(&mfpPicViewControl_BOOK::mAct_ZoomOut));
    }
    if (mViews.slider) {
        // The new value is ignored because mAct_SizeSlider reads the slider itself. That also lets
        // it be called without a signal.
        QObject::connect(mViews.slider, &QSlider::valueChanged, &mObserver, [this, alive](int) {
            if (const auto live = alive.lock(); live && *live)
                mAct_SizeSlider();
        });
    }
    if (mViews.sortPopUp) {
        // QComboBox sends activated for a user's choice and not for one made by code, so restoring
        // the saved entry doesn't start a sort.
        QObject::connect(mViews.sortPopUp, &QComboBox::activated, &mObserver, [this, alive](int) {
            if (const auto live = alive.lock(); live && *live)
                mAct_Sort();
        });
    }
    if (mViews.toolBarMask) {
        mViews.toolBarMask->setAutoFillBackground(true);
        // Both guidance views are watched, since either can be the one shown and the mask must
        // follow it. Replacing the follower destroys the old one, and Qt then drops its filters.
        mMaskFollower = std::make_unique<GeometryFollower>([this, alive] {
            if (const auto live = alive.lock(); live && *live)
                placeToolBarMask();
        });
        for (QWidget* guidance : {static_cast<QWidget*>(mViews.platenGuidance),
                 static_cast<QWidget*>(mViews.feederGuidance)}) {
            if (guidance)
                guidance->installEventFilter(mMaskFollower.get());
        }
    }
    applyLayout();
}

void mfpPicViewControl_BOOK::placeToolBarMask()
{
    QWidget* mask = mViews.toolBarMask;
    // isHidden asks whether the mask itself was hidden. isVisible would also be false while the
    // window isn't shown yet, and the mask would then miss its place.
    if (!mask || mask->isHidden())
        return;
    const QWidget* guidance = mGuidance.feederView ? mViews.feederGuidance : mViews.platenGuidance;
    if (!guidance)
        return;
    // Right above the guidance view, in the view both share.
    const QRect frame = guidance->geometry();
    // The mask is as tall as the guidance and ends where it begins. A guidance at y 60 with height
    // 300 puts the mask at y -240, so its lower edge lies at 60 and the parent clips what is above
    // 0.
    mask->setGeometry(0, frame.y() - frame.height(), frame.width(), frame.height());
    mask->raise();
}

// Fills the menu afresh and selects an entry without sorting anything. Callers that depend on the
// selected tag, such as applySortGrouping, must run after it.
void mfpPicViewControl_BOOK::rebuildSortPopUp()
{
    mfpPopUpButton* popUp = mViews.sortPopUp;
    if (!popUp)
        return;
    // Clearing, filling and selecting all change the current index. The blocker lasts to the end
    // of the method and keeps those changes silent.
    const QSignalBlocker quiet(popUp);
    popUp->clear();
    popUp->addItemWithTag(LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_12")), kSortByCategory);
    popUp->addItemWithTag(LocalizedString(QStringLiteral("IDS_CARD1_MSG_6")), 0);
    popUp->addItemWithTag(LocalizedString(QStringLiteral("IDS_CARD1_MSG_9")), 1);
    PreferenceManager& prefs = PreferenceManager::sharedManager();
    std::int32_t tag = 0;
    // An empty panel doesn't just show the default: it also writes 0 back to the preferences, so
    // the next pictures start with that order.
    if (mHasImage)
        tag = prefs.sortKind_Scan();
    else
        prefs.setSortKind_Scan(0);
    // A saved tag that has no entry falls back to 0. A stored 3, for instance, matches none of the
    // tags 4, 0 and 1.
    if (!popUp->selectItemWithTag(tag))
        popUp->selectItemWithTag(0);
}

// Shows exactly one of three things: the scanning view, the grid or the guidance. A scanning text
// wins over mGridShown, and the guidance is what remains when neither applies. Change those two
// fields first and then call this.
void mfpPicViewControl_BOOK::applyLayout()
{
    const bool scanning = !mScanningViewText.isEmpty();
    const bool grid = mGridShown && !scanning;
    const bool guide = !grid && !scanning;
    if (guide) {
        // Fetched before the visibility is set, because its feederView flag picks which guidance
        // view to show. In the other two states the old value stays, which does no harm as both
        // views are hidden.
        mGuidance = emptyGuidance();
        mfpBookGuidanceView* shown = mGuidance.feederView ? mViews.feederGuidance : mViews.platenGuidance;
        if (shown)
            shown->setGuidance(mGuidance);
        PicViewNeighbours::current().setTitleGuide(LocalizedString(mGuidance.titleKey));
    }
    if (mViews.platenGuidance)
        mViews.platenGuidance->setVisible(guide && !mGuidance.feederView);
    if (mViews.feederGuidance)
        mViews.feederGuidance->setVisible(guide && mGuidance.feederView);
    if (mViews.scanningView) {
        mViews.scanningView->setText(scanning ? LocalizedString(mScanningViewText) : QString());
        mViews.scanningView->setVisible(scanning);
    }
    if (mViews.gridView)
        mViews.gridView->setVisible(grid);
    // Comes after the visibility changes: a layout gives no room to hidden widgets, so an earlier
    // pass would share the space out wrongly.
    if (guide)
        settleLayout(mGuidance.feederView ? mViews.feederGuidance : mViews.platenGuidance);
    if (scanning && mViews.scanningView) {
        settleLayout(mViews.scanningView);
        // repaint draws now, whereas update would wait for the event loop, which may not run while
        // the scanner is being opened.
        mViews.scanningView->repaint();
    }
    if (mViews.toolBarMask) {
        // Shown before it is placed, since placeToolBarMask returns at once for a hidden mask.
        mViews.toolBarMask->setVisible(guide);
        placeToolBarMask();
    }
    if (guide)
        mRemoveToolTipOnToolbar();
    else
        mSetToolTip();
    // The size and sort controls are visible with the grid but usable only if there is a picture
    // too. During a first film scan the grid appears with frame 0 while mHasImage is still false,
    // so they show disabled until the frames are bound.
    const bool tools = grid && mHasImage;
    for (QWidget* w : {static_cast<QWidget*>(mViews.slider), static_cast<QWidget*>(mViews.zoomIn),
             static_cast<QWidget*>(mViews.zoomOut), static_cast<QWidget*>(mViews.sortPopUp)}) {
        if (w)
            w->setVisible(grid);
    }
    if (mViews.sortPopUp)
        mViews.sortPopUp->setEnabled(tools && !mContinueScan);
    placeCategoryToolBar(grid);
    mSetSliderStuffEnabled(tools && !mContinueScan);
}

// Without a model description neither film nor feeder is reported as available, and the rules
// decide from the mode and the layout alone.
BookScanRules::Guidance mfpPicViewControl_BOOK::emptyGuidance() const
{
    bool film = false;
    bool feeder = false;
    if (gMFPGlobal.modelDescription) {
        film = gMFPGlobal.modelDescription->queryAvaliableForScan(2);
        feeder = gMFPGlobal.modelDescription->queryAvaliableForScan(1);
    }
    return BookScanRules::guidance(mMode, film, feeder, mUseDriverLayout);
}

// Remembers the wish in mSliderEnabled, so that mAct_SizeSlider can repeat the decision after a
// move. The zoom buttons depend on the slider's position as well; with no slider the default
// states apply to them.
void mfpPicViewControl_BOOK::mSetSliderStuffEnabled(bool enabled)
{
    mSliderEnabled = enabled;
    QSlider* slider = mViews.slider;
    const auto states = slider
        ? BookScanRules::sliderStates(enabled, slider->value(), slider->minimum(), slider->maximum())
        : BookScanRules::SliderStates {};
    if (slider)
        slider->setEnabled(states.slider);
    // The enabled of this loop is the state of the one button and hides the parameter of the same
    // name.
    for (auto [button, enabled] : {std::pair {mViews.zoomIn, states.zoomIn}, std::pair {mViews.zoomOut, states.zoomOut}}) {
        if (button)
            button->mSetEnabledLL(enabled);
    }
}

void mfpPicViewControl_BOOK::mAct_SizeSlider()
{
    QSlider* slider = mViews.slider;
    if (!slider)
        return;
    // The slider has moved, so the zoom buttons are judged again at the new position with the wish
    // kept from before.
    mSetSliderStuffEnabled(mSliderEnabled);
    // Skipped when the slider already stands at the global level, as after a mode start that
    // merely restores it; the grid needs no resizing then.
    if (mContentView && slider->value() != gMFPGlobal.thumbnailSizeLevel)
        mContentView->mSizeSliderAct(slider->value(), false);
    if (mViews.toolBarMask && mViews.toolBarMask->parentWidget())
        mViews.toolBarMask->update();
}

// Moves the slider by step and leaves the rest to its signal. On a range of 0 to 4, a step of 1
// from 3 gives 4, and the next one returns early. The clamp matters for steps greater than 1,
// which could jump past the end.
void mfpPicViewControl_BOOK::zoomBy(int step)
{
    QSlider* slider = mViews.slider;
    if (!slider)
        return;
    const int limit = step > 0 ? slider->maximum() : slider->minimum();
    if (slider->value() == limit)
        return;
    // valueChanged resizes the grid and sets the zoom buttons.
    slider->setValue(std::clamp(slider->value() + step, slider->minimum(), slider->maximum()));
}

void mfpPicViewControl_BOOK::mAct_ZoomIn()
{
    zoomBy(1);
}

void mfpPicViewControl_BOOK::mAct_ZoomOut()
{
    zoomBy(-1);
}

void mfpPicViewControl_BOOK::mAct_Sort()
{
    if (mViews.sortPopUp)
        mfpPicViewControlScan::mAct_Sort(mViews.sortPopUp, mMode);
}

// The category tool bar belongs to the manager, so a panel that isn't the current one must neither
// show nor hide it. It appears when the grid is shown, holds pictures and is sorted by category.
void mfpPicViewControl_BOOK::placeCategoryToolBar(bool gridShown)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager || manager->mGetCurrentViewController() != this)
        return;
    const bool byCategory = mViews.sortPopUp && mViews.sortPopUp->tagOfSelectedItem() == kSortByCategory;
    if (gridShown && mHasImage && byCategory && mModeParentView) {
        manager->setIndexToolBarScanMode(true);
        manager->showIndexToolBar(mModeParentView);
    } else {
        manager->hideIndexToolBar();
    }
}

// Brings the grid's grouping into line with the entry selected in the pop-up. The pop-up has to be
// filled by then, or the comparison fails and the grid is left ungrouped.
void mfpPicViewControl_BOOK::applySortGrouping()
{
    const bool byCategory = mViews.sortPopUp && mViews.sortPopUp->tagOfSelectedItem() == kSortByCategory;
    // Grouping exists in the extended grid; with any other kind, or none, this step is passed
    // over.
    if (auto* grid = dynamic_cast<MFPExtendedPicView*>(mGetCurrentContentView()))
        grid->mChangeSeparateMode(byCategory ? mfpPicView::kSeparateCategory : 0, true);
    if (mfpPicViewManage* manager = mfpPicViewManage::registered()) {
        manager->setIndexToolBarScanMode(true);
        manager->setIndexToolBarEnabled(true);
    }
}
