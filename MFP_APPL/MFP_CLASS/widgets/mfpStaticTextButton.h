#pragma once

// The most used classic control: a button drawn from four state images
// (base, "_Pushed", "_Hilited", "_Dimmed") with an optional title in four
// text styles, a toggle mode and a callback per pointer event (0 down,
// 1 up, 2 entered, 3 exited). The click action runs only on a release
// inside after a press inside. While its window is not the key window the
// button shows its dimmed image and ignores the pointer; a button shown
// later takes the state its window has then.
//
// It hides by leaving its view (mHide / mShow, acting only on a change) and
// starts visible. Main thread only.

#include "ClassicButtonParts.h"
#include "ClassicHideShow.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

// A title style: font and colour. Shared styles are compared by identity.
struct TextAttribs {
    QFont font;
    QColor color;
};
using TextAttribsRef = std::shared_ptr<const TextAttribs>;

class mfpStaticTextButton : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(mfpStaticTextButton*)>;

    explicit mfpStaticTextButton(QWidget* parent = nullptr);
    ~mfpStaticTextButton() override;

    void mHide();
    void mShow();
    bool mIsVisible() const { return mHideShow.mIsVisible(); }

    void mSetAction(Action action) { mAction = std::move(action); }
    // Empty callbacks are not sent.
    void mSetMouseTrackingAction(Action down, Action up, Action entered, Action exited);
    void mDoMouseTrackingAction(std::int32_t kind);
    int mGet_tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

    // Each name given (not null) replaces the stored one; then the enabled
    // or dimmed image is shown.
    void mSetImage(const QString& std, const QString& pushed, const QString& hilited, const QString& dimmed);
    void mSetImageSig(const QString& base);
    // Each one given replaces the stored one.
    void mSetTitle(const QString& title, TextAttribsRef normal, TextAttribsRef pushed, TextAttribsRef hilited,
        TextAttribsRef dimmed);
    void mSetTitleResStr(const QString& key, TextAttribsRef normal, TextAttribsRef pushed, TextAttribsRef hilited,
        TextAttribsRef dimmed);
    void mChangeTitle(const QString& title);
    void mChangeTitleFromResStr(const QString& key);
    void mSetInfoResStr(Action action, const QString& titleKey, const QString& imageSig, std::int32_t fontSize);
    QString title() const { return mTitle; }
    // Takes the title away (an image-only button).
    void clearTitle() { mTitle = QString(); }
    // The four state-image names now.
    QStringList imageNames() const { return { mStdImageName, mPushedImageName, mHilitedImageName, mDimmedImageName }; }

    // One shared style per point size and dimmed flag: a code from 1001 to
    // 2000 asks for bold at code - 1000; sizes other than 9, 10, 11, 13, 14
    // and 15 become 12. The first request of a pair decides its boldness.
    static TextAttribsRef mGetFontAttrib(std::int32_t size, bool dimmed);
    static TextAttribsRef mMakeFontAttrib(float size, bool bold, const QColor& color);

    void mSetAlignCenter() { mAlignCenter = true; }
    void mSetLeftAlignOffset(float offset) { mLeftOffset = offset; }
    void mSetTopAlignOffset(float offset) { mTopOffset = offset; }
    void mSetStroke(float stroke) { mStroke = stroke; }
    void mSetHiliteTextOffset(std::int32_t offset) { mHiliteTextOffset = offset; }
    // A null name clears the pushed-hilited image.
    void mSetToggleMode(bool toggle, const QString& pushedHilited);
    void mSetButtonTogglePushed(bool pushed);
    bool mGetButtonTogglePushed() const { return mPushed; }

    // Only while the button can draw (it is shown).
    void mSetEnabled(bool enabled);
    // Enables or disables with a change of look; re-enabling a visible
    // button puts it on top of its siblings.
    void mSetEnabledLL(bool enabled);
    bool mIsActive() const;
    void mSetStdImage();

    void mAddTrackingRectX();
    void mAddTrackingRectEx(const QRectF& rect);
    void mRemoveTrackingRect();
    void mAdjustTrackingRect();

    // The pointer moved without a button pressed (the platform reports no
    // such moves to the button unless asked).
    void mouseMoved(const QPointF& location);

    // What the button shows, for its owners and tests.
    QString currentImageName() const { return mCurrentImageName; }
    bool isMouseInside() const { return mMouseEnterd; }
    bool isPressing() const { return mMouseDownStart; }
    bool isKeyWindow() const { return mKeyWindow; }
    // The style the title is drawn in now; null when no title is drawn.
    TextAttribsRef currentTitleAttribs() const;
    // Where the title is drawn now, in the button's coordinates.
    QRectF titleRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showImage(const QString& name);
    // The standard look, drawn at once with the exited callback when there
    // is something to show.
    void showStandardAsExited();
    void drawNow();
    bool hasTitle() const { return !mTitle.isNull(); }
    void windowKeyStateDidChange(bool key);

    ClassicHideShow mHideShow;
    bool mMouseDownStart = false;
    bool mMouseEnterd = false;
    Action mAction;
    TrackingCallbacks<mfpStaticTextButton> mCallbacks;
    QString mStdImageName, mPushedImageName, mHilitedImageName, mDimmedImageName;
    QString mTitle;
    TextAttribsRef mStdAttribs, mPushedAttribs, mHilitedAttribs, mDimmedAttribs;
    bool mAlignCenter = false;
    float mLeftOffset = 0;
    float mTopOffset = 0;
    float mStroke = 1.0f;
    std::int32_t mHiliteTextOffset = 0;
    std::int64_t mTrackingTag = 0;
    bool mBusy = false;
    QRectF mTrackingR;
    bool mToggleMode = false;
    bool mPushed = false;
    QString mHilitedPushedImageName;
    QRectF mTrackingFrame;
    bool mKeyWindow = false;
    int mTag = 0;
    QString mCurrentImageName;
    QImage mImage;
};
