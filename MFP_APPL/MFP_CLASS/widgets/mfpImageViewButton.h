#pragma once

// An image that acts as a button: a pushed image while pressed, a hilited
// one while the pointer is over it, a callback per pointer event (0 down,
// 1 up, 2 entered, 3 exited) and a click action on a release inside. The
// dimmed name is kept but never shown. Hides by leaving its view, which is
// remembered when it is made. Main thread only.

#include "ClassicButtonParts.h"
#include "ClassicHideShow.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class mfpImageViewButton : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(mfpImageViewButton*)>;

    explicit mfpImageViewButton(QWidget* parent = nullptr);

    void mHide() { mHideShow.mHide(); }
    void mShow() { mHideShow.mShow(); }
    bool mIsVisible() const { return mHideShow.mIsVisible(); }

    void mSetAction(Action action) { mAction = std::move(action); }
    void mSetMouseTrackingAction(Action down, Action up, Action entered, Action exited);
    void mDoMouseTrackingAction(std::int32_t kind);
    // Each name given (not null) replaces the stored one.
    void mSetImage(const QString& std, const QString& pushed, const QString& hilited, const QString& dimmed);
    int mGet_tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

    QString currentImageName() const { return mCurrentImageName; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showImage(const QString& name);

    ClassicHideShow mHideShow { this, false, true };
    bool mMouseDownStart = false;
    bool mMouseEnterd = false;
    Action mAction;
    TrackingCallbacks<mfpImageViewButton> mCallbacks;
    QString mStdImageName, mPushedImageName, mHilitedImageName, mDimmedImageName;
    int mTag = 0;
    QString mCurrentImageName;
    QImage mImage;
};
