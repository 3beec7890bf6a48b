/*
 * Shows one picture of a caller's list in a window with zooming, stepping and an optional trimming
 * mode. showRecord() takes the list, index and mode, loadPicture() chooses where the image comes
 * from, and applyZoom() sets the canvas scale together with the scroll area's behaviour. The
 * canvas works out where the picture lies and keeps the trimming frame in fractions of it, so
 * zooming leaves the frame alone. The list changes when a trim is accepted; that, stepping and
 * closing are announced through NotificationCenter.
 */
#include "DetailWindow.h"

#include "DetailPictures.h"
#include "LocalizedString.h"
#include "NotificationCenter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace closeview {

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 16.0;

QString gui(const char* key)
{
    return LocalizedString(QLatin1String(key), QStringLiteral("GUI"));
}

// Turns a missing list or a negative index into nullopt; the upper bound is left to pictureAt().
std::optional<DetailPicture> recordAt(const DetailPictures* list, qint64 index)
{
    if (!list || index < 0)
        return std::nullopt;
    return list->pictureAt(index);
}

// QRectF::isNull() looks at the width and height alone, so a frame without size counts as
// untrimmed wherever it lies.
bool untrimmed(const QRectF& frame)
{
    return frame.isNull() || frame == DetailPicture::wholeFrame();
}

} // namespace

// ---- PictureCanvas -------------------------------------------------------

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(dark);
}

void PictureCanvas::setPicture(const QImage& picture)
{
    mPicture = picture;
    updateGeometry();
    update();
}

// A zoom above 0 is a fixed scale, and 0 means fit the picture to the widget. With a fixed scale
// the canvas takes the scaled size, at least 1 x 1: a 1000 x 800 picture at 0.5 gives 500 x 400.
void PictureCanvas::setZoom(double zoom)
{
    mZoom = zoom;
    if (mZoom > 0 && !mPicture.isNull())
        resize((QSizeF(mPicture.size()) * mZoom).toSize().expandedTo(QSize(1, 1)));
    updateGeometry();
    update();
}

double PictureCanvas::shownScale() const
{
    if (mPicture.isNull())
        return 0;
    if (mZoom > 0)
        return mZoom;
    // The smaller ratio keeps the whole picture in view: 1000 x 500 in a 500 x 500 canvas gives
    // min(0.5, 1.0) = 0.5. Small pictures are enlarged by the same rule.
    return std::min(double(width()) / mPicture.width(), double(height()) / mPicture.height());
}

QRectF PictureCanvas::pictureRect() const
{
    const double scale = shownScale();
    const QSizeF shown = QSizeF(mPicture.size()) * scale;
    // Equal margins centre the picture: 250 high in a canvas of 500 starts at y = 125.
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QSize PictureCanvas::sizeHint() const
{
    if (mZoom > 0 && !mPicture.isNull())
        return (QSizeF(mPicture.size()) * mZoom).toSize();
    return QSize(480, 360);
}

void PictureCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mPicture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF shown = pictureRect();
    painter.drawImage(shown, mPicture);
    if (!mTrimming)
        return;
    // An untrimmed frame covers the whole shown picture, so nothing is darkened. Otherwise
    // fractions become widget coordinates: x 0.25 of a picture shown 400 wide from x = 50 lies at
    // 150.
    const QRectF frame = untrimmed(mFrame) ? shown
        : QRectF(shown.x() + mFrame.x() * shown.width(), shown.y() + mFrame.y() * shown.height(),
                 mFrame.width() * shown.width(), mFrame.height() * shown.height());
    // Darken what the frame cuts away, then outline the frame.
    QPainterPath outside;
    outside.addRect(shown);
    QPainterPath inside;
    inside.addRect(frame);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
    painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
    // The inset is half the pen's width of 2, which keeps the outline within the frame.
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}

// Clamping stops a drag that leaves the picture at its edge. An empty rectangle returns 0, 0
// rather than dividing by zero.
QPointF PictureCanvas::toFraction(const QPointF& point) const
{
    const QRectF shown = pictureRect();
    if (shown.isEmpty())
        return {};
    return QPointF(std::clamp((point.x() - shown.x()) / shown.width(), 0.0, 1.0),
                   std::clamp((point.y() - shown.y()) / shown.height(), 0.0, 1.0));
}

void PictureCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!mTrimming || mPicture.isNull() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    mDragStart = toFraction(event->position());
    mDragging = true;
}

void PictureCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!mDragging)
        return QWidget::mouseMoveEvent(event);
    // normalized() allows dragging up or left: from (0.6, 0.5) to (0.2, 0.1) the frame starts at
    // (0.2, 0.1) and is 0.4 wide and high.
    setFrame(QRectF(mDragStart, toFraction(event->position())).normalized());
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mDragging)
        return QWidget::mouseReleaseEvent(event);
    mDragging = false;
    const QRectF frame = QRectF(mDragStart, toFraction(event->position())).normalized();
    // A click without a drag leaves the frame as it was.
    if (frame.width() > 0 && frame.height() > 0)
        setFrame(frame);
}

// ---- DetailWindow --------------------------------------------------------

DetailWindow::DetailWindow() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("DetailWindow"));
    resize(720, 560);
    // Widgets are made without a parent here: the scroll area takes over the canvas, and the
    // layouts at the end give the others to this window.
    mCanvas = new PictureCanvas;
    mScroll = new QScrollArea;
    mScroll->setAlignment(Qt::AlignCenter);
    mScroll->setBackgroundRole(QPalette::Dark);
    mScroll->setWidget(mCanvas);
    mScroll->setWidgetResizable(true);
    mStatus = new QLabel;

    // Serves the buttons whose action is a plain DetailWindow method; those that call close() or
    // just post a notification are wired by hand.
    const auto button = [this](const char* key, const char* name, void (DetailWindow::*action)()) {
        auto* b = new QPushButton(gui(key));
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    mPrevious = button("DetailPrevious", "previous", &DetailWindow::showPrevious);
    mNext = button("DetailNext", "next", &DetailWindow::showNext);
    mZoomOut = button("DetailZoomOut", "zoomOut", &DetailWindow::zoomOut);
    mZoomIn = button("DetailZoomIn", "zoomIn", &DetailWindow::zoomIn);
    mFit = button("DetailFit", "fit", &DetailWindow::fit);
    mActual = button("DetailActualSize", "actualSize", &DetailWindow::actualSize);
    mCorrect = new QPushButton(gui("DetailCorrect"));
    mCorrect->setObjectName(QStringLiteral("correct"));
    connect(mCorrect, &QPushButton::clicked, this, [this] { post("MFPDetailColorCorrect"); });
    mClose = new QPushButton(gui("DetailClose"));
    mClose->setObjectName(QStringLiteral("close"));
    connect(mClose, &QPushButton::clicked, this, &QWidget::close);
    mTrimOK = button("DetailTrimOK", "trimOK", &DetailWindow::acceptTrimming);
    mTrimCancel = new QPushButton(gui("DetailTrimCancel"));
    mTrimCancel->setObjectName(QStringLiteral("trimCancel"));
    // Cancelling needs no undo: a dragged frame lives in the canvas until acceptTrimming() stores
    // it.
    connect(mTrimCancel, &QPushButton::clicked, this, &QWidget::close);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {mPrevious, mNext, mZoomOut, mZoomIn, mFit, mActual, mCorrect})
        bar->addWidget(b);
    bar->addStretch();
    for (QPushButton* b : {mTrimCancel, mTrimOK, mClose})
        bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mScroll, 1);
    layout->addWidget(mStatus);
    layout->addLayout(bar);
}

qint64 DetailWindow::count() const
{
    return mList ? mList->count() : 0;
}

// A non-null spImage is shown instead of the list's own picture until the user steps to another
// one. thumbnailFirst puts up the thumbnail at once and leaves reading the file to the event loop.
// Each call starts fitted to the window.
void DetailWindow::showRecord(DetailPictures* list, qint64 index, bool trimming, std::int32_t viewMode,
                              const QImage& spImage, bool thumbnailFirst)
{
    mList = list;
    mIndex = index;
    mTrimming = trimming;
    mViewMode = viewMode;
    mSpImage = spImage;
    setWindowTitle(gui(trimming ? "DetailTrimTitle" : "DetailTitle"));
    // Trimming edits one page; it is a dialog over the whole application.
    setWindowModality(trimming ? Qt::ApplicationModal : Qt::NonModal);
    mCanvas->setTrimming(trimming);
    const std::optional<DetailPicture> record = recordAt(mList, mIndex);
    mCanvas->setFrame(record && !untrimmed(record->trimFrame) ? record->trimFrame : DetailPicture::wholeFrame());
    loadPicture(thumbnailFirst);
    applyZoom(0);
    show();
    raise();
    activateWindow();
}

void DetailWindow::loadPicture(bool thumbnailFirst)
{
    // Outdates a full read that is still waiting: if it was queued with ticket 3 and the user
    // steps on, the ticket is 4 and the late read is skipped instead of replacing the new picture.
    ++mLoadTicket;
    const std::optional<DetailPicture> record = recordAt(mList, mIndex);
    if (!mSpImage.isNull()) {
        mCanvas->setPicture(mSpImage);
    } else if (record && !record->image.isNull()) {
        mCanvas->setPicture(record->image);
    } else if (thumbnailFirst && record && !record->thumbnail.isNull()) {
        mCanvas->setPicture(record->thumbnail);
        // The full picture follows once the window is up.
        const std::uint64_t ticket = mLoadTicket;
        // Passing this as the context also drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, ticket] {
            if (ticket == mLoadTicket)
                readFullPicture();
        });
    } else {
        readFullPicture();
    }
    updateControls();
}

void DetailWindow::readFullPicture()
{
    const std::optional<DetailPicture> record = recordAt(mList, mIndex);
    QImage picture;
    if (record && !record->path.isEmpty()) {
        QImageReader reader(record->path);
        // Turns the picture the way its orientation metadata asks, as cameras often store photos
        // unrotated.
        reader.setAutoTransform(true);
        picture = reader.read();
    }
    if (picture.isNull() && record)
        picture = record->thumbnail;
    mCanvas->setPicture(picture);
    // The canvas was sized for the picture before, perhaps a small thumbnail. Setting the same
    // zoom again gives it the size of the new one.
    if (mCanvas->zoom() > 0)
        mCanvas->setZoom(mCanvas->zoom());
    if (picture.isNull()) {
        mStatus->setText(gui("DetailUnreadable"));
        post("MPFDetailInvalidImage");
    }
}

// Sends the current mIndex, so a caller that moves to another picture has to update it first, as
// step() does.
void DetailWindow::post(const char* name) const
{
    NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr,
        {{QStringLiteral("ItemID"), mIndex}, {QStringLiteral("IsSltView"), mViewMode == 1}});
}

void DetailWindow::step(qint64 delta, const char* notification)
{
    // With three pictures, index 2 plus 1 gives 3, which is refused, as is -1 from index 0.
    const qint64 next = mIndex + delta;
    if (mTrimming || next < 0 || next >= count())
        return;
    mIndex = next;
    // loadPicture() prefers this image over the list, so keeping it would show the same picture
    // after each step.
    mSpImage = QImage();
    mStatus->clear();
    loadPicture(false);
    // Keeps the user's zoom but works out the canvas size again, since the next picture may have
    // other dimensions.
    applyZoom(mCanvas->zoom());
    post(notification);
}

void DetailWindow::showPrevious()
{
    step(-1, "MFPDetailPrev");
}

void DetailWindow::showNext()
{
    step(1, "MFPDetailNext");
}

void DetailWindow::applyZoom(double zoom)
{
    // Fitting lets the canvas follow the window; a zoom gives it the
    // picture's scaled size and the scroll bars.
    mScroll->setWidgetResizable(zoom <= 0);
    // Has to follow the switch above: while the scroll area still resizes its widget, it would
    // override the size set here.
    mCanvas->setZoom(zoom);
    updateControls();
}

// Starts from the scale on screen, because the stored zoom is 0 while fitting: a picture fitted at
// 0.4 goes to 0.5.
void DetailWindow::zoomIn()
{
    applyZoom(std::min(mCanvas->shownScale() * kZoomStep, kMaxZoom));
}

void DetailWindow::zoomOut()
{
    // The lower limit also keeps the result above 0, which would mean fitting.
    applyZoom(std::max(mCanvas->shownScale() / kZoomStep, kMinZoom));
}

void DetailWindow::fit()
{
    applyZoom(0);
}

void DetailWindow::actualSize()
{
    applyZoom(1);
}

void DetailWindow::acceptTrimming()
{
    if (!mTrimming)
        return;
    // A record implies a list, so this check also guards the use of mList below.
    if (recordAt(mList, mIndex)) {
        const QRectF frame = mCanvas->frame();
        mList->setTrimFrame(mIndex, untrimmed(frame) ? DetailPicture::wholeFrame() : frame);
        // Posted after the frame is stored, so a receiver that reads the list finds the new one.
        post("MFPDetailRetouchUpdate");
    }
    close();
}

void DetailWindow::updateControls()
{
    const bool picture = !mCanvas->picture().isNull();
    mPrevious->setVisible(!mTrimming);
    mNext->setVisible(!mTrimming);
    mCorrect->setVisible(!mTrimming);
    mClose->setVisible(!mTrimming);
    mTrimOK->setVisible(mTrimming);
    mTrimCancel->setVisible(mTrimming);
    mPrevious->setEnabled(mIndex > 0);
    // At the last of three pictures, 2 + 1 < 3 is false and the button goes grey; an empty list
    // disables it too.
    mNext->setEnabled(mIndex + 1 < count());
    for (QPushButton* b : {mZoomIn, mZoomOut, mFit, mActual, mCorrect})
        b->setEnabled(picture);
}

void DetailWindow::closeEvent(QCloseEvent* event)
{
    // Keeps a full read that is still queued from running for a closed window.
    ++mLoadTicket;
    QWidget::closeEvent(event);
    // Asked after the base class has handled the event, so a close that was refused is not
    // announced.
    if (event->isAccepted())
        NotificationCenter::defaultCenter().post(QStringLiteral("MFPDetailClose"));
}

} // namespace closeview
