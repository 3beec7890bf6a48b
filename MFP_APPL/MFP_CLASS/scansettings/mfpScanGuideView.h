#pragma once

// A plain white view that can be taken out of its window and put back into
// the view it was last taken from.

#include <QPointer>
#include <QWidget>

class mfpScanGuideView final : public QWidget {
public:
    explicit mfpScanGuideView(QWidget* parent = nullptr);

    void mShow();
    void mHide();
    bool isGuideVisible() const { return mVisible; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> mSavedSuperview;
    bool mVisible = false;
};
