/*
 * Draws the focused page inside a scroll area and changes its scale. _zoom is a positive scale or
 * one of the two fit values, and _drawSize holds the fitted picture size, or is empty when the
 * scale alone decides. setFilePath takes the image from the table view, setZoom sizes the widget,
 * and paintEvent centres the picture in it. A delayed redraw then checks the scroll bars to switch
 * dragging on or off.
 */
#include "MFPPDFEditPhotoView.h"

#include "MFPCursorManager.h"
#include "NotificationCenter.h"
#include "PdfEditZoom.h"
#include "Timer.h"
#include "WDCImagePage.h"
#include "WDCImagePageTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

MFPPDFEditPhotoView::MFPPDFEditPhotoView(QScrollArea& scrollArea)
    : _scrollArea(scrollArea)
{
    // setWidget hands ownership of this widget to the scroll area. Automatic resizing stays off,
    // so the size set by setZoom holds.
    _scrollArea.setWidget(this);
    _scrollArea.setWidgetResizable(false);
    _scrollArea.setAlignment(Qt::AlignCenter);
    // The window resizing reaches the preview through its scroll area.
    _scrollArea.installEventFilter(this);
}

MFPPDFEditPhotoView::~MFPPDFEditPhotoView() = default;

QSize MFPPDFEditPhotoView::visibleSize() const
{
    return _scrollArea.viewport()->size();
}

QRectF MFPPDFEditPhotoView::fitRect(const QSizeF& page, const QRectF& box)
{
    if (page.isEmpty() || box.isEmpty())
        return {};
    // The larger ratio wins, so both sides fit. A 200 x 400 page in a 100 x 100 box gives max(4,
    // 2) = 4, a size of 50 x 100 placed at x 25, and 40 x 90 at (30, 5) after the inset.
    const float ratio = std::max(float(page.height() / box.height()), float(page.width() / box.width()));
    const QSizeF size(page.width() / ratio, page.height() / ratio);
    const QRectF centred(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
        size.width(), size.height());
    return centred.adjusted(5, 5, -5, -5);
}

void MFPPDFEditPhotoView::computeFittedSize()
{
    if (_drawSize.isEmpty() && !_photo.isNull())
        _drawSize = fitRect(_photo.size(), QRectF(rect())).size();
}

// Without a photo or a fitted size there is no scale to give. Otherwise the longer side counts:
// 200 x 400 drawn at 40 x 90 gives 90 / 400 = 0.225.
float MFPPDFEditPhotoView::fittedScale() const
{
    if (_photo.isNull() || _drawSize.isEmpty())
        return kFitLeft;
    if (_photo.width() > _photo.height())
        return float(_drawSize.width() / _photo.width());
    return float(_drawSize.height() / _photo.height());
}

void MFPPDFEditPhotoView::setFilePath(const QString& path)
{
    const float angle = _tableView ? _tableView->focusedImageAngle() : 0;
    const std::int32_t page = _tableView ? _tableView->focusedPageNum() : -1;
    // The same file can be shown again with another angle or page, so all three must match before
    // the image is kept.
    if (path == _path && angle == _angle && page == _page)
        return;
    _path = path;
    _page = page;
    const WDCImagePage* focused = _tableView ? _tableView->focusedImagePage() : nullptr;
    _photo = focused && focused->path() == path ? focused->image() : QImage();
    _angle = angle;
    setZoom(_zoom, true);
    _drawSize = QSizeF();
}

void MFPPDFEditPhotoView::setZoom(float zoom, bool needsDisplay)
{
    _zoom = zoom;
    const QSizeF visible(visibleSize());
    QSizeF size;
    if (zoom == kFitLeft) {
        size = QSizeF(std::max(visible.width(), _drawSize.width() + 10), std::max(visible.height(), _drawSize.height() + 10));
    } else if (!_photo.isNull()) {
        // With _drawSize empty, paintEvent goes by the scale. Each side is at least the visible
        // one: a 200 x 400 photo at zoom 2 needs 420 x 820. For kFit the product is negative, so
        // the visible size wins.
        _drawSize = QSizeF();
        size = QSizeF(std::max(visible.width(), (_photo.width() + 10) * double(zoom)),
            std::max(visible.height(), (_photo.height() + 10) * double(zoom)));
    } else {
        size = visible;
        _drawSize = visible;
    }
    const QSize old = this->size();
    QScrollBar* h = _scrollArea.horizontalScrollBar();
    QScrollBar* v = _scrollArea.verticalScrollBar();
    // Read before resize, which can change the ranges of the bars and clamp their values.
    const int hValue = h->value();
    const int vValue = v->value();
    resize(size.toSize());
    // The point at the centre of the view stays there.
    h->setValue(hValue + (width() - old.width()) / 2);
    v->setValue(vValue + (height() - old.height()) / 2);
    if (needsDisplay)
        Timer::singleShot(10, this, [this] { redraw(); });
}

void MFPPDFEditPhotoView::setPhotoFit(bool fit)
{
    if (fit) {
        resize(visibleSize());
        Timer::singleShot(10, this, [this] { redraw(); });
        _zoom = kFit;
        return;
    }
    if (_zoom != kFit)
        return;
    // Leaving fit mode turns the fitted size into a real scale, so the picture stays as large as
    // it was.
    computeFittedSize();
    _zoom = kFitLeft;
    if (!_photo.isNull() && !_drawSize.isEmpty())
        _zoom = fittedScale();
}

bool MFPPDFEditPhotoView::zoomStep(bool zoomIn)
{
    if (_zoom == kFit)
        computeFittedSize();
    PdfEditZoom::Move move;
    // Both fit values are below zero and step from the fitted width; a real scale steps from
    // itself.
    if (_zoom <= 0)
        move = PdfEditZoom::zoomFromFit(zoomIn, _drawSize.width(), _photo.isNull() ? 0 : _photo.width());
    else
        move = PdfEditZoom::zoomFromScale(zoomIn, _zoom);
    _zoom = move.zoom;
    if (!move.applied)
        return false;
    setZoom(move.zoom, true);
    return move.further;
}

bool MFPPDFEditPhotoView::setZoomIn()
{
    return zoomStep(true);
}

bool MFPPDFEditPhotoView::setZoomOut()
{
    return zoomStep(false);
}

bool MFPPDFEditPhotoView::isZoomAvailable(bool zoomIn)
{
    if (_zoom == kFit)
        computeFittedSize();
    return PdfEditZoom::isAvailable(zoomIn, fittedScale());
}

void MFPPDFEditPhotoView::redraw()
{
    update();
    const bool scrolls = _scrollArea.horizontalScrollBar()->maximum() > 0
        || _scrollArea.verticalScrollBar()->maximum() > 0;
    // The cursor changes only when scrolling becomes possible or stops being so.
    if (scrolls == _grabMode)
        return;
    _grabMode = scrolls;
    MFPCursorManager::sharedManager().setCursor(_grabMode ? 7 : 0, _scrollArea);
}

void MFPPDFEditPhotoView::changeModeToThumbnail()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kPDFEditRequireToChangeMode));
}

void MFPPDFEditPhotoView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0xa0, 0xa0, 0xa0));
    if (_photo.isNull())
        return;
    QRectF target;
    if (_zoom == kFit) {
        target = fitRect(_photo.size(), QRectF(rect()));
        // Kept for fittedScale and zoomStep, which work from the fitted size.
        _drawSize = target.size();
    } else {
        const QSizeF size = !_drawSize.isEmpty() ? _drawSize : QSizeF(_photo.size()) * double(_zoom);
        target = QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, _photo);
}

void MFPPDFEditPhotoView::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates, because scrolling moves this widget under the pointer and would distort
    // local ones.
    _lastDragPoint = event->globalPosition();
    if (_grabMode)
        MFPCursorManager::sharedManager().setCursor(8, _scrollArea);
}

void MFPPDFEditPhotoView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_grabMode || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = event->globalPosition() - _lastDragPoint;
    _lastDragPoint = event->globalPosition();
    _scrollArea.horizontalScrollBar()->setValue(_scrollArea.horizontalScrollBar()->value() - int(delta.x()));
    _scrollArea.verticalScrollBar()->setValue(_scrollArea.verticalScrollBar()->value() - int(delta.y()));
}

void MFPPDFEditPhotoView::mouseReleaseEvent(QMouseEvent*)
{
    if (_grabMode)
        MFPCursorManager::sharedManager().setCursor(7, _scrollArea);
}

void MFPPDFEditPhotoView::mouseDoubleClickEvent(QMouseEvent*)
{
    Timer::singleShot(100, this, [this] { changeModeToThumbnail(); });
}

bool MFPPDFEditPhotoView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the scroll area handles the resize, so the viewport size is read 100
    // ms later. The event itself is passed on.
    if (watched == &_scrollArea && event->type() == QEvent::Resize && _scrollArea.isVisible())
        Timer::singleShot(100, this, [this] { setZoom(_zoom, true); });
    return QWidget::eventFilter(watched, event);
}
