/*
 * Forwards painting and the hover hooks to the cell it owns; the base class calls those hooks only
 * while the button is active, so the cell sees no hover changes from an inactive one.
 */
#include "RoundRectButton.h"

#include <QPainter>

RoundRectButton::RoundRectButton(QWidget* parent) :
    RollOverButton(parent), mCell(std::make_unique<RoundRectButtonCell>(this))
{
}

RoundRectButton::~RoundRectButton() = default;

QSize RoundRectButton::sizeHint() const
{
    return QSize(80, 24);
}

void RoundRectButton::cellMouseEntered(std::optional<QPointF> location)
{
    mCell->mouseEntered(location);
}

void RoundRectButton::cellMouseExited()
{
    mCell->mouseExited();
}

void RoundRectButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    mCell->drawWithFrame(painter, QRectF(rect()));
}
