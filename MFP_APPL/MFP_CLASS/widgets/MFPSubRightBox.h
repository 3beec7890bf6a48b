#pragma once

// A box of the browser's right side that announces every change of its
// frame ("MFPRightSubViewReized", object: the box). Main thread only.

#include <QFrame>

class MFPSubRightBox : public QFrame {
public:
    explicit MFPSubRightBox(QWidget* parent = nullptr) : QFrame(parent) { }

    void resizeImageNotified();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};
