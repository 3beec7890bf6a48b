/*
 * Keeps four buttons in step with the tab view, which holds the actual selection. A click selects
 * the tab stored in the button's tag, then checkTabSelect reads the selection back and toggles the
 * matching button. Titles are copied from the tab labels in initTabBtn, so the tab view must be
 * set before that call. Without a tab view the selecting and titling steps are skipped.
 */
#include "MFPFileBrowserTabButton.h"

#include "ColorExt.h"
#include "FramedTabView.h"
#include "ImageCustomButton.h"

MFPFileBrowserTabButton::MFPFileBrowserTabButton(QWidget* parent) : MFPTabButton(parent)
{
    for (std::size_t i = 0; i < mButtons.size(); ++i) {
        // The source strip's state images: both strips of the side look alike.
        mButtons[i] = new ImageCustomButton(QStringLiteral("SourceTab"), this);
        ImageCustomButton* button = mButtons[i];
        // tabButtonAct reads this tag back as the tab index.
        button->setProperty("tag", int(i));
        connect(button, &QAbstractButton::clicked, this, [this, button] { tabButtonAct(button); });
    }
}

void MFPFileBrowserTabButton::resizeEvent(QResizeEvent* event)
{
    // Whole-number division: at width 403 each button is 100 wide and the last 3 pixels stay
    // empty.
    const int step = width() / int(mButtons.size());
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i]->setGeometry(int(i) * step, 0, step, height());
    MFPTabButton::resizeEvent(event);
}

void MFPFileBrowserTabButton::initTabBtn()
{
    MFPTabButton::initTabBtn();
    if (auto* framed = qobject_cast<FramedTabView*>(mTabView.data()))
        framed->setTopLineColor(ColorExt::colorWithHtml(QStringLiteral("A1B0CD")));
    if (mTabView) {
        // A fifth or later tab is turned away by the range check in the setter; the nullopt leaves
        // tooltips as they are.
        for (int i = 0; i < mTabView->numberOfTabViewItems(); ++i)
            setBtnTitleAndTipAtIndex(mTabView->labelOfTabViewItem(i), std::nullopt, i);
    }
    checkTabSelect();
}

void MFPFileBrowserTabButton::setBtnTitleAndTipAtIndex(const std::optional<QString>& title,
    const std::optional<QString>& tip, int index)
{
    if (index < 0 || index > 3 || !mTabView || index >= mTabView->numberOfTabViewItems())
        return;
    ImageCustomButton* button = mButtons[std::size_t(index)];
    if (title)
        button->setText(*title);
    if (tip)
        button->setToolTip(*tip);
}

void MFPFileBrowserTabButton::checkTabSelect()
{
    // Clearing all buttons first leaves at most one toggled, and none when the selection is
    // outside 0 to 3.
    for (ImageCustomButton* button : mButtons)
        button->setToggled(false);
    const int selected = indexOfSelectedTab();
    if (selected >= 0 && selected <= 3)
        mButtons[std::size_t(selected)]->setToggled(true);
    update();
}

void MFPFileBrowserTabButton::tabButtonAct(QObject* sender)
{
    auto* button = qobject_cast<ImageCustomButton*>(sender);
    // A click on the button of the tab already shown stops here, so its pane is not selected
    // again.
    if (!button || button->isToggled())
        return;
    MFPTabButton::tabButtonAct(sender);
    if (mTabView)
        mTabView->selectTabViewItemAtIndex(button->property("tag").toInt());
    // The toggles follow the selection the tab view reports, not the click, so a switch that did
    // not happen leaves the old button toggled.
    checkTabSelect();
}

void MFPFileBrowserTabButton::showSearchedTabViewAtIndex(int index)
{
    // Runs before the switch, so the hook has finished by the time the pane is selected.
    setEnabledSearchResult();
    if (mTabView)
        mTabView->selectTabViewItemAtIndex(index);
    checkTabSelect();
}

void MFPFileBrowserTabButton::setEnabledSearchResult()
{
    if (mSearchResultHook)
        mSearchResultHook();
}

void MFPFileBrowserTabButton::setEnable(bool enable)
{
    // Compared before the base call receives the new state. A repeated call leaves the buttons'
    // own enabled states untouched.
    if (enable != isEnable()) {
        for (ImageCustomButton* button : mButtons)
            button->setEnabled(enable);
    }
    MFPTabButton::setEnable(enable);
}
