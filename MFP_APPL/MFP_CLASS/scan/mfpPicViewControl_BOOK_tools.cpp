// The document scan panel's picture tools: check all and none, the zoom
// buttons, the detail button, Trimming, rotation and flip, the colour
// correction toggle, and their enabling by the selection.

#include "mfpPicViewControl_BOOK.h"

#include "BookScanRules.h"
#include "PicViewNeighbours.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include "AlertService.h"
#include "CIntakery.h"
#include "Handle.h"
#include "MFPGlobalRecord.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "mfpAlert.h"

#include "LocalizedString.h"
#include "SelectedImageList.h"

#include <QApplication>
#include <QFileInfo>
#include <QSlider>

#include <optional>
#include <utility>

namespace {

// Accepts a null button, so callers can pass the fields of mTools without testing them first.
void setEnabled(mfpStaticTextButton* button, bool enabled)
{
    if (button)
        button->mSetEnabledLL(enabled);
}

} // namespace

// Stores the pointers and wires the buttons at once. A field may be null if the panel lacks that
// button.
void mfpPicViewControl_BOOK::setToolButtons(const ToolButtons& buttons)
{
    mTools = buttons;
    initControlItem();
}

// Runs from setToolButtons and again each time the film panel starts its mode, so it has to bear
// repetition. Colour correction and zoom are left disabled here until mMaintainButtons finds them
// usable.
void mfpPicViewControl_BOOK::initControlItem()
{
    struct Wiring {
        mfpStaticTextButton* button;
        const char* image;
        void (mfpPicViewControl_BOOK::*action)();
    };
    // A null action marks a button whose handler takes a bool and so doesn't fit the member
    // pointer type. Those two get their actions below the loop.
    const Wiring wiring[] = {
        {mTools.allSelect, "AllSelect", &mfpPicViewControl_BOOK::mAct_AllSelect},
        {mTools.allUnselect, "AllUnselect", &mfpPicViewControl_BOOK::mAct_AllUnselect},
        {mTools.colorCorrect, "ColorCorrect", nullptr},
        {mTools.zoom, "ZoomButton", nullptr},
        {mTools.trimming, "PicButton_trimming", &mfpPicViewControl_BOOK::mAct_Trimming},
        {mTools.rotatePlus, "PicButton_90Plus", &mfpPicViewControl_BOOK::mAct_Rotate_90Plus},
        {mTools.rotateMinus, "PicButton_90Minus", &mfpPicViewControl_BOOK::mAct_Rotate_90Minus},
        {mTools.invert, "PicButton_Invert", &mfpPicViewControl_BOOK::mAct_HoriInvert},
    };
    // The actions capture a raw this, and a button may outlive the panel. Each one therefore locks
    // this weak pointer and tests the flag before it touches the panel; otherwise the press does
    // nothing.
    std::weak_ptr<bool> alive = mAlive;
    for (const Wiring& item : wiring) {
        if (!item.button)
            continue;
        item.button->mSetImageSig(QLatin1String(item.image));
        if (item.action) {
            // The member pointer is copied into the lambda because the wiring table is gone once
            // this method returns.
            item.button->mSetAction([this, alive, action = item.action](mfpStaticTextButton*) {
                if (const auto live = alive.lock(); live && *live)
                    (this->*action)();
            });
        }
    }
    if (mTools.colorCorrect) {
        // A toggle, because mAct_ColorCorrect reads the pushed state to choose between correcting
        // the picture and reading it again from its file.
        mTools.colorCorrect->mSetToggleMode(true, {});
        mTools.colorCorrect->mSetAction([this, alive](mfpStaticTextButton*) {
            if (const auto live = alive.lock(); live && *live)
                mAct_ColorCorrect(true);
        });
        setEnabled(mTools.colorCorrect, false);
    }
    if (mTools.zoom) {
        const auto style = [](const QColor& color) {
            return mfpStaticTextButton::mMakeFontAttrib(11, false, color);
        };
        const TextAttribsRef black = style(Qt::black);
        mTools.zoom->mSetTitleResStr(QStringLiteral("IDS_ADF2_MSG_5"), style(QColor(6, 29, 95)), black, black,
                                     style(QColor(172, 178, 195)));
        mTools.zoom->mSetLeftAlignOffset(30.0F);
        mTools.zoom->mSetTopAlignOffset(0.0F);
        mTools.zoom->mSetStroke(1.0F);
        mTools.zoom->mSetAction([this, alive](mfpStaticTextButton*) {
            if (const auto live = alive.lock(); live && *live)
                mAct_Zoom(true);
        });
        setEnabled(mTools.zoom, false);
    }
    if (mTools.trimming)
        mTools.trimming->mSetToggleMode(true, {});
}

void mfpPicViewControl_BOOK::mSetToolTip()
{
    applyToolTips(true);
}

void mfpPicViewControl_BOOK::mRemoveToolTipOnToolbar()
{
    applyToolTips(false);
}

// Sets or removes the tips of the tools and of the size and sort controls. Hiding works by setting
// an empty text, which Qt treats as no tip. Texts are looked up on each call, and widgets not yet
// handed over are skipped.
void mfpPicViewControl_BOOK::applyToolTips(bool shown)
{
    const std::pair<QWidget*, const char*> tips[] = {
        {mTools.allSelect, "IDS_SUBSCAN_MSG_5"},
        {mTools.allUnselect, "IDS_SUBSCAN_MSG_6"},
        {mTools.zoom, "IDS_SCAN2_MSG_15"},
        {mTools.colorCorrect, "IDS_SUBSCAN_MSG_7"},
        {mTools.trimming, "IDS_SCAN2_MSG_1"},
        {mTools.rotatePlus, "IDS_SCAN2_MSG_2"},
        {mTools.rotateMinus, "IDS_SCAN2_MSG_3"},
        {mTools.invert, "IDS_SCAN2_MSG_4"},
        {mViews.zoomIn, "IDS_SCAN2_MSG_20"},
        {mViews.zoomOut, "IDS_SCAN2_MSG_18"},
        {mViews.slider, "IDS_SCAN2_MSG_19"},
        {mViews.sortPopUp, "IDS_CARD2_MSG_1"},
    };
    for (const auto& [widget, key] : tips) {
        if (widget)
            widget->setToolTip(shown ? LocalizedString(QLatin1String(key)) : QString());
    }
}

// Clears the remembered states along with the buttons, so that mToolStates doesn't claim a tool is
// on while its button is disabled.
void mfpPicViewControl_BOOK::disableTools()
{
    for (mfpStaticTextButton* button : {mTools.allSelect, mTools.allUnselect, mTools.colorCorrect, mTools.zoom,
             mTools.trimming, mTools.rotatePlus, mTools.rotateMinus, mTools.invert})
        setEnabled(button, false);
    mToolStates = {};
}

// Counts the grid's items, lets BookScanRules::toolStates decide from the counts, and applies the
// answer to the buttons. Call it after anything that changes the selection, the checks or the
// pictures. Without a grid the counts keep their defaults.
void mfpPicViewControl_BOOK::mMaintainButtons()
{
    mfpPicView* grid = mContentView;
    BookScanRules::ToolCounts counts;
    counts.hasImage = mHasImage;
    if (grid) {
        counts.items = grid->mGetNumOfItem();
        counts.valid = grid->mGetNumOfValidItem();
        counts.checked = grid->mGetNumOfCheckedItem();
        counts.selectedValid = grid->mGetNumOfSelectedItem();
    }
    // isNull is narrower than isEmpty: a path that is empty but not null still counts as a
    // highlighted entry.
    counts.listHighlighted = !SelectedImageList::current().selectedImagePath().isNull();
    // No answer means hands off: both the buttons and mToolStates stay as they were.
    const auto states = BookScanRules::toolStates(mContinueScan, counts);
    if (!states)
        return;
    mToolStates = *states;
    if (states->releaseColorCorrect && mTools.colorCorrect)
        mTools.colorCorrect->mSetButtonTogglePushed(false);
    // With no picture the two check buttons are left alone rather than disabled, so whoever
    // empties the panel has to disable them through disableTools.
    if (mHasImage) {
        setEnabled(mTools.allSelect, states->checkAll);
        setEnabled(mTools.allUnselect, states->uncheckAll);
    }
    setEnabled(mTools.zoom, states->zoom);
    setEnabled(mTools.trimming, states->trimming);
    setEnabled(mTools.rotatePlus, states->rotate);
    setEnabled(mTools.rotateMinus, states->rotate);
    setEnabled(mTools.invert, states->rotate);
    // A yes from the rules isn't the last word: the grid is passed on so that the button's state
    // can follow its pictures. A no disables the button directly.
    if (states->colorCorrect)
        mUpdateColorCorrectButton(mTools.colorCorrect, grid);
    else
        setEnabled(mTools.colorCorrect, false);
}

// The checks feed the counts behind the button states, so the buttons are worked out again
// afterwards.
void mfpPicViewControl_BOOK::mAct_AllSelect()
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->checkAll(mContentView, true);
    mMaintainButtons();
}

void mfpPicViewControl_BOOK::mAct_AllUnselect()
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->checkAll(mContentView, false);
    mMaintainButtons();
}

void mfpPicViewControl_BOOK::mAct_Zoom(bool fromButton)
{
    (void)fromButton;
    if (mContentView)
        PicViewNeighbours::current().mAct_Zoom(mContentView);
}

// The button acts on the topmost selected picture, any other caller on the last clicked one. A
// pushed toggle hands the picture to the manager for correction; a released one resets its record
// so that the picture is loaded afresh.
void mfpPicViewControl_BOOK::mAct_ColorCorrect(bool fromButton)
{
    mfpPicView* grid = mContentView;
    const qint64 index = !grid ? -1 : fromButton ? grid->mGetTopSelectedPicDataNum() : grid->mGetLastClickedPicDataNum();
    if (grid)
        grid->update();
    // A missing grid also gives -1, so past this test the grid is known to exist.
    if (index < 0) {
        AlertService::shared().beep();
        return;
    }
    if (mTools.colorCorrect && mTools.colorCorrect->mGetButtonTogglePushed()) {
        if (mfpPicViewManage* manager = mfpPicViewManage::registered())
            manager->mAct_ColorCorrect(grid, index);
        return;
    }
    // Released: the picture is read again from its file.
    Rosterkeep* list = grid->mGetRoster();
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block)
        return;
    // Carries a copy of the record out of the locked block. The other ways out of that block
    // return from the method, so it holds a value when it is read below.
    std::optional<PicData> reloaded;
    {
        const HandleLock<PicData> lock(*block);
        // The index comes from the grid, not from the list, so it is checked against the list's
        // size while the lock is held. With 3 records, index 3 is turned away.
        if (index >= qint64(lock.size()))
            return;
        PicData& record = lock[std::size_t(index)];
        const QFileInfo file(record.path);
        // Checked before anything is reset: without a readable file the old thumbnail could not be
        // rebuilt, so the record is left whole.
        if (record.path.isEmpty() || !file.exists() || file.isDir())
            return;
        const QUrl url = QUrl::fromLocalFile(record.path);
        // Taking the path back from the URL keeps the two fields in agreement.
        record.path = url.toLocalFile();
        record.url = url;
        // Together with the emptied thumbnail this puts the record back to the state of a picture
        // whose loading hasn't been asked for.
        record.loadState = PicData::kNotRequested;
        record.thumbnail = QImage();
        reloaded = record;
    }
    // The browser is told after the list is unlocked: it may read the list.
    SelectedImageList::current().updatePicData(reloaded->path, *reloaded);
    if (mTools.colorCorrect)
        mTools.colorCorrect->mSetButtonTogglePushed(false);
    grid->mFlushLineImage();
    grid->update();
}

// A gate for the editing tools: true means the alert has been shown and the caller must stop. It
// also answers false when there is no grid, so callers test the grid themselves.
bool mfpPicViewControl_BOOK::selectionHasVanishedFiles()
{
    qint64 validSelected = 0;
    if (!mContentView || !mContentView->mIsCacheDBInvalid(nullptr, &validSelected))
        return false;
    mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
    return true;
}

void mfpPicViewControl_BOOK::mAct_Trimming()
{
    if (!mContentView || !mTools.trimming)
        return;
    // The toggle is released as well as disabled, so that it doesn't go on showing a trimming mode
    // that was never entered.
    if (selectionHasVanishedFiles()) {
        mTools.trimming->mSetButtonTogglePushed(false);
        setEnabled(mTools.trimming, false);
        return;
    }
    const bool pushed = mTools.trimming->mGetButtonTogglePushed();
    // Only a refused switch-on needs undoing. If the grid returns false while the button is
    // pushed, the button is released; when switching off it is released already.
    if (!mContentView->mImageTrimming(pushed) && pushed)
        mTools.trimming->mSetButtonTogglePushed(false);
}

// The grid is tested before the gate because the gate lets a missing grid through. The other
// rotation and the flip keep the same order.
void mfpPicViewControl_BOOK::mAct_Rotate_90Plus()
{
    if (mContentView && !selectionHasVanishedFiles())
        mContentView->mImageRotate_90Plus();
}

void mfpPicViewControl_BOOK::mAct_Rotate_90Minus()
{
    if (mContentView && !selectionHasVanishedFiles())
        mContentView->mImageRotate_90Minus();
}

void mfpPicViewControl_BOOK::mAct_HoriInvert()
{
    if (mContentView && !selectionHasVanishedFiles())
        mContentView->mImageHoriInvert();
}

// Tells whether the checked pictures can be saved as JPEG, a format without one-bit pictures. The
// first checked record of status 0 with a depth of 1 makes the answer false; a depth of 24 lets
// the search go on. No list, or nothing checked, gives true.
bool mfpPicViewControl_BOOK::mSavePC_JpegOK()
{
    Rosterkeep* list = mContentView ? mContentView->mGetRoster() : nullptr;
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block)
        return true;
    const HandleLock<PicData> lock(*block);
    for (const PicData& record : lock.records()) {
        if (!record.checked || record.status != 0 || record.url.isEmpty())
            continue;
        std::int32_t depth = 0;
        // A picture whose depth can't be read doesn't block the save, as the call has to succeed
        // before the depth counts.
        if (CIntakery::GetImageDepthFromURL(record.url, &depth) == kNoErr && depth == 1)
            return false;
    }
    return true;
}
