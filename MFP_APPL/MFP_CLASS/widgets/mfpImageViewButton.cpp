/*
 * Each pointer event picks one of the stored image names, loads it through showImage and repaints
 * at once, then sends the callback for that event. An event whose image name is null changes no
 * picture and sends no callback. The click action depends on mMouseDownStart, set by a left press
 * and checked and cleared by the release. A disabled button ignores the pointer.
 */
#include "mfpImageViewButton.h"

#include "ClassicButtonParts.h"

#include "ImageNamed.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

mfpImageViewButton::mfpImageViewButton(QWidget* parent) : QWidget(parent) { }

void mfpImageViewButton::mSetMouseTrackingAction(Action down, Action up, Action entered, Action exited)
{
    mCallbacks.set(std::move(down), std::move(up), std::move(entered), std::move(exited));
}

void mfpImageViewButton::mDoMouseTrackingAction(std::int32_t kind)
{
    mCallbacks.send(kind, this);
}

void mfpImageViewButton::mSetImage(const QString& std, const QString& pushed, const QString& hilited, const QString& dimmed)
{
    replaceGivenName(mStdImageName, std);
    replaceGivenName(mPushedImageName, pushed);
    replaceGivenName(mHilitedImageName, hilited);
    replaceGivenName(mDimmedImageName, dimmed);
}

void mfpImageViewButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawButtonImage(painter, mImage, size());
}

void mfpImageViewButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Set even when there is no pushed image, so a button without one can still be clicked.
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
    // No press was recorded here, so only the standard image comes back: no action, no callback.
    if (!mMouseDownStart) {
        if (!mStdImageName.isNull())
            showImage(mStdImageName);
        return;
    }
    // A release outside skips the action but still ends the press and sends callback 1.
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
    // Kept outside the image test so that leaving restores the standard image even without a
    // hilited one.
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
