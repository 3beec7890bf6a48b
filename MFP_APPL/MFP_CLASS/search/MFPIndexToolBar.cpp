#include "MFPIndexToolBar.h"

MFPIndexToolBar::MFPIndexToolBar(QWidget* parent) : QWidget(parent) { }

void MFPIndexToolBar::showToolBar(QWidget* parent, PicView* grid)
{
    mPicView = grid;
    if (parentWidget() != parent)
        setParent(parent);
    show();
    mShown = true;
}

void MFPIndexToolBar::hideToolBar()
{
    hide();
    setParent(nullptr);
    mShown = false;
}

void MFPIndexToolBar::setToolBarAddDeleteBtnEnabled(bool editEnabled, bool closeEnabled, bool openEnabled)
{
    mEditEnabled = editEnabled;
    mCloseEnabled = closeEnabled;
    mOpenEnabled = openEnabled;
}
