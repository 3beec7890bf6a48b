/*
 * Switches a tab view between two tabs and restyles the bar to match. Clicks and selectTabButton
 * meet in tabButtonAct, which selects the tab, reads the selection back and from it sets the
 * visible button, tooltips, background and title. The tab view has to be in place before
 * initTabBtn, which labels its tabs and starts on tab 0. initTabBtn also connects the clicks, so a
 * second call would make each click act twice.
 */
#include "MFPModeTabButton.h"

#include "ImageCustomButton.h"
#include "ImageNamed.h"
#include "TabView.h"

#include "LocalizedString.h"

#include <QPixmap>

namespace {

constexpr int kButtonSide = 32;
constexpr int kBackgroundEnd = 8;

} // namespace

MFPModeTabButton::MFPModeTabButton(QWidget* parent) : MFPTabButton(parent)
{
    mBack_Left = new QLabel(this);
    mBack_Middle = new QLabel(this);
    mBack_Right = new QLabel(this);
    // The images stretch to their labels, which lets the middle piece fill whatever width the bar
    // has.
    for (QLabel* piece : {mBack_Left.data(), mBack_Middle.data(), mBack_Right.data()})
        piece->setScaledContents(true);
    oTabTitle = new QLabel(this);
    oTabTitle->setAlignment(Qt::AlignCenter);
    mSTBtn_Button1 = new ImageCustomButton(QString(), this);
    mSTBtn_Button2 = new ImageCustomButton(QString(), this);
    mSTBtn_Button1->resize(kButtonSide, kButtonSide);
    mSTBtn_Button2->resize(kButtonSide, kButtonSide);
}

void MFPModeTabButton::resizeEvent(QResizeEvent* event)
{
    const int w = width();
    const int h = height();
    mBack_Left->setGeometry(0, 0, kBackgroundEnd, h);
    // At width 200 the middle is 184 wide and the right end starts at 192. Below 16 the middle
    // would turn negative and is held at 0.
    mBack_Middle->setGeometry(kBackgroundEnd, 0, std::max(w - 2 * kBackgroundEnd, 0), h);
    mBack_Right->setGeometry(w - kBackgroundEnd, 0, kBackgroundEnd, h);
    // Keeps 36 free on both sides, so the title stays centred whichever button is shown: a bar 200
    // wide leaves it 128.
    oTabTitle->setGeometry(kButtonSide + 4, 0, std::max(w - 2 * (kButtonSide + 4), 0), h);
    mSTBtn_Button1->move(1, h - mSTBtn_Button1->height() - 1);
    MFPTabButton::resizeEvent(event);
}

void MFPModeTabButton::initTabBtn()
{
    connect(mSTBtn_Button1, &QAbstractButton::clicked, this, [this] { tabButtonAct(mSTBtn_Button1); });
    connect(mSTBtn_Button2, &QAbstractButton::clicked, this, [this] { tabButtonAct(mSTBtn_Button2); });
    mSTBtn_Button1->setState(true);
    mSTBtn_Button2->setState(false);
    _normalTitleColorCode = QStringLiteral("#FFFFFF");
    _dimmedTitleColorCode = QStringLiteral("#FFFFFF");
    if (mTabView) {
        mTabView->setLabelOfTabViewItem(0, LocalizedString(QStringLiteral("IDS_SUB_MSG_33")));
        mTabView->setLabelOfTabViewItem(1, LocalizedString(QStringLiteral("IDS_SUB_MSG_38")));
        oTabTitle->setText(mTabView->labelOfTabViewItem(mTabView->indexOfSelectedTabViewItem()));
    }
    // Going through the button path gives the bar its first background, tooltips and visible
    // button.
    selectTabButton(0);
}

void MFPModeTabButton::setBackground(const QString& prefix)
{
    // The list describes only the background now shown, so the previous mode's three names go
    // first.
    mBackgroundNames.clear();
    const std::pair<QLabel*, const char*> pieces[] = {
        {mBack_Left, "_Left"}, {mBack_Middle, "_Middle"}, {mBack_Right, "_Right"}};
    for (const auto& [view, suffix] : pieces) {
        // "SubLauncherPicBT" and "_Left" give "SubLauncherPicBT_Left".
        const QString name = prefix + QLatin1String(suffix);
        mBackgroundNames.append(name);
        view->setPixmap(QPixmap::fromImage(imageNamed(name)));
    }
}

void MFPModeTabButton::tabButtonAct(QObject* sender)
{
    const int target = sender == mSTBtn_Button2 && sender != mSTBtn_Button1 ? 1 : 0;
    if (mTabView)
        mTabView->selectTabViewItemAtIndex(target);
    // Asks for the selected tab instead of using target, so the bar shows the mode really in force
    // even if the tab view did not switch.
    if (indexOfSelectedTab() == 1) {
        mSTBtn_Button1->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_34")));
        mSTBtn_Button2->setToolTip({});
        setBackground(QStringLiteral("SubLauncherPicBT"));
        mSTBtn_Button1->setButtonVisible(true);
        mSTBtn_Button1->setEnabled(true);
        mSTBtn_Button2->setButtonVisible(false);
        // The button out of sight is disabled as well, so it cannot be triggered while the other
        // one stands for the switch.
        mSTBtn_Button2->setEnabled(false);
    } else {
        mSTBtn_Button1->setToolTip({});
        mSTBtn_Button2->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_28")));
        // Button 2 keeps its size and moves to the bar's far corner, one point in.
        const QRect bounds = rect();
        // In a bar of 200 x 34, the 32-pixel button goes to (200 - 33, 34 - 33) = (167, 1).
        mSTBtn_Button2->move(bounds.x() + bounds.width() - (mSTBtn_Button2->width() + 1),
            bounds.y() + bounds.height() - (mSTBtn_Button2->height() + 1));
        setBackground(QStringLiteral("SubLauncherScanBT"));
        mSTBtn_Button1->setButtonVisible(false);
        mSTBtn_Button1->setEnabled(false);
        mSTBtn_Button2->setButtonVisible(true);
        mSTBtn_Button2->setEnabled(true);
    }
    if (mTabView)
        oTabTitle->setText(mTabView->labelOfTabViewItem(indexOfSelectedTab()));
    update();
}

void MFPModeTabButton::selectTabButton(int index)
{
    // An index other than 0 or 1 presses no button and reaches only the base class.
    if (index == 1)
        tabButtonAct(mSTBtn_Button2);
    else if (index == 0)
        tabButtonAct(mSTBtn_Button1);
    MFPTabButton::selectTabButton(index);
}

void MFPModeTabButton::setEnable(bool enable, bool undo)
{
    // This path leaves _isEnable alone, so a later call with undo is still compared with the state
    // the last such call set.
    if (!undo) {
        _isBtn1Enable = enable;
        _isBtn2Enable = enable;
        mSTBtn_Button1->setEnabled(enable);
        mSTBtn_Button2->setEnabled(enable);
        return;
    }
    // Only a real change saves or restores. A second disable in a row would otherwise save the
    // already disabled buttons, and the states to restore would be lost.
    if (enable != _isEnable) {
        if (enable) {
            mSTBtn_Button1->setEnabled(_isBtn1Enable);
            mSTBtn_Button2->setEnabled(_isBtn2Enable);
        } else {
            // In tab 1, for example, button 1 is on and button 2 off; true and false are saved
            // here, and enabling brings back exactly that pair.
            _isBtn1Enable = mSTBtn_Button1->isEnabled();
            _isBtn2Enable = mSTBtn_Button2->isEnabled();
            mSTBtn_Button1->setEnabled(false);
            mSTBtn_Button2->setEnabled(false);
        }
    }
    _isEnable = enable;
}

void MFPModeTabButton::setBtnTitleAndTipAtIndex(const std::optional<QString>& title,
    const std::optional<QString>& tip, int index)
{
    if (!mTabView || index < 0 || index > 1 || index >= mTabView->numberOfTabViewItems())
        return;
    ImageCustomButton* button = index == 0 ? mSTBtn_Button1 : mSTBtn_Button2;
    if (!button)
        return;
    // The title goes to the tab's label, not onto the button; the bar's title label picks it up on
    // the next tabButtonAct.
    if (title)
        mTabView->setLabelOfTabViewItem(index, *title);
    // A tip set here lasts until the next tabButtonAct, which sets the tooltips of both buttons
    // itself.
    if (tip)
        button->setToolTip(*tip);
}
