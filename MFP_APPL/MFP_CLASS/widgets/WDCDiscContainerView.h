#pragma once

// Stacks disclosure boxes from the top without gaps; the container is as
// high as its boxes, so closing one pulls the boxes below it up. Main
// thread only.

#include <QPointer>
#include <QWidget>

class WDCDiscView;

class WDCDiscContainerView : public QWidget {
    Q_OBJECT

public:
    explicit WDCDiscContainerView(QWidget* parent = nullptr);

    static constexpr int kMargin = 1;

    // Places the box below the last one (at the top of an empty container).
    void addDisclosureView(WDCDiscView* box);
    // Opens or closes `box` and lays every box out again.
    void changeView(WDCDiscView* box, bool open);
    void openView(WDCDiscView* box) { changeView(box, true); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Boxes may go before the container: a gone one is skipped.
    QList<QPointer<WDCDiscView>> boxes;
    bool _resizing = false;
};
