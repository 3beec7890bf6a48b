#pragma once

// The plain guidance background of a panel, filled with the panel colour.
// mHide takes it out of sight and remembers its parent view; mShow brings it
// back there. The widget stays owned by that parent meanwhile, so a hidden
// view is never lost. Main thread only.

#include <QPointer>
#include <QWidget>

class mfpGuidanceView : public QWidget {
    Q_OBJECT

public:
    explicit mfpGuidanceView(QWidget* parent = nullptr);

    void mHide();
    void mShow();
    QWidget* savedSuperview() const { return mSavedSuperview; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> mSavedSuperview;
};
