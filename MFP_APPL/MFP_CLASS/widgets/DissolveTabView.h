#pragma once

// A tab view that cross-fades from the selected item to a newly selected
// one before it switches: ten ticks of 0.05 s blend a snapshot of the new
// item over one of the old, shown in place of the views, then the switch
// happens. Snapshots are asked for by cacheImage(), which the owner calls
// after filling the items and again when their content changes, and
// rendered when the next dissolve starts; a dissolve shows them, not the
// live views. In a hidden window, or with animation off, the
// switch happens at once.
//
// A selection during a dissolve completes the running switch at once and
// dissolves from there; the running tick timer keeps ticking until no
// dissolve runs, so the second dissolve advances on both timers.
//
// Views lying over the tab view (overlay views) are redrawn after a switch
// when their button state is on. Main thread only.

#include "TabView.h"

#include "Timer.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class DissolveTabView : public TabView {
    Q_OBJECT

public:
    static constexpr qint64 kDissolveTickMs = 50;

    explicit DissolveTabView(QWidget* parent = nullptr);
    ~DissolveTabView() override;

    void setUseAnimation(bool use) { _useAnimation = use; }
    void addOverlayView(QWidget* view);
    void cacheImage();
    QImage imageOfTabItem(int index) const;
    bool hasCaches() const { return _caches.has_value(); }

    void selectTabViewItem(QWidget* view) override;
    void stopAnimation();
    void drawOverlayedView();

    bool isDissolving() const { return _alphaStep != 0; }
    float alpha() const { return _alpha; }
    QImage dissolveImage() const { return _image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One tick of the timer `timer`.
    void animation(TimerHandle& timer);
    void takeSnapshots();

    bool _useAnimation = true;
    float _alpha = 0;
    float _alphaStep = 0;
    QImage _newImg;
    QPointF _pos;
    QPointer<QWidget> _newTabItem;
    QPoint _saveOrigin;
    QPointer<QWidget> mMovedView;
    std::optional<QList<QImage>> _caches;
    bool _snapshotsDue = false;
    QImage _image;
    QList<QPointer<QWidget>> _overlayedView;
    std::vector<std::shared_ptr<TimerHandle>> mTimers;
};
