/*
 * Switches tabs by blending a snapshot of the new page over one of the old page.
 * selectTabViewItem() prepares the pictures and starts a timer, animation() blends one step per
 * tick into _image, paintEvent() shows it, and stopAnimation() makes the real switch through
 * TabView. A nonzero _alphaStep marks a running dissolve. Snapshots are reused until cacheImage()
 * is called again, so later changes to a page do not appear in its dissolve.
 */
#include "DissolveTabView.h"

#include "RollOverButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QPainter>

DissolveTabView::DissolveTabView(QWidget* parent) : TabView(parent) { }

DissolveTabView::~DissolveTabView()
{
    for (const auto& timer : mTimers)
        timer->cancel();
}

void DissolveTabView::addOverlayView(QWidget* view)
{
    _overlayedView.append(view);
}

void DissolveTabView::cacheImage()
{
    // Rendered when a dissolve first needs them: every page rendered while
    // the window is built costs the first window its time and memory, and
    // most runs never switch.
    _caches = QList<QImage>();
    _snapshotsDue = true;
}

void DissolveTabView::takeSnapshots()
{
    _caches = QList<QImage>();
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        _caches->append(imageOfTabItem(i));
    _snapshotsDue = false;
}

QImage DissolveTabView::imageOfTabItem(int index) const
{
    QWidget* view = tabViewItemAtIndex(index);
    if (!view)
        return {};
    // A hidden page is rendered too: the snapshot stands for it before it shows.
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the page's own background, so areas that nothing paints stay
    // transparent.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void DissolveTabView::selectTabViewItem(QWidget* view)
{
    const int index = indexOfTabViewItem(view);
    if (index < 0)
        return;
    // Without animation, or while the window is hidden, the switch happens at once.
    if (!_useAnimation || !window()->isVisible()) {
        TabView::selectTabViewItem(view);
        return;
    }
    // Finishes a running dissolve first: its page becomes the selected one and the moved page
    // returns to its place, so the new dissolve starts from a settled state.
    if (_alphaStep != 0)
        stopAnimation();
    if (!_caches) {
        QApplication::beep();
        cacheImage();
    }
    if (_snapshotsDue)
        takeSnapshots();
    _newImg = index < _caches->size() ? _caches->at(index) : QImage();

    const QRect content = contentRect();
    // This is the bottom-left corner of the content; paintEvent() subtracts the image height to
    // find the top.
    _pos = QPointF(content.x(), content.y() + content.height());
    _alphaStep = 0.1f;
    _alpha = 1.0f;

    _image = QImage(content.size(), QImage::Format_ARGB32_Premultiplied);
    _image.fill(Qt::transparent);
    const int current = indexOfSelectedTabViewItem();
    if (current >= 0 && current < _caches->size()) {
        QPainter painter(&_image);
        painter.drawImage(0, 0, _caches->at(current));
    }
    _newTabItem = view;

    // The old view moves one own height down, out of sight, so that the
    // dissolve picture shows in its place.
    if (QWidget* old = selectedTabViewItem()) {
        _saveOrigin = old->pos();
        mMovedView = old;
        old->move(old->x(), old->y() + old->height());
    }

    // The callback must be able to cancel its own timer, so it shares the handle that is filled in
    // on the next line.
    auto timer = std::make_shared<TimerHandle>();
    *timer = Timer::scheduled(kDissolveTickMs, true, this, [this, timer] { animation(*timer); });
    mTimers.push_back(timer);
    // Drops the handles of ended timers, or the list would grow with every switch.
    std::erase_if(mTimers, [](const auto& handle) { return !handle->isActive(); });
    update();
}

void DissolveTabView::animation(TimerHandle& timer)
{
    if (_newImg.isNull() || _alphaStep == 0) {
        timer.cancel();
        return;
    }
    // From 1.0 in steps of 0.1, a dissolve lasts about ten ticks.
    _alpha -= _alphaStep;
    if (!(_alpha > 0)) {
        timer.cancel();
        stopAnimation();
        return;
    }
    {
        QPainter painter(&_image);
        // Each blend goes onto the result of the one before, so the old page fades faster than
        // _alpha falls: after opacities 0.1 and 0.2 its share is 0.9 * 0.8 = 0.72.
        painter.setOpacity(1 - _alpha);
        painter.drawImage(0, 0, _newImg);
    }
    // geometry() is in the parent's coordinates, so the parent is asked to repaint the area, one
    // pixel larger on each side.
    const QRect grown = geometry().adjusted(-1, -1, 1, 1);
    if (parentWidget())
        parentWidget()->update(grown);
    else
        update();
}

void DissolveTabView::stopAnimation()
{
    // From here paintEvent() draws the normal tab view again, so both pictures can be released.
    _alphaStep = 0;
    _newImg = {};
    _image = {};
    if (mMovedView)
        mMovedView->move(_saveOrigin);
    mMovedView = nullptr;
    if (_newTabItem)
        TabView::selectTabViewItem(_newTabItem);
    update();
    drawOverlayedView();

    // A button the switch uncovered under the pointer shows its hover look.
    if (auto* button = qobject_cast<RollOverButton*>(QApplication::widgetAt(QCursor::pos())))
        button->mouseEntered();
}

void DissolveTabView::drawOverlayedView()
{
    // Only checked buttons are repainted; other overlay views, and those already destroyed, are
    // passed over.
    for (const QPointer<QWidget>& view : _overlayedView) {
        auto* button = qobject_cast<QAbstractButton*>(view.data());
        if (button && button->isChecked())
            button->update();
    }
}

void DissolveTabView::paintEvent(QPaintEvent* event)
{
    if (_alphaStep == 0 || _image.isNull()) {
        TabView::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(_pos.x(), _pos.y() - _image.height()), _image);
}
