#pragma once

// The picture views of the panels' guidance: a plain picture
// (mfpSimpleImageView), the picture of the scan details
// (mfpScanDetailImage) and the guide picture that tracks presses
// (mfpGuideView). Each hides by leaving sight and remembering its parent
// view, and shows again there. Main thread only.

#include <QLabel>
#include <QPointer>

namespace PanelViewSwap {
// Hides `view` when it has a parent and remembers the parent in `saved`.
void takeOut(QWidget* view, QPointer<QWidget>* saved);
// Shows `view` again in `saved`.
void putBack(QWidget* view, QWidget* saved);
} // namespace PanelViewSwap

class mfpSimpleImageView : public QLabel {
    Q_OBJECT

public:
    explicit mfpSimpleImageView(QWidget* parent = nullptr);

    void mHide();
    void mShow();
    bool isVisibleFlag() const { return mVisible; }
    QWidget* savedSuperview() const { return mSavedSuperview; }

private:
    QPointer<QWidget> mSavedSuperview;
    bool mVisible = true;
};

class mfpScanDetailImage : public mfpSimpleImageView {
    Q_OBJECT

public:
    using mfpSimpleImageView::mfpSimpleImageView;
};

class mfpGuideView : public mfpSimpleImageView {
    Q_OBJECT

public:
    explicit mfpGuideView(QWidget* parent = nullptr);

    // A press while enabled starts, the release ends; the click itself does
    // nothing.
    bool mouseDownStarted() const { return mMouseDownStart; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mMouseDownStart = false;
};
