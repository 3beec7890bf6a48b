/*
 * Connects a button to the cell that draws it: mouse events go to the cell, which reads text,
 * state and layout back from the button. The information list sets both, and without one the
 * button is disabled and paints nothing.
 */
#include "MMButton.h"

#include "ButtonInformation.h"
#include "ImageNamed.h"

#include "LocalizedString.h"

#include <QPainter>

MMButton::MMButton(const QString& imageName, QWidget* parent) :
    RollOverButton(parent), mCell(std::make_unique<MMButtonCell>(this))
{
    mCell->setImage(imageName);
    if (!imageName.isEmpty()) {
        // "Save-Off" less "Off" gives "Save-Anim". The animator is created here and nowhere else
        // in the class; later icons can change its strip or drop it.
        const QString strip = imageName.left(imageName.size() - 3) + QStringLiteral("Anim");
        if (imageSizeNamed(strip).isValid()) {
            auto animator = std::make_unique<Animator>();
            animator->setImage(strip, MMButtonCell::kHoverFrames);
            animator->setFps(kHoverFps);
            mCell->setAnimator(std::move(animator));
        }
    }
}

MMButton::~MMButton() = default;

void MMButton::setInfo(const std::optional<QVariantMap>& info)
{
    if (!info) {
        _visible = false;
        setEnabled(false);
        setToolTip({});
        repaint();
        return;
    }
    _visible = true;
    setEnabled(true);
    mTag = info->value(QStringLiteral("tag")).toInt();
    setText(LocalizedString(info->value(QStringLiteral("title")).toString()));
    setToolTip(LocalizedString(info->value(QStringLiteral("tips")).toString()));
    // Goes through the cell's setImage, so the other pictures and the hover strip follow the new
    // icon.
    mCell->setImage(info->value(QStringLiteral("imageName")).toString() + QStringLiteral("-Off"));
    update();
}

void MMButton::setInfoByName(const QString& name)
{
    setInfo(name.isEmpty() ? std::nullopt : buttonInformation(name));
}

void MMButton::cellMouseEntered(std::optional<QPointF>)
{
    mCell->mouseEntered();
}

void MMButton::cellMouseExited()
{
    mCell->mouseExited();
}

void MMButton::mousePressEvent(QMouseEvent* event)
{
    // The cell leaves its hover state before the base handles the press.
    mCell->beginTracking();
    RollOverButton::mousePressEvent(event);
}

void MMButton::mouseReleaseEvent(QMouseEvent* event)
{
    RollOverButton::mouseReleaseEvent(event);
    // The pressed look ends after the base has handled the release.
    mCell->endTracking();
}

void MMButton::paintEvent(QPaintEvent*)
{
    if (!_visible)
        return;
    QPainter painter(this);
    mCell->drawWithFrame(painter, QRectF(rect()));
}
