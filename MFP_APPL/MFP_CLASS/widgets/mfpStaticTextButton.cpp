/*
 * Pointer, window and enable events update a few flags (mMouseEnterd, mMouseDownStart, mPushed,
 * mKeyWindow). From these mSetStdImage picks an image and currentTitleAttribs a title style, and
 * paintEvent draws both. Presses, moves and releases are tested against mTrackingR, which returns
 * to the whole button when its size changes. While the click action runs, mBusy keeps the move,
 * enter and leave handlers from altering the look.
 */
#include "mfpStaticTextButton.h"

#include "ClassicButtonParts.h"

#include "ControlExt.h"
#include "ImageNamed.h"
#include "LocalizedString.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <utility>

namespace {

// Splits a size code into points and boldness. 13 gives 13 regular and 1013 gives 13 bold; 1020
// falls back to 12 but stays bold, while 2001 is past the bold range and gives 12 regular.
std::pair<int, bool> titleSize(std::int32_t code)
{
    const bool bold = code >= 1001 && code <= 2000;
    const int size = bold ? code - 1000 : code;
    switch (size) {
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
        return { size, bold };
    default:
        return { 12, bold };
    }
}

} // namespace

mfpStaticTextButton::mfpStaticTextButton(QWidget* parent)
    : QWidget(parent)
    , mHideShow(this, true, true)
{
    mTrackingR = rect();
    mTrackingFrame = geometry();
}

mfpStaticTextButton::~mfpStaticTextButton() = default;

void mfpStaticTextButton::mHide()
{
    if (!mHideShow.mIsVisible())
        return;
    mHideShow.mHide();
}

void mfpStaticTextButton::mShow()
{
    if (mHideShow.mIsVisible())
        return;
    mHideShow.mShow();
}

void mfpStaticTextButton::mSetMouseTrackingAction(Action down, Action up, Action entered, Action exited)
{
    mCallbacks.set(std::move(down), std::move(up), std::move(entered), std::move(exited));
}

void mfpStaticTextButton::mDoMouseTrackingAction(std::int32_t kind)
{
    mCallbacks.send(kind, this);
}

void mfpStaticTextButton::mSetImage(const QString& std, const QString& pushed, const QString& hilited, const QString& dimmed)
{
    replaceGivenName(mStdImageName, std);
    replaceGivenName(mPushedImageName, pushed);
    replaceGivenName(mHilitedImageName, hilited);
    replaceGivenName(mDimmedImageName, dimmed);
    // This sets the image directly, without the key window test in mSetStdImage, so new names show
    // at once in an inactive window too.
    if (isEnabled())
        showImage(mStdImageName);
    else
        showImage(mDimmedImageName.isNull() ? mStdImageName : mDimmedImageName);
}

void mfpStaticTextButton::mSetImageSig(const QString& base)
{
    // The three suffixed names are never null, so later null checks treat those states as having
    // an image.
    mSetImage(base, base + QStringLiteral("_Pushed"), base + QStringLiteral("_Hilited"), base + QStringLiteral("_Dimmed"));
}

void mfpStaticTextButton::mSetTitle(const QString& title, TextAttribsRef normal, TextAttribsRef pushed,
    TextAttribsRef hilited, TextAttribsRef dimmed)
{
    if (!title.isNull())
        mTitle = title;
    if (normal)
        mStdAttribs = std::move(normal);
    if (pushed)
        mPushedAttribs = std::move(pushed);
    if (hilited)
        mHilitedAttribs = std::move(hilited);
    if (dimmed)
        mDimmedAttribs = std::move(dimmed);
}

void mfpStaticTextButton::mSetTitleResStr(const QString& key, TextAttribsRef normal, TextAttribsRef pushed,
    TextAttribsRef hilited, TextAttribsRef dimmed)
{
    mSetTitle(LocalizedString(key), std::move(normal), std::move(pushed), std::move(hilited), std::move(dimmed));
}

void mfpStaticTextButton::mChangeTitle(const QString& title)
{
    if (!title.isNull())
        mTitle = title;
    // Changing the title redraws at once when the button has a parent and is visible; mSetTitle
    // only stores its values and leaves the redraw to the caller.
    if (parentWidget())
        drawNow();
}

void mfpStaticTextButton::mChangeTitleFromResStr(const QString& key)
{
    mChangeTitle(LocalizedString(key));
}

void mfpStaticTextButton::mSetInfoResStr(Action action, const QString& titleKey, const QString& imageSig,
    std::int32_t fontSize)
{
    mSetAction(std::move(action));
    // One shared style serves the normal, pushed and hilited states, so only the dimmed title
    // looks different.
    const TextAttribsRef normal = mGetFontAttrib(fontSize, false);
    mSetTitleResStr(titleKey, normal, normal, normal, mGetFontAttrib(fontSize, true));
    mSetImageSig(imageSig);
}

TextAttribsRef mfpStaticTextButton::mGetFontAttrib(std::int32_t size, bool dimmed)
{
    // Sizes 9 to 15, dimmed or not; made on first use and kept for the
    // process (they outlive every button).
    static auto* shared = new std::array<TextAttribsRef, 14>();
    const auto [points, bold] = titleSize(size);
    // Two slots per size, regular then dimmed: 9 points uses slots 0 and 1, 13 points dimmed uses
    // (13 - 9) * 2 + 1 = 9, and 15 points dimmed uses 13, the last. titleSize keeps points within
    // 9 to 15, which keeps the index inside the array.
    const int slot = (points - 9) * 2 + (dimmed ? 1 : 0);
    TextAttribsRef& attribs = (*shared)[std::size_t(slot)];
    if (!attribs)
        attribs = mMakeFontAttrib(float(points), bold, dimmed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    return attribs;
}

TextAttribsRef mfpStaticTextButton::mMakeFontAttrib(float size, bool bold, const QColor& color)
{
    // The application font is read when the style is made, so styles already shared do not follow
    // a later change of that font.
    QFont font = QApplication::font();
    font.setPointSizeF(size);
    font.setBold(bold);
    return std::make_shared<const TextAttribs>(TextAttribs { font, color });
}

void mfpStaticTextButton::mSetToggleMode(bool toggle, const QString& pushedHilited)
{
    // Stored even when the mode stays the same, so a repeated call can swap this image; the button
    // is refreshed only when the mode changes.
    mHilitedPushedImageName = pushedHilited;
    if (toggle != mToggleMode) {
        mToggleMode = toggle;
        mSetStdImage();
    }
}

void mfpStaticTextButton::mSetButtonTogglePushed(bool pushed)
{
    if (pushed == mPushed)
        return;
    mPushed = pushed;
    mSetStdImage();
}

void mfpStaticTextButton::mSetEnabled(bool enabled)
{
    // isVisible is Qt's own test, not mIsVisible: a button under a hidden parent fails it too. The
    // request is then dropped, not remembered for later.
    if (isVisible())
        mSetEnabledLL(enabled);
}

void mfpStaticTextButton::mSetEnabledLL(bool enabled)
{
    if (!enabled && isEnabled()) {
        // The pointer handlers return early on a disabled button, so a press or hover left set
        // here would still be set when it is enabled again.
        mMouseEnterd = false;
        mMouseDownStart = false;
        setEnabled(false);
        if (!mDimmedImageName.isNull())
            showImage(mDimmedImageName);
        else if (!hasTitle() || !mDimmedAttribs)
            return;
        update();
    } else if (enabled && !isEnabled()) {
        setEnabled(true);
        // With neither a standard image nor a styled title there is nothing to redraw, and the
        // button is not raised either.
        if (mStdImageName.isNull() && !(hasTitle() && mStdAttribs))
            return;
        mSetStdImage();
        update();
        if (mHideShow.mIsVisible()) {
            // Back on top of its siblings.
            mHide();
            mShow();
        }
    }
}

bool mfpStaticTextButton::mIsActive() const
{
    return ControlExt::isActive(this);
}

void mfpStaticTextButton::mSetStdImage()
{
    // Outside the key window the dimmed image set by windowKeyStateDidChange has to stay.
    if (!mKeyWindow)
        return;
    QString name;
    // In toggle mode a latched button keeps the pushed image after the release and under the
    // pointer, since the pushed look is tested before the hover. A missing pushed or hilited image
    // falls back to the standard one, or to the dimmed one when disabled.
    const bool pushedLook = mToggleMode ? (mMouseDownStart || mPushed) : mMouseDownStart;
    if (pushedLook)
        name = mPushedImageName;
    else if (mMouseEnterd)
        name = mHilitedImageName;
    if (name.isNull())
        name = isEnabled() ? mStdImageName : mDimmedImageName;
    if (name.isNull())
        return;
    showImage(name);
}

void mfpStaticTextButton::mAddTrackingRectX()
{
    mAddTrackingRectEx(rect());
}

void mfpStaticTextButton::mAddTrackingRectEx(const QRectF& rect)
{
    mRemoveTrackingRect();
    mTrackingR = rect;
    // The tag only records that a rectangle is set, 1 or 0; hit tests read mTrackingR whatever the
    // tag says.
    mTrackingTag = 1;
}

void mfpStaticTextButton::mRemoveTrackingRect()
{
    mTrackingTag = 0;
}

void mfpStaticTextButton::mAdjustTrackingRect()
{
    if (!window()->isVisible())
        return;
    const QRectF frame = geometry();
    // A rectangle given to mAddTrackingRectEx lasts only while the geometry equals mTrackingFrame.
    // After a move or resize, the next paint puts the whole button back.
    if (mTrackingTag != 0 && frame == mTrackingFrame)
        return;
    mTrackingFrame = frame;
    mRemoveTrackingRect();
    mAddTrackingRectX();
}

void mfpStaticTextButton::mouseMoved(const QPointF& location)
{
    if (!isEnabled() || mBusy || !isActiveWindow())
        return;
    if (mTrackingR.contains(location)) {
        mMouseEnterd = true;
        showImage(mPushedImageName);
        if (!mPushedImageName.isNull() || (hasTitle() && mPushedAttribs)) {
            drawNow();
            mDoMouseTrackingAction(0);
        }
    } else {
        mMouseEnterd = false;
        mSetStdImage();
    }
}

TextAttribsRef mfpStaticTextButton::currentTitleAttribs() const
{
    if (!hasTitle())
        return nullptr;
    TextAttribsRef chosen;
    if (isEnabled() && mIsActive()) {
        if (mMouseDownStart)
            chosen = mMouseEnterd ? mPushedAttribs : mStdAttribs;
        else
            chosen = mMouseEnterd ? mHilitedAttribs : mStdAttribs;
    } else {
        chosen = mDimmedAttribs;
    }
    // A state without its own style uses the standard one, so a titled button yields null only
    // when that is missing too.
    return chosen ? chosen : mStdAttribs;
}

QRectF mfpStaticTextButton::titleRect() const
{
    const TextAttribsRef attribs = currentTitleAttribs();
    if (!attribs)
        return {};
    const QRectF bounds = rect();
    const QFontMetricsF metrics(attribs->font);
    const qreal th = metrics.height();
    // The left offset counts only for left-aligned titles.
    qreal x = mAlignCenter ? bounds.x() : bounds.x() + mLeftOffset;
    // The title is centred vertically and raised by the top offset.
    qreal top = bounds.y() + bounds.height() / 2 - th / 2 - mTopOffset;
    // A press takes precedence over a hover: it moves the title right and down, a hover left and
    // up. With a height of 30, a text height of 16 and a top offset of 2, the top is 15 - 8 - 2 =
    // 5; a stroke of 1 makes it 6, a hilite offset of 1 makes it 4.
    if (mMouseDownStart) {
        x += mStroke;
        top += mStroke;
    } else if (mMouseEnterd) {
        x -= mHiliteTextOffset;
        top -= mHiliteTextOffset;
    }
    return { x, top, bounds.width(), bounds.height() };
}

void mfpStaticTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawButtonImage(painter, mImage, size());
    // There is no move handler, so a changed position is noticed here. It runs before the title
    // test so that buttons without a title are covered.
    mAdjustTrackingRect();
    const TextAttribsRef attribs = currentTitleAttribs();
    if (!attribs)
        return;
    painter.setFont(attribs->font);
    painter.setPen(attribs->color);
    const Qt::Alignment alignment = (mAlignCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    painter.drawText(titleRect(), int(alignment) | Qt::TextSingleLine, mTitle);
}

void mfpStaticTextButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || !mTrackingR.contains(event->position()))
        return;
    // The release needs both flags before it runs the action, so the press sets the hover as well.
    mMouseEnterd = true;
    mMouseDownStart = true;
    if (!mPushedImageName.isNull())
        showImage(mPushedImageName);
    if (!mPushedImageName.isNull() || (hasTitle() && mPushedAttribs)) {
        drawNow();
        mDoMouseTrackingAction(0);
    }
}

void mfpStaticTextButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        mouseMoved(event->position());
        return;
    }
    if (!isEnabled() || mBusy || !isActiveWindow())
        return;
    if (mTrackingR.contains(event->position())) {
        // Qt keeps sending moves to the pressed widget while the button is held. Dragging out
        // therefore cancels the press, and dragging back in arms it again.
        mMouseDownStart = true;
        mMouseEnterd = true;
        if (!mPushedImageName.isNull())
            showImage(mPushedImageName);
        if (!mPushedImageName.isNull() || hasTitle() || mPushedAttribs) {
            drawNow();
            mDoMouseTrackingAction(0);
        }
    } else {
        mMouseDownStart = false;
        mMouseEnterd = false;
        showStandardAsExited();
    }
}

void mfpStaticTextButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Reached, for example, after the pointer was dragged out: the standard look returns and the
    // action does not run.
    if (!mMouseDownStart) {
        if (!mStdImageName.isNull()) {
            mSetStdImage();
            drawNow();
        }
        return;
    }
    if (!mTrackingR.contains(event->position()) || !mMouseEnterd)
        return;
    mBusy = true;
    // Flipped before the action, so the action reads the new state from mGetButtonTogglePushed.
    if (mToggleMode)
        mPushed = !mPushed;
    // Movement is ignored while the action runs (it may open a menu or a
    // dialog of its own).
    if (mAction)
        mAction(this);
    // Cleared only after the action, so the button keeps its pressed look while the action runs.
    mMouseDownStart = false;
    mMouseEnterd = false;
    showStandardAsExited();
    mBusy = false;
}

void mfpStaticTextButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!isEnabled() || mMouseDownStart || mBusy || !isActiveWindow())
        return;
    mMouseEnterd = true;
    // A latched toggle button has its own hover image, so hovering does not make it look released.
    const QString name = mToggleMode && mPushed ? mHilitedPushedImageName : mHilitedImageName;
    const TextAttribsRef& attribs = mToggleMode ? mPushedAttribs : mHilitedAttribs;
    if (!name.isNull() || (hasTitle() && attribs)) {
        if (!name.isNull())
            showImage(name);
        drawNow();
        mDoMouseTrackingAction(2);
    }
}

void mfpStaticTextButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // During a press, mouseMoveEvent follows the pointer in and out instead.
    if (!isEnabled() || mMouseDownStart || mBusy || !mMouseEnterd)
        return;
    mMouseEnterd = false;
    showStandardAsExited();
}

void mfpStaticTextButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mRemoveTrackingRect();
    // Set here as well as at the next paint, so a click arriving before that paint is tested
    // against the new size.
    mTrackingR = rect();
}

void mfpStaticTextButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        mHideShow.parentChanged();
}

// mKeyWindow starts false, so a first show in an active window switches the button to its key
// look, while a show that finds the state already right changes nothing. Every event still goes on
// to QWidget.
bool mfpStaticTextButton::event(QEvent* event)
{
    // The window passes its activation down to the children it shows; a
    // button out of its view then, or made later, learns its window's state
    // when it is shown.
    if (event->type() == QEvent::WindowActivate)
        windowKeyStateDidChange(true);
    else if (event->type() == QEvent::WindowDeactivate)
        windowKeyStateDidChange(false);
    else if (event->type() == QEvent::Show && mKeyWindow != isActiveWindow())
        windowKeyStateDidChange(!mKeyWindow);
    return QWidget::event(event);
}

void mfpStaticTextButton::windowKeyStateDidChange(bool key)
{
    mMouseEnterd = false;
    if (key) {
        // Must be set before mSetStdImage, which does nothing while it is false.
        mKeyWindow = true;
        mSetStdImage();
    } else {
        mKeyWindow = false;
        if (!mDimmedImageName.isNull())
            showImage(mDimmedImageName);
    }
    // Needed even when the image stays the same, because the title style also depends on whether
    // the window is active.
    update();
}

void mfpStaticTextButton::showStandardAsExited()
{
    mSetStdImage();
    if (!mStdImageName.isNull() || (hasTitle() && mStdAttribs)) {
        drawNow();
        mDoMouseTrackingAction(3);
    }
}

void mfpStaticTextButton::showImage(const QString& name)
{
    mCurrentImageName = name;
    // A null name clears the picture, leaving only the title to be drawn.
    mImage = name.isNull() ? QImage() : optionalImageNamed(name);
    update();
}

void mfpStaticTextButton::drawNow()
{
    // repaint draws before it returns, so a callback or action that follows starts with the new
    // look on screen.
    if (isVisible())
        repaint();
}
