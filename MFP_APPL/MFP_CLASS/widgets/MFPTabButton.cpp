/*
 * Holds what the tab-button bars share: the link to the tab view, pane selection and title
 * styling. The setup and click hooks are empty here, so a subclass can call them without effect.
 */
#include "MFPTabButton.h"

#include "ColorExt.h"
#include "FramedTabView.h"
#include "ImageCustomButton.h"

#include "LocalizedString.h"

#include <QApplication>

MFPTabButton::MFPTabButton(QWidget* parent) : QWidget(parent) { }

void MFPTabButton::setTabView(TabView* tabView)
{
    mTabView = tabView;
    if (auto* framed = qobject_cast<FramedTabView*>(tabView))
        framed->setFrameColor(Qt::gray);
}

void MFPTabButton::initTabBtn() { }

void MFPTabButton::tabButtonAct(QObject*) { }

void MFPTabButton::setBtnTitleAndTipAtIndex(const std::optional<QString>&, const std::optional<QString>&, int) { }

void MFPTabButton::setTabButtonTitle(ImageCustomButton* button, const QString& key, float size)
{
    if (!button)
        return;
    button->cell().setTitleColor(ColorExt::colorWithHtml(_normalTitleColorCode));
    if (size != 0) {
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPointSizeF(size);
        button->setFont(font);
    }
    button->setText(LocalizedString(key));
}

void MFPTabButton::selectTabButton(int index)
{
    // Reselecting the current pane is skipped, but the bar is still redrawn.
    if (mTabView && mTabView->indexOfSelectedTabViewItem() != index)
        mTabView->selectTabViewItemAtIndex(index);
    update();
}

int MFPTabButton::indexOfSelectedTab() const
{
    // The tab view may be destroyed before the bar; the pointer then reads null and the index -1.
    return mTabView ? mTabView->indexOfSelectedTabViewItem() : -1;
}
