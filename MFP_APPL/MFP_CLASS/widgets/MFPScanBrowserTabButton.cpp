/*
 * Fills the source buttons from the core's source list, sizes the strip to their number and moves
 * the panes beneath to match. Setup runs in a fixed order: buttons and strip height, then the mark
 * of the current source; updateTabButton adds the display pane's height, which builds on the
 * strip's. A click goes to the owner's action, and the mark is then read back from the view-mode
 * model. Painting repeats the pane layout for the mode last remembered, so the layout steps must
 * settle when nothing has changed.
 */
#include "MFPScanBrowserTabButton.h"

#include "ColorExt.h"
#include "FramedTabView.h"
#include "MFPSBTabButtonItem.h"
#include "ScanTaskBtnArea.h"
#include "CoreAccess.h"

namespace {

constexpr int kButtonHeight = 29;
// Film leaves room in the scan pane for the film holder's settings.
constexpr int kFilmInset = 54;
constexpr int kGapAboveTaskArea = 8;

} // namespace

MFPScanBrowserTabButton::MFPScanBrowserTabButton(QWidget* parent) : MFPTabButton(parent)
{
    // The strip is the Qt parent and so deletes the buttons. The lambda copies the item pointer,
    // because the loop variable is gone by the time of a click.
    for (std::size_t i = 0; i < mButtons.size(); ++i) {
        mButtons[i] = new MFPSBTabButtonItem(this);
        MFPSBTabButtonItem* item = mButtons[i];
        connect(item, &QAbstractButton::clicked, this, [this, item] { tabButtonAct(item); });
    }
}

void MFPScanBrowserTabButton::setViews(QWidget* displayView, QWidget* superview, QWidget* scanView,
    ScanTaskBtnArea* taskArea)
{
    oDisplayView = displayView;
    oSuperview = superview;
    oScanView = scanView;
    oScanTaskBtnArea = taskArea;
}

int MFPScanBrowserTabButton::heightForSources(std::int32_t sources)
{
    // The steps are 29 per button plus 12 over: 3 sources give 3 * 29 + 12 = 99. Keep them in step
    // with kButtonHeight. No source, or more than four, gives 0 and folds the strip away.
    switch (sources) {
    case 1: return 41;
    case 2: return 70;
    case 3: return 99;
    case 4: return 128;
    default: return 0;
    }
}

std::int32_t MFPScanBrowserTabButton::sourceIdOfViewMode(std::int32_t viewMode)
{
    switch (viewMode) {
    case 0: return 11;
    case 1: return 15;
    case 2: return 12;
    case 3: return 16;
    case 4: return 13;
    default: return 0;
    }
}

QString MFPScanBrowserTabButton::infoNameOfSource(std::int32_t sourceId)
{
    switch (sourceId) {
    case 11: return QStringLiteral("BInfo_Platen");
    case 12: return QStringLiteral("BInfo_Film");
    case 13: return QStringLiteral("BInfo_Card");
    case 15: return QStringLiteral("BInfo_ADF");
    case 16: return QStringLiteral("BInfo_Auto");
    default: return {};
    }
}

void MFPScanBrowserTabButton::initTabBtn()
{
    MFPTabButton::initTabBtn();
    // Taken once, before the strip is resized. Pane heights are later worked out from this figure
    // and not from the current pane, so repeated layouts don't add up the film inset.
    _scanViewHeight = oScanView ? oScanView->height() : 0;
    if (auto* framed = qobject_cast<FramedTabView*>(mTabView.data()))
        framed->setTopLineColor(ColorExt::colorWithHtml(QStringLiteral("96BDC8")));
    setupTabButtons();
    checkTabSelect();
}

void MFPScanBrowserTabButton::setupTabButtons()
{
    // With sources 11, 12, 16 the top button gets 16, the next 12, the third 11, and the fourth
    // gets an empty name and so shows none.
    const QList<std::int32_t> sources = CoreAccess::current().scanSourceIds();
    const auto n = std::int32_t(sources.size());
    for (int i = 0; i < int(mButtons.size()); ++i) {
        MFPSBTabButtonItem* item = mButtons[std::size_t(i)];
        item->setGeometry(0, i * kButtonHeight, width(), kButtonHeight);
        // The printer lists its sources from the bottom button up.
        item->setInfoByName(i < n ? infoNameOfSource(sources.at(n - 1 - i)) : QString());
    }
    adjustTabHeight(n);
}

void MFPScanBrowserTabButton::updateTabButton()
{
    // The tags must be new before the mark is looked up by tag, and the strip's height must be set
    // before the display pane's is computed from it.
    setupTabButtons();
    checkTabSelect();
    adjustViewHeight((mViewModes ? mViewModes->viewMode() : -1));
}

void MFPScanBrowserTabButton::adjustTabHeight(std::int32_t sources)
{
    const int height = heightForSources(sources);
    // Positive when the strip shrinks. Going from 4 sources to 2 gives 128 - 70 = 58: the panes
    // move up 58 and the superview grows by 58. The same number again gives 0 and moves nothing.
    const int delta = this->height() - height;
    resize(width(), height);
    // The panes below take the room the strip gave up (or give it back);
    // the containers keep their bottom edge.
    if (mTabView)
        mTabView->move(mTabView->x(), mTabView->y() - delta);
    if (oSuperview)
        oSuperview->setGeometry(oSuperview->x(), oSuperview->y() - delta, oSuperview->width(), oSuperview->height() + delta);
    if (oDisplayView)
        oDisplayView->update();
}

void MFPScanBrowserTabButton::adjustViewHeight(std::int32_t viewMode)
{
    // Remembered even when the views are missing, since paintEvent lays out from it later.
    _heightMode = viewMode;
    if (!oDisplayView || !mTabView)
        return;
    const int inset = viewMode == 2 ? kFilmInset : 0;
    const QRect display = oDisplayView->geometry();
    const int selected = mTabView->indexOfSelectedTabViewItem();
    if (selected == 1) {
        if (!oScanTaskBtnArea)
            return;
        const int bottom = oScanTaskBtnArea->geometry().y() - kGapAboveTaskArea;
        // This runs from paintEvent too; without the return, setting the geometry and asking for
        // updates would keep causing new paints.
        if (display.y() + display.height() == bottom)
            return;
        oDisplayView->setGeometry(display.x(), display.y(), display.width(), std::max(bottom - display.y(), 0));
        mTabView->update();
        if (QWidget* parent = oDisplayView->parentWidget())
            parent->update();
    } else if (selected == 0) {
        if (oSuperview && oSuperview->size() != display.size()) {
            const QRect old = oSuperview->geometry();
            oSuperview->setGeometry(old.x(), old.y() + old.height() - display.height(), display.width(), display.height());
        }
        // A scan view of 400 with film and a strip of 70 gives 400 - 54 + 70 = 416; the pane is
        // then 346 high and starts at 70, right under the strip.
        const int target = _scanViewHeight - inset + height();
        if (display.height() == target)
            return;
        oDisplayView->setGeometry(display.x(), display.y(), display.width(), target);
        const int paneHeight = _scanViewHeight - inset;
        mTabView->setGeometry(0, target - paneHeight, mTabView->width(), paneHeight);
        mTabView->update();
        if (QWidget* parent = oDisplayView->parentWidget())
            parent->update();
    }
}

void MFPScanBrowserTabButton::checkTabSelect()
{
    for (MFPSBTabButtonItem* item : mButtons)
        item->setToggled(false);
    const std::int32_t source = sourceIdOfViewMode((mViewModes ? mViewModes->viewMode() : -1));
    if (source == 0)
        return;
    for (MFPSBTabButtonItem* item : mButtons) {
        if (item->property("tag").toInt() == source) {
            item->setToggled(true);
            break;
        }
    }
}

void MFPScanBrowserTabButton::tabButtonAct(QObject* sender)
{
    auto* item = qobject_cast<MFPSBTabButtonItem*>(sender);
    if (!item || item->isToggled())
        return;
    MFPTabButton::tabButtonAct(sender);
    // The action may change the view mode, so the mark is refreshed after it. If the mode stays as
    // it was, the earlier button stays marked.
    if (_action)
        _action(item);
    checkTabSelect();
}

void MFPScanBrowserTabButton::setEnable(bool enable)
{
    // Compares with the state the base still holds, so the base call that stores the new one has
    // to come last.
    if (enable != isEnable()) {
        // A button without a source is drawn as nothing: it stays disabled.
        for (MFPSBTabButtonItem* item : mButtons)
            item->setEnabled(enable && item->isVisibleSource());
    }
    MFPTabButton::setEnable(enable);
}

void MFPScanBrowserTabButton::paintEvent(QPaintEvent*)
{
    // Every redraw puts the panes right again.
    adjustViewHeight(_heightMode);
}

void MFPScanBrowserTabButton::resizeEvent(QResizeEvent* event)
{
    MFPTabButton::resizeEvent(event);
    // The buttons span the strip, also when a scroll bar beside it takes room.
    for (MFPSBTabButtonItem* item : mButtons)
        item->resize(width(), item->height());
}
