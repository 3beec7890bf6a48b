/*
 * Holds the grid in a scroll area that can be taken out of its parent and put back, and reports
 * size changes to the grid.
 */
#include "mfpPicScrollView.h"

#include "mfpPicView.h"

#include <QLayout>

mfpPicScrollView::mfpPicScrollView(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor::fromRgbF(0.83f, 0.85f, 0.93f, 1.0f));
    setPalette(colors);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(colors);
    mVisible = parent != nullptr;
}

void mfpPicScrollView::setGrid(mfpPicView* grid)
{
    setWidget(grid);
}

mfpPicView* mfpPicScrollView::grid() const
{
    return qobject_cast<mfpPicView*>(widget());
}

void mfpPicScrollView::mShow()
{
    // The saved parent is a QPointer, so if that parent was destroyed meanwhile nothing is
    // attached and just the flag changes.
    if (mSavedSuperview && !parentWidget()) {
        setParent(mSavedSuperview);
        if (QLayout* layout = mSavedSuperview->layout())
            layout->addWidget(this);
        // setParent() hides a widget, so it has to be shown again explicitly.
        show();
    }
    mVisible = true;
}

void mfpPicScrollView::mHide()
{
    if (QWidget* superview = parentWidget()) {
        mSavedSuperview = superview;
        setParent(nullptr);
    }
    mVisible = false;
}

void mfpPicScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // There is no grid until setGrid() has run.
    if (mfpPicView* picView = grid())
        picView->mResizeImageNotified();
}
