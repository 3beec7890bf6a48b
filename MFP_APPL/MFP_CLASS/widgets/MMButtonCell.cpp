/*
 * Draws an icon-and-title button and keeps its hover and press state. The button reports mouse
 * events, which set the flags, start or stop the hover animation and ask for a redraw. Drawing
 * then picks one of two layouts by image position, and currentImage chooses the picture or gives
 * none while an animation frame stands in for it. The variant pictures are found by name from the
 * normal icon's.
 */
#include "MMButtonCell.h"

#include "ColorExt.h"
#include "ControlExt.h"
#include "ImageDrawExt.h"
#include "ImageNamed.h"
#include "MMButton.h"
#include "RectFunctions.h"
#include "StringExt.h"
#include "CoreAccess.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// The regular square bezel of the design: the icon sits 3 points in from
// the area's left edge, centred vertically.
constexpr std::int32_t kRegularSquareBezel = 2;

// Title band heights for one and two lines of text by the title's height.
qreal titleBandHeight(bool oneLine, qreal textHeight)
{
    // Taller text gets a smaller band. The limits are strict: a height of exactly 18 still gives
    // 22.5 on one line, and 63 on two.
    if (oneLine)
        return textHeight > 18 ? 13.5 : textHeight > 9 ? 22.5 : 31.5;
    return textHeight > 36 ? 27 : textHeight > 18 ? 45 : 63;
}

// The localizations the string tables ship in.
const QStringList kShippedLocalizations {QStringLiteral("en")};

// The shipped localization the user's languages prefer, the first shipped
// one when none matches.
QString preferredLocalization()
{
    for (const QString& language : QLocale::system().uiLanguages()) {
        // Keeps the language part alone, so "en-GB" matches "en".
        const QString code = language.section(QLatin1Char('-'), 0, 0);
        if (kShippedLocalizations.contains(code))
            return code;
    }
    return kShippedLocalizations.front();
}

QString derivedName(const QString& base, const char* suffix)
{
    return base + QLatin1String(suffix);
}

} // namespace

MMButtonCell::MMButtonCell(MMButton* controlView) :
    mControlView(controlView),
    _lineColor_off(ColorExt::colorWithHtml(QStringLiteral("#989EB3"))),
    _lineColor_on(ColorExt::colorWithHtml(QStringLiteral("#40B7DF")))
{
}

MMButtonCell::~MMButtonCell() = default;

void MMButtonCell::setImage(const QString& name)
{
    mImageName = name;
    mImage = name.isEmpty() ? QImage() : imageNamed(name);
    if (name.isEmpty())
        return;
    // "Save-Off" less its last three characters is "Save-".
    const QString base = name.left(name.size() - 3);
    // Looked up at once, while the pressed and hover pictures below just get their names noted and
    // load when first needed.
    _inactiveImage = optionalImageNamed(derivedName(base, "Inactive"));
    mAlternateImage = {};
    mAlternateName = derivedName(base, "On");
    _hilitedImage = {};
    _hilitedName = derivedName(base, "Hilite");
    const QString strip = derivedName(base, "Anim");
    // An existing animator is given the new strip; one is not created here, so a button that began
    // without a strip stays without animation.
    if (imageSizeNamed(strip).isValid()) {
        if (_animator)
            _animator->setImage(strip, kHoverFrames);
    } else {
        _animator.reset();
    }
}

QImage MMButtonCell::alternateImage() const
{
    // A name still set means not loaded yet. It is cleared even when no picture was found, so a
    // missing one isn't searched for at each redraw.
    if (!mAlternateName.isEmpty()) {
        mAlternateImage = optionalImageNamed(mAlternateName);
        mAlternateName.clear();
    }
    return mAlternateImage;
}

QImage MMButtonCell::hilitedImage() const
{
    if (!_hilitedName.isEmpty()) {
        _hilitedImage = optionalImageNamed(_hilitedName);
        _hilitedName.clear();
    }
    return _hilitedImage;
}

bool MMButtonCell::isVisible() const
{
    return mControlView && mControlView->isButtonVisible();
}

bool MMButtonCell::isHighlighted() const
{
    return mControlView && mControlView->isDown();
}

QRectF MMButtonCell::imageAreaInCellFrame(const QRectF& frame) const
{
    QRectF area = frame.adjusted(2, 2, -2, -2);
    const QImage icon = mImage;
    // With the icon above, the title's room comes off the height: a 100 by 100 frame leaves 96 by
    // 96 inside the margins, and 96 by 60 with two title lines.
    if (mControlView && mControlView->imagePosition() == MMButton::ImagePosition::Above)
        area.setHeight(area.height() - (_isOneLineText ? 18 : 36));
    else
        area.setWidth(icon.width());
    if (mControlView && mControlView->bezelStyle() == kRegularSquareBezel) {
        // The added 3 puts the icon below the exact middle. In a 40-high frame with the icon at
        // the left, a 32-high icon starts at 2 + (36 - 32) / 2 + 3 = 7.
        area = QRectF(area.x() + 3, area.y() + (area.height() - icon.height()) * 0.5 + 3, icon.width(),
            icon.height());
    }
    return area;
}

QImage MMButtonCell::currentImage(QPainter* painter)
{
    QImage image = mImage;
    // Pressed wins over hover. Either may give a null image, and the callers then draw no icon.
    if (isHighlighted())
        image = alternateImage();
    else if (_mouseIsInside)
        image = hilitedImage();

    if (_mouseClicked) {
        if (_animator && _animator->isAnimating())
            return {};
    } else if (_animator) {
        // This draws the animation frame itself; the empty image returned after it keeps the
        // caller from putting the still icon on top.
        const bool drew = painter && _animator->drawIfAnimating(*painter);
        if (_animator->isAnimating() || drew)
            return {};
    }
    if (mControlView && !mControlView->isEnabled() && !image.isNull())
        image = ImageExt::grayscale(image, 16);
    // Comes after the greying, so in an inactive window a disabled button shows its inactive
    // picture, when it has one, ungreyed.
    if (mControlView && !ControlExt::isActive(mControlView) && !_inactiveImage.isNull())
        image = _inactiveImage;
    return image;
}

QColor MMButtonCell::textColor() const
{
    const bool dark = _mouseClicked || _mouseIsInside;
    return ColorExt::colorWithHtml(dark ? QStringLiteral("#000000") : QStringLiteral("#515B6D"));
}

QFont MMButtonCell::appropriateFont(bool large) const
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QString language = preferredLocalization();
    if (language == QLatin1String("en") || language == QLatin1String("ja")) {
        font.setPointSizeF(14);
        return font;
    }
    const bool fourButtons = CoreAccess::current().numOnclickMenuButtons() == 4;
    // The smaller size needs both the large layout and four menu buttons; either one alone leaves
    // 13.
    font.setPointSizeF(large && fourButtons ? 11 : 13);
    return font;
}

void MMButtonCell::requestUpdate()
{
    if (!mControlView)
        return;
    // The parent redraws an area one point wider on each side than the button.
    if (QWidget* parent = mControlView->parentWidget())
        parent->update(mControlView->geometry().adjusted(-1, -1, 1, 1));
    else
        mControlView->update();
}

void MMButtonCell::mouseEntered()
{
    if (!mControlView || !mControlView->isEnabled())
        return;
    _mouseIsInside = true;
    if (_animator) {
        QRectF area = imageAreaInCellFrame(QRectF(mControlView->rect()));
        if (mControlView->imagePosition() == MMButton::ImagePosition::Above) {
            // Centres the frame in the icon area: the frame is drawn with its
            // bottom edge on the moved area's.
            const QSizeF frame = _animator->imageSize();
            // A 64 by 48 frame in a 96 by 60 area moves by 16 across and 6 up. Truncating keeps
            // the shift to whole points.
            area.translate(std::trunc((area.width() - frame.width()) * 0.5),
                -std::trunc((area.height() - frame.height()) * 0.5));
        }
        // The view and area are set before the start, so the first frame already has its place.
        _animator->setView(mControlView, area);
        _animator->start();
    }
    requestUpdate();
}

void MMButtonCell::endHover()
{
    _mouseIsInside = false;
    if (_animator) {
        // Stopped before erasing, so that no running animation is left when the frame is cleared.
        _animator->stop();
        _animator->erase();
    }
    requestUpdate();
}

void MMButtonCell::mouseExited()
{
    if (mControlView && mControlView->isEnabled())
        endHover();
}

void MMButtonCell::beginTracking()
{
    // Ending the hover here means that after the release the button looks normal until the pointer
    // enters again.
    _mouseClicked = true;
    endHover();
}

void MMButtonCell::endTracking()
{
    _mouseClicked = false;
    requestUpdate();
}

void MMButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    // The hover look is dropped at drawing time once the window is no longer active.
    if (_mouseIsInside && mControlView && !ControlExt::isActive(mControlView))
        _mouseIsInside = false;
    if (mControlView && mControlView->imagePosition() == MMButton::ImagePosition::Above)
        drawInterior2WithFrame(painter, frame);
    else
        drawInteriorWithFrame(painter, frame);
}

void MMButtonCell::drawInterior2WithFrame(QPainter& painter, const QRectF& frame)
{
    const QRectF area = frame.adjusted(2, 2, -2, -2);
    const QString title = mControlView ? mControlView->text() : QString();
    const QFont ownFont = mControlView ? mControlView->font() : QApplication::font();
    const qreal textHeight = QFontMetricsF(ownFont).height();
    const qreal band = titleBandHeight(_isOneLineText, textHeight);
    const QRectF titleArea = moveRectTop(area, float(area.height() - band));
    // Buttons at least 100 wide use the cell's bold font, narrower ones their own.
    const bool large = mControlView && mControlView->width() >= 100;
    // Button titles are centred.
    StringExt::drawLineIn(painter, title, titleArea, large ? appropriateFont(true) : ownFont, textColor(),
        Qt::AlignHCenter);

    // A running animation replaces the icon, so currentImage isn't asked; the title is already
    // drawn by now.
    if (_animator && _animator->isAnimating()) {
        _animator->draw(painter);
        return;
    }
    const QImage icon = currentImage(&painter);
    if (!icon.isNull())
        ImageExt::drawInCenter(painter, icon, imageAreaInCellFrame(frame), QPainter::CompositionMode_SourceOver);
}

void MMButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame)
{
    const QImage icon = currentImage(&painter);
    if (!icon.isNull())
        ImageExt::drawInCenter(painter, icon, imageAreaInCellFrame(frame), QPainter::CompositionMode_SourceOver);

    const QString title = mControlView ? mControlView->text() : QString();
    const QFont font = appropriateFont(false);
    const qreal textHeight = QFontMetricsF(font).height();
    // On hover the title rises by one point. The rectangle is put back before the underline is
    // placed, so the line doesn't move with it.
    const bool lifted = _mouseIsInside && !_mouseClicked;
    QRectF r = frame;
    if (lifted)
        r.translate(0, -1);
    const bool regularBezel = mControlView && mControlView->bezelStyle() == kRegularSquareBezel;
    r = moveRectLeft(moveRectTop(r, 5), regularBezel ? 25 : 100);
    // Narrows the rectangle to one line of text at mid-height: 17-high text in 35 starts 9 down.
    // The underline's place follows from its bottom.
    r = QRectF(r.x(), r.y() + (r.height() - textHeight) * 0.5, r.width(), textHeight);
    StringExt::drawLineIn(painter, title, r, font, textColor());
    if (lifted)
        r.translate(0, 1);
    // Undoes the title's indent, so the line starts at the left edge and runs under the icon too.
    if (regularBezel)
        r = moveRectLeft(r, float(-r.x()));

    const qreal y = r.y() + r.height() + 1;
    painter.save();
    painter.setPen(QPen(isHighlighted() ? _lineColor_on : _lineColor_off, 2));
    painter.drawLine(QPointF(r.x(), y), QPointF(r.x() + r.width(), y));
    // The hover line lies one point above the underline and, being drawn later, covers part of it.
    if (lifted) {
        painter.setPen(QPen(Qt::yellow, 2));
        painter.drawLine(QPointF(r.x(), y - 1), QPointF(r.x() + r.width(), y - 1));
    }
    painter.restore();
}
