#pragma once

// The browser's two-mode tab view: it draws nothing of its own and does not
// announce its selections. Main thread only.

#include "FramedTabView.h"

class MFPModeTabView : public FramedTabView {
    Q_OBJECT

public:
    explicit MFPModeTabView(QWidget* parent = nullptr);

protected:
    bool announcesSelection() const override { return false; }
    void paintEvent(QPaintEvent* event) override;
};
