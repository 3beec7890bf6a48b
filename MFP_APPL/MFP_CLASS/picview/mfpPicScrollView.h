#pragma once

// The scroll view around a picture grid. It can leave its parent and come
// back (mHide / mShow) and tells its grid when the visible area changes
// size. Main thread only.

#include <QPointer>
#include <QScrollArea>

class mfpPicView;

class mfpPicScrollView : public QScrollArea {
    Q_OBJECT

public:
    explicit mfpPicScrollView(QWidget* parent = nullptr);

    // Puts the grid in the scroll view; the scroll view does not resize it.
    void setGrid(mfpPicView* grid);
    mfpPicView* grid() const;

    void mShow();
    void mHide();
    bool isVisibleFlag() const { return mVisible; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> mSavedSuperview;
    bool mVisible = false;
};
