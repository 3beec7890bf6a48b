#include "mfpImageViewButton.h"

#include "ImageNamed.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

mfpImageViewButton::mfpImageViewButton(QWidget* parent) : QWidget(parent) { }

void mfpImageViewButton::mSetMouseTrackingAction(Action down, Action up, Action entered, Action exited)
{
    mMouseDown = std::move(down);
    mMouseUp = std::move(up);
    mMouseEntered = std::move(entered);
    mMouseExited = std::move(exited);
}

void mfpImageViewButton::mDoMouseTrackingAction(std::int32_t kind)
{
    const Action* callbacks[] = { &mMouseDown, &mMouseUp, &mMouseEntered, &mMouseExited };
    if (kind < 0 || kind > 3)
        return;
    if (*callbacks[kind])
        (*callbacks[kind])(this);
}

void mfpImageViewButton::mSetImage(const QString& std, const QString& pushed, const QString& hilited, const QString& dimmed)
{
    if (!std.isNull())
        mStdImageName = std;
    if (!pushed.isNull())
        mPushedImageName = pushed;
    if (!hilited.isNull())
        mHilitedImageName = hilited;
    if (!dimmed.isNull())
        mDimmedImageName = dimmed;
}

void mfpImageViewButton::paintEvent(QPaintEvent*)
{
    if (mImage.isNull())
        return;
    QPainter painter(this);
    QSizeF size = mImage.size();
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), mImage);
}

void mfpImageViewButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    mMouseDownStart = true;
    if (!mPushedImageName.isNull()) {
        showImage(mPushedImageName);
        repaint();
        mDoMouseTrackingAction(0);
    }
}

void mfpImageViewButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    if (!mMouseDownStart) {
        if (!mStdImageName.isNull())
            showImage(mStdImageName);
        return;
    }
    if (rect().contains(event->position().toPoint()) && mAction)
        mAction(this);
    mMouseDownStart = false;
    if (!mStdImageName.isNull()) {
        showImage(mStdImageName);
        repaint();
        mDoMouseTrackingAction(1);
    }
}

void mfpImageViewButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!isEnabled())
        return;
    if (!mHilitedImageName.isNull()) {
        showImage(mHilitedImageName);
        repaint();
        mDoMouseTrackingAction(2);
    }
    mMouseEnterd = true;
}

void mfpImageViewButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!isEnabled())
        return;
    if (mMouseEnterd && !mStdImageName.isNull()) {
        showImage(mStdImageName);
        repaint();
        mDoMouseTrackingAction(3);
    }
    mMouseEnterd = false;
}

void mfpImageViewButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        mHideShow.parentChanged();
}

void mfpImageViewButton::showImage(const QString& name)
{
    mCurrentImageName = name;
    mImage = optionalImageNamed(name);
    update();
}
